#include "platform/vb/MsgBox.h"

#include <gtest/gtest.h>

using namespace vb;

TEST(MsgBox, IntercettatoreRiceveMessaggioStileETitolo) {
    QString messaggio, titolo;
    int stile = -1;
    ImpostaIntercettaMsgBox([&](const QString& m, int s, const QString& t) {
        messaggio = m;
        stile = s;
        titolo = t;
        return int(vbNo);
    });
    EXPECT_EQ(MsgBox("Eliminare?", vbYesNo + vbQuestion), vbNo);
    EXPECT_EQ(messaggio, "Eliminare?");
    EXPECT_EQ(stile, vbYesNo + vbQuestion);
    EXPECT_EQ(titolo, TitoloProgramma());
    EXPECT_EQ(MsgBox("x", vbOKOnly, "Errore apertura ditta"), vbNo);
    EXPECT_EQ(titolo, "Errore apertura ditta");
    ImpostaIntercettaMsgBox({});
}

// Without an interceptor, an offscreen run never waits for a click: the default button of
// the style answers.
TEST(MsgBox, SenzaSchermoRispondeIlPulsantePredefinito) {
    ImpostaIntercettaMsgBox({});
    struct Caso {
        int stile;
        int atteso;
    } casi[] = {
        {vbOKOnly, vbOK},
        {vbOKCancel + vbDefaultButton2, vbCancel},
        {vbYesNo + vbCritical, vbYes},
        {vbYesNo + vbDefaultButton2, vbNo},
        {vbYesNoCancel + vbDefaultButton3, vbCancel},
        {vbAbortRetryIgnore + vbDefaultButton2, vbRetry},
        {vbRetryCancel, vbRetry},
        {vbYesNo + vbDefaultButton3, vbYes},  // no third button: the first
    };
    for (const auto& c : casi) EXPECT_EQ(MsgBox("Prova", c.stile), c.atteso) << c.stile;
}
