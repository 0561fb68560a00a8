// Keys typed into amount fields and amount cells through the X server, as a person types them:
// what the field or the cell holds once Enter is pressed, and what the balloon said on the way,
// for fields and cells without decimals and with two. A key the field does not take is refused
// with its reason; what is stored is what the field showed.
#include "classlib/QDControls.h"
#include "formframe/GrigliaDati.h"
#include "formframe/cDataGrid.h"
#include "support/SchermoX.h"
#include "support/StampaQString.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace {

// The balloons shown while the keys are typed (their window carries what they say).
class Fumetti : public QObject {
  public:
    Fumetti() { qApp->installEventFilter(this); }
    ~Fumetti() override { qApp->removeEventFilter(this); }
    QStringList visti;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->inherits("QDTooltipFinestra"))
            visti << static_cast<QWidget*>(o)->windowTitle();
        return false;
    }
};

struct Caso {
    const char* tasti;
    const char* valore;  // what is stored, as the Italian plain text of the amount
    int rifiuti;         // the keys refused, each with its balloon
};

const QString kSoloCifre = QStringLiteral("Avvertimento!!!: Il campo accetta solo cifre e il segno \"-\".");
const QString kSoloCifreEVirgola =
    QStringLiteral("Avvertimento!!!: Il campo accetta solo cifre, il segno \"-\" e la virgola dei decimali.");
const QString kNoDecimali = QStringLiteral("Avvertimento!!!: Il campo non ammette decimali.");
const QString kParentesi = QStringLiteral(
    "Avvertimento!!!: Un importo negativo si scrive con il segno \"-\" davanti, non tra parentesi.");

// The same five cases for both kinds, by decimals: the balloon each refusal shows.
const Caso kCasi0[] = {
    {"1234,56", "123456", 1}, {"99.5", "995", 1}, {"(500)", "500", 2}, {"-12", "-12", 0}, {"12a", "12", 1}};
const Caso kCasi2[] = {
    {"1234,56", "1234,56", 0}, {"99.5", "99,5", 0}, {"(500)", "500", 2}, {"-12", "-12", 0}, {"12a", "12", 1}};
QStringList attesi(const Caso& c, int decimali) {
    QStringList r;
    const QString tasti = QString::fromLatin1(c.tasti);
    for (QChar k : tasti) {
        const bool cifra = k.isDigit() || k == u'-' || ((k == u',' || k == u'.') && decimali > 0);
        if (cifra) continue;
        r << ((k == u',' || k == u'.')   ? kNoDecimali
              : (k == u'(' || k == u')') ? kParentesi
              : decimali > 0             ? kSoloCifreEVirgola
                                         : kSoloCifre);
    }
    return r;
}

class TastiImporti : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        finestra.setWindowTitle(QStringLiteral("Importi"));
        // Fixed places, as the program's windows have them (the grid's frame is placed from the
        // grid's place when it is bound).
        int y = 10;
        for (int d : {0, 2}) {
            auto* e = new QLineEdit(&finestra);
            e->setObjectName(QStringLiteral("txtImporto%1").arg(d));
            e->setGeometry(10, y, 200, 24);
            y += 34;
            auto f = std::make_unique<QDControls>();
            f->QDOggetto(e);
            f->Stile(QdTextBoxVALUTA);
            f->Decimali(d);
            f->Lunghezza(15);
            f->Descrizione(QStringLiteral("Importo"));
            campi.push_back(std::move(f));
        }
        auto* dopo = new QLineEdit(&finestra);  // where Enter moves the focus
        dopo->setGeometry(10, y, 200, 24);
        y += 40;
        for (int d : {0, 2}) {
            auto* g = new qdGriglia::GrigliaDati(&finestra);
            g->setObjectName(QStringLiteral("grdImporti%1").arg(d));
            g->setGeometry(10, y, 380, 250);  // every row in view
            y += 270;
            g->Cols(2);
            g->Rows(7);
            for (long r = 1; r <= 7; ++r) g->TextMatrix(r, 1, QStringLiteral("Riga %1").arg(r));
            auto griglia = std::make_unique<cDataGrid>(&eventi, &finestra);
            griglia->DisabilitaNuoveRighe = true;
            griglia->Inizializza(g);
            griglia->InitColonnaInput(2, true, 2, true);
            griglia->ColonnaInput(2)->Stile(QdTextBoxVALUTA);
            griglia->ColonnaInput(2)->Decimali(d);
            griglia->ColonnaInput(2)->Lunghezza(15);
            griglia->Inizia();
            griglie.push_back(std::move(griglia));
            tabelle.push_back(g);
        }
        finestra.resize(420, y + 10);
        ASSERT_TRUE(schermo::Mostra(&finestra));
        finestra.activateWindow();
        QTest::qWait(200);
    }

    QWidget finestra;
    std::vector<std::unique_ptr<QDControls>> campi;
    cDataGridEventi eventi;
    std::vector<std::unique_ptr<cDataGrid>> griglie;
    std::vector<qdGriglia::GrigliaDati*> tabelle;
};

TEST_F(TastiImporti, CampiSenzaEConDueDecimali) {
    for (int i = 0; i < 2; ++i) {
        const int decimali = i == 0 ? 0 : 2;
        auto* casella = qobject_cast<QLineEdit*>(campi[size_t(i)]->QDOggetto());
        for (const Caso& c : i == 0 ? kCasi0 : kCasi2) {
            const std::string caso = std::to_string(decimali) + " decimali, \"" + c.tasti + "\"";
            ASSERT_TRUE(schermo::Clicca(casella)) << caso;
            QTest::qWait(100);
            ASSERT_TRUE(schermo::Tasti(QStringLiteral("ctrl+a BackSpace")));
            QTest::qWait(40);
            Fumetti fumetti;
            ASSERT_TRUE(schermo::Digita(QString::fromLatin1(c.tasti))) << caso;
            const QString mostrato = casella->text();
            ASSERT_TRUE(schermo::Tasti(QStringLiteral("Return")));
            QTest::qWait(150);
            EXPECT_EQ(campi[size_t(i)]->Valore().CCur().testoItaliano(), QString::fromLatin1(c.valore))
                << caso;
            EXPECT_EQ(mostrato, QString::fromLatin1(c.valore))
                << caso << ": the value stored is the one shown";
            EXPECT_EQ(fumetti.visti, attesi(c, decimali)) << caso;
            EXPECT_FALSE(casella->hasFocus()) << caso << ": Enter moves on";
        }
    }
}

TEST_F(TastiImporti, CelleSenzaEConDueDecimali) {
    for (int i = 0; i < 2; ++i) {
        const int decimali = i == 0 ? 0 : 2;
        qdGriglia::GrigliaDati* g = tabelle[size_t(i)];
        long riga = 1;
        for (const Caso& c : i == 0 ? kCasi0 : kCasi2) {
            const std::string caso = std::to_string(decimali) + " decimali, \"" + c.tasti + "\"";
            // The row clicked, then the keys: the first one opens the cell.
            ASSERT_TRUE(schermo::Clicca(g, g->RettangoloCella(riga, 1).center())) << caso;
            QTest::qWait(100);
            ASSERT_EQ(g->Row(), riga) << caso;
            Fumetti fumetti;
            ASSERT_TRUE(schermo::Digita(QString::fromLatin1(c.tasti))) << caso;
            QLineEdit* editor = griglie[size_t(i)]->Editor();
            ASSERT_TRUE(editor && griglie[size_t(i)]->EditorVisibile()) << caso;
            const QString mostrato = editor->text();
            ASSERT_TRUE(schermo::Tasti(QStringLiteral("Return")));
            QTest::qWait(150);
            EXPECT_FALSE(griglie[size_t(i)]->EditorVisibile()) << caso;
            EXPECT_EQ(g->ValueMatrix(riga, 2).testoItaliano(), QString::fromLatin1(c.valore)) << caso;
            EXPECT_EQ(mostrato, QString::fromLatin1(c.valore))
                << caso << ": the value stored is the one shown";
            EXPECT_EQ(fumetti.visti, attesi(c, decimali)) << caso;
            ++riga;
        }
    }
}

}  // namespace
