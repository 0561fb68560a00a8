// The import wizard driven offscreen by its controls: the companies found below two roots (the
// same code twice), the single check, the refusal without a check, no second search on the way
// back, the summary, the import of the checked company put in line, and Esc.
#include "company/AmbienteAziende.h"
#include "exchange/frmWizardImporta.h"

#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace provaaziende;

class WizardImporta : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* nome : {"unita1/", "unita2/"}) {
            radici << a.cartelle.cartella.file(nome);
            QProcess p;
            p.start(
                "/usr/bin/python3",
                {QStringLiteral(CORVANE_SOURCE_DIR "/tests/exchange/dbase/genera_zub.py"), radici.last()});
            ASSERT_TRUE(p.waitForFinished(30000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
        radici << a.cartelle.cartella.file("vuota/");
    }

    template <typename T>
    T* controllo(frmWizardImporta& w, const char* nome) {
        T* c = w.findChild<T*>(nome);
        EXPECT_TRUE(c) << nome;
        return c;
    }

    AmbienteAziende a;
    QStringList radici;
};

TEST_F(WizardImporta, DallaRicercaAllImportazione) {
    frmWizardImporta w;
    w.ImpostaRadici(radici);
    w.show();
    auto* avanti = controllo<QPushButton>(w, "cmdNav3");
    auto* indietro = controllo<QPushButton>(w, "cmdNav2");
    auto* fine = controllo<QPushButton>(w, "cmdNav4");
    auto* elenco = controllo<QTreeWidget>(w, "lswElenco");
    ASSERT_TRUE(avanti && indietro && fine && elenco);
    EXPECT_EQ(w.windowTitle(), "Importazione dati guidata");
    EXPECT_TRUE(controllo<QLabel>(w, "lblStep0")
                    ->text()
                    .startsWith("Questa procedura guidata permette di importare un'azienda e il relativo "
                                "bilancio dal programma Zub2005."));
    EXPECT_TRUE(avanti->isEnabled() && avanti->isDefault());
    EXPECT_FALSE(indietro->isEnabled() || fine->isEnabled());

    // The animation runs while the roots are searched.
    QList<QMovie::MovieState> stati;
    QObject::connect(w.Animazione(), &QMovie::stateChanged, [&](QMovie::MovieState s) { stati << s; });
    QTest::mouseClick(avanti, Qt::LeftButton);
    EXPECT_EQ(w.Pagina(), 1);
    EXPECT_TRUE(stati.contains(QMovie::Running));
    EXPECT_EQ(w.Animazione()->state(), QMovie::NotRunning);
    EXPECT_EQ(controllo<QLabel>(w, "lblStep2")->text(),
              "Selezionare la casella di controllo di ogni elemento da importare.");
    // Four companies on each root, sorted by root; the empty root gives none.
    ASSERT_EQ(elenco->topLevelItemCount(), 8);
    EXPECT_EQ(elenco->topLevelItem(0)->text(0), radici[0]);
    EXPECT_EQ(elenco->topLevelItem(7)->text(0), radici[1]);
    QStringList unoUno;
    for (int i = 0; i < 8; ++i)
        if (elenco->topLevelItem(i)->text(1) == "001") unoUno << elenco->topLevelItem(i)->text(0);
    EXPECT_EQ(unoUno, (QStringList{radici[0], radici[1]}));
    // Each item's key: its root and the company's code.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(elenco->topLevelItem(i)->data(0, Qt::UserRole).toString(),
                  elenco->topLevelItem(i)->text(0) + elenco->topLevelItem(i)->text(1))
            << i;

    // No check: refused.
    QTest::mouseClick(avanti, Qt::LeftButton);
    EXPECT_EQ(w.Pagina(), 1);
    EXPECT_EQ(a.messaggi(), QStringList{"Avvertimento: E' obbligatorio effettuare una selezione!"});

    // One check at a time; clearing the checked box keeps it checked.
    QTreeWidgetItem* alfa = nullptr;
    QTreeWidgetItem* altra = nullptr;
    for (int i = 0; i < 8; ++i) {
        QTreeWidgetItem* e = elenco->topLevelItem(i);
        if (e->text(0) == radici[1] && e->text(1) == "001") alfa = e;
        if (e->text(0) == radici[0] && e->text(1) == "alfa") altra = e;
    }
    ASSERT_TRUE(alfa && altra);
    altra->setCheckState(0, Qt::Checked);
    alfa->setCheckState(0, Qt::Checked);
    alfa->setCheckState(0, Qt::Unchecked);
    int spuntati = 0;
    for (int i = 0; i < 8; ++i) spuntati += elenco->topLevelItem(i)->checkState(0) == Qt::Checked;
    EXPECT_EQ(spuntati, 1);
    EXPECT_EQ(alfa->checkState(0), Qt::Checked);
    EXPECT_EQ(elenco->currentItem(), alfa);

    // Back and forward again: no second search, the check kept.
    QFile::remove(radici[0] + "Zub05/Dit/DITT0.DBF");
    QTest::mouseClick(indietro, Qt::LeftButton);
    EXPECT_EQ(w.Pagina(), 0);
    QTest::mouseClick(avanti, Qt::LeftButton);
    EXPECT_EQ(elenco->topLevelItemCount(), 8);
    EXPECT_EQ(alfa->checkState(0), Qt::Checked);

    QTest::mouseClick(avanti, Qt::LeftButton);
    EXPECT_EQ(w.Pagina(), 2);
    EXPECT_EQ(controllo<QLabel>(w, "etcInfo1")->text(), radici[1]);
    EXPECT_EQ(controllo<QLabel>(w, "etcInfo2")->text(), QString::fromUtf8("001 - ALFA SRL \xc3\xa0\xc3\xa8"));
    EXPECT_TRUE(fine->isEnabled() && fine->isDefault());
    EXPECT_FALSE(avanti->isEnabled());

    a.messaggi().clear();
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.lImportazioneEseguita) << a.messaggi().join("\n").toStdString();
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(w.cmdNav[i]->isEnabled()) << i;
    EXPECT_EQ(a.InLinea(), "001/2005 aperta");
    EXPECT_TRUE(QFileInfo(a.ditta("001") + "Esercizio2005.mdb").isFile());
}

TEST_F(WizardImporta, EscNonImportaNulla) {
    frmWizardImporta w;
    w.ImpostaRadici({radici.last()});
    w.show();
    QTest::mouseClick(w.cmdNav[3], Qt::LeftButton);
    EXPECT_EQ(w.lswElenco->topLevelItemCount(), 0);
    QTest::keyClick(&w, Qt::Key_Return);  // Enter acts as "Avanti": refused, nothing checked
    EXPECT_EQ(w.Pagina(), 1);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.lImportazioneEseguita);
    EXPECT_EQ(a.InLinea(), "DEMO/" + AnnoDemo() + " aperta");
}

}  // namespace
