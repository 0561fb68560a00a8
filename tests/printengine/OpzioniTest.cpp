// The print options dialog driven by objectName offscreen, and the common-dialog object's
// cancels, choices and multi-select names.
#include "AmbienteStampa.h"
#include "support/Quando.h"

#include "printengine/cCommonDialog.h"
#include "printengine/mPrinterEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace prova;

namespace {

// Runs the action on the modal window once it is up (the dialog's exec is running).
void quandoAperta(std::function<void(QWidget*)> azione) {
    // Call this before the call that opens the dialog: that call does not return until the dialog
    // closes, so an action registered after it would come too late to act on it.
    QuandoAperta(std::move(azione), 10000);
}

// Looks a widget up by type and objectName together, so a match on only one of them counts as
// missing. EXPECT_NE reports the name but does not stop the test, and null is returned. The
// callers use the result at once, so the names here must follow the dialog's.
template <typename T>
T* figlio(QWidget* w, const char* nome) {
    T* c = w->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

// What the dialog shows about copies and collation, read in one go. The order of the fields
// matters, because stato fills them by position.
struct Aperto {
    bool fascicolaAbilitata, fascicola, figura0, figura1;
    QString copie;
};

// The pictures are read with isHidden, not isVisible: the form has not been shown when this runs,
// and isVisible would be false for every child whatever the dialog had decided.
Aperto stato(PrinterEngineForm& f) {
    return {figlio<QCheckBox>(&f, "chkFascicola")->isEnabled(),
            figlio<QCheckBox>(&f, "chkFascicola")->isChecked(),
            !figlio<QLabel>(&f, "imgFascicola0")->isHidden(),
            !figlio<QLabel>(&f, "imgFascicola1")->isHidden(), figlio<QLineEdit>(&f, "txtCopie")->text()};
}

}  // namespace

TEST(Opzioni, SiApreDaiValoriDelLavoro) {
    Ambiente a;
    struct Caso {
        long copie;
        bool fascicola;
        bool fascicolaAbilitata, spunta, figura0, figura1;
    };
    // With one copy collation has no meaning: the box is disabled and unchecked and both pictures
    // are hidden, even though the job asks for it. With three copies the box follows the job, and
    // exactly one picture shows: figura1 when collated, figura0 when not.
    const Caso casi[] = {
        {1, true, false, false, false, false},
        {3, true, true, true, false, true},
        {3, false, true, false, true, false},
    };
    for (const Caso& c : casi) {
        auto prn = Ambiente::Motore();
        prn->NumeroCopie(c.copie);
        prn->FascicolaCopie(c.fascicola);
        PrinterEngineForm f;
        f.SetPrnObject(QStringLiteral("Bilancio"), *prn);
        const Aperto s = stato(f);
        EXPECT_EQ(s.copie, QString::number(c.copie));
        EXPECT_EQ(s.fascicolaAbilitata, c.fascicolaAbilitata) << c.copie << c.fascicola;
        EXPECT_EQ(s.fascicola, c.spunta) << c.copie << c.fascicola;
        EXPECT_EQ(s.figura0, c.figura0) << c.copie << c.fascicola;
        EXPECT_EQ(s.figura1, c.figura1) << c.copie << c.fascicola;
        EXPECT_EQ(prn->FascicolaCopie(), c.fascicola);  // one copy: not written
        EXPECT_EQ(f.windowTitle(), "Stampa: Bilancio");
    }
    // A new job: only the PDF picture; a job without preview has no "Anteprima"; no title.
    auto prn = Ambiente::Motore();
    // Set before SetPrnObject, which is what carries the job's settings into the widgets.
    prn->Anteprima(false);
    PrinterEngineForm f;
    f.SetPrnObject(QString(), *prn);
    EXPECT_EQ(f.windowTitle(), "Stampa");
    EXPECT_FALSE(figlio<QLabel>(&f, "imgPDF")->isHidden());
    EXPECT_TRUE(figlio<QLabel>(&f, "imgCSV")->isHidden());
    EXPECT_TRUE(figlio<QLabel>(&f, "imgTXT")->isHidden());
    EXPECT_FALSE(figlio<QPushButton>(&f, "cmdButton1")->isEnabled());
    EXPECT_TRUE(figlio<QPushButton>(&f, "cmdButton2")->isEnabled());
    EXPECT_EQ(figlio<QLabel>(&f, "txtLabel1")->text(), "A4 virtuale");
    EXPECT_EQ(figlio<QPushButton>(&f, "cmdButton0")->text(), "&Imposta ...");
    EXPECT_EQ(figlio<QLabel>(&f, "imgPDF")->toolTip(), "Genera documento PDF");
    // The tab order starts at OK.
    QWidget* w = figlio<QPushButton>(&f, "cmdButton2");
    QStringList ordine;
    // Each step moves w first and then records it, so cmdButton2 itself is not in the list. The
    // focus chain also holds widgets that take no focus, such as labels, so the five names must
    // follow one another with nothing in between.
    for (int i = 0; i < 5; ++i) ordine << (w = w->nextInFocusChain())->objectName();
    EXPECT_EQ(ordine, (QStringList{"cmdButton0", "txtCopie", "chkFascicola", "cmdButton1", "cmdButton3"}));
}

TEST(Opzioni, SenzaStampantiRestanoAnteprimaEFile) {
    Ambiente a;
    // Cleared before the job and the form are made, so both start without a printer. Only the
    // controls that need one are then disabled; the preview button stays usable.
    a.servizi->installate = false;
    auto prn = Ambiente::Motore();
    PrinterEngineForm f;
    f.SetPrnObject(QStringLiteral("Bilancio"), *prn);
    EXPECT_FALSE(figlio<QPushButton>(&f, "cmdButton0")->isEnabled());
    EXPECT_FALSE(figlio<QPushButton>(&f, "cmdButton2")->isEnabled());
    EXPECT_FALSE(figlio<QLineEdit>(&f, "txtCopie")->isEnabled());
    EXPECT_TRUE(figlio<QPushButton>(&f, "cmdButton1")->isEnabled());
    EXPECT_EQ(figlio<QLabel>(&f, "txtLabel2")->text(), "Nessuna stampante installata");
}

TEST(Opzioni, LeScelteScrivonoIlLavoro) {
    Ambiente a;
    // One way of leaving the dialog, and what the job must hold afterwards. The action runs while
    // the dialog is open; the other fields are compared once it has closed.
    struct Caso {
        const char* nome;
        std::function<void(QWidget*)> azione;
        int device;
        long copie;
        bool fascicola;
        // True for the three ways out that choose nothing: the cancel button, Esc and closing the
        // window. They leave the device and the single copy as they were.
        bool interrotta;
    };
    const Caso casi[] = {
        {"0 e Invio",
         [](QWidget* f) {
             auto* t = figlio<QLineEdit>(f, "txtCopie");
             t->setFocus();
             // The field already holds the job's number, so without the selection the typed digit
             // would be added to it instead of replacing it.
             t->selectAll();
             QTest::keyClicks(t, "0");
             // Return in the field confirms like the OK button. The typed 0 reaches the job as 1
             // copy.
             QTest::keyClick(t, Qt::Key_Return);
         },
         peSTAMPANTE, 1, false, false},
        {"5 poi 1",
         [](QWidget* f) {
             auto* t = figlio<QLineEdit>(f, "txtCopie");
             t->setFocus();
             t->selectAll();
             QTest::keyClicks(t, "5");
             // click() does nothing on a disabled box, so the 5 has to be typed first to enable
             // it.
             figlio<QCheckBox>(f, "chkFascicola")->click();
             EXPECT_TRUE(figlio<QCheckBox>(f, "chkFascicola")->isChecked());
             t->selectAll();
             // Going back to one copy takes back the tick made at 5 copies, so the job ends with
             // collation off.
             QTest::keyClicks(t, "1");
             EXPECT_FALSE(figlio<QCheckBox>(f, "chkFascicola")->isEnabled());
             EXPECT_FALSE(figlio<QCheckBox>(f, "chkFascicola")->isChecked());
             EXPECT_TRUE(figlio<QLabel>(f, "imgFascicola0")->isHidden());
             EXPECT_TRUE(figlio<QLabel>(f, "imgFascicola1")->isHidden());
             figlio<QPushButton>(f, "cmdButton2")->click();
         },
         peSTAMPANTE, 1, false, false},
        {"due fascicolate",
         [](QWidget* f) {
             auto* t = figlio<QLineEdit>(f, "txtCopie");
             t->setFocus();
             t->selectAll();
             QTest::keyClicks(t, "2");
             figlio<QCheckBox>(f, "chkFascicola")->click();
             figlio<QPushButton>(f, "cmdButton2")->click();
         },
         peSTAMPANTE, 2, true, false},
        {"anteprima", [](QWidget* f) { figlio<QPushButton>(f, "cmdButton1")->click(); }, peVIDEO, 1, false,
         false},
        {"Annulla", [](QWidget* f) { figlio<QPushButton>(f, "cmdButton3")->click(); }, peSTAMPANTE, 1, false,
         true},
        {"Esc", [](QWidget* f) { QTest::keyClick(f, Qt::Key_Escape); }, peSTAMPANTE, 1, false, true},
        {"crocetta", [](QWidget* f) { f->windowHandle()->close(); }, peSTAMPANTE, 1, false, true},
    };
    for (const Caso& c : casi) {
        auto prn = Ambiente::Motore();
        PrinterEngineForm f;
        f.SetPrnObject(QStringLiteral("Bilancio"), *prn);
        quandoAperta(c.azione);
        f.Mostra(nullptr);
        // Mostra has returned, so the choice is already written to the job and can be read from
        // it.
        EXPECT_FALSE(f.isVisible()) << c.nome;
        EXPECT_EQ(prn->Device(), c.device) << c.nome;
        EXPECT_EQ(prn->NumeroCopie(), c.copie) << c.nome;
        EXPECT_EQ(prn->FascicolaCopie(), c.fascicola) << c.nome;
        EXPECT_EQ(prn->StampaInterrotta(), c.interrotta) << c.nome;
    }
}

TEST(Opzioni, LeFigureDeiFilePreparanoIlNome) {
    Ambiente a;
    const QString tmp = CartellaTemp();
    auto prn = Ambiente::Motore();
    // Needed for the CSV click below: a new job shows only the PDF picture.
    prn->GeneraCSV(true);
    prn->NomeFile(QStringLiteral("../Bilancio"));
    // The spreadsheet's file is open elsewhere: told, and the dialog stays for another choice.
    QFile blocco(tmp + ".~lock.Bilancio.csv#");
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    PrinterEngineForm f;
    f.SetPrnObject(QStringLiteral("Bilancio"), *prn);
    quandoAperta([&](QWidget* w) {
        QTest::mouseClick(figlio<QLabel>(w, "imgCSV"), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        // Counted between the two clicks, so the one message belongs to the refused CSV choice.
        EXPECT_EQ(a.registro.messaggi.size(), 1);
        QTest::mouseClick(figlio<QLabel>(w, "imgPDF"), Qt::LeftButton);
    });
    f.Mostra(nullptr);
    EXPECT_EQ(prn->Device(), pePDF);
    // The "../" of the given name is dropped and the extension follows the picture clicked:
    // "../Bilancio" becomes "Bilancio.pdf" in the temporary folder. The path is joined without a
    // separator, so tmp must already end with one.
    EXPECT_EQ(prn->NomeFile(), tmp + "Bilancio.pdf");
    EXPECT_FALSE(prn->StampaInterrotta());
}

TEST(Opzioni, LImpostazioneAnnullataLasciaLaStampante) {
    Ambiente a;
    auto prn = Ambiente::Motore();
    PrinterEngineForm f;
    f.SetPrnObject(QStringLiteral("Bilancio"), *prn);
    quandoAperta([&](QWidget* w) {
        // The printer dialog runs inside the click; it is cancelled as soon as it is up.
        quandoAperta([](QWidget* stampa) {
            EXPECT_NE(qobject_cast<QPrintDialog*>(stampa), nullptr);
            qobject_cast<QDialog*>(stampa)->reject();
        });
        figlio<QPushButton>(w, "cmdButton0")->click();
        // Cancelling the printer dialog leaves the options dialog open, so it needs its own cancel
        // or Mostra would not return.
        figlio<QPushButton>(w, "cmdButton3")->click();
    });
    f.Mostra(nullptr);
    EXPECT_EQ(StampanteCorrente(), a.stampante);
    EXPECT_EQ(figlio<QLabel>(&f, "txtLabel1")->text(), "A4 virtuale");
}

TEST(DialogoComune, UnAnnulloConESenzaCancelError) {
    Ambiente a;
    for (bool cancelError : {false, true}) {
        for (bool salva : {false, true}) {
            cCommonDialog d;
            d.CancelError(cancelError);
            d.Filter("Documento PDF (*.PDF)|*.PDF|Tutti i file (*.*)|*.*");
            d.Filename("vecchio.pdf");
            d.flags(0x1000);
            // Registered again on each pass, because every pass opens a new dialog.
            quandoAperta([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
            // Stays 0 unless an error is caught, so one comparison covers both the silent cancel
            // and the raised one.
            long numero = 0;
            QString origine, descrizione;
            try {
                salva ? d.ShowSave() : d.ShowOpen();
            } catch (const vb::Errore& e) {
                numero = e.Number();
                origine = e.Source();
                descrizione = e.Description();
            }
            EXPECT_EQ(numero, cancelError ? 20001 : 0);
            if (cancelError) {
                EXPECT_EQ(descrizione, "User selected cancel.");
                EXPECT_EQ(origine, "QDPrn3.cCommonDialog");
            }
            // A cancel also wipes what was set before the call: the old name, the filter and the
            // flags. Only FilterIndex depends on the dialog, 0 after a save and -1 after an open.
            EXPECT_EQ(d.Filename(), "");
            EXPECT_EQ(d.FileTitle(), "");
            EXPECT_EQ(d.Filter(), "");
            EXPECT_EQ(d.FilterIndex(), salva ? 0 : -1);
            EXPECT_EQ(d.flags(), 0);
        }
    }
    // The printer dialog never raises: a cancel leaves the printer's name as it was.
    cCommonDialog d;
    d.CancelError(true);
    quandoAperta([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    d.ShowPrinter();
    EXPECT_EQ(d.PrinterName(), "");
}

TEST(DialogoComune, UnFileSceltoConIlSuoFiltro) {
    Ambiente a;
    const QString file = a.cartella.scrivi("documenti/Bilancio.pdf", "x");
    cCommonDialog d;
    d.Filter("Documento PDF (*.PDF)|*.PDF|Tutti i file (*.*)|*.*");
    d.InitDir(a.cartella.file("documenti"));
    d.flags(0x1000);
    quandoAperta([&](QWidget* w) {
        auto* f = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(f, nullptr);
        f->selectFile(file);
        // accept is protected in QFileDialog but public in QDialog, hence the cast. It is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(f)->accept();
    });
    d.ShowOpen();
    EXPECT_EQ(d.Filename(), file);
    EXPECT_EQ(d.FileTitle(), "Bilancio.pdf");
    // The filter goes in as description and pattern pairs split by bars. After the choice it holds
    // only the chosen pair, joined by a null character, and the index counts from 1.
    EXPECT_EQ(d.Filter(), QStringLiteral("Documento PDF (*.PDF)") + QChar(0) + "*.PDF");
    EXPECT_EQ(d.FilterIndex(), 1);
}

TEST(DialogoComune, ParseMultiFileName) {
    cCommonDialog d;
    const QChar nul(0);
    // The multi-select form: the folder, then each name, separated by null characters and closed
    // by two. Here that gives one folder and two names.
    d.Filename(QStringLiteral("/home/u/doc") + nul + "a.pdf" + nul + "b.pdf" + nul + nul);
    QString cartella;
    QStringList nomi;
    long quanti = 0;
    d.ParseMultiFileName(cartella, nomi, quanti);
    EXPECT_EQ(cartella, "/home/u/doc");
    EXPECT_EQ(nomi, (QStringList{"a.pdf", "b.pdf"}));
    EXPECT_EQ(quanti, 2);
    // A single choice is a plain path without nulls; the folder must be split off at the last
    // separator, whether slash or backslash.
    for (const char* percorso : {"/home/u/doc/a.pdf", "C:\\Lavori\\a.pdf"}) {
        d.Filename(QString::fromLatin1(percorso));
        // The results are reset so that values left from the previous call cannot satisfy the
        // checks.
        cartella.clear();
        nomi.clear();
        quanti = 0;
        d.ParseMultiFileName(cartella, nomi, quanti);
        // Folder and names are compared as one string: "C:\Lavori\a.pdf" must give
        // "C:\Lavori|a.pdf". A surplus name would add another bar and fail.
        EXPECT_EQ(cartella + "|" + nomi.join("|"),
                  QString::fromLatin1(percorso).replace(QRegularExpression("[/\\\\]a\\.pdf$"), "|a.pdf"));
        EXPECT_EQ(quanti, 1);
    }
}
