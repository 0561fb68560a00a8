#pragma once
// Saves that rewrite what a window read (the balance amounts, the registry card, the EEC data),
// which another workstation may have saved meanwhile. The window keeps the fingerprint of the
// rows its save overwrites, read with its data. The save, inside its own transaction and once it
// holds the archive's write lock, reads the fingerprint again: when it differs, another
// connection has saved those rows since, and the save stores nothing. Changes to anything else
// (another table, other rows, a compaction) leave the fingerprint as it was, and the save goes
// on. The save reads the fingerprint of what it wrote before its commit, for the next save.
#include "platform/db/Database.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Variante.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace ModificheAltrove {

// The error of a save refused because the rows changed elsewhere since they were read.
constexpr long kModificatoAltrove = 3197;

// One statement whose rows the save overwrites.
struct Lettura {
    QString sql;
    QList<vb::Variante> parametri;
};

// What a save overwrites: the statements of its rows, and what its refusal says.
struct Controllo {
    QList<Lettura> letture;
    QString messaggio;
};

// The rows the statements give, in their order, as one fingerprint (every field's kind and
// value). Raises the archive's error.
QByteArray Impronta(db::Connessione& c, const QList<Lettura>& letture);

// Inside the save's transaction on c, before it writes: takes the archive's write lock (no other
// connection commits from here to the save's end), then compares the fingerprint with letta.
// Raises vb::Errore(kModificatoAltrove, the control's message) when they differ; without letta
// nothing is compared (the save overwrites).
void Verifica(db::Connessione& c, const Controllo& controllo, const std::optional<QByteArray>& letta);

// The work of a save on c, inside the caller's transaction: Verifica, then scrivi, then (when
// scritta is given) the fingerprint of what it wrote, read before the caller's commit. The caller
// keeps *scritta only once its transaction is committed.
void Riscrivi(db::Connessione& c, const Controllo& controllo, const std::optional<QByteArray>& letta,
              const std::function<void()>& scrivi, QByteArray* scritta);

// What the user chooses when a save was refused so. The default answer keeps the window as it
// is: nothing is saved and nothing reloaded, so no one's work is lost.
enum class Scelta { Sovrascrivi, Ricarica, Mantieni };
// cosa: what the window holds, with its article ("gli importi", "i dati anagrafici").
Scelta Domanda(const QString& messaggio, const QString& cosa, const QString& titolo, QWidget* genitore);

// One try of a window's save on the fingerprint given (none: it overwrites), which puts the
// fingerprint of what it wrote into *scritta. It gives the error that kept it from storing
// anything, nothing when it stored.
using Prova =
    std::function<std::optional<vb::Errore>(const std::optional<QByteArray>& letta, QByteArray* scritta)>;

// The window whose save it is.
struct Finestra {
    QString cosa;  // as for Domanda
    QString titolo;
    QWidget* genitore = nullptr;
    std::function<void()> ricarica;           // loads the data the other workstation saved
    std::function<void()> primaDellaDomanda;  // e.g. takes a wait window away
};

enum class Stato {
    Salvato,     // stored
    NonSalvato,  // the save failed: errore says why
    Mantenuto,   // refused as changed elsewhere, the window kept as it is
    Ricaricato   // refused as changed elsewhere, the window loaded again
};
struct Esito {
    Stato stato = Stato::Salvato;
    vb::Errore errore{0, QString()};
};

// The save of a window on the fingerprint read with its data (impronta): where the try is
// refused because the rows changed elsewhere, the user is asked (Domanda): keeping the window
// saves nothing; reloading runs the window's ricarica and saves nothing; overwriting tries again
// without a fingerprint. Once stored, impronta becomes the fingerprint written.
Esito Salva(const Prova& prova, std::optional<QByteArray>& impronta, const Finestra& finestra);

}  // namespace ModificheAltrove
