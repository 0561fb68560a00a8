// Filling an amount grid: 400 rows of four columns (code, description, two amounts) read
// from a recordset into the editable grid, the number display of the amounts, and a repaint
// of the grid on screen.
#include "classlib/QDControls.h"
#include "formframe/cDataGrid.h"
#include "platform/db/Database.h"
#include "platform/db/TipiJet.h"
#include "tests/support/EsitoBenchmark.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>

namespace {

// Times the whole path from query to painted grid. The archive is built once and shared by every
// run, while the window and its editable columns are prepared before the timed loop. Each
// iteration then opens a new recordset, loads it into the same grid, starts editing on it and
// paints it. A final check on the row count and one formatted amount turns a wrongly filled grid
// into a benchmark error.
const QString kChiave = QStringLiteral("chiave-benchmark");
constexpr int kRighe = 400;

// The benchmark function can be entered several times while the library settles the iteration
// count, so the statics make the archive on the first call only. The folder is declared first and
// therefore destroyed last, after the connection to the file inside it.
db::ConnessionePtr Archivio() {
    static QTemporaryDir cartella;
    static const db::ConnessionePtr connessione = [] {
        const QString p = cartella.filePath(QStringLiteral("Esercizio2024.mdb"));
        db::Connessione::CreaArchivio(p, kChiave);
        auto c = db::Connessione::Apri(p, kChiave);
        c->EseguiNativo(
            QStringLiteral("CREATE TABLE Bilancio (%1, %2, %3, %4, %5)")
                .arg(
                    db::DefinizioneCampo(QStringLiteral("ID"), db::dbLong, 0, false, true),
                    db::DefinizioneCampo(QStringLiteral("Codice"), db::dbText, 20, false),
                    db::DefinizioneCampo(QStringLiteral("Descrizione"), db::dbText, 80, false),
                    db::DefinizioneCampo(QStringLiteral("ImportoAnnoAttuale"), db::dbCurrency, 0, false),
                    db::DefinizioneCampo(QStringLiteral("ImportoAnnoPrecedente"), db::dbCurrency, 0, false)));
        // One transaction covers all the inserts, sparing a commit for each row.
        c->BeginTrans();
        // Raw amounts count ten-thousandths: 123456700 is 12.345,67, and each row adds 3700, or
        // 0,37. ID is left out of the insert.
        for (int i = 0; i < kRighe; ++i)
            c->Execute(
                QStringLiteral("INSERT INTO Bilancio (Codice, Descrizione, ImportoAnnoAttuale, "
                               "ImportoAnnoPrecedente) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("AT.C.II.%1").arg(i), QStringLiteral("Crediti verso clienti, voce %1").arg(i),
                 vb::Valuta::daGrezzo(123456700LL + i * 3700LL),
                 vb::Valuta::daGrezzo(98765400LL - i * 100LL)});
        c->CommitTrans();
        return c;
    }();
    return connessione;
}

void RiempimentoGriglia(benchmark::State& stato) {
    auto archivio = Archivio();
    QWidget finestra;
    finestra.resize(900, 700);
    auto* griglia = new qdGriglia::GrigliaDati(&finestra);
    griglia->setObjectName(QStringLiteral("grdInput0"));
    griglia->setGeometry(10, 10, 880, 680);
    griglia->Cols(4);
    // Declared after finestra, so it is destroyed before the window that owns the grid.
    cDataGrid editabile;
    editabile.Inizializza(griglia);
    editabile.InitColonnaInput(3, true, 2, true);
    editabile.InitColonnaInput(4, true, 2, true);
    editabile.ColonnaInput(3)->Stile(QdTextBoxVALUTA);
    editabile.ColonnaInput(4)->Stile(QdTextBoxVALUTA);
    finestra.show();
    // Handles the events of the first showing here, outside the measured time.
    QCoreApplication::processEvents();
    const std::vector<qdGriglia::ColonnaRecordset> colonne{{QStringLiteral("Codice"), {}},
                                                           {QStringLiteral("Descrizione"), {}},
                                                           {QStringLiteral("ImportoAnnoAttuale"), {}},
                                                           {QStringLiteral("ImportoAnnoPrecedente"), {}}};
    for (auto _ : stato) {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM Bilancio ORDER BY Codice"), archivio);
        qdGriglia::CaricaRecordset(*griglia, rs, colonne);
        editabile.Inizia();
        // repaint() draws at once, whereas update() would only queue the painting and leave it out
        // of the measurement.
        griglia->viewport()->repaint();
    }
    // The extra row is the header. Row 1 holds "AT.C.II.0", first in text order, whose amount is
    // 12.345,67. A count still at 401 after many iterations also shows that each load replaces the
    // previous rows.
    if (griglia->Rows() != kRighe + 1 || griglia->TextMatrix(1, 3) != QStringLiteral("12.345,67"))
        stato.SkipWithError(QStringLiteral("la griglia non mostra le righe attese: %1 righe, \"%2\"")
                                .arg(griglia->Rows())
                                .arg(griglia->TextMatrix(1, 3))
                                .toStdString()
                                .c_str());
    // Counts 400 items per iteration, so the report gives rows per second.
    stato.SetItemsProcessed(stato.iterations() * kRighe);
}
BENCHMARK(RiempimentoGriglia)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is built, so this must come first; it lets
    // the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int esito = EseguiBenchmark();
    benchmark::Shutdown();
    return esito;
}
