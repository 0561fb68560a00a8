// The shell's smaller windows on a real X server: each opens over the middle of the window it
// belongs to, the properties panel stays in front of the main window and goes with Esc, the
// data-folder dialog shows its whole status line, and Qt's own texts are Italian.
#include "archive/TabellaPercorsi.h"
#include "classlib/HTMLHelp.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "shell/EseguiComando.h"
#include "shell/Programma.h"
#include "shell/frmAbout.h"
#include "shell/frmLocalizzazioneArchivi.h"
#include "shell/frmMain.h"
#include "shell/frmProprieta.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// How far apart two centres may lie: the window manager's frame is not known before showing.
constexpr int kScarto = 40;

int distanza(const QWidget* a, const QWidget* b) {
    return (a->frameGeometry().center() - b->frameGeometry().center()).manhattanLength();
}

class Dialoghi : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& t, int, const QString&) {
            messaggi << t;
            return int(vb::vbOK);
        });
        programma_.Registra();
        programma_.CaricaFinestraPrincipale();
        principale = programma_.Principale();
        ASSERT_NE(principale, nullptr);
        principale->setEnabled(true);
        // Off the middle of the screen, so that centring on it shows.
        principale->showNormal();
        principale->setGeometry(420, 300, 800, 600);
        ASSERT_TRUE(schermo::Mostra(principale));
    }
    void TearDown() override {
        if (principale) principale->close();
        QApplication::processEvents();
        vb::ImpostaIntercettaMsgBox(precedente_);
        TabellaPercorsi::Svuota();
    }
    CartellaProva prova;
    Programma programma_;
    QPointer<frmMain> principale;
    QStringList messaggi;
    vb::IntercettaMsgBox precedente_;
};

TEST_F(Dialoghi, InformazioniEProprietaSulCentroDellaFinestraPrincipale) {
    mComandi::EseguiComando("Informazioni");
    auto* about = principale->findChild<frmAbout*>();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    EXPECT_LE(distanza(about, principale), kScarto);
    about->close();

    mComandi::EseguiComando("Proprieta");
    auto* proprieta = principale->findChild<frmProprieta*>();
    ASSERT_NE(proprieta, nullptr) << "owned by the main window";
    ASSERT_TRUE(schermo::Mostra(proprieta));
    EXPECT_LE(distanza(proprieta, principale), kScarto);

    // A click on the main window leaves the panel in front of it.
    const QImage pannello = schermo::Afferra(proprieta);
    QTest::mouseClick(principale->centralWidget(), Qt::LeftButton, {}, QPoint(10, 10));
    principale->activateWindow();
    principale->raise();
    const QImage dopo = schermo::Attendi(proprieta);
    const schermo::Differenza d = schermo::Confronta(pannello, dopo);
    EXPECT_EQ(d.pixel, 0) << d.Descrizione() << " "
                          << schermo::Conserva(dopo, "proprieta-dietro").toStdString();

    QPointer<frmProprieta> vivo(proprieta);
    proprieta->activateWindow();
    QTest::keyClick(proprieta, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vivo || !vivo->isVisible(); }));
}

TEST_F(Dialoghi, LaGuidaSiApreSulCentroDellaFinestraPrincipale) {
    prova.scrivi("programma/help/index.HTM",
                 "<html><head><title>Guida</title></head><body>Indice</body></html>");
    prova.scrivi("programma/help/__Corvane.HTM",
                 "<html><head><title>Corvane</title></head><body>Benvenuti</body></html>");
    programma_.PreparaGuida(prova.file("programma/Corvane.chm"));
    mComandi::EseguiComando("Guida");
    HTMLHelp* guida = mComandi::objGuida();
    ASSERT_NE(guida, nullptr);
    ASSERT_NE(guida->Finestra(), nullptr) << messaggi.join('\n').toStdString();
    ASSERT_TRUE(schermo::Mostra(guida->Finestra()));
    EXPECT_LE(distanza(guida->Finestra(), principale), kScarto);
    // Shown on top, it stays in front of the main window.
    const QImage prima = schermo::Afferra(guida->Finestra());
    principale->activateWindow();
    principale->raise();
    const QImage dopo = schermo::Attendi(guida->Finestra());
    const schermo::Differenza d = schermo::Confronta(prima, dopo);
    EXPECT_EQ(d.pixel, 0) << d.Descrizione() << " " << schermo::Conserva(dopo, "guida-dietro").toStdString();
    guida->HHClose();
}

TEST_F(Dialoghi, LaRigaDiStatoDelDialogoArchiviSiLeggeTutta) {
    frmLocalizzazioneArchivi d;
    d.SchedaAzzera();
    ASSERT_TRUE(schermo::Mostra(&d));
    d.txtTarget->setText(prova.file("non/esiste/"));
    d.AggiornaStato();
    QLabel* stato = d.etcLabel(5);
    ASSERT_TRUE(stato->text().contains("NON VALIDO")) << stato->text().toStdString();
    schermo::Attendi(&d);
    const QRect r(stato->mapTo(&d, QPoint(0, 0)), stato->size());
    EXPECT_TRUE(d.rect().contains(r)) << "the line lies inside the dialog";
    EXPECT_GE(stato->height(), stato->heightForWidth(stato->width())) << "no line of it is cut";
    EXPECT_GE(stato->height(), stato->fontMetrics().height());
    // A dialog of fixed size: the window manager gets the same smallest and largest size, and so
    // draws no resize strip with its grips along the bottom edge.
    const QString suggerimenti = schermo::ProprietaX(schermo::IdX(&d), QStringLiteral("WM_NORMAL_HINTS"));
    const QRegularExpression minima(QStringLiteral("minimum size: (\\d+) by (\\d+)")),
        massima(QStringLiteral("maximum size: (\\d+) by (\\d+)"));
    const auto a = minima.match(suggerimenti), b = massima.match(suggerimenti);
    ASSERT_TRUE(a.hasMatch() && b.hasMatch()) << suggerimenti.toStdString();
    EXPECT_EQ(a.captured(1) + "x" + a.captured(2), b.captured(1) + "x" + b.captured(2))
        << suggerimenti.toStdString();
    EXPECT_EQ(a.captured(1) + "x" + a.captured(2), QStringLiteral("%1x%2").arg(d.width()).arg(d.height()));
}

TEST_F(Dialoghi, ITestiDiQtSonoInItaliano) {
    ASSERT_TRUE(Programma::CaricaTraduzioniQt());
    // The search box's own context menu.
    QLineEdit* ricerca = principale->txtRicerca;
    std::unique_ptr<QMenu> menu(ricerca->createStandardContextMenu());
    QStringList voci;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) voci << a->text().section('\t', 0, 0);
    EXPECT_TRUE(voci.contains("&Incolla")) << voci.join(" | ").toStdString();
    // The folder chooser of the data-folder dialog.
    QStringList pulsanti;
    QTimer::singleShot(300, [&] {
        auto* f = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!f) return;
        for (QPushButton* p : f->findChildren<QPushButton*>()) pulsanti << p->text();
        f->reject();
    });
    frmLocalizzazioneArchivi d;
    d.SchedaAzzera();
    d.show();
    QTest::mouseClick(d.cmdSfoglia, Qt::LeftButton);
    EXPECT_TRUE(pulsanti.contains("&Annulla") || pulsanti.contains("Annulla"))
        << pulsanti.join(" | ").toStdString();
}

}  // namespace
