/*
 * Drives a Recordset that behaves like ADO's over a real archive: moving and positions, field
 * types, edits, then searching, filtering and sorting. GoogleTest builds the fixture anew for each
 * test, so each starts from the same four rows. Within a test the order of the steps matters,
 * because the current row, a pending edit, the filter and the sort carry over from one check to
 * the next. Failures are expected by error number, and stored values are read back through a
 * second Recordset.
 */
#include "ArchivioProva.h"

#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// The rows go in as b, a, C, d, so the counter and the alphabet disagree, and the mixed case tells
// a comparison that ignores case from one that does not.
class RecordsetProva : public ::testing::Test {
  protected:
    void SetUp() override {
        c = CreaArchivioProva(cartella);
        CreaTabellaVoci(*c);
        // This index is what makes the duplicate code fail later on. Its comparison ignores case,
        // so 'B' collides with 'b'.
        c->EseguiNativo(QStringLiteral("CREATE UNIQUE INDEX idxCodice ON Voci (Codice)"));
        const char* righe[][3] = {
            {"b", "Bravo", "2.5"}, {"a", "alfa", "1"}, {"C", "charlie", "-3.25"}, {"d", "Delta", "10"}};
        // Gives b the 1st of January, a the 2nd, C the 3rd and d the 4th; the search by date
        // counts on this.
        int giorno = 1;
        for (auto& r : righe)
            c->Execute(
                QStringLiteral("INSERT INTO Voci (Codice, Descrizione, Importo, Data) VALUES (?, ?, ?, ?)"),
                {r[0], r[1], *vb::Valuta::daTestoSql(QString::fromLatin1(r[2])), QDate(2024, 1, giorno++)});
    }
    // Walks the rows in the filter and sort in force and leaves rs at the end, so a caller that
    // needs a current row must move again.
    QStringList codici(Recordset& rs) {
        QStringList l;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) l << rs.Value(QStringLiteral("Codice")).testo();
        return l;
    }
    // Declared before c: members are destroyed in reverse order, so the connection pointer goes
    // first.
    CartellaProva cartella;
    ConnessionePtr c;
};

}  // namespace

TEST_F(RecordsetProva, NavigazioneETipiDeiCampi) {
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Voci ORDER BY Codice"), c);
    EXPECT_EQ(rs.RecordCount(), 4);
    // Positions count from 1.
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_EQ(rs.Value(QStringLiteral("CODICE")).testo(), QStringLiteral("a"));
    EXPECT_EQ(rs.Field(QStringLiteral("Codice")).Type, adVarWChar);
    // The same limit refuses an 11-character code in the next test.
    EXPECT_EQ(rs.Field(QStringLiteral("Codice")).DefinedSize, 10);
    EXPECT_EQ(rs.Field(QStringLiteral("ID")).Type, adInteger);
    EXPECT_EQ(rs.Field(QStringLiteral("Data")).Type, adDate);
    EXPECT_EQ(rs.Field(QStringLiteral("Attivo")).Type, adBoolean);
    EXPECT_EQ(rs.Field(QStringLiteral("Note")).Type, adLongVarWChar);
    EXPECT_EQ(ErroreDi([&] { rs.Value(QStringLiteral("Manca")); }).Number(), 3265);
    const auto indici = c->Indici(QStringLiteral("Voci"));
    // An assertion, because the lines below read element 0.
    ASSERT_EQ(indici.size(), 1u);
    EXPECT_EQ(indici[0].Nome, QStringLiteral("idxCodice"));
    EXPECT_TRUE(indici[0].Univoco);
    EXPECT_EQ(indici[0].Campi, QStringList{QStringLiteral("Codice")});

    rs.MoveLast();
    EXPECT_EQ(rs.AbsolutePosition(), 4);
    // Stepping off the last row is allowed once and leaves no current row; from there both another
    // step and reading a value raise 3021. The start behaves likewise with MovePrevious.
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.AbsolutePosition(), adPosEOF);
    EXPECT_EQ(ErroreDi([&] { rs.MoveNext(); }).Number(), 3021);
    EXPECT_EQ(ErroreDi([&] { rs.Value(0); }).Number(), 3021);
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(ErroreDi([&] { rs.MovePrevious(); }).Number(), 3021);
    rs.SetAbsolutePosition(3);
    // Taken on the third row, C, the bookmark must lead back to it after the move to the first.
    const long long segno = rs.Bookmark();
    rs.MoveFirst();
    rs.SetBookmark(segno);
    EXPECT_EQ(rs.Value(QStringLiteral("Codice")).testo(), QStringLiteral("C"));

    // ORDER BY a column's position counts the query's own columns; the row stays updatable.
    Recordset perPosizione;
    perPosizione.Open(QStringLiteral("SELECT * FROM Voci ORDER BY 4"), c, adOpenDynamic, adLockOptimistic);
    // C has the lowest Importo, -3.25.
    EXPECT_EQ(perPosizione.Value(QStringLiteral("Codice")).testo(), QStringLiteral("C"));
    perPosizione.SetValue(QStringLiteral("Quantita"), 7);
    perPosizione.Update();
    // A second Recordset queries the table, so the value seen is the stored one and not that held
    // by perPosizione.
    Recordset letto;
    letto.Open(QStringLiteral("SELECT Quantita FROM Voci WHERE Codice = 'C'"), c);
    EXPECT_EQ(letto.Value(0).CLng(), 7);

    Recordset vuoto;
    vuoto.Open(QStringLiteral("SELECT * FROM Voci WHERE ID < 0"), c);
    // With no rows both ends are true at once.
    EXPECT_TRUE(vuoto.Eof());
    EXPECT_TRUE(vuoto.Bof());
    EXPECT_EQ(vuoto.RecordCount(), 0);
}

TEST_F(RecordsetProva, ModificaNuovoEliminazione) {
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Voci ORDER BY Codice"), c, adOpenDynamic, adLockOptimistic);
    rs.AddNew();
    EXPECT_EQ(rs.EditMode(), adEditAdd);
    rs.SetValue(QStringLiteral("Codice"), QStringLiteral("e"));
    rs.SetValue(QStringLiteral("Importo"), 1.1);
    rs.Update();
    EXPECT_EQ(rs.EditMode(), adEditNone);
    EXPECT_EQ(rs.Value(QStringLiteral("ID")).CLng(), 5);        // the counter, read back
    EXPECT_EQ(rs.Value(QStringLiteral("Quantita")).CLng(), 0);  // the default
    EXPECT_EQ(rs.RecordCount(), 5);

    // A duplicate key is refused and the row stays pending; CancelUpdate drops it.
    rs.MoveFirst();
    // The current row is a, and b already holds this code in lower case.
    rs.SetValue(QStringLiteral("Codice"), QStringLiteral("B"));
    EXPECT_EQ(ErroreDi([&] { rs.Update(); }).Number(), 3022);
    EXPECT_EQ(rs.EditMode(), adEditInProgress);
    rs.CancelUpdate();
    EXPECT_EQ(rs.Value(QStringLiteral("Codice")).testo(), QStringLiteral("a"));
    // A text too long is refused at the assignment.
    EXPECT_EQ(
        ErroreDi([&] { rs.SetValue(QStringLiteral("Codice"), QStringLiteral("12345678901")); }).Number(),
        3163);

    rs.SetValue(QStringLiteral("Descrizione"), QStringLiteral("Alfa nuova"));
    rs.MoveNext();  // moving writes the pending row, as ADO
    Recordset letto;
    // 'A' finds the row whose code is a, as the comparison ignores case.
    letto.Open(QStringLiteral("SELECT Descrizione FROM Voci WHERE Codice = 'A'"), c);
    EXPECT_EQ(letto.Value(0).testo(), QStringLiteral("Alfa nuova"));

    // Delete: the current row is gone, MoveNext goes to the row after it.
    EXPECT_EQ(rs.Value(QStringLiteral("Codice")).testo(), QStringLiteral("b"));
    rs.Delete();
    rs.MoveNext();
    EXPECT_EQ(rs.Value(QStringLiteral("Codice")).testo(), QStringLiteral("C"));
    // Four rows, plus the one added, less the one deleted.
    EXPECT_EQ(rs.RecordCount(), 4);
    // Deleting every row in a loop.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) rs.Delete();
    EXPECT_EQ(rs.RecordCount(), 0);
    // letto still holds the row it read before the deletions; only running its query again shows
    // that the table is empty.
    letto.Requery();
    EXPECT_TRUE(letto.Eof());

    Recordset calcolato;
    calcolato.Open(QStringLiteral("SELECT *, Codice & '!' AS X FROM Voci"), c, adOpenDynamic,
                   adLockOptimistic);
    // Opens a pending row, so that the refusal comes from X being an expression and not a column
    // of Voci.
    calcolato.AddNew();
    EXPECT_EQ(ErroreDi([&] { calcolato.SetValue(QStringLiteral("X"), 1); }).Number(), 3164);
    Recordset solaLettura;
    solaLettura.Open(QStringLiteral("Voci"), c, adOpenStatic, adLockReadOnly);
    EXPECT_EQ(ErroreDi([&] { solaLettura.AddNew(); }).Number(), 3251);
}

TEST_F(RecordsetProva, FindFilterSortRequery) {
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Voci ORDER BY Codice"), c, adOpenStatic, adLockBatchOptimistic);
    // The rows stand as a, b, C, d, and the first match in that order is expected. Note = Null
    // must find a row, although in SQL a comparison with NULL is never true.
    struct Caso {
        const char* criterio;
        const char* trovato;  // nullptr: EOF
    } casi[] = {
        {"Codice >= 'B'", "b"},
        {"Descrizione = 'CHARLIE'", "C"},
        {"Importo < 0", "C"},
        {"Importo = 2.5", "b"},
        {"ID = 4", "d"},
        {"Data > #1/2/2024#", "C"},
        {"Descrizione LIKE 'del*'", "d"},
        {"[Codice] = 'z'", nullptr},
        {"Note = Null", "a"},
    };
    for (const auto& k : casi) {
        // Find starts from the current row, so each case goes back to the first one.
        rs.MoveFirst();
        rs.Find(QString::fromUtf8(k.criterio));
        // A failed search leaves no current row, and reading a value there would raise 3021, so
        // the end is checked instead.
        if (k.trovato)
            EXPECT_EQ(rs.Value(QStringLiteral("Codice")).testo(), QString::fromUtf8(k.trovato)) << k.criterio;
        else
            EXPECT_TRUE(rs.Eof()) << k.criterio;
    }
    // From the current row on; backward too.
    rs.MoveFirst();
    // The 1 skips the current row: a has Importo 1 and would otherwise match itself.
    rs.Find(QStringLiteral("Importo > 0"), 1);
    EXPECT_EQ(rs.Value(QStringLiteral("Codice")).testo(), QStringLiteral("b"));
    rs.MoveLast();
    // Goes backward from d: 10 is not below 5, and the next row, C with -3.25, is.
    rs.Find(QStringLiteral("Importo < 5"), 0, false);
    EXPECT_EQ(rs.Value(QStringLiteral("Codice")).testo(), QStringLiteral("C"));
    // Find takes a single condition and refuses AND; SetFilter below accepts AND, OR and
    // parentheses.
    EXPECT_EQ(ErroreDi([&] { rs.Find(QStringLiteral("Codice = 'a' AND ID = 1")); }).Number(), 3001);

    rs.SetFilter(QStringLiteral("Importo > 0 AND (Codice = 'A' OR Codice = 'd')"));
    EXPECT_EQ(codici(rs), (QStringList{"a", "d"}));
    // Lifted so that the sorts below are checked on all four rows.
    rs.SetFilter(QString());
    rs.SetSort(QStringLiteral("Importo DESC"));
    EXPECT_EQ(codici(rs), (QStringList{"d", "b", "a", "C"}));
    // Ignores case: by bytes, Bravo and Delta would come before alfa.
    rs.SetSort(QStringLiteral("Descrizione"));
    EXPECT_EQ(codici(rs), (QStringList{"a", "b", "C", "d"}));
    EXPECT_EQ(ErroreDi([&] { rs.SetSort(QStringLiteral("Manca")); }).Number(), 3265);
    // The refused sort leaves the previous order in force.
    EXPECT_EQ(codici(rs), (QStringList{"a", "b", "C", "d"}));

    // Changes made elsewhere show after Requery.
    c->Execute(QStringLiteral("DELETE * FROM Voci WHERE Codice = 'b'"));
    // The row was deleted through the connection, and the open recordset still counts it.
    EXPECT_EQ(rs.RecordCount(), 4);
    rs.Requery();
    EXPECT_EQ(codici(rs), (QStringList{"a", "C", "d"}));
}
