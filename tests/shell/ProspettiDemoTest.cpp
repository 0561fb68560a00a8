// The schedules from the main window on the demonstration company: it ships with its
// schedules generated, so the command asks nothing; the window opens on them with the
// company's amounts, and a regeneration answered No changes nothing.
#include "DatiProva.h"
#include "FinestraPaginaFinta.h"
#include "archive/qdGestioneTabelle.h"
#include "notes/frmProspetti.h"
#include "platform/vb/Formato.h"
#include "shell/Programma.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QPointer>
#include <QTest>

namespace {

namespace g = qdGestioneTabelle;

// The rows of the schedules, for a before-and-after comparison.
QByteArray impronta() {
    // The order by ID makes the hash depend on the contents alone and not on the order in which
    // the database happens to return the rows.
    db::Recordset rs;
    rs.Open("SELECT * FROM MacroDettagli ORDER BY ID", g::Connessione("dbEsercizio"));
    QByteArray testo;
    // The bar after each value keeps neighbours apart: without it, 1 followed by 23 and 12
    // followed by 3 would give the same bytes.
    for (; !rs.Eof(); rs.MoveNext())
        for (int i = 0; i < rs.FieldCount(); ++i) testo += rs.Value(i).testo().toUtf8() + '|';
    return QCryptographicHash::hash(testo, QCryptographicHash::Sha256);
}

TEST(ProspettiDemo, DalMenuDellaFinestraPrincipaleSulleCifreDellAziendaDiProva) {
    CartellaProva prova;
    // The data folder is prepared before Main, so this start has no need of the data-folder
    // dialog.
    ASSERT_TRUE(provashell::PreparaCartellaDati(os::CartellaHome()));
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    QStringList messaggi;
    // Answers are taken from the front, one for each message; once the list is empty, every
    // further message gets OK.
    QList<int> risposte{vb::vbYes};
    auto precedente = vb::ImpostaIntercettaMsgBox([&](const QString& t, int, const QString& titolo) {
        messaggi << titolo + ": " + t;
        return risposte.isEmpty() ? int(vb::vbOK) : risposte.takeFirst();
    });
    Programma programma;
    programma.Registra();
    ASSERT_EQ(MainModulo::Main({}), MainModulo::EsitoAvvio::Avviato);
    frmMain* w = programma.Principale();
    ASSERT_NE(w, nullptr);
    if (auto* about = w->findChild<frmAbout*>()) QTest::mouseClick(about, Qt::LeftButton);
    QPointer<PaginaFinta> pagina;
    // Keeps hold of the page the window creates, so the test can later send commands through it as
    // the side menu would.
    qdExplorerBar::RegistraCreaPagina([&](QWidget*) { return pagina = new PaginaFinta; });
    // Messages of the start are dropped here, so the check that the list is empty concerns the
    // menu command alone.
    messaggi.clear();

    QAction* voce = w->Voce("Prospetti");
    ASSERT_NE(voce, nullptr);
    ASSERT_TRUE(voce->isEnabled());
    voce->trigger();
    QPointer<frmProspetti> f = frmProspetti::Istanza();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return f && f->isVisible() && f->qdExplorerBar1->NumeroSchedeInput() != 255 && pagina; },
        10000))
        << messaggi.join('\n').toStdString();
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    // One instance: the command again shows the same window.
    voce->trigger();
    EXPECT_EQ(frmProspetti::Istanza(), f.data());

    // The schedule of the cash: the company's sub-items with amounts, as the balance has them.
    db::Recordset voci;
    // The expected rows are read straight from the balance, in code order. An item stays in if
    // either year has an amount, so one with 0 now and 500 last year is still listed.
    voci.Open(
        "SELECT Denominazione, ImportoAnnoAttuale, ImportoAnnoPrecedente FROM BilancioUfficiale INNER JOIN "
        "PianoContiCee ON BilancioUfficiale.codPianoContiCee = PianoContiCee.CodiceCee WHERE "
        "CodiceCee LIKE 'AT.C.IV.%' AND (ImportoAnnoAttuale <> 0 OR ImportoAnnoPrecedente <> 0) ORDER BY "
        "CodiceCee",
        g::Connessione("dbEsercizio"));
    QStringList attese;
    for (; !voci.Eof(); voci.MoveNext()) {
        // The fourth column is this year less last year, with a fall shown in brackets: 100
        // against 250 gives 150 in brackets, with no minus sign.
        const vb::Valuta attuale = voci.Value(1).CCur(), precedente = voci.Value(2).CCur();
        attese << QStringList{voci.Value(0).testo(), vb::Format(attuale, "#,##0.00"),
                              vb::Format(precedente, "#,##0.00"),
                              vb::Format(attuale - precedente, "#,##0.00;(#,##0.00)")}
                      .join(u'|');
    }
    // Without any expected row, an empty grid would pass the comparison below.
    ASSERT_FALSE(attese.isEmpty());
    db::Recordset id;
    id.Open("SELECT ID FROM Macro WHERE CodiceMacro = 'AT.C.IV'", g::Connessione("dbEsercizio"));
    // The tab is chosen by the schedule's ID in Macro, not by its position in the menu.
    f->qdExplorerBar1->ModificaScheda(long(id.Value(0).CLng()));
    QApplication::processEvents();
    QStringList griglia;
    // Grid rows count from 1 up to and including Rows(). Columns 2 to 5 are the name, the two
    // amounts and the difference, in the order used for attese.
    for (long r = 1; r <= f->grdInput0->Rows(); ++r) {
        QStringList celle;
        for (long c = 2; c <= 5; ++c) celle << f->grdInput0->TextMatrix(r, c);
        griglia << celle.join(u'|');
    }
    EXPECT_EQ(griglia, attese);

    // A regeneration declined changes nothing.
    const QByteArray prima = impronta();
    messaggi.clear();
    // The one question expected is answered No; a second would get OK and fail the count below.
    risposte = {vb::vbNo};
    pagina->Comando("#CMD:Rigenera");
    QApplication::processEvents();
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].endsWith("Vuoi continuare?"));
    EXPECT_EQ(impronta(), prima);

    f->close();
    QApplication::processEvents();
    // The factory and the message hook capture locals by reference, so both are taken out before
    // the test ends, after the windows that use them have closed.
    qdExplorerBar::RegistraCreaPagina({});
    w->close();
    QApplication::processEvents();
    vb::ImpostaIntercettaMsgBox(precedente);
    os::ImpostaCartellaCondivisa(QString());
}

}  // namespace
