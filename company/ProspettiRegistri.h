#pragma once
// The schedules of the notes that the registers of the fiscal year feed: the RTF text of the
// shareholdings, of the shareholders and of the leased assets, built from the rows of the
// year archive in line ("dbEsercizio") with the table helpers of qdRichText. Each is an RTF
// fragment without the document's opening and closing, empty when the register is empty.
//
// Every text of the archive reaches the RTF through qdRichText::TestoRtf ("\", "{", "}"
// escaped, a line break as "\line ", characters beyond ASCII as \'xx or \uN?), so the
// stored schedule is plain ASCII whatever the user typed. Amounts are formatted by
// vb::Format with Italian separators, dates "dd/mm/yyyy". The generators raise the
// archive's errors (vb::Errore) to the caller.
#include <QByteArray>

namespace ProspettiRegistri {

// One bordered one-cell table, 100 mm wide and centred, per shareholding, in the order of
// the company names: the name, the seat, the tax code with the VAT number (only when both
// are given), the capital, the equity, the year's result, then under the bold heading
// "Dati sulla partecipazione" (shown when book value, shares and percentage do not add up
// to 0) the book value, the shares, the percentage and the further description; each line
// only when it holds a value. Amounts "#,##0.00" (a loss with "-"), the percentage "##0.00%".
QByteArray GeneraRtfPartecipazioni();

// One bordered one-cell table per shareholder, in the order of the order numbers: the tax
// code and " - " before the name (surname and first name, or the company name when there is
// no surname), the date and place of birth, the period of the shareholding and the quota
// "#,##0.00" (after two blanks and a line end, on the same paragraph).
QByteArray GeneraRtfSoci();

// One block per leased asset, in the order of the order numbers: the asset's name in bold,
// the contract line, a bordered two-column table (70 and 30 mm) of the duration, the
// amounts "#,##0.00;(#,##0.00)", the rate "##0.00 %", the book value and the notes, and an
// empty paragraph.
QByteArray GeneraRtfLeasing();

}  // namespace ProspettiRegistri
