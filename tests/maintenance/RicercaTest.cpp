// The function search without its window: the word splitter, the cut of the search text,
// the weights written into a real archive and read back with the sqlcipher tool, the
// highlighting, and the page built from the result query of a fixture archive.
#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "maintenance/ricerca/PaginaRicerca.h"
#include "maintenance/ricerca/qdIndicizzazioneTesti.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>

// Makes a failed comparison show the text between quotes, so trailing blanks and empty strings can
// be told apart.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using qdIndicizzazioneTesti::ArrayParole;
using qdIndicizzazioneTesti::EstraiParole;

namespace {

// EstraiParole may shorten the string it is given, so it works on a copy here; the test of the
// leading digit passes its own string to see that change.
std::optional<ArrayParole> parole(const QString& testo) {
    QString copia = testo;
    return EstraiParole(copia);
}

// Keeps apart two results that both hold no words: "nulla" when there is no list at all, an empty
// string when the list is empty. "12" gives the first, "di la" the second.
QString descrivi(const std::optional<ArrayParole>& p) {
    if (!p) return QStringLiteral("nulla");
    QStringList r;
    for (const auto& w : *p) r << w.parola + u'/' + w.radice;
    return r.join(u' ');
}

// Each expected item is word/root. In these cases the root loses the last letter, then an h left
// at the end: "banche" becomes "banch", then "banc". Length alone does not decide what is dropped,
// since "solo" goes and "iva" stays. Capital accented letters are not kept: "PERCHÉ" gives
// "perch", "perché" stays whole.
TEST(Ricerca, DivisioneInParole) {
    const struct {
        const char* testo;
        const char* atteso;
    } casi[] = {
        {"Il bilancio della società", "bilancio/bilanci società/societ"},
        {"banche", "banche/banc"},
        {"Nota", "nota/not"},
        {"iva", "iva/iv"},
        {"1bilancio", "ilancio/ilanci"},
        {"l'azienda", "azienda/aziend"},
        {"PERCHÉ", "perch/perc"},
        {"perché", "perché/perc"},
        {"1", "nulla"},
        {"12", "nulla"},
        {"", "nulla"},
        {"di la", ""},
        {"città", "città/citt"},
        {"Già più non solo", ""},
        {"conto  economico,riclassificato", "conto/cont economico/economic riclassificato/riclassificat"},
        {"Bilancio-> Gestione Importi", "bilancio/bilanci gestione/gestion importi/import"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(descrivi(parole(QString::fromUtf8(c.testo))), QString::fromUtf8(c.atteso)) << c.testo;
}

// A leading digit takes the next character with it: "7 bilanci" becomes "bilanci", and in the
// table above "1bilancio" becomes "ilancio". The caller's string is changed as well.
TEST(Ricerca, LaCifraInizialeAccorciaIlTestoDatoEIlFiltroTieneLaLunghezza) {
    QString testo = QStringLiteral("7 bilanci");
    EXPECT_EQ(descrivi(EstraiParole(testo)), "bilanci/bilanc");
    EXPECT_EQ(testo, "bilanci");
    // Each character refused becomes one blank, so ten characters go in and ten come out. The
    // capital È is refused while the small à is kept.
    EXPECT_EQ(qdIndicizzazioneTesti::SoloLettere(QString::fromUtf8("È l'1° già")),
              QString::fromUtf8("  l    già"));
}

TEST(Ricerca, TaglioDelTestoACinquantaCaratteri) {
    // 44 letters, a blank and 15 letters make 60. The last blank within the first 50 is at index
    // 44, and the cut keeps it: 45 characters remain.
    const QString sessanta = QString(44, u'a') + u' ' + QString(15, u'b');
    ASSERT_EQ(sessanta.size(), 60);
    EXPECT_EQ(PaginaRicerca::TagliaTesto(sessanta), sessanta.left(45));
    // At 49 characters the text is under the limit, so the blank in it causes no cut.
    const QString quarantanove = QString(20, u'a') + u' ' + QString(28, u'b');
    EXPECT_EQ(PaginaRicerca::TagliaTesto(quarantanove), quarantanove);
    // Exactly 50 characters pass whole; with 70 and no blank to cut at, the text is cut at 50 even
    // inside a word.
    EXPECT_EQ(PaginaRicerca::TagliaTesto(QString(50, u'x')), QString(50, u'x'));
    EXPECT_EQ(PaginaRicerca::TagliaTesto(QString(70, u'x')), QString(50, u'x'));
    // A blank past the 50th character does not count.
    EXPECT_EQ(PaginaRicerca::TagliaTesto(QString(55, u'x') + QStringLiteral(" y")), QString(50, u'x'));
}

// One placeholder for each word kept, bound to its root: "Il" and "della" leave no trace, and the
// text of the user never enters the statement itself.
TEST(Ricerca, IstruzioneDeiPesiConLeRadiciLegate) {
    const auto i = PaginaRicerca::IstruzionePesi(QStringLiteral("Il bilancio della società"));
    EXPECT_EQ(i.testo, "UPDATE Chiavi SET Peso = ABS( Chiave = ? OR Chiave = ? )");
    ASSERT_EQ(i.parametri.size(), 2);
    EXPECT_EQ(i.parametri[0].testo(), "bilanci");
    EXPECT_EQ(i.parametri[1].testo(), "societ");
    // A missing list and an empty one give the same statement. It still runs over the whole table
    // with 0, which wipes the weights of the previous search.
    for (const char* vuoto : {"", "12", "di la", "  "}) {
        const auto v = PaginaRicerca::IstruzionePesi(QString::fromLatin1(vuoto));
        EXPECT_EQ(v.testo, "UPDATE Chiavi SET Peso = ABS( 0 )") << vuoto;
        EXPECT_TRUE(v.parametri.isEmpty()) << vuoto;
    }
}

TEST(Ricerca, EvidenziazioneDelleParoleEDelleRadici) {
    // The tag itself contains the letters "color", which is why a case below searches for that
    // word: a match inside an inserted tag would break the markup.
    const QString s = QStringLiteral("<span style='background-color: #CCFFCC'>");
    const QString f = QStringLiteral("</span>");
    // The word is marked first, then its root inside the result, hence the nested tags: the outer
    // one around "bilancio", the inner one around "bilanci". In the next case the root "not" is
    // met first in "Nota", so the two marks land on different words.
    EXPECT_EQ(PaginaRicerca::EvidenziaParole("Importi di bilancio", "bilancio"),
              "Importi di " + s + s + "bilanci" + f + "o" + f);
    // Case ignored; the first occurrence only; a word found nowhere changes nothing.
    EXPECT_EQ(PaginaRicerca::EvidenziaParole("Nota e note", "NOTE"), s + "Not" + f + "a e " + s + "note" + f);
    EXPECT_EQ(PaginaRicerca::EvidenziaParole("Soci", "bilancio"), "Soci");
    // Words of the tags added are never searched.
    EXPECT_EQ(PaginaRicerca::EvidenziaParole("Sfondo a colori", "sfondo color"),
              s + s + "Sfond" + f + "o" + f + " a " + s + s + "colo" + f + "r" + f + "i");
    // Empty tokens (two blanks) highlight nothing.
    EXPECT_EQ(PaginaRicerca::EvidenziaParole("Soci", "  "), "Soci");
}

// A search archive of our own shape: keys, and a view returning the given rows.
class ArchivioRicerca : public ::testing::Test {
  protected:
    // Builds the archive in the sandbox and points the program folder there, so Carica opens it by
    // its usual name.
    void SetUp() override {
        TabellaPercorsi::ImpostaCartellaProgramma(prova.file("programma/"));
        archivio = prova.file("programma/Corvane.mdb");
        QDir().mkpath(prova.file("programma"));
        ASSERT_TRUE(db::Connessione::CreaArchivio(archivio, os::PasswordArchivi()));
        auto c = db::Connessione::Apri(archivio, os::PasswordArchivi());
        c->EseguiNativo("CREATE TABLE Chiavi (Chiave TEXT(50) COLLATE JETNOCASE, Peso LONG)");
        // The starting weight 7 is neither 0 nor 1, so a row the update missed shows up when the
        // weights are read back.
        for (const char* k : {"bilanci", "societ", "import", "soc"})
            c->EseguiNativo("INSERT INTO Chiavi (Chiave, Peso) VALUES (?, 7)", {vb::Variante(k)});
        c->EseguiNativo(
            "CREATE TABLE Righe (Menu TEXT(255), NomeForm TEXT(50), NomeScheda TEXT(100), Scheda YESNO, "
            "Titolo TEXT(255), Chiave TEXT(50))");
        // A row comes out only if its key is in Chiavi with a weight above 0, so the weights set
        // by a search decide what its page lists.
        c->EseguiNativo(
            "CREATE VIEW Risultati AS SELECT r.Menu, r.NomeForm, r.NomeScheda, r.Scheda, r.Titolo FROM Righe "
            "r "
            "JOIN Chiavi k ON k.Chiave = r.Chiave WHERE k.Peso > 0");
        // Closed here, since the code under test opens the archive through a connection of its
        // own.
        c->Close();
    }
    // Closes what a failed assertion may have left open, so the next test finds no connection
    // under the same name.
    void TearDown() override {
        for (const QString& n : qdGestioneTabelle::ConnessioniAperte().Nomi())
            qdGestioneTabelle::ChiudiDatabase(n, false);
        TabellaPercorsi::Svuota();
    }
    // The values follow the column order of the table, because the statement names no columns. The
    // connection is released on return, before any search starts.
    void riga(const QString& menu, const QString& form, const QString& scheda, bool flag,
              const QString& titolo, const QString& chiave) {
        auto c = db::Connessione::Apri(archivio, os::PasswordArchivi());
        c->EseguiNativo("INSERT INTO Righe VALUES (?, ?, ?, ?, ?, ?)",
                        {vb::Variante(menu), vb::Variante(form), vb::Variante(scheda), vb::Variante(flag),
                         vb::Variante(titolo), vb::Variante(chiave)});
    }
    // The table as the sqlcipher tool reads it.
    QString pesiLetti() {
        // A separate process reads the file, so the weights must really have reached the disk,
        // under the archive password. Close the connection of the test before calling this.
        QProcess p;
        p.start("sqlcipher", {archivio});
        // The key has to come before any statement that reads the archive. The binary order keeps
        // the expected text stable.
        p.write(("PRAGMA key = '" + os::PasswordArchivi() +
                 "';\n.mode list\n"
                 "SELECT Chiave, Peso FROM Chiavi ORDER BY Chiave COLLATE BINARY;\n")
                    .toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(10000);
        // The errors of the tool are appended, so a wrong key or a missing table appears in the
        // failed comparison instead of an empty result.
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }
    // Returns raw bytes and not a QString, because the page is written in a single-byte encoding.
    QByteArray filePagina(const QString& pagina) {
        QString errore;
        const QString percorso = PaginaRicerca::ScriviPagina(pagina, &errore);
        EXPECT_EQ(percorso, os::CartellaTemporanea() + "Corvane.htm") << errore.toStdString();
        QFile f(percorso);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    CartellaProva prova;
    QString archivio;
    std::optional<bool> voce = true;  // what the menu says of "GestioneBilancio"
    // Reads voce at each call, so a test changes the answer of the menu between two searches just
    // by assigning it. Other keys count as not in the menu.
    PaginaRicerca::VoceMenu menu = [this](const QString& k) -> std::optional<bool> {
        return k == "GestioneBilancio" ? voce : std::nullopt;
    };
};

TEST_F(ArchivioRicerca, IPesiLettiDalloStrumentoDellArchivio) {
    bool crea = false, forma = false, compatta = false;
    ASSERT_TRUE(qdGestioneTabelle::ApriDatabase(0, "Corvane", "dbRicerca", {}, &crea, &forma, &compatta));
    PaginaRicerca::AggiornaPesi("dbRicerca", "Il bilancio della società");
    qdGestioneTabelle::ChiudiDatabase("dbRicerca", false);
    // Roots are compared whole: "soc" is the beginning of "societ" and still weighs 0.
    EXPECT_EQ(pesiLetti(), "bilanci|1\nimport|0\nsoc|0\nsociet|1");
    ASSERT_TRUE(qdGestioneTabelle::ApriDatabase(0, "Corvane", "dbRicerca", {}, &crea, &forma, &compatta));
    // No word is left to search, so the two keys raised before go back to 0.
    PaginaRicerca::AggiornaPesi("dbRicerca", "di 12");
    qdGestioneTabelle::ChiudiDatabase("dbRicerca", false);
    EXPECT_EQ(pesiLetti(), "bilanci|0\nimport|0\nsoc|0\nsociet|0");
}

TEST_F(ArchivioRicerca, PaginaDiUnaSolaCorrispondenza) {
    // The part of the menu path after "-> " becomes the link, aimed at the form name. With no card
    // name the title follows the heading directly. The heading is not highlighted, though it
    // contains the searched word.
    riga("Bilancio-> Gestione Importi di Bilancio", "GestioneBilancio", "", false, "Importi", "bilanci");
    const QByteArray attesa =
        "E' stata trovata 1 corrispondenza:<BR><BR><BR><B>Bilancio-> <A HREF='#GestioneBilancio'>Gestione "
        "Importi di Bilancio</A></B>Importi";
    auto esito = PaginaRicerca::Carica("bilancio", menu);
    ASSERT_TRUE(esito.errore.isEmpty()) << esito.errore.toStdString();
    EXPECT_EQ(filePagina(esito.pagina), attesa);
    // Carica closes the connection and the result set it opened, which lets the same test search
    // again.
    EXPECT_FALSE(qdGestioneTabelle::EsisteConnessione("dbRicerca"));
    EXPECT_FALSE(qdGestioneTabelle::EsisteRecordset("rsRicerca"));

    voce = false;  // the item is there but disabled: the group stays, without its link
    EXPECT_EQ(filePagina(PaginaRicerca::Carica("bilancio", menu).pagina),
              "E' stata trovata 1 corrispondenza:<BR><BR><BR><B>Bilancio-> Gestione Importi di Bilancio</B>"
              "Importi");
    voce.reset();  // a key the menu does not hold drops its group
    EXPECT_EQ(PaginaRicerca::Carica("bilancio", menu).pagina, "Nessuna corrispondenza trovata!");
    voce = true;  // a search without words weighs nothing: no rows
    EXPECT_EQ(PaginaRicerca::Carica("di la", menu).pagina, "Nessuna corrispondenza trovata!");
}

// Rows with the same menu path form one group, and the count in the first line is of groups, not
// rows: six rows here give 2, because the group of "Soci" is dropped.
TEST_F(ArchivioRicerca, GruppiSchedeEVirgole) {
    // A row with "*" and the flag off adds no line of its own: its title does not appear in the
    // expected page.
    riga("Bilancio-> Gestione Importi di Bilancio", "GestioneBilancio", "*", false, "Gestione bilancio",
         "bilanci");
    // With "*" and the flag on, the title itself is shown as the name of a card.
    riga("Bilancio-> Gestione Importi di Bilancio", "GestioneBilancio", "*", true, "Stato patrimoniale",
         "bilanci");
    // Titles under the same card name are joined with commas on one line.
    riga("Bilancio-> Gestione Importi di Bilancio", "GestioneBilancio", "Importi", false, "Anno attuale",
         "bilanci");
    riga("Bilancio-> Gestione Importi di Bilancio", "GestioneBilancio", "Importi", false, "Anno precedente",
         "bilanci");
    riga("Modifica-> Soci", "Soci", "Dati", false, "Società", "societ");  // not in the menu
    riga("Modifica-> Partecipazioni", "Partecipazioni", "*", true, "Società partecipate", "societ");
    menu = [](const QString& k) -> std::optional<bool> {
        if (k == "Soci") return std::nullopt;
        return true;
    };
    EXPECT_EQ(PaginaRicerca::Carica("bilancio società", menu).pagina,
              "Sono state trovate 2 corrispondenze:<BR>"
              "<BR><BR><B>Bilancio-> <A HREF='#GestioneBilancio'>Gestione Importi di Bilancio</A></B>"
              "<BR>Scheda <I>Stato patrimoniale</I>"
              "<BR>Scheda <I>Importi</I>: Anno attuale, Anno precedente"
              "<BR><BR><B>Modifica-> <A HREF='#Partecipazioni'>Partecipazioni</A></B>"
              "<BR>Scheda <I><span style='background-color: #CCFFCC'><span style='background-color: "
              "#CCFFCC'>Societ</span>à</span> partecipate</I>");
}

// Each failure must come back as a text in errore with nothing left open, since the later steps
// search again under the same connection name.
TEST_F(ArchivioRicerca, ArchivioMancanteODanneggiatoESostituto) {
    QFile::remove(archivio);
    auto esito = PaginaRicerca::Carica("bilancio", menu);
    EXPECT_TRUE(esito.pagina.isEmpty());
    EXPECT_TRUE(esito.errore.contains("Corvane.mdb")) << esito.errore.toStdString();
    EXPECT_FALSE(qdGestioneTabelle::EsisteConnessione("dbRicerca"));

    // The file exists but cannot be opened as an archive, a different path from the missing one.
    prova.scrivi("programma/Corvane.mdb", "non è un archivio");
    esito = PaginaRicerca::Carica("bilancio", menu);
    EXPECT_FALSE(esito.errore.isEmpty());

    // An archive without the result query: the message names the archive, nothing stays open.
    QFile::remove(archivio);
    ASSERT_TRUE(db::Connessione::CreaArchivio(prova.file("programma/_Corvane.mdb"), os::PasswordArchivi()));
    {
        // The inner block releases this connection before the search, which has to move the file
        // to its final name.
        auto c = db::Connessione::Apri(prova.file("programma/_Corvane.mdb"), os::PasswordArchivi());
        c->EseguiNativo("CREATE TABLE Chiavi (Chiave TEXT(50), Peso LONG)");
    }
    // The weights can be written, as Chiavi exists, so the failure comes from the missing
    // Risultati and must close what was already open.
    esito = PaginaRicerca::Carica("bilancio", menu);
    EXPECT_TRUE(esito.errore.contains("Risultati")) << esito.errore.toStdString();
    EXPECT_FALSE(QFile::exists(prova.file("programma/_Corvane.mdb"))) << "the replacement took the place";
    EXPECT_TRUE(QFile::exists(archivio));
    EXPECT_FALSE(qdGestioneTabelle::EsisteConnessione("dbRicerca"));
    EXPECT_FALSE(qdGestioneTabelle::EsisteRecordset("rsRicerca"));
}

TEST(Ricerca, PaginaInWindows1252) {
    // à, € and the curly apostrophe each have one byte in this encoding. The last two characters
    // have none and become a question mark; the emoji takes two units in a QString but gives a
    // single one.
    EXPECT_EQ(PaginaRicerca::BytePagina(QString::fromUtf8("Società € ’ 一 😀")),
              QByteArray("Societ\xe0 \x80 \x92 ? ?"));
}

}  // namespace
