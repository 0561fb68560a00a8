// The rebuild of the company catalogue from the company folders.
#include "DatiProva.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "archive/qdVersioni.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/MsgBox.h"
#include "shell/CatalogoAziende.h"
#include "support/CartellaProva.h"
#include "support/ShellSqlcipher.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace {

db::ConnessionePtr apri(const QString& percorso) {
    return db::Connessione::Apri(percorso, os::PasswordArchivi());
}

// A company folder with its years; the name goes into the latest year listed last.
void creaDitta(const QString& codice, const QStringList& anni, const QString& nome) {
    ASSERT_TRUE(mStruttureMDB::CreaArchivioDatiGenerali(codice, "DatiGenerali", false, false));
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + codice + "/";
    db::ConnessionePtr g = apri(cartella + "DatiGenerali.mdb");
    ASSERT_TRUE(g);
    for (const QString& a : anni) {
        const int y = a.left(4).toInt();
        g->Execute("INSERT INTO ElencoEsercizi (Codice, InizioEsercizio, FineEsercizio) VALUES (?, ?, ?)",
                   {vb::Variante(a), vb::Variante(QDateTime(QDate(y, 1, 1), QTime())),
                    vb::Variante(QDateTime(QDate(y, 12, 31), QTime()))});
        ASSERT_TRUE(mStruttureMDB::CreaArchivioEsercizio(a, "Esercizio", false, false, false));
        db::ConnessionePtr e = apri(cartella + "Esercizio" + a + ".mdb");
        ASSERT_TRUE(e);
        e->Execute("INSERT INTO DatiDitta (RagioneSociale) VALUES (?)", {vb::Variante(nome + " " + a)});
    }
}

// A data folder of its own with the shipped share; the messages shown are kept.
class Catalogo : public ::testing::Test {
  protected:
    void SetUp() override {
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        precedente = vb::ImpostaIntercettaMsgBox([this](const QString& t, int, const QString&) {
            messaggi << t;
            return int(vb::vbOK);
        });
        TabellaPercorsi::Svuota();
        TabellaPercorsi::ImpostaCartellaProgramma(os::CartellaProgramma());
        TabellaPercorsi::ImpostaCartellaDati(prova.file("ARCHIVI.QD/Corvane/"));
        ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    }
    void TearDown() override {
        vb::ImpostaIntercettaMsgBox(precedente);
        TabellaPercorsi::Svuota();
        os::ImpostaCartellaCondivisa(QString());
    }

    CartellaProva prova;
    QStringList messaggi;
    vb::IntercettaMsgBox precedente;
    QString ditte;
};

TEST_F(Catalogo, UnaRigaPerCartellaDallUltimoEsercizio) {
    creaDitta("123", {"2010"}, "Numeri");
    creaDitta("ALFA", {"2010", "2011", "2011A"}, "Alfa");
    creaDitta("VUOTA", {}, "Vuota");
    // A long name with points: the key is the name filtered, then cut to 50.
    creaDitta("LUNGA", {"2010"}, "A.B.C.D.E." + QString(45, 'X'));
    // Copies of a company that are no company: a replaced company's data (".BAK" in any case) and
    // a hidden folder, each a real copy of ALFA's archives, left as they are.
    QMap<QString, QStringList> copie;
    for (const char* altra : {"DEMO.BAK", "0001.bak", ".nascosta"}) {
        ASSERT_TRUE(provashell::CopiaCartella(ditte + "ALFA/", ditte + altra + "/"));
        copie[altra] = QDir(ditte + altra).entryList(QDir::Files, QDir::Name);
        ASSERT_TRUE(copie[altra].contains("DatiGenerali.mdb")) << altra;
    }
    prova.scrivi("ARCHIVI.QD/Corvane/DIT/ROTTA/DatiGenerali.mdb", QByteArray(4096, 'x'));
    creaDitta("GUASTA", {"2012"}, "Guasta");
    prova.scrivi("ARCHIVI.QD/Corvane/DIT/GUASTA/Esercizio2012.mdb", QByteArray(4096, 'y'));
    // The folder of the company in line stays where it was.
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDittaInLinea, ditte + "ALFA/");

    MainModulo::RicostruisciCatalogo(false);

    db::ConnessionePtr studio = apri(TabellaPercorsi::Voce(TabellaPercorsi::kDati) + "DatiStudio.mdb");
    ASSERT_TRUE(studio);
    db::Recordset rs;
    rs.Open("SELECT Codice, Descrizione, Chiave FROM ElencoAziende ORDER BY Codice", studio);
    QStringList righe;
    for (; !rs.Eof(); rs.MoveNext())
        righe << rs.Value("Codice").testo() + "|" + rs.Value("Descrizione").testo() + "|" +
                     rs.Value("Chiave").testo();
    EXPECT_EQ(righe, (QStringList{"123|Numeri 2010|NUMERI2010", "ALFA|Alfa 2011A|ALFA2011A",
                                  "LUNGA|A.B.C.D.E." + QString(45, 'X') + " 2010|ABCDE" + QString(45, 'X')}));
    EXPECT_EQ(TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea), ditte + "ALFA/");
    for (auto it = copie.cbegin(); it != copie.cend(); ++it)
        EXPECT_EQ(QDir(ditte + it.key()).entryList(QDir::Files, QDir::Name), it.value())
            << it.key().toStdString();
    EXPECT_FALSE(qdGestioneTabelle::EsisteConnessione("dbDatiStudio"));
    // A company whose general data or latest year cannot be opened is reported by its code (and
    // year) and skipped; the others are still listed.
    EXPECT_EQ(messaggi.filter("ROTTA").size() + messaggi.filter("GUASTA").size(), messaggi.size())
        << messaggi.join('\n').toStdString();
    EXPECT_EQ(messaggi.filter("l'azienda non verrà aggiunta al catalogo").size(), 2)
        << messaggi.join('\n').toStdString();
    EXPECT_EQ(messaggi
                  .filter("Errore nell'apertura dell'azienda con codice 'GUASTA', esercizio '2012'; "
                          "l'azienda non verrà aggiunta al catalogo!")
                  .size(),
              1)
        << messaggi.join('\n').toStdString();
}

// What the reading ahead on other threads cannot take as it is goes the Part's whole way: a
// company folder without a general archive gets an empty one (and no row); a year archive as an
// older version wrote it (a field less, or an older version row) is brought up to date and its
// company listed; the others are listed from their reading alone and left byte for byte.
TEST_F(Catalogo, CioCheMancaVieneCompletatoComePrima) {
    for (int i = 0; i < 12; ++i) creaDitta(QString("D%1").arg(i, 2, 10, QChar('0')), {"2014"}, "Ditta");
    creaDitta("ANTICA", {"2013"}, "Antica");
    creaDitta("VECCHIA", {"2015"}, "Vecchia");
    QDir().mkpath(ditte + "SENZA");
    const QString antica = ditte + "ANTICA/Esercizio2013.mdb";
    apri(antica)->EseguiNativo("UPDATE QDVersione SET Versione = '1.0.0'");
    const QString vecchia = ditte + "VECCHIA/Esercizio2015.mdb";
    {
        db::ConnessionePtr e = apri(vecchia);
        ASSERT_TRUE(e);
        QStringList senzaTelefono =
            mStruttureMDB::LeggiTesti(*e, "PRAGMA table_info(DatiDittaPersone)", {}, 1);
        senzaTelefono.removeAll("Telefono");
        e->EseguiNativo("CREATE TABLE Vecchia AS SELECT " + senzaTelefono.join(", ") +
                        " FROM DatiDittaPersone");
        e->EseguiNativo("DROP TABLE DatiDittaPersone");
        e->EseguiNativo("ALTER TABLE Vecchia RENAME TO DatiDittaPersone");
    }
    const auto campi = [](const QString& archivio) {
        QStringList nomi;
        for (const QString& riga :
             RigheSqlcipher(archivio, os::PasswordArchivi(), "PRAGMA table_info(DatiDittaPersone)"))
            nomi << riga.section(u'|', 1, 1);
        return nomi;
    };
    ASSERT_TRUE(campi(vecchia).contains("Email")) << campi(vecchia).join(' ').toStdString();
    ASSERT_FALSE(campi(vecchia).contains("Telefono"));
    QFile intatta(ditte + "D07/Esercizio2014.mdb");
    ASSERT_TRUE(intatta.open(QIODevice::ReadOnly));
    const QByteArray prima = intatta.readAll();
    intatta.close();

    MainModulo::RicostruisciCatalogo(false);

    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    db::ConnessionePtr studio = apri(TabellaPercorsi::Voce(TabellaPercorsi::kDati) + "DatiStudio.mdb");
    ASSERT_TRUE(studio);
    db::Recordset rs;
    rs.Open("SELECT Codice, Descrizione FROM ElencoAziende ORDER BY Codice", studio);
    QStringList righe;
    for (; !rs.Eof(); rs.MoveNext())
        righe << rs.Value("Codice").testo() + "|" + rs.Value("Descrizione").testo();
    QStringList attese{"ANTICA|Antica 2013"};
    for (int i = 0; i < 12; ++i) attese << QString("D%1|Ditta 2014").arg(i, 2, 10, QChar('0'));
    attese << "VECCHIA|Vecchia 2015";
    EXPECT_EQ(righe, attese);
    EXPECT_TRUE(QFileInfo::exists(ditte + "SENZA/DatiGenerali.mdb"));
    EXPECT_TRUE(campi(vecchia).contains("Telefono")) << campi(vecchia).join(' ').toStdString();
    EXPECT_EQ(RigheSqlcipher(antica, os::PasswordArchivi(), "SELECT Versione FROM QDVersione"),
              QStringList{qdVersioni::VersioneProgramma()});
    ASSERT_TRUE(intatta.open(QIODevice::ReadOnly));
    EXPECT_TRUE(intatta.readAll() == prima);
}

}  // namespace
