#pragma once
// Copying and moving files byte for byte, with the cause of a failure in Italian. A copy is
// written under a temporary name beside its destination and renamed into place only when
// every byte is on disk, so a failure (a full disk, a folder that cannot be written) never
// leaves a half-written file under the destination's name, and an existing destination
// stays as it was.
#include "platform/os/ErroreSistema.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace os {

// How a copy takes its destination's name.
enum class Destinazione {
    Sostituisci,  // a file of that name is replaced
    Nuova,        // the name must be free: a file of that name stays and the copy fails (EEXIST);
                  // the copy takes it through RinominaSenzaSostituire
};

// Copies origine to destinazione, keeping the source's modification time; the copy gets the
// file mode of its folder (PermessiDati.h). The copy is not forced to disk: a caller that
// needs it there calls Sincronizza. False with an Italian message naming the file and the
// cause in errore, and the system's cause in errno.
bool CopiaFile(const QString& origine, const QString& destinazione, QString* errore = nullptr,
               Destinazione modo = Destinazione::Sostituisci);

// Renames da to a, never over anything at a: the program's one rename that must not replace.
// Where the file system has the system's no-replace rename it is that; on a share without it
// (EINVAL or ENOSYS: FUSE mounts, some SMB and NFS servers) a folder takes the place of an
// empty folder made for it, a file arrives by a hard link, which fails when the name is taken,
// and where a share has no links either, over an empty file created exclusively at a. False
// with the system's cause in errno (EEXIST when a is taken, ENOENT when da is missing); da is
// then where it was. The name a is compared as written (callers that must not take a name
// differing only in case look for it first).
bool RinominaSenzaSostituire(const QString& da, const QString& a);

// Where the data of a rename of da to a (RinominaSenzaSostituire) are once ConcludiRinomina has
// brought it to one end.
enum class Rinomina {
    Fatta,     // at a, nothing left at da
    NonFatta,  // at da, nothing left at a
    Mancante,  // at neither name
    Occupata,  // a holds other data: the rename was never made there, and both stay as they are
};
// A rename of da to a that a kill may have stopped between the two calls of the fallback, brought
// to one end: done (completa) or undone. Its halfway states are told by the files themselves:
// the same file under both names (linked, the source not yet unlinked: the other name goes), or
// an empty file or folder at one name beside the data at the other (the place made for them, not
// yet taken: the data take it when they go there, else it goes). A rename never begun or wholly
// made is made or undone as a whole (RinominaSenzaSostituire). Nothing that holds data is
// removed: data at both names that are not the same file stay (Occupata). False with the
// system's cause in errno when a call fails; the names are then as a later call can conclude.
bool ConcludiRinomina(const QString& da, const QString& a, bool completa, Rinomina* esito = nullptr);
// An empty file or folder (what the fallback's place for a rename is until the rename takes it).
bool Segnaposto(const QString& percorso);

// Moves a file: a rename when both lie on the same file system, otherwise a copy (as
// CopiaFile) and the removal of the source. False with the message in errore; the source
// is then still there.
bool SpostaFile(const QString& origine, const QString& destinazione, QString* errore = nullptr);

// Writes what the system still holds of the file or folder to disk (fsync); false with the
// system's cause in errno when it cannot.
bool Sincronizza(const QString& percorso);
// Files and folders written to disk (as Sincronizza) on other threads while the caller goes
// on, several at a time so that the disk takes their writes together.
class SincronizzazioneInCorso {
  public:
    SincronizzazioneInCorso();
    ~SincronizzazioneInCorso();  // waits for what was added
    SincronizzazioneInCorso(const SincronizzazioneInCorso&) = delete;
    SincronizzazioneInCorso& operator=(const SincronizzazioneInCorso&) = delete;
    // The paths go to disk on other threads, a few on each, side by side; Attendi tells them in
    // the order given.
    void Aggiungi(const QStringList& percorsi);
    // Waits for everything added: the first that could not be written (in the order added), or
    // empty when all were; why, in Italian, in *causa ("spazio su disco esaurito"...).
    QString Attendi(QString* causa = nullptr);

  private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

// A size as messages give it, exact: "1.048.577 byte".
QString TestoByte(qint64 byte);

// What the program leaves free on a disk it fills with large data (a restore, a copy of a
// company, a year's archive), so that the other workstations and the archives' own growth still
// find room there.
inline constexpr qint64 kMargineSpazio = qint64(16) << 20;
// The room large data need in a folder: the size of the files in whole blocks of its disk.
qint64 SpazioPerFile(const QString& cartella, const QList<qint64>& dimensioni);
// Why the data do not fit with the margin, for a refusal before anything is written: "servono N
// byte (M " + fare + " e 16.777.216 byte da lasciare liberi), disponibili K byte nel disco /x";
// empty when they fit (or the disk cannot be asked).
QString SpazioMancante(const QString& cartella, qint64 servono, const QString& fare);

// The cause of a write that failed for want of space, when that is why: "spazio su disco
// esaurito nel disco /media/x (cartella /media/x/copie/): servono N byte, disponibili M byte";
// empty when the folder's disk has room for servono bytes.
QString CausaSpazio(const QString& cartella, qint64 servono);

}  // namespace os
