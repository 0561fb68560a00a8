#include "archive/qdGestioneStringhe.h"

#include "platform/vb/Errore.h"
#include "platform/vb/Stringhe.h"

#include <algorithm>

namespace qdGestioneStringhe {

QString FiltraAlfanumerico(const QString& testo, bool senzaSpazi) {
    QString out;
    for (QChar c : vb::Trim(testo)) {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z')
            out += QChar(u - 'a' + 'A');
        else if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            out += c;
        else if (u == ' ' && !senzaSpazi)
            out += c;
    }
    return out;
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
    if (valore.IsNull() || valore.IsEmpty()) return vb::Valuta();
    // The amount as currency first (exact for amounts and numeric texts; a double is read
    // by its decimal form, which absorbs the binary error: 2.345 stays 2,345), then
    // rounded on the scaled integer, never in floating point.
    const vb::Valuta importo = valore.CCur();
    if (decimali >= 4) return importo;
    return importo.arrotonda(static_cast<int>(std::max(decimali, -15L)));
}

}  // namespace qdGestioneStringhe
