// Company management measured on a data folder prepared as a first start leaves it: a new
// fiscal year of DEMO (the copy of its year archive, emptied, refreshed, catalogued and put in
// line) and a new company with its first year. Opening DEMO is measured by the shell's
// AperturaDittaBenchmark.
#include "AmbienteAziende.h"
#include "company/mNuovaAzienda.h"
#include "company/mNuovoEsercizio.h"
#include "tests/support/EsitoBenchmark.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDate>

namespace {

void NuovoEsercizio(benchmark::State& stato) {
    provaaziende::AmbienteAziende a;
    int anno = servizi::AnnoDittaDemo().toInt();
    for (auto _ : stato) {
        ++anno;
        if (mNuovoEsercizio::Crea(QDate(anno, 1, 1), QDate(anno, 12, 31), "Nuovo esercizio").isEmpty())
            return stato.SkipWithError(a.messaggi().join(QChar(10)).toStdString().c_str());
    }
}
BENCHMARK(NuovoEsercizio)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void NuovaAzienda(benchmark::State& stato) {
    provaaziende::AmbienteAziende a;
    int n = 0;
    for (auto _ : stato) {
        const mNuovaAzienda::DatiAzienda d{QString("B%1").arg(++n), "Benchmark", QDate(2024, 1, 1),
                                           QDate(2024, 12, 31), true};
        if (!mNuovaAzienda::Crea(d, "Nuova azienda"))
            return stato.SkipWithError(a.messaggi().join(QChar(10)).toStdString().c_str());
    }
}
BENCHMARK(NuovaAzienda)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvane");
    QApplication::setOrganizationName("Veltrano");
    benchmark::Initialize(&argc, argv);
    const int esito = EseguiBenchmark();
    benchmark::Shutdown();
    return esito;
}
