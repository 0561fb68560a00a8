#pragma once
// The one formatter of the original language's Format patterns that the program uses,
// always with Italian separators ("." thousands, "," decimals) whatever the system locale:
// "#,##0", "#,##0.00", "#,##0.00;(#,##0.00)", "#,##0;(#,##0)", "0000", "00", "Euro #,##0.00",
// "dd/mm/yyyy", "yyyy-mm-dd", "yyyymmdd", "hh:nn:ss", "dd/mm/yyyy hh:nn:ss" and the like.
// Numbers are rounded half away from zero to the pattern's decimals. Null and Empty give "".
#include "platform/vb/Variante.h"

#include <QString>

namespace vb {

QString Format(const Variante& valore, const QString& formato);
QString Format(const Valuta& valore, const QString& formato);
QString Format(const QDateTime& valore, const QString& formato);
QString Format(const QDate& valore, const QString& formato);

}  // namespace vb
