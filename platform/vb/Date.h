#pragma once
// Dates as the original language handled them: a date is also a serial number of days
// from 30/12/1899 with the time as the fraction of the day; DateSerial normalises months
// and days out of range; DateAdd and DateDiff count by the interval names "yyyy", "q",
// "m", "y", "d", "w", "ww", "h", "n", "s". An unknown interval or an invalid date text
// raises vb::Errore (5 invalid argument, 13 type mismatch).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace vb {

// The date of serial 0 (30/12/1899).
QDate DataZero();

// The date and time of a serial number; the whole part counts days, the fraction is the
// time of day (to the second, rounded). Negative serials keep the language's rule: the
// fraction is the time after the day's midnight (-1.25 is 29/12/1899 06:00).
QDateTime DataDaSeriale(double seriale);
// The serial number of a date and time (the inverse of DataDaSeriale).
double SerialeDaData(const QDateTime& data);

// DateSerial: years 0-29 are 2000-2029, 30-99 are 1930-1999; months beyond 12 or below 1
// move into the next or earlier years; day 0 is the last day of the month before.
QDate DateSerial(int anno, int mese, int giorno);
// DateValue: the date part of a text "dd/mm/yyyy", "yyyy-mm-dd" (with or without a time);
// raises 13 when the text is not a date.
QDate DateValue(const QString& testo);

int Year(const QDateTime& d);
int Month(const QDateTime& d);
int Day(const QDateTime& d);
// Weekday: 1 Sunday ... 7 Saturday, as the language's default first day of the week.
int Weekday(const QDateTime& d);

QDateTime DateAdd(const QString& intervallo, int64_t quanti, const QDateTime& data);
int64_t DateDiff(const QString& intervallo, const QDateTime& da, const QDateTime& a);

// Italian month and day names as the formatter writes them ("gennaio", "lunedì").
QString NomeMese(int mese, bool abbreviato = false);
// giorno: 1 Sunday ... 7 Saturday.
QString NomeGiorno(int giorno, bool abbreviato = false);

}  // namespace vb
