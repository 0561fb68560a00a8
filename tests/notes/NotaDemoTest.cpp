// The notes of the demonstration company end to end: the balance table and the schedules
// generated, the shipped standard base texts, the choice "STANDARD", every text ticked and
// confirmed; the document read by the office suite holds every section title and DEMO's
// amounts in Italian format, converts to PDF, and the program's preview reads it.
#include "EsercizioProva.h"
#include "FinestraPaginaFinta.h"
#include "balance/RtfBilancio.h"
#include "notes/CreazioneNotaIntegrativa.h"
#include "notes/frmAnteprimaRTF.h"
#include "notes/frmCreazionePersonalizzata.h"
#include "notes/frmNotaIntegrativaCreazione.h"
#include "notes/mNotaIntegrativa.h"
#include "notes/mProspetti.h"
#include "platform/vb/MsgBox.h"
#include "platform/zip/Zip.h"
#include "support/ConversioneRtf.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

// The order matters: pages and message hooks first, then texts, balance table and schedules, since
// the two windows driven afterwards build the document from what is already there.
TEST(NotaDemo, ComposizioneCompletaLettaDallaSuite) {
    prova::EsercizioProva anno(true);
    const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
    QDir().mkpath(menu);
    // QFile::copy does not overwrite, so a page already in the program folder stays as it is.
    for (const char* f : {"mnuCreazionePersonalizzata.HTM", "mnuNotaIntegrativaCreazione.HTM", "menu.css"})
        QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Menu/") + f, menu + f);
    QPointer<PaginaFinta> pagina;
    // The hook captures a local by reference; it has to be removed before that local goes out of
    // scope.
    qdExplorerBar::RegistraCreaPagina([&](QWidget*) { return pagina = new PaginaFinta; });
    QStringList messaggi;
    // Each box is recorded as "title: text" and answered No, so nothing waits for a user and the
    // offer to view the result is declined.
    vb::ImpostaIntercettaMsgBox([&](const QString& testo, int, const QString& titolo) {
        messaggi << titolo + ": " + testo;
        return int(vb::vbNo);
    });
    // The standard base texts as the documents package ships them.
    const QString pacchetto = QStringLiteral(CORVANE_BUILD_SHARE "/Corvane.ovl");
    QList<zipx::Voce> voci;
    ASSERT_TRUE(zipx::ElencaVoci(pacchetto, &voci));
    const QString ni = CreazioneNotaIntegrativa::CartellaTesti(true);
    QDir().mkpath(ni);
    int testi = 0;
    for (const zipx::Voce& v : voci) {
        if (v.cartella || !v.nome.startsWith("AREACONTABILE/NI/")) continue;
        // The prefix "AREACONTABILE/NI/" is 17 characters, so "AREACONTABILE/NI/X.rtf" is written
        // as "X.rtf" straight into the texts folder.
        QFile f(ni + v.nome.mid(17));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zipx::LeggiVoce(pacchetto, v.nome).value_or(QByteArray()));
        ++testi;
    }
    // Without this check a package with no matching entry would pass through the loop unnoticed.
    ASSERT_GT(testi, 20);
    // The balance table and the schedules of the year.
    ASSERT_TRUE(mProspetti::VerificaArchivioProspetti(true));
    mProspetti::RigeneraProspettiMovimenti();
    // The two closing dates are a year apart: for 2010 they are 31/12/2010 and 31/12/2009.
    RtfBilancio::ScriviMacroBilancio(RtfBilancio::GeneraRtfBilancio(
        false, "31/12/" + anno.anno, "31/12/" + QString::number(anno.anno.toInt() - 1)));

    {
        frmCreazionePersonalizzata scelta;
        scelta.show();
        // The value 255 is taken as "page not ready yet"; the wait runs the event loop for up to
        // five seconds until it changes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scelta.qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
        QCoreApplication::processEvents();
        // A click toggles the box, so it is sent only when unticked, and near the left edge
        // because a check box reacts on its indicator and label, not over its whole width.
        if (!scelta.chkStandard->isChecked())
            QTest::mouseClick(scelta.chkStandard, Qt::LeftButton, {}, QPoint(6, 11));
        QTest::mouseClick(scelta.qdExplorerBar1->ButtonOK(), Qt::LeftButton);
        // The cast gives null when no window, or one of another type, was opened, and the next
        // check then stops the test.
        auto* creazione =
            qobject_cast<frmNotaIntegrativaCreazione*>(frmCreazionePersonalizzata::FinestraCreazione());
        ASSERT_TRUE(creazione);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return creazione->qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
        QCoreApplication::processEvents();
        QTest::mouseClick(creazione->etcSeleziona[1], Qt::LeftButton);
        // Emptied here so that the comparison below covers only the boxes raised by the
        // confirmation; one extra warning makes it fail.
        messaggi.clear();
        QTest::mouseClick(creazione->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
        EXPECT_EQ(messaggi, QStringList{"Creazione Nota Integrativa: Vuoi visualizzare il risultato?"});
        delete creazione;
    }
    // Both hooks refer to locals of this test, so they are cleared once the windows are gone.
    qdExplorerBar::RegistraCreaPagina({});
    vb::ImpostaIntercettaMsgBox({});

    QFile f(mNotaIntegrativa::PercorsoNotaIntegrativa());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray nota = f.readAll();
    EXPECT_FALSE(nota.contains("[@")) << "macro left";
    EXPECT_FALSE(nota.contains("NON RISOLTA"));
    // The checks on the raw RTF above run on every machine; the rest needs the suite.
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "office suite missing";
    {
        // The word processor lays the document on A4, as the printouts.
        const auto pdf = ConvertiDocumenti({nota}, QStringLiteral("pdf"));
        ASSERT_TRUE(pdf);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(pdf->first());
        // pdfinfo is a separate process and sees only what has left this file's buffer.
        file.flush();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file.fileName()});
        ASSERT_TRUE(info.waitForFinished(30000));
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("(A4)")));
    }
    const auto testo = TestiDaRtf({nota});
    ASSERT_TRUE(testo);
    const QString t = testo->first();
    // Every section title (the bold headings of the shipped texts' sources), in order.
    qsizetype dopo = 0;
    // Each search starts from the last title found, so a title placed before its predecessor
    // counts as missing. Texts without a readable source are passed over.
    for (const CreazioneNotaIntegrativa::TestoBase& b : CreazioneNotaIntegrativa::TestiBase()) {
        QFile sorgente(QStringLiteral(CORVANE_SOURCE_DIR "/resources/documenti/NI/") +
                       QFileInfo(CreazioneNotaIntegrativa::NomeFileTesto(b.codice)).completeBaseName() +
                       ".txt");
        if (!sorgente.open(QIODevice::ReadOnly)) continue;
        for (const QString& riga : QString::fromUtf8(sorgente.readAll()).split('\n')) {
            if (!riga.startsWith("* ")) continue;
            // Drops the "* " mark and cuts at the first macro: "* Crediti [@X]" gives "Crediti".
            const QString titolo = riga.mid(2).section("[@", 0, 0).trimmed();
            const qsizetype p = t.indexOf(titolo, dopo, Qt::CaseInsensitive);
            EXPECT_GE(p, 0) << titolo.toStdString();
            // A missing title leaves the position alone, so one failure does not spoil the search
            // for the following titles.
            if (p >= 0) dopo = p;
        }
    }
    EXPECT_TRUE(t.contains("1.443.180")) << t.left(3000).toStdString();
    EXPECT_TRUE(t.contains("DITTA DIMOSTRATIVA S.R.L."));
    const auto pdf = ConvertiDocumenti({nota}, "pdf");
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->first().startsWith("%PDF"));
    QTemporaryDir cartella;
    QFile p(cartella.filePath("nota.pdf"));
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(pdf->first());
    // Closing writes the buffered bytes to disk before pdfinfo opens the file by name.
    p.close();
    QProcess info;
    info.start("pdfinfo", {p.fileName()});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_EQ(info.exitCode(), 0);
    EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:"));
    // The program's preview reads the whole document.
    frmAnteprimaRTF anteprima;
    // The same amount is looked for again, this time through the preview's own text instead of the
    // suite's conversion.
    anteprima.Prepara(nota, "Anteprima: Nota integrativa");
    EXPECT_TRUE(anteprima.rtf->toPlainText().contains("1.443.180"));
}

}  // namespace
