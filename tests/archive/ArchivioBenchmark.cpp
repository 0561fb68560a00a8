// Reading an archive: opening it, reading 5,000 rows through a recordset and adding up a
// currency field, in C++ and through the exact Sum of the engine; the opening with and
// without a key already derived in the process; and the reading as a whole process of its
// own, beside the sqlcipher program doing the same.
#include "platform/db/Database.h"
#include "platform/db/TipiJet.h"
#include "tests/support/EsitoBenchmark.h"

#include <benchmark/benchmark.h>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

namespace {

const QString kChiave = QStringLiteral("chiave-benchmark");
constexpr int kRighe = 5000;

// The archive is built once for the whole run.
const QString& Archivio() {
    static QTemporaryDir cartella;
    static const QString percorso = [] {
        const QString p = cartella.filePath(QStringLiteral("Bilancio.mdb"));
        db::Connessione::CreaArchivio(p, kChiave);
        auto c = db::Connessione::Apri(p, kChiave);
        c->EseguiNativo(QStringLiteral("CREATE TABLE Voci (%1, %2, %3, %4)")
                            .arg(db::DefinizioneCampo(QStringLiteral("ID"), db::dbLong, 0, false, true),
                                 db::DefinizioneCampo(QStringLiteral("CodiceCEE"), db::dbText, 20, false),
                                 db::DefinizioneCampo(QStringLiteral("Descrizione"), db::dbText, 60, false),
                                 db::DefinizioneCampo(QStringLiteral("Importo"), db::dbCurrency, 0, false)));
        c->BeginTrans();
        for (int i = 0; i < kRighe; ++i)
            c->Execute(QStringLiteral("INSERT INTO Voci (CodiceCEE, Descrizione, Importo) VALUES (?, ?, ?)"),
                       {QStringLiteral("AT.A.%1").arg(i), QStringLiteral("Voce di bilancio %1").arg(i),
                        vb::Valuta::daGrezzo(123456789LL + i * 37LL)});
        c->CommitTrans();
        return p;
    }();
    return percorso;
}

// Reads every row through a recordset and adds up the CURRENCY column.
vb::Valuta SommaRighe(const db::ConnessionePtr& c) {
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Voci ORDER BY CodiceCEE"), c);
    vb::Valuta totale;
    for (; !rs.Eof(); rs.MoveNext()) totale += rs.Value(QStringLiteral("Importo")).CCur();
    return totale;
}

void LetturaRecordset(benchmark::State& stato) {
    const QString& p = Archivio();
    for (auto _ : stato) benchmark::DoNotOptimize(SommaRighe(db::Connessione::Apri(p, kChiave)));
    stato.SetItemsProcessed(stato.iterations() * kRighe);
}
BENCHMARK(LetturaRecordset)->Unit(benchmark::kMillisecond);

// Opening alone: the first one in a process derives the key from the password (the file
// format's whole derivation), the next ones find it derived.
void Apertura(benchmark::State& stato, bool primaVolta) {
    const QString& p = Archivio();
    for (auto _ : stato) {
        if (primaVolta) db::DimenticaChiavi();
        benchmark::DoNotOptimize(db::Connessione::Apri(p, kChiave));
    }
}
BENCHMARK_CAPTURE(Apertura, PrimaNelProcesso, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Apertura, ChiaveGiaDerivata, false)->Unit(benchmark::kMillisecond);

// The reading as a process of its own: this program started again to read (see main), or
// the sqlcipher program reading the same rows in the same order (with its own case-insensitive
// collation: it does not know the archives' one).
QString gProgramma;
void LetturaComeProcesso(benchmark::State& stato, bool sqlcipher) {
    const QString& p = Archivio();
    for (auto _ : stato) {
        QProcess pr;
        pr.setStandardOutputFile(QProcess::nullDevice());
        if (sqlcipher) {
            pr.start(QStringLiteral("sqlcipher"), {p});
            pr.write(
                QStringLiteral("PRAGMA key='%1';\nSELECT * FROM Voci ORDER BY CodiceCEE COLLATE NOCASE;\n")
                    .arg(kChiave)
                    .toUtf8());
            pr.closeWriteChannel();
        } else {
            pr.start(gProgramma, {QStringLiteral("--leggi"), p});
        }
        if (!pr.waitForFinished(60000) || pr.exitCode() != 0) {
            stato.SkipWithError("la lettura non è riuscita");
            return;
        }
    }
    stato.SetItemsProcessed(stato.iterations() * kRighe);
}
BENCHMARK_CAPTURE(LetturaComeProcesso, Programma, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LetturaComeProcesso, Sqlcipher, true)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reading on a connection already open: the opening's cost is mostly the key
// derivation of the encrypted file.
void LetturaSuConnessioneAperta(benchmark::State& stato) {
    auto c = db::Connessione::Apri(Archivio(), kChiave);
    for (auto _ : stato) benchmark::DoNotOptimize(SommaRighe(c));
    stato.SetItemsProcessed(stato.iterations() * kRighe);
}
BENCHMARK(LetturaSuConnessioneAperta)->Unit(benchmark::kMillisecond);

void SommaSql(benchmark::State& stato) {
    auto c = db::Connessione::Apri(Archivio(), kChiave);
    for (auto _ : stato) {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT Sum(Importo) AS Totale FROM Voci"), c);
        benchmark::DoNotOptimize(rs.Value(0).CCur());
    }
    stato.SetItemsProcessed(stato.iterations() * kRighe);
}
BENCHMARK(SommaSql)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Started again by LetturaComeProcesso: read the archive and end.
    if (argc == 3 && std::strcmp(argv[1], "--leggi") == 0) {
        auto c = db::Connessione::Apri(QString::fromLocal8Bit(argv[2]), kChiave);
        return c && SommaRighe(c) != vb::Valuta() ? 0 : 1;
    }
    gProgramma = QString::fromLocal8Bit(argv[0]);
    benchmark::Initialize(&argc, argv);
    const int esito = EseguiBenchmark();
    benchmark::Shutdown();
    return esito;
}
