// The document catalogue and the macro picker on a real X server: the card draws what the
// user types and is whole again after a menu over it; the picker stays above the word
// processor's window and its label can be read.
#include "EsercizioProva.h"
#include "FinestraPaginaFinta.h"
#include "notes/frmDocumentiStandard.h"
#include "notes/frmSelezionaMacro.h"
#include "notes/mEditor.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

namespace {

// The fixture copies the menu pages beside the program, makes a PaginaFinta stand for the explorer
// bar's page and creates the catalogue archive. The tests send commands through that page, then
// judge grabbed images by the share of pixels close to a colour.
class CatalogoSchermo : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
        QDir().mkpath(menu);
        // QFile::copy leaves a target that already exists as it is, so repeating the setup in the
        // same folder does no harm.
        for (const char* f : {"mnuDocumentiStandard.HTM", "mnuSelezionaMacro.HTM", "menu.css"})
            QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu/") + f, menu + f);
        qdExplorerBar::RegistraCreaPagina([this](QWidget*) { return pagina = new PaginaFinta; });
        ASSERT_TRUE(mStruttureMDB::CreaArchivioCatalogo("Catalogo"));
    }
    // The registered function captures this fixture, so it must go before the fixture does.
    void TearDown() override { qdExplorerBar::RegistraCreaPagina({}); }
    prova::EsercizioProva anno;
    QPointer<PaginaFinta> pagina;
};

TEST_F(CatalogoSchermo, LaSchedaMostraIlTitoloEDopoUnMenuETornaIntera) {
    frmDocumentiStandard f;
    f.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
    ASSERT_TRUE(schermo::Mostra(&f));
    pagina->Comando("#CMD:Aggiungi");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.txtTitolo->isVisible(); }, 3000));
    QTest::keyClicks(f.txtTitolo, "Verbale di assemblea");
    const QImage prima = schermo::Attendi(&f);
    // The rectangle is in the window's coordinates, because the image it is applied to is of the
    // whole window.
    const QRect campo(f.txtTitolo->mapTo(&f, QPoint(0, 0)), f.txtTitolo->size());
    EXPECT_GT(schermo::Quota(prima, campo, Qt::black, 100), 0.02)
        << schermo::Conserva(prima, "catalogo").toStdString();
    QMenu menu;
    for (int i = 0; i < 8; ++i) menu.addAction(QStringLiteral("Voce %1").arg(i));
    // The menu opens on the title field's corner and so covers it; once closed, not one pixel may
    // differ from the first image.
    menu.popup(f.mapToGlobal(campo.topLeft()));
    schermo::Attendi(&menu);
    menu.close();
    const QImage dopo = schermo::Attendi(&f);
    const schermo::Differenza d = schermo::Confronta(prima, dopo);
    EXPECT_EQ(d.pixel, 0) << d.Descrizione() << " " << schermo::Conserva(dopo, "catalogo-dopo").toStdString();
}

TEST_F(CatalogoSchermo, IlSelettoreRestaSopraAllElaboratoreDiTesti) {
    // This static flag outlives the picker, so the test sets it back to true at its end.
    mEditor::ChiusuraSelettoreConsentita = false;
    frmSelezionaMacro selettore;
    selettore.show();
    ASSERT_TRUE(schermo::Mostra(&selettore));
    // The word processor's window comes up afterwards, over the whole screen, and takes the focus.
    QWidget elaboratore;
    elaboratore.setWindowTitle("VERBALE.rtf - LibreOffice Writer");
    elaboratore.setStyleSheet("background: white");
    elaboratore.showMaximized();
    ASSERT_TRUE(schermo::Mostra(&elaboratore));
    elaboratore.activateWindow();
    schermo::Attendi(&elaboratore);
    const QRect etichetta(selettore.etcMacro->mapToGlobal(QPoint(0, 0)), selettore.etcMacro->size());
    // The grab is of the screen area, not of the widget, so a window lying over the label would be
    // what is seen.
    const QImage visto = schermo::AfferraArea(etichetta);
    EXPECT_GT(schermo::Quota(visto, visto.rect(), Qt::black, 100), 0.02)
        << schermo::Conserva(visto, "selettore").toStdString();
    // If the white window covered the label the area would be almost all white; a readable label
    // needs over 2% near black and under 98% near white.
    EXPECT_LT(schermo::Quota(visto, visto.rect(), Qt::white, 8), 0.98);
    mEditor::ChiusuraSelettoreConsentita = true;
}

}  // namespace
