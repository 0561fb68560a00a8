// The options dialog and the output window on a real X server: the dialog shows its pictures
// and the collation picture that the copies call for; the output window stays above its owner
// when the owner is brought to the front.
#include "AmbienteStampa.h"

#include "support/SchermoX.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace prova;

namespace {

QRect area(QWidget* finestra, const char* nome) {
    auto* w = finestra->findChild<QWidget*>(QString::fromLatin1(nome));
    return w ? QRect(w->mapTo(finestra, QPoint(0, 0)), w->size()) : QRect();
}

}  // namespace

TEST(UscitaSchermo, IlDialogoMostraLeFigureDelleUsciteEDellaFascicolazione) {
    SCHERMO_RICHIESTO();
    Ambiente a;
    auto prn = Ambiente::Motore();
    PrinterEngineForm f;
    f.SetPrnObject(QStringLiteral("Bilancio"), *prn);
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(schermo::Mostra(&f));
        const QImage prima = schermo::Attendi(&f);
        // The PDF picture's red band; no collation picture with one copy.
        EXPECT_GT(schermo::Quota(prima, area(&f, "imgPDF"), QColor(200, 30, 30), 40), 0.05)
            << schermo::Conserva(prima, "opzioni").toStdString();
        auto* copie = f.findChild<QLineEdit*>("txtCopie");
        copie->setFocus();
        copie->selectAll();
        QTest::keyClicks(copie, "3");
        f.findChild<QCheckBox*>("chkFascicola")->click();
        const QImage dopo = schermo::Attendi(&f);
        // Where the pages of collated copies now show, there was nothing with one copy.
        const QRect fascicola = area(&f, "imgFascicola1");
        ASSERT_EQ(prima.size(), dopo.size());
        EXPECT_GT(schermo::Quota(prima, fascicola, f.palette().color(QPalette::Window), 8), 0.95);
        EXPECT_GT(schermo::Quota(dopo, fascicola, Qt::white, 8), 0.2)
            << schermo::Conserva(dopo, "opzioni-3").toStdString();
        EXPECT_GT(schermo::Confronta(prima, dopo, fascicola).pixel, 100);
        f.findChild<QPushButton*>("cmdButton3")->click();
    });
    f.Mostra(nullptr);
    EXPECT_TRUE(prn->StampaInterrotta());
}

TEST(UscitaSchermo, LaFinestraDiStampaRestaSopraIlSuoProprietario) {
    SCHERMO_RICHIESTO();
    Ambiente a;
    auto prn = Ambiente::Motore();
    QWidget proprietario;
    proprietario.resize(700, 500);
    ASSERT_TRUE(schermo::Mostra(&proprietario));
    PEStampaInCorso w;
    w.SetPrnObject(QStringLiteral("Bilancio d'esercizio"), *prn, 10);
    w.Mostra(&proprietario);
    w.AggiungiPagina(5);
    ASSERT_TRUE(schermo::Mostra(&w));
    EXPECT_EQ(schermo::ProprietarioX(&w), schermo::IdX(&proprietario))
        << "the window manager knows its owner";
    w.move(proprietario.geometry().center() - w.rect().center());
    const QImage propria = schermo::Attendi(&w);
    // The owner to the front: the output window's pixels are still what the screen shows.
    proprietario.raise();
    proprietario.activateWindow();
    QTest::qWait(300);
    schermo::Attendi(&proprietario);
    const QImage schermata = schermo::AfferraArea(QRect(w.mapToGlobal(QPoint(0, 0)), w.size()));
    EXPECT_LT(schermo::Confronta(propria, schermata).pixel, propria.width() * propria.height() / 50)
        << schermo::Conserva(schermata, "uscita-sopra").toStdString();
    EXPECT_EQ(w.InfoStampa(), "50% completato; 1 pagine stampate");
    w.Chiudi();
}
