// The settings window offscreen, by objectName: the page and its command, the options and
// the Aggiorna rule, the frequency panel that writes only on Conferma, the close refused
// until the page has loaded, and the update from a folder chosen with Sfoglia.
#include "AmbienteAggiornamento.h"
#include "classlib/SfogliaCartelle.h"
#include "platform/web/Navigatore.h"
#include "support/TestiTagliati.h"
#include "updater/cQDUpdate.h"
#include "updater/frmAggiornamento.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using aggiornamento::StatoLibreria;

namespace {

// Drives the settings window through its widgets, found by name, and judges it by their state, by
// the text of UPDATE.INI and by the messages the fixture has caught. Each test shows a window and
// waits for `pronta` before it works the options. The folder dialog and the modal window are
// answered by handlers, which must be set before the click or call that opens them. The last test
// passes three windows over one settings file, so what the second saves is what the third opens
// with.
class FinestraAggiornamento : public AmbienteAggiornamento {
  public:
    void TearDown() override {
        // The answer set by a test captures that test's local variables by reference, so it is
        // cleared before another test could call it.
        classlib::SfogliaCartelle::ImpostaRisposta({});
        AmbienteAggiornamento::TearDown();
    }
    template <class T>
    static T* c(QWidget* w, const char* nome) {
        // The search matches both the type and the name: a widget of that name but of another
        // class is reported as missing too.
        T* t = w->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(t, nullptr) << nome;
        return t;
    }
    static bool pronta(QWidget* w) {
        // The close command becoming enabled is the sign that the page has loaded; the wait runs
        // the event loop for at most 30 seconds.
        return QTest::qWaitFor([w] { return c<QPushButton>(w, "cmdChiudi")->isEnabled(); }, 30000);
    }
    QString ini() const { return QString::fromUtf8(leggi(StatoLibreria().PathUpdate + "UPDATE.INI")); }
};

TEST_F(FinestraAggiornamento, OpzioniPannelloEChiusura) {
    frmAggiornamento w;
    w.show();
    EXPECT_FALSE(w.close()) << "refused before the page has loaded";
    ASSERT_TRUE(pronta(&w));
    for (const QString& nome : frmAggiornamento::FilePagina())
        EXPECT_TRUE(QFile::exists(aggiornamento::CartellaTemporanea() + nome)) << nome.toStdString();
    EXPECT_EQ(c<QLabel>(&w, "etcTitolo")->text(), "Ricerca aggiornamento");

    auto* aggiorna = c<QPushButton>(&w, "cmdAggiorna");
    auto* scarica = c<QCheckBox>(&w, "chkScarica");
    // Checked beforehand, so that the folder option is seen to clear the box and not just to
    // disable it.
    scarica->setChecked(true);
    c<QRadioButton>(&w, "optTipoAggiornamento2")->click();
    EXPECT_FALSE(aggiorna->isEnabled()) << "a folder is needed";
    EXPECT_FALSE(scarica->isChecked() || scarica->isEnabled());
    EXPECT_TRUE(c<QPushButton>(&w, "cmdSfoglia")->isEnabled());
    c<QLineEdit>(&w, "txtPath")->setText("/media/cd/");
    EXPECT_TRUE(aggiorna->isEnabled());
    // The path is emptied before the option changes, so the enabled command proves that option 1
    // needs no folder.
    c<QLineEdit>(&w, "txtPath")->clear();
    c<QRadioButton>(&w, "optTipoAggiornamento1")->click();
    EXPECT_TRUE(aggiorna->isEnabled());

    // The page's link opens the panel; a title in another case does not.
    w.TitoloCambiato("#cmd:configura");
    // The title is compared with its case: "#cmd:configura" is ignored, while "#Cmd:Configura" is
    // the command.
    EXPECT_FALSE(w.PannelloVisibile());
    auto* pagina = c<web::Navigatore>(&w, "barHelp");
    ASSERT_TRUE(pagina->Clicca("lnkQui"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PannelloVisibile(); }, 10000));
    // The command arrives a second time with the panel already open; the label must still name the
    // program exactly once.
    w.TitoloCambiato("#Cmd:Configura");
    EXPECT_TRUE(c<QLabel>(&w, "etcInfo0")->text().startsWith("Corvane può ricercare"));
    EXPECT_EQ(c<QLabel>(&w, "etcInfo0")->text().count("Corvane"), 1);
    EXPECT_EQ(
        c<QLabel>(&w, "etcInfo1")->text(),
        "Ultima ricerca degli aggiornamenti: " + aggiornamento::TestoData(StatoLibreria().UltimaVerifica));
    EXPECT_EQ(aggiorna->text(), "&Conferma");
    EXPECT_EQ(c<QLabel>(&w, "etcTitolo")->text(), "Aggiornamento automatico");

    // Annulla writes nothing; Conferma writes the frequency and the reminder.
    const QString prima = ini();
    c<QComboBox>(&w, "cmbFrequenza")->setCurrentIndex(3);
    // While the panel is open this button cancels it: the panel goes, the window stays, and the
    // file must match the text read before.
    c<QPushButton>(&w, "cmdChiudi")->click();
    EXPECT_FALSE(w.PannelloVisibile());
    EXPECT_EQ(ini(), prima);
    EXPECT_EQ(aggiorna->text(), "&Aggiorna");
    w.MostraConfigurazione();
    // The index is the frequency itself. The cancelled 3 is dropped and the stored 1 is shown, so
    // opening the panel reloads its boxes from the settings.
    EXPECT_EQ(c<QComboBox>(&w, "cmbFrequenza")->currentIndex(), 1) << "the stored value again";
    c<QComboBox>(&w, "cmbFrequenza")->setCurrentIndex(3);
    c<QCheckBox>(&w, "chkAvvisa")->setChecked(false);
    // The same button that starts an update confirms the panel while it is open, which is why its
    // text was checked above.
    aggiorna->click();
    EXPECT_TRUE(ini().contains("FrequenzaVerifica=3")) << ini().toStdString();
    EXPECT_TRUE(ini().contains("RichiediConferma=False"));

    EXPECT_TRUE(w.close()) << "accepted once ready";
}

// Every text of the options and of the frequency panel read whole, measured with the font each
// widget uses; the path box, drawn disabled unless the folder option is chosen, takes no typing
// then.
TEST_F(FinestraAggiornamento, TestiInteriECasellaDelPercorso) {
    frmAggiornamento w;
    w.show();
    ASSERT_TRUE(pronta(&w));
    EXPECT_EQ(prova::TestiTagliati(&w), QStringList()) << "options";
    auto* percorso = c<QLineEdit>(&w, "txtPath");
    // Both options that need no folder are tried: the typed keys must leave the box empty, or a
    // path could be entered for a choice that does not use it.
    for (const char* opzione : {"optTipoAggiornamento0", "optTipoAggiornamento1"}) {
        c<QRadioButton>(&w, opzione)->click();
        percorso->setFocus();
        QTest::keyClicks(percorso, "/media");
        EXPECT_EQ(percorso->text(), "") << opzione;
        EXPECT_FALSE(percorso->isEnabled()) << opzione;
    }
    c<QRadioButton>(&w, "optTipoAggiornamento2")->click();
    EXPECT_TRUE(percorso->isEnabled());
    percorso->setFocus();
    QTest::keyClicks(percorso, "/media");
    EXPECT_EQ(percorso->text(), "/media");
    w.MostraConfigurazione();
    EXPECT_EQ(prova::TestiTagliati(&w), QStringList()) << "frequency panel";
}

TEST_F(FinestraAggiornamento, InternetECartellaScelta) {
    {
        frmAggiornamento w;
        w.show();
        ASSERT_TRUE(pronta(&w));
        c<QRadioButton>(&w, "optTipoAggiornamento0")->click();
        c<QPushButton>(&w, "cmdAggiorna")->click();
        // The window raises the flag and hides. No account is set here, and a search without one
        // ends in a message, so the empty list shows that the search was not run by this click.
        EXPECT_TRUE(w.AggiornaInternet);
        EXPECT_FALSE(w.AggiornaFile);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(messaggi.isEmpty());
        EXPECT_TRUE(ini().contains("TipoAggiornamento=0"));
        EXPECT_FALSE(ini().contains("Percorso"));
    }

    // A folder holding only the running version: the not-found message.
    const QString vecchio = pacchetto(prova.file("chiavetta/CorvaneUPDATE.exe"), "4.8.9");
    // The helper signs just the installer inside the package; the package file needs this
    // signature of its own.
    chiave.firmaFile(vecchio);
    QString titolo;
    // The answer comes back without a final slash, and the path box is expected to show it with
    // one.
    classlib::SfogliaCartelle::ImpostaRisposta([&](const classlib::SfogliaCartelle& d) {
        titolo = d.TitoloDialogo();
        return prova.file("chiavetta");
    });
    {
        frmAggiornamento w;
        w.show();
        ASSERT_TRUE(pronta(&w));
        c<QRadioButton>(&w, "optTipoAggiornamento2")->click();
        c<QPushButton>(&w, "cmdSfoglia")->click();
        EXPECT_EQ(titolo, "Selezionare la cartella destinazione");
        EXPECT_EQ(c<QLineEdit>(&w, "txtPath")->text(), prova.file("chiavetta/"));
        c<QPushButton>(&w, "cmdAggiorna")->click();
        // With the folder option the search runs inside the click: nothing newer is found, so the
        // flag stays down and one message is shown. The choice and its path are saved all the
        // same, and the next window relies on them.
        EXPECT_FALSE(w.AggiornaFile);
        EXPECT_EQ(messaggi,
                  QStringList{"Ricerca aggiornamento: Non è stato trovato nessun nuovo aggiornamento!"});
        EXPECT_TRUE(ini().contains("TipoAggiornamento=2"));
        EXPECT_TRUE(ini().contains("Percorso=" + prova.file("chiavetta/")));
    }

    // A signed newer package there: Configura answers true, the installer is in place, and
    // the window opens again on the folder option with its path.
    const QString nuovo = pacchetto(prova.file("chiavetta/sotto/CorvaneNX_UPDATE.exe"), "4.9.1");
    chiave.firmaFile(nuovo);
    messaggi.clear();
    bool riaperta = false;
    // Set before `Configura`, which does not return until its modal window has ended; the timer
    // behind this handler fires from inside that call.
    quandoModale("frmAggiornamento", [&](QWidget* w) {
        ASSERT_TRUE(pronta(w));
        // Both values come from the TipoAggiornamento and Percorso entries saved by the window
        // before, so they are read before the click.
        riaperta = c<QRadioButton>(w, "optTipoAggiornamento2")->isChecked() &&
                   c<QLineEdit>(w, "txtPath")->text() == prova.file("chiavetta/");
        c<QPushButton>(w, "cmdAggiorna")->click();
    });
    auto u = com::Fabbrica::Crea<cQDUpdate>();
    EXPECT_TRUE(u->Configura());
    EXPECT_TRUE(riaperta);
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(StatoLibreria().PathUpdate + "Corvane.msi"));
    EXPECT_TRUE(QFile::exists(StatoLibreria().PathUpdate + "Corvane.msi.sig"));
}

}  // namespace
