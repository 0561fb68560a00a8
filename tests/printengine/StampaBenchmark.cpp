// Spooling and paginating a report the size of the balance printout (a header with the
// company and a rule, a fixed footer with the page number, one row per item: caption and two
// right-aligned amounts) on the virtual A4: 4 pages and 40 pages, from the creation of the job
// to the end of ChiudiStampa, the output window's renderer being a stand-in that does nothing.
#include "AmbienteStampa.h"

#include <benchmark/benchmark.h>
#include <QApplication>

namespace {

using namespace prova;

constexpr int kRighePerPagina = 64;

void Report(int pagine) {
    auto prn = com::Fabbrica::Crea<QDPrinterEngine>();
    prn->Orientamento(peVERTICALE);
    prn->MemorizzaFont();
    prn->InizioTestata();
    prn->Font().Size = 10;
    prn->Font().Bold = true;
    prn->StampaTesto(QStringLiteral("01234567890 - DITTA DIMOSTRATIVA S.R.L. - R.E.A. 123456"), peDEFAULT, 0,
                     0, true);
    prn->Font().Bold = false;
    prn->StampaTesto(QStringLiteral("(.TITOLO.)"), peDEFAULT, 0, 0, true);
    prn->StampaLinea(0, 12, 190, 12);
    prn->FineTestata();
    prn->InizioPiedePagina();
    prn->Font().Size = 8;
    prn->StampaTesto(QStringLiteral("Pag. [.PAGINA.]"), peCENTRATOPAGINA);
    prn->StampaTesto(QStringLiteral(" "), peDEFAULT, 0, 0, true);
    prn->FinePiedePagina();
    prn->Font().Size = 10;
    prn->PiedePaginaFisso(true);
    prn->AggiornaCampo(QStringLiteral("(.TITOLO.)"), QStringLiteral("Bilancio al 31/12/2023"));
    const int righe = pagine * kRighePerPagina;
    prn->IniziaStampa(QStringLiteral("Bilancio"), 10, 10, 10, 10, righe);
    for (int i = 0; i < righe && !prn->StampaInterrotta(); ++i) {
        prn->Contatore(i);
        prn->RigaSuccessiva();
        prn->StampaTesto(QStringLiteral("B) Immobilizzazioni materiali, voce %1").arg(i), peSINISTRA, 0,
                         14 + 4 * (i % 3));
        prn->StampaTesto(QStringLiteral("%L1").arg(1234567 + i), peDESTRA, 0, 160);
        prn->StampaTesto(QStringLiteral("(%L1)").arg(7654321 - i), peDESTRA, 0, 190);
    }
    prn->ChiudiStampa();
}

void Stampa(benchmark::State& stato) {
    CartellaProva cartella;
    Registro registro;
    auto servizi = std::make_unique<ServiziFinti>(registro);
    servizi->device = pePDF;
    ImpostaServizi(std::move(servizi));
    ImpostaStampanteCorrente(std::make_shared<StampanteVirtuale>(), false);
    const int pagine = int(stato.range(0));
    for (auto _ : stato) Report(pagine);
    stato.counters["pagine"] = double(Pagine());
    stato.SetItemsProcessed(stato.iterations() * pagine * kRighePerPagina);
    ImpostaServizi(nullptr);
    ImpostaStampanteCorrente(nullptr, false);
}
BENCHMARK(Stampa)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
