/*
 * Finds the desktop entry that opens a MIME type and the executable such an entry runs, reading
 * the desktop's text files afresh at each call and keeping nothing between calls. The search for
 * an entry has three stages: the explicit defaults, the MIME caches, then the entries themselves;
 * the first entry file that exists ends it. The stages share one parser and one ordered list of
 * applications folders, so the user's own folder wins over the system's. The path found can then
 * be handed to the second function, which reads the Exec line.
 */
#include "platform/os/Associazioni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>

namespace os {

namespace {

using Sezioni = QHash<QString, QHash<QString, QString>>;

// The key files of the desktop: "[Section]" lines and "key=value" lines; comments and
// anything else are skipped.
Sezioni leggiFileChiavi(const QString& percorso) {
    // A file that cannot be opened gives an empty map, and value() on a missing section or key
    // gives empty text, so callers chain lookups without checks.
    Sezioni sezioni;
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) return sezioni;
    QString sezione;
    for (const QByteArray& grezza : f.readAll().split('\n')) {
        const QString riga = QString::fromUtf8(grezza).trimmed();
        if (riga.isEmpty() || riga.startsWith(u'#')) continue;
        if (riga.startsWith(u'[') && riga.endsWith(u']')) {
            sezione = riga.mid(1, riga.size() - 2);
            continue;
        }
        const qsizetype uguale = riga.indexOf(u'=');
        // Drops lines without "=" (-1) or with an empty key (0). Only the first "=" splits, so
        // "Exec=env A=1 prog" keeps the value "env A=1 prog"; a key repeated in its section keeps
        // the last value.
        if (uguale > 0 && !sezione.isEmpty())
            sezioni[sezione].insert(riga.left(uguale).trimmed(), riga.mid(uguale + 1).trimmed());
    }
    return sezioni;
}

QStringList cartelle(const char* variabile, const QString& predefinite) {
    QStringList elenco;
    const QString valore = qEnvironmentVariable(variabile, predefinite);
    for (const QString& c : valore.split(u':', Qt::SkipEmptyParts)) elenco << QDir::cleanPath(c);
    return elenco;
}

QString casa(const char* variabile, const QString& relativo) {
    const QString valore = qEnvironmentVariable(variabile);
    if (!valore.isEmpty()) return QDir::cleanPath(valore);
    return QDir::cleanPath(QDir::homePath() + u'/' + relativo);
}

// The applications folders, the user's first.
QStringList cartelleApplicazioni() {
    QStringList elenco{casa("XDG_DATA_HOME", QStringLiteral(".local/share")) +
                       QStringLiteral("/applications")};
    for (const QString& c : cartelle("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        elenco << c + QStringLiteral("/applications");
    return elenco;
}

// The installed desktop file of an entry name ("libreoffice-calc.desktop"); empty when none.
QString entrataInstallata(const QString& nome, const QStringList& applicazioni) {
    // Refusing "/" keeps the joined path a direct child of the folder being searched.
    if (nome.isEmpty() || nome.contains(u'/') || !nome.endsWith(QLatin1String(".desktop"))) return {};
    for (const QString& c : applicazioni) {
        const QString percorso = c + u'/' + nome;
        if (QFileInfo(percorso).isFile()) return percorso;
    }
    return {};
}

// Each name is tried in all the folders before the next name: with "a.desktop;b.desktop;" and only
// b installed, b's path comes back.
QString primaInstallata(const QString& voci, const QStringList& applicazioni) {
    for (const QString& nome : voci.split(u';', Qt::SkipEmptyParts)) {
        const QString percorso = entrataInstallata(nome.trimmed(), applicazioni);
        if (!percorso.isEmpty()) return percorso;
    }
    return {};
}

}  // namespace

QString ApplicazionePredefinita(const QString& tipoMime) {
    if (tipoMime.isEmpty()) return {};
    const QStringList applicazioni = cartelleApplicazioni();
    QStringList elenchi{casa("XDG_CONFIG_HOME", QStringLiteral(".config")) +
                        QStringLiteral("/mimeapps.list")};
    for (const QString& c : cartelle("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        elenchi << c + QStringLiteral("/mimeapps.list");
    for (const QString& c : applicazioni) elenchi << c + QStringLiteral("/mimeapps.list");
    // A list whose entries are all uninstalled does not end the search; the next list is read.
    for (const QString& elenco : elenchi) {
        const QString voci =
            leggiFileChiavi(elenco).value(QStringLiteral("Default Applications")).value(tipoMime);
        const QString percorso = primaInstallata(voci, applicazioni);
        if (!percorso.isEmpty()) return percorso;
    }
    // A cache only supplies names: an entry named by a system folder's cache is still looked for
    // in the user's folder first.
    for (const QString& c : applicazioni) {
        const QString voci = leggiFileChiavi(c + QStringLiteral("/mimeinfo.cache"))
                                 .value(QStringLiteral("MIME Cache"))
                                 .value(tipoMime);
        const QString percorso = primaInstallata(voci, applicazioni);
        if (!percorso.isEmpty()) return percorso;
    }
    // The costliest stage, since it may parse every entry. Sorting by name keeps the choice the
    // same from run to run when several entries list the type.
    for (const QString& c : applicazioni) {
        for (const QString& nome :
             QDir(c).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            const QString tipi = leggiFileChiavi(c + u'/' + nome)
                                     .value(QStringLiteral("Desktop Entry"))
                                     .value(QStringLiteral("MimeType"));
            if (tipi.split(u';', Qt::SkipEmptyParts).contains(tipoMime)) return c + u'/' + nome;
        }
    }
    return {};
}

QString ProgrammaApplicazione(const QString& fileDesktop) {
    const QString exec = leggiFileChiavi(fileDesktop)
                             .value(QStringLiteral("Desktop Entry"))
                             .value(QStringLiteral("Exec"))
                             .trimmed();
    if (exec.isEmpty()) return {};
    QString programma;
    // For "/opt/a b/prog" in quotes followed by %U, the closing quote ends the path, blank
    // included; without a closing quote there is no program. Unquoted, the first blank ends it:
    // "soffice --calc %U" gives "soffice".
    if (exec.startsWith(u'"')) {
        const qsizetype fine = exec.indexOf(u'"', 1);
        programma = fine > 0 ? exec.mid(1, fine - 1) : QString();
    } else {
        programma = exec.section(u' ', 0, 0);
    }
    if (programma.isEmpty()) return {};
    if (!programma.contains(u'/')) return QStandardPaths::findExecutable(programma);
    const QFileInfo fi(programma);
    return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
}

}  // namespace os
