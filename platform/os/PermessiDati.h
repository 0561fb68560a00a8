#pragma once
// Who may read what the program creates in its data folders. Folders and archives are for
// their owner only (0700 and 0600), unless the folder they are made in is shared by a group:
// group-writable with the set-group-ID bit, the usual way a folder is prepared for a
// working group on Linux; there folders get 02770 and files 0660, so that colleagues of the
// group work on the same data. The rule looks at the nearest folder that exists.
//
// Header-only, so that the archive engine applies the same rule to the files it creates
// without depending on the rest of this folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace os {

struct PermessiDati {
    mode_t cartella = 0700;
    mode_t file = 0600;
};

// The modes of what is created inside the folder (which need not exist yet: the nearest
// folder above it that exists decides).
inline PermessiDati PermessiPer(const QString& cartella) {
    QString c = QDir::cleanPath(QFileInfo(cartella).absoluteFilePath());
    struct stat st {};
    while (::stat(QFile::encodeName(c).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        const QString sopra = QFileInfo(c).absolutePath();
        if (sopra == c) return {};
        c = sopra;
    }
    if ((st.st_mode & S_ISGID) && (st.st_mode & S_IRWXG) == S_IRWXG) return {02770, 0660};
    return {};
}

// Creates the folder and every missing folder above it with the modes of the rule; true when
// the folder exists afterwards. Folders that exist are left as they are.
inline bool CreaCartellaDati(const QString& percorso) {
    if (percorso.isEmpty()) return false;
    const QString pulito = QDir::cleanPath(QFileInfo(percorso).absoluteFilePath());
    if (QFileInfo(pulito).isDir()) return true;
    const QString sopra = QFileInfo(pulito).absolutePath();
    if (sopra != pulito && !CreaCartellaDati(sopra)) return false;
    const PermessiDati p = PermessiPer(sopra);
    const QByteArray nome = QFile::encodeName(pulito);
    if (::mkdir(nome.constData(), p.cartella) == 0)
        ::chmod(nome.constData(), p.cartella);  // past the umask
    else if (errno != EEXIST)
        return false;
    return QFileInfo(pulito).isDir();
}

// Creates a new file exclusively (never over an existing one, never through a link) with the
// file mode of its folder; the open descriptor, or -1 with errno set.
inline int CreaFileDati(const QString& percorso) {
    const QByteArray nome = QFile::encodeName(percorso);
    const PermessiDati p = PermessiPer(QFileInfo(percorso).absolutePath());
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, p.file);
    if (fd >= 0) ::fchmod(fd, p.file);
    return fd;
}

// Creates the file of the QFile anew, exclusively (never over an existing file, never through a
// link) with the file mode of its folder, and opens the QFile on it for writing in pieces,
// keeping its name. False with errno set when it cannot.
inline bool ApriFileDati(QFile& f) {
    const int fd = CreaFileDati(f.fileName());
    if (fd < 0) return false;
    struct stat creato {
    }, aperto{};
    const bool ok = ::fstat(fd, &creato) == 0 && f.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) &&
                    ::fstat(f.handle(), &aperto) == 0 && aperto.st_ino == creato.st_ino &&
                    aperto.st_dev == creato.st_dev;
    ::close(fd);
    if (!ok) {
        // The file opened by name is not the one made (replaced meanwhile): nothing is written.
        if (f.isOpen()) f.close();
        errno = EEXIST;
    }
    return ok;
}

// A name beside the file that no other file has, for writing it before it takes its place.
inline QString NomeProvvisorio(const QString& percorso) {
    return percorso +
           QStringLiteral(".%1.part~").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Writes the whole content as the file, the way every file the program writes whole is
// written: under a temporary name beside it, created exclusively with the file mode of its
// folder, forced to disk and renamed over the old file, so that a failure (a full disk, a
// folder that cannot be written) leaves the old file as it was and no half-written one. 0 when
// written, else the errno of the failure (os::DescrizioneErroreSistema says it in Italian).
// The new file takes the rule's mode even when the old one had another.
inline int ScriviFileDati(const QString& percorso, const QByteArray& dati) {
    const QString nomeProvvisorio = NomeProvvisorio(percorso);
    const QByteArray provvisorio = QFile::encodeName(nomeProvvisorio);
    const int fd = CreaFileDati(nomeProvvisorio);
    if (fd < 0) return errno;
    const auto annulla = [&](int numero) {
        ::close(fd);
        ::unlink(provvisorio.constData());
        return numero;
    };
    for (qsizetype fatto = 0; fatto < dati.size();) {
        const ssize_t n = ::write(fd, dati.constData() + fatto, size_t(dati.size() - fatto));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return annulla(n < 0 ? errno : EIO);
        fatto += n;
    }
    if (::fsync(fd) != 0) return annulla(errno);
    if (::close(fd) != 0) {
        const int numero = errno;
        ::unlink(provvisorio.constData());
        return numero;
    }
    if (::rename(provvisorio.constData(), QFile::encodeName(percorso).constData()) != 0) {
        const int numero = errno;
        ::unlink(provvisorio.constData());
        return numero;
    }
    return 0;
}

// Gives an existing file of the program the file mode of its folder.
inline void ProteggiFileDati(const QString& percorso) {
    ::chmod(QFile::encodeName(percorso).constData(), PermessiPer(QFileInfo(percorso).absolutePath()).file);
}

}  // namespace os
