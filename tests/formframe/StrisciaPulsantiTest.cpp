// The inner-grid button strip: the visible buttons packed from the left, the strip sized to
// them, the enabled flags apart from the buttons' state, the saved properties, the click.
#include "formframe/QDInternalButton.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

TEST(StrisciaPulsanti, PulsantiVisibiliDaSinistra) {
    QWidget finestra;
    auto* striscia = new QDInternalButton(&finestra);
    finestra.show();
    // Defaults: buttons at 0, 980 and 1960 twips, a strip of 1960 + 900 by 260; pixels at 96 DPI.
    EXPECT_EQ(striscia->SinistraPulsante(1), 980);
    EXPECT_EQ(striscia->SinistraPulsante(2), 1960);
    EXPECT_EQ(striscia->Width(), 2860);
    EXPECT_EQ(striscia->Height(), 260);
    EXPECT_EQ(striscia->size(), QSize(191, 17));
    EXPECT_EQ(striscia->Pulsante(0)->geometry(), QRect(0, 0, 60, 17));
    EXPECT_EQ(striscia->Pulsante(1)->x(), 65);
    EXPECT_EQ(striscia->Pulsante(2)->x(), 131);

    striscia->qdModificaVisible(false);  // add at 0, delete at 980, a strip of 1880
    EXPECT_TRUE(striscia->Pulsante(1)->isHidden());
    EXPECT_EQ(striscia->SinistraPulsante(2), 980);
    EXPECT_EQ(striscia->Pulsante(2)->x(), 65);
    EXPECT_EQ(striscia->Width(), 1880);
    EXPECT_EQ(striscia->width(), 125);
    striscia->qdAggiungiVisible(false);
    EXPECT_EQ(striscia->Width(), 900);
    striscia->qdEliminaVisible(false);
    EXPECT_EQ(striscia->Width(), 900);  // no button visible: the width stays

    // Enabled writes every button but leaves the stored flags; reading answers button 0.
    striscia->qdEliminaEnabled(false);
    striscia->ImpostaEnabled(false);
    EXPECT_FALSE(striscia->Enabled());
    EXPECT_FALSE(striscia->qdEliminaEnabled());
    EXPECT_TRUE(striscia->qdAggiungiEnabled());
    striscia->ImpostaEnabled(true);
    EXPECT_TRUE(striscia->Pulsante(2)->isEnabled());

    striscia->Left(1500);
    striscia->Top(300);
    EXPECT_EQ(striscia->pos(), QPoint(100, 20));
}

TEST(StrisciaPulsanti, ProprietaSalvateEClic) {
    QDInternalButton striscia;
    striscia.qdModificaVisible(false);
    striscia.qdModificaEnabled(false);
    const QVariantMap salvate = striscia.SalvaProprieta();
    EXPECT_EQ(salvate.value("qdModificaVisible").toBool(), false);
    EXPECT_FALSE(salvate.contains("qdModificaEnabled"));  // the enabled flags are not saved
    EXPECT_EQ(salvate.value("ButtonWidth").toInt(), 900);

    // Read back on a new strip: the edit button hidden, and enabled again.
    QDInternalButton letta;
    QVariantMap proprieta = salvate;
    proprieta.insert("ButtonWidth", 1200);
    proprieta.insert("ButtonDistance", 100);
    proprieta.insert("qdEliminaEnabled", false);
    letta.LeggiProprieta(proprieta);
    EXPECT_FALSE(letta.qdModificaVisible());
    EXPECT_TRUE(letta.qdModificaEnabled());
    EXPECT_FALSE(letta.qdEliminaEnabled());       // stored...
    EXPECT_TRUE(letta.Pulsante(2)->isEnabled());  // ...but not applied
    EXPECT_EQ(letta.SinistraPulsante(2), 1300);
    EXPECT_EQ(letta.Width(), 2500);
    EXPECT_EQ(letta.Pulsante(0)->width(), 80);

    QSignalSpy clic(&letta, &QDInternalButton::Click);
    letta.show();
    QTest::mouseClick(letta.Pulsante(2), Qt::LeftButton);
    ASSERT_EQ(clic.size(), 1);
    EXPECT_EQ(clic.at(0).at(0).toInt(), 2);
}
