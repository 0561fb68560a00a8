// Field rules over a small archive: the eight kinds on the record card (label text, colour,
// cut and tooltip, the value rewritten, results 0/1/2) and the grid's differences; the
// references of the statements bound, never pasted.
#include "archive/qdGestioneTabelle.h"
#include "formframe/RegolaCampo.h"
#include "formframe/RisolviVariabili.h"
#include "platform/db/Database.h"
#include "platform/vb/MsgBox.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>

using namespace qdScheda;
namespace g = qdGestioneTabelle;

namespace {

// A label whose width follows its caption at 100 twips a character while AutoSize is on.
class EtichettaFinta : public QObject, public EtichettaRegola {
  public:
    QString Caption() const override { return caption; }
    // With AutoSize on, a new caption replaces a width that was set by hand, so a rule has to turn
    // AutoSize off before it fixes the width.
    void Caption(const QString& t) override {
        caption = t;
        adatta();
    }
    bool Visible() const override { return visible; }
    void Visible(bool v) override { visible = v; }
    bool AutoSize() const override { return autoSize; }
    // Turning AutoSize on resizes at once; turning it off keeps the last width and does not bring
    // the earlier one back.
    void AutoSize(bool a) override {
        autoSize = a;
        adatta();
    }
    int BorderStyle() const override { return border; }
    void BorderStyle(int s) override { border = s; }
    int BackStyle() const override { return backStyle; }
    void BackStyle(int s) override { backStyle = s; }
    QColor BackColor() const override { return colore; }
    void BackColor(const QColor& c) override { colore = c; }
    int Width() const override { return width; }
    void Width(int w) override { width = w; }
    QString Tag() const override { return tag; }
    void Tag(const QString& t) override { tag = t; }
    QString ToolTipText() const override { return tooltip; }
    void ToolTipText(const QString& t) override { tooltip = t; }

    void adatta() {
        if (autoSize) width = static_cast<int>(caption.size()) * 100;
    }
    // Restores the same start values as the member initialisers, which have to be kept equal to
    // these. Clearing the tag matters most: a width left there by one case would be taken as the
    // designed width in the next. "vecchia" shows whether a rule wrote the caption at all.
    void azzera() {
        caption = "vecchia";
        tag.clear();
        tooltip.clear();
        visible = true;
        autoSize = false;
        border = 1;
        backStyle = 0;
        width = 2000;
        colore = Qt::white;
    }
    QString caption = "vecchia", tag, tooltip;
    bool visible = true, autoSize = false;
    int border = 1, backStyle = 0, width = 2000;
    QColor colore = Qt::white;
};

class RegoleCampo : public ::testing::Test {
  protected:
    // Each test gets its own archive, so a statement that changed a table would not reach the next
    // one.
    void SetUp() override {
        const QString percorso = cartella.file("Regole.mdb");
        ASSERT_TRUE(db::Connessione::CreaArchivio(percorso, "chiave-prova"));
        archivio = db::Connessione::Apri(percorso, "chiave-prova");
        ASSERT_TRUE(archivio);
        // Some rows can be reached in two ways on purpose: 123456 is the code of BETA and also the
        // beginning of GAMMA's key, so the result shows which lookup was used. The doubled quote
        // stores the name O'Brien with one.
        for (const char* sql :
             {"CREATE TABLE TipoSede (Codice INTEGER, Descrizione TEXT(60))",
              "INSERT INTO TipoSede VALUES (0, 'Indirizzo legale'), (1, 'Indirizzo fiscale'), "
              "(2, 'Soci & amministratori'), (3, 'Sede secondaria con una descrizione lunga')",
              "CREATE TABLE Persone (Nome TEXT(30), Ruolo TEXT(30))",
              "INSERT INTO Persone VALUES ('O''Brien', 'Sindaco')",
              "CREATE TABLE Rubrica (Codice INTEGER, RagioneSociale TEXT(60), PartitaIva TEXT(16), "
              "ChiaveRicerca TEXT(30))",
              "INSERT INTO Rubrica VALUES (12, 'ALFA S.R.L.', '12345678903', 'ALFASRL'), "
              "(123456, 'BETA S.P.A.', '', 'BETASPA'), (77, 'GAMMA', '', '1234567GAMMA')",
              "CREATE TABLE Articoli (ID INTEGER PRIMARY KEY, Codice TEXT(10), Descrizione TEXT(40), "
              "Alternativo TEXT(10))",
              "INSERT INTO Articoli VALUES (5, 'A001', 'Vite', 'ALT-1'), (6, 'A002', 'Dado', '')",
              "CREATE TABLE Soci (Id INTEGER PRIMARY KEY, Codice TEXT(10))",
              "INSERT INTO Soci VALUES (41, 'S1')"})
            archivio->EseguiNativo(QString::fromUtf8(sql));
        // Rules carry this name in their second position and reach the archive through the shared
        // register, not through a pointer.
        g::ConnessioniAperte().Aggiungi("dbRegole", archivio);
        // Answers are taken from risposte in order, with OK when the list is empty, so a test that
        // needs Yes or No has to fill it before it applies the rule.
        vb::ImpostaIntercettaMsgBox([this](const QString& m, int stile, const QString& titolo) {
            messaggi << m;
            titoli << titolo;
            (void)stile;
            return risposte.isEmpty() ? int(vb::vbOK) : risposte.takeFirst();
        });
        casella.setText(QString());
        campo.QDOggetto(&casella);
        // This description opens the messages, as in "Tipo sede inesistente!".
        campo.Descrizione("Tipo sede");
    }
    void TearDown() override {
        // The handler captures this fixture, so it goes first. The register then gives up the
        // connection before it is closed, so a lookup by name cannot return a closed one.
        vb::ImpostaIntercettaMsgBox({});
        g::ConnessioniAperte().Rimuovi("dbRegole");
        archivio->Close();
    }

    // Runs a rule as the record card does, on the text put in the field. The result is 0 to go on,
    // 1 for a refused value and 2 when the rule stops validation for another reason. The rule may
    // rewrite the field, so tests read casella afterwards.
    int applica(const QVariantList& regola, const QString& valore) {
        casella.setText(valore);
        ContestoScheda c;
        c.campo = &campo;
        c.titoloFinestra = "Anagrafica";
        // Records the id instead of opening a window, so a test can see which record would have
        // been opened.
        c.apriRecord = [this](long id) { aperti << id; };
        c.variabili = &variabili;
        const int esito = ApplicaRegolaCampo(regola, c);
        EXPECT_FALSE(g::EsisteRecordset("tmpRS")) << "the scratch lookup stays open";
        return esito;
    }
    // Runs a rule as a grid cell does: the result is just accepted or refused, and the caption
    // comes back through a function instead of a label. The context has no window title, so
    // messages carry the program's title.
    bool applicaCella(const QVariantList& regola, const QString& valore) {
        casella.setText(valore);
        ContestoCella c;
        c.campo = &campo;
        c.didascalia = [this](const QString& t) { didascalia = t; };
        c.variabili = &variabili;
        const bool esito = ApplicaRegolaCella(regola, c);
        EXPECT_FALSE(g::EsisteRecordset("tmpRS"));
        return esito;
    }
    // The order of the positions is the rule's format: kind, archive, statement, label, column
    // shown. The label is passed as a pointer wrapped in a variant, so it has to outlive the call.
    QVariantList codice(const char* tipo, const char* sql, const char* colonna = "Descrizione") {
        return {QString::fromLatin1(tipo), "dbRegole", QString::fromUtf8(sql), Posizione(&etichetta),
                QString::fromLatin1(colonna)};
    }
    // Address book rules carry no statement or column, which moves the label up to the third
    // position.
    QVariantList rubrica(const char* tipo) {
        return {QString::fromLatin1(tipo), "dbRegole", Posizione(&etichetta)};
    }

    CartellaProva cartella;
    db::ConnessionePtr archivio;
    QLineEdit casella;
    CampoControllo campo;
    EtichettaFinta etichetta;
    qdVariabiliGlobali::Collezione variabili;
    QStringList messaggi, titoli;
    QList<int> risposte;
    QList<long> aperti;
    // A start text that no rule writes, so a caption set to empty differs from one left alone.
    QString didascalia = "non scritta";
};

// @VALORE stands without quotes, so the value has to be a number; letters make the lookup fail
// before it is opened.
const char* kTipoSede = "SELECT Descrizione FROM TipoSede WHERE Codice=@VALORE";
// Grey marks a label after a normal run, red a value that was not found.
const QColor kGrigio(224, 224, 224), kRosso(255, 192, 192);

}  // namespace

TEST_F(RegoleCampo, TipiDiRegolaSullaScheda) {
    // A missing code is refused with a message by the verify kinds, while DecodificaCodice marks
    // the label and goes on. In the address book a missing six-digit code gives 0, but a missing
    // key gives 1, without a message in either case. An empty field hides the label, whereas a
    // lookup that cannot be opened leaves it visible and empty.
    const struct {
        const char* nome;
        QVariantList regola;
        const char* valore;
        int esito;
        const char* didascalia;
        QColor colore;
        bool visibile;
        int messaggi;
        // Address book rules put the code found back in the field: the key 1234567 becomes 77, and
        // the eleven-digit tax number becomes 12. With a prefix kind, C12 is filled to five
        // digits, C00012. Values that are not found stay as typed.
        const char* valoreDopo;
    } casi[] = {
        {"verifica, trovato", codice("VerificaCodice", kTipoSede), "1", 0, "Indirizzo fiscale", kGrigio, true,
         0, "1"},
        {"verifica, assente", codice("VerificaCodice", kTipoSede), "7", 1, "**** Tipo sede inesistente! ****",
         kRosso, true, 1, "7"},
        {"verifica, campo vuoto: nessuna ricerca", codice("VerificaCodice", kTipoSede), "", 0, "", kGrigio,
         false, 0, ""},
        {"decodifica, assente: nessun messaggio", codice("DecodificaCodice", kTipoSede), "9", 0,
         "**** Tipo sede inesistente! ****", kRosso, true, 0, "9"},
        {"decodifica, apostrofo nel valore tra apici",
         codice("DecodificaCodice", "SELECT Ruolo FROM Persone WHERE Nome='@VALORE'", "Ruolo"), "O'Brien", 0,
         "Sindaco", kGrigio, true, 0, "O'Brien"},
        {"decodifica, lettere senza apici: ricerca non aperta", codice("DecodificaCodice", kTipoSede), "ABC",
         0, "", kGrigio, true, 0, "ABC"},
        {"decodifica, tabella inesistente", codice("DecodificaCodice", "SELECT X FROM Manca WHERE C=@VALORE"),
         "1", 0, "", kGrigio, true, 0, "1"},
        {"e commerciale mostrata com'è", codice("DecodificaCodice", kTipoSede), "2", 0,
         "Soci & amministratori", kGrigio, true, 0, "2"},
        {"rubrica con prefisso C", rubrica("DecodificaRubricaConto"), "C12", 0, "ALFA S.R.L.", kGrigio, true,
         0, "C00012"},
        {"rubrica senza prefisso: C12 è una chiave", rubrica("DecodificaRubrica"), "C12", 1,
         "**** Tipo sede inesistente! ****", kRosso, true, 0, "C12"},
        {"rubrica, sei cifre: per codice", rubrica("DecodificaRubrica"), "123456", 0, "BETA S.P.A.", kGrigio,
         true, 0, "123456"},
        {"rubrica, sette cifre: per chiave", rubrica("DecodificaRubrica"), "1234567", 0, "GAMMA", kGrigio,
         true, 0, "77"},
        {"rubrica, partita IVA", rubrica("DecodificaRubrica"), "12345678903", 0, "ALFA S.R.L.", kGrigio, true,
         0, "12"},
        {"rubrica, codice assente", rubrica("DecodificaRubrica"), "654321", 0,
         "**** Tipo sede inesistente! ****", kRosso, true, 0, "654321"},
        {"verifica rubrica, codice assente", rubrica("VerificaRubrica"), "654321", 1,
         "**** Tipo sede inesistente! ****", kRosso, true, 1, "654321"},
        {"tipo sconosciuto", codice("decodificaCodice", kTipoSede), "1", 0, "vecchia", Qt::white, true, 0,
         "1"},
    };
    for (const auto& c : casi) {
        etichetta.azzera();
        messaggi.clear();
        // The rows hold accented text in UTF-8, so it is converted explicitly on the way in and in
        // the comparisons.
        EXPECT_EQ(applica(c.regola, QString::fromUtf8(c.valore)), c.esito) << c.nome;
        EXPECT_EQ(etichetta.caption, QString::fromUtf8(c.didascalia)) << c.nome;
        EXPECT_EQ(etichetta.colore, c.colore) << c.nome;
        EXPECT_EQ(etichetta.visible, c.visibile) << c.nome;
        EXPECT_EQ(messaggi.size(), c.messaggi) << c.nome;
        EXPECT_EQ(casella.text(), QString::fromUtf8(c.valoreDopo)) << c.nome;
        // messaggi is cleared for each row but titoli is not, so the title of this row is the last
        // one and not the first.
        if (c.messaggi > 0) {
            EXPECT_EQ(messaggi.first(), "Tipo sede inesistente!") << c.nome;
            EXPECT_EQ(titoli.last(), "Anagrafica") << c.nome;  // titled with the window's caption
        }
    }
}

TEST_F(RegoleCampo, EtichettaTagliataAllaLarghezzaProgettataConSuggerimento) {
    // The description has 41 characters, 4100 twips on this label. That is more than the designed
    // 2000, so the width goes back to 2000, AutoSize goes off and the full text moves to the
    // tooltip.
    EXPECT_EQ(applica(codice("DecodificaCodice", kTipoSede), "3"), 0);
    EXPECT_EQ(etichetta.tag, "2000");  // the designed width, kept from the first run
    EXPECT_EQ(etichetta.width, 2000);
    EXPECT_FALSE(etichetta.autoSize);
    EXPECT_EQ(etichetta.tooltip, "Sede secondaria con una descrizione lunga");
    EXPECT_EQ(etichetta.border, 0);
    EXPECT_EQ(etichetta.backStyle, 1);
    // A short description leaves the label narrower than designed.
    EXPECT_EQ(applica(codice("DecodificaCodice", kTipoSede), "0"), 0);
    // "Indirizzo legale" has 16 characters, 1600 twips, which fits, so AutoSize stays on.
    EXPECT_EQ(etichetta.width, 1600);
    EXPECT_TRUE(etichetta.autoSize);
    // The tag still holds 2000 and not the current 1600. If it followed the width, a short
    // description would cut the longer ones after it.
    EXPECT_EQ(etichetta.tag, "2000");

    // The same rules on a real label of the window.
    QLabel label;
    label.resize(100, 20);  // 1500 twips
    QVariantList regola = codice("DecodificaCodice", kTipoSede);
    // The same rule is pointed at the real label by replacing its fourth position.
    regola[3] = Posizione(&label);
    applica(regola, "3");
    // The tag is kept in twips, 100 * 15 = 1500, while the label itself is measured in pixels.
    EXPECT_EQ(label.property("Tag").toString(), "1500");
    EXPECT_EQ(label.width(), 100);
    EXPECT_EQ(label.toolTip(), "Sede secondaria con una descrizione lunga");
    EXPECT_EQ(label.palette().color(QPalette::Window), kGrigio);
    // Without this setting a label does not paint its own palette's Window colour, and the grey
    // would not be seen.
    EXPECT_TRUE(label.autoFillBackground());
}

TEST_F(RegoleCampo, CodiceAlternativo) {
    // The last three positions serve the alternative code: a statement that finds the ID, then the
    // table and the column that hold the real code. ALT-1 finds ID 5, whose Codice is A001, and
    // the main statement then looks up A001.
    const QVariantList regola{"VerificaCodiceAlternativo",
                              "dbRegole",
                              "SELECT Codice, Descrizione FROM Articoli WHERE Codice='@VALORE'",
                              Posizione(&etichetta),
                              "Descrizione",
                              "SELECT ID FROM Articoli WHERE Alternativo='@VALORE'",
                              "Articoli",
                              "Codice"};
    EXPECT_EQ(applica(regola, "ALT-1"), 0);  // found by the alternative: the field takes the code
    EXPECT_EQ(casella.text(), "A001");
    EXPECT_EQ(etichetta.caption, "Vite");
    EXPECT_EQ(applica(regola, "A002"), 0);  // found by the code lookup only: the value stays
    EXPECT_EQ(casella.text(), "A002");
    EXPECT_EQ(etichetta.caption, "Dado");
    // Found by neither lookup. It is the one message of the three runs.
    EXPECT_EQ(applica(regola, "ZZZ"), 1);
    EXPECT_EQ(messaggi, QStringList{"Tipo sede inesistente!"});
}

TEST_F(RegoleCampo, CodiceEsistente) {
    // This kind shows no description, so the rule ends with the statement, and the first column of
    // that statement is the id of the record.
    const QVariantList regola{"CodiceEsistente", "dbRegole", "SELECT Id FROM Soci WHERE Codice='@VALORE'"};
    EXPECT_EQ(applica(regola, "S9"), 0);
    EXPECT_TRUE(messaggi.isEmpty());
    // The answers are set before the rule runs, because the question is asked inside the call.
    risposte = {vb::vbNo};
    EXPECT_EQ(applica(regola, "S1"), 2);  // answered No: the card keeps its data, validation stops
    EXPECT_EQ(messaggi, QStringList{"Tipo sede esistente. Vuoi modificarlo?"});
    EXPECT_TRUE(aperti.isEmpty());
    risposte = {vb::vbYes};
    // Yes gives 2 as well: the record found is opened instead, so the value typed on this card is
    // not accepted as a new code. Id 41 is passed on from the lookup.
    EXPECT_EQ(applica(regola, "S1"), 2);
    EXPECT_EQ(aperti, QList<long>{41});
}

TEST_F(RegoleCampo, VariabiliDelleRegoleLegateComeParametri) {
    // A value holding a quote and a semicolon is one bound value: the statement stays as
    // written and the archive keeps its table.
    variabili.Imposta("Tipo", vb::Variante("1'; DROP TABLE TipoSede; --"));
    EXPECT_EQ(applica(codice("VerificaCodice",
                             "SELECT Descrizione FROM TipoSede WHERE Codice=@VALORE AND "
                             "Descrizione<>[Tipo]"),
                      "1"),
              0);
    EXPECT_EQ(etichetta.caption, "Indirizzo fiscale");
    EXPECT_TRUE(archivio->EsisteTabella("TipoSede"));
    // A reference to no global variable is a fault of the window, raised to the caller.
    EXPECT_THROW(
        applica(codice("VerificaCodice", "SELECT Descrizione FROM TipoSede WHERE Codice=[Manca]"), "1"),
        ErroreVariabile);
}

TEST_F(RegoleCampo, DifferenzeDellaGriglia) {
    // Verify kind without a not-found text: the message, refused; with a sixth position:
    // accepted silently with that text.
    EXPECT_FALSE(applicaCella(codice("VerificaCodice", kTipoSede), "7"));
    EXPECT_EQ(messaggi, QStringList{"Tipo sede inesistente!"});
    EXPECT_EQ(titoli.last(), vb::TitoloProgramma());
    // The sixth position is the caption for a value that is not found, and its presence alone
    // turns the refusal into acceptance.
    QVariantList conTesto = codice("VerificaCodice", kTipoSede);
    conTesto << "Codice non previsto";
    messaggi.clear();
    EXPECT_TRUE(applicaCella(conTesto, "7"));
    EXPECT_EQ(didascalia, "Codice non previsto");
    EXPECT_TRUE(messaggi.isEmpty());
    // Decode: not found is accepted with an empty caption left as it was emptied.
    didascalia.clear();
    EXPECT_TRUE(applicaCella(codice("DecodificaCodice", kTipoSede), "9"));
    EXPECT_EQ(didascalia, "");
    // Found: the caption unchanged, the ampersand as it is.
    EXPECT_TRUE(applicaCella(codice("DecodificaCodice", kTipoSede), "2"));
    EXPECT_EQ(didascalia, "Soci & amministratori");
    // A lookup that cannot be opened is refused, with the archive layer's message.
    messaggi.clear();
    // The card goes on with 0 for this same statement, but the grid does not accept a value it
    // could not look up.
    EXPECT_FALSE(applicaCella(codice("DecodificaCodice", "SELECT X FROM Manca WHERE C=@VALORE"), "1"));
    EXPECT_EQ(messaggi.size(), 1);
    // Letters where the statement wants a number: refused with a message.
    messaggi.clear();
    // AB cannot replace the unquoted @VALORE, which takes numbers.
    EXPECT_FALSE(applicaCella(codice("VerificaCodice", kTipoSede), "AB"));
    EXPECT_EQ(messaggi.size(), 1);
    // Address book: C12 with a prefix kind; 123456 is no code number in the grid.
    EXPECT_TRUE(applicaCella(rubrica("DecodificaRubricaConto"), "C12"));
    EXPECT_EQ(casella.text(), "C00012");
    EXPECT_EQ(didascalia, "ALFA S.R.L.");
    // The grid takes 65432 below as a code number but not this six-digit one, so 123456 is
    // searched as the beginning of a key and finds 1234567GAMMA, code 77. On the card the same
    // text finds BETA.
    EXPECT_TRUE(applicaCella(rubrica("DecodificaRubrica"), "123456"));  // by key: GAMMA, not BETA's code
    EXPECT_EQ(casella.text(), "77");
    EXPECT_FALSE(applicaCella(rubrica("DecodificaRubrica"), "XYZ"));   // by key, not found
    EXPECT_TRUE(applicaCella(rubrica("DecodificaRubrica"), "65432"));  // a code number not found
    // Kinds the grid does not run refuse the value; an empty field or no rule passes.
    messaggi.clear();
    // Code 12 exists, so it is the kind that is refused and not the value, and no message tells
    // the user.
    EXPECT_FALSE(applicaCella(rubrica("VerificaRubrica"), "12"));
    EXPECT_FALSE(applicaCella({"CodiceEsistente", "dbRegole", "SELECT Id FROM Soci"}, "S1"));
    EXPECT_TRUE(messaggi.isEmpty());
    // An empty field passes before any lookup, even with a verify rule.
    EXPECT_TRUE(applicaCella(codice("VerificaCodice", kTipoSede), ""));
    EXPECT_TRUE(applicaCella({}, "x"));
}

TEST(RisolviVariabili, RiferimentiLegatiInUnaPassata) {
    qdVariabiliGlobali::Collezione v;
    v.Imposta("IDAttivita", vb::Variante(7));
    v.Imposta("Nome", vb::Variante("O'Hara; DROP TABLE T; --"));
    // Holds text that looks like a reference. It has to come out as it is, since a second pass
    // would turn it into 7.
    v.Imposta("Ciclo", vb::Variante("[IDAttivita]"));
    v.Imposta("Flag", vb::Variante(true));
    // A reference inside quotes takes its whole literal with it: '[Nome]*' becomes one "?" whose
    // value ends in the star, while 'x' stays as written. A doubled quote does not end a literal,
    // so 'it''s' is passed over whole. The same Flag is bound as -1 when bare and as the text True
    // when quoted. A lone "]" is plain text.
    const struct {
        const char* istruzione;
        const char* testo;
        QList<vb::Variante> parametri;
    } casi[] = {
        {"SELECT * FROM T WHERE IDAttivita=[IDAttivita] OR X=[IDAttivita]",
         "SELECT * FROM T WHERE IDAttivita=? OR X=?",
         {7, 7}},
        {"SELECT * FROM T WHERE A] = [Nome]", "SELECT * FROM T WHERE A] = ?", {"O'Hara; DROP TABLE T; --"}},
        {"N LIKE '[Nome]*' AND M = 'x'", "N LIKE ? AND M = 'x'", {"O'Hara; DROP TABLE T; --*"}},
        {"A = [Ciclo]", "A = ?", {"[IDAttivita]"}},
        {"A = [Flag] AND B = '[Flag]'", "A = ? AND B = ?", {-1, "True"}},
        {"A = 'it''s' AND B = [IDAttivita]", "A = 'it''s' AND B = ?", {7}},
    };
    for (const auto& c : casi) {
        const TestoSql r = RisolviVariabili(QString::fromUtf8(c.istruzione), v);
        EXPECT_EQ(r.testo, QString::fromUtf8(c.testo)) << c.istruzione;
        EXPECT_EQ(r.parametri, c.parametri) << c.istruzione;
    }
    EXPECT_THROW(RisolviVariabili("A = [Manca]", v), ErroreVariabile);
    EXPECT_THROW(RisolviVariabili("A = [IDAttivita", v), ErroreVariabile);
    // With false as third argument an unclosed bracket is kept as text instead of raising an
    // error.
    EXPECT_EQ(RisolviVariabili("A = [IDAttivita", v, false).testo, "A = [IDAttivita");

    // The field's value after the variables: the parameters keep the order of the text.
    const auto sql = SostituisciValoreCampo(
        RisolviVariabili("A=[IDAttivita] AND B=@VALORE AND C='@VALORE%' AND D=[Nome]", v), "42");
    // The result is empty when the value does not suit the statement, so it is checked before it
    // is used.
    ASSERT_TRUE(sql);
    EXPECT_EQ(sql->testo, "A=? AND B=? AND C=? AND D=?");
    // The field's values are put in between the variables already bound: 7 comes before them and
    // the name after, as in the text. Unquoted, 42 is bound as a number; inside quotes it is text
    // together with the percent sign, "42%".
    EXPECT_EQ(sql->parametri, (QList<vb::Variante>{7, 42LL, "42%", "O'Hara; DROP TABLE T; --"}));
    // Without quotes the value has to be a number as a whole, so a number followed by more text
    // gives no statement. In quotes, as below, the same text is accepted as one bound value.
    EXPECT_FALSE(SostituisciValoreCampo({"A=@VALORE", {}}, "12 OR 1=1"));
    EXPECT_EQ(SostituisciValoreCampo({"A='@VALORE'", {}}, "12 OR 1=1")->parametri.at(0).CStr(), "12 OR 1=1");
}
