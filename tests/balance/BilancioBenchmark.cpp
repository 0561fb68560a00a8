// The balance on the demonstration company (the shipped chart, about 250 rows, and its
// amounts): the totals of both years, computed at every row's end, and the opening of the
// balance window up to its grid loaded (the configuration page read without a browser).
#include "FinestraPaginaFinta.h"
#include "balance/BalanceGrid.h"
#include "balance/frmGestioneBilancio.h"
#include "formframe/RegistroFinestre.h"
#include "platform/os/Cartelle.h"
#include "tests/notes/EsercizioProva.h"
#include "tests/support/EsitoBenchmark.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>

namespace {

// Built on the first call and shared by both benchmarks, which call it before their timed loops so
// that the set-up is not measured.
prova::EsercizioProva& Demo() {
    static prova::EsercizioProva demo(true);
    return demo;
}

void TotaliBilancio(benchmark::State& stato) {
    Demo();
    auto griglia = BalanceGrid::CaricaBilancio(false);
    // A missing or short chart would give a meaninglessly fast time, so the run is reported as an
    // error instead.
    if (!griglia || griglia->righe.size() < 200) {
        stato.SkipWithError("il piano dei conti della ditta dimostrativa non si legge");
        return;
    }
    for (auto _ : stato) {
        griglia->CalcolaTotaliBilancio();
        benchmark::DoNotOptimize(griglia->righe.front().AnnoAttuale);
    }
    stato.counters["righe"] = double(griglia->righe.size());
}
BENCHMARK(TotaliBilancio)->Unit(benchmark::kMicrosecond);

void AperturaFinestra(benchmark::State& stato) {
    Demo();
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    os::CartellaProgramma();
    qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
    QWidget principale;
    principale.show();
    RegistroFinestre::ImpostaPrincipale(&principale);
    long righe = 0;
    for (auto _ : stato) {
        auto* f = new frmGestioneBilancio();
        f->show();
        QElapsedTimer t;
        t.start();
        // The window loads through the event loop, so events are pumped until SchedaInput returns
        // 0, and this wait is part of the measured time. After 20 seconds the loop gives up and
        // the row count below tells whether the grid was filled.
        while (f->qdExplorerBar1->SchedaInput() != 0 && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        righe = f->grdInput0->Rows();
        // Closing is left out of the time. processEvents alone does not carry out deferred
        // deletions here, so they are sent explicitly, or closed windows could pile up between
        // iterations.
        stato.PauseTiming();
        f->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        stato.ResumeTiming();
    }
    if (righe < 200) stato.SkipWithError("la finestra non ha caricato la griglia");
    stato.counters["righe"] = double(righe);
    // The main window is a local of this function, so its registration is cleared before it is
    // destroyed.
    RegistroFinestre::ImpostaPrincipale(nullptr);
    qdExplorerBar::RegistraCreaPagina({});
}
BENCHMARK(AperturaFinestra)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is constructed, so the variable must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int esito = EseguiBenchmark();
    benchmark::Shutdown();
    return esito;
}
