// The registry card and the EEC legal data card inside the real program, offscreen, on DEMO:
// opened from the main window's commands, the site kind looked up with F2 in the list of kinds,
// the new name saved and shown in the status panel and in the catalogue, the new start of the
// year shown once the company has been opened again. The windows' pages are the shipped ones,
// read without a browser.
#include "AmbienteAziende.h"
#include "FinestraPaginaFinta.h"
#include "company/frmAziendaDatiAnagrafici.h"
#include "company/frmAziendaDatiCee.h"
#include "company/frmTipoSede.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"
#include "shell/Programma.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

template <class T>
T* Finestra(int ms = 10000) {
    T* trovata = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* t = qobject_cast<T*>(w);
                    t && t->isVisible() && t->qdExplorerBar1->NumeroSchedeInput() != 255)
                    trovata = t;
            return trovata != nullptr;
        },
        ms);
    return trovata;
}

QString pannello(frmMain* w, const char* nome) {
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(nome));
    return l ? l->text() : QString();
}

TEST(ProgrammaAnagrafica, NomeNuovoNelPannelloENelCatalogo) {
    CartellaProva prova;
    const QString home = prova.file("home/");
    ASSERT_TRUE(provashell::PreparaCartellaDati(home));
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    QStringList messaggi;
    auto precedente = vb::ImpostaIntercettaMsgBox([&](const QString& t, int, const QString& titolo) {
        messaggi << titolo + ": " + t;
        return int(vb::vbOK);
    });
    qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
    Programma programma;
    programma.Registra();
    ASSERT_EQ(MainModulo::Main({}), MainModulo::EsitoAvvio::Avviato) << messaggi.join('\n').toStdString();
    frmMain* w = programma.Principale();
    ASSERT_NE(w, nullptr);
    const QString dati = home + "ARCHIVI.QD/Corvane/";
    const int anno = QDate::currentDate().year() - 1;
    messaggi.clear();

    w->Voce("AziendaDatiAnagrafici")->trigger();
    QPointer<frmAziendaDatiAnagrafici> scheda = Finestra<frmAziendaDatiAnagrafici>();
    ASSERT_TRUE(scheda) << messaggi.join('\n').toStdString();
    EXPECT_EQ(scheda->txtDenominazione->text(), "DITTA DIMOSTRATIVA S.R.L.");

    // A new site whose kind is chosen with F2 in the list of site kinds.
    scheda->qdExplorerBar1->SchedaInput(1);
    scheda->qdExplorerBar1->cmdGrid_Click(0);
    ASSERT_TRUE(scheda->corScheda[1]->isVisible());
    QTimer::singleShot(0, [] {
        frmTipoSede* tipi = Finestra<frmTipoSede>();
        ASSERT_TRUE(tipi);
        EXPECT_TRUE(tipi->qdExplorerBar1->ModalitaRicerca());
        QTest::qWait(100);  // the list is first put on the code of the field (empty: the first row)
        qdScheda::SorgenteElenco* elenco = tipi->qdExplorerBar1->DatElenco();
        ASSERT_TRUE(elenco);
        elenco->MoveFirst();
        while (!elenco->Eof() && elenco->Value("Codice").CLng() != 1) elenco->MoveNext();
        QTest::mouseClick(tipi->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    });
    scheda->txtTipoSede->setFocus();
    QTest::keyClick(scheda->txtTipoSede, Qt::Key_F2);
    EXPECT_EQ(scheda->txtTipoSede->text(), "1");
    EXPECT_EQ(scheda->etcLabel[35]->text(), "Indirizzo fiscale");
    scheda->txtIndirizzo->setText("Via Larga 3");
    QTest::mouseClick(scheda->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    ASSERT_FALSE(scheda->corScheda[1]->isVisible()) << messaggi.join('\n').toStdString();

    scheda->qdExplorerBar1->SchedaInput(0);
    scheda->txtDenominazione->setFocus();
    scheda->txtDenominazione->selectAll();
    QTest::keyClicks(scheda->txtDenominazione, "Alfa & Beta S.r.l.");
    QTest::mouseClick(scheda->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scheda; }, 10000)) << messaggi.join('\n').toStdString();
    EXPECT_EQ(pannello(w, "DITTA"), "Azienda: DEMO - Alfa & Beta S.r.l.");
    EXPECT_EQ(provaaziende::Sqlcipher(dati + "DatiStudio.mdb",
                                      "SELECT trim(Codice), Descrizione, Chiave FROM ElencoAziende"),
              QStringList{"DEMO|Alfa & Beta S.r.l.|ALFABETASRL"});
    EXPECT_EQ(provaaziende::Uno(dati + "DIT/DEMO/Esercizio" + QString::number(anno) + ".mdb",
                                "SELECT TipoSede || '|' || Indirizzo FROM DatiDittaSedi WHERE TipoSede = 1"),
              "1|Via Larga 3");

    // The EEC card: the year starting a month later and the abridged format, read back by the
    // company opened again.
    w->Voce("AziendaDatiCee")->trigger();
    QPointer<frmAziendaDatiCee> cee = Finestra<frmAziendaDatiCee>();
    ASSERT_TRUE(cee) << messaggi.join('\n').toStdString();
    cee->txtDa->setText(QString("01/02/%1").arg(anno));
    QTest::mouseClick(cee->chkBilancioAbbreviato, Qt::LeftButton);
    QTest::mouseClick(cee->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cee; }, 10000)) << messaggi.join('\n').toStdString();
    EXPECT_EQ(pannello(w, "ESERCIZIO"), QString("Esercizio dal 01/02/%1 al 31/12/%1").arg(anno));
    EXPECT_TRUE(mDittaInLinea::BilancioAbbreviatoInLinea);
    EXPECT_EQ(pannello(w, "DITTA"), "Azienda: DEMO - Alfa & Beta S.r.l.");
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();

    w->close();
    QApplication::processEvents();
    qdExplorerBar::RegistraCreaPagina(nullptr);
    vb::ImpostaIntercettaMsgBox(precedente);
    os::ImpostaCartellaCondivisa(QString());
}

}  // namespace
