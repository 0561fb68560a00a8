#pragma once
// The state of a record card frame and the moves of its list, without a window: which view
// and which cards are shown, which record the card holds, what another window asked of
// this one, and the moves of the list's data control (first, last, one step, to an Id, the
// row after a deleted one). The frame holds one; tests drive it over a list in memory.
// The list's moves ignore the errors of the data control, as the frame's moves do: a list
// without rows or without the row asked for is no failure.
#include "formframe/RegoleScheda.h"
#include "formframe/SorgenteElenco.h"

#include <QString>

namespace qdScheda {

class StatoScheda {
  public:
    static constexpr long kVistaInput = 2, kVistaElenco = 3, kVistaStampa = 4;

    long vista = 0;                     // 0 before the setup, 2 input, 3 list, 4 print
    int schedaInput = kNessunaScheda;   // 0-based input card shown
    int schedaStampa = kNessunaScheda;  // 0-based print card shown
    int numeroInput = kNessunaScheda;   // input cards; 255 until the setup has run
    int numeroStampa = 0;               // print cards
    bool haElenco = false;              // the window has a list
    long idCorrente = 0;                // the Id of the record in the card (0: a new record)
    long recordRichiesto = 0;           // a record asked for before the setup (-1: waiting)
    int schedaRichiesta = 0;            // the card it was asked for on
    QString menuSospeso;                // a command left to run after the window closes
    bool ricerca = false;               // the window is open as a lookup
    long dettaglioAperto = 0;           // the detail card's operation, 0 when closed
    bool nuovoDaElenco = false;         // the new record was started from the list

    bool Configurata() const { return numeroInput != kNessunaScheda; }
    // An input card that can be shown: the frame is set up and the card exists.
    bool SchedaInputValida(int nScheda) const;
    // The record the frame stands on: the card's on an input card, the list's otherwise.
    long IDRecord() const;
    // Whether the cancel button sends a new record back to the list: a record started from
    // the list, on a window not opened for one single input.
    bool RitornoElenco(bool singoloInput) const { return nuovoDaElenco && !singoloInput; }
    // Whether a confirmed new record is followed by another new one at once.
    bool InserimentoAutomatico(bool disabilitaAutoIns) const { return nuovoDaElenco && !disabilitaAutoIns; }

    // --- the list ------------------------------------------------------------------------
    void ImpostaElenco(SorgenteElenco* elenco) { elenco_ = elenco; }
    SorgenteElenco* Elenco() const { return elenco_; }
    bool ElencoAperto() const { return elenco_ && elenco_->Aperta(); }
    // The list stands on a row.
    bool SuRecord() const { return ElencoAperto() && elenco_->AbsolutePosition() >= 1; }
    // The Id of the list's current row; 0 when there is none.
    long IdElenco() const;
    void Primo();
    void Ultimo();
    // One row back or forward; true when the list moved, false when it was at its end
    // (it then stays on its first or last row).
    bool Passo(bool avanti);
    // From the first row, the row with that Id: true when found; otherwise the list stands
    // past its last row.
    bool Trova(long id);
    // The Id of the row after the current one (0 when none); the list stays where it was.
    long IdSuccessivo() const;
    // Runs the list's query again (the current row becomes the first).
    void Rilegge();

  private:
    SorgenteElenco* elenco_ = nullptr;
};

}  // namespace qdScheda
