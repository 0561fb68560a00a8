#pragma once
// The scrambler of the FTP account words: a reversible shift of each byte in two passes,
// the first driven by the codes of a first key text, the second by the digit values of a
// second key text ("0" to "9" count 0 to 9, any other character 0). The words and the keys
// are Windows-1252 bytes, every byte of the text one character; a code that would fall
// outside 0..255 has no character and is left out of that pass (its key position still
// advances). No state, no files, no failure: any length of text and key is accepted, and an
// empty key counts 0 at every position.
#include <QByteArray>
#include <QString>

namespace ftp {

// Both passes in the direction (+1 scrambles, -1 unscrambles; r = c - k*d + 100*d in the
// first pass, r = c + k*d in the second).
QByteArray CodificaTesto(int direzione, const QByteArray& testo, const QByteArray& chiave1,
                         const QByteArray& chiave2);
// The same on texts, through Windows-1252 (a character the code page lacks counts as "?").
QString CodificaTesto(int direzione, const QString& testo, const QString& chiave1, const QString& chiave2);

// CodificaTesto in direction -1.
QByteArray DecodificaTesto(const QByteArray& testo, const QByteArray& chiave1, const QByteArray& chiave2);
QString DecodificaTesto(const QString& testo, const QString& chiave1, const QString& chiave2);

}  // namespace ftp
