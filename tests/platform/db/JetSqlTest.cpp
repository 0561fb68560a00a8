/*
 * Fixes the text TraduciJet must produce from Jet SQL by comparing whole strings; no database is
 * opened. Each call stands alone and returns the translated statement, with the target and the
 * query kept apart for a SELECT INTO, and the paths of the archives named by IN clauses. The last
 * test feeds it broken statements, which must come back without a crash.
 */
#include "platform/db/JetSql.h"

#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this overload through the namespace of its argument, so it must stay in the
// global one, where QString lives. It makes a failed comparison show readable text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using db::TraduciJet;

// Blanks are part of what is compared. Text left alone keeps its own, as in COUNT( * ), while
// Left(A,2) comes back with a blank after the comma and Nz(Importo, 0) without one.
TEST(JetSql, TabellaDeiCasi) {
    // Dates are read month first: #1/2/2024 10:05# is 2 January, with the seconds filled in as 00.
    // True becomes -1, which is why IsNull negates SQLite's 1. A name after a dot, as in T.True,
    // is left as a column.
    struct Caso {
        // A question mark depends on its place: within a LIKE pattern it is a wildcard and becomes
        // _, outside a literal it is a parameter and stays.
        const char* jet;
        // An UPDATE over a join turns each value into a subquery on the joined table. It starts
        // from (SELECT 1) with a LEFT JOIN, so it still yields a row when nothing matches; the
        // INNER JOIN and both conditions move into the rowid IN filter, which picks the rows to
        // change.
        const char* sqlite;
    } casi[] = {
        // Names, literals and dates.
        {"SELECT [Nome Campo] FROM [Tabella]", "SELECT \"Nome Campo\" FROM \"Tabella\""},
        {"SELECT * FROM T WHERE D = #12/31/2024#", "SELECT * FROM T WHERE D = '2024-12-31 00:00:00'"},
        {"SELECT * FROM T WHERE D >= #1/2/2024 10:05#", "SELECT * FROM T WHERE D >= '2024-01-02 10:05:00'"},
        {"SELECT * FROM T WHERE Nome = \"O'Hara\"", "SELECT * FROM T WHERE Nome = 'O''Hara'"},
        {"SELECT * FROM T WHERE Nome = 'a & b' AND X = True",
         "SELECT * FROM T WHERE Nome = 'a & b' AND X = -1"},
        {"UPDATE T SET F = False WHERE T.True = 1", "UPDATE T SET F = 0 WHERE T.True = 1"},
        {"SELECT * FROM Macro WHERE FlagProspetto ORDER BY Sequenza",
         "SELECT * FROM Macro WHERE FlagProspetto ORDER BY Sequenza"},
        // "&" joins texts with Null as empty, binding looser than arithmetic and tighter than comparisons.
        {"SELECT * FROM Macro WHERE '' & CodiceInterno<>''",
         "SELECT * FROM Macro WHERE (coalesce('','') || coalesce(CodiceInterno,''))<>''"},
        {"SELECT Trim(Cognome & ' ' & Nome) AS Dati FROM P",
         "SELECT jet_trim((coalesce(Cognome,'') || coalesce(' ','') || coalesce(Nome,''))) AS Dati FROM P"},
        {"SELECT a + 1 & b FROM T", "SELECT (coalesce(a + 1,'') || coalesce(b,'')) FROM T"},
        {"SELECT 'x' + Nome FROM T", "SELECT 'x' || Nome FROM T"},
        {"SELECT a + b FROM T", "SELECT a + b FROM T"},
        // Functions.
        {"SELECT IIF(IsNull(SubCodice),'',SubCodice & ') ') FROM T",
         "SELECT (CASE WHEN (-((SubCodice) IS NULL)) THEN '' ELSE (coalesce(SubCodice,'') || coalesce(') "
         "','')) END) FROM T"},
        {"SELECT Nz(Importo, 0), Nz(Nome) FROM T", "SELECT coalesce(Importo,0), coalesce(Nome,'') FROM T"},
        {"SELECT Left(A,2), RIGHT(A, 3), Mid(A,2,1), InStr(A,'x'), Len(A) FROM T",
         "SELECT jet_left(A, 2), jet_right(A, 3), jet_mid(A, 2, 1), jet_instr(A, 'x'), jet_len(A) FROM T"},
        {"SELECT UCase(A), LCase(A), Space(Livello*4), Format(D,'dd/mm/yyyy'), Val(A) FROM T",
         "SELECT jet_ucase(A), jet_lcase(A), jet_space(Livello*4), jet_format(D, 'dd/mm/yyyy'), jet_val(A) "
         "FROM T"},
        {"INSERT INTO E (Codice,Inizio) VALUES ('2024',DateValue('01/01/2024'))",
         "INSERT INTO E (Codice,Inizio) VALUES ('2024',jet_datevalue('01/01/2024'))"},
        {"SELECT Sum(Importo) AS S, CCur(A), CLng(B), Year(D) FROM T",
         "SELECT jet_sum(Importo) AS S, jet_ccur(A), jet_clng(B), jet_year(D) FROM T"},
        {"SELECT COUNT( * ) AS nRecord from QDVersione", "SELECT COUNT( * ) AS nRecord from QDVersione"},
        // Statement forms.
        {"SELECT TOP 5 * FROM T ORDER BY A", "SELECT * FROM T ORDER BY A LIMIT 5"},
        {"SELECT * FROM T WHERE ID IN (SELECT TOP 1 ID FROM U)",
         "SELECT * FROM T WHERE ID IN (SELECT ID FROM U LIMIT 1)"},
        {"DELETE * FROM Macro WHERE CodiceMacro = ''", "DELETE FROM Macro WHERE CodiceMacro = ''"},
        {"SELECT DISTINCTROW A FROM T", "SELECT DISTINCT A FROM T"},
        {"SELECT * FROM A RIGHT JOIN B ON A.k = B.k WHERE B.x = 1",
         "SELECT * FROM B LEFT JOIN A ON A.k = B.k WHERE B.x = 1"},
        {"SELECT * FROM A RIGHT OUTER JOIN (SELECT k FROM C) AS B ON A.k = B.k",
         "SELECT * FROM (SELECT k FROM C) AS B LEFT JOIN A ON A.k = B.k"},
        {"( SELECT A FROM T ) UNION ALL (SELECT B FROM U) ORDER BY 1",
         " SELECT A FROM T  UNION ALL SELECT B FROM U ORDER BY 1"},
        {"SELECT * FROM T WHERE Nome LIKE 'ab*c?'", "SELECT * FROM T WHERE Nome LIKE 'ab%c_'"},
        {"SELECT * FROM T WHERE A <> ? AND B = ?", "SELECT * FROM T WHERE A <> ? AND B = ?"},
        {"SELECT a Mod 2 FROM T", "SELECT a % 2 FROM T"},
        {"UPDATE (SELECT B.*, Segno FROM B LEFT JOIN P ON P.C=B.c) SET Imp=Imp * Segno",
         "UPDATE \"B\" SET \"Imp\" = (SELECT Imp * Segno FROM (SELECT 1) LEFT JOIN \"P\" ON P.C=B.c)"},
        {"UPDATE (SELECT * FROM B INNER JOIN P ON P.C=B.c WHERE P.T = 'x') SET B.F = True WHERE Imp > 0",
         "UPDATE \"B\" SET \"F\" = (SELECT -1 FROM (SELECT 1) LEFT JOIN \"P\" ON P.C=B.c) WHERE rowid IN "
         "(SELECT "
         "\"B\".rowid FROM \"B\" INNER JOIN \"P\" ON P.C=B.c WHERE (P.T = 'x') AND (Imp > 0))"},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(TraduciJet(QString::fromUtf8(c.jet)).Sql, QString::fromUtf8(c.sqlite)) << c.jet;
    }
}

TEST(JetSql, ArchivioEsternoESelectInto) {
    auto t = TraduciJet(
        QStringLiteral("SELECT * INTO PianoContiCEE FROM _PianoContiCEE IN '/tmp/x y/Tabelle.mdb'"));
    // SELECT INTO comes back in pieces: the target here, and in Select the query without its INTO
    // and IN clauses, its table qualified with jetin1.
    EXPECT_EQ(t.TabellaInto, QStringLiteral("PianoContiCEE"));
    EXPECT_EQ(t.Select, QStringLiteral("SELECT * FROM jetin1.\"_PianoContiCEE\""));
    // Stops the test here on a wrong count, since the next line reads element 0.
    ASSERT_EQ(t.ArchiviEsterni.size(), 1);
    EXPECT_EQ(t.ArchiviEsterni[0], QStringLiteral("/tmp/x y/Tabelle.mdb"));

    // The same file twice is attached once; a path with a quote never reaches the SQL text.
    t = TraduciJet(
        QStringLiteral("SELECT * FROM A IN 'c:\\o''k.mdb' WHERE ID IN (SELECT ID FROM B IN 'c:\\o''k.mdb')"));
    EXPECT_EQ(t.Sql, QStringLiteral("SELECT * FROM jetin1.\"A\" WHERE ID IN (SELECT ID FROM jetin1.\"B\")"));
    // The path is given as the file system knows it: the doubled quote of the SQL literal is back
    // to a single one.
    EXPECT_EQ(t.ArchiviEsterni, QStringList{QStringLiteral("c:\\o'k.mdb")});
    // t is assigned anew by each call, so the target of the earlier SELECT INTO must not linger in
    // it.
    EXPECT_TRUE(t.TabellaInto.isEmpty());

    // "x IN (...)" is a list, not a file.
    t = TraduciJet(QStringLiteral("SELECT * FROM T WHERE Tipo IN ('A','B')"));
    // What follows IN decides: a parenthesis opens a list or a subquery, a quoted text names an
    // archive.
    EXPECT_TRUE(t.ArchiviEsterni.isEmpty());
    EXPECT_EQ(t.Sql, QStringLiteral("SELECT * FROM T WHERE Tipo IN ('A','B')"));
}

TEST(JetSql, TestoMalformatoPassaSenzaDanni) {
    // Unfinished literals, names and parentheses never crash the translator; what it cannot
    // read goes to the engine, which refuses it.
    for (const char* s : {"SELECT 'abc", "SELECT [Nome", "SELECT #12/31", "SELECT ((a", "SELECT a)) FROM",
                          "&", "", "IIf(", "SELECT TOP FROM T", "DELETE *", "SELECT * FROM A RIGHT JOIN"}) {
        // Returning at all is the main check; the expectation adds that no target table is made up
        // for a text without INTO.
        const auto t = TraduciJet(QString::fromUtf8(s));
        EXPECT_TRUE(t.TabellaInto.isEmpty()) << s;
    }
    // No closing quote is added: SELECT 'abc' would be a valid statement and hide the mistake from
    // the engine.
    EXPECT_EQ(TraduciJet(QStringLiteral("SELECT 'abc")).Sql, QStringLiteral("SELECT 'abc"));
}
