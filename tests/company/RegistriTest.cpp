// The registers of the fiscal year without their windows: the schedules of the notes byte for
// byte over a year archive, the search key of a shareholder, the rows saved and deleted each
// in one transaction, the stored schedule and its PresenzaRighe, and the schedules as the
// word processor reads them.
#include "AmbienteAziende.h"
#include "company/ProspettiRegistri.h"
#include "company/RegistriEsercizio.h"
#include "notes/qdRichText.h"
#include "support/ConversioneRtf.h"
#include "support/LetturaPdf.h"
#include "support/NumeroErrore.h"

#include <QDate>
#include <QFile>
#include <iostream>

namespace {

using namespace provaaziende;
namespace R = RegistriEsercizio;

// Decodes the literal as UTF-8, so accented text such as "Città {Alta}" reaches the archive as
// typed here.
vb::Variante V(const char* testo) {
    return vb::Variante(QString::fromUtf8(testo));
}
// Amounts are typed the Italian way, with a comma before the decimals: "1234,56". The parsed
// result is dereferenced without a check, so pass text that daTesto can read.
vb::Variante E(const char* importo) {
    return vb::Variante(*vb::Valuta::daTesto(QString::fromLatin1(importo)));
}
vb::Variante D(int anno, int mese, int giorno) {
    return vb::Variante(QDate(anno, mese, giorno));
}

const QByteArray kBordi =
    "\\clbrdrl\\brdrw15\\brdrs\\clbrdrt\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs\\clbrdrb\\brdrw15\\brdrs";

// A one-cell row of the shareholdings and shareholders schedules.
QByteArray Cella(const QByteArray& testo) {
    // \trkeep asks the word processor not to split the row between pages, which the PDF test at
    // the end verifies. \cellx5670 is the right edge in twips: at 567 twips to the centimetre the
    // cell is 10 cm wide. The closing \pard\par leaves the table, so the next record starts a
    // table of its own.
    return "\\trowd\\trkeep\r\n\\trqc\r\n\r\n" + kBordi + "\\cellx5670\r\n\r\n\\intbl\r\n\\ql " + testo +
           "\\cell\r\n \\row\r\n\r\n\\pard\\par\r\n\r\n";
}

// Fixture with an environment of its own for each test. The helpers write rows through
// RegistriEsercizio, while the checks read the archive by its path with Uno, so an assertion sees
// what was really stored and not what the writing code believes it stored.
class Registri : public ::testing::Test {
  protected:
    // An id of 0 asks Salva for a new row, and Salva puts the new key into id. Tests keep the
    // returned key to modify or delete that row later.
    long Aggiungi(const R::Registro& registro, const R::Colonne& colonne) {
        long id = 0;
        R::Salva(registro, colonne, id);
        return id;
    }
    // With altre left out the row has a name and nothing else, which is how a test gets a schedule
    // cell of a single line.
    long Partecipazione(const char* nome, const R::Colonne& altre = {}) {
        return Aggiungi(R::Partecipazioni(), R::Colonne{{"RagioneSociale", V(nome)}} + altre);
    }
    // The search key is computed here because Salva is given it as a column like the others. The
    // company name is passed empty, since these shareholders are people.
    long Socio(long numero, const char* cognome, const char* nome, const R::Colonne& altre = {}) {
        return Aggiungi(R::Soci(), R::Colonne{{"NumeroOrdine", vb::Variante(numero)},
                                              {"Cognome", V(cognome)},
                                              {"Nome", V(nome)},
                                              {"Chiave", vb::Variante(R::ChiaveSocio(cognome, nome, {}))}} +
                                       altre);
    }
    // Numbers may repeat in this register, so a test that needs one particular asset must hold on
    // to the returned ID, not the number.
    long Bene(long numero, const char* descrizione, const R::Colonne& altre = {}) {
        return Aggiungi(
            R::Leasing(),
            R::Colonne{{"NumeroOrdine", vb::Variante(numero)}, {"Descrizione", V(descrizione)}} + altre);
    }
    // campo is pasted into the SELECT, so it can be an expression such as "count(*)" or
    // "instr(ProspettoRtf, 'Gru')" as well as a column. COLLATE BINARY makes the code match by
    // exact case whatever collation the column has. The result comes back as text, hence
    // comparisons with "-1" and "0".
    QString Macro(const QString& codice, const QString& campo) {
        return Uno(archivio,
                   "SELECT " + campo + " FROM Macro WHERE CodiceMacro = '" + codice + "' COLLATE BINARY");
    }
    // A statement on the year archive through the program's own connection.
    void Esegui(const QString& sql) { qdGestioneTabelle::Connessione("dbEsercizio")->EseguiNativo(sql); }

    // Must stay above archivio: members are initialised in order of declaration, and the path
    // below is built by calling a.ditta().
    AmbienteAziende a;
    QString archivio = a.ditta("DEMO") + "Esercizio" + AnnoDemo() + ".mdb";
};

// The rows go in as Beta, Gamma, Alfa and must come out as Alfa, Beta, Gamma, so neither insertion
// order nor ID order would pass.
TEST_F(Registri, PartecipazioniUnaTabellaPerRigaInOrdineDiNome) {
    Partecipazione("Beta S.r.l.", {{"Sede", V("Roma")},
                                   {"CodiceFiscale", V("01234567890")},
                                   {"PartitaIva", V("01234567890")},
                                   {"CapitaleSociale", E("10000")},
                                   {"UtilePerditaEsercizio", E("-1500")},
                                   {"ValoreDiBilancio", E("5000")},
                                   {"Percentuale", E("25")}});
    // Book value and shares that cancel out: both lines, but no heading.
    Partecipazione("Gamma S.p.A.", {{"CodiceFiscale", V("01234567890")},
                                    {"ValoreDiBilancio", E("10")},
                                    {"QuoteAzioniPossedute", E("-10")}});
    // Nothing but a name: the lines of the empty fields must vanish altogether, leaving no label
    // and no zero amount.
    Partecipazione("Alfa S.n.c.");
    // A negative amount keeps its minus sign here, "-1.500,00", whereas the leasing table puts it
    // in brackets. The heading appears because the amounts of the shareholding do not add up to
    // zero.
    const QByteArray beta =
        "Beta S.r.l. \\par\r\nRoma \\par\r\nCodice fiscale / Partita Iva: 01234567890 01234567890 \\par\r\n"
        "Capitale sociale: Euro 10.000,00 \\par\r\nUtile o perdita di esercizio: Euro -1.500,00 \\par\r\n"
        "\\b1 Dati sulla partecipazione\\b0  \\par\r\nValore di bilancio: Euro 5.000,00 \\par\r\n"
        "Percentuale: 25,00%";
    // 10 and -10 add up to 0, so the heading is left out although both lines are printed. The
    // fiscal code line is absent too: this row has a fiscal code but no VAT number, while Beta has
    // both.
    const QByteArray gamma =
        "Gamma S.p.A. \\par\r\nValore di bilancio: Euro 10,00 \\par\r\nQuote o azioni possedute: Euro -10,00";
    EXPECT_EQ(ProspettiRegistri::GeneraRtfPartecipazioni(),
              Cella("Alfa S.n.c.") + Cella(beta) + Cella(gamma));
}

// Saved as 7, 3, 5 and expected as 3, 5, 7.
TEST_F(Registri, SociInOrdineDiNumeroConNascitaPeriodoEQuota) {
    Socio(7, "Verdi", "Anna");
    Socio(3, "Rossi", "Mario",
          {{"CodiceFiscale", V("RSSMRA80A01H501U")},
           {"DataNascita", D(1980, 1, 1)},
           {"ComuneNascita", V("Roma")},
           {"DataInizio", D(2020, 1, 1)},
           {"Quota", E("1000")}});
    // A company: the name from RagioneSociale; an end date alone.
    Aggiungi(R::Soci(), {{"NumeroOrdine", vb::Variante(5)},
                         {"RagioneSociale", V("Alfa & Beta S.r.l.")},
                         {"CodiceFiscale", V("01234567890")},
                         {"DataFine", D(2021, 6, 30)},
                         {"Chiave", vb::Variante(R::ChiaveSocio({}, {}, "Alfa & Beta S.r.l."))}});
    // The two spaces after the start date are where the missing end date would stand. The line
    // break before "Quota" is a bare \r\n, which RTF readers ignore, and not a \par; the byte
    // comparison keeps that difference visible.
    const QByteArray rossi =
        "RSSMRA80A01H501U - Rossi Mario \\par\r\n01/01/1980  Roma \\par\r\n"
        "Periodo di partecipazione: dal 01/01/2020  \r\nQuota: 1.000,00";
    // With an end date alone the gap falls before "al", giving two spaces after the colon. The
    // ampersand has no meaning in RTF and passes through unescaped.
    const QByteArray alfa =
        "01234567890 - Alfa & Beta S.r.l. \\par\r\nPeriodo di partecipazione:  al 30/06/2021";
    EXPECT_EQ(ProspettiRegistri::GeneraRtfSoci(), Cella(rossi) + Cella(alfa) + Cella("Verdi Anna"));
}

// The key is surname plus name, or the company name when those are empty, in capitals and without
// spaces and punctuation. An accented letter is dropped, not turned into its plain form: "Società"
// gives SOCIET. The length stops at 40: SOCIET (6), COOPERATIVA (11), AGRICOLA (8) and PRODUTTORI
// (10) make 35, so just RIUNI is left of "Riuniti di Valle".
TEST(RegistriCampi, ChiaveDelSocio) {
    const struct {
        const char *cognome, *nome, *ragioneSociale, *chiave;
    } casi[] = {
        {"Rossi", "Mario", "", "ROSSIMARIO"},
        {"", "", "Alfa & Beta S.r.l.", "ALFABETASRL"},
        {"D'Angelo", "Maria Pia", "Alfa S.r.l.", "DANGELOMARIAPIA"},  // the surname wins
        {"", "", "Società Cooperativa Agricola Produttori Riuniti di Valle",
         "SOCIETCOOPERATIVAAGRICOLAPRODUTTORIRIUNI"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(R::ChiaveSocio(QString::fromUtf8(c.cognome), QString::fromUtf8(c.nome),
                                 QString::fromUtf8(c.ragioneSociale)),
                  QString::fromUtf8(c.chiave))
            << c.ragioneSociale;
}

// Unlike the shareholdings, the amounts left empty here are still printed, as "0,00". The fields
// filled in cover the formats in use: a whole number, a thousands separator, a negative in
// brackets and a percentage.
TEST_F(Registri, BeneInLeasingConLaSuaTabellaDiDueColonne) {
    Bene(1, "Autocarro",
         {{"NumeroContratto", vb::Variante(123)},
          {"DurataContratto", vb::Variante(36)},
          {"ValoreCanoni", E("1234,56")},
          {"OnereFinanziario", E("-100")},
          {"PercentualeInteresse", E("5,25")}});
    // Labels are aligned left and values right; riga takes the first entry for the first cell and
    // the second for the other.
    const QByteArray formati[2] = {"\\ql ", "\\qr "};
    const auto riga = [&](const QByteArray& sinistra, const QByteArray& destra) {
        return "\\intbl\r\n" + formati[0] + sinistra + "\\cell\r\n" + formati[1] + destra +
               "\\cell\r\n \\row\r\n\r\n";
    };
    // The row definition, from \trowd to the second \cellx, is written once and stays in force for
    // the rows that follow, so each riga carries content alone. The columns end at 3969 and 5670
    // twips, 7 and 10 cm. An asset without a contract date leaves "del" followed by nothing, and
    // the last row is blank in both cells.
    const QByteArray atteso =
        "\\keepn\\b1 Autocarro \\par\r\n\\b0 Contratto leasing nr. 123 del  \\par\r\n\\pard\r\n"
        "\\trowd\\trkeep\r\n\\trqc\r\n\r\n" +
        kBordi + "\\cellx3969\r\n" + kBordi + "\\cellx5670\r\n\r\n" + riga("Durata del contratto", "36") +
        riga("Valore canoni non scaduti", "1.234,56") + riga("Onere finanziario effettivo", "(100,00)") +
        riga("Ammortamenti virtuali e rettifiche di valore", "0,00") +
        riga("Costo sostenuto dalla societ\\'e0 di leasing", "0,00") +
        riga("Fondo ammortamento virtuale", "0,00") + riga("Saggio di interesse effettivo", "5,25 %") +
        riga("Valore di bilancio", "0,00") + riga("", "") + "\\pard\\par\r\n\r\n";
    EXPECT_EQ(ProspettiRegistri::GeneraRtfLeasing(), atteso);
}

// Braces and backslashes typed by a user would otherwise open groups or start control words and
// damage the whole notes document.
TEST_F(Registri, ITestiDellArchivioSonoTestoNonRtf) {
    // The name holds the characters {\b0} literally, which must come out as \{\\b0\} and not
    // switch bold off. The à becomes \'e0, its code in the Windows Latin code page.
    Partecipazione("Alfa {\\b0} à", {{"UlterioreDescrizione", V("prima riga\r\nseconda l'altra")}});
    Bene(2, "Gru {X}", {{"DataContratto", D(2022, 3, 1)}, {"Annotazioni", V("uno\ndue \\par")}});
    const QByteArray p = ProspettiRegistri::GeneraRtfPartecipazioni();
    EXPECT_TRUE(p.contains("\\ql Alfa \\{\\\\b0\\} \\'e0 \\par\r\nprima riga\\line seconda l'altra\\cell"))
        << p.data();
    // Without a contract number the heading prints 0, while a contract date is written as
    // day/month/year.
    const QByteArray l = ProspettiRegistri::GeneraRtfLeasing();
    EXPECT_TRUE(
        l.startsWith("\\keepn\\b1 Gru \\{X\\} \\par\r\n\\b0 Contratto leasing nr. 0 del 01/03/2022 \\par"))
        << l.data();
    // A lone \n in the notes gives the same \line as the \r\n in the shareholding above. The space
    // after \line ends the control word and is not part of the text.
    EXPECT_TRUE(l.contains("\\ql uno\\line due \\\\par\\cell")) << l.data();
}

TEST_F(Registri, ProspettoEPresenzaRigheDopoOgniModifica) {
    // The reference rows come with the archive, empty.
    ASSERT_EQ(Macro("BeniInLeasing", "count(*)"), "1");
    // The IDs are kept because the rows are deleted one at a time below, to tell a delete that
    // leaves rows from one that empties the register.
    const long primo = Bene(1, "Autocarro");
    R::AggiornaProspetto(R::Leasing(), false);
    // -1 is True as Access and Visual Basic store it, so tests on this flag must not expect 1.
    EXPECT_EQ(Macro("BeniInLeasing", "PresenzaRighe"), "-1");
    const long secondo = Bene(2, "Gru");
    R::AggiornaProspetto(R::Leasing(), false);
    // From here on the second argument of AggiornaProspetto is true, the value used after a
    // delete; after a save it is false.
    R::Elimina(R::Leasing(), primo);
    R::AggiornaProspetto(R::Leasing(), true);
    EXPECT_EQ(Macro("BeniInLeasing", "PresenzaRighe"), "-1") << "a delete that leaves rows";
    // instr gives 0 when the text is absent, so this shows the schedule was generated again after
    // the delete, and the next check that the remaining asset is still in it.
    EXPECT_EQ(Macro("BeniInLeasing", "instr(ProspettoRtf, 'Autocarro')"), "0");
    EXPECT_NE(Macro("BeniInLeasing", "instr(ProspettoRtf, 'Gru')"), "0");
    R::Elimina(R::Leasing(), secondo);
    R::AggiornaProspetto(R::Leasing(), true);
    EXPECT_EQ(Macro("BeniInLeasing", "PresenzaRighe"), "0") << "the last row deleted";
    // An empty register stores an empty schedule, with no leftover table or heading.
    EXPECT_EQ(Macro("BeniInLeasing", "length(ProspettoRtf)"), "0");
    Bene(3, "Muletto");
    R::AggiornaProspetto(R::Leasing(), false);
    EXPECT_EQ(Macro("BeniInLeasing", "PresenzaRighe"), "-1") << "the next save";

    // The other registers store the text only; a missing row stores nothing, without error.
    Esegui("UPDATE Macro SET PresenzaRighe = -1 WHERE CodiceMacro = 'Soci'");
    Socio(1, "Rossi", "Mario");
    R::AggiornaProspetto(R::Soci(), true);
    EXPECT_EQ(Macro("Soci", "PresenzaRighe"), "-1");
    // Comparing characters counted by SQLite with bytes counted by QByteArray works because the
    // schedule is plain ASCII: accented letters are written as \'xx.
    EXPECT_EQ(Macro("Soci", "length(ProspettoRtf)"),
              QString::number(ProspettiRegistri::GeneraRtfSoci().size()));
    // With its row gone from Macro, the update has nowhere to store the schedule. It must neither
    // raise an error nor create the row again.
    Esegui("DELETE FROM Macro WHERE CodiceMacro = 'Partecipazioni'");
    Partecipazione("Alfa");
    EXPECT_EQ(NumeroErrore([] { R::AggiornaProspetto(R::Partecipazioni(), false); }), 0);
    EXPECT_EQ(Macro("Partecipazioni", "count(*)"), "0");
}

// Each refusal is followed by a look at the stored rows, because an error number alone would not
// show whether part of the work had been written.
TEST_F(Registri, SalvataggiEdEliminazioniTuttoONiente) {
    EXPECT_EQ(R::ProssimoNumeroOrdine(R::Soci()), 1) << "an empty register";
    Socio(3, "Rossi", "Mario");
    const long verdi = Socio(7, "Verdi", "Anna");
    // The highest number plus one, 7 + 1 = 8; counting the rows would give 3, a number already
    // taken.
    EXPECT_EQ(R::ProssimoNumeroOrdine(R::Soci()), 8);

    // A repeated shareholder number is refused by the archive; nothing is written.
    long id = 0;
    // 3022 is the Access error for a duplicate value in a unique index, which callers can tell
    // apart from other failures.
    EXPECT_EQ(NumeroErrore([&] {
                  R::Salva(R::Soci(), {{"NumeroOrdine", vb::Variante(3)}, {"Cognome", V("Bis")}}, id);
              }),
              3022);
    // id must stay 0 after a refused insert: a caller holding another value would take its next
    // attempt for a change to a row that does not exist.
    EXPECT_EQ(id, 0);
    id = verdi;
    // The same rule on an existing row: Verdi, number 7, cannot be moved to number 3.
    EXPECT_EQ(NumeroErrore([&] { R::Salva(R::Soci(), {{"NumeroOrdine", vb::Variante(3)}}, id); }), 3022);
    EXPECT_EQ(Uno(archivio, "SELECT group_concat(NumeroOrdine || Cognome, ',') FROM Soci"), "3Rossi,7Verdi");
    // Leased assets may repeat their numbers.
    Bene(4, "Autocarro");
    Bene(4, "Gru");
    // The duplicates do not disturb the proposal: the highest number is 4, so the next is 5.
    EXPECT_EQ(R::ProssimoNumeroOrdine(R::Leasing()), 5);

    // A failure in the middle of a save leaves the row as it was.
    id = verdi;
    // The new surname is acceptable and the 30-character name is too long for its field, which
    // gives 3163. The surname read back below must still be Verdi, proving that the valid column
    // was not kept on its own.
    EXPECT_EQ(
        NumeroErrore([&] {
            R::Salva(R::Soci(), {{"Cognome", V("Neri")}, {"Nome", V(QByteArray(30, 'x').constData())}}, id);
        }),
        3163);
    EXPECT_EQ(Uno(archivio, "SELECT Cognome FROM Soci WHERE ID = " + QString::number(verdi)), "Verdi");
    // A transaction left open by the failure would swallow the following saves, which would then
    // be lost or committed together.
    EXPECT_FALSE(qdGestioneTabelle::Connessione("dbEsercizio")->InTransazione());
    // A delete refused by the archive is rolled back.
    Esegui("CREATE TRIGGER guasto BEFORE DELETE ON Soci BEGIN SELECT RAISE(ABORT, 'guasto'); END");
    // RAISE(ABORT) undoes the failing statement but leaves the surrounding transaction open, so
    // Elimina has to roll back by itself; the last check of this test looks for exactly that.
    EXPECT_NE(NumeroErrore([&] { R::Elimina(R::Soci(), verdi); }), 0);
    EXPECT_EQ(Uno(archivio, "SELECT count(*) FROM Soci"), "2");
    EXPECT_FALSE(qdGestioneTabelle::Connessione("dbEsercizio")->InTransazione());
}

// Spaces around the number are ignored, a dot is a thousands separator, empty text counts as 0 and
// 12345,6 rounds to 12346. The limit is that of a 32-bit Long: 2147483647 passes, while one more
// gives error 6 (overflow). Text that is not a number gives 13 (type mismatch).
TEST(RegistriCampi, NumeriInteriDeiCampi) {
    const struct {
        vb::Variante valore;
        long numero;
        long errore;
    } casi[] = {
        {V("12"), 12, 0},        {V(" 1.234 "), 1234, 0},           {V(""), 0, 0},
        {E("36"), 36, 0},        {E("12345,6"), 12346, 0},          {V("2147483647"), 2147483647, 0},
        {V("2147483648"), 0, 6}, {V("99999999999999999999"), 0, 6}, {E("3000000000"), 0, 6},
        {V("12a"), 0, 13},
    };
    for (const auto& c : casi) {
        // Starts at -1, a value no row expects, so a conversion that assigned nothing cannot pass
        // for the 0 of empty text.
        long n = -1;
        EXPECT_EQ(NumeroErrore([&] { n = R::NumeroIntero(c.valore); }), c.errore)
            << c.valore.testo().toStdString();
        if (c.errore == 0) {
            EXPECT_EQ(n, c.numero) << c.valore.testo().toStdString();
        }
    }
}

// The byte comparisons above fix what is written; this one checks that a real RTF reader makes the
// intended text of it. It is skipped where the office suite is not installed.
TEST_F(Registri, UnElaboratoreDiTestiLeggeIProspetti) {
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "soffice non installato";
    Partecipazione("Beta S.r.l.",
                   {{"Sede", V("Roma")}, {"CapitaleSociale", E("10000")}, {"Percentuale", E("25")}});
    Socio(3, "Rossi", "Mario",
          {{"DataNascita", D(1980, 1, 1)}, {"ComuneNascita", V("Città {Alta}")}, {"Quota", E("1000")}});
    Bene(1, "Autocarro", {{"NumeroContratto", vb::Variante(123)}, {"OnereFinanziario", E("-100")}});
    // The generators return fragments, which need the header and the closing of an RTF document
    // before a word processor can open them.
    const auto documento = [](const QByteArray& corpo) {
        return qdRichText::InizioDocumentoRtf({}, false) + corpo + qdRichText::FineDocumentoRtf();
    };
    const auto testi = TestiDaRtf({documento(ProspettiRegistri::GeneraRtfPartecipazioni()),
                                   documento(ProspettiRegistri::GeneraRtfSoci()),
                                   documento(ProspettiRegistri::GeneraRtfLeasing())});
    ASSERT_TRUE(testi.has_value());
    // Drops blank lines and reduces runs of spaces to one, so the checks depend on words and line
    // breaks but not on spacing: "01/01/1980  Città" is compared with a single space.
    const auto righe = [](const QString& t) {
        QStringList r;
        for (const QString& l : t.split('\n'))
            if (!l.trimmed().isEmpty()) r << l.simplified();
        return r;
    };
    EXPECT_EQ(righe(testi->at(0)), QStringList({"Beta S.r.l.", "Roma", "Capitale sociale: Euro 10.000,00",
                                                "Dati sulla partecipazione", "Percentuale: 25,00%"}));
    // The quota goes on the line before it, as the notes have always shown it.
    EXPECT_EQ(righe(testi->at(1)), QStringList({"Rossi Mario", "01/01/1980 Città {Alta} Quota: 1.000,00"}));
    // The table is checked by some of its lines, not as a whole; the cells come out as separate
    // lines, which is why "(100,00)" is looked for alone.
    const QStringList leasing = righe(testi->at(2));
    for (const char* r :
         {"Autocarro", "Contratto leasing nr. 123 del", "Durata del contratto", "Onere finanziario effettivo",
          "(100,00)", "Costo sostenuto dalla società di leasing"})
        EXPECT_TRUE(leasing.contains(QString::fromUtf8(r))) << r << "\n" << leasing.join("\n").toStdString();
}

// The schedules as the word processor pages them (converted to PDF by the office suite, read
// back by pdftotext -bbox): a shareholding's cell of many lines never stands on two pages, and a
// leased asset's heading lines stay with the first row of its table.
TEST_F(Registri, NelWordProcessorNessunaVoceDivisaNeIntestazioneIsolata) {
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "the office suite (soffice) is not installed";
    // The notes vary from 1 to 9 lines, so that page ends fall at different points of the cells: i
    // = 1 gives 1 + 7 % 9 = 8 notes, i = 9 gives 1 + 63 % 9 = 1.
    for (int i = 1; i <= 30; ++i) {
        QStringList righe;
        for (int j = 0; j < 1 + (i * 7) % 9; ++j)
            righe << QStringLiteral("nota %1 della partecipata %2").arg(j).arg(i);
        // Closes the cell with a line unique to this shareholding. Its page, compared with that of
        // the name on the first line, tells whether the cell was split.
        righe << QStringLiteral("Fine della partecipata %1").arg(i);
        Partecipazione(QStringLiteral("Partecipata %1 S.r.l.").arg(i).toUtf8().constData(),
                       {{"Sede", V("Roma")},
                        {"CapitaleSociale", E("10000")},
                        {"ValoreDiBilancio", E("5000")},
                        {"UlterioreDescrizione", vb::Variante(righe.join(QStringLiteral("\r\n")))}});
    }
    // The durations run from 13 to 42 without repeats, so "Durata del contratto 13" can belong to
    // Bene 1 alone.
    for (int i = 1; i <= 30; ++i)
        Bene(i, QStringLiteral("Bene %1").arg(i).toUtf8().constData(),
             {{"DurataContratto", vb::Variante(12 + i)}});
    // The order matters below: index 0 is the shareholdings and index 1 the leased assets, in pdf,
    // righe and pagine alike.
    const QList<QByteArray> documenti{
        qdRichText::InizioDocumentoRtf(QString(), false) + ProspettiRegistri::GeneraRtfPartecipazioni() +
            qdRichText::FineDocumentoRtf(),
        qdRichText::InizioDocumentoRtf(QString(), false) + ProspettiRegistri::GeneraRtfLeasing() +
            qdRichText::FineDocumentoRtf()};
    const auto pdf = ConvertiDocumenti(documenti, "pdf");
    ASSERT_TRUE(pdf.has_value());
    QList<QList<prova::RigaPdf>> righe;
    for (int d = 0; d < 2; ++d) {
        // RighePdf reads from a path, so the converted bytes are first written to the test's own
        // folder.
        const QString file = a.cartelle.cartella.file(QStringLiteral("prospetto%1.pdf").arg(d));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf->at(d));
        f.close();
        righe << prova::RighePdf(file);
    }
    // Compares the whole line, since a search for part of it would find "Bene 1" in "Bene 10". A
    // result of 0 means the line was not found.
    const auto pagina = [](const QList<prova::RigaPdf>& righe, const QString& testo) {
        for (const prova::RigaPdf& r : righe)
            if (r.testo == testo) return r.pagina;
        return 0;
    };
    int pagine[2] = {0, 0};
    // The page of the last line read stands for the number of pages.
    for (int d = 0; d < 2; ++d) pagine[d] = righe[d].isEmpty() ? 0 : righe[d].last().pagina;
    QStringList divise, isolate;
    for (int i = 1; i <= 30; ++i) {
        const int inizio = pagina(righe[0], QStringLiteral("Partecipata %1 S.r.l.").arg(i));
        const int fine = pagina(righe[0], QStringLiteral("Fine della partecipata %1").arg(i));
        // A missing line would give page 0, and two missing lines would look like one unsplit
        // cell; stop here instead.
        ASSERT_TRUE(inizio && fine) << i;
        if (inizio != fine)
            divise << QStringLiteral("partecipata %1: pagine %2-%3").arg(i).arg(inizio).arg(fine);
        // The heading has to share a page with the first table row, the one showing the duration.
        // Later rows of the same table may go on to the next page.
        const int titolo = pagina(righe[1], QStringLiteral("Bene %1").arg(i));
        const int tabella = pagina(righe[1], QStringLiteral("Durata del contratto %1").arg(12 + i));
        ASSERT_TRUE(titolo && tabella) << i;
        if (titolo != tabella)
            isolate << QStringLiteral("bene %1: pagine %2-%3").arg(i).arg(titolo).arg(tabella);
    }
    std::cout << "partecipazioni: " << pagine[0] << " pagine, voci tagliate " << divise.size()
              << "; beni in leasing: " << pagine[1] << " pagine, intestazioni isolate " << isolate.size()
              << std::endl;
    // With no page breaks nothing could be split, and the two checks below would pass without
    // proving anything.
    EXPECT_GT(pagine[0], 2);
    EXPECT_GT(pagine[1], 2);
    EXPECT_TRUE(divise.isEmpty()) << divise.join('\n').toStdString();
    EXPECT_TRUE(isolate.isEmpty()) << isolate.join('\n').toStdString();
}

}  // namespace
