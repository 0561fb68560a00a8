#pragma once
// The output window: it stands on screen while a job goes out without the preview and while a
// renderer replays the spool onto the printer or into a file, shows the job's title and the
// progress line, and takes a cancel. The engine and the preview reach it through
// UscitaStampa, made by the services (Servizi.h):
//   SetPrnObject     title, engine and the maximum of the job's counter (0: no percentage);
//   Mostra           shown modeless, always on top, owned by the window given (none: no owner);
//   TitoloFinestra   its caption ("Preparazione dati da stampare" for a job to a file);
//   AggiungiPagina   one more page: "<Contatore x 100 / max, "0">% completato; <pages> pagine
//                    stampate" ("0% completato; ..." with a maximum of 0);
//   Stampa, StampaPDF, StampaCSV, StampaTXT
//                    the renderers: they read PagineTotali and NumeroPagina of the page source
//                    (all pages 1..PagineTotali when tutto, else the page NumeroPagina), open
//                    "SPOOL.MDB" of the temporary folder themselves (LettoreSpool), draw every
//                    page with DisegnoPagina (printer, PDF) or write table CSV (CSV, text) to
//                    the engine's NomeFile, set the engine's Stampato to true only for a
//                    complete output of all pages, and return when the output is finished;
//                    StampaPDF leaves the file closed when email;
//   Chiudi           unloads the window (the program's own request).
// A cancel while no renderer runs sets the engine's Stampato to False and StampaInterrotta to
// True (the report stops at its next test); during a renderer it stops after the current page.
//
// PEStampaInCorso here is the stand-in of this edition: it counts the pages and keeps the
// progress line without showing a window, and its renderers output nothing: they tell the
// user that the output is not available yet.
#include <QString>

class QWidget;

namespace printengine {

class QDPrinterEngine;
class SorgentePagine;

class UscitaStampa {
  public:
    virtual ~UscitaStampa() = default;
    virtual void SetPrnObject(const QString& titolo, QDPrinterEngine& prn, long maxContatore) = 0;
    virtual void Mostra(QWidget* proprietario) = 0;
    virtual void TitoloFinestra(const QString& titolo) = 0;
    virtual void AggiungiPagina(long contatore) = 0;
    virtual void Stampa(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto) = 0;
    virtual void StampaPDF(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto, bool email) = 0;
    virtual void StampaCSV(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto) = 0;
    virtual void StampaTXT(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto) = 0;
    virtual void Chiudi() = 0;
};

// The progress line after a page: "<percent>% completato; <pages> pagine stampate".
QString TestoAvanzamento(long contatore, long maxContatore, long pagine);

class PEStampaInCorso : public UscitaStampa {
  public:
    void SetPrnObject(const QString& titolo, QDPrinterEngine& prn, long maxContatore) override;
    void Mostra(QWidget* proprietario) override;
    void TitoloFinestra(const QString& titolo) override { titoloFinestra_ = titolo; }
    void AggiungiPagina(long contatore) override;
    void Stampa(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto) override;
    void StampaPDF(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto, bool email) override;
    void StampaCSV(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto) override;
    void StampaTXT(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto) override;
    void Chiudi() override {}

    QString Titolo() const { return titolo_; }
    QString InfoStampa() const { return infoStampa_; }

  private:
    void nonDisponibile(QDPrinterEngine& prn);

    QDPrinterEngine* prn_ = nullptr;
    QString titolo_;
    QString titoloFinestra_ = QStringLiteral("Stampa in corso....");
    QString infoStampa_ = QStringLiteral("0% completato; 0 pagine stampate");
    long maxContatore_ = 0;
    long pagine_ = 0;
};

}  // namespace printengine
