// The PDF document: page sizes by name and in points (written exactly), fonts and pictures
// registered by number, pages, the information, and the file written anew, read back by
// pdfinfo and pdffonts.
#include "platform/pdf/DocumentoPdf.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString esegui(const QString& programma, const QStringList& argomenti) {
    QProcess p;
    p.start(programma, argomenti);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(DocumentoPdf, PagineFontImmaginiEInformazioni) {
    QTemporaryDir cartella;
    pdf::DocumentoPdf d;
    EXPECT_EQ(d.Pagine(), 1);
    EXPECT_EQ(d.ImpostaFormato("A3"), 0);
    EXPECT_EQ(d.ImpostaFormato(""), 0);
    EXPECT_EQ(d.ImpostaFormato("A4 Landscape"), 1);
    EXPECT_EQ(d.FormatoPunti().toSize(), QSize(842, 595));
    // Fonts: installed faces with their style; a face that is not installed is refused.
    EXPECT_EQ(d.AggiungiFont("Liberation Sans [Bold]"), 1);
    EXPECT_EQ(d.AggiungiFont("liberation serif [BoldItalic]"), 2);
    EXPECT_EQ(d.AggiungiFont("Nessuna Faccia [Bold]"), 0);
    ASSERT_TRUE(d.Font(2).has_value());
    EXPECT_EQ(d.Font(2)->faccia, "Liberation Serif");
    EXPECT_TRUE(d.Font(2)->grassetto && d.Font(2)->corsivo);
    EXPECT_FALSE(d.Font(3).has_value());
    // Pictures of any format; a file that is no picture is refused.
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(cartella.filePath("figura.bmp"), "PNG"));  // a PNG under another name
    EXPECT_EQ(d.AggiungiImmagine(cartella.filePath("figura.bmp")), 1);
    QFile nonFigura(cartella.filePath("testo.png"));
    ASSERT_TRUE(nonFigura.open(QIODevice::WriteOnly));
    nonFigura.write("non sono una figura");
    nonFigura.close();
    EXPECT_EQ(d.AggiungiImmagine(nonFigura.fileName()), 0);
    EXPECT_EQ(d.Immagine(1).size(), QSize(10, 10));
    // Drawing in twips.
    d.ImpostaInformazione(2, "Bilancio d'esercizio");
    d.ImpostaInformazione(5, "ZODizaviz Aduraz");
    QPainter* p = d.Pittore();
    ASSERT_NE(p, nullptr);
    QFont f("Liberation Sans");
    f.setPointSize(12);
    p->setFont(f);
    p->drawText(QPointF(1440, 1440), "Prima");
    EXPECT_EQ(d.NuovaPagina(), 2);
    // A size in points holds from the next page, written exactly.
    EXPECT_EQ(d.ImpostaFormatoPunti(QSizeF(0, 100)), 0);
    EXPECT_EQ(d.ImpostaFormatoPunti(QSizeF(612.5, 792.25)), 1);
    EXPECT_EQ(d.NuovaPagina(), 3);
    d.Pittore()->drawText(QPointF(1440, 1440), "Terza");
    const QString file = cartella.filePath("documento.pdf");
    QFile vecchio(file);
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("vecchio");
    vecchio.close();
    EXPECT_EQ(d.Salva(file), 1);
    EXPECT_TRUE(d.Salvato());
    EXPECT_EQ(d.Pittore(), nullptr);
    EXPECT_EQ(d.Salva(file), 0);
    EXPECT_EQ(QFile(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    const QString info = esegui("pdfinfo", {"-f", "1", "-l", "3", file});
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Bilancio d'esercizio\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+ZODizaviz Aduraz\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Page\\s+1 size:\\s+841.89 x 595.276 pts")));
    EXPECT_TRUE(info.contains(QRegularExpression("Page\\s+3 size:\\s+612.5 x 792.25 pts")));
    EXPECT_TRUE(esegui("pdffonts", {file}).contains(QRegularExpression("LiberationSans\\s.*\\syes\\s")));
    EXPECT_TRUE(esegui("pdftotext", {file, "-"}).contains("Terza"));
}

TEST(DocumentoPdf, UnFileCheNonSiPuoCreareDaZero) {
    pdf::DocumentoPdf d;
    EXPECT_EQ(d.Salva("/nessuna/cartella/documento.pdf"), 0);
    EXPECT_TRUE(d.Salvato());
}
