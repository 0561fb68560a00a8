// The shipped search archive against the program it serves: every command of the main
// menu has its entries under the menu's own path, every key is a stem of the search's own
// splitter, and a search returns its rows grouped as the result page needs them; and the
// source's faults that stop the build.
#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "maintenance/ricerca/PaginaRicerca.h"
#include "maintenance/ricerca/qdIndicizzazioneTesti.h"
#include "platform/db/Database.h"
#include "platform/os/Impostazioni.h"
#include "resources/ricerca/ArchivioRicerca.h"
#include "shell/AlberoMenu.h"
#include "shell/EseguiComando.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QHash>
#include <QSet>

// This overload sits in the global namespace, outside the anonymous one below, because googletest
// looks PrintTo up through the argument's own namespace and QString lives in the global one.
// Inside the anonymous namespace it would not be found, and failed comparisons would not print
// readable text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString kArchivio = QStringLiteral(CORVANE_BUILD_SHARE "/Corvane.mdb");

// The menu path of every command of the main menu, as its captions read.
QHash<QString, QString> percorsiDelMenu() {
    // The loop relies on Voci() listing the tree in menu order: gruppo and sottomenu carry the
    // last level 0 and level 1 captions down to the entries that follow them. A level 2 entry
    // placed before its level 1 parent would get the path of the previous submenu.
    QHash<QString, QString> percorsi;
    QString gruppo, sottomenu;
    for (const AlberoMenu::VoceMenu& v : AlberoMenu::Voci()) {
        QString didascalia = QString(v.didascalia).remove(u'&');
        // The shortcut is part of the caption, so it is cut before the comparison: a caption
        // "Guida F1" loses two characters and then the trailing space, giving "Guida".
        if (didascalia.endsWith(QLatin1String("F1"))) didascalia = didascalia.chopped(2).trimmed();
        // An entry without a key leaves both gruppo and sottomenu as they were, so it gives no
        // path and does not rename the parent of what follows.
        if (v.chiave.isEmpty()) continue;
        if (v.livello == 0) {
            gruppo = didascalia;
            continue;
        }
        // The parent must be worked out before sottomenu is updated on the next line. With gruppo
        // "A" and sottomenu "B", a level 2 entry "C" gives "A-> B-> C", while a level 1 entry "D"
        // gives "A-> D" and becomes the parent for later level 2 entries.
        const QString padre = v.livello == 2 ? gruppo + "-> " + sottomenu : gruppo;
        if (v.livello == 1) sottomenu = didascalia;
        percorsi.insert(v.chiave, padre + "-> " + didascalia);
    }
    return percorsi;
}

QSet<QString> chiaviDelDispatcher() {
    QSet<QString> k;
    for (const auto& v : mComandi::TabellaComandi()) k.insert(v.chiave);
    return k;
}

struct Voce {
    long id;
    QString menu, nomeForm, nomeScheda, titolo;
    bool scheda;
};

// The fixture reads the whole Voci table once per test, in display order, so the tests compare
// against voci in memory and go back to the connection just for the key tables.
class ArchivioDistribuito : public ::testing::Test {
  protected:
    void SetUp() override {
        cn = db::Connessione::Apri(kArchivio, os::PasswordArchivi());
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // null connection.
        ASSERT_TRUE(cn) << "the build writes " << kArchivio.toStdString();
        db::Recordset rs;
        rs.Open("SELECT * FROM Voci ORDER BY Ordine", cn);
        for (; !rs.Eof(); rs.MoveNext())
            voci.push_back({rs.Value("ID").CLng(), rs.Value("Menu").testo(), rs.Value("NomeForm").testo(),
                            rs.Value("NomeScheda").testo(), rs.Value("Titolo").testo(),
                            rs.Value("Scheda").CBool()});
    }
    // Returns the first column of the query as text, duplicates included. The one-row-per-key
    // check depends on those duplicates being kept.
    QStringList colonna(const QString& sql) {
        db::Recordset rs;
        rs.Open(sql, cn);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) r << rs.Value(0).testo();
        return r;
    }
    db::ConnessionePtr cn;
    std::vector<Voce> voci;
};

TEST_F(ArchivioDistribuito, OgniComandoDelMenuConIlSuoPercorso) {
    const auto percorsi = percorsiDelMenu();
    const auto dispatcher = chiaviDelDispatcher();
    // The expected set is the overlap of menu and dispatcher, without the MRUList keys and
    // OpzioneMenu. A menu key that the dispatcher does not know is not required in the archive.
    QSet<QString> attesi;
    for (auto it = percorsi.cbegin(); it != percorsi.cend(); ++it)
        if (dispatcher.contains(it.key()) && !it.key().startsWith("MRUList") && it.key() != "OpzioneMenu")
            attesi.insert(it.key());
    QSet<QString> trovati;
    for (const Voce& v : voci) {
        trovati.insert(v.nomeForm);
        EXPECT_TRUE(dispatcher.contains(v.nomeForm)) << v.nomeForm.toStdString() << " is no dispatcher key";
        // The fallback text cannot equal a real path, so a command that is in the archive but not
        // in the menu fails here and says why.
        EXPECT_EQ(v.menu, percorsi.value(v.nomeForm, "<not in the main menu>")) << v.nomeForm.toStdString();
    }
    // Equality works both ways: a command without entries fails, and so does an entry for a
    // command that is not expected.
    EXPECT_EQ(trovati, attesi);
    // Every command is found by the words of its menu path: a hidden row holds them.
    for (const QString& k : attesi) {
        // The hidden row is recognised by card "*" together with a false Scheda flag. A row with
        // "*" and a true flag does not count.
        const bool nascosta = std::any_of(voci.begin(), voci.end(), [&](const Voce& v) {
            return v.nomeForm == k && v.nomeScheda == "*" && !v.scheda;
        });
        EXPECT_TRUE(nascosta) << k.toStdString();
    }
}

TEST_F(ArchivioDistribuito, LeChiaviSonoLeRadiciDeiTitoli) {
    QSet<QString> radici;
    QHash<long, QSet<QString>> perVoce;
    for (const Voce& v : voci) {
        QString titolo = v.titolo;
        const auto parole = qdIndicizzazioneTesti::EstraiParole(titolo);
        // The splitter returns an optional, so the assertion covers both no result and an empty
        // list. It also guards the dereference in the loop below.
        ASSERT_TRUE(parole && !parole->isEmpty()) << v.titolo.toStdString();
        for (const auto& p : *parole) {
            radici.insert(p.radice);
            perVoce[v.id].insert(p.radice);
        }
    }
    const QStringList chiavi = colonna("SELECT Chiave FROM Chiavi");
    EXPECT_EQ(QSet<QString>(chiavi.begin(), chiavi.end()), radici);
    // The set comparison above hides repeated rows, so the sizes are compared as well: keys a, a,
    // b give the set {a, b} but a size of 3 against 2.
    EXPECT_EQ(chiavi.size(), radici.size()) << "one row per key";
    db::Recordset rs;
    rs.Open("SELECT IDVoce, Chiave FROM VociChiavi", cn);
    QHash<long, QSet<QString>> legate;
    for (; !rs.Eof(); rs.MoveNext()) legate[rs.Value(0).CLng()].insert(rs.Value(1).testo());
    // Each entry must be linked to exactly the stems of its own title. A missing link, an extra
    // one or a link to an unknown entry makes the two maps differ.
    EXPECT_EQ(legate, perVoce);
}

// The search runs on the program folder's copy, as the window does.
TEST_F(ArchivioDistribuito, BilancioRestituisceRigheRaggruppatePerLaPagina) {
    CartellaProva prova;
    const QString programma = prova.file("programma/");
    QDir().mkpath(programma);
    ASSERT_TRUE(QFile::copy(kArchivio, programma + "Corvane.mdb"));
    // This redirects a program-wide path table to the temporary copy. It has to come before
    // ApriDatabase, and Svuota() clears the table again once the database is closed.
    TabellaPercorsi::ImpostaCartellaProgramma(programma);
    bool crea = false, forma = false, compatta = false;
    ASSERT_TRUE(qdGestioneTabelle::ApriDatabase(0, "Corvane", "dbRicerca", {}, &crea, &forma, &compatta));
    // The search must run before Risultati is opened, since the rows read below are the outcome of
    // this call for the word "bilancio".
    PaginaRicerca::AggiornaPesi("dbRicerca", "bilancio");
    db::Recordset rs;
    rs.Open("Risultati", qdGestioneTabelle::Connessione("dbRicerca"));
    QList<PaginaRicerca::Riga> righe;
    for (; !rs.Eof(); rs.MoveNext())
        righe << PaginaRicerca::Riga{rs.Value("Menu").testo(), rs.Value("NomeForm").testo(),
                                     rs.Value("NomeScheda").testo(), rs.Value("Scheda").CBool(),
                                     rs.Value("Titolo").testo()};
    // The recordset is closed before the database it reads from.
    rs.Close();
    qdGestioneTabelle::ChiudiDatabase("dbRicerca", false);
    TabellaPercorsi::Svuota();

    ASSERT_FALSE(righe.isEmpty());
    QStringList gruppi, schede;
    // Grouping is checked by runs: a menu that differs from the last one starts a new run, and it
    // must not have been seen before. For menus A, A, B, A the fourth row fails, because A is
    // already in gruppi. Cards are checked the same way within each menu, which is why schede is
    // cleared at every new run.
    for (const auto& r : righe) {
        if (gruppi.isEmpty() || gruppi.last() != r.menu) {
            EXPECT_FALSE(gruppi.contains(r.menu)) << "rows of one command together: " << r.menu.toStdString();
            gruppi << r.menu;
            schede.clear();
        }
        if (schede.isEmpty() || schede.last() != r.nomeScheda) {
            EXPECT_FALSE(schede.contains(r.nomeScheda))
                << "rows of one card together: " << r.menu.toStdString();
            // When a new card run starts with "*", schede must still be empty, so "*" can only
            // open the list of cards of its menu.
            EXPECT_TRUE(r.nomeScheda != "*" || schede.isEmpty()) << "the card * comes first";
            schede << r.nomeScheda;
        }
        QString titolo = r.titolo;
        bool tiene = false;
        const auto parole = qdIndicizzazioneTesti::EstraiParole(titolo);
        // The title goes through the same splitter as the search, and one stem must equal
        // "bilanci", the stem of the searched word. If the splitter returns nothing, the empty
        // list leaves tiene false and the row fails.
        for (const auto& p : parole.value_or(qdIndicizzazioneTesti::ArrayParole{}))
            tiene = tiene || p.radice == "bilanci";
        EXPECT_TRUE(tiene) << "only entries holding the word: " << r.titolo.toStdString();
    }
    EXPECT_TRUE(gruppi.contains("Bilancio-> Gestione Importi di Bilancio"));
    EXPECT_TRUE(gruppi.contains("Analisi e Indici-> Indici di Solidità"));

    // The count in the heading is the number of distinct menus, not of rows: five rows spread over
    // two menus must read as 2.
    const QString pagina =
        PaginaRicerca::ComponiPagina(righe, "bilancio", [](const QString&) { return true; });
    EXPECT_TRUE(pagina.startsWith(
        QStringLiteral("Sono state trovate %1 corrispondenze:<BR><BR><BR><B>").arg(gruppi.size())))
        << pagina.toStdString();
    EXPECT_TRUE(pagina.contains("<A HREF='#GestioneBilancio'>Gestione Importi di Bilancio</A></B>"));
}

TEST(SorgenteRicerca, RigheErrateFermanoLaGenerazione) {
    CartellaProva prova;
    // Each riga becomes the third line of a file whose first two lines are the header and one
    // valid row. The last two cases depend on that valid row: one gives its command another path,
    // the other repeats it.
    const struct {
        const char* riga;
        const char* motivo;
    } casi[] = {
        {"Bilancio-> Gestione;GestioneBilancio;*;N", "4 campi invece di 5"},
        {"Bilancio-> Gestione;GestioneBilancio;*;X;Gestione", "Scheda: atteso S o N"},
        {"Bilancio-> Gestione;Gestione Bilancio;*;N;Gestione", "non è una chiave di comando"},
        {"Bilancio-> Gestione;GestioneBilancio;*;N;di la", "non contiene parole"},
        {"Bilancio-> Gestione;GestioneBilancio;*;N;Importi <b>", "il carattere \"<\" non è ammesso"},
        {"Bilancio-> Gestione;GestioneBilancio;*;N; Importi", "spazi all'inizio o alla fine"},
        {";GestioneBilancio;*;N;Importi", "Menu mancante"},
        {"Bilancio-> Altro;GestioneBilancio;*;N;Importi", "ha già il percorso"},
        {"Bilancio-> Gestione;GestioneBilancio;*;S;Gestione bilancio", "ripete la riga 2"},
    };
    for (const auto& c : casi) {
        const QString file =
            prova.scrivi("Funzioni.csv", QByteArray("Menu;NomeForm;NomeScheda;Scheda;Titolo\n"
                                                    "Bilancio-> Gestione;GestioneBilancio;*;S;"
                                                    "Gestione bilancio\n") +
                                             QByteArray(c.riga) + "\n");
        QList<ArchivioRicerca::Voce> voci;
        QString errore;
        EXPECT_FALSE(ArchivioRicerca::LeggiVoci(file, &voci, &errore)) << c.riga;
        EXPECT_TRUE(errore.startsWith(file + ":3: ")) << errore.toStdString();
        EXPECT_TRUE(errore.contains(QString::fromUtf8(c.motivo))) << errore.toStdString();
        // Nothing is written over an archive in place.
        const QString destinazione = prova.scrivi("Corvane.mdb", "precedente");
        // The destination already holds other content, and a failed generation must leave those
        // bytes untouched. This shows that the source is checked before the destination is
        // replaced.
        EXPECT_FALSE(ArchivioRicerca::GeneraArchivio(file, destinazione, "k", &errore));
        QFile f(destinazione);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), "precedente");
    }
}

}  // namespace
