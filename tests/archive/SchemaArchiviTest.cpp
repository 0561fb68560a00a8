// The archives the builders make, read back from their files: tables and
// columns as the schema describes them, a second build that changes nothing, an
// older archive brought up to date, and the rules the schema puts on the rows.
#include "archive/SchemaArchivi.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdVersioni.h"
#include "fixtures/CartelleArchivi.h"
#include "platform/db/TipiJet.h"

#include <gtest/gtest.h>

using namespace mStruttureMDB;
using fixtures::Apri;
using fixtures::Colonne;
using fixtures::Numero;
using fixtures::Testo;

namespace {

// Checks that the table of the archive has the schema's fields, in order, with
// their declared types and required flags.
void VerificaTabella(db::Connessione& c, const SchemaArchivi::Tabella& t) {
    SCOPED_TRACE(t.nome.toStdString());
    ASSERT_TRUE(c.EsisteTabella(t.nome));
    QStringList nomi, tipi, richiesti;
    for (const auto& campo : t.campi) {
        nomi << campo.nome;
        tipi << (campo.autoincremento ? QStringLiteral("INTEGER")
                                      : db::TipoDichiarato(campo.tipo, campo.dimensione));
        // A counter is never null without being declared so.
        richiesti << (campo.richiesto && !campo.autoincremento ? "1" : "0");
    }
    EXPECT_EQ(Colonne(c, t.nome, 1), nomi);
    EXPECT_EQ(Colonne(c, t.nome, 2), tipi);
    EXPECT_EQ(Colonne(c, t.nome, 3), richiesti);
}

class Schema : public ::testing::Test {
  protected:
    QString Esercizio(const QString& anno) const { return aree.ditta("0001") + "Esercizio" + anno + ".mdb"; }
    void CreaDittaEdEsercizio(bool copia = true) {
        ASSERT_TRUE(CreaArchivioDatiGenerali("0001", "DatiGenerali", false, false));
        ASSERT_TRUE(CreaArchivioEsercizio("2024", "Esercizio", true, false, copia));
    }
    fixtures::CartelleArchivi aree;
};

}  // namespace

TEST_F(Schema, OgniArchivioHaLeTabelleDelloSchemaEIlNumeroDiVersione) {
    CreaArchivioDatiStudio();
    ASSERT_TRUE(CreaArchivioCatalogo("Catalogo"));
    ASSERT_TRUE(CreaArchivioSupporto("Supporto"));
    CreaDittaEdEsercizio();
    EXPECT_EQ(TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea), aree.ditta("0001"));

    const QList<std::pair<QString, QList<const SchemaArchivi::Tabella*>>> archivi{
        {aree.dati() + "DatiStudio.mdb", {&SchemaArchivi::ElencoAziende()}},
        {aree.dati() + "DOC/Catalogo.mdb", {&SchemaArchivi::CatalogoDocumenti()}},
        {aree.supporto() + "Supporto.mdb", {&SchemaArchivi::ServizioAssistenza()}},
        {aree.ditta("0001") + "DatiGenerali.mdb", {&SchemaArchivi::ElencoEsercizi()}},
        {Esercizio("2024"), SchemaArchivi::TabelleEsercizio()},
    };
    for (const auto& [percorso, tabelle] : archivi) {
        SCOPED_TRACE(percorso.toStdString());
        auto c = Apri(percorso);
        for (const auto* t : tabelle) VerificaTabella(*c, *t);
        VerificaTabella(*c, SchemaArchivi::QDVersione());
        EXPECT_EQ(Testo(*c, "SELECT group_concat(Versione) FROM QDVersione"),
                  qdVersioni::VersioneProgramma());
    }
    auto c = Apri(Esercizio("2024"));
    EXPECT_EQ(Colonne(*c, "DatiDittaCee").size(), 41);
    // The copied reference tables keep the reference's columns and counter; every
    // reference table comes, the ratio rows too.
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM PianoContiCEE"), 9);
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM DescrizioniAnalisi"), 2);
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM Macro"), 3);
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM IndiciBilancio"), 2);
    EXPECT_EQ(Colonne(*c, "Macro", 2).value(0), "INTEGER");
    EXPECT_EQ(Testo(*c, "SELECT sql FROM sqlite_master WHERE name = 'Macro'").contains("AUTOINCREMENT"),
              true);
    EXPECT_EQ(c->Viste(), QStringList{"PianoContiCEEStampa"});
}

TEST_F(Schema, UnaSecondaCostruzioneNonCambiaNulla) {
    CreaDittaEdEsercizio();
    QStringList prima;
    {
        auto c = Apri(Esercizio("2024"));
        prima = fixtures::Catalogo(*c);
    }
    ASSERT_TRUE(CreaArchivioEsercizio("2024", "Esercizio", true, false, false));
    auto c = Apri(Esercizio("2024"));
    EXPECT_EQ(fixtures::Catalogo(*c), prima);
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM sqlite_master WHERE type = 'view'"), 1);
    EXPECT_EQ(Colonne(*c, "MacroDettagli").size(), SchemaArchivi::MacroDettagli().campi.size());
    EXPECT_TRUE(aree.messaggi.isEmpty()) << aree.messaggi.join("\n").toStdString();
}

TEST_F(Schema, UnArchivioVecchioRiceveCioCheGliMancaSenzaPerdereNulla) {
    // A year archive of an older version: DatiDittaCee with a few fields (Rea
    // shorter than today), MacroDettagli without its relation, an index of Soci
    // with other fields.
    QDir().mkpath(aree.ditta("0001"));
    ASSERT_TRUE(db::Connessione::CreaArchivio(Esercizio("2023"), os::PasswordArchivi()));
    {
        auto c = Apri(Esercizio("2023"));
        c->EseguiNativo("CREATE TABLE QDVersione (Versione TEXT(20))");
        c->EseguiNativo("INSERT INTO QDVersione VALUES ('2.9.0')");
        c->EseguiNativo("CREATE TABLE DatiDittaCee (ID INTEGER PRIMARY KEY AUTOINCREMENT, " +
                        db::DefinizioneCampo("CapitaleSociale", db::dbCurrency, 0, false) + ", " +
                        db::DefinizioneCampo("Rea", db::dbText, 20, false) + ")");
        c->EseguiNativo(
            "INSERT INTO DatiDittaCee (CapitaleSociale, Rea) VALUES "
            "(5000, 'MILANO')");
        c->EseguiNativo(
            "CREATE TABLE Macro (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
            "CodiceMacro TEXT(50))");
        c->EseguiNativo("INSERT INTO Macro (ID, CodiceMacro) VALUES (7, 'CAPITALE')");
        c->EseguiNativo(
            "CREATE TABLE MacroDettagli (ID INTEGER PRIMARY KEY "
            "AUTOINCREMENT, IDMacro LONG, "
            "Descrizione TEXT(80))");
        c->EseguiNativo(
            "INSERT INTO MacroDettagli (ID, IDMacro, Descrizione) "
            "VALUES (40, 7, 'Riga')");
        c->EseguiNativo("DELETE FROM MacroDettagli WHERE ID > 40");
        c->EseguiNativo(
            "CREATE TABLE Soci (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
            "NumeroOrdine LONG, Chiave TEXT(40))");
        c->EseguiNativo(
            "CREATE UNIQUE INDEX Soci_idxNumeroOrdine ON Soci "
            "(NumeroOrdine, Chiave)");
    }
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDittaInLinea, aree.ditta("0001"));
    ASSERT_TRUE(CreaArchivioEsercizio("2023", "Esercizio", true, false, false));
    EXPECT_TRUE(aree.messaggi.isEmpty()) << aree.messaggi.join("\n").toStdString();

    auto c = Apri(Esercizio("2023"));
    EXPECT_EQ(Testo(*c, "SELECT Versione FROM QDVersione"), "2.9.0");
    // Every missing field is there, in the schema's order after the old ones; the
    // old field keeps its size; the existing row takes the new fields' defaults.
    const QStringList colonne = Colonne(*c, "DatiDittaCee");
    EXPECT_EQ(colonne.size(), 41);
    EXPECT_TRUE(colonne.contains("NiPersonalizzata"));
    EXPECT_EQ(Colonne(*c, "DatiDittaCee", 2).value(colonne.indexOf("Rea")), "TEXT(20)");
    EXPECT_EQ(Testo(*c,
                    "SELECT Rea || '|' || NiPersonalizzata || '|' || ReaNumero || '|' || "
                    "coalesce(Amministratore, 'null') FROM DatiDittaCee"),
              "MILANO|0|0|null");
    // The relation arrives with a rebuild that keeps the rows and the counter.
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM MacroDettagli WHERE ID = 40 AND IDMacro = 7"), 1);
    EXPECT_EQ(Colonne(*c, "MacroDettagli").size(), SchemaArchivi::MacroDettagli().campi.size());
    EXPECT_EQ(fixtures::Testo(*c, "PRAGMA foreign_key_list(MacroDettagli)", {}), "0");
    c->EseguiNativo("INSERT INTO MacroDettagli (IDMacro) VALUES (7)");
    EXPECT_EQ(Numero(*c, "SELECT max(ID) FROM MacroDettagli"), 41);
    // An index whose name exists is left with its own fields.
    EXPECT_EQ(Testo(*c, "SELECT sql FROM sqlite_master WHERE name = 'Soci_idxNumeroOrdine'"),
              "CREATE UNIQUE INDEX Soci_idxNumeroOrdine ON Soci (NumeroOrdine, "
              "Chiave)");
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM sqlite_master WHERE name = 'Soci_idxID'"), 1);
}

TEST_F(Schema, LeRegoleDelloSchemaValgonoSulleRighe) {
    CreaArchivioDatiStudio();
    CreaDittaEdEsercizio();
    auto c = Apri(Esercizio("2024"));
    const auto rifiutata = [&](const QString& sql) {
        try {
            c->EseguiNativo(sql);
        } catch (const vb::Errore&) {
            return true;
        }
        return false;
    };
    // Defaults: false and 0 where the writer leaves a field out, texts and dates
    // empty.
    c->EseguiNativo("INSERT INTO Soci (NumeroOrdine) VALUES (1)");
    EXPECT_EQ(Testo(*c,
                    "SELECT Quota || '|' || coalesce(Cognome, 'null') || '|' "
                    "|| coalesce(DataInizio, 'null') "
                    "FROM Soci"),
              "0|null|null");
    c->EseguiNativo("INSERT INTO DatiDittaSedi (Indirizzo) VALUES ('')");
    EXPECT_EQ(Testo(*c,
                    "SELECT RecapitoPostale || '|' || TipoSede || '|' || "
                    "Indirizzo FROM DatiDittaSedi"),
              "0|0|");
    // Two shareholders with one order number, a text longer than its field, a
    // schedule row without its macro.
    EXPECT_TRUE(rifiutata("INSERT INTO Soci (NumeroOrdine) VALUES (1)"));
    EXPECT_TRUE(rifiutata("INSERT INTO DatiDittaSedi (Provincia) VALUES ('ROM')"));
    EXPECT_TRUE(rifiutata("INSERT INTO MacroDettagli (IDMacro) VALUES (999)"));
    EXPECT_TRUE(rifiutata("INSERT INTO MacroDettagli (Descrizione) VALUES ('senza macro')"));
    // Deleting a macro deletes its rows; changing its ID changes theirs.
    const QString macro = Testo(*c, "SELECT ID FROM Macro WHERE CodiceMacro = 'CREDITI'");
    c->EseguiNativo("INSERT INTO MacroDettagli (IDMacro, Descrizione) VALUES (?, 'a')", {macro.toLongLong()});
    c->EseguiNativo("INSERT INTO MacroDettagli (IDMacro, Descrizione) VALUES (?, 'b')", {macro.toLongLong()});
    c->EseguiNativo("UPDATE Macro SET ID = 500 WHERE ID = ?", {macro.toLongLong()});
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM MacroDettagli WHERE IDMacro = 500"), 2);
    c->EseguiNativo("DELETE FROM Macro WHERE ID = 500");
    EXPECT_EQ(Numero(*c, "SELECT count(*) FROM MacroDettagli"), 0);

    // The company catalogue takes no row with a field missing.
    auto studio = Apri(aree.dati() + "DatiStudio.mdb");
    EXPECT_THROW(studio->EseguiNativo("INSERT INTO ElencoAziende (Codice, "
                                      "Descrizione) VALUES ('1', 'Uno')"),
                 vb::Errore);
    studio->EseguiNativo(
        "INSERT INTO ElencoAziende (Codice, Descrizione, "
        "Chiave) VALUES ('1', 'Uno', '')");
}

TEST_F(Schema, LaQueryDelPianoStampatoChiudeITotaliTranneECEC2ELaClasse4) {
    CreaDittaEdEsercizio();
    auto c = Apri(Esercizio("2024"));
    const QStringList righe = mStruttureMDB::LeggiTesti(*c,
                                                        "SELECT Classe || ' ' || CodiceOrder || ' "
                                                        "' || Tipo FROM PianoContiCEEStampa");
    const QStringList attese{"1 AT M",   "1 AT.A M",   "1 AT.A.01 ",  "1 AT.A.Z M2", "1 AT.Z M2", "3 EC M",
                             "3 EC.A M", "3 EC.A.01 ", "3 EC.A.Z M2", "3 EC2 M",     "4 OR M",    "4 OR.01 "};
    EXPECT_EQ(righe, attese);
}

TEST_F(Schema, SenzaCopiaNeDemoIRiferimentiNonSonoCopiatiNeServeLArchivio) {
    QFile::remove(aree.programma() + "Tabelle.mdb");
    CreaDittaEdEsercizio(false);
    auto c = Apri(Esercizio("2024"));
    EXPECT_FALSE(c->EsisteTabella("PianoContiCEE"));
    EXPECT_FALSE(c->EsisteTabella("Macro"));
    // The relation waits for the macros: the builder reports it and goes on.
    ASSERT_EQ(aree.messaggi.size(), 1);
    EXPECT_TRUE(
        aree.messaggi.first().startsWith("Errore: Errore nella creazione della relazione:\n\nEsercizio2024\n"
                                         "MacroDettagli.IDMacro -> Macro.ID\n\n("));
}
