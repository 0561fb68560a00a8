// The XBRL instance measured on the demonstration company's year: writing its instance, opening
// its year archive, reading the instance back (decoded, parsed, checked whole) and loading it
// into the year (rolled back each time); and an instance made larger with facts of other names
// (1, 4 and 15 MB, under the readers' limit) read, checked and loaded: the time grows with the
// size alone. Goals: the archive opens in under 50 ms; the 15 MB instance is read, checked and
// loaded in at most 1.5 times a bare QXmlStreamReader pass over the same file, both measured in
// turn in the same run (the best of five each), the ratio printed. The instance and the external
// export made 2 to 16 MiB large by one comment are read and loaded in time that grows with the
// size alone, the 16 MiB comment in under a second.
#include "IstanzaGonfiata.h"

#include "exchange/CaricamentoDatiEsterni.h"
#include "exchange/CaricamentoXbrl.h"
#include "exchange/IstanzaXbrl.h"
#include "notes/EsercizioProva.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/PermessiDati.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <cstdio>

namespace {

void ScritturaIstanzaDemo(benchmark::State& stato) {
    prova::EsercizioProva anno{true};
    for (auto _ : stato) {
        QString istanza;
        IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
        benchmark::DoNotOptimize(istanza);
    }
}
BENCHMARK(ScritturaIstanzaDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

void AperturaArchivio(benchmark::State& stato) {
    prova::EsercizioProva anno{true};
    const QString archivio = anno.cartelle.ditta("DEMO") + "Esercizio" + anno.anno + ".mdb";
    for (auto _ : stato) {
        db::ConnessionePtr c = db::Connessione::Apri(archivio, os::PasswordArchivi());
        c->Close();
    }
}
BENCHMARK(AperturaArchivio)->Unit(benchmark::kMillisecond)->UseRealTime();

void LetturaIstanza(benchmark::State& stato) {
    prova::EsercizioProva anno{true};
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    const QString file = anno.documenti() + "DEMO.xbrl";
    if (os::ScriviFileDati(file, istanza.toUtf8()) != 0) return stato.SkipWithError("istanza non scritta");
    for (auto _ : stato) {
        QString testo;
        const QString errore = CaricamentoXbrl::LeggiIstanza(file, &testo);
        if (!errore.isEmpty()) return stato.SkipWithError(errore.toStdString().c_str());
        benchmark::DoNotOptimize(CaricamentoXbrl::LeggiRiepilogo(testo));
    }
}
BENCHMARK(LetturaIstanza)->Unit(benchmark::kMillisecond)->UseRealTime();

void CaricamentoIstanza(benchmark::State& stato) {
    prova::EsercizioProva anno{true};
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    for (auto _ : stato) {
        anno.c().BeginTrans();
        CaricamentoXbrl::Carica(anno.c(), istanza);
        anno.c().RollbackTrans();
    }
}
BENCHMARK(CaricamentoIstanza)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demonstration year's instance made about that many megabytes large, in a file of the
// year's documents; empty when it cannot be written.
QString fileGrande(prova::EsercizioProva& anno, qint64 mega) {
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    const QString file = anno.documenti() + "grande.xbrl";
    return os::ScriviFileDati(file, IstanzaGonfiata(istanza, mega * 1000 * 1000).toUtf8()) == 0 ? file
                                                                                                : QString();
}

// A large instance read and checked whole, then loaded (rolled back): empty, or the refusal.
QString caricaGrande(prova::EsercizioProva& anno, const QString& file) {
    QString testo;
    const QString errore = CaricamentoXbrl::LeggiIstanza(file, &testo);
    if (!errore.isEmpty()) return errore;
    anno.c().BeginTrans();
    CaricamentoXbrl::Carica(anno.c(), testo);
    anno.c().RollbackTrans();
    return {};
}

// The time of a large instance: read and checked whole, then loaded (rolled back).
void IstanzaGrande(benchmark::State& stato) {
    prova::EsercizioProva anno{true};
    const QString file = fileGrande(anno, stato.range(0));
    if (file.isEmpty()) return stato.SkipWithError("non scritta");
    for (auto _ : stato) {
        const QString errore = caricaGrande(anno, file);
        if (!errore.isEmpty()) return stato.SkipWithError(errore.toStdString().c_str());
    }
    stato.SetBytesProcessed(stato.iterations() * QFileInfo(file).size());
}
BENCHMARK(IstanzaGrande)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// Start tags of many attributes, whose check of repeated names makes the XML parser's time grow
// with the square of their number: one tag of 60,000 attributes (about 700 KB) is refused before
// the parser (goal: under 1 s, in fact a few milliseconds); a file of 15 MB made only of tags of
// the most attributes allowed is the longest the parser may be kept busy by a file.
QString ConAttributi(int perTag, qsizetype dimensione) {
    QString t = QStringLiteral("<?xml version=\"1.0\"?>\n<xbrl>");
    t.reserve(dimensione + 64);
    QString tag = QStringLiteral("<f");
    for (int i = 0; i < perTag; ++i) tag += QStringLiteral(" a%1=\"vv\"").arg(i);
    tag += QStringLiteral("/>\n");
    do t += tag;
    while (t.size() < dimensione);
    return t + QStringLiteral("</xbrl>");
}

void TagDiTroppiAttributi(benchmark::State& stato) {
    prova::EsercizioProva anno{true};
    const QString file = anno.documenti() + "attributi.xbrl";
    if (os::ScriviFileDati(file, ConAttributi(60000, 0).toUtf8()) != 0)
        return stato.SkipWithError("non scritto");
    for (auto _ : stato) {
        QString testo;
        const QString errore = CaricamentoXbrl::LeggiIstanza(file, &testo);
        if (!errore.contains(QStringLiteral("attributi"))) return stato.SkipWithError("non rifiutato");
    }
    stato.SetBytesProcessed(stato.iterations() * QFileInfo(file).size());
}
BENCHMARK(TagDiTroppiAttributi)->Unit(benchmark::kMillisecond)->UseRealTime();

void TagAlLimiteDegliAttributi(benchmark::State& stato) {
    prova::EsercizioProva anno{true};
    const QString testo = ConAttributi(LetturaXbrl::kMassimoAttributi, 15 * 1000 * 1000);
    for (auto _ : stato)
        if (!LetturaXbrl::ControllaXml(testo).isEmpty()) return stato.SkipWithError("rifiutato");
    stato.SetBytesProcessed(stato.iterations() * testo.size());
}
BENCHMARK(TagAlLimiteDegliAttributi)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same load beside its floor, a bare QXmlStreamReader pass over the file (read from disk and
// decoded by the reader, token by token), in turn in each iteration: the best of each, and the
// goal's ratio printed.
void IstanzaGrandeControLetturaXml(benchmark::State& stato) {
    prova::EsercizioProva anno{true};
    const QString file = fileGrande(anno, stato.range(0));
    if (file.isEmpty()) return stato.SkipWithError("non scritta");
    double carica = 0, lettura = 0;
    for (auto _ : stato) {
        QElapsedTimer t;
        t.start();
        const QString errore = caricaGrande(anno, file);
        const double c = double(t.nsecsElapsed()) / 1e6;
        if (!errore.isEmpty()) return stato.SkipWithError(errore.toStdString().c_str());
        t.restart();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return stato.SkipWithError("file non letto");
        QXmlStreamReader x(&f);
        while (!x.atEnd()) x.readNext();
        const double l = double(t.nsecsElapsed()) / 1e6;
        if (x.hasError()) return stato.SkipWithError(x.errorString().toStdString().c_str());
        carica = carica > 0 ? std::min(carica, c) : c;
        lettura = lettura > 0 ? std::min(lettura, l) : l;
    }
    stato.counters["carico_ms"] = carica;
    stato.counters["xml_ms"] = lettura;
    const double r = carica / lettura;
    std::fprintf(stderr,
                 "Obiettivo: caricamento XBRL di %lld MB / lettura XML semplice %8.2f / %8.2f ms = %5.2fx "
                 "(obiettivo <= 1.50x) %s\n",
                 qlonglong(stato.range(0)), carica, lettura, r, r <= 1.5 ? "raggiunto" : "NON RAGGIUNTO");
}
BENCHMARK(IstanzaGrandeControLetturaXml)
    ->Arg(15)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A file made large by one comment (2, 4, 8 and 16 MiB, the last at the readers' limit) read as
// the windows read it: the instance read, checked whole and loaded, the external export read,
// checked and loaded (each load rolled back). Goal: the time grows with the size alone, as for a
// file of as many facts (IstanzaGrande); the 16 MiB comment in under a second.
void IstanzaConUnCommento(benchmark::State& stato) {
    prova::EsercizioProva anno{true};
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    const QString file = anno.documenti() + "commento.xbrl";
    const QByteArray byte =
        ConUnCommento(istanza, QStringLiteral("<context "), stato.range(0) * 1024 * 1024).toUtf8();
    if (os::ScriviFileDati(file, byte) != 0) return stato.SkipWithError("non scritta");
    for (auto _ : stato) {
        const QString errore = caricaGrande(anno, file);
        if (!errore.isEmpty()) return stato.SkipWithError(errore.toStdString().c_str());
    }
    stato.SetBytesProcessed(stato.iterations() * byte.size());
}
BENCHMARK(IstanzaConUnCommento)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void DatiEsterniConUnCommento(benchmark::State& stato) {
    prova::EsercizioProva anno{true};
    const QString esportazione = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!-- Xml-Veltra-Corvane -->\n<CodiceFiscaleDitta>01234567890"
        "</CodiceFiscaleDitta>\n<EC.A.05.a anno=\"Attuale\">1234.56</EC.A.05.a>\n"
        "<EC.A.05.a anno=\"Precedente\">7</EC.A.05.a>\n<AT.A anno=\"Attuale\">5</AT.A>\n");
    const QString file = anno.documenti() + "commento.xml";
    const QByteArray byte =
        ConUnCommento(esportazione, QStringLiteral("<EC.A.05.a"), stato.range(0) * 1024 * 1024).toUtf8();
    if (os::ScriviFileDati(file, byte) != 0) return stato.SkipWithError("non scritta");
    for (auto _ : stato) {
        QString testo;
        const QString errore = CaricamentoDatiEsterni::LeggiDatiEsterni(file, &testo);
        if (!errore.isEmpty()) return stato.SkipWithError(errore.toStdString().c_str());
        anno.c().BeginTrans();
        CaricamentoDatiEsterni::Carica(anno.c(), testo);
        anno.c().RollbackTrans();
    }
    stato.SetBytesProcessed(stato.iterations() * byte.size());
}
BENCHMARK(DatiEsterniConUnCommento)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
