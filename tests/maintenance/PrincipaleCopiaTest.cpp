// From the main window's menu: "Copia di sicurezza" opens the wizard modally over the main
// window and writes the package; "Ripristino copie" restores it, the package chosen by the
// test's answer to the file chooser and the items confirmed in their dialog.
#include "maintenance/copie/frmElementiArchivio.h"
#include "maintenance/copie/frmWizardBackup.h"
#include "shell/Programma.h"
#include "shell/frmMain.h"

#include "AmbienteCopia.h"
#include "support/Quando.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace provacopia;

TEST(Principale, CopiaDiSicurezzaERipristinoDalMenu) {
    Ambiente amb;
    Programma programma;
    programma.Registra();
    servizi::RegistraFinestraAttesa(nullptr);  // the wait window's browser control is not needed here
    programma.CaricaFinestraPrincipale();
    frmMain* principale = programma.Principale();
    ASSERT_NE(principale, nullptr);
    principale->setEnabled(true);
    const QString anno = amb.MettiDemoInLinea();
    const QString destinazione = amb.file("copie/");
    QDir().mkpath(destinazione);

    QWidget* proprietario = nullptr;
    QStringList inAttesa;
    QuandoAperta<frmWizardBackup>([&](frmWizardBackup* w) {
        proprietario = w->parentWidget();
        // The main window shows that it waits: its menus, toolbar and search box disabled.
        for (QWidget* parte :
             {static_cast<QWidget*>(principale->ToolbarMenu), static_cast<QWidget*>(principale->Toolbar),
              static_cast<QWidget*>(principale->txtRicerca)})
            if (parte->isEnabled()) inAttesa << parte->objectName();
        EXPECT_TRUE(w->isEnabled());
        for (int i = 0; i < 3; ++i) QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
        w->txtTarget->setText(destinazione);
        QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
        QTest::mouseClick(w->cmdNav[3], Qt::LeftButton);
        QTest::mouseClick(w->cmdNav[4], Qt::LeftButton);
    });
    QAction* copia = principale->Voce("CopiaDiSicurezza");
    ASSERT_NE(copia, nullptr);
    ASSERT_TRUE(copia->isEnabled());
    copia->trigger();
    EXPECT_EQ(proprietario, principale);
    EXPECT_TRUE(inAttesa.isEmpty()) << "enabled while the wizard runs: " << inAttesa.join(", ").toStdString();
    EXPECT_TRUE(principale->ToolbarMenu->isEnabled() && principale->Toolbar->isEnabled() &&
                principale->txtRicerca->isEnabled());
    const QString pacchetto = destinazione + "Corvane.QDB";
    // The wizard ends by saying what it wrote, and where.
    ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(amb.messaggi[0].contains(QDir::cleanPath(pacchetto))) << amb.messaggi[0].toStdString();
    EXPECT_TRUE(amb.messaggi[0].contains("Azienda DEMO")) << amb.messaggi[0].toStdString();
    amb.messaggi.clear();
    ASSERT_TRUE(QFileInfo::exists(pacchetto));
    EXPECT_EQ(provacopia::Esegui("unzip", {"-tq", pacchetto}).codice, 0);
    EXPECT_TRUE(VociZipinfo(pacchetto).contains("{DITTA}{DEMO}Esercizio" + anno + ".mdb"));
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");

    QString iniziale;
    ArchivioCompresso::ImpostaSceltaPacchetto([&](QWidget*, const QString& cartella) {
        iniziale = cartella;
        return pacchetto;
    });
    QStringList stati;
    QuandoAperta<frmElementiArchivio>([&](frmElementiArchivio* f) {
        for (int i = 0; i < f->lswElementi->topLevelItemCount(); ++i)
            stati << f->lswElementi->topLevelItem(i)->text(1);
        QTest::mouseClick(f->cmdRipristina, Qt::LeftButton);
    });
    // The replacement of DEMO is asked first, and agreed to.
    amb.risposta = [](const QString&, int stile, const QString&) {
        return (stile & 7) == vb::vbYesNo ? int(vb::vbYes) : int(vb::vbOK);
    };
    principale->Voce("RipristinoCopia")->trigger();
    EXPECT_EQ(iniziale, destinazione) << "the chooser starts where the last backup went";
    EXPECT_EQ(stati, QStringList{frmElementiArchivio::TestoPresente()});
    ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(amb.messaggi[0].startsWith("Ripristino copie: L'azienda DEMO esistente sarà sostituita"))
        << amb.messaggi[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(amb.ditte + "DEMO.BAK/Esercizio" + anno + ".mdb"));
    EXPECT_EQ(Dump(amb.ditte + "DEMO/Esercizio" + anno + ".mdb"),
              Dump(amb.ditte + "DEMO.BAK/Esercizio" + anno + ".mdb"));
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    EXPECT_TRUE(principale->Voce("GestioneBilancio")->isEnabled()) << "the company's commands are back";

    principale->close();
    QApplication::processEvents();
}
