#pragma once
// The configuration page in the browser control: the page itself reports when it is ready
// (its load has ended and its own load handlers have run), with the outer text of every
// element that carries an id, which goes into the cache; messages, clicks and values go to
// the page in order without waiting; only the reads that need a fresh value (search box,
// filter box, section display) wait, within a bound.
#include "formframe/PaginaMenu.h"

#include <QUrl>
#include <optional>

namespace web {
class Navigatore;
}

namespace qdScheda {

class PaginaNavigatore : public PaginaMenu {
    Q_OBJECT
  public:
    explicit PaginaNavigatore(QWidget* pannello);

    QWidget* Vista() override;
    web::Navigatore* Navigatore() const { return navigatore_; }
    void Naviga(const QString& percorso) override;
    const ElementiPagina& Elementi() const override { return elementi_; }
    void InviaMessaggio(const QString& messaggio) override;
    QString Titolo() override;
    void ImpostaTitolo(const QString& titolo) override;
    void Clicca(const QString& id) override;
    QString Valore(const QString& id) override;
    void ImpostaValore(const QString& id, const QString& valore) override;
    bool Spuntato(const QString& id) override;
    void ImpostaSpuntato(const QString& id, bool spuntato) override;
    QString StileDisplay(const QString& id) override;
    void ImpostaStileDisplay(const QString& id, const QString& valore) override;
    void CliccaSeNascosto(const QString& daCliccare, const QString& elemento, bool nascosto) override;
    void QuandoLibera(QObject* contesto, std::function<void()> azione) override;
    void DaiFuoco(const QString& id) override;
    QRect RettangoloElemento(const QString& id) override;
    void AggiungiStile(const QString& regola) override;
    int LarghezzaCorpo() override;

  private:
    void Caricamento(bool ok);
    void Pronta(const QUrl& url, const QString& json);
    void ElementiLetti(const QString& json);
    void Esegui(const QString& script);
    web::Navigatore* navigatore_;
    ElementiPagina elementi_;
    int larghezza_ = 0;
    bool caricata_ = false;            // the load under way has ended well
    bool pronta_ = false;              // the page shown has reported ready
    std::optional<QString> rapporto_;  // the page's report, come before the end of its load
};

}  // namespace qdScheda
