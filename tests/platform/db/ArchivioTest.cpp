/*
 * Exercises the keyed archive layer end to end: opening and refusing files, exact money, Jet-style
 * SQL on SQLite, locks, copies, compaction, derived keys and read-only errors. Each test builds
 * its own private folder; many then create an archive with CreaArchivioProva, run SQL through the
 * connection and read a single value back with Uno. Refused statements are caught by ErroreDi,
 * which turns an exception into an error number, 0 meaning that nothing was thrown. Derived keys
 * are kept for the whole process, so a test that needs a fresh derivation calls DimenticaChiavi
 * first. Files damaged on purpose are compared by fingerprint before and after a refusal.
 */
#include "ArchivioProva.h"

#include "platform/db/Chiavi.h"
#include "platform/db/Database.h"
#include "platform/db/Motore.h"
#include "platform/vb/Formato.h"
#include "platform/vb/Stringhe.h"
#include "support/ArchivioRovinato.h"
#include "support/ShellSqlcipher.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>

using namespace db;

namespace {

// Gives the first column of the first row of a query, read through a static read-only recordset.
// The recordset takes a shared pointer, so c must already be owned by one, as the connections from
// Apri and CreaArchivioProva are. An SQL error escapes as an exception, which lets callers wrap a
// call in ErroreDi.
vb::Variante Uno(Connessione& c, const QString& sql, const QList<vb::Variante>& par = {}) {
    Recordset rs;
    rs.Open(sql, c.shared_from_this(), adOpenStatic, adLockReadOnly, par);
    return rs.Value(0);
}

}  // namespace

TEST(Archivio, ChiaveFileMancanteEFileEstraneo) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    CreaTabellaVoci(*c);
    c->Close();
    const QString percorso = cartella.file(QStringLiteral("Prova.mdb"));

    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An unencrypted SQLite file begins with this text, so its absence shows that the archive is
    // not stored in the clear.
    EXPECT_FALSE(f.read(16).startsWith("SQLite format 3"));
    f.close();

    vb::Errore e(0, {});
    EXPECT_FALSE(Connessione::Apri(percorso, QStringLiteral("altra"), &e));
    EXPECT_EQ(e.Number(), 3343);
    EXPECT_FALSE(e.Description().contains(kChiaveProva));
    // Without a key nothing is opened, not even an archive in the clear.
    EXPECT_FALSE(Connessione::Apri(percorso, QString(), &e));
    EXPECT_EQ(e.Number(), 3031);

    // A missing file inside an existing folder gives 3024, while a missing folder gives 3044.
    // SQLite by default creates a file it cannot find, so the check that nothing appeared under
    // the name guards against an empty archive replacing the error.
    const QString mancante = cartella.file(QStringLiteral("Manca.mdb"));
    EXPECT_FALSE(Connessione::Apri(mancante, kChiaveProva, &e));
    EXPECT_EQ(e.Number(), 3024);
    EXPECT_FALSE(QFile::exists(mancante));
    EXPECT_FALSE(Connessione::Apri(cartella.file(QStringLiteral("nessuna/Manca.mdb")), kChiaveProva, &e));
    EXPECT_EQ(e.Number(), 3044);

    const QString estraneo = cartella.scrivi(QStringLiteral("Testo.mdb"), "questo non e' un archivio\n");
    EXPECT_FALSE(Connessione::Apri(estraneo, kChiaveProva, &e));
    EXPECT_EQ(e.Number(), 3343);
    QFile t(estraneo);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("questo non e' un archivio\n"));

    EXPECT_FALSE(Connessione::CreaArchivio(percorso, kChiaveProva, &e));  // never over an existing file

    // The refused creation above must not have touched the archive, so it still opens with its
    // key. Table names are matched without regard to case, VOCI finding Voci, yet Tabelle gives
    // back the spelling used at creation.
    auto buona = Connessione::Apri(percorso, kChiaveProva, &e);
    ASSERT_TRUE(buona);
    EXPECT_TRUE(buona->EsisteTabella(QStringLiteral("VOCI")));
    EXPECT_EQ(buona->Tabelle(), QStringList{QStringLiteral("Voci")});
    EXPECT_FALSE(buona->ConnectionString().contains(kChiaveProva));
    const auto colonne = buona->Colonne(QStringLiteral("Voci"));
    ASSERT_EQ(colonne.size(), 8u);
    EXPECT_EQ(colonne[1].Nome, QStringLiteral("Codice"));
    EXPECT_EQ(colonne[1].TipoDichiarato, QStringLiteral("TEXT(10)"));
    EXPECT_TRUE(colonne[0].ChiavePrimaria);
    EXPECT_EQ(colonne[3].Predefinito, QStringLiteral("0"));
    EXPECT_TRUE(buona->Colonne(QStringLiteral("Manca")).empty());
}

TEST(Archivio, SommaDiImportiEsatta) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    CreaTabellaVoci(*c);
    // Amounts near 500 million: adding them as doubles drifts by more than half a
    // ten-thousandth over a thousand rows.
    vb::Valuta attesa;
    c->BeginTrans();
    for (int i = 0; i < 1000; ++i) {
        // Raw units are ten-thousandths, so 5000000000000 is 500,000,000.0000. For i = 8 the raw
        // value is 5000000000000 + 9872 + 1, that is 500,000,000.9873. The i % 7 term keeps the
        // last digits from following a regular step.
        const vb::Valuta v = vb::Valuta::daGrezzo(5000000000000LL + 1234LL * i + (i % 7));
        attesa += v;
        c->Execute(QStringLiteral("INSERT INTO Voci (Importo) VALUES (?)"), {v});
    }
    c->Execute(QStringLiteral("INSERT INTO Voci (Importo) VALUES (Null)"));
    c->CommitTrans();
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Sum(Importo) AS S FROM Voci")).CCur(), attesa);
    {
        // Untranslated SQL adds exactly too.
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(c->handle(), "SELECT sum(Importo) FROM Voci", -1, &st, nullptr), 0);
        // 100 is SQLITE_ROW. The total is near 500,000,061,638, where neighbouring doubles lie
        // about 0.00006 apart, so the nearest double is within about 0.00003 of the true sum and
        // rounding it to ten-thousandths can still give the exact amount.
        ASSERT_EQ(sqlite3_step(st), 100);
        EXPECT_EQ(vb::Valuta::daDouble(sqlite3_column_double(st, 0)), attesa);
        sqlite3_finalize(st);
    }

    // Tenths and hundredths that binary floating point cannot hold.
    c->Execute(QStringLiteral("DELETE * FROM Voci"));
    for (const char* t : {"0.1", "0.2", "0.7", "1234.5678", "-0.0001", "99999.99"})
        c->Execute(QStringLiteral("INSERT INTO Voci (Importo) VALUES (?)"),
                   {*vb::Valuta::daTestoSql(QString::fromLatin1(t))});
    // By hand: 0.1 + 0.2 + 0.7 is 1, adding 1234.5678 gives 1235.5678, taking away 0.0001 gives
    // 1235.5677, and adding 99999.99 gives 101235.5577.
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT SUM(Importo) FROM Voci")).CCur(),
              *vb::Valuta::daTestoSql(u"101235.5577"));
    // Read through a field of the table, an amount comes back as a Valuta.
    Recordset rs;
    rs.Open(QStringLiteral("SELECT Importo FROM Voci WHERE Importo < 0"), c);
    EXPECT_EQ(rs.Value(QStringLiteral("importo")).tipo(), vb::TipoVariante::Valuta);
    EXPECT_EQ(rs.Value(0).CCur(), vb::Valuta::daGrezzo(-1));
    EXPECT_EQ(rs.Field(0).Type, adCurrency);
    EXPECT_TRUE(Uno(*c, QStringLiteral("SELECT Sum(Importo) FROM Voci WHERE ID < 0")).IsNull());
}

TEST(Archivio, ImportiGrandiEQuattroDecimali) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    CreaTabellaVoci(*c);
    // Stored and read back, compared by Filter and shown by the Jet functions with every digit.
    for (const char* t :
         {"950000000000.0001", "-950000000000.0001", "1000000000000.01", "100000000000.0005", "-0.0001"}) {
        // Each amount has the table to itself, so the Sum, Format and CStr below speak of the same
        // value. Near 10^12 a double moves in steps of about 0.000122, so 950000000000.0001 lands
        // on .000122 and rounds back to .0001.
        const vb::Valuta v = *vb::Valuta::daTestoSql(QString::fromLatin1(t));
        c->Execute(QStringLiteral("DELETE * FROM Voci"));
        c->Execute(QStringLiteral("INSERT INTO Voci (Importo) VALUES (?)"), {v});
        EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Importo FROM Voci")).CCur(), v) << t;
        EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Sum(Importo) FROM Voci")).CCur(), v) << t;
        EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Format(Importo, '#,##0.0000') FROM Voci")).testo(),
                  vb::Format(v, QStringLiteral("#,##0.0000")))
            << t;
        EXPECT_EQ(Uno(*c, QStringLiteral("SELECT CStr(Importo) FROM Voci")).testo(), v.testoItaliano()) << t;
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM Voci"), c, adOpenStatic, adLockReadOnly);
        rs.SetFilter(QStringLiteral("Importo = ") + QString::fromLatin1(t));
        EXPECT_EQ(rs.RecordCount(), 1) << t;
    }
    // An amount a stored number cannot hold exactly is refused, and the table stays readable.
    for (const char* t : {"922337203685477.5807", "1000000000000.0003"}) {
        // Doubles near 1000000000000 are about 0.000122 apart. The closest to .0003 is .000244,
        // which rounds to .0002, so the amount would come back changed; the other one is the top
        // of the 64-bit raw range. Error 6, VB's overflow number, must stop the insert.
        EXPECT_EQ(ErroreDi([&] {
                      c->Execute(QStringLiteral("INSERT INTO Voci (Importo) VALUES (?)"),
                                 {*vb::Valuta::daTestoSql(QString::fromLatin1(t))});
                  }).Number(),
                  6)
            << t;
    }
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Voci")).CLng(), 1);
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Importo FROM Voci")).CCur(), vb::Valuta::daGrezzo(-1));

    // Whole amounts are stored as integers; a division of them still keeps its decimals.
    c->Execute(QStringLiteral("UPDATE Voci SET Importo = 5"));
    // SQLite divides two integers as integers, so 5 / 2 would be 2 and 5 / 4 / 2 would be 0 if the
    // stored whole number were used as it stands. The expected 2.5 and 0.625 need the division to
    // keep decimals, also inside an UPDATE.
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Importo / 2 FROM Voci")).CCur(),
              *vb::Valuta::daTestoSql(u"2.5"));
    c->Execute(QStringLiteral("UPDATE Voci SET Importo = Importo / 4 / 2"));
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Importo FROM Voci")).CCur(), *vb::Valuta::daTestoSql(u"0.625"));

    // A computed column is a double: a filter compares it with every digit of the literal.
    c->Execute(QStringLiteral("UPDATE Voci SET Importo = 1"));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT Importo / 3 AS Terzo FROM Voci"), c, adOpenStatic, adLockReadOnly);
    // One third is 0.33333333 and so on. Were either side cut to four decimals, 0.3333, one of the
    // first two filters would find nothing: 0.3333 is not above 0.33333, and the full third is not
    // below 0.3333.
    rs.SetFilter(QStringLiteral("Terzo < 0.33334"));
    EXPECT_EQ(rs.RecordCount(), 1);
    rs.SetFilter(QStringLiteral("Terzo > 0.33333"));
    EXPECT_EQ(rs.RecordCount(), 1);
    rs.SetFilter(QStringLiteral("Terzo < 0.33333"));
    EXPECT_EQ(rs.RecordCount(), 0);
}

TEST(Archivio, TestoTroppoLungoSiNoEDate) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    CreaTabellaVoci(*c);
    EXPECT_EQ(ErroreDi([&] {
                  c->Execute(QStringLiteral("INSERT INTO Voci (Codice) VALUES (?)"),
                             {QStringLiteral("12345678901")});
              }).Number(),
              3163);
    c->Execute(QStringLiteral("INSERT INTO Voci (Codice, Attivo, Data) VALUES (?, ?, ?)"),
               {QStringLiteral("1234567890"), true, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))});
    // The length is checked on the computed result too, not just on bound values: ten characters
    // plus 'x' make 11 for a TEXT(10) column. SQLite by itself ignores a declared length and would
    // store the text whole.
    EXPECT_EQ(ErroreDi([&] { c->Execute(QStringLiteral("UPDATE Voci SET Codice = Codice & 'x'")); }).Number(),
              3163);
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Codice FROM Voci")).testo(), QStringLiteral("1234567890"));

    // Yes/No written true is -1; so is the literal True, and any non-zero through a recordset.
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Attivo + 0 FROM Voci")).CLng(), -1);
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Voci WHERE Attivo = True")).CLng(), 1);
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Voci"), c, adOpenDynamic, adLockOptimistic);
    EXPECT_EQ(rs.Value(QStringLiteral("Attivo")).tipo(), vb::TipoVariante::Booleano);
    // Writing 5 must store -1, not 5, so that a later comparison with True, which is -1, still
    // matches. Adding 0 in the query turns the column into an expression, so the stored number is
    // seen instead of a Boolean.
    rs.SetValue(QStringLiteral("Attivo"), 5);
    rs.Update();
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Attivo + 0 FROM Voci")).CLng(), -1);
    rs.SetValue(QStringLiteral("Attivo"), false);
    rs.Update();
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Attivo + 0 FROM Voci")).CLng(), 0);

    // Dates are stored as ISO text and read back as dates.
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Data || '' FROM Voci")).testo(),
              QStringLiteral("2024-12-31 23:59:58"));
    // The recordset has stayed on the same row through both updates, so its Data field is read
    // typed here, while the joined '' above made the column an expression and showed the stored
    // text. In #12/30/2024# the month comes first.
    EXPECT_EQ(rs.Value(QStringLiteral("Data")).CDate(), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Voci WHERE Data > #12/30/2024#")).CLng(), 1);
}

TEST(Archivio, TestiSenzaRiguardoAlleMaiuscole) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    CreaTabellaVoci(*c);
    // Inserted in an order that is neither alphabetical nor by byte value. A plain byte comparison
    // would give Beta, CHARLIE, alfa, delta, Èsse, with capitals first; the expected list ignores
    // case.
    for (const char* t : {"delta", "Beta", "alfa", "CHARLIE", "Èsse"})
        c->Execute(QStringLiteral("INSERT INTO Voci (Descrizione) VALUES (?)"), {QString::fromUtf8(t)});
    Recordset rs;
    rs.Open(QStringLiteral("SELECT Descrizione FROM Voci ORDER BY Descrizione"), c);
    QStringList ordine;
    for (; !rs.Eof(); rs.MoveNext()) ordine << rs.Value(0).testo();
    EXPECT_EQ(ordine, (QStringList{"alfa", "Beta", "CHARLIE", "delta", QString::fromUtf8("Èsse")}));

    // SQLite by itself folds just the 26 ASCII letters, so finding Èsse through 'èSSE' needs a
    // comparison of the layer's own. The test for >= 'c' gives 3: CHARLIE, delta and Èsse; by
    // bytes the capital C would sort below 'c' and leave 2. LIKE uses the Jet wildcard *, and a
    // bound value follows the same comparison as a literal.
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Voci WHERE Descrizione = 'BETA'")).CLng(), 1);
    EXPECT_EQ(Uno(*c, QString::fromUtf8("SELECT Count(*) FROM Voci WHERE Descrizione = 'èSSE'")).CLng(), 1);
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Voci WHERE Descrizione >= 'c'")).CLng(), 3);
    EXPECT_EQ(Uno(*c, QString::fromUtf8("SELECT Count(*) FROM Voci WHERE Descrizione LIKE 'ès*'")).CLng(), 1);
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Voci WHERE InStr(Descrizione, 'ARL') > 0")).CLng(),
              1);
    EXPECT_EQ(
        Uno(*c, QStringLiteral("SELECT Count(*) FROM Voci WHERE Descrizione = ?"), {QStringLiteral("ALFA")})
            .CLng(),
        1);
}

TEST(Archivio, FunzioniJet) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    // InStr(3, 'abcabc', 'A') starts looking at the third character but counts from the first,
    // hence 4. CLng(2.5) is 2 because halves go to the even neighbour. Booleans come out as -1 and
    // 0, and Format and DateValue follow Italian conventions, day before month and comma for
    // decimals.
    struct Caso {
        const char* espressione;
        vb::Variante atteso;
    } casi[] = {
        {"Left('abcdef', 2)", "ab"},
        {"Right('abcdef', 2)", "ef"},
        {"Mid('abcdef', 2, 3)", "bcd"},
        {"Mid('abcdef', 5)", "ef"},
        {"InStr('Abc', 'B')", 2},
        {"InStr(3, 'abcabc', 'A')", 4},
        {"Len('abc')", 3},
        {"Trim('  a b  ') & '|'", "a b|"},
        {"UCase('àb')", QString::fromUtf8("ÀB")},
        {"LCase('AB')", "ab"},
        {"'[' & Space(3) & ']'", "[   ]"},
        {"Val('12.5abc')", 12.5},
        {"IIf(1 > 2, 'a', 'b')", "b"},
        {"Nz(Null, 'x')", "x"},
        {"IsNull(Null)", -1},
        {"IsNull(1)", 0},
        {"Null & 'a'", "a"},
        {"CLng(2.5)", 2},
        {"Year(#12/31/2024#) * 100 + Month(#12/31/2024#)", 202412},
        {"Day(DateValue('31/01/2024'))", 31},
        {"DateValue('31/12/2024')", "2024-12-31 00:00:00"},
        {"True", -1},
        {"Format(1234.5, '#,##0.00')", "1.234,50"},
        {"Format(#12/31/2024#, 'dd/mm/yyyy')", "31/12/2024"},
    };
    for (const auto& k : casi) {
        const vb::Variante v = Uno(*c, QStringLiteral("SELECT ") + QString::fromUtf8(k.espressione));
        EXPECT_EQ(v.testo(), k.atteso.testo()) << k.espressione;
    }
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT CCur(1.23456)")).CCur(), *vb::Valuta::daTestoSql(u"1.2346"));

    // The Jet names also work in SQL that reaches the engine untranslated.
    sqlite3_stmt* st = nullptr;
    // Piece by piece the expected text is b, x, 2, 3, Q and bc. The 2 also shows that the built-in
    // instr has been replaced: SQLite's own is case-sensitive and would give 0 for 'B' in 'Abc'.
    ASSERT_EQ(sqlite3_prepare_v2(
                  c->handle(),
                  "SELECT iif(1 > 2, 'a', 'b') || nz(NULL, 'x') || instr('Abc', 'B') || len('abc') || "
                  "ucase('q') || mid('abcdef', 2, 2)",
                  -1, &st, nullptr),
              0);
    ASSERT_EQ(sqlite3_step(st), 100);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "bx23Qbc");
    sqlite3_finalize(st);
}

// Trim, LTrim and RTrim cut blanks off texts of every shape (a condition on each row of a
// table takes them the short way); a text in the stored shape of a date is a date to them,
// given back as a date is shown.
TEST(Archivio, IBianchiTagliatiDaOgniTesto) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    // The bars make leftover blanks visible. ' 2024-12-31' lacks the stored shape because of its
    // leading blank, so it is trimmed as plain text; without the blank it is read as a date and
    // shown as 31/12/2024. '2024-13-45' has the shape but no such month, so it stays text. A
    // number is shown with a comma, and Null stays Null.
    const struct {
        const char* espressione;
        const char* atteso;
    } casi[] = {
        {"'|' & Trim('      0001') & '|'", "|0001|"},
        {"'|' & LTrim('  àè & C.  ') & '|'", "|àè & C.  |"},
        {"'|' & RTrim('  àè & C.  ') & '|'", "|  àè & C.|"},
        {"'|' & Trim('   ') & '|'", "||"},
        {"'|' & Trim('') & '|'", "||"},
        {"'|' & Trim(' 2024-12-31') & '|'", "|2024-12-31|"},
        {"'|' & Trim('2024-12-31') & '|'", "|31/12/2024|"},
        {"'|' & RTrim('2024-12-31 10:20:30') & '|'", "|31/12/2024 10:20:30|"},
        {"'|' & Trim('2024-13-45') & '|'", "|2024-13-45|"},
        {"'|' & Trim('abcdefghij') & '|'", "|abcdefghij|"},
        {"'|' & Trim(12.5) & '|'", "|12,5|"},
        {"IsNull(Trim(Null))", "-1"},
    };
    for (const auto& k : casi)
        EXPECT_EQ(Uno(*c, QStringLiteral("SELECT ") + QString::fromUtf8(k.espressione)).testo(),
                  QString::fromUtf8(k.atteso))
            << k.espressione;
    c->Execute(QStringLiteral("CREATE TABLE Codici (Codice TEXT)"));
    for (const char* k : {"      0001", "0002  ", " 0003 ", "0003x"})
        c->Execute(QStringLiteral("INSERT INTO Codici (Codice) VALUES (?)"),
                   {vb::Variante(QString::fromUtf8(k))});
    // The column holds ' 0003 ' and '0003x'; trimming makes the first match and leaves the second
    // different, so the count is 1. The next query returns the stored text with its six leading
    // blanks, since trimming in the condition does not alter the value selected.
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Codici WHERE Trim(Codice) = '0003'")).testo(),
              "1");
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Codice FROM Codici WHERE Trim(Codice) = '0001'")).testo(),
              "      0001");
}

TEST(Archivio, LeFunzioniDiTestoSonoQuelleDelLinguaggio) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    // The cases where the two used to part: SQL answers as the language's own functions do.
    const struct {
        const char* espressione;
        vb::Variante atteso;
    } casi[] = {
        {"InStr(4, 'abc', '')", vb::InStr(4, "abc", "")},
        {"InStr(5, 'abc', '')", vb::InStr(5, "abc", "")},
        {"InStr(3, 'abcabc', 'C', 0)", vb::InStr(3, "abcabc", "C", vb::Confronto::Binario)},
        {"InStr(3, 'abcabc', 'C', 1)", vb::InStr(3, "abcabc", "C", vb::Confronto::Testo)},
        {"Mid('abc', 4)", vb::Mid("abc", 4)},
        {"Mid('abc', 2, 0)", vb::Mid("abc", 2, 0)},
        {"Left('abc', 0) & '|'", vb::Left("abc", 0) + "|"},
        {"Trim(' a\t ') & '|'", vb::Trim(" a\t ") + "|"},  // blanks only, never a tab
    };
    // The expected values are computed by the vb functions at run time, so the loop catches a
    // difference between the two sides and not a mistake common to both. The fixed check after it
    // pins one value: an empty text sought from position 4, one past the end of 'abc', is found at
    // 4.
    for (const auto& k : casi)
        EXPECT_EQ(Uno(*c, QStringLiteral("SELECT ") + QString::fromUtf8(k.espressione)).testo(),
                  k.atteso.testo())
            << k.espressione;
    EXPECT_EQ(vb::InStr(4, "abc", ""), 4);
    // Arguments the language refuses are refused in SQL too (error 5 of the function).
    for (const char* rifiutata : {"Mid('abc', 1, -2)", "Mid('abc', 0)", "Left('abc', -1)", "Right('abc', -1)",
                                  "InStr(0, 'abc', 'a')", "Space(-1)"}) {
        // ErroreDi gives 0 when nothing is thrown, so another number means that the call was
        // refused. Positions count from 1, which is why Mid and InStr reject a start of 0; a
        // negative length is rejected instead of being taken as 0.
        EXPECT_NE(
            ErroreDi([&] { Uno(*c, QStringLiteral("SELECT ") + QString::fromUtf8(rifiutata)); }).Number(), 0)
            << rifiutata;
    }
}

TEST(Archivio, TransazioniEArchiviCollegati) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    CreaTabellaVoci(*c);
    c->BeginTrans();
    // A second BeginTrans is refused, and the refusal must leave the first transaction open, since
    // the insert that follows is undone by its RollbackTrans. CommitTrans without an open
    // transaction gives 3034.
    EXPECT_NE(ErroreDi([&] { c->BeginTrans(); }).Number(), 0);
    c->Execute(QStringLiteral("INSERT INTO Voci (Codice) VALUES ('A')"));
    c->RollbackTrans();
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Voci")).CLng(), 0);
    EXPECT_EQ(ErroreDi([&] { c->CommitTrans(); }).Number(), 3034);

    // A reference archive in a folder whose name holds a quote, copied with SELECT ... INTO ... IN.
    QDir().mkpath(cartella.file(QStringLiteral("l'archivio")));
    auto rif = CreaArchivioProva(cartella, QStringLiteral("l'archivio/Tabelle.mdb"));
    CreaTabellaVoci(*rif);
    rif->Execute(QStringLiteral("INSERT INTO Voci (Codice, Importo) VALUES ('R1', 1.5)"));
    rif->Execute(QStringLiteral("INSERT INTO Voci (Codice, Importo) VALUES ('R2', 2.25)"));
    rif->Close();
    const QString percorso = cartella.file(QStringLiteral("l'archivio/Tabelle.mdb"));
    // A quote inside an SQL literal is written twice, so the folder l'archivio appears as
    // l''archivio. The statement names no key, and the source here was made with the same
    // kChiaveProva as c.
    QString sql =
        QStringLiteral("SELECT * INTO Copia FROM Voci IN '%1'").arg(QString(percorso).replace("'", "''"));
    EXPECT_EQ(c->Execute(sql), 2);
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Sum(Importo) FROM Copia")).CCur(),
              *vb::Valuta::daTestoSql(u"3.75"));
    // The copy keeps the sizes and the counter of its source.
    EXPECT_EQ(ErroreDi([&] {
                  c->Execute(QStringLiteral("INSERT INTO Copia (Codice) VALUES ('12345678901')"));
              }).Number(),
              3163);
    c->Execute(QStringLiteral("INSERT INTO Copia (Codice) VALUES ('R3')"));
    // The copied rows hold IDs 1 and 2, so the counter of the new table has to go on with 3. A
    // plain SQLite CREATE TABLE AS would lose both the counter and the TEXT(10) limit checked
    // above.
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT ID FROM Copia WHERE Codice = 'r3'")).CLng(), 3);
    EXPECT_EQ(ErroreDi([&] { c->Execute(sql); }).Number(), 3010);  // the table exists: nothing changes
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Copia")).CLng(), 3);
    EXPECT_FALSE(c->EsisteTabella(QStringLiteral("jetin1.Voci")));

    // ATTACH refuses a missing file instead of creating it.
    EXPECT_EQ(ErroreDi([&] {
                  c->Attach(cartella.file("Nessuno.mdb"), QStringLiteral("rif"), kChiaveProva);
              }).Number(),
              3024);
    EXPECT_FALSE(QFile::exists(cartella.file("Nessuno.mdb")));
    EXPECT_EQ(
        ErroreDi([&] { c->Attach(percorso, QStringLiteral("rif"), QStringLiteral("sbagliata")); }).Number(),
        3343);
}

TEST(Archivio, CopiaECompattazione) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    CreaTabellaVoci(*c);
    for (int i = 0; i < 200; ++i)
        c->Execute(QStringLiteral("INSERT INTO Voci (Codice, Note) VALUES (?, ?)"),
                   {QString::number(i), QString(500, 'x')});
    // Deleting 190 of the 200 rows empties many pages but, in an SQLite file without automatic
    // vacuum, does not shorten it, so prima is a size that the compaction can visibly reduce.
    c->Execute(QStringLiteral("DELETE FROM Voci WHERE ID > 10"));
    const QString archivio = c->Percorso();
    const qint64 prima = QFileInfo(archivio).size();

    // Another connection in a transaction holds the archive: nothing happens.
    auto altra = Connessione::Apri(archivio, kChiaveProva);
    ASSERT_TRUE(altra);
    // The open write transaction keeps the compaction from having the archive to itself. It must
    // then fail with 3356 and leave no backup file; rolling back frees the archive for the
    // attempts below.
    altra->BeginTrans();
    altra->Execute(QStringLiteral("UPDATE Voci SET Codice = 'z' WHERE ID = 1"));
    vb::Errore e(0, {});
    const QString bak = cartella.file(QStringLiteral("Prova.bak"));
    EXPECT_FALSE(CompattaArchivio(archivio, kChiaveProva, bak, &e));
    EXPECT_EQ(e.Number(), 3356);
    EXPECT_FALSE(QFile::exists(bak));
    altra->RollbackTrans();
    altra->Close();

    // The backup target cannot be written: the archive stays as it was, and usable.
    EXPECT_FALSE(
        CompattaArchivio(archivio, kChiaveProva, cartella.file(QStringLiteral("manca/Prova.bak")), &e));
    // The backup has to be secured before the archive is rewritten: when it cannot be written,
    // here because its folder is missing, the size is unchanged and the ten rows stay readable
    // through the open connection.
    EXPECT_EQ(QFileInfo(archivio).size(), prima);
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Voci")).CLng(), 10);

    ASSERT_TRUE(CompattaArchivio(archivio, kChiaveProva, bak, &e)) << e.Description().toStdString();
    EXPECT_LT(QFileInfo(archivio).size(), prima);
    auto copia = Connessione::Apri(bak, kChiaveProva, &e);
    ASSERT_TRUE(copia) << e.Description().toStdString();
    EXPECT_EQ(Uno(*copia, QStringLiteral("SELECT Count(*) FROM Voci")).CLng(), 10);
    EXPECT_FALSE(Connessione::Apri(bak, QStringLiteral("altra"), &e));
    // The connection open during the compaction goes on working.
    c->Execute(QStringLiteral("INSERT INTO Voci (Codice) VALUES ('dopo')"));
    // Ten rows plus the one just added. c was open, though idle, while the file was rewritten, so
    // it must notice the new layout and not use pages it had read before.
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Voci")).CLng(), 11);

    const QString altraCopia = cartella.file(QStringLiteral("Copia.mdb"));
    CopiaArchivio(archivio, altraCopia, kChiaveProva);
    auto cc = Connessione::Apri(altraCopia, kChiaveProva, &e);
    ASSERT_TRUE(cc);
    EXPECT_EQ(Uno(*cc, QStringLiteral("SELECT Count(*) FROM Voci")).CLng(), 11);
}

// A copy that cannot be made says the system's cause, for a copy through the engine and for
// one that only waits to be packed; nothing is left under the copy's name or beside it.
TEST(Archivio, UnaCopiaCheNonSiFaDiceLaCausa) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella, QStringLiteral("Origine.mdb"));
    CreaTabellaVoci(*c);
    c->Close();
    const QString origine = cartella.file(QStringLiteral("Origine.mdb"));
    const QString occupata = cartella.file(QStringLiteral("Occupata.mdb"));
    // Creating a folder inside makes Occupata.mdb a folder that is not empty, so it can neither be
    // opened for writing nor be replaced by a rename.
    QDir().mkpath(occupata + QStringLiteral("/dentro"));
    struct Caso {
        QString destinazione;
        bool provvisoria;
        QString atteso;
    };
    const QString manca = cartella.file(QStringLiteral("manca/Copia.mdb"));
    const QList<Caso> casi = {
        {manca, false, "Impossibile creare la copia '" + manca + "': file o cartella inesistente."},
        {manca, true, "Impossibile scrivere la copia '" + manca + "': file o cartella inesistente."},
        {occupata, false,
         "Impossibile scrivere la copia '" + occupata + "': il percorso indica una cartella."},
        {occupata, true,
         "Impossibile scrivere la copia '" + occupata + "': il percorso indica una cartella."},
    };
    for (const Caso& caso : casi) {
        const QString nome = caso.destinazione + (caso.provvisoria ? " (provvisoria)" : "");
        try {
            CopiaArchivio(origine, caso.destinazione, kChiaveProva, caso.provvisoria);
            ADD_FAILURE() << "copied: " << nome.toStdString();
        } catch (const vb::Errore& e) {
            EXPECT_EQ(e.Description(), caso.atteso) << nome.toStdString();
        }
        // Only regular files are listed, so the folder Occupata.mdb does not appear. A
        // half-written copy, a temporary file or a journal left beside the source would be a
        // second entry and fail the comparison.
        EXPECT_EQ(QDir(cartella.percorso()).entryList(QDir::Files),
                  QStringList{QStringLiteral("Origine.mdb")})
            << nome.toStdString();
    }
}

TEST(Archivio, UnFileCheNonEUnArchivioSanoNonSiApreENonCambia) {
    CartellaProva cartella;
    auto buona = CreaArchivioProva(cartella, QStringLiteral("Buono.mdb"));
    CreaTabellaVoci(*buona);
    for (int i = 0; i < 300; ++i)
        buona->Execute(QStringLiteral("INSERT INTO Voci (Codice, Note) VALUES (?, ?)"),
                       {QString::number(i), QString(200, 'n')});
    buona->Close();
    const QString modello = cartella.file(QStringLiteral("Buono.mdb"));
    struct Caso {
        const char* nome;
        std::function<bool(const QString&)> rovina;
        long numero;
        const char* causa;
    };
    // 3000 is not a multiple of 512, the smallest page SQLite allows, so that cut ends inside a
    // page whatever the page size. Contents that cannot be read give 3343, while a read-only file
    // or a folder gives 3051; causa is the part of the message that tells apart the cases sharing
    // a number.
    const std::vector<Caso> casi = {
        {"vuoto", [](const QString& p) { return rovina::Danneggia(p, rovina::Danno::Vuoto); }, 3343,
         "vuoto (0 byte)"},
        {"troncato a metà pagina", [](const QString& p) { return QFile::resize(p, 3000); }, 3343, "troncato"},
        {"troncato", [](const QString& p) { return rovina::Danneggia(p, rovina::Danno::Troncato); }, 3343,
         "danneggiato"},
        {"prima pagina", [](const QString& p) { return rovina::Danneggia(p, rovina::Danno::PrimaPagina); },
         3343, "oppure è protetto da un'altra password"},
        {"cartella", [](const QString& p) { return rovina::Danneggia(p, rovina::Danno::Cartella); }, 3051,
         "c'è una cartella"},
        {"sola lettura", [](const QString& p) { return rovina::Danneggia(p, rovina::Danno::SolaLettura); },
         3051, "di sola lettura"},
        {"in chiaro",
         [](const QString& p) {
             // The copied model is keyed, so it is removed to let plain SQLite start a new file.
             // CREATE TABLE makes SQLite write that file, which would stay empty after a mere
             // open. The handle is closed on failure too, as sqlite3_open can return one along
             // with an error.
             QFile::remove(p);
             sqlite3* db = nullptr;
             const bool ok =
                 sqlite3_open(QFile::encodeName(p).constData(), &db) == SQLITE_OK &&
                 sqlite3_exec(db, "CREATE TABLE Voci (Codice TEXT)", nullptr, nullptr, nullptr) == SQLITE_OK;
             sqlite3_close(db);
             return ok;
         },
         3343, "in chiaro"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const QString percorso = cartella.file(QStringLiteral("Rovinato.mdb"));
        // The case before may have left a read-only file or a folder under this name. Permissions
        // are given back, then remove deals with a file and rmdir with a folder; whichever does
        // not apply just fails. The name must be free because QFile::copy does not overwrite.
        QFile::setPermissions(percorso, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(percorso);
        QDir().rmdir(percorso);
        ASSERT_TRUE(QFile::copy(modello, percorso));
        ASSERT_TRUE(caso.rovina(percorso));
        const QByteArray prima = rovina::Impronta(percorso);
        vb::Errore e(0, {});
        vb::Errore perBlocchi(0, {});
        {
            // Root ignores permission bits, so the read-only case would open if the tests ran as
            // root without this guard. The block ends before the fingerprint is taken again.
            rovina::SenzaPrivilegiSuiFile comeUnUtente;
            EXPECT_FALSE(Connessione::Apri(percorso, kChiaveProva, &e));
            EXPECT_FALSE(Connessione::ApriPerBlocchi(percorso, kChiaveProva, &perBlocchi));
            EXPECT_FALSE(
                CompattaArchivio(percorso, kChiaveProva, cartella.file(QStringLiteral("Rovinato.bak"))));
        }
        EXPECT_EQ(e.Number(), caso.numero);
        EXPECT_EQ(perBlocchi.Number(), caso.numero);
        EXPECT_TRUE(e.Description().contains(percorso)) << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(QString::fromUtf8(caso.causa))) << e.Description().toStdString();
        EXPECT_EQ(rovina::Impronta(percorso), prima);
        EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("Rovinato.bak"))));
    }
    // No archive is made or opened without a key.
    EXPECT_FALSE(Connessione::CreaArchivio(cartella.file(QStringLiteral("Nuovo.mdb")), QString()));
    EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("Nuovo.mdb"))));
}

// The trial of an archive's locks needs no key and reads nothing: it finds a writer and a
// reader of another connection, of this process or another, within its wait, lets go at once
// (the other connection goes on), and refuses what Apri refuses before the key.
TEST(Archivio, LaProvaDeiBlocchiTrovaOgniAltraConnessioneSenzaLaChiave) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    CreaTabellaVoci(*c);
    c->Execute(QStringLiteral("INSERT INTO Voci (Codice) VALUES ('1')"));
    const QString archivio = c->Percorso();
    const QByteArray prima = rovina::Impronta(archivio);
    vb::Errore e(0, {});
    // c is open but has no transaction under way, so it holds no lock and the trial succeeds with
    // 0. The 200 is the wait in milliseconds. An unchanged fingerprint and the missing journal
    // show that trying the locks writes nothing.
    EXPECT_EQ(Connessione::ProvaBlocchi(archivio, 200, &e), 0) << e.Description().toStdString();
    EXPECT_EQ(rovina::Impronta(archivio), prima);
    EXPECT_FALSE(QFileInfo::exists(archivio + QStringLiteral("-journal")));
    auto altra = Connessione::Apri(archivio, kChiaveProva, &e);
    ASSERT_TRUE(altra);
    const struct {
        const char* caso;
        // Statements that give altra a lock, parted by '; ' because the loop hands them to
        // EseguiNativo one at a time; fine ends the transaction. The BEGIN before the SELECT
        // matters: without it SQLite would drop the read lock as soon as the query finished.
        const char* inizio;
        const char* fine;
    } tenute[] = {
        {"scrittura in corso", "BEGIN IMMEDIATE; UPDATE Voci SET Codice = Codice", "ROLLBACK"},
        {"lettura in corso", "BEGIN; SELECT Count(*) FROM Voci", "COMMIT"},
    };
    for (const auto& t : tenute) {
        SCOPED_TRACE(t.caso);
        for (const QString& sql : QString::fromLatin1(t.inizio).split(QStringLiteral("; ")))
            altra->EseguiNativo(sql);
        QElapsedTimer orologio;
        orologio.start();
        // The trial keeps trying for the full 300 ms before it gives 3260, hence the lower bound;
        // the generous upper bound of 3000 ms shows that it then gives up and does not go on with
        // a longer wait.
        EXPECT_EQ(Connessione::ProvaBlocchi(archivio, 300, &e), 3260);
        EXPECT_GE(orologio.elapsed(), 300);
        EXPECT_LT(orologio.elapsed(), 3000);
        EXPECT_TRUE(e.Description().contains(QStringLiteral("bloccato da un altro utente")));
        // Nothing of the trial is left: the other connection ends its work and writes again.
        altra->EseguiNativo(QString::fromLatin1(t.fine));
        altra->Execute(QStringLiteral("INSERT INTO Voci (Codice) VALUES ('2')"));
        EXPECT_EQ(Connessione::ProvaBlocchi(archivio, 300, &e), 0);
        altra->Execute(QStringLiteral("DELETE FROM Voci WHERE Codice = '2'"));
    }
    // A writer of another process: the sqlcipher shell in the middle of a change.
    QProcess shell;
    shell.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), archivio});
    ASSERT_TRUE(shell.waitForStarted(10000));
    // The SELECT prints its marker after the statements before it have run, so seeing dentro on
    // the output means that the shell already holds the write lock. Standard input stays open,
    // which keeps the shell alive in the middle of its transaction.
    shell.write(QStringLiteral("PRAGMA key = '%1';\nBEGIN IMMEDIATE;\nUPDATE Voci SET Codice = Codice;\n"
                               "SELECT 'dentro';\n")
                    .arg(kChiaveProva)
                    .toUtf8());
    QByteArray letto;
    while (!letto.contains("dentro") && shell.waitForReadyRead(10000)) letto += shell.readAllStandardOutput();
    ASSERT_TRUE(letto.contains("dentro")) << shell.readAllStandardError().toStdString();
    EXPECT_EQ(Connessione::ProvaBlocchi(archivio, 300, &e), 3260);
    shell.write("ROLLBACK;\n.quit\n");
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(Connessione::ProvaBlocchi(archivio, 300, &e), 0);
    // Both connections are closed first because the archive is copied as a plain file from here
    // on, and a copy made during a change could be incomplete.
    altra->Close();
    c->Close();

    // The refusals of an opening before the key, the file left as it is.
    const struct {
        const char* caso;
        rovina::Danno danno;
        long numero;
    } guasti[] = {
        {"vuoto", rovina::Danno::Vuoto, 3343},
        {"cartella", rovina::Danno::Cartella, 3051},
        {"sola lettura", rovina::Danno::SolaLettura, 3051},
    };
    for (const auto& g : guasti) {
        SCOPED_TRACE(g.caso);
        const QString percorso = cartella.file(QStringLiteral("Rovinato.mdb"));
        ASSERT_TRUE(QFile::copy(archivio, percorso));
        ASSERT_TRUE(rovina::Danneggia(percorso, g.danno));
        const QByteArray impronta = rovina::Impronta(percorso);
        {
            rovina::SenzaPrivilegiSuiFile comeUnUtente;
            EXPECT_EQ(Connessione::ProvaBlocchi(percorso, 300, &e), g.numero);
        }
        EXPECT_TRUE(e.Description().contains(percorso)) << e.Description().toStdString();
        EXPECT_EQ(rovina::Impronta(percorso), impronta);
        QFile::setPermissions(percorso, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(percorso);
        QDir().rmdir(percorso);
    }
}

TEST(Archivio, LaCompattazioneNonSostituisceLaCopiaConUnArchivioCheHaPersoDati) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    CreaTabellaVoci(*c);
    c->BeginTrans();
    for (int i = 0; i < 400; ++i)
        c->Execute(QStringLiteral("INSERT INTO Voci (Codice, Note) VALUES (?, ?)"),
                   {QString::number(i), QString(300, 'n')});
    c->CommitTrans();
    const QString bak = cartella.file(QStringLiteral("Prova.bak"));
    ASSERT_TRUE(c->Compatta(bak));
    const QByteArray copia = rovina::Impronta(bak);

    // A table the rules ask for is missing.
    vb::Errore e(0, {});
    RegoleCompattazione regole;
    regole.TabelleRichieste = {QStringLiteral("Voci"), QStringLiteral("QDVersione")};
    EXPECT_FALSE(c->Compatta(bak, regole, &e));
    EXPECT_EQ(e.Number(), 3078);
    EXPECT_TRUE(e.Description().contains("QDVersione")) << e.Description().toStdString();
    EXPECT_EQ(rovina::Impronta(bak), copia);

    // Most rows gone: the copy stays unless the user says otherwise, and is asked with the sizes.
    c->Execute(QStringLiteral("DELETE FROM Voci WHERE ID > 20"));
    regole.TabelleRichieste = {QStringLiteral("voci")};
    QList<qint64> chiesto;
    // The callback captures risposta by reference, so the same rule first answers no and later
    // yes. chiesto records both sizes at each call: two entries mean that it was asked once, and
    // the first size has to be less than half the second.
    bool risposta = false;
    regole.ConfermaRiduzione = [&](qint64 archivio, qint64 copia) {
        chiesto << archivio << copia;
        return risposta;
    };
    EXPECT_FALSE(c->Compatta(bak, regole, &e));
    EXPECT_EQ(e.Number(), 3356);
    ASSERT_EQ(chiesto.size(), 2);
    EXPECT_LT(chiesto[0] * 2, chiesto[1]);
    EXPECT_EQ(rovina::Impronta(bak), copia);
    risposta = true;
    ASSERT_TRUE(c->Compatta(bak, regole, &e)) << e.Description().toStdString();
    EXPECT_NE(rovina::Impronta(bak), copia);
    EXPECT_EQ(Uno(*Connessione::Apri(bak, kChiaveProva), QStringLiteral("SELECT Count(*) FROM Voci")).CLng(),
              20);

    // A damaged page in the middle: the quick check finds it and the copy stays.
    const QByteArray buona = rovina::Impronta(bak);
    c->Close();
    const QString archivio = cartella.file(QStringLiteral("Prova.mdb"));
    ASSERT_TRUE(rovina::Danneggia(archivio, rovina::Danno::PaginaInMezzo));
    auto rovinato = Connessione::Apri(archivio, kChiaveProva, &e);
    ASSERT_TRUE(rovinato) << "the first page is sound";
    QString problema;
    // Opening does not reach the damaged page, so a successful Apri does not prove an archive
    // sound. ControlloRapido does the wider reading, and Compatta refuses with 3343 even when it
    // is given empty rules.
    EXPECT_FALSE(rovinato->ControlloRapido(&problema));
    EXPECT_FALSE(problema.isEmpty());
    EXPECT_FALSE(rovinato->Compatta(bak, {}, &e));
    EXPECT_EQ(e.Number(), 3343);
    EXPECT_TRUE(e.Description().contains("danneggiato"));
    EXPECT_EQ(rovina::Impronta(bak), buona);
}

// What the engine writes with the keys it derives once per process is what SQLCipher itself
// reads with the password: the sqlcipher program, a peer that knows nothing of the kept keys,
// reads the archive, its compacted form and its backup copy.
TEST(Archivio, LeChiaviDerivateUnaVoltaDannoArchiviCheSqlcipherLeggeConLaPassword) {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
        GTEST_SKIP() << "sqlcipher assente";
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    CreaTabellaVoci(*c);
    c->BeginTrans();
    for (int i = 0; i < 50; ++i)
        c->Execute(QStringLiteral("INSERT INTO Voci (Codice, Note) VALUES (?, ?)"),
                   {QString::number(i), QString(900, 'n')});
    c->CommitTrans();
    c->Execute(QStringLiteral("DELETE FROM Voci WHERE ID > 30"));
    const QString bak = cartella.file(QStringLiteral("Prova.bak"));
    ASSERT_TRUE(c->Compatta(bak));  // the copy and the VACUUM both work with the kept key
    c->Close();
    // Asks the shell for the row count and for the number of key derivation rounds, giving it the
    // password alone. Closing the write channel ends its input, so it finishes by itself; blank
    // lines are dropped, which leaves one entry for each answer.
    auto leggi = [&](const QString& file) {
        QProcess p;
        p.start(QStringLiteral("sqlcipher"), {file});
        p.write(QStringLiteral("PRAGMA key='%1';\nSELECT count(*) FROM Voci;\nPRAGMA kdf_iter;\n")
                    .arg(kChiaveProva)
                    .toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    EXPECT_EQ(leggi(cartella.file(QStringLiteral("Prova.mdb"))), (QStringList{"30", "64000"}));
    EXPECT_EQ(leggi(bak), (QStringList{"30", "64000"}));
    // The copy keeps its source's salt, so its key needs no derivation of its own.
    QFile a(cartella.file(QStringLiteral("Prova.mdb"))), b(bak);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // SQLCipher keeps the salt in the first 16 bytes of the file, in the clear. Equal bytes there
    // with the same password mean the same key.
    EXPECT_EQ(a.read(16), b.read(16));
    // Forgotten keys are derived again from the password.
    DimenticaChiavi();
    auto di_nuovo = Connessione::Apri(bak, kChiaveProva);
    ASSERT_TRUE(di_nuovo);
    EXPECT_EQ(Uno(*di_nuovo, QStringLiteral("SELECT Count(*) FROM Voci")).CLng(), 30);
    EXPECT_FALSE(Connessione::Apri(bak, QStringLiteral("altra")));
}

// The key the engine derives from a password and a file's salt is the one the sqlcipher shell
// derives itself: an archive the shell made with the password reads in the shell with the
// engine's key given raw, and the engine opens it with its own key (never falling back to the
// password). Passwords of one byte, of accented letters, and longer than the hash's block
// (hashed first by HMAC).
TEST(Archivio, LeChiaviDerivateSonoQuelleDellaShellSqlcipher) {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
        GTEST_SKIP() << "sqlcipher assente";
    CartellaProva cartella;
    // The passwords are turned to UTF-8 before derivation, so 'à' takes two bytes and '€' three;
    // engine and shell must agree on those bytes. The last password is 104 characters long.
    const QString password[] = {QStringLiteral("chiave-di-prova"), QStringLiteral("x"),
                                QString::fromUtf8("pàssword-€-ñ"),
                                QString(100, u'k') + QStringLiteral("fine")};
    int i = 0;
    for (const QString& p : password) {
        SCOPED_TRACE(p.toStdString());
        const QString file = cartella.file(QStringLiteral("Shell%1.mdb").arg(++i));
        ASSERT_EQ(RigheSqlcipher(file, p,
                                 "CREATE TABLE Voci (Codice TEXT); INSERT INTO Voci VALUES ('dalla shell')"),
                  QStringList());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray sale = f.read(chiavi::kSale);
        f.close();
        // The keys are forgotten so that PerFile has to derive one from this password and salt and
        // cannot answer with a kept one.
        DimenticaChiavi();
        const QByteArray grezza = chiavi::PerFile(p.toUtf8(), sale);
        ASSERT_TRUE(grezza.startsWith("x'")) << grezza.toStdString();
        // The raw form is x, a quote, 64 hexadecimal digits and a closing quote, 67 characters in
        // all; 64 digits are 32 bytes. Given in place of the password, it makes the shell skip its
        // own derivation, so a successful read proves the key right.
        EXPECT_EQ(grezza.size(), 2 + 64 + 1);
        EXPECT_EQ(RigheSqlcipher(file, QString::fromLatin1(grezza), "SELECT Codice FROM Voci"),
                  QStringList{"dalla shell"});
        auto c = Connessione::Apri(file, p);
        ASSERT_TRUE(c);
        EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Codice FROM Voci")).testo(), "dalla shell");
        c->Close();
        // True means that the engine still works with keys it derived itself and has not gone back
        // to handing the password to SQLCipher.
        EXPECT_TRUE(chiavi::ChiaviGrezzeAttive());
    }
}

// A data folder written by the previous version of the engine (its keys derived by another
// library): every archive opens with the derived key, the year copied from another one (same
// salt) too, and the engine never falls back to the password.
TEST(Archivio, OgniArchivioDiUnaCartellaDellaVersionePrecedenteSiApre) {
    CartellaProva cartella;
    const QString origine = QStringLiteral(CORVANE_SOURCE_DIR "/tests/platform/db/dati/studio-precedente/");
    QStringList archivi;
    QDirIterator it(origine, {QStringLiteral("*.mdb")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // origine ends with a slash, so cutting its length off leaves a relative path such as
        // DOC/Catalogo.mdb, used both to rebuild the tree and to find the expected code later.
        const QString relativo = it.next().mid(origine.size());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(cartella.file(relativo)).absolutePath()));
        ASSERT_TRUE(QFile::copy(origine + relativo, cartella.file(relativo)));
        QFile::setPermissions(cartella.file(relativo), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        archivi << relativo;
    }
    // The iterator promises no order, so the list is sorted before it is compared. The exact list
    // also keeps the test from passing on an empty or partial data folder.
    archivi.sort();
    ASSERT_EQ(archivi, (QStringList{"DIT/0001/DatiGenerali.mdb", "DIT/0001/Esercizio2023.mdb",
                                    "DIT/0001/Esercizio2024.mdb", "DOC/Catalogo.mdb", "DatiStudio.mdb"}));
    const QMap<QString, QString> codici{{"DatiStudio.mdb", "studio"},
                                        {"DOC/Catalogo.mdb", "catalogo"},
                                        {"DIT/0001/DatiGenerali.mdb", "generali"},
                                        {"DIT/0001/Esercizio2023.mdb", "esercizio"},
                                        {"DIT/0001/Esercizio2024.mdb", "esercizio"}};
    DimenticaChiavi();
    QStringList percorsi;
    for (const QString& a : archivi) percorsi << cartella.file(a);
    PreparaChiavi(percorsi, kChiaveProva);  // derived on other threads, as the start does
    for (const QString& a : archivi) {
        vb::Errore e(0, {});
        auto c = Connessione::Apri(cartella.file(a), kChiaveProva, &e);
        ASSERT_TRUE(c) << a.toStdString() << ": " << e.Description().toStdString();
        EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Codice FROM Voci")).testo(), codici.value(a))
            << a.toStdString();
        EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Descrizione FROM Voci")).testo(),
                  QString::fromUtf8("versione precedente àè"));
        c->Close();
    }
    EXPECT_TRUE(chiavi::ChiaviGrezzeAttive());
    // Forgetting the keys while derivations are under way or waiting loses nothing.
    PreparaChiavi(percorsi, kChiaveProva);
    // Called right after the preparation, while derivations may still be running or queued. The
    // opening below must get its key anyway; the first archive in sorted order is
    // DIT/0001/DatiGenerali.mdb, hence generali.
    DimenticaChiavi();
    auto c = Connessione::Apri(cartella.file(archivi.first()), kChiaveProva);
    ASSERT_TRUE(c);
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Codice FROM Voci")).testo(), "generali");
    EXPECT_TRUE(chiavi::ChiaviGrezzeAttive());
}

TEST(Archivio, UnUsoUnicoApreUnaVoltaSolaLoStessoArchivio) {
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    CreaTabellaVoci(*c);
    const QString percorso = c->Percorso();
    c->Close();
    auto altro = CreaArchivioProva(cartella, QStringLiteral("Altro.mdb"));
    altro->Close();
    // A temporary table belongs to its connection alone: it tells whether one was taken over.
    auto segnata = [](Connessione& x) { x.EseguiNativo(QStringLiteral("CREATE TEMP TABLE segno (x)")); };
    // Temporary tables are listed in sqlite_temp_master, which each connection has for itself.
    // Finding segno there therefore means that x is the very connection marked earlier, not a new
    // one on the same file.
    auto haSegno = [](Connessione& x) {
        Recordset rs;
        rs.Open(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE name = 'segno'"),
                x.shared_from_this());
        return rs.Value(0).CLng() == 1;
    };
    {
        // Within the life of uso a closed connection is kept and handed back by the next Apri on
        // the same file and key. The block sets its end, so the checks after it run without the
        // reuse.
        UsoUnico uso;
        auto a = Connessione::Apri(percorso, kChiaveProva);
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->ControlloRapido());
        segnata(*a);
        a->Close();
        // The same file with the same key takes the kept connection; another key does not.
        EXPECT_FALSE(Connessione::Apri(percorso, QStringLiteral("altra")));
        auto b = Connessione::Apri(percorso, kChiaveProva);
        ASSERT_TRUE(b);
        EXPECT_TRUE(haSegno(*b));
        // One with another archive attached is not kept.
        b->Attach(cartella.file(QStringLiteral("Altro.mdb")), QStringLiteral("altro"), kChiaveProva);
        b->Close();
        auto d = Connessione::Apri(percorso, kChiaveProva);
        ASSERT_TRUE(d);
        EXPECT_FALSE(haSegno(*d));
        segnata(*d);
        d->Close();
        // A file put in its place is another archive.
        ASSERT_TRUE(QFile::rename(percorso, percorso + QStringLiteral(".vecchio")));
        // d was marked and closed, so its connection may still be held on the file now called
        // .vecchio. The copy takes the old path but is a different file; matching by path alone
        // would hand back d's connection and write to the wrong archive.
        ASSERT_TRUE(QFile::copy(percorso + QStringLiteral(".vecchio"), percorso));
        auto e = Connessione::Apri(percorso, kChiaveProva);
        ASSERT_TRUE(e);
        EXPECT_FALSE(haSegno(*e));
        e->Execute(QStringLiteral("INSERT INTO Voci (Codice) VALUES ('nuovo')"));
        e->Close();
        // No row here proves that the insert through e went to the new file and not to the renamed
        // one.
        auto f = Connessione::Apri(percorso + QStringLiteral(".vecchio"), kChiaveProva);
        ASSERT_TRUE(f);
        EXPECT_EQ(Uno(*f, QStringLiteral("SELECT Count(*) FROM Voci")).CLng(), 0);
    }
    // Past the span every kept connection is closed: a new one is opened.
    auto g = Connessione::Apri(percorso, kChiaveProva);
    ASSERT_TRUE(g);
    EXPECT_FALSE(haSegno(*g));
    EXPECT_EQ(Uno(*g, QStringLiteral("SELECT Count(*) FROM Voci")).CLng(), 1);
}

TEST(Archivio, FormeJetEseguite) {
    // The Jet-only forms the program's statements use run on the engine as translated.
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    c->EseguiNativo(QStringLiteral("CREATE TABLE Piano (%1, %2, %3)")
                        .arg(DefinizioneCampo(QStringLiteral("Classe"), dbText, 1, false),
                             DefinizioneCampo(QStringLiteral("CodiceCEE"), dbText, 20, false),
                             DefinizioneCampo(QStringLiteral("Tipo"), dbText, 2, false)));
    c->EseguiNativo(QStringLiteral("CREATE TABLE Bilancio (%1, %2)")
                        .arg(DefinizioneCampo(QStringLiteral("Codice"), dbText, 20, false),
                             DefinizioneCampo(QStringLiteral("Importo"), dbCurrency, 0, false)));
    for (const char* r : {"1|AT.A|M", "1|AT.A.1|D", "4|EC|M"}) {
        const QStringList p = QString::fromLatin1(r).split('|');
        c->Execute(QStringLiteral("INSERT INTO Piano VALUES (?, ?, ?)"), {p[0], p[1], p[2]});
    }
    c->Execute(QStringLiteral("INSERT INTO Bilancio VALUES ('AT.A.1', 10.5)"));
    c->Execute(QStringLiteral("INSERT INTO Bilancio VALUES ('ZZ', 1)"));

    // The first query joins the three rows of Piano with AT.A.Z, from the one M row outside class
    // 4, and sorting by Classe gives 1|1|1|4. RIGHT JOIN keeps ZZ although Piano lacks it. In the
    // LEFT JOIN, '' & Null is an empty text, so the WHERE drops items without an amount and leaves
    // D/1. The longest CodiceCEE, AT.A.1, has 6 characters.
    struct Caso {
        const char* sql;
        const char* righe;  // the first column of each row, joined by '|'
    } casi[] = {
        {"( SELECT Classe, CodiceCEE, CodiceCEE AS CodiceOrder FROM Piano ) UNION ALL (SELECT Classe, "
         "CodiceCEE, "
         "CodiceCEE+'.Z' AS CodiceOrder FROM Piano WHERE TIPO = 'M' AND Classe <> '4') ORDER BY Classe, "
         "CodiceOrder",
         "1|1|1|4"},
        {"SELECT TOP 1 CodiceCEE FROM Piano ORDER BY CodiceCEE DESC", "EC"},
        {"SELECT Codice FROM Piano RIGHT JOIN Bilancio ON Piano.CodiceCEE = Bilancio.Codice ORDER BY Codice",
         "AT.A.1|ZZ"},
        {"SELECT IIF(IsNull(Tipo),'-',Tipo & '/' & Classe) FROM Piano LEFT JOIN Bilancio ON Bilancio.Codice "
         "= "
         "Piano.CodiceCEE WHERE '' & Codice <> '' ",
         "D/1"},
        {"SELECT Max( Len( CodiceCEE ) ) FROM Piano", "6"},
    };
    for (const auto& k : casi) {
        Recordset rs;
        rs.Open(QString::fromUtf8(k.sql), c);
        QStringList righe;
        for (; !rs.Eof(); rs.MoveNext()) righe << rs.Value(0).testo();
        EXPECT_EQ(righe.join('|'), QString::fromUtf8(k.righe)) << k.sql;
    }
    // UPDATE over a joined query: the amounts take the sign of their item; a code without an
    // item gets an empty amount.
    c->EseguiNativo(QStringLiteral("ALTER TABLE Piano ADD COLUMN %1")
                        .arg(DefinizioneCampo(QStringLiteral("Segno"), dbLong, 0, false)));
    c->Execute(QStringLiteral("UPDATE Piano SET Segno = -1 WHERE CodiceCEE = 'AT.A.1'"));
    c->Execute(QStringLiteral("INSERT INTO Bilancio VALUES ('EC', 2)"));
    c->Execute(QStringLiteral("UPDATE Piano SET Segno = 1 WHERE CodiceCEE = 'EC'"));
    // AT.A.1 goes from 10.5 to -10.5 and EC stays 2. ZZ has no row in Piano, so its Segno is Null
    // and 1 * Null leaves the amount empty. The 3 counts the rows updated, ZZ included.
    EXPECT_EQ(c->Execute(QStringLiteral("UPDATE (SELECT Bilancio.*, Segno FROM Bilancio LEFT JOIN Piano ON "
                                        "Piano.CodiceCEE=Bilancio.Codice) SET Importo=Importo * Segno")),
              3);
    Recordset importi;
    importi.Open(QStringLiteral("SELECT Codice, Importo FROM Bilancio ORDER BY Codice"), c);
    QStringList visti;
    for (; !importi.Eof(); importi.MoveNext())
        visti << importi.Value(0).testo() + QLatin1Char('=') + importi.Value(1).testo();
    EXPECT_EQ(visti.join('|'), QStringLiteral("AT.A.1=-10,5|EC=2|ZZ="));
    c->Execute(QStringLiteral("DELETE FROM Bilancio WHERE Codice = 'EC'"));

    EXPECT_EQ(c->Execute(QStringLiteral("DELETE * FROM Bilancio WHERE Codice = 'zz';")), 1);
    // A second statement is refused, not dropped.
    EXPECT_EQ(
        ErroreDi([&] { c->Execute(QStringLiteral("DELETE FROM Bilancio; DELETE FROM Piano")); }).Number(),
        3142);
    // One row, AT.A.1, is left. Had the first of the two statements run before the refusal, the
    // table would be empty.
    EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Bilancio")).CLng(), 1);
}

// A write the engine refuses as read-only says why, naming the archive, under the error number
// callers know (3027): a file moved, replaced or deleted under the open connection (another
// workstation restored or deleted the company), a folder or a file without write permission,
// a connection opened for reading only.
TEST(Archivio, UnSalvataggioDiSolaLetturaDiceLaSuaCausa) {
    CartellaProva cartella;
    const QString percorso = cartella.file(QStringLiteral("Azienda/Prova.mdb"));
    QDir().mkpath(cartella.file(QStringLiteral("Azienda")));
    const QString altro = cartella.file(QStringLiteral("Altro.mdb"));
    {
        auto c = CreaArchivioProva(cartella, QStringLiteral("Altro.mdb"));
        CreaTabellaVoci(*c);
    }
    const auto scrivi = [](Connessione& c) {
        return ErroreDi([&] { c.Execute(QStringLiteral("INSERT INTO Voci (Codice) VALUES ('x')")); });
    };
    const QString spostato =
        QStringLiteral("dopo la sua apertura il file è stato spostato, sostituito o eliminato");
    struct Caso {
        const char* nome;
        std::function<void()> dopoApertura;
        bool solaLettura;
        QString causa;
    };
    // The last two cases both open for reading only. When the file's permission is missing too,
    // that is the cause named; the plain statement about the way of opening is left for the case
    // where nothing else is wrong.
    const std::vector<Caso> casi = {
        {"rinominato", [&] { QFile::rename(percorso, percorso + QStringLiteral(".BAK")); }, false, spostato},
        {"sostituito",
         [&] {
             QFile::copy(altro, percorso + QStringLiteral(".nuovo"));
             // std::rename replaces an existing file in one step on POSIX systems, while
             // QFile::rename refuses to overwrite. The open connection is left with the old, now
             // nameless file.
             std::rename(QFile::encodeName(percorso + QStringLiteral(".nuovo")).constData(),
                         QFile::encodeName(percorso).constData());
         },
         false, spostato},
        {"eliminato", [&] { QFile::remove(percorso); }, false, spostato},
        {"cartella senza permesso di scrittura",
         [&] {
             // The file itself stays writable here. SQLite has to create its journal next to the
             // archive before changing it, and that is what fails in a folder without write
             // permission.
             QFile::setPermissions(cartella.file(QStringLiteral("Azienda")),
                                   QFile::ReadOwner | QFile::ExeOwner);
         },
         false, QStringLiteral("la cartella dell'archivio è di sola lettura per questo utente")},
        {"file senza permesso di scrittura", [&] { QFile::setPermissions(percorso, QFile::ReadOwner); }, true,
         QStringLiteral("il file è di sola lettura per questo utente")},
        {"aperto in sola lettura", [] {}, true, QStringLiteral("l'archivio è stato aperto in sola lettura")},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Folder permission comes first: without it the removals and the copy below would fail
        // after the case that took it away.
        QFile::setPermissions(cartella.file(QStringLiteral("Azienda")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(percorso);
        QFile::remove(percorso + QStringLiteral(".BAK"));
        ASSERT_TRUE(QFile::copy(altro, percorso));
        QFile::setPermissions(percorso, QFile::ReadOwner | QFile::WriteOwner);
        vb::Errore e(0, {});
        rovina::SenzaPrivilegiSuiFile comeUnUtente;
        const ConnessionePtr c = caso.solaLettura ? Connessione::ApriSolaLettura(percorso, kChiaveProva, &e)
                                                  : Connessione::Apri(percorso, kChiaveProva, &e);
        ASSERT_TRUE(c) << e.Description().toStdString();
        EXPECT_EQ(Uno(*c, QStringLiteral("SELECT Count(*) FROM Voci")).CLng(), 0);
        caso.dopoApertura();
        e = scrivi(*c);
        EXPECT_EQ(e.Number(), 3027) << e.Description().toStdString();
        EXPECT_TRUE(e.Description().startsWith(QStringLiteral("Impossibile aggiornare l'archivio '") +
                                               percorso + QStringLiteral("': ") + caso.causa))
            << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(QStringLiteral("Nessuna modifica è stata salvata.")));
        if (caso.causa == spostato) {
            EXPECT_TRUE(e.Description().endsWith(QStringLiteral("Chiudere e riaprire l'azienda.")));
        }
    }
    QFile::setPermissions(cartella.file(QStringLiteral("Azienda")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// An archive on a disk mounted read-only (a mount of its own in a child process, which needs
// the right to mount; without it the case is skipped): refused at the opening for writing,
// and a write on a connection for reading says the disk is read-only.
TEST(Archivio, UnArchivioSuUnDiscoDiSolaLettura) {
    CartellaProva cartella;
    {
        auto c = CreaArchivioProva(cartella, QStringLiteral("Prova.mdb"));
        CreaTabellaVoci(*c);
    }
    const QString percorso = cartella.file(QStringLiteral("Prova.mdb"));
    const QByteArray dove = QFile::encodeName(QFileInfo(percorso).absolutePath());
    // The child's results come back through this pipe as text, because checks failing in a forked
    // process would not be counted by the test runner in the parent.
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        ::close(tubo[0]);
        QByteArray esito;
        // The order matters. unshare gives the child a mount table of its own; making / private
        // keeps later mounts from spreading to the rest of the system; binding the folder onto
        // itself turns it into a mount point; and the read-only flag takes effect with the
        // remount, since a first bind ignores it. A failure at any step ends in SALTA.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(dove.constData(), dove.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, dove.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            esito = "SALTA";
        } else {
            vb::Errore e(0, {});
            const bool aperto = bool(Connessione::Apri(percorso, kChiaveProva, &e));
            // Each value ends with a newline: opened or not, number, description. The second pair
            // follows without a final newline, so the parent gets exactly five parts, provided
            // that no message contains a line break.
            esito = QByteArray::number(aperto) + '\n' + QByteArray::number(int(e.Number())) + '\n' +
                    e.Description().toUtf8() + '\n';
            const ConnessionePtr c = Connessione::ApriSolaLettura(percorso, kChiaveProva, &e);
            if (c)
                e = ErroreDi([&] { c->Execute(QStringLiteral("INSERT INTO Voci (Codice) VALUES ('x')")); });
            esito += QByteArray::number(int(e.Number())) + '\n' + e.Description().toUtf8();
        }
        // The child leaves with _exit right after this, which skips destructors and exit handlers;
        // otherwise its copy of cartella could clear the folder that the parent still uses.
        [[maybe_unused]] const auto scritti = ::write(tubo[1], esito.constData(), size_t(esito.size()));
        ::_exit(0);
    }
    ::close(tubo[1]);
    QByteArray letto;
    char buf[4096];
    // read returns 0 once no write end is open any more, which is why the parent closed its own
    // first; with it open the loop would never end.
    for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) > 0;) letto.append(buf, n);
    ::close(tubo[0]);
    ::waitpid(figlio, nullptr, 0);
    if (letto == "SALTA") GTEST_SKIP() << "no right to mount a read-only folder here";
    const QStringList righe = QString::fromUtf8(letto).split(u'\n');
    ASSERT_EQ(righe.size(), 5) << letto.toStdString();
    // A connection for writing is refused at once with 3051, whereas one for reading opens and the
    // refusal comes at the insert, with 3027. Both messages give the disk as the cause, not the
    // file or its folder.
    EXPECT_EQ(righe[0], "0");
    EXPECT_EQ(righe[1], "3051");
    EXPECT_EQ(righe[2],
              QStringLiteral("L'archivio '%1' è di sola lettura (il disco che lo contiene è di sola "
                             "lettura): non si possono salvare modifiche.")
                  .arg(percorso));
    EXPECT_EQ(righe[3], "3027");
    EXPECT_EQ(righe[4],
              QStringLiteral("Impossibile aggiornare l'archivio '%1': il disco che lo contiene è di "
                             "sola lettura. Nessuna modifica è stata salvata.")
                  .arg(percorso));
}

namespace {

// Counts the statements SQLite still holds for the connection by walking its list from the null
// start. Finalized ones leave the list, so the figure shows how many are being kept.
int istruzioniPreparate(sqlite3* db) {
    int n = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st)) ++n;
    return n;
}

// Tells whether this process has the file open by comparing the targets of the links in
// /proc/self/fd, so it depends on Linux. The path is made canonical first because those links give
// the resolved path; the file must exist, or the canonical path is empty.
bool fileAperto(const QString& percorso) {
    const QString reale = QFileInfo(percorso).canonicalFilePath();
    const QDir fd(QStringLiteral("/proc/self/fd"));
    for (const QString& n : fd.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fd.filePath(n)) == reale) return true;
    return false;
}

// The layer's own rows written with one text again and again (a spool's thousands) reuse one
// prepared statement: each run with its own values and none left from the one before, a failed
// run leaves it ready for the next, at most a few texts are kept, and closing the connection
// lets the file go.
TEST(Archivio, LeRigheDelloStessoTestoRiusanoUnaIstruzione) {
    CartellaProva cartella;
    const QString percorso = cartella.file("lavoro.db");
    auto c = db::Connessione::ApriFileLavoro(percorso, true, false);
    ASSERT_TRUE(c);
    c->EseguiNativo("CREATE TABLE t (a TEXT NOT NULL, b INTEGER, UNIQUE (a))");
    const QString inserisci = "INSERT INTO t (a, b) VALUES (?, ?)";
    // Opening and creating the table may have left statements of their own, so the later figures
    // are measured against this one.
    const int prima = istruzioniPreparate(c->handle());
    for (int i = 0; i < 500; ++i) {
        const vb::Variante b = i % 3 == 0 ? vb::Variante() : vb::Variante(long(i));
        EXPECT_EQ(c->EseguiNativo(inserisci, {vb::Variante(QString::number(i)), b}), 1);
    }
    EXPECT_EQ(istruzioniPreparate(c->handle()), prima + 1);
    // A repeated key fails, and the statement goes on with the next row.
    EXPECT_THROW(c->EseguiNativo(inserisci, {vb::Variante(QStringLiteral("7")), vb::Variante(1L)}),
                 vb::Errore);
    EXPECT_EQ(c->EseguiNativo(inserisci, {vb::Variante(QStringLiteral("x")), vb::Variante(9L)}), 1);
    // A value not given is Null, as in a statement prepared afresh, not the one of the run before.
    EXPECT_EQ(c->EseguiNativo(inserisci, {vb::Variante(QStringLiteral("solo"))}), 1);
    long attesa = 9;
    for (int i = 0; i < 500; ++i)
        if (i % 3 != 0) attesa += i;
    {
        db::Recordset r;
        r.Open("SELECT count(*) AS n, count(b) AS nb, sum(b) AS s FROM t", c);
        // 500 rows of the loop, 'x' and 'solo' make 502. Of those, 'solo' and the 167 multiples of
        // 3 from 0 to 498 have a Null b, so count(b) is 501 - 167, that is 334.
        EXPECT_EQ(r.Value("n").CLng(), 502);
        EXPECT_EQ(r.Value("nb").CLng(), 501 - 167) << "a Null bound or left out after a value stays Null";
        EXPECT_EQ(r.Value("s").CLng(), attesa);
    }
    // The number is written into the SQL, so these are 20 different texts. At most 8 statements
    // more than at the start may remain, which shows that old texts are let go instead of piling
    // up.
    for (int i = 0; i < 20; ++i)
        c->EseguiNativo(QStringLiteral("UPDATE t SET b = %1 WHERE a = ?").arg(i),
                        {vb::Variante(QStringLiteral("x"))});
    EXPECT_LE(istruzioniPreparate(c->handle()), prima + 8);
    // Checked while open as well, so that the false after Close means something: the probe is able
    // to see this file.
    EXPECT_TRUE(fileAperto(percorso));
    c->Close();
    EXPECT_FALSE(fileAperto(percorso)) << "no statement kept holds the file once closed";
}

}  // namespace
