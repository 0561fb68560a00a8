#pragma once
// The macro engine of the notes. A document's RTF carries macro references: "[@" followed by
// a key and closed by the first "]". The key is the five characters after the "[": "@INIZ"
// (the start of the document, removed), "@TAB_" + the code of a schedule (its stored RTF
// table), "@CEE_" + a separator + the column count 1-3 + the code of a balance item (its
// amounts), and the company-data keys "@0102" ... "@0600"; keys are compared exactly, any
// other key becomes the visible marker "****** MACRO <reference> NON RISOLTA ******".
//
// EspandiMacro reads the archive of the fiscal year in line ("dbEsercizio") and the company
// in line, and writes nothing. Every text taken from the archive enters the document through
// qdRichText::TestoRtf; the stored RTF of a schedule and the tables of the RTF helpers enter
// as they are. While an expansion runs it holds the recordset names "TabDatiCee",
// "TabDatiDitta", "rsSedi", "rsProspetto", "rsCee", "rsUtile", "TabDitta",
// "TabDatiDittaSedi" and "TabSedi"; all are closed when it ends, on every path.
#include "platform/db/Database.h"

#include <QByteArray>

namespace mMacro {

// Raised (vb::Errore) for a "[@" that no "]" closes; the description names the fragment.
inline constexpr long kErroreMacroNonChiusa = 93;
// How many times one reference may be expanded in one run: a reference that its own
// replacement brings back in (a schedule whose table holds its own "@TAB_") becomes the
// "NON RISOLTA" marker the ninth time.
inline constexpr int kEspansioniMassime = 8;

// The text with every macro reference replaced; every occurrence of a reference, in any
// case, gets the value of the first, and the text a replacement brings in is scanned too.
// Raises the archive's errors and kErroreMacroNonChiusa; no partial text is returned.
QByteArray EspandiMacro(const QByteArray& cTesto);

// The company heading of "@0120": the company name, and "\par " and the address of the
// fiscal site (else of the first site) when there is one.
QByteArray IntestazioneDitta();

// The value of a "@CEE_" reference with n columns for the current row of riga (the item's
// official amounts; riga at its end when the item has none): n 1 the current amount as
// text, n 2 or 3 a table of the balances at the end of the year and of the year before
// (and their variation).
QByteArray TabellaVoceCee(int n, const db::Recordset& riga);

}  // namespace mMacro
