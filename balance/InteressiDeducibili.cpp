/*
 * Computes the deductible interest from six balance items and lays it out as list rows.
 * CalcolaInteressiDeducibili reads amounts and captions from the year archive into a Risultato,
 * and Calcola, which touches no archive, derives the figures through Quota and Aumento and fills
 * the rows. Errors are raised to the caller.
 */
#include "balance/InteressiDeducibili.h"

#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"

#include <QHash>

namespace g = qdGestioneTabelle;

namespace InteressiDeducibili {

namespace {

// The order is tied to the two pointer arrays in CalcolaInteressiDeducibili: the same index must
// mean the same item in all three, so change them together.
const char* const kCodici[6] = {"EC.A", "EC.B", "EC.B.08", "EC.B.10", "EC.C.17", "EC.C.16"};

[[noreturn]] void overflow() {
    throw vb::Errore(vb::Errore::kOverflow, QStringLiteral("Overflow."),
                     QStringLiteral("InteressiDeducibili"));
}

// Only the text loses its decimals; the sums go on with the exact amounts.
QString importo(const vb::Valuta& v) {
    return vb::Format(v, QStringLiteral("#,##0"));
}

Riga riga(const QString& conto, const QString& descrizione, const QString& importo, const QString& totale,
          bool grassettoDescrizione = false, bool grassettoTotale = false) {
    return Riga{conto, descrizione, importo, totale, grassettoDescrizione, grassettoTotale};
}

// The first row of each of the six codes in the table's order (codes compared as the archive
// compares them), and the field's value.
QHash<QString, vb::Variante> primi(const QString& sql, const QString& campoCodice, const QString& campo) {
    QHash<QString, vb::Variante> valori;
    db::Recordset rs;
    rs.Open(sql, g::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString codice = rs.Value(campoCodice).testo().toCaseFolded();
        // An insert alone would replace the earlier value, so the test is what keeps the first
        // row. A first row with an empty amount also holds its place, and the item then counts 0.
        if (!valori.contains(codice)) valori.insert(codice, rs.Value(campo));
    }
    return valori;
}

}  // namespace

vb::Valuta Aumento(const QString& esercizio) {
    // The four digits of the year; a letter that tells two archives of one year apart after them
    // does not count.
    bool ok = false;
    const int anno = esercizio.trimmed().left(4).toInt(&ok);
    // A code whose first four characters are not a number, an empty one included, gets no
    // allowance, like the years before 2008.
    if (!ok || anno < 2008) return vb::Valuta();
    return vb::Valuta::daIntero(anno == 2008 ? 10000 : 5000);
}

vb::Valuta Quota(const vb::Valuta& rol) {
    // 30% of the ROL: its ten-thousandths times 3 over 100000, rounded once.
    int64_t tripli = 0;
    // The product is checked because a ROL beyond a third of the range would overflow here,
    // although its 30% would fit.
    if (__builtin_mul_overflow(rol.grezzo(), int64_t(3), &tripli)) overflow();
    // Working on the magnitude makes halves go away from zero on both sides: a ROL of 5 is 50000
    // ten-thousandths, tripled 150000, which gives 1 and a remainder of 50000, hence 2; a ROL of
    // -5 gives -2. The negation cannot overflow, since the lowest int64_t is not a multiple of 3.
    const int64_t unita = (tripli < 0 ? -tripli : tripli) / 100000;
    const int64_t resto = (tripli < 0 ? -tripli : tripli) % 100000;
    const int64_t arrotondata = unita + (resto >= 50000 ? 1 : 0);
    return vb::Valuta::daIntero(tripli < 0 ? -arrotondata : arrotondata);
}

Risultato Calcola(Risultato r, const QString& esercizio) {
    // Each figure needs those before it. With a 100000, b 80000, b10 5000 and b08 3000, the
    // difference is 20000, the ROL 28000 and the quota 8400; for 2009 the allowance is 5000, and
    // with c16 at 600 the ceiling is 14000. Interest charges of 20000 are then deductible for
    // 14000.
    r.differenza = r.a - r.b;
    r.rol = r.differenza + r.b10 + r.b08;
    r.quota = Quota(r.rol);
    r.aumento = Aumento(esercizio);
    r.massimo = r.aumento + r.quota + r.c16;
    r.deducibile = r.c17 <= r.massimo ? r.c17 : r.massimo;
    const QString vuoto = QStringLiteral(" ");
    const Riga bianca;
    // The array has exactly seventeen places, blank separators included: a row added here needs a
    // larger array in Risultato, and a row removed would leave a default blank one at the end.
    r.righe = {
        riga("EC.A", r.descrizioneA, importo(r.a), vuoto),
        riga("EC.B", r.descrizioneB, importo(r.b), vuoto),
        riga(vuoto, QStringLiteral("Differenza"), vuoto, importo(r.differenza), true, true),
        riga("EC.B.10", r.descrizioneB10, importo(r.b10), vuoto),
        riga("EC.B.08", r.descrizioneB08, importo(r.b08), vuoto),
        riga(vuoto, QStringLiteral("ROL"), vuoto, importo(r.rol), true, true),
        bianca,
        riga("EC.C.17", r.descrizioneC17, vuoto, importo(r.c17), true, true),
        bianca,
        riga(vuoto, QStringLiteral("Calcolo Interessi Deducibili"), vuoto, vuoto, true, false),
        bianca,
        riga("EC.C.16", r.descrizioneC16, importo(r.c16), vuoto),
        riga(vuoto, QStringLiteral("Quota deducibile (=30% del Rol)"), importo(r.quota), vuoto),
        riga(vuoto, QStringLiteral("Aumento quota deducibilità anno ") + esercizio, importo(r.aumento),
             vuoto),
        riga(vuoto, QStringLiteral("Importo massimo deducibile nell'esercizio"), vuoto, importo(r.massimo),
             true, true),
        bianca,
        riga(vuoto, QStringLiteral("Importo Interessi Deducibili"), vuoto, importo(r.deducibile), true, true),
    };
    return r;
}

Risultato CalcolaInteressiDeducibili() {
    const auto importi =
        primi(QStringLiteral("SELECT codPianoContiCee, ImportoAnnoAttuale FROM BilancioUfficiale"),
              QStringLiteral("codPianoContiCee"), QStringLiteral("ImportoAnnoAttuale"));
    const auto conti = primi(QStringLiteral("SELECT CodiceCee, Denominazione FROM PianoContiCee"),
                             QStringLiteral("CodiceCee"), QStringLiteral("Denominazione"));
    Risultato r;
    // Same order as kCodici, which is neither the order of the fields in Risultato nor that of the
    // rows shown.
    vb::Valuta* valori[6] = {&r.a, &r.b, &r.b08, &r.b10, &r.c17, &r.c16};
    QString* descrizioni[6] = {&r.descrizioneA,   &r.descrizioneB,   &r.descrizioneB08,
                               &r.descrizioneB10, &r.descrizioneC17, &r.descrizioneC16};
    for (int i = 0; i < 6; ++i) {
        // Folded because primi folds its keys; an unfolded code would find nothing and count 0.
        const QString codice = QString::fromLatin1(kCodici[i]).toCaseFolded();
        // An item without an amount (no row, or an empty amount) counts 0.
        *valori[i] = importi.value(codice, vb::Variante::Null()).Nz(0).CCur();
        *descrizioni[i] = conti.value(codice).testo();
    }
    // The trimmed year code both selects the allowance and appears in the caption of its row.
    return Calcola(r, mDittaInLinea::EsercizioInLinea.trimmed());
}

}  // namespace InteressiDeducibili
