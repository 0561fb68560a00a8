#pragma once
// The original language's string functions where they differ from Qt's: positions count
// from 1 and 0 means "not found"; Trim removes blanks (character 32) only, never tabs or
// line ends. A start below 1 or a negative length raises vb::Errore(5).
#include <QString>
#include <concepts>

namespace vb {

enum class Confronto { Binario, Testo };  // vbBinaryCompare, vbTextCompare (no regard to case)

// InStr(start, text, sought): the 1-based position of sought at or after start, 0 when
// absent; an empty sought gives start (0 when start is past the end + 1).
int InStr(int inizio, const QString& testo, const QString& cercato, Confronto confronto = Confronto::Binario);
int InStr(const QString& testo, const QString& cercato, Confronto confronto = Confronto::Binario);
// InStrRev: the last position of sought that ends at or before start (-1: the whole text).
int InStrRev(const QString& testo, const QString& cercato, int inizio = -1,
             Confronto confronto = Confronto::Binario);

// Mid(text, start[, length]): 1-based; a start past the end gives "", a negative length
// raises error 5.
QString Mid(const QString& testo, int inizio);
QString Mid(const QString& testo, int inizio, int lunghezza);
QString Left(const QString& testo, int lunghezza);
QString Right(const QString& testo, int lunghezza);

QString LTrim(const QString& testo);
QString RTrim(const QString& testo);
QString Trim(const QString& testo);

// Space(n) and String(n, character).
QString Space(int n);
QString Stringa(int n, QChar carattere);

// The text trimmed of blanks and upper-cased, keeping only the digits 0-9, the letters A-Z
// and (unless senzaSpazi) blanks: each character is compared by its code after upper-casing,
// so accented letters, punctuation and symbols are dropped ("Perù-Sud.ttf" gives "PERSUDTTF").
// Codes, keys, document names and the print engine's picture and font keys are made by it.
QString FiltraAlfanumerico(const QString& testo, bool senzaSpazi);

// The ASCII folding of case: an ASCII capital as its small letter, every other code (accented
// letters too) as it is; for a byte of UTF-8 text, a UTF-16 code or a character alike. What
// compares "without regard to case" in ASCII alone (the collation's fast path, the macros'
// markers, the names of an archive's catalogue as NOCASE compares them) folds each code
// through it.
template <std::integral C>
constexpr C MinuscolaAscii(C c) {
    return c >= C('A') && c <= C('Z') ? C(c - C('A') + C('a')) : c;
}
// The text with each code folded so (same length): what an XML scan compares its ASCII names
// and markers with, whatever case the file writes them in.
QString MinuscolaAscii(const QString& testo);

}  // namespace vb
