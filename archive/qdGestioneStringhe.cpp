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

namespace {

// The plain form of a character that has one: the accented vowels of Italian spelled with an
// apostrophe (upper and lower case), typographic quotes, dashes and the ellipsis in ASCII, the
// letters that no decomposition reduces (ß, æ, ø...) spelled out, and any other Latin letter by
// its base letter (ä, ñ, ç, Á); empty when the character has no such form.
QString formaSemplice(QChar c) {
    switch (c.unicode()) {
        case 0x00E0:
            return QStringLiteral("a'");  // à
        case 0x00E8:                      // è
        case 0x00E9:
            return QStringLiteral("e'");  // é
        case 0x00EC:
            return QStringLiteral("i'");  // ì
        case 0x00F2:
            return QStringLiteral("o'");  // ò
        case 0x00F9:
            return QStringLiteral("u'");  // ù
        case 0x00C0:
            return QStringLiteral("A'");  // À
        case 0x00C8:                      // È
        case 0x00C9:
            return QStringLiteral("E'");  // É
        case 0x00CC:
            return QStringLiteral("I'");  // Ì
        case 0x00D2:
            return QStringLiteral("O'");  // Ò
        case 0x00D9:
            return QStringLiteral("U'");  // Ù
        case 0x20AC:
            return QStringLiteral("Euro");
        case 0x2018:
        case 0x2019:
        case 0x201A:
        case 0x201B:
        case 0x2032:
        case 0x2039:
        case 0x203A:
            return QStringLiteral("'");
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x201F:
        case 0x2033:
        case 0x00AB:
        case 0x00BB:
            return QStringLiteral("\"");
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2015:
        case 0x2212:
            return QStringLiteral("-");
        case 0x2026:
            return QStringLiteral("...");
        case 0x00DF:
            return QStringLiteral("ss");  // ß
        case 0x1E9E:
            return QStringLiteral("SS");
        case 0x00E6:
            return QStringLiteral("ae");
        case 0x00C6:
            return QStringLiteral("AE");
        case 0x0153:
            return QStringLiteral("oe");
        case 0x0152:
            return QStringLiteral("OE");
        case 0x00F8:
            return QStringLiteral("o");
        case 0x00D8:
            return QStringLiteral("O");
        case 0x0111:
        case 0x00F0:
            return QStringLiteral("d");
        case 0x0110:
        case 0x00D0:
            return QStringLiteral("D");
        case 0x0142:
            return QStringLiteral("l");
        case 0x0141:
            return QStringLiteral("L");
        case 0x0127:
            return QStringLiteral("h");
        case 0x0126:
            return QStringLiteral("H");
        case 0x0131:
            return QStringLiteral("i");
        case 0x00FE:
            return QStringLiteral("th");
        case 0x00DE:
            return QStringLiteral("TH");
        default:
            break;
    }
    if (!c.isLetter()) return {};
    // A Latin letter with marks: its compatibility decomposition without the marks, when what is
    // left is plain letters (ä → a, ñ → n, ǆ → dz, ª → a).
    QString base;
    for (QChar d : QString(c).normalized(QString::NormalizationForm_KD)) {
        if (d.category() == QChar::Mark_NonSpacing) continue;
        if (d.unicode() >= 0x80 || !d.isLetter()) return {};
        base += d;
    }
    return base;
}

}  // namespace

QString TestoXml(QString& testo) {
    // 1. Composed first, so that a vowel followed by a combining accent counts as the accented
    // vowel; then every character from U+007F up takes its plain form (formaSemplice), or one
    // blank when it has none; a combining mark left over is dropped, a character outside the
    // basic plane (two UTF-16 units) is one blank.
    const QString composto = testo.normalized(QString::NormalizationForm_C);
    QString s;
    s.reserve(composto.size());
    for (qsizetype i = 0; i < composto.size(); ++i) {
        const QChar c = composto[i];
        if (c.unicode() < 0x7F) {
            s += c;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < composto.size() && composto[i + 1].isLowSurrogate()) {
            ++i;
            s += u' ';
            continue;
        }
        if (c.category() == QChar::Mark_NonSpacing) continue;
        const QString semplice = formaSemplice(c);
        s += semplice.isEmpty() ? QStringLiteral(" ") : semplice;
    }
    // 2. Control characters go, except line feed and carriage return.
    // 3. The five XML specials are escaped, "&" first.
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 32 && u != 10 && u != 13) continue;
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
                out += c;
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
