#pragma once
// The balance sheet reclassified by functional areas ("FUNZ").
#include "analysis/FinestraProspetto.h"

class frmStatoPatrimonialeAreeFunzionali : public FinestraProspetto {
  public:
    explicit frmStatoPatrimonialeAreeFunzionali(QWidget* genitore = nullptr)
        : FinestraProspetto(ImpostazioniProspetto::AreeFunzionali(), genitore) {}
};
