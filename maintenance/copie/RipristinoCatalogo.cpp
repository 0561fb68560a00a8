#include "maintenance/copie/RipristinoCatalogo.h"

#include "company/mCatalogoAziende.h"
#include "company/mCodiciAzienda.h"
#include "maintenance/copie/RipristinoComune.h"
#include "platform/db/Database.h"
#include "platform/vb/PassiPerProve.h"

namespace RipristinoCopia {

void RegistraNelCatalogo(const QString& codice, const QString& nome) {
    vb::PassoPerProve(QStringLiteral("catalogo ") + codice);
    try {
        const db::ConnessionePtr studio = mCatalogoAziende::ConnessioneStudio();
        const QString descrizione = nome.left(60);
        const long long cambiate = studio->Execute(
            QStringLiteral("UPDATE ElencoAziende SET Descrizione = ?, Chiave = ? WHERE Trim(Codice) = ?"),
            {vb::Variante(descrizione), vb::Variante(mCodiciAzienda::ChiaveCatalogo(descrizione)),
             vb::Variante(codice.trimmed())});
        if (cambiate == 0) mCatalogoAziende::AggiungiAzienda(*studio, codice, descrizione);
    } catch (const vb::Errore& e) {
        Avvisa(QStringLiteral("L'azienda %1 è stata ripristinata, ma non è stato possibile registrarla nel "
                              "catalogo delle aziende: errore %2 %3")
                   .arg(codice)
                   .arg(e.Number())
                   .arg(e.Description()));
    }
}

}  // namespace RipristinoCopia
