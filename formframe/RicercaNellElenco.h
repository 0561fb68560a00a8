#pragma once
// The typed search of a list, without a window: the side menu's search box moves the list to
// the first row at or after the text in the first field of the list's order (to the last row
// when every row comes before it), the filter box keeps the rows whose field holds the text,
// an emptied box brings the whole list back, Enter picks the row the text found and Escape puts
// the list back as it was when the box took the focus. A search asked for while one runs (the
// next key typed) waits and runs after it, with the text as it is then; Enter and Escape come
// after it too. The frame drives it from the page's commands and keys; tests drive it over a
// list in memory.
#include "formframe/QueryElenco.h"
#include "formframe/SorgenteElenco.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace qdScheda {

// What the search needs of the window around it.
class AmbienteRicerca {
  public:
    virtual ~AmbienteRicerca() = default;
    // The search box's text and whether the filter box is ticked, read from the page; while
    // they are read, events run and another command of the search may come.
    virtual QString TestoCasella() = 0;
    virtual bool FiltroSpuntato() = 0;
    // Writes the search box (without waiting for the page).
    virtual void ScriviCasella(const QString& testo) = 0;
    // The list runs the query and shows its rows again, the first one current; false when the
    // query could not run (the list keeps its former rows).
    virtual bool EseguiQuery(const TestoSql& query) = 0;
    // The list shows its current row (selected and in view).
    virtual void MostraRiga() = 0;
    // The balloon under the search box says the text; an empty text takes it away.
    virtual void Avviso(const QString& testo) = 0;
    // The focus after a search: to the list after a filter, else back to the search box. True
    // when the box got the focus back from this (the page then reports the focus again).
    // Events run meanwhile.
    virtual bool FuocoDopoRicerca(bool filtro) = 0;
    // Enter: the list's current row is chosen (opened, or taken by a lookup).
    virtual void Scegli() = 0;
    // An Escape that came during a search and, once the search is over, finds nothing to put
    // back: the window's own Escape, as an Escape that comes with nothing to put back is.
    virtual void EscDellaFinestra() = 0;
};

class RicercaNellElenco {
  public:
    explicit RicercaNellElenco(AmbienteRicerca& ambiente);
    RicercaNellElenco(const RicercaNellElenco&) = delete;
    RicercaNellElenco& operator=(const RicercaNellElenco&) = delete;

    // --- the list and its query -----------------------------------------------------------
    void ImpostaElenco(SorgenteElenco* elenco) { elenco_ = elenco; }
    void ImpostaParti(const ParteElenco& parte) { parte_ = parte; }
    const ParteElenco& Parti() const { return parte_; }
    void ImpostaOrdine(const QString& ordine) { ordine_ = ordine; }
    const QString& Ordine() const { return ordine_; }
    TestoSql QueryBase() const { return SqlElenco(parte_, ordine_); }
    // The list runs the base query again; false when it could not.
    bool ApplicaBase();
    // The window has given the list its base query itself (its set-up).
    void BaseInUso() {
        query_ = QueryBase();
        filtrato_ = false;
    }
    // The search box holds the text (written by the window, as a lookup's set-up does).
    void TestoScritto(const QString& testo) { testoCasella_ = testo; }
    // The list shows only the rows the filter keeps.
    bool Filtrato() const { return filtrato_; }

    // --- what the page and its keys ask ---------------------------------------------------
    // A search key chosen as the order: the whole list in that order, then the search of the
    // box's text; the list as it is then is what Escape goes back to.
    void Ordina(const QString& ordine);
    // The box's text changed ("Ricerca") and the filter box was clicked ("Filtro"). True when a
    // row answers the text (or the text is empty); false past the end of the list, or when
    // nothing could be searched.
    bool Ricerca();
    bool Filtro();
    // The search box took the focus: from the user's click the list goes to its first row and
    // is remembered as it is; the focus the search itself gave back changes nothing.
    void CasellaConFuoco();
    // The search box lost the focus.
    void CasellaSenzaFuoco();
    // The search box has the keys, as the page last said.
    bool CasellaHaFuoco() const { return casellaConFuoco_; }
    // A key other than Enter and Escape typed into the search box: its search is on its way.
    void TastoDigitato() { digitato_ = true; }
    // Enter in the search box: the search of the text as it is, then its row is chosen; nothing
    // with an empty box or a text past every row.
    void Invio();
    // Escape in the search box: the list, its rows and the box as they were when the box took
    // the focus; true when it takes the key, false when nothing differs (the window then takes
    // Escape as anywhere else).
    bool Esc();

    // What the balloon says now (empty when none).
    const QString& AvvisoAttuale() const { return avviso_; }
    bool InCorso() const { return inCorso_; }
    void NascondiAvviso();

  private:
    enum class Modo { Ricerca, Filtro, Invio };
    enum class Tasto { Invio, Esc };
    bool Esegui(Modo modo, bool conFuoco);
    bool Passo(Modo modo);
    void TastiAttesi();
    bool Applica(const TestoSql& query, bool filtro);
    void MostraAvviso(const QString& testo);
    void Ricorda();
    long IdCorrente() const;
    bool SuRiga() const;
    void Posiziona(long id);
    bool Aperto() const { return elenco_ && elenco_->Aperta(); }

    AmbienteRicerca& ambiente_;
    SorgenteElenco* elenco_ = nullptr;
    ParteElenco parte_;
    QString ordine_;
    TestoSql query_;  // the query the list runs
    bool filtrato_ = false;
    QString testoCasella_;        // the box's text as last read or written
    bool digitato_ = false;       // a key typed in the box since the text was last read
    bool inCorso_ = false;        // a search runs (it reads the page)
    std::optional<Modo> attesa_;  // a search asked for meanwhile (a filter when any was)
    std::vector<Tasto> tasti_;    // Enter and Escape come meanwhile, in order
    bool casellaConFuoco_ = false;
    bool fuocoDallaRicerca_ = false;  // the search gave the box the focus back
    bool dopoEsc_ = false;            // Escape has just put the list back
    long idPrima_ = 0;                // the list as it was when the box took the focus
    QString testoPrima_;
    QString avviso_;
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace qdScheda
