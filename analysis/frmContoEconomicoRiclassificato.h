#pragma once
// The income statement reclassified in cascade ("ECO").
#include "analysis/FinestraProspetto.h"

class frmContoEconomicoRiclassificato : public FinestraProspetto {
  public:
    explicit frmContoEconomicoRiclassificato(QWidget* genitore = nullptr)
        : FinestraProspetto(ImpostazioniProspetto::ContoEconomico(), genitore) {}
};
