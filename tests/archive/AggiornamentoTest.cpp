// The refresh of a year archive's reference tables from the program's reference
// archive, and the version check that runs it when a year archive of an older
// version is opened.
#include "archive/mDatabase.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "fixtures/CartelleArchivi.h"
#include "platform/os/File.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>

using fixtures::Apri;
using fixtures::Numero;
using fixtures::Testo;

namespace {

class Aggiornamento : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(mStruttureMDB::CreaArchivioDatiGenerali("0001", "DatiGenerali", false, false));
        ASSERT_TRUE(mStruttureMDB::CreaArchivioEsercizio("2024", "Esercizio", true, false, true));
        anno = Apri(aree.ditta("0001") + "Esercizio2024.mdb");
        // The year's own work on its macros: rows of two schedules, a rendered
        // text, and a macro of its own without a code.
        idCapitale = Numero(*anno, "SELECT ID FROM Macro WHERE CodiceMacro = 'CAPITALE'");
        idDebiti = Numero(*anno, "SELECT ID FROM Macro WHERE CodiceMacro = 'DEBITI'");
        anno->EseguiNativo(
            "UPDATE Macro SET ProspettoRtf = '{\\rtf1 capitale}', "
            "PresenzaRighe = -1 WHERE ID = ?",
            {idCapitale});
        for (long long id : {idCapitale, idCapitale, idDebiti})
            anno->EseguiNativo("INSERT INTO MacroDettagli (IDMacro, Descrizione) VALUES (?, 'riga')", {id});
        anno->EseguiNativo("INSERT INTO Macro (CodiceMacro, Titolo) VALUES ('', 'Senza codice')");
        anno->EseguiNativo("DELETE FROM PianoContiCEE WHERE CodiceCEE = 'OR.01'");
    }

    // A new reference: CAPITALE retitled and moved, CREDITI unchanged, DEBITI
    // gone, FONDI new.
    void NuovoRiferimento(const QStringList& tabelleOmesse = {}) {
        fixtures::OpzioniRiferimento o;
        o.macro = {{"FONDI", "Fondi rischi", 1},
                   {"capitale", "Capitale sociale e riserve", 2},
                   {"CREDITI", "Crediti", 3}};
        o.tabelleOmesse = tabelleOmesse;
        o.primoIndice = "Indice di liquidità corrente";
        fixtures::CreaArchivioRiferimento(aree.programma(), o);
    }

    // What a failed refresh must leave exactly as it was.
    QStringList Stato() {
        QStringList s = fixtures::Catalogo(*anno);
        for (const char* t : {"PianoContiCEE", "DescrizioniAnalisi", "Macro", "MacroDettagli"})
            s += mStruttureMDB::LeggiTesti(*anno,
                                           QString("SELECT quote(ID) || '|' || count(*) FROM %1").arg(t));
        s += mStruttureMDB::LeggiTesti(*anno, "SELECT ID || Titolo || coalesce(CodiceMacro, '') FROM Macro");
        return s;
    }

    fixtures::CartelleArchivi aree;
    db::ConnessionePtr anno;
    long long idCapitale = 0;
    long long idDebiti = 0;
};

}  // namespace

TEST_F(Aggiornamento, LeMacroSonoUniteConservandoIDRigheEColonneDellAnno) {
    NuovoRiferimento();
    mDatabase::AggiornaTabelleRiferimento(*anno);

    EXPECT_EQ(
        mStruttureMDB::LeggiTesti(*anno,
                                  "SELECT CodiceMacro || '|' || Titolo || '|' || Sequenza FROM Macro "
                                  "ORDER BY Sequenza"),
        (QStringList{"FONDI|Fondi rischi|1", "capitale|Capitale sociale e riserve|2", "CREDITI|Crediti|3"}));
    // The shared macro keeps its ID, its rows and the year's own columns.
    EXPECT_EQ(Numero(*anno, "SELECT ID FROM Macro WHERE CodiceMacro = 'capitale'"), idCapitale);
    EXPECT_EQ(Testo(*anno, "SELECT ProspettoRtf || '|' || PresenzaRighe FROM Macro WHERE ID = ?",
                    {QString::number(idCapitale)}),
              "{\\rtf1 capitale}|-1");
    EXPECT_EQ(
        Numero(*anno, "SELECT count(*) FROM MacroDettagli WHERE IDMacro = ?", {QString::number(idCapitale)}),
        2);
    // The new one gets a new number and no rows; the dropped one goes with its
    // rows.
    const long long idFondi = Numero(*anno, "SELECT ID FROM Macro WHERE CodiceMacro = 'FONDI'");
    EXPECT_GT(idFondi, idDebiti);
    EXPECT_EQ(Numero(*anno, "SELECT count(*) FROM MacroDettagli"), 2);
    // The other reference tables are taken whole, the ratio rows included.
    EXPECT_EQ(Numero(*anno, "SELECT count(*) FROM PianoContiCEE"), 9);
    EXPECT_EQ(Testo(*anno, "SELECT Descrizione FROM IndiciBilancio WHERE Codice = 'L01'"),
              "Indice di liquidità corrente");
    EXPECT_EQ(Numero(*anno, "SELECT count(*) FROM PianoContiCEEStampa"), 12);
    // Nothing is left attached or in the temporary folder.
    EXPECT_EQ(mStruttureMDB::LeggiTesti(*anno, "PRAGMA database_list", {}, 1), QStringList{"main"});
    EXPECT_TRUE(os::ElencoFile(os::CartellaTemporanea() + "Tabelle*").isEmpty());
    // The counter of the copied tables still counts.
    anno->EseguiNativo("INSERT INTO PianoContiCEE (CodiceCEE) VALUES ('X')");
    EXPECT_EQ(Numero(*anno, "SELECT ID FROM PianoContiCEE WHERE CodiceCEE = 'X'"), 10);
}

TEST_F(Aggiornamento, UnGuastoAMetaStradaLasciaLeTabelleDellAnnoComeErano) {
    const QStringList prima = Stato();
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
    };
    const QList<Caso> casi{
        {"manca la tabella dei rapporti", [&] { NuovoRiferimento({"_IndiciBilancio"}); }},
        {"mancano le macro", [&] { NuovoRiferimento({"_Macro"}); }},
        {"archivio illeggibile",
         [&] { aree.cartella.scrivi("Programma/Tabelle.mdb", QByteArray(4096, 'z')); }},
        {"archivio mancante", [&] { QFile::remove(aree.programma() + "Tabelle.mdb"); }},
        // _Macro without the columns the merge takes: the failure comes after the
        // chart, the analysis lines and the ratio rows were already replaced.
        {"macro senza colonne",
         [&] {
             fixtures::CreaArchivioRiferimento(aree.programma());
             auto r = Apri(aree.programma() + "Tabelle.mdb");
             r->EseguiNativo("DROP TABLE _Macro");
             r->EseguiNativo(
                 "CREATE TABLE _Macro (ID INTEGER PRIMARY KEY "
                 "AUTOINCREMENT, CodiceMacro TEXT(50))");
         }},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        caso.prepara();
        EXPECT_THROW(mDatabase::AggiornaTabelleRiferimento(*anno), vb::Errore);
        EXPECT_EQ(Stato(), prima);
        EXPECT_FALSE(anno->InTransazione());
        EXPECT_EQ(mStruttureMDB::LeggiTesti(*anno, "PRAGMA database_list", {}, 1), QStringList{"main"});
    }
    // Once the reference is sound again the refresh goes through.
    NuovoRiferimento();
    mDatabase::AggiornaTabelleRiferimento(*anno);
    EXPECT_TRUE(anno->EsisteTabella("IndiciBilancio"));
}
TEST_F(Aggiornamento, SoloLAnnoInLineaDiUnaVersionePrecedenteVieneAggiornatoAllApertura) {
    // The opening of a named connection runs the version check by itself.
    NuovoRiferimento();
    anno->Close();
    anno.reset();
    // The reference archive may be open under its own name meanwhile, and stays so.
    ASSERT_TRUE(qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kProgramma, "Tabelle", "dbTabelle"));
    // The year in line of the current version or later gets only the table it lacks; the
    // macros stay as the year had them.
    struct Caso {
        const char* connessione;
        const char* versione;
        bool aggiornato;
        bool completato;
    };
    const QList<Caso> casi{{"dbEsercizio", "0.0.0", true, true},   {"dbEsercizio", "3.0.9", true, true},
                           {"dbEsercizio", "3.0.12", false, true}, {"dbEsercizio", "3.0.13", false, true},
                           {"dbesercizio", "0.0.0", false, false}, {"tmpEsercizio", "0.0.0", false, false}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(std::string(caso.connessione) + " " + caso.versione);
        {
            auto c = Apri(aree.ditta("0001") + "Esercizio2024.mdb");
            c->EseguiNativo("DROP TABLE IF EXISTS IndiciBilancio");
            c->EseguiNativo(
                "UPDATE Macro SET Titolo = 'Capitale sociale' WHERE Titolo = 'Capitale sociale e riserve'");
            c->EseguiNativo("UPDATE QDVersione SET Versione = ?", {QString(caso.versione)});
        }
        mDatabase::VersioneArchivi.clear();
        ASSERT_TRUE(qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kDittaInLinea, "Esercizio2024",
                                                    caso.connessione));
        EXPECT_EQ(mDatabase::VersioneArchivi, "1.0.0");
        auto c = qdGestioneTabelle::Connessione(caso.connessione);
        EXPECT_EQ(c->EsisteTabella("IndiciBilancio"), caso.completato);
        if (caso.completato) {
            EXPECT_EQ(Testo(*c, "SELECT Descrizione FROM IndiciBilancio WHERE Codice = 'L01'"),
                      "Indice di liquidità corrente");
        }
        EXPECT_EQ(Testo(*c, "SELECT count(*) FROM Macro WHERE Titolo = 'Capitale sociale e riserve'"),
                  QString(caso.aggiornato ? "1" : "0"));
        qdGestioneTabelle::ChiudiDatabase(caso.connessione);
    }
    EXPECT_TRUE(qdGestioneTabelle::EsisteConnessione("dbTabelle"));
    qdGestioneTabelle::ChiudiDatabase("dbTabelle");

    // Without a reference archive the year still opens, as it was.
    {
        auto c = Apri(aree.ditta("0001") + "Esercizio2024.mdb");
        c->EseguiNativo("DROP TABLE IF EXISTS IndiciBilancio");
    }
    QFile::remove(aree.programma() + "Tabelle.mdb");
    ASSERT_TRUE(
        qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kDittaInLinea, "Esercizio2024", "dbEsercizio"));
    EXPECT_FALSE(qdGestioneTabelle::Connessione("dbEsercizio")->EsisteTabella("IndiciBilancio"));
    EXPECT_TRUE(qdGestioneTabelle::Connessione("dbEsercizio")->EsisteTabella("PianoContiCEE"));
    qdGestioneTabelle::ChiudiDatabase("dbEsercizio");
}
