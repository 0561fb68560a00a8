#pragma once
// The macro test document: a standard document saved new with the note "~~~" gets, in place
// of the skeleton, one line for each macro of the year in line (its title and its reference)
// and the three kinds of balance-item reference to "EC.A", so that expanding it shows the
// value of every macro.
#include <QByteArray>

namespace DocumentoProvaMacro {

// The note that asks for the test document.
inline constexpr char kNota[] = "~~~";

// The document's RTF, read from the macros of "dbEsercizio"; raises the archive's errors.
QByteArray Testo();

}  // namespace DocumentoProvaMacro
