#pragma once
// The restore of the automatic copies of a company's archives (key F12 of the company list).
// The archive layer keeps beside each archive a ".bak" copy made by the daily compaction
// ("Esercizio2011.bak") or by a compaction on closing ("Esercizio2011.mdb.bak"). Only the copies
// made on the calendar day of "DatiGenerali.bak" are restored: each over the archive whose name
// is the copy's without ".bak" (and with ".mdb" when it lacks it), the newer copy when an
// archive has both. A copy is first checked to be a sound archive, written beside its archive
// under a temporary name and then renamed over it, so an archive is at every moment either the
// old one or the restored one; an archive held by another workstation is waited for, at most
// kAttesaSecondi, and then left as it is.
#include <QDate>
#include <QString>
#include <QStringList>

namespace mRipristinoCopie {

inline constexpr int kAttesaSecondi = 80;

// The archive a copy restores: the name without ".bak" (in any case), with ".mdb" added when
// it does not end so. "Esercizio2011.bak" gives "Esercizio2011.mdb", "DatiGenerali.mdb.bak"
// gives "DatiGenerali.mdb".
QString ArchivioDellaCopia(const QString& nomeCopia);

struct Esito {
    QStringList ripristinati;       // archive names restored
    QStringList falliti;            // "name: reason" of the archives left as they were
    bool senzaRiferimento = false;  // no DatiGenerali.bak: nothing restored
};

// Restores the copies of the company folder (the company must be closed by the caller).
Esito Ripristina(const QString& cartellaDitta);

// Tests: a shorter wait for an archive held elsewhere (milliseconds); 0 restores the default.
void ImpostaAttesaPerProve(int millisecondi);

}  // namespace mRipristinoCopie
