#pragma once
// What the macro picker does with the rows of its lists, apart from its window: the macro
// reference of an ordinary macro, the two groups whose members are chosen on the picker's
// card (the schedules, row "PROSPETTO" in any case, and the balance items with a column
// count, rows whose code begins with "/"), the lists of those groups and the reference of
// a member. Reads the year in line ("dbEsercizio"); references go on the clipboard.
#include <QString>

namespace SelettoreMacro {

// A row of the picker's list.
struct Scelta {
    enum Tipo { Nessuna, Macro, Prospetti, VociBilancio } tipo = Nessuna;
    QString riferimento;  // Macro: "[@" + CodiceInterno + CodiceMacro + "]"
    QString titolo;
};
// The meaning of the Macro row with that ID (Nessuna for 0 or a row that is not there).
Scelta Scegli(long id);

// The lists of the two groups: the schedules, and every item of the full chart indented by
// its level, whose CodiceInterno is "0".
QString SqlProspetti();
QString SqlVociBilancio();

// The reference of a member of a group: for a balance item (codiceInterno "0") the group's
// key characters and column count followed by the item's code, for a schedule its own.
QString Riferimento(long idGruppo, const QString& codiceInterno, const QString& codiceMacro);

// Puts the reference on the clipboard (and the selection, where there is one).
void CopiaNegliAppunti(const QString& riferimento);
// What the picker tells the user once the reference is on the clipboard.
QString MessaggioIncolla(const QString& riferimento);

}  // namespace SelettoreMacro
