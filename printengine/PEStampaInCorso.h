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
// PEStampaInCorso is that window (controls as objectName: etcTitolo, etcInfoStampa,
// cmdAnnulla "&Annulla", imgPDF, imgCSV, imgTXT). Every renderer runs in one frame: the page
// range from tutto, the spool opened read-only, and for each page the event loop once (a
// press of Annulla is seen there), the page, a stop after it when Annulla was pressed, the
// last page read again from the page source when tutto (pages spooled meanwhile are output
// too), the progress. The close box and any other close that the program did not ask for are
// refused. Errors of a renderer (no spool, a picture that cannot be read, a file that cannot
// be created) are raised as vb::Errore to its caller; the output window then closes.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace printengine {

class QDPrinterEngine;
class SorgentePagine;
class LettoreSpool;
class Stampante;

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

class PEStampaInCorso : public QWidget, public UscitaStampa {
    Q_OBJECT

  public:
    PEStampaInCorso();
    ~PEStampaInCorso() override;

    void SetPrnObject(const QString& titolo, QDPrinterEngine& prn, long maxContatore) override;
    void Mostra(QWidget* proprietario) override;
    void TitoloFinestra(const QString& titolo) override;
    void AggiungiPagina(long contatore) override;
    void Stampa(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto) override;
    void StampaPDF(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto, bool email) override;
    void StampaCSV(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto) override;
    void StampaTXT(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto) override;
    void Chiudi() override;

    QString Titolo() const;
    QString InfoStampa() const;
    bool InStampa() const { return lInStampa_; }
    bool Annulla() const { return lAnnulla_; }
    long MaxContatore() const { return nMaxContatore_; }
    long PagineStampate() const { return nPagineStampate_; }

    // The text upper-cased and trimmed, keeping only digits, the letters A-Z and (unless
    // senzaSpazi) blanks: vb::FiltraAlfanumerico, for texts of any length.
    static QString NomeNormalizzato(const QString& testo, bool senzaSpazi);

  protected:
    void closeEvent(QCloseEvent* evento) override;

  private:
    struct Intervallo {
        long primo = 0;
        long ultimo = 0;
    };
    // Frame: steps before the pages (flags, title, range, spool, progress maximum).
    Intervallo avvia(SorgentePagine& anteprima, bool tutto, LettoreSpool& spool);
    // Frame: the pages of the range; false when Annulla stopped them.
    bool pagine(SorgentePagine& anteprima, bool tutto, Intervallo& intervallo,
                const std::function<void(long)>& pagina);
    // Frame: the end (printed only when complete, the window closes).
    void termina(QDPrinterEngine& prn, bool tutto);
    // The output file of a file renderer: the engine's NomeFile, which must lie in the private
    // temporary folder.
    QString fileUscita(QDPrinterEngine& prn) const;
    void apri(const QString& percorso);
    // The program's own request to close (the only one taken).
    void chiudi();
    void immagine(QLabel* img, bool visibile);
    void annulla();

    // Renderers (StampaStampante.cpp, StampaFilePDF.cpp, StampaFileTesto.cpp).
    void pagineStampante(Stampante& stampante, LettoreSpool& spool, SorgentePagine& anteprima, bool tutto,
                         Intervallo intervallo);

    QDPrinterEngine* objStampa_ = nullptr;
    long nMaxContatore_ = 0;
    long nPagineStampate_ = 0;
    bool lInStampa_ = false;
    bool lAnnulla_ = false;
    bool chiusuraProgramma_ = false;
    bool richiesta_ = false;

    QLabel* etcTitolo_ = nullptr;
    QLabel* etcInfoStampa_ = nullptr;
    QPushButton* cmdAnnulla_ = nullptr;
    QLabel* imgPDF_ = nullptr;
    QLabel* imgCSV_ = nullptr;
    QLabel* imgTXT_ = nullptr;
};

}  // namespace printengine
