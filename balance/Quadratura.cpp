#include "balance/Quadratura.h"

#include "platform/vb/Formato.h"

namespace Quadratura {

namespace {

const QString kFormato = QStringLiteral("#,##0");

QString importo(const vb::Valuta& v) {
    return vb::Format(v, kFormato);
}

// The line of each key code, and whether its amounts are kept for the checks.
struct Chiave {
    const char* codice;
    int linea;
};
constexpr Chiave kChiavi[] = {{"AT", 2},   {"PA", 3},  {"PA.A.XX", 5}, {"EC.A", 6},
                              {"EC.B", 7}, {"EC2", 9}, {"E.23", 10}};

}  // namespace

void VerificaQuadratura(const BalanceGrid& griglia, const QString& dataAttuale, const QString& dataPrecedente,
                        Riepilogo& r) {
    r[1] = Riga{QStringLiteral("Descrizione"), dataAttuale, dataPrecedente};
    // The kept amounts per line, [0] current and [1] previous year; 0 for a code not found.
    vb::Valuta valori[Riepilogo::kRighe + 1][2];
    for (const RigaBilancio& riga : griglia.righe) {
        for (const Chiave& k : kChiavi) {
            if (riga.CodiceCee != QLatin1String(k.codice)) continue;
            r[k.linea] =
                Riga{riga.Descrizione.trimmed(), importo(riga.AnnoAttuale), importo(riga.AnnoPrecedente)};
            valori[k.linea][0] = riga.AnnoAttuale;
            valori[k.linea][1] = riga.AnnoPrecedente;
        }
    }
    const auto at = valori[2], pa = valori[3], risultato = valori[5], a = valori[6], b = valori[7],
               e23 = valori[10];
    vb::Valuta patrimoniale[2], economico[2], ab[2];
    bool squadrato[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        patrimoniale[i] = (at[i] - pa[i]).abs();
        economico[i] = (risultato[i] - e23[i]).abs();
        ab[i] = a[i] - b[i];
        squadrato[i] = at[i] != pa[i] || risultato[i] != e23[i];
    }
    r[4] = Riga{QStringLiteral("Differenza"), importo(patrimoniale[0]),
                importo(patrimoniale[1]),     !patrimoniale[0].zero() || !patrimoniale[1].zero(),
                !patrimoniale[0].zero(),      !patrimoniale[1].zero()};
    r[8] = Riga{QStringLiteral("DIFFERENZA (A - B)"), importo(ab[0]), importo(ab[1])};
    // The caption follows the differences rounded to whole units, halves to even; the
    // amounts and the warnings follow the exact differences.
    r[11] = Riga{QStringLiteral("Differenza con il patrimoniale"),
                 importo(economico[0]),
                 importo(economico[1]),
                 !economico[0].arrotondaPari(0).zero() || !economico[1].arrotondaPari(0).zero(),
                 !economico[0].zero(),
                 !economico[1].zero()};
    const QString avviso = QStringLiteral("ATTENZIONE!!! Il bilancio al %1 risulta squadrato");
    r[12] = Riga{avviso.arg(dataAttuale), {}, {}, squadrato[0], false, false};
    r[13] = Riga{avviso.arg(dataPrecedente), {}, {}, squadrato[1], false, false};
}

}  // namespace Quadratura
