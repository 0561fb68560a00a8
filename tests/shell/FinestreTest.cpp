// The shell's small windows: the data-folder dialog's modes and refusals, the about box that
// stays while the main window is disabled, and the properties panel.
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "shell/frmAbout.h"
#include "shell/frmLocalizzazioneArchivi.h"
#include "shell/frmProprieta.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// Drives three small shell windows directly, without starting the program, and checks their
// labels, results and visibility. Every test runs with message boxes intercepted: the text goes
// into messaggi and the caller gets the current value of risposta, so no test waits for a user.
// Folders come from prova, while the company in line and the data paths are static state shared
// with the windows. TearDown therefore puts back the earlier interceptor and clears that state, so
// that a later test does not inherit it.
class Finestre : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lambda reads risposta at each call, so a test can change the answer between two
        // confirmations. It captures this, so it must not stay installed after the fixture is
        // gone.
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& t, int, const QString&) {
            messaggi << t;
            return risposta;
        });
    }
    void TearDown() override {
        vb::ImpostaIntercettaMsgBox(precedente_);
        mDittaInLinea::CodiceDittaInLinea.clear();
        TabellaPercorsi::Svuota();
    }
    CartellaProva prova;
    QStringList messaggi;
    int risposta = vb::vbYes;
    vb::IntercettaMsgBox precedente_;
};

TEST_F(Finestre, DialogoArchiviNonRaggiungibiliAccettaSoloDatiEsistenti) {
    prova.scrivi("vuota/.tieni", "");
    prova.scrivi("altri/ARCHIVI.QD/Corvane/DatiStudio.mdb", "x");
    frmLocalizzazioneArchivi d;
    // Nothing creates "spento/", which is what puts the dialog in the NonRaggiungibile mode.
    d.cPercorsoPrecedente = prova.file("spento/ARCHIVI.QD/Corvane/");
    d.SchedaAzzera();
    EXPECT_EQ(d.Modo(), MainModulo::ControlloPercorso::NonRaggiungibile);
    EXPECT_EQ(d.etcLabel(0)->text(), "ERRORE - Dati non raggiungibili");
    EXPECT_FALSE(d.etcLabel(3)->isHidden());
    EXPECT_EQ(d.etcLabel(3)->text(), "Chiudi il programma e verifica il percorso");

    d.txtTarget->setText(prova.file("vuota/"));
    EXPECT_FALSE(d.Conferma());
    EXPECT_EQ(messaggi, QStringList{"Cartella 'ARCHIVI.QD' non trovata! Seleziona il percorso corretto!"});
    EXPECT_TRUE(d.cNuovoPercorso.isEmpty());

    // The target stops at ARCHIVI.QD with no final slash; the accepted path still comes out
    // complete, ending in "ARCHIVI.QD/Corvane/".
    d.txtTarget->setText(prova.file("altri/ARCHIVI.QD"));
    EXPECT_TRUE(d.Conferma());
    EXPECT_EQ(d.cNuovoPercorso, prova.file("altri/ARCHIVI.QD/Corvane/"));
    EXPECT_FALSE(d.lCreaStruttura) << "existing data are connected, never set up again";
}

TEST_F(Finestre, DialogoArchiviStessaCartellaERisposteNo) {
    prova.scrivi("dati/ARCHIVI.QD/Corvane/DatiStudio.mdb", "x");
    frmLocalizzazioneArchivi d;
    d.cPercorsoPrecedente = prova.file("dati/ARCHIVI.QD/Corvane/");
    d.SchedaAzzera();
    EXPECT_EQ(d.Modo(), MainModulo::ControlloPercorso::Modifica);
    EXPECT_TRUE(d.etcLabel(3)->isHidden());
    // The target is left as SchedaAzzera set it, so confirming amounts to choosing the previous
    // folder again.
    EXPECT_FALSE(d.Conferma());
    EXPECT_EQ(messaggi.value(0), "Nessuna modifica al percorso precedente!\nI dati sono nella cartella " +
                                     d.cPercorsoPrecedente);
    // A new place, declined at the question: nothing is set.
    prova.scrivi("nuovo/.tieni", "");
    d.txtTarget->setText(prova.file("nuovo/"));
    risposta = vb::vbNo;
    EXPECT_FALSE(d.Conferma());
    EXPECT_TRUE(d.cNuovoPercorso.isEmpty());
    risposta = vb::vbYes;
    // Same dialog and same target as the refusal above: only the answer differs. "nuovo/" holds no
    // archives, hence the structure to create.
    EXPECT_TRUE(d.Conferma());
    EXPECT_TRUE(d.lCreaStruttura);
}

TEST_F(Finestre, InformazioniRestaFinoAFinestraPrincipaleAbilitata) {
    QWidget principale;
    principale.show();
    principale.setEnabled(false);
    // Closing may delete the box, so a QPointer is used: it turns null instead of dangling, and
    // the last check accepts either a deleted or a hidden box.
    QPointer<frmAbout> about = new frmAbout(&principale);
    about->show();
    QTest::mouseClick(about, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    principale.setEnabled(true);
    QTest::keyClick(about, Qt::Key_A);
    QApplication::processEvents();
    EXPECT_TRUE(!about || !about->isVisible());
}

TEST_F(Finestre, ProprietaSenzaEConDitta) {
    TabellaPercorsi::ImpostaCartellaProgramma(prova.file("programma/"));
    TabellaPercorsi::ImpostaCartellaDati(prova.file("dati/"));
    mDittaInLinea::CodiceDittaInLinea = "ALFA";
    mDittaInLinea::RagioneSocialeInLinea = "Alfa Srl";
    mDittaInLinea::EsercizioInLinea = "2011";
    // The static values must be set before this line, because the labels are checked without a
    // call to SchedaAzzera.
    frmProprieta p;
    EXPECT_EQ(p.windowTitle(), "Proprietà");
    EXPECT_EQ(p.etcLabel(11)->text(), prova.file("programma/"));
    EXPECT_EQ(p.etcLabel(12)->text(), prova.file("dati/"));
    EXPECT_EQ(p.etcLabel(13)->text(), "ALFA - Alfa Srl");
    EXPECT_EQ(p.etcLabel(15)->text(), "2011");
    EXPECT_TRUE(p.etcLabel(9)->text().startsWith("3.0.0012"));
    // Only the code is cleared. The name and "2011" remain set, yet both labels change, so the
    // code alone decides whether a company is in line.
    mDittaInLinea::CodiceDittaInLinea.clear();
    p.SchedaAzzera();
    EXPECT_EQ(p.etcLabel(13)->text(), "** NESSUNA DITTA IN LINEA **");
    EXPECT_TRUE(p.etcLabel(15)->text().isEmpty());
}

}  // namespace
