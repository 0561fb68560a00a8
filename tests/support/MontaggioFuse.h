#pragma once
// A folder mounted through FUSE (bindfs), as the share of a file server that lacks what a local
// disk has: its byte-range locks stay on its own side, and it has no no-replace rename (renameat2
// with RENAME_NOREPLACE fails with EINVAL). Mounted over the folder itself (what the test does
// there then goes through the mount) or on a folder of its own (a second way to the same files).
// Montata() is false, Perche() saying why, where bindfs or /dev/fuse is missing or FUSE cannot
// mount here; the test then skips, saying so.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

class MontaggioFuse {
  public:
    explicit MontaggioFuse(const QString& cartella, const QString& punto = {})
        : punto_(QDir::cleanPath(punto.isEmpty() ? cartella : punto)) {
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty() || !QFile::exists(QStringLiteral("/dev/fuse"))) {
            perche_ = QStringLiteral("bindfs or /dev/fuse missing: no mount of the folder through FUSE");
            return;
        }
        QDir().mkpath(punto_);
        QProcess monta;
        monta.start(bindfs, {QDir::cleanPath(cartella), punto_});
        if (!monta.waitForFinished(30000) || monta.exitCode() != 0) {
            perche_ = QStringLiteral("bindfs cannot mount here: ") +
                      QString::fromUtf8(monta.readAllStandardError());
            return;
        }
        montata_ = true;
    }
    ~MontaggioFuse() {
        // Lazily: a connection of the test still open on it does not keep it.
        if (montata_)
            QProcess::execute(QStringLiteral("fusermount"),
                              {QStringLiteral("-u"), QStringLiteral("-z"), punto_});
    }
    MontaggioFuse(const MontaggioFuse&) = delete;
    MontaggioFuse& operator=(const MontaggioFuse&) = delete;

    bool Montata() const { return montata_; }
    const QString& Perche() const { return perche_; }
    // The mounted folder, without its final "/".
    const QString& Punto() const { return punto_; }

  private:
    QString punto_;
    QString perche_;
    bool montata_ = false;
};
