/*
 * Converts between bytes and text through one table of 32 characters that both directions read, so
 * they stay inverse to each other. Whole texts go one character at a time through the
 * single-character functions. Bytes of uncertain encoding are tried as UTF-8 first and go through
 * the table only when that fails.
 */
#include "platform/vb/Windows1252.h"

#include <QStringDecoder>

namespace vb::Windows1252 {

namespace {

// The characters of the bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QChar Carattere(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? QChar(k80[byte - 0x80]) : QChar(byte);
}

int Byte(QChar carattere) {
    const char16_t u = carattere.unicode();
    // U+0080 to U+009F are left to the table, where just the five unassigned positions match
    // themselves; U+0080 gives -1.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (k80[i] == u) return 0x80 + i;
    return -1;
}

QString Decodifica(const QByteArray& dati) {
    QString testo;
    testo.reserve(dati.size());
    for (char c : dati) testo.append(Carattere(static_cast<unsigned char>(c)));
    return testo;
}

QByteArray Codifica(const QString& testo, bool* completa) {
    QByteArray dati;
    dati.reserve(testo.size());
    bool tutti = true;
    for (int i = 0; i < testo.size(); ++i) {
        const QChar c = testo.at(i);
        const int b = Byte(c);
        if (b >= 0) {
            dati.append(static_cast<char>(b));
            continue;
        }
        tutti = false;
        dati.append('?');
        // A character beyond the first plane is one "?", not two.
        if (c.isHighSurrogate() && i + 1 < testo.size() && testo.at(i + 1).isLowSurrogate()) ++i;
    }
    if (completa) *completa = tutti;
    return dati;
}

QString DaUtf8OWindows1252(const QByteArray& dati) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString testo = utf8.decode(dati);
    // The decoding into testo must come first, since it sets the error: the bytes E8 20 are
    // invalid UTF-8 and are read again as "è ".
    if (!utf8.hasError()) return testo;
    return Decodifica(dati);
}

}  // namespace vb::Windows1252
