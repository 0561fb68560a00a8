#include "formframe/PaginaNavigatore.h"

#include "platform/web/Navigatore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace qdScheda {
namespace {

// The longest waits for the page: the reading of its elements once loaded, and a script.
constexpr int kAttesaLettura = 15000;
constexpr int kTentativiLettura = 3;
constexpr int kAttesaRisposta = 5000;

QString elemento(const QString& id) {
    return QStringLiteral("document.getElementById(%1)").arg(web::Navigatore::LetteraleJson(id));
}

}  // namespace

PaginaNavigatore::PaginaNavigatore(QWidget* pannello) : PaginaMenu(pannello) {
    navigatore_ = new web::Navigatore(pannello);
    connect(navigatore_, &web::Navigatore::CaricamentoTerminato, this, &PaginaNavigatore::Leggi);
    connect(navigatore_, &web::Navigatore::TitoloCambiato, this, &PaginaMenu::TitoloCambiato);
}

QWidget* PaginaNavigatore::Vista() {
    return navigatore_;
}

void PaginaNavigatore::Naviga(const QString& percorso) {
    elementi_.clear();
    navigatore_->ImpostaCartelleAmmesse({QFileInfo(percorso).absolutePath()});
    navigatore_->NavigaFile(percorso);
}

void PaginaNavigatore::Leggi(bool ok) {
    if (!ok) {
        emit NonCaricata(QStringLiteral("il caricamento non è riuscito"));
        return;
    }
    ++lettura_;
    tentativi_ = 0;
    // Read once the load's notification has returned: a script started from inside it and
    // waited for in a nested loop sometimes never answers.
    QPointer<PaginaNavigatore> io(this);
    const int lettura = lettura_;
    QTimer::singleShot(0, this, [io, lettura] {
        if (io) io->LeggiElementi(lettura);
    });
}

void PaginaNavigatore::LeggiElementi(int lettura) {
    auto* vista = navigatore_->Vista();
    if (!vista || lettura != lettura_) return;
    QPointer<PaginaNavigatore> io(this);
    vista->page()->runJavaScript(
        QStringLiteral("(function(){var r={e:[],w:document.body?document.body.clientWidth:0};"
                       "var a=document.querySelectorAll('[id]');for(var i=0;i<a.length;i++){var x=a[i];"
                       "r.e.push([x.id,x.innerText!==undefined?x.innerText:x.textContent]);}"
                       "return JSON.stringify(r);})()"),
        [io, lettura](const QVariant& v) {
            if (io) io->ElementiLetti(lettura, v.toString());
        });
    // An answer that does not come is asked again a few times, within the whole wait.
    QTimer::singleShot(kAttesaLettura / kTentativiLettura, this, [io, lettura] {
        if (!io || lettura != io->lettura_ || io->letta_ == lettura) return;
        if (++io->tentativi_ < kTentativiLettura)
            io->LeggiElementi(lettura);
        else
            emit io->NonCaricata(QStringLiteral("la pagina non risponde"));
    });
}

void PaginaNavigatore::ElementiLetti(int lettura, const QString& json) {
    if (lettura != lettura_ || letta_ == lettura) return;
    letta_ = lettura;
    elementi_.clear();
    const QJsonObject r = QJsonDocument::fromJson(json.toUtf8()).object();
    for (const QJsonValue& v : r.value(QStringLiteral("e")).toArray()) {
        const QJsonArray coppia = v.toArray();
        const QString id = coppia.at(0).toString();
        if (!elementi_.contains(id)) elementi_.insert(id, coppia.at(1).toString());
    }
    larghezza_ = r.value(QStringLiteral("w")).toInt();
    emit Caricata();
}

void PaginaNavigatore::Esegui(const QString& script) {
    if (auto* vista = navigatore_->Vista()) vista->page()->runJavaScript(script);
}

int PaginaNavigatore::LarghezzaCorpo() {
    bool ok = false;
    const QVariant w = navigatore_->EseguiScript(QStringLiteral("document.body?document.body.clientWidth:0"),
                                                 &ok, kAttesaRisposta);
    if (ok) larghezza_ = w.toInt();
    return larghezza_;
}

void PaginaNavigatore::InviaMessaggio(const QString& messaggio) {
    // The page's click handler runs before the answer comes back.
    navigatore_->EseguiScript(
        QStringLiteral("(function(e,m){if(e){e.value=m;e.click();}return 0;})(%1,%2)")
            .arg(elemento(QStringLiteral("txtInterfaceVB")), web::Navigatore::LetteraleJson(messaggio)),
        nullptr, kAttesaRisposta);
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

void PaginaNavigatore::DaiFuoco(const QString& id) {
    Esegui(QStringLiteral("(function(e){if(e)e.focus();})(%1)").arg(elemento(id)));
}

}  // namespace qdScheda
