// The start from the accounting product: company and year imported from its archives (rows,
// amounts rounded and signed, read by the sqlcipher shell), nothing imported when the year is
// there, codes refused as names, and a failure at every step of both imports undone.
#include "AmbienteAziende.h"
#include "company/mLirana.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

using namespace provaaziende;

// The tests seed this key with the product's ArchiviPath and PasswordArchivi, and read the company
// and year recorded by the import back from the key below.
const QString kLirana = "HKEY_CURRENT_USER\\Software\\Veltrano\\Lirana";
const QString kCorvane = "HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane";

// A value that can't be read comes back as a visible marker, so a failed comparison shows that it
// is missing rather than showing a blank.
QString valore(const QString& chiave, const QString& nome) {
    os::Registro r;
    os::ValoreRegistro v;
    return r.LeggiValore(chiave, nome, &v) ? v.testo : "<assente>";
}

void scrivi(const QString& chiave, const QString& nome, const QString& testo) {
    os::Registro r;
    r.ScriviValore(chiave, nome, os::ValoreRegistro::Stringa(testo));
}

// A null pointer becomes a database Null. Other text must be an amount daTesto can parse, with a
// decimal comma, because the result is dereferenced at once.
vb::Variante importo(const char* testo) {
    return testo ? vb::Variante(*vb::Valuta::daTesto(QString::fromLatin1(testo))) : vb::Variante::Null();
}

class Lirana : public ::testing::Test {
  protected:
    // ArchiviPath is written with backslashes while ArchivioLirana creates the files with forward
    // slashes, so the import has to translate the path to find them.
    void SetUp() override {
        scrivi(kLirana, "ArchiviPath", a.cartelle.cartella.file("Lirana\\Dati\\"));
        scrivi(kLirana, "PasswordArchivi", "chiave di Lirana");
        // These rows drive the rounding and sign checks. 1234,50 becomes 1235 and -1234,50 becomes
        // -1235. AT.B.I.98 has 1234,50 as its current amount and must arrive as -1235, so its sign
        // is turned. ZZ.99 must end with 0 for its null previous amount and with no current
        // amount, although the source has 7,49.
        ArchivioLirana("ALFA", "2011", "Alfa Lirana Srl", QDate(2011, 1, 1), QDate(2011, 12, 31),
                       {{"AT.A.01", "1234,50", "-1234,50"},
                        {"AT.B.I.98", "-1234,50", "1234,50"},
                        {"ZZ.99", nullptr, "7,49"}});
    }

    // Amounts stay as text until importo converts them, so a nullptr can stand for a Null in the
    // source table.
    struct Importo {
        const char* codice;
        const char* precedente;
        const char* attuale;
    };
    // The accounting product's year archive of a company, with its own key.
    void ArchivioLirana(const QString& codice, const QString& anno, const QString& nome, QDate inizio,
                        QDate fine, const QList<Importo>& importi) {
        const QString cartella = a.cartelle.cartella.file("Lirana/Dati/DIT/" + codice + "/");
        QDir().mkpath(cartella);
        // A fatal assertion in a helper leaves only the helper. Called from SetUp it also keeps
        // the test body from running, but called from a test body it lets that body go on.
        ASSERT_TRUE(
            db::Connessione::CreaArchivio(cartella + "Esercizio" + anno + ".mdb", "chiave di Lirana"));
        auto c = db::Connessione::Apri(cartella + "Esercizio" + anno + ".mdb", "chiave di Lirana");
        // The source has an Altro column, filled with 'x' below, which no expectation reads back;
        // the import has to get through a table that carries it.
        c->EseguiNativo(
            "CREATE TABLE DatiDitta (ID INTEGER PRIMARY KEY AUTOINCREMENT, RagioneSociale TEXT(60), "
            "CodiceFiscale TEXT(16), PartitaIva TEXT(11), Note LONGTEXT, InizioEsercizio DATETIME, "
            "FineEsercizio DATETIME, Altro TEXT(10))");
        c->EseguiNativo(
            "CREATE TABLE DatiDittaSedi (TipoSede BYTE, Indirizzo TEXT(35), CAP TEXT(5), Comune TEXT(40), "
            "Provincia TEXT(2), Telefono TEXT(12), Fax TEXT(12), RecapitoPostale BIT)");
        c->EseguiNativo(
            "CREATE TABLE DatiDittaPersone (Tipo BYTE, CodiceFiscale TEXT(16), Cognome TEXT(24), Nome "
            "TEXT(20), Sesso TEXT(1), DataNascita DATETIME, ComuneNascita TEXT(40), ProvinciaNascita "
            "TEXT(2), EMail TEXT(40), Telefono TEXT(40))");
        c->EseguiNativo(
            "CREATE TABLE BilancioUfficiale (codPianoContiCee TEXT(20), ImportoAnnoPrecedente CURRENCY, "
            "ImportoAnnoAttuale CURRENCY)");
        // Only the name and the two dates vary between archives. Tax codes, offices and person are
        // the same for each company and year, so the expectations can tell companies and years
        // apart by name and dates alone.
        c->EseguiNativo(
            "INSERT INTO DatiDitta (RagioneSociale, CodiceFiscale, PartitaIva, Note, InizioEsercizio, "
            "FineEsercizio, Altro) VALUES (?, 'RSSMRA80A01H501U', '12345678903', 'nota', ?, ?, 'x')",
            {nome, inizio, fine});
        c->EseguiNativo(
            "INSERT INTO DatiDittaSedi VALUES (0, 'VIA ROMA 1', '00100', 'ROMA', 'RM', '06123', '', -1)");
        c->EseguiNativo(
            "INSERT INTO DatiDittaSedi VALUES (2, 'VIA MILANO 2', '20100', 'MILANO', 'MI', '', '', 0)");
        c->EseguiNativo(
            "INSERT INTO DatiDittaPersone VALUES (1, 'RSSMRA80A01H501U', 'ROSSI', 'MARIO', 'M', "
            "'1980-01-01 00:00:00', 'ROMA', 'RM', 'mario@esempio.it', '333')");
        for (const Importo& i : importi)
            c->EseguiNativo("INSERT INTO BilancioUfficiale VALUES (?, ?, ?)",
                            {QString(i.codice), importo(i.precedente), importo(i.attuale)});
        // The connection is closed here so that the import later opens an archive nobody else
        // holds.
        c->Close();
    }

    // Reads a company's own archive, not the product's, whose table is created above without an ID
    // column. Ordering by ID gives insertion order, and ifnull prints a Null current amount as
    // "vuoto" so that it can't be confused with 0.
    QStringList importi(const QString& archivio) {
        return Sqlcipher(
            archivio,
            "SELECT codPianoContiCee, ImportoAnnoPrecedente, ifnull(ImportoAnnoAttuale, 'vuoto') "
            "FROM BilancioUfficiale ORDER BY ID");
    }

    // Being a member, it is constructed before SetUp runs, which already needs its temporary
    // folder.
    AmbienteAziende a;
};

TEST_F(Lirana, AziendaNuovaDagliArchiviDelProdotto) {
    // Another company is recorded first, so finding ALFA afterwards proves that the import wrote
    // it.
    scrivi(kCorvane, "DittaInLineaCodice", "DEMO ");
    ASSERT_TRUE(mLirana::AvvioDaLirana("ALFA", "2011")) << a.messaggi().join("\n").toStdString();
    const QString anno = a.ditta("ALFA") + "Esercizio2011.mdb";
    EXPECT_EQ(Sqlcipher(anno,
                        "SELECT RagioneSociale, CodiceFiscale, PartitaIva, Note, date(InizioEsercizio), "
                        "date(FineEsercizio) FROM DatiDitta"),
              QStringList{"Alfa Lirana Srl|RSSMRA80A01H501U|12345678903|nota|2011-01-01|2011-12-31"});
    EXPECT_EQ(
        Sqlcipher(anno, "SELECT TipoSede, Comune, RecapitoPostale FROM DatiDittaSedi ORDER BY TipoSede"),
        (QStringList{"0|ROMA|-1", "2|MILANO|0"}));
    EXPECT_EQ(Sqlcipher(anno, "SELECT Cognome, Email, date(DataNascita) FROM DatiDittaPersone"),
              QStringList{"ROSSI|mario@esempio.it|1980-01-01"});
    // Rounded to units half away from zero, the current year times the item's sign.
    EXPECT_EQ(importi(anno), (QStringList{"AT.A.01|1235|-1235", "AT.B.I.98|-1235|-1235", "ZZ.99|0|vuoto"}));
    EXPECT_EQ(Sqlcipher(a.ditta("ALFA") + "DatiGenerali.mdb",
                        "SELECT Codice, date(InizioEsercizio), date(FineEsercizio) FROM ElencoEsercizi"),
              QStringList{"2011|2011-01-01|2011-12-31"});
    // The code is trimmed because the catalogue pads it. The key is the name in capitals without
    // its spaces.
    EXPECT_EQ(
        Uno(a.studio(), "SELECT Descrizione || '|' || Chiave FROM ElencoAziende WHERE trim(Codice) = 'ALFA'"),
        "Alfa Lirana Srl|ALFALIRANASRL");
    EXPECT_EQ(valore(kCorvane, "DittaInLineaCodice"), "ALFA");
    EXPECT_EQ(valore(kCorvane, "DittaInLineaEsercizio"), "2011");
    EXPECT_TRUE(a.messaggi().isEmpty()) << a.messaggi().join("\n").toStdString();

    // The year is there: nothing is imported, the company and year are recorded.
    const auto prima = Albero(a.dati());
    // The earlier import left ALFA here. Putting DEMO back makes the last check depend on the
    // second call alone.
    scrivi(kCorvane, "DittaInLineaCodice", "DEMO ");
    EXPECT_TRUE(mLirana::AvvioDaLirana("ALFA", "2011"));
    // Only the data folder is compared, since the registry is expected to change.
    EXPECT_EQ(Differenze(prima, Albero(a.dati())), "");
    EXPECT_EQ(valore(kCorvane, "DittaInLineaCodice"), "ALFA");
}

TEST_F(Lirana, EsercizioNuovoDallUltimoConDateEImportiDelProdotto) {
    ASSERT_TRUE(mLirana::AvvioDaLirana("ALFA", "2011"));
    // The name differs from the one imported with 2011, so the check below can tell whether the
    // registry card came from the previous year or from the product.
    ArchivioLirana("ALFA", "2012", "Nome cambiato in Lirana", QDate(2012, 1, 1), QDate(2012, 12, 31),
                   {{"AT.A.01", "-1234,50", "10,5"}});
    ASSERT_TRUE(mLirana::AvvioDaLirana("ALFA", "2012")) << a.messaggi().join("\n").toStdString();
    const QString anno = a.ditta("ALFA") + "Esercizio2012.mdb";
    // The company's own registry card carries over; only the dates come from the product.
    EXPECT_EQ(
        Sqlcipher(anno, "SELECT RagioneSociale, date(InizioEsercizio), date(FineEsercizio) FROM DatiDitta"),
        QStringList{"Alfa Lirana Srl|2012-01-01|2012-12-31"});
    // The 2011 archive and the product's 2012 archive hold two offices each; a count of 4 would
    // mean that the product's had been added to those carried over.
    EXPECT_EQ(Uno(anno, "SELECT count(*) FROM DatiDittaSedi"), "2");
    // One row is expected, so the three balance rows of 2011 must not stay in the new year. 10,5
    // rounds away from zero to 11.
    EXPECT_EQ(importi(anno), QStringList{"AT.A.01|-1235|11"});
    EXPECT_EQ(
        Sqlcipher(a.ditta("ALFA") + "DatiGenerali.mdb", "SELECT Codice FROM ElencoEsercizi ORDER BY ID"),
        (QStringList{"2011", "2012"}));
    EXPECT_EQ(valore(kCorvane, "DittaInLineaEsercizio"), "2012");
}

TEST_F(Lirana, CodiciRifiutatiEArchiviMancantiNonCreanoNulla) {
    // The snapshot covers the whole temporary folder, not just the data folder, because a code or
    // year such as "../x" could otherwise create something outside it.
    const auto prima = Albero(a.cartelle.cartella.percorso());
    scrivi(kCorvane, "DittaInLineaCodice", "DEMO ");
    // Either argument can be the bad one, and both kinds of slash are tried. These refusals are
    // silent, whereas a well-formed company whose archive can't be found produces a message.
    const struct {
        const char* codice;
        const char* anno;
    } casi[] = {{"..", "2011"}, {"A/B", "2011"}, {"ALFA", "../x"}, {"ALFA\\..", "2011"}, {"", "2011"}};
    for (const auto& c : casi) EXPECT_FALSE(mLirana::AvvioDaLirana(c.codice, c.anno)) << c.codice;
    EXPECT_TRUE(a.messaggi().isEmpty());
    // A company the product does not have, and the product without its data folder.
    EXPECT_FALSE(mLirana::AvvioDaLirana("BETA", "2011"));
    EXPECT_TRUE(
        a.messaggi().value(0).contains("Importazione dell'azienda BETA/2011 da Lirana NON effettuata"))
        << a.messaggi().value(0).toStdString();
    scrivi(kLirana, "ArchiviPath", "");
    EXPECT_FALSE(mLirana::AvvioDaLirana("ALFA", "2011"));
    // The path is put back, this time with forward slashes, so that the next failure can come only
    // from the wrong key.
    scrivi(kLirana, "ArchiviPath", a.cartelle.cartella.file("Lirana/Dati/"));
    // A wrong key of the product's archives.
    scrivi(kLirana, "PasswordArchivi", "un'altra");
    EXPECT_FALSE(mLirana::AvvioDaLirana("ALFA", "2011"));
    scrivi(kLirana, "PasswordArchivi", "chiave di Lirana");
    // The test's own calls to scrivi alter registry.conf, which lies under the compared folder.
    // The expression drops that entry with its separator, and whatever difference remains fails
    // the test.
    EXPECT_EQ(Differenze(prima, Albero(a.cartelle.cartella.percorso()))
                  .remove(QRegularExpression("~ [^,]*registry.conf(, )?")),
              "");
    // The trailing space is still there, so none of the failed starts rewrote the recorded
    // company.
    EXPECT_EQ(valore(kCorvane, "DittaInLineaCodice"), "DEMO ");
}

TEST_F(Lirana, UnGuastoAdOgniPassoDelleDueImportazioni) {
    mDittaInLinea::ChiudiDitta(true);  // at start-up no company is open yet
    // The count returned is checked against a minimum, so the test can't pass because hardly any
    // step was made to fail. The 2012 import below builds on the ALFA/2011 left by this call.
    EXPECT_GE(FallisciOgniPasso(a, [] { return mLirana::AvvioDaLirana("ALFA", "2011"); }), 7);
    ArchivioLirana("ALFA", "2012", "Alfa", QDate(2012, 1, 1), QDate(2012, 12, 31), {{"AT.A.01", "1", "2"}});
    EXPECT_GE(FallisciOgniPasso(a, [] { return mLirana::AvvioDaLirana("ALFA", "2012"); }), 6);
}

}  // namespace

namespace {

// The balance completes the amounts taken over (it registers itself at start-up): its routine
// runs on the new year's archive, inside its transaction, after the amounts are signed; a
// failure there undoes the import.
TEST_F(Lirana, IlBilancioCompletaGliImportiPresi) {
    QStringList visti;
    // The registration isn't tied to the fixture and the lambda holds a reference to a local list,
    // so it must be replaced or cleared before the test ends.
    mLirana::RegistraCompletamentoImporti([&](db::Connessione& c) {
        visti << QString::number(c.InTransazione());
        db::Recordset rs;
        // The recordset uses the very connection it was handed, which is how it sees amounts not
        // yet committed.
        rs.Open("SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE codPianoContiCee = 'AT.A.01'",
                c.shared_from_this(), db::adOpenStatic, db::adLockReadOnly);
        visti << rs.Value(0).CCur().testoSql();
        c.Execute("INSERT INTO BilancioUfficiale (codPianoContiCee) VALUES ('AT.B')");
        return QString();
    });
    ASSERT_TRUE(mLirana::AvvioDaLirana("ALFA", "2011")) << a.messaggi().join("\n").toStdString();
    // "1" shows that the transaction was open, and "-1235" that -1234,50 had already been rounded
    // and signed when the routine ran.
    EXPECT_EQ(visti, (QStringList{"1", "-1235"}));
    // Index 3 is the row after the product's three. It was inserted with a code only, and the
    // table supplies 0 for both amounts; a Null would read "vuoto".
    EXPECT_EQ(importi(a.ditta("ALFA") + "Esercizio2011.mdb").value(3), "AT.B|0|0");

    // The return type has to be spelled out, because a lambda that only throws would be deduced to
    // return void.
    mLirana::RegistraCompletamentoImporti(
        [](db::Connessione&) -> QString { throw vb::Errore(3021, "guasto"); });
    // A second company is needed: ALFA/2011 is already there, so starting it again would import
    // nothing and never reach the routine.
    ArchivioLirana("BETA", "2011", "Beta Srl", QDate(2011, 1, 1), QDate(2011, 12, 31),
                   {{"AT.A.01", "1", "1"}});
    EXPECT_FALSE(mLirana::AvvioDaLirana("BETA", "2011"));
    EXPECT_FALSE(QFileInfo::exists(a.ditta("BETA"))) << "nothing is left of the import";
    // Cleared so that later tests in the same process don't run the throwing routine.
    mLirana::RegistraCompletamentoImporti(nullptr);
}

}  // namespace
