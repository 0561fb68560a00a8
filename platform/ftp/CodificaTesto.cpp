/*
 * Shifts each byte of a text twice, by the codes of one key and then by the digits of another; the
 * opposite direction negates both shifts. passo is the loop shared by the two passes.
 */
#include "platform/ftp/CodificaTesto.h"

#include "platform/vb/Windows1252.h"

namespace ftp {

namespace {

int cifra(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// One pass: each byte shifted by spostamento(key byte); a result outside a byte is dropped.
template <typename Spostamento>
QByteArray passo(const QByteArray& testo, const QByteArray& chiave, Spostamento spostamento) {
    QByteArray uscita;
    uscita.reserve(testo.size());
    qsizetype j = 0;
    for (const char c : testo) {
        const char k = chiave.isEmpty() ? '\0' : chiave.at(j);
        // The cast keeps codes above 127 positive; a plain char may be signed and would give a
        // negative code.
        const int r = static_cast<unsigned char>(c) + spostamento(k);
        if (r >= 0 && r <= 255) uscita.append(static_cast<char>(r));
        if (!chiave.isEmpty() && ++j >= chiave.size()) j = 0;
    }
    return uscita;
}

}  // namespace

QByteArray CodificaTesto(int direzione, const QByteArray& testo, const QByteArray& chiave1,
                         const QByteArray& chiave2) {
    const int d = direzione;
    // With direction 1, "A" (65) under key characters "K" (75) and "3" becomes 65 - 75 + 100 = 90,
    // then 93. With direction -1, 93 becomes 93 + 75 - 100 = 68, then 65 again.
    const QByteArray intermedio =
        passo(testo, chiave1, [d](char k) { return -static_cast<unsigned char>(k) * d + 100 * d; });
    return passo(intermedio, chiave2, [d](char k) { return cifra(k) * d; });
}

QString CodificaTesto(int direzione, const QString& testo, const QString& chiave1, const QString& chiave2) {
    using namespace vb::Windows1252;
    return Decodifica(CodificaTesto(direzione, Codifica(testo), Codifica(chiave1), Codifica(chiave2)));
}

QByteArray DecodificaTesto(const QByteArray& testo, const QByteArray& chiave1, const QByteArray& chiave2) {
    return CodificaTesto(-1, testo, chiave1, chiave2);
}

QString DecodificaTesto(const QString& testo, const QString& chiave1, const QString& chiave2) {
    return CodificaTesto(-1, testo, chiave1, chiave2);
}

}  // namespace ftp
