#pragma once
// Saves that rewrite what a window read (the balance amounts, the registry card, the EEC data),
// which another workstation may have saved meanwhile. The window keeps the fingerprint of the
// rows its save overwrites, read with its data. The save, inside its own transaction and once it
// holds the archive's write lock, reads the fingerprint again: when it differs, another
// connection has saved those rows since, and the save stores nothing. Changes to anything else
// (another table, other rows, a compaction) leave the fingerprint as it was, and the save goes
// on. The save reads the fingerprint of what it wrote before its commit, for the next save.
#include "platform/db/Database.h"
#include "platform/vb/Variante.h"

#include <QByteArray>
#include <QList>
#include <QString>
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

// The rows the statements give, in their order, as one fingerprint (every field's kind and
// value). Raises the archive's error.
QByteArray Impronta(db::Connessione& c, const QList<Lettura>& letture);

// Inside the save's transaction on c, before it writes: takes the archive's write lock (no other
// connection commits from here to the save's end), then compares the fingerprint with letta.
// Raises vb::Errore(kModificatoAltrove, messaggio) when they differ; without letta nothing is
// compared (the save overwrites).
void Verifica(db::Connessione& c, const QList<Lettura>& letture, const std::optional<QByteArray>& letta,
              const QString& messaggio);

// What the user chooses when a save was refused so. The default answer keeps the window as it
// is: nothing is saved and nothing reloaded, so no one's work is lost.
enum class Scelta { Sovrascrivi, Ricarica, Mantieni };
// cosa: what the window holds, with its article ("gli importi", "i dati anagrafici").
Scelta Domanda(const QString& messaggio, const QString& cosa, const QString& titolo, QWidget* genitore);

}  // namespace ModificheAltrove
