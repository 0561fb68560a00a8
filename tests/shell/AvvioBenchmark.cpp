// The start of the program with an existing data folder, measured on the whole process from
// its launch: to the main window painted, and to the start finished (the company of the
// last run in line, the window enabled). The program reports both moments on its standard
// output and then ends by itself.
#include "support/CartellaProva.h"
#include "support/EsitoBenchmark.h"
#include "support/FineProgramma.h"
#include "tests/shell/DatiProva.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

namespace {

void Avvio(benchmark::State& stato, const char* punto) {
    CartellaProva prova;
    if (!provashell::PreparaCartellaDati(prova.file("home/"))) {
        stato.SkipWithError("cartella dati non preparata");
        return;
    }
    QProcessEnvironment e = provashell::AmbienteProgramma();
    e.insert(QStringLiteral("CORVANE_MISURA_AVVIO"), QStringLiteral("1"));
    const QByteArray atteso = QByteArray(punto) + '\n';
    // Another build of the program may be measured against this one (CORVANE_PROGRAMMA_MISURATO).
    const QString programma = qEnvironmentVariableIsSet("CORVANE_PROGRAMMA_MISURATO")
                                  ? qEnvironmentVariable("CORVANE_PROGRAMMA_MISURATO")
                                  : QStringLiteral(CORVANE_PROGRAMMA);
    for (auto _ : stato) {
        QProcess p;
        p.setProcessEnvironment(e);
        QElapsedTimer orologio;
        orologio.start();
        p.start(programma, {});
        QByteArray uscita;
        double secondi = -1;
        while (secondi < 0 && p.waitForReadyRead(120000)) {
            uscita += p.readAllStandardOutput();
            if (uscita.contains(atteso)) secondi = double(orologio.nsecsElapsed()) / 1e9;
        }
        const testing::AssertionResult finito = fine::FinitoDaSe(p, 120000);
        if (!finito || secondi < 0) {
            stato.SkipWithError(
                (std::string("il programma non ha segnalato il punto o non si è chiuso da sé: ") +
                 finito.message())
                    .c_str());
            return;
        }
        stato.SetIterationTime(secondi);
    }
}
BENCHMARK_CAPTURE(Avvio, FinestraPrincipaleMostrata, "finestra-mostrata")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK_CAPTURE(Avvio, AvvioTerminato, "avvio-terminato")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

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
