// The documents package as built: a sound zip whose entries all lie below "AREACONTABILE/",
// a catalogue archive listing the standard documents it holds, and a source that cannot be
// read stopping the build with its file named.
#include "fixtures/CartelleArchivi.h"
#include "platform/zip/Zip.h"
#include "resources/documenti/SorgentiDocumenti.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Checks the shipped documents package and the generator that makes it. The first test reads the
// package found in the build's share folder, so the build must have run and `unzip` must be
// installed; it compares the catalogue inside with the .rtf names at the package's top level. The
// second writes small sources into a test folder and runs the generator twice, first with a broken
// source and then with the same file put right. Both end by setting the shared folder back to an
// empty string.
const QString kPacchetto = QStringLiteral(CORVANE_BUILD_SHARE "/Corvane.ovl");

}  // namespace

TEST(PacchettoDocumenti, ZipIntegroConIlCatalogoDeiDocumentiStandard) {
    QProcess unzip;
    unzip.start("unzip", {"-t", kPacchetto});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();
    QList<zipx::Voce> voci;
    ASSERT_TRUE(zipx::ElencaVoci(kPacchetto, &voci));
    QStringList standard;
    for (const zipx::Voce& v : voci) {
        EXPECT_TRUE(v.nome.startsWith("AREACONTABILE/")) << v.nome.toStdString();
        // The prefix is 14 characters long, slash included. What remains tells the level:
        // "VERBALE.rtf" has no slash and counts as a standard document, "NI/ATA.rtf" does not.
        const QString resto = v.nome.mid(14);
        if (!resto.contains(u'/') && resto.endsWith(".rtf")) standard << resto;
    }
    standard.sort();

    // The catalogue opens with the archive password and names exactly those documents.
    QTemporaryDir cartella;
    // The catalogue is itself an archive, so its bytes are copied out to a real file before a
    // connection can open it.
    const auto catalogo = zipx::LeggiVoce(kPacchetto, "AREACONTABILE/Catalogo.mdb");
    ASSERT_TRUE(catalogo.has_value());
    QFile f(cartella.filePath("Catalogo.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(*catalogo);
    f.close();
    CartellaProva prova;  // the default settings: the shipped archive password
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    auto c = fixtures::Apri(f.fileName());
    db::Recordset rs;
    rs.Open("SELECT NumeroOrdine, NomeFile FROM CatalogoDocumenti ORDER BY NumeroOrdine", c);
    QStringList elencati;
    int numero = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        // The order numbers must run 1, 2, 3 without a gap or a repeat.
        EXPECT_EQ(rs.Value(0).CLng(), ++numero);
        // The entry's name is derived from the catalogue's text: upper case, with anything but A-Z
        // and 0-9 dropped, so "Verbale n. 1" would give "VERBALEN1.rtf".
        elencati << rs.Value(1).testo().toUpper().remove(QRegularExpression("[^A-Z0-9]")) + ".rtf";
    }
    elencati.sort();
    EXPECT_EQ(elencati, standard);
    // Two empty lists would be equal too; the minimum rules that out.
    EXPECT_GE(standard.size(), 3);
    os::ImpostaCartellaCondivisa(QString());
}

TEST(PacchettoDocumenti, UnaSorgenteIllegibileFermaLaGenerazione) {
    CartellaProva prova;
    prova.scrivi("sorgenti/NI/ATA.txt", "Intestazione: Nota\n---\nTesto [@0102].\n");
    // There is no "---" line here to part the header fields from the text.
    prova.scrivi("sorgenti/standard/VERBALE.txt", "Titolo: Verbale\nNumero: 1\nTesto senza separatore\n");
    QString errore;
    EXPECT_FALSE(SorgentiDocumenti::GeneraPacchetto(prova.file("sorgenti"), CORVANE_SOURCE_DIR "/resources",
                                                    prova.file("Corvane.ovl"), &errore));
    EXPECT_TRUE(errore.contains("VERBALE.txt")) << errore.toStdString();
    EXPECT_FALSE(QFile::exists(prova.file("Corvane.ovl")));
    // A sound source: paragraphs, a bold heading, a table between them.
    SorgentiDocumenti::Documento d;
    prova.scrivi(
        "sorgenti/standard/VERBALE.txt",
        "Titolo: Verbale\nNumero: 1\nNote: prova\nIntestazione: Verbale\n---\n* Titolo\n\nRiga uno\nriga "
        "due, {città}.\n\n[@TAB_AT.A]\n");
    ASSERT_TRUE(SorgentiDocumenti::Leggi(prova.file("sorgenti/standard/VERBALE.txt"), &d, &errore))
        << errore.toStdString();
    // Shows the rules of the conversion: "* " makes a bold paragraph, consecutive lines join with
    // a space, braces are escaped, "à" becomes \'e0, and a table's placeholder stands alone
    // without paragraph codes.
    EXPECT_EQ(
        d.rtf,
        "{\\rtf\\ansi\r\n{\\header \\qc {Verbale}\\par}\r\n{\\footer \\qc {}}\r\n[@INIZIODOCUMENTO]\\par\r\n"
        "\\pard\\qj\\sa120\\b Titolo\\b0\\par\r\n\\pard\\qj\\sa120 Riga uno riga due, "
        "\\{citt\\'e0\\}.\\par\r\n"
        "[@TAB_AT.A]\r\n}\r\n");
    ASSERT_TRUE(SorgentiDocumenti::GeneraPacchetto(prova.file("sorgenti"), CORVANE_SOURCE_DIR "/resources",
                                                   prova.file("Corvane.ovl"), &errore))
        << errore.toStdString();
    // A subfolder such as NI keeps its name in the package, while the files of "standard" go
    // directly below AREACONTABILE.
    EXPECT_TRUE(zipx::LeggiVoce(prova.file("Corvane.ovl"), "AREACONTABILE/NI/ATA.rtf").has_value());
    EXPECT_EQ(zipx::LeggiVoce(prova.file("Corvane.ovl"), "AREACONTABILE/VERBALE.rtf").value_or(""), d.rtf);
    os::ImpostaCartellaCondivisa(QString());
}
