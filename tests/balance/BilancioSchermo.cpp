// The balance window, which a user keeps open all day, on a real X server with its page in the
// browser control: the grid's grey and blue cells and the side menu are on the screen; an amount
// typed repaints its row and the totals above it and leaves the captions as they were; a menu
// leaves nothing behind; the summary card and back show the grid again as it was.
#include "AnnoBilancio.h"
#include "balance/frmGestioneBilancio.h"
#include "formframe/PaginaMenu.h"
#include "formframe/RegistroFinestre.h"
#include "platform/os/Cartelle.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>

namespace {

const QColor kGrigio(242, 242, 242);
const QColor kBlu(0, 0, 255);

bool attendi(const std::function<bool()>& condizione, int ms = 30000) {
    for (int trascorsi = 0; !condizione(); trascorsi += 50) {
        if (trascorsi > ms) return false;
        QTest::qWait(50);
    }
    return true;
}

class Schermo : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        os::CartellaProgramma();
        precedente_ =
            vb::ImpostaIntercettaMsgBox([](const QString&, int, const QString&) { return int(vb::vbNo); });
        principale.setGeometry(
            QGuiApplication::primaryScreen()->availableGeometry().adjusted(20, 20, -20, -20));
        principale.show();
        RegistroFinestre::ImpostaPrincipale(&principale);
    }
    void TearDown() override {
        RegistroFinestre::ImpostaPrincipale(nullptr);
        vb::ImpostaIntercettaMsgBox(precedente_);
        os::ImpostaCartellaCondivisa(QString());
    }
    // The rectangle of a cell in the window's coordinates.
    static QRect rettangolo(frmGestioneBilancio& f, long riga, int colonna) {
        const QRect r = f.grdInput0->visualRect(f.grdInput0->model()->index(int(riga - 1), colonna - 1));
        return QRect(f.grdInput0->viewport()->mapTo(&f, r.topLeft()), r.size());
    }
    static long riga(frmGestioneBilancio& f, const char* codice) {
        for (long r = 1; r <= f.grdInput0->Rows(); ++r)
            if (f.grdInput0->TextMatrix(r, 1) == QLatin1String(codice)) return r;
        return 0;
    }

    prova::AnnoBilancio anno;
    QWidget principale;
    vb::IntercettaMsgBox precedente_;
};

TEST_F(Schermo, GrigliaSulloSchermoEDigitareRidisegnaSoloCioCheCambia) {
    anno.Importi("AT.B.I.02", "500", "400");
    frmGestioneBilancio f;
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(schermo::Mostra(&f));
    ASSERT_TRUE(attendi([&] { return f.qdExplorerBar1->SchedaInput() == 0; }));
    const long foglia = riga(f, "AT.B.I.01");
    f.grdInput0->setFocus();
    f.grdInput0->Row(foglia);  // the current row stays where the typing happens
    const QImage prima = schermo::Attendi(&f);
    const QRect griglia(f.grdInput0->mapTo(&f, QPoint(0, 0)), f.grdInput0->size());
    EXPECT_GT(schermo::Quota(prima, griglia, kGrigio, 3), 0.2)
        << "the grey cells are on the screen: " << schermo::Conserva(prima, "bilancio-griglia").toStdString();
    const QRect totale = rettangolo(f, riga(f, "AT.B.I"), 3);
    EXPECT_GT(schermo::Quota(prima, totale, kBlu, 60), 0.01) << "a total's amount in blue";
    const QRect menu = f.qdExplorerBar1->PannelloMenu()->geometry();
    EXPECT_LT(schermo::Quota(prima, menu, Qt::black, 10), 0.5) << "the side menu is drawn, not black";

    // Typing into a leaf: its cell and the totals above it change, the captions do not.
    QTest::keyClick(f.grdInput0, Qt::Key_Return);
    ASSERT_TRUE(attendi([&] { return f.objGridBilancio->EditorVisibile(); }, 5000));
    QTest::keyClicks(f.objGridBilancio->Editor(), "1000");
    QTest::keyClick(f.objGridBilancio->Editor(), Qt::Key_Return);
    const QImage dopo = schermo::Attendi(&f);
    EXPECT_GT(schermo::Confronta(prima, dopo, totale).pixel, 0)
        << "the total repainted: " << schermo::Conserva(dopo, "bilancio-digitato").toStdString();
    EXPECT_GT(schermo::Confronta(prima, dopo, rettangolo(f, foglia, 3)).pixel, 0);
    // The captions of the rows above it (the current row's own look follows the cell's input).
    const QRect didascalie(rettangolo(f, 1, 2).topLeft(), rettangolo(f, foglia - 1, 2).bottomRight());
    const schermo::Differenza d = schermo::Confronta(prima, dopo, didascalie);
    EXPECT_EQ(d.pixel, 0) << "the captions stay as they were: " << d.Descrizione();

    // A menu over the grid leaves nothing behind.
    QMenu voci;
    for (int i = 0; i < 6; ++i) voci.addAction(QStringLiteral("Voce %1").arg(i));
    voci.popup(f.grdInput0->mapToGlobal(QPoint(60, 40)));
    schermo::Attendi(&voci);
    voci.close();
    const QImage senzaMenu = schermo::Attendi(&f);
    const schermo::Differenza m = schermo::Confronta(dopo, senzaMenu, griglia);
    EXPECT_EQ(m.pixel, 0) << "after the menu: " << m.Descrizione() << " "
                          << schermo::Conserva(senzaMenu, "bilancio-menu").toStdString();

    // The summary card shows its lines; back on the grid, the grid as it was.
    f.qdExplorerBar1->HTMLMenu()->Clicca("itmONScheda2");
    ASSERT_TRUE(attendi([&] { return f.qdExplorerBar1->SchedaInput() == 1; }, 10000));
    const QImage riepilogo = schermo::Attendi(&f);
    const QRect etichetta(f.etcLabel[33]->mapTo(&f, QPoint(0, 0)), f.etcLabel[33]->size());
    EXPECT_GT(schermo::Quota(riepilogo, etichetta, QColor(255, 0, 0), 60), 0.01)
        << "the red warning: " << schermo::Conserva(riepilogo, "bilancio-riepilogo").toStdString();
    f.qdExplorerBar1->HTMLMenu()->Clicca("itmONScheda1");
    ASSERT_TRUE(attendi([&] { return f.qdExplorerBar1->SchedaInput() == 0; }, 10000));
    const QImage ritorno = schermo::Attendi(&f);
    const schermo::Differenza r = schermo::Confronta(senzaMenu, ritorno, didascalie);
    EXPECT_EQ(r.pixel, 0) << "the grid again: " << r.Descrizione() << " "
                          << schermo::Conserva(ritorno, "bilancio-ritorno").toStdString();
    f.lModificato = false;  // closed without the question
}

}  // namespace
