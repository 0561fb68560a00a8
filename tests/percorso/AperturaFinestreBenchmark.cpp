// Opening each data window of the dispatcher as a person does, in the real program with the real
// browser control on a real X server: from the click on its menu entry to the window usable (shown
// and enabled, its card set up, a bottom button enabled), 20 openings per window
// (CORVANE_RIPETIZIONI to change it). The window is closed by its title bar between openings.
// Counters: the slowest opening and the openings under one second. The program reports its
// windows every 25 ms on request, which bounds the resolution.
#include "PercorsiMenu.h"
#include "ProgrammaEsterno.h"
#include "shell/EseguiComando.h"
#include "support/CartellaProva.h"
#include "support/EsitoBenchmark.h"
#include "tests/shell/DatiProva.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <memory>

namespace {

using schermo::Finestra;
using schermo::ProgrammaSuSchermo;

std::unique_ptr<ProgrammaSuSchermo> g_programma;
QList<quint64> g_base;

// One opening: the menu up to its last entry, then the time from the click on it to the window
// usable; the window is closed afterwards. Negative when no window came.
qint64 Apri(const QStringList& percorso, bool* dati = nullptr) {
    if (!g_programma->ApriMenu(percorso.mid(0, percorso.size() - 1))) return -1;
    std::optional<schermo::Voce> voce;
    QElapsedTimer attesa;
    attesa.start();
    while (attesa.elapsed() < 5000 && !voce)
        for (const Finestra& f : g_programma->Mappa(8000, false))
            if (f.classe == QLatin1String("QMenu") || percorso.size() == 1)
                if ((voce = f.Cerca(QStringLiteral("voce"), QStringLiteral("#") + percorso.last()))) break;
    if (!voce) return -1;
    QElapsedTimer t;
    t.start();
    ProgrammaSuSchermo::Clic(voce->Centro());
    auto f = g_programma->AttendiNuova(g_base, 30000, false);
    qint64 ms = t.elapsed();
    // A message in place of the window: answered, and the program left as it was.
    if (f && f->classe == QLatin1String("QMessageBox")) {
        g_programma->Chiudi(*f, 8000);
        (void)g_programma->AttendiNuova(g_base, 8000, false);  // what may follow it is closed below
        f = std::nullopt;
        ms = -1;
    }
    if (dati && f) {
        *dati = false;
        for (const schermo::Voce& v : f->voci) *dati = *dati || v.classe == QLatin1String("qdExplorerBar");
    }
    g_programma->ChiudiNuove(g_base, false);
    g_programma->Attendi(QStringLiteral("^C O R V A N E"), 15000,
                         [](const Finestra& w) { return w.abilitata; });
    return f ? ms : -1;
}

void Apertura(benchmark::State& stato, const QStringList& percorso) {
    qint64 massimo = 0;
    int sottoUnSecondo = 0, aperture = 0;
    for (auto _ : stato) {
        const qint64 ms = Apri(percorso);
        if (ms < 0) {
            stato.SkipWithError("la finestra non si è aperta");
            break;
        }
        stato.SetIterationTime(double(ms) / 1000.0);
        massimo = std::max(massimo, ms);
        sottoUnSecondo += ms < 1000;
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
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvane");
    QApplication::setOrganizationName("Veltrano");
    benchmark::Initialize(&argc, argv);

    CartellaProva prova;
    if (!provashell::PreparaCartellaDati(prova.file("home/"))) {
        std::fprintf(stderr, "cartella dati non preparata\n");
        return 1;
    }
    g_programma = std::make_unique<ProgrammaSuSchermo>(QStringLiteral(CORVANE_PROGRAMMA), prova.percorso());
    if (!g_programma->Avvia() || !g_programma->Attendi(QStringLiteral("^C O R V A N E"), 120000,
                                                       [](const Finestra& f) { return f.abilitata; })) {
        std::fprintf(stderr, "programma non avviato\n");
        return 1;
    }
    g_programma->ChiudiInformazioni();
    g_base = g_programma->IdFinestre();

    const int volte = qEnvironmentVariableIsSet("CORVANE_RIPETIZIONI")
                          ? std::max(1, qEnvironmentVariableIntValue("CORVANE_RIPETIZIONI"))
                          : 20;
    // The data windows are those with the record card frame; the first opening of each (the
    // page's first load, the archives' first use) is not measured.
    const QMap<QString, QStringList> percorsi = PercorsiMenu();
    QSet<QString> viste;
    for (const mComandi::VoceComando& c : mComandi::TabellaComandi()) {
        if (c.finestra.isEmpty() || !percorsi.contains(c.chiave) || viste.contains(c.finestra)) continue;
        viste.insert(c.finestra);
        bool dati = false;
        const qint64 prima = Apri(percorsi.value(c.chiave), &dati);
        std::fprintf(stderr, "%s: %s\n", qPrintable(c.chiave),
                     prima < 0
                         ? qPrintable(QStringLiteral("nessuna finestra (%1)").arg(g_programma->Errore()))
                         : (dati ? "finestra di dati" : "altra finestra"));
        if (prima < 0 || !dati) continue;
        const QStringList percorso = percorsi.value(c.chiave);
        benchmark::RegisterBenchmark(("Apertura/" + c.chiave).toStdString().c_str(),
                                     [percorso](benchmark::State& s) { Apertura(s, percorso); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(volte);
    }
    int esito = EseguiBenchmark();
    benchmark::Shutdown();
    // Closed by its toolbar's Esci, as a person ends it: the program must end by itself with code 0.
    std::optional<schermo::Voce> esci;
    const auto principale =
        g_programma->Attendi(QStringLiteral("^C O R V A N E"), 20000, [&](const Finestra& f) {
            esci = f.Cerca(QString(), QStringLiteral("#Toolbar_Esci"));
            return esci && esci->abilitato;
        });
    const testing::AssertionResult finito = principale && ProgrammaSuSchermo::Clic(esci->Centro())
                                                ? g_programma->AttendiFine(40000)
                                                : testing::AssertionFailure()
                                                      << "la finestra principale non offre Esci";
    if (!finito) {
        std::fprintf(stderr, "fine del programma: %s\n%s\n", finito.message(),
                     qPrintable(g_programma->Uscita()));
        esito = 1;
    }
    g_programma.reset();
    return esito;
}
