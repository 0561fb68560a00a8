#pragma once
// The names the program's work gives, in the data folder, to what it makes for a while: its
// journals and its temporary names, each kind in one table, so that the start's sweep, the
// copies of a company and the look for other work on a company know every kind the work makes.
#include <QString>
#include <QStringList>

namespace NomiDiLavoro {

// The journal of the restore of the data folder: hidden in it, ".Ripristino.diario", made
// exclusively when a restore begins and removed when it ends, so that a second restore of the
// same folder finds it and is refused while the first runs.
QString DiarioRipristino(const QString& cartellaDati);
// Every restore's journal in the data folder: this version's and those of earlier versions,
// one per restore (".Ripristino.diario-" and six digits). Full paths.
QStringList DiariRipristino(const QString& cartellaDati);
// True for the name of a restore's journal (of any version).
bool NomeDiarioRipristino(const QString& nome);

}  // namespace NomiDiLavoro
