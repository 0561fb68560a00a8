/*
 * Reads the data for the headings of the printouts and builds their texts. One template helper
 * opens a query on the year archive and passes its first row to a reader that fills a struct; with
 * no row the result is nothing. The site reader sends its columns through the town builder, and
 * the heading line sends its parts through the joiner, so that a missing value goes together with
 * its separator. Errors of the archive are not caught here and reach the caller.
 */
#include "balance/IntestazioneStampa.h"

#include "archive/qdGestioneTabelle.h"
#include "platform/vb/Formato.h"
#include "printengine/QDPrinterEngine.h"

namespace g = qdGestioneTabelle;

namespace IntestazioneStampa {

namespace {

// The first row of a query on the year in line, or nothing.
template <typename Leggi>
auto primaRiga(const QString& sql, Leggi leggi)
    -> std::optional<decltype(leggi(std::declval<db::Recordset&>()))> {
    db::Recordset rs;
    rs.Open(sql, g::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic, db::adLockReadOnly);
    // The reader runs only on a row that exists, so the lambdas and sede below need no check for
    // the end of the data.
    if (rs.Eof()) return std::nullopt;
    return leggi(rs);
}

Sede sede(db::Recordset& rs) {
    return Sede{rs.Value(QStringLiteral("Indirizzo")).testo(),
                Citta(rs.Value(QStringLiteral("CAP")).testo(), rs.Value(QStringLiteral("Comune")).testo(),
                      rs.Value(QStringLiteral("Provincia")).testo())};
}

}  // namespace

std::optional<Ditta> LeggiDitta() {
    return primaRiga(QStringLiteral("SELECT RagioneSociale, CodiceFiscale, PartitaIva FROM DatiDitta"),
                     [](db::Recordset& rs) {
                         return Ditta{rs.Value(0).testo(), rs.Value(1).testo(), rs.Value(2).testo()};
                     });
}

std::optional<DatiCee> LeggiDatiCee() {
    return primaRiga(
        QStringLiteral(
            "SELECT CapitaleSociale, CapitaleVersato, RegistroImprese, Rea, ReaNumero FROM DatiDittaCee"),
        [](db::Recordset& rs) {
            // The legal data card stores an empty number as 0, which the instance files empty.
            const vb::Variante numero = rs.Value(4);
            // IsNumeric is tested before CCur, so a text that is not a number is not converted
            // here: it counts as present and goes on to Format.
            const bool vuoto =
                numero.IsNull() || numero.IsEmpty() || (numero.IsNumeric() && numero.CCur().zero());
            return DatiCee{rs.Value(0), rs.Value(1), rs.Value(2).testo(), rs.Value(3).testo(),
                           vuoto ? QString() : vb::Format(numero, QStringLiteral("0"))};
        });
}

QString Unisci(const QStringList& parti, const QString& separatore) {
    QStringList piene;
    // Only the test trims: a kept part enters the line with its own outer blanks. "A", " ", "B"
    // give "A - B".
    for (const QString& parte : parti)
        if (!parte.trimmed().isEmpty()) piene << parte;
    return piene.join(separatore);
}

QString RigaTestata(const std::optional<Ditta>& ditta, const std::optional<DatiCee>& cee) {
    // The label is joined to its number before Unisci, which would otherwise take a bare "R.E.A. "
    // for a full part and print it.
    const QString rea =
        cee && !cee->ReaNumero.isEmpty() ? QStringLiteral("R.E.A. ") + cee->ReaNumero : QString();
    return Unisci({ditta ? ditta->CodiceFiscale : QString(), ditta ? ditta->RagioneSociale : QString(), rea});
}

QString Citta(const QString& cap, const QString& comune, const QString& provincia) {
    QString t = cap;
    // "20100", "Milano" and "MI" give "20100 Milano (MI)"; a postcode alone stays without a
    // trailing blank.
    if (!cap.isEmpty() && !(comune + provincia).isEmpty()) t += u' ';
    t += comune;
    if (!provincia.isEmpty()) t += QStringLiteral(" (") + provincia + u')';
    return t;
}

QString Sede::Riga() const {
    return Citta.isEmpty() ? Indirizzo : Indirizzo + QStringLiteral(" - ") + Citta;
}

std::optional<Sede> LeggiSede() {
    if (auto s = primaRiga(QStringLiteral("SELECT Indirizzo, CAP, Comune, Provincia FROM DatiDittaSedi WHERE "
                                          "TipoSede = 1"),
                           sede))
        return s;
    // Reached only when no row has kind 1; the order by kind makes the first row the one of the
    // lowest kind.
    return primaRiga(
        QStringLiteral("SELECT Indirizzo, CAP, Comune, Provincia FROM DatiDittaSedi ORDER BY TipoSede"),
        sede);
}

void Centrata(printengine::QDPrinterEngine& p, const QString& testo, double larghezza) {
    // A millimetre inside: the page draws a long text up to a point and a half wider than the
    // layout measures it.
    for (const QString& riga : p.RigheAParole(testo, larghezza - 1))
        p.StampaTesto(riga, printengine::peCENTRATOPAGINA, 0, 0, true);
}

}  // namespace IntestazioneStampa
