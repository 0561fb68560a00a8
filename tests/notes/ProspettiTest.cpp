// The schedules on a small year: the generation rules of each type, the abridged fixed-asset
// row, the movement schedules, the check of the schedule archive, their RTF tables, and
// what a failed generation leaves behind.
#include "EsercizioProva.h"
#include "notes/RtfProspetto.h"
#include "notes/mProspetti.h"
#include "platform/vb/MsgBox.h"
#include "support/ConversioneRtf.h"
#include "support/NumeroErrore.h"

#include <gtest/gtest.h>

using namespace mProspetti;
using RtfProspetto::CreaRtfProspetto;

namespace {

// Checks the generation of the schedules against a small year built anew for each test. A test
// enters chart items and their amounts, creates or looks up a schedule in Macro, runs the
// generator, and reads back the rows in MacroDettagli together with the two fields the generator
// writes, PresenzaRighe and ProspettoRtf. Expected rows are plain strings in the format the test
// year uses for reading, and a fingerprint of the whole archive shows whether a call changed
// anything. The RTF tables are also built directly from rows entered by hand, without the
// generator.
class Prospetti : public ::testing::Test {
  protected:
    // A row as EsercizioProva::Righe writes it, the columns not named being 0.
    static QString riga(int sequenza, const QString& descrizione,
                        std::initializer_list<std::pair<int, const char*>> colonne, int livello,
                        const QString& tipo = {}) {
        // The column numbers in colonne start at 1 and must stay within 1 to 10, the size of this
        // list. For example, riga(1, "Voce", {{1, "7"}}, 2) gives "1|Voce|7|", nine zeros, then
        // "2|": the closing bar stays even when there is no tipo.
        QStringList c(10, QStringLiteral("0"));
        for (const auto& [n, v] : colonne) c[n - 1] = QString::fromLatin1(v);
        return QStringList{QString::number(sequenza), descrizione, c.join(u'|'), QString::number(livello),
                           tipo}
            .join(u'|');
    }
    QString presenza(long id) {
        return anno.Campo("SELECT PresenzaRighe FROM Macro WHERE ID = ?", {qint64(id)});
    }
    QByteArray rtf(long id) {
        return anno.Campo("SELECT ProspettoRtf FROM Macro WHERE ID = ?", {qint64(id)}).toLatin1();
    }
    // Everything the schedules are: their rows and their two written fields.
    QString impronta() {
        // The query is ordered by ID so that two fingerprints of an unchanged archive are equal
        // strings. Any comparison therefore covers the schedules that a test does not name as
        // well.
        QString t;
        db::Recordset rs;
        rs.Open("SELECT ID, PresenzaRighe, ProspettoRtf FROM Macro ORDER BY ID",
                prova::g::Connessione("dbEsercizio"));
        for (; !rs.Eof(); rs.MoveNext())
            t += rs.Value(0).testo() + rs.Value(1).testo() + rs.Value(2).testo() +
                 anno.Righe(long(rs.Value(0).CLng())).join(u'\n');
        return t;
    }
    // In each list the first text is the description and the text at position i goes to Colonna i;
    // columns not given are left out of the INSERT. Sequenza restarts at 1 on each call, so all
    // the rows of a schedule belong in one call.
    void righeAMano(long id, const QList<QStringList>& righe) {
        int s = 0;
        for (const QStringList& r : righe) {
            QStringList campi{"IDMacro", "Sequenza", "Descrizione"};
            QList<vb::Variante> valori{qint64(id), ++s, r[0]};
            for (int i = 1; i < r.size(); ++i) {
                campi << QStringLiteral("Colonna%1").arg(i);
                // The parsed amount is dereferenced without a check, so the texts must be valid
                // numbers, such as "1000" or "-1234,56".
                valori << vb::Variante(*vb::Valuta::daTesto(r[i]));
            }
            anno.c().Execute("INSERT INTO MacroDettagli (" + campi.join(", ") + ") VALUES (" +
                                 QStringList(campi.size(), "?").join(", ") + ")",
                             valori);
        }
    }
    prova::EsercizioProva anno;
};

// Left, top, right and bottom border of a cell, 15 twips wide. In RTF these words must come before
// the \cellx that closes the cell's definition, which is why the expected tables repeat B before
// each one.
const QByteArray B =
    "\\clbrdrl\\brdrw15\\brdrs\\clbrdrt\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs\\clbrdrb\\brdrw15\\brdrs";

}  // namespace

TEST_F(Prospetti, RegoleDeiTipi) {
    // With previous 50 and current 80, type 41 writes 50, an increase of 30 in column 2 and 80 in
    // column 4; a decrease goes to column 3 instead. Type 51 starts from the previous amount and
    // puts the change in column 5 when it rises, in column 9 when it falls. Type 11 looks at the
    // current amount alone, so 5 against 0 gives no row, while type 21 still writes that row.
    // Types 12, 32 and 52 get no rows even with amounts present.
    const struct {
        int tipo;
        const char* precedente;
        const char* attuale;
        QString atteso;  // empty: no row
    } casi[] = {
        {11, "5", "0", {}},
        {11, "0", "7", riga(1, "Voce", {{1, "7"}}, 2)},
        {21, "5", "0", riga(1, "Voce", {{2, "5"}}, 2)},
        {31, "80", "100", riga(1, "Voce", {{1, "100"}, {2, "80"}, {3, "20"}}, 2)},
        {31, "100,5", "80", riga(1, "Voce", {{1, "80"}, {2, "100.5"}, {3, "-20.5"}}, 2)},
        {41, "50", "80", riga(1, "Voce", {{1, "50"}, {2, "30"}, {4, "80"}}, 2)},
        {41, "80", "50", riga(1, "Voce", {{1, "80"}, {3, "30"}, {4, "50"}}, 2)},
        {41, "60", "60", riga(1, "Voce", {{1, "60"}, {4, "60"}}, 2)},
        {51, "100", "80", riga(1, "Voce", {{1, "100"}, {9, "20"}}, 2)},
        {51, "80", "100", riga(1, "Voce", {{1, "80"}, {5, "20"}}, 2)},
        {51, "90", "90", riga(1, "Voce", {{1, "90"}}, 2)},
        {21, "0", "0", {}},
        {12, "5", "5", {}},
        {32, "5", "5", {}},
        {52, "5", "5", {}},
    };
    int n = 0;
    for (const auto& c : casi) {
        // A fresh code for each case keeps the items and rows of the earlier cases out of the
        // schedule being checked.
        const QString codice = QStringLiteral("ZZ%1").arg(++n);
        anno.Voce(codice, 1, "Prova", "M");
        anno.Voce(codice + ".01", 2, "Voce");
        // Importi takes the current amount first and the previous one second, the reverse of the
        // order in the table above.
        anno.Importi(codice + ".01", c.attuale, c.precedente);
        const long id = anno.Prospetto(codice, c.tipo, 3);
        GeneraProspetto(codice, id);
        const QStringList righe = anno.Righe(id);
        EXPECT_EQ(righe, c.atteso.isEmpty() ? QStringList() : QStringList{c.atteso})
            << c.tipo << " " << c.attuale;
        EXPECT_EQ(presenza(long(id)), c.atteso.isEmpty() ? "False" : "True") << c.tipo;
        // Apart from type 51, the RTF must not be empty even when the schedule has no rows, as in
        // the first case.
        EXPECT_FALSE(rtf(id).isEmpty() && c.tipo != 51) << c.tipo;
    }
}

TEST_F(Prospetti, SelezioneOrdineELivelli) {
    anno.Voce("ZZ", 1, "Radice", "M");
    anno.Voce("ZZ.9", 2, "Nove");
    anno.Voce("ZZ.10", 2, "Dieci", "M");
    anno.Voce("ZZ.2", 2, "Due (altra classe)", "", "1");
    anno.Voce("ZZ.10.a", 3, "Sotto voce");
    anno.Voce("ZZ.3", 2, "Solo abbreviato", "", "0", false, true);
    anno.Voce("ZZX.1", 2, "Altro prefisso");
    // Each item gets an amount of 1, so an item missing from the result was left out by the
    // selection and not for being zero.
    for (const char* v : {"ZZ.9", "ZZ.10", "ZZ.2", "ZZ.10.a", "ZZ.3", "ZZX.1"}) anno.Importi(v, "1", "0");
    const long id = anno.Prospetto("ZZ", 11, 1);
    // A row typed by hand is deleted by the generation.
    righeAMano(id, {{"A mano", "5"}});
    GeneraProspetto("ZZ", id);
    // Codes are ordered as text, so ZZ.10 comes before ZZ.9, and ZZ.2 follows both because it
    // belongs to another class. ZZ.10.a is one level too deep, ZZ.3 is for the abridged balance
    // only, and ZZX.1 shares the letters but is not under ZZ.
    EXPECT_EQ(anno.Righe(id),
              (QStringList{riga(1, "Dieci", {{1, "1"}}, 2, "M"), riga(2, "Nove", {{1, "1"}}, 2),
                           riga(3, "Due (altra classe)", {{1, "1"}}, 2)}));
    // A code that is no item of the chart takes the first level under it.
    anno.Voce("YY.1", 1, "Primo livello");
    anno.Voce("YY.1.1", 2, "Secondo livello");
    anno.Importi("YY.1", "3", "0");
    anno.Importi("YY.1.1", "4", "0");
    const long yy = anno.Prospetto("YY", 11, 1);
    GeneraProspetto("YY", yy);
    EXPECT_EQ(anno.Righe(yy), QStringList{riga(1, "Primo livello", {{1, "3"}}, 1)});
    EXPECT_EQ(NumeroErrore([&] { GeneraProspetto("NESSUNO", 1); }), 3021);
}

// Column 1 comes from the ".a" item, column 2 from the ".b" item, and column 4 is their sum: 700 +
// 300 = 1000. The amount of the item itself is not used for the total, as ZZ.2 shows: it holds 50
// and still gets a row of zeros.
TEST_F(Prospetti, CreditiEDebitiPerScadenza) {
    anno.Voce("AT.ZZ", 1, "Crediti", "M");
    anno.Voce("AT.ZZ.1", 2, "verso clienti", "M");
    anno.Voce("AT.ZZ.1.a", 3, "entro");
    anno.Voce("AT.ZZ.1.b", 3, "oltre");
    anno.Voce("AT.ZZ.2", 2, "verso altri", "M");
    anno.Voce("AT.ZZ.a", 2, "entro (abbreviato)");
    anno.Importi("AT.ZZ.1", "1000", "0");
    anno.Importi("AT.ZZ.1.a", "700", "0");
    anno.Importi("AT.ZZ.1.b", "300", "0");
    anno.Importi("AT.ZZ.2", "50", "0");  // without its ".a" and ".b" rows: they count 0
    anno.Importi("AT.ZZ.a", "700", "0");
    const long crediti = anno.Prospetto("AT.ZZ", 42, 4);
    GeneraProspetto("AT.ZZ", crediti);
    EXPECT_EQ(anno.Righe(crediti),
              (QStringList{riga(1, "CREDITI -  verso clienti", {{1, "700"}, {2, "300"}, {4, "1000"}}, 2, "M"),
                           riga(2, "CREDITI -  verso altri", {}, 2, "M")}));
    anno.Voce("PA.ZZ", 1, "Debiti", "M");
    anno.Voce("PA.ZZ.1", 2, "Debiti Debiti tributari");
    anno.Importi("PA.ZZ.1", "10", "0");
    const long debiti = anno.Prospetto("PA.ZZ", 42, 4);
    GeneraProspetto("PA.ZZ", debiti);
    // The first "Debiti" of the description gives way to the heading "DEBITI - " and the second
    // one stays. The amount of 10 does not appear, because the item has no ".a" or ".b".
    EXPECT_EQ(anno.Righe(debiti), QStringList{riga(1, "DEBITI -  Debiti tributari", {}, 2)});
}

TEST_F(Prospetti, ImmobilizzazioniDelBilancioAbbreviato) {
    mDittaInLinea::BilancioAbbreviatoInLinea = true;
    anno.Importi("AT.B.II", "900", "700");
    anno.Importi("AT.B.II.97", "0", "1000");
    anno.Importi("AT.B.II.98", "0", "300");  // ".99" has no row: it counts 0
    anno.Importi("EC.B.10.b", "50", "0");
    anno.Importi("EC.B.10.c", "10", "0");
    const long id = anno.IdProspetto("AT.B.II");
    GeneraProspetto("AT.B.II", id);
    // The opening net value is 1000 - 300 = 700. The variation is what remains after adding back
    // the two charges of the year: 900 - 700 + 50 + 10 = 260, positive, so it goes to column 5.
    EXPECT_EQ(anno.Righe(id),
              QStringList{riga(1, "IMMOBILIZZAZIONI MATERIALI",
                               {{1, "1000"}, {3, "300"}, {5, "260"}, {9, "50"}, {10, "10"}}, 2, "M")});
    const QByteArray scheda = rtf(id);
    // The card closes on the net value of the year, as the balance shows it.
    for (const char* parte :
         {"Valore al 31/12/2009", "700,00 \\par", "Valore al 01/01/2010", "\\par\r\n900,00\\cell",
          "\\qc \\b1 IMMOBILIZZAZIONI MATERIALI\\b0\\cell", "Variazioni dell'esercizio"})
        EXPECT_TRUE(scheda.contains(parte)) << parte << "\n" << scheda.constData();
    anno.Importi("AT.B.II", "600", "700");
    GeneraProspetto("AT.B.II", id);
    // With 600 at year end the same sum gives 600 - 700 + 50 + 10 = -40, written without its sign
    // in column 7.
    EXPECT_EQ(anno.Righe(id),
              QStringList{riga(1, "IMMOBILIZZAZIONI MATERIALI",
                               {{1, "1000"}, {3, "300"}, {7, "40"}, {9, "50"}, {10, "10"}}, 2, "M")});
    // Another fixed asset gets no depreciation of the year; a variation of 0 writes 0.
    anno.Importi("AT.B.III", "100", "100");
    const long finanziarie = anno.IdProspetto("AT.B.III");
    // The type is set directly so that this schedule goes through the fixed-asset rules too. The
    // charges of 50 and 10 are still in the year, and the zeros expected below show that they are
    // not applied to it.
    anno.c().Execute("UPDATE Macro SET TipoFunzione = 51 WHERE ID = ?", {qint64(finanziarie)});
    GeneraProspetto("AT.B.III", finanziarie);
    EXPECT_EQ(anno.Righe(finanziarie), QStringList{riga(1, "IMMOBILIZZAZIONI FINANZIARIE", {}, 2, "M")});
    // The ".97" and ".98" items keep their 1000 and 300, but with both amounts of AT.B.II at zero
    // the row goes, and the presence flag and the RTF are cleared with it.
    anno.Importi("AT.B.II", "0", "0");
    GeneraProspetto("AT.B.II", id);
    EXPECT_EQ(anno.Righe(id), QStringList());
    EXPECT_EQ(presenza(id), "False");
    EXPECT_EQ(rtf(id), "");
}

TEST_F(Prospetti, ProspettiDeiMovimenti) {
    const long id = anno.IdProspetto("PA.A");
    const QString zeri = QStringList(10, "0").join(u'|');
    const QStringList quattro{"1|Valore all'1/1|" + zeri + "|1|M", "2|Variazioni +|" + zeri + "|1|M",
                              "3|Variazioni -|" + zeri + "|1|M", "4|Valore al 31/12|" + zeri + "|1|M"};
    // Stale values, -1 being True in Access terms, so that the checks below prove the two fields
    // are rewritten and not just empty from the start.
    anno.c().Execute("UPDATE Macro SET PresenzaRighe = -1, ProspettoRtf = 'vecchio' WHERE ID = ?",
                     {qint64(id)});
    RigeneraProspettiMovimenti();
    EXPECT_EQ(anno.Righe(id), quattro);
    EXPECT_EQ(presenza(id), "False");
    EXPECT_EQ(rtf(id), "");
    // Stands for an amount entered by the user: RigeneraProspettiMovimenti must leave it alone
    // once the four rows exist.
    anno.c().Execute("UPDATE MacroDettagli SET Colonna2 = 125 WHERE IDMacro = ? AND Sequenza = 2",
                     {qint64(id)});
    const QString prima = impronta();
    RigeneraProspettiMovimenti();
    EXPECT_EQ(impronta(), prima);
    EXPECT_FALSE(anno.c().InTransazione());
    // Called with false, this writes the four rows afresh, so the 125 entered above is back to 0.
    GeneraProspettoMovimenti("PA.A", id, false);
    EXPECT_EQ(anno.Righe(id), quattro);
    // A schedule of another type keeps whatever it has.
    const long altro = anno.IdProspetto("AT.A");
    GeneraProspettoMovimenti("AT.A", altro, true);
    EXPECT_EQ(anno.Righe(altro), QStringList());
}

TEST_F(Prospetti, VerificaDellArchivioDeiProspetti) {
    anno.Importi("AT.C.IV", "120", "100");
    anno.Importi("AT.C.IV.01", "100", "90");
    anno.Importi("AT.C.IV.03", "20", "10");
    QStringList domande;
    int risposta = vb::vbNo;
    // The lambda holds domande and risposta by reference: changing risposta later changes the next
    // answer, and the interception has to be removed before these locals go out of scope.
    vb::ImpostaIntercettaMsgBox([&](const QString& testo, int stile, const QString& titolo) {
        domande << titolo + ": " + testo + QStringLiteral(" [%1]").arg(stile);
        return risposta;
    });
    // Rows of a schedule that is not generated do not count.
    righeAMano(anno.IdProspetto("AliquoteAmmortamento"), {{"Fabbricati", "3"}});
    const QString prima = impronta();
    EXPECT_FALSE(VerificaArchivioProspetti(false));
    // The style 36 is vbYesNo (4) plus vbQuestion (32).
    EXPECT_EQ(domande,
              QStringList{"Gestione Prospetti Contabili: L'archivio prospetti è vuoto!\nVuoi generare, "
                          "automaticamente, i prospetti adesso? [36]"});
    EXPECT_EQ(impronta(), prima);
    risposta = vb::vbYes;
    EXPECT_TRUE(VerificaArchivioProspetti(false));
    const long id = anno.IdProspetto("AT.C.IV");
    EXPECT_EQ(anno.Righe(id).size(), 2);
    EXPECT_EQ(presenza(id), "True");
    // Rows present: nothing asked, nothing generated, even for schedules still empty.
    domande.clear();
    anno.Importi("AT.C.IV.03", "99", "10");
    const QString dopo = impronta();
    EXPECT_TRUE(VerificaArchivioProspetti(false));
    EXPECT_TRUE(domande.isEmpty());
    EXPECT_EQ(impronta(), dopo);
    // With only the hand-typed rows of AliquoteAmmortamento left, the archive counts as empty
    // again. Passing true generates without asking, and the row now shows 99 - 10 = 89.
    anno.c().Execute("DELETE * FROM MacroDettagli WHERE IDMacro <> ?",
                     {qint64(anno.IdProspetto("AliquoteAmmortamento"))});
    EXPECT_TRUE(VerificaArchivioProspetti(true));
    EXPECT_TRUE(domande.isEmpty());
    EXPECT_TRUE(anno.Righe(id).join(u'\n').contains("|99|10|89|"))
        << anno.Righe(id).join(u'\n').toStdString();
    vb::ImpostaIntercettaMsgBox({});
}

TEST_F(Prospetti, GenerazioneFallitaNonLasciaTracce) {
    anno.Importi("AT.C.IV", "120", "100");
    anno.Importi("AT.C.IV.01", "100", "90");
    // The third schedule of the archive fails: the archive refuses its rows.
    db::Recordset ordine;
    ordine.Open("SELECT ID, CodiceMacro FROM Macro WHERE FlagGeneraProspetto",
                prova::g::Connessione("dbEsercizio"));
    // The recordset opens on its first record, so moving by 2 reaches the third. Failing there
    // means two schedules have already been generated and have to be undone.
    ordine.Move(2);
    const QString terzo = ordine.Value("CodiceMacro").testo();
    const qint64 idTerzo = ordine.Value("ID").CLng();
    // Closed here because the test later expects no open recordset at all, and this one would be
    // counted.
    ordine.Close();
    // One level below the schedule's own item, so that it is selected as a row; its caption of 81
    // characters is one more than the field holds.
    anno.Voce(terzo + ".ZZ",
              anno.Campo("SELECT Livello FROM PianoContiCee WHERE CodiceCee = ?", {terzo}).toInt() + 1,
              QString(81, u'x'));
    anno.Importi(terzo + ".ZZ", "1", "1");
    // The trigger refuses rows of this one schedule only, so the others are written normally and
    // the failure comes in the middle of the work.
    anno.c().EseguiNativo(
        QStringLiteral("CREATE TRIGGER guasto BEFORE INSERT ON MacroDettagli WHEN NEW.IDMacro = "
                       "%1 BEGIN SELECT RAISE(ABORT, 'righe rifiutate'); END")
            .arg(idTerzo));
    const QString prima = impronta();
    EXPECT_NE(NumeroErrore([] { VerificaArchivioProspetti(true); }), 0) << terzo.toStdString();
    // An equal fingerprint means that the rows and fields of the schedules generated before the
    // failure were rolled back too.
    EXPECT_EQ(impronta(), prima);
    EXPECT_FALSE(anno.c().InTransazione());
    EXPECT_EQ(prova::g::RecordsetAperti().Count(), 0);
    // A caption longer than a row's field: the row keeps what the field holds.
    anno.c().EseguiNativo("DROP TRIGGER guasto");
    EXPECT_TRUE(VerificaArchivioProspetti(true));
    EXPECT_EQ(
        anno.Campo("SELECT Descrizione FROM MacroDettagli WHERE IDMacro = ? AND Descrizione LIKE 'xxx%'",
                   {idTerzo}),
        QString(80, u'x'));

    // More rows than a schedule can number: an Italian message, nothing changed.
    anno.Voce("ZZ", 1, "Molte righe", "M");
    anno.c().BeginTrans();
    for (int i = 1; i <= 256; ++i) {
        // Padding to three digits makes each code distinct and keeps text order equal to number
        // order, from ZZ.001 to ZZ.256.
        anno.Voce(QStringLiteral("ZZ.%1").arg(i, 3, 10, QLatin1Char('0')), 2, "Riga");
        anno.Importi(QStringLiteral("ZZ.%1").arg(i, 3, 10, QLatin1Char('0')), "1", "0");
    }
    anno.c().CommitTrans();
    const long id = anno.Prospetto("ZZ", 11, 1);
    righeAMano(id, {{"A mano", "5"}});
    try {
        GeneraProspetto("ZZ", id);
        ADD_FAILURE() << "256 righe non entrano in un prospetto";
    } catch (const vb::Errore& e) {
        EXPECT_EQ(e.Number(), kErroreTroppeRighe);
        EXPECT_TRUE(e.Description().contains("256 righe")) << e.Description().toStdString();
    }
    // A successful generation deletes rows typed by hand, so finding this one still there shows
    // that the refusal left the schedule as it was.
    EXPECT_EQ(anno.Righe(id).size(), 1);
}

TEST_F(Prospetti, TabelleRtf) {
    const long id = anno.Prospetto("ZZ", 31, 3);
    righeAMano(id, {{"Crediti A", "1000", "800", "200"}, {"Crediti B", "500", "700", "-200"}});
    const QByteArray t = CreaRtfProspetto(id);
    // The description ends at 5103 twips and each amount adds 1701: 6804, 8505, 10206. The totals
    // are 1000 + 500, 800 + 700 and 200 - 200; negative amounts are shown in brackets, and the
    // total row is bold.
    EXPECT_EQ(t, "\\trowd\\trkeep\r\n\\trqc\r\n\r\n" + B + "\\cellx5103\r\n" + B + "\\cellx6804\r\n" + B +
                     "\\cellx8505\r\n" + B +
                     "\\cellx10206\r\n\r\n\\intbl\r\n\\ql \\b1 Descrizione\\b0\\cell\r\n\\qr \\b1 "
                     "31/12/2010\\b0\\cell\r\n"
                     "\\qr \\b1 31/12/2009\\b0\\cell\r\n\\qr \\b1 Variazione\\b0\\cell\r\n \\row\r\n\r\n"
                     "\\intbl\r\n\\ql Crediti A\\cell\r\n\\qr 1.000,00\\cell\r\n\\qr 800,00\\cell\r\n\\qr "
                     "200,00\\cell\r\n"
                     " \\row\r\n\r\n"
                     "\\intbl\r\n\\ql Crediti B\\cell\r\n\\qr 500,00\\cell\r\n\\qr 700,00\\cell\r\n\\qr "
                     "(200,00)\\cell\r\n"
                     " \\row\r\n\r\n"
                     "\\b1 \\intbl\r\n\\ql Totale\\cell\r\n\\qr 1.500,00\\cell\r\n\\qr 1.500,00\\cell\r\n"
                     "\\qr 0,00\\cell\r\n \\row\r\n\r\n\\b0 \\pard\\par\r\n\r\n");
    // A single row gets no total, and type 42 prints its headings even without rows. Type 32 shows
    // whole numbers: -1234,56 becomes (1.235), and with the 1 of the second row the total of
    // -1233,56 becomes (1.234). Type 52 prints column 1 last, so its total row opens with 1 + 2 =
    // 3,00 and ends with 10 + 20 = 30,00. Type 12 has neither headings nor total.
    const struct {
        int tipo;
        int colonne;
        QList<QStringList> righe;
        QList<QByteArray> parti;  // all in the table
        QList<QByteArray> assenti;
    } casi[] = {
        {31, 3, {{"Sola riga", "1", "1", "0"}}, {"Sola riga"}, {"Totale"}},
        {42,
         4,
         {},
         {"\\cellx4536", "\\cellx5954", "\\cellx7372", "\\cellx8790", "\\cellx10208", "Entro 12 mesi\\b0",
          "Oltre 5 anni\\b0", " \\row\r\n\r\n\\pard\\par\r\n\r\n"},
         {"\\ql Totale"}},
        {33,
         3,
         {{"Valore all'1/1", "1", "2", "3"}, {"Variazioni +", "1", "1", "1"}},
         {"\\b1 Movimenti\\b0", "\\b1 2007\\b0", "\\b1 2008\\b0", "\\b1 2009\\b0"},
         {"Totale", "Descrizione"}},
        {32,
         3,
         {{"Dipendenti", "-1234,56", "10", "0"}, {"Operai", "1", "1", "0"}},
         {"\\qr (1.235)\\cell", "\\qr (1.234)\\cell"},
         {",00"}},
        {52,
         2,
         {{"A", "10", "1"}, {"B", "20", "2"}},
         {"\\cellx3118", "Disinquin.\\b0",
          "\\ql Totale\\cell\r\n\\qr 3,00\\cell\r\n\\qr 0,00\\cell\r\n\\qr 0,00\\cell\r\n"
          "\\qr 0,00\\cell\r\n\\qr 30,00\\cell"},
         {}},
        {12,
         1,
         {{"Fabbricati", "3"}, {"Impianti", "10"}},
         {"\\cellx3969\r\n" + B + "\\cellx5670\r\n\r\n\\intbl\r\n\\ql Fabbricati"},
         {"Totale", "\\b1"}},
        {21, 2, {{"Uno", "1", "2"}, {"Due", "1", "2"}}, {"\\qr 2,00\\cell\r\n\\qr 4,00\\cell"}, {}},
    };
    int n = 0;
    for (const auto& c : casi) {
        const long p = anno.Prospetto(QStringLiteral("YY%1").arg(++n), c.tipo, c.colonne, "Movimenti");
        righeAMano(p, c.righe);
        const QByteArray r = CreaRtfProspetto(p);
        for (const QByteArray& parte : c.parti)
            EXPECT_TRUE(r.contains(parte)) << c.tipo << ": " << parte.constData() << "\n" << r.constData();
        for (const QByteArray& parte : c.assenti)
            EXPECT_FALSE(r.contains(parte)) << c.tipo << ": " << parte.constData();
    }
    // Unlike the other types tried above, type 51 without rows gives no table at all.
    EXPECT_EQ(CreaRtfProspetto(anno.Prospetto("XX", 51, 4)), "");
    EXPECT_EQ(NumeroErrore([] { CreaRtfProspetto(999999); }), 3021);
}

TEST_F(Prospetti, UnElaboratoreDiTestiLeggeLeTabelle) {
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "soffice non installato";
    // Braces and the backslash are control characters in RTF, and the accented letter and the euro
    // sign are outside ASCII, so this text comes back whole only if it was escaped correctly.
    const long id = anno.Prospetto("ZZ", 31, 3);
    righeAMano(id, {{QString::fromUtf8("Crediti {verso} \\ Città €"), "1000", "800", "200"},
                    {"Crediti B", "500", "700", "-200"}});
    const long immobilizzazioni = anno.Prospetto("XX", 51, 4);
    // The figures of the fixed-asset test, entered as a row: the two net values must come out as
    // 1000 - 300 = 700 and 700 + 260 - 50 - 10 = 900.
    righeAMano(immobilizzazioni, {{"Terreni", "1000", "0", "300", "0", "260", "0", "0", "0", "50", "10"}});
    // CreaRtfProspetto returns a fragment without a header, so each one is wrapped in an RTF group
    // to make it a document the word processor can open. The texts are read back in the same
    // order.
    const auto testi = TestiDaRtf({"{\\rtf\\ansi " + CreaRtfProspetto(id) + "}",
                                   "{\\rtf\\ansi " + CreaRtfProspetto(immobilizzazioni) + "}"});
    ASSERT_TRUE(testi.has_value());
    for (const QString& cella : {QString::fromUtf8("Crediti {verso} \\ Città €"), QString("(200,00)"),
                                 QString("Totale"), QString("1.500,00")})
        EXPECT_TRUE(testi->at(0).contains(cella)) << cella.toStdString() << "\n"
                                                  << testi->at(0).toStdString();
    for (const char* cella :
         {"Terreni", "Costo storico", "Valore al 31/12/2009", "700,00", "Valore al 31/12/2010", "900,00"})
        EXPECT_TRUE(testi->at(1).contains(cella)) << cella << "\n" << testi->at(1).toStdString();
}
