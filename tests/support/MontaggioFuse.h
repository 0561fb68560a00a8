#pragma once
// A folder mounted through FUSE (bindfs), as the share of a file server that lacks what a local
// disk has: its byte-range locks stay on its own side, and it has no no-replace rename (renameat2
// with RENAME_NOREPLACE fails with EINVAL). Mounted over the folder itself (what the test does
// there then goes through the mount) or on a folder of its own (a second way to the same files).
// Ferma() stops its server, as a share that hangs: every access through it waits until
// Riprendi(). Montata() is false, Perche() saying why, where bindfs or /dev/fuse is missing or FUSE
// cannot mount here; the test then skips, saying so. The server dies with the test, even stopped,
// and its mount goes with it, so a test killed halfway leaves no hung share behind for the next.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <signal.h>
#include <sys/prctl.h>

class MontaggioFuse {
  public:
    // opzioni go to bindfs as they are (for FUSE's own "-o subtype=sshfs": a mount that the
    // table calls a network share).
    explicit MontaggioFuse(const QString& cartella, const QString& punto = {},
                           const QStringList& opzioni = {})
        : punto_(QDir::cleanPath(punto.isEmpty() ? cartella : punto)) {
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty() || !QFile::exists(QStringLiteral("/dev/fuse"))) {
            perche_ = QStringLiteral("bindfs or /dev/fuse missing: no mount of the folder through FUSE");
            return;
        }
        QDir().mkpath(punto_);
        // In the foreground, as a child of the test, which can stop it.
        server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        server_.start(
            bindfs, QStringList{QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("auto_unmount")} +
                        opzioni + QStringList{QDir::cleanPath(cartella), punto_});
        if (!server_.waitForStarted(10000) ||
            !QTest::qWaitFor([this] { return montata() || server_.state() == QProcess::NotRunning; },
                             10000) ||
            !montata()) {
            perche_ = QStringLiteral("bindfs cannot mount here: ") +
                      QString::fromUtf8(server_.readAllStandardError());
            server_.kill();
            server_.waitForFinished(5000);
            return;
        }
        montata_ = true;
    }
    ~MontaggioFuse() {
        if (!montata_) return;
        Riprendi();
        // Lazily: a connection of the test still open on it does not keep it.
        QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), punto_});
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
    MontaggioFuse(const MontaggioFuse&) = delete;
    MontaggioFuse& operator=(const MontaggioFuse&) = delete;

    bool Montata() const { return montata_; }
    const QString& Perche() const { return perche_; }
    // The mounted folder, without its final "/".
    const QString& Punto() const { return punto_; }
    // The share hangs, and answers again.
    void Ferma() { ::kill(pid_t(server_.processId()), SIGSTOP); }
    void Riprendi() { ::kill(pid_t(server_.processId()), SIGCONT); }

  private:
    bool montata() const {
        QFile f(QStringLiteral("/proc/self/mountinfo"));
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(" " + QFile::encodeName(punto_) + " ");
    }
    QString punto_;
    QString perche_;
    QProcess server_;
    bool montata_ = false;
};
