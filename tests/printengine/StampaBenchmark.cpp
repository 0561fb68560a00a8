// Printing a report the size of the balance printout (ReportProva.h) on the virtual A4:
//   Stampa        4 pages and 40 pages spooled and paginated, from the creation of the job to
//                 the end of ChiudiStampa, the output window's renderer a stand-in doing nothing;
//   PDFDelloSpool the 4-page spool turned into a PDF file by the PDF renderer (goal 0.3 s);
//   LavoroInPDF   the whole 4-page job written to a PDF file without the dialog ("*#1").
#include "AmbienteStampa.h"
#include "ReportProva.h"

#include "printengine/mPrinterEngine.h"

#include <benchmark/benchmark.h>
#include <QApplication>

namespace {

using namespace prova;

struct Ambito {
    CartellaProva cartella;
    Registro registro;
    ServiziFinti* servizi = nullptr;
    explicit Ambito(bool usciteVere) {
        auto s = std::make_unique<ServiziFinti>(registro);
        s->device = pePDF;
        s->usciteVere = usciteVere;
        servizi = s.get();
        ImpostaServizi(std::move(s));
        ImpostaStampanteCorrente(std::make_shared<StampanteVirtuale>(), false);
    }
    ~Ambito() {
        ImpostaServizi(nullptr);
        ImpostaStampanteCorrente(nullptr, false);
    }
};

void Stampa(benchmark::State& stato) {
    Ambito ambito(false);
    const int pagine = int(stato.range(0));
    for (auto _ : stato) {
        auto prn = com::Fabbrica::Crea<QDPrinterEngine>();
        ReportBilancio(*prn, pagine, QStringLiteral("Bilancio"));
    }
    stato.counters["pagine"] = double(Pagine());
    stato.SetItemsProcessed(stato.iterations() * pagine * kRighePerPagina);
}
BENCHMARK(Stampa)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

void PDFDelloSpool(benchmark::State& stato) {
    Ambito ambito(false);
    auto prn = com::Fabbrica::Crea<QDPrinterEngine>();
    ReportBilancio(*prn, 4, QStringLiteral("Bilancio"));
    prn->NomeFile(CartellaTemp() + QStringLiteral("Bilancio.pdf"));
    PagineFinte sorgente;
    sorgente.pagine = int(Pagine());
    for (auto _ : stato) {
        PEStampaInCorso uscita;
        uscita.StampaPDF(sorgente, *prn, true, true);
    }
    stato.counters["pagine"] = double(sorgente.pagine);
    stato.counters["byte"] = double(QFileInfo(prn->NomeFile()).size());
}
BENCHMARK(PDFDelloSpool)->Unit(benchmark::kMillisecond);

void LavoroInPDF(benchmark::State& stato) {
    Ambito ambito(true);
    for (auto _ : stato) {
        auto prn = com::Fabbrica::Crea<QDPrinterEngine>();
        ReportBilancio(*prn, 4, QStringLiteral("Bilancio*#1"));
    }
    stato.counters["pagine"] = double(Pagine());
}
BENCHMARK(LavoroInPDF)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
