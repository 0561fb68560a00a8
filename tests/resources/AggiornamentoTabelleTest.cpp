// The generated "Tabelle.mdb" as the refresh of a year archive reads it.
#include "archive/TabellaPercorsi.h"
#include "archive/mDatabase.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace {

const char* const kChiave = "chiave-di-prova";

long long Conta(const db::ConnessionePtr& cn, const QString& sql) {
    db::Recordset rs;
    rs.Open(sql, cn);
    return rs.RecordCount();
}

}  // namespace

TEST(AggiornaTabelleRiferimento, UnArchivioDiEsercizioRiceveLeTabelleDistribuite) {
    CartellaProva cartella;
    os::ImpostaCartellaCondivisa(CORVANE_BUILD_SHARE);
    TabellaPercorsi::ImpostaCartellaProgramma(CORVANE_BUILD_SHARE);

    const QString percorso = cartella.file("Esercizio2025.mdb");
    vb::Errore err(0, QString());
    ASSERT_TRUE(db::Connessione::CreaArchivio(percorso, kChiave, &err)) << err.Description().toStdString();
    db::ConnessionePtr cn = db::Connessione::Apri(percorso, kChiave, &err);
    ASSERT_NE(cn, nullptr);

    ASSERT_NO_THROW(mDatabase::AggiornaTabelleRiferimento(*cn));
    EXPECT_GT(Conta(cn, "SELECT * FROM PianoContiCEE"), 200);
    EXPECT_GT(Conta(cn, "SELECT * FROM DescrizioniAnalisi WHERE Analisi = 'FIN'"), 20);
    EXPECT_GT(Conta(cn, "SELECT * FROM IndiciBilancio WHERE Livello > 0"), 30);
    EXPECT_EQ(Conta(cn, "SELECT * FROM Macro WHERE CodiceMacro = 'Bilancio'"), 1);
    // The stored query of the printed chart closes the totals of the balance sheet only.
    EXPECT_EQ(Conta(cn, "SELECT * FROM PianoContiCEEStampa WHERE Tipo = 'M2' AND CodiceCEE = 'AT.B.I'"), 1);
    EXPECT_EQ(Conta(cn,
                    "SELECT * FROM PianoContiCEEStampa WHERE Tipo = 'M2' AND (CodiceCEE = 'EC' OR "
                    "CodiceCEE = 'EC2' OR Classe = '4')"),
              0);

    // In print order every closing row comes after the rows of its total, sub-items with
    // lower-case letters included ("AT.C.II.01.Z" after "AT.C.II.01.b"). "PA.A.X" adds the
    // codes that merely begin with it, which sort after its closing row.
    {
        db::Recordset rs;
        rs.Open("SELECT CodiceCEE, Tipo FROM PianoContiCEEStampa", cn);
        QStringList ordine;
        QList<bool> chiusura;
        for (; !rs.Eof(); rs.MoveNext()) {
            ordine << rs.Value("CodiceCEE").testo();
            chiusura << (rs.Value("Tipo").testo() == u"M2");
        }
        ASSERT_GT(ordine.size(), 300);
        for (int i = 0; i < ordine.size(); ++i) {
            if (!chiusura[i] || ordine[i] == u"PA.A.X") continue;
            for (int j = i + 1; j < ordine.size(); ++j)
                EXPECT_FALSE(ordine[j].startsWith(ordine[i] + u'.'))
                    << ordine[j].toStdString() << " dopo la chiusura di " << ordine[i].toStdString();
        }
        EXPECT_LT(ordine.indexOf("AT.C.II.01.b"), ordine.lastIndexOf("AT.C.II.01"));
    }

    // A year's own text survives a second refresh; a macro the reference lacks goes.
    cn->Execute(
        "UPDATE Macro SET Titolo = 'Vecchio', ProspettoRtf = '{\\rtf1 tabella}' WHERE CodiceMacro = "
        "'Bilancio'");
    cn->Execute(
        "INSERT INTO Macro (Sequenza, CodiceMacro, Titolo) VALUES (999, 'Dismessa', 'Non più distribuita')");
    db::Recordset prima;
    prima.Open("SELECT ID FROM Macro WHERE CodiceMacro = 'Bilancio'", cn);
    const long long id = prima.Value("ID").CLng();
    prima.Close();
    ASSERT_NO_THROW(mDatabase::AggiornaTabelleRiferimento(*cn));
    db::Recordset dopo;
    dopo.Open("SELECT ID, Titolo, ProspettoRtf FROM Macro WHERE CodiceMacro = 'Bilancio'", cn);
    ASSERT_FALSE(dopo.Eof());
    EXPECT_EQ(dopo.Value("ID").CLng(), id);
    EXPECT_EQ(dopo.Value("Titolo").testo(), "Stato patrimoniale e conto economico");
    EXPECT_EQ(dopo.Value("ProspettoRtf").testo(), "{\\rtf1 tabella}");
    EXPECT_EQ(Conta(cn, "SELECT * FROM Macro WHERE CodiceMacro = 'Dismessa'"), 0);

    TabellaPercorsi::Svuota();
    os::ImpostaCartellaCondivisa(QString());
}

// Every workstation's new year, new company, import and load copies from the one shared reference
// archive: while another holds a write transaction on it (here its own connection, BEGIN
// IMMEDIATE), a year archive is still refreshed, not refused as locked by another user after the
// wait.
TEST(AggiornaTabelleRiferimento, IlRiferimentoSoloLettoNonAttendeLeAltrePostazioni) {
    CartellaProva cartella;
    os::ImpostaCartellaCondivisa(CORVANE_BUILD_SHARE);
    const QString programma = cartella.file("programma");
    ASSERT_TRUE(QDir().mkpath(programma));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_BUILD_SHARE "/Tabelle.mdb"), programma + "/Tabelle.mdb"));
    TabellaPercorsi::ImpostaCartellaProgramma(programma);

    vb::Errore err(0, QString());
    db::ConnessionePtr altra = db::Connessione::Apri(programma + "/Tabelle.mdb", os::PasswordArchivi(), &err);
    ASSERT_NE(altra, nullptr) << err.Description().toStdString();
    altra->BeginTrans();

    const QString percorso = cartella.file("Esercizio2025.mdb");
    ASSERT_TRUE(db::Connessione::CreaArchivio(percorso, kChiave, &err)) << err.Description().toStdString();
    db::ConnessionePtr cn = db::Connessione::Apri(percorso, kChiave, &err);
    ASSERT_NE(cn, nullptr);
    EXPECT_NO_THROW(mDatabase::AggiornaTabelleRiferimento(*cn));
    EXPECT_GT(Conta(cn, "SELECT * FROM PianoContiCEE"), 200);
    EXPECT_FALSE(cn->InTransazione());

    altra->RollbackTrans();
    TabellaPercorsi::Svuota();
    os::ImpostaCartellaCondivisa(QString());
}
