#pragma once
// The configuration page as the record card frame sees it, shown in the side menu: the
// element texts read once after the page has loaded (a cache), the messages sent to the
// page in order, the title through which the page sends its commands, and the few live
// reads (search box value, filter box, section display) that need a fresh value.
#include "formframe/ConfigurazionePagina.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace qdScheda {

class PaginaMenu : public QObject {
    Q_OBJECT
  public:
    explicit PaginaMenu(QObject* genitore = nullptr) : QObject(genitore) {}
    ~PaginaMenu() override = default;

    // The widget shown in the side panel (null when the page has none).
    virtual QWidget* Vista() = 0;
    // Loads the page file; Caricata follows once its elements are read.
    virtual void Naviga(const QString& percorso) = 0;
    // id -> outer text of every element that carries an id, read once after the load.
    virtual const ElementiPagina& Elementi() const = 0;
    bool EsisteElemento(const QString& id) const { return Elementi().contains(id); }
    // Writes the message into "txtInterfaceVB" and fires its click, without waiting for the
    // page. Messages keep their order, and every later read of the page sees them handled.
    virtual void InviaMessaggio(const QString& messaggio) = 0;
    // The document title, and setting it (as the page's own script does).
    virtual QString Titolo() = 0;
    virtual void ImpostaTitolo(const QString& titolo) = 0;
    // Element operations; an unknown id does nothing and reads as empty.
    virtual void Clicca(const QString& id) = 0;
    virtual QString Valore(const QString& id) = 0;
    virtual void ImpostaValore(const QString& id, const QString& valore) = 0;
    virtual bool Spuntato(const QString& id) = 0;
    virtual void ImpostaSpuntato(const QString& id, bool spuntato) = 0;
    virtual QString StileDisplay(const QString& id) = 0;
    virtual void ImpostaStileDisplay(const QString& id, const QString& valore) = 0;
    // Clicks the element daCliccare when the display style of elemento is "none" (nascosto) or
    // is not (!nascosto). A page in the browser control decides it itself, without an answer
    // waited for.
    virtual void CliccaSeNascosto(const QString& daCliccare, const QString& elemento, bool nascosto) {
        if ((StileDisplay(elemento) == QLatin1String("none")) == nascosto) Clicca(daCliccare);
    }
    // Runs the action once no answer of a page is being waited for: at once when none is, else
    // after the wait (never inside it). The action is dropped when contesto is gone by then.
    virtual void QuandoLibera(QObject* contesto, std::function<void()> azione) {
        (void)contesto;
        azione();
    }
    // Gives the keys to the element (and to the page's widget, when it has one).
    virtual void DaiFuoco(const QString& id) = 0;
    // Where the element stands in the page's widget, pixels; empty when unknown.
    virtual QRect RettangoloElemento(const QString& id) = 0;
    // Adds a style rule to the page (it outlasts the page's own scripts).
    virtual void AggiungiStile(const QString& regola) = 0;
    // Client width of the page's body, pixels, as last known (a page in the browser control
    // answers without waiting and reads it afresh: LarghezzaCambiata follows when it changed).
    virtual int LarghezzaCorpo() = 0;

  signals:
    void Caricata();
    // The page could not be loaded or did not answer; motivo says which, in Italian.
    void NonCaricata(const QString& motivo);
    void TitoloCambiato(const QString& titolo);
    // The page's body has another width than LarghezzaCorpo last answered.
    void LarghezzaCambiata();
};

}  // namespace qdScheda
