#pragma once
// The lines of the separated-values file and of the fixed-width text file, from the values of
// one row of the spool's table CSV (the fields after ID and Pagina, in their order).
#include <QList>
#include <QString>
#include <QStringList>

namespace printengine::righe {

// The values joined by the separator. A value that holds the separator, a double quote or a
// line break is written between double quotes, its quotes doubled, so that every value reads
// back whole (under "," the amount "1.234,56" stays one value). A value that the engine has
// already put between double quotes (the amounts of a job for the spreadsheet, with none
// inside) is written as it is.
QString RigaCSV(const QStringList& valori, const QString& separatore);

// Each value fitted to the width of its field, in characters: for a field whose name begins
// with "L" the value followed by blanks and cut to its first characters, for any other the
// value after blanks and cut to its last characters; joined by one blank. Line breaks and
// other control characters inside a value become blanks, so that every row stays one line.
QString RigaTXT(const QStringList& valori, const QStringList& campi, const QList<int>& larghezze);

}  // namespace printengine::righe
