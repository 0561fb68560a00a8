#pragma once
// The wait window: a small window shown while a long operation runs. Its message is an HTML
// page, "working.htm" in the private temporary folder, shown in a browser control, so that
// the text is centred and wrapped and the animated bar "working.gif" runs under it with no
// timer of the program's own. One instance serves the whole program, created on first use.
// Work shorter than a person can see never shows it: the window comes on the screen only once
// the operation has lasted kRitardoMs and lets events run, and then with its message painted.
// It never covers a question of the work it waits for: while a modal window that came up during
// the wait is open (a message box, a dialog), the wait window is hidden, and it comes back once
// the last one has gone and the work goes on.
#include "archive/ServiziEsterni.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QProgressBar;
class QPushButton;
class QTimer;

namespace web {
class Navigatore;
}

class frmAttesa : public QWidget {
    Q_OBJECT
  public:
    // The program's one wait window, created (hidden) on first use.
    static frmAttesa* Istanza();
    // True while the instance is loaded (it is not loaded by asking).
    static bool Caricata();
    // Registers the wait window with the lower floors (servizi::Attesa()); called by the
    // shell at start. The instance itself is still created on first use.
    static void Registra();
    // Unloads the instance; harmless when none is loaded or it is not shown. The window is
    // hidden and kept, with its browser control and the control's own process, for the next
    // wait: a long operation never waits for a browser control to start.
    static void Scarica();
    // Makes the hidden window and its browser control ahead of their first use (the shell
    // calls it once the start is over, when the program waits for the user).
    static void Prepara();
    // Destroys the window for good (the end of the program).
    static void Distruggi();

    // Writes the page of the message and shows it; lProgress makes the window tall (1300
    // twips, with the progress bar) instead of short (800 twips); nSize is the size of the
    // page's font element (1 to 7; every caller passes 2). The text is shown as written:
    // characters that mean something in HTML are escaped. Lets the event loop run once.
    void Msg(const QString& cMessaggio, bool lProgress = false, int nSize = 2);
    // Shows the window, not modal, owned by proprietario when given, centred on it, once the
    // work has gone on for kRitardoMs: returns at once, and the window appears at the first
    // event the work lets run after that, waiting there (at most a few seconds) until the
    // message is painted. Unloaded before, it never appears.
    void Show(QWidget* proprietario = nullptr);
    static constexpr int kRitardoMs = 300;

    // The page for a message, as Msg writes it.
    static QByteArray TestoPagina(const QString& messaggio, int dimensione);
    // The text made safe for the page: & < > " ' as entities, every character beyond ASCII
    // as a numeric reference (so the page needs no declared encoding), line breaks as <br>.
    static QString TestoHtml(const QString& testo);

    // (Added.) The progress of a long piece of work that the user may stop, for a worker that
    // reports it (0 to 100; the answer false stops it): once the work has lasted
    // kRitardoAnnullabileMs, the tall window with the message, its bar counting and an
    // "Annulla" button beside it; each report lets the event loop run (at most every 50 ms,
    // re-entrancy is the caller's to guard). Scarica takes the window away. An empty message
    // keeps the page the work last showed: a work that tells its steps calls Msg with the tall
    // window, which keeps the bar and "Annulla".
    static std::function<bool(int percento)> Annullabile(QWidget* proprietario, const QString& messaggio);
    static constexpr int kRitardoAnnullabileMs = 300;

    // The path of the last page written (empty before the first Msg).
    QString PaginaScritta() const { return pagina_; }

    QWidget* picAttesa = nullptr;
    // Made when the window first comes on the screen, or by Prepara.
    web::Navigatore* WebBrowser1 = nullptr;
    QProgressBar* barProgress = nullptr;
    QPushButton* cmdAnnulla = nullptr;  // shown only for work that may be stopped

    // (Added.) The questions and messages (modal windows) that came up while the wait was on and
    // are still open: the wait window hides while there is one, and comes back after the last.
    int DomandeAperte() const { return int(domande_.size()); }

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    explicit frmAttesa(QWidget* parent = nullptr);
    // A modal window shown while the wait is loaded, and the same window gone.
    void domandaAperta(QWidget* domanda);
    void domandaChiusa(QWidget* domanda);
    ~frmAttesa() override;
    void impostaAltezza(int twip);
    void annullabile(bool si);
    void creaNavigatore();
    void mostraOra();

    // While the window's own code runs the event loop (Msg, its showing): Distruggi leaves the
    // window itself (distrutta_) to the end of that code.
    struct Occupata {
        explicit Occupata(frmAttesa* f) : f_(f) { ++f_->occupata_; }
        ~Occupata();
        Occupata(const Occupata&) = delete;
        Occupata& operator=(const Occupata&) = delete;
        frmAttesa* f_;
    };
    int occupata_ = 0;
    bool distrutta_ = false;

    QString pagina_;
    bool paginaNavigata_ = false;  // the last page written is the control's
    bool inMsg_ = false;
    bool annullato_ = false;
    QPointer<QWidget> proprietario_;
    QTimer* ritardo_ = nullptr;
    QList<QPointer<QWidget>> domande_;
    bool dopoLeDomande_ = false;  // shown, or about to be, when the first question came up
};
