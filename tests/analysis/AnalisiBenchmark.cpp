// The financial analysis of the demonstration company with its year archive open: the three
// reclassified statements loaded into their grids (lines, sums, totals, percentages) and the
// four ratio groups computed into the ratio grid, as the windows do at every card load.
#include "AnnoAnalisi.h"
#include "analysis/CalcoloIndici.h"
#include "analysis/ProspettoRiclassificato.h"
#include "formframe/GrigliaDati.h"

#include <benchmark/benchmark.h>

namespace {

void TreProspettiEQuattroGruppi(benchmark::State& stato) {
    prova::AnnoAnalisi anno(true);
    qdGriglia::GrigliaDati griglie[4];
    ProspettoRiclassificato fin(ImpostazioniProspetto::Finanziario(), *griglie[0].Modello());
    ProspettoRiclassificato funz(ImpostazioniProspetto::AreeFunzionali(), *griglie[1].Modello());
    ProspettoRiclassificato eco(ImpostazioniProspetto::ContoEconomico(), *griglie[2].Modello());
    long righe = 0;
    for (auto _ : stato) {
        righe = 0;
        for (ProspettoRiclassificato* p : {&fin, &funz, &eco}) {
            if (!p->CaricaAnalisi()) stato.SkipWithError("prospetto non letto");
            righe += p->Righe();
        }
        for (int gruppo = 1; gruppo <= 4; ++gruppo) {
            if (!CalcoloIndici::CalcolaIndici(*griglie[3].Modello(), gruppo))
                stato.SkipWithError("indici non letti");
            righe += griglie[3].Rows();
        }
    }
    stato.counters["righe"] = double(righe);
}
BENCHMARK(TreProspettiEQuattroGruppi)->Unit(benchmark::kMillisecond);

}  // namespace
