#include "ShellSqlcipher.h"

#include <QProcess>

QStringList RigheSqlcipher(const QString& archivio, const QString& chiave, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), QStringLiteral("-noheader"),
                                          QStringLiteral("-separator"), QStringLiteral("|"), archivio});
    if (!p.waitForStarted(10000)) return {QStringLiteral("<sqlcipher non avviato>")};
    QString k = chiave;
    k.replace(u'\'', QStringLiteral("''"));
    p.write((QStringLiteral("PRAGMA key = '") + k + QStringLiteral("';\n") + sql + QStringLiteral(";\n"))
                .toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    QStringList righe = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The key's own answer ("ok") is no row of the statements.
    if (!righe.isEmpty() && righe.first() == QLatin1String("ok")) righe.removeFirst();
    const QString errori = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (!errori.isEmpty()) righe << QStringLiteral("<errore: ") + errori + u'>';
    return righe;
}
