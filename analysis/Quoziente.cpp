#include "analysis/Quoziente.h"

#include <limits>

namespace Quoziente {

std::optional<vb::Valuta> Esatto(const vb::Valuta& a, const vb::Valuta& b, int64_t fattore) {
    if (b.zero()) return std::nullopt;
    // The result in ten-thousandths is a x fattore x 10000 / b (the scales of a and b cancel);
    // 128 bits hold the product of any two amounts with room to spare.
    __int128 n = static_cast<__int128>(a.grezzo()) * fattore * vb::Valuta::kScala;
    __int128 d = b.grezzo();
    if (d < 0) n = -n, d = -d;
    __int128 q = n / d;
    const __int128 resto = n % d;
    const __int128 doppio = (resto < 0 ? -resto : resto) * 2;
    if (doppio > d || (doppio == d && q % 2 != 0)) q += n < 0 ? -1 : 1;
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        return std::nullopt;
    return vb::Valuta::daGrezzo(static_cast<int64_t>(q));
}

std::optional<vb::Valuta> Indice(const vb::Valuta& a, const vb::Valuta& b) {
    const auto q = Esatto(a, b);
    if (!q) return std::nullopt;
    return q->arrotonda(3);
}

std::optional<vb::Valuta> Percentuale(const vb::Valuta& a, const vb::Valuta& b) {
    const auto q = Esatto(a, b, 100);
    if (!q) return std::nullopt;
    return q->arrotonda(2);
}

}  // namespace Quoziente
