#pragma once
// The browser control: a widget over QWebEngineView that shows the program's own pages
// (configuration pages, the wait page, help topics) and lets the program talk to them.
//
// Safety: the control has a private profile whose request interceptor lets through only
// qrc: resources, data: and about: pages, and local files that lie inside the allowed
// folders; everything else (http:, https:, ftp:, files elsewhere) is blocked. Local pages
// cannot reach remote addresses, plugins are off and scripts cannot open windows.
//
// The synchronous helpers run a script with runJavaScript and wait for its answer in a
// nested event loop bounded by a timeout; while they wait, other events are delivered. A wait
// begun inside another one may get its answer only when the outer one ends (the browser holds
// it back), so whatever may start a wait and arrives meanwhile is run after it (QuandoLibero).
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class QPrinter;
class QWebEngineView;
class QWebEngineProfile;

namespace web {

class FiltroRichieste;

class Navigatore : public QWidget {
    Q_OBJECT
  public:
    explicit Navigatore(QWidget* parent = nullptr);
    ~Navigatore() override;

    // The folders whose files (and subfolders) the control may load.
    void ImpostaCartelleAmmesse(const QStringList& cartelle);
    void AggiungiCartellaAmmessa(const QString& cartella);
    QStringList CartelleAmmesse() const;
    // True when the control would load that address.
    bool IndirizzoAmmesso(const QUrl& url) const;

    // Starts loading an address or a local file; CaricamentoTerminato follows.
    void Naviga(const QUrl& url);
    void NavigaFile(const QString& percorso);
    // Waits (running the event loop) until the load under way ends; the result of the
    // last load, false on timeout.
    bool AttendiCaricamento(int millisecondi = 15000);
    // Waits until the page shown has reached the screen: the load under way has ended, the
    // page has drawn two animation frames and the control has painted them. For a window that
    // shows a page right before long work blocks the event loop. False on timeout, when the
    // control is hidden or when the load failed.
    bool AttendiDisegno(int millisecondi = 3000);
    QUrl Indirizzo() const;
    // The title as the control last reported it.
    QString Titolo() const;

    // Runs a script in the page and returns its result, first waiting for a load under way
    // to end; ok false on timeout or when the page is gone. A result that is not a value of JavaScript's
    // basic kinds is invalid.
    QVariant EseguiScript(const QString& script, bool* ok = nullptr, int millisecondi = 5000);
    QString EseguiScriptTesto(const QString& script, bool* ok = nullptr, int millisecondi = 5000);

    // Element helpers by id (the id is passed to the page as a JSON literal). A missing
    // element gives an empty text / false.
    bool EsisteElemento(const QString& id);
    QString TestoElemento(const QString& id);   // innerText
    QString ValoreElemento(const QString& id);  // value
    bool ImpostaValore(const QString& id, const QString& valore);
    bool Clicca(const QString& id);
    QString StileDisplay(const QString& id);  // computed style "display"
    QString TitoloDocumento();
    int LarghezzaCorpo();  // document.body.scrollWidth, 0 without a body

    // Calls the page's function (a dotted identifier) with the text as a JSON string
    // literal: InviaMessaggio("Messaggio", "a'b") runs Messaggio("a'b"). False for a name
    // that is not an identifier or when the call fails.
    bool InviaMessaggio(const QString& funzione, const QString& testo);
    // The text as a JavaScript/JSON string literal, with its quotes.
    static QString LetteraleJson(const QString& testo);

    // The page reports itself ready: once a page has loaded and its own load handlers have run,
    // a script of the control evaluates the expression in the page and the result (as JSON text)
    // arrives through PaginaPronta, sent by the page itself, for every page loaded from now on.
    // No timer and no nested wait are involved. An empty expression stops the reports.
    void ImpostaRapportoPronta(const QString& espressione);

    // Prints the page shown on the printer and waits for the end; false on failure or
    // timeout. A printer that writes a PDF file gets the browser's own PDF, text included.
    bool Stampa(QPrinter* stampante, int millisecondi = 60000);

    QWebEngineView* Vista() const;

    // The waits for a page (its scripts' answers, its load, its printing) of every browser
    // control of the program: how many began, how many began while another was under way, how
    // many scripts had no answer within their bound, and how many had it only after two seconds
    // (the program's scripts take milliseconds: the page held the answer back).
    struct ContoAttese {
        int attese = 0;
        int annidate = 0;
        int scadute = 0;
        int lente = 0;
    };
    static constexpr int kRispostaLenta = 2000;
    static ContoAttese Attese();
    // A wait for a page is under way.
    static bool InAttesa();
    // Runs the action once no wait for a page is under way: at once when none is, otherwise from
    // the event loop after the wait has ended, in the order the actions came. An action whose
    // contesto is gone by then is dropped.
    static void QuandoLibero(QObject* contesto, std::function<void()> azione);

  signals:
    // Before the main frame goes to another address (a link, a script, a form): a handler
    // may set annulla to keep the page. Loads started by Naviga come here too.
    void PrimaDellaNavigazione(const QUrl& url, bool& annulla);
    void CaricamentoIniziato();
    void CaricamentoTerminato(bool ok);
    // Page commands arrive as title changes.
    void TitoloCambiato(const QString& titolo);
    // The page loaded and reported ready (ImpostaRapportoPronta): the address it reported from
    // and the JSON text of the expression's value ("null" when the expression failed).
    void PaginaPronta(const QUrl& url, const QString& json);
    // A request the control refused.
    void RichiestaBloccata(const QUrl& url);

  private:
    QWebEngineProfile* profilo_ = nullptr;
    FiltroRichieste* filtro_ = nullptr;
    QWebEngineView* vista_ = nullptr;
    bool caricando_ = false;
    bool ultimoEsito_ = false;
    QString titolo_;
};

}  // namespace web
