#include "formframe/RicercaNellElenco.h"

#include "platform/db/Database.h"
#include "platform/vb/IgnoraErrori.h"

#include <QScopeGuard>
#include <exception>

namespace qdScheda {

RicercaNellElenco::RicercaNellElenco(AmbienteRicerca& ambiente) : ambiente_(ambiente) {}

bool RicercaNellElenco::ApplicaBase() {
    return Applica(QueryBase(), false);
}

bool RicercaNellElenco::Applica(const TestoSql& query, bool filtro) {
    if (!Aperto() || !ambiente_.EseguiQuery(query)) return false;
    query_ = query;
    filtrato_ = filtro;
    return true;
}

void RicercaNellElenco::Ordina(const QString& ordine) {
    ordine_ = ordine;
    const std::weak_ptr<bool> vivo = vivo_;
    ApplicaBase();
    Esegui(Modo::Ricerca, true);
    if (!vivo.expired()) Ricorda();
}

bool RicercaNellElenco::Ricerca() {
    return Esegui(Modo::Ricerca, true);
}

bool RicercaNellElenco::Filtro() {
    return Esegui(Modo::Filtro, true);
}

void RicercaNellElenco::Invio() {
    if (inCorso_) {
        tasti_.push_back(Tasto::Invio);
        return;
    }
    const std::weak_ptr<bool> vivo = vivo_;
    const bool trovata = Esegui(Modo::Invio, false);
    if (!vivo.expired() && trovata && SuRiga()) ambiente_.Scegli();
}

bool RicercaNellElenco::Esc() {
    if (!Aperto()) return false;
    if (inCorso_ || attesa_) {
        // The search under way would move the list again afterwards.
        tasti_.push_back(Tasto::Esc);
        return true;
    }
    const bool cambiato =
        filtrato_ || digitato_ || testoCasella_ != testoPrima_ || (idPrima_ != 0 && IdCorrente() != idPrima_);
    if (!cambiato) return false;
    NascondiAvviso();
    ambiente_.ScriviCasella(testoPrima_);
    testoCasella_ = testoPrima_;
    digitato_ = false;
    if (filtrato_) ApplicaBase();
    if (idPrima_ != 0) Posiziona(idPrima_);
    ambiente_.MostraRiga();
    dopoEsc_ = true;
    return true;
}

void RicercaNellElenco::CasellaConFuoco() {
    casellaConFuoco_ = true;
    if (fuocoDallaRicerca_) {
        fuocoDallaRicerca_ = false;
        return;
    }
    Ricorda();
    if (Aperto()) {
        vb::IgnoraErrori("an empty list has no first row", [&] { elenco_->MoveFirst(); });
        ambiente_.MostraRiga();
    }
}

void RicercaNellElenco::CasellaSenzaFuoco() {
    casellaConFuoco_ = false;
    fuocoDallaRicerca_ = false;
    dopoEsc_ = false;
    NascondiAvviso();
}

void RicercaNellElenco::NascondiAvviso() {
    avviso_.clear();
    ambiente_.Avviso(QString());
}

void RicercaNellElenco::MostraAvviso(const QString& testo) {
    avviso_ = testo;
    ambiente_.Avviso(testo);
}

bool RicercaNellElenco::Esegui(Modo modo, bool conFuoco) {
    if (inCorso_) {
        // A filter asked for among them makes the search that follows a filter.
        if (!attesa_ || modo == Modo::Filtro) attesa_ = modo == Modo::Invio ? Modo::Ricerca : modo;
        return false;
    }
    const std::weak_ptr<bool> vivo = vivo_;
    bool filtro = modo == Modo::Filtro;
    bool trovata = false;
    {
        // The flag comes down however the searches end, a failure of the list or of the page
        // included: a flag left up would queue every later search of the box for ever. What was
        // asked for meanwhile goes with a search that failed.
        inCorso_ = true;
        const int eccezioni = std::uncaught_exceptions();
        const auto fine = qScopeGuard([&] {
            if (vivo.expired()) return;
            inCorso_ = false;
            if (std::uncaught_exceptions() > eccezioni) {
                attesa_.reset();
                tasti_.clear();
            }
        });
        trovata = Passo(modo);
        while (!vivo.expired() && attesa_) {
            const Modo m = *attesa_;
            attesa_.reset();
            filtro = filtro || m == Modo::Filtro;
            trovata = Passo(m);
        }
    }
    if (vivo.expired()) return false;
    if (conFuoco) {
        const bool restituito = ambiente_.FuocoDopoRicerca(filtro);
        if (vivo.expired()) return false;
        fuocoDallaRicerca_ = restituito;
    }
    TastiAttesi();
    return trovata;
}

void RicercaNellElenco::TastiAttesi() {
    const std::weak_ptr<bool> vivo = vivo_;
    while (!vivo.expired() && !inCorso_ && !tasti_.empty()) {
        const Tasto t = tasti_.front();
        tasti_.erase(tasti_.begin());
        if (t == Tasto::Invio)
            Invio();
        else if (!Esc() && !vivo.expired())
            ambiente_.EscDellaFinestra();
    }
}

bool RicercaNellElenco::Passo(Modo modo) {
    const std::weak_ptr<bool> vivo = vivo_;
    const QString testo = ambiente_.TestoCasella();
    if (vivo.expired()) return false;
    testoCasella_ = testo;
    digitato_ = false;
    // The release of the Escape that put the list back comes as a search of the text put back:
    // the list stays as Escape left it.
    const bool rilascioEsc = dopoEsc_ && modo == Modo::Ricerca && testo == testoPrima_;
    dopoEsc_ = false;
    if (rilascioEsc) return true;
    // Enter with an empty box chooses nothing and leaves the list.
    if (modo == Modo::Invio && testo.isEmpty()) return false;
    if (!Aperto()) return false;
    if (avviso_.size()) NascondiAvviso();
    const QString campo = CampoRicerca(ordine_).trimmed();
    const bool campoNoto = CampoValido(campo) && elenco_->HasField(campo);
    const bool filtroRichiesto = !testo.isEmpty() && ambiente_.FiltroSpuntato();
    if (vivo.expired() || !Aperto()) return false;

    if (filtroRichiesto) {
        if (!campoNoto) return false;
        // A filter that would leave no row leaves the list as it was, and says so.
        const bool eraFiltrato = filtrato_;
        const TestoSql prima = query_;
        const long id = IdCorrente();
        if (Applica(SqlFiltro(parte_, ordine_, campo, testo), true) && elenco_->RecordCount() > 0)
            return true;
        Applica(prima, eraFiltrato);
        if (id != 0) Posiziona(id);
        ambiente_.MostraRiga();
        MostraAvviso(
            QStringLiteral("Nessuna riga dell'elenco contiene \"%1\": l'elenco resta com'era.").arg(testo));
        return false;
    }
    // Unticking the filter box brings the whole list back whatever the text; so does an emptied
    // box, also while the filter box is ticked.
    if (modo == Modo::Filtro || testo.isEmpty()) ApplicaBase();
    if (testo.isEmpty()) {
        ambiente_.MostraRiga();
        return true;
    }
    if (!campoNoto) {
        ambiente_.MostraRiga();
        return false;
    }
    std::optional<CriterioRicerca> criterio;
    int tipo = 0;
    const bool descritto =
        vb::IgnoraErrori("a field the list cannot describe leaves the list where it stands", [&] {
            tipo = elenco_->FieldType(campo);
            criterio = CreaCriterioRicerca(campo, testo, tipo, elenco_->DefinedSize(campo));
        });
    if (!descritto) {
        ambiente_.MostraRiga();
        return false;
    }
    if (!criterio) {
        ambiente_.MostraRiga();
        MostraAvviso(QStringLiteral("Nell'elenco in quest'ordine si cercano %1: \"%2\" non lo è. Per cercare "
                                    "un testo si sceglie un altro ordine.")
                         .arg(tipo == db::adDate ? QStringLiteral("date") : QStringLiteral("numeri"), testo));
        return false;
    }
    // The first row at or after the text; past every row, the last one.
    bool oltre = false;
    vb::IgnoraErrori("a search the list cannot make leaves the list where it stands", [&] {
        elenco_->TrovaDaInizio(criterio->campo, criterio->valore);
        if (elenco_->Eof() && elenco_->RecordCount() > 0) {
            oltre = true;
            elenco_->MoveLast();
        }
    });
    ambiente_.MostraRiga();
    if (oltre)
        MostraAvviso(
            QStringLiteral("Nessuna riga dell'elenco inizia con \"%1\" né viene dopo: l'elenco va all'ultima "
                           "riga.")
                .arg(testo));
    return !oltre && SuRiga();
}

void RicercaNellElenco::Ricorda() {
    idPrima_ = SuRiga() ? IdCorrente() : 0;
    testoPrima_ = testoCasella_;
}

bool RicercaNellElenco::SuRiga() const {
    return Aperto() && elenco_->AbsolutePosition() >= 1;
}

long RicercaNellElenco::IdCorrente() const {
    if (!SuRiga()) return 0;
    long id = 0;
    vb::IgnoraErrori("a list without a numeric Id column stands on no record",
                     [&] { id = static_cast<long>(elenco_->Value(QStringLiteral("Id")).CLng()); });
    return id;
}

void RicercaNellElenco::Posiziona(long id) {
    if (!Aperto()) return;
    vb::IgnoraErrori("a list without the row stands past its end", [&] {
        elenco_->MoveFirst();
        elenco_->TrovaId(id);
    });
}

}  // namespace qdScheda
