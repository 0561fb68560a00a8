#include "platform/vb/Valuta.h"

#include "platform/vb/Errore.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vb {

namespace {

[[noreturn]] void overflow() {
    throw Errore(Errore::kOverflow, QStringLiteral("Overflow"));
}

int64_t controlla(__int128 v) {
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min()) overflow();
    return static_cast<int64_t>(v);
}

// Divides n by d (d > 0) rounding half away from zero.
__int128 dividiArrotondando(__int128 n, __int128 d) {
    const bool negativo = n < 0;
    if (negativo) n = -n;
    __int128 q = n / d;
    if ((n % d) * 2 >= d) ++q;
    return negativo ? -q : q;
}

int64_t potenza10(int n) {
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Parses digits with an optional single decimal separator; grouping characters are
// skipped where allowed. Returns nullopt on anything else.
std::optional<Valuta> leggi(QStringView t, QChar decimale, QChar gruppo) {
    QString s = t.trimmed().toString();
    bool negativo = false;
    if (s.startsWith(u'(') && s.endsWith(u')')) {
        negativo = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    s.remove(QStringLiteral("Euro"), Qt::CaseInsensitive);
    s.remove(QChar(0x20AC));
    s = s.trimmed();
    if (s.startsWith(u'-')) {
        negativo = !negativo;
        s = s.mid(1).trimmed();
    } else if (s.startsWith(u'+')) {
        s = s.mid(1).trimmed();
    }
    if (s.endsWith(u'-')) {  // "12-" as some ledgers write it
        negativo = !negativo;
        s.chop(1);
    }
    if (s.isEmpty()) return std::nullopt;
    __int128 intero = 0;
    __int128 frazione = 0;
    int cifreFrazione = 0;
    bool inFrazione = false;
    bool cifre = false;
    int resto = 0;  // first digit past the fourth decimal, for rounding
    bool restoVisto = false;
    bool oltreResto = false;
    for (QChar c : s) {
        if (c.isDigit() && c.unicode() < 128) {
            cifre = true;
            const int d = c.unicode() - '0';
            if (!inFrazione) {
                intero = intero * 10 + d;
                if (intero > (__int128)std::numeric_limits<int64_t>::max()) return std::nullopt;
            } else if (cifreFrazione < 4) {
                frazione = frazione * 10 + d;
                ++cifreFrazione;
            } else if (!restoVisto) {
                resto = d;
                restoVisto = true;
            } else if (d != 0) {
                oltreResto = true;
            }
        } else if (c == decimale && !inFrazione) {
            inFrazione = true;
        } else if (!gruppo.isNull() && c == gruppo && !inFrazione) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    (void)oltreResto;
    if (!cifre) return std::nullopt;
    while (cifreFrazione < 4) {
        frazione *= 10;
        ++cifreFrazione;
    }
    __int128 v = intero * Valuta::kScala + frazione;
    if (restoVisto && resto >= 5) ++v;  // half away from zero on the magnitude
    if (negativo) v = -v;
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
        return std::nullopt;
    return Valuta::daGrezzo(static_cast<int64_t>(v));
}

QString testo(int64_t v, QChar decimale) {
    const bool negativo = v < 0;
    const unsigned __int128 m = negativo ? -(__int128)v : (__int128)v;
    const uint64_t intero = static_cast<uint64_t>(m / Valuta::kScala);
    uint64_t frazione = static_cast<uint64_t>(m % Valuta::kScala);
    QString s = QString::number(intero);
    if (frazione != 0) {
        QString f = QString::number(frazione).rightJustified(4, u'0');
        while (f.endsWith(u'0')) f.chop(1);
        s += decimale + f;
    }
    return negativo ? u'-' + s : s;
}

}  // namespace

Valuta Valuta::daIntero(int64_t unita) {
    return Valuta(controlla((__int128)unita * kScala));
}

Valuta Valuta::daDouble(double valore) {
    if (!std::isfinite(valore) || std::fabs(valore) >= 1e15) overflow();
    // The shortest decimal text that reads back as the same double (2.345, not
    // 2.34499999999999997), then exact rounding of that text: this is what absorbs the
    // binary representation error. Plain notation, so that a tiny magnitude is rounded once
    // from its own digits; std::to_chars ignores the process locale, whose decimal comma
    // would otherwise end up in the text.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, valore, std::chars_format::fixed);
    if (r.ec != std::errc()) overflow();
    auto v = leggi(QString::fromLatin1(buf, r.ptr - buf), u'.', QChar());
    if (!v) overflow();
    return *v;
}

std::optional<Valuta> Valuta::daTesto(QStringView t) {
    return leggi(t, u',', u'.');
}

std::optional<Valuta> Valuta::daTestoSql(QStringView t) {
    return leggi(t, u'.', QChar());
}

double Valuta::toDouble() const {
    // Below 2^53 both operands are exact and the one division rounds correctly. Beyond, the
    // count itself would be rounded first: the decimal text gives the nearest double instead.
    constexpr int64_t kEsatto = int64_t(1) << 53;
    if (v_ > -kEsatto && v_ < kEsatto) return static_cast<double>(v_) / kScala;
    const QByteArray t = testoSql().toLatin1();
    double d = 0;
    std::from_chars(t.constData(), t.constData() + t.size(), d);
    return d;
}

Valuta Valuta::arrotonda(int decimali) const {
    if (decimali >= 4) return *this;
    if (decimali < -14) return Valuta();
    const int64_t passo = potenza10(4 - decimali);
    return Valuta(controlla(dividiArrotondando(v_, passo) * passo));
}

Valuta Valuta::arrotondaPari(int decimali) const {
    if (decimali >= 4) return *this;
    if (decimali < -14) return Valuta();
    const int64_t passo = potenza10(4 - decimali);
    __int128 n = v_;
    const bool negativo = n < 0;
    if (negativo) n = -n;
    __int128 q = n / passo;
    const __int128 r = n % passo;
    if (r * 2 > passo || (r * 2 == passo && (q % 2) != 0)) ++q;
    if (negativo) q = -q;
    return Valuta(controlla(q * passo));
}

Valuta Valuta::per(const Valuta& altro) const {
    return Valuta(controlla(dividiArrotondando((__int128)v_ * altro.v_, kScala)));
}

std::optional<Valuta> Valuta::diviso(const Valuta& divisore) const {
    if (divisore.v_ == 0) return std::nullopt;
    __int128 n = (__int128)v_ * kScala;
    __int128 d = divisore.v_;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const __int128 q = dividiArrotondando(n, d);
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        return std::nullopt;
    return Valuta(static_cast<int64_t>(q));
}

Valuta Valuta::per(int64_t fattore) const {
    return Valuta(controlla((__int128)v_ * fattore));
}

Valuta Valuta::abs() const {
    return v_ < 0 ? -*this : *this;
}

QString Valuta::testoSql() const {
    return testo(v_, u'.');
}

QString Valuta::testoItaliano() const {
    return testo(v_, u',');
}

Valuta Valuta::operator-() const {
    if (v_ == std::numeric_limits<int64_t>::min()) overflow();
    return Valuta(-v_);
}

Valuta Valuta::operator+(const Valuta& o) const {
    return Valuta(controlla((__int128)v_ + o.v_));
}

Valuta Valuta::operator-(const Valuta& o) const {
    return Valuta(controlla((__int128)v_ - o.v_));
}

}  // namespace vb
