// The marks of a file at work: a lock on a byte range of its own and a mark file beside it,
// renewed; and the look at the marks of others.
#include "platform/os/CopiaFile.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Proprietario.h"
#include "platform/os/ProprietarioInterno.h"
#include "platform/vb/Formato.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <algorithm>
#include <mutex>

namespace os {

namespace {

using proprietario::Valore;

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

// The lock of another open file on the marks' range, the bytes esclusi left out.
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

QString quando(const QDateTime& t) {
    return vb::Format(t, QStringLiteral("dd/mm/yyyy hh:nn"));
}

// The name of a new mark's file: the host, the process, a piece of the machine's digest and eight
// characters of its own, so that no mark ever has the file of another, not even of this process's
// earlier mark on the same file, whose late renewal removes its own file.
QString nomeSegno(const QString& percorso, const QString& host) {
    const QString proprio =
        QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    return percorso + kSegno + perNomeFile(host) + u'.' + QString::number(::getpid()) + u'-' +
           proprietario::EtichettaMacchina() + u'-' + proprio;
}

}  // namespace

namespace proprietario {

QStringList SegniDi(const QString& percorso) {
    const QFileInfo f(percorso);
    const QString prefisso = f.fileName() + kSegno;
    QStringList r;
    for (const QFileInfo& e : QDir(f.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (e.fileName().startsWith(prefisso, Qt::CaseInsensitive) && !e.fileName().endsWith(u'~'))
            r << e.absoluteFilePath();
    return r;
}

bool ByteBloccato(const QString& percorso, off_t byte) {
    if (byte <= 0 || byte >= kCampoSegno) return false;
    const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool b = bloccata(fd, byte, byte + 1);
    ::close(fd);
    return b;
}

}  // namespace proprietario

QString UsoAltrui::Descrizione() const {
    if (postazione.isEmpty()) return {};
    QString r = QStringLiteral("postazione ") + postazione;
    if (!utente.isEmpty()) r += QStringLiteral(", utente ") + utente;
    if (dal.isValid()) {
        r += QStringLiteral(", dal ") + quando(dal);
        // Written by a clock ahead of this one: said as it is, and said so.
        if (dal.toSecsSinceEpoch() / 60 > proprietario::Adesso() / 60)
            r += QStringLiteral(", un'ora che per l'orologio di questa postazione deve ancora venire");
    }
    if (!difetto.isEmpty()) r += QStringLiteral("; ") + difetto;
    return r;
}

// The mark file and what it says, shared with the renewal thread. The fields are held by mutex
// only while read or changed, never while the file is written; scrittura keeps one writing at a
// time, so that the last written is the latest.
struct SegnoUso::Stato {
    std::mutex mutex;
    std::mutex scrittura;
    QString segno;     // set once
    QString cartella;  // the marked file's folder, which the leftovers are relative to
    QByteArray testa;  // every line but the leftovers and the renewal
    QStringList lasciati;
    quint64 rinnovo = 0;
    int errore = 0;
    bool spento = false;

    // Writes the mark as it is now (scrittura held); 0, or the system's cause.
    int scrivi() {
        QByteArray t;
        {
            std::lock_guard<std::mutex> l(mutex);
            if (spento) return 0;
            t = testa;
            for (const QString& r : std::as_const(lasciati)) t += "lasciato=" + r.toUtf8() + '\n';
            t += "rinnovo=" + QByteArray::number(rinnovo) + '\n';
        }
        const int e = ScriviFileDati(segno, t);
        std::lock_guard<std::mutex> l(mutex);
        errore = e;
        return e;
    }
    // On the renewal thread: the counter moves on, so that every reader sees the mark change. A
    // mark taken off meanwhile is removed here, once its last writing is over.
    int rinnova() {
        int e = 0;
        {
            std::lock_guard<std::mutex> s(scrittura);
            {
                std::lock_guard<std::mutex> l(mutex);
                ++rinnovo;
            }
            e = scrivi();
        }
        bool via = false;
        {
            std::lock_guard<std::mutex> l(mutex);
            via = spento;
        }
        if (via) QFile::remove(segno);
        return e;
    }
    int scriviOra() {
        std::lock_guard<std::mutex> s(scrittura);
        return scrivi();
    }
    // The mark off: its file goes now, or after the writing under way.
    void spegni() {
        {
            std::lock_guard<std::mutex> l(mutex);
            spento = true;
        }
        if (!scrittura.try_lock()) return;
        QFile::remove(segno);
        scrittura.unlock();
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
    s->segno = nomeSegno(percorso, host);
    s->cartella = QFileInfo(percorso).absolutePath();
    s->testa = "InUso\npostazione=" + host.toUtf8() + "\nutente=" + utente().toUtf8() +
               "\ndal=" + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + '\n' +
               TestoProprietario() + (fd_ >= 0 ? "byte=" + QByteArray::number(byte_) + '\n' : QByteArray());
    // The caller tells a mark not written; the renewal tries again.
    const bool scritto = s->scriviOra() == 0;
    stato_ = s;
    rinnovo_ = std::make_unique<Rinnovo>(
        s->cartella,
        QStringLiteral("il segno '%1', che dice alle altre postazioni che questa lavora su quei dati")
            .arg(s->segno),
        [s] { return s->rinnova(); }, scritto);
    if (rinnovo_->Avviato()) return scritto;
    // A mark that no one renews would look stopped to the others: none is left.
    const QString segno = s->segno;
    Togli();
    percorso_ = percorso;
    senzaRinnovo_ =
        QStringLiteral("impossibile rinnovare il segno '%1': %2").arg(segno, MessaggioSenzaRinnovo());
    return false;
}

QString SegnoUso::Errore() const {
    if (!senzaRinnovo_.isEmpty()) return senzaRinnovo_;
    if (!stato_) return {};
    std::lock_guard<std::mutex> l(stato_->mutex);
    return stato_->errore == 0 ? QString()
                               : QStringLiteral("impossibile scrivere il segno '%1': %2")
                                     .arg(stato_->segno, DescrizioneErroreSistema(stato_->errore));
}

int SegnoUso::Causa() const {
    if (!stato_) return 0;
    std::lock_guard<std::mutex> l(stato_->mutex);
    return stato_->errore;
}

QString SegnoUso::FileSegno() const {
    return stato_ ? stato_->segno : QString();
}

bool SegnoUso::Annota(const QString& lasciato) {
    if (!stato_) return false;
    QString p = lasciato;
    while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
    const QString relativo = QDir(stato_->cartella).relativeFilePath(QFileInfo(p).absoluteFilePath());
    // What lies outside the folder no other workstation would look for there.
    if (relativo.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relativo) ||
        relativo.contains(u'\n'))
        return true;
    {
        std::lock_guard<std::mutex> l(stato_->mutex);
        if (stato_->lasciati.contains(relativo)) return true;
        stato_->lasciati << relativo;
    }
    return stato_->scriviOra() == 0;
}

void SegnoUso::Togli() {
    rinnovo_.reset();
    if (stato_) stato_->spegni();
    stato_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    byte_ = 0;
    percorso_.clear();
    senzaRinnovo_.clear();
}

namespace {

// A mark file as read: its text, and what is wrong with it (naming the file); nothing in use is
// removed on a guess, so a mark of any shape is judged as another workstation's until its owner
// lines say it is gone.
struct SegnoLetto {
    QByteArray testo;
    QString difetto;
};

SegnoLetto leggiSegno(const QString& f) {
    SegnoLetto l;
    QFile file(f);
    if (!file.open(QIODevice::ReadOnly)) {
        l.difetto = QStringLiteral("il segno '%1' non è leggibile (%2)").arg(f, file.errorString());
        return l;
    }
    l.testo = file.read(64 * 1024);
    if (l.testo.isEmpty())
        l.difetto = QStringLiteral("il segno '%1' è vuoto").arg(f);
    else if (!l.testo.startsWith("InUso\n"))
        l.difetto = QStringLiteral("il segno '%1' non è nella forma che questa versione conosce").arg(f);
    else if (!l.testo.endsWith('\n') || Valore(l.testo, "rinnovo").isEmpty())
        l.difetto = QStringLiteral("il segno '%1' è troncato").arg(f);
    return l;
}

// What one mark file of another says, as this reader judges it; nullopt when it was removed
// (its owner gone on this machine, its lock not seen).
std::optional<UsoAltrui> giudicaSegno(const QString& percorso, const QString& f, bool bloccato) {
    const SegnoLetto letto = leggiSegno(f);
    const QByteArray& t = letto.testo;
    bool conByte = false;
    const off_t byte = Valore(t, "byte").toLongLong(&conByte);
    // A mark whose lock is seen is alive, whatever its owner lines say; one of an earlier
    // version, which names no byte, while any lock is seen.
    const bool suoBlocco = conByte ? proprietario::ByteBloccato(percorso, byte) : bloccato;
    const Giudizio g = Giudica(f, t);
    if (!suoBlocco && g.vita == Vita::Finita) {
        if (QFile::remove(f)) {
            qWarning().noquote() << "Rimosso il segno di uso" << f
                                 << "di un programma che non è più in corso";
            Dimentica(f);
        }
        return std::nullopt;
    }
    UsoAltrui u;
    u.postazione = QString::fromUtf8(Valore(t, "postazione"));
    if (u.postazione.isEmpty()) u.postazione = QStringLiteral("sconosciuta");
    u.utente = QString::fromUtf8(Valore(t, "utente"));
    u.dal = QDateTime::fromString(QString::fromUtf8(Valore(t, "dal")), Qt::ISODate).toLocalTime();
    u.ultimoSegno = g.immutatoDal;
    u.libera = g.libera;
    u.segno = f;
    u.difetto = letto.difetto;
    const bool subito = suoBlocco || !g.libera.isValid();
    u.certo = suoBlocco || g.vita == Vita::Viva;
    u.rinnovato = subito || !MancatoRinnovo(g.fermoMs);
    u.vistoRinnovare = subito || g.rinnovata;
    u.altroAvvio = !suoBlocco && g.altroAvvio;
    u.primaDelRiavvio = !suoBlocco && g.primaDelRiavvio;
    return u;
}

}  // namespace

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
    const Sguardo sguardo;
    std::optional<UsoAltrui> trovato;
    for (const QString& f : proprietario::SegniDi(percorso)) {
        if (std::any_of(miei.cbegin(), miei.cend(), [&f](const QString& m) { return stessoFile(f, m); }))
            continue;
        const std::optional<UsoAltrui> u = giudicaSegno(percorso, f, bloccato);
        // The surest, and of those the one renewed.
        if (u && (!trovato || (u->certo && !trovato->certo) ||
                  (u->certo == trovato->certo && u->rinnovato && !trovato->rinnovato)))
            trovato = u;
    }
    if (!trovato && bloccato) trovato.emplace();
    if (trovato && bloccato) {
        trovato->certo = trovato->rinnovato = trovato->vistoRinnovare = true;
        trovato->altroAvvio = trovato->primaDelRiavvio = false;
    }
    return trovato;
}

bool InUsoAltrove(const QString& percorso) {
    return UsoAltrove(percorso).has_value();
}

}  // namespace os
