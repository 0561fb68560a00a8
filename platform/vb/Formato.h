#pragma once
// The one formatter of the original language's Format patterns that the program uses,
// always with Italian separators ("." thousands, "," decimals) whatever the system locale:
// "#,##0", "#,##0.00", "#,##0.00;(#,##0.00)", "#,##0;(#,##0)", "0000", "00", "Euro #,##0.00",
// "dd/mm/yyyy", "yyyy-mm-dd", "yyyymmdd", "hh:nn:ss", "dd/mm/yyyy hh:nn:ss" and the like.
// Numbers are rounded half away from zero to the pattern's decimals, exactly (amounts and
// numeric texts never pass through double; a double counts by its 15 significant digits).
// The section of a pattern "pos;neg;zero" is chosen on the rounded value, so an amount that
// rounds to zero never shows "-0,00" or "(0,00)"; a one-section pattern puts "-" in front
// of everything ("-Euro 5,00"). A decimal comma with no digit after it is left out. A text
// that reads as a number (or as a date, for a date pattern) is formatted as one; any other
// text comes back as it is. Month and day names are Italian ("marzo", "martedì"); "/" and
// ":" stay as written. Null and Empty give "".
#include "platform/vb/Variante.h"

#include <QString>

namespace vb {

QString Format(const Variante& valore, const QString& formato);
QString Format(const Valuta& valore, const QString& formato);
QString Format(const QDateTime& valore, const QString& formato);
QString Format(const QDate& valore, const QString& formato);

}  // namespace vb
