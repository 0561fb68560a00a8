// Putting the demonstration company in line inside the program (the wait window shown, both
// archives checked, brought up to date and opened), as the command that opens a company does,
// and as the start does with no key derived yet; and the same without the wait window, the
// archives' share of it (the window waits until its message is drawn).
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "formframe/frmAttesa.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "shell/PercorsiArchivi.h"
#include "support/CartellaProva.h"
#include "support/EsitoBenchmark.h"
#include "tests/shell/DatiProva.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <QApplication>

namespace {

// primaVolta: as the first opening in a process, every key derived anew (the start); else as
// a company opened again from the menu.
void AperturaDitta(benchmark::State& stato, bool primaVolta, bool conAttesa) {
    CartellaProva prova;
    if (!provashell::PreparaCartellaDati(prova.file("home/"))) {
        stato.SkipWithError("cartella dati non preparata");
        return;
    }
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    MainModulo::LeggiPercorsiArchivi(QString());
    frmAttesa::Registra();
    if (!conAttesa) servizi::RegistraFinestraAttesa(nullptr);
    const QString anno = servizi::AnnoDittaDemo();
    bool aperta = true;
    for (auto _ : stato) {
        QString codice = QStringLiteral("DEMO");
        QString esercizio = anno;
        mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
        if (primaVolta) {
            stato.PauseTiming();
            db::DimenticaChiavi();
            stato.ResumeTiming();
        }
        aperta = aperta && mDittaInLinea::ApriDitta(false);
        stato.PauseTiming();
        mDittaInLinea::ChiudiDitta(true);
        QCoreApplication::processEvents();
        stato.ResumeTiming();
    }
    if (!aperta) stato.SkipWithError("ditta non aperta");
    servizi::RegistraFinestraAttesa(nullptr);
    frmAttesa::Distruggi();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TabellaPercorsi::Svuota();
    os::ImpostaCartellaCondivisa(QString());
}
BENCHMARK_CAPTURE(AperturaDitta, PrimaNelProcesso, true, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(AperturaDitta, Riapertura, false, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(AperturaDitta, PrimaNelProcessoSenzaAttesa, true, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(AperturaDitta, RiaperturaSenzaAttesa, false, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing");
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvane");
    QApplication::setOrganizationName("Veltrano");
    benchmark::Initialize(&argc, argv);
    const int esito = EseguiBenchmark();
    benchmark::Shutdown();
    return esito;
}
