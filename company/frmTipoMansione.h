#pragma once
// "Tipo mansione": the kinds of role of a company person (table TipoMansione of the
// reference archive).
#include "company/ElencoTipi.h"

class frmTipoMansione : public ElencoTipi {
    Q_OBJECT
  public:
    explicit frmTipoMansione(QWidget* genitore = nullptr);
};
