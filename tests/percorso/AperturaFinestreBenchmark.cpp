// Opening each data window of the dispatcher, with the real browser control on a real X server:
// the time from the command to the window usable (its page has set it up, its first card is
// shown and its buttons in view are enabled), 20 openings per window (CORVANE_RIPETIZIONI to
// change it). Counters: the slowest opening and the openings under one second.
#include "AperturaFinestre.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <QApplication>
#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<apertura::ProgrammaInProcesso> g_programma;

void Apertura(benchmark::State& stato, const QString& chiave) {
    qint64 massimo = 0;
    int sottoUnSecondo = 0, aperture = 0;
    for (auto _ : stato) {
        const auto esito = g_programma->Apri(chiave, {});
        if (!esito.aperta) {
            stato.SkipWithError("la finestra non si è aperta");
            break;
        }
        stato.SetIterationTime(double(esito.ms) / 1000.0);
        massimo = std::max(massimo, esito.ms);
        sottoUnSecondo += esito.ms < 1000;
        ++aperture;
    }
    stato.counters["max_ms"] = double(massimo);
    stato.counters["sotto_1s"] = sottoUnSecondo;
    stato.counters["aperture"] = aperture;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing");
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QT_LOGGING_RULES", "*.debug=false;qt.webenginecontext=false;js=false");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvane");
    QApplication::setOrganizationName("Veltrano");
    benchmark::Initialize(&argc, argv);
    g_programma = std::make_unique<apertura::ProgrammaInProcesso>();
    if (!g_programma->ok) {
        std::fprintf(stderr, "programma non avviato: %s\n", qPrintable(g_programma->messaggi.join('\n')));
        return 1;
    }
    const int ripetizioni = std::max(1, qEnvironmentVariableIntValue("CORVANE_RIPETIZIONI"));
    const int volte = qEnvironmentVariableIsSet("CORVANE_RIPETIZIONI") ? ripetizioni : 20;
    // The data windows are those with the record card frame; the first opening of each (the
    // browser's and the archives' first use) is not measured.
    for (const QString& chiave : apertura::ChiaviFinestre()) {
        bool dati = false;
        g_programma->Apri(chiave, [&](QWidget* w) { dati = w->findChild<qdExplorerBar*>() != nullptr; });
        if (!dati) continue;
        benchmark::RegisterBenchmark(("Apertura/" + chiave).toStdString().c_str(),
                                     [chiave](benchmark::State& s) { Apertura(s, chiave); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(volte);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_programma.reset();
    return 0;
}
