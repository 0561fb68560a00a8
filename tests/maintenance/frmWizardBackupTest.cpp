// The backup wizard driven by its controls as the user does: the skip of the company page,
// the two boxes that cannot both be unticked, the company list and its ticks, the
// destination checks, the proposed note and its counter, the summary and "&Fine".
#include "archive/RegistroProgramma.h"
#include "maintenance/copie/frmWizardBackup.h"

#include "AmbienteCopia.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

using namespace provacopia;

namespace {

// Two companies stand in the archive: DEMO, and 0001 made from copies of DEMO's databases and then
// opened as the company in line. The folder dialog is replaced by a recorded answer, so the wizard
// runs unattended.
class Wizard : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString demo = amb.ditte + "DEMO/";
        // The folder comes first because QFile::copy does not create missing folders.
        QDir().mkpath(amb.ditte + "0001");
        QFile::copy(demo + "DatiGenerali.mdb", amb.ditte + "0001/DatiGenerali.mdb");
        QFile::copy(demo + "Esercizio" + servizi::AnnoDittaDemo() + ".mdb",
                    amb.ditte + "0001/Esercizio2023.mdb");
        // An RTF document among the standard ones is what enables the documents box.
        amb.scriviDati("DOC/lettera.rtf", "{\\rtf1 lettera}");
        // The code is stored right-aligned in ten characters, six spaces and "0001", while the
        // wizard lists it as "0001".
        qdGestioneTabelle::Connessione("dbDatiStudio")
            ->Execute(
                "INSERT INTO ElencoAziende (Codice, Descrizione, Chiave) VALUES ('      0001', ?, "
                "'ROSSICSRL')",
                {vb::Variante(QStringLiteral("Rossi & C. S.r.l."))});
        // The wizard proposes this as its destination, so it is written before the window is
        // built; a finished backup replaces it.
        RegistroProgramma::ScriviRegistro("Backup", vb::Variante(amb.file("ieri/")));
        QString codice = "0001", anno = "2023";
        mDittaInLinea::ImpostaDittaInLinea(codice, anno);
        ASSERT_TRUE(mDittaInLinea::ApriDitta(false));
        // sceltaSfoglia is read when the dialog would open, not here, so a test can choose the
        // folder just before its click. Each request is logged as "title | starting folder".
        classlib::SfogliaCartelle::ImpostaRisposta([this](const classlib::SfogliaCartelle& s) {
            sfogliato << s.TitoloDialogo() + " | " + s.CartellaIniziale();
            return sceltaSfoglia;
        });
    }
    // A click where the user clicks: on a check box's box, in a button's middle.
    void Clic(QAbstractButton* b) {
        // A check box can be much wider than its box and label, and a click in its middle could
        // miss both. For other buttons the null point makes QTest click the centre.
        QTest::mouseClick(b, Qt::LeftButton, {},
                          qobject_cast<QCheckBox*>(b) ? QPoint(6, b->height() / 2) : QPoint());
    }
    // Gives the list as code plus "+" or "-", so order and ticks are compared at once.
    QStringList Spunte(const frmWizardBackup& w) {
        QStringList s;
        for (const auto& r : w.Aziende()) s << r.Codice + (r.Selezionata ? "+" : "-");
        return s;
    }

    Ambiente amb;
    QStringList sfogliato;
    QString sceltaSfoglia;
};

}  // namespace

TEST_F(Wizard, DallIntroduzioneAllaCopia) {
    frmWizardBackup w;
    w.show();
    // Of these buttons, 1 cancels, 2 goes back, 3 goes forward and 4 finishes.
    QPushButton** nav = w.cmdNav;
    EXPECT_EQ(w.windowTitle(), "Copia di sicurezza guidata");
    EXPECT_EQ(w.stkPassi->currentWidget(), w.fraStep[0]);
    EXPECT_TRUE(
        w.etcIntroduzione->text().endsWith(".\n\n\nPer proseguire scegliere Avanti, per terminare Annulla."));
    EXPECT_FALSE(nav[2]->isEnabled());
    EXPECT_TRUE(nav[3]->isEnabled());
    EXPECT_FALSE(nav[4]->isEnabled());
    EXPECT_EQ(w.txtTarget->text(), amb.file("ieri/"));
    EXPECT_TRUE(w.chkDocumenti->isEnabled()) << "the standard documents hold an RTF document";

    // Documents only: the company page is skipped both ways.
    Clic(nav[3]);
    EXPECT_EQ(w.etcTitle->text(), "Selezione copia di sicurezza");
    EXPECT_TRUE(w.chkAzienda->isChecked());
    EXPECT_FALSE(w.chkDocumenti->isChecked());
    // At least one of the two boxes stays ticked, so the wizard cannot reach the copy with nothing
    // to save.
    Clic(w.chkAzienda);
    EXPECT_TRUE(w.chkDocumenti->isChecked()) << "unticking both ticks the other again";
    Clic(nav[3]);
    EXPECT_EQ(w.PassoCorrente(), 3);
    EXPECT_EQ(w.etcTitle->text(), "Destinazione copia di sicurezza");
    Clic(nav[2]);
    EXPECT_EQ(w.PassoCorrente(), 1);

    // The company list: the company in line ticked; ticks kept until the companies box is clicked.
    Clic(w.chkAzienda);
    Clic(nav[3]);
    ASSERT_EQ(w.PassoCorrente(), 2);
    EXPECT_EQ(w.lswElenco->headerItem()->text(1), "Codice");
    EXPECT_EQ(w.lswElenco->headerItem()->text(2), "Descrizione azienda");
    EXPECT_EQ(Spunte(w), (QStringList{"0001+", "DEMO-"}));
    w.lswElenco->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // Leaving the page and coming back keeps the tick just given to DEMO.
    Clic(nav[2]);
    Clic(nav[3]);
    EXPECT_EQ(Spunte(w), (QStringList{"0001+", "DEMO+"}));
    Clic(nav[2]);
    // Two clicks leave the box ticked as before, but the list goes back to its first ticks: 0001
    // on, DEMO off.
    Clic(w.chkAzienda);
    Clic(w.chkAzienda);
    Clic(nav[3]);
    EXPECT_EQ(Spunte(w), (QStringList{"0001+", "DEMO-"}));
    // With no company ticked, "forward" warns and stays on page 2.
    w.lswElenco->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    Clic(nav[3]);
    EXPECT_EQ(w.PassoCorrente(), 2);
    EXPECT_EQ(amb.messaggi, QStringList{"Avvertimento: E' obbligatorio selezionare almeno un'azienda!"});
    w.lswElenco->topLevelItem(0)->setCheckState(0, Qt::Checked);
    Clic(nav[3]);
    ASSERT_EQ(w.PassoCorrente(), 3);

    // Destinations: a relative path is refused and the folder dialog opens; a missing folder
    // is created on the user's word.
    amb.messaggi.clear();
    // The spaces are trimmed before the check, as the dialog's starting folder "copie" shows. The
    // chosen folder goes into the box with a closing slash, but the page does not advance: the
    // user must press forward again.
    w.txtTarget->setText("  copie  ");
    sceltaSfoglia = amb.file("scelta");
    Clic(nav[3]);
    EXPECT_EQ(w.PassoCorrente(), 3);
    EXPECT_EQ(amb.messaggi, QStringList{"Avvertimento: Occorre inserire un percorso destinazione valido!"});
    EXPECT_EQ(sfogliato, QStringList{"Selezionare la cartella destinazione | copie"});
    EXPECT_EQ(w.txtTarget->text(), amb.file("scelta/"));
    // The lists are compared whole, so earlier messages are cleared before the next step.
    amb.messaggi.clear();
    const QString nuova = amb.file("chiavetta/copie");
    w.txtTarget->setText(nuova);
    amb.risposta = [](const QString&, int, const QString&) { return int(vb::vbYes); };
    Clic(nav[3]);
    EXPECT_EQ(amb.messaggi, QStringList{"Attenzione: La cartella destinazione specificata '" + nuova +
                                        "' non esiste! Si desidera crearla ?"});
    EXPECT_TRUE(QFileInfo(nuova).isDir());
    ASSERT_EQ(w.PassoCorrente(), 4);

    // The note proposed from the choices, its counter and its limit.
    EXPECT_EQ(w.Note(), "Azienda 0001 Rossi & C. S.r.l.\r\nDocumenti standard\r\n");
    // Each line end counts as two characters: the note is 32 + 20 = 52 long, which leaves 204.
    EXPECT_EQ(w.etcCaratteri->text(), QString("(caratteri disponibili: %1)").arg(256 - w.Note().size()));
    EXPECT_FALSE(nav[4]->isEnabled());
    // Text beyond the limit is cut: 300 characters become 256 and the counter stops at 0.
    w.txtNote->setPlainText(QString(300, 'x'));
    EXPECT_EQ(w.Note().size(), 256);
    EXPECT_EQ(w.etcCaratteri->text(), "(caratteri disponibili: 0)");
    w.txtNote->clear();
    QTest::keyClicks(w.txtNote, "Chiusura & riapertura");
    Clic(nav[3]);

    // The summary, and the backup.
    ASSERT_EQ(w.PassoCorrente(), 5);
    EXPECT_FALSE(w.fraIntestazione->isVisible());
    // The same sentence, built from the two ticked boxes, is stored as the package's title.
    EXPECT_EQ(w.etcDati->text(), "Backup azienda (con tutti gli esercizi) - Backup documenti standard");
    EXPECT_EQ(w.etcSupporto->text(), "Disco fisso, disco rimovibile o altro tipo di supporto");
    EXPECT_EQ(w.etcDestinazione->text(), nuova);
    EXPECT_EQ(w.etcCommento->text(), "Chiusura & riapertura");
    EXPECT_TRUE(nav[4]->isEnabled());
    EXPECT_TRUE(nav[4]->isDefault());
    EXPECT_FALSE(nav[3]->isEnabled());
    amb.messaggi.clear();
    // The backup runs inside the click, so its message and result can be read at once.
    Clic(nav[4]);
    // The wizard ends by saying what it wrote, and where: the package's full path and each item.
    ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(amb.messaggi[0].contains(QDir::cleanPath(nuova) + "/Corvane.QDB"))
        << amb.messaggi[0].toStdString();
    EXPECT_TRUE(amb.messaggi[0].contains("Documenti standard")) << amb.messaggi[0].toStdString();
    EXPECT_TRUE(amb.messaggi[0].contains("Azienda 0001 - Rossi & C. S.r.l."))
        << amb.messaggi[0].toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(RegistroProgramma::LeggiRegistro("Backup").testo(), nuova);
    ArchivioCompresso::Descrizione d;
    // The package is read back from disk, filling d; the checks below depend on it, hence the
    // ASSERT.
    ASSERT_TRUE(ArchivioCompresso::Verifica(nuova + "/Corvane.QDB", "Corvane", &d, nullptr));
    EXPECT_EQ(d.TitoloArchivio, "Backup azienda (con tutti gli esercizi) - Backup documenti standard");
    EXPECT_EQ(d.NoteArchivio, "Chiusura & riapertura");
    ASSERT_EQ(d.Elementi.size(), 2);
    EXPECT_EQ(d.Elementi[1].Descrizione, "Azienda 0001 Rossi & C. S.r.l. (tutti gli esercizi)");
    // The backup must leave the company in line as it found it, with its year's database
    // connected.
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "0001");
    EXPECT_TRUE(qdGestioneTabelle::EsisteConnessione("dbEsercizio"));
}

TEST_F(Wizard, SenzaDocumentiRTFLaCasellaDeiDocumentiSiRiSpuntaDisabilitata) {
    // The documents go before the wizard is built, since the box is already disabled when first
    // shown.
    for (const QString& f : QDir(amb.documenti).entryList({"*.rtf"}, QDir::Files))
        QFile::remove(amb.documenti + f);
    frmWizardBackup w;
    w.show();
    EXPECT_FALSE(w.chkDocumenti->isEnabled());
    // Jumps straight to the page, without the navigation buttons and their checks.
    w.MostraPasso(1);
    // The rule of the two boxes holds for a disabled box too: the program ticks it although the
    // user could not.
    Clic(w.chkAzienda);
    EXPECT_TRUE(w.chkDocumenti->isChecked());
    EXPECT_FALSE(w.chkDocumenti->isEnabled());
    // A note the user empties is proposed again.
    w.MostraPasso(4);
    EXPECT_EQ(w.Note(), "Documenti standard\r\n");
    w.txtNote->clear();
    // Entering the page fills an empty note from the current choices, so clearing it lasts only
    // until the next visit.
    w.MostraPasso(4);
    EXPECT_EQ(w.Note(), "Documenti standard\r\n");
    Clic(w.cmdNav[1]);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(w.isVisible());
}
