#include "company/DiarioOperazione.h"

#include "company/mFileAzienda.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/Errore.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>

namespace {

// The owner's lines are those of os::TestoProprietario.
bool rigaProprietario(const QString& riga) {
    for (const char* nome : {"processo=", "avvio=", "host=", "boot="})
        if (riga.startsWith(QLatin1String(nome))) return true;
    return false;
}

void scriviTutto(int fd, const QByteArray& dati, const QString& percorso) {
    for (qsizetype fatto = 0; fatto < dati.size();) {
        const ssize_t n = ::write(fd, dati.constData() + fatto, size_t(dati.size() - fatto));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) mFileAzienda::ErroreSistema(n < 0 ? errno : EIO, percorso);
        fatto += n;
    }
    if (::fsync(fd) != 0) mFileAzienda::ErroreSistema(errno, percorso);
}

}  // namespace

DiarioOperazione::DiarioOperazione(const QString& percorso, const QStringList& righe) : percorso_(percorso) {
    fd_ = os::CreaFileDati(percorso);
    if (fd_ < 0) mFileAzienda::ErroreSistema(errno, percorso);
    try {
        scriviTutto(fd_, (righe.join(u'\n') + u'\n').toUtf8() + os::TestoProprietario(), percorso);
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        QFile::remove(percorso);
        throw;
    }
    // The journal's name is on the disk too before the first step.
    os::Sincronizza(QFileInfo(percorso).absolutePath());
}

DiarioOperazione::~DiarioOperazione() {
    if (fd_ >= 0) ::close(fd_);
}

void DiarioOperazione::Annota(const QString& riga) {
    scriviTutto(fd_, (riga + u'\n').toUtf8(), percorso_);
}

std::optional<DiarioOperazione::Letto> DiarioOperazione::Leggi(const QString& percorso,
                                                               const QDateTime& limite) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray testo = f.read(1024 * 1024);
    Letto l;
    for (const QString& riga : QString::fromUtf8(testo).split(u'\n', Qt::SkipEmptyParts)) {
        if (riga.startsWith(QLatin1String("host="))) l.host = riga.mid(5);
        if (!rigaProprietario(riga)) l.righe << riga;
    }
    // This host knows whether its process runs; another host's is judged by the journal's age.
    l.abbandonato = l.host == QSysInfo::machineHostName() ? os::ProprietarioScomparso(testo)
                                                          : QFileInfo(percorso).lastModified() <= limite;
    return l;
}

QString DiarioOperazione::Valore(const QStringList& righe, const QString& nome) {
    for (const QString& r : righe)
        if (r.startsWith(nome + u'=')) return r.mid(nome.size() + 1);
    return {};
}
