#pragma once
// The quotients of the financial analysis, formed exactly from two amounts (no double): the
// quotient is first taken to four decimals with ties to even (the amount type's own
// conversion of a quotient), and then rounded half away from zero to the decimals shown:
// three for a ratio, two for a percentage (the quotient times 100, the 100 applied before the
// first rounding). So 250/800 gives 0,313, 12349/100000 gives 0,124 (0,12349 -> 0,1235 ->
// 0,124) and 1234499 on 10.000.000 gives 12,35 (12,34499 -> 12,3450 -> 12,35).
#include "platform/vb/Valuta.h"

#include <cstdint>
#include <optional>

namespace Quoziente {

// a x fattore / b to four decimals, ties to even; nothing when b is 0 or the quotient lies
// beyond the amount type's range.
std::optional<vb::Valuta> Esatto(const vb::Valuta& a, const vb::Valuta& b, int64_t fattore = 1);
// The ratio a / b: four decimals ties to even, then three half away from zero.
std::optional<vb::Valuta> Indice(const vb::Valuta& a, const vb::Valuta& b);
// The percentage a / b x 100: four decimals ties to even, then two half away from zero.
std::optional<vb::Valuta> Percentuale(const vb::Valuta& a, const vb::Valuta& b);

}  // namespace Quoziente
