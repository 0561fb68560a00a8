#pragma once
// The services the print engine and its preview call around a job: the options dialog, the
// output window with its renderers, and the module routines that check the printer, name the
// output files and look for an OpenDocument spreadsheet program. The library's own are the
// default; a test puts its fakes in their place with ImpostaServizi.
#include <QString>
#include <memory>

class QWidget;

namespace printengine {

class OpzioniStampa;
class UscitaStampa;

class ServiziStampa {
  public:
    virtual ~ServiziStampa() = default;

    // A fresh options dialog for a job (PrinterEngineForm).
    virtual std::unique_ptr<OpzioniStampa> CreaOpzioni();
    // A fresh output window (PEStampaInCorso).
    virtual std::unique_ptr<UscitaStampa> CreaUscita();

    // True when the system has printers (CUPS queues): the options dialog offers the printer.
    virtual bool StampantiInstallate();
    // True when the current printer accepts output: an empty text is printed on it, which
    // begins its document. Otherwise the message "Errore stampante" is shown and the result
    // is false.
    virtual bool VerificaStampante();
    // The full path of the output file of a kind (0 PDF, 1 text, 2 spreadsheet) in the private
    // temporary folder, from the file part of nomeFile (which is left holding it): the part
    // after the last "/" or "\", without control characters, "Temp" when it is empty, "." or
    // ".."; the extension ".pdf", ".txt", ".csv" added unless the name ends with it in any
    // case. An old file of that name is deleted; when it is open in another program (a
    // LibreOffice lock file beside it) the message "File aperto" is shown and the result is empty.
    virtual QString PreparaFileOutput(long tipo, QString& nomeFile);
    // True when the desktop has a program for OpenDocument spreadsheets (".ods") that is not
    // Excel and exists: it decides how the texts of the separated-values columns are cleaned.
    virtual bool FoglioElettronicoODS();
};

// The services in force.
ServiziStampa& Servizi();
// Puts other services in force (nullptr: the library's own) and returns those replaced.
std::unique_ptr<ServiziStampa> ImpostaServizi(std::unique_ptr<ServiziStampa> servizi);

}  // namespace printengine
