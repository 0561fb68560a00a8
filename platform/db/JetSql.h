#pragma once
// The one translator of the program's Jet SQL into the SQL of the archive engine (SQLite
// 3.15). It works on tokens, so string literals and names are never rewritten by accident:
//   [Nome] and "Nome"-less names     -> "Nome" (double quotes are Jet string literals)
//   #12/31/2024#                      -> '2024-12-31 00:00:00' (month/day/year, as Jet SQL)
//   True / False                      -> -1 / 0
//   a & b                             -> (coalesce(a,'') || coalesce(b,'')), Null as empty
//   'x' + b                           -> 'x' || b (a "+" next to a text literal)
//   IIf(c, a, b)                      -> CASE WHEN c THEN a ELSE b END
//   Nz(x[, y]), IsNull(x)             -> coalesce(x, y|''), (-((x) IS NULL))
//   Left/Right/Mid/InStr/Len/Trim/LTrim/RTrim/UCase/LCase/Space/Format/Val/DateValue/
//   CCur/CLng/CInt/CDbl/CStr/Year/Month/Day/Now/Date/Sum -> the layer's jet_* functions
//   SELECT TOP n ...                  -> SELECT ... LIMIT n
//   DELETE * FROM t                   -> DELETE FROM t
//   DISTINCTROW                       -> DISTINCT
//   A RIGHT [OUTER] JOIN B ON c       -> B LEFT JOIN A ON c
//   (SELECT ...) UNION (SELECT ...)   -> SELECT ... UNION SELECT ...
//   LIKE 'ab*c?'                      -> LIKE 'ab%c_'
//   t IN 'file'                       -> jetinN.t, with the file listed in ArchiviEsterni
//   SELECT ... INTO t FROM ...        -> TabellaInto = t, Select = the SELECT without INTO
//   UPDATE (SELECT ... FROM A LEFT|INNER JOIN B ON c [WHERE w]) SET x = e [WHERE w2]
//                                     -> UPDATE A SET x = (SELECT e FROM (SELECT 1) LEFT JOIN B
//                                        ON c) [WHERE rowid IN (the joined rows)]
// Values never travel in the text: '?' placeholders pass through unchanged.
#include <QString>
#include <QStringList>

namespace db {

struct SqlTradotto {
    QString Sql;                 // the statement for SQLite
    QStringList ArchiviEsterni;  // files named by IN 'file', to attach as AliasEsterno(1), (2)...
    QString TabellaInto;         // SELECT ... INTO: the new table (empty otherwise)
    QString Select;              // SELECT ... INTO: the SELECT that fills it
};

// Translates one Jet statement. Never fails: text it does not recognise passes unchanged,
// and SQLite reports what it cannot run.
SqlTradotto TraduciJet(const QString& sql);

// The schema name under which the n-th external file (1-based) is attached.
QString AliasEsterno(int n);

}  // namespace db
