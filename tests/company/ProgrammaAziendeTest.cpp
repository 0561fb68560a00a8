// The company windows inside the real program, offscreen: from the main window's
// "NuovaAzienda" to the new company in line in the status panel, then "NuovoEsercizio", then
// "ApriAzienda" and the year list the dispatcher opens after it, back to DEMO. The windows'
// pages are the shipped ones, read without a browser (the frame's own tests load them in the
// browser control).
#include "FinestraPaginaFinta.h"
#include "archive/mDittaInLinea.h"
#include "company/frmApriAzienda.h"
#include "company/frmApriEsercizio.h"
#include "company/frmNuovaAzienda.h"
#include "company/frmNuovoEsercizio.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"
#include "shell/Programma.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Waits up to ms milliseconds for a visible top-level window of class T whose bar no longer
// reports 255 input cards, and returns null if none appears. T needs a qdExplorerBar1 member. The
// pointer is not owned: callers keep it in a QPointer, because the window may be destroyed while
// they still hold it.
template <class T>
T* Finestra(int ms = 10000) {
    T* trovata = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // The scan has no early exit, so with two matching windows the later one in Qt's list
            // is returned.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* t = qobject_cast<T*>(w);
                    t && t->isVisible() && t->qdExplorerBar1->NumeroSchedeInput() != 255)
                    trovata = t;
            return trovata != nullptr;
        },
        ms);
    // On a timeout, each top-level window holding a bar is reported with the values the wait
    // tested, which tells a hidden window from one whose page gave no cards. The null still goes
    // back, for the caller's ASSERT_TRUE to stop the test.
    if (!trovata)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = w->findChild<qdExplorerBar*>())
                ADD_FAILURE() << w->objectName().toStdString() << " visible " << w->isVisible() << " schede "
                              << b->NumeroSchedeInput() << " pagina " << b->PercorsoPagina().toStdString();
    return trovata;
}

// Finds the label by its object name. A missing label gives an empty text, so the comparison fails
// instead of dereferencing null.
QString pannello(frmMain* w, const char* nome) {
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(nome));
    return l ? l->text() : QString();
}

TEST(ProgrammaAziende, NuovaAziendaNuovoEsercizioERitornoAllaDemo) {
    CartellaProva prova;
    ASSERT_TRUE(provashell::PreparaCartellaDati(prova.file("home/")));
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    QStringList messaggi;
    // Every message box is answered OK at once, so none can block the run, and its text is kept as
    // "title: text".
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
    // The year expected in line is last year: a run in 2025 expects 2024 here and 2025 for the new
    // fiscal year.
    const int anno = QDate::currentDate().year() - 1;
    ASSERT_TRUE(pannello(w, "DITTA").startsWith("Azienda: DEMO - "));
    // Startup messages are dropped, since the checks below compare the whole list.
    messaggi.clear();

    w->Voce("NuovaAzienda")->trigger();
    QPointer<frmNuovaAzienda> nuova = Finestra<frmNuovaAzienda>();
    ASSERT_TRUE(nuova);
    // Typed in small letters; the message and the panel below must show ALFA.
    QTest::keyClicks(nuova->txtSigla, "alfa");
    nuova->txtRagioneSociale->setFocus();
    QTest::keyClicks(nuova->txtRagioneSociale, "Alfa & Beta Srl");
    QTest::mouseClick(nuova->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    // The QPointer turns null when the window is destroyed, so this waits for its end and not just
    // for its hiding.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !nuova; }, 10000));
    EXPECT_EQ(messaggi, QStringList{"Nuova azienda: Azienda ALFA - Alfa & Beta Srl creata con successo!"});
    EXPECT_EQ(pannello(w, "DITTA"), "Azienda: ALFA - Alfa & Beta Srl");
    EXPECT_EQ(pannello(w, "ESERCIZIO"), QString("Esercizio dal 01/01/%1 al 31/12/%1").arg(anno));

    messaggi.clear();
    w->Voce("NuovoEsercizio")->trigger();
    QPointer<frmNuovoEsercizio> esercizio = Finestra<frmNuovoEsercizio>();
    ASSERT_TRUE(esercizio);
    // The proposed start is the day after the end of ALFA's year, 31/12 of anno. The dates are
    // confirmed as proposed.
    EXPECT_EQ(esercizio->txtInizioEsercizio->text(), QString("01/01/%1").arg(anno + 1));
    QTest::mouseClick(esercizio->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !esercizio; }, 10000));
    EXPECT_EQ(messaggi,
              QStringList{QString("Nuovo esercizio: Esercizio %1 creato con successo!").arg(anno + 1)});
    EXPECT_EQ(pannello(w, "ESERCIZIO"), QString("Esercizio dal 01/01/%1 al 31/12/%1").arg(anno + 1));

    // Back to DEMO: the company list, then its year list opened by the dispatcher.
    w->Voce("ApriAzienda")->trigger();
    QPointer<frmApriAzienda> aziende = Finestra<frmApriAzienda>();
    ASSERT_TRUE(aziende);
    qdScheda::SorgenteElenco* elenco = aziende->qdExplorerBar1->DatElenco();
    ASSERT_TRUE(elenco);
    // The list opens on the company in line, so DEMO has to be looked for from the first row.
    EXPECT_EQ(elenco->Value("Codice").testo().trimmed(), "ALFA");
    elenco->MoveFirst();
    while (!elenco->Eof() && elenco->Value("Codice").testo().trimmed() != "DEMO") elenco->MoveNext();
    // Reaching the end means DEMO is not listed, and OK would have no row to choose.
    ASSERT_FALSE(elenco->Eof());
    QTest::mouseClick(aziende->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    QPointer<frmApriEsercizio> anni = Finestra<frmApriEsercizio>();
    ASSERT_TRUE(anni) << messaggi.join('\n').toStdString();
    // The company window must already be destroyed once the year list is ready.
    EXPECT_FALSE(aziende);
    QTest::mouseClick(anni->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !anni; }, 10000));
    EXPECT_EQ(pannello(w, "DITTA"), "Azienda: DEMO - DITTA DIMOSTRATIVA S.R.L.");
    EXPECT_EQ(mDittaInLinea::EsercizioInLinea, QString::number(anno));
    EXPECT_TRUE(w->isEnabled());

    w->close();
    QApplication::processEvents();
    // The hooks are put back after the window has closed. The message hook holds a reference to
    // the local messaggi, so it must not outlive this test.
    qdExplorerBar::RegistraCreaPagina(nullptr);
    vb::ImpostaIntercettaMsgBox(precedente);
    os::ImpostaCartellaCondivisa(QString());
}

}  // namespace
