// The shipped replacements taken over at start: the reference archive and the documents
// package, whose standard documents (its folder "AREACONTABILE") land in the documents
// folder, without overwriting and never outside it.
#include "archive/TabellaPercorsi.h"
#include "shell/MainModulo.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// The marker "<manca>" keeps a file that can't be opened apart from an empty one, so a comparison
// with the expected text fails and shows why.
QByteArray leggi(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
}

// A zip file written by Python's zipfile, entries as given (even the unsafe ones).
void creaZip(const QString& file, const QStringList& voci) {
    QString script = QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n");
    // Both %1 take the entry's name, so each extracted file tells which entry it came from:
    // "ALTRO/c.rtf" holds "contenuto di ALTRO/c.rtf". The name goes unescaped between single
    // quotes in the Python source, so it must hold no quote or backslash.
    for (const QString& v : voci) script += QStringLiteral("z.writestr('%1', 'contenuto di %1')\n").arg(v);
    script += QStringLiteral("z.close()\n");
    // With -c, sys.argv[0] is "-c" itself and the zip's path is sys.argv[1]. A failed ASSERT
    // leaves only this helper, not the test that called it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), script, file}), 0);
}

class Documenti : public ::testing::Test {
  protected:
    // The table's state outlives a test, so it is emptied before and after each one. The data
    // folder is set before the documents entry is read, because the tests expect that entry below
    // it, at ARCHIVI.QD/Corvane/DOC/.
    void SetUp() override {
        TabellaPercorsi::Svuota();
        programma = prova.file("programma/");
        QDir().mkpath(programma);
        TabellaPercorsi::ImpostaCartellaProgramma(programma);
        TabellaPercorsi::ImpostaCartellaDati(prova.file("ARCHIVI.QD/Corvane/"));
        documenti = TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti);
        QDir().mkpath(documenti);
    }
    void TearDown() override { TabellaPercorsi::Svuota(); }
    CartellaProva prova;
    QString programma, documenti;
};

TEST_F(Documenti, PacchettoSostitutivoEstrattoSenzaSovrascrivere) {
    creaZip(programma + "_Corvane.ovl", {"AREACONTABILE/a.rtf", "AreaContabile/sub/b.rtf", "ALTRO/c.rtf",
                                         "AREACONTABILE/../../fuori.rtf", "/AREACONTABILE/assoluto.rtf"});
    // Read before the update, which takes the "_" file away; these bytes then show that the new
    // package replaced the old one.
    const QByteArray nuovo = leggi(programma + "_Corvane.ovl");
    prova.scrivi("programma/Corvane.ovl", "vecchio pacchetto");
    // The documents folder is not empty here, yet sub/b.rtf must still arrive: a replacement
    // package is extracted anyway and only files already there are kept.
    prova.scrivi("ARCHIVI.QD/Corvane/DOC/a.rtf", "testo dell'utente");

    MainModulo::AggiornaDocumenti(programma);
    EXPECT_FALSE(QFileInfo::exists(programma + "_Corvane.ovl"));
    EXPECT_EQ(leggi(programma + "Corvane.ovl"), nuovo);
    EXPECT_EQ(leggi(documenti + "a.rtf"), "testo dell'utente");
    // The package folder is matched whatever its case and dropped from the target path, while the
    // subfolder below it stays.
    EXPECT_EQ(leggi(documenti + "sub/b.rtf"), "contenuto di AreaContabile/sub/b.rtf");
    EXPECT_FALSE(QFileInfo::exists(documenti + "AREACONTABILE"));
    EXPECT_FALSE(QFileInfo::exists(documenti + "AreaContabile"));
    EXPECT_FALSE(QFileInfo::exists(documenti + "ALTRO"));
    // The two places "../../fuori.rtf" could reach: from DOC/ with the package folder dropped it
    // climbs to ARCHIVI.QD/, with that folder kept it climbs only to Corvane/.
    EXPECT_FALSE(QFileInfo::exists(prova.file("ARCHIVI.QD/fuori.rtf")));
    EXPECT_FALSE(QFileInfo::exists(prova.file("ARCHIVI.QD/Corvane/fuori.rtf")));
    EXPECT_FALSE(QFileInfo::exists("/AREACONTABILE"));
}

TEST_F(Documenti, CartellaVuotaRiempitaDalPacchettoCorrente) {
    creaZip(programma + "Corvane.ovl", {"AREACONTABILE/x.rtf", "AREACONTABILE/NI/y.rtf"});
    // The folder of the standard notes, made with the data folder, is no document.
    ASSERT_TRUE(QDir().mkpath(documenti + "NI"));
    MainModulo::AggiornaDocumenti(programma);
    EXPECT_EQ(leggi(documenti + "x.rtf"), "contenuto di AREACONTABILE/x.rtf");
    EXPECT_EQ(leggi(documenti + "NI/y.rtf"), "contenuto di AREACONTABILE/NI/y.rtf");
    // A folder that holds something is left alone.
    QFile::remove(documenti + "x.rtf");
    // With no "_Corvane.ovl" present, this one file is enough to stop the filling, so the removed
    // x.rtf must not come back.
    prova.scrivi("ARCHIVI.QD/Corvane/DOC/mio.rtf", "mio");
    MainModulo::AggiornaDocumenti(programma);
    EXPECT_FALSE(QFileInfo::exists(documenti + "x.rtf"));
    // Asked to overwrite (a new data folder's set-up), the package's texts replace those there.
    MainModulo::EstraiDocumenti(documenti, true);
    EXPECT_EQ(leggi(documenti + "x.rtf"), "contenuto di AREACONTABILE/x.rtf");
}

TEST_F(Documenti, UnPacchettoConUnaVoceEnormeVieneRifiutatoSenzaScrivereNulla) {
    // 20 MB packed into some kilobytes, beside a true document.
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
        "z.writestr('AREACONTABILE/vero.rtf', 'testo')\n"
        "z.writestr('AREACONTABILE/enorme.rtf', bytes(20 * 1024 * 1024))\n"
        "z.close()\n");
    ASSERT_EQ(QProcess::execute(QStringLiteral("python3"),
                                {QStringLiteral("-c"), script, programma + "Corvane.ovl"}),
              0);
    // Proves that the package is small on disk, so its refusal has to come from the unpacked size.
    ASSERT_LT(QFileInfo(programma + "Corvane.ovl").size(), 100 * 1024);
    MainModulo::AggiornaDocumenti(programma);
    // This valid entry precedes the huge one, so extracting entry by entry until the limit would
    // leave it behind.
    EXPECT_FALSE(QFileInfo::exists(documenti + "vero.rtf")) << "nothing written";
    EXPECT_FALSE(QFileInfo::exists(documenti + "enorme.rtf"));
    EXPECT_FALSE(QFileInfo::exists(documenti + "AREACONTABILE"));
}

TEST_F(Documenti, ArchivioDiRiferimentoSostituito) {
    // The two names differ in case as well as in the underscore: the old archive must be replaced
    // under its existing lower-case name, even where the file system tells cases apart.
    prova.scrivi("programma/tabelle.mdb", "vecchio");
    prova.scrivi("programma/_Tabelle.mdb", "nuovo");
    MainModulo::AggiornaArchivioRiferimento(programma);
    EXPECT_FALSE(QFileInfo::exists(programma + "_Tabelle.mdb"));
    EXPECT_EQ(leggi(programma + "tabelle.mdb"), "nuovo");
    EXPECT_FALSE(QFileInfo::exists(programma + "Tabelle.mdb.nuovo"));
}

}  // namespace
