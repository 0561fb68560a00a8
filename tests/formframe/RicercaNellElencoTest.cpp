// The typed search of a list without a window or a page: where a typed text takes the list (the
// first row at or after it, the last row past every row), the filter box, the emptied box, a
// search asked for while one runs, Enter and Escape, over a small list of activity codes in
// memory.
#include "FinestraSorgenteFinta.h"
#include "formframe/RicercaNellElenco.h"
#include "platform/db/Database.h"
#include "support/StampaQString.h"

#include <gtest/gtest.h>
#include <functional>

using qdScheda::RicercaNellElenco;

namespace {

// Activity codes as the ATECO list holds them (Sigla), with their descriptions.
std::shared_ptr<TabellaProva> Codici() {
    auto t = std::make_shared<TabellaProva>();
    t->colonne = {
        {"Id", db::adInteger, 4}, {"Sigla", db::adVarWChar, 8}, {"Descrizione", db::adVarWChar, 250}};
    for (const auto& [sigla, descrizione] :
         {std::pair{"011100", "Coltivazione di cereali"}, std::pair{"471110", "Ipermercati"},
          std::pair{"471120", "Supermercati"}, std::pair{"471910", "Grandi magazzini"},
          std::pair{"477110", "Commercio al dettaglio di confezioni"},
          std::pair{"960909", "Altre attività di servizi"}})
        t->Inserisci({{"sigla", vb::Variante(sigla)}, {"descrizione", vb::Variante(descrizione)}});
    return t;
}

const QString kPerSigla = QStringLiteral("Sigla");
const QString kPerDescrizione = QStringLiteral("Descrizione, Sigla");

// The window around the search: a search box and a filter box the test sets, the list in memory,
// and a record of what the search did to them.
struct Ambiente : qdScheda::AmbienteRicerca {
    explicit Ambiente(std::shared_ptr<TabellaProva> t) : elenco(std::move(t)) {
        elenco.Apri(QStringLiteral("/dati/Tabelle.mdb"));
    }
    QString TestoCasella() override {
        ++letture;
        const QString t = testo;
        if (duranteLaLettura) {
            // What comes while the page is read: the next key typed, Enter...
            auto azione = std::move(duranteLaLettura);
            duranteLaLettura = nullptr;
            azione();
        }
        return t;
    }
    bool FiltroSpuntato() override { return filtro; }
    void ScriviCasella(const QString& t) override { testo = t; }
    bool EseguiQuery(const qdScheda::TestoSql& query) override {
        elenco.ImpostaQuery(query);
        try {
            elenco.Refresh();
        } catch (const vb::Errore&) {
            return false;
        }
        return true;
    }
    void MostraRiga() override {}
    void Avviso(const QString& t) override { avviso = t; }
    bool FuocoDopoRicerca(bool f) override {
        fuochi << (f ? QStringLiteral("elenco") : QStringLiteral("casella"));
        return !f;
    }
    void Scegli() override { scelti << Sigla(); }
    void EscDellaFinestra() override { ++escDellaFinestra; }

    QString Sigla() const {
        return elenco.AbsolutePosition() >= 1 ? elenco.Value(QStringLiteral("Sigla")).CStr() : QString();
    }
    // The codes of the rows the list holds, whatever its order.
    QStringList Righe() const {
        QStringList r;
        for (long long i = 0; i < elenco.RecordCount(); ++i)
            r << elenco.ValoreRiga(i, QStringLiteral("Sigla")).CStr();
        r.sort();
        return r;
    }

    SorgenteMemoria elenco;
    QString testo;
    bool filtro = false;
    QString avviso;
    QStringList fuochi;
    QStringList scelti;
    int letture = 0;
    int escDellaFinestra = 0;
    std::function<void()> duranteLaLettura;
};

struct Prova {
    std::shared_ptr<TabellaProva> tabella = Codici();
    Ambiente a{tabella};
    RicercaNellElenco r{a};
    explicit Prova(const QString& ordine = kPerSigla) {
        r.ImpostaElenco(&a.elenco);
        r.ImpostaParti({QStringLiteral("Id, Sigla, Descrizione"), QStringLiteral("Ateco2007"), {}});
        r.ImpostaOrdine(ordine);
        r.ApplicaBase();
    }
    // The user types the text: the page sends "Ricerca".
    bool Digita(const QString& testo) {
        a.testo = testo;
        return r.Ricerca();
    }
    void Spunta(bool filtro) {
        a.filtro = filtro;
        r.Filtro();
    }
};

const QString kTutte = QStringLiteral("011100,471110,471120,471910,477110,960909");

QString dopo(const QString& testo) {
    return QStringLiteral(
               "Nessuna riga dell'elenco inizia con \"%1\" né viene dopo: l'elenco va all'ultima riga.")
        .arg(testo);
}

}  // namespace

// Typed texts in the two orders, the filter box on and off: the row the list stands on, what the
// balloon says and which rows the list holds.
TEST(RicercaNellElenco, LaRigaAlTestoODopo) {
    const struct {
        const char* ordine;
        const char* testo;
        bool filtro;
        const char* riga;
        QString avviso;
        QString righe;
    } casi[] = {
        {"Sigla", "4711", false, "471110", "", kTutte},
        {"Sigla", "4712", false, "471910", "", kTutte},  // no code begins with it: the next one
        {"Sigla", "471115", false, "471120", "", kTutte},
        {"Sigla", "0", false, "011100", "", kTutte},
        {"Sigla", "97", false, "960909", dopo("97"), kTutte},  // past every code: the last one
        {"Sigla", "", false, "011100", "", kTutte},
        {"Descrizione, Sigla", "comm", false, "477110", "", kTutte},
        // "commercio al dettaglio" comes before "commercio all": the row after it.
        {"Descrizione, Sigla", "commercio all", false, "471910", "", kTutte},
        {"Descrizione, Sigla", "ZZ", false, "471120", dopo("ZZ"), kTutte},
        {"Descrizione, Sigla", "mercati", true, "471110", "", "471110,471120"},
        {"Descrizione, Sigla", "ALTRE", true, "960909", "", "960909"},
        {"Descrizione, Sigla", "xyz", true, "471120",
         "Nessuna riga dell'elenco contiene \"xyz\": l'elenco resta com'era.", kTutte},
        {"Sigla", "", true, "011100", "", kTutte},  // nothing to filter by: the whole list
    };
    for (const auto& c : casi) {
        Prova p{QString::fromLatin1(c.ordine)};
        p.a.elenco.MoveLast();  // the list stands somewhere else before the search
        p.a.filtro = c.filtro;
        p.Digita(QString::fromUtf8(c.testo));
        EXPECT_EQ(p.a.Sigla(), c.riga) << c.ordine << " \"" << c.testo << "\" " << c.filtro;
        EXPECT_EQ(p.a.avviso, c.avviso) << c.testo;
        EXPECT_EQ(p.r.AvvisoAttuale(), c.avviso) << c.testo;
        EXPECT_EQ(p.a.Righe().join(u','), c.righe) << c.testo;
        EXPECT_EQ(p.r.Filtrato(), c.righe != kTutte) << c.testo;
    }
}

// A filtered list comes back whole when the box is emptied with the filter box still ticked, and
// when the filter box is unticked (standing then on the row of the text); a search does not query
// the list again.
TEST(RicercaNellElenco, FiltroESvuotamentoDellaCasella) {
    Prova p{kPerDescrizione};
    p.a.testo = QStringLiteral("mercati");
    p.Spunta(true);
    ASSERT_EQ(p.a.Righe().join(u','), "471110,471120");
    EXPECT_EQ(p.a.fuochi.last(), "elenco");
    p.Digita(QString());
    EXPECT_EQ(p.a.Righe().join(u','), kTutte) << "the emptied box brings every row back";
    EXPECT_FALSE(p.r.Filtrato());
    EXPECT_EQ(p.a.Sigla(), "960909");  // the first row by description

    p.a.testo = QStringLiteral("super");
    p.Spunta(true);
    ASSERT_EQ(p.a.Righe().join(u','), "471120");
    p.Spunta(false);
    EXPECT_EQ(p.a.Righe().join(u','), kTutte);
    EXPECT_EQ(p.a.Sigla(), "471120");
    EXPECT_FALSE(p.r.Filtrato());

    const auto query = p.tabella->query.size();
    p.Digita(QStringLiteral("gr"));
    p.Digita(QStringLiteral("grandi"));
    EXPECT_EQ(p.a.Sigla(), "471910");
    EXPECT_EQ(p.tabella->query.size(), query);
}

// A search asked for while one reads the page runs after it with the text as it is then, and a
// filter among them makes the search that follows a filter.
TEST(RicercaNellElenco, LaRicercaChiestaDuranteUnAltraSegue) {
    Prova p;
    p.a.duranteLaLettura = [&] {
        p.a.testo = QStringLiteral("4719");
        EXPECT_FALSE(p.r.Ricerca());
    };
    p.Digita(QStringLiteral("47"));
    EXPECT_EQ(p.a.letture, 2);
    EXPECT_EQ(p.a.Sigla(), "471910") << "the last key typed decides";
    EXPECT_FALSE(p.r.InCorso());

    Prova f{kPerDescrizione};
    f.a.duranteLaLettura = [&] {
        f.a.testo = QStringLiteral("mercati");
        f.a.filtro = true;
        f.r.Filtro();
        f.a.testo = QStringLiteral("iper");
        f.r.Ricerca();
    };
    f.Digita(QStringLiteral("m"));
    EXPECT_EQ(f.a.Righe().join(u','), "471110");
    EXPECT_EQ(f.a.fuochi.last(), "elenco");
}

// A search that fails on its way (the page's read throws) leaves the box alive: the next text typed
// is searched at once, and what was asked for during the failed one is not carried out after it.
TEST(RicercaNellElenco, UnaRicercaFallitaNonFermaLaCasella) {
    Prova p;
    p.a.duranteLaLettura = [&] {
        p.a.testo = QStringLiteral("96");
        p.r.Ricerca();
        p.r.Invio();
        throw vb::Errore(91, QStringLiteral("la pagina non risponde"));
    };
    EXPECT_THROW(p.Digita(QStringLiteral("47")), vb::Errore);
    EXPECT_FALSE(p.r.InCorso());
    EXPECT_TRUE(p.a.scelti.isEmpty()) << "the Enter of the failed search is dropped";
    const int prima = p.a.letture;
    EXPECT_TRUE(p.Digita(QStringLiteral("4711")));
    EXPECT_EQ(p.a.letture, prima + 1) << "searched at once, not queued";
    EXPECT_EQ(p.a.Sigla(), "471110");
}

// Enter chooses the row the text finds, also the one after the text; nothing with an empty box or
// a text past every row. An Enter come while a search runs waits for it.
TEST(RicercaNellElenco, InvioSceglieLaRigaTrovata) {
    const struct {
        const char* testo;
        QStringList scelti;
    } casi[] = {{"4711", {"471110"}}, {"4712", {"471910"}}, {"", {}}, {"97", {}}};
    for (const auto& c : casi) {
        Prova p;
        p.a.testo = QString::fromLatin1(c.testo);  // typed faster than its search came
        p.r.Invio();
        EXPECT_EQ(p.a.scelti, c.scelti) << c.testo;
        EXPECT_TRUE(p.a.fuochi.isEmpty()) << "Enter leaves the focus to the choice";
    }

    Prova p;
    p.a.duranteLaLettura = [&] {
        p.a.testo = QStringLiteral("477");
        p.r.Invio();
        EXPECT_TRUE(p.a.scelti.isEmpty()) << "not chosen inside the running search";
    };
    p.Digita(QStringLiteral("47"));
    EXPECT_EQ(p.a.scelti, QStringList{"477110"});
}

// Escape puts the list, its rows and the box back as they were when the box took the focus; the
// search that its release sends leaves the list so; once all is so, Escape is the window's again.
TEST(RicercaNellElenco, EscRimetteLElencoComEra) {
    Prova p{kPerDescrizione};
    p.a.elenco.ImpostaPosizione(4);  // the user clicked a row: "Grandi magazzini"
    p.r.CasellaConFuoco();           // then the box
    EXPECT_EQ(p.a.Sigla(), "960909") << "the click in the box takes the list to its first row";
    EXPECT_TRUE(p.r.CasellaHaFuoco());
    EXPECT_TRUE(p.r.Esc());
    EXPECT_EQ(p.a.Sigla(), "471910") << "the row the click in the box left";
    p.Digita(QString());  // the release of Escape
    EXPECT_EQ(p.a.Sigla(), "471910");
    EXPECT_FALSE(p.r.Esc()) << "nothing to put back";

    p.Digita(QStringLiteral("super"));
    ASSERT_EQ(p.a.Sigla(), "471120");
    // The focus the search gave back to the box moves nothing.
    p.r.CasellaConFuoco();
    EXPECT_EQ(p.a.Sigla(), "471120");
    EXPECT_TRUE(p.r.Esc());
    EXPECT_EQ(p.a.Sigla(), "471910");
    EXPECT_EQ(p.a.testo, "");
    p.Digita(QString());
    EXPECT_EQ(p.a.Sigla(), "471910");
    EXPECT_FALSE(p.r.Esc());

    // After a filter: every row again.
    p.a.testo = QStringLiteral("mercati");
    p.Spunta(true);
    ASSERT_EQ(p.a.Righe().size(), 2);
    EXPECT_TRUE(p.r.Esc());
    EXPECT_EQ(p.a.Righe().join(u','), kTutte);
    EXPECT_FALSE(p.r.Filtrato());
    EXPECT_EQ(p.a.Sigla(), "471910");

    // A key typed whose search has not come yet is something to put back.
    p.r.TastoDigitato();
    EXPECT_TRUE(p.r.Esc());

    // An Escape come during a search is carried out after it.
    p.a.duranteLaLettura = [&] { EXPECT_TRUE(p.r.Esc()); };
    p.Digita(QStringLiteral("iper"));
    EXPECT_EQ(p.a.Sigla(), "471910");
    EXPECT_EQ(p.a.testo, "");
    EXPECT_EQ(p.a.escDellaFinestra, 0) << "it had the list to put back";

    // Escape twice in quick succession: the second comes while the release of the first is
    // searched and then finds nothing to put back, so it is the window's (a lookup closes).
    EXPECT_FALSE(p.r.Esc()) << "nothing to put back";
    p.a.duranteLaLettura = [&] { EXPECT_TRUE(p.r.Esc()); };
    p.Digita(QString());
    EXPECT_EQ(p.a.Sigla(), "471910");
    EXPECT_EQ(p.a.escDellaFinestra, 1);
}

// A search key chosen as the order: the whole list in that order searched for the box's text,
// and what Escape then goes back to.
TEST(RicercaNellElenco, NuovoOrdineCercaIlTestoDellaCasella) {
    Prova p;
    p.a.testo = QStringLiteral("iper");
    p.r.TestoScritto(p.a.testo);  // a lookup's set-up wrote it
    p.r.Ordina(kPerDescrizione);
    EXPECT_EQ(p.r.Ordine(), kPerDescrizione);
    EXPECT_EQ(p.a.Sigla(), "471110");
    EXPECT_FALSE(p.r.Esc()) << "the list as the order left it";
    EXPECT_EQ(p.r.QueryBase().testo,
              "SELECT Id, Sigla, Descrizione FROM Ateco2007 ORDER BY Descrizione, Sigla");
}
