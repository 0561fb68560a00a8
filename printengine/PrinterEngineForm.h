#pragma once
// The print options dialog that opens every job (IniziaStampa): the user chooses the
// printer, the copies and their collation, and the output, or cancels. The engine reaches it
// through OpzioniStampa, made by the services (Servizi.h):
//   SetPrnObject  binds the dialog to the job before it is shown (title, engine);
//   Mostra        shows it modal over the report's window and returns when it has closed,
//                 having written the choice into the engine: Device (peVIDEO, peSTAMPANTE,
//                 pePDF, peCSV, peTXT), NumeroCopie, FascicolaCopie, NomeFile (the full path
//                 of a file output, from PreparaFileOutput), or StampaInterrotta = True for a
//                 cancel or the window's close box.
//
// PrinterEngineForm here is the stand-in of this edition: it shows nothing and chooses the
// preview, the one output available until the window with its printer, file and copies
// choices is built in its place.
#include <QString>

class QWidget;

namespace printengine {

class QDPrinterEngine;

class OpzioniStampa {
  public:
    virtual ~OpzioniStampa() = default;
    virtual void SetPrnObject(const QString& titolo, QDPrinterEngine& prn) = 0;
    virtual void Mostra(QWidget* proprietario) = 0;
};

class PrinterEngineForm : public OpzioniStampa {
  public:
    void SetPrnObject(const QString& titolo, QDPrinterEngine& prn) override;
    void Mostra(QWidget* proprietario) override;

  private:
    QDPrinterEngine* prn_ = nullptr;
};

}  // namespace printengine
