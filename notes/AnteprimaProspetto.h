#pragma once
// The preview of a schedule as the notes will show it: the document "Elaborato.rtf" written
// into the documents folder of the fiscal year and opened in the word processor; without a
// word processor it is shown in the program's own RTF preview (frmAnteprimaRTF). The schedules
// window previews the schedule it has just built; the registers (shareholdings, shareholders,
// leased assets) preview the one stored at their last save.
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

// The title of the program's own preview of a schedule.
QString TitoloAnteprima();

// Opens the document of the folder in the word processor and returns at once; without one (no
// setting and no office suite), shows it in the program's RTF preview, modal over
// proprietario, and returns when it is closed. False with an Italian message in errore when
// the document cannot be read or the word processor cannot start.
bool Apri(const QString& percorso, const QString& cartella, QWidget* proprietario, QString* errore = nullptr);

// The registers' page command "AnteprimaRtf": the schedule last stored in the Macro row of the
// year in line (Windows-1252 bytes), written and opened as above. On a failure (no documents
// folder, no row, the document open in the word processor) the message "Errore nell'apertura
// del file o file già aperto!" with the cause, titled with the window's caption, and false.
bool AnteprimaMacro(const QString& codiceMacro, QWidget* finestra);

}  // namespace AnteprimaProspetto
