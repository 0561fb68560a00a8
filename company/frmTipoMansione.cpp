/*
 * Supplies only the object name and title; ElencoTipi does the rest.
 */
#include "company/frmTipoMansione.h"

frmTipoMansione::frmTipoMansione(QWidget* genitore)
    : ElencoTipi(QStringLiteral("frmTipoMansione"), QStringLiteral("Tipo mansione"), genitore) {}
