#include "archive/qdGestioneStringhe.h"

#include "platform/vb/Errore.h"
#include "platform/vb/Stringhe.h"

#include <algorithm>
#include <cmath>

namespace qdGestioneStringhe {

QString FiltraAlfanumerico(const QString& testo, bool senzaSpazi) {
    return vb::FiltraAlfanumerico(testo, senzaSpazi);
}

QString RiempiSinistra(const QString& testo, int larghezza, const QString& riempimento) {
    if (riempimento.isEmpty() || larghezza < 0) {
        throw vb::Errore(vb::Errore::kChiamataNonValida,
                         QStringLiteral("Chiamata di routine o argomento non validi"),
                         QStringLiteral("RiempiSinistra"));
    }
    return (QString(larghezza, riempimento[0]) + testo).right(larghezza);
}

QString FormattaCodice(QString& codice, int larghezza) {
    codice = vb::Trim(codice.toUpper());
    if (codice.isEmpty()) return QString();
    if (SoloCifre(codice)) return RiempiSinistra(codice, larghezza, QStringLiteral(" "));
    return codice;
}

bool SoloCifre(const QString& testo) {
    for (QChar c : testo)
        if (c.unicode() < '0' || c.unicode() > '9') return false;
    return true;
}

QString TestoXml(QString& testo) {
    // 1. Accented vowels, the euro sign and typographic quotes in plain letters.
    QString s;
    s.reserve(testo.size());
    for (QChar c : testo) {
        switch (c.unicode()) {
            case 0x00E0:
                s += QStringLiteral("a'");
                break;    // à
            case 0x00E8:  // è
            case 0x00E9:
                s += QStringLiteral("e'");
                break;  // é
            case 0x00EC:
                s += QStringLiteral("i'");
                break;  // ì
            case 0x00F2:
                s += QStringLiteral("o'");
                break;  // ò
            case 0x00F9:
                s += QStringLiteral("u'");
                break;  // ù
            case 0x20AC:
                s += QStringLiteral("Euro");
                break;
            case 0x2019:
                s += u'\'';
                break;
            case 0x201C:
            case 0x201D:
                s += u'"';
                break;
            default:
                s += c;
        }
    }
    // 2. Control characters go, except line feed and carriage return.
    // 3. Every other character from U+007F up becomes one blank (a character outside the
    //    basic plane, two UTF-16 units, becomes one blank too).
    // 4. The five XML specials are escaped, "&" first.
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u < 32 && u != 10 && u != 13) continue;
        if (u >= 0x7F) {
            if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
            out += u' ';
            continue;
        }
        switch (u) {
            case '&':
                out += QStringLiteral("&amp;");
                break;
            case '\'':
                out += QStringLiteral("&apos;");
                break;
            case '"':
                out += QStringLiteral("&quot;");
                break;
            case '>':
                out += QStringLiteral("&gt;");
                break;
            case '<':
                out += QStringLiteral("&lt;");
                break;
            default:
                out += QChar(u);
        }
    }
    testo = out;
    return out;
}

vb::Valuta Arrotonda(const vb::Variante& valore, long decimali) {
    // 1. Null counts as 0.
    if (valore.IsNull() || valore.IsEmpty()) return vb::Valuta();
    // 2. The sign apart.
    const double numero = valore.CDbl();
    const bool negativo = numero < 0;
    // 3. Scaled by the power of ten (a double, as the original's "^" gives), plus one half,
    // as currency, whose four decimals absorb the binary error (2,345 x 100 + 0,5 is
    // 234,99999999999997, which becomes 235), and its integer part. One rounding only:
    // 2,344999 x 100 + 0,5 is 234,9999, whose integer part is 234.
    const long esponente = std::clamp(decimali, -15L, 15L);
    const double potenza = std::pow(10.0, double(esponente));
    const int64_t intero = vb::Valuta::daDouble(std::fabs(numero) * potenza + 0.5).parteIntera();
    // 4. Divided by the same power, as currency (exact up to four decimals), with the sign.
    vb::Valuta risultato;
    if (esponente < 0) {
        risultato = vb::Valuta::daIntero(intero).per(static_cast<int64_t>(std::llround(1.0 / potenza)));
    } else if (esponente <= 4) {
        int64_t passo = 1;
        for (long i = esponente; i < 4; ++i) passo *= 10;
        risultato = vb::Valuta::daGrezzo(intero).per(passo);
    } else {
        risultato = vb::Valuta::daDouble(double(intero) / potenza);
    }
    return negativo ? -risultato : risultato;
}

}  // namespace qdGestioneStringhe
