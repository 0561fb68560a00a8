#include "platform/os/Proprietario.h"

#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>

namespace os {

namespace {

QByteArray leggi(const QString& percorso, qint64 massimo = 64 * 1024) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.read(massimo) : QByteArray();
}

QByteArray valore(const QByteArray& testo, const QByteArray& nome) {
    for (const QByteArray& riga : testo.split('\n'))
        if (riga.startsWith(nome + '=')) return riga.mid(nome.size() + 1).trimmed();
    return {};
}

// ---- This machine ----

struct Identita {
    QMutex mutex;
    QString fileMacchina, fileAvvio;  // tests only
    bool letta = false;
    QByteArray macchina, avvio;
};

Identita& identita() {
    static Identita i;
    return i;
}

// The machine id and the boot id, read once (again after the tests change their files).
std::pair<QByteArray, QByteArray> macchinaEAvvio() {
    Identita& i = identita();
    QMutexLocker l(&i.mutex);
    if (!i.letta) {
        if (!i.fileMacchina.isEmpty()) {
            i.macchina = leggi(i.fileMacchina, 256).trimmed();
        } else {
            i.macchina = leggi(QStringLiteral("/etc/machine-id"), 256).trimmed();
            if (i.macchina.isEmpty())
                i.macchina = leggi(QStringLiteral("/var/lib/dbus/machine-id"), 256).trimmed();
        }
        i.avvio =
            leggi(i.fileAvvio.isEmpty() ? QStringLiteral("/proc/sys/kernel/random/boot_id") : i.fileAvvio,
                  256)
                .trimmed();
        i.letta = true;
    }
    return {i.macchina, i.avvio};
}

// The start of the process in clock ticks since the boot (field 22 of its stat line); empty
// when the process does not exist.
QByteArray avvioProcesso(qint64 pid) {
    const QByteArray stat = leggi(QStringLiteral("/proc/%1/stat").arg(pid), 4096);
    const int chiusa = stat.lastIndexOf(')');  // the name may hold blanks and brackets
    if (chiusa < 0) return {};
    const QList<QByteArray> campi = stat.mid(chiusa + 2).split(' ');
    return campi.size() > 19 ? campi[19] : QByteArray();
}

// A short piece of this machine's identity for the mark files' names: two machines cloned
// with one host name never write the same name.
QString etichettaMacchina() {
    const auto [macchina, avvio] = macchinaEAvvio();
    QString r;
    for (const char c : (macchina.isEmpty() ? avvio : macchina).left(8))
        if (QChar::fromLatin1(c).isLetterOrNumber()) r += QChar::fromLatin1(c);
    return r;
}

// ---- Time ----

std::atomic<int> g_eta{0}, g_rinnovo{0};

std::function<qint64()>& orologio() {
    static std::function<qint64()> o;
    return o;
}

qint64 adesso() {
    return orologio() ? orologio()() : QDateTime::currentSecsSinceEpoch();
}

// ---- What this reader has seen ----

// The notes of the files seen: for each file (with the reader's machine, for a home shared by
// several machines), the bytes last seen, since when and when last looked at.
class Osservatorio {
  public:
    Osservazione Osserva(const QString& percorso, const QByteArray& firma) {
        QMutexLocker l(&mutex_);
        carica();
        const QString k = chiave(percorso);
        const qint64 ora = adesso();
        Nota& n = note_[k];
        bool cambiata = true;
        if (n.firma != firma || n.primo > ora) {
            n.firma = firma;
            n.primo = ora;
            n.ultimo = ora;
        } else if (ora - n.ultimo > kRinfrescoNota) {
            n.ultimo = ora;
        } else {
            cambiata = false;
        }
        // Read before writing: the writing replaces the notes, the one n refers to with them.
        const qint64 primo = n.primo;
        if (cambiata) {
            cambiate_.insert(k);
            salva();
        }
        return {ora - primo >= EtaSecondi(), QDateTime::fromSecsSinceEpoch(primo).toLocalTime()};
    }
    void Dimentica(const QString& percorso) {
        QMutexLocker l(&mutex_);
        carica();
        const QString k = chiave(percorso);
        if (note_.remove(k)) {
            cambiate_.insert(k);
            salva();
        }
    }

  private:
    // How often the time a note was last looked at is written again (it only serves to drop the
    // notes of files no longer seen, after 30 days).
    static constexpr qint64 kRinfrescoNota = 24 * 3600;
    struct Nota {
        QByteArray firma;
        qint64 primo = 0;
        qint64 ultimo = 0;
    };
    static QString file() { return CartellaWindows() + QStringLiteral("Corvane.osservazioni"); }
    static QString chiave(const QString& percorso) {
        return QString::fromLatin1(macchinaEAvvio().first) + u'\t' +
               QDir::cleanPath(QFileInfo(percorso).absoluteFilePath());
    }
    static QHash<QString, Nota> leggiFile() {
        QHash<QString, Nota> r;
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly)) return r;
        while (!f.atEnd()) {
            const QList<QByteArray> c = f.readLine().trimmed().split('\t');
            if (c.size() != 4) continue;
            r.insert(QString::fromUtf8(QByteArray::fromBase64(c[0])),
                     {QByteArray::fromHex(c[1]), c[2].toLongLong(), c[3].toLongLong()});
        }
        return r;
    }
    void carica() {
        if (caricato_) return;
        caricato_ = true;
        note_ = leggiFile();
    }
    // What other processes of the user wrote meanwhile is kept, but for the notes changed here.
    void salva() {
        QHash<QString, Nota> tutte = leggiFile();
        for (const QString& k : std::as_const(cambiate_)) {
            if (note_.contains(k))
                tutte.insert(k, note_.value(k));
            else
                tutte.remove(k);
        }
        const qint64 limite = adesso() - 30LL * 24 * 3600;
        QByteArray testo;
        for (auto it = tutte.cbegin(); it != tutte.cend(); ++it)
            if (it->ultimo >= limite)
                testo += it.key().toUtf8().toBase64() + '\t' + it->firma.toHex() + '\t' +
                         QByteArray::number(it->primo) + '\t' + QByteArray::number(it->ultimo) + '\n';
        QSaveFile f(file());
        if (!f.open(QIODevice::WriteOnly) || f.write(testo) != testo.size() || !f.commit())
            qWarning().noquote() << "Note dei segni osservati non scritte:" << file();
        note_ = tutte;
    }
    QMutex mutex_;
    bool caricato_ = false;
    QHash<QString, Nota> note_;
    QSet<QString> cambiate_;
};

Osservatorio& osservatorio() {
    static Osservatorio o;
    return o;
}

// ---- The renewal thread ----

class Rinnovi {
  public:
    int Aggiungi(std::function<void()> f) {
        std::lock_guard<std::mutex> l(mutex_);
        const int k = prossima_++;
        voci_.emplace(k, std::move(f));
        if (!avviato_) {
            avviato_ = true;
            std::thread([this] { ciclo(); }).detach();
        }
        cambiato_->notify_all();
        return k;
    }
    void Togli(int k) {
        std::lock_guard<std::mutex> l(mutex_);
        voci_.erase(k);
    }
    void Risveglia() {
        std::lock_guard<std::mutex> l(mutex_);
        cambiato_->notify_all();
    }

    // fork: the renewal thread does not go with the child, nor the renewals of the parent's
    // marks; nothing is held when it returns.
    void PrimaDellaCopia() { mutex_.lock(); }
    void DopoNelGenitore() { mutex_.unlock(); }
    // The condition the parent's thread was waiting on is left as it was copied (a condition
    // variable does not survive a fork): the child waits on one of its own.
    void DopoNelFiglio() {
        avviato_ = false;
        voci_.clear();
        cambiato_ = new std::condition_variable;
        mutex_.unlock();
    }

  private:
    void ciclo() {
        using orologio = std::chrono::steady_clock;
        const auto periodo = [] { return std::chrono::milliseconds(RinnovoMillisecondi()); };
        std::unique_lock<std::mutex> l(mutex_);
        auto prossimo = orologio::now() + periodo();
        for (;;) {
            cambiato_->wait_until(l, prossimo);
            const auto ora = orologio::now();
            // Woken before its time: the period may have changed.
            if (ora < prossimo) {
                prossimo = std::min(prossimo, ora + periodo());
                continue;
            }
            for (auto& [k, f] : voci_) f();
            prossimo = orologio::now() + periodo();
        }
    }
    std::mutex mutex_;
    std::condition_variable* cambiato_ = new std::condition_variable;
    std::map<int, std::function<void()>> voci_;
    int prossima_ = 1;
    bool avviato_ = false;
};

Rinnovi& rinnovi() {
    // Never destroyed: marks held by other objects of static life are taken off at the exit.
    static Rinnovi* r = [] {
        auto* nuovo = new Rinnovi;
        ::pthread_atfork([] { rinnovi().PrimaDellaCopia(); }, [] { rinnovi().DopoNelGenitore(); },
                         [] { rinnovi().DopoNelFiglio(); });
        return nuovo;
    }();
    return *r;
}

// A failure of the renewal thread, told to the user on the window thread.
void avvisa(const QString& testo) {
    qWarning().noquote() << testo;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [testo] { vb::MsgBox(testo, vb::vbExclamation, vb::TitoloProgramma()); },
            Qt::QueuedConnection);
}

// ---- Mark files ----

const QString kSegno = QStringLiteral(".InUso.");

QString utente() {
    const struct passwd* pw = ::getpwuid(::getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
}

// The host name as a piece of a file name.
QString perNomeFile(const QString& testo) {
    QString r;
    for (const QChar c : testo) r += (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'-' ? c : u'_';
    return r.isEmpty() ? QStringLiteral("postazione") : r;
}

// The mark files beside the file, of every process (names in any case).
QStringList segniDi(const QString& percorso) {
    const QFileInfo f(percorso);
    const QString prefisso = f.fileName() + kSegno;
    QStringList r;
    for (const QFileInfo& e : QDir(f.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (e.fileName().startsWith(prefisso, Qt::CaseInsensitive) && !e.fileName().endsWith(u'~'))
            r << e.absoluteFilePath();
    return r;
}

bool stessoFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Far beyond the bytes SQLite locks (from 1 GiB on) and beyond any archive's size: each mark
// holds one byte of the range, chosen when it is put, named in its mark file, so that a look can
// tell whose lock it sees and leave out the bytes of its own marks. Earlier marks held the
// range's first byte and named none.
constexpr off_t kInizioSegno = off_t(0x7FFF0000) * 16;
constexpr off_t kCampoSegno = off_t(1) << 20;

struct flock zonaSegno(short tipo, off_t inizio, off_t lunghezza) {
    struct flock z {};
    z.l_type = tipo;
    z.l_whence = SEEK_SET;
    z.l_start = kInizioSegno + inizio;
    z.l_len = lunghezza;
    return z;
}

// The lock of another open file on the range [inizio, fine) of the marks' range.
bool bloccata(int fd, off_t inizio, off_t fine) {
    if (fine <= inizio) return false;
    struct flock z = zonaSegno(F_WRLCK, inizio, fine - inizio);
    return ::fcntl(fd, F_OFD_GETLK, &z) == 0 && z.l_type != F_UNLCK;
}

// The lock of another open file on the marks' range, the bytes esclusi (sorted) left out.
bool bloccoAltrui(const QString& percorso, QList<off_t> esclusi) {
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::sort(esclusi.begin(), esclusi.end());
    bool segnato = false;
    off_t da = 0;
    for (const off_t e : std::as_const(esclusi)) {
        segnato = segnato || bloccata(fd, da, e);
        da = e + 1;
    }
    segnato = segnato || bloccata(fd, da, kCampoSegno);
    ::close(fd);
    return segnato;
}

// The lock of the one byte a mark names.
bool byteBloccato(const QString& percorso, off_t byte) {
    if (byte <= 0 || byte >= kCampoSegno) return false;
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool b = bloccata(fd, byte, byte + 1);
    ::close(fd);
    return b;
}

// The bytes a leftover shows of itself: a file its size, time and node; a folder those of its
// own entries too. Only compared with what the same reader saw before.
QByteArray firmaDi(const QString& percorso) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    const auto aggiungi = [&h](const QString& p) {
        struct stat s {};
        if (::lstat(QFile::encodeName(p).constData(), &s) != 0) return;
        h.addData(QByteArray::number(qint64(s.st_ino)) + ' ' + QByteArray::number(qint64(s.st_size)) + ' ' +
                  QByteArray::number(qint64(s.st_mtim.tv_sec)) + '.' +
                  QByteArray::number(qint64(s.st_mtim.tv_nsec)) + '\n');
    };
    aggiungi(percorso);
    const QFileInfo f(percorso);
    if (f.isDir() && !f.isSymLink())
        for (const QString& n : QDir(percorso).entryList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            h.addData(n.toUtf8());
            aggiungi(percorso + u'/' + n);
        }
    return h.result();
}

}  // namespace

// ---- This process ----

QByteArray TestoProprietario() {
    const qint64 pid = ::getpid();
    const auto [macchina, avvio] = macchinaEAvvio();
    return "processo=" + QByteArray::number(pid) + "\navvio=" + avvioProcesso(pid) +
           "\nhost=" + QSysInfo::machineHostName().toUtf8() + "\nboot=" + avvio + "\nmacchina=" + macchina +
           '\n';
}

bool RigaProprietario(const QString& riga) {
    for (const char* nome : {"processo=", "avvio=", "host=", "boot=", "macchina="})
        if (riga.startsWith(QLatin1String(nome))) return true;
    return false;
}

Presenza PresenzaProprietario(const QByteArray& testo) {
    const auto [macchina, avvio] = macchinaEAvvio();
    const QByteArray suaMacchina = valore(testo, "macchina");
    const QByteArray suoAvvio = valore(testo, "boot");
    bool ok = false;
    const qint64 pid = valore(testo, "processo").toLongLong(&ok);
    // This machine: its machine id; lines without one (earlier versions) are of this machine
    // only when they name this very boot, whose id no other machine has.
    const bool questa = suaMacchina.isEmpty() ? !suoAvvio.isEmpty() && suoAvvio == avvio
                                              : !macchina.isEmpty() && suaMacchina == macchina;
    if (!questa || suoAvvio.isEmpty() || !ok || pid <= 0) return Presenza::Altrove;
    if (suoAvvio != avvio) return Presenza::Scomparsa;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return Presenza::Scomparsa;
    const QByteArray inizio = valore(testo, "avvio");
    const QByteArray ora = avvioProcesso(pid);
    if (!inizio.isEmpty() && !ora.isEmpty() && inizio != ora) return Presenza::Scomparsa;
    return Presenza::Viva;
}

bool ProprietarioScomparso(const QByteArray& testo) {
    return PresenzaProprietario(testo) == Presenza::Scomparsa;
}

bool DiQuestoProcesso(const QByteArray& testo) {
    return PresenzaProprietario(testo) == Presenza::Viva &&
           valore(testo, "processo").toLongLong() == qint64(::getpid());
}

void ImpostaIdentitaPerProve(const QString& fileMacchina, const QString& fileAvvio) {
    Identita& i = identita();
    QMutexLocker l(&i.mutex);
    i.fileMacchina = fileMacchina;
    i.fileAvvio = fileAvvio;
    i.letta = false;
}

// ---- Time ----

int EtaSecondi() {
    return g_eta > 0 ? g_eta.load() : kEtaSecondi;
}

int RinnovoMillisecondi() {
    return g_rinnovo > 0 ? g_rinnovo.load() : kRinnovoSegnoSecondi * 1000;
}

void ImpostaTempiPerProve(int etaSecondi, int rinnovoMillisecondi) {
    g_eta = etaSecondi;
    g_rinnovo = rinnovoMillisecondi;
    rinnovi().Risveglia();
}

void ImpostaOrologioPerProve(std::function<qint64()> secondi) {
    orologio() = std::move(secondi);
}

Osservazione Osserva(const QString& percorso, const QByteArray& firma) {
    return osservatorio().Osserva(percorso, firma);
}

void Dimentica(const QString& percorso) {
    osservatorio().Dimentica(percorso);
}

Giudizio Giudica(const QString& percorso, const QByteArray& contenuto) {
    switch (PresenzaProprietario(contenuto)) {
        case Presenza::Viva:
            return {Vita::Viva, QDateTime::fromSecsSinceEpoch(adesso()).toLocalTime()};
        case Presenza::Scomparsa:
            return {Vita::Finita, {}};
        case Presenza::Altrove:
            break;
    }
    // The bytes and the file's time together: a time that moves is a renewal seen too (earlier
    // versions renewed their marks so), and is only compared with the time this reader saw before.
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(contenuto);
    struct stat st {};
    if (::stat(QFile::encodeName(percorso).constData(), &st) == 0)
        h.addData(QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
                  QByteArray::number(qint64(st.st_mtim.tv_nsec)));
    const Osservazione o = Osserva(percorso, h.result());
    return {o.ferma ? Vita::Ferma : Vita::Viva, o.dal};
}

// ---- Renewal ----

Rinnovo::Rinnovo(std::function<void()> rinnova) : voce_(rinnovi().Aggiungi(std::move(rinnova))) {}

Rinnovo::~Rinnovo() {
    rinnovi().Togli(voce_);
}

// ---- Marks ----

QString UsoAltrui::Descrizione() const {
    if (postazione.isEmpty()) return {};
    QString r = QStringLiteral("postazione ") + postazione;
    if (!utente.isEmpty()) r += QStringLiteral(", utente ") + utente;
    if (dal.isValid()) r += QStringLiteral(", dal ") + vb::Format(dal, QStringLiteral("dd/mm/yyyy hh:nn"));
    return r;
}

// The mark file and what it says, shared with the renewal thread.
struct SegnoUso::Stato {
    std::mutex mutex;
    QString segno;
    QString cartella;  // the marked file's folder, which the leftovers are relative to
    QByteArray testa;  // every line but the leftovers and the renewal
    QStringList lasciati;
    quint64 rinnovo = 0;
    int errore = 0;
    bool detto = false;
    bool spento = false;

    int scrivi() {
        QByteArray t = testa;
        for (const QString& l : std::as_const(lasciati)) t += "lasciato=" + l.toUtf8() + '\n';
        t += "rinnovo=" + QByteArray::number(rinnovo) + '\n';
        errore = ScriviFileDati(segno, t);
        return errore;
    }
    // On the renewal thread: the counter moves on, so that every reader sees the mark change.
    void rinnova() {
        std::lock_guard<std::mutex> l(mutex);
        if (spento) return;
        ++rinnovo;
        if (scrivi() == 0) {
            detto = false;
        } else if (!detto) {
            detto = true;
            avvisa(QStringLiteral("Impossibile rinnovare il segno '%1', che dice alle altre postazioni che "
                                  "questa lavora su quei dati: %2.\nFinché non si potrà scrivere, le altre "
                                  "postazioni potrebbero crederla spenta e toglierlo: liberare spazio nella "
                                  "cartella dei dati.")
                       .arg(segno, DescrizioneErroreSistema(errore)));
        }
    }
};

SegnoUso::SegnoUso() = default;

SegnoUso::~SegnoUso() {
    Togli();
}

bool SegnoUso::Metti(const QString& percorso, bool conBlocco) {
    Togli();
    percorso_ = percorso;
    if (conBlocco) {
        const int fd = ::open(QFile::encodeName(percorso_).constData(), O_RDONLY | O_CLOEXEC);
        byte_ = 1 + off_t(QRandomGenerator::global()->bounded(quint32(kCampoSegno - 1)));
        struct flock z = zonaSegno(F_RDLCK, byte_, 1);
        if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &z) != 0) {
            if (fd >= 0) ::close(fd);
            percorso_.clear();
            return false;
        }
        fd_ = fd;
    }
    const QString host = QSysInfo::machineHostName();
    auto s = std::make_shared<Stato>();
    s->segno = percorso + kSegno + perNomeFile(host) + u'.' + QString::number(::getpid()) + u'-' +
               etichettaMacchina();
    s->cartella = QFileInfo(percorso).absolutePath();
    s->testa = "InUso\npostazione=" + host.toUtf8() + "\nutente=" + utente().toUtf8() +
               "\ndal=" + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + '\n' +
               TestoProprietario() + (fd_ >= 0 ? "byte=" + QByteArray::number(byte_) + '\n' : QByteArray());
    bool scritto = false;
    {
        std::lock_guard<std::mutex> l(s->mutex);
        scritto = s->scrivi() == 0;
        // The caller tells a mark not written; the renewal tries again in silence.
        s->detto = !scritto;
    }
    stato_ = s;
    rinnovo_ = std::make_unique<Rinnovo>([s] { s->rinnova(); });
    return scritto;
}

QString SegnoUso::Errore() const {
    if (!stato_) return {};
    std::lock_guard<std::mutex> l(stato_->mutex);
    return stato_->errore == 0 ? QString()
                               : QStringLiteral("impossibile scrivere il segno '%1': %2")
                                     .arg(stato_->segno, DescrizioneErroreSistema(stato_->errore));
}

QString SegnoUso::FileSegno() const {
    if (!stato_) return {};
    std::lock_guard<std::mutex> l(stato_->mutex);
    return stato_->segno;
}

bool SegnoUso::Annota(const QString& lasciato) {
    if (!stato_) return false;
    std::lock_guard<std::mutex> l(stato_->mutex);
    QString p = lasciato;
    while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
    const QString relativo = QDir(stato_->cartella).relativeFilePath(QFileInfo(p).absoluteFilePath());
    // What lies outside the folder no other workstation would look for there.
    if (relativo.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relativo) ||
        relativo.contains(u'\n'))
        return true;
    if (stato_->lasciati.contains(relativo)) return true;
    stato_->lasciati << relativo;
    return stato_->scrivi() == 0;
}

void SegnoUso::Togli() {
    rinnovo_.reset();
    if (stato_) {
        std::lock_guard<std::mutex> l(stato_->mutex);
        stato_->spento = true;
        QFile::remove(stato_->segno);
    }
    stato_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    byte_ = 0;
    percorso_.clear();
}

std::optional<UsoAltrui> UsoAltrove(const QString& percorso, const SegnoUso* proprio) {
    return UsoAltrove(percorso, proprio ? QList<const SegnoUso*>{proprio} : QList<const SegnoUso*>{});
}

std::optional<UsoAltrui> UsoAltrove(const QString& percorso, const QList<const SegnoUso*>& propri) {
    // This process's own marks on the file do not count.
    QList<off_t> esclusi;
    QStringList miei;
    for (const SegnoUso* p : propri)
        if (p && p->stato_ && stessoFile(p->percorso_, percorso)) {
            if (p->fd_ >= 0) esclusi << p->byte_;
            miei << p->FileSegno();
        }
    const bool bloccato = bloccoAltrui(percorso, esclusi);
    std::optional<UsoAltrui> trovato;
    for (const QString& f : segniDi(percorso)) {
        if (std::any_of(miei.cbegin(), miei.cend(), [&f](const QString& m) { return stessoFile(f, m); }))
            continue;
        const QByteArray t = leggi(f);
        bool conByte = false;
        const off_t byte = valore(t, "byte").toLongLong(&conByte);
        // A mark whose lock is seen is alive, whatever its owner lines say; one of an earlier
        // version, which names no byte, while any lock is seen.
        const bool suoBlocco = conByte ? byteBloccato(percorso, byte) : bloccato;
        const Giudizio g = Giudica(f, t);
        if (!suoBlocco && g.vita == Vita::Finita) {
            if (QFile::remove(f)) {
                qWarning().noquote() << "Rimosso il segno di uso" << f
                                     << "di un programma che non è più in corso";
                Dimentica(f);
            }
            continue;
        }
        UsoAltrui u;
        u.postazione = QString::fromUtf8(valore(t, "postazione"));
        if (u.postazione.isEmpty()) u.postazione = QStringLiteral("sconosciuta");
        u.utente = QString::fromUtf8(valore(t, "utente"));
        u.dal = QDateTime::fromString(QString::fromUtf8(valore(t, "dal")), Qt::ISODate).toLocalTime();
        u.ultimoSegno = g.immutatoDal;
        u.segno = f;
        u.certo = suoBlocco || g.vita == Vita::Viva;
        if (!trovato || (u.certo && !trovato->certo)) trovato = u;
    }
    if (!trovato && bloccato) trovato.emplace();
    if (trovato && bloccato) trovato->certo = true;
    return trovato;
}

bool InUsoAltrove(const QString& percorso) {
    return UsoAltrove(percorso).has_value();
}

// ---- Work ----

namespace {

struct RegistroLavori {
    QMutex mutex;
    QHash<QString, std::weak_ptr<SegnoUso>> segni;
};

RegistroLavori& lavori() {
    static RegistroLavori r;
    return r;
}

}  // namespace

Lavoro::Lavoro(const QString& fileSegnato)
    : chiave_(QDir::cleanPath(QFileInfo(fileSegnato).absoluteFilePath())) {
    RegistroLavori& r = lavori();
    QMutexLocker l(&r.mutex);
    segno_ = r.segni.value(chiave_).lock();
    if (segno_) return;
    segno_ = std::make_shared<SegnoUso>();
    // The lock too where the file is there (the studio archive, a package written before).
    const bool esiste = QFileInfo(fileSegnato).isFile();
    if (!segno_->Metti(fileSegnato, esiste) && esiste && segno_->Percorso().isEmpty())
        segno_->Metti(fileSegnato, false);
    r.segni.insert(chiave_, segno_);
}

Lavoro::~Lavoro() {
    RegistroLavori& r = lavori();
    QMutexLocker l(&r.mutex);
    if (segno_.use_count() == 1) r.segni.remove(chiave_);
    segno_.reset();
}

bool Lavoro::Messo() const {
    return segno_ && !segno_->Percorso().isEmpty() && segno_->Errore().isEmpty();
}

QString Lavoro::Errore() const {
    if (!segno_) return {};
    if (segno_->Percorso().isEmpty())
        return QStringLiteral("impossibile segnare il lavoro su '%1'").arg(chiave_);
    return segno_->Errore();
}

bool Lavoro::Annota(const QString& lasciato) {
    return segno_ && segno_->Annota(lasciato);
}

// ---- Leftovers ----

Lasciati::Lasciati(const QString& fileSegnato) : cartella_(QFileInfo(fileSegnato).absolutePath()) {
    for (const QString& f : segniDi(fileSegnato)) {
        const QByteArray t = leggi(f, 1024 * 1024);
        Segno s;
        s.file = f;
        bool conByte = false;
        const off_t byte = valore(t, "byte").toLongLong(&conByte);
        s.vivo = (conByte && byteBloccato(fileSegnato, byte)) || Giudica(f, t).vita == Vita::Viva;
        for (const QByteArray& riga : t.split('\n'))
            if (riga.startsWith("lasciato=")) s.lasciati << QString::fromUtf8(riga.mid(9));
        segni_ << s;
    }
}

bool Lasciati::InCorso(const QString& percorso) const {
    const QString rel = QDir(cartella_).relativeFilePath(QFileInfo(percorso).absoluteFilePath());
    for (const Segno& s : segni_)
        if (s.vivo)
            for (const QString& l : s.lasciati)
                if (rel == l || rel.startsWith(l + u'.') || rel.startsWith(l + u'-')) return true;
    return false;
}

bool Lasciati::DaRimuovere(const QString& percorso) {
    const QString rel = QDir(cartella_).relativeFilePath(QFileInfo(percorso).absoluteFilePath());
    bool nominato = false;
    for (const Segno& s : std::as_const(segni_))
        for (const QString& l : s.lasciati)
            if (rel == l || rel.startsWith(l + u'.') || rel.startsWith(l + u'-')) {
                if (s.vivo) return false;
                nominato = true;
            }
    if (nominato) return true;
    return Osserva(percorso, firmaDi(percorso)).ferma;
}

void Lasciati::TogliSegniFiniti() {
    for (const Segno& s : std::as_const(segni_))
        if (!s.vivo && QFile::remove(s.file)) {
            qWarning().noquote() << "Rimosso il segno del lavoro" << s.file
                                 << "di un programma che non è più in corso";
            Dimentica(s.file);
        }
}

}  // namespace os
