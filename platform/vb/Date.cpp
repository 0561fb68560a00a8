/*
 * Converts between calendar dates and serial day numbers, and does the language's date arithmetic.
 * Everything is measured from DataZero: the serial conversions count days from it, and the clock
 * intervals of DateAdd and DateDiff go through a whole count of seconds from its midnight. The
 * calendar intervals work on the date part alone. An unknown interval or a serial out of range
 * raises Errore, while a month or day number out of range only gives an empty name.
 */
#include "platform/vb/Date.h"

#include "platform/vb/Errore.h"
#include "platform/vb/Variante.h"

#include <cmath>

namespace vb {

namespace {

constexpr int64_t kSecondiGiorno = 86400;

// Being noreturn, it can close DateAdd and DateDiff, reached there when no interval name matched,
// without a return value after it.
[[noreturn]] void argomentoNonValido() {
    throw Errore(Errore::kChiamataNonValida, QStringLiteral("Chiamata di routine o argomento non validi"));
}

// A date and time as seconds from the start of serial day 0, counted on the calendar and
// the clock alone (no time zone, no daylight saving), so that adding hours is exact.
int64_t secondiAssoluti(const QDateTime& d) {
    return DataZero().daysTo(d.date()) * kSecondiGiorno + d.time().msecsSinceStartOfDay() / 1000;
}

QDateTime daSecondiAssoluti(int64_t s) {
    int64_t giorni = s / kSecondiGiorno;
    int64_t resto = s % kSecondiGiorno;
    // The remainder of a negative count is negative, so a day is borrowed: -1 becomes day -1 and
    // second 86399, 29/12/1899 23:59:59.
    if (resto < 0) {
        resto += kSecondiGiorno;
        --giorni;
    }
    return QDateTime(DataZero().addDays(giorni), QTime(0, 0).addSecs(static_cast<int>(resto)));
}

// Rounds down instead of toward zero, so that the hours on either side of day 0 stay distinct: -1
// over 3600 gives -1, where the plain operator gives 0.
int64_t divisioneInferiore(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

QString normalizza(const QString& intervallo) {
    return intervallo.trimmed().toLower();
}

}  // namespace

QDate DataZero() {
    return QDate(1899, 12, 30);
}

QDateTime DataDaSeriale(double seriale) {
    // Checked before the cast below, which is undefined for NaN, infinities and values too large
    // for the integer.
    if (!std::isfinite(seriale) || std::fabs(seriale) > 3.0e6) {
        throw Errore(Errore::kOverflow, QStringLiteral("Overflow"));
    }
    int64_t giorni = static_cast<int64_t>(std::trunc(seriale));
    int64_t secondi = std::llround(std::fabs(seriale - static_cast<double>(giorni)) * kSecondiGiorno);
    // Rounding can fill the whole day, and addSecs would wrap that to midnight of the same day:
    // 1.999999 gives 86400 seconds, so it becomes day 2 at 00:00.
    if (secondi >= kSecondiGiorno) {
        secondi = 0;
        giorni += seriale < 0 ? -1 : 1;
    }
    return QDateTime(DataZero().addDays(giorni), QTime(0, 0).addSecs(static_cast<int>(secondi)));
}

double SerialeDaData(const QDateTime& data) {
    const int64_t giorni = DataZero().daysTo(data.date());
    const double frazione = data.time().msecsSinceStartOfDay() / 1000 / double(kSecondiGiorno);
    // Before day 0 the time is subtracted, to match DataDaSeriale: 29/12/1899 06:00 is -1 - 0.25 =
    // -1.25.
    return giorni >= 0 ? giorni + frazione : giorni - frazione;
}

QDate DateSerial(int anno, int mese, int giorno) {
    if (anno >= 0 && anno < 30)
        anno += 2000;
    else if (anno >= 30 && anno < 100)
        anno += 1900;
    // Months move first and from the 1st, so no month end clips the day: (2024, 3, 0) is 1 March
    // less one day, 29/02/2024.
    const QDate d = QDate(anno, 1, 1).addMonths(mese - 1).addDays(giorno - 1);
    if (!d.isValid()) argomentoNonValido();
    return d;
}

QDate DateValue(const QString& testo) {
    const QDateTime d = leggiData(testo);
    if (!d.isValid()) throw Errore(Errore::kTipoNonCorrispondente, QStringLiteral("Tipo non corrispondente"));
    return d.date();
}

int Year(const QDateTime& d) {
    return d.date().year();
}
int Month(const QDateTime& d) {
    return d.date().month();
}
int Day(const QDateTime& d) {
    return d.date().day();
}
int Weekday(const QDateTime& d) {
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, hence 1, and Monday into
    // 2.
    return d.date().dayOfWeek() % 7 + 1;
}

QDateTime DateAdd(const QString& intervallo, int64_t quanti, const QDateTime& data) {
    const QString i = normalizza(intervallo);
    const int n = static_cast<int>(quanti);
    if (i == u"yyyy") return QDateTime(data.date().addYears(n), data.time());
    if (i == u"q") return QDateTime(data.date().addMonths(3 * n), data.time());
    // addMonths clips to the month's last day: 31/01/2023 plus one is 28/02/2023.
    if (i == u"m") return QDateTime(data.date().addMonths(n), data.time());
    if (i == u"y" || i == u"d" || i == u"w") return QDateTime(data.date().addDays(quanti), data.time());
    if (i == u"ww") return QDateTime(data.date().addDays(7 * quanti), data.time());
    if (i == u"h") return daSecondiAssoluti(secondiAssoluti(data) + quanti * 3600);
    if (i == u"n") return daSecondiAssoluti(secondiAssoluti(data) + quanti * 60);
    if (i == u"s") return daSecondiAssoluti(secondiAssoluti(data) + quanti);
    argomentoNonValido();
}

int64_t DateDiff(const QString& intervallo, const QDateTime& da, const QDateTime& a) {
    const QString i = normalizza(intervallo);
    const QDate d1 = da.date(), d2 = a.date();
    // Years, quarters and months count calendar boundaries, not elapsed time: 31/12/2023 to
    // 01/01/2024 is 1 for all three.
    if (i == u"yyyy") return d2.year() - d1.year();
    if (i == u"q") return (d2.year() * 4 + (d2.month() - 1) / 3) - (d1.year() * 4 + (d1.month() - 1) / 3);
    if (i == u"m") return (d2.year() * 12 + d2.month()) - (d1.year() * 12 + d1.month());
    if (i == u"y" || i == u"d") return d1.daysTo(d2);
    // Whole spans of seven days: from a Saturday to the next day this gives 0, while "ww" gives 1.
    if (i == u"w") return d1.daysTo(d2) / 7;
    if (i == u"ww") {
        // Sundays crossed: the distance between the weeks that begin on Sunday.
        const QDate s1 = d1.addDays(-(Weekday(da) - 1));
        const QDate s2 = d2.addDays(-(Weekday(a) - 1));
        return s1.daysTo(s2) / 7;
    }
    // Hours, minutes and seconds count the boundaries crossed, as the language does.
    const int64_t s1 = secondiAssoluti(da), s2 = secondiAssoluti(a);
    if (i == u"h") return divisioneInferiore(s2, 3600) - divisioneInferiore(s1, 3600);
    if (i == u"n") return divisioneInferiore(s2, 60) - divisioneInferiore(s1, 60);
    if (i == u"s") return s2 - s1;
    argomentoNonValido();
}

QString NomeMese(int mese, bool abbreviato) {
    static const char* const nomi[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                       "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
    if (mese < 1 || mese > 12) return QString();
    const QString nome = QString::fromLatin1(nomi[mese - 1]);
    return abbreviato ? nome.left(3) : nome;
}

QString NomeGiorno(int giorno, bool abbreviato) {
    static const char* const nomi[] = {"domenica", "lunedì",  "martedì", "mercoledì",
                                       "giovedì",  "venerdì", "sabato"};
    if (giorno < 1 || giorno > 7) return QString();
    const QString nome = QString::fromUtf8(nomi[giorno - 1]);
    return abbreviato ? nome.left(3) : nome;
}

}  // namespace vb
