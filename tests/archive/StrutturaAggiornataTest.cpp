// Whether an archive holds all that its builder makes, the question the catalogue asks before
// it reads a company without making sure of its archives: asked of archives that lack one
// piece each, and with plans that hold one step more than the builders' own.
#include "archive/SchemaArchivi.h"
#include "archive/mStruttureMDB.h"
#include "fixtures/CartelleArchivi.h"
#include "platform/db/TipiJet.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QMap>
#include <functional>

using namespace mStruttureMDB;
using SchemaArchivi::Passo;
using SchemaArchivi::Piano;

namespace {

// How the archive of a case was made before its changes.
enum class Costruzione { Generale, Esercizio, ConRiferimenti, ConRelazione };

using Domanda = std::function<bool(db::Connessione&)>;

// The two flags are captured by value because the question is asked long after this function has
// returned. The plan is made anew at each call.
Domanda Esercizio(bool riferimenti, bool relazione) {
    return [=](db::Connessione& c) {
        return StrutturaAggiornata(c, SchemaArchivi::PianoEsercizio(riferimenti, relazione));
    };
}

// Fields other than name and type keep the defaults of Campo.
SchemaArchivi::Campo CampoProva(const QString& nome, int tipo) {
    SchemaArchivi::Campo campo;
    campo.nome = nome;
    campo.tipo = tipo;
    return campo;
}

// The general archive's plan with one table more: "Prova", one text field "Nota".
Domanda ConTabellaProva() {
    return [](db::Connessione& c) {
        // The step below holds this table by address, so the table must outlive the expression
        // that builds the plan; being static it also serves later calls.
        static const SchemaArchivi::Tabella prova{"Prova", {CampoProva("Nota", db::dbText)}, {}};
        // The extra step goes onto a copy, which leaves the builders' own plan as it is. The
        // answer is then false on a fresh general archive and true once "Prova" has been created
        // by hand.
        return StrutturaAggiornata(c, Piano(SchemaArchivi::PianoDatiGenerali())
                                          << Passo{Passo::Tipo::Tabella, &prova, {}});
    };
}

// The general archive's plan whose table has one field more.
Domanda ConCampoInPiu() {
    return [](db::Connessione& c) {
        // Starts from the real definition and adds "Chiuso", so the field is the one difference
        // from the table the builder makes.
        static const SchemaArchivi::Tabella esercizi = [] {
            SchemaArchivi::Tabella t = SchemaArchivi::ElencoEsercizi();
            t.campi << CampoProva("Chiuso", db::dbBoolean);
            return t;
        }();
        // The plan is this single step, so a false answer can come from nothing but the missing
        // field.
        return StrutturaAggiornata(c, Piano{{Passo::Tipo::Tabella, &esercizi, {}}});
    };
}

TEST(StrutturaAggiornata, QuelloCheIlCostruttoreFarebbeManca) {
    fixtures::CartelleArchivi aree;
    // One company per way of building, made once; each case works on a copy of its archive.
    const auto costruita = [&](Costruzione modo) {
        // The number of the enum value makes the company code, M0 to M3, which keeps the four
        // builds in separate folders.
        const QString codice = QString("M%1").arg(int(modo));
        EXPECT_TRUE(CreaArchivioDatiGenerali(codice, "DatiGenerali", false, false));
        if (modo != Costruzione::Generale) {
            // The year builder takes no company code: it works in the folder that the general
            // build just before has put in line, so the two calls cannot change places. The flags
            // follow the mode: Esercizio passes neither relation nor references, ConRiferimenti
            // the references, ConRelazione both.
            EXPECT_TRUE(CreaArchivioEsercizio("2024", "Esercizio", modo == Costruzione::ConRelazione, false,
                                              modo != Costruzione::Esercizio));
        }
        return aree.ditta(codice) +
               (modo == Costruzione::Generale ? "DatiGenerali.mdb" : "Esercizio2024.mdb");
    };
    // The builders run here, once per mode; the cases below just copy the resulting files.
    const QMap<Costruzione, QString> archivi{
        {Costruzione::Generale, costruita(Costruzione::Generale)},
        {Costruzione::Esercizio, costruita(Costruzione::Esercizio)},
        {Costruzione::ConRiferimenti, costruita(Costruzione::ConRiferimenti)},
        {Costruzione::ConRelazione, costruita(Costruzione::ConRelazione)},
    };
    // A message from a builder means that a base archive is in doubt, and the answers below would
    // prove nothing, so the test stops here.
    ASSERT_TRUE(aree.messaggi.isEmpty()) << aree.messaggi.join('\n').toStdString();

    // Held as Domanda, the two questions the catalogue asks fit the same column as those made from
    // an explicit plan.
    const Domanda generale = StrutturaDatiGeneraliAggiornata;
    const Domanda esercizio = StrutturaEsercizioAggiornata;
    // A case changes one thing and states the answer expected. SQL that removes a field builds a
    // poorer table, drops the real one and takes over its name. Renaming Leasing to LEASING passes
    // through Provvisoria because SQLite treats names differing only in case as the same. A view
    // with the right name but another text counts as missing. Surplus does no harm: an archive
    // with the relation still satisfies the plain year question.
    const struct {
        const char* caso;
        Costruzione modo;
        QStringList modifiche;  // run on the archive as its builder left it
        // The same archive can answer differently to two questions: a year built without
        // references is up to date for esercizio but not for Esercizio(true, false).
        Domanda domanda;
        bool aggiornato;
    } casi[] = {
        {"archivio della ditta come il costruttore lo fa", Costruzione::Generale, {}, generale, true},
        {"senza la tabella degli esercizi",
         Costruzione::Generale,
         {"DROP TABLE ElencoEsercizi"},
         generale,
         false},
        {"senza un campo",
         Costruzione::Generale,
         {"CREATE TABLE Vecchia (ID INTEGER PRIMARY KEY AUTOINCREMENT, Codice TEXT, InizioEsercizio TEXT, "
          "FineEsercizio TEXT)",
          "DROP TABLE ElencoEsercizi", "ALTER TABLE Vecchia RENAME TO ElencoEsercizi"},
         generale,
         false},
        {"senza la tabella della versione",
         Costruzione::Generale,
         {"DROP TABLE QDVersione"},
         generale,
         false},
        {"senza la riga della versione", Costruzione::Generale, {"DELETE FROM QDVersione"}, generale, false},

        {"esercizio come il costruttore lo fa", Costruzione::Esercizio, {}, esercizio, true},
        {"senza una tabella", Costruzione::Esercizio, {"DROP TABLE Leasing"}, esercizio, false},
        {"senza un campo dell'esercizio",
         Costruzione::Esercizio,
         {"CREATE TABLE Vecchia AS SELECT Tipo, CodiceFiscale, Cognome, Nome, Sesso, DataNascita, "
          "ComuneNascita, ProvinciaNascita, Email FROM DatiDittaPersone",
          "DROP TABLE DatiDittaPersone", "ALTER TABLE Vecchia RENAME TO DatiDittaPersone"},
         esercizio,
         false},
        {"senza un indice", Costruzione::Esercizio, {"DROP INDEX Soci_idxNumeroOrdine"}, esercizio, false},
        {"senza la query di stampa",
         Costruzione::Esercizio,
         {"DROP VIEW PianoContiCEEStampa"},
         esercizio,
         false},
        {"con una query di stampa d'altro testo",
         Costruzione::Esercizio,
         {"DROP VIEW PianoContiCEEStampa", "CREATE VIEW PianoContiCEEStampa AS SELECT 1 AS Classe"},
         esercizio,
         false},
        {"nomi di tabella e d'indice in altre maiuscole",
         Costruzione::Esercizio,
         {"ALTER TABLE Leasing RENAME TO Provvisoria", "ALTER TABLE Provvisoria RENAME TO LEASING",
          "DROP INDEX Soci_idxNumeroOrdine",
          "CREATE UNIQUE INDEX SOCI_IDXNUMEROORDINE ON Soci (NumeroOrdine)"},
         esercizio,
         true},

        {"riferimenti copiati", Costruzione::ConRiferimenti, {}, Esercizio(true, false), true},
        {"senza i riferimenti", Costruzione::Esercizio, {}, Esercizio(true, false), false},
        {"senza una tabella di riferimento",
         Costruzione::ConRiferimenti,
         {"DROP TABLE IndiciBilancio"},
         Esercizio(true, false),
         false},
        {"senza l'indice di Macro",
         Costruzione::ConRiferimenti,
         {"DROP INDEX Macro_idxID"},
         Esercizio(true, false),
         false},
        {"senza la relazione", Costruzione::ConRiferimenti, {}, Esercizio(true, true), false},
        {"con la relazione", Costruzione::ConRelazione, {}, Esercizio(true, true), true},
        {"con la relazione, chiesto dal catalogo", Costruzione::ConRelazione, {}, esercizio, true},

        {"una tabella in più nei dati", Costruzione::Generale, {}, ConTabellaProva(), false},
        {"la tabella in più c'è",
         Costruzione::Generale,
         {"CREATE TABLE Prova (Nota TEXT)"},
         ConTabellaProva(),
         true},
        {"un campo in più nei dati", Costruzione::Generale, {}, ConCampoInPiu(), false},
    };
    int n = 0;
    for (const auto& caso : casi) {
        // The counter gives each case its own file, caso1.mdb, caso2.mdb and so on. QFile::copy
        // refuses to overwrite, so a repeated name would stop the test.
        const QString copia = aree.cartella.file(QString("caso%1.mdb").arg(++n));
        ASSERT_TRUE(QFile::copy(archivi[caso.modo], copia)) << caso.caso;
        auto c = fixtures::Apri(copia);
        // The order of the statements matters: the old table must be dropped before the new one
        // can take its name.
        for (const QString& sql : caso.modifiche) c->EseguiNativo(sql);
        // The question is put to the connection that made the changes, so it sees them without the
        // file being opened again.
        EXPECT_EQ(caso.domanda(*c), caso.aggiornato) << caso.caso;
        c->Close();
    }
}

}  // namespace
