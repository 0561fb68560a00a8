#pragma once
// "Tipo sede": the kinds of company site (table TipoSede of the reference archive).
#include "company/ElencoTipi.h"

class frmTipoSede : public ElencoTipi {
    Q_OBJECT
  public:
    explicit frmTipoSede(QWidget* genitore = nullptr);
};
