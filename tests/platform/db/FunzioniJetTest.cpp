/*
 * Runs the SQL functions that stand in for Jet's inside SQLite and compares the text of each
 * result with one worked out by hand. The first test notes the name and argument count of each
 * case it runs, compares that set with the one built from the function table, and then looks up in
 * it the names the translator writes. The second test calls the date helpers directly, with no
 * connection: first the shape of a text, then the date read from it, and last a date written back
 * as text.
 */
#include "ArchivioProva.h"

#include "platform/db/Database.h"
#include "platform/db/JetSql.h"
#include "platform/db/Motore.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <algorithm>
#include <set>
#include <utility>

using namespace db;

namespace {

// The text SQLite gives for the first column of the one row of a statement, as written (no
// translation); the engine's message when it fails.
QString Risultato(Connessione& c, const QString& sql) {
    // Stays null when the prepare fails; sqlite3_finalize accepts null, so the one call at the end
    // serves both outcomes.
    sqlite3_stmt* st = nullptr;
    // Kept in a local because the prepare takes a pointer and a length in bytes, not characters:
    // 'à' counts as two.
    const QByteArray b = sql.toUtf8();
    QString r;
    // The step runs only after a successful prepare. A NULL column ends up equal to an empty text
    // here, so a case that must tell the two apart needs visible marks: were nz(NULL) to give
    // NULL, '|' || nz(NULL) || '|' would be NULL too and not "||".
    if (sqlite3_prepare_v2(c.handle(), b.constData(), int(b.size()), &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        r = QStringLiteral("errore: ") + QString::fromUtf8(sqlite3_errmsg(c.handle()));
    // Must come after the text is copied into r: finalizing frees the memory the column pointer
    // refers to.
    sqlite3_finalize(st);
    return r;
}

}  // namespace

// Every function of the table, under each of its names and with each count of arguments it
// takes, called in SQL as it reaches the engine, against a result worked out by hand; and no name
// or count is registered without such a case.
TEST(FunzioniJet, OgniNomeConOgniNumeroDiArgomentiDaIlSuoRisultato) {
    // Declared before the connection, so it is destroyed after the connection pointer has been
    // released.
    CartellaProva cartella;
    auto c = CreaArchivioProva(cartella);
    // sql holds the real call; nome and argomenti say which table entry it stands for. Only those
    // two reach the coverage check below, so keep them in step with sql by hand.
    const struct Caso {
        const char* nome;
        int argomenti;
        const char* sql;
        // Compared as text, so the type of the result shows: val(' 7 ') is a real and gives 7.0,
        // clng(3.5) an integer and gives 4. Halves go to the even neighbour (2.5 to 2, 3.5 to 4,
        // -2.5 to -2), while jet_int goes down, from -2.5 to -3.0.
        const char* atteso;
    } casi[] = {
        {"jet_left", 2, "jet_left('abcdef', 2)", "ab"},
        {"jet_right", 2, "jet_right('abcdef', 2)", "ef"},
        {"jet_mid", 2, "jet_mid('abcdef', 5)", "ef"},
        {"jet_mid", 3, "jet_mid('abcdef', 2, 3)", "bcd"},
        {"mid", 2, "mid('abcdef', 5)", "ef"},
        {"mid", 3, "mid('abcdef', 2, 3)", "bcd"},
        {"jet_instr", 2, "jet_instr('Abc', 'B')", "2"},
        {"jet_instr", 3, "jet_instr(3, 'abcabc', 'A')", "4"},
        {"jet_instr", 4, "jet_instr(3, 'abcabc', 'C', 0)", "0"},
        {"instr", 2, "instr('Abc', 'B')", "2"},
        {"instr", 3, "instr(3, 'abcabc', 'A')", "4"},
        {"instr", 4, "instr(3, 'abcabc', 'C', 1)", "3"},
        {"jet_len", 1, "jet_len('àbc')", "3"},
        {"len", 1, "len('àbc')", "3"},
        {"jet_trim", 1, "'|' || jet_trim('  a b  ') || '|'", "|a b|"},
        {"jet_ltrim", 1, "'|' || jet_ltrim('  a ') || '|'", "|a |"},
        {"jet_rtrim", 1, "'|' || jet_rtrim('  a ') || '|'", "|  a|"},
        {"jet_ucase", 1, "jet_ucase('àb')", "ÀB"},
        {"ucase", 1, "ucase('àb')", "ÀB"},
        {"jet_lcase", 1, "jet_lcase('ÀB')", "àb"},
        {"lcase", 1, "lcase('ÀB')", "àb"},
        {"jet_space", 1, "'[' || jet_space(3) || ']'", "[   ]"},
        {"space", 1, "'[' || space(2) || ']'", "[  ]"},
        {"jet_format", 1, "jet_format(12.5)", "12,5"},
        {"jet_format", 2, "jet_format(1234.5, '#,##0.00')", "1.234,50"},
        {"format", 1, "format(12.5)", "12,5"},
        {"format", 2, "format('2024-12-31', 'dd/mm/yyyy')", "31/12/2024"},
        {"jet_val", 1, "jet_val('12.5abc')", "12.5"},
        {"val", 1, "val(' 7 ')", "7.0"},
        {"jet_datevalue", 1, "jet_datevalue('31/12/2024')", "2024-12-31 00:00:00"},
        {"datevalue", 1, "datevalue('2024-12-31 10:20:30')", "2024-12-31 00:00:00"},
        {"jet_ccur", 1, "jet_ccur(1.23456)", "1.2346"},
        {"ccur", 1, "ccur('2,5')", "2.5"},
        {"jet_clng", 1, "jet_clng(2.5)", "2"},
        {"clng", 1, "clng(3.5)", "4"},
        {"cint", 1, "cint(-2.5)", "-2"},
        {"jet_cdbl", 1, "jet_cdbl(3)", "3.0"},
        {"cdbl", 1, "cdbl('1,5')", "1.5"},
        {"jet_cstr", 1, "jet_cstr(12.5)", "12,5"},
        {"cstr", 1, "cstr(7)", "7"},
        {"jet_int", 1, "jet_int(-2.5)", "-3.0"},
        {"jet_year", 1, "jet_year('2024-12-31')", "2024"},
        {"year", 1, "year('2023-01-02 03:04:05')", "2023"},
        {"jet_month", 1, "jet_month('2024-12-31')", "12"},
        {"month", 1, "month('2023-01-02')", "1"},
        {"jet_day", 1, "jet_day('2024-12-31')", "31"},
        {"day", 1, "day('2023-01-02')", "2"},
        {"jet_now", 0,
         "jet_now() GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'", "1"},
        {"jet_date", 0, "jet_date() GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] 00:00:00'", "1"},
        {"iif", 3, "iif(1 > 2, 'a', 'b')", "b"},
        {"nz", 1, "'|' || nz(NULL) || '|'", "||"},
        {"nz", 2, "nz(NULL, 'x')", "x"},
        {"like", 2, "like('ÀB%', 'àbc')", "1"},
        {"like", 3, "like('a!%%', 'A%z', '!')", "1"},
        // Exact where a sum of doubles gives 0.30000000000000004.
        {"jet_sum", 1, "(SELECT jet_sum(x) FROM (SELECT 0.1 AS x UNION ALL SELECT 0.2))", "0.3"},
        {"sum", 1, "(SELECT sum(x) FROM (SELECT 0.1 AS x UNION ALL SELECT 0.2))", "0.3"},
    };
    // Keyed by name and count together: mid with two arguments and mid with three are separate
    // entries.
    std::set<std::pair<QString, int>> provate;
    for (const Caso& k : casi) {
        EXPECT_EQ(Risultato(*c, QStringLiteral("SELECT ") + QString::fromUtf8(k.sql)),
                  QString::fromUtf8(k.atteso))
            << k.sql;
        // Reached even when the result was wrong, since EXPECT_EQ does not leave the loop; a wrong
        // value therefore does not also show up as a missing case.
        provate.insert({QString::fromLatin1(k.nome), k.argomenti});
    }
    // Expands the table into the same kind of pairs: an entry that takes 2 to 4 arguments gives
    // three pairs for each of its names. A null name adds none, as the loop condition tests it
    // first.
    std::set<std::pair<QString, int>> registrate;
    for (const motore::FunzioneJet& f : motore::FunzioniJet())
        for (const char* nome : {f.tradotta, f.nativa})
            for (int n = f.minimoArgomenti; nome && n <= f.massimoArgomenti; ++n)
                registrate.insert({QString::fromLatin1(nome), n});
    // Works both ways: it also fails for a case whose name or count the table does not hold.
    EXPECT_EQ(registrate, provate);

    // Each name the translator writes for a Jet function is one the table registers.
    for (const char* jet :
         {"Left(a, 1)", "Right(a, 1)", "Mid(a, 1)", "InStr(a, 'x')", "Len(a)",    "Trim(a)", "LTrim(a)",
          "RTrim(a)",   "UCase(a)",    "LCase(a)",  "Space(1)",      "Format(a)", "Val(a)",  "DateValue(a)",
          "CCur(a)",    "CLng(a)",     "CInt(a)",   "CDbl(a)",       "CStr(a)",   "Int(a)",  "Year(a)",
          "Month(a)",   "Day(a)",      "Now()",     "Date()",        "Sum(a)"}) {
        const QString sql = TraduciJet(QStringLiteral("SELECT ") + QString::fromLatin1(jet) + " FROM T").Sql;
        // Takes the second word and cuts it at the parenthesis: "SELECT jet_left(a, 1) FROM T"
        // gives "jet_left(a," and then "jet_left".
        const QString nome = sql.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('('), 0, 0);
        // Looks for the name alone, with whatever count it is registered.
        EXPECT_TRUE(
            std::any_of(registrate.begin(), registrate.end(), [&](const auto& r) { return r.first == nome; }))
            << jet << " -> " << sql.toStdString();
    }
}

// The stored shape of a date, which makes a text a date to the functions, and the date it reads.
TEST(FunzioniJet, LaFormaDiUnaDataMemorizzata) {
    // Shape and date are separate verdicts: 2023-02-29 has the right shape, but there is no such
    // day, so reading it must give an invalid date.
    const struct {
        const char* testo;
        bool forma;
        QDateTime data;  // invalid: no date
    } casi[] = {
        {"2024-12-31", true, QDateTime(QDate(2024, 12, 31), QTime(0, 0))},
        {"2024-12-31 23:59:58", true, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))},
        {"2024-02-29 10:00:00", true, QDateTime(QDate(2024, 2, 29), QTime(10, 0))},
        {"2023-02-29", true, {}},
        {"2024-13-45", true, {}},
        {"2024-12-31 24:00:00", true, {}},
        {"2024-12-31 ", false, {}},
        {" 2024-12-31", false, {}},
        {"2024-1-31", false, {}},
        {"2024/12/31", false, {}},
        {"31-12-2024", false, {}},
        {"2024-12-31T10:00:00", false, {}},
        {"2024-12-31 10:00", false, {}},
        {"2024-12-31 10:00:00.5", false, {}},
        {"2024-12-3a", false, {}},
        {"", false, {}},
    };
    for (const auto& k : casi) {
        const QByteArray b(k.testo);
        EXPECT_EQ(motore::FormaDiData(reinterpret_cast<const unsigned char*>(b.constData()), b.size()),
                  k.forma)
            << k.testo;
        // DataDaTesto is held to a result only for texts that have the shape.
        if (k.forma) {
            EXPECT_EQ(motore::DataDaTesto(QString::fromLatin1(b)), k.data) << k.testo;
        }
    }
    // The length given is that of a bare date, so it is the null pointer that must be refused.
    EXPECT_FALSE(motore::FormaDiData(nullptr, 10));
    // Digits of another script are no digits of the shape.
    const QByteArray altre = QString::fromUtf8("２０２４-12-31").toUtf8();
    // Each of the four wide digits takes three bytes in UTF-8, so this text is 18 bytes long where
    // the plain date has 10.
    EXPECT_FALSE(
        motore::FormaDiData(reinterpret_cast<const unsigned char*>(altre.constData()), altre.size()));
    // The way back to text pads each part with zeros: month 1 is written 01.
    EXPECT_EQ(motore::TestoData(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
              QStringLiteral("2024-01-02 03:04:05"));
}
