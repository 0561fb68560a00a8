#include "formframe/PaginaNavigatore.h"

#include "platform/web/Navigatore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace qdScheda {
namespace {

QString elemento(const QString& id) {
    return QStringLiteral("document.getElementById(%1)").arg(web::Navigatore::LetteraleJson(id));
}

// What the page reports once ready: the text of every element that carries an id, and the
// body's width.
const QString kLetturaElementi = QStringLiteral(
    "(function(){var r={e:[],w:document.body?document.body.clientWidth:0};"
    "var a=document.querySelectorAll('[id]');for(var i=0;i<a.length;i++){var x=a[i];"
    "r.e.push([x.id,x.innerText!==undefined?x.innerText:x.textContent]);}return r;})()");

// When the page loses the keys, the field that had them loses its focus too.
const QString kLasciaCampo = QStringLiteral(
    "window.addEventListener('blur',function(ev){if(ev.target!==window)return;"
    "var e=document.activeElement;"
    "if(e&&(e.tagName==='INPUT'||e.tagName==='TEXTAREA'||e.tagName==='SELECT')&&e.blur)e.blur();});");

}  // namespace

PaginaNavigatore::PaginaNavigatore(QWidget* pannello) : PaginaMenu(pannello) {
    navigatore_ = new web::Navigatore(pannello);
    navigatore_->ImpostaRapportoPronta(kLetturaElementi);
    // A page that loses the keys lets go of its field: the browser would give the field its focus
    // back, with the field's own focus handler, the moment the page takes the keys again, whatever
    // the click that gave them (a command of the side menu, the window coming back to the front).
    // The search box's focus would then take the list to its first row under the row the user
    // had clicked, and the command clicked would act on that first row.
    if (QWebEngineView* vista = navigatore_->Vista()) {
        QWebEngineScript lascia;
        lascia.setName(QStringLiteral("corvane-lascia-campo"));
        lascia.setInjectionPoint(QWebEngineScript::DocumentCreation);
        lascia.setWorldId(QWebEngineScript::MainWorld);
        lascia.setRunsOnSubFrames(false);
        lascia.setSourceCode(kLasciaCampo);
        vista->page()->scripts().insert(lascia);
    }
    connect(navigatore_, &web::Navigatore::CaricamentoIniziato, this, [this] {
        caricata_ = false;
        pronta_ = false;
        rapporto_.reset();
    });
    connect(navigatore_, &web::Navigatore::CaricamentoTerminato, this, &PaginaNavigatore::Caricamento);
    connect(navigatore_, &web::Navigatore::PaginaPronta, this, &PaginaNavigatore::Pronta);
    connect(navigatore_, &web::Navigatore::TitoloCambiato, this, &PaginaMenu::TitoloCambiato);
}

QWidget* PaginaNavigatore::Vista() {
    return navigatore_;
}

void PaginaNavigatore::Naviga(const QString& percorso) {
    elementi_.clear();
    caricata_ = false;
    pronta_ = false;
    rapporto_.reset();
    navigatore_->ImpostaCartelleAmmesse({QFileInfo(percorso).absolutePath()});
    navigatore_->NavigaFile(percorso);
}

// The page is ready when both have come, in either order: the end of its load, and its own
// report with its elements.
void PaginaNavigatore::Caricamento(bool ok) {
    if (!ok) {
        emit NonCaricata(QStringLiteral("il caricamento non è riuscito"));
        return;
    }
    caricata_ = true;
    if (rapporto_) ElementiLetti(*rapporto_);
}

void PaginaNavigatore::Pronta(const QUrl&, const QString& json) {
    rapporto_ = json;
    if (caricata_) ElementiLetti(json);
}

void PaginaNavigatore::ElementiLetti(const QString& json) {
    caricata_ = false;
    rapporto_.reset();
    elementi_.clear();
    const QJsonObject r = QJsonDocument::fromJson(json.toUtf8()).object();
    for (const QJsonValue& v : r.value(QStringLiteral("e")).toArray()) {
        const QJsonArray coppia = v.toArray();
        const QString id = coppia.at(0).toString();
        if (!elementi_.contains(id)) elementi_.insert(id, coppia.at(1).toString());
    }
    larghezza_ = r.value(QStringLiteral("w")).toInt();
    pronta_ = true;
    emit Caricata();
}

void PaginaNavigatore::Esegui(const QString& script) {
    if (auto* vista = navigatore_->Vista()) vista->page()->runJavaScript(script);
}

int PaginaNavigatore::LarghezzaCorpo() {
    // No wait for the page: the width it had when it reported ready, or at the last reading,
    // answers now, and a fresh reading follows; when it differs, LarghezzaCambiata says so.
    if (pronta_) {
        QPointer<PaginaNavigatore> io(this);
        navigatore_->Vista()->page()->runJavaScript(
            QStringLiteral("document.body?document.body.clientWidth:0"), [io](const QVariant& v) {
                if (!io || !v.isValid()) return;
                const int w = v.toInt();
                if (w == io->larghezza_) return;
                io->larghezza_ = w;
                emit io->LarghezzaCambiata();
            });
    }
    return larghezza_;
}

void PaginaNavigatore::InviaMessaggio(const QString& messaggio) {
    // Not waited for: the page runs its scripts in the order they are sent, so whatever is
    // read from it afterwards already sees the message handled, and a page slow to answer
    // never holds the window up.
    Esegui(QStringLiteral("(function(e,m){if(e){e.value=m;e.click();}})(%1,%2)")
               .arg(elemento(QStringLiteral("txtInterfaceVB")), web::Navigatore::LetteraleJson(messaggio)));
}

void PaginaNavigatore::AggiungiStile(const QString& regola) {
    Esegui(QStringLiteral("(function(c){var s=document.createElement('style');s.textContent=c;"
                          "(document.head||document.documentElement).appendChild(s);})(%1)")
               .arg(web::Navigatore::LetteraleJson(regola)));
}

QString PaginaNavigatore::Titolo() {
    return navigatore_->Titolo();
}

void PaginaNavigatore::ImpostaTitolo(const QString& titolo) {
    Esegui(QStringLiteral("document.title=%1").arg(web::Navigatore::LetteraleJson(titolo)));
}

void PaginaNavigatore::Clicca(const QString& id) {
    Esegui(QStringLiteral("(function(e){if(e)e.click();})(%1)").arg(elemento(id)));
}

QString PaginaNavigatore::Valore(const QString& id) {
    return navigatore_->ValoreElemento(id);
}

void PaginaNavigatore::ImpostaValore(const QString& id, const QString& valore) {
    Esegui(QStringLiteral("(function(e,v){if(e)e.value=v;})(%1,%2)")
               .arg(elemento(id), web::Navigatore::LetteraleJson(valore)));
}

bool PaginaNavigatore::Spuntato(const QString& id) {
    return navigatore_
        ->EseguiScript(QStringLiteral("(function(e){return !!(e&&e.checked);})(%1)").arg(elemento(id)))
        .toBool();
}

void PaginaNavigatore::ImpostaSpuntato(const QString& id, bool spuntato) {
    Esegui(QStringLiteral("(function(e,v){if(e)e.checked=v;})(%1,%2)")
               .arg(elemento(id), spuntato ? QStringLiteral("true") : QStringLiteral("false")));
}

QString PaginaNavigatore::StileDisplay(const QString& id) {
    return navigatore_->StileDisplay(id);
}

void PaginaNavigatore::ImpostaStileDisplay(const QString& id, const QString& valore) {
    Esegui(QStringLiteral("(function(e,v){if(e)e.style.display=v;})(%1,%2)")
               .arg(elemento(id), web::Navigatore::LetteraleJson(valore)));
}

void PaginaNavigatore::CliccaSeNascosto(const QString& daCliccare, const QString& id, bool nascosto) {
    Esegui(QStringLiteral("(function(e,c,n){if(!e||!c)return;"
                          "if((window.getComputedStyle(e).display==='none')===n)c.click();})(%1,%2,%3)")
               .arg(elemento(id), elemento(daCliccare),
                    nascosto ? QStringLiteral("true") : QStringLiteral("false")));
}

void PaginaNavigatore::QuandoLibera(QObject* contesto, std::function<void()> azione) {
    web::Navigatore::QuandoLibero(contesto, std::move(azione));
}

void PaginaNavigatore::DaiFuoco(const QString& id) {
    // The keys reach the element only while the browser control holds the window's focus.
    if (QWebEngineView* vista = navigatore_->Vista()) vista->setFocus(Qt::OtherFocusReason);
    Esegui(QStringLiteral("(function(e){if(e)e.focus();})(%1)").arg(elemento(id)));
}

QRect PaginaNavigatore::RettangoloElemento(const QString& id) {
    const QVariantList r =
        navigatore_
            ->EseguiScript(QStringLiteral("(function(e){if(!e)return [];var b=e.getBoundingClientRect();"
                                          "return [b.left,b.top,b.width,b.height];})(%1)")
                               .arg(elemento(id)))
            .toList();
    if (r.size() != 4) return {};
    const double zoom = navigatore_->Vista() ? navigatore_->Vista()->zoomFactor() : 1.0;
    return QRect(qRound(r[0].toDouble() * zoom), qRound(r[1].toDouble() * zoom),
                 qRound(r[2].toDouble() * zoom), qRound(r[3].toDouble() * zoom));
}

}  // namespace qdScheda
