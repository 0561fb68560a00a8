#pragma once
// The page command "AnteprimaRtf" of the registers: the schedule last stored in a row of
// Macro, wrapped as a whole RTF document, written to "Elaborato.rtf" in the documents folder
// of the fiscal year in line and opened in the word processor (ElaboratoreTesti); without one,
// shown in the program's RTF preview, as the schedules window does.
//
// The document is written as Windows-1252 bytes under a temporary name beside the file and
// then renamed over it, so a failure leaves the former file as it was. The file counts as in
// use while the office suite's lock file ".~lock.Elaborato.rtf#" lies beside it: it is then
// neither written nor opened.
#include <QByteArray>
#include <QString>

class QWidget;

namespace AnteprimaProspetto {

// The name of the document.
QString NomeDocumento();

// The document of a stored schedule: InizioDocumentoRtf("", false), the schedule,
// FineDocumentoRtf, as Windows-1252 bytes.
QByteArray Documento(const QString& prospetto);

// Writes the document of the Macro row's schedule into the year's documents folder; the
// file's path, or an empty text with the cause in errore (the row or the folder missing,
// the file in use or not writable).
QString ScriviDocumento(const QString& codiceMacro, QString* errore = nullptr);

// The command: writes the document and opens it in the word processor. On a failure the window's message
// "Errore nell'apertura del file o file già aperto!" (titled with the window's caption)
// and nothing is opened. True when the document was opened or shown.
bool Anteprima(const QString& codiceMacro, QWidget* finestra);

}  // namespace AnteprimaProspetto
