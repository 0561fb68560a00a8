#pragma once
// The preview of a schedule as the notes will show it: the document "Elaborato.rtf" written
// into the documents folder of the fiscal year and opened in the word processor; without a
// word processor it is shown in a read-only window of the program, as plain text.
#include <QByteArray>
#include <QString>

class QWidget;

namespace AnteprimaProspetto {

// The error number of a document that cannot be written (another program holds it).
inline constexpr long kErroreFileAperto = 70;

// The document of a schedule's stored table: the opening without title and start macro, the
// table, the closing.
QByteArray Documento(const QByteArray& prospettoRtf);

// Deletes "Temporaneo.rtf" and "Elaborato.rtf" of the folder and writes the document as
// "Elaborato.rtf", created anew and exclusively, byte by byte; answers its path. Raises
// vb::Errore(kErroreFileAperto) when the office suite's lock file ".~lock.Elaborato.rtf#" lies
// beside it (the document is open there) or the file cannot be created or written.
QString ScriviDocumento(const QString& cartella, const QByteArray& documento);

// Opens the document of the folder in the word processor; without one (no setting and no
// office suite), shows its text in a read-only window owned by proprietario. False with an
// Italian message in errore when the word processor cannot start.
bool Apri(const QString& percorso, const QString& cartella, QWidget* proprietario, QString* errore = nullptr);

// The text of an RTF document as a reader shows it: control words and destinations left out,
// paragraphs and table rows as line breaks, cells separated by tabs, \'xx as Windows-1252 and
// \uN as the character.
QString TestoDaRtf(const QByteArray& rtf);

// The read-only window of the text: objectName "frmAnteprimaTesto", its text in "txtTesto".
QWidget* MostraTesto(const QString& titolo, const QString& testo, QWidget* proprietario);

}  // namespace AnteprimaProspetto
