#pragma once
// The codes of companies and fiscal years. A company code names the company's folder and a
// year code the year's archive ("Esercizio" + code + ".mdb") and documents folder, so every
// code that comes from outside (typed, from the command line, the settings file, the recently
// used list or a catalogue row) is checked to be one plain name before any path is built on it.
#include <QDate>
#include <QString>

namespace mCodiciAzienda {

// The longest company code (the width of ElencoAziende.Codice) and year code.
inline constexpr int kLunghezzaCodice = 10;

// A code that names one folder or file of its own: not empty, at most kLunghezzaCodice
// characters, not "." or "..", none of / \ < > : " | ? * { } (what a Windows folder name or
// the command line cannot hold), no control characters, no leading or trailing blanks.
bool NomeSingolo(const QString& codice);

// A company code as the company windows take it: 1 to 10 characters A-Z and 0-9.
bool CodiceDigitato(const QString& codice);
// What the code field keeps of a typed text: upper case, only A-Z and 0-9, at most 10.
QString FiltraCodice(const QString& testo);

// The catalogue's search key of a name: the name reduced to A-Z and 0-9, at most 50.
QString ChiaveCatalogo(const QString& nome);

// The year code of a year that ends on that day: its four-digit year.
QString CodiceAnno(const QDate& fine);

// The message of a code refused as a name.
QString MessaggioCodiceNonValido(const QString& codice);

// What an entry of the companies folder is, by its name alone. A company's folder is named by
// its code; beside it the program keeps entries that are no company: hidden names (work under
// way, temporary names, journals), data put aside under "<name>.BAK" (in any case) and the
// folders a restore rebuilds as "__" + code before it swaps them in.
enum class VoceDitte { Azienda, Ricostruita, Altra };
VoceDitte VoceCartellaDitte(const QString& nome);

}  // namespace mCodiciAzienda
