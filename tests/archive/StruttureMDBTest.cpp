// Opening, creation and repair of an archive file, and the import of the
// pending assistance requests when the assistance archive is built.
#include "archive/ServiziEsterni.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "fixtures/CartelleArchivi.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace mStruttureMDB;
using fixtures::Apri;
using fixtures::Numero;
using fixtures::Testo;

namespace {

// A file that cannot be opened reads as empty, so a missing file and a 0-byte one give the same
// answer here.
QByteArray Leggi(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Base of the tests below: it gives them working folders of their own and collects in
// aree.messaggi what the builders report. The builders find their folders through TabellaPercorsi,
// which some tests redirect before they build.
class Strutture : public ::testing::Test {
  protected:
    // The function set by a test captures that test's local variables by reference and would
    // outlive them; clearing it keeps later tests from calling into variables that are gone.
    void TearDown() override { ImpostaCompattazioneRiparazione({}); }
    QString Studio() const { return aree.dati() + "DatiStudio.mdb"; }
    // Tests that need the reference archive make it themselves with CreaArchivioRiferimento, which
    // lets them choose a faulty one.
    fixtures::CartelleArchivi aree{false};
};

}  // namespace

TEST_F(Strutture, UnaCartellaMancanteVieneCreataConLeSueCartelleSuperiori) {
    // None of the three nested folders exists yet, so the builder has to create the whole chain
    // before the file.
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDocumenti, aree.dati() + "a/b/c/");
    ASSERT_TRUE(CreaArchivioCatalogo("Catalogo"));
    EXPECT_TRUE(QFileInfo::exists(aree.dati() + "a/b/c/Catalogo.mdb"));
    // A builder leaves no archive open behind it, even when it succeeds.
    EXPECT_EQ(ArchivioAperto(), nullptr);
}

TEST_F(Strutture, UnFileIlleggibileNonVieneSostituitoEIlCostruttoreLoSegnala) {
    // 4096 equal bytes have the size of an archive but no valid header, so the file can be neither
    // opened nor recovered.
    const QByteArray rovinato(4096, 'x');
    aree.cartella.scrivi("Dati/Corvane/DatiStudio.mdb", rovinato);
    // The compaction of an unreadable file fails: nothing changes, nothing is
    // created.
    CreaArchivioDatiStudio();
    EXPECT_EQ(Leggi(Studio()), rovinato);
    // No ".err" may appear, because that name is given to a damaged file once another has taken
    // its place, and here nothing has.
    EXPECT_FALSE(QFileInfo::exists(aree.dati() + "DatiStudio.err"));
    // The message the builder has always given, then the cause, the note on the key and the copies.
    ASSERT_EQ(aree.messaggi.size(), 1);
    EXPECT_TRUE(aree.messaggi.first().startsWith("Errore: Impossibile aprire il file " + Studio() +
                                                 "\nl'archivio potrebbe essere danneggiato!\n\n"))
        << aree.messaggi.first().toStdString();
    EXPECT_TRUE(aree.messaggi.first().contains("password degli archivi (impostazione PasswordArchivi)"));
    EXPECT_TRUE(aree.messaggi.first().contains("Non esiste una copia di sicurezza"));
    // A year builder on such a file defines nothing and answers false.
    aree.cartella.scrivi("Dati/Corvane/DIT/0001/Esercizio2024.mdb", rovinato);
    // The year builder receives just the year and the file name; the company folder comes from
    // this entry, which must be set first.
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDittaInLinea, aree.ditta("0001"));
    EXPECT_FALSE(CreaArchivioEsercizio("2024", "Esercizio", true, false, false));
    EXPECT_EQ(Leggi(aree.ditta("0001") + "Esercizio2024.mdb"), rovinato);
}

TEST_F(Strutture, UnArchivioVuotoNonVieneRicreatoSalvoCatalogoESupporto) {
    // Archives of data: a 0-byte file stays as it is, reported, and nothing is defined in it.
    aree.cartella.scrivi("Dati/Corvane/DIT/0001/Esercizio2024.mdb", "");
    aree.cartella.scrivi("Dati/Corvane/DIT/0001/DatiGenerali.mdb", "");
    // Both builders below are to meet the empty files just written, so the company in line must be
    // 0001.
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDittaInLinea, aree.ditta("0001"));
    EXPECT_FALSE(CreaArchivioEsercizio("2024", "Esercizio", true, false, false));
    EXPECT_FALSE(CreaArchivioDatiGenerali("0001", "DatiGenerali", true, false));
    for (const QString& f : {QStringLiteral("Esercizio2024.mdb"), QStringLiteral("DatiGenerali.mdb")}) {
        EXPECT_EQ(QFileInfo(aree.ditta("0001") + f).size(), 0) << f.toStdString();
        // Cutting four characters removes ".mdb": "Esercizio2024.mdb" leads to
        // "Esercizio2024.err", the name a replaced file would have received.
        EXPECT_FALSE(QFileInfo::exists(aree.ditta("0001") + f.left(f.size() - 4) + ".err"));
    }
    // One message for each of the two refused archives. The count is carried on through the test:
    // it must still be 2 after the silent rebuilds and becomes 3 at the last refusal.
    ASSERT_EQ(aree.messaggi.size(), 2);
    EXPECT_TRUE(aree.messaggi[0].contains("vuoto (0 byte)")) << aree.messaggi[0].toStdString();

    // The catalogue and the assistance log are the program's to rebuild when their file cannot
    // be an archive under any key (empty, truncated): made anew, the file kept beside them,
    // never over an earlier ".err".
    aree.cartella.scrivi("Dati/Corvane/DOC/Catalogo.mdb", "");
    // 2000 bytes count as a truncated file, which may be rebuilt; the 2048 used further down make
    // whole pages, which may not.
    aree.cartella.scrivi("Dati/Supporto/Supporto.mdb", QByteArray(2000, 'x'));
    // The name for the set-aside file is already taken, which forces the builder to choose another
    // of the form "Supporto-*.err".
    aree.cartella.scrivi("Dati/Supporto/Supporto.err", "di prima");
    EXPECT_TRUE(CreaArchivioCatalogo("Catalogo"));
    EXPECT_TRUE(CreaArchivioSupporto("Supporto"));
    // Finding the table shows that a usable archive was built, not merely that a file exists.
    EXPECT_TRUE(Apri(aree.dati() + "DOC/Catalogo.mdb")->EsisteTabella("CatalogoDocumenti"));
    EXPECT_TRUE(Apri(aree.supporto() + "Supporto.mdb")->EsisteTabella("ServizioAssistenza"));
    EXPECT_EQ(QFileInfo(aree.dati() + "DOC/Catalogo.err").size(), 0);
    EXPECT_EQ(Leggi(aree.supporto() + "Supporto.err"), "di prima");
    const QStringList messi = QDir(aree.supporto()).entryList({"Supporto-*.err"}, QDir::Files);
    ASSERT_EQ(messi.size(), 1);
    EXPECT_EQ(Leggi(aree.supporto() + messi[0]), QByteArray(2000, 'x'));
    // Rebuilding these two archives is not reported to the user, so the count has not moved.
    EXPECT_EQ(aree.messaggi.size(), 2);

    // Whole pages that do not open may be a sound archive under another key: left as they are,
    // and said.
    aree.cartella.scrivi("Dati/Supporto/Supporto.mdb", QByteArray(2048, 'x'));
    EXPECT_FALSE(CreaArchivioSupporto("Supporto"));
    EXPECT_EQ(Leggi(aree.supporto() + "Supporto.mdb"), QByteArray(2048, 'x'));
    // The three files are the untouched archive and the two ".err" from before; a fourth would
    // mean that the refused file had been copied or set aside.
    EXPECT_EQ(QDir(aree.supporto()).entryList(QDir::Files).size(), 3);
    ASSERT_EQ(aree.messaggi.size(), 3);
    EXPECT_TRUE(aree.messaggi[2].contains(aree.supporto() + "Supporto.mdb"));
    EXPECT_TRUE(aree.messaggi[2].contains("Il file non è stato modificato"))
        << aree.messaggi[2].toStdString();
}

TEST_F(Strutture, UnArchivioRiparatoPrendeIlPostoDelDannoggiatoCheRestaComeErr) {
    // A good archive stands in for what the compaction recovers from the damaged
    // file.
    CreaArchivioDatiStudio();
    const QByteArray buono = Leggi(Studio());
    const QByteArray rovinato(4096, 'x');
    aree.cartella.scrivi("Dati/Corvane/DatiStudio.mdb", rovinato);
    // An older ".err" is in the way. The repair replaces it with the file damaged now, unlike the
    // rebuild of the assistance archive, which keeps the earlier one and picks a new name.
    aree.cartella.scrivi("Dati/Corvane/DatiStudio.err", "vecchio");
    int chiamate = 0;
    // Stands in for the real compaction: it receives the damaged file and the path where the
    // recovered copy is to be written, and answers whether the copy succeeded.
    ImpostaCompattazioneRiparazione([&](const QString& origine, const QString& copia) {
        ++chiamate;
        EXPECT_EQ(origine, Studio());
        // The archive stays in place while the copy is made elsewhere.
        EXPECT_FALSE(copia.startsWith(aree.dati()));
        EXPECT_TRUE(QFileInfo::exists(origine));
        QFile f(copia);
        // True only if all the bytes were accepted. The QFile closes as the function returns, so
        // the copy is complete on disk before the caller opens it.
        return f.open(QIODevice::WriteOnly) && f.write(buono) == buono.size();
    });
    // The last argument allows the repair. On success the repaired archive stays open as
    // ArchivioAperto, and the test has to close it.
    ApriORiparaDatabase(aree.dati(), "DatiStudio", true);
    ASSERT_NE(ArchivioAperto(), nullptr);
    EXPECT_EQ(chiamate, 1);
    // The archive is closed before its bytes are compared, so that the files are read at rest.
    ChiudiStruttura();
    EXPECT_EQ(Leggi(aree.dati() + "DatiStudio.err"), rovinato);
    EXPECT_EQ(Leggi(Studio()), buono);
    const QStringList rimasti = QDir(aree.dati()).entryList(QDir::Files);
    // Nothing else may be left beside the archive, such as a working copy. The order is fixed
    // because QDir sorts by name unless told otherwise.
    EXPECT_EQ(rimasti, (QStringList{"DatiStudio.err", "DatiStudio.mdb"}));
}

TEST_F(Strutture, UnaCopiaNonIntegraNonSostituisceLArchivioENonSiRiprovaDueVolte) {
    const QByteArray rovinato(4096, 'x');
    aree.cartella.scrivi("Dati/Corvane/DatiStudio.mdb", rovinato);
    int chiamate = 0;
    // Claims success but writes something that is no archive, so the answer of the compaction
    // alone must not be enough to replace the original.
    ImpostaCompattazioneRiparazione([&](const QString&, const QString& copia) {
        ++chiamate;
        QFile f(copia);
        return f.open(QIODevice::WriteOnly) && f.write("ancora rovinato") > 0;
    });
    ApriORiparaDatabase(aree.dati(), "DatiStudio", true);
    EXPECT_EQ(ArchivioAperto(), nullptr);
    // One attempt per opening: a bad copy does not lead to a second compaction of the same file.
    EXPECT_EQ(chiamate, 1);
    EXPECT_EQ(Leggi(Studio()), rovinato);
    EXPECT_FALSE(QFileInfo::exists(aree.dati() + "DatiStudio.err"));
    // Without repair allowed the compaction is not even tried.
    ApriORiparaDatabase(aree.dati(), "DatiStudio", false);
    // The count is still the one from the first opening, so the second call never reached the
    // compaction.
    EXPECT_EQ(chiamate, 1);
}

TEST_F(Strutture, LePrimeRigheDellArchivioDellaDitta) {
    // The last argument asks for the first row of the demonstration company; the second build
    // below passes false and must leave that row alone.
    ASSERT_TRUE(CreaArchivioDatiGenerali("DEMO", "DatiGenerali", false, true));
    // Building the general archive also makes its company the one in line, on which a year build
    // that follows relies.
    EXPECT_EQ(TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea), aree.ditta("DEMO"));
    auto c = Apri(aree.ditta("DEMO") + "DatiGenerali.mdb");
    const QString anno = servizi::AnnoDittaDemo();
    // Joining the columns checks the row with one comparison. In SQLite a NULL in any of them
    // would make the whole text NULL, so the values are also proved to be present. Dates are
    // stored as text with the time, "-01-01 00:00:00" after the year.
    EXPECT_EQ(Testo(*c,
                    "SELECT Codice || '|' || InizioEsercizio || '|' || "
                    "FineEsercizio || '|' || "
                    "PeriodoLiquidazione FROM ElencoEsercizi"),
              anno + "|" + anno + "-01-01 00:00:00|" + anno + "-12-31 00:00:00|0");
    // A second build adds no second row.
    ASSERT_TRUE(CreaArchivioDatiGenerali("DEMO", "DatiGenerali", false, false));
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM ElencoEsercizi"), 1);
}

TEST_F(Strutture, LeRichiesteInSospesoEntranoNelRegistroDellAssistenza) {
    struct Caso {
        const char* file;
        // Raw bytes and not a QString, because one of the requests is not valid UTF-8.
        QByteArray testo;
        const char* protocollo;  // nullptr: the file is not imported and stays
        const char* oggetto;
        const char* descrizione;
    };
    // The protocol is the file name between "RICHIESTA-" and ".TXT", found in either case and kept
    // as written: "richiesta-lf.txt" gives "lf". Both kinds of line ending are accepted. The bytes
    // \xe9, \x80 and \x93 are read as Windows-1252, giving é, € and an opening quote. A subject
    // too long for its field is shortened, while a protocol too long keeps the file out, and so
    // does a missing DESCRIZIONE marker.
    const QList<Caso> casi{
        {"RICHIESTA-ABC123.TXT", "OGGETTO:\r\nProva\r\nDESCRIZIONE:\r\nTesto libero", "ABC123", "Prova",
         "Testo libero"},
        {"richiesta-lf.txt", "OGGETTO:\nRiga unica\nDESCRIZIONE:\nDue\nrighe\n", "lf", "Riga unica",
         "Due\nrighe\n"},
        {"RICHIESTA-LUNGA.TXT", "OGGETTO:\r\n" + QByteArray(70, 'o') + "\r\nDESCRIZIONE:\r\nx", "LUNGA",
         "oooooooooooooooooooooooooooooooooooooooooooooooooo", "x"},
        {"RICHIESTA-WIN.TXT", "OGGETTO:\r\nPerch\xe9 \x80\r\nDESCRIZIONE:\r\n\x93virgolette\x94", "WIN",
         "Perché €", "“virgolette”"},
        {"RICHIESTA-SENZAMARCATORE.TXT", "OGGETTO:\r\nSolo oggetto", nullptr, nullptr, nullptr},
        {"RICHIESTA-PROTOCOLLOTROPPOLUNGOPERILCAMPO.TXT", "OGGETTO:\r\na\r\nDESCRIZIONE:\r\nb", nullptr,
         nullptr, nullptr},
        // The protocol field holds 25 characters: 25 fit, 26 do not.
        {"RICHIESTA-P234567890123456789012345.TXT", "OGGETTO:\r\nc\r\nDESCRIZIONE:\r\nd",
         "P234567890123456789012345", "c", "d"},
        {"RICHIESTA-P2345678901234567890123456.TXT", "OGGETTO:\r\ne\r\nDESCRIZIONE:\r\nf", nullptr, nullptr,
         nullptr},
    };
    // The requests must lie in the folder before the build, since the import is part of it.
    for (const auto& caso : casi) aree.cartella.scrivi(QString("Dati/Supporto/") + caso.file, caso.testo);
    // The name does not follow the pattern of a request, so the import must leave this file where
    // it is.
    aree.cartella.scrivi("Dati/Supporto/ALTRO.TXT", "non è una richiesta");

    ASSERT_TRUE(CreaArchivioSupporto("Supporto"));
    auto c = Apri(aree.supporto() + "Supporto.mdb");
    int importate = 0;
    for (const auto& caso : casi) {
        // Names the request file in any failure reported in this round of the loop.
        SCOPED_TRACE(caso.file);
        const QString percorso = aree.supporto() + caso.file;
        if (!caso.protocollo) {
            EXPECT_TRUE(QFileInfo::exists(percorso));
            continue;
        }
        ++importate;
        // A request leaves the folder once it is in the log; that is what keeps the next build
        // from importing it again.
        EXPECT_FALSE(QFileInfo::exists(percorso));
        // Utente goes through coalesce because a NULL would turn the whole joined text into NULL.
        // The date and time depend on the moment of the import, so just their presence is checked,
        // as 1.
        const QStringList riga =
            mStruttureMDB::LeggiTesti(*c,
                                      "SELECT Programma || '|' || Tipo || '|' || Stato || '|' || Oggetto || "
                                      "'|' || Allegati || '|' || "
                                      "coalesce(Utente, 'null') || '|' || (DataOra IS NOT NULL) FROM "
                                      "ServizioAssistenza WHERE Protocollo = ?",
                                      {caso.protocollo});
        EXPECT_EQ(riga, QStringList{QString("Corvane|I|A|%1|0|null|1").arg(caso.oggetto)});
        // The description is compared whole, line breaks included: "Due\nrighe\n" keeps its last
        // one.
        EXPECT_EQ(
            Testo(*c, "SELECT Descrizione FROM ServizioAssistenza WHERE Protocollo = ?", {caso.protocollo}),
            caso.descrizione);
    }
    // The total shows that the refused requests left no partial row: of the eight cases five are
    // imported.
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM ServizioAssistenza"), importate);
    EXPECT_TRUE(QFileInfo::exists(aree.supporto() + "ALTRO.TXT"));

    // The files kept are tried again at the next build, and nothing is imported
    // twice.
    ASSERT_TRUE(CreaArchivioSupporto("Supporto"));
    // The three refused files were still in the folder for this second build, and are refused
    // again.
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM ServizioAssistenza"), importate);
}

TEST_F(Strutture, SenzaCartellaDiSupportoAssolutaNonSiLeggeLaCartellaCorrente) {
    // A request file in the process's current folder is never touched.
    const QString corrente = QDir::currentPath();
    // The trap is set here: with the test folder as current folder, a relative or empty support
    // path would lead straight to the request file written next.
    QDir::setCurrent(aree.cartella.percorso());
    aree.cartella.scrivi("RICHIESTA-1.TXT", "OGGETTO:\r\na\r\nDESCRIZIONE:\r\nb");
    // Drops the absolute folders of the fixture, so that the relative entry set next is what the
    // builder finds.
    TabellaPercorsi::Svuota();
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kSupporto, "Supporto/");
    // An EXPECT and not an ASSERT: a fatal failure would leave the test before the current folder
    // is put back, and that folder is shared by the whole process.
    EXPECT_FALSE(CreaArchivioSupporto("Supporto"));
    QDir::setCurrent(corrente);
    EXPECT_TRUE(QFileInfo::exists(aree.cartella.file("RICHIESTA-1.TXT")));
    // Refusing the path also means creating nothing under it, not even the archive.
    EXPECT_FALSE(QFileInfo::exists(aree.cartella.file("Supporto/Supporto.mdb")));
}

TEST_F(Strutture, LAziendaDimostrativaHaLeSueRigheEIRiferimenti) {
    // The reference archive must be in the program folder before the year is built, because its
    // tables are copied from there.
    fixtures::CreaArchivioRiferimento(aree.programma());
    // Fields are separated by semicolons and amounts use a decimal point. The second row has no
    // amount for the previous year, which must arrive as NULL and not as 0.
    aree.cartella.scrivi("Programma/reference/DemoBilancio.csv",
                         "codPianoContiCee;ImportoAnnoPrecedente;ImportoAnnoAttuale\r\n"
                         "AT.A.01;1000.50;1200\r\nEC.A.01;;5000.1234\r\n");
    ASSERT_TRUE(CreaArchivioDatiGenerali("DEMO", "DatiGenerali", false, true));
    const QString anno = servizi::AnnoDittaDemo();
    // The fourth argument asks for the demonstration rows. The reference tables are expected as
    // well, as the counts at the end show, although the last argument is false.
    ASSERT_TRUE(CreaArchivioEsercizio(anno, "Esercizio", true, true, false));
    EXPECT_TRUE(aree.messaggi.isEmpty()) << aree.messaggi.join("\n").toStdString();
    // The demonstration company is the company in line.
    EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
    EXPECT_EQ(mDittaInLinea::EsercizioInLinea, anno);

    auto c = Apri(aree.ditta("DEMO") + "Esercizio" + anno + ".mdb");
    // With a single row min() returns that row's value, so count and values fit one query; a
    // second row would show in the count. The company name is just required not to be empty, and
    // the VAT number to have 11 characters.
    EXPECT_EQ(Testo(*c,
                    "SELECT count(*) || '|' || min(InizioEsercizio) || '|' || min(FineEsercizio) || '|' || "
                    "(min(RagioneSociale) <> '') || '|' || length(min(PartitaIva)) FROM DatiDitta"),
              "1|" + anno + "-01-01 00:00:00|" + anno + "-12-31 00:00:00|1|11");
    EXPECT_EQ(
        Testo(*c,
              "SELECT count(*) || '|' || min(TipoSede) || '|' || min(RecapitoPostale) FROM DatiDittaSedi"),
        "1|0|-1");
    // The administrator and the expiry date are checked for presence, each giving 1, and their
    // actual values are left free.
    EXPECT_EQ(Testo(*c,
                    "SELECT count(*) || '|' || min(TipoAmministrazione) || '|' || min(BilancioAbbreviato) || "
                    "'|' || (min(Amministratore) <> '') || '|' || (min(ScadenzaAmministrazione) IS NOT NULL) "
                    "FROM DatiDittaCee"),
              "1|0|0|1|1");
    // Ordering by ID proves that the rows went in as the CSV lists them. Amounts come back as
    // numbers, so "1000.50" reads 1000.5, while 5000.1234 keeps its four decimals.
    EXPECT_EQ(
        mStruttureMDB::LeggiTesti(*c,
                                  "SELECT codPianoContiCee || '|' || coalesce(ImportoAnnoPrecedente, "
                                  "'null') || '|' || ImportoAnnoAttuale FROM BilancioUfficiale ORDER BY ID"),
        (QStringList{"AT.A.01|1000.5|1200", "EC.A.01|null|5000.1234"}));
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM PianoContiCEE"), 9);
    // Every reference table, the ratios too: the analysis reads them on the year as shipped.
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM IndiciBilancio"), 2);
    // The copy has to bring the index on Macro as well as its rows, so it is looked up in SQLite's
    // own catalogue.
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM sqlite_master WHERE name = 'Macro_idxID'"), 1);
}

TEST_F(Strutture, UnaCopiaDeiRiferimentiNonRiuscitaNonLasciaTabelleAMeta) {
    fixtures::OpzioniRiferimento senzaMacro;
    // The reference archive is otherwise the usual one; without _Macro the copy fails on that
    // table and not at the start.
    senzaMacro.tabelleOmesse = {"_Macro"};
    fixtures::CreaArchivioRiferimento(aree.programma(), senzaMacro);
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDittaInLinea, aree.ditta("0001"));
    // The last argument asks for the references. Their failure leaves the builder as an exception,
    // unlike an unreadable archive, for which it answers false.
    EXPECT_THROW(CreaArchivioEsercizio("2024", "Esercizio", true, false, true), vb::Errore);
    // The exception must not leave the shared archive open, or the build tried again below would
    // start with it still in use.
    EXPECT_EQ(ArchivioAperto(), nullptr);
    {
        auto c = Apri(aree.ditta("0001") + "Esercizio2024.mdb");
        // The year's own tables survive the failure, but no reference table does: the copy counts
        // as a whole or not at all.
        EXPECT_TRUE(c->EsisteTabella("BilancioUfficiale"));
        EXPECT_FALSE(c->EsisteTabella("PianoContiCEE"));
        EXPECT_FALSE(c->EsisteTabella("DescrizioniAnalisi"));
    }
    // With a sound reference the same build completes the year.
    fixtures::CreaArchivioRiferimento(aree.programma());
    // Same arguments as the failed call: the builder accepts the year left half done and adds what
    // is missing, so nobody has to delete the file first.
    ASSERT_TRUE(CreaArchivioEsercizio("2024", "Esercizio", true, false, true));
    auto c = Apri(aree.ditta("0001") + "Esercizio2024.mdb");
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM Macro"), 3);
    // PianoContiCEEStampa is a query and not a copied table. It gives 12 rows where the
    // demonstration test counts 9 in PianoContiCEE from the same default reference, so its rows do
    // not match that table one to one.
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM PianoContiCEEStampa"), 12);
}
