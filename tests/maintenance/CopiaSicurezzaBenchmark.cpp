// The backup of the demonstration company with 50 MB of documents (its year's documents and
// the standard documents), beside "zip -r" of the same files: the throughput of each, in
// bytes of the files backed up per second.
#include "maintenance/copie/CopiaSicurezza.h"
#include "platform/os/FusoOrario.h"

#include "AmbienteCopia.h"
#include "tests/support/EsitoBenchmark.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QRandomGenerator>

namespace {

// 50 documents of about 1 MiB give 50 × 1,048,576 = 52,428,800 bytes, to which the files that the
// demonstration company already holds are added when the total is taken.
constexpr int kDocumenti = 50;
constexpr int kByteDocumento = 1 << 20;

// A document as the word processor writes them: words of a letter in an RTF frame.
QByteArray documento(QRandomGenerator& caso) {
    static const char* const parole[] = {"bilancio",
                                         "esercizio",
                                         "societa",
                                         "nota",
                                         "integrativa",
                                         "patrimonio",
                                         "netto",
                                         "crediti",
                                         "debiti",
                                         "ammortamenti",
                                         "immobilizzazioni",
                                         "materiali",
                                         "immateriali",
                                         "ricavi",
                                         "costi",
                                         "della",
                                         "delle",
                                         "il",
                                         "la",
                                         "per",
                                         "con",
                                         "al",
                                         "31",
                                         "dicembre",
                                         "2024",
                                         "euro",
                                         "valore",
                                         "fondo",
                                         "rischi",
                                         "oneri",
                                         "capitale",
                                         "sociale",
                                         "riserva",
                                         "legale",
                                         "utile",
                                         "perdita",
                                         "\\par",
                                         "\\b",
                                         "\\b0",
                                         "assemblea"};
    QByteArray d = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 ";
    // The size is tested before a word is added, so the last word may pass the limit: with the
    // closing brace a document ends between 1,048,561 and 1,048,579 bytes.
    while (d.size() < kByteDocumento - 16) {
        d += parole[caso.bounded(int(std::size(parole)))];
        d += caso.bounded(12) == 0 ? ".\r\n" : " ";
    }
    return d + "}";
}

struct Prova {
    std::unique_ptr<provacopia::Ambiente> amb;
    QString destinazione;
    qint64 byte = 0;
};

// Built on the first call and shared by both benchmarks, so they work on the same files. Each
// calls it before its loop, which keeps the preparation out of the measured time.
Prova& Dati() {
    static Prova p = [] {
        Prova r;
        r.amb = std::make_unique<provacopia::Ambiente>();
        // Nobody is there to answer a prompt: its text goes to stderr and Abort makes the backup
        // fail, rather than write a package with an archive left out and count its bytes all the
        // same.
        r.amb->risposta = [](const QString& t, int, const QString&) {
            fprintf(stderr, "%s\n", qPrintable(t));
            return int(vb::vbAbort);
        };
        // The fixed seed gives the same texts at every run; the one generator goes through all the
        // documents, so they differ from each other.
        QRandomGenerator caso(24);
        const QString anno = servizi::AnnoDittaDemo();
        // Even numbers go to the company's documents of the year, odd ones to the standard
        // documents: verbale0, lettera1, verbale2 and so on, 25 in each place.
        for (int i = 0; i < kDocumenti; ++i)
            r.amb->scriviDati(i % 2 ? QStringLiteral("DOC/lettera%1.rtf").arg(i)
                                    : QStringLiteral("DIT/DEMO/Documenti%1/verbale%2.rtf").arg(anno).arg(i),
                              documento(caso));
        // The sizes are those of the source files, before compression, over the same two trees
        // that zip is given below as DIT/DEMO and DOC.
        for (const QString& c : {r.amb->ditte + QStringLiteral("DEMO"), r.amb->documenti}) {
            QDirIterator it(c, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) r.byte += QFileInfo(it.next()).size();
        }
        r.destinazione = r.amb->file("copie/");
        // The backup stops at a destination folder that does not exist.
        QDir().mkpath(r.destinazione);
        return r;
    }();
    return p;
}

void CopiaDiSicurezza(benchmark::State& stato) {
    Prova& p = Dati();
    for (auto _ : stato) {
        if (!CopiaSicurezza::EseguiCopiaSicurezza(
                QStringLiteral("prova"), p.destinazione, QString(), true, true,
                {{true, QStringLiteral("DEMO"), QStringLiteral("DEMO")}}, nullptr)) {
            // SkipWithError only marks the run as failed; the return leaves the loop, and no
            // throughput is set.
            stato.SkipWithError("la copia di sicurezza non è stata scritta");
            return;
        }
    }
    stato.SetBytesProcessed(stato.iterations() * p.byte);
}
BENCHMARK(CopiaDiSicurezza)->Unit(benchmark::kMillisecond)->UseRealTime();

void ZipDegliStessiFile(benchmark::State& stato) {
    Prova& p = Dati();
    const QString zip = p.destinazione + QStringLiteral("zipr.zip");
    for (auto _ : stato) {
        // zip -r would update an archive already there instead of writing a new one, so the old
        // one is removed, with the clock stopped.
        stato.PauseTiming();
        QFile::remove(zip);
        stato.ResumeTiming();
        QProcess z;
        // The paths given to zip are relative to the data folder.
        z.setWorkingDirectory(p.amb->dati);
        z.start(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), zip,
                                        QStringLiteral("DIT/DEMO"), QStringLiteral("DOC")});
        // -1 waits without a limit, where the default gives up after 30 seconds. The wait also
        // fails when zip cannot be started.
        if (!z.waitForFinished(-1) || z.exitCode() != 0) {
            stato.SkipWithError("zip -r non è riuscito");
            return;
        }
    }
    stato.SetBytesProcessed(stato.iterations() * p.byte);
}
// Real time, because zip works in a child process whose processor time is not counted in this
// one's.
BENCHMARK(ZipDegliStessiFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    os::FissaFusoOrario();  // as the program does
    // Set before QApplication is constructed, since that is when Qt chooses its platform; no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvane");
    QApplication::setOrganizationName("Veltrano");
    benchmark::Initialize(&argc, argv);
    const int esito = EseguiBenchmark();
    benchmark::Shutdown();
    // The data is static and would outlive app; releasing the environment here has it destroyed
    // while the application still exists.
    Dati().amb.reset();
    return esito;
}
