#pragma once
// The one place where the program writes RTF by hand: the rows of the tables of the notes
// (balance sheet, schedules, balance items, registers), the alignment, bold and paragraph
// words of their cells, the opening and closing of a document, the skeleton of a new
// standard document, the body of a stored document, and the escaping of data texts.
//
// RTF is bytes. What these helpers write is ASCII: line breaks are CR LF, and a text taken
// from data reaches RTF only through TestoRtf, which escapes "\", "{" and "}" and writes
// the other characters of Windows-1252 as \'xx and every other character as \uN?. Cell
// texts and prefixes are RTF already (they may hold bold switches or a table of their own)
// and are written as they are, without the blanks around them.
//
// Lists are 0-based here: a row of n cells uses the entries 0 to n - 1 of each list.
#include <QByteArray>
#include <QList>
#include <QString>

namespace qdRichText {

using TestiRtf = QList<QByteArray>;

// Row alignment codes of RigaTabellaRtf.
enum AllineamentoRiga : int { kRigaCentrata = 0, kRigaADestra = 1, kRigaASinistra = 2 };

// The definition of a table row and, when there are as many texts as widths, its cells:
// "\trowd\trkeep" (a row is never split by a page break), the row alignment ("\trqc" 0,
// "\trqr" 1, "\trql" 2, nothing otherwise), then per
// cell the borders when asked and "\cellx" with the cumulative right edge in twips (each
// width in whole millimetres times 56.7, the running edge rounded at every cell, halves to
// even). A width under 10 is raised to 10, in the caller's list too. More than 255 cells
// raise vb::Errore(6); fewer prefixes than cells raise vb::Errore(9).
QByteArray RigaTabellaRtf(QList<int>& larghezze, const TestiRtf& testi, const TestiRtf& prefissi, bool bordi,
                          int allineamentoRiga);
// A further row of the table last defined: its cells only.
QByteArray CelleRigaRtf(const TestiRtf& testi, const TestiRtf& prefissi);

QByteArray AllineaCentroRtf();    // "\qc"
QByteArray AllineaSinistraRtf();  // "\ql"
QByteArray AllineaDestraRtf();    // "\qr"
// "\pard", "\par" when asked, and two line breaks.
QByteArray ParagrafoRtf(bool conParagrafo);
// "\b", the number and a blank: 1 bold on, 0 off.
QByteArray GrassettoRtf(int n);

// The face of a table whose figures must each stand on one line of its cell. A document
// without a font table is shown in the word processor's default face, Times New Roman at 12
// points: the result is 0 when every text fits its cell at that size (the table keeps the
// document's face), else the size in half points, 8 at the least, at which the widest fits.
// The texts are measured in the advances of Times New Roman, with room for the cell's inner
// margins; a width is in millimetres, as RigaTabellaRtf takes it.
struct TestoInCella {
    int larghezza = 0;
    QString testo;
};
int DimensioneTabellaRtf(const QList<TestoInCella>& testi);
// A cell's text in that face: as it is for 0 or an empty text, else in a group of its own,
// "{\fs" and the half points, a blank, the text, "}", so the size ends with the cell.
QByteArray ConDimensioneRtf(const QByteArray& testo, int mezziPunti);

// The opening of a document: "{\rtf\ansi", a centred header with the title (plain text,
// escaped), an empty footer and, when asked, the start-of-document macro.
QByteArray InizioDocumentoRtf(const QString& titolo, bool macroInizio);
// A line break and the closing "}".
QByteArray FineDocumentoRtf();
// The skeleton of a standard document with the title: the opening without the start macro,
// the macro and the line that tells where the text goes, and the closing.
QByteArray TestoStandard(const QString& titolo);
// Writes the file anew (through a temporary name, so a failure leaves it as it was) with
// TestoStandard. Raises vb::Errore(75) when it cannot.
void CreaTestoStandard(const QString& percorso, const QString& titolo);

// The body of a stored document: from just after the last group closed directly inside the
// document's outermost group before the last "[@INIZIODOCUMENTO]" (exact case), up to the
// document's last "}" (excluded). inizio and fine receive those two positions, 1-based. The
// scan reads the RTF as RTF: "\\", "\{" and "\}" are characters and the data of "\binN" is
// skipped. Raises vb::Errore(5) when there is no macro or no such group before it.
QByteArray EstraiCorpoDocumento(const QByteArray& testo, int& inizio, int& fine);

// A data text (a name, an address, a caption, a formatted amount) as RTF: "\", "{" and "}"
// escaped, a tab as "\tab ", a line break as "\line ", other control characters left out,
// the characters of Windows-1252 above ASCII as \'xx, every other character as \uN? (N the
// signed 16-bit UTF-16 unit, "?" what a reader without Unicode shows).
QByteArray TestoRtf(const QString& testo);

}  // namespace qdRichText
