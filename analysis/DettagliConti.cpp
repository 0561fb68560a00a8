/*
 * Lists the chart items that carry one analysis code, each with its amounts for two years. Leggi
 * runs the text built by Query on the year archive, adds to each item what ImportiAnalisi
 * attributes to it, and returns the items in the query's order. Items at zero can be dropped in
 * two places, in the SQL or in the loop, depending on whether anything was attributed.
 */
#include "analysis/DettagliConti.h"

#include "analysis/ComponentiIndici.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/ImportiAnalisi.h"
#include "platform/db/Database.h"
#include "platform/vb/Errore.h"

namespace DettagliConti {

QString Query(const QString& colonna, bool escludiZeri) {
    // The column name is pasted into the SQL text, because a bound parameter can stand only for a
    // value. It must therefore be one of the known columns before it gets there.
    if (!ComponentiIndici::ColonneSigla().contains(colonna))
        throw vb::Errore(5, QStringLiteral("Colonna dei codici di analisi sconosciuta: %1").arg(colonna));
    const QString zeri = escludiZeri
                             ? QStringLiteral(
                                   " AND (IIF(IsNull(ImportoAnnoPrecedente),0,ImportoAnnoPrecedente)<>0 OR "
                                   "IIF(IsNull(ImportoAnnoAttuale),0,ImportoAnnoAttuale)<>0) ")
                             : QString();
    return QStringLiteral(
               "SELECT CodiceCee, DenominazioneAnalisi, "
               "IIF(IsNull(ImportoAnnoPrecedente),0,ImportoAnnoPrecedente) AS AnnoPrecedente, "
               "IIF(IsNull(ImportoAnnoAttuale),0,ImportoAnnoAttuale) AS AnnoAttuale FROM PianoContiCee LEFT "
               "JOIN "
               "BilancioUfficiale ON BilancioUfficiale.codPianoContiCee=PianoContiCee.CodiceCee WHERE "
               "Trim(%1)=?%2 ORDER BY Classe & CodiceCee")
        .arg(colonna, zeri);
}

std::vector<Voce> Leggi(const QString& colonna, const QString& codice, bool escludiZeri) {
    const db::ConnessionePtr c = qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio"));
    // A group the year holds without its details counts on its first detail row.
    const QHash<QString, ImportiAnalisi::Importi> aggiunti = ImportiAnalisi::Attribuiti(c);
    db::Recordset rs;
    // The SQL filter sees the stored amounts alone, so it is used only when nothing is attributed.
    // An item stored as 0 and 0 with 500 attributed must still reach the loop.
    rs.Open(Query(colonna, escludiZeri && aggiunti.isEmpty()), c, db::adOpenStatic, db::adLockBatchOptimistic,
            {vb::Variante(codice)});
    std::vector<Voce> voci;
    for (; !rs.Eof(); rs.MoveNext()) {
        const vb::Variante attuale = rs.Value(QStringLiteral("AnnoAttuale"));
        const vb::Variante precedente = rs.Value(QStringLiteral("AnnoPrecedente"));
        Voce v{rs.Value(QStringLiteral("CodiceCee")).testo(),
               rs.Value(QStringLiteral("DenominazioneAnalisi")).testo(),
               attuale.IsNull() ? vb::Valuta() : attuale.CCur(),
               precedente.IsNull() ? vb::Valuta() : precedente.CCur()};
        const ImportiAnalisi::Importi a = aggiunti.value(v.codice.toCaseFolded());
        v.attuale += a.attuale;
        v.precedente += a.precedente;
        // Tested after the additions, so the sums decide: -500 stored and 500 attributed count as
        // 0. Both years must be 0 for the item to go.
        if (escludiZeri && v.attuale.zero() && v.precedente.zero()) continue;
        voci.push_back(std::move(v));
    }
    return voci;
}

}  // namespace DettagliConti
