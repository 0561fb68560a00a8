#pragma once
// Text routines shared by the whole program: filters and formats for codes and keys, the
// escaping of texts for XML and the rounding of amounts. None of them keeps state.
#include "platform/vb/Valuta.h"
#include "platform/vb/Variante.h"

#include <QString>

namespace qdGestioneStringhe {

// The text upper-cased and trimmed, keeping only 0-9, A-Z and (unless senzaSpazi) blanks;
// accented letters, punctuation and symbols are dropped (vb::FiltraAlfanumerico).
QString FiltraAlfanumerico(const QString& testo, bool senzaSpazi);

// The text right-aligned in the width: the fill character repeated width times followed by
// the text, of which the last width characters are taken. An empty fill or a negative
// width raises vb::Errore(5).
QString RiempiSinistra(const QString& testo, int larghezza, const QString& riempimento);

// A code normalised for storage and lookup. The code is upper-cased and trimmed in the
// caller's variable; an all-digit code is then right-aligned with blanks in the width
// (12 in width 10 gives eight blanks and 12), any other code is returned as normalised.
QString FormattaCodice(QString& codice, int larghezza);

// True when every character is a digit 0-9 (true for an empty text).
bool SoloCifre(const QString& testo);

// The text made safe for an XML element of a single-byte file, also written back into the
// caller's variable, every letter kept a letter: the accented vowels of Italian, upper and lower
// case, become the vowel and "'" (È → E'), other accented Latin letters their base letter
// (ä → a, ñ → n, ß → ss), the euro sign "Euro", typographic quotes and dashes plain ones;
// control characters other than line feed and carriage return are deleted; a character from
// U+007F up with no such form becomes a blank; then & ' " > < are escaped.
QString TestoXml(QString& testo);

// The value rounded half away from zero to that many decimals, as currency: 2,345 gives
// 2,35, -2,345 gives -2,35, 2,5 with 0 decimals gives 3, 2,344999 gives 2,34 (one rounding,
// of the scaled value). Null and Empty count as 0; beyond 4 decimals the currency keeps its
// four; a negative count rounds to tens, hundreds.
// A text that is not a number raises vb::Errore(13).
vb::Valuta Arrotonda(const vb::Variante& valore, long decimali);

}  // namespace qdGestioneStringhe
