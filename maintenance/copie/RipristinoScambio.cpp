#include "maintenance/copie/RipristinoScambio.h"

#include "archive/TabellaPercorsi.h"
#include "maintenance/copie/RipristinoCatalogo.h"
#include "maintenance/copie/RipristinoControlli.h"
#include "platform/os/File.h"
#include "platform/vb/Errore.h"

#include <QtDebug>

namespace RipristinoCopia {

namespace {

// Puts the folder nuova in the place of attuale, which becomes attuale + ".BAK". A ".BAK"
// from before keeps its data under a dated name until the user removes it; any failure puts
// every folder back where it was (DiarioOperazione::Sostituisci, the one replace step). Empty
// when the swap happened, else the error that stopped it, as it was raised (the step and the
// system's cause). nomi: the names of attuale's folder read before the swaps began, or nullptr.
QString scambia(DiarioRipristino& diario, const QString& nuova, const QString& attuale,
                const NomiPiegati* nomi, bool sincronizza) {
    try {
        diario.Diario().Sostituisci(attuale, nuova, nomi, sincronizza);
        return {};
    } catch (const vb::Errore& e) {
        qWarning().noquote() << "Sostituzione non eseguita:" << e.Description();
        return e.Description().isEmpty() ? QStringLiteral("errore %1").arg(e.Number()) : e.Description();
    }
}

}  // namespace

NomiPiegati NomiPiegatiDi(const QString& cartella) {
    NomiPiegati nomi;
    for (const QString& n : os::NomiNellaCartella(cartella)) nomi.insert(n.toCaseFolded());
    return nomi;
}

Esito RegistraRipristinata(DiarioRipristino& diario, const QString& origine, const QString& destinazione,
                           const QString& tipo, const QString& codice, const QString& nome,
                           const NomiPiegati* nomi, CatalogoInAttesa* catalogo, bool sincronizza,
                           ProveBlocchi* prove) {
    const bool ditta = tipo == kDitta;
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    // The rebuilt folder; a company's, when the caller names none, is "__" + its code.
    const QString nuova = ditta && origine.isEmpty() ? ditte + QStringLiteral("__") + codice : origine;
    const QString attuale = ditta ? ditte + codice : destinazione;
    for (;;) {
        // Looked at again once this restore's own journal claimed the company: no other work
        // replaces it from here on. The companies folder as read once for every swap.
        const QString reale = ditta ? os::PercorsoRealeTra(ditte, codice, nomi) : os::PercorsoReale(attuale);
        QString causa =
            MotivoInUso(tipo, codice, reale, diario.Diario().Percorso(), ditta ? nomi : nullptr, prove);
        if (causa.isEmpty()) {
            const QString errore = scambia(diario, nuova, attuale, nomi, sincronizza);
            if (errore.isEmpty()) break;
            causa = QStringLiteral("Impossibile mettere la cartella ripristinata '%1' al posto di '%2': %3.")
                        .arg(nuova, SenzaBarra(attuale), errore);
        }
        if (const std::optional<Esito> e = Chiedi(causa, tipo, codice)) return *e;
    }
    if (ditta && catalogo)
        catalogo->Aggiungi(codice, nome);
    else if (ditta)
        RegistraNelCatalogo(codice, nome);
    return Esito::Fatto;
}

}  // namespace RipristinoCopia
