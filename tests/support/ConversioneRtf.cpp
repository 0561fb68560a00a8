/*
 * Hands documents to the office suite as numbered files in a temporary folder, runs it once for
 * the whole batch and reads the numbered results back in the same order. Both conversions follow
 * this path and are all or nothing: one document that fails makes the whole answer nullopt. The
 * temporary folder, with the suite's profile in it, goes away on return.
 */
#include "ConversioneRtf.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

bool SuiteUfficioDisponibile() {
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

std::optional<QStringList> TestiDaRtf(const QList<QByteArray>& documenti) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) return std::nullopt;
    QTemporaryDir cartella;
    if (!cartella.isValid()) return std::nullopt;
    QStringList argomenti{QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(cartella.filePath(QStringLiteral("profilo"))).toString(),
                          QStringLiteral("--headless"),
                          QStringLiteral("--norestore"),
                          QStringLiteral("--convert-to"),
                          QStringLiteral("txt:Text (encoded):UTF8"),
                          QStringLiteral("--outdir"),
                          cartella.filePath(QStringLiteral("testi"))};
    // The index in the name ties each input to its output: documento0.rtf comes back as
    // testi/documento0.txt. Each file is closed at the end of its turn, so its content is flushed
    // before the suite starts.
    for (int i = 0; i < documenti.size(); ++i) {
        const QString nome = cartella.filePath(QStringLiteral("documento%1.rtf").arg(i));
        QFile f(nome);
        if (!f.open(QIODevice::WriteOnly) || f.write(documenti[i]) != documenti[i].size())
            return std::nullopt;
        argomenti << nome;
    }
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(soffice, argomenti);
    // Waits at most 180000 ms, three minutes for the whole batch. A failed start also ends here.
    // On a timeout processo is destroyed before cartella, so the suite is killed before its folder
    // is removed.
    if (!processo.waitForFinished(180000) || processo.exitCode() != 0) return std::nullopt;
    QStringList testi;
    for (int i = 0; i < documenti.size(); ++i) {
        QFile f(cartella.filePath(QStringLiteral("testi/documento%1.txt").arg(i)));
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        QString testo = QString::fromUtf8(f.readAll());
        // A leading byte order mark is dropped, so that the text compares equal to one written
        // without it.
        if (testo.startsWith(QChar(0xFEFF))) testo.remove(0, 1);
        testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        testi << testo;
    }
    return testi;
}

std::optional<QList<QByteArray>> ConvertiDocumenti(const QList<QByteArray>& documenti, const QString& filtro,
                                                   const QString& estensione, const QString& filtroIngresso) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) return std::nullopt;
    QTemporaryDir cartella;
    if (!cartella.isValid()) return std::nullopt;
    QStringList argomenti{QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(cartella.filePath(QStringLiteral("profilo"))).toString(),
                          QStringLiteral("--headless"),
                          QStringLiteral("--norestore"),
                          QStringLiteral("--convert-to"),
                          filtro,
                          QStringLiteral("--outdir"),
                          cartella.filePath(QStringLiteral("uscita"))};
    // Position 2 falls right after --headless, ahead of --convert-to and the file names. Without
    // an input filter the suite works out the format by itself.
    if (!filtroIngresso.isEmpty()) argomenti.insert(2, QStringLiteral("--infilter=") + filtroIngresso);
    for (int i = 0; i < documenti.size(); ++i) {
        const QString nome = cartella.filePath(QStringLiteral("documento%1.%2").arg(i).arg(estensione));
        QFile f(nome);
        if (!f.open(QIODevice::WriteOnly) || f.write(documenti[i]) != documenti[i].size())
            return std::nullopt;
        argomenti << nome;
    }
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(soffice, argomenti);
    if (!processo.waitForFinished(180000) || processo.exitCode() != 0) return std::nullopt;
    // The part before the first colon is the extension of the outputs: "txt:Text (encoded):UTF8"
    // gives "txt", and a plain "html" stays whole.
    const QString suffisso = filtro.section(u':', 0, 0);
    QList<QByteArray> r;
    for (int i = 0; i < documenti.size(); ++i) {
        QFile f(cartella.filePath(QStringLiteral("uscita/documento%1.%2").arg(i).arg(suffisso)));
        // Exit code 0 alone does not prove that every document was converted; an output that is
        // not there is caught here.
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        r << f.readAll();
    }
    return r;
}
