// The start of the program up to its main window, with an existing data folder, measured on
// the whole process: the program ends by itself once the main window is shown.
#include "support/CartellaProva.h"
#include "tests/shell/DatiProva.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QProcess>

namespace {

void AvvioFinoAllaFinestraPrincipale(benchmark::State& stato) {
    CartellaProva prova;
    if (!provashell::PreparaCartellaDati(prova.file("home/"))) {
        stato.SkipWithError("cartella dati non preparata");
        return;
    }
    QProcessEnvironment e = provashell::AmbienteProgramma();
    e.insert(QStringLiteral("CORVANE_MISURA_AVVIO"), QStringLiteral("1"));
    for (auto _ : stato) {
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(CORVANE_PROGRAMMA), {});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            stato.SkipWithError("il programma non si è chiuso da sé");
            return;
        }
    }
}
BENCHMARK(AvvioFinoAllaFinestraPrincipale)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvane");
    QApplication::setOrganizationName("Veltrano");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
