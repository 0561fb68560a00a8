/*
 * Works out what must be added to the detail rows so that their signed sums reproduce the totals
 * the year holds without details. Attribuiti reads the full grid, and the abridged one only when
 * some total is given that way, then hands out each such total among the leaves below it. It
 * records every attribution both in its result and in a working copy of the leaves, so that a
 * later total sees what an earlier one has already placed. PerSigla regroups that result by the
 * line codes of one chart column.
 */
#include "balance/ImportiAnalisi.h"

#include "balance/BalanceGrid.h"
#include "platform/vb/Errore.h"

#include <algorithm>

namespace ImportiAnalisi {

namespace {

vb::Valuta& anno(Importi& i, int a) {
    return a == 0 ? i.attuale : i.precedente;
}

// The months value of every detail row of the chart, by code.
QHash<QString, QString> mesi(const db::ConnessionePtr& c) {
    QHash<QString, QString> m;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT CodiceCee, Mesi FROM PianoContiCee WHERE Mesi IS NOT NULL"), c,
            db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) m.insert(rs.Value(0).Nz().testo(), rs.Value(1).Nz().testo().trimmed());
    return m;
}

}  // namespace

QHash<QString, Importi> Attribuiti(const db::ConnessionePtr& c) {
    QHash<QString, Importi> attribuiti;
    const BalanceGrid completa = BalanceGrid::LeggiBilancio(BalanceGrid::Vista::Completa, c);
    const auto dato = [](const RigaBilancio& r) { return r.DatoAttuale || r.DatoPrecedente; };
    // With no given total the stored details already say everything: the empty result spares the
    // second grid here and the chart query in PerSigla.
    if (std::none_of(completa.righe.cbegin(), completa.righe.cend(), dato)) return attribuiti;
    const BalanceGrid abbreviata = BalanceGrid::LeggiBilancio(BalanceGrid::Vista::Abbreviata, c);
    const QHash<QString, QString> mesiVoci = mesi(c);
    // The leaves with what is attributed to them, as the totals see them.
    std::vector<RigaBilancio> foglie;
    // These are copies that aggiungi changes. The list must not grow after this loop, because
    // sotto holds pointers into it.
    for (const RigaBilancio& r : completa.righe)
        if (!r.Totale()) foglie.push_back(r);
    const auto aggiungi = [&](const RigaBilancio& foglia, int a, const vb::Valuta& importo) {
        for (RigaBilancio& f : foglie)
            if (f.CodiceCee == foglia.CodiceCee) (a == 0 ? f.AnnoAttuale : f.AnnoPrecedente) += importo;
        anno(attribuiti[foglia.CodiceCee.toCaseFolded()], a) += importo;
    };
    // The given totals from the innermost out: each attributes what its leaves do not yet give.
    std::vector<const RigaBilancio*> dati;
    for (const RigaBilancio& r : completa.righe)
        if (r.Totale() && dato(r)) dati.push_back(&r);
    // A longer code lies deeper, so inner totals go first. If an inner total of 40 is placed
    // before an outer one of 100, the outer one adds only the missing 60.
    std::stable_sort(dati.begin(), dati.end(), [](const RigaBilancio* x, const RigaBilancio* y) {
        return x->CodiceCee.size() > y->CodiceCee.size();
    });
    for (const RigaBilancio* t : dati) {
        std::vector<const RigaBilancio*> sotto;
        for (const RigaBilancio& f : foglie)
            if (BalanceGrid::NelTotale(t->CodiceCee, f.CodiceCee)) sotto.push_back(&f);
        // Without a leaf in the view there is no row to carry the figure.
        if (sotto.empty()) continue;
        for (int a = 0; a < 2; ++a) {
            if (!t->Dato(a)) continue;
            // Receivables and payables: their rows within and beyond the year first.
            for (const char m : {'a', 'b'}) {
                const RigaBilancio* riga = abbreviata.Riga(t->CodiceCee + u'.' + QLatin1Char(m));
                if (!riga) continue;
                const vb::Valuta importo = a == 0 ? riga->AnnoAttuale : riga->AnnoPrecedente;
                const auto prima = std::find_if(sotto.cbegin(), sotto.cend(), [&](const RigaBilancio* f) {
                    return mesiVoci.value(f->CodiceCee) == QLatin1Char(m);
                });
                // An amount skipped here is not lost: it stays in the remainder computed below.
                if (importo.zero() || prima == sotto.cend()) continue;
                // The abridged row enters the total times its own sign and the leaf times its own,
                // so both factors are applied; with signs of 1 or -1, multiplying also undoes a
                // sign.
                aggiungi(**prima, a, importo.per(int64_t((*prima)->Segno)).per(int64_t(riga->Segno)));
            }
            // Summed again from the working leaves, so the amounts just placed within and beyond
            // the year count.
            vb::Valuta somma;
            for (const RigaBilancio& f : foglie)
                if (BalanceGrid::NelTotale(t->CodiceCee, f.CodiceCee))
                    somma += (a == 0 ? f.AnnoAttuale : f.AnnoPrecedente).per(int64_t(f.Segno));
            // With a total of 100 and 60 and 30 already placed, all signs 1, the remaining 10 goes
            // to the first leaf. If that leaf's sign were -1 it would get -10, which enters the
            // total as 10.
            const vb::Valuta resto =
                (a == 0 ? t->AnnoAttuale : t->AnnoPrecedente) - somma.per(int64_t(t->Segno));
            if (!resto.zero())
                aggiungi(*sotto.front(), a, resto.per(int64_t(sotto.front()->Segno)).per(int64_t(t->Segno)));
        }
    }
    return attribuiti;
}

QHash<QString, Importi> PerSigla(const db::ConnessionePtr& c, const QString& colonna) {
    QHash<QString, Importi> r;
    // The column name becomes part of the SQL text, so only these four exact spellings pass;
    // another one raises error 5.
    if (!QStringList{QStringLiteral("SiglaFin"), QStringLiteral("SiglaFunz"), QStringLiteral("SiglaEco"),
                     QStringLiteral("SiglaVarie")}
             .contains(colonna))
        throw vb::Errore(5, QStringLiteral("Colonna dei codici di analisi sconosciuta: %1").arg(colonna));
    const QHash<QString, Importi> attribuiti = Attribuiti(c);
    if (attribuiti.isEmpty()) return r;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT CodiceCee, %1 FROM PianoContiCee WHERE %1 IS NOT NULL").arg(colonna), c,
            db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        const auto a = attribuiti.constFind(rs.Value(0).Nz().testo().toCaseFolded());
        if (a == attribuiti.cend()) continue;
        // A code met for the first time starts from 0, and details sharing a code add up.
        Importi& s = r[rs.Value(1).Nz().testo().trimmed()];
        s.attuale += a->attuale;
        s.precedente += a->precedente;
    }
    return r;
}

}  // namespace ImportiAnalisi
