// The state of the record card and the moves of its list, without a window, over the sample
// window's list in memory.
#include "FinestraProva.h"
#include "FinestraSorgenteFinta.h"
#include "formframe/StatoScheda.h"

#include <gtest/gtest.h>

using qdScheda::StatoScheda;

namespace {

std::unique_ptr<SorgenteMemoria> elencoSoci(std::shared_ptr<TabellaProva> tabella) {
    auto elenco = std::make_unique<SorgenteMemoria>(std::move(tabella));
    elenco->Apri("/dati/Soci.mdb");
    elenco->ImpostaQuery({"SELECT Id, Codice, Descrizione FROM Soci WHERE Anno = ? ORDER BY Codice", {2024}});
    elenco->Refresh();
    return elenco;
}

}  // namespace

TEST(StatoScheda, MovimentiDellElenco) {
    auto tabella = TabellaSoci();
    auto elenco = elencoSoci(tabella);
    StatoScheda s;
    EXPECT_EQ(s.IdElenco(), 0);  // no list yet
    EXPECT_FALSE(s.Passo(true));
    s.ImpostaElenco(elenco.get());
    EXPECT_EQ(s.IdElenco(), 1);  // the query leaves the list on its first row

    EXPECT_TRUE(s.Passo(true));
    EXPECT_EQ(s.IdElenco(), 2);
    EXPECT_EQ(s.IdSuccessivo(), 3);
    EXPECT_EQ(s.IdElenco(), 2);  // the look ahead leaves the list where it was
    EXPECT_TRUE(s.Passo(true));
    EXPECT_EQ(s.IdSuccessivo(), 0);
    EXPECT_FALSE(s.Passo(true));  // past the end: stays on the last row
    EXPECT_EQ(s.IdElenco(), 3);
    s.Primo();
    EXPECT_FALSE(s.Passo(false));
    EXPECT_EQ(s.IdElenco(), 1);

    EXPECT_TRUE(s.Trova(3));
    EXPECT_EQ(s.IdElenco(), 3);
    EXPECT_FALSE(s.Trova(4));  // of 2023: not in the list; the list stands past its end
    EXPECT_FALSE(s.SuRecord());
    EXPECT_EQ(s.IdElenco(), 0);
    s.Ultimo();
    EXPECT_EQ(s.IdElenco(), 3);

    // Read again after a deletion: the row after the deleted one, else the last.
    tabella->Elimina(2);
    s.Rilegge();
    EXPECT_TRUE(s.Trova(3));
    EXPECT_FALSE(s.Trova(2));

    // A list without rows: no record, no move, no failure.
    auto vuota = std::make_shared<TabellaProva>(*tabella);
    vuota->righe.clear();
    auto nessuna = elencoSoci(vuota);
    s.ImpostaElenco(nessuna.get());
    EXPECT_FALSE(s.SuRecord());
    EXPECT_FALSE(s.Passo(true));
    EXPECT_FALSE(s.Trova(1));
    EXPECT_EQ(s.IdSuccessivo(), 0);
}

TEST(StatoScheda, SchedeERecordDelleViste) {
    auto elenco = elencoSoci(TabellaSoci());
    StatoScheda s;
    s.ImpostaElenco(elenco.get());
    EXPECT_FALSE(s.Configurata());
    EXPECT_FALSE(s.SchedaInputValida(0));
    s.numeroInput = 2;
    s.haElenco = true;
    EXPECT_TRUE(s.SchedaInputValida(1));
    EXPECT_FALSE(s.SchedaInputValida(2));
    EXPECT_FALSE(s.SchedaInputValida(-1));

    // The record: the list's on the list, the card's on an input card (0 for a new one).
    s.Trova(2);
    EXPECT_EQ(s.IDRecord(), 2);
    s.schedaInput = 0;
    s.idCorrente = 0;
    EXPECT_EQ(s.IDRecord(), 0);
    s.haElenco = false;
    s.schedaInput = qdScheda::kNessunaScheda;
    EXPECT_EQ(s.IDRecord(), 0);

    const struct {
        bool daElenco, singolo, ritorno;
    } casi[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const auto& c : casi) {
        s.nuovoDaElenco = c.daElenco;
        EXPECT_EQ(s.RitornoElenco(c.singolo), c.ritorno) << c.daElenco << c.singolo;
        EXPECT_EQ(s.InserimentoAutomatico(c.singolo), c.ritorno) << c.daElenco << c.singolo;
    }
}
