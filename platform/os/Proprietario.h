#pragma once
// Who is alive on a shared data folder: the one rule by which the program judges whether a
// mark, a flag, a journal or a leftover that some process left there is still in use.
//
// - A process is known by its machine (/etc/machine-id), the machine's boot
//   (/proc/sys/kernel/random/boot_id), its number and its start, never by its host name, which
//   machines cloned from one image or left with the default name share. What a process of this
//   machine left is judged at once: its owner is gone once that boot is over or the process has
//   ended.
// - What a process of another machine left is alive while the reader sees it change: marks and
//   journals carry a renewal counter that their owner moves on every kRinnovoSegnoSecondi from a
//   thread of its own (also while its window thread is busy); the reader notes what it saw and
//   when, on its own clock (kept across its runs), and takes the owner for gone only once it has
//   seen the same bytes and the same file time for the age rule (EtaSecondi). Times written by
//   another machine's clock (file times, dates in the files) are never compared with the
//   reader's: a file time only counts as changed or not since the reader's last look.
// - A leftover (a temporary name of work being built) is named, before it is made, in the mark
//   of the work that makes it (Lavoro): it goes once that work is gone. A leftover no mark names
//   is judged by its own changes in the same way.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace os {

// ---- This process ----

// The lines that name this process as the owner ("processo=", "avvio=", "host=", "boot=",
// "macchina="), to be written in a mark, a flag or a journal.
QByteArray TestoProprietario();
// True for one of those lines, which readers of such files leave out of their own content.
bool RigaProprietario(const QString& riga);

// What the owner lines of a text say of their process, as seen from here.
enum class Presenza {
    Viva,       // a running process of this machine and boot
    Scomparsa,  // a process of this machine that has ended, or of an earlier boot of it
    Altrove,    // a process of another machine, or lines that name none: judged by renewal
};
Presenza PresenzaProprietario(const QByteArray& testo);
// True when the text names a process of this machine that surely no longer runs.
bool ProprietarioScomparso(const QByteArray& testo);
// True when the text names this very process.
bool DiQuestoProcesso(const QByteArray& testo);

// Tests: the files read for this machine's identity (its machine id, its boot id); empty texts
// restore /etc/machine-id and /proc/sys/kernel/random/boot_id. The program never calls it.
void ImpostaIdentitaPerProve(const QString& fileMacchina, const QString& fileAvvio);

// ---- Time ----

// The one age rule: what has been seen unchanged for this long is taken for left over.
constexpr int kEtaSecondi = 3600;
// How often marks and journals are renewed.
constexpr int kRinnovoSegnoSecondi = 60;
int EtaSecondi();
int RinnovoMillisecondi();
// Tests: another age rule and renewal period (0: the default), and the reader's clock (seconds
// since the epoch; an empty function restores the system's).
void ImpostaTempiPerProve(int etaSecondi, int rinnovoMillisecondi);
void ImpostaOrologioPerProve(std::function<qint64()> secondi);

// What this reader has seen of a file: the same bytes (firma) since dal, its own clock's time,
// and whether that has lasted for the age rule. The notes are kept in the user's state folder.
struct Osservazione {
    bool ferma = false;
    QDateTime dal;
};
Osservazione Osserva(const QString& percorso, const QByteArray& firma);
// The notes of a file that is no longer there.
void Dimentica(const QString& percorso);

// The judgement of a file that names its owner and is renewed (a mark, a journal).
enum class Vita {
    Viva,    // in use, or not yet seen unchanged for the age rule
    Finita,  // its owner, a process of this machine, is gone
    Ferma,   // of another machine, seen unchanged for the age rule
};
struct Giudizio {
    Vita vita = Vita::Viva;
    QDateTime immutatoDal;  // since when this reader has seen it as it is
};
Giudizio Giudica(const QString& percorso, const QByteArray& contenuto);

// ---- Renewal ----

// A renewal run every RinnovoMillisecondi on the renewal thread of the process while the
// object lives; the destructor waits for a renewal under way. A process made by fork starts its
// own thread when it first needs one.
class Rinnovo {
  public:
    explicit Rinnovo(std::function<void()> rinnova);
    ~Rinnovo();
    Rinnovo(const Rinnovo&) = delete;
    Rinnovo& operator=(const Rinnovo&) = delete;

  private:
    int voce_;
};

// ---- Marks ----

// Who else works on a marked file.
struct UsoAltrui {
    QString postazione;  // the workstation; empty when only the lock tells
    QString utente;
    QDateTime dal;          // when the mark was put (the writer's clock, for the user only)
    QDateTime ultimoSegno;  // since when this reader has seen it unchanged (its own clock)
    // Surely at work: its lock is seen, or its process runs on this machine, or it changed
    // within the age rule. False: a mark of another machine seen unchanged for the age rule,
    // which a workstation switched off or stopped may have left.
    bool certo = true;
    QString segno;  // the mark file; empty when only the lock tells
    // "postazione PC-2, utente mario, dal 12/03/2025 10:15"; empty when only the lock tells.
    QString Descrizione() const;
};

class SegnoUso;

// The other work on the file, as its marks tell: the lock of another open file, and the mark
// files of other processes (those whose owner is gone, on this machine, are removed on the way,
// unless their lock is seen). Nothing when none. propri: marks of this process on the file,
// whose locks and mark files do not count.
std::optional<UsoAltrui> UsoAltrove(const QString& percorso, const SegnoUso* proprio = nullptr);
std::optional<UsoAltrui> UsoAltrove(const QString& percorso, const QList<const SegnoUso*>& propri);

// True when another open file holds the lock or another process's mark file is beside the
// file (another workstation, or another part of this process, works on it).
bool InUsoAltrove(const QString& percorso);

// A mark on a file that this process works on it, in two forms:
// - a shared lock on a byte range no archive engine uses, owned by an open file of its own (so
//   that no other closing of the file drops it), gone when the process ends however it ends,
//   on this host or through a file server that passes locks on;
// - a mark file beside it, "<file>.InUso.<host>.<process>", naming the workstation, the user,
//   the time, the process (TestoProprietario) and the byte it locks, renewed on the renewal
//   thread: seen on any share, also on one whose locks stay on each client.
class SegnoUso {
  public:
    SegnoUso();
    ~SegnoUso();
    SegnoUso(const SegnoUso&) = delete;
    SegnoUso& operator=(const SegnoUso&) = delete;
    // Marks the file (an earlier mark of this object is taken off first). conBlocco: the lock
    // too (the file must exist). False when the lock cannot be taken or the mark file cannot be
    // written (Errore() says why; a mark file not written is tried again at each renewal, and a
    // renewal that fails is told to the user once).
    bool Metti(const QString& percorso, bool conBlocco = true);
    void Togli();
    // The file marked; empty when none.
    const QString& Percorso() const { return percorso_; }
    // Why the mark file is not written; empty when it is.
    QString Errore() const;
    // The mark file.
    QString FileSegno() const;
    // A path (below the marked file's folder) that the work is about to make, written into the
    // mark file before it returns; false (Errore()) when it cannot be.
    bool Annota(const QString& lasciato);

    struct Stato;

  private:
    friend std::optional<UsoAltrui> UsoAltrove(const QString&, const QList<const SegnoUso*>&);
    int fd_ = -1;
    long long byte_ = 0;  // the byte of the marks' range this mark locks
    QString percorso_;
    std::shared_ptr<Stato> stato_;
    std::unique_ptr<Rinnovo> rinnovo_;
};

// The mark of a piece of work on a folder, which names the leftovers it makes: a mark file
// beside the file given (which need not exist), shared by every Lavoro of the process on that
// file and taken off with the last of them.
class Lavoro {
  public:
    // False (Errore()) when the mark cannot be written: the work should not begin.
    explicit Lavoro(const QString& fileSegnato);
    ~Lavoro();
    Lavoro(const Lavoro&) = delete;
    Lavoro& operator=(const Lavoro&) = delete;
    bool Messo() const;
    QString Errore() const;
    // See SegnoUso::Annota.
    bool Annota(const QString& lasciato);

  private:
    QString chiave_;
    std::shared_ptr<SegnoUso> segno_;
};

// The leftovers of work beside a marked file's folder, as the marks of the work (Lavoro) on
// that file tell: read once, for the look over the folders that follows.
class Lasciati {
  public:
    explicit Lasciati(const QString& fileSegnato);
    // True when the leftover at the path may go: the work whose mark names it is gone, or no
    // mark names it and it has been seen unchanged for the age rule. Engine and zip side files
    // ("-journal", ".xxxxxx") go with the name they extend.
    bool DaRimuovere(const QString& percorso);
    // True while the mark of live work names the path.
    bool InCorso(const QString& percorso) const;
    // Removes the marks of work that is gone whose leftovers are all gone too.
    void TogliSegniFiniti();

  private:
    struct Segno {
        QString file;
        bool vivo = true;
        QStringList lasciati;  // relative to the folder
    };
    QString cartella_;
    QList<Segno> segni_;
};

}  // namespace os
