#pragma once
// What every fuzzing harness shares: the Qt application object some readers need, a private
// temporary folder for the readers that take a file, and the input as text.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// The process's own temporary folder, removed at exit, inside CORVANE_FUZZ_TMP when set
// (scripts/fuzz.sh points it to memory: the readers' writes are synced to disk each run).
inline QString Cartella() {
    static const QString base = qEnvironmentVariableIsSet("CORVANE_FUZZ_TMP")
                                    ? qEnvironmentVariable("CORVANE_FUZZ_TMP")
                                    : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/corvane-fuzz-XXXXXX"));
    return dir.path();
}

// The input written whole to a file of the temporary folder; its path.
inline QString ScriviFile(const QString& nome, const uint8_t* dati, size_t n) {
    const QString percorso = Cartella() + QLatin1Char('/') + nome;
    QFile f(percorso);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(dati), qint64(n));
    return percorso;
}

inline QString Testo(const uint8_t* dati, size_t n) {
    return QString::fromUtf8(reinterpret_cast<const char*>(dati), qsizetype(n));
}

// A QCoreApplication for readers that ask for one (settings paths, file locks), and the
// readers' warnings kept out of the fuzzer's output (they would slow every run).
inline void AvviaApplicazione(int* argc, char*** argv) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QCoreApplication app(*argc, *argv);
    Q_UNUSED(app);
}

}  // namespace fuzz
