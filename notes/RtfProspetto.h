#pragma once
// The RTF table of an accounting schedule, the value that "[@TAB_" + its code inserts in the
// notes: for every type but 51 one table (a bold heading row laid out by the number of
// amount columns and the type, one row per schedule row in Sequenza order, a bold totals
// row when two or more rows were written and the type has totals, a closing paragraph);
// for type 51 (fixed assets) a card of three small tables per row. Amounts are written
// "#,##0.00;(#,##0.00)", whole numbers for type 32; dates "dd/mm/yyyy". Three amount
// columns of a type other than 31, 32 and 33 are laid out as type 31, and a column count
// outside 1 to 4 as the nearest of them.
//
// Reads "dbEsercizio" through the names "rsCol" and "rsRtfDettagli" and the fiscal year in
// line; writes nothing and raises the archive's errors.
#include <QByteArray>

namespace RtfProspetto {

QByteArray CreaRtfProspetto(long id);

}  // namespace RtfProspetto
