// What a person reads of a list's cells and of a field: the layout check counts on the map
// telling a value shown whole from one elided, wrapped past its row or cut at the list's edge.
#include "shell/TestiInVista.h"

#include "support/StampaQString.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace {

const QString kNome = QStringLiteral("ALFA SERVIZI & PARTECIPAZIONI S.P.A. di Città di Castello");

struct Elenco {
    QStandardItemModel modello{1, 2};
    QTableView vista;
    Elenco(const QString& testo, int larghezza, bool aCapo) {
        modello.setItem(0, 0, new QStandardItem(testo));
        modello.setItem(0, 1, new QStandardItem(QStringLiteral("x")));
        vista.setModel(&modello);
        vista.setWordWrap(aCapo);
        vista.verticalHeader()->hide();
        vista.setColumnWidth(0, larghezza);
        vista.resize(600, 200);
        vista.show();
        QApplication::processEvents();
    }
    QRect InVista() const {
        return QRect(vista.viewport()->mapToGlobal(QPoint(0, 0)), vista.viewport()->size());
    }
    std::optional<TestiInVista::Taglio> Prima() const {
        return TestiInVista::Cella(&vista, modello.index(0, 0), InVista());
    }
};

}  // namespace

TEST(TestiInVista, UnaCellaStrettaSiLeggeIntera_SoloSeVaACapoNellAltezzaDellaRiga) {
    const int testo = QFontMetrics(QApplication::font()).horizontalAdvance(kNome);
    {
        SCOPED_TRACE("wide enough");
        Elenco e(kNome, testo + 20, false);
        EXPECT_EQ(e.Prima(), std::nullopt);
    }
    {
        SCOPED_TRACE("narrow, on one line: elided");
        Elenco e(kNome, testo / 2, false);
        const auto t = e.Prima();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->first, kNome);
        EXPECT_TRUE(t->second.endsWith(QChar(0x2026))) << t->second.toStdString();
        EXPECT_TRUE(kNome.startsWith(t->second.chopped(1))) << t->second.toStdString();
    }
    {
        SCOPED_TRACE("narrow, wrapped in a row of one line");
        Elenco e(kNome, testo / 2, true);
        ASSERT_TRUE(e.Prima());
    }
    {
        SCOPED_TRACE("narrow, wrapped in a row tall enough for its lines");
        Elenco e(kNome, testo / 2, true);
        // The list ends a little past the column: the text's lines, not its length, must fit.
        e.vista.resize(testo / 2 + 30, 200);
        e.vista.resizeRowsToContents();
        QApplication::processEvents();
        EXPECT_EQ(e.Prima(), std::nullopt);
    }
}

// A right-aligned amount whose column runs past the list's edge loses its last digits.
TEST(TestiInVista, UnImportoOltreIlBordoDellElencoPerdeLeUltimeCifre) {
    const QString importo = QStringLiteral("3.200");
    Elenco e(importo, 80, false);
    e.modello.item(0, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QApplication::processEvents();
    const QFontMetrics fm(e.vista.font());
    const int margine = e.vista.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &e.vista) + 1;
    const QRect cella(e.vista.viewport()->mapToGlobal(e.vista.visualRect(e.modello.index(0, 0)).topLeft()),
                      e.vista.visualRect(e.modello.index(0, 0)).size());
    // The part in view ends where "3.2" ends: the "00" lie beyond it.
    const int fine = cella.right() + 1 - margine - fm.horizontalAdvance(QStringLiteral("00"));
    QRect parte = e.InVista();
    parte.setRight(fine - 1);
    const auto t = TestiInVista::Cella(&e.vista, e.modello.index(0, 0), parte);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->first, importo);
    EXPECT_EQ(t->second, "3.2");
    EXPECT_EQ(TestiInVista::Cella(&e.vista, e.modello.index(0, 0), e.InVista()), std::nullopt);
}

TEST(TestiInVista, UnCampoPiuStrettoDelSuoTesto) {
    QLineEdit campo;
    campo.setText(QStringLiteral("1.234.567.890.123,45"));
    const int testo = campo.fontMetrics().horizontalAdvance(campo.text());
    campo.resize(testo + 20, 22);
    EXPECT_EQ(TestiInVista::Campo(&campo), std::nullopt);
    campo.resize(testo / 2, 22);
    const auto t = TestiInVista::Campo(&campo);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->first, "1.234.567.890.123,45");
    EXPECT_TRUE(t->first.startsWith(t->second) && t->second.size() < t->first.size())
        << t->second.toStdString();
    // A password's dots are no value a person reads.
    campo.setEchoMode(QLineEdit::Password);
    EXPECT_EQ(TestiInVista::Campo(&campo), std::nullopt);

    QComboBox scelta;
    scelta.addItem(kNome);
    scelta.resize(QFontMetrics(scelta.font()).horizontalAdvance(kNome) / 2, 22);
    ASSERT_TRUE(TestiInVista::Campo(&scelta));
    scelta.resize(scelta.sizeHint().width() + 10, 22);
    EXPECT_EQ(TestiInVista::Campo(&scelta), std::nullopt);
}
