#pragma once
// The balance sheet and income statement as the RTF table that the notes insert through the
// macro "[@TAB_Bilancio]": the rows of the print chart laid out as three-column tables (the
// caption, the current and the previous year; 100, 35 and 35 mm, centred), one table per
// statement with a bordered heading row carrying the two year-end dates, totals in bold,
// captions indented by level. Every text taken from the archive goes through the one RTF
// escape of the notes (qdRichText::TestoRtf).
#include <QByteArray>
#include <QString>

namespace RtfBilancio {

// The table of the format (abridged or full), from the amounts stored in the year archive in
// line ("dbEsercizio"); the optional rows without amounts are left out. Raises the archive's
// error.
QByteArray GeneraRtfBilancio(bool abbreviato, const QString& dataAttuale, const QString& dataPrecedente);

// Stores the table as the text of the macro "Bilancio" (its schedule has rows). A year
// without that macro stores nothing. Raises the archive's error.
void ScriviMacroBilancio(const QByteArray& rtf);

}  // namespace RtfBilancio
