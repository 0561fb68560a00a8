// The assembly of the notes document: the ticked base texts joined to the byte, the texts
// that stop it with the document left as it was, and texts saved by a word processor that
// keep their faces and colours.
#include "EsercizioProva.h"
#include "notes/CreazioneNotaIntegrativa.h"
#include "notes/UnioneTabelleRtf.h"
#include "notes/mNotaIntegrativa.h"
#include "support/ConversioneRtf.h"
#include "tests/maintenance/DiscoPieno.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>

using namespace CreazioneNotaIntegrativa;

namespace {

QByteArray testo(const QByteArray& titolo, const QByteArray& corpo) {
    return "{\\rtf\\ansi\r\n{\\header \\qc {" + titolo + "}\\par}\r\n{\\footer \\qc {}}\r\n" + corpo +
           "\r\n}";
}

class CreazioneNota : public ::testing::Test {
  protected:
    void SetUp() override {
        TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kTestiNotaDitta,
                                        anno.cartelle.ditta(anno.codice) + "NI/");
        for (bool s : {true, false}) QDir().mkpath(CartellaTesti(s));
    }
    void scrivi(const QString& nome, const QByteArray& contenuto, bool standard = true) {
        QFile f(CartellaTesti(standard) + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
    }
    QByteArray nota() {
        QFile f(mNotaIntegrativa::PercorsoNotaIntegrativa());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
    }
    prova::EsercizioProva anno;
};

// The page the document is given when its first text sets none: A4, 5 mm margins, in twips.
#define A4 "\\paperw11906\\paperh16838\\margl283\\margr283\\margt283\\margb283\r\n"

TEST_F(CreazioneNota, TestiUnitiNellOrdineAlByte) {
    scrivi("PREMESSA.rtf", testo("A", "[@INIZIODOCUMENTO]\\par Testo A\\par"));
    scrivi("CRITERIA1.rtf", testo("B", "[@INIZIODOCUMENTO]\\par Testo B [@0120] {\\b \\} grassetto}\\par"));
    scrivi("CONCLUSIONI.rtf", testo("C", "Senza macro"));
    QString messaggio;
    // A code in any case, with blanks and punctuation, names its file by letters and digits;
    // a code without a file is passed over.
    ASSERT_TRUE(CreaNotaIntegrativa(true, {"Premessa", "Manca", "criteri a.1"}, &messaggio))
        << messaggio.toStdString();
    EXPECT_EQ(nota(), "{\\rtf\\ansi\r\n" A4
                      "{\\header \\qc {A}\\par}\r\n{\\footer \\qc {}}"
                      "\r\n\\par Testo A\\par\r\n"
                      "\r\n\\par Testo B ALFA S.R.L. {\\b \\} grassetto}\\par\r\n}");
    // The company's own set is read from its folder.
    scrivi("PREMESSA.rtf", testo("P", "[@INIZIODOCUMENTO]Propria"), false);
    ASSERT_TRUE(CreaNotaIntegrativa(false, {"Premessa", "criteri a.1"}, &messaggio));
    EXPECT_EQ(nota(), "{\\rtf\\ansi\r\n" A4 "{\\header \\qc {P}\\par}\r\n{\\footer \\qc {}}\r\nPropria\r\n}");
}

TEST_F(CreazioneNota, FallimentiLascianoIlDocumentoPrecedente) {
    scrivi("PREMESSA.rtf", testo("A", "[@INIZIODOCUMENTO]Testo A"));
    QString messaggio;
    ASSERT_TRUE(CreaNotaIntegrativa(true, {"Premessa"}, &messaggio));
    const QByteArray prima = nota();
    // A text without the macro, named in the message.
    scrivi("CONCLUSIONI.rtf", testo("C", "Senza macro"));
    EXPECT_FALSE(CreaNotaIntegrativa(true, {"Premessa", "Conclusioni"}, &messaggio));
    EXPECT_EQ(messaggio, "Verificare che nel documento " + CartellaTesti(true) +
                             "CONCLUSIONI.rtf\r\nsia presente all'inizio la macro:\r\n[@INIZIODOCUMENTO]");
    EXPECT_EQ(nota(), prima);
    // None of the texts there.
    EXPECT_FALSE(CreaNotaIntegrativa(true, {"Manca"}, &messaggio));
    EXPECT_TRUE(messaggio.startsWith(kMessaggioErroreFile + "\r\nNessuno dei testi base"))
        << messaggio.toStdString();
    EXPECT_EQ(nota(), prima);
    // A macro that no "]" closes.
    scrivi("CONCLUSIONI.rtf", testo("C", "[@INIZIODOCUMENTO]Aperta [@0120"));
    EXPECT_FALSE(CreaNotaIntegrativa(true, {"Premessa", "Conclusioni"}, &messaggio));
    EXPECT_TRUE(messaggio.startsWith(kMessaggioErroreFile + "\r\n")) << messaggio.toStdString();
    EXPECT_GT(messaggio.size(), kMessaggioErroreFile.size() + 4);
    EXPECT_EQ(nota(), prima);
    // The document open in the word processor.
    const QString percorso = mNotaIntegrativa::PercorsoNotaIntegrativa();
    QFile blocco(QFileInfo(percorso).path() + "/.~lock." + QFileInfo(percorso).fileName() + "#");
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    EXPECT_FALSE(CreaNotaIntegrativa(true, {"Premessa"}, &messaggio));
    EXPECT_TRUE(messaggio.startsWith(kMessaggioErroreFile + "\r\n")) << messaggio.toStdString();
    EXPECT_EQ(nota(), prima);
    blocco.remove();
    // A folder where the document should be: the write fails and says why.
    QFile::remove(percorso);
    QDir().mkpath(percorso);
    EXPECT_FALSE(CreaNotaIntegrativa(true, {"Premessa"}, &messaggio));
    EXPECT_TRUE(messaggio.startsWith(kMessaggioErroreFile + "\r\n" + percorso)) << messaggio.toStdString();
}

// The document's folder on a disk that is full, or mounted read-only: the message names the
// document and the real cause, and nothing is left under its name.
TEST_F(CreazioneNota, DiscoPienoODiSolaLetturaDettiConIlDocumento) {
    scrivi("PREMESSA.rtf", testo("A", "[@INIZIODOCUMENTO]" + QByteArray(8192, 'x')));
    const QString percorso = mNotaIntegrativa::PercorsoNotaIntegrativa();
    for (const auto& c : provacopia::kCasiDisco) {
        SCOPED_TRACE(c.caso);
        provacopia::DiscoPieno disco(QFileInfo(percorso).path(), 4096, c.solaLettura);
        if (!disco.Montato()) GTEST_SKIP() << "no file system can be mounted here";
        QString messaggio;
        EXPECT_FALSE(CreaNotaIntegrativa(true, {"Premessa"}, &messaggio));
        EXPECT_EQ(messaggio, kMessaggioErroreFile + "\r\n" + percorso + ": " + QString::fromUtf8(c.causa));
        EXPECT_EQ(QDir(QFileInfo(percorso).path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
}

TEST(UnioneTabelle, FontEColoriAggiuntiERinumerati) {
    const QByteArray primo =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
        "{\\colortbl;\\red255\\green0\\blue0;}\r\n{\\header x}";
    UnioneTabelleRtf u(primo);
    // Texts without tables pass unchanged.
    EXPECT_EQ(u.Adatta("{\\rtf\\ansi\r\n{\\footer \\qc {}}", "\\f5 a\\cf3 b"), "\\f5 a\\cf3 b");
    EXPECT_EQ(u.Apertura(), primo);
    const QByteArray secondo =
        "{\\rtf1\\ansi\\deff1{\\fonttbl\\f0\\fmodern Courier New;\\f1\\fswiss Arial;}"
        "{\\colortbl;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}{\\info}";
    EXPECT_EQ(u.Adatta(secondo, "\\pard\\f0\\fs20 x\\f1 y{\\cf1\\highlight2 z}\\\\f0 \\'e0\\bin3 \\f0w"),
              "\\f0 \\pard\\f1\\fs20 x\\f0 y{\\cf2\\highlight1 z}\\\\f0 \\'e0\\bin3 \\f0w");
    EXPECT_EQ(u.Apertura(),
              "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}\r\n"
              "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n{\\header x}");
    // Without tables in the first opening, the tables go before its first group and its
    // text keeps the readers' usual face as font 0.
    UnioneTabelleRtf v("{\\rtf\\ansi\r\n{\\header \\qc {}}");
    EXPECT_EQ(v.Adatta(secondo, "\\f0 x\\cf1 y"), "\\f2 \\f1 x\\cf1 y");
    EXPECT_EQ(
        v.Apertura(),
        "{\\rtf\\ansi\r\n{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fmodern "
        "Courier New;}{\\f2\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}"
        "{\\header \\qc {}}");
}

// Two base texts saved by LibreOffice in different faces and colours keep them in the notes.
TEST_F(CreazioneNota, TestiDiUnElaboratoreConservanoCaratteriEColori) {
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "office suite missing";
    const auto rtf = ConvertiDocumenti(
        {"<html><body><p>[@INIZIODOCUMENTO]</p><p><font face=\"DejaVu Serif\" color=\"#c00000\">Primo testo"
         "</font></p></body></html>",
         "<html><body><p>[@INIZIODOCUMENTO]</p><p><font face=\"DejaVu Sans Mono\" color=\"#0000c0\">Secondo "
         "testo</font> e <font face=\"DejaVu Serif\">di nuovo</font></p></body></html>"},
        "rtf", "html", "HTML (StarWriter)");
    ASSERT_TRUE(rtf);
    scrivi("PREMESSA.rtf", (*rtf)[0]);
    scrivi("CONCLUSIONI.rtf", (*rtf)[1]);
    QString messaggio;
    ASSERT_TRUE(CreaNotaIntegrativa(true, {"Premessa", "Conclusioni"}, &messaggio))
        << messaggio.toStdString();
    const auto html = ConvertiDocumenti({nota()}, "html");
    ASSERT_TRUE(html);
    const QString h = QString::fromUtf8((*html)[0]).simplified();
    // Each text in its face and colour.
    auto conFaccia = [&](const QString& testo, const QString& faccia, const QString& colore) {
        const qsizetype p = h.indexOf(testo);
        if (p < 0) return false;
        const QString prima = h.mid(std::max<qsizetype>(0, p - 200), 200);
        return prima.contains(faccia, Qt::CaseInsensitive) &&
               (colore.isEmpty() || prima.contains(colore, Qt::CaseInsensitive));
    };
    EXPECT_TRUE(conFaccia("Primo testo", "DejaVu Serif", "#c00000")) << h.toStdString();
    EXPECT_TRUE(conFaccia("Secondo testo", "DejaVu Sans Mono", "#0000c0")) << h.toStdString();
    EXPECT_TRUE(conFaccia("di nuovo", "DejaVu Serif", "")) << h.toStdString();
}

}  // namespace
