// The road's pointer on the backup wizard: "Avanti >" clicked page after page, the pointer
// standing still on it, moves on one page per click; nothing in the window lies over a control.
#include "ProgrammaEsterno.h"
#include "archive/TabellaPercorsi.h"
#include "maintenance/copie/frmWizardBackup.h"
#include "platform/vb/MsgBox.h"
#include "support/CartellaProva.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

TEST(ClicProgramma, AvantiCliccatoDueVolteNelloStessoPunto) {
    SCHERMO_RICHIESTO();
    CartellaProva prova;
    const vb::IntercettaMsgBox precedente =
        vb::ImpostaIntercettaMsgBox([](const QString&, int, const QString&) { return int(vb::vbOK); });
    {
        frmWizardBackup w;
        ASSERT_TRUE(schermo::Mostra(&w));
        for (int passo = 0; passo < 5; ++passo) {
            if (passo == 2) {
                auto* riga = new QTreeWidgetItem(w.lswElenco, {QString(), "001", "Azienda di prova"});
                riga->setFlags(riga->flags() | Qt::ItemIsUserCheckable);
                riga->setCheckState(0, Qt::Checked);
            }
            if (passo == 3) w.txtTarget->setText(prova.percorso());
            EXPECT_EQ(schermo::ControlliCoperti(&w), QStringList()) << "page " << passo;
            EXPECT_TRUE(
                schermo::ProgrammaSuSchermo::Clic(w.cmdNav[3]->mapToGlobal(w.cmdNav[3]->rect().center())))
                << "page " << passo;
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.PassoCorrente() == passo + 1; }, 3000))
                << "one click on page " << passo;
        }
    }
    vb::ImpostaIntercettaMsgBox(precedente);
    TabellaPercorsi::Svuota();
}

}  // namespace
