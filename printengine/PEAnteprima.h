#pragma once
// PEAnteprima, the print preview: a job sent to the screen is shown one page at a time, while
// it is still being spooled and after it has been closed; the user pages, zooms, scrolls and
// sends the page on screen or all pages to the printer or to a file. The page image is drawn
// from the spool by the one page painter.
//
// Controls as objectName: CoolBar with its bands (captions in the labels Banda1 .. Banda4),
// cmbSize, barZoom (Larghezza, Altezza), barPagine (PaginaIniziale, PaginaPrecedente,
// PaginaSuccessiva, PaginaFinale), barOpzioni (Stampa, GeneraPDF, GeneraCSV, GeneraTXT, Esci,
// their menus with the entries StampaCorrente, StampaTutto, PDFCorrente, PDFTutto, CSVCorrente,
// CSVTutto, SeparatoreCSV, TXTCorrente, TXTTutto), picContenitore, picAnteprima,
// picInvisibile, HScroll, VScroll. Sizes and steps are pixels.
#include "printengine/DisegnoPagina.h"
#include "printengine/SorgentePagine.h"
#include "printengine/Spool.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QMenu;
class QScrollBar;
class QToolBar;
class QToolButton;

namespace printengine {

class QDPrinterEngine;
class PaginaAnteprima;

class PEAnteprima : public QWidget, public SorgentePagine {
    Q_OBJECT

  public:
    explicit PEAnteprima(QWidget* genitore = nullptr);
    ~PEAnteprima() override;

    // Binds the preview to the job: caption "Anteprima di stampa: " + title (unless empty), the
    // engine and the job's maximum counter (0: no progress shown).
    void SetPrnObject(const QString& titolo, QDPrinterEngine* prn, long maxContatore);
    // Shows the window maximised.
    void Mostra();
    // A page of the job is complete (fineStampa false), or the job has ended (true).
    void AggiungiPagina(bool fineStampa = false);

    int PagineTotali() const override { return pagineTotali_; }
    int NumeroPagina() const override { return numeroPagina_; }
    QString Caption() const override;
    // The preview is open (shown and not yet closed).
    bool Aperta() const { return aperta_; }
    double Zoom() const { return zoom_; }
    QString SeparatoreCSV() const { return separatoreCSV_; }
    // The rows of the page on screen, as last read from the spool.
    const QList<RigaSpool>& RighePagina() const { return righe_; }

    // A navigation key: "PaginaIniziale", "PaginaPrecedente", "PaginaSuccessiva", "PaginaFinale".
    void EseguiTastoPagina(const QString& chiave);

  signals:
    // The user closed the preview (the job's closing call stops waiting).
    void Chiusa();

  protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    void creaControlli();
    void creaComandi();
    QToolButton* pulsante(QToolBar* barra, const QString& chiave, const QString& suggerimento,
                          const QString& descrizione, int icona);
    QMenu* menu(QToolButton* pulsante, const QList<QPair<QString, QString>>& voci);

    void ridisegna();
    int disponiBande();
    void disponiArea();
    void preparaPagina();
    void aggiornaStato();
    void geometriaPagina();
    void adattaZoom();
    void collocaPagina();
    bool tasto(int codice, bool ctrl);
    void zoomCambiato(const QString& testo, bool dallElenco);
    void clic(int pulsante);

    // Output commands (PEAnteprimaComandi.cpp).
    void comando(const QString& chiave);
    void eseguiComando(const QString& chiave);
    void stampa(bool tutto);
    void uscitaFile(int tipo, bool tutto);
    void preparaMenuCSV();
    void leggiSeparatore();
    void scriviSeparatore(const QString& separatore);

    QPointer<QWidget> genitore_;
    QDPrinterEngine* motore_ = nullptr;
    long maxContatore_ = 0;
    int pagineTotali_ = 0;
    int numeroPagina_ = 1;
    double zoom_ = 100;
    bool zoomAttivo_ = true;
    bool aperta_ = false;
    bool tuttoAbilitato_ = true;
    QString separatoreCSV_;
    QString titolo_;

    LettoreSpool spool_;
    QList<RigaSpool> righe_;
    double larghezzaBox_ = 0;  // the page box at 100 %, pixels
    double altezzaBox_ = 0;
    double scalaX_ = 1;
    double scalaY_ = 1;

    QWidget* coolBar_ = nullptr;
    QLabel* bande_[4] = {};
    QWidget* contenitoriBande_[4] = {};
    QComboBox* cmbSize_ = nullptr;
    QToolBar* barZoom_ = nullptr;
    QToolBar* barPagine_ = nullptr;
    QToolBar* barOpzioni_ = nullptr;
    QToolButton* larghezza_ = nullptr;
    QToolButton* altezza_ = nullptr;
    QToolButton* paginaIniziale_ = nullptr;
    QToolButton* paginaPrecedente_ = nullptr;
    QToolButton* paginaSuccessiva_ = nullptr;
    QToolButton* paginaFinale_ = nullptr;
    QToolButton* generaPDF_ = nullptr;
    QToolButton* generaCSV_ = nullptr;
    QToolButton* generaTXT_ = nullptr;
    QAction* stampaTutto_ = nullptr;
    QAction* separatore_ = nullptr;
    QWidget* picContenitore_ = nullptr;
    PaginaAnteprima* picAnteprima_ = nullptr;
    QWidget* picInvisibile_ = nullptr;
    QScrollBar* hScroll_ = nullptr;
    QScrollBar* vScroll_ = nullptr;
};

}  // namespace printengine
