#include "analysis/DettagliConti.h"

#include "analysis/ComponentiIndici.h"
#include "archive/qdGestioneTabelle.h"
#include "platform/db/Database.h"
#include "platform/vb/Errore.h"

namespace DettagliConti {

QString Query(const QString& colonna, bool escludiZeri) {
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
    db::Recordset rs;
    rs.Open(Query(colonna, escludiZeri), qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")),
            db::adOpenStatic, db::adLockBatchOptimistic, {vb::Variante(codice)});
    std::vector<Voce> voci;
    for (; !rs.Eof(); rs.MoveNext()) {
        const vb::Variante attuale = rs.Value(QStringLiteral("AnnoAttuale"));
        const vb::Variante precedente = rs.Value(QStringLiteral("AnnoPrecedente"));
        voci.push_back({rs.Value(QStringLiteral("CodiceCee")).testo(),
                        rs.Value(QStringLiteral("DenominazioneAnalisi")).testo(),
                        attuale.IsNull() ? vb::Valuta() : attuale.CCur(),
                        precedente.IsNull() ? vb::Valuta() : precedente.CCur()});
    }
    return voci;
}

}  // namespace DettagliConti
