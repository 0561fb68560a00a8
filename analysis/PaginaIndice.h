#pragma once
// The detail page of a ratio: our template "Format.htm" of the program folder (Windows-1252,
// the eleven placeholders "@Titolo@" ... "@Dettagli@") filled with the ratio's texts, the
// accented letters written as entities, and written as "IndiciDettagli.htm" into the private
// temporary folder, where the detail window shows it.
//
// The texts read from the archive (the ratio's name, comment, numerator and denominator, the
// captions of the developments) are HTML-escaped; the development is our own HTML. The page
// needs no script: the window shows it with JavaScript off.
#include <QString>

namespace PaginaIndice {

inline constexpr const char* kModello = "Format.htm";
inline constexpr const char* kPagina = "IndiciDettagli.htm";
inline constexpr const char* kCommentoAssente = "<BR><center>Informazione non disponibile</center>";

// What the page shows, as the ratio window's row holds it.
struct DatiPagina {
    QString titolo;             // the ratio's name (column 2)
    QString annoAttuale;        // the end of the year in line, "dd/mm/yyyy"
    QString annoPrecedente;     // the day before its start, "dd/mm/yyyy"
    QString valoreAttuale;      // column 4
    QString valorePrecedente;   // column 5
    QString commento;           // column 9
    QString numeratore;         // column 10
    QString denominatore;       // column 11
    QString formulaAttuale;     // column 12
    QString formulaPrecedente;  // column 13
    QString dettagli;           // column 14 (HTML)
};

// The whole content of a file, read as Windows-1252; raises error 53 when it cannot be read.
QString LeggiFileTesto(const QString& percorso);
// The page: the template's placeholders replaced in their order, each wherever it stands,
// then the accented letters. The template is read from the folder (the program folder when
// empty); raises error 53 naming "Format.htm" when it is missing or unreadable.
QString ComponiPaginaIndice(const DatiPagina& dati, const QString& cartellaModello = {});
// à è ì ò ù as "&agrave" ... (no semicolon, as browsers read them), the right single quote
// (146 in Windows-1252) as "'", the euro sign as "E."; everything else unchanged.
QString CodificaAccentiHtml(const QString& testo);
// Writes the page into the private temporary folder as Windows-1252, in place of the one
// there; the path, or empty with an Italian message in errore.
QString ScriviPagina(const QString& pagina, QString* errore = nullptr);

}  // namespace PaginaIndice
