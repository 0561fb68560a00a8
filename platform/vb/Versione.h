#pragma once
// The program's version as people read it (the about box, the documents it writes).
#include <QString>

namespace vb {

// "3.0.0012": major, minor and the revision on at least four digits.
QString NumeroVersione(long major, long minor, long revisione);

// The program's name and the version it was built as: "Corvane 3.0.0012", the creator that
// the documents it writes name.
QString ProgrammaEVersione();

}  // namespace vb
