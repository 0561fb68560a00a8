// The PDF renderer through the output window, on the virtual A4: the produced files read back
// with pdfinfo, pdftotext -bbox, pdffonts and pdftoppm.
#include "AmbienteStampa.h"

#include "printengine/CodificaSpool.h"
#include "printengine/mPrinterEngine.h"

#include "platform/os/File.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace prova;
namespace codifica = printengine::codifica;

namespace {

// Gives a text row's font field for the spool. Bold comes first in the encoded structure but third
// here, so most calls pass just a size; the other three flags stay false.
QString fontTesto(double punti, long colore = 0, bool grassetto = false, const QString& faccia = "Arial") {
    return codifica::TestoFont({grassetto, false, false, false, punti, colore, faccia});
}

// Runs one output to its end and gives back the path read from the engine, not the one set here,
// so the checks open the file the engine itself names. Every call uses the same prova.pdf in the
// temporary folder, so a result has to be read before the next call.
QString pdfDi(PEStampaInCorso& w, PagineFinte& pagine, QDPrinterEngine& prn, bool tutto, bool email = false) {
    prn.NomeFile(CartellaTemp() + QStringLiteral("prova.pdf"));
    w.StampaPDF(pagine, prn, tutto, email);
    return prn.NomeFile();
}

}  // namespace

// The spool row is written out by hand instead of through codifica, so this test also pins the raw
// text of the two fields; a change made alike to the encoder and the reader would still fail here.
TEST(UscitaPdf, UnTestoStaDoveLoSpoolLoMetteNelSuoFontIncorporato) {
    Ambiente a;
    AperturaIntercettata apertura;
    ScriviSpool({{1, "1000010.000000000255Arial", "001440000720Prova   "}});
    auto prn = Ambiente::Motore();
    PEStampaInCorso w;
    PagineFinte pagine;
    const QString pdf = pdfDi(w, pagine, *prn, true);

    const QString info = Esegui("pdfinfo", {pdf});
    // A4 in points: 210 mm / 25.4 * 72 = 595.276 and 297 mm gives 841.89.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595.276 x 841.89 pts \\(A4\\)"))) << s(info);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << s(info);
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Prova\\n"))) << s(info);
    // The document names the program that wrote it, with its version.
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Corvane \\d+\\.\\d+\\.\\d{4,}\\n"))) << s(info);
    const QList<ParolaPdf> parole = ParolePdf(pdf);
    ASSERT_EQ(parole.size(), 1);
    EXPECT_EQ(parole[0].testo, "Prova");
    // Spool positions are twips, 20 to the point: 1440 / 20 = 72 from the left edge and 720 / 20 =
    // 36 from the top, which is where the word's box must begin.
    EXPECT_NEAR(parole[0].xMin, 72, 1);
    EXPECT_NEAR(parole[0].yMin, 36, 1);
    const QString font = Esegui("pdffonts", {pdf});
    EXPECT_TRUE(font.contains("LiberationSans-Bold")) << s(font);
    // pdffonts prints two heading lines, skipped by mid(2). A row ends with the columns emb, sub
    // and uni and the two numbers of the object; the first of the three must be yes, that is, the
    // font is embedded.
    for (const QString& riga : font.split('\n').mid(2, -1)) {
        if (riga.isEmpty()) continue;
        EXPECT_TRUE(riga.contains(QRegularExpression("\\s(yes)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$")))
            << s(riga);
    }
    // In red, as its colour 255 says.
    const QImage pagina = RasterPdf(pdf, 1, 144);
    // At 144 pixels per inch a point is two pixels, so the text's corner (72, 36) falls on pixel
    // (144, 72), where the scanned window starts. A count above 40 leaves room for the blended
    // pixels at the glyphs' edges.
    int rossi = 0;
    for (int y = 72; y < 96; ++y)
        for (int x = 144; x < 200; ++x)
            if (qRed(pagina.pixel(x, y)) > 200 && qGreen(pagina.pixel(x, y)) < 80) ++rossi;
    EXPECT_GT(rossi, 40);
    EXPECT_TRUE(prn->Stampato());
    EXPECT_EQ(apertura.aperti, QStringList{pdf});
}

TEST(UscitaPdf, OrizzontaleETrePagineConLaPrimaVuota) {
    Ambiente a;
    AperturaIntercettata apertura;
    // The spool has no row for page 1, while the page count below says three: the empty page must
    // still come out, or the later texts would move up by one.
    ScriviSpool({{2, fontTesto(10), codifica::DatoTesto(1440, 720, "Due")},
                 {3, fontTesto(10), codifica::DatoTesto(1440, 720, "Tre")}});
    auto prn = Ambiente::Motore();
    prn->Orientamento(peORIZZONTALE);
    PEStampaInCorso w;
    PagineFinte pagine;
    pagine.pagine = 3;
    const QString pdf = pdfDi(w, pagine, *prn, true);
    const QString info = Esegui("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+841.89 x 595.276 pts \\(A4\\)"))) << s(info);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << s(info);
    // Words are joined to their page number, so a text on the wrong page fails even when the order
    // of the words is right.
    QStringList perPagina;
    for (const ParolaPdf& p : ParolePdf(pdf)) perPagina << QStringLiteral("%1:%2").arg(p.pagina).arg(p.testo);
    EXPECT_EQ(perPagina, (QStringList{"2:Due", "3:Tre"}));
    // Turned over with the landscape page's height: the text's top stays 36 points down.
    EXPECT_NEAR(ParolePdf(pdf).value(0).yMin, 36, 1);
}

// What is printed, what counts as Stampato and what gets opened are separate results: each case
// fixes a different combination of them.
TEST(UscitaPdf, PaginaCorrenteInvioEAnnulla) {
    Ambiente a;
    QList<RigaProva> righe;
    const char* nomi[5] = {"Uno", "Due", "Tre", "Quattro", "Cinque"};
    for (int i = 0; i < 5; ++i) righe.append({i + 1, fontTesto(10), codifica::DatoTesto(1440, 720, nomi[i])});
    ScriviSpool(righe);
    struct Caso {
        const char* nome;
        int pagine;
        int pagina;
        bool tutto;
        bool email;
        int annullaDopo;  // the count read after that page; 0: no Annulla
        QStringList parole;
        bool stampato;
        bool aperto;
    };
    // The single page is opened but does not count as printed; the output for mail counts as
    // printed but is not opened; the cancelled one is neither, yet its file holds page 3, because
    // the page already begun is completed.
    const Caso casi[] = {
        {"pagina corrente", 3, 2, false, false, 0, {"Due"}, false, true},
        {"per invio", 5, 1, true, true, 0, {"Uno", "Due", "Tre", "Quattro", "Cinque"}, true, false},
        {"annullato all'inizio di pagina 3", 5, 1, true, false, 2, {"Uno", "Due", "Tre"}, false, false},
    };
    for (const Caso& c : casi) {
        // Made anew for each case, so the list of opened files starts empty and its size speaks of
        // this case alone.
        AperturaIntercettata apertura;
        auto prn = Ambiente::Motore();
        PEStampaInCorso w;
        // Shown before the output starts, so that isVisible() at the end proves the output closed
        // the window.
        w.Mostra(nullptr);
        PagineFinte pagine;
        pagine.pagine = c.pagine;
        pagine.pagina = c.pagina;
        // Called with the running number of reads of the page count. With annullaDopo 2 the click
        // comes at the third read, as page 3 begins; with 0 the first test stops it, otherwise the
        // very first read would click.
        pagine.letto = [&](int letture) {
            if (c.annullaDopo && letture == c.annullaDopo + 1)
                QTest::mouseClick(w.findChild<QPushButton*>("cmdAnnulla"), Qt::LeftButton);
        };
        const QString pdf = pdfDi(w, pagine, *prn, c.tutto, c.email);
        QStringList parole;
        for (const ParolaPdf& p : ParolePdf(pdf)) parole << p.testo;
        EXPECT_EQ(parole, c.parole) << c.nome;
        EXPECT_EQ(prn->Stampato(), c.stampato) << c.nome;
        EXPECT_EQ(apertura.aperti.size(), c.aperto ? 1 : 0) << c.nome;
        EXPECT_FALSE(w.isVisible()) << c.nome;
    }
}

TEST(UscitaPdf, RiquadriLineeTrattiESpessoriComeSullaCarta) {
    Ambiente a;
    AperturaIntercettata apertura;
    // Takes the values in the order fill, style, width, line colour, fill colour; FontLinea wants
    // the fill colour inside the braces and the line colour last.
    auto linea = [](bool box, int riempimento, int stile, int spessore, long colore, long riempitivo) {
        return codifica::FontLinea(box, {riempimento, stile, spessore, riempitivo}, colore);
    };
    // Twips; at 144 pixels per inch one pixel is 10 twips.
    ScriviSpool({
        {1, linea(true, 1, 0, 1, 0, 0xFF), codifica::DatoLinea(1440, 1440, 2880, 2880)},  // outline only
        {1, linea(true, 0, 0, 1, 0, 0xFF),
         codifica::DatoLinea(4320, 2880, 5760, 1440)},  // red, corners upside down
        {1, linea(false, 0, 0, 10, 0, 0xFF),
         codifica::DatoLinea(1440, 4320, 5760, 4320)},  // a line whatever its fill
        {1, linea(false, 1, 1, 10, 0, 0), codifica::DatoLinea(1440, 5040, 5760, 5040)},  // dashed
        {1, linea(false, 1, 0, 10, 0, 0), codifica::DatoLinea(1440, 5760, 5760, 5760)},  // solid again
    });
    auto prn = Ambiente::Motore();
    PEStampaInCorso w;
    PagineFinte pagine;
    const QImage img = RasterPdf(pdfDi(w, pagine, *prn, true), 1, 144);
    // The two thresholds leave a band of greys, from 100 to 240, that is neither dark nor white,
    // so a blended edge pixel satisfies neither check.
    auto colore = [&](int x, int y) { return img.pixel(x, y); };
    auto scuro = [&](int x, int y) { return qGray(colore(x, y)) < 100; };
    auto bianco = [&](int x, int y) { return qGray(colore(x, y)) > 240; };
    // The transparent box: its outline, a white inside.
    EXPECT_TRUE(scuro(144, 216) || scuro(145, 216));
    // The first box spans pixels 144 to 288 both ways, so (216, 216) is its centre. Its fill
    // colour is red, and a fill applied by mistake would show here.
    EXPECT_TRUE(bianco(216, 216));
    // The solid box, given bottom-left then top-right: red inside, where the corners say.
    EXPECT_EQ(qRed(colore(504, 216)), 255);
    // Red alone would not tell the fill from white paper, which also has a full red channel; the
    // low green does.
    EXPECT_LT(qGreen(colore(504, 216)), 30);
    // Twelve pixels below the box's lower edge at 288: corners taken in the wrong order must not
    // spread the fill downwards.
    EXPECT_TRUE(bianco(504, 300));
    // The line: dark on it, nothing filled around it.
    EXPECT_TRUE(scuro(300, 432));
    EXPECT_TRUE(bianco(300, 420));
    // Widths are printer pixels: 10 pixels at 600 per inch are 24 twips, about 2.4 pixels here.
    int spessore = 0;
    // Walks down one column across the line at y 432 and adds 1 for each dark pixel, which gives
    // the line's thickness.
    for (int y = 425; y < 440; ++y) spessore += qGray(colore(300, y)) < 128;
    EXPECT_GE(spessore, 2);
    EXPECT_LE(spessore, 3);
    // The dashed line has gaps of its own length; the solid line that follows has none.
    auto interruzioni = [&](int y) {
        // Counts the steps from a dark pixel straight to a white one. The range 150 to 570 stays
        // inside the line, which runs from 144 to 576, so the line's own end is not taken for a
        // gap.
        int n = 0;
        for (int x = 150; x < 570; ++x) n += bianco(x, y) && scuro(x - 1, y);
        return n;
    };
    EXPECT_GT(interruzioni(504), 20);
    // The dash pattern must be reset after the dashed row, or it would carry on into this one.
    EXPECT_EQ(interruzioni(576), 0);
}

// The output has to ask for the page count again as it goes and must take in fonts that first
// appear on a page added after the start.
TEST(UscitaPdf, LePagineScritteDuranteLUscitaEntranoConIloroFont) {
    Ambiente a;
    AperturaIntercettata apertura;
    ScriviSpool({{1, fontTesto(10), codifica::DatoTesto(1440, 720, "Piccolo")},
                 {1, fontTesto(20), codifica::DatoTesto(1440, 1440, "Grande")},
                 {2, fontTesto(12, 0, false, "Times New Roman"), codifica::DatoTesto(1440, 720, "Seguito")}});
    auto prn = Ambiente::Motore();
    PEStampaInCorso w;
    PagineFinte pagine;
    // The preview had one page when the output began; the second arrives meanwhile.
    pagine.letto = [&](int letture) {
        // The second page appears at the second read of the count; an output that kept the first
        // value would stop after one page.
        if (letture == 2) pagine.pagine = 2;
    };
    const QString pdf = pdfDi(w, pagine, *prn, true);
    const QList<ParolaPdf> parole = ParolePdf(pdf);
    // Checked before the indexing below: Piccolo, Grande and Seguito must all be there.
    ASSERT_EQ(parole.size(), 3);
    EXPECT_EQ(parole[2].testo, "Seguito");
    EXPECT_EQ(parole[2].pagina, 2);
    // Two sizes of one face are two fonts, each drawn at its size.
    EXPECT_NEAR((parole[1].yMax - parole[1].yMin) / (parole[0].yMax - parole[0].yMin), 2.0, 0.05);
    EXPECT_TRUE(Esegui("pdffonts", {pdf}).contains("LiberationSerif"));
    EXPECT_TRUE(prn->Stampato());
}

TEST(UscitaPdf, UnaFiguraSiDisegnaDallaSuaImmagineAllaGrandezzaNaturale) {
    Ambiente a;
    AperturaIntercettata apertura;
    // 96 x 48 pixels at 96 per inch: an inch by half an inch, 144 x 72 pixels at 144 per inch.
    QImage figura(96, 48, QImage::Format_RGB32);
    figura.fill(QColor(0, 0, 255));
    // 3780 dots per metre * 0.0254 is about 96 per inch. The resolution is saved in the PNG, and
    // the natural size depends on it.
    figura.setDotsPerMeterX(3780);
    figura.setDotsPerMeterY(3780);
    const QString png = a.cartella.file("logo-1.png");
    ASSERT_TRUE(figura.save(png));
    // The last two values are zero, and the picture then takes its size from its own pixels and
    // resolution.
    ScriviSpool({{1, codifica::FontImmagine(1440, 1440, 0, 0), png}});
    auto prn = Ambiente::Motore();
    PEStampaInCorso w;
    PagineFinte pagine;
    const QString pdf = pdfDi(w, pagine, *prn, true);
    const QImage img = RasterPdf(pdf, 1, 144);
    // Grows into the smallest rectangle holding all the blue pixels. It starts null, so if no blue
    // is found the checks on its position and size fail.
    QRect blu;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qBlue(img.pixel(x, y)) > 200 && qRed(img.pixel(x, y)) < 60) blu |= QRect(x, y, 1, 1);
    EXPECT_NEAR(blu.left(), 144, 1);
    EXPECT_NEAR(blu.top(), 144, 1);
    EXPECT_NEAR(blu.width(), 144, 2);
    EXPECT_NEAR(blu.height(), 72, 2);
    // No picture copies are left beside the output.
    EXPECT_TRUE(QDir(CartellaTemp()).entryList({"*.bmp"}).isEmpty());
}

// A missing resource is both told to the user, through the recorded message, and thrown as error
// 5, so the caller learns of it too.
TEST(UscitaPdf, UnaFiguraOUnFontCheMancanoSonoDettiEFermanoLUscita) {
    struct Caso {
        const char* nome;
        RigaProva riga;
        const char* messaggio;
    };
    const Caso casi[] = {
        {"figura",
         {1, codifica::FontImmagine(1440, 1440, 0, 0), "/nessuna/cartella/logo.png"},
         "L'immagine /nessuna/cartella/logo.png non può essere aggiunta al pdf!"},
        {"font",
         {1, fontTesto(10, 0, false, "Nessuna Faccia"), codifica::DatoTesto(1440, 720, "x")},
         "Il font Nessuna Faccia non può essere aggiunto al pdf!"},
    };
    for (const Caso& c : casi) {
        // A new environment for each case keeps the first case's message out of the second one's
        // register.
        Ambiente a;
        AperturaIntercettata apertura;
        ScriviSpool({c.riga});
        auto prn = Ambiente::Motore();
        PEStampaInCorso w;
        PagineFinte pagine;
        try {
            pdfDi(w, pagine, *prn, true);
            ADD_FAILURE() << c.nome << ": nessun errore";
        } catch (const vb::Errore& e) {
            EXPECT_EQ(e.Number(), 5) << c.nome;
        }
        // Has to stop the test here, since first() may not be called on an empty list.
        ASSERT_FALSE(a.registro.messaggi.isEmpty()) << c.nome;
        EXPECT_TRUE(a.registro.messaggi.first().endsWith(QString::fromUtf8(c.messaggio)))
            << s(a.registro.messaggi.first());
        EXPECT_FALSE(prn->Stampato());
        EXPECT_TRUE(apertura.aperti.isEmpty());
    }
}

TEST(UscitaPdf, SonoFigureSoloLeRigheDiFigura) {
    Ambiente a;
    // A face whose name holds "img" is a text's font, not a picture.
    ScriviSpool({{1, fontTesto(10, 0, false, "Imgfont"), codifica::DatoTesto(1440, 720, "x")},
                 {1, codifica::FontImmagine(0, 0, 0, 0), "/cartella/logo.png"},
                 {2, fontTesto(12), codifica::DatoTesto(1440, 720, "y")}});
    LettoreSpool lettore;
    ASSERT_TRUE(lettore.Apri(Spool::Percorso()));
    // Both ends of the page range are included: pages 1 to 2 give two fonts, page 1 alone gives
    // one, and the picture row is not counted among the fonts.
    EXPECT_EQ(lettore.Immagini(1, 2), QStringList{"/cartella/logo.png"});
    EXPECT_EQ(lettore.FontTesti(1, 1), QStringList{fontTesto(10, 0, false, "Imgfont")});
    EXPECT_EQ(lettore.FontTesti(1, 2).size(), 2);
}

// The rule of underscores between two columns, read back from the PDF: it starts where a text
// at the first column starts and ends at the second column (where a text aligned right there
// ends), short of it by less than one underscore; at most as many underscores as asked.
TEST(UscitaPdf, LaRegolaDiTrattiFinisceAllaSuaColonna) {
    Ambiente a;
    // This test goes through the engine from IniziaStampa to ChiudiStampa, not through pdfDi, so
    // the file's path is taken from what was opened at the end.
    a.servizi->usciteVere = true;
    a.servizi->file = true;
    AperturaIntercettata apertura;
    // The last case is there for the cap: 30 underscores at 12 points, even at a full em of 4.2 mm
    // each, make 127 mm, short of the 160 mm between its columns.
    const struct {
        float punti;
        double da, a;
        int massimo;
    } casi[] = {{13, 14, 190, 200},   {10, 15, 193, 200}, {8, 10, 200, 200},
                {9.5, 30, 47.5, 200}, {11, 20, 120, 200}, {12, 20, 180, 30}};
    auto prn = Ambiente::Motore();
    ASSERT_TRUE(prn->IniziaStampa(QStringLiteral("Regole"), 10, 10, 5, 5, 0));
    QStringList regole;
    for (const auto& c : casi) {
        // Set before Tratteggio is called, so that the rule is measured at the size it is then
        // printed in.
        prn->Font().Size = c.punti;
        prn->StampaTesto(QStringLiteral("Da"), peSINISTRA, 0, c.da, false);
        prn->StampaTesto(QStringLiteral("A"), peDESTRA, 0, c.a, true);
        regole << prn->Tratteggio(c.da, c.a, c.massimo);
        prn->StampaTesto(regole.last(), peSINISTRA, 0, c.da, true);
    }
    prn->ChiudiStampa();
    const QStringList pdf = apertura.aperti.filter(QStringLiteral(".pdf"));
    ASSERT_EQ(pdf.size(), 1) << s(a.registro.messaggi.join('\n'));
    QList<ParolaPdf> inizi, fini, tratti;
    // Whatever is neither Da nor A is taken for a rule; a stray word would upset the counts
    // asserted below.
    for (const ParolaPdf& p : ParolePdf(pdf.first()))
        (p.testo == u"Da" ? inizi : p.testo == u"A" ? fini : tratti) << p;
    const auto dall_alto = [](const ParolaPdf& x, const ParolaPdf& y) { return x.yMin < y.yMin; };
    // Sorted from the top down, the i-th word of each list belongs to the i-th case, whatever
    // order the words are read in. The page number is not compared, so all the cases must fit on
    // one page.
    for (QList<ParolaPdf>* l : {&inizi, &fini, &tratti}) std::sort(l->begin(), l->end(), dall_alto);
    ASSERT_EQ(inizi.size(), qsizetype(std::size(casi)));
    ASSERT_EQ(fini.size(), inizi.size());
    ASSERT_EQ(tratti.size(), inizi.size());
    for (size_t i = 0; i < std::size(casi); ++i) {
        const ParolaPdf& da = inizi[qsizetype(i)];
        const ParolaPdf& fine = fini[qsizetype(i)];
        const ParolaPdf& regola = tratti[qsizetype(i)];
        SCOPED_TRACE(QStringLiteral("%1 pt, %2-%3 mm")
                         .arg(casi[i].punti)
                         .arg(casi[i].da)
                         .arg(casi[i].a)
                         .toStdString());
        // Confirms that the pairing by position is right before the edges are compared.
        ASSERT_EQ(regola.testo, regole[qsizetype(i)]);
        EXPECT_NEAR(regola.xMin, da.xMin, 0.5);
        EXPECT_LE(regola.xMax, fine.xMax + 0.2);
        // Below the cap, one more underscore must not have fitted. A rule of 60 underscores 300
        // points wide has 5 points for each, so it must end less than 5 points before the right
        // edge of A.
        if (regola.testo.size() < casi[i].massimo) {
            const double tratto = (regola.xMax - regola.xMin) / regola.testo.size();
            EXPECT_GT(regola.xMax, fine.xMax - tratto) << regola.testo.size() << " tratti";
        } else {
            // A rule that did not stop at the column must have stopped exactly at the cap; no
            // check of the remaining gap applies to it.
            EXPECT_EQ(regola.testo.size(), casi[i].massimo);
        }
    }
}
