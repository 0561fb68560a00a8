/*
 * Holds one value of several possible types and converts it by the rules of a loosely typed
 * language: True is -1, whole numbers round half to even, and text is read in Italian notation.
 * Each conversion asks tipo() for the type held and then takes the value from v_ with the matching
 * std::get. Text passes through the free readers leggiNumeroItaliano and leggiData, which report
 * failure by their result, while the conversions turn that failure into a thrown Errore. Null
 * raises its own error in the C-named conversions, but testo(), bytes() and Nz() accept it.
 * Equality is built on the same conversions and catches their errors.
 */
#include "platform/vb/Variante.h"

#include "platform/vb/Date.h"
#include "platform/vb/Errore.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace vb {

namespace {

[[noreturn]] void tipoNonCorrispondente() {
    throw Errore(Errore::kTipoNonCorrispondente, QStringLiteral("Tipo non corrispondente"));
}
[[noreturn]] void usoNull() {
    throw Errore(Errore::kUsoNonValidoNull, QStringLiteral("Uso non valido di Null"));
}

// Half-to-even rounding of a double to a whole number, as CLng does.
int64_t arrotondaBancario(double d) {
    // NaN would pass both comparisons, hence the separate finite test. The limit lies a little
    // inside the 64-bit range (about 9.223e18), so the cast below cannot overflow.
    if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18)
        throw Errore(Errore::kOverflow, QStringLiteral("Overflow"));
    return static_cast<int64_t>(std::nearbyint(d));  // default rounding mode: to nearest, ties to even
}

QString testoDouble(double d) {
    if (d == 0.0) return QStringLiteral("0");  // never "-0"
    // Fifteen significant digits hide the binary error of a double: 0.1 + 0.2 gives "0.3", not
    // 0.30000000000000004.
    QString s = QString::number(d, 'g', 15);
    // Exponent notation is written out in full, with at most ten decimals: 1e20 becomes a 1
    // followed by twenty zeros.
    if (s.contains(u'e')) s = QString::number(d, 'f', 10);
    // Zeros are cut only behind a decimal point; without this test 100 would shrink to "1".
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    s.replace(u'.', u',');
    return s;
}

}  // namespace

// Accepts a whole text or nothing, and writes valore only on success. A null valore just asks
// whether the text is a number, as IsNumeric does.
bool leggiNumeroItaliano(const QString& testo, double* valore) {
    QString s = testo.trimmed();
    if (s.isEmpty()) return false;
    // Points are accepted only as separators of full groups of three: "1.234,5" matches, "12.34"
    // does not. The integer part may be missing, as in ",5".
    static const QRegularExpression re(
        QStringLiteral("^[+-]?(\\d{1,3}(\\.\\d{3})+|\\d+)?(,\\d+)?([eE][+-]?\\d+)?$"));
    // Each part of the pattern is optional, so a lone sign matches it and has to be refused here.
    if (!re.match(s).hasMatch() || s == u"+" || s == u"-" || s == u",") return false;
    // The grouping points must go before the comma becomes a point, or the decimal separator would
    // be removed with them: "1.234,5" becomes "1234,5", then "1234.5".
    s.remove(u'.');
    s.replace(u',', u'.');
    bool ok = false;
    const double d = s.toDouble(&ok);
    // An exponent without digits before it, such as "e5", matches the pattern and is refused only
    // here.
    if (!ok) return false;
    if (valore) *valore = d;
    return true;
}

// Reads day/month/year or year-month-day, with an optional time, and returns an invalid QDateTime
// for whatever it cannot read; callers must test isValid(). The two patterns cannot match the same
// text, since one opens with four digits and the other with at most two.
QDateTime leggiData(const QString& testo) {
    const QString s = testo.trimmed();
    static const QRegularExpression it(QStringLiteral(
        "^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    int g = 0, m = 0, a = 0;
    QRegularExpressionMatch mt = iso.match(s);
    if (mt.hasMatch()) {
        a = mt.captured(1).toInt();
        m = mt.captured(2).toInt();
        g = mt.captured(3).toInt();
    } else {
        mt = it.match(s);
        if (!mt.hasMatch()) return {};
        g = mt.captured(1).toInt();
        m = mt.captured(2).toInt();
        a = mt.captured(3).toInt();
        // 29 becomes 2029 and 30 becomes 1930; a year written with four digits is taken as it
        // stands.
        if (mt.captured(3).size() == 2) a += (a < 30) ? 2000 : 1900;  // the language's two-digit year window
    }
    // The patterns check only the number of digits; QDate refuses impossible days such as 31/02.
    const QDate d(a, m, g);
    if (!d.isValid()) return {};
    QTime t(0, 0);
    // Groups 4 to 6 are the time in both patterns, so this step serves either match. A date alone
    // keeps midnight.
    if (!mt.captured(4).isEmpty()) {
        t = QTime(mt.captured(4).toInt(), mt.captured(5).toInt(),
                  mt.captured(6).isEmpty() ? 0 : mt.captured(6).toInt());
        if (!t.isValid()) return {};
    }
    return QDateTime(d, t);
}

// Reads the longest number at the start of the text and ignores the rest, without raising an
// error: "12abc" gives 12. The decimal separator is the point alone, so "1,5" gives 1, unlike
// leggiNumeroItaliano.
double Val(const QString& testo) {
    // The language skips blanks, tabs and line feeds anywhere in the number.
    QString t;
    // Blanks inside the number vanish too: "1 234" reads as 1234.
    for (QChar c : testo)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') t += c;
    QString s;
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) s += t[i++];
    bool punto = false;
    bool cifre = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            s += c;
            cifre = true;
        } else if (c == u'.' && !punto) {
            punto = true;
            s += c;
        } else {
            break;
        }
    }
    // An exponent ("1e3", "2.5E-2", "1d2") counts only when digits follow it.
    if (cifre && i < t.size() && (t[i] == u'e' || t[i] == u'E' || t[i] == u'd' || t[i] == u'D')) {
        int j = i + 1;
        QString esponente = QStringLiteral("e");
        if (j < t.size() && (t[j] == u'-' || t[j] == u'+')) esponente += t[j++];
        int inizio = j;
        while (j < t.size() && t[j].isDigit() && t[j].unicode() < 128) esponente += t[j++];
        if (j > inizio) s += esponente;
    }
    bool ok = false;
    const double d = s.toDouble(&ok);
    // With no digits at all (an empty text, "-", ".") the conversion fails and the result is 0.
    return ok ? d : 0.0;
}

// The numbers are the positions of the alternatives in v_. Reordering or inserting an alternative
// means changing these cases too, since each std::get in this class relies on the type returned
// here.
TipoVariante Variante::tipo() const {
    switch (v_.index()) {
        case 0:
            return TipoVariante::Empty;
        case 1:
            return TipoVariante::Null;
        case 2:
            return TipoVariante::Booleano;
        case 3:
            return TipoVariante::Intero;
        case 4:
            return TipoVariante::Doppio;
        case 5:
            return TipoVariante::Valuta;
        case 6:
            return TipoVariante::Data;
        case 7:
            return TipoVariante::Testo;
        default:
            return TipoVariante::Binario;
    }
}

// Empty and booleans count as numbers; dates do not, although CDbl converts them. Text must
// satisfy leggiNumeroItaliano, so "True" is not numeric even though CLng reads it as -1.
bool Variante::IsNumeric() const {
    switch (tipo()) {
        case TipoVariante::Empty:
        case TipoVariante::Booleano:
        case TipoVariante::Intero:
        case TipoVariante::Doppio:
        case TipoVariante::Valuta:
            return true;
        case TipoVariante::Testo:
            return leggiNumeroItaliano(std::get<QString>(v_), nullptr);
        default:
            return false;
    }
}

bool Variante::IsDate() const {
    if (tipo() == TipoVariante::Data) return std::get<QDateTime>(v_).isValid();
    if (tipo() == TipoVariante::Testo) return leggiData(std::get<QString>(v_)).isValid();
    return false;
}

QString Variante::CStr() const {
    switch (tipo()) {
        case TipoVariante::Empty:
            return QString();
        case TipoVariante::Null:
            // usoNull never returns, so control does not fall into the next case; the same holds
            // for the other Null cases.
            usoNull();
        case TipoVariante::Booleano:
            return std::get<bool>(v_) ? QStringLiteral("True") : QStringLiteral("False");
        case TipoVariante::Intero:
            return QString::number(std::get<int64_t>(v_));
        case TipoVariante::Doppio:
            return testoDouble(std::get<double>(v_));
        case TipoVariante::Valuta:
            return std::get<vb::Valuta>(v_).testoItaliano();
        case TipoVariante::Data: {
            const QDateTime& d = std::get<QDateTime>(v_);
            if (!d.isValid()) return QString();
            // This test comes before the one for day zero, so day zero at midnight shows its date
            // rather than "00:00:00".
            if (d.time() == QTime(0, 0)) return d.date().toString(QStringLiteral("dd/MM/yyyy"));
            // A time without a day (serial day zero) shows the time alone.
            if (d.date() == DataZero()) return d.time().toString(QStringLiteral("HH:mm:ss"));
            return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        case TipoVariante::Testo:
            return std::get<QString>(v_);
        case TipoVariante::Binario:
            return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return QString();
}

// The lenient form of CStr: Null gives an empty text instead of an error, which suits display.
QString Variante::testo() const {
    if (IsNull() || IsEmpty()) return QString();
    return CStr();
}

int64_t Variante::CLng() const {
    switch (tipo()) {
        case TipoVariante::Empty:
            return 0;
        case TipoVariante::Null:
            usoNull();
        case TipoVariante::Booleano:
            return std::get<bool>(v_) ? -1 : 0;
        case TipoVariante::Intero:
            return std::get<int64_t>(v_);
        case TipoVariante::Doppio:
            return arrotondaBancario(std::get<double>(v_));
        case TipoVariante::Valuta:
            // Rounding first leaves no fraction for parteIntera to cut: 2,5000 gives 2 and 3,5000
            // gives 4, where truncation alone would give 3 for the latter.
            return std::get<vb::Valuta>(v_).arrotondaPari(0).parteIntera();
        case TipoVariante::Data: {
            // The time of day takes part in the rounding: a serial of 45000.75 gives 45001, the
            // following day.
            return arrotondaBancario(SerialeDaData(std::get<QDateTime>(v_)));
        }
        case TipoVariante::Testo: {
            const QString s = std::get<QString>(v_).trimmed();
            if (auto c = vb::Valuta::daTesto(s)) return c->arrotondaPari(0).parteIntera();
            double d = 0;
            // Reached by what daTesto refuses, such as an exponent: "1e3" gives 1000.
            if (leggiNumeroItaliano(s, &d)) return arrotondaBancario(d);
            // The words are accepted in English and Italian, so the text CStr makes of a boolean
            // converts back to the same number.
            if (s.compare(u"True", Qt::CaseInsensitive) == 0 || s.compare(u"Vero", Qt::CaseInsensitive) == 0)
                return -1;
            if (s.compare(u"False", Qt::CaseInsensitive) == 0 ||
                s.compare(u"Falso", Qt::CaseInsensitive) == 0)
                return 0;
            tipoNonCorrispondente();
        }
        case TipoVariante::Binario:
            tipoNonCorrispondente();
    }
    return 0;
}

double Variante::CDbl() const {
    switch (tipo()) {
        case TipoVariante::Doppio:
            return std::get<double>(v_);
        case TipoVariante::Valuta:
            return std::get<vb::Valuta>(v_).toDouble();
        case TipoVariante::Testo: {
            double d = 0;
            if (leggiNumeroItaliano(std::get<QString>(v_), &d)) return d;
            return static_cast<double>(CLng());
        }
        case TipoVariante::Data:
            return SerialeDaData(std::get<QDateTime>(v_));
        case TipoVariante::Null:
            usoNull();
        default:
            // Empty, booleans and integers share CLng's rules. Binary data comes this way too and
            // gets its type error there.
            return static_cast<double>(CLng());
    }
}

vb::Valuta Variante::CCur() const {
    switch (tipo()) {
        case TipoVariante::Empty:
            return {};
        case TipoVariante::Null:
            usoNull();
        case TipoVariante::Booleano:
            return vb::Valuta::daIntero(std::get<bool>(v_) ? -1 : 0);
        case TipoVariante::Intero:
            // The scaling by 10000 narrows the range: an integer beyond about 922 trillion raises
            // an overflow.
            return vb::Valuta::daIntero(std::get<int64_t>(v_));
        case TipoVariante::Doppio:
            return vb::Valuta::daDouble(std::get<double>(v_));
        case TipoVariante::Valuta:
            return std::get<vb::Valuta>(v_);
        case TipoVariante::Testo: {
            // The decimal reading comes first so that an ordinary amount never passes through a
            // double.
            if (auto c = vb::Valuta::daTesto(std::get<QString>(v_))) return *c;
            double d = 0;  // "1e3" reads as a number too (IsNumeric says so)
            if (leggiNumeroItaliano(std::get<QString>(v_), &d)) return vb::Valuta::daDouble(d);
            tipoNonCorrispondente();
        }
        // Dates and binary data end here: a date has a serial for CLng and CDbl, but no currency
        // value.
        default:
            tipoNonCorrispondente();
    }
}

bool Variante::CBool() const {
    switch (tipo()) {
        case TipoVariante::Empty:
            return false;
        case TipoVariante::Null:
            usoNull();
        case TipoVariante::Booleano:
            return std::get<bool>(v_);
        case TipoVariante::Intero:
            return std::get<int64_t>(v_) != 0;
        case TipoVariante::Doppio:
            // Compared without rounding, so 0.5 is true here although CLng makes it 0.
            return std::get<double>(v_) != 0.0;
        case TipoVariante::Valuta:
            return !std::get<vb::Valuta>(v_).zero();
        case TipoVariante::Testo: {
            const QString s = std::get<QString>(v_).trimmed();
            if (s.compare(u"True", Qt::CaseInsensitive) == 0 || s.compare(u"Vero", Qt::CaseInsensitive) == 0)
                return true;
            if (s.compare(u"False", Qt::CaseInsensitive) == 0 ||
                s.compare(u"Falso", Qt::CaseInsensitive) == 0)
                return false;
            double d = 0;
            // Other text counts by its numeric value: "0,0" is false and "2" is true. An empty
            // text is no number and raises the type error, while an Empty value is false.
            if (leggiNumeroItaliano(s, &d)) return d != 0.0;
            tipoNonCorrispondente();
        }
        default:
            tipoNonCorrispondente();
    }
}

QDateTime Variante::CDate() const {
    switch (tipo()) {
        case TipoVariante::Null:
            usoNull();
        case TipoVariante::Data:
            return std::get<QDateTime>(v_);
        case TipoVariante::Testo: {
            const QDateTime d = leggiData(std::get<QString>(v_));
            // leggiData signals failure by an invalid date; turning it into an error here keeps
            // unreadable text from passing as a date.
            if (!d.isValid()) tipoNonCorrispondente();
            return d;
        }
        case TipoVariante::Empty:
            // Empty counts as serial 0, in line with the 0 that CLng gives it.
            return QDateTime(DataZero(), QTime(0, 0));
        case TipoVariante::Booleano:
        case TipoVariante::Intero:
            // True is -1, hence the day before day zero; an integer is a whole number of days,
            // always at midnight.
            return QDateTime(DataZero().addDays(CLng()), QTime(0, 0));
        // The whole part of a serial is the day and the fraction its time: 45000,75 is
        // 15/03/2023 18:00, not the next day.
        case TipoVariante::Doppio:
            return DataDaSeriale(std::get<double>(v_));
        case TipoVariante::Valuta:
            return DataDaSeriale(std::get<vb::Valuta>(v_).toDouble());
        default:
            tipoNonCorrispondente();
    }
}

// Stored bytes come back unchanged and other types as the UTF-8 of their CStr text, so an amount
// of 1,5 gives the three bytes of "1,5". Null is answered before CStr, which would raise an error.
QByteArray Variante::bytes() const {
    if (tipo() == TipoVariante::Binario) return std::get<QByteArray>(v_);
    if (IsNull() || IsEmpty()) return {};
    return CStr().toUtf8();
}

// Only Null and Empty are replaced; a zero, False or an empty text is a real value and stays.
Variante Variante::Nz(const Variante& sostituto) const {
    return (IsNull() || IsEmpty()) ? sostituto : *this;
}

// The way out and back through daQVariant does not keep each type: Empty returns as Null, and an
// amount leaves as a double and returns as one.
QVariant Variante::toQVariant() const {
    switch (tipo()) {
        case TipoVariante::Empty:
            return QVariant();
        case TipoVariante::Null:
            return QVariant();
        case TipoVariante::Booleano:
            return QVariant(std::get<bool>(v_));
        case TipoVariante::Intero:
            return QVariant(qlonglong(std::get<int64_t>(v_)));
        case TipoVariante::Doppio:
            return QVariant(std::get<double>(v_));
        case TipoVariante::Valuta:
            return QVariant(std::get<vb::Valuta>(v_).toDouble());
        case TipoVariante::Data:
            return QVariant(std::get<QDateTime>(v_));
        case TipoVariante::Testo:
            return QVariant(std::get<QString>(v_));
        case TipoVariante::Binario:
            return QVariant(std::get<QByteArray>(v_));
    }
    return {};
}

Variante Variante::daQVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Null();
    switch (v.typeId()) {
        case QMetaType::Bool:
            return Variante(v.toBool());
        // The integer types all widen to the one 64-bit integer a Variante holds.
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            return Variante(static_cast<long long>(v.toLongLong()));
        case QMetaType::Double:
        case QMetaType::Float:
            return Variante(v.toDouble());
        case QMetaType::QDateTime:
            return Variante(v.toDateTime());
        case QMetaType::QDate:
            return Variante(v.toDate());
        case QMetaType::QByteArray:
            return Variante(v.toByteArray());
        // Strings arrive here, along with types not listed above, which become whatever text
        // toString gives them.
        default:
            return Variante(v.toString());
    }
}

// Null equals nothing, itself included, so test for it with IsNull(). Values of one type compare
// directly, text with regard to case; mixed types are first converted to a common one.
bool Variante::operator==(const Variante& o) const {
    if (IsNull() || o.IsNull()) return false;
    const TipoVariante a = tipo(), b = o.tipo();
    if (a == b) {
        switch (a) {
            case TipoVariante::Empty:
                return true;
            case TipoVariante::Testo:
                return std::get<QString>(v_) == std::get<QString>(o.v_);
            case TipoVariante::Data:
                return std::get<QDateTime>(v_) == std::get<QDateTime>(o.v_);
            case TipoVariante::Binario:
                return std::get<QByteArray>(v_) == std::get<QByteArray>(o.v_);
            case TipoVariante::Valuta:
                return std::get<vb::Valuta>(v_) == std::get<vb::Valuta>(o.v_);
            case TipoVariante::Booleano:
                return std::get<bool>(v_) == std::get<bool>(o.v_);
            case TipoVariante::Intero:
                return std::get<int64_t>(v_) == std::get<int64_t>(o.v_);
            case TipoVariante::Doppio:
                return std::get<double>(v_) == std::get<double>(o.v_);
            default:
                return false;
        }
    }
    // A failed conversion means the two values have no common form, so the answer is "not equal"
    // and no conversion error reaches the caller.
    try {
        // Against text, the other side is compared as CStr writes it: the integer 5 equals "5" but
        // not "5,0", and Empty equals "".
        if (a == TipoVariante::Testo || b == TipoVariante::Testo) return CStr() == o.CStr();
        if (a == TipoVariante::Valuta || b == TipoVariante::Valuta || a == TipoVariante::Intero ||
            b == TipoVariante::Intero || a == TipoVariante::Booleano || b == TipoVariante::Booleano ||
            a == TipoVariante::Empty || b == TipoVariante::Empty) {
            // A double on either side moves the comparison to doubles. Otherwise both sides become
            // exact amounts, so the integer 1 equals the amount 1,0000 and True equals -1; a date
            // has no amount, so it equals none of these.
            if (a == TipoVariante::Doppio || b == TipoVariante::Doppio) return CDbl() == o.CDbl();
            return CCur() == o.CCur();
        }
        // Doubles, dates and binary data are what is left: a date equals a double holding its
        // serial, and binary data fails to convert and so differs from both.
        return CDbl() == o.CDbl();
    } catch (const Errore&) {
        return false;
    }
}

}  // namespace vb
