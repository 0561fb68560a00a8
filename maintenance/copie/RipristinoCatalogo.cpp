/*
 * Writes restored companies into the catalogue through one helper, registra, which updates the row
 * of a code or adds one. RegistraNelCatalogo does this for a single company at once, while
 * CatalogoInAttesa gathers pairs of code and name and writes them together in Registra. Both turn
 * a vb::Errore into a warning, so a catalogue failure does not undo the restore.
 */
#include "maintenance/copie/RipristinoCatalogo.h"

#include "company/mCatalogoAziende.h"
#include "company/mCodiciAzienda.h"
#include "maintenance/copie/RipristinoComune.h"
#include "platform/db/Database.h"
#include "platform/db/Transazione.h"
#include "platform/vb/PassiPerProve.h"

#include <QStringList>
#include <utility>

namespace RipristinoCopia {

namespace {

void registra(db::Connessione& studio, const QString& codice, const QString& nome) {
    vb::PassoPerProve(QStringLiteral("catalogo ") + codice);
    const QString descrizione = nome.left(60);
    // The key is made from the cut name: of 75 characters, the first 60 give both Descrizione and
    // Chiave.
    const long long cambiate = studio.Execute(
        QStringLiteral("UPDATE ElencoAziende SET Descrizione = ?, Chiave = ? WHERE Trim(Codice) = ?"),
        {vb::Variante(descrizione), vb::Variante(mCodiciAzienda::ChiaveCatalogo(descrizione)),
         vb::Variante(codice.trimmed())});
    if (cambiate == 0) mCatalogoAziende::AggiungiAzienda(studio, codice, descrizione);
}

void avvisa(const QStringList& codici, const vb::Errore& e) {
    const QString testo =
        codici.size() == 1
            ? QStringLiteral(
                  "L'azienda %1 è stata ripristinata, ma non è stato possibile registrarla nel "
                  "catalogo delle aziende: errore %2 %3")
            : QStringLiteral(
                  "Le aziende %1 sono state ripristinate, ma non è stato possibile registrarle nel "
                  "catalogo delle aziende: errore %2 %3");
    Avvisa(testo.arg(codici.join(QStringLiteral(", "))).arg(e.Number()).arg(e.Description()));
}

}  // namespace

void RegistraNelCatalogo(const QString& codice, const QString& nome) {
    try {
        registra(*mCatalogoAziende::ConnessioneStudio(), codice, nome);
    } catch (const vb::Errore& e) {
        avvisa({codice}, e);
    }
}

void CatalogoInAttesa::Registra() {
    if (aziende_.isEmpty()) return;
    // The list is emptied before the work, so the destructor's call after an explicit Registra
    // finds nothing and neither writes nor warns twice, even when the first attempt failed.
    const auto aziende = std::exchange(aziende_, {});
    QStringList codici;
    for (const auto& a : aziende) codici << a.first;
    try {
        const db::ConnessionePtr studio = mCatalogoAziende::ConnessioneStudio();
        db::Transazione transazione(*studio);
        for (const auto& [codice, nome] : aziende) registra(*studio, codice, nome);
        // An error at one company skips this, so the warning names them all.
        transazione.Conferma();
    } catch (const vb::Errore& e) {
        avvisa(codici, e);
    }
}

}  // namespace RipristinoCopia
