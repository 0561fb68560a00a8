#pragma once
// The Windows code page 1252, the one codec of the program for files and texts that come
// from Windows (INI and settings files saved by hand, request files, RTF documents): bytes
// 0x80-0x9F are the code page's own characters (the euro sign, typographic quotes...), the
// five bytes the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the
// control characters of the same value, as Windows reads them; every other byte is Latin-1.
#include <QByteArray>
#include <QChar>
#include <QString>

namespace vb::Windows1252 {

// The character of a byte.
QChar Carattere(unsigned char byte);
// The byte of a character, or -1 when the code page has none for it.
int Byte(QChar carattere);

// Bytes to text, every byte one character.
QString Decodifica(const QByteArray& dati);
// Text to bytes; a character the code page lacks becomes "?" and clears *completa.
QByteArray Codifica(const QString& testo, bool* completa = nullptr);

// Text files written by either system: the bytes as UTF-8 when they are valid UTF-8,
// otherwise as Windows-1252; a UTF-8 byte-order mark at the start is dropped.
QString DaUtf8OWindows1252(const QByteArray& dati);

}  // namespace vb::Windows1252
