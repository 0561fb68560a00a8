// The rebuild of the company catalogue from the company folders.
#include "archive/TabellaPercorsi.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/MsgBox.h"
#include "shell/CatalogoAziende.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>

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

TEST(Catalogo, UnaRigaPerCartellaDallUltimoEsercizio) {
    CartellaProva prova;
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    QStringList messaggi;
    auto precedente = vb::ImpostaIntercettaMsgBox([&](const QString& t, int, const QString&) {
        messaggi << t;
        return int(vb::vbOK);
    });
    TabellaPercorsi::Svuota();
    TabellaPercorsi::ImpostaCartellaProgramma(os::CartellaProgramma());
    TabellaPercorsi::ImpostaCartellaDati(prova.file("ARCHIVI.QD/Corvane/"));
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    creaDitta("123", {"2010"}, "Numeri");
    creaDitta("ALFA", {"2010", "2011", "2011A"}, "Alfa");
    creaDitta("VUOTA", {}, "Vuota");
    // A long name with points: the key is the name filtered, then cut to 50.
    creaDitta("LUNGA", {"2010"}, "A.B.C.D.E." + QString(45, 'X'));
    for (const char* altra : {"DEMO.BAK", "demo.bak", ".nascosta"}) QDir().mkpath(ditte + altra);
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

    vb::ImpostaIntercettaMsgBox(precedente);
    TabellaPercorsi::Svuota();
    os::ImpostaCartellaCondivisa(QString());
}

}  // namespace
