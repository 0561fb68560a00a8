/*
 * Shows pages in an embedded browser, decides which addresses it may load, and turns the browser's
 * asynchronous answers into blocking calls. A call that needs the page first waits for a load
 * under way, then runs a local event loop until the answer or a timeout. Such waits are counted in
 * one registry shared by all controls, and actions queued there are posted to the event loop when
 * the outermost wait ends. Events are delivered during a wait, so the control itself may be
 * deleted before the call returns. Local folders must be allowed before a page in them is loaded.
 */
#include "platform/web/Navigatore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace web {

// Lets through only the program's own content. It runs on the browser's IO thread, so its
// folder list is guarded.
class FiltroRichieste : public QWebEngineUrlRequestInterceptor {
  public:
    explicit FiltroRichieste(Navigatore* proprietario)
        : QWebEngineUrlRequestInterceptor(proprietario), proprietario_(proprietario) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        if (Ammesso(url)) return;
        info.block(true);
        QPointer<Navigatore> p = proprietario_;
        // Posted rather than emitted here, so handlers do not run inside the interception; p drops
        // the report when the control is gone by then.
        QMetaObject::invokeMethod(
            proprietario_,
            [p, url] {
                if (p) emit p->RichiestaBloccata(url);
            },
            Qt::QueuedConnection);
    }

    bool Ammesso(const QUrl& url) const {
        const QString schema = url.scheme().toLower();
        if (schema == QLatin1String("qrc") || schema == QLatin1String("data") ||
            schema == QLatin1String("about") || schema == QLatin1String("blob"))
            return true;
        // A file address with a host names another machine, so it is refused before the disk is
        // touched.
        if (schema != QLatin1String("file") || !url.host().isEmpty()) return false;
        // The comparison uses the canonical path, with symbolic links and ".." resolved: with
        // /a/doc allowed, /a/doc/../x.html is judged as /a/x.html and refused.
        QFileInfo fi(url.toLocalFile());
        // A file not yet there is judged by its folder.
        const QString reale = fi.exists()
                                  ? fi.canonicalFilePath()
                                  : QFileInfo(fi.absolutePath()).canonicalFilePath() + u'/' + fi.fileName();
        if (reale.isEmpty() || reale.startsWith(u'/') == false) return false;
        QMutexLocker l(&mutex_);
        // The added slash makes the match end at a folder name: /a/doc admits /a/doc/x.html but
        // not /a/documents/x.html. A root folder already ends in a slash and is used as it is.
        for (const QString& c : cartelle_)
            if (reale == c || reale.startsWith(c.endsWith(u'/') ? c : c + u'/')) return true;
        return false;
    }

    // Replaces the whole list. A folder that does not exist at this moment has an empty canonical
    // path and is left out, so it must be created before it is allowed. The paths are resolved
    // before the lock is taken, which keeps requests from waiting on the disk.
    void Imposta(const QStringList& cartelle) {
        QStringList reali;
        for (const QString& c : cartelle) {
            const QString r = QFileInfo(c).canonicalFilePath();
            if (!r.isEmpty()) reali << r;
        }
        QMutexLocker l(&mutex_);
        cartelle_ = reali;
    }

    QStringList Cartelle() const {
        QMutexLocker l(&mutex_);
        return cartelle_;
    }

  private:
    Navigatore* proprietario_;
    mutable QMutex mutex_;
    QStringList cartelle_;  // canonical paths
};

namespace {

// The waits under way, and the actions that wait for their end.
struct RegistroAttese {
    // Waits open at this moment, nested ones included; actions may run only at 0.
    int profondita = 0;
    Navigatore::ContoAttese conto;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> dopo;
    // True from the posting of eseguiDopo until it starts, so that at most one call is pending.
    bool richiesto = false;
};

RegistroAttese& registro() {
    // One registry serves all controls because the event loop of one control's wait also delivers
    // the events of the others. It has no lock and must be used from the GUI thread only.
    static RegistroAttese r;
    return r;
}

void eseguiDopo();

void chiediEsecuzione() {
    RegistroAttese& r = registro();
    if (r.richiesto || r.dopo.empty()) return;
    r.richiesto = true;
    // Queued, because this is also called from a destructor at the end of a wait: the actions
    // start from the event loop, after the waiting function has returned.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { eseguiDopo(); }, Qt::QueuedConnection);
}

// One action at a time, the oldest first, while no wait is under way; a wait begun by one of
// them holds the others back until it ends.
void eseguiDopo() {
    RegistroAttese& r = registro();
    // Cleared before the actions run, so that a wait ending inside one of them can ask for another
    // run.
    r.richiesto = false;
    while (r.profondita == 0 && !r.dopo.empty()) {
        auto azione = std::move(r.dopo.front());
        // Taken off the queue before it runs, since the action may wait and let this function be
        // entered again. With A and B queued, a wait inside A raises profondita to 1, so a nested
        // call leaves B alone; B runs after that wait has ended.
        r.dopo.erase(r.dopo.begin());
        if (azione.first) azione.second();
    }
}

// Marks a wait for a page for as long as it lives.
class Attesa {
  public:
    Attesa() {
        RegistroAttese& r = registro();
        ++r.conto.attese;
        // Tested before the increment, so the outermost wait is not counted as nested: one wait
        // inside another gives attese 2 and annidate 1.
        if (r.profondita > 0) ++r.conto.annidate;
        ++r.profondita;
    }
    ~Attesa() {
        // The end of an inner wait releases nothing; the outer one still holds the actions back.
        if (--registro().profondita == 0) chiediEsecuzione();
    }
    Attesa(const Attesa&) = delete;
    Attesa& operator=(const Attesa&) = delete;
};

// The first words of the console line through which a page reports itself ready.
const QString kMarcaPronta = QStringLiteral("corvane:pagina-pronta:");

// The page of the control: asks the control before the main frame navigates, and passes on
// the report of a page that is ready.
class Pagina : public QWebEnginePage {
  public:
    Pagina(QWebEngineProfile* profilo, Navigatore* navigatore, QObject* parent)
        : QWebEnginePage(profilo, parent), navigatore_(navigatore) {}

  protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel livello, const QString& messaggio, int riga,
                                  const QString& origine) override {
        if (livello == InfoMessageLevel && messaggio.startsWith(kMarcaPronta) && navigatore_) {
            // A report carries {"u":...,"j":"3"} after the marker and yields the JSON text 3. Text
            // that does not parse gives an empty object, hence an empty address and "null".
            const QJsonObject r =
                QJsonDocument::fromJson(messaggio.mid(kMarcaPronta.size()).toUtf8()).object();
            // The page writes the value's JSON text itself, so that any value (a number, a
            // text) arrives as it is; an undefined one leaves the field out.
            const QJsonValue j = r.value(QStringLiteral("j"));
            const QString json = j.isString() ? j.toString() : QStringLiteral("null");
            // Handled once the browser's own task has returned: whatever the report starts may
            // wait for the page.
            QPointer<Navigatore> n = navigatore_;
            const QUrl url(r.value(QStringLiteral("u")).toString());
            QMetaObject::invokeMethod(
                n,
                [n, url, json] {
                    if (n) emit n->PaginaPronta(url, json);
                },
                Qt::QueuedConnection);
            return;
        }
        QWebEnginePage::javaScriptConsoleMessage(livello, messaggio, riga, origine);
    }

    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // Frames inside the page navigate without asking the handlers; their requests still pass
        // through the profile's filter.
        if (!isMainFrame || !navigatore_) return true;
        bool annulla = false;
        // annulla is a local variable read right after the emit, so a handler must be connected
        // directly; a queued one would come too late to keep the page.
        emit navigatore_->PrimaDellaNavigazione(url, annulla);
        return !annulla;
    }

  private:
    QPointer<Navigatore> navigatore_;
};

}  // namespace

Navigatore::Navigatore(QWidget* parent) : QWidget(parent) {
    profilo_ = new QWebEngineProfile(this);  // private and off the record
    profilo_->setHttpCacheType(QWebEngineProfile::NoCache);
    profilo_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    filtro_ = new FiltroRichieste(this);
    profilo_->setUrlRequestInterceptor(filtro_);

    vista_ = new QWebEngineView(this);
    // The page belongs to the view and uses the profile, which the destructor relies on for its
    // order of deletion.
    auto* pagina = new Pagina(profilo_, this, vista_);
    vista_->setPage(pagina);
    QWebEngineSettings* s = pagina->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    vista_->setContextMenuPolicy(Qt::NoContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vista_);

    connect(pagina, &QWebEnginePage::loadStarted, this, [this] {
        caricando_ = true;
        emit CaricamentoIniziato();
    });
    connect(pagina, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // The state is stored before the signal goes out, because AttendiCaricamento leaves its
        // loop on that signal and then reads both fields.
        caricando_ = false;
        ultimoEsito_ = ok;
        emit CaricamentoTerminato(ok);
    });
    connect(pagina, &QWebEnginePage::titleChanged, this, [this](const QString& t) {
        titolo_ = t;
        emit TitoloCambiato(t);
    });
}

Navigatore::~Navigatore() {
    // The page must go before its profile.
    delete vista_;
    vista_ = nullptr;
}

void Navigatore::ImpostaCartelleAmmesse(const QStringList& cartelle) {
    filtro_->Imposta(cartelle);
}

void Navigatore::AggiungiCartellaAmmessa(const QString& cartella) {
    // The list is resolved again as a whole, so a folder deleted since it was allowed drops out
    // here.
    QStringList c = filtro_->Cartelle();
    c << cartella;
    filtro_->Imposta(c);
}

QStringList Navigatore::CartelleAmmesse() const {
    return filtro_->Cartelle();
}

bool Navigatore::IndirizzoAmmesso(const QUrl& url) const {
    return filtro_->Ammesso(url);
}

void Navigatore::Naviga(const QUrl& url) {
    // Set here without waiting for loadStarted, which may come later: an AttendiCaricamento called
    // right after this must wait for the new load and not return the result of the previous one.
    caricando_ = true;
    ultimoEsito_ = false;
    vista_->setUrl(url);
}

void Navigatore::NavigaFile(const QString& percorso) {
    // Made absolute against the current directory, since a relative path would give an address
    // without a full path for the filter to judge.
    Naviga(QUrl::fromLocalFile(QFileInfo(percorso).absoluteFilePath()));
}

bool Navigatore::AttendiCaricamento(int millisecondi) {
    // With no load under way the last result is returned at once; before any load that is false.
    if (!caricando_) return ultimoEsito_;
    const Attesa attesa;
    QEventLoop ciclo;
    QTimer scadenza;
    scadenza.setSingleShot(true);
    connect(&scadenza, &QTimer::timeout, &ciclo, &QEventLoop::quit);
    connect(this, &Navigatore::CaricamentoTerminato, &ciclo, &QEventLoop::quit);
    scadenza.start(millisecondi);
    // An event delivered in the loop may delete the control, after which no member may be read.
    QPointer<Navigatore> vivo(this);
    ciclo.exec();
    if (!vivo) return false;  // closed while waiting
    // After a timeout caricando_ is still true, which gives false. The same happens when a handler
    // of CaricamentoTerminato has already started another load.
    return !caricando_ && ultimoEsito_;
}

namespace {
// Lets events run for a while.
void lasciaScorrere(int millisecondi) {
    // This pause is not marked as an Attesa, so actions queued through QuandoLibero can run during
    // it.
    QEventLoop ciclo;
    QTimer::singleShot(millisecondi, &ciclo, &QEventLoop::quit);
    ciclo.exec();
}
}  // namespace

bool Navigatore::AttendiDisegno(int millisecondi) {
    if (!isVisible()) return false;
    QElapsedTimer tempo;
    tempo.start();
    QPointer<Navigatore> vivo(this);
    // All steps share one time budget: of 3000 ms, 2990 spent leave 10. Once it is used up the
    // result is 1, never zero or negative, so the timers still get a valid interval.
    auto resto = [&] { return qMax(1, millisecondi - int(tempo.elapsed())); };
    if (!AttendiCaricamento(resto()) || !vivo) return false;
    // The second animation frame of the page comes after the first one has been drawn.
    bool ok = false;
    // The flag is reset first, or the true left by an earlier call on the same page would be taken
    // for this one. The script answers at once; the loop below asks for the flag about every 15
    // ms.
    EseguiScript(QStringLiteral("window.__disegnata = false; requestAnimationFrame(function () {"
                                " requestAnimationFrame(function () { window.__disegnata = true; }); });"),
                 &ok, resto());
    while (ok && vivo && tempo.elapsed() < millisecondi) {
        if (EseguiScript(QStringLiteral("window.__disegnata === true"), &ok, resto()).toBool()) {
            // The control takes the page's frame and the window shows it.
            lasciaScorrere(qMin(50, resto()));
            // False when the control was deleted during the pause.
            return vivo;
        }
        lasciaScorrere(qMin(15, resto()));
    }
    return false;
}

QUrl Navigatore::Indirizzo() const {
    return vista_->url();
}

QString Navigatore::Titolo() const {
    return titolo_;
}

// The bound applies separately to the wait for the load and to the wait for the answer, so a call
// can last up to twice millisecondi. The script is sent even when the load failed or timed out.
// After the second loop no member of the control is read, as it may be gone.
QVariant Navigatore::EseguiScript(const QString& script, bool* ok, int millisecondi) {
    struct Risposta {
        bool finito = false;
        QVariant risultato;
        QEventLoop* ciclo = nullptr;
    };
    // A script runs on the page being loaded only once it is there.
    if (caricando_) {
        QPointer<Navigatore> vivo(this);
        AttendiCaricamento(millisecondi);
        if (!vivo) {
            if (ok) *ok = false;
            return {};
        }
    }
    // Begun after the load wait has ended, so the two count as successive waits and not as nested
    // ones.
    const Attesa inAttesa;
    QElapsedTimer tempo;
    tempo.start();
    // Shared with the callback, which may be called after a timeout, when this function has
    // already returned.
    auto attesa = std::make_shared<Risposta>();
    QEventLoop ciclo;
    attesa->ciclo = &ciclo;
    vista_->page()->runJavaScript(script, [attesa](const QVariant& r) {
        attesa->finito = true;
        attesa->risultato = r;
        if (attesa->ciclo) attesa->ciclo->quit();
    });
    // An answer that came during the call has already asked the loop to quit; a quit before exec
    // has no effect, so entering the loop would wait out the whole timeout.
    if (!attesa->finito) {
        QTimer scadenza;
        scadenza.setSingleShot(true);
        connect(&scadenza, &QTimer::timeout, &ciclo, &QEventLoop::quit);
        scadenza.start(millisecondi);
        ciclo.exec();
    }
    attesa->ciclo = nullptr;  // a late answer finds no loop to end
    // With the default bound of 5000 ms, an answer after 2500 ms counts in lente and no answer at
    // all in scadute.
    if (!attesa->finito)
        ++registro().conto.scadute;
    else if (tempo.elapsed() > kRispostaLenta)
        ++registro().conto.lente;
    // ok says that an answer came, whatever its value; without one the result stays invalid.
    if (ok) *ok = attesa->finito;
    return attesa->risultato;
}

QString Navigatore::EseguiScriptTesto(const QString& script, bool* ok, int millisecondi) {
    const QVariant v = EseguiScript(script, ok, millisecondi);
    // No answer and an empty answer both give an empty text; ok tells them apart.
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

QString Navigatore::LetteraleJson(const QString& testo) {
    // A one-element array gives the string literal with JSON's escapes; U+2028/2029 are
    // escaped too, as older script engines refuse them inside literals.
    QString json = QString::fromUtf8(QJsonDocument(QJsonArray{testo}).toJson(QJsonDocument::Compact));
    // Cuts the array's brackets: ["a\"b"] becomes "a\"b".
    json = json.mid(1, json.size() - 2);
    json.replace(QChar(0x2028), QLatin1String("\\u2028"));
    json.replace(QChar(0x2029), QLatin1String("\\u2029"));
    // Keeps a text containing "</script>" from closing a script element when the literal is
    // written into HTML; a script reads "<\/" as "</".
    json.replace(QLatin1String("</"), QLatin1String("<\\/"));
    return json;
}

namespace {
QString elemento(const QString& id) {
    return QStringLiteral("document.getElementById(%1)").arg(Navigatore::LetteraleJson(id));
}
}  // namespace

bool Navigatore::EsisteElemento(const QString& id) {
    // No answer within the default bound also reads as false, the same as a missing element.
    return EseguiScript(QStringLiteral("%1 !== null").arg(elemento(id))).toBool();
}

QString Navigatore::TestoElemento(const QString& id) {
    return EseguiScriptTesto(
        QStringLiteral("(function(e){return e ? e.innerText : '';})(%1)").arg(elemento(id)));
}

QString Navigatore::ValoreElemento(const QString& id) {
    // Elements without a value property, such as a div, give an empty text; numeric values are
    // turned into text in the page.
    return EseguiScriptTesto(
        QStringLiteral("(function(e){return e && e.value !== undefined ? String(e.value) : '';})(%1)")
            .arg(elemento(id)));
}

bool Navigatore::ImpostaValore(const QString& id, const QString& valore) {
    // Both arguments are replaced in a single pass, so a "%2" inside the id is not taken for a
    // placeholder. Setting value from a script does not fire the element's input or change events.
    return EseguiScript(QStringLiteral("(function(e,v){if(!e)return false;e.value=v;return true;})(%1,%2)")
                            .arg(elemento(id), LetteraleJson(valore)))
        .toBool();
}

bool Navigatore::Clicca(const QString& id) {
    // The element's click handlers run inside this script, before it answers; true says that the
    // element was found, not what the handlers did.
    return EseguiScript(QStringLiteral("(function(e){if(!e)return false;e.click();return true;})(%1)")
                            .arg(elemento(id)))
        .toBool();
}

QString Navigatore::StileDisplay(const QString& id) {
    // The computed style takes style sheets into account, but it is the element's own: inside a
    // hidden parent it may still be "block".
    return EseguiScriptTesto(
        QStringLiteral("(function(e){return e ? window.getComputedStyle(e).display : '';})(%1)")
            .arg(elemento(id)));
}

QString Navigatore::TitoloDocumento() {
    // Read from the document at this moment, whereas Titolo returns the last title the browser
    // signalled.
    return EseguiScriptTesto(QStringLiteral("document.title"));
}

int Navigatore::LarghezzaCorpo() {
    return EseguiScript(QStringLiteral("document.body ? document.body.scrollWidth : 0")).toInt();
}

bool Navigatore::InviaMessaggio(const QString& funzione, const QString& testo) {
    // The name is pasted into the script as code, so only names joined by dots are accepted:
    // "app.Messaggio" passes, "f();g" does not.
    static const QRegularExpression identificatore(
        QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*(\\.[A-Za-z_$][A-Za-z0-9_$]*)*$"));
    if (!identificatore.match(funzione).hasMatch()) return false;
    bool ok = false;
    // The typeof test sits inside the try because "app.f" throws when app does not exist; that, a
    // name that is no function and an exception in the call all give false. The function's own
    // return value is ignored.
    const QVariant r = EseguiScript(QStringLiteral("(function(){try{if(typeof %1!=='function')return "
                                                   "false;%1(%2);return true;}catch(e){return false;}})()")
                                        .arg(funzione, LetteraleJson(testo)),
                                    &ok);
    return ok && r.toBool();
}

void Navigatore::ImpostaRapportoPronta(const QString& espressione) {
    QWebEngineScriptCollection& script = vista_->page()->scripts();
    // The previous script is removed first, so a new expression replaces the old one instead of
    // adding a second report.
    for (const QWebEngineScript& s : script.find(QStringLiteral("corvane-pronta"))) script.remove(s);
    if (espressione.isEmpty()) return;
    // Injected into every page as soon as its document is there; it reports once the load
    // event's handlers (the page's own set-up) have run. The report is one console line.
    QWebEngineScript s;
    s.setName(QStringLiteral("corvane-pronta"));
    s.setInjectionPoint(QWebEngineScript::DocumentReady);
    // In the page's own world the expression can see the page's variables and functions; an
    // isolated world would hide them.
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setRunsOnSubFrames(false);
    // The expression is pasted after "return", so it must be a single expression and not a list of
    // statements. The timeout of 0 puts the report behind the load listeners still to run, and
    // fatto limits it to one for each document. The marker comes from the same constant that the
    // console handler compares.
    s.setSourceCode(
        QStringLiteral("(function(){var fatto=false;function riferisci(){if(fatto)return;fatto=true;"
                       "var v=null;try{v=(function(){return %1;})();}catch(e){v=null;}"
                       "console.info(%2+JSON.stringify({u:String(location.href),j:JSON.stringify(v)}));}"
                       "function dopo(){setTimeout(riferisci,0);}"
                       "if(document.readyState==='complete')dopo();"
                       "else window.addEventListener('load',dopo);})();")
            .arg(espressione, LetteraleJson(kMarcaPronta)));
    script.insert(s);
}

bool Navigatore::Stampa(QPrinter* stampante, int millisecondi) {
    if (!stampante) return false;
    if (caricando_) AttendiCaricamento(millisecondi);
    const Attesa attesa;
    QEventLoop ciclo;
    QTimer scadenza;
    scadenza.setSingleShot(true);
    // An empty optional means no outcome yet, which keeps a timeout apart from a reported failure
    // until the last line turns both into false.
    auto esito = std::make_shared<std::optional<bool>>();
    connect(&scadenza, &QTimer::timeout, &ciclo, &QEventLoop::quit);
    QPointer<Navigatore> vivo(this);
    // A PDF file is written by the browser itself, with its text; a printer gets the pages
    // as the browser paints them.
    const bool pdf =
        stampante->outputFormat() == QPrinter::PdfFormat && !stampante->outputFileName().isEmpty();
    QMetaObject::Connection fine;
    if (pdf) {
        const QString file = stampante->outputFileName();
        fine = connect(vista_->page(), &QWebEnginePage::pdfPrintingFinished, &ciclo,
                       [esito, &ciclo, file](const QString& percorso, bool ok) {
                           // The page signals the end of any PDF it writes; the path picks out the
                           // one started here.
                           if (percorso != file) return;
                           *esito = ok;
                           ciclo.quit();
                       });
        vista_->page()->printToPdf(file, stampante->pageLayout(), stampante->pageRanges());
    } else {
        fine = connect(vista_, &QWebEngineView::printFinished, &ciclo, [esito, &ciclo](bool ok) {
            *esito = ok;
            ciclo.quit();
        });
        // The browser uses the printer until printFinished, so the caller must keep it alive until
        // then.
        vista_->print(stampante);
    }
    scadenza.start(millisecondi);
    // An outcome already there means that quit came before exec, where it would be lost.
    if (!esito->has_value()) ciclo.exec();
    if (!vivo) return false;
    disconnect(fine);
    return esito->value_or(false);
}

QWebEngineView* Navigatore::Vista() const {
    return vista_;
}

Navigatore::ContoAttese Navigatore::Attese() {
    return registro().conto;
}

bool Navigatore::InAttesa() {
    return registro().profondita > 0;
}

void Navigatore::QuandoLibero(QObject* contesto, std::function<void()> azione) {
    RegistroAttese& r = registro();
    // The queue must be empty too: after a wait has ended, an older action may still be queued,
    // and running a new one at once would overtake it.
    if (r.profondita == 0 && r.dopo.empty()) {
        azione();
        return;
    }
    // The context is checked when the action's turn comes; a null contesto counts as gone, so its
    // action is dropped.
    r.dopo.emplace_back(QPointer<QObject>(contesto), std::move(azione));
    // During a wait nothing is posted here, as the end of the outermost wait does it.
    if (r.profondita == 0) chiediEsecuzione();
}

}  // namespace web
