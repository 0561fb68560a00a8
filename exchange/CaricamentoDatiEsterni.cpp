#include "exchange/CaricamentoDatiEsterni.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/BalanceGrid.h"
#include "balance/SalvataggioBilancio.h"
#include "company/OperazioneAnnullabile.h"
#include "exchange/CaricamentoXbrl.h"
#include "exchange/LetturaXbrl.h"
#include "platform/db/Database.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace CaricamentoDatiEsterni {

namespace {

using namespace LetturaXbrl;
using vb::Valuta;

QString parolaAnno(bool attuale) {
    return attuale ? QStringLiteral("attuale") : QStringLiteral("precedente");
}

struct Riga {
    QString codice;
    Valuta attuale, precedente;
};

// The file LeggiDatiEsterni last accepted, with its lower-cased copy and the index its check
// made, for the tax code and the loading that follow on that very text (a text changed since
// is other data). Used on the window's thread only.
struct Letto {
    std::optional<Testo> testo;
    std::optional<Indice> indice;
};

Letto& letto() {
    static Letto l;
    return l;
}

const Letto* giaLetto(const QString& testo) {
    const Letto& l = letto();
    if (!l.testo || !l.indice || testo.isEmpty()) return nullptr;
    const QString& t = l.testo->originale();
    return t.constData() == testo.constData() && t.size() == testo.size() ? &l : nullptr;
}

}  // namespace

QString MessaggioNonValido() {
    return QStringLiteral("Il file selezionato non è valido!");
}

QString Avvertenza() {
    return QStringLiteral("AVVERTENZA:\r\nI dati attuali verranno sovrascritti.\r\nVuoi continuare?");
}

QString LeggiDatiEsterni(const QString& percorso, QString* testo, const Avanzamento& avanzamento) {
    QString errore;
    Letto& ultimo = letto();
    ultimo.testo.reset();
    ultimo.indice.reset();
    // Reading is a third of the work, the check the rest.
    *testo = LeggiFile(percorso, &errore, [&](int p) { return !avanzamento || avanzamento(p / 3); });
    if (!errore.isEmpty()) {
        testo->clear();
        return errore;
    }
    // The lower-cased copy (for the marker, then the tax code) made on another core while the
    // elements are checked as one fragment, after the declaration when there is one, the names
    // counted along the same pass. A file without the marker is refused as such whatever its
    // XML.
    const Testo t = Testo::ConCopiaInCorso(*testo);
    Indice indice;
    errore = ControllaXml(
        *testo, true, [&](int p) { return !avanzamento || avanzamento(33 + p * 2 / 3); },
        [&](const QXmlStreamReader& x) { indice.Passo(x); });
    if (errore != MessaggioAnnullato() && !t.minuscolo().contains(QStringLiteral("xml-veltra-corvane")))
        errore = MessaggioNonValido();
    if (errore.isEmpty() && !indice.Completo()) errore = MessaggioTroppiNomi();
    if (!errore.isEmpty()) {
        testo->clear();
        return DelFile(errore, percorso);
    }
    ultimo.testo.emplace(t);
    ultimo.indice.emplace(std::move(indice));
    return errore;
}

QString CodiceFiscale(const QString& testo) {
    const QString chiusura = QStringLiteral("</CodiceFiscaleDitta>");
    if (const Letto* gia = giaLetto(testo)) return ValoreElementoXbrl(*gia->testo, chiusura).trimmed();
    return ValoreElementoXbrl(testo, chiusura).trimmed();
}

std::optional<Valuta> Importo(const QString& testo, const QString& codice, bool attuale) {
    if (const Letto* gia = giaLetto(testo)) return gia->indice->ImportoAnno(codice, parolaAnno(attuale));
    return Indice(testo).ImportoAnno(codice, parolaAnno(attuale));
}

std::vector<SalvataggioBilancio::Sostituita> Carica(db::Connessione& c, const QString& testo) {
    // The index of the check when it was this very text.
    const Letto* gia = giaLetto(testo);
    std::optional<Indice> proprio;
    const Indice& indice = gia ? *gia->indice : proprio.emplace(testo);
    std::vector<Riga> righe;
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT CodiceCee FROM PianoContiCee ORDER BY CodiceCEE"),
                c.shared_from_this());
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString codice = rs.Value(0).Nz().testo().trimmed();
            if (codice.isEmpty()) continue;
            // Every amount is read, and each one is an amount, before anything is written.
            QString letto;
            const auto a = indice.ImportoAnno(codice, parolaAnno(true), &letto);
            const auto p = a ? indice.ImportoAnno(codice, parolaAnno(false), &letto) : a;
            if (!a || !p) throw vb::Errore(13, ErroreImporto(codice, letto));
            righe.push_back({codice, *a, *p});
        }
    }
    c.Execute(QStringLiteral("DELETE * FROM BilancioUfficiale"));
    c.Execute(QStringLiteral("DELETE * FROM MacroDettagli"));
    for (const Riga& r : righe) {
        c.Execute(QStringLiteral("INSERT INTO BilancioUfficiale (codPianoContiCee, ImportoAnnoAttuale, "
                                 "ImportoAnnoPrecedente) VALUES (?, ?, ?)"),
                  {r.codice, r.attuale, r.precedente});
        QCoreApplication::processEvents();
    }
    // The totals and the rows of the abridged format follow the items loaded, as for every way
    // in; an element the totals cannot sum is refused by its name (the item's code).
    try {
        return SalvataggioBilancio::CompletaImporti(c.shared_from_this(),
                                                    SalvataggioBilancio::kEntrambiGliAnni);
    } catch (const BalanceGrid::Superamento& e) {
        throw vb::Errore(vb::Errore::kOverflow, CaricamentoXbrl::ErroreSomma(e.voce, e.totale));
    }
}

bool CaricaInLinea(const QString& testo, const QString& titolo, const std::function<bool()>& domanda) {
    auto rifiuta = [&](const QString& messaggio) {
        vb::MsgBox(messaggio, vb::vbCritical, titolo);
        return false;
    };
    if (const auto rifiuto = CaricamentoXbrl::RifiutoSenzaDitta()) return rifiuta(*rifiuto);
    db::ConnessionePtr esercizio = qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio"));
    if (const auto rifiuto = CaricamentoXbrl::RifiutoDitta(
            TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + mDittaInLinea::CodiceDittaInLinea + u'/',
            CodiceFiscale(testo), QStringLiteral("i dati esterni non vengono caricati"), titolo))
        return rifiuta(*rifiuto);
    if (!domanda()) return false;
    std::vector<SalvataggioBilancio::Sostituita> sostituite;
    const bool caricato =
        EseguiTuttoONiente(titolo, CaricamentoXbrl::NonEseguita, [&](OperazioneAnnullabile& op) {
            op.Passo(QStringLiteral("caricamento"));
            op.Transazione(esercizio);
            sostituite = Carica(*esercizio, testo);
            // The notes' balance table follows the amounts loaded.
            SalvataggioBilancio::ScriviTabellaNota();
            op.Passo(QStringLiteral("conferma"));
        });
    if (caricato && !sostituite.empty())
        vb::MsgBox(QStringLiteral("Righe del formato abbreviato sostituite dai valori delle voci del formato "
                                  "esteso, che le dettagliano in modo diverso:\n") +
                       SalvataggioBilancio::DescrizioneSostituite(sostituite),
                   vb::vbExclamation, titolo);
    return caricato;
}

}  // namespace CaricamentoDatiEsterni
