// The record-card windows of maintenance opened through the dispatcher, on their shipped
// configuration pages: the remote-assistance launcher (its button's modes, the program it
// starts, the download page), the tutorial list and the document of the asset items.
#include "FinestraPaginaFinta.h"
#include "archive/TabellaPercorsi.h"
#include "formframe/RegistroFinestre.h"
#include "maintenance/assistenza/frmTeleAssistenza.h"
#include "maintenance/frmAggiornaDocumenti.h"
#include "maintenance/guide/frmElencoTutorial.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"
#include "platform/web/Navigatore.h"
#include "shell/EseguiComando.h"
#include "shell/Manutenzione.h"
#include "support/CartellaProva.h"
#include "support/ChiusuraFinestre.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

// GoogleTest finds this through argument-dependent lookup, so it stays in the global namespace
// beside QString: moved into the unnamed namespace below, it would no longer be picked when a
// comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The key imposta() writes under; the tests put the settings of the remote assistance here before
// running it.
const QString kChiave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane");

// Returns the first visible top-level window of the given class, or null. Visibility matters: a
// closed window may still exist until the event loop deletes it, and it must not be taken for an
// open one.
template <class Finestra>
Finestra* aperta() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Finestra*>(w); f && f->isVisible()) return f;
    return nullptr;
}

class Finestre : public ::testing::Test {
  protected:
    void SetUp() override {
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        TabellaPercorsi::ImpostaCartellaProgramma(os::CartellaProgramma());
        // The page without a browser: the shipped page file read as it is.
        qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
        // Answers OK at once, so no modal box waits for a user. Only the text is kept; the style
        // and the title are ignored.
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString&) {
            messaggi << testo;
            return int(vb::vbOK);
        });
        // Keeps the address as text and returns true, so the code under test goes on as after a
        // successful opening.
        os::ImpostaIntercettaApertura([this](const QUrl& url) {
            aperti << url.toString();
            return true;
        });
        principale.show();
        // Registered once it is on the screen and before any command runs; TearDown withdraws it,
        // since the widget is a member and dies with the fixture.
        RegistroFinestre::ImpostaPrincipale(&principale);
        Manutenzione::Registra();
    }
    // The windows are closed first, while the message handler is still installed, so a question
    // asked on closing gets its answer. The handlers capture this fixture and must be gone before
    // it is destroyed.
    void TearDown() override {
        // The main window is left out because it is a member of the fixture and not a window the
        // test opened.
        prova_finestre::Chiudi([this](QWidget* w) { return w != &principale && w->isVisible(); });
        RegistroFinestre::ImpostaPrincipale(nullptr);
        qdExplorerBar::RegistraCreaPagina({});
        os::ImpostaIntercettaApertura(nullptr);
        vb::ImpostaIntercettaMsgBox(precedente_);
        TabellaPercorsi::Svuota();
        os::ImpostaCartellaCondivisa(QString());
    }
    // Sends the command as a menu would, then looks the window up by class, so it must be visible
    // when EseguiComando returns. Gives null, with a failure recorded, if it is not: callers need
    // their own ASSERT_TRUE before using it.
    template <class Finestra>
    Finestra* apri(const char* comando) {
        mComandi::EseguiComando(QString::fromLatin1(comando));
        Finestra* f = aperta<Finestra>();
        EXPECT_TRUE(f) << comando;
        if (f) {
            // The card is ready to use once the count has moved away from 255. A timeout records a
            // failure but still returns the window.
            EXPECT_TRUE(QTest::qWaitFor([f] { return f->qdExplorerBar1->NumeroSchedeInput() != 255; }));
        }
        return f;
    }
    // The assertion leaves only this helper: after a failed write the calling test goes on.
    void imposta(const char* nome, const QString& valore) {
        os::Registro r;
        ASSERT_TRUE(r.ScriviValore(kChiave, QString::fromLatin1(nome), os::ValoreRegistro::Stringa(valore)));
    }
    // A program that writes the folder it was started in.
    QString programmaProva(const QString& nome) {
        // The script writes its own working folder into the marker, so one file proves both that
        // the program ran and where. The quotes keep a path with blanks whole.
        const QString marcatore = prova.file("marcatore");
        const QString p = prova.scrivi("bin/" + nome, "#!/bin/sh\npwd > '" + marcatore.toUtf8() + "'\n");
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return p;
    }
    // Waits for content and not just for the file, because the shell creates it empty for the
    // redirection before pwd writes. Gives an empty string after five seconds without any;
    // trimmed() drops the final newline.
    QString marcatore() {
        QFile f(prova.file("marcatore"));
        if (!QTest::qWaitFor([&] { return f.exists() && f.size() > 0; }, 5000)) return QString();
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).trimmed();
    }

    CartellaProva prova;
    QWidget principale;
    // Both lists grow through the whole test, so a test with several steps clears them or counts
    // from what is already there.
    QStringList messaggi, aperti;
    vb::IntercettaMsgBox precedente_;
};

// The caption and the enabled state are independent: F12 with Ctrl turns the caption to
// "&Collega", with or without Shift or Alt, while only the tick enables the button. Ctrl+Alt+F12
// plus the tick gives an enabled "&Collega".
TEST_F(Finestre, TeleAssistenzaPulsanteETastiCtrlF12) {
    const struct {
        Qt::KeyboardModifiers modificatori;
        bool spunta;
        const char* didascalia;
        bool abilitato;
    } casi[] = {
        {Qt::NoModifier, false, "&Connetti", false},  // F12 alone does nothing
        {Qt::NoModifier, true, "&Connetti", true},
        {Qt::ControlModifier, false, "&Collega", false},
        {Qt::ControlModifier | Qt::ShiftModifier, false, "&Collega", false},
        {Qt::ControlModifier | Qt::AltModifier, true, "&Collega", true},
    };
    for (const auto& c : casi) {
        // A new window for each case, so the caption changed by the previous one must be back to
        // "&Connetti".
        auto* f = apri<frmTeleAssistenza>("TeleAssistenza");
        ASSERT_TRUE(f);
        QPushButton* ok = f->qdExplorerBar1->ButtonOK();
        EXPECT_FALSE(f->chkAccetto->isChecked());
        EXPECT_EQ(ok->text(), "&Connetti");
        EXPECT_FALSE(ok->isEnabled());
        QTest::keyClick(f->chkAccetto, Qt::Key_F12, c.modificatori);
        if (c.spunta) QTest::mouseClick(f->chkAccetto, Qt::LeftButton);
        EXPECT_EQ(ok->text(), c.didascalia) << int(c.modificatori);
        EXPECT_EQ(ok->isEnabled(), c.abilitato) << int(c.modificatori);
        // Closing asks nothing, ticked or not, with the button disabled too.
        QPointer<frmTeleAssistenza> finestra(f);
        // The pointer turns null when the window is really destroyed, not merely hidden, so the
        // next turn cannot meet the old one.
        f->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !finestra; })) << int(c.modificatori);
    }
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    // Whatever the windows did to the main window while open, it ends enabled.
    EXPECT_TRUE(principale.isEnabled());
}

TEST_F(Finestre, TeleAssistenzaDichiarazioneEScheda) {
    auto* f = apri<frmTeleAssistenza>("TeleAssistenza");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "TeleAssistenza");
    EXPECT_EQ(f->size(), QSize(636, 403));
    EXPECT_EQ(f->corInput0->property("Caption").toString(), "TeleAssistenza");
    EXPECT_TRUE(f->rtfInfo->isReadOnly());
    EXPECT_EQ(f->rtfInfo->geometry(), QRect(4, 2, 385, 237));
    EXPECT_EQ(f->chkAccetto->geometry(), QRect(92, 244, 231, 17));
    const QTextDocument* d = f->rtfInfo->document();
    EXPECT_EQ(d->blockCount(), 8);
    EXPECT_TRUE(d->toPlainText().startsWith("A garanzia del cliente, si dichiara quanto segue:"));
    EXPECT_EQ(d->defaultFont().family(), "Liberation Sans");
    EXPECT_EQ(d->defaultFont().pointSize(), 10);
    // Bold exactly as written: the runs of bold text, in order.
    QStringList grassetti;
    // Each fragment is a run of text with one format, so a bold stretch split in two, or one
    // letter too long, changes the list.
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold) grassetti << it.fragment().text();
    EXPECT_EQ(grassetti, (QStringList{"garanzia del cliente", "mai oscurato", "mouse e tastiera",
                                      "esplicitamente autorizzati", "mai", "registrazione", "traccia",
                                      "Ogni operazione eseguita ha il solo scopo di rispondere alle esigenze "
                                      "del cliente."}));
}

TEST_F(Finestre, TeleAssistenzaAvviaIlProgrammaOApreLIndirizzo) {
    const QString assoluto = programmaProva("assistenza-prova");
    const QByteArray percorso = qgetenv("PATH");
    // The test folder goes first, so the bare name of the second case is found there; the
    // inherited entries stay available behind it.
    qputenv("PATH", prova.file("bin").toUtf8() + ":" + percorso);
    const struct {
        QString impostazione;
        bool avviato;
    } casi[] = {
        {assoluto, true},
        {"assistenza-prova", true},  // found on PATH
        {"", false},
        {prova.file("bin/non-esiste"), false},
        {prova.scrivi("bin/non-eseguibile", "#!/bin/sh\n"), false},
    };
    for (const auto& c : casi) {
        // A marker left by the previous case would make marcatore() succeed without any program
        // having started.
        QFile::remove(prova.file("marcatore"));
        messaggi.clear();
        // Written before the window opens, so the value holds whether it is read on opening or on
        // the click.
        imposta("TeleAssistenza", c.impostazione);
        auto* f = apri<frmTeleAssistenza>("TeleAssistenza");
        ASSERT_TRUE(f);
        QTest::mouseClick(f->chkAccetto, Qt::LeftButton);
        QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
        if (c.avviato) {
            // The program must start in the home folder and not in the folder of the test. The
            // expected path has its symbolic links resolved.
            EXPECT_EQ(marcatore(), QDir(os::CartellaHome()).canonicalPath()) << c.impostazione.toStdString();
            EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
        } else {
            // An empty setting, a missing file and a file without execute permission end alike:
            // one message naming the setting, and no marker.
            ASSERT_EQ(messaggi.size(), 1) << c.impostazione.toStdString();
            EXPECT_TRUE(messaggi[0].contains("'TeleAssistenza'")) << messaggi[0].toStdString();
            EXPECT_FALSE(QFile::exists(prova.file("marcatore")));
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return !aperta<frmTeleAssistenza>(); })) << "the frame unloads it";
    }
    qputenv("PATH", percorso);
    // None of the five cases fell back on opening an address.
    EXPECT_TRUE(aperti.isEmpty());

    // "&Collega": the https page of the setting, nothing started.
    QFile::remove(prova.file("marcatore"));
    messaggi.clear();
    imposta("IndirizzoTeleAssistenza", "https://assistenza.example.org/pacchetto");
    auto* f = apri<frmTeleAssistenza>("TeleAssistenza");
    ASSERT_TRUE(f);
    QTest::keyClick(f->chkAccetto, Qt::Key_F12, Qt::ControlModifier);
    QTest::mouseClick(f->chkAccetto, Qt::LeftButton);
    QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(aperti, QStringList{"https://assistenza.example.org/pacchetto"});
    EXPECT_TRUE(messaggi.isEmpty());
    // An address that is not https is refused with a message naming the setting.
    imposta("IndirizzoTeleAssistenza", "http://assistenza.example.org/");
    // Called directly with the caption, which is what selects the mode, so no window is needed.
    // The count of addresses stays at the one opened above.
    frmTeleAssistenza::Avvia("&Collega");
    EXPECT_EQ(aperti.size(), 1);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains("'IndirizzoTeleAssistenza'"));
}

TEST_F(Finestre, ElencoTutorialSoloChiudiEPaginaCaricata) {
    auto* f = apri<frmElencoTutorial>("ElencoTutorial");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "Elenco Tutorial On Line");
    EXPECT_EQ(f->size(), QSize(698, 450));
    EXPECT_EQ(f->www->geometry(), QRect(4, 4, 445, 317));
    EXPECT_FALSE(f->qdExplorerBar1->ButtonOK()->isVisible());
    EXPECT_EQ(f->qdExplorerBar1->ButtonANNULLA()->text(), "&Chiudi");
    EXPECT_EQ(QApplication::focusWidget(), f->qdExplorerBar1->ButtonANNULLA());
    EXPECT_TRUE(f->www->AttendiCaricamento());
    EXPECT_EQ(f->www->Indirizzo(), QUrl::fromLocalFile(os::CartellaProgramma() + "Tutorial/Tutorial.htm"));
    EXPECT_EQ(f->www->TitoloDocumento(), "Elenco Tutorial");
    // The first window must be gone before the command is sent again, or apri() could return it.
    QPointer<frmElencoTutorial> finestra(f);
    QTest::mouseClick(f->qdExplorerBar1->ButtonANNULLA(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !finestra; }));

    // Without the page, a page of ours says so.
    ASSERT_TRUE(QFile::remove(os::CartellaProgramma() + "Tutorial/Tutorial.htm"));
    f = apri<frmElencoTutorial>("ElencoTutorial");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->www->AttendiCaricamento());
    EXPECT_TRUE(f->www->EseguiScriptTesto("document.body.innerText").contains("non è stata trovata"));
}

TEST_F(Finestre, AggiornaDocumentiApreIlDocumentoDellaCartellaDelProgramma) {
    auto* f = apri<frmAggiornaDocumenti>("AggiornaDocumenti");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->corInput0->property("Caption").toString(), "Aggiorna documenti");
    QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    const QString documento = os::CartellaProgramma() + "itcc-ci_NotaIntegrativaAttivo.txt";
    // The button hands over the document as a file address, so the comparison goes through QUrl
    // too.
    EXPECT_EQ(aperti, QStringList{QUrl::fromLocalFile(documento).toString()});
    EXPECT_TRUE(messaggi.isEmpty());
    QFile d(documento);
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(d.readAll());
    // The newlines at both ends and the tabs pin a whole line: code, element name and label, with
    // nothing before or after.
    EXPECT_TRUE(testo.contains("\nAT.B.I.05\titcc-ci:ImmobilizzazioniImmaterialiAvviamento\tAvviamento\n"));
    EXPECT_FALSE(testo.contains("\nPA")) << "assets only";

    ASSERT_TRUE(QTest::qWaitFor([] { return !aperta<frmAggiornaDocumenti>(); }));
    ASSERT_TRUE(QFile::remove(documento));
    // The address of the first opening is still in the list and would hide whether the second
    // click opened something.
    aperti.clear();
    f = apri<frmAggiornaDocumenti>("AggiornaDocumenti");
    ASSERT_TRUE(f);
    QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(aperti.isEmpty());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains("itcc-ci_NotaIntegrativaAttivo.txt")) << messaggi[0].toStdString();
}

}  // namespace
