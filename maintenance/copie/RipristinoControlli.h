#pragma once
// The checks of the restore: every archive of a rebuilt folder opens with the archive password
// and passes its integrity check (those unpacked checked on the other cores while the rest
// unpacks), and the folder in use can be replaced now (no other work replaces the company, it is
// in line on no other workstation, no archive of it is held), with the prompt that follows a
// cause. Not for use outside the restore.
#include "maintenance/copie/RipristinoComune.h"
#include "platform/os/LavoroAvanti.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <future>
#include <optional>

namespace RipristinoCopia {

// What is wrong with one archive: it does not open with the archive password, or it fails
// its integrity check.
struct Guasto {
    enum Tipo { Nessuno, NonSiApre, Danneggiato } tipo = Nessuno;
    QString causa;
};

// The archives unpacked into W, checked on the other cores while the unpacking goes on (the
// key of each derived where it is checked): these very files move into the rebuilt folders,
// where they need not be checked again. A check that failed there (out of memory) counts as not
// made: the archive is checked again where it lands.
class ControlliVoci {
  public:
    explicit ControlliVoci(QString password);
    ~ControlliVoci();
    ControlliVoci(const ControlliVoci&) = delete;
    ControlliVoci& operator=(const ControlliVoci&) = delete;
    // Drops the checks not begun (Di finds them not made) and waits for those running: no file
    // of W is open after.
    void Ferma();
    void Avvia(const QString& percorso);
    // The check of the entry of that name, once it has ended; nullopt when it was not checked.
    std::optional<Guasto> Di(const QString& voce);

  private:
    const QString password_;
    QMutex mutex_;
    QHash<QString, std::shared_future<Guasto>> esiti_;
    os::LavoroAvanti lavoro_{os::LavoroAvanti::Genere::Calcolo};
};

// Every archive of the folder opens with the archive password and passes its integrity
// check; the first that does not is named in the result. An archive moved there from an entry
// of W that was checked in W (copie: its path -> the entry's name) takes that check's outcome.
QString ArchiviIntegri(const QString& cartella, const QHash<QString, QString>& copie = {},
                       ControlliVoci* controlli = nullptr);

// Why the folder in use (reale, as found on disk; empty when there is none) cannot be replaced
// now: other work replaces the company (its journal claims it; proprio: this restore's own
// journal, which does not count), the company is in line on another workstation, or an archive
// of it is held by another user or cannot be replaced; "" when it can. nomiDitte: the names of
// the companies folder, case-folded, read once for every company (LavoroSullaDitta).
QString MotivoInUso(const QString& tipo, const QString& codice, const QString& reale,
                    const QString& proprio = {}, const QSet<QString>* nomiDitte = nullptr);

// The prompt of the kind after the cause: Retry (nullopt), Ignore (Saltato) or Abort
// (Interrotto).
std::optional<Esito> Chiedi(const QString& causa, const QString& tipo, const QString& codice);

}  // namespace RipristinoCopia
