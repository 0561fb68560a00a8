// The EEC chart window opened through the dispatcher on the demonstration company, with its
// shipped configuration page (read without a browser), offscreen: the items in the statements'
// order with their columns, the search by code (also where the statements' order is not the
// codes' alphabet), and nothing of the chart changed by whatever the user does.
#include "FinestraPaginaFinta.h"
#include "balance/frmPianoContiCee.h"
#include "formframe/RegistroFinestre.h"
#include "platform/os/Cartelle.h"
#include "shell/Bilancio.h"
#include "shell/EseguiComando.h"
#include "support/ChiusuraFinestre.h"
#include "tests/notes/EsercizioProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

void scorri() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

class FinestraPianoContiCee : public ::testing::Test {
  protected:
    void SetUp() override {
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        os::CartellaProgramma();
        qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString&) {
            messaggi << testo;
            return int(vb::vbYes);
        });
        principale.show();
        RegistroFinestre::ImpostaPrincipale(&principale);
        Bilancio::Registra();
    }
    void TearDown() override {
        prova_finestre::Chiudi([this](QWidget* w) { return w != &principale && w->isVisible(); });
        scorri();
        RegistroFinestre::ImpostaPrincipale(nullptr);
        qdExplorerBar::RegistraCreaPagina({});
        vb::ImpostaIntercettaMsgBox({});
        os::ImpostaCartellaCondivisa(QString());
    }

    frmPianoContiCee* apri() {
        mComandi::EseguiComando(QStringLiteral("PianoContiCee"));
        frmPianoContiCee* f = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<frmPianoContiCee*>(w); p && p->isVisible()) f = p;
        EXPECT_TRUE(f);
        if (f) {
            EXPECT_TRUE(QTest::qWaitFor([f] {
                return f->qdExplorerBar1->NumeroSchedeInput() != 255 && f->dbgElenco->model() &&
                       f->dbgElenco->model()->rowCount() > 0;
            }));
        }
        scorri();
        return f;
    }
    static PaginaFinta* pagina(frmPianoContiCee* f) {
        return dynamic_cast<PaginaFinta*>(f->qdExplorerBar1->HTMLMenu());
    }
    static QString cella(frmPianoContiCee* f, int riga, int colonna) {
        return f->dbgElenco->model()->index(riga, colonna).data().toString();
    }
    static QString corrente(frmPianoContiCee* f, int colonna = 0) {
        return cella(f, f->dbgElenco->currentIndex().row(), colonna);
    }
    static int riga(frmPianoContiCee* f, const char* codice) {
        for (int r = 0; r < f->dbgElenco->model()->rowCount(); ++r)
            if (cella(f, r, 0) == QLatin1String(codice)) return r;
        return -1;
    }
    QString Tabella() {
        QStringList righe;
        db::Recordset rs;
        rs.Open("SELECT * FROM PianoContiCee ORDER BY CodiceCee",
                qdGestioneTabelle::Connessione("dbEsercizio"), db::adOpenStatic, db::adLockReadOnly);
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList campi;
            for (int i = 0; i < rs.FieldCount(); ++i) campi << rs.Value(i).Nz().testo();
            righe << campi.join(u';');
        }
        return righe.join(u'\n');
    }

    prova::EsercizioProva anno{true};
    QWidget principale;
    QStringList messaggi;
};

TEST_F(FinestraPianoContiCee, VociNellOrdineDelBilancioConLeLoroColonne) {
    frmPianoContiCee* f = apri();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->objectName(), "frmPianoContiCee");
    QAbstractItemModel* m = f->dbgElenco->model();
    db::Recordset conta;
    conta.Open("SELECT Count(*) FROM PianoContiCee", qdGestioneTabelle::Connessione("dbEsercizio"),
               db::adOpenStatic, db::adLockReadOnly);
    EXPECT_EQ(m->rowCount(), conta.Value(0).CLng()) << "every item of the chart";
    QStringList intestazioni;
    for (int c = 0; c < m->columnCount(); ++c) intestazioni << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(intestazioni, QStringList({"Codice", "Descrizione", "Tipo", "Segno", "Completo", "Abbreviato",
                                         "Elemento XBRL"}));
    // Assets, liabilities, memorandum accounts, income statement, then taxes and result: not
    // the alphabet of the codes, where "E.23" and "EC" would come before "PA".
    EXPECT_EQ(cella(f, 0, 0), "AT");
    const int passivo = riga(f, "PA"), conti = riga(f, "EC"), imposte = riga(f, "E.22");
    EXPECT_GT(passivo, riga(f, "AT.D"));
    EXPECT_GT(conti, passivo);
    EXPECT_GT(riga(f, "EC2"), riga(f, "EC.E"));
    EXPECT_GT(imposte, riga(f, "EC2"));
    EXPECT_EQ(cella(f, m->rowCount() - 1, 0).left(4), "E.23");
    for (int r = 1; r < m->rowCount(); ++r)
        if (cella(f, r, 0).left(2) == cella(f, r - 1, 0).left(2)) {
            EXPECT_LT(cella(f, r - 1, 0).compare(cella(f, r, 0), Qt::CaseInsensitive), 0)
                << "codes of one statement in order, row " << r;
        }

    // A total, a leaf with a negative sign, the abridged-only rows.
    EXPECT_EQ(cella(f, 0, 1), "STATO PATRIMONIALE ATTIVO");
    EXPECT_EQ(cella(f, 0, 2), "M");
    EXPECT_EQ(cella(f, 0, 6), "itcc-ci:TotaleAttivo");
    const int oneri = riga(f, "EC.C.17");
    ASSERT_GE(oneri, 0);
    EXPECT_EQ(cella(f, oneri, 3), "-1");
    EXPECT_EQ(cella(f, oneri, 4), "Sì");
    const int lordo = riga(f, "AT.B.I.97");
    ASSERT_GE(lordo, 0);
    EXPECT_EQ(cella(f, lordo, 4), "No");
    EXPECT_EQ(cella(f, lordo, 5), "Sì");
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
}

TEST_F(FinestraPianoContiCee, LaRicercaTrovaLaVoceDelCodice) {
    frmPianoContiCee* f = apri();
    ASSERT_TRUE(f);
    PaginaFinta* p = pagina(f);
    ASSERT_TRUE(p);
    const struct {
        const char* testo;
        const char* trovato;
    } casi[] = {
        {"EC.C.17", "EC.C.17"},  // exact, past the liabilities that sort after it by the alphabet
        {"pa.d", "PA.D"},        // lower case, a prefix of several codes: the item itself first
        {" AT.B.II ", "AT.B.II"}, {"E.2", "E.22"},  // after the whole income statement
        {"ZZ", "E.22"},                             // no code: the list stays where it was
        {"PA.A.", "PA.A.I"}                         // the first detail of an item
    };
    for (const auto& c : casi) {
        p->Digita("txtRicerca", c.testo);
        scorri();
        EXPECT_EQ(corrente(f), c.trovato) << c.testo;
    }
    p->Digita("txtRicerca", "");
    scorri();
    EXPECT_EQ(corrente(f), "AT") << "an empty search shows the chart from its first item";
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
}

TEST_F(FinestraPianoContiCee, SoloLetturaNienteCambiaIlPiano) {
    const QString prima = Tabella();
    frmPianoContiCee* f = apri();
    ASSERT_TRUE(f);
    PaginaFinta* p = pagina(f);
    ASSERT_TRUE(p);
    for (const char* voce : {"mnuAggiungi", "mnuModifica", "mnuElimina"})
        EXPECT_FALSE(p->EsisteElemento(voce)) << voce;
    p->Digita("txtRicerca", "EC.B.07");
    scorri();
    for (const char* cmd : {"#CMD:Elimina", "#CMD:Modifica", "#CMD:Aggiungi"}) {
        p->Comando(cmd);
        scorri();
    }
    QTest::keyClick(f->dbgElenco, Qt::Key_Delete);
    QTest::keyClick(f->dbgElenco, Qt::Key_Insert);
    QTest::keyClick(f->dbgElenco, Qt::Key_Return);
    scorri();
    // Choosing an item (the button or a double click) leaves the chart open on it.
    if (f->qdExplorerBar1->ButtonOK()->isVisible())
        QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    scorri();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->qdExplorerBar1->Visualizza(), 3) << "still the list";
    EXPECT_EQ(corrente(f), "EC.B.07");
    EXPECT_EQ(Tabella(), prima);
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
}

}  // namespace
