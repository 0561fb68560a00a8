// The PDF renderer through the output window, on the virtual A4: the produced files read back
// with pdfinfo, pdftotext -bbox, pdffonts and pdftoppm.
#include "AmbienteStampa.h"

#include "printengine/CodificaSpool.h"
#include "printengine/mPrinterEngine.h"

#include "platform/os/File.h"

#include <QImage>
#include <QRegularExpression>
#include <QUrl>

using namespace prova;
namespace codifica = printengine::codifica;

namespace {

struct Apertura {
    QStringList aperti;
    Apertura() {
        os::ImpostaIntercettaApertura([this](const QUrl& u) {
            aperti << u.toLocalFile();
            return true;
        });
    }
    ~Apertura() { os::ImpostaIntercettaApertura(nullptr); }
};

QString pdfDi(PEStampaInCorso& w, PagineFinte& pagine, QDPrinterEngine& prn, bool tutto, bool email = false) {
    prn.NomeFile(CartellaTemp() + QStringLiteral("prova.pdf"));
    w.StampaPDF(pagine, prn, tutto, email);
    return prn.NomeFile();
}

}  // namespace

TEST(UscitaPdf, UnTestoStaDoveLoSpoolLoMetteNelSuoFontIncorporato) {
    Ambiente a;
    Apertura apertura;
    ScriviSpool({{1, "1000010.000000000255Arial", "001440000720Prova   "}});
    auto prn = Ambiente::Motore();
    PEStampaInCorso w;
    PagineFinte pagine;
    const QString pdf = pdfDi(w, pagine, *prn, true);

    QFile::remove("/tmp/i16/prova.pdf");
    QFile::copy(pdf, "/tmp/i16/prova.pdf");
    const QString info = Esegui("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595.276 x 841.89 pts \\(A4\\)"))) << s(info);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << s(info);
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Prova\\n"))) << s(info);
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+ZODizaviz Aduraz\\n"))) << s(info);
    const QList<ParolaPdf> parole = ParolePdf(pdf);
    ASSERT_EQ(parole.size(), 1);
    EXPECT_EQ(parole[0].testo, "Prova");
    EXPECT_NEAR(parole[0].xMin, 72, 1);
    EXPECT_NEAR(parole[0].yMin, 36, 1);
    const QString font = Esegui("pdffonts", {pdf});
    EXPECT_TRUE(font.contains("LiberationSans-Bold")) << s(font);
    for (const QString& riga : font.split('\n').mid(2, -1)) {
        if (riga.isEmpty()) continue;
        EXPECT_TRUE(riga.contains(QRegularExpression("\\s(yes)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$")))
            << s(riga);
    }
    EXPECT_TRUE(prn->Stampato());
    EXPECT_EQ(apertura.aperti, QStringList{pdf});
}
