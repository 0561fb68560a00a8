// The first start on a fresh machine, with the program's own windows: the data-folder
// dialog driven as the user does, then the main window with the demonstration company in
// line and the files of the new data folder.
#include "FinestraPaginaFinta.h"
#include "archive/mDittaInLinea.h"
#include "classlib/SfogliaCartelle.h"
#include "notes/frmDocumentiStandard.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"
#include "shell/EseguiComando.h"
#include "shell/MainModulo.h"
#include "shell/Programma.h"
#include "shell/frmAbout.h"
#include "shell/frmLocalizzazioneArchivi.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// The program's state is read back from this key at the end of the first test: how it closed and
// the most recent company.
const QString kChiave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane");

// A missing label gives a text with its name in it, so the comparison fails and says which label
// is absent instead of following a null pointer.
QString testo(QWidget* w, const char* nome) {
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(nome));
    return l ? l->text() : QStringLiteral("<manca %1>").arg(QString::fromLatin1(nome));
}

TEST(PrimoAvvio, IlDialogoCreaLaCartellaDatiEIlPannelloMostraLaDittaDiProva) {
    CartellaProva prova;
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    QStringList messaggi;
    // Only the confirmation of the new path is answered Yes; every other message gets OK. All are
    // recorded as "title: text", and the previous hook is kept to be put back at the end.
    auto precedente = vb::ImpostaIntercettaMsgBox([&](const QString& t, int, const QString& titolo) {
        messaggi << titolo + ": " + t;
        return t.startsWith("Nuovo percorso: ") ? int(vb::vbYes) : int(vb::vbOK);
    });
    const QString home = os::CartellaHome();
    QString titoloSfoglia;
    // Answers in place of the folder picker with the home folder, and notes the title the picker
    // was given so that it can be checked later.
    classlib::SfogliaCartelle::ImpostaRisposta([&](const classlib::SfogliaCartelle& s) {
        titoloSfoglia = s.TitoloDialogo();
        return home;
    });

    // What the user sees and does in the dialog.
    QStringList visto;
    // Runs from the event loop while Main is waiting on the modal dialog. Until that dialog is the
    // active modal window it queues itself again every 20 ms, and it is a std::function because a
    // lambda held in auto could not name itself.
    std::function<void()> guidaDialogo = [&] {
        auto* d = qobject_cast<frmLocalizzazioneArchivi*>(QApplication::activeModalWidget());
        if (!d) {
            QTimer::singleShot(20, guidaDialogo);
            return;
        }
        // The path is read before the browse button is clicked, so the home folder expected in
        // visto is the dialog's own proposal and not the picker's answer. The state label is read
        // after the click.
        visto << d->windowTitle() << testo(d, "etcLabel0") << d->txtTarget->text();
        QTest::mouseClick(d->cmdSfoglia, Qt::LeftButton);
        visto << testo(d, "etcLabel5");
        QTest::mouseClick(d->cmdButton0, Qt::LeftButton);
    };
    // It must be queued before Main is called, because Main does not return until the dialog has
    // been answered.
    QTimer::singleShot(0, guidaDialogo);

    Programma programma;
    programma.Registra();
    ASSERT_EQ(MainModulo::Main({}), MainModulo::EsitoAvvio::Avviato) << messaggi.join('\n').toStdString();
    EXPECT_EQ(visto, (QStringList{"Localizzazione Archivi", "CORVANE - Primo Avvio su questo computer", home,
                                  "(Percorso valido per creare una NUOVA STRUTTURA 'ARCHIVI.QD')"}));
    // The user picks only the home folder; the program adds the rest of the path, and the
    // confirmation must show it in full.
    const QString dati = home + "ARCHIVI.QD/Corvane/";
    EXPECT_TRUE(messaggi.contains("Percorso ARCHIVI.QD: Nuovo percorso: " + dati + "\nConfermi?"));

    // The demonstration company's year is the one before today's: on a day in 2024 the test looks
    // for Esercizio2023.mdb and for a period from 01/01/2023 to 31/12/2023.
    const int anno = QDate::currentDate().year() - 1;
    for (const QString& f : {QStringLiteral("DatiStudio.mdb"), QStringLiteral("DIT/DEMO/DatiGenerali.mdb"),
                             QStringLiteral("DIT/DEMO/Esercizio%1.mdb").arg(anno)})
        EXPECT_TRUE(QFileInfo(dati + f).isFile()) << f.toStdString();

    frmMain* w = programma.Principale();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "C O R V A N E - Corvane e nota integrativa");
    EXPECT_TRUE(testo(w, "DITTA").startsWith("Azienda: DEMO - ")) << testo(w, "DITTA").toStdString();
    EXPECT_EQ(testo(w, "ESERCIZIO"), QStringLiteral("Esercizio dal 01/01/%1 al 31/12/%1").arg(anno));
    EXPECT_TRUE(w->etcSpazioInfo->text().startsWith("DEMO - "));
    EXPECT_TRUE(w->Voce("GestioneBilancio")->isEnabled());
    EXPECT_TRUE(w->Voce("MRUList1")->text().startsWith(QStringLiteral("&1)  DEMO/%1 - ").arg(anno)));
    // The about box stays as a splash until the user clicks it.
    auto* about = w->findChild<frmAbout*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    QTest::mouseClick(about, Qt::LeftButton);
    QApplication::processEvents();

    // The documents package: its standard documents and the notes' base texts in DOC/, the
    // standard documents listed by their window; on DEMO the notes are still to be created.
    for (const QString& f : {QStringLiteral("DOC/Catalogo.mdb"), QStringLiteral("DOC/NI/PREMESSA.rtf"),
                             QStringLiteral("DOC/VERBALEDIASSEMBLEAORDINARIADIAPPROVAZIONEDELBILANCIO.rtf")})
        EXPECT_TRUE(QFileInfo(dati + f).isFile()) << f.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dati + "DOC/AREACONTABILE"));
    // The window's side menu without a browser: the list, the archive and the window are the program's.
    qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
    // The page factory has to be registered before this command, since the window builds its side
    // menu with it.
    mComandi::EseguiComando("DocumentiStandard");
    QPointer<frmDocumentiStandard> documenti;
    // The documents window need not be the active one, so the top-level windows are searched too.
    // Finding it is not enough: the wait goes on until NumeroSchedeInput differs from 255 and the
    // list has a model, because the rows are read through that model just below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            documenti = qobject_cast<frmDocumentiStandard*>(QApplication::activeWindow());
            if (!documenti)
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<frmDocumentiStandard*>(t)) documenti = d;
            return documenti && documenti->qdExplorerBar1->NumeroSchedeInput() != 255 &&
                   documenti->dbgElenco->model();
        },
        10000))
        << messaggi.join('\n').toStdString();
    // Titles come from column 1 and are compared as a list, so the order of the rows counts as
    // well as their text.
    QStringList titoli;
    for (int i = 0; i < documenti->dbgElenco->model()->rowCount(); ++i)
        titoli << documenti->dbgElenco->model()->index(i, 1).data().toString();
    EXPECT_EQ(titoli, (QStringList{
                          "Verbale di assemblea ordinaria di approvazione del bilancio",
                          "Verbale del consiglio di amministrazione di approvazione del progetto di bilancio",
                          "Relazione del collegio sindacale al bilancio",
                          QString::fromUtf8("Dichiarazione di conformità del bilancio depositato")}));
    documenti->close();
    QApplication::processEvents();
    qdExplorerBar::RegistraCreaPagina({});
    // Earlier messages are dropped so that the comparison sees only what this command asks. The
    // hook answers the question with OK, not Yes, so the creation is not confirmed.
    messaggi.clear();
    mComandi::EseguiComando("NotaIntegrativaGestione");
    EXPECT_EQ(messaggi, QStringList{"Gestione nota integrativa: Occorre eseguire la creazione della nota "
                                    "integrativa!\nVuoi crearla adesso?"});

    // Closing the window ends the program regularly.
    w->close();
    QApplication::processEvents();
    // Read only after the window has closed and its events have run, since the closing is what is
    // expected to leave "True" here.
    os::Registro r;
    os::ValoreRegistro v;
    ASSERT_TRUE(r.LeggiValore(kChiave, "ChiusuraRegolare", &v));
    EXPECT_EQ(v.testo, "True");
    ASSERT_TRUE(r.LeggiValore(kChiave, "File1", &v));
    EXPECT_TRUE(v.testo.startsWith("DEMO/"));

    // The hooks refer to local variables of this test, such as messaggi and titoloSfoglia, so they
    // must be removed before those go out of scope.
    classlib::SfogliaCartelle::ImpostaRisposta(nullptr);
    EXPECT_EQ(titoloSfoglia, "Selezionare la cartella destinazione");
    vb::ImpostaIntercettaMsgBox(precedente);
    os::ImpostaCartellaCondivisa(QString());
}

// The last number is padded to four digits and never cut: 12 gives 0012, while 12345 keeps its
// five. An invalid date leaves out the whole bracket.
TEST(Informazioni, RigaDellaVersione) {
    const QDateTime marzo(QDate(2015, 3, 5), QTime(10, 0));
    EXPECT_EQ(frmAbout::TestoVersione(3, 0, 12, marzo), "Versione 3.0.0012 (5 marzo 2015)");
    EXPECT_EQ(frmAbout::TestoVersione(3, 0, 0, QDateTime()), "Versione 3.0.0000");
    EXPECT_EQ(frmAbout::TestoVersione(4, 1, 12345, QDateTime()), "Versione 4.1.12345");
}

}  // namespace
