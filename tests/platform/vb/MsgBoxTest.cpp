#include "platform/vb/MsgBox.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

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

// The window carries the Italian buttons in the language's order, the style's default and
// icon, "Annulla" on Esc, and shows the message as plain text.
TEST(MsgBox, FinestraConPulsantiItaliani) {
    struct Caso {
        int stile;
        QStringList pulsanti;
        const char* predefinito;
        const char* esc;
        QMessageBox::Icon icona;
    } casi[] = {
        {vbOKOnly, {"OK"}, "OK", "OK", QMessageBox::NoIcon},
        {vbOKCancel + vbExclamation, {"OK", "&Annulla"}, "OK", "&Annulla", QMessageBox::Warning},
        {vbYesNoCancel + vbQuestion + vbDefaultButton2,
         {"&Sì", "&No", "&Annulla"},
         "&No",
         "&Annulla",
         QMessageBox::Question},
        {vbYesNo + vbCritical + vbDefaultButton2, {"&Sì", "&No"}, "&No", nullptr, QMessageBox::Critical},
        {vbAbortRetryIgnore + vbDefaultButton3,
         {"&Interrompi", "&Riprova", "I&gnora"},
         "I&gnora",
         nullptr,
         QMessageBox::NoIcon},
        {vbRetryCancel + vbInformation,
         {"&Riprova", "&Annulla"},
         "&Riprova",
         "&Annulla",
         QMessageBox::Information},
    };
    for (const auto& c : casi) {
        std::unique_ptr<QMessageBox> box(CreaFinestraMsgBox("<b>Rossi & Figli</b>", c.stile, QString()));
        QStringList testi;
        for (QAbstractButton* b : box->buttons()) testi << b->text();
        // The buttons' order on screen follows the platform's layout; their set must match.
        QStringList attesi = c.pulsanti;
        testi.sort();
        attesi.sort();
        EXPECT_EQ(testi, attesi) << c.stile;
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), QString::fromUtf8(c.predefinito)) << c.stile;
        if (c.esc) {
            ASSERT_NE(box->escapeButton(), nullptr) << c.stile;
            EXPECT_EQ(box->escapeButton()->text(), QString::fromUtf8(c.esc));
        }
        EXPECT_EQ(box->icon(), c.icona) << c.stile;
        EXPECT_EQ(box->windowTitle(), TitoloProgramma());
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
    }
    std::unique_ptr<QMessageBox> box(CreaFinestraMsgBox("x", vbOKOnly, "Titolo"));
    EXPECT_EQ(box->windowTitle(), "Titolo");
}

// Each button but "OK" answers its Alt key, one letter per button of a box: Alt+S "Sì", Alt+N
// "No", Alt+A "Annulla", Alt+I "Interrompi", Alt+R "Riprova", Alt+G "Ignora".
TEST(MsgBox, OgniPulsanteHaIlSuoTastoAlt) {
    const struct {
        int stile;
        Qt::Key tasto;
        int risposta;
    } casi[] = {
        {vbYesNoCancel, Qt::Key_S, vbYes},        {vbYesNoCancel, Qt::Key_N, vbNo},
        {vbYesNoCancel, Qt::Key_A, vbCancel},     {vbYesNo, Qt::Key_N, vbNo},
        {vbOKCancel, Qt::Key_A, vbCancel},        {vbRetryCancel, Qt::Key_R, vbRetry},
        {vbAbortRetryIgnore, Qt::Key_I, vbAbort}, {vbAbortRetryIgnore, Qt::Key_G, vbIgnore},
    };
    for (const auto& c : casi) {
        std::unique_ptr<QMessageBox> box(CreaFinestraMsgBox("Salvare le modifiche?", c.stile, QString()));
        box->show();
        QApplication::setActiveWindow(box.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
        QTest::keyClick(box.get(), c.tasto, Qt::AltModifier);
        // The button's shortcut presses it and lets it go a moment later, as a click does.
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->clickedButton() != nullptr; }, 2000)) << c.stile;
        const QAbstractButton* scelto = box->clickedButton();
        ASSERT_NE(scelto, nullptr) << c.stile << " " << c.tasto;
        EXPECT_EQ(scelto->property("risposta").toInt(), c.risposta) << c.stile;
    }
}
