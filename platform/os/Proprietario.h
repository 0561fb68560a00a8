#pragma once
// Who is alive on a shared data folder: the one rule by which the program judges whether a
// mark, a flag, a journal or a leftover that some process left there is still in use.
//
// - A process is known by its machine, the machine's boot (/proc/sys/kernel/random/boot_id), its
//   PID namespace, its number and its start, never by its host name, which machines cloned from
//   one image or left with the default name share. The machine is its id (/etc/machine-id; a
//   machine without a valid one gets an id of its own, kept in the program's state folder),
//   written into the files as a digest made for this program, never as the id itself. What a
//   process of this machine, this boot and this PID namespace left is judged at once: its owner
//   is gone once the process is seen to have ended.
// - Everything else (another machine's, this machine's of another boot, a process of another
//   PID namespace, such as a container of the same image, or one this process cannot see) is
//   alive while the reader sees it change: a process not seen is no proof of death. Marks and
//   journals carry a renewal counter that their owner moves on every kRinnovoSegnoSecondi from a
//   thread of its own (also while its window thread is busy); the reader notes what it saw and
//   when, on this boot's monotonic clock, with the boot id beside it (after a reboot the looks
//   start again), and takes the owner for gone only once it has seen the same bytes and the same
//   file time for the lease (LocazioneSecondi, a few renewals). The wall clock, which can step,
//   only says to the user when. A file of this machine's id and another boot seen renewed while
//   this boot runs is a clone's: told once, and judged as another workstation's. Times written by
//   another machine's clock (file times, dates in the files) are never compared with the
//   reader's: a file time only counts as changed or not since the reader's last look.
// - A leftover (a temporary name of work being built) is named, before it is made, in the mark
//   of the work that makes it (Lavoro): it goes once that work is gone. A leftover no mark names
//   is not renewed: it goes once seen unchanged for the age rule (EtaSecondi, an hour).
//
// The pieces: Identita.cpp (this machine), Proprietario.cpp (the owner lines), Osservazioni.cpp
// (what this reader has seen), Eta.cpp (the age rule and the lease), Rinnovi.cpp (the renewal
// threads), SegnoUso.cpp (the marks), Lasciati.cpp (the work's marks and its leftovers).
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
// "macchina=" the digest of the machine id, "processi=" its PID namespace), to be written in a
// mark, a flag or a journal.
QByteArray TestoProprietario();
// True for one of those lines, which readers of such files leave out of their own content.
bool RigaProprietario(const QString& riga);

// What the owner lines of a text say of their process, as seen from here.
enum class Presenza {
    Viva,       // a running process of this machine, boot and PID namespace
    Scomparsa,  // a process of this machine, boot and PID namespace seen to have ended
    // A process of another machine, boot or PID namespace, one this process cannot see, or lines
    // that name none (earlier versions named no namespace): judged by renewal.
    Altrove,
};
Presenza PresenzaProprietario(const QByteArray& testo);
// True when the text names a process of this machine that surely no longer runs.
bool ProprietarioScomparso(const QByteArray& testo);
// True when the text names this very process.
bool DiQuestoProcesso(const QByteArray& testo);
// True when the text names this machine's id and another boot: this machine before a restart, or
// a machine cloned from it.
bool AltroAvvioDiQuestaMacchina(const QByteArray& testo);

// Tests: the files read for this machine's identity (its machine id, its boot id); empty texts
// restore /etc/machine-id and /proc/sys/kernel/random/boot_id. A machine-id file that holds no
// valid id stands for a machine without one. The program never calls it.
void ImpostaIdentitaPerProve(const QString& fileMacchina, const QString& fileAvvio);
// What this process sees of a process of its own PID namespace, by its number and its start.
enum class Processo { Vivo, Finito, NonVisto };
// Tests: the PID namespace this process names as its own, and what it sees of the processes of
// it; an empty function restores the system's. The program never calls it.
void ImpostaProcessiPerProve(const QByteArray& spazio,
                             std::function<Processo(qint64, const QByteArray&)> visto);

// ---- Time ----

// How often marks and journals are renewed.
constexpr int kRinnovoSegnoSecondi = 60;
// The lease: a mark or a journal seen unchanged for this many renewals is taken for left by a
// workstation switched off or stopped.
constexpr int kRinnoviLocazione = 5;
// The age rule of what is not renewed (a leftover no mark names): seen unchanged for this long,
// it is taken for left over.
constexpr int kEtaSecondi = 3600;
int EtaSecondi();
int RinnovoMillisecondi();
int LocazioneSecondi();
// Tests: another age rule and renewal period (0: the default; the lease follows the renewal),
// and the reader's two clocks: the wall clock (seconds since the epoch) and this boot's monotonic
// clock (milliseconds); without the second the monotonic clock of the notes follows the first,
// and the renewals keep the system's. Empty functions restore the system's.
void ImpostaTempiPerProve(int etaSecondi, int rinnovoMillisecondi);
void ImpostaOrologioPerProve(std::function<qint64()> pareteSecondi,
                             std::function<qint64()> avvioMillisecondi = {});

// What this reader has seen of a file in this boot: the same bytes (firma) for fermaMs, on this
// boot's monotonic clock, and whether that has lasted durataSecondi. The notes are kept in the
// user's state folder, with the boot they were taken in.
struct Osservazione {
    bool ferma = false;
    qint64 fermaMs = 0;
    bool cambiata = false;   // the bytes differ from those seen last
    bool rinnovata = false;  // seen to change since this reader first saw the file in this boot
};
Osservazione Osserva(const QString& percorso, const QByteArray& firma, int durataSecondi);
// The notes of a file that is no longer there.
void Dimentica(const QString& percorso);
// A look over many files (the marks of a file, the leftovers of the folders at a start): while
// one lasts on a thread, the notes are written once, when the outermost ends.
class Sguardo {
  public:
    Sguardo();
    ~Sguardo();
    Sguardo(const Sguardo&) = delete;
    Sguardo& operator=(const Sguardo&) = delete;
};

// The judgement of a file that names its owner and is renewed (a mark, a journal).
enum class Vita {
    Viva,    // in use, or not yet seen unchanged for the lease
    Finita,  // its owner, a process of this machine and boot, is gone
    Ferma,   // not of this boot, seen unchanged for the lease
};
struct Giudizio {
    Vita vita = Vita::Viva;
    // Since when this reader has seen it as it is, and when the lease ends if it stays so (invalid:
    // judged at once), as the wall clock says them now.
    QDateTime immutatoDal;
    QDateTime libera;
    qint64 fermoMs = 0;       // for how long this reader has seen it as it is
    bool rinnovata = false;   // seen renewed by this reader, or judged alive at once
    bool altroAvvio = false;  // this machine's id and another boot (before a restart, or a clone)
    // Of those, one not renewed for a renewal and a half while this boot runs, and no clone known:
    // this very machine before its restart, as far as this reader can tell.
    bool primaDelRiavvio = false;
};
Giudizio Giudica(const QString& percorso, const QByteArray& contenuto);
// True when a file seen unchanged for that long has missed a renewal (a renewal and a half).
bool MancatoRinnovo(qint64 fermoMs);

// ---- Renewal ----

// Tests: called on the renewal thread before each renewal with what it renews (cosa); a latch
// there holds the renewal. An empty function: none.
void ImpostaRinnovoPerProve(std::function<void(const QString& cosa)> prima);

// A renewal run every RinnovoMillisecondi on a thread of the folder given while the object lives:
// the renewals of each folder run apart, so that a folder that does not answer (a share that hung)
// stops only its own. rinnova gives 0, or the system's cause of its failure; what it uses it
// owns (the object never waits for a renewal under way). A renewal that has not succeeded for half
// the lease is told to the user once (cosa: the file and what it is for, "il segno '...', che ...")
// until one succeeds; scritto: whether the caller's own first writing succeeded (one that failed
// the caller tells). Where no thread can be had, the renewal does not run: Avviato() is false.
class Rinnovo {
  public:
    Rinnovo(const QString& cartella, const QString& cosa, std::function<int()> rinnova, bool scritto = true);
    ~Rinnovo();
    Rinnovo(const Rinnovo&) = delete;
    Rinnovo& operator=(const Rinnovo&) = delete;
    bool Avviato() const { return voce_ > 0; }

  private:
    int voce_ = 0;
};
// Why a renewal cannot run, for the caller's refusal.
QString MessaggioSenzaRinnovo();

// ---- Marks ----

// Who else works on a marked file.
struct UsoAltrui {
    QString postazione;  // the workstation; empty when only the lock tells
    QString utente;
    QDateTime dal;          // when the mark was put (the writer's clock, for the user only)
    QDateTime ultimoSegno;  // since when this reader has seen it unchanged (shown on its wall clock)
    QDateTime libera;       // from when it is offered for removal, if it stays as it is
    // Surely at work: its lock is seen, or its process runs here, or it changed within the lease.
    // False: a mark seen unchanged for the lease, which a workstation switched off or stopped may
    // have left.
    bool certo = true;
    // No renewal missed: not seen unchanged for a renewal and a half, or alive by its lock or its
    // process.
    bool rinnovato = true;
    // Seen renewed by this reader (or alive by its lock or its process): at the first look it is
    // not yet known.
    bool vistoRinnovare = true;
    // This machine's id and another boot: this machine before its restart, or a clone of it.
    bool altroAvvio = false;
    // Of those, this machine's mark from before its restart (as far as this reader can tell).
    bool primaDelRiavvio = false;
    QString segno;  // the mark file; empty when only the lock tells
    // What is wrong with the mark file as read ("il segno '...' è vuoto"); empty when it is whole.
    QString difetto;
    // "postazione PC-2, utente mario, dal 12/03/2025 10:15", a time after this reader's clock
    // said so; the mark's fault after it; empty when only the lock tells.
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
// - a mark file beside it, "<file>.InUso.<host>.<process>-<8 characters of the machine's
//   digest>-<8 of its own>", a name no other mark has (not this process's next one on the same
//   file either), naming the workstation, the user, the time, the process (TestoProprietario) and
//   the byte it locks, renewed on the renewal thread of its folder: seen on any share, also on one
//   whose locks stay on each client.
class SegnoUso {
  public:
    SegnoUso();
    ~SegnoUso();
    SegnoUso(const SegnoUso&) = delete;
    SegnoUso& operator=(const SegnoUso&) = delete;
    // Marks the file (an earlier mark of this object is taken off first). conBlocco: the lock
    // too (the file must exist). False when the lock cannot be taken, the mark file cannot be
    // written or its renewal cannot run (Errore() says why; a mark file not written is tried again
    // at each renewal). Without its renewal no mark is left.
    bool Metti(const QString& percorso, bool conBlocco = true);
    // Takes the mark off; never waits for a renewal under way (its renewal removes the file then,
    // which is its own: a mark put again has a file of its own).
    void Togli();
    // The file marked; empty when none.
    const QString& Percorso() const { return percorso_; }
    // Why the mark file is not written or not renewed; empty when it is. Causa: the system's
    // cause of that (errno), 0 when none is known.
    QString Errore() const;
    int Causa() const;
    // True when the last Metti left no mark because its renewal could not run (no thread).
    bool SenzaRinnovo() const { return !senzaRinnovo_.isEmpty(); }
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
    QString senzaRinnovo_;  // why the renewal could not run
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
// that file tell: read once, for the look over the folders that follows (one look: its notes are
// written when the object ends).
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
    Sguardo sguardo_;
    QString cartella_;
    QList<Segno> segni_;
};

}  // namespace os
