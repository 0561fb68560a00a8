#pragma once
// A field value of the original language's Variant kind: Empty, Null, a boolean, a whole
// number, a double, a currency amount, a date, a text or bytes, with the conversions the
// system relies on (CStr, CLng, CCur, CBool, CDate, Nz, Val, IsNumeric).
// Conversions that the language would refuse raise vb::Errore (13 type mismatch,
// 94 invalid use of Null, 6 overflow).
#include "platform/vb/Valuta.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <variant>

namespace vb {

// VarType codes of the language.
enum class TipoVariante : int {
    Empty = 0,
    Null = 1,
    Intero = 3,     // vbLong (every whole number is held as 64 bits)
    Doppio = 5,     // vbDouble
    Valuta = 6,     // vbCurrency
    Data = 7,       // vbDate
    Testo = 8,      // vbString
    Booleano = 11,  // vbBoolean
    Binario = 8209  // vbArray + vbByte
};

class Variante {
  public:
    struct VuotoT {};
    struct NullT {};

    Variante() = default;  // Empty
    Variante(NullT) : v_(NullT{}) {}
    Variante(bool b) : v_(b) {}
    Variante(int i) : v_(int64_t(i)) {}
    Variante(long i) : v_(int64_t(i)) {}
    Variante(long long i) : v_(int64_t(i)) {}
    Variante(unsigned u) : v_(int64_t(u)) {}
    Variante(double d) : v_(d) {}
    Variante(const vb::Valuta& c) : v_(c) {}
    Variante(const QDateTime& d) : v_(d) {}
    Variante(const QDate& d) : v_(QDateTime(d, QTime(0, 0))) {}
    Variante(const QString& s) : v_(s) {}
    Variante(const char* s) : v_(QString::fromUtf8(s)) {}
    Variante(const QByteArray& b) : v_(b) {}

    static Variante Null() { return Variante(NullT{}); }
    static Variante Empty() { return Variante(); }

    TipoVariante tipo() const;
    bool IsNull() const { return std::holds_alternative<NullT>(v_); }
    bool IsEmpty() const { return std::holds_alternative<VuotoT>(v_); }
    // IsNumeric: numbers, booleans, Empty, and texts that read as an Italian number.
    bool IsNumeric() const;
    bool IsDate() const;

    // CStr. Empty -> "", booleans "True"/"False", numbers with the Italian decimal comma,
    // dates "dd/mm/yyyy" (with " hh:mm:ss" when they carry a time). Null raises 94.
    QString CStr() const;
    // CLng: half-to-even rounding as the language does; text read as an Italian number.
    int64_t CLng() const;
    double CDbl() const;
    // CCur: amounts as they are, doubles rounded to four decimals half away from zero.
    vb::Valuta CCur() const;
    // CBool: numbers are true when not zero; "True"/"False"/"Vero"/"Falso" and numeric texts.
    bool CBool() const;
    // CDate: texts "dd/mm/yyyy", "yyyy-mm-dd" and either followed by a time; numbers as
    // day serials (the whole part the day from 30/12/1899, the fraction the time).
    QDateTime CDate() const;
    QByteArray bytes() const;

    // Nz: the value, or the replacement when the value is Null (or Empty).
    Variante Nz(const Variante& sostituto = Variante(QString())) const;
    // A text for display that never raises: Null and Empty give "".
    QString testo() const;

    // Bridge to Qt's QVariant (Null -> a null QVariant of the right kind).
    QVariant toQVariant() const;
    static Variante daQVariant(const QVariant& v);

    // Equality as the language's "=" on like values; Null never equals anything.
    bool operator==(const Variante& o) const;
    bool operator!=(const Variante& o) const { return !(*this == o); }

  private:
    std::variant<VuotoT, NullT, bool, int64_t, double, vb::Valuta, QDateTime, QString, QByteArray> v_;
};

// Val: the leading number of a text with "." as the decimal point, 0 when none
// ("12abc" -> 12, " 3.5 kg" -> 3.5, "abc" -> 0).
double Val(const QString& testo);

// Reads an Italian number text ("1.234,5", "-12", "0,25") as a double; false when not a number.
bool leggiNumeroItaliano(const QString& testo, double* valore);

// Parses "dd/mm/yyyy" (also d/m/yy and "-" or "." separators), "yyyy-mm-dd" and either with
// " hh:mm[:ss]". Invalid date -> a null QDateTime.
QDateTime leggiData(const QString& testo);

}  // namespace vb
