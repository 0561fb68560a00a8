// The XBRL instance measured on the demonstration company's year: writing its instance, opening
// its year archive, reading the instance back (decoded, parsed, checked whole) and loading it
// into the year (rolled back each time); and an instance made larger with facts of other names
// (1, 4 and 15 MB, under the readers' limit) read, checked and loaded: the time grows with the
// size alone. Goals: the archive opens in under 50 ms; the 15 MB instance is read, checked and
// loaded in at most 1.5 times a bare QXmlStreamReader pass over the same file, both measured in
// turn in the same run (the best of five each), the ratio printed. The instance and the external
// export made 2 to 16 MiB large by one comment are read and loaded in time that grows with the
// size alone, the 16 MiB comment in under a second. Each reading, of an instance and of an
// external export, made large by one comment, by many facts or by deeply nested elements, beside
// a bare QXmlStreamReader pass over the same file in the same iteration: the median of each, the
// ratio of the reading with its checks printed against its goal (at most 1.5), and of the
// reading with the loading that follows (rolled back) beside it.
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
#include <algorithm>
#include <cstdio>
#include <vector>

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

// The shapes of a large file: one comment, many facts, elements nested deep.
enum class Forma { Commento, Fatti, Profondo };

const char* nomeForma(Forma f) {
    return f == Forma::Commento ? "un commento" : f == Forma::Fatti ? "molti fatti" : "elementi annidati";
}

// The text made about `byte` large in that shape, before the first occurrence of `prima` (the
// comment, the nesting) or with facts added (made by `fatto` from their number).
QString ingrandita(const QString& testo, Forma forma, const QString& prima, qsizetype byte,
                   const std::function<QString(int)>& fatto) {
    switch (forma) {
        case Forma::Commento:
            return ConUnCommento(testo, prima, byte);
        case Forma::Fatti: {
            const qsizetype dove = testo.indexOf(prima);
            QString r = testo.left(dove);
            r.reserve(byte + testo.size());
            for (int i = 0; r.size() < byte; ++i) r += fatto(i);
            return r + testo.mid(dove);
        }
        case Forma::Profondo: {
            const qsizetype livelli = byte / 15;  // "<Annidato>" and "</Annidato>" are 21 bytes
            QString r = testo.left(testo.indexOf(prima));
            r.reserve(byte + testo.size());
            for (qsizetype i = 0; i < livelli / 2; ++i) r += QStringLiteral("<Annidato>");
            for (qsizetype i = 0; i < livelli / 2; ++i) r += QStringLiteral("</Annidato>");
            return r + testo.mid(testo.indexOf(prima));
        }
    }
    return testo;
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A bare QXmlStreamReader pass over the file, read from disk and decoded by the reader: its
// milliseconds, or -1 when the file is no XML (a fragment is read inside a root of its own).
double letturaNuda(const QString& file, bool frammento) {
    QElapsedTimer t;
    t.start();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    QXmlStreamReader x;
    if (frammento) {
        // The elements inside a root of their own, after the declaration.
        const QByteArray tutto = f.readAll();
        const qsizetype dichiarazione = tutto.startsWith("<?xml") ? tutto.indexOf("?>") + 2 : 0;
        x.addData(tutto.first(dichiarazione));
        x.addData(QByteArrayLiteral("<radice>"));
        x.addData(tutto.sliced(dichiarazione));
        x.addData(QByteArrayLiteral("</radice>"));
    } else {
        x.setDevice(&f);
    }
    while (!x.atEnd()) x.readNext();
    return x.hasError() ? -1 : double(t.nsecsElapsed()) / 1e6;
}

// An instance (esterno false) or an external export made 16 MiB large in that shape, read as
// its window reads it and loaded (rolled back), beside the bare pass.
void ControLetturaNuda(benchmark::State& stato, Forma forma, bool esterno) {
    prova::EsercizioProva anno{true};
    QString base;
    if (esterno) {
        base = QStringLiteral(
            "<?xml version=\"1.0\"?>\n<!-- Xml-Veltra-Corvane -->\n<CodiceFiscaleDitta>01234567890"
            "</CodiceFiscaleDitta>\n<EC.A.05.a anno=\"Attuale\">1234.56</EC.A.05.a>\n"
            "<EC.A.05.a anno=\"Precedente\">7</EC.A.05.a>\n<AT.A anno=\"Attuale\">5</AT.A>\n");
    } else {
        IstanzaXbrl::GeneraIstanzaXbrl(base, false);
    }
    const QString contesto = esterno ? QString() : LetturaXbrl::IdContestoDurata(base, true);
    const QString prima = esterno ? QStringLiteral("<EC.A.05.a") : QStringLiteral("<context ");
    const QString testo = ingrandita(
        base, forma, forma == Forma::Fatti && !esterno ? QStringLiteral("</xbrl>") : prima,
        qsizetype(16) * 1024 * 1024 - 4096, [&](int i) {
            return esterno ? QStringLiteral("<ZZ.%1 anno=\"Attuale\">%2</ZZ.%1>\n").arg(i % 500).arg(i)
                           : QStringLiteral(
                                 "<itcc-ci:Riempimento%1 contextRef=%2 unitRef=\"eur\" decimals=\"0\">%3"
                                 "</itcc-ci:Riempimento%1>\n")
                                 .arg(i % 500)
                                 .arg(contesto)
                                 .arg(i);
        });
    const QString file = anno.documenti() + (esterno ? "grande.xml" : "grande.xbrl");
    const QByteArray byte = testo.toUtf8();
    if (os::ScriviFileDati(file, byte) != 0) return stato.SkipWithError("non scritto");
    std::vector<double> nostra, carico, nuda;
    for (auto _ : stato) {
        QElapsedTimer t;
        t.start();
        QString letto;
        const QString errore = esterno ? CaricamentoDatiEsterni::LeggiDatiEsterni(file, &letto)
                                       : CaricamentoXbrl::LeggiIstanza(file, &letto);
        if (!errore.isEmpty()) return stato.SkipWithError(errore.toStdString().c_str());
        nostra.push_back(double(t.nsecsElapsed()) / 1e6);
        anno.c().BeginTrans();
        if (esterno)
            CaricamentoDatiEsterni::Carica(anno.c(), letto);
        else
            CaricamentoXbrl::Carica(anno.c(), letto);
        anno.c().RollbackTrans();
        carico.push_back(double(t.nsecsElapsed()) / 1e6);
        const double n = letturaNuda(file, esterno);
        if (n < 0) return stato.SkipWithError("lettura XML semplice non riuscita");
        nuda.push_back(n);
    }
    const double c = mediana(nostra), l = mediana(nuda), cc = mediana(carico);
    stato.counters["lettura_ms"] = c;
    stato.counters["con_caricamento_ms"] = cc;
    stato.counters["xml_ms"] = l;
    stato.counters["MB"] = double(byte.size()) / 1048576.0;
    const double r = c / l;
    std::fprintf(stderr,
                 "Obiettivo: lettura e controllo di %s di %.1f MiB con %s / lettura XML semplice %8.2f / "
                 "%8.2f ms = %5.2fx (obiettivo <= 1.50x) %s; con il caricamento %8.2f ms = %5.2fx\n",
                 esterno ? "dati esterni" : "istanza XBRL", double(byte.size()) / 1048576.0, nomeForma(forma),
                 c, l, r, r <= 1.5 ? "raggiunto" : "NON RAGGIUNTO", cc, cc / l);
}
BENCHMARK_CAPTURE(ControLetturaNuda, IstanzaCommento, Forma::Commento, false)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ControLetturaNuda, IstanzaFatti, Forma::Fatti, false)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ControLetturaNuda, IstanzaProfonda, Forma::Profondo, false)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ControLetturaNuda, EsterniCommento, Forma::Commento, true)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ControLetturaNuda, EsterniFatti, Forma::Fatti, true)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ControLetturaNuda, EsterniProfondi, Forma::Profondo, true)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
