#pragma once
// The version text that orders versions: major, minor and revision each written with at
// least four digits and run together ("3.0.12" gives "000300000012"), so that two version
// texts of numbers below 10000 compare as texts in the order of the versions.
#include <QString>

namespace qdVersioni {

// The running program's version, major "." minor "." revision ("3.0.12").
QString VersioneProgramma();

// The version text of the version. An empty version first becomes the running program's
// version, in the caller's variable too. Each of the first three parts passes through the
// pattern "0000": a part that is not a number stays as it is, -1 gives "-0001". A version
// of fewer than three parts raises vb::Errore(9).
QString TestoVersione(QString& versione);

}  // namespace qdVersioni
