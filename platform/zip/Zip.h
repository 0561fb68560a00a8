#pragma once
// Zip archives over libzip: listing, testing and extracting entries into a folder, creating
// and updating archives from files on disk (or from entries named with their sources), deleting
// entries.
//
// Extraction never writes outside its target folder: entry names are normalised ("\" is a
// separator), and absolute names, drive letters ("C:"), ".." components and symbolic links
// are refused and reported; every file is written through a temporary name and renamed into
// place. Before anything is written the entries to extract are weighed: an entry larger than
// the caller's cap, or that unpacks to far more than it is packed (a zip bomb), a run larger
// than its cap or than the free space of the target refuse the whole run; while extracting,
// no entry may give more bytes than it declares. A caller that knows the archive (its own
// packages) may lift the caps and the ratio rule and bound the run by the sizes it declares
// alone: the free space refuses what the disk cannot hold, and the check while extracting
// refuses an entry that inflates beyond its declared size.
// Entry names are decoded as UTF-8, falling back to CP437 for names written without the
// UTF-8 flag; names are written as UTF-8.
#include "platform/os/CopiaFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zipx {

// Result codes of a run (those of the Info-ZIP programs, so that 0 is success).
enum Codice : int {
    kOk = 0,
    kAvviso = 1,  // some entries were refused, skipped or failed; the rest is done
    kArchivioDanneggiato = 3,
    kMemoria = 4,
    kAnnullato = 9,               // a handler stopped the run
    kNessunaCorrispondenza = 11,  // none of the names asked for is in the archive
    kNienteDaFare = 12,
    kParametriErrati = 16,  // the password and its confirmation differ
    kNonApribile = 13,      // the archive could not be opened (missing, truncated, not a zip)
    kScritturaFallita = 15,
    kLetturaFallita = 18,
    kLimiteSuperato = 50,  // a cap, the ratio bound or the free space refused the run
    kPasswordErrata = 82,
};

struct Voce {
    qint64 indice = -1;
    QString nome;  // full name as stored, "/" between folders
    bool cartella = false;
    bool collegamento = false;  // a symbolic link (Unix mode in the external attributes)
    qint64 dimensione = 0;
    qint64 compressa = 0;
    quint32 crc = 0;
    QDateTime data;  // in UTC (no time zone is looked up for an entry)
    QString metodo;  // "Stored", "Deflated", ...
    bool cifrata = false;
};

// Why the archive does not open, in Italian ("il file non è un archivio compresso (zip)",
// "l'archivio è danneggiato o incompleto", the system's cause); empty when it opens.
QString CausaApertura(const QString& archivio);

// Lists the entries; false (with a message) when the archive cannot be opened.
bool ElencaVoci(const QString& archivio, QList<Voce>* voci, QString* errore = nullptr);

// The relative path an entry may be written to, "/" separated, with "." components dropped;
// empty when the name is unsafe (absolute, drive letter, "..", NUL, empty).
QString PercorsoSicuro(const QString& nomeVoce);

// What to do with a file that is already there.
enum class Sovrascrittura { No, Si, Tutti, Nessuno };

// What the program leaves free on a disk it fills with what it unpacks (os::kMargineSpazio).
inline constexpr qint64 kMargineSpazio = os::kMargineSpazio;

struct OpzioniEstrazione {
    bool usaCartelle = true;      // recreate the entries' folders under the target
    bool sovrascrivi = false;     // replace existing files without asking
    bool soloPiuRecenti = false;  // replace only by newer entries (missing files are written)
    bool spaziInUnderscore = false;
    bool convertiFineRiga = false;          // CR LF -> LF in entries that hold text
    bool soloVerifica = false;              // read and check every entry, write nothing
    bool distingueMaiuscole = true;         // names in `nomi` compared with regard to case
    qint64 limiteVoce = qint64(256) << 20;  // bytes of one entry
    qint64 limiteTotale = qint64(1) << 30;  // bytes extracted in one run
    // Unpacked size over packed size beyond which an entry larger than 1 MiB is refused
    // (documents and pictures pack far less; deflate's own bound is about 1000); 0: no such rule.
    int rapportoMassimo = 100;
    // Bytes the run must leave free on the target's disk besides what it extracts (said in the
    // refusal with the rest).
    qint64 margineSpazio = kMargineSpazio;
    // Files for this run of a program only: each replaces the file of its name by a new one
    // (made exclusively, so a link in its place is never followed) and is not synced to disk.
    // Otherwise a file is written under a name of its own and synced before it takes its name.
    bool temporanei = false;
    // With temporanei: each file's data set on its way to the disk as it is closed, not waited
    // for, for a caller that syncs the file later (it then finds the data written, or nearly).
    bool avviaScrittura = false;
    // The entries to extract by name as stored (empty: all of them).
    QStringList nomi;
    // The entries to extract by their index in the archive (Voce::indice; empty: those of nomi):
    // the run looks at these alone, so that a few entries of a large archive cost their own
    // weighing and writing, not a pass over every entry.
    QList<qint64> indici;
    // Before each entry: true stops the run.
    std::function<bool(const QString& nome)> annulla;
    // An existing file when neither sovrascrivi nor soloPiuRecenti decide it.
    std::function<Sovrascrittura(const QString& percorso)> chiediSovrascrittura;
    // The password of an encrypted entry; nullopt refuses it (no further requests in the run).
    std::function<std::optional<QByteArray>(const QString& nome)> password;
    // Messages of the run ("  inflating: a/b.txt", "Voce rifiutata: ../x").
    std::function<void(const QString& testo)> messaggio;
    // After each file written whole (its path), as the run goes on.
    std::function<void(const QString& percorso)> scritto;
};

struct EsitoEstrazione {
    int codice = kOk;
    QStringList scritti;    // paths written (or entries checked, in verification)
    QStringList rifiutati;  // entry names refused as unsafe
    QStringList saltati;    // entries left out (existing file kept, no password)
    // What stopped the run; with kAvviso the first entry that failed and why ("la voce 'x' è
    // danneggiata (CRC errato)").
    QString errore;
    // An entry could not be read from the archive (damaged, or encrypted with a password not
    // given), as opposed to one that could not be written.
    bool voceIlleggibile = false;
};

EsitoEstrazione Estrai(const QString& archivio, const QString& cartella, const OpzioniEstrazione& opzioni);

// How many entries the extractions of this process have looked at (weighed and chosen or passed
// over, each once a run): what a measure of a run over a few entries of a large archive counts
// that no clock shows.
qint64 VociEsaminate();

// The archive comment as stored; nullopt when the archive cannot be opened.
std::optional<QByteArray> LeggiCommento(const QString& archivio);

// Reads one entry whole (by name as stored); nullopt when missing or unreadable.
std::optional<QByteArray> LeggiVoce(const QString& archivio, const QString& nome);

// An archive opened once for all that is read of it: its comment and its listing (read as it
// opens, each entry's figures once), an entry read whole, the extraction. The file stays open
// while the reader lives, so that every reading is of the same archive even when its name is
// given to another file meanwhile. One thread at a time.
class Lettore {
  public:
    explicit Lettore(const QString& archivio);
    ~Lettore();
    Lettore(const Lettore&) = delete;
    Lettore& operator=(const Lettore&) = delete;
    bool Aperto() const;
    // Why it did not open (as CausaApertura), and the whole message ("Impossibile aprire
    // l'archivio ...: ...").
    const QString& Causa() const;
    const QString& Errore() const;
    const QByteArray& Commento() const;
    // Every entry whose figures the library gives, in the archive's order.
    const QList<Voce>& Voci() const;
    std::optional<QByteArray> LeggiVoce(const QString& nome) const;
    EsitoEstrazione Estrai(const QString& cartella, const OpzioniEstrazione& opzioni) const;

  private:
    struct Interno;
    std::unique_ptr<Interno> d_;
};

struct OpzioniCreazione {
    QString cartellaBase;         // specifications and names are relative to it
    bool ricorsivo = false;       // patterns match in every sub-folder; folders add their tree
    bool nomiConCartelle = true;  // keep the folder part of entry names
    bool vociCartelle = false;    // add entries for folders
    bool nascosti = false;        // include hidden files (names starting with ".")
    bool soloPiuRecenti = false;  // replace entries only by newer files
    bool soloEsistenti = false;   // only freshen entries already in the archive
    bool letterali = false;       // specifications are paths as they are: "*", "?", "[" never match
    int livello = 6;              // deflate level of file entries: 1 fastest to 9 smallest, 6 as zip's own
    // Name endings (any case, as zip's -n ".mdb:.pdf") of files stored as they are: what does not
    // shrink (encrypted archives, PDFs, pictures) is written without being deflated.
    QStringList memorizzati;
    bool crlfInLf = false;
    bool lfInCrlf = false;
    bool verboso = false;
    bool silenzioso = false;
    std::optional<QByteArray> password;  // AES-256 encryption of every file entry
    std::optional<QByteArray> commento;  // archive comment
    // The permission bits stored for the entries (unzip gives them to the files it makes); by
    // default each file's or folder's own, as zip stores them.
    std::optional<int> modo;
    std::function<bool(const QString& nome)> annulla;
    std::function<void(const QString& testo)> messaggio;
    // While the archive is written: the share written so far (0 to 1), on the caller's thread;
    // false stops the run (kAnnullato) and the archive on disk is left as it was.
    std::function<bool(double frazione)> avanzamento;
};

struct EsitoCreazione {
    int codice = kOk;
    QStringList aggiunti;  // entry names added or replaced
    QString errore;
    int erroreSistema = 0;  // the system's error number (errno) behind a failed write, or 0
};

// Creates the archive, or updates it when it exists (its other entries are kept). Nothing is
// changed on disk unless the whole run succeeds. Files are deflated on the machine's cores a
// few entries ahead of the one being written (not those with a password or a line-end
// conversion, which the library deflates as it writes them); the archive is the same a
// single thread writes.
EsitoCreazione Crea(const QString& archivio, const QStringList& specifiche, const OpzioniCreazione& opzioni);

// Where the bytes of an entry come from when they are not a file read as it is: opened when
// the archive is written (not before), read in order to its end and closed, on the thread that
// writes the archive.
class Sorgente {
  public:
    virtual ~Sorgente() = default;
    // Ready to be read from its start; false with the cause, in Italian, in *errore.
    virtual bool Apri(QString* errore) = 0;
    // Up to n bytes from where the last reading ended: 0 at the end, -1 with *errore on failure.
    virtual qint64 Leggi(char* dati, qint64 n, QString* errore) = 0;
    virtual void Chiudi() = 0;
};

// An entry of an archive made from named sources, under a name of its own.
struct NuovaVoce {
    QString nome;      // the entry's name as stored
    QString percorso;  // the file its bytes come from as it is when the archive is written; its
                       // time is the entry's (with sorgente, as the file is right before it opens)
    std::shared_ptr<Sorgente> sorgente;  // when set, the bytes come from it
    std::optional<QByteArray> dati;      // when set, the bytes themselves (percorso unused)
    QDateTime data;                      // the time of an entry made of dati
};

// Creates the archive (or updates it, as Crea) with the entries given, each name once (the first
// that gives it). A failure of a source stops the run with its cause.
EsitoCreazione CreaDaVoci(const QString& archivio, const QList<NuovaVoce>& voci,
                          const OpzioniCreazione& opzioni);

// Deletes the entries whose names match the specifications (wildcards allowed).
EsitoCreazione EliminaVoci(const QString& archivio, const QStringList& specifiche,
                           const std::function<void(const QString&)>& messaggio = {});

// The libzip version ("1.7.3").
QString VersioneLibreria();

}  // namespace zipx
