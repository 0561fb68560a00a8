/*
 * Turns the exact balance into whole units in which the totals still add up. Leggi keeps the exact
 * grid, rounds the leaves in a copy, has the copy recompute its totals, and then compares the
 * exact totals with the stored ones to decide which figure each total shows. Importo answers from
 * that view first and falls back on the stored amounts.
 */
#include "balance/ImportiUnitaEuro.h"

#include "archive/qdGestioneTabelle.h"
#include "balance/BalanceGrid.h"
#include "platform/db/Database.h"
#include "platform/vb/Errore.h"

namespace {

// The amounts stored per item, exact (several rows of a code add up).
QHash<QString, ImportiUnitaEuro::Importi> memorizzati() {
    QHash<QString, ImportiUnitaEuro::Importi> importi;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT codPianoContiCee, ImportoAnnoAttuale, ImportoAnnoPrecedente FROM "
                           "BilancioUfficiale"),
            qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
            db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        ImportiUnitaEuro::Importi& i = importi[rs.Value(0).Nz().testo().toCaseFolded()];
        i.attuale += rs.Value(1).Nz(0).CCur();
        i.precedente += rs.Value(2).Nz(0).CCur();
    }
    return importi;
}

}  // namespace

std::optional<ImportiUnitaEuro> ImportiUnitaEuro::Leggi(bool abbreviato) {
    const std::optional<BalanceGrid> esatta = BalanceGrid::CaricaBilancio(abbreviato);
    if (!esatta) return std::nullopt;
    ImportiUnitaEuro r;
    try {
        r.memorizzati_ = memorizzati();
    } catch (const vb::Errore&) {
        return std::nullopt;
    }
    // The exact grid stays untouched for the comparison below, and both grids keep the same rows
    // in the same order, since they are paired by index.
    BalanceGrid inUnita = *esatta;
    // The details and the totals given without them, which stand for their groups.
    for (RigaBilancio& riga : inUnita.righe) {
        // Details of 10.50 and 20.50 become 11 and 21, so their total becomes 32, not the 31 of
        // the exact sum. Other totals are not rounded here because the recomputation rewrites
        // them.
        if (!riga.Totale() || riga.DatoAttuale) riga.AnnoAttuale = riga.AnnoAttuale.arrotonda(0);
        if (!riga.Totale() || riga.DatoPrecedente) riga.AnnoPrecedente = riga.AnnoPrecedente.arrotonda(0);
    }
    // Rounding up can take a sum beyond the range of amounts even when the exact one fits.
    try {
        inUnita.CalcolaTotaliBilancio();
    } catch (const vb::Errore&) {
        return std::nullopt;
    }
    r.voci_.reserve(esatta->righe.size());
    for (size_t i = 0; i < esatta->righe.size(); ++i) {
        const RigaBilancio& e = esatta->righe[i];
        const RigaBilancio& u = inUnita.righe[i];
        Voce v{e.CodiceCee, {u.AnnoAttuale, u.AnnoPrecedente}};
        if (e.Totale()) {
            const Importi m = r.memorizzati_.value(e.CodiceCee.toCaseFolded());
            // The comparison is between exact amounts, so a rounding difference alone changes
            // nothing: a stored 31.00 equal to the exact sum leaves the 32 in place, while a
            // stored 40.00 shows 40. Each year is decided on its own.
            if (m.attuale != e.AnnoAttuale) v.importi.attuale = m.attuale.arrotonda(0);
            if (m.precedente != e.AnnoPrecedente) v.importi.precedente = m.precedente.arrotonda(0);
        }
        // Must come before the push_back, which moves the code out of v.
        r.vista_.insert(v.codice.toCaseFolded(), v.importi);
        r.voci_.push_back(std::move(v));
    }
    return r;
}

ImportiUnitaEuro::Importi ImportiUnitaEuro::Importo(const QString& codice) const {
    const QString chiave = codice.toCaseFolded();
    if (const auto v = vista_.constFind(chiave); v != vista_.cend()) return *v;
    const Importi m = memorizzati_.value(chiave);
    return {m.attuale.arrotonda(0), m.precedente.arrotonda(0)};
}
