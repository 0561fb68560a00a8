#include "ShellSqlcipher.h"

#include <QProcess>

QStringList RigheSqlcipher(const QString& archivio, const QString& chiave, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), QStringLiteral("-noheader"),
                                          QStringLiteral("-separator"), QStringLiteral("|"), archivio});
    if (!p.waitForStarted(10000)) return {QStringLiteral("<sqlcipher non avviato>")};
    QString k = chiave;
    k.replace(u'\'', QStringLiteral("''"));
    // A mark between the key and the statements: whatever the key answers (some versions "ok") is
    // no row of the statements, whose own first row may be "ok" (an integrity check).
    const QString inizio = QStringLiteral("--righe delle istruzioni--");
    p.write((QStringLiteral("PRAGMA key = '") + k + QStringLiteral("';\nSELECT '") + inizio +
             QStringLiteral("';\n") + sql + QStringLiteral(";\n"))
                .toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    QStringList righe = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (const qsizetype dopo = righe.indexOf(inizio); dopo >= 0) righe.remove(0, dopo + 1);
    const QString errori = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (!errori.isEmpty()) righe << QStringLiteral("<errore: ") + errori + u'>';
    return righe;
}
