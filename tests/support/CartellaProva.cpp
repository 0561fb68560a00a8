/*
 * Builds one subfolder per environment variable inside a temporary folder and points the variable
 * at it, then puts the saved values back on destruction. The environment belongs to the whole
 * process, so objects with overlapping lives must end in reverse order.
 */
#include "CartellaProva.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const char* const kVariabili[5] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
                                   "HOME"};
}

CartellaProva::CartellaProva() {
    for (int i = 0; i < 5; ++i) {
        vecchi_[i] = qgetenv(kVariabili[i]);
        const QString sub = QString::fromLatin1(kVariabili[i]).toLower();
        const QString path = dir_.path() + "/" + sub;
        QDir().mkpath(path);
        // Index 3 is XDG_RUNTIME_DIR, which the XDG rules want accessible to its owner alone (mode
        // 0700).
        if (i == 3)
            QFile::setPermissions(path,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(kVariabili[i], path.toUtf8());
    }
}

CartellaProva::~CartellaProva() {
    for (int i = 0; i < 5; ++i) {
        // A null value means the variable was unset, unlike one set to empty, so it is removed
        // again.
        if (vecchi_[i].isNull())
            qunsetenv(kVariabili[i]);
        else
            qputenv(kVariabili[i], vecchi_[i]);
    }
}

QString CartellaProva::percorso() const {
    return dir_.path() + "/";
}

QString CartellaProva::file(const QString& relativo) const {
    return percorso() + relativo;
}

QString CartellaProva::scrivi(const QString& relativo, const QByteArray& contenuto) const {
    const QString path = file(relativo);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(contenuto);
    return path;
}
