// One look at a file that 600 other workstations mark (a studio's data folder on a large share):
// each mark judged, and the notes of what this reader has seen written once for the look. Each
// iteration changes every mark (their renewal), so that every note changes. (The notes were
// written whole at every changed mark: 3.7 to 5.8 s a look.)
#include "platform/os/Proprietario.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kSegni = 600;

void scrivi(const QString& percorso, const QByteArray& testo) {
    QFile f(percorso);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(testo);
}

void UnoSguardoSuSeicentoSegni(benchmark::State& stato) {
    QTemporaryDir cartella;
    // The notes of this reader in a folder of the run's own, not the user's.
    qputenv("XDG_STATE_HOME", QFile::encodeName(cartella.filePath(QStringLiteral("stato"))));
    const QString archivio = cartella.filePath(QStringLiteral("DatiStudio.mdb"));
    scrivi(archivio, "archivio");
    quint64 rinnovo = 0;
    const auto rinnova = [&] {
        ++rinnovo;
        for (int i = 0; i < kSegni; ++i)
            scrivi(archivio + QStringLiteral(".InUso.pc-%1.77-0f0f0f0f-00000001").arg(i),
                   "InUso\npostazione=pc-" + QByteArray::number(i) +
                       "\nutente=mario\ndal=2025-03-12T09:15:00Z\nprocesso=77\navvio=5\nhost=pc-" +
                       QByteArray::number(i) +
                       "\nboot=altro-avvio\nmacchina=0f0f0f0f0f0f4f0f8f0f0f0f0f0f0f0f\n" +
                       "rinnovo=" + QByteArray::number(rinnovo) + '\n');
    };
    for (auto _ : stato) {
        stato.PauseTiming();
        rinnova();
        stato.ResumeTiming();
        benchmark::DoNotOptimize(os::UsoAltrove(archivio));
    }
}
BENCHMARK(UnoSguardoSuSeicentoSegni)->Unit(benchmark::kMillisecond);

}  // namespace
