#include "maintenance/CopiaFile.h"

#include "platform/os/File.h"

#include <QFile>
#include <cstdio>

namespace CopiaFile {

bool CopiaSopra(const QString& origine, const QString& destinazione) {
    const QString temporaneo = destinazione + QStringLiteral(".nuovo");
    QFile::remove(temporaneo);
    if (!QFile::copy(origine, temporaneo)) return false;
    // The copy carries the shipped file's read-only mode: the user's own copy is writable.
    QFile::setPermissions(temporaneo, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temporaneo).constData(), QFile::encodeName(destinazione).constData()) !=
        0) {
        QFile::remove(temporaneo);
        return false;
    }
    return true;
}

QString FileNellaCartella(const QString& cartella, const QString& nome) {
    const QString reale = os::PercorsoReale(cartella + nome);
    return reale.isEmpty() ? cartella + nome : reale;
}

}  // namespace CopiaFile
