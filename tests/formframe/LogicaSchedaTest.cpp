// The record card frame's rules that run without a window: page setup, placeholders,
// macros, list columns and query, title commands, layout and the save decision.
#include "formframe/ColonneElenco.h"
#include "formframe/ComandoTitolo.h"
#include "formframe/ConfigurazionePagina.h"
#include "formframe/LayoutCornice.h"
#include "formframe/QueryElenco.h"
#include "formframe/RegoleScheda.h"
#include "formframe/RisolviVariabili.h"
#include "platform/db/Database.h"
#include "platform/vb/Twips.h"

#include <gtest/gtest.h>

using namespace qdScheda;

namespace {

// The smallest page that reads without error. Tests take a copy and change a few elements, so a
// failure points at what was changed. {Campo} and [Flag] need the variables of those names from
// variabili(), so the two helpers have to be kept in step.
ElementiPagina paginaMinima() {
    return {{"TotaleSchedeInput", "2"},
            {"ComandoSchedeInput", "&Conferma"},
            {"TitoloSchedaInput1", "Dati"},
            {"TitoloSchedaInput2", "Note"},
            {"PulsantiSchedaInput1", "0"},
            {"PulsantiSchedaInput2", "3*"},
            {"TotaleSchedeStampa", "1"},
            {"TitoloSchedaStampa1", "Stampa"},
            {"IDHelp", "120"},
            {"TotaleMacro", "1"},
            {"Macro1", "qdElenco"},
            {"TotaleVariabili", "1"},
            {"Variabile1", "Anno"},
            {"SqlSelect", "Id, Codice, {Campo}"},
            {"SqlFrom", "Soci"},
            {"SqlWhere", "Attiva = [Flag]"},
            {"TotaleChiaviRicerca", "2"},
            {"ChiaveRicerca1", "Codice"},
            {"ChiaveRicerca2", "Descrizione DESC, Codice"},
            {"TitoloElenco", "Elenco soci"}};
}

// The values are picked for their content: Loop holds text that looks like a placeholder, Cattivo
// holds SQL and Nome an apostrophe, which tells a value that is bound from one that is pasted or
// read again. Lookups ignore case, so "[anno]" finds Anno.
qdVariabiliGlobali::Collezione variabili() {
    qdVariabiliGlobali::Collezione v;
    v.Imposta("Campo", vb::Variante("Descrizione"));
    v.Imposta("Flag", vb::Variante(true));
    v.Imposta("Anno", vb::Variante(2024));
    v.Imposta("Tabella", vb::Variante("Soci"));
    v.Imposta("Loop", vb::Variante("{Campo}"));
    v.Imposta("Cattivo", vb::Variante("Codice FROM Soci; DROP TABLE Soci --"));
    v.Imposta("Nome", vb::Variante("O'Brien"));
    return v;
}

}  // namespace

// An inch has 1440 twips, so at 96 dots per inch a pixel is 1440 / 96 = 15 twips and 17 pixels
// make 255.
TEST(Twips, QuindiciPerPixelA96Dpi) {
    EXPECT_DOUBLE_EQ(twips::PerPixelX(), 15.0);
    EXPECT_EQ(twips::DaPixelX(17), 255);
    EXPECT_EQ(twips::DaPixelY(32), 480);
    // 3400 / 15 is 226.67, so 227 shows that the way back to pixels rounds to the nearest instead
    // of cutting the fraction. A round trip can therefore change a value: 227 pixels are 3405
    // twips.
    EXPECT_EQ(twips::APixelX(3400), 227);
}

TEST(ConfigurazionePagina, LeggeSchedeMacroVariabiliEQuery) {
    const auto v = variabili();
    const auto c = LeggiConfigurazione(paginaMinima(), "mnuSoci.HTM", v);
    EXPECT_EQ(c.schedeInput, 2);
    EXPECT_EQ(c.comandoSchedeInput, "&Conferma");
    EXPECT_EQ(c.titoliSchedeInput, (QStringList{"Dati", "Note"}));
    // The size is asserted before the vector is indexed. Page elements count cards from 1 and the
    // vector from 0, so index 1 below is PulsantiSchedaInput2, "3*".
    ASSERT_EQ(c.impostazioniSchede.size(), 2u);
    EXPECT_EQ(c.impostazioniSchede[1], (ImpostazioneScheda{3, true}));
    EXPECT_EQ(c.sommaPulsanti, 3);
    EXPECT_EQ(c.schedeStampa, 1);
    EXPECT_EQ(c.idHelp, 120);
    EXPECT_EQ(c.macro, QStringList{"qdElenco"});
    EXPECT_EQ(c.variabili, QStringList{"Anno"});
    // {Campo} stands for a column name, which a statement cannot take as a bound parameter, so its
    // value goes into the text. The [Flag] of SqlWhere becomes a "?" with the value kept beside
    // it.
    EXPECT_EQ(c.campiElenco, "Id, Codice, Descrizione");
    EXPECT_EQ(c.condizioneElenco.testo, "Attiva = ?");
    ASSERT_EQ(c.condizioneElenco.parametri.size(), 1);
    EXPECT_EQ(c.condizioneElenco.parametri[0].CLng(), -1);  // Jet's True, bound
    EXPECT_TRUE(c.haElenco);
    // The starting order is the first search key, ChiaveRicerca1.
    EXPECT_EQ(c.ordineCorrente, "Codice");
    EXPECT_FALSE(c.campiIntestazione.has_value());
    EXPECT_EQ(c.titoloElenco.value_or(""), "Elenco soci");
}

TEST(ConfigurazionePagina, PaginaSenzaSchedeNeElenco) {
    auto el = paginaMinima();
    el["TotaleSchedeInput"] = "0";
    el.remove("TitoloSchedaInput1");  // not read without input cards
    // The empty SqlFrom decides that there is no list: haElenco turns false although SqlSelect and
    // SqlWhere are still filled.
    el["SqlFrom"] = "";
    el.remove("TotaleChiaviRicerca");  // not read without a list
    const auto c = LeggiConfigurazione(el, "mnuSoci.HTM", variabili());
    // The page still holds "&Conferma", but with no input cards the command text is left empty.
    EXPECT_EQ(c.comandoSchedeInput, "");
    EXPECT_TRUE(c.impostazioniSchede.empty());
    EXPECT_FALSE(c.haElenco);
    // Without a list the keys hold one empty string, not an empty list, so the first entry still
    // exists and gives the empty current order checked next.
    EXPECT_EQ(c.chiaviRicerca, QStringList{QString()});
    EXPECT_EQ(c.ordineCorrente, "");
}

TEST(ConfigurazionePagina, TipiDiPulsanti) {
    // The number comes from the leading digits and ends at the first other character: "12x" gives
    // 12, while "" and "*" give 0. The star sets the flag whether or not a number precedes it.
    const struct {
        const char* testo;
        ImpostazioneScheda atteso;
    } casi[] = {
        {"3*", {3, true}}, {"2", {2, false}}, {"*", {0, true}}, {"", {0, false}}, {"12x", {12, false}}};
    for (const auto& c : casi) EXPECT_EQ(LeggiPulsantiScheda(c.testo), c.atteso) << c.testo;
}

TEST(ConfigurazionePagina, DifettiDellaPaginaNominanoPaginaEElemento) {
    // A total of 255 is refused like 300, because the frame answers 255 for its input cards until
    // the page has been read. 1e90 is a number but fits no integer, and -2147483649 is one below
    // the smallest 32-bit value.
    const struct {
        const char* elemento;
        const char* valore;  // nullptr removes the element
    } casi[] = {{"TotaleSchedeInput", nullptr},
                {"TotaleSchedeInput", "300"},
                {"TotaleSchedeInput", "255"},
                {"TotaleSchedeStampa", "due"},
                {"TotaleMacro", ""},
                {"Macro1", nullptr},
                {"PulsantiSchedaInput2", nullptr},
                {"SqlWhere", nullptr},
                {"TotaleChiaviRicerca", "-1"},
                {"IDHelp", "1e90"},
                {"IDHelp", "-2147483649"}};
    for (const auto& c : casi) {
        auto el = paginaMinima();
        // This tests the pointer, not the text: the empty TotaleMacro row takes the first branch
        // and stores "", a different fault from a missing element.
        if (c.valore)
            el[c.elemento] = c.valore;
        else
            el.remove(c.elemento);
        try {
            LeggiConfigurazione(el, "mnuSoci.HTM", variabili());
            // Reached when the call returns without throwing. The failure is recorded and the loop
            // goes on to the next row; an exception of another type is not caught below and fails
            // the test.
            ADD_FAILURE() << c.elemento << " accepted";
        } catch (const ErrorePagina& e) {
            EXPECT_EQ(e.Elemento(), c.elemento);
            EXPECT_TRUE(e.Description().contains("mnuSoci.HTM")) << e.Description().toStdString();
            EXPECT_TRUE(e.Description().contains(c.elemento)) << e.Description().toStdString();
        }
    }
}

TEST(Segnaposto, IdentificatoriSostituitiInUnaPassata) {
    const auto v = variabili();
    // Names match whatever their case, and a number passes as a name, so {Anno} gives 2024. An
    // opening mark that is not closed stays as plain text here, whereas RisolviVariabili throws
    // for it by default.
    const struct {
        const char* parte;
        QChar apre, chiude;
        const char* atteso;
    } casi[] = {{"Id, {Campo}, {campo}", u'{', u'}', "Id, Descrizione, Descrizione"},
                {"{CAMPO}", u'{', u'}', "Descrizione"},
                {"[Tabella] INNER JOIN Quote", u'[', u']', "Soci INNER JOIN Quote"},
                {"Id, {Anno}", u'{', u'}', "Id, 2024"},
                {"Id, {Senza chiusura", u'{', u'}', "Id, {Senza chiusura"},
                {"Nessuno", u'{', u'}', "Nessuno"}};
    for (const auto& c : casi)
        EXPECT_EQ(SostituisciIdentificatori(c.parte, c.apre, c.chiude, v, "p", "SqlSelect"), c.atteso)
            << c.parte;
}

TEST(Segnaposto, ValoreNonRiletto) {
    // A value holding a placeholder mark is not rescanned: no loop, no second replacement;
    // and such a value is no name, so it is refused where a name is expected.
    const auto v = variabili();
    EXPECT_THROW(SostituisciIdentificatori("{Loop}", u'{', u'}', v, "p", "SqlSelect"), ErrorePagina);
    const auto sql = SostituisciValori("Nota = [Loop]", v, "p", "SqlWhere");
    EXPECT_EQ(sql.testo, "Nota = ?");
    EXPECT_EQ(sql.parametri.at(0).CStr(), "{Campo}");
}

TEST(Segnaposto, ValoriDellaCondizioneComeParametri) {
    const auto v = variabili();
    // The quotes around [Nome] go away together with the reference. If they stayed, '?' would be a
    // one-character string and no longer a parameter.
    auto sql = SostituisciValori("Nome = '[Nome]' AND Anno = [anno] AND Attiva = [Flag]", v, "p", "SqlWhere");
    EXPECT_EQ(sql.testo, "Nome = ? AND Anno = ? AND Attiva = ?");
    // The question marks are matched by position, so the list has to follow the order of the text:
    // name, year, flag.
    ASSERT_EQ(sql.parametri.size(), 3);
    EXPECT_EQ(sql.parametri[0].CStr(), "O'Brien");
    EXPECT_EQ(sql.parametri[1].CLng(), 2024);
    EXPECT_EQ(sql.parametri[2].CLng(), -1);
}

TEST(Segnaposto, DifettiDellaPagina) {
    const auto v = variabili();
    try {
        SostituisciValori("Anno = [Manca]", v, "mnuSoci.HTM", "SqlWhere");
        ADD_FAILURE();
    } catch (const ErrorePagina& e) {
        EXPECT_EQ(e.Elemento(), "SqlWhere");
        EXPECT_TRUE(e.Description().contains("[Manca]"));
        EXPECT_TRUE(e.Description().contains("mnuSoci.HTM"));
    }
    // This text would become part of the statement, so it has to be a name: the blanks and
    // semicolon of Cattivo are refused, and below also the apostrophe of Nome, which a condition
    // accepts as a bound value.
    EXPECT_THROW(SostituisciIdentificatori("{Cattivo}", u'{', u'}', v, "p", "SqlSelect"), ErrorePagina);
    EXPECT_THROW(SostituisciIdentificatori("[Nome]", u'[', u']', v, "p", "SqlFrom"), ErrorePagina);
}

TEST(Macro, ValoriPerVistaEVariabili) {
    const auto v = variabili();
    // View 2 shows an input card, 3 the list and 4 a print card. The two card columns count from
    // 0, with 255 for no card, but the macro name counts from 1: qdInput1 is True for view 2 with
    // input 0, and qdInput2x is True with input 1 because the text after the digit is ignored.
    const struct {
        const char* macro;
        long vista;
        int input, stampa;
        // A name with an underscore compares the variable with the text after it: Anno_2024 is
        // True and Anno_2023 False. Anno_2024,0 is True as well, so numbers are compared by value,
        // with a comma as decimal mark. Without an underscore the variable's own text comes back.
        // qdAltro gives False and not an error, although no variable has that name.
        const char* atteso;
    } casi[] = {{"qdInput1", 2, 0, 255, "True"},      {"qdInput2", 2, 0, 255, "False"},
                {"qdInput1", 3, 255, 255, "False"},   {"qdElenco", 3, 255, 255, "True"},
                {"qdElenco", 2, 0, 255, "False"},     {"qdStampa1", 4, 0, 0, "True"},
                {"qdAltro", 3, 255, 255, "False"},    {"Anno_2024", 3, 255, 255, "True"},
                {"Anno_2023", 3, 255, 255, "False"},  {"Anno", 3, 255, 255, "2024"},
                {"Flag", 3, 255, 255, "True"},        {"qdElencoSoci", 3, 255, 255, "True"},
                {"qdInput2x", 2, 1, 255, "True"},     {"qdInput", 2, 0, 255, "False"},
                {"Anno_2024,0", 3, 255, 255, "True"}, {"Nome_O'Brien", 3, 255, 255, "True"}};
    for (const auto& c : casi)
        EXPECT_EQ(ValoreMacro(c.macro, c.vista, c.input, c.stampa, v), c.atteso) << c.macro;
    // A macro or variable naming no global variable is a fault of the page.
    EXPECT_THROW(ValoreMacro("Ignota", 3, 255, 255, v), ErroreVariabile);
    EXPECT_THROW(ValoreMacro("Ignota_1", 3, 255, 255, v), ErroreVariabile);
    EXPECT_THROW(ValoreVariabile("Ignota", v), ErroreVariabile);
    EXPECT_EQ(ValoreVariabile("anno", v), "2024");
}

TEST(NomiPagina, FrmTolto) {
    EXPECT_EQ(NomePagina("frmElencoMacro"), "mnuElencoMacro.HTM");
    // Both occurrences of "frm" are taken out, not just the leading one. The search respects case,
    // so FrmX below keeps its prefix.
    EXPECT_EQ(NomePagina("frmAfrmB"), "mnuAB.HTM");
    EXPECT_EQ(NomePagina("FrmX"), "mnuFrmX.HTM");
    EXPECT_EQ(ArgomentoGuida("frmAziendaDatiCee"), "AziendaDatiCee.HTM");
}

TEST(ColonneElenco, LarghezzeEDifetti) {
    // The parts of a definition are separated by "][": the third is the width, the fourth the
    // alignment letter and the fifth the format between bars.
    ElementiPagina el{{"TotaleColumnGrid", "4"},
                      {"ColumnGrid1", "Codice][Codice][1500][S]["},
                      {"ColumnGrid2", "Descrizione][Descrizione][40%][]["},
                      {"ColumnGrid3", "Note][Note][60%][c][||"},
                      {"ColumnGrid4", "Importo][Importo][-25%][d][|#,##0.00|"}};
    // No measuring function is passed, since none of these four widths is given as a quoted sample
    // text.
    const auto colonne = LeggiColonne(el, "p", 10000, 15, {});
    ASSERT_EQ(colonne.size(), 4u);
    EXPECT_DOUBLE_EQ(colonne[0].larghezza, 1500);
    // 3298 and 4947 are 40 and 60 percent of 8245, which is 10000 less the fixed 1500 and a
    // further 255. The two shares use up that remainder exactly, so the -25% column takes nothing
    // from it.
    EXPECT_DOUBLE_EQ(colonne[1].larghezza, 3298);
    EXPECT_DOUBLE_EQ(colonne[2].larghezza, 4947);
    EXPECT_DOUBLE_EQ(colonne[3].larghezza, 2440);
    // An empty alignment part means left, and the letters are accepted in lower case too.
    EXPECT_EQ(colonne[1].allineamento, Allineamento::Sinistra);
    EXPECT_EQ(colonne[2].allineamento, Allineamento::Centro);
    EXPECT_EQ(colonne[3].allineamento, Allineamento::Destra);
    EXPECT_FALSE(colonne[1].haFormato);
    // "||" is a format that is present but empty, unlike the empty fifth part of the second
    // column. Test haFormato to tell the two apart, because formato alone cannot.
    EXPECT_TRUE(colonne[2].haFormato);
    EXPECT_EQ(colonne[2].formato, "");
    EXPECT_EQ(colonne[3].formato, "#,##0.00");
    // A quoted width is measured through the callback. 602 equals six characters at 100.4 each,
    // 602.4, without its fraction, which is two characters more than the four X.
    EXPECT_DOUBLE_EQ(
        LarghezzaColonna("\"XXXX\"", 10000, 15, [](const QString& t) { return t.size() * 100.4; }), 602);
    EXPECT_TRUE(LeggiColonne({{"TotaleColumnGrid", "0"}}, "p", 10000, 15, {}).empty());

    // One fault in each definition: a missing fifth part, an unknown alignment letter, and a width
    // that is not a number.
    for (const char* cattiva : {"A][B][100][S", "A][B][100][X][", "A][B][cento][S]["}) {
        ElementiPagina e{{"TotaleColumnGrid", "1"}, {"ColumnGrid1", cattiva}};
        EXPECT_THROW(LeggiColonne(e, "p", 10000, 15, {}), ErrorePagina) << cattiva;
    }
    // The total promises a column that the page does not define, which is an error and not a
    // shorter list.
    EXPECT_THROW(LeggiColonne({{"TotaleColumnGrid", "1"}}, "p", 10000, 15, {}), ErrorePagina);
}

TEST(QueryElenco, BaseOrdineEFiltro) {
    ParteElenco p{"Id, Codice, Descrizione", "Soci", {}};
    // An empty condition leaves out WHERE and, further down, an empty order leaves out ORDER BY,
    // so no keyword stands without its operand.
    EXPECT_EQ(SqlElenco(p, "Codice").testo, "SELECT Id, Codice, Descrizione FROM Soci ORDER BY Codice");
    p.condizione = {"Anno = ?", {vb::Variante(2024)}};
    const auto senzaOrdine = SqlElenco(p, "");
    EXPECT_EQ(senzaOrdine.testo, "SELECT Id, Codice, Descrizione FROM Soci WHERE Anno = ?");
    EXPECT_EQ(senzaOrdine.parametri.size(), 1);

    p.condizione = {"Tipo = 1", {}};
    // The search comes before the page's own condition, so its "?" is the first of the statement
    // and its value has to be the first parameter. Instr gives a position, and any position other
    // than 0 counts as true.
    const auto filtro = SqlFiltro(p, "Descrizione", "Descrizione", "O'B");
    EXPECT_EQ(filtro.testo,
              "SELECT Id, Codice, Descrizione FROM Soci WHERE Instr(Descrizione,?) AND Tipo = 1 ORDER BY "
              "Descrizione");
    ASSERT_EQ(filtro.parametri.size(), 1);
    EXPECT_EQ(filtro.parametri[0].CStr(), "O'B");
}

TEST(QueryElenco, CampoECriterioDiRicerca) {
    // The field is the first name of the key, without DESC and without what follows the comma.
    EXPECT_EQ(CampoRicerca("Descrizione DESC, Codice"), "Descrizione");
    EXPECT_EQ(CampoRicerca("Codice"), "Codice");
    EXPECT_EQ(CampoRicerca(""), "");

    // The typed text is shaped to match what the column stores. The Codice row trims " 12" and
    // pads it on the left to the column size of 5, giving three blanks and "12". The Chiave row
    // keeps letters and digits in upper case, so "ab c-1" becomes ABC1. Descrizione stays as
    // typed.
    const struct {
        const char* campo;
        const char* testo;
        int tipo;
        long long dimensione;
        const char* atteso;
    } casi[] = {{"Codice", " 12", db::adVarWChar, 5, "   12"},
                {"Chiave", "ab c-1", db::adVarWChar, 20, "ABC1"},
                {"Descrizione", "O'B", db::adVarWChar, 50, "O'B"},
                {"Numero", "12", db::adInteger, 4, "12"}};
    for (const auto& c : casi) {
        const auto criterio = CreaCriterioRicerca(c.campo, c.testo, c.tipo, c.dimensione);
        ASSERT_TRUE(criterio.has_value()) << c.campo;
        EXPECT_EQ(criterio->campo, c.campo);
        EXPECT_EQ(criterio->valore.CStr(), c.atteso) << c.campo;
    }
    // No criterion is made for letters on an integer column, for an empty field, or for a field
    // that is not a plain name. The field name cannot be bound like the value, so it has to be
    // checked.
    EXPECT_FALSE(CreaCriterioRicerca("Numero", "abc", db::adInteger, 4).has_value());
    EXPECT_FALSE(CreaCriterioRicerca("", "abc", db::adVarWChar, 4).has_value());
    EXPECT_FALSE(CreaCriterioRicerca("x); DROP", "abc", db::adVarWChar, 4).has_value());
}

TEST(ComandoTitolo, Analisi) {
    // Text before the "#" is ignored, and the command prefix is read in either case. For CMD the
    // last digit is split off, and just that one: Apri12 gives "Apri1" and 2. MNU, HLP and WEB
    // keep their digits in the text, and an unknown prefix gives no command.
    const struct {
        const char* titolo;
        std::optional<ComandoTitolo> atteso;
    } casi[] = {{"Soci#CMD:Scheda2", ComandoTitolo{ComandoCornice, "Scheda", 2}},
                {"#cmd:Modifica", ComandoTitolo{ComandoCornice, "Modifica", 0}},
                {"#CMD:Apri12", ComandoTitolo{ComandoCornice, "Apri1", 2}},
                {"#MNU:Prospetti_3", ComandoTitolo{ComandoMenu, "Prospetti_3", 0}},
                {"#HLP:Soci2.HTM", ComandoTitolo{ComandoGuida, "Soci2.HTM", 0}},
                {"#WEB:https://example.org/a1", ComandoTitolo{ComandoWeb, "https://example.org/a1", 0}},
                {"Senza comando", std::nullopt},
                {"#XYZ:Qualcosa", std::nullopt}};
    for (const auto& c : casi) EXPECT_EQ(AnalizzaTitolo(c.titolo), c.atteso) << c.titolo;
    EXPECT_EQ(ParolaComando("Modifica"), Parola::Modifica);
    // Unlike the prefix, the command word has to match in case; otherwise it falls to Altra.
    EXPECT_EQ(ParolaComando("modifica"), Parola::Altra);
    EXPECT_EQ(ParolaComando("RicercaBlur"), Parola::RicercaBlur);
}

TEST(ComandoTitolo, ComandoMenuEIndirizzi) {
    EXPECT_EQ(DividiComandoMenu("Prospetti_3"), (ComandoMenuFinestra{"Prospetti", 3}));
    EXPECT_EQ(DividiComandoMenu("GestioneBilancio"), (ComandoMenuFinestra{"GestioneBilancio", 0}));
    // 999 is not accepted as a number and becomes 0, but the underscore part is still cut from the
    // name.
    EXPECT_EQ(DividiComandoMenu("A_999"), (ComandoMenuFinestra{"A", 0}));
    for (const char* si : {"http://example.org", "https://example.org/x?y=1", "mailto:info@example.org"})
        EXPECT_TRUE(IndirizzoWebConsentito(si)) << si;
    for (const char* no : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "C:\\x.exe", "",
                           "ftp://example.org", "http://"})
        EXPECT_FALSE(IndirizzoWebConsentito(no)) << no;
    EXPECT_TRUE(ArgomentoGuidaConsentito("Soci.HTM"));
    // A topic has to stay a relative name: a leading slash, a scheme and ".." are refused, even
    // when ".." comes after a folder.
    for (const char* no : {"../x.HTM", "/etc/passwd", "http://x", "a/../../b", ""})
        EXPECT_FALSE(ArgomentoGuidaConsentito(no)) << no;
}

TEST(LayoutCornice, GeometriaDiEsempio) {
    // The figures are twips, with a gap of 135. The content starts at 3400 + 135 = 3535 and is
    // 10000 - 3535 - 135 = 6330 wide. Its top is 480 + 100 + 375 + 135 = 1090, and its height of
    // 5115 ends it at 6205, which is 150 above the line at 6355.
    ParametriLayout p;
    p.larghezza = 10000;
    p.altezza = 7000;
    p.finestreCaricate = 2;
    const auto g = CalcolaLayout(p);
    EXPECT_EQ(g.pannello, QRect(0, 0, 3400, 7000));
    EXPECT_EQ(g.pulsanti[0].topLeft(), QPoint(7570, 6490));
    EXPECT_EQ(g.pulsanti[1].topLeft(), QPoint(8770, 6490));
    EXPECT_EQ(g.pulsanti[2].topLeft(), QPoint(3535, 6490));
    EXPECT_EQ(g.linea.top(), 6355);
    EXPECT_EQ(g.contenuto.left(), 3535);
    EXPECT_EQ(g.contenuto.top(), 1090);
    EXPECT_EQ(g.contenuto.width(), 6330);
    EXPECT_EQ(g.contenuto.height(), 6355 - 480 - 100 - 375 - 15 - 270);
    EXPECT_TRUE(g.chiudiVisibile);
    EXPECT_TRUE(g.minimizzaVisibile);
    // Two visible glyphs reserve 335 each, and the title loses that width.
    EXPECT_EQ(g.riservaTitolo, 670);
    EXPECT_EQ(g.titolo.width(), 10000 - 3400 - 670);
}

TEST(LayoutCornice, GlifiERiservaDelTitolo) {
    // The control box hides both glyphs and frees their space. Without it the close glyph shows,
    // while the minimise glyph needs two loaded windows or, with three, the chain flag. The
    // reserve is 335 for each visible glyph.
    const struct {
        bool controlBox;
        int finestre;
        bool catena;
        bool chiudi, minimizza;
        int riserva;
    } casi[] = {{true, 2, false, false, false, 0},
                {false, 2, false, true, true, 670},
                {false, 3, false, true, false, 335},
                {false, 3, true, true, true, 670}};
    for (const auto& c : casi) {
        ParametriLayout p;
        p.larghezza = 10000;
        p.altezza = 7000;
        p.controlBox = c.controlBox;
        p.finestreCaricate = c.finestre;
        p.flagCatena = c.catena;
        const auto g = CalcolaLayout(p);
        EXPECT_EQ(g.chiudiVisibile, c.chiudi);
        EXPECT_EQ(g.minimizzaVisibile, c.minimizza);
        EXPECT_EQ(g.riservaTitolo, c.riserva);
    }
    ParametriLayout p;
    p.larghezza = 10000;
    p.altezza = 7000;
    p.mostraTitoliScheda = false;
    const auto senza = CalcolaLayout(p);
    p.mostraTitoliScheda = true;
    const auto con = CalcolaLayout(p);
    // The title strip moves the top down by 375 and shortens the height by as much, so the lower
    // edge stays where it was.
    EXPECT_EQ(con.contenuto.top() - senza.contenuto.top(), 375);
    EXPECT_EQ(senza.contenuto.height() - con.contenuto.height(), 375);
}

TEST(RegoleScheda, NumeriSchedePulsantiESalvataggio) {
    EXPECT_EQ(SchedaDaNumero(255), 0);
    EXPECT_EQ(SchedaDaNumero(19), 0);
    // The mapping is not a clamp: 25 gives card 1, while the smaller 19 and the larger 255 both
    // give 0.
    EXPECT_EQ(SchedaDaNumero(25), 1);
    EXPECT_EQ(SchedaDaNumero(2), 2);

    EXPECT_EQ(PulsantiPerTipo(0), (PulsantiGriglia{}));
    EXPECT_EQ(PulsantiPerTipo(1), (PulsantiGriglia{true, false, true, false}));
    EXPECT_EQ(PulsantiPerTipo(2), (PulsantiGriglia{true, true, false, true}));
    EXPECT_EQ(PulsantiPerTipo(7), (PulsantiGriglia{true, true, true, true}));

    using P = PassoSalvataggio;
    // Mode 1 goes on even with changed data, and mode 2 asks if there are changes. Mode 0 saves,
    // even unchanged data, except when the second argument is true and nothing was modified.
    const struct {
        int modo;
        bool solo, modificata;
        P atteso;
    } casi[] = {{1, false, true, P::Prosegui}, {2, false, false, P::Prosegui}, {2, false, true, P::Chiedi},
                {0, false, false, P::Salva},   {0, true, false, P::Prosegui},  {0, true, true, P::Salva}};
    for (const auto& c : casi) EXPECT_EQ(DecidiSalvataggio(c.modo, c.solo, c.modificata), c.atteso);
}
