/*
 * Works out which record a card frame stands on and moves its list, letting the data control's
 * errors pass. The moves first test ElencoAperto and the Id readers SuRecord, so without an open
 * list they do nothing or give 0 or false. Passo relies on Primo and Ultimo to come back from an
 * end.
 */
#include "formframe/StatoScheda.h"

#include "platform/vb/IgnoraErrori.h"

namespace qdScheda {

// Configurata must hold too: before the setup numeroInput is 255, and card 3 would pass as 3 <
// 255.
bool StatoScheda::SchedaInputValida(int nScheda) const {
    return Configurata() && numeroInput > 0 && nScheda >= 0 && nScheda < numeroInput;
}

long StatoScheda::IDRecord() const {
    if (schedaInput != kNessunaScheda) return idCorrente;
    if (haElenco) return IdElenco();
    return 0;
}

long StatoScheda::IdElenco() const {
    if (!SuRecord()) return 0;
    long id = 0;
    vb::IgnoraErrori("a list without a numeric Id column stands on no record",
                     [&] { id = static_cast<long>(elenco_->Value(QStringLiteral("Id")).CLng()); });
    return id;
}

void StatoScheda::Primo() {
    if (ElencoAperto()) vb::IgnoraErrori("an empty list has no first row", [&] { elenco_->MoveFirst(); });
}

void StatoScheda::Ultimo() {
    if (ElencoAperto()) vb::IgnoraErrori("an empty list has no last row", [&] { elenco_->MoveLast(); });
}

bool StatoScheda::Passo(bool avanti) {
    if (!ElencoAperto()) return false;
    vb::IgnoraErrori("a step past either end is taken back below", [&] {
        if (avanti)
            elenco_->MoveNext();
        else
            elenco_->MovePrevious();
    });
    if (avanti ? elenco_->Eof() : elenco_->Bof()) {
        // Stepping forward from row 5 of 5 reaches Eof, so Ultimo returns to row 5 and the caller
        // gets false.
        avanti ? Ultimo() : Primo();
        return false;
    }
    return true;
}

bool StatoScheda::Trova(long id) {
    if (!ElencoAperto()) return false;
    const bool cercato = vb::IgnoraErrori("a list without rows holds no record", [&] {
        elenco_->MoveFirst();
        elenco_->TrovaId(id);
    });
    return cercato && !elenco_->Eof();
}

long StatoScheda::IdSuccessivo() const {
    if (!SuRecord()) return 0;
    const long long posizione = elenco_->AbsolutePosition();
    long successivo = 0;
    vb::IgnoraErrori("the last row has no row after it", [&] {
        elenco_->MoveNext();
        if (!elenco_->Eof()) successivo = static_cast<long>(elenco_->Value(QStringLiteral("Id")).CLng());
    });
    // Outside the guarded call, so the row is restored even when the step or the Id conversion
    // fails.
    elenco_->ImpostaPosizione(posizione);
    return successivo;
}

void StatoScheda::Rilegge() {
    if (ElencoAperto())
        vb::IgnoraErrori("a list that cannot be read again keeps its rows", [&] { elenco_->Refresh(); });
}

}  // namespace qdScheda
