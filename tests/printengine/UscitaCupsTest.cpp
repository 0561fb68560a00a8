// The printer renderer on a real CUPS queue: a scheduler of the test's own with a cups-pdf
// queue (CodaCups.h); the pages that come out read back with pdftotext. Where the machine
// cannot run it, the same checks run on a QPrinter writing a PDF (UscitaStampanteTest).
#include "AmbienteStampa.h"
#include "CodaCups.h"

#include "printengine/CodificaSpool.h"
#include "printengine/StampanteQt.h"
#include "printengine/mPrinterEngine.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace prova;
namespace codifica = printengine::codifica;

namespace {

QString font() {
    return codifica::TestoFont({false, false, false, false, 12, 0, QStringLiteral("Arial")});
}

// The pages of a PDF as the spool's pages they show: the queue's PDF passes through
// PostScript, which loses the text's characters, so pages are told apart by their pixels; the
// result numbers each distinct page by its first appearance (1, 2, 3, 1, 2, 3 for two copies).
QList<int> pagineDi(const QString& pdf) {
    const QString info = Esegui("pdfinfo", {pdf});
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    QList<QByteArray> viste;
    QList<int> pagine;
    for (int p = 1; m.hasMatch() && p <= m.captured(1).toInt(); ++p) {
        const QImage img = RasterPdf(pdf, p, 36);
        const QByteArray pixel(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
        qsizetype i = viste.indexOf(pixel);
        if (i < 0) {
            viste << pixel;
            i = viste.size() - 1;
        }
        pagine << int(i) + 1;
    }
    return pagine;
}

}  // namespace

TEST(UscitaCups, CopieSuUnaCodaCupsPDF) {
    QString motivo;
    CodaCups* coda = CodaCups::Avvia(&motivo);
    if (!coda) GTEST_SKIP() << s(motivo);
    Ambiente a;
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromLatin1(CodaCups::kCoda));
    ASSERT_FALSE(info.isNull());
    EXPECT_EQ(info.location(), QString::fromUtf8(CodaCups::kLuogo));
    ScriviSpool({{1, font(), codifica::DatoTesto(1440, 720, "Uno")},
                 {2, font(), codifica::DatoTesto(1440, 720, "Due")},
                 {3, font(), codifica::DatoTesto(1440, 720, "Tre")}});
    struct Caso {
        const char* nome;
        long copie;
        bool fascicola;
        bool provata;     // the printer made ready and tested first, as the preview does
        int annullaDopo;  // the count read after that page; 0: no Annulla
        QList<int> pagine;
        int copieLavoro;
        bool stampato;
    };
    const Caso casi[] = {
        {"fascicolate", 2, true, false, 0, {1, 2, 3, 1, 2, 3}, 1, true},
        // Three pages sent with a copy count of 2: the queue's filters repeat them.
        {"non fascicolate", 2, false, true, 0, {1, 2, 3, 1, 2, 3}, 2, true},
        {"annullate durante pagina 2", 3, true, false, 1, {1, 2}, 1, false},
    };
    int n = 0;
    for (const Caso& c : casi) {
        const QString titolo =
            QStringLiteral("corvane-%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
        auto stampante = std::make_shared<StampanteQt>(info);
        stampante->Printer().setDocName(titolo);
        ImpostaStampanteCorrente(stampante, false);
        auto prn = Ambiente::Motore();
        prn->NumeroCopie(c.copie);
        prn->FascicolaCopie(c.fascicola);
        if (c.provata) {
            ASSERT_TRUE(PreparaStampante(*prn)) << c.nome;
        }
        PEStampaInCorso w;
        w.Mostra(nullptr);
        PagineFinte pagine;
        pagine.pagine = 3;
        pagine.letto = [&](int letture) {
            if (c.annullaDopo && letture == c.annullaDopo + 1)
                QTest::mouseClick(w.findChild<QPushButton*>("cmdAnnulla"), Qt::LeftButton);
        };
        w.Stampa(pagine, *prn, true);
        EXPECT_EQ(prn->Stampato(), c.stampato) << c.nome;
        const QString pdf = coda->AttendiPdf(titolo, a.cartella.percorso());
        ASSERT_FALSE(pdf.isEmpty()) << c.nome;
        EXPECT_EQ(pagineDi(pdf), c.pagine) << c.nome;
        EXPECT_EQ(coda->CopieDelLavoro(titolo), c.copieLavoro) << c.nome;
    }
    ImpostaStampanteCorrente(nullptr, false);
}

TEST(UscitaCups, IlDialogoMostraLaCodaEIlSuoLuogo) {
    QString motivo;
    if (!CodaCups::Avvia(&motivo)) GTEST_SKIP() << s(motivo);
    Ambiente a;
    EXPECT_TRUE(ServiziStampa().StampantiInstallate());
    ImpostaStampanteCorrente(
        std::make_shared<StampanteQt>(QPrinterInfo::printerInfo(QString::fromLatin1(CodaCups::kCoda))),
        false);
    auto prn = Ambiente::Motore();
    PrinterEngineForm f;
    f.SetPrnObject(QStringLiteral("Bilancio"), *prn);
    EXPECT_EQ(f.findChild<QLabel*>("txtLabel1")->text(), QString::fromLatin1(CodaCups::kCoda));
    EXPECT_EQ(f.findChild<QLabel*>("txtLabel2")->text(), QString::fromUtf8(CodaCups::kLuogo));
    ImpostaStampanteCorrente(nullptr, false);
}
