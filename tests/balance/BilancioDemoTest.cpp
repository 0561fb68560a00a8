// The main road end to end, offscreen, in a fresh home: the program starts on the
// demonstration company, the main window's command "GestioneBilancio" opens the balance window
// on its shipped page (in the browser control), an amount typed with Qt Test keys updates its
// totals at the row's end, confirming stores it and the notes' table "Bilancio" (read by the
// sqlcipher shell, the table converted by the office suite), reopening shows it, and printing
// opens the preview, whose spool holds the printout's texts.
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/frmGestioneBilancio.h"
#include "formframe/PaginaMenu.h"
#include "notes/qdRichText.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "printengine/PEAnteprima.h"
#include "printengine/PrinterEngineForm.h"
#include "printengine/StampanteVirtuale.h"
#include "shell/MainModulo.h"
#include "shell/Programma.h"
#include "shell/frmMain.h"
#include "support/ConversioneRtf.h"
#include "tests/company/AmbienteAziende.h"
#include "tests/printengine/AmbienteStampa.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

void scorri() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

// Waits letting the browser control work (its pages load only within a running event loop).
bool attendi(const std::function<bool()>& condizione, int ms = 30000) {
    for (int trascorsi = 0; !condizione(); trascorsi += 50) {
        if (trascorsi > ms) return false;
        QTest::qWait(50);
    }
    return true;
}

frmGestioneBilancio* bilancio() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmGestioneBilancio*>(w); f && f->isVisible()) return f;
    return nullptr;
}

long riga(frmGestioneBilancio* f, const char* codice) {
    for (long r = 1; r <= f->grdInput0->Rows(); ++r)
        if (f->grdInput0->TextMatrix(r, 1) == QLatin1String(codice)) return r;
    return 0;
}

QString cella(frmGestioneBilancio* f, const char* codice, int colonna) {
    return f->grdInput0->TextMatrix(riga(f, codice), colonna);
}

void digita(frmGestioneBilancio* f, const char* codice, const QString& valore) {
    f->grdInput0->setFocus();
    f->grdInput0->Row(riga(f, codice));
    QTest::keyClick(f->grdInput0, Qt::Key_Return);
    scorri();
    ASSERT_TRUE(f->objGridBilancio->EditorVisibile()) << codice;
    QTest::keyClicks(f->objGridBilancio->Editor(), valore);
    QTest::keyClick(f->objGridBilancio->Editor(), Qt::Key_Return);
    scorri();
}

class BilancioDemo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(provashell::PreparaCartellaDati(prova.file("home/")));
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        printengine::ImpostaStampanteCorrente(std::make_shared<printengine::StampanteVirtuale>(), false);
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString&) {
            messaggi << testo;
            return int(vb::vbYes);
        });
        programma.Registra();
        // The frame prints with a printer installed; the job lays its pages out on the virtual A4.
        qdExplorerBar::RegistraStampantePredefinita([] { return QStringLiteral("Virtuale"); });
        ASSERT_EQ(MainModulo::Main({}), MainModulo::EsitoAvvio::Avviato);
        ASSERT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
        archivio = prova.file("home/ARCHIVI.QD/Corvane/DIT/DEMO/Esercizio") +
                   mDittaInLinea::EsercizioInLinea + ".mdb";
    }
    void TearDown() override {
        MainModulo::EsciProgramma();
        for (const QString& n : qdGestioneTabelle::ConnessioniAperte().Nomi())
            qdGestioneTabelle::ChiudiDatabase(n, false);
        TabellaPercorsi::Svuota();
        MainModulo::AzzeraStato();
        printengine::ImpostaStampanteCorrente(nullptr, false);
        qdExplorerBar::RegistraStampantePredefinita({});
        vb::ImpostaIntercettaMsgBox(precedente_);
        os::ImpostaCartellaCondivisa(QString());
        scorri();
    }
    // The main window's command, and the balance window once its page has loaded.
    frmGestioneBilancio* apri() {
        QAction* voce = programma.Principale()->Voce("GestioneBilancio");
        EXPECT_TRUE(voce && voce->isEnabled());
        if (!voce) return nullptr;
        voce->trigger();
        frmGestioneBilancio* f = nullptr;
        EXPECT_TRUE(attendi(
            [&] {
                f = bilancio();
                return f && f->qdExplorerBar1->SchedaInput() == 0;
            },
            30000));
        scorri();
        return f;
    }
    QString uno(const QString& sql) { return provaaziende::Uno(archivio, sql); }

    CartellaProva prova;
    Programma programma;
    QString archivio;
    QStringList messaggi;
    vb::IntercettaMsgBox precedente_;
};

TEST_F(BilancioDemo, DigitareConfermareRiaprireEStampare) {
    frmGestioneBilancio* f = apri();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->lAbbreviato);
    const QString totalePrima = cella(f, "AT.B.I", 3);
    digita(f, "AT.B.I.01", "5678");
    EXPECT_EQ(cella(f, "AT.B.I.01", 3), "5.678");
    EXPECT_NE(cella(f, "AT.B.I", 3), totalePrima) << "the total followed at the row's end";
    digita(f, "EC.A.02", "-1234");
    EXPECT_EQ(cella(f, "EC.A.02", 3), "-1.234");

    QPointer<frmGestioneBilancio> finestra(f);
    QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    ASSERT_TRUE(attendi([&] { return !finestra; }, 10000)) << messaggi.join('\n').toStdString();
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    EXPECT_EQ(uno("SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE codPianoContiCee COLLATE BINARY = "
                  "'AT.B.I.01'"),
              "5678");
    EXPECT_EQ(uno("SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE codPianoContiCee COLLATE BINARY = "
                  "'EC.A.02'"),
              "-1234");
    EXPECT_EQ(uno("SELECT PresenzaRighe FROM Macro WHERE CodiceMacro COLLATE BINARY = 'Bilancio'"), "-1");
    // The table's lines travel as hex through the shell, whose rows are its output's lines.
    const QByteArray rtf = QByteArray::fromHex(
        uno("SELECT hex(ProspettoRtf) FROM Macro WHERE CodiceMacro COLLATE BINARY = 'Bilancio'").toLatin1());
    EXPECT_TRUE(rtf.contains("\\li400 1)  Costi di impianto e di ampliamento\\cell"))
        << rtf.left(400).toStdString();
    const bool senzaSuite = !SuiteUfficioDisponibile();
    if (!senzaSuite) {
        const auto testi = TestiDaRtf(
            {qdRichText::InizioDocumentoRtf(QString(), false) + rtf + qdRichText::FineDocumentoRtf()});
        ASSERT_TRUE(testi);
        for (const char* atteso : {"STATO PATRIMONIALE ATTIVO", "IMMOBILIZZAZIONI IMMATERIALI", "5.678",
                                   "(1.234)", "DIFFER. TRA VALORE E COSTI DI PRODUZIONE"})
            EXPECT_TRUE(testi->value(0).contains(QString::fromUtf8(atteso))) << atteso;
    }

    // Reopened: the stored amounts.
    f = apri();
    ASSERT_TRUE(f);
    EXPECT_EQ(cella(f, "AT.B.I.01", 3), "5.678");

    // The print card, then its print button: the preview opens with the job's pages.
    f->qdExplorerBar1->HTMLMenu()->Clicca("itmONStampa1");
    ASSERT_TRUE(attendi([&] { return f->corStampa0->isVisible(); }, 10000));
    QStringList testi;
    bool anteprima = false;
    prova::AperturaIntercettata apertura;
    // The options dialog: the preview. The preview opens while the job is spooling: its texts are
    // read once the last page has ended (its footer written, the last item of the chart on it),
    // then it writes the PDF of every page and closes.
    std::function<void()> guarda = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<printengine::PrinterEngineForm*>(w); d && d->isVisible()) {
                QTest::mouseClick(d->findChild<QPushButton*>("cmdButton1"), Qt::LeftButton);
                break;
            }
            auto* p = qobject_cast<printengine::PEAnteprima*>(w);
            if (!p || !p->isVisible()) continue;
            anteprima = true;
            QStringList letti;
            const long pagine = prova::Pagine();
            for (long pagina = 1; pagina <= pagine; ++pagina)
                for (const QString& r : prova::RighePagina(int(pagina)))
                    letti << r.left(r.lastIndexOf(u'|')).mid(12);
            if (!letti.contains("PAG. " + QString::number(pagine)) ||
                !letti.contains("23)  UTILE (PERDITA) DELL'ESERCIZIO"))
                break;
            testi = letti;
            QTest::mouseClick(p->findChild<QToolButton*>("GeneraPDF"), Qt::LeftButton);  // every page
            p->close();
            return;
        }
        QTimer::singleShot(50, guarda);
    };
    QTimer::singleShot(0, guarda);
    QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(attendi([&] { return anteprima && f->isEnabled() && !testi.isEmpty(); }, 30000));
    const QString cf = uno("SELECT CodiceFiscale FROM DatiDitta");
    const QString intestazione = cf + " - DITTA DIMOSTRATIVA S.R.L. - R.E.A. 123456";
    for (const QString& atteso :
         {intestazione, QString("PAG. 1"), QString("DIFFER. TRA VALORE E COSTI DI PRODUZIONE"),
          QString("(1.234)"), QString("TOTALE TRATTAMENTO DI FINE RAPPORTO DI LAVORO"),
          QString("SUBORDINATO"), QString("2) Variazioni rimanenze prodotti in lavorazione, semilavorazione"),
          QString("e finiti")})
        EXPECT_TRUE(testi.contains(atteso)) << "spool: " << atteso.toStdString();
    const qsizetype tfr = testi.indexOf("TOTALE TRATTAMENTO DI FINE RAPPORTO DI LAVORO");
    EXPECT_EQ(testi.value(tfr + 1), "SUBORDINATO") << "the caption's second line follows";

    // The PDF the preview wrote, as pdftotext lays it out.
    const QStringList pdfAperti = apertura.aperti.filter(QRegularExpression("\\.pdf$"));
    ASSERT_EQ(pdfAperti.size(), 1) << "the PDF is opened once written: "
                                   << apertura.aperti.join(' ').toStdString();
    const QString pdf = pdfAperti[0];
    // Named after the printout: the company, the balance in full form, the year.
    EXPECT_EQ(QFileInfo(pdf).fileName(), "DEMO-bilancio-esteso-" + mDittaInLinea::EsercizioInLinea + ".pdf");
    QProcess testo;
    testo.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(testo.waitForFinished(30000));
    const QStringList righe = QString::fromUtf8(testo.readAllStandardOutput()).split(u'\n');
    const auto riga = [&](const QString& contenuto) {
        for (qsizetype i = 0; i < righe.size(); ++i)
            if (righe[i].contains(contenuto)) return i;
        return qsizetype(-1);
    };
    for (const QString& atteso : {intestazione.trimmed(), QString("PAG. 1"),
                                  QString("DIFFER. TRA VALORE E COSTI DI PRODUZIONE"), QString("(1.234)")})
        EXPECT_GE(riga(atteso), 0) << "pdf: " << atteso.toStdString();
    const qsizetype primaTfr = riga("TOTALE TRATTAMENTO DI FINE RAPPORTO DI LAVORO");
    ASSERT_GE(primaTfr, 0);
    EXPECT_TRUE(righe.value(primaTfr + 1).trimmed().startsWith("SUBORDINATO"))
        << "the two-line caption: " << righe.value(primaTfr + 1).toStdString();
    if (senzaSuite)
        GTEST_SKIP() << "soffice non installato: il prospetto salvato non è stato letto dalla suite";
}

}  // namespace
