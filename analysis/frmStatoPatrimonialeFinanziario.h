#pragma once
// The balance sheet reclassified by financial criterion ("FIN").
#include "analysis/FinestraProspetto.h"

class frmStatoPatrimonialeFinanziario : public FinestraProspetto {
  public:
    explicit frmStatoPatrimonialeFinanziario(QWidget* genitore = nullptr)
        : FinestraProspetto(ImpostazioniProspetto::Finanziario(), genitore) {}
};
