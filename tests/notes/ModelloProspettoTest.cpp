// What the schedules window shows of a schedule, without the window: captions, fields, limits
// and decimals by type, the texts and values of the grid's cells, the row card read back from
// a grid row, the archive values of a confirmed row (generic, fixed-asset and type 52 rows),
// the computed values and the balancing hint.
#include "notes/ModelloProspetto.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace {

using M = ModelloProspetto;
using vb::Valuta;

Valuta V(const char* testo) {
    return *Valuta::daTesto(QString::fromUtf8(testo));
}

M modello(int tipo, int colonne, bool genera = false) {
    M m(QDate(2010, 1, 1), QDate(2010, 12, 31));
    m.CaricaProspetto({7, QStringLiteral("AT.X"), tipo, colonne, genera, false});
    m.ImpostaColonneVisibili(colonne);
    m.ImpostaIntestazioniGriglia();
    return m;
}

// The captions of the visible amount columns, joined by "|".
QString intestazioni(const M& m) {
    QStringList t;
    for (int n = M::kColonna1; n <= M::kColonna4; ++n)
        if (m.Colonna(n).visibile) t << m.Colonna(n).intestazione;
    return t.join(u'|');
}

// The generic amount fields shown ("134": txtImporto1, 3 and 4) and the computed labels.
QString campiVisibili(const M& m) {
    QString s;
    for (int n = M::kImporto1; n <= M::kImporto4; ++n)
        if (m.ProprietaCampoScheda(n).visibile) s += QString::number(n - 1);
    return s;
}
QString etichetteVisibili(const M& m) {
    QStringList s;
    for (int n : {5, 6, 8, 27, 28})
        if (m.EtichettaScheda(n).visibile) s << QString::number(n);
    return s.join(u',');
}

M::Importi importi(std::initializer_list<std::pair<int, const char*>> valori) {
    M::Importi i{};
    for (const auto& [n, v] : valori) i[size_t(n)] = V(v);
    return i;
}

TEST(ModelloProspetto, DidascalieCampiLimitiEDecimaliPerTipo) {
    const struct {
        int tipo, colonne;
        const char* intestazioni;
        const char* campi;
        const char* etichette;
        const char* didascalie;  // labels 0, 1, 3, 4 of the card, as the layout leaves them
        int decimali;            // of txtImporto1 and txtImporto2
        long lunghezza;          // of txtImporto1
        const char* massimo;
    } casi[] = {
        {11, 1, "31/12/2010", "1", "", "31/12/2010", 2, 14, "999999999"},
        {12, 1, "Aliquota", "1", "", "Aliquota", 2, 5, "100"},
        {21, 2, "31/12/2010|31/12/2009", "12", "", "31/12/2010|31/12/2009", 2, 14, "999999999"},
        {31, 3, "31/12/2010|31/12/2009|Variazione", "12", "6", "31/12/2010|31/12/2009|Variazione", 2, 14,
         "999999999"},
        {32, 3, "31/12/2010|31/12/2009|Variazione", "12", "6", "31/12/2010|31/12/2009|Variazione", 0, 14,
         "999999999"},
        {33, 3, "2007|2008|2009", "123", "", "2007|2008|2009", 2, 14, "999999999"},
        {41, 4, "31/12/2009|Incrementi|Decrementi|31/12/2010", "1234", "5",
         "31/12/2009|Incrementi|Decrementi|31/12/2010", 2, 14, "999999999"},
        {42, 4, "Entro 12 mesi|Oltre 12 mesi|Oltre 5 anni|Totale", "123", "8",
         "Entro 12 mesi|Oltre 12 mesi|Oltre 5 anni|Totale", 2, 14, "999999999"},
        {52, 2, "31/12/2010|31/12/2009", "1234", "27,28", "31/12/2009|Incrementi|Decrementi|Disinquinamento",
         2, 14, "999999999"},
    };
    for (const auto& c : casi) {
        M m = modello(c.tipo, c.colonne);
        m.ImpostaSchedaRiga();
        const QString tipo = QString::number(c.tipo);
        EXPECT_EQ(intestazioni(m), QString::fromUtf8(c.intestazioni)) << c.tipo;
        EXPECT_EQ(campiVisibili(m), QString::fromLatin1(c.campi)) << c.tipo;
        EXPECT_EQ(etichetteVisibili(m), QString::fromLatin1(c.etichette)) << c.tipo;
        QStringList didascalie;
        for (int n : {0, 1, 3, 4})
            if (m.EtichettaScheda(n).visibile) didascalie << m.EtichettaScheda(n).didascalia;
        EXPECT_EQ(didascalie.join(u'|'), QString::fromUtf8(c.didascalie)) << c.tipo;
        EXPECT_EQ(m.ProprietaCampoScheda(M::kImporto1).decimali, c.decimali) << c.tipo;
        EXPECT_EQ(m.ProprietaCampoScheda(M::kImporto1 + 1).decimali, c.decimali) << c.tipo;
        EXPECT_EQ(m.ProprietaCampoScheda(M::kImporto1).lunghezza, c.lunghezza) << c.tipo;
        EXPECT_EQ(m.ProprietaCampoScheda(M::kImporto1).massimo, V(c.massimo)) << c.tipo;
        EXPECT_EQ(m.ProprietaCampoScheda(M::kImporto1).descrizione,
                  "Valore " + QString::fromUtf8(c.didascalie).section(u'|', 0, 0))
            << c.tipo;
        const M::Geometria g = m.GeometriaTipo();
        EXPECT_EQ(QList<int>({g.altezzaGriglia, g.altezzaScheda, g.sopraScheda}),
                  QList<int>({3705, 1515, 3780}))
            << c.tipo;
    }
    // The rate's field: 0 to 100 in 5 characters; the next schedule's card puts back the
    // amount's limits, and a schedule of whole numbers does not leave its decimals behind.
    M m = modello(12, 1);
    m.ImpostaSchedaRiga();
    EXPECT_EQ(m.ProprietaCampoScheda(M::kImporto1).minimo, Valuta());
    for (int tipo : {32, 21}) {
        m.CaricaProspetto({8, "X", tipo, 3, false, false});
        m.ImpostaSchedaRiga();
    }
    EXPECT_EQ(m.ProprietaCampoScheda(M::kImporto1).lunghezza, 14);
    EXPECT_EQ(m.ProprietaCampoScheda(M::kImporto1).minimo, V("-999999999"));
    EXPECT_EQ(m.ProprietaCampoScheda(M::kImporto1 + 1).decimali, 2);

    // The fixed-asset schedule: its own card, a short grid and a tall card.
    M cespiti = modello(51, 4);
    EXPECT_EQ(intestazioni(cespiti), "31/12/2010|31/12/2009|Incremento|31/12/2009");
    for (int n = M::kCosto; n <= M::kSvalutazioni2; ++n)
        EXPECT_TRUE(cespiti.ProprietaCampoScheda(n).visibile) << n;
    EXPECT_EQ(campiVisibili(cespiti), "");
    const M::Geometria g = cespiti.GeometriaTipo();
    EXPECT_EQ(QList<int>({g.altezzaGriglia, g.altezzaScheda, g.sopraScheda}), QList<int>({1185, 4035, 1260}));
    cespiti.ImpostaDidascalieImmobilizzazioni();
    EXPECT_EQ(cespiti.EtichettaScheda(15).didascalia, "Valore al 31/12/2009");
    EXPECT_EQ(cespiti.EtichettaScheda(23).didascalia, "Valore al 01/01/2010");
    EXPECT_EQ(cespiti.EtichettaScheda(20).didascalia, "Valore al 31/12/2010");
    // The label of type 52's closing value takes the first column's caption.
    M disinquinamento = modello(52, 2);
    disinquinamento.ImpostaSchedaRiga();
    EXPECT_EQ(disinquinamento.EtichettaScheda(27).didascalia, "31/12/2010");
}

TEST(ModelloProspetto, EtichettaRigeneraEFlagDelTipo) {
    const struct {
        int tipo;
        bool genera;
        bool progetto;
        const char* didascalia;
        bool attiva;
    } casi[] = {
        {31, true, false, "Rigenera questo prospetto, prelevando gli attuali valori di bilancio", true},
        {51, true, true, "Rigenera questo prospetto, prelevando gli attuali valori di bilancio ( 51)", true},
        {33, false, false, "Azzera questo prospetto", true},
        {12, false, false, "Questo prospetto è gestito, solo, manualmente (rigenerazione non attiva)", false},
    };
    for (const auto& c : casi) {
        M m(QDate(2010, 1, 1), QDate(2010, 12, 31));
        m.ProspettoModificato(true);
        m.CaricaProspetto({1, "X", c.tipo, 3, c.genera, true}, c.progetto);
        EXPECT_EQ(m.EtichettaRigenera().didascalia, QString::fromUtf8(c.didascalia)) << c.tipo;
        EXPECT_EQ(m.EtichettaRigenera().attiva, c.attiva) << c.tipo;
        EXPECT_FALSE(m.ProspettoModificato()) << c.tipo;
        EXPECT_TRUE(m.PresenzaRighe()) << c.tipo;
    }
    const struct {
        int tipo;
        bool variazione, senzaDecimali, disinquinamento, movimenti;
    } flag[] = {{31, true, false, false, false},
                {32, true, true, false, false},
                {52, false, false, true, false},
                {33, false, false, false, true}};
    for (const auto& f : flag) {
        M m = modello(f.tipo, 3);
        EXPECT_EQ(m.Variazione(), f.variazione) << f.tipo;
        EXPECT_EQ(m.SenzaDecimali(), f.senzaDecimali) << f.tipo;
        EXPECT_EQ(m.Disinquinamento(), f.disinquinamento) << f.tipo;
        EXPECT_EQ(m.EtichettaScheda(27).visibile, f.disinquinamento) << f.tipo;
        EXPECT_EQ(m.Movimenti(), f.movimenti) << f.tipo;
    }
}

TEST(ModelloProspetto, CelleDellaGrigliaDallArchivio) {
    M::RigaArchivio r;
    r.id = 41;
    r.sequenza = V("3");
    r.descrizione = "Crediti";
    r.colonne[1] = V("1234,5");
    r.colonne[3] = V("-300");
    r.colonne[7] = V("12,345");
    r.livello = V("4");
    r.tipo = "M";
    const struct {
        int tipo;
        const char* colonna1;
        const char* colonna3;
    } casi[] = {{21, "1.234,50", "-300,00"}, {31, "1.234,50", "(300,00)"}, {32, "1.235", "(300)"}};
    for (const auto& c : casi) {
        M m = modello(c.tipo, 3);
        const M::RigaGriglia g = m.RigaDaArchivio(r);
        EXPECT_EQ(g[M::kColonna1].testo, c.colonna1) << c.tipo;
        EXPECT_EQ(g[M::kColonna1].valore, V("1234,5")) << c.tipo;
        EXPECT_EQ(g[M::kColonna1].stile, M::kStileDestra) << c.tipo;
        EXPECT_EQ(g[M::kColonna3].testo, c.colonna3) << c.tipo;
        EXPECT_EQ(g[M::kColonna3].valore, V("-300")) << c.tipo;
        // The hidden columns hold what the row card reads back.
        EXPECT_EQ(g[M::kId].valore, V("41")) << c.tipo;
        EXPECT_EQ(g[M::kLivello].testo, "4") << c.tipo;
        EXPECT_EQ(g[M::kTipo].testo, "M") << c.tipo;
        EXPECT_EQ(g[M::kColonna5 + 2].testo, "12,35") << c.tipo;
        EXPECT_EQ(g[M::kColonna5 + 2].valore, V("12,345")) << c.tipo;
        EXPECT_EQ(g[M::kRiga].testo, "3") << c.tipo;
        EXPECT_EQ(g[M::kRiga].stile, M::kStileCentrato) << c.tipo;
        EXPECT_EQ(g[M::kDescrizione].stile, M::kStileDescrizione) << c.tipo;
        EXPECT_EQ(m.Colonna(M::kColonna2).formato, c.tipo == 32 ? "#,##0" : "#,##0.00") << c.tipo;
        EXPECT_EQ(M::ArchivioDaRiga(g).colonne, r.colonne) << c.tipo;
    }

    // A fixed-asset row: the grid shows the closing and opening values, the card the cost.
    M cespiti = modello(51, 4);
    M::RigaArchivio a;
    a.colonne[1] = V("1000");
    a.colonne[3] = V("200");
    a.colonne[9] = V("100");
    const M::RigaGriglia g = cespiti.RigaDaArchivio(a);
    EXPECT_EQ(g[M::kColonna1].testo, "700,00");
    EXPECT_EQ(g[M::kColonna1].valore, V("1000"));
    EXPECT_EQ(g[M::kColonna2].testo, "800,00");
    EXPECT_EQ(g[M::kColonna2].valore, Valuta());
    const M::ValoriScheda s = cespiti.RigaInScheda(g);
    EXPECT_EQ(s.importi[M::kCosto], V("1000"));
    EXPECT_EQ(s.importi[M::kCosto + 2], V("200"));
    EXPECT_EQ(s.importi[M::kCosto + 8], V("100"));

    // The description takes what the amount columns leave, 80 pixels each, never below 0.
    const struct {
        int colonne, utile, descrizione;
    } larghezze[] = {{1, 500, 390}, {2, 500, 310}, {4, 500, 150}, {6, 500, 150}, {4, 100, 0}};
    for (const auto& l : larghezze) {
        M m = modello(31, l.colonne);
        EXPECT_EQ(m.LarghezzaDescrizione(l.utile), l.descrizione) << l.colonne << " " << l.utile;
    }
}

TEST(ModelloProspetto, RigaConfermataELetturaDellaScheda) {
    // Two-year and variation rows: the card's amounts, the computed difference in place of the
    // third; the row read back gives the same card.
    M m = modello(31, 3);
    m.ImpostaSchedaRiga();
    M::ValoriScheda v;
    v.importi = importi({{M::kSequenza, "4"}, {2, "1.234,5"}, {3, "1000"}});
    v.descrizione = "Rimanenze";
    v.id = 12;
    v.livello = V("3");
    v.tipo = "M";
    m.CalcolaDifferenza(v.importi);
    M::RigaGriglia g = m.RigaDaScheda(v);
    EXPECT_EQ(g[M::kColonna3].testo, "234,50");
    M::RigaArchivio a = M::ArchivioDaRiga(g);
    EXPECT_EQ(a.colonne[1], V("1234,5"));
    EXPECT_EQ(a.colonne[3], V("234,5"));
    EXPECT_EQ(a.sequenza, V("4"));
    EXPECT_EQ(a.id, 12);
    EXPECT_EQ(a.livello, V("3"));
    EXPECT_EQ(a.tipo, "M");
    EXPECT_EQ(a.descrizione, "Rimanenze");
    const M::ValoriScheda letta = m.RigaInScheda(g);
    EXPECT_EQ(letta.importi[2], V("1234,5"));
    EXPECT_EQ(letta.importi[4], Valuta());
    EXPECT_EQ(m.Differenza(), V("234,5"));

    // Receivables by due date: the total is within plus beyond twelve months; the amount due
    // beyond five years is part of the second and is stored apart.
    M scadenze = modello(42, 4);
    scadenze.ImpostaSchedaRiga();
    v.importi = importi({{M::kSequenza, "1"}, {2, "100"}, {3, "50"}, {4, "20"}});
    scadenze.CalcoliDopoConvalida(2, v.importi);
    EXPECT_EQ(scadenze.Totale(), V("150"));
    EXPECT_EQ(scadenze.EtichettaScheda(8).didascalia, "150,00 ");
    a = M::ArchivioDaRiga(scadenze.RigaDaScheda(v));
    EXPECT_EQ(a.colonne[3], V("20"));
    EXPECT_EQ(a.colonne[4], V("150"));

    // Fixed assets: the ten amounts in Colonna1 to Colonna10, the grid showing the values.
    M cespiti = modello(51, 4);
    v.importi = importi({{M::kSequenza, "1"},
                         {6, "1.000"},
                         {8, "200"},
                         {10, "300"},
                         {12, "100"},
                         {14, "150"},
                         {7, "1"},
                         {9, "2"},
                         {11, "3"},
                         {13, "4"},
                         {15, "5"}});
    g = cespiti.RigaDaScheda(v);
    a = M::ArchivioDaRiga(g);
    const char* attese[11] = {"0", "1000", "1", "200", "2", "300", "3", "100", "4", "150", "5"};
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(a.colonne[size_t(n)], V(attese[n])) << n;
    EXPECT_EQ(g[M::kColonna1].testo, "851,00");  // 1000+1-200-2 +300+3-100+4-150-5
    EXPECT_EQ(g[M::kColonna2].testo, "799,00");
    EXPECT_EQ(cespiti.RigaInScheda(g).importi, v.importi);

    // Type 52: the computed closing value in Colonna1, the four typed amounts after it.
    M fondi = modello(52, 2);
    fondi.ImpostaSchedaRiga();
    v.importi = importi({{M::kSequenza, "2"}, {2, "100"}, {3, "40"}, {4, "10"}, {5, "5"}});
    fondi.CalcoliSchedaValidate(2, v.importi);
    EXPECT_EQ(fondi.Chiusura(), V("135"));
    g = fondi.RigaDaScheda(v);
    a = M::ArchivioDaRiga(g);
    EXPECT_EQ(QList<Valuta>({a.colonne[1], a.colonne[2], a.colonne[3], a.colonne[4], a.colonne[5]}),
              QList<Valuta>({V("135"), V("100"), V("40"), V("10"), V("5")}));
    EXPECT_EQ(g[M::kColonna1].testo, "135,00");
    const M::ValoriScheda rilettura = fondi.RigaInScheda(g);
    EXPECT_EQ(rilettura.importi, v.importi);
    EXPECT_EQ(fondi.Chiusura(), V("135"));

    // A new row follows the highest sequence; a row typed by hand is of level 5 and no kind.
    const M::ValoriScheda nuova = m.NuovaRiga(V("7"));
    EXPECT_EQ(nuova.importi[M::kSequenza], V("8"));
    EXPECT_EQ(nuova.livello, V("5"));
    EXPECT_EQ(nuova.tipo, " ");
    EXPECT_EQ(nuova.id, 0);
    EXPECT_EQ(m.NuovaRiga(std::nullopt).importi[M::kSequenza], V("1"));
    EXPECT_EQ(m.NuovaRiga(V("255")).importi[M::kSequenza], V("256"));
}

TEST(ModelloProspetto, ValoriCalcolatiESuggerimenti) {
    M m = modello(41, 4);
    m.ImpostaSchedaRiga();
    M::Importi i = importi({{2, "100"}, {3, "30"}, {4, "50"}, {5, "80"}});
    EXPECT_EQ(m.SuggerimentoPer(M::kSequenza, i).didascalia, "");
    i[5] = V("70");
    const M::Suggerimento s = m.SuggerimentoPer(M::kSequenza, i);
    EXPECT_EQ(s.didascalia, "Squadratura");
    EXPECT_EQ(s.campo, M::kImporto1 + 1);
    EXPECT_EQ(s.scostamento, 700);
    EXPECT_EQ(m.SuggerimentoPer(M::kImporto4, i).didascalia, "80,00");
    EXPECT_EQ(m.EtichettaScheda(5).didascalia, "80,00");
    EXPECT_EQ(m.SuggerimentoPer(M::kImporto1 + 2, importi({{2, "10"}, {3, "5"}, {5, "20"}})).didascalia,
              "-5,00");

    // The difference in the label format (no parentheses, a trailing blank).
    M variazione = modello(31, 3);
    variazione.ImpostaSchedaRiga();
    variazione.CalcoliDopoConvalida(3, importi({{2, "1.000,50"}, {3, "2.000"}}));
    EXPECT_EQ(variazione.EtichettaScheda(6).didascalia, "-999,50 ");
    M interi = modello(32, 3);
    interi.ImpostaSchedaRiga();
    interi.CalcoliDopoConvalida(2, importi({{2, "1.500"}, {3, "1.200"}}));
    EXPECT_EQ(interi.EtichettaScheda(6).didascalia, "300 ");
    // A layout without the difference label: nothing computed, its caption left as it was.
    M due = modello(21, 2);
    due.ImpostaSchedaRiga();
    const QString prima = due.EtichettaScheda(6).didascalia;
    due.CalcoliDopoConvalida(2, importi({{2, "10"}, {3, "3"}}));
    EXPECT_EQ(due.Differenza(), Valuta());
    EXPECT_EQ(due.EtichettaScheda(6).didascalia, prima);

    // The fixed-asset values, and the fields whose validation computes nothing.
    M cespiti = modello(51, 4);
    const M::Importi c = importi({{6, "1.000"}, {8, "200"}, {10, "300"}, {12, "100"}, {14, "150"}});
    for (int n : {0, 1}) cespiti.CalcoliSchedaValidate(n, c);
    EXPECT_EQ(cespiti.ValoreFinale(), Valuta());
    cespiti.CalcoliSchedaValidate(10, c);
    EXPECT_EQ(cespiti.EtichettaScheda(24).didascalia, "800,00 ");
    EXPECT_EQ(cespiti.EtichettaScheda(25).didascalia, "800,00 ");
    EXPECT_EQ(cespiti.EtichettaScheda(26).didascalia, "850,00 ");
}

TEST(ModelloProspetto, PresenzaRigheDeiMovimenti) {
    M::RigaArchivio zero, pieno;
    pieno.colonne[2] = V("5");
    pieno.colonne[3] = V("-5");  // sums to zero
    M m = modello(33, 3);
    m.PresenzaRighe(true);
    m.VerificaRigheMovimenti({zero, pieno});
    EXPECT_FALSE(m.PresenzaRighe());
    EXPECT_EQ(m.TestoPresenzaRighe(), "False");
    pieno.colonne[1] = V("1");
    m.VerificaRigheMovimenti({zero, pieno, zero});
    EXPECT_TRUE(m.PresenzaRighe());
    EXPECT_EQ(m.TestoPresenzaRighe(), "True");
    M altro = modello(21, 2);
    altro.PresenzaRighe(true);
    altro.VerificaRigheMovimenti({zero});
    EXPECT_TRUE(altro.PresenzaRighe());
}

}  // namespace
