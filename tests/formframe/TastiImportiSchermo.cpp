// Keys typed into amount fields and amount cells through the X server, as a person types them:
// what the field or the cell holds once Enter is pressed, and what the balloon said on the way,
// for fields and cells without decimals and with two. A key the field does not take is refused
// with its reason; cents typed in a whole-euro field are rounded to the euro, said, and stored
// after a second Enter.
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
#include <span>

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

// One row of the keystroke table: the keys typed, what the field shows then, and after Enter what
// it holds; a whole-euro field that rounds typed cents shows the rounded amount and waits for a
// second Enter. The balloons seen on the way, by their text (their title aside).
struct Caso {
    const char* tasti;
    const char* mostrato;     // the text typed, as the field shows it
    const char* arrotondato;  // after the first Enter when the field rounds, else nullptr
    const char* valore;       // what is stored, as the Italian plain text of the amount
    QStringList fumetti;
};

const QString kSoloCifre = QStringLiteral(
    "Il campo accetta solo cifre, il segno \"-\" e la virgola dei centesimi, arrotondati all'euro.");
const QString kSoloCifreEVirgola =
    QStringLiteral("Il campo accetta solo cifre, il segno \"-\" e la virgola dei decimali.");
const QString kParentesi =
    QStringLiteral("Un importo negativo si scrive con il segno \"-\" davanti, non tra parentesi.");
const QString kCentesimi = QStringLiteral(
    "Il campo è in euro interi: dopo la virgola si scrivono al massimo i centesimi, che alla conferma sono "
    "arrotondati all'euro.");
QString arrotonda(const char* da, const char* a) {
    return QStringLiteral(
               "Il campo è in euro interi: %1 è arrotondato a %2. Confermare di nuovo per tenerlo, o "
               "correggerlo.")
        .arg(QString::fromUtf8(da), QString::fromUtf8(a));
}

// Whole euro: cents typed out of habit are rounded half away from zero, said, and confirmed by a
// second Enter; the digits after the comma never become units ("1500,50" was stored as 150.050).
const Caso kCasi0[] = {
    {"1500,50", "1500,50", "1501", "1501", {arrotonda("1500,50", "1.501")}},
    {"46600,5", "46600,5", "46601", "46601", {arrotonda("46600,5", "46.601")}},
    {"1.500,5", "1.500,5", "1501", "1501", {arrotonda("1.500,5", "1.501")}},
    {"-46600,5", "-46600,5", "-46601", "-46601", {arrotonda("-46600,5", "-46.601")}},
    {"1234,567", "1234,56", "1235", "1235", {kCentesimi, arrotonda("1234,56", "1.235")}},
    {"1.500", "1.500", nullptr, "1500", {}},
    {"(500)", "500", nullptr, "500", {kParentesi, kParentesi}},
    {"12a", "12", nullptr, "12", {kSoloCifre}},
};
const Caso kCasi2[] = {
    {"1234,56", "1234,56", nullptr, "1234,56", {}},
    {"99.5", "99,5", nullptr, "99,5", {}},
    {"(500)", "500", nullptr, "500", {kParentesi, kParentesi}},
    {"-12", "-12", nullptr, "-12", {}},
    {"12a", "12", nullptr, "12", {kSoloCifreEVirgola}},
};

// The balloons' texts, their titles left out.
QStringList testi(const QStringList& visti) {
    QStringList r;
    for (const QString& v : visti) {
        const qsizetype due = v.indexOf(QStringLiteral("!!!: "));
        const qsizetype titolo = v.startsWith(QStringLiteral("Importo: ")) ? 9 : due >= 0 ? due + 5 : 0;
        r << v.mid(titolo);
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
            g->setGeometry(10, y, 380, 330);  // every row in view
            y += 350;
            g->Cols(2);
            g->Rows(10);
            for (long r = 1; r <= 10; ++r) g->TextMatrix(r, 1, QStringLiteral("Riga %1").arg(r));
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
        for (const Caso& c : i == 0 ? std::span<const Caso>(kCasi0) : std::span<const Caso>(kCasi2)) {
            const std::string caso = std::to_string(decimali) + " decimali, \"" + c.tasti + "\"";
            ASSERT_TRUE(schermo::Clicca(casella)) << caso;
            QTest::qWait(100);
            ASSERT_TRUE(schermo::Tasti(QStringLiteral("ctrl+a BackSpace")));
            QTest::qWait(40);
            Fumetti fumetti;
            ASSERT_TRUE(schermo::Digita(QString::fromUtf8(c.tasti))) << caso;
            EXPECT_EQ(casella->text(), QString::fromUtf8(c.mostrato)) << caso;
            ASSERT_TRUE(schermo::Tasti(QStringLiteral("Return")));
            QTest::qWait(150);
            if (c.arrotondato) {
                EXPECT_TRUE(casella->hasFocus()) << caso << ": the rounded amount waits for a second Enter";
                EXPECT_EQ(casella->text(), QString::fromUtf8(c.arrotondato)) << caso;
                ASSERT_TRUE(schermo::Tasti(QStringLiteral("Return")));
                QTest::qWait(150);
            }
            EXPECT_EQ(campi[size_t(i)]->Valore().CCur().testoItaliano(), QString::fromUtf8(c.valore)) << caso;
            EXPECT_EQ(testi(fumetti.visti), c.fumetti) << caso;
            EXPECT_FALSE(casella->hasFocus()) << caso << ": Enter moves on";
        }
    }
}

TEST_F(TastiImporti, CelleSenzaEConDueDecimali) {
    for (int i = 0; i < 2; ++i) {
        const int decimali = i == 0 ? 0 : 2;
        qdGriglia::GrigliaDati* g = tabelle[size_t(i)];
        long riga = 1;
        for (const Caso& c : i == 0 ? std::span<const Caso>(kCasi0) : std::span<const Caso>(kCasi2)) {
            const std::string caso = std::to_string(decimali) + " decimali, \"" + c.tasti + "\"";
            // The row clicked, then the keys: the first one opens the cell.
            ASSERT_TRUE(schermo::Clicca(g, g->RettangoloCella(riga, 1).center())) << caso;
            QTest::qWait(100);
            ASSERT_EQ(g->Row(), riga) << caso;
            const vb::Valuta prima = g->ValueMatrix(riga, 2);
            Fumetti fumetti;
            ASSERT_TRUE(schermo::Digita(QString::fromUtf8(c.tasti))) << caso;
            QLineEdit* editor = griglie[size_t(i)]->Editor();
            ASSERT_TRUE(editor && griglie[size_t(i)]->EditorVisibile()) << caso;
            EXPECT_EQ(editor->text(), QString::fromUtf8(c.mostrato)) << caso;
            ASSERT_TRUE(schermo::Tasti(QStringLiteral("Return")));
            QTest::qWait(150);
            if (c.arrotondato) {
                EXPECT_TRUE(griglie[size_t(i)]->EditorVisibile()) << caso << ": the cell stays open";
                EXPECT_EQ(editor->text(), QString::fromUtf8(c.arrotondato)) << caso;
                EXPECT_EQ(g->ValueMatrix(riga, 2), prima) << caso << ": the cell keeps its amount meanwhile";
                ASSERT_TRUE(schermo::Tasti(QStringLiteral("Return")));
                QTest::qWait(150);
            }
            EXPECT_FALSE(griglie[size_t(i)]->EditorVisibile()) << caso;
            EXPECT_EQ(g->ValueMatrix(riga, 2).testoItaliano(), QString::fromUtf8(c.valore)) << caso;
            EXPECT_EQ(testi(fumetti.visti), c.fumetti) << caso;
            ++riga;
        }
    }
}

}  // namespace
