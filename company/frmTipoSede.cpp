/*
 * Supplies only the object name and title; ElencoTipi does the rest.
 */
#include "company/frmTipoSede.h"

frmTipoSede::frmTipoSede(QWidget* genitore)
    : ElencoTipi(QStringLiteral("frmTipoSede"), QStringLiteral("Tipo sede"), genitore) {}
