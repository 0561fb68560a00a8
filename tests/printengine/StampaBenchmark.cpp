// Printing a report the size of the balance printout (ReportProva.h) on the virtual A4:
//   Stampa        4 pages and 40 pages spooled and paginated, from the creation of the job to
//                 the end of ChiudiStampa, the output window's renderer a stand-in doing nothing;
//   PDFDelloSpool the 4-page spool turned into a PDF file by the PDF renderer (goal 0.3 s);
//   LavoroInPDF   the whole 4-page job written to a PDF file without the dialog ("*#1");
//   PDFControQPdfWriter the 4-page spool's PDF beside QPdfWriter writing the same pages, words,
//                 fonts and lines straight to a file, in turn in each iteration: the medians and
//                 their ratio printed (goal at most 1.5).
//   LavoroControQPdfWriter the whole 4-page job to a PDF file beside QPdfWriter writing the same
//                 pages, without and with its separated values (goal at most 1.5).
//   PrimaStampa   the first print of a process: a fresh process of this program writes the PDF
//                 of the 4-page spool as its first work (and the whole job to a PDF, in another),
//                 beside a fresh process that writes the same pages with QPdfWriter as its first
//                 work; each process then does the same once more (what a print costs once the
//                 process has started). Repeated, medians and ratios printed (goal at most 1.5).
#include "AmbienteStampa.h"
#include "ReportProva.h"

#include "printengine/mPrinterEngine.h"

#include "printengine/Spool.h"
#include "tests/support/EsitoBenchmark.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>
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

using PagineSpool = std::vector<QList<std::pair<QString, RigaSpool>>>;

// Our work and QPdfWriter writing the same pages to nudo, in turn in each iteration: the medians
// of both, in milliseconds.
std::pair<double, double> inTurno(benchmark::State& stato, const std::function<void()>& nostro,
                                  const QString& nudo, const PagineSpool& pagine) {
    std::vector<double> a, b;
    for (auto _ : stato) {
        QElapsedTimer t;
        t.start();
        nostro();
        a.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        scriviNudo(nudo, pagine);
        b.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return {mediana(a), mediana(b)};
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
    const auto [a, b] = inTurno(
        stato,
        [&] {
            PEStampaInCorso uscita;
            uscita.StampaPDF(sorgente, *prn, true, true);
        },
        nudo, pagine);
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

// The whole job as the user waits for it, from its first row to its PDF on the disk ("*#1", no
// dialog), beside QPdfWriter writing the same pages, in turn in each iteration; with its
// separated values (argument 1: the text cells of a printout that also makes its CSV copy), as
// the reclassified statements print.
void LavoroControQPdfWriter(benchmark::State& stato) {
    Ambito ambito(true);
    const bool separati = stato.range(0) != 0;
    PagineSpool pagine;
    {
        auto prn = com::Fabbrica::Crea<QDPrinterEngine>();
        ReportBilancio(*prn, 4, QStringLiteral("Bilancio*#1"), nullptr, separati);
        LettoreSpool spool;
        if (!spool.Apri(Spool::Percorso())) return stato.SkipWithError("spool non aperto");
        for (long n = 1; n <= Pagine(); ++n) pagine.push_back(spool.PaginaConFont(n));
    }
    const QString nudo = CartellaTemp() + QStringLiteral("Nudo.pdf");
    const auto [a, b] = inTurno(
        stato,
        [&] {
            auto prn = com::Fabbrica::Crea<QDPrinterEngine>();
            ReportBilancio(*prn, 4, QStringLiteral("Bilancio*#1"), nullptr, separati);
        },
        nudo, pagine);
    stato.counters["lavoro_ms"] = a;
    stato.counters["qpdfwriter_ms"] = b;
    std::fprintf(
        stderr,
        "Obiettivo: lavoro intero del bilancio%s (%d pagine) / QPdfWriter, stesse pagine %8.2f / %8.2f "
        "ms = %5.2fx (obiettivo <= 1.50x) %s\n",
        separati ? " con CSV" : "", int(pagine.size()), a, b, a / b,
        a / b <= 1.5 ? "raggiunto" : "NON RAGGIUNTO");
}
BENCHMARK(LavoroControQPdfWriter)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The pages of the spool as the bare writer's process reads them: every row's kind, font, colour,
// place and text.
void scriviPagine(const QString& file, const std::vector<QList<std::pair<QString, RigaSpool>>>& pagine) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return;
    QDataStream d(&f);
    d << qint32(pagine.size());
    for (const auto& p : pagine) {
        d << qint32(p.size());
        for (const auto& [font, r] : p)
            d << qint32(r.tipo) << r.faccia << r.punti << r.grassetto << r.corsivo << r.colore << qint64(r.x)
              << qint64(r.y) << qint64(r.x2) << qint64(r.y2) << r.testo;
    }
}

std::vector<QList<std::pair<QString, RigaSpool>>> leggiPagine(const QString& file) {
    std::vector<QList<std::pair<QString, RigaSpool>>> pagine;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return pagine;
    QDataStream d(&f);
    qint32 n = 0;
    d >> n;
    for (qint32 i = 0; i < n; ++i) {
        qint32 righe = 0;
        d >> righe;
        QList<std::pair<QString, RigaSpool>> p;
        for (qint32 j = 0; j < righe; ++j) {
            RigaSpool r;
            qint32 tipo = 0;
            qint64 x = 0, y = 0, x2 = 0, y2 = 0;
            d >> tipo >> r.faccia >> r.punti >> r.grassetto >> r.corsivo >> r.colore >> x >> y >> x2 >> y2 >>
                r.testo;
            r.tipo = RigaSpool::Tipo(tipo);
            r.x = long(x);
            r.y = long(y);
            r.x2 = long(x2);
            r.y2 = long(y2);
            p.append({QString(), r});
        }
        pagine.push_back(p);
    }
    return pagine;
}

// In a process of its own (CORVANE_PRIMA_STAMPA): the work named, timed twice, the two times
// written to the standard output as "prima=<ms> poi=<ms>". "pdf": the PDF of the spool the
// parent made (its temporary folder inherited); "lavoro": the whole 4-page job to a PDF file;
// "nudo": QPdfWriter writing the pages of the file CORVANE_PRIMA_STAMPA_PAGINE; "spool": the
// spool and that file made in the temporary folder of the environment, untimed (for a run of
// the others by hand, under a profiler).
int primaStampa(const QString& modo) {
    double tempi[2] = {0, 0};
    // The process as up as the program is once its window is shown: the font database read
    // and the window font measured (both processes alike).
    QFontDatabase::families();
    (void)QFontMetrics(QApplication::font()).height();
    if (modo == QLatin1String("spool")) {
        Registro registro;
        ImpostaServizi(std::make_unique<ServiziFinti>(registro));
        ImpostaStampanteCorrente(std::make_shared<StampanteVirtuale>(), false);
        auto prn = com::Fabbrica::Crea<QDPrinterEngine>();
        ReportBilancio(*prn, 4, QStringLiteral("Bilancio"));
        std::vector<QList<std::pair<QString, RigaSpool>>> pagine;
        LettoreSpool spool;
        if (!spool.Apri(Spool::Percorso())) return 2;
        for (long n = 1; n <= Pagine(); ++n) pagine.push_back(spool.PaginaConFont(n));
        scriviPagine(qEnvironmentVariable("CORVANE_PRIMA_STAMPA_PAGINE"), pagine);
        std::printf("pagine=%d\n", int(pagine.size()));
        return 0;
    }
    if (modo == QLatin1String("nudo")) {
        const auto pagine = leggiPagine(qEnvironmentVariable("CORVANE_PRIMA_STAMPA_PAGINE"));
        if (pagine.empty()) return 2;
        for (double& t : tempi) {
            QElapsedTimer orologio;
            orologio.start();
            scriviNudo(CartellaTemp() + QStringLiteral("Nudo.pdf"), pagine);
            t = double(orologio.nsecsElapsed()) / 1e6;
        }
    } else if (modo == QLatin1String("pdf")) {
        Registro registro;
        auto s = std::make_unique<ServiziFinti>(registro);
        s->device = pePDF;
        ImpostaServizi(std::move(s));
        ImpostaStampanteCorrente(std::make_shared<StampanteVirtuale>(), false);
        auto prn = com::Fabbrica::Crea<QDPrinterEngine>();
        prn->NomeFile(CartellaTemp() + QStringLiteral("Bilancio.pdf"));
        PagineFinte sorgente;
        sorgente.pagine = qEnvironmentVariableIntValue("CORVANE_PRIMA_STAMPA_NUMERO");
        for (double& t : tempi) {
            QElapsedTimer orologio;
            orologio.start();
            {
                PEStampaInCorso uscita;
                uscita.StampaPDF(sorgente, *prn, true, true);
            }
            t = double(orologio.nsecsElapsed()) / 1e6;
        }
        ImpostaServizi(nullptr);
        ImpostaStampanteCorrente(nullptr, false);
    } else if (modo == QLatin1String("programma")) {
        // As in the program: the printer the job is laid out on is the system's default one,
        // looked up at the first print (the virtual A4 when there is none).
        Registro registro;
        auto s = std::make_unique<ServiziFinti>(registro);
        s->device = pePDF;
        s->usciteVere = true;
        ImpostaServizi(std::move(s));
        for (double& t : tempi) {
            QElapsedTimer orologio;
            orologio.start();
            auto prn = com::Fabbrica::Crea<QDPrinterEngine>();
            ReportBilancio(*prn, 4, QStringLiteral("Bilancio*#1"));
            t = double(orologio.nsecsElapsed()) / 1e6;
        }
        ImpostaServizi(nullptr);
    } else {
        Ambito ambito(true);
        for (double& t : tempi) {
            QElapsedTimer orologio;
            orologio.start();
            auto prn = com::Fabbrica::Crea<QDPrinterEngine>();
            ReportBilancio(*prn, 4, QStringLiteral("Bilancio*#1"));
            t = double(orologio.nsecsElapsed()) / 1e6;
        }
    }
    std::printf("prima=%.3f poi=%.3f\n", tempi[0], tempi[1]);
    return 0;
}

// The two times of a process of this program started for that work; {-1, -1} when it failed.
std::pair<double, double> processo(const QString& modo, const QProcessEnvironment& ambiente) {
    QProcess p;
    QProcessEnvironment e = ambiente;
    e.insert(QStringLiteral("CORVANE_PRIMA_STAMPA"), modo);
    p.setProcessEnvironment(e);
    p.start(QCoreApplication::applicationFilePath(), {});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {-1, -1};
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype prima = uscita.indexOf(QLatin1String("prima=")),
                    poi = uscita.indexOf(QLatin1String("poi="));
    if (prima < 0 || poi < 0) return {-1, -1};
    return {uscita.mid(prima + 6, poi - prima - 7).toDouble(), uscita.mid(poi + 4).trimmed().toDouble()};
}

void PrimaStampa(benchmark::State& stato) {
    Ambito ambito(false);
    auto prn = com::Fabbrica::Crea<QDPrinterEngine>();
    ReportBilancio(*prn, 4, QStringLiteral("Bilancio"));
    std::vector<QList<std::pair<QString, RigaSpool>>> pagine;
    {
        LettoreSpool spool;
        if (!spool.Apri(Spool::Percorso())) return stato.SkipWithError("spool non aperto");
        for (long n = 1; n <= Pagine(); ++n) pagine.push_back(spool.PaginaConFont(n));
    }
    const QString file = CartellaTemp() + QStringLiteral("pagine.bin");
    scriviPagine(file, pagine);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("CORVANE_PRIMA_STAMPA_PAGINE"), file);
    e.insert(QStringLiteral("CORVANE_PRIMA_STAMPA_NUMERO"), QString::number(pagine.size()));
    std::vector<double> pdf, pdfPoi, lavoro, lavoroPoi, nudo, nudoPoi;
    for (auto _ : stato) {
        const auto [a, a2] = processo(QStringLiteral("pdf"), e);
        const auto [b, b2] = processo(QStringLiteral("nudo"), e);
        const auto [c, c2] = processo(QStringLiteral("lavoro"), e);
        if (a < 0 || b < 0 || c < 0) return stato.SkipWithError("processo di prova non riuscito");
        pdf.push_back(a);
        pdfPoi.push_back(a2);
        nudo.push_back(b);
        nudoPoi.push_back(b2);
        lavoro.push_back(c);
        lavoroPoi.push_back(c2);
    }
    const double a = mediana(pdf), b = mediana(nudo), c = mediana(lavoro);
    stato.counters["pdf_primo_ms"] = a;
    stato.counters["qpdfwriter_primo_ms"] = b;
    stato.counters["lavoro_primo_ms"] = c;
    stato.counters["pdf_poi_ms"] = mediana(pdfPoi);
    stato.counters["qpdfwriter_poi_ms"] = mediana(nudoPoi);
    stato.counters["lavoro_poi_ms"] = mediana(lavoroPoi);
    std::fprintf(
        stderr,
        "Obiettivo: primo PDF del processo / primo QPdfWriter del processo %8.2f / %8.2f ms = %5.2fx "
        "(obiettivo <= 1.50x) %s\n",
        a, b, a / b, a / b <= 1.5 ? "raggiunto" : "NON RAGGIUNTO");
    std::fprintf(stderr,
                 "           primo lavoro intero in PDF / primo QPdfWriter %8.2f / %8.2f ms = %5.2fx; "
                 "poi: PDF %.2f, lavoro %.2f, QPdfWriter %.2f ms\n",
                 c, b, c / b, mediana(pdfPoi), mediana(lavoroPoi), mediana(nudoPoi));
}
BENCHMARK(PrimaStampa)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString modo = qEnvironmentVariable("CORVANE_PRIMA_STAMPA"); !modo.isEmpty())
        return primaStampa(modo);
    benchmark::Initialize(&argc, argv);
    const int esito = EseguiBenchmark();
    benchmark::Shutdown();
    return esito;
}
