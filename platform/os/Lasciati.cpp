// The mark of a piece of work on a folder, which names what the work makes there before it makes
// it, and the look at what the work of others left.
#include "platform/os/Proprietario.h"
#include "platform/os/ProprietarioInterno.h"

#include <sys/stat.h>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <mutex>

namespace os {

namespace {

struct RegistroLavori {
    std::mutex mutex;
    QHash<QString, std::weak_ptr<SegnoUso>> segni;
};

RegistroLavori& lavori() {
    static RegistroLavori r;
    return r;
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

// A leftover's path as its mark names it, or a side file of it (the engine's "-journal", the
// zip library's ".xxxxxx").
bool nomina(const QString& lasciato, const QString& relativo) {
    return relativo == lasciato || relativo.startsWith(lasciato + u'.') ||
           relativo.startsWith(lasciato + u'-');
}

}  // namespace

// ---- Work ----

Lavoro::Lavoro(const QString& fileSegnato)
    : chiave_(QDir::cleanPath(QFileInfo(fileSegnato).absoluteFilePath())) {
    RegistroLavori& r = lavori();
    std::lock_guard l(r.mutex);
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
    std::lock_guard l(r.mutex);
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
    for (const QString& f : proprietario::SegniDi(fileSegnato)) {
        const QByteArray t = proprietario::Leggi(f, 1024 * 1024);
        Segno s;
        s.file = f;
        bool conByte = false;
        const off_t byte = proprietario::Valore(t, "byte").toLongLong(&conByte);
        s.vivo =
            (conByte && proprietario::ByteBloccato(fileSegnato, byte)) || Giudica(f, t).vita == Vita::Viva;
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
                if (nomina(l, rel)) return true;
    return false;
}

bool Lasciati::DiLavoroFinito(const QString& percorso) const {
    const QString rel = QDir(cartella_).relativeFilePath(QFileInfo(percorso).absoluteFilePath());
    bool nominato = false;
    for (const Segno& s : segni_)
        for (const QString& l : s.lasciati)
            if (l == rel) {
                if (s.vivo) return false;
                nominato = true;
            }
    return nominato;
}

bool Lasciati::DaRimuovere(const QString& percorso) {
    const QString rel = QDir(cartella_).relativeFilePath(QFileInfo(percorso).absoluteFilePath());
    bool nominato = false;
    for (const Segno& s : std::as_const(segni_))
        for (const QString& l : s.lasciati)
            if (nomina(l, rel)) {
                if (s.vivo) return false;
                nominato = true;
            }
    if (nominato) return true;
    // Named by no mark: nothing renews it, so the age rule decides.
    return Osserva(percorso, firmaDi(percorso), EtaSecondi()).ferma;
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
