// Printing a report the size of the balance printout (ReportProva.h) on the virtual A4:
//   Stampa        4 pages and 40 pages spooled and paginated, from the creation of the job to
//                 the end of ChiudiStampa, the output window's renderer a stand-in doing nothing;
//   PDFDelloSpool the 4-page spool turned into a PDF file by the PDF renderer (goal 0.3 s);
//   LavoroInPDF   the whole 4-page job written to a PDF file without the dialog ("*#1");
//   PDFControQPdfWriter the 4-page spool's PDF beside QPdfWriter writing the same pages, words,
//                 fonts and lines straight to a file, in turn in each iteration: the medians and
//                 their ratio printed (goal at most 1.5).
#include "AmbienteStampa.h"
#include "ReportProva.h"

#include "printengine/mPrinterEngine.h"

#include "printengine/Spool.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <vector>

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

// QPdfWriter writing the spool's pages as they are: every text in its font at its place, every
// line and box, A4 at 1440 dots per inch (a twip a dot), straight to the file.
void scriviNudo(const QString& file, const std::vector<QList<std::pair<QString, RigaSpool>>>& pagine) {
    QPdfWriter w(file);
    w.setResolution(1440);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    for (size_t i = 0; i < pagine.size(); ++i) {
        if (i > 0) w.newPage();
        for (const auto& [font, r] : pagine[i]) {
            if (r.tipo == RigaSpool::Tipo::Testo) {
                QFont f(r.faccia);
                f.setPointSizeF(r.punti);
                f.setBold(r.grassetto);
                f.setItalic(r.corsivo);
                p.setFont(f);
                p.setPen(
                    QColor(int(r.colore & 0xff), int((r.colore >> 8) & 0xff), int((r.colore >> 16) & 0xff)));
                p.drawText(QPointF(double(r.x), double(r.y) + p.fontMetrics().ascent()), r.testo.trimmed());
            } else if (r.tipo == RigaSpool::Tipo::Linea) {
                p.drawLine(QPointF(double(r.x), double(r.y)), QPointF(double(r.x2), double(r.y2)));
            } else if (r.tipo == RigaSpool::Tipo::Box) {
                p.drawRect(QRectF(QPointF(double(r.x), double(r.y)), QPointF(double(r.x2), double(r.y2))));
            }
        }
    }
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void PDFControQPdfWriter(benchmark::State& stato) {
    Ambito ambito(false);
    auto prn = com::Fabbrica::Crea<QDPrinterEngine>();
    ReportBilancio(*prn, 4, QStringLiteral("Bilancio"));
    prn->NomeFile(CartellaTemp() + QStringLiteral("Bilancio.pdf"));
    PagineFinte sorgente;
    sorgente.pagine = int(Pagine());
    std::vector<QList<std::pair<QString, RigaSpool>>> pagine;
    {
        LettoreSpool spool;
        if (!spool.Apri(Spool::Percorso())) return stato.SkipWithError("spool non aperto");
        for (long n = 1; n <= sorgente.pagine; ++n) pagine.push_back(spool.PaginaConFont(n));
    }
    const QString nudo = CartellaTemp() + QStringLiteral("Nudo.pdf");
    std::vector<double> nostro, riferimento;
    for (auto _ : stato) {
        QElapsedTimer t;
        t.start();
        {
            PEStampaInCorso uscita;
            uscita.StampaPDF(sorgente, *prn, true, true);
        }
        nostro.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        scriviNudo(nudo, pagine);
        riferimento.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double a = mediana(nostro), b = mediana(riferimento);
    stato.counters["pdf_ms"] = a;
    stato.counters["qpdfwriter_ms"] = b;
    stato.counters["byte"] = double(QFileInfo(prn->NomeFile()).size());
    stato.counters["byte_qpdfwriter"] = double(QFileInfo(nudo).size());
    std::fprintf(stderr,
                 "Obiettivo: PDF del bilancio (%d pagine) / QPdfWriter, stesse pagine %8.2f / %8.2f ms = "
                 "%5.2fx (obiettivo <= 1.50x) %s\n",
                 sorgente.pagine, a, b, a / b, a / b <= 1.5 ? "raggiunto" : "NON RAGGIUNTO");
}
BENCHMARK(PDFControQPdfWriter)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
