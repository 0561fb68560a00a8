// A studio's load: data folders of 30 and 300 companies with five years each, and on each the
// program's start (to the main window and to the start finished), the rebuild of the company
// catalogue, the opening of a company, the list of the open-company window with a search, the
// backup of one company and of the whole studio beside "zip -r" of the same folders, and the
// restore of the whole studio, and of one company out of it, from the package the backup wrote
// beside "unzip -q" of the same entries.
// Each goal is a ratio to a reference measured in the same run (the sqlcipher shell opening
// one archive and a company's two archives with the password, "zip -r" and "zip -r -n" storing
// the archives and PDFs, "unzip -q", the key derivations of the archives, the studio's or one
// company's with the studio archive, spread over the machine's cores, a minimal Qt WebEngine
// program loading one local page), printed after the measures of each size with the growth of
// every step from the first size to the last. Every measure is repeated and its median taken;
// work whose parts overlap (the restore unpacks while it derives keys) is judged against the
// larger of its floors, each floor printed with its ratio. The backup's CPU (all its threads,
// user and system) is judged against the CPU of "zip -r -n". The programs started run on the X
// server of DISPLAY when there is one, offscreen otherwise. CORVANE_CARICO_AZIENDE lists the
// sizes ("30,300" when unset), CORVANE_CARICO_RIPETIZIONI the repetitions of each measure (3),
// CORVANE_CARICO_ANNI the fiscal years of each company (5).
#include "GeneraStudio.h"

#include "FinestraPaginaFinta.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "company/frmApriAzienda.h"
#include "formframe/frmAttesa.h"
#include "maintenance/copie/ArchivioCompresso.h"
#include "maintenance/copie/CopiaSicurezza.h"
#include "maintenance/copie/RipristinoCopia.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/FusoOrario.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PassiPerProve.h"
#include "shell/CatalogoAziende.h"
#include "shell/MainModulo.h"
#include "support/CartellaProva.h"
#include "support/EsitoBenchmark.h"
#include "support/FineProgramma.h"
#include "support/ShellSqlcipher.h"
#include "tests/shell/DatiProva.h"

#include <benchmark/benchmark.h>
#include <nettle/pbkdf2.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

carico::Studio gStudio;
int gRipetizioni = 3;
QStringList gMessaggi;

qint64 byteDi(const QStringList& cartelle) {
    qint64 n = 0;
    for (const QString& c : cartelle) {
        QDirIterator it(c, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) n += QFileInfo(it.next()).size();
    }
    return n;
}

QString ditte() {
    return gStudio.dati + QStringLiteral("DIT/");
}

// The CPU used so far, user and system, in milliseconds: of this process and all its threads,
// or of the children it has waited for.
double cpuMs(int chi) {
    rusage u{};
    ::getrusage(chi, &u);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// The environment of the programs started: on the X server when there is one.
QProcessEnvironment ambienteFigli() {
    QProcessEnvironment e = provashell::AmbienteProgramma();
    if (!qEnvironmentVariable("DISPLAY").isEmpty())
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return e;
}

// The program started on the studio, to the main window painted and to the start finished.
void Avvio(benchmark::State& stato) {
    QProcessEnvironment e = ambienteFigli();
    e.insert(QStringLiteral("CORVANE_MISURA_AVVIO"), QStringLiteral("1"));
    double finestra = 0;
    for (auto _ : stato) {
        QProcess p;
        p.setProcessEnvironment(e);
        QElapsedTimer orologio;
        orologio.start();
        p.start(QStringLiteral(CORVANE_PROGRAMMA), {});
        QByteArray uscita;
        double secondi = -1;
        while (secondi < 0 && p.waitForReadyRead(300000)) {
            uscita += p.readAllStandardOutput();
            if (finestra <= 0 && uscita.contains("finestra-mostrata\n"))
                finestra = double(orologio.nsecsElapsed()) / 1e6;
            if (uscita.contains("avvio-terminato\n")) secondi = double(orologio.nsecsElapsed()) / 1e9;
        }
        const testing::AssertionResult finito = fine::FinitoDaSe(p, 120000);
        if (!finito || secondi < 0) {
            stato.SkipWithError(
                (std::string("il programma non ha segnalato la fine dell'avvio o non si è chiuso da sé: ") +
                 finito.message())
                    .c_str());
            return;
        }
        stato.SetIterationTime(secondi);
    }
    stato.counters["finestra_ms"] = finestra;
}

// The rebuild of the catalogue from the company folders, as the first in a process (every
// archive's key derived anew).
void RicostruzioneCatalogo(benchmark::State& stato) {
    for (auto _ : stato) {
        stato.PauseTiming();
        db::DimenticaChiavi();
        gMessaggi.clear();
        stato.ResumeTiming();
        MainModulo::RicostruisciCatalogo(false);
    }
    if (!gMessaggi.isEmpty()) stato.SkipWithError(qPrintable(gMessaggi.join(" | ")));
    stato.counters["aziende"] = gStudio.codici.size();
}

// A company in the middle of the catalogue opened again (put in line and opened, its keys
// derived anew), with the wait window as the program shows it. The first opening of the day,
// with its compaction, comes before the measure.
void AperturaDitta(benchmark::State& stato) {
    const QString scelta = gStudio.codici.value(gStudio.codici.size() / 2);
    bool aperta = true;
    {
        QString codice = scelta;
        QString anno = gStudio.anno;
        mDittaInLinea::ImpostaDittaInLinea(codice, anno);
        aperta = mDittaInLinea::ApriDitta(false);
        mDittaInLinea::ChiudiDitta(true);
        QCoreApplication::processEvents();
    }
    for (auto _ : stato) {
        stato.PauseTiming();
        db::DimenticaChiavi();
        stato.ResumeTiming();
        QString codice = scelta;
        QString anno = gStudio.anno;
        mDittaInLinea::ImpostaDittaInLinea(codice, anno);
        aperta = aperta && mDittaInLinea::ApriDitta(false);
        stato.PauseTiming();
        mDittaInLinea::ChiudiDitta(true);
        QCoreApplication::processEvents();
        stato.ResumeTiming();
    }
    if (!aperta) stato.SkipWithError("ditta non aperta");
}

// The open-company window: shown with its list of the catalogue, then a search for the code of
// the last company.
void ElencoApriAzienda(benchmark::State& stato) {
    QPointer<PaginaFinta> pagina;
    qdExplorerBar::RegistraCreaPagina([&pagina](QWidget*) {
        pagina = new PaginaFinta;
        return pagina.data();
    });
    MainModulo::ApriArchiviStudio();
    // The list is in the order of the names: the last company is looked for by its name.
    const QString cercato = gStudio.codici.value(gStudio.codici.size() - 1);
    const QString nome = QStringLiteral("AZIENDA DI PROVA %1").arg(gStudio.codici.size());
    QString trovato;
    const auto corrente = [](frmApriAzienda* w) {
        qdScheda::SorgenteElenco* e = w->qdExplorerBar1->DatElenco();
        return e && !e->Eof() ? e->Value(QStringLiteral("Codice")).testo().trimmed() : QString();
    };
    for (auto _ : stato) {
        auto* w = new frmApriAzienda();
        w->show();
        if (!QTest::qWaitFor([w] { return w->qdExplorerBar1->NumeroSchedeInput() != 255; }, 60000)) {
            stato.SkipWithError("elenco non caricato");
            delete w;
            break;
        }
        pagina->Digita(QStringLiteral("txtRicerca"), nome);
        if (!QTest::qWaitFor([&] { return corrente(w) == cercato; }, 10000))
            stato.SkipWithError("ricerca senza esito");
        trovato = corrente(w);
        stato.PauseTiming();
        delete w;
        QApplication::processEvents();
        stato.ResumeTiming();
    }
    if (trovato != cercato)
        stato.SkipWithError(
            qPrintable(QStringLiteral("la ricerca di %1 ha dato '%2'").arg(cercato, trovato)));
    MainModulo::ChiudiArchiviStudio();
    qdExplorerBar::RegistraCreaPagina(nullptr);
}

// The reference of the start: a minimal Qt WebEngine program, started to its one local page
// loaded.
void PaginaMinima(benchmark::State& stato) {
    CartellaProva cartella;
    const QString pagina =
        cartella.scrivi(QStringLiteral("pagina.htm"), "<html><body><p>Attendere prego</p></body></html>\n");
    for (auto _ : stato) {
        QProcess p;
        p.setProcessEnvironment(ambienteFigli());
        QElapsedTimer orologio;
        orologio.start();
        p.start(QStringLiteral(CORVANE_PAGINA_MINIMA), {pagina});
        QByteArray uscita;
        double secondi = -1;
        while (secondi < 0 && p.waitForReadyRead(120000)) {
            uscita += p.readAllStandardOutput();
            if (uscita.contains("pagina-caricata\n")) secondi = double(orologio.nsecsElapsed()) / 1e9;
        }
        if (!p.waitForFinished(60000) || p.exitCode() != 0 || secondi < 0) {
            stato.SkipWithError("il programma minimo non ha caricato la sua pagina");
            return;
        }
        stato.SetIterationTime(secondi);
    }
}

// The reference of the rebuild and of the opening: the sqlcipher shell opening a company's
// general archive with the password (one key derivation), and with it its latest year's
// archive attached (two).
void ShellApre(benchmark::State& stato, int archivi) {
    const QString cartella = ditte() + gStudio.codici.value(gStudio.codici.size() / 2) + u'/';
    const QString generali = os::PercorsoReale(cartella + QStringLiteral("DatiGenerali.mdb"));
    const QString esercizio =
        os::PercorsoReale(cartella + QStringLiteral("Esercizio") + gStudio.anno + QStringLiteral(".mdb"));
    QString password = os::PasswordArchivi();
    QString sql = QStringLiteral("SELECT count(*) > 0 FROM sqlite_master");
    if (archivi == 2)
        sql +=
            QStringLiteral(";\nATTACH DATABASE '%1' AS e KEY '%2';\nSELECT count(*) > 0 FROM e.sqlite_master")
                .arg(QString(esercizio).replace(u'\'', QStringLiteral("''")),
                     QString(password).replace(u'\'', QStringLiteral("''")));
    QStringList righe;
    for (auto _ : stato) righe = RigheSqlcipher(generali, password, sql);
    if (righe != QStringList(archivi, QStringLiteral("1")))
        stato.SkipWithError(
            qPrintable(QStringLiteral("la shell non ha letto gli archivi: ") + righe.join(" | ")));
}

QString destinazione() {
    const QString d = gStudio.home + QStringLiteral("copie/");
    QDir().mkpath(d);
    return d;
}

QString pacchetto() {
    return destinazione() + QStringLiteral("Corvane.QDB");
}

void CopiaDiSicurezza(benchmark::State& stato, bool tutte) {
    QList<CopiaSicurezza::RigaAzienda> elenco;
    QStringList cartelle;
    for (const QString& c : tutte ? gStudio.codici : gStudio.codici.mid(0, 1)) {
        elenco.append({true, c, c});
        cartelle << ditte() + c;
    }
    if (tutte) cartelle << gStudio.dati + QStringLiteral("DOC");
    const double cpu = cpuMs(RUSAGE_SELF);
    for (auto _ : stato) {
        if (!CopiaSicurezza::EseguiCopiaSicurezza(QStringLiteral("prova"), destinazione(), QString(), true,
                                                  tutte, elenco, nullptr)) {
            stato.SkipWithError(qPrintable(QStringLiteral("copia non scritta: ") + gMessaggi.join(" | ")));
            return;
        }
    }
    stato.counters["cpu_ms"] = (cpuMs(RUSAGE_SELF) - cpu) / double(stato.iterations());
    stato.SetBytesProcessed(stato.iterations() * byteDi(cartelle));
    stato.counters["MB"] = double(QFileInfo(pacchetto()).size()) / 1048576.0;
}

// "zip -r" of the same folders; with memorizza, "zip -r -n .mdb:.bak:.pdf", which stores the
// archives, their copies and the PDFs as they are.
void ZipDegliStessiFile(benchmark::State& stato, bool tutte, bool memorizza) {
    QStringList argomenti{QStringLiteral("-r"), QStringLiteral("-q")};
    if (memorizza) argomenti << QStringLiteral("-n") << QStringLiteral(".mdb:.bak:.pdf");
    argomenti << destinazione() + QStringLiteral("zipr.zip");
    QStringList cartelle;
    if (tutte) {
        argomenti << QStringLiteral("DIT") << QStringLiteral("DOC");
        cartelle << ditte() << gStudio.dati + QStringLiteral("DOC");
    } else {
        argomenti << QStringLiteral("DIT/") + gStudio.codici.value(0);
        cartelle << ditte() + gStudio.codici.value(0);
    }
    double cpu = 0;
    for (auto _ : stato) {
        stato.PauseTiming();
        QFile::remove(destinazione() + QStringLiteral("zipr.zip"));
        stato.ResumeTiming();
        const double prima = cpuMs(RUSAGE_CHILDREN);
        QProcess z;
        z.setWorkingDirectory(gStudio.dati);
        z.start(QStringLiteral("zip"), argomenti);
        if (!z.waitForFinished(-1) || z.exitCode() != 0) {
            stato.SkipWithError("zip -r non è riuscito");
            return;
        }
        cpu += cpuMs(RUSAGE_CHILDREN) - prima;
    }
    stato.counters["cpu_ms"] = cpu / double(stato.iterations());
    stato.SetBytesProcessed(stato.iterations() * byteDi(cartelle));
    stato.counters["MB"] = double(QFileInfo(destinazione() + QStringLiteral("zipr.zip")).size()) / 1048576.0;
}

// The archives of the studio (the company folders and the standard documents).
QStringList archiviDelloStudio() {
    QStringList r;
    for (const QString& c : {ditte(), gStudio.dati + QStringLiteral("DOC/")}) {
        QDirIterator it(c, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) && !f.contains(QLatin1String(".BAK/")))
                r << f;
        }
    }
    return r;
}

// The archives of one company's folder: what its restore checks, each opened with its key.
int archiviDellaDitta(const QString& codice) {
    int n = 0;
    QDirIterator it(ditte() + codice, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (it.next().endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) ++n;
    return n;
}

// The companies the rebuild of the catalogue reads: every company folder of the studio, the
// demonstration company shipped with the program among them.
int aziendeNelloStudio() {
    int n = 0;
    for (const QString& d : QDir(ditte()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!os::PercorsoReale(ditte() + d + QStringLiteral("/DatiGenerali.mdb")).isEmpty()) ++n;
    return n;
}

// The floor of the key derivations: n keys derived as the archive format derives them
// (PBKDF2-HMAC-SHA1 of the password and a salt of 16 bytes, with the iterations the sqlcipher
// shell reports), spread over the machine's cores.
void Derivazioni(benchmark::State& stato, int quante) {
    const QStringList iterazioni = RigheSqlcipher(archiviDelloStudio().value(0), os::PasswordArchivi(),
                                                  QStringLiteral("PRAGMA kdf_iter"));
    const unsigned giri = iterazioni.value(0).toUInt();
    if (giri == 0 || quante <= 0) {
        stato.SkipWithError(qPrintable(QStringLiteral("iterazioni non lette: ") + iterazioni.join(" | ")));
        return;
    }
    const QByteArray password = os::PasswordArchivi().toUtf8();
    QList<QByteArray> sali;
    for (int i = 0; i < quante; ++i) {
        QByteArray s(16, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(s.data()), 4);
        sali << s;
    }
    QThreadPool pool;
    pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    for (auto _ : stato) {
        for (const QByteArray& s : sali)
            pool.start([&password, s, giri] {
                uint8_t chiave[32];
                pbkdf2_hmac_sha1(
                    size_t(password.size()), reinterpret_cast<const uint8_t*>(password.constData()), giri,
                    size_t(s.size()), reinterpret_cast<const uint8_t*>(s.constData()), sizeof chiave, chiave);
                benchmark::DoNotOptimize(chiave);
            });
        pool.waitForDone();
    }
    stato.counters["chiavi"] = quante;
}

// The whole studio restored from the package the backup wrote: every company and the
// standard documents in place of their folders, which stay as ".BAK" (removed after each
// measure, like the restore's work folder).
void RipristinoStudio(benchmark::State& stato) {
    ArchivioCompresso::ImpostaSceltaPacchetto([](QWidget*, const QString&) { return pacchetto(); });
    ArchivioCompresso::ImpostaSceltaElementi(
        [](QWidget*, const ArchivioCompresso::Descrizione&, QList<ArchivioCompresso::Elemento>& elementi) {
            for (ArchivioCompresso::Elemento& e : elementi) e.Scelto = true;
            return true;
        });
    int sostituite = 0;
    // The restore's parts, from its steps: the package unpacked (with the checks of its
    // archives on the other cores), the items rebuilt and their files on disk, the swaps with
    // the catalogue, the end.
    QElapsedTimer orologio;
    std::map<std::string, std::vector<double>> parti;
    double ultimoControllo = 0, primaSostituzione = -1, estratta = 0, finite = 0;
    vb::ImpostaGuastoPerProve([&](const QString& passo) {
        const double ms = double(orologio.nsecsElapsed()) / 1e6;
        if (passo == QLatin1String("copia estratta"))
            estratta = ms;
        else if (passo.startsWith(QLatin1String("controllo dell'azienda")))
            ultimoControllo = ms;
        else if (passo.startsWith(QLatin1String("sostituzione ")) && primaSostituzione < 0)
            primaSostituzione = ms;
        else if (passo == QLatin1String("sostituzioni finite"))
            finite = ms;
    });
    for (auto _ : stato) {
        stato.PauseTiming();
        db::DimenticaChiavi();
        gMessaggi.clear();
        primaSostituzione = -1;
        stato.ResumeTiming();
        orologio.start();
        RipristinoCopia::RipristinaCopia();
        const double fine = double(orologio.nsecsElapsed()) / 1e6;
        stato.PauseTiming();
        parti["estrazione_ms"].push_back(estratta);
        parti["ricostruzione_ms"].push_back(ultimoControllo - estratta);
        parti["prima_degli_scambi_ms"].push_back(primaSostituzione - ultimoControllo);
        parti["scambi_ms"].push_back(finite - primaSostituzione);
        parti["fine_ms"].push_back(fine - finite);
        sostituite = 0;
        for (const QString& d : QDir(ditte()).entryList({QStringLiteral("*.BAK")}, QDir::Dirs)) {
            ++sostituite;
            QDir(ditte() + d).removeRecursively();
        }
        QDir(gStudio.dati + QStringLiteral("DOC.BAK")).removeRecursively();
        stato.ResumeTiming();
    }
    vb::ImpostaGuastoPerProve({});
    for (auto& [nome, tempi] : parti) {
        std::sort(tempi.begin(), tempi.end());
        stato.counters[nome] = tempi[tempi.size() / 2];
    }
    ArchivioCompresso::ImpostaSceltaPacchetto({});
    ArchivioCompresso::ImpostaSceltaElementi({});
    if (!gMessaggi.isEmpty())
        stato.SkipWithError(qPrintable(gMessaggi.join(" | ")));
    else if (sostituite < gStudio.codici.size())
        stato.SkipWithError(qPrintable(
            QStringLiteral("ripristinate %1 aziende di %2").arg(sostituite).arg(gStudio.codici.size())));
    stato.SetBytesProcessed(stato.iterations() * QFileInfo(pacchetto()).size());
}

// The company restored alone: the one in the middle of the list.
QString dittaDaRipristinare() {
    return gStudio.codici.value(gStudio.codici.size() / 2);
}

// One company restored out of the whole studio's package; the folder it replaces removed
// after each measure.
void RipristinoUnaDitta(benchmark::State& stato) {
    const QString codice = dittaDaRipristinare();
    ArchivioCompresso::ImpostaSceltaPacchetto([](QWidget*, const QString&) { return pacchetto(); });
    ArchivioCompresso::ImpostaSceltaElementi([&codice](QWidget*, const ArchivioCompresso::Descrizione&,
                                                       QList<ArchivioCompresso::Elemento>& elementi) {
        for (ArchivioCompresso::Elemento& e : elementi) e.Scelto = e.Codice == codice;
        return true;
    });
    bool sostituita = false;
    for (auto _ : stato) {
        stato.PauseTiming();
        db::DimenticaChiavi();
        gMessaggi.clear();
        stato.ResumeTiming();
        RipristinoCopia::RipristinaCopia();
        stato.PauseTiming();
        sostituita = QDir(ditte() + codice + QStringLiteral(".BAK")).removeRecursively() &&
                     QFileInfo::exists(ditte() + codice);
        stato.ResumeTiming();
    }
    ArchivioCompresso::ImpostaSceltaPacchetto({});
    ArchivioCompresso::ImpostaSceltaElementi({});
    if (!gMessaggi.isEmpty())
        stato.SkipWithError(qPrintable(gMessaggi.join(" | ")));
    else if (!sostituita)
        stato.SkipWithError(qPrintable(QStringLiteral("azienda %1 non ripristinata").arg(codice)));
}

// Its reference: "unzip -q" of that company's entries alone.
void UnzipUnaDitta(benchmark::State& stato) {
    const QString cartella = gStudio.home + QStringLiteral("unzip1/");
    const QString voci = QStringLiteral("{DITTA}{%1}*").arg(dittaDaRipristinare());
    for (auto _ : stato) {
        stato.PauseTiming();
        QDir(cartella).removeRecursively();
        stato.ResumeTiming();
        QProcess u;
        u.start(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), pacchetto(), voci,
                                          QStringLiteral("-d"), cartella});
        if (!u.waitForFinished(-1) || u.exitCode() != 0) {
            stato.SkipWithError("unzip -q non è riuscito");
            return;
        }
    }
    QDir(cartella).removeRecursively();
}

// The reference of the restore: "unzip -q" of the same package into a folder of its own.
void UnzipStudio(benchmark::State& stato) {
    const QString cartella = gStudio.home + QStringLiteral("unzip/");
    for (auto _ : stato) {
        stato.PauseTiming();
        QDir(cartella).removeRecursively();
        stato.ResumeTiming();
        QProcess u;
        u.start(QStringLiteral("unzip"),
                {QStringLiteral("-q"), QStringLiteral("-o"), pacchetto(), QStringLiteral("-d"), cartella});
        if (!u.waitForFinished(-1) || u.exitCode() != 0) {
            stato.SkipWithError("unzip -q non è riuscito");
            return;
        }
    }
    QDir(cartella).removeRecursively();
    stato.SetBytesProcessed(stato.iterations() * QFileInfo(pacchetto()).size());
}

void Registra(int n) {
    const auto conNome = [n](const char* nome) {
        return QStringLiteral("%1/%2").arg(nome).arg(n).toStdString();
    };
    // Each measure once per repetition, its median taken (a single run on a shared machine
    // misses its goal by the noise of the moment).
    const auto misura = [](benchmark::internal::Benchmark* b, bool manuale = false) {
        b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(gRipetizioni);
        if (manuale)
            b->UseManualTime();
        else
            b->UseRealTime();
    };
    misura(benchmark::RegisterBenchmark(conNome("PaginaMinima").c_str(), PaginaMinima), true);
    misura(benchmark::RegisterBenchmark(conNome("ShellApreArchivio").c_str(), ShellApre, 1));
    misura(benchmark::RegisterBenchmark(conNome("ShellApreDitta").c_str(), ShellApre, 2));
    misura(benchmark::RegisterBenchmark(conNome("Avvio").c_str(), Avvio), true);
    misura(benchmark::RegisterBenchmark(conNome("RicostruzioneCatalogo").c_str(), RicostruzioneCatalogo));
    misura(benchmark::RegisterBenchmark(conNome("AperturaDitta").c_str(), AperturaDitta));
    misura(benchmark::RegisterBenchmark(conNome("ElencoApriAzienda").c_str(), ElencoApriAzienda));
    misura(benchmark::RegisterBenchmark(conNome("CopiaDitta").c_str(), CopiaDiSicurezza, false));
    misura(benchmark::RegisterBenchmark(conNome("ZipDitta").c_str(), ZipDegliStessiFile, false, false));
    misura(benchmark::RegisterBenchmark(conNome("CopiaStudio").c_str(), CopiaDiSicurezza, true));
    misura(benchmark::RegisterBenchmark(conNome("ZipStudio").c_str(), ZipDegliStessiFile, true, false));
    misura(benchmark::RegisterBenchmark(conNome("ZipStudioMemorizzato").c_str(), ZipDegliStessiFile, true,
                                        true));
    // The studio's backup just written is the package the restore and unzip read.
    misura(benchmark::RegisterBenchmark(conNome("UnzipStudio").c_str(), UnzipStudio));
    misura(benchmark::RegisterBenchmark(conNome("DerivazioniRipristino").c_str(), Derivazioni,
                                        int(archiviDelloStudio().size())));
    misura(benchmark::RegisterBenchmark(conNome("DerivazioniCatalogo").c_str(), Derivazioni,
                                        2 * aziendeNelloStudio()));
    misura(benchmark::RegisterBenchmark(conNome("RipristinoStudio").c_str(), RipristinoStudio));
    misura(benchmark::RegisterBenchmark(conNome("UnzipUnaDitta").c_str(), UnzipUnaDitta));
    // One company's restore derives the keys of its archives, to check them, and of the studio
    // archive, to record it in the catalogue.
    misura(benchmark::RegisterBenchmark(conNome("DerivazioniUnaDitta").c_str(), Derivazioni,
                                        archiviDellaDitta(dittaDaRipristinare()) + 1));
    misura(benchmark::RegisterBenchmark(conNome("RipristinoUnaDitta").c_str(), RipristinoUnaDitta));
}

// The console report, and after each size the goals as ratios to their references and, from
// the second size on, how each step grew against the companies.
class Rapporti : public RapportoConErrori {
  public:
    // The median of the repetitions of each measure (the one run when there is only one).
    void ReportRuns(const std::vector<Run>& runs) override {
        RapportoConErrori::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) {
                errori_.insert(r.run_name.function_name);
                continue;
            }
            const bool mediana = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!mediana && !(r.run_type == Run::RT_Iteration && r.repetitions <= 1)) continue;
            if (errori_.count(r.run_name.function_name)) continue;
            tempi_[r.run_name.function_name] = r.GetAdjustedRealTime();
            for (const char* c : {"MB", "cpu_ms"})
                if (const auto v = r.counters.find(c); v != r.counters.end())
                    contatori_[r.run_name.function_name + '.' + c] = v->second;
        }
    }

    // The figures of one size (all in milliseconds).
    void Stampa(int n) {
        const auto t = [&](const char* nome) {
            const auto it = tempi_.find(QStringLiteral("%1/%2").arg(nome).arg(n).toStdString());
            return it == tempi_.end() ? -1.0 : it->second;
        };
        const auto contatore = [&](const char* nome, const char* quale) {
            const auto it =
                contatori_.find(QStringLiteral("%1/%2.%3").arg(nome).arg(n).arg(quale).toStdString());
            return it == contatori_.end() ? -1.0 : it->second;
        };
        const auto mb = [&](const char* nome) { return contatore(nome, "MB"); };
        const auto cpu = [&](const char* nome) { return contatore(nome, "cpu_ms"); };
        // A goal of 0 is a figure shown beside its reference, without a goal.
        const auto riga = [](const char* cosa, double misura, double riferimento, double obiettivo,
                             const char* unita = "ms") {
            if (misura < 0 || riferimento <= 0) {
                std::fprintf(stderr, "  %-58s non misurato\n", cosa);
                return;
            }
            const double r = misura / riferimento;
            if (obiettivo <= 0) {
                std::fprintf(stderr, "  %-58s %8.2f / %8.2f %s = %5.2fx\n", cosa, misura, riferimento, unita,
                             r);
                return;
            }
            std::fprintf(stderr, "  %-58s %8.2f / %8.2f %s = %5.2fx (obiettivo <= %.2fx) %s\n", cosa, misura,
                         riferimento, unita, r, obiettivo, r <= obiettivo ? "raggiunto" : "NON RAGGIUNTO");
        };
        // The larger of two floors that overlap (unknown when either is).
        const auto maggiore = [](double a, double b) { return a < 0 || b < 0 ? -1.0 : qMax(a, b); };
        const int aziende = gStudio.codici.size();
        std::fprintf(stderr, "Obiettivi, %d aziende:\n", n);
        riga("ricostruzione del catalogo per azienda / shell, un archivio",
             t("RicostruzioneCatalogo") < 0 ? -1 : t("RicostruzioneCatalogo") / qMax(1, aziende),
             t("ShellApreArchivio"), 0.25);
        riga("ricostruzione del catalogo / due derivazioni per azienda", t("RicostruzioneCatalogo"),
             t("DerivazioniCatalogo"), 1.5);
        riga("copia dello studio / zip -r", t("CopiaStudio"), t("ZipStudio"), 0.7);
        riga("copia dello studio / zip -r -n .mdb:.bak:.pdf", t("CopiaStudio"), t("ZipStudioMemorizzato"), 0);
        riga("CPU della copia dello studio / CPU di zip -r -n", cpu("CopiaStudio"),
             cpu("ZipStudioMemorizzato"), 1.5);
        riga("dimensione del pacchetto / zip -r", mb("CopiaStudio"), mb("ZipStudio"), 0, "MB");
        riga("dimensione del pacchetto / zip -r -n .mdb:.bak:.pdf", mb("CopiaStudio"),
             mb("ZipStudioMemorizzato"), 0, "MB");
        riga("ripristino dello studio / unzip -q", t("RipristinoStudio"), t("UnzipStudio"), 0);
        riga("ripristino dello studio / derivazioni su tutti i core", t("RipristinoStudio"),
             t("DerivazioniRipristino"), 0);
        riga("ripristino dello studio / il maggiore dei due", t("RipristinoStudio"),
             maggiore(t("UnzipStudio"), t("DerivazioniRipristino")), 1.5);
        riga("ripristino di un'azienda / unzip -q delle sue voci", t("RipristinoUnaDitta"),
             t("UnzipUnaDitta"), 0);
        riga("ripristino di un'azienda / le sue derivazioni su tutti i core", t("RipristinoUnaDitta"),
             t("DerivazioniUnaDitta"), 0);
        riga("ripristino di un'azienda / il maggiore dei due", t("RipristinoUnaDitta"),
             maggiore(t("UnzipUnaDitta"), t("DerivazioniUnaDitta")), 0);
        riga("apertura di una ditta / shell, i suoi due archivi", t("AperturaDitta"), t("ShellApreDitta"),
             0.5);
        riga("avvio al programma pronto / programma WebEngine minimo", t("Avvio"), t("PaginaMinima"), 1.2);
        misure_.push_back({n, {}});
        for (const char* passo : {"Avvio", "RicostruzioneCatalogo", "AperturaDitta", "ElencoApriAzienda",
                                  "CopiaDitta", "CopiaStudio", "RipristinoStudio"})
            misure_.back().second[passo] = t(passo);
        if (misure_.size() < 2) return;
        const auto& [n0, primo] = misure_.front();
        std::fprintf(stderr, "Crescita da %d a %d aziende (aziende x%.1f):\n", n0, n, double(n) / n0);
        for (const auto& [passo, tempo] : misure_.back().second) {
            const double prima = primo.at(passo);
            if (prima <= 0 || tempo < 0) continue;
            // Linear within a tenth: x10 companies in at most x11 the time.
            const double crescita = tempo / prima;
            std::fprintf(
                stderr, "  %-22s x%6.2f (al piu' x%.2f) %s\n", passo.c_str(), crescita, 1.1 * double(n) / n0,
                crescita <= 1.1 * double(n) / n0 ? "(non piu' delle aziende)" : "CRESCE PIU' DELLE AZIENDE");
        }
    }

  private:
    std::map<std::string, double> tempi_;
    std::map<std::string, double> contatori_;
    std::set<std::string> errori_;
    std::vector<std::pair<int, std::map<std::string, double>>> misure_;
};

// The menu pages of the windows, where the frame reads them.
void CopiaPagine() {
    const QString menu = qdExplorerBar::CartellaProgramma() + QStringLiteral("Menu/");
    QDir().mkpath(menu);
    for (const QString& f : QDir(QStringLiteral(CORVANE_BUILD_SHARE "/Menu")).entryList(QDir::Files))
        if (!QFile::exists(menu + f)) QFile::copy(QStringLiteral(CORVANE_BUILD_SHARE "/Menu/") + f, menu + f);
}

}  // namespace

int main(int argc, char** argv) {
    os::FissaFusoOrario();  // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Corvane");
    QApplication::setOrganizationName("Veltrano");
    benchmark::Initialize(&argc, argv);
    const QString misure = qEnvironmentVariable("CORVANE_CARICO_AZIENDE", QStringLiteral("30,300"));
    gRipetizioni = qMax(1, qEnvironmentVariableIntValue("CORVANE_CARICO_RIPETIZIONI"));
    if (!qEnvironmentVariableIsSet("CORVANE_CARICO_RIPETIZIONI")) gRipetizioni = 3;
    // The wait window made ahead, as the program makes it once its start is over.
    frmAttesa::Registra();
    frmAttesa::Prepara();
    // The restore's question before it replaces a company is answered Yes; any other message
    // is a failure of the measure.
    auto precedente = vb::ImpostaIntercettaMsgBox([](const QString& testo, int stile, const QString&) {
        if ((stile & 7) == vb::vbYesNo) return int(vb::vbYes);
        gMessaggi << testo;
        return int(vb::vbAbort);
    });
    Rapporti rapporti;
    for (const QString& voce : misure.split(u',', Qt::SkipEmptyParts)) {
        const int n = voce.trimmed().toInt();
        if (n <= 0) continue;
        CartellaProva prova;
        QElapsedTimer t;
        t.start();
        gStudio = {};
        QString errore;
        if (!carico::GeneraStudio(prova.file("home/"), n, &gStudio, &errore)) {
            std::fprintf(stderr, "studio di %d aziende non generato: %s\n", n, qPrintable(errore));
            return 1;
        }
        CopiaPagine();
        // On disk before the measures, so that none pays for the writing of the generator.
        ::sync();
        std::fprintf(stderr, "studio di %d aziende generato in %.1f s: %.1f MB, %.2f MB la prima azienda\n",
                     n, t.elapsed() / 1000.0, byteDi({gStudio.dati}) / 1048576.0,
                     gStudio.byteDitta / 1048576.0);
        Registra(n);
        benchmark::RunSpecifiedBenchmarks(&rapporti);
        benchmark::ClearRegisteredBenchmarks();
        rapporti.Stampa(n);
        for (const QString& c : qdGestioneTabelle::ConnessioniAperte().Nomi())
            qdGestioneTabelle::ChiudiDatabase(c, false);
        TabellaPercorsi::Svuota();
        os::ImpostaCartellaCondivisa(QString());
    }
    vb::ImpostaIntercettaMsgBox(precedente);
    frmAttesa::Distruggi();  // its page before its profile, as the program ends
    benchmark::Shutdown();
    return rapporti.Errori() ? 1 : 0;
}
