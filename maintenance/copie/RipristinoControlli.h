#pragma once
// The checks of the restore: every archive of a rebuilt folder opens with the archive password
// and passes its integrity check (those unpacked checked on the other cores while the rest
// unpacks), and the folder in use can be replaced now (no other work replaces the company, it is
// in line on no other workstation, no archive of it is held), with the prompt that follows a
// cause. Not for use outside the restore.
#include "maintenance/copie/RipristinoComune.h"
#include "platform/os/LavoroAvanti.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace RipristinoCopia {

// What is wrong with one archive: it does not open with the archive password, or it fails
// its integrity check.
struct Guasto {
    enum Tipo { Nessuno, NonSiApre, Danneggiato } tipo = Nessuno;
    QString causa;
    // Of a company's general archive checked whole: the codes of the years it lists
    // ("SELECT Codice FROM ElencoEsercizi ORDER BY Codice"), or why they could not be read.
    bool anniLetti = false;
    QStringList anni;
    QString erroreAnni;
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
    // The check of an archive unpacked at that path; a company's general archive
    // ("...DatiGenerali.mdb") has the years it lists read too.
    void Avvia(const QString& percorso);
    // The check of the entry of that name, once it has ended; nullopt when it was not checked.
    std::optional<Guasto> Di(const QString& voce);

  private:
    const QString password_;
    std::mutex mutex_;
    QHash<QString, std::shared_future<Guasto>> esiti_;
    os::LavoroAvanti lavoro_{os::LavoroAvanti::Genere::Calcolo};
};

// The trial of one archive of a folder in use for the locks of other connections.
struct ProvaArchivio {
    QString archivio;
    bool tenuto = false;  // another connection holds it, or it cannot be tried
    QString causa;        // why, when not a lock held
};

// The archives of folders in use tried for the locks of other connections on threads of their
// own, every archive of every folder started together: the trials of all the items of a
// restore go at once, each folder's outcome taken when its item is looked at.
class ProveBlocchi {
  public:
    ProveBlocchi();
    ~ProveBlocchi();  // the trials not begun are dropped, those running waited for
    ProveBlocchi(const ProveBlocchi&) = delete;
    ProveBlocchi& operator=(const ProveBlocchi&) = delete;
    // Starts the trials of the folder's archives (once; "" or no folder: nothing).
    void Avvia(const QString& cartella);
    // The first archive of the folder (in the order of its listing) that another connection
    // holds, or that cannot be tried (the reason in *causa); "" when none. The outcome is taken:
    // asked again, the folder is tried anew (a folder not started is tried now).
    QString Esito(const QString& cartella, QString* causa);

  private:
    struct Cartella {
        std::vector<std::shared_ptr<ProvaArchivio>> prove;
        std::vector<std::shared_future<void>> prese;
    };
    QHash<QString, Cartella> cartelle_;
    os::LavoroAvanti lavoro_{os::LavoroAvanti::Genere::Attesa};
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
// the companies folder, case-folded, read once for every company (LavoroSullaDitta). prove: the
// trials of the locks already started for the folder (ProveBlocchi), or nullptr (tried now).
QString MotivoInUso(const QString& tipo, const QString& codice, const QString& reale,
                    const QString& proprio = {}, const QSet<QString>* nomiDitte = nullptr,
                    ProveBlocchi* prove = nullptr);

// The prompt of the kind after the cause: Retry (nullopt), Ignore (Saltato) or Abort
// (Interrotto).
std::optional<Esito> Chiedi(const QString& causa, const QString& tipo, const QString& codice);

}  // namespace RipristinoCopia
