/*
 * Works out the folders the program reads and writes from the XDG variables and the home folder,
 * and creates the ones meant for writing, except the suggested data folder. The program folder is
 * filled from the shared one, file by file, when this process first asks for it. The temporary
 * folder must be private to the user: the usual one is tried first, and a fresh one replaces it if
 * it cannot be had. One mutex guards the remembered paths, and it is not recursive, so functions
 * that take it must be called with it released.
 */
#include "platform/os/Cartelle.h"

#include "platform/os/CopiaFile.h"
#include "platform/os/ErroreSistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <mutex>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace os {

namespace {

std::mutex gMutex;
QString gCondivisa;  // guarded by gMutex
// Also guarded by gMutex. It holds a path, not a flag, so a changed XDG_DATA_HOME leads to a new
// fill.
QString gPreparata;  // the program folder already filled by this process

QString conBarra(const QString& p) {
    return p.endsWith(u'/') ? p : p + u'/';
}

// An XDG base folder: the variable when it holds an absolute path, else the default below home.
QString cartellaXdg(const char* variabile, const QString& predefinita) {
    const QString v = qEnvironmentVariable(variabile);
    if (!v.isEmpty() && QDir::isAbsolutePath(v)) return conBarra(QDir::cleanPath(v));
    return conBarra(QDir::homePath() + u'/' + predefinita);
}

// Creates a private folder (0700) or accepts an existing one only when it is a real folder of
// this user; empty message on success.
QString cartellaPrivata(const QString& percorso) {
    const QByteArray nativo = QFile::encodeName(percorso);
    // An existing name is no error yet: the checks below decide whether it can be used.
    if (::mkdir(nativo.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("Impossibile creare la cartella temporanea \"%1\": %2")
            .arg(percorso, DescrizioneErroreSistema(errno));
    struct stat st {};
    // lstat does not follow links, so a link to a folder fails the S_ISDIR test below instead of
    // passing as its target.
    if (::lstat(nativo.constData(), &st) != 0)
        return QStringLiteral("Impossibile leggere la cartella temporanea \"%1\"").arg(percorso);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return QStringLiteral("La cartella temporanea \"%1\" non appartiene all'utente: non viene usata")
            .arg(percorso);
    // The mask covers the special bits too. An existing folder at 0755 is brought to 0700, and
    // only after the owner check.
    if ((st.st_mode & 07777) != 0700 && ::chmod(nativo.constData(), 0700) != 0)
        return QStringLiteral("Impossibile proteggere la cartella temporanea \"%1\"").arg(percorso);
    return {};
}

// Only judges, never repairs: a folder at 0700 passes, one at 0750 does not, since 0750 & 077
// leaves 050.
bool runtimeUsabile(const QString& cartella) {
    if (cartella.isEmpty() || !QDir::isAbsolutePath(cartella)) return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(cartella).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

QString NormalizzaPercorso(const QString& percorso) {
    QString p = percorso;
    p.replace(u'\\', u'/');
    return p;
}

QString CartellaCondivisa() {
    {
        std::lock_guard l(gMutex);
        if (!gCondivisa.isEmpty()) return gCondivisa;
    }
    // applicationDirPath needs the application object; before it exists the current folder stands
    // in. With the program in /opt/x/bin, cleanPath turns the joined path into
    // /opt/x/share/corvane.
    const QString exe =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return conBarra(QDir::cleanPath(exe + QStringLiteral("/../share/corvane")));
}

void ImpostaCartellaCondivisa(const QString& cartella) {
    std::lock_guard l(gMutex);
    // Empty has to stay empty, as it marks the default; conBarra would turn it into "/".
    gCondivisa = cartella.isEmpty() ? QString() : conBarra(QDir::cleanPath(cartella));
    // Makes the next CartellaProgramma fill again, now from the new folder.
    gPreparata.clear();
}

bool PreparaCartellaProgramma(QString* errore) {
    const QString destinazione =
        cartellaXdg("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("Veltrano/Corvane/");
    if (!QDir().mkpath(destinazione)) {
        if (errore)
            *errore = QStringLiteral("Impossibile creare la cartella del programma \"%1\"").arg(destinazione);
        return false;
    }
    const QString origine = CartellaCondivisa();
    if (!QFileInfo(origine).isDir()) return true;  // nothing shipped (a bare build)
    bool ok = true;
    QDirIterator it(origine, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The path relative to the source keeps the tree: "a/b.txt" lands in "a/" under the
        // program folder, which is created first if missing.
        const QString relativo = QDir(origine).relativeFilePath(file);
        const QString bersaglio = destinazione + relativo;
        // exists() follows links and answers false for a broken one, so the link test is needed to
        // leave such a link in place.
        if (QFileInfo::exists(bersaglio) || QFileInfo(bersaglio).isSymLink()) continue;
        QDir().mkpath(QFileInfo(bersaglio).absolutePath());
        // Copied under a temporary name and then renamed, so a half-copied file never looks
        // shipped; the copy takes the file mode of its folder's rule.
        if (!CopiaFile(file, bersaglio)) {
            // Only the first failure is described; the loop still copies the remaining files, and
            // the result stays false.
            if (errore && ok)
                *errore =
                    QStringLiteral("Impossibile copiare \"%1\" nella cartella del programma").arg(relativo);
            ok = false;
            continue;
        }
    }
    return ok;
}

QString CartellaProgramma() {
    const QString cartella =
        cartellaXdg("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("Veltrano/Corvane/");
    bool preparare = false;
    {
        std::lock_guard l(gMutex);
        // Compared and marked under one lock, so two threads arriving together do not both start
        // the fill. The lock ends before the fill, because CartellaCondivisa takes the same mutex.
        preparare = gPreparata != cartella;
        gPreparata = cartella;
    }
    if (preparare) PreparaCartellaProgramma();
    // Runs at each call, so a folder deleted during the run is made again, though without a new
    // fill.
    QDir().mkpath(cartella);
    return cartella;
}

QString CartellaDatiSuggerita() {
    return CartellaHome() + QStringLiteral("ARCHIVI.QD/Corvane/");
}

QString CartellaTemporaneaAbituale(QString* errore) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString cartella;
    // The runtime folder belongs to one user, so a plain name is enough there. The general
    // temporary folder may be shared, hence the user id in the name: /tmp/corvane-1000 for user
    // 1000.
    if (runtimeUsabile(runtime))
        cartella = QDir::cleanPath(runtime) + QStringLiteral("/corvane");
    else
        cartella = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/corvane-%1").arg(::geteuid());
    const QString messaggio = cartellaPrivata(cartella);
    if (!messaggio.isEmpty()) {
        if (errore) *errore = messaggio;
        return {};
    }
    return cartella + u'/';
}

QString CartellaTemporanea(QString* errore) {
    QString perche;
    const QString abituale = CartellaTemporaneaAbituale(&perche);
    if (!abituale.isEmpty()) return abituale;
    // The usual folder is another user's, a link or no folder: this run makes a fresh private
    // one under a name nobody can foresee, says so in the log, and keeps it for the run.
    static QString fresca;
    std::lock_guard l(gMutex);
    // The kept folder is checked again at each use, and made again if it was deleted. cleanPath
    // removes the final "/", with which lstat would follow a link instead of seeing it.
    if (!fresca.isEmpty() && cartellaPrivata(QDir::cleanPath(fresca)).isEmpty()) return fresca;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString sopra =
        runtimeUsabile(runtime) ? QDir::cleanPath(runtime) : QDir::cleanPath(QDir::tempPath());
    // mkdtemp writes the chosen name over the X's in this buffer, so it must be writable, and
    // afterwards it holds the real path.
    QByteArray modello = QFile::encodeName(sopra + QStringLiteral("/corvane-%1-XXXXXX").arg(::geteuid()));
    if (!::mkdtemp(modello.data())) {
        if (errore)
            *errore = perche + QStringLiteral("; impossibile creare una cartella temporanea nuova: %1")
                                   .arg(DescrizioneErroreSistema(errno));
        return {};
    }
    fresca = QFile::decodeName(modello) + u'/';
    qWarning().noquote()
        << perche + QStringLiteral(": questa esecuzione usa la cartella temporanea nuova \"%1\"").arg(fresca);
    return fresca;
}

QString CartellaWindows() {
    const QString cartella =
        cartellaXdg("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("Veltrano/");
    QDir().mkpath(cartella);
    return cartella;
}

QString CartellaSistema() {
    return {};
}

QString CartellaFileComuni() {
    return {};
}

// conBarra adds the separator only where it is missing, so a home of "/" stays "/".
QString CartellaHome() {
    return conBarra(QDir::homePath());
}

}  // namespace os
