#pragma once
// Fixed-point currency: a signed 64-bit count of ten-thousandths, as the original
// language's Currency type. Every amount of the system is a Valuta; no amount is ever
// computed in floating point. Overflow raises vb::Errore(6).
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace vb {

class Valuta {
  public:
    static constexpr int64_t kScala = 10000;  // four decimal places

    constexpr Valuta() = default;
    // From a whole number of units (12 -> 12,0000).
    static Valuta daIntero(int64_t unita);
    // From the raw count of ten-thousandths (12345 -> 1,2345).
    static constexpr Valuta daGrezzo(int64_t decimillesimi) { return Valuta(decimillesimi); }
    // From a double, rounded half away from zero to four decimals; the shortest decimal
    // text that reads back as the same double is what gets rounded, so 2.345 stays 2.345
    // and never drifts to 2.3449999. Whatever the process locale.
    static Valuta daDouble(double valore);
    // Italian text: "." groups thousands, "," is the decimal separator ("-1.234,56",
    // "1234,5", "(1.234,00)" for a negative amount, optional "€"/"Euro" and blanks).
    // More than four decimals are rounded half away from zero. nullopt when not a number.
    static std::optional<Valuta> daTesto(QStringView testo);
    // SQL / C text: "." is the decimal separator, no grouping ("-1234.5", "1e3" refused).
    static std::optional<Valuta> daTestoSql(QStringView testo);

    constexpr int64_t grezzo() const { return v_; }
    // Whole units, truncated toward zero (as Fix).
    constexpr int64_t parteIntera() const { return v_ / kScala; }
    // The nearest double, for display helpers and interfaces that need one; never for
    // arithmetic.
    double toDouble() const;

    // Rounded half away from zero to n decimals (0..4; beyond 4 the value is returned as
    // it is; a negative n rounds to tens, hundreds...).
    Valuta arrotonda(int decimali) const;
    // Rounded half to even to n decimals (the input field's display of amounts).
    Valuta arrotondaPari(int decimali) const;

    // Product and quotient of two amounts, rounded half away from zero to four decimals.
    Valuta per(const Valuta& altro) const;
    // nullopt when the divisor is zero or the result does not fit.
    std::optional<Valuta> diviso(const Valuta& divisore) const;
    Valuta per(int64_t fattore) const;
    Valuta abs() const;
    int segno() const { return v_ < 0 ? -1 : (v_ > 0 ? 1 : 0); }
    bool zero() const { return v_ == 0; }

    // "1234.5", "-0.0001", "12": decimal point, no grouping, no trailing zeros; for SQL
    // text and files in C format.
    QString testoSql() const;
    // Italian text as the language's CStr gives it: "1234,5", "-0,0001", "12".
    QString testoItaliano() const;

    Valuta operator-() const;
    Valuta operator+(const Valuta& o) const;
    Valuta operator-(const Valuta& o) const;
    Valuta& operator+=(const Valuta& o) { return *this = *this + o; }
    Valuta& operator-=(const Valuta& o) { return *this = *this - o; }
    Valuta operator*(int64_t f) const { return per(f); }
    constexpr auto operator<=>(const Valuta&) const = default;

  private:
    constexpr explicit Valuta(int64_t v) : v_(v) {}
    int64_t v_ = 0;
};

}  // namespace vb
