// The dBase III reader against dbview, on tables written by python3-dbf
// (genera_tabelle.py) in code page 850 and in Windows-1252, and its refusal of bad files.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>

#include "platform/dbf/TabellaDbf.h"
#include "platform/vb/Windows1252.h"

namespace {

// Compares tables read by dbf::TabellaDbf cell by cell with the output of the external program
// dbview, then checks typed values, the choice of code page and the refusal of damaged input.
// Codifiche runs one test body for each fixture file, taking the path and the expected code page
// from its parameter. The other tests load a good file into memory, alter the copy and hand it to
// DaByte, so the fixtures on disk stay as they are. The comparison fails where dbview is not
// installed.
QString Fixture(const char* nome) {
    return QStringLiteral(CORVANE_SOURCE_DIR "/tests/platform/dbf/dati/") + QLatin1String(nome);
}

// A file that does not open records a failure and still returns an empty array: ASSERT_TRUE cannot
// be used in a function that returns a value.
QByteArray Contenuto(const QString& percorso) {
    QFile f(percorso);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// dbview's rows (deleted ones with their "*" in the first column), fields trimmed.
QList<QByteArrayList> RigheDbview(const QString& percorso) {
    QProcess p;
    p.start(QStringLiteral("dbview"), {"-b", "-t", "-D", "-d", "|", percorso});
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    QList<QByteArrayList> righe;
    // The text ends with a newline, so split leaves an empty last item, which is not a record.
    for (const QByteArray& riga : p.readAllStandardOutput().split('\n'))
        if (!riga.isEmpty()) {
            // "*|a|b|" splits into "*", "a", "b" and an empty item, the one dropped below. A '|'
            // inside a field would shift the columns after it.
            QByteArrayList campi = riga.split('|');
            campi.removeLast();  // every field is followed by the delimiter
            righe.append(campi);
        }
    return righe;
}

struct CasoCodifica {
    const char* file;
    dbf::CodePage codifica;
    const char* denominazione;
};

// The case by its file, as the test's name (gtest would print the structure's bytes, its padding
// among them, never written).
void PrintTo(const CasoCodifica& caso, std::ostream* uscita) {
    *uscita << caso.file;
}

class Codifiche : public ::testing::TestWithParam<CasoCodifica> {};

TEST_P(Codifiche, LettaComeDbview) {
    const CasoCodifica caso = GetParam();
    QString errore;
    const auto t = dbf::TabellaDbf::Apri(Fixture(caso.file), &errore);
    ASSERT_TRUE(t) << errore.toStdString();
    EXPECT_EQ(t->Codifica(), caso.codifica);
    ASSERT_EQ(t->Campi().size(), 6);

    const auto righe = RigheDbview(Fixture(caso.file));
    ASSERT_EQ(righe.size(), t->NumeroRecord());
    for (qsizetype r = 0; r < t->NumeroRecord(); ++r) {
        // Six fields make seven columns: the deletion mark is column 0, so field c is found in
        // column c + 1.
        ASSERT_EQ(righe[r].size(), 1 + t->Campi().size());
        EXPECT_EQ(t->Cancellato(r), righe[r][0] == "*") << r;
        for (int c = 0; c < t->Campi().size(); ++c) {
            const QByteArray grezzo = righe[r][c + 1];
            const QString atteso = caso.codifica == dbf::CodePage::Windows1252
                                       ? vb::Windows1252::Decodifica(grezzo)
                                       : dbf::DecodificaDos850(grezzo);
            QString letto = t->Testo(r, c);
            // The reader gives an empty text for a logical field with no value, where the expected
            // text is a question mark.
            if (t->Campi()[c].tipo == 'L' && letto.isEmpty()) letto = QStringLiteral("?");
            EXPECT_EQ(letto.trimmed(), atteso) << r << " " << c;
        }
    }

    // Typed values and the right-trimmed text.
    EXPECT_EQ(t->Valore(0, u"denomi").toString(), QString::fromUtf8(caso.denominazione));
    // The lookup just above asks for the same field in lower case: names match whatever their
    // case.
    EXPECT_EQ(t->Testo(1, u"DENOMI"), QStringLiteral("Società"));
    EXPECT_EQ(t->Testo(1, u"CODICE"), QStringLiteral("b2"));
    EXPECT_EQ(t->Numero(0, u"CAPSOC"), vb::Valuta::daGrezzo(100005000));
    EXPECT_EQ(t->Numero(3, u"CAPSOC"), vb::Valuta::daGrezzo(-122500));
    // A blank field is told apart from zero or false: Numero gives no value and Valore an invalid
    // QVariant.
    EXPECT_FALSE(t->Numero(1, u"CAPSOC"));
    EXPECT_FALSE(t->Valore(1, u"CAPSOC").isValid());
    EXPECT_EQ(t->Valore(3, u"DATDAL").toDate(), QDate(2004, 2, 29));
    EXPECT_FALSE(t->Valore(1, u"DATDAL").isValid());
    EXPECT_EQ(t->Valore(0, u"COLLEG"), QVariant(true));
    EXPECT_EQ(t->Valore(1, u"COLLEG"), QVariant(false));
    EXPECT_FALSE(t->Valore(3, u"COLLEG").isValid());
    // Deleted records keep their place and are counted, so record indexes are positions in the
    // file.
    EXPECT_TRUE(t->Cancellato(2));
    EXPECT_EQ(t->IndiceCampo(u"manca"), -1);
    EXPECT_TRUE(t->Testo(0, u"manca").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, Codifiche,
    ::testing::Values(
        CasoCodifica{"tabella-cp850.dbf", dbf::CodePage::Dos850,
                     "ALFA SRL \xc3\xa0\xc3\xa8\xc3\xa9\xc3\xac\xc3\xb2\xc3\xb9 \xc3\x87\xc3\x91"},
        CasoCodifica{"tabella-cp1252.dbf", dbf::CodePage::Windows1252,
                     "Perch\xc3\xa9 \xe2\x82\xac \xe2\x80\x9evirgolette\xe2\x80\x9c"}));

TEST(TabellaDbf, ByteDiLinguaAssenteUsaIlPredefinito) {
    QByteArray dati = Contenuto(Fixture("tabella-cp1252.dbf"));
    // Both readings below use these same bytes, so only the third argument can make their code
    // pages differ.
    dati[29] = 0;  // no language driver: the caller's code page
    QString errore;
    const auto dos = dbf::TabellaDbf::DaByte(dati, &errore);
    ASSERT_TRUE(dos);
    EXPECT_EQ(dos->Codifica(), dbf::CodePage::Dos850);
    const auto win = dbf::TabellaDbf::DaByte(dati, &errore, dbf::CodePage::Windows1252);
    ASSERT_TRUE(win);
    EXPECT_EQ(win->Testo(1, u"DENOMI"), QStringLiteral("Società"));
}

TEST(TabellaDbf, IntestazioniErrateRifiutate) {
    const QByteArray buona = Contenuto(Fixture("tabella-cp850.dbf"));
    struct Caso {
        const char* nome;
        std::function<void(QByteArray&)> guasta;
    };
    // Offset 4 begins the record count, 8 the header length and 10 the record length, low byte
    // first, so 0x7f at offset 9 claims a header of at least 32512 bytes. With six fields the
    // terminator stands at 32 + 6 * 32 = 224.
    const Caso casi[] = {
        {"vuoto", [](QByteArray& d) { d.clear(); }},
        {"troppo corto", [](QByteArray& d) { d.truncate(20); }},
        {"versione", [](QByteArray& d) { d[0] = char(0x30); }},
        {"testo qualsiasi", [](QByteArray& d) { d = QByteArray(600, 'a'); }},
        {"troncato", [](QByteArray& d) { d.chop(60); }},
        {"record in più", [](QByteArray& d) { d[4] = char(d[4] + 1); }},
        {"intestazione oltre il file", [](QByteArray& d) { d[9] = char(0x7f); }},
        {"senza terminatore", [](QByteArray& d) { d[32 + 6 * 32] = 'X'; }},
        {"lunghezza record", [](QByteArray& d) { d[10] = char(d[10] + 1); }},
        {"tipo di campo", [](QByteArray& d) { d[32 + 11] = 'Q'; }},
        {"campo senza nome", [](QByteArray& d) { d[32] = 0; }},
    };
    for (const Caso& caso : casi) {
        // Each case damages a fresh copy, so a refusal comes from its own fault alone.
        QByteArray dati = buona;
        caso.guasta(dati);
        QString errore;
        EXPECT_FALSE(dbf::TabellaDbf::DaByte(dati, &errore)) << caso.nome;
        EXPECT_TRUE(errore.startsWith(QStringLiteral("Il file non è una tabella dBase III valida")))
            << caso.nome << ": " << errore.toStdString();
    }
    QString errore;
    EXPECT_FALSE(dbf::TabellaDbf::Apri(Fixture("manca.dbf"), &errore));
    EXPECT_FALSE(errore.isEmpty());
}

}  // namespace
