// Letters beyond ASCII typed into input fields through the X server, as a person types them on a
// keyboard whose map lacks them: every letter arrives in its place, the second time (its key
// mapped already) as the first, and an all-capitals field turns a to z into capitals and leaves
// the accented letters as they were typed.
#include "classlib/QDControls.h"
#include "support/SchermoX.h"
#include "support/StampaQString.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

TEST(TastieraSchermo, LettereOltreAsciiArrivanoComeScritte) {
    SCHERMO_RICHIESTO();
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* libero = new QLineEdit;
    auto* maiuscolo = new QLineEdit;
    l->addWidget(libero);
    l->addWidget(maiuscolo);
    QDControls fl, fm;
    fl.QDOggetto(libero);
    fm.QDOggetto(maiuscolo);
    fm.TuttoMaiuscolo(true);
    w.resize(600, 120);
    ASSERT_TRUE(schermo::Mostra(&w));

    const struct {
        QLineEdit* campo;
        QString testo, letto;
    } casi[] = {
        {libero, QStringLiteral("ROSSI & FIGLI S.R.L. – Società àèìòù"),
         QStringLiteral("ROSSI & FIGLI S.R.L. – Società àèìòù")},
        {libero, QStringLiteral("perché È «così» … 5 €"), QStringLiteral("perché È «così» … 5 €")},
        {maiuscolo, QStringLiteral("città di Forlì – ò"), QStringLiteral("CITTà DI FORLì – ò")},
    };
    for (int volta = 0; volta < 2; ++volta)
        for (const auto& c : casi) {
            c.campo->clear();
            ASSERT_TRUE(schermo::Clicca(c.campo));
            ASSERT_TRUE(QTest::qWaitFor([&] { return c.campo->hasFocus(); }, 3000)) << "round " << volta;
            ASSERT_TRUE(schermo::Scrivi(c.testo));
            // Up to 3 s for the letters to arrive; the check below tells what the field holds.
            static_cast<void>(QTest::qWaitFor([&] { return c.campo->text() == c.letto; }, 3000));
            EXPECT_EQ(c.campo->text(), c.letto) << "round " << volta;
        }
}
