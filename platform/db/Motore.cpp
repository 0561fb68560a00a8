/*
 * Binds the program's Jet values and rules to SQLite. RegistraFunzioni gives a connection the
 * case-blind collation and the functions that the translated SQL calls, so it must run on a
 * connection before statements that use them. Lega writes a vb::Variante into a statement and
 * Leggi reads one back; both keep the same storage forms, booleans as -1 or 0, dates as text,
 * whole amounts as integers. Prepara, Esegui and EseguiPreparata run statements on those two and
 * turn a failing code into a vb::Errore through Errore, which picks the Jet number and the Italian
 * text. It reads the connection's last error, so it has to be called before anything else touches
 * that connection.
 */
#include "platform/db/Motore.h"

#include "platform/db/Database.h"
#include "platform/vb/Formato.h"
#include "platform/vb/Stringhe.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <span>

namespace db {

// Texts equal under simple folding return 0 at once; the others are folded in full and ordered by
// their folded characters, the result cut to -1, 0 or 1. 'Straße' and 'STRASSE' both fold to
// 'strasse' and so are equal.
int ConfrontaTestiJet(QStringView a, QStringView b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    if (c == 0) return 0;
    // Full case folding for the letters whose simple folding differs (ß, ligatures...).
    const QString fa = a.toString().toCaseFolded();
    const QString fb = b.toString().toCaseFolded();
    const int d = fa.compare(fb);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

namespace motore {

namespace {

// The engine passes UTF-8 bytes with their lengths, not ended by a zero. An index that uses this
// collation is stored in its order: changing the result for some pair of texts leaves the indexes
// already on disk out of order until they are rebuilt.
int collazione(void*, int la, const void* a, int lb, const void* b) {
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    // ASCII fast path.
    const int n = la < lb ? la : lb;
    bool ascii = true;
    for (int i = 0; i < n; ++i) {
        unsigned char x = pa[i], y = pb[i];
        if ((x | y) & 0x80) {
            ascii = false;
            break;
        }
        x = vb::MinuscolaAscii(x);
        y = vb::MinuscolaAscii(y);
        // The first pair of bytes that differs in lower case decides. It is the order that folding
        // gives plain letters, so this path and ConfrontaTestiJet agree: 'Z' is compared as 'z'
        // and comes after '_'.
        if (x != y) return x < y ? -1 : 1;
    }
    if (ascii) {
        // The common part is equal here, so what is left is the longer text's tail. If that is
        // plain too, the shorter text comes first ('ab' before 'abc'); otherwise the full
        // comparison below decides.
        bool restoAscii = true;
        for (int i = n; i < la; ++i) restoAscii = restoAscii && !(pa[i] & 0x80);
        for (int i = n; i < lb; ++i) restoAscii = restoAscii && !(pb[i] & 0x80);
        if (restoAscii) return la == lb ? 0 : (la < lb ? -1 : 1);
    }
    const QString sa = QString::fromUtf8(reinterpret_cast<const char*>(pa), la);
    const QString sb = QString::fromUtf8(reinterpret_cast<const char*>(pb), lb);
    return ConfrontaTestiJet(sa, sb);
}

// A number is converted to its text by the engine, 123 giving "123", and Null gives an empty
// string. After such a conversion the value's type is no longer defined, so callers that choose by
// type read it before calling this.
QString testo(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void risultatoTesto(sqlite3_context* c, const QString& s) {
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, which die with b when this returns.
    sqlite3_result_text(c, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Gives a computed value the same storage form that Lega gives a stored one, so that the two
// compare equal in a condition. Empty becomes Null, as there.
void risultato(sqlite3_context* c, const vb::Variante& v) {
    switch (v.tipo()) {
        case vb::TipoVariante::Empty:
        case vb::TipoVariante::Null:
            sqlite3_result_null(c);
            break;
        case vb::TipoVariante::Booleano:
            sqlite3_result_int(c, v.CBool() ? -1 : 0);
            break;
        case vb::TipoVariante::Intero:
            sqlite3_result_int64(c, v.CLng());
            break;
        case vb::TipoVariante::Doppio:
            sqlite3_result_double(c, v.CDbl());
            break;
        case vb::TipoVariante::Valuta: {
            const vb::Valuta x = v.CCur();
            // An amount without decimals goes out as an integer, exact at any size; the others as
            // a double. 12.0000 gives 12, 12.5000 gives 12.5.
            if (x.grezzo() % vb::Valuta::kScala == 0)
                sqlite3_result_int64(c, x.parteIntera());
            else
                sqlite3_result_double(c, x.toDouble());
            break;
        }
        case vb::TipoVariante::Data:
            risultatoTesto(c, TestoData(v.CDate()));
            break;
        case vb::TipoVariante::Testo:
            risultatoTesto(c, v.testo());
            break;
        case vb::TipoVariante::Binario: {
            const QByteArray b = v.bytes();
            sqlite3_result_blob(c, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

// A value as the Jet functions see it: texts that hold a stored date become dates.
vb::Variante argomento(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QString s = testo(v);
        // The check on the bytes is cheap and spares ordinary texts the parsing. A text with the
        // right shape but no such day, like '2024-13-45', passes the check, fails the parsing and
        // stays a text.
        if (FormaDiData(sqlite3_value_text(v), sqlite3_value_bytes(v)))
            if (const QDateTime d = DataDaTesto(s); d.isValid()) return vb::Variante(d);
        return vb::Variante(s);
    }
    // A number that is the nearest double of an amount of four decimals (what a currency
    // column holds) is that amount, so that Format and CStr show all of its digits.
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        // Scaled by four decimals, 9.2e14 becomes 9.2e18, still under the limit of a signed 64-bit
        // integer (about 9.22e18), so daDouble is not asked for an amount it cannot hold.
        if (std::isfinite(d) && std::fabs(d) < 9.2e14) {
            const vb::Valuta x = vb::Valuta::daDouble(d);
            // Equality after the round trip is the test: 12.3456 comes back identical and becomes
            // an amount, while 0.30000000000000004 comes back as 0.3, differs, and stays a double.
            if (x.toDouble() == d) return vb::Variante(x);
        }
    }
    // Type 0 stands for no column type, so Leggi goes by the way the value is stored.
    return Leggi(v, 0);
}

// The engine calls these functions from C code, which an exception must not cross. It is turned
// into the function's error here: the statement fails, and its message comes back to the caller
// through Errore.
template <typename F>
void protetto(sqlite3_context* c, F&& f) {
    try {
        f();
    } catch (const vb::Errore& e) {
        const QByteArray m = e.Description().toUtf8();
        sqlite3_result_error(c, m.constData(), int(m.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(c, e.what(), -1);
    }
}

// Used by the functions where a Null in whichever argument makes the result Null, so their bodies
// need not handle it.
bool qualcheNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// The text functions are the language's own (platform/vb/Stringhe), so that SQL and the
// program agree on every position, length and edge case.

// A whole-number argument for the string functions (out-of-range values stay out of range).
int intero(sqlite3_value* v) {
    // The limits are applied before narrowing: 5000000000 becomes 2147483647, where a plain cast
    // would wrap to 705032704 and look like a valid length. A fraction is cut off, 2.7 giving 2.
    return int(std::clamp<long long>(sqlite3_value_int64(v), INT_MIN, INT_MAX));
}
// The text cut is the one CStr gives. A stored date is first made a date by argomento, so its
// characters are those the program would see and not the stored bytes.
void fLeft(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (qualcheNull(argc, argv)) return sqlite3_result_null(c);
    protetto(c, [&] { risultatoTesto(c, vb::Left(argomento(argv[0]).CStr(), intero(argv[1]))); });
}
void fRight(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (qualcheNull(argc, argv)) return sqlite3_result_null(c);
    protetto(c, [&] { risultatoTesto(c, vb::Right(argomento(argv[0]).CStr(), intero(argv[1]))); });
}
void fMid(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (qualcheNull(argc, argv)) return sqlite3_result_null(c);
    protetto(c, [&] {
        const QString s = argomento(argv[0]).CStr();
        risultatoTesto(c,
                       argc > 2 ? vb::Mid(s, intero(argv[1]), intero(argv[2])) : vb::Mid(s, intero(argv[1])));
    });
}
void fInstr(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (qualcheNull(argc, argv)) return sqlite3_result_null(c);
    protetto(c, [&] {
        // With three or more arguments the first is the start and the two texts move along by one.
        // InStr('abcb','b') searches argv[0] from 1; InStr(3,'abcb','b') searches argv[1] from 3.
        const bool conInizio = argc >= 3;
        const int primo = conInizio ? 1 : 0;
        // Jet compares without regard to case unless the fourth argument asks for binary (0).
        const vb::Confronto confronto =
            (argc == 4 && sqlite3_value_int64(argv[3]) == 0) ? vb::Confronto::Binario : vb::Confronto::Testo;
        sqlite3_result_int64(c, vb::InStr(conInizio ? intero(argv[0]) : 1, argomento(argv[primo]).CStr(),
                                          argomento(argv[primo + 1]).CStr(), confronto));
    });
}
// Counts the UTF-16 units of CStr's text, not bytes, so an accented letter that takes two bytes in
// the archive counts as one. A number is measured by its text: 123 gives 3.
void fLen(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    protetto(c, [&] { sqlite3_result_int64(c, argomento(argv[0]).CStr().size()); });
}
// Trim, LTrim and RTrim of a text that is not a date: its blanks (one byte each in UTF-8) cut
// off its bytes, without the conversions of the general path, which a condition on every row
// of a table (Trim(Codice) = ?) pays for each row. False for anything else.
bool tagliaBianchi(sqlite3_context* c, sqlite3_value* v, bool inizio, bool fine) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    const unsigned char* p = sqlite3_value_text(v);
    int n = sqlite3_value_bytes(v);
    // A stored date must take the general path, where it is trimmed as the text CStr makes of it.
    // Cutting its bytes here would return the stored form instead.
    if (!p || FormaDiData(p, n)) return false;
    int i = 0;
    if (inizio)
        while (i < n && p[i] == ' ') ++i;
    // The end stops at i, so a text of blanks alone gives an empty result and not a negative
    // length: for three blanks i is 3 and n stays 3. When only the end is trimmed, i is 0.
    if (fine)
        while (n > i && p[n - 1] == ' ') --n;
    sqlite3_result_text(c, reinterpret_cast<const char*>(p + i), n - i, SQLITE_TRANSIENT);
    return true;
}

// The quick path comes first and answers for ordinary texts; when it returns false it has set no
// result, and numbers, blobs and dates go through CStr.
void fTrim(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    if (tagliaBianchi(c, argv[0], true, true)) return;
    protetto(c, [&] { risultatoTesto(c, vb::Trim(argomento(argv[0]).CStr())); });
}
void fLTrim(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    if (tagliaBianchi(c, argv[0], true, false)) return;
    protetto(c, [&] { risultatoTesto(c, vb::LTrim(argomento(argv[0]).CStr())); });
}
void fRTrim(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    if (tagliaBianchi(c, argv[0], false, true)) return;
    protetto(c, [&] { risultatoTesto(c, vb::RTrim(argomento(argv[0]).CStr())); });
}
// The change of case covers Unicode and may alter the length: 'ß' becomes 'SS'.
void fUCase(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    protetto(c, [&] { risultatoTesto(c, argomento(argv[0]).CStr().toUpper()); });
}
void fLCase(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    protetto(c, [&] { risultatoTesto(c, argomento(argv[0]).CStr().toLower()); });
}
// The limit is tested on the 64-bit value, before intero narrows it, and before memory is taken
// for the blanks. Exactly 1000000 is accepted; a negative count is left to vb::Space.
void fSpace(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    // A statement asks for no more than a million blanks.
    if (sqlite3_value_int64(argv[0]) > 1000000)
        return sqlite3_result_error(c, "Chiamata di routine o argomento non validi.", -1);
    protetto(c, [&] { risultatoTesto(c, vb::Space(intero(argv[0]))); });
}
// The value goes through argomento, so that a stored date is formatted as a date and 12.5 as an
// amount. A missing or Null format falls back to CStr's text, while a Null value gives Null.
void fFormat(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    protetto(c, [&] {
        const vb::Variante v = argomento(argv[0]);
        if (argc < 2 || sqlite3_value_type(argv[1]) == SQLITE_NULL)
            risultatoTesto(c, v.CStr());
        else
            risultatoTesto(c, vb::Format(v, testo(argv[1])));
    });
}
// Numbers are returned as they are: sending them through text or a double would lose digits of
// integers past 2^53. Texts are read with testo, not argomento, so a stored date is parsed as
// plain characters.
void fVal(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    protetto(c, [&] {
        const int t = sqlite3_value_type(argv[0]);
        if (t == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(argv[0]));
        if (t == SQLITE_FLOAT) return sqlite3_result_double(c, sqlite3_value_double(argv[0]));
        sqlite3_result_double(c, vb::Val(testo(argv[0])));
    });
}
// Drops the time and returns midnight, so that the result equals a stored day: '2024-05-01
// 14:30:00' gives '2024-05-01 00:00:00'. A text that is neither a stored date nor one leggiData
// can read makes the statement fail with a type mismatch.
void fDateValue(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    protetto(c, [&] {
        const vb::Variante v = argomento(argv[0]);
        QDateTime d = v.IsDate() ? v.CDate() : vb::leggiData(v.CStr());
        if (!d.isValid())
            throw vb::Errore(vb::Errore::kTipoNonCorrispondente, QStringLiteral("Tipo non corrispondente."));
        risultatoTesto(c, TestoData(QDateTime(d.date(), QTime(0, 0))));
    });
}
// The result leaves through risultato, so a whole amount is an integer in SQL and compares equal
// to one written by Lega.
void fCCur(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    protetto(c, [&] { risultato(c, vb::Variante(argomento(argv[0]).CCur())); });
}
// Also registered as "cint", which therefore has no narrower range of its own.
void fCLng(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    protetto(c, [&] { sqlite3_result_int64(c, argomento(argv[0]).CLng()); });
}
void fCDbl(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    protetto(c, [&] { sqlite3_result_double(c, argomento(argv[0]).CDbl()); });
}
void fCStr(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    protetto(c, [&] { risultatoTesto(c, argomento(argv[0]).CStr()); });
}
// Rounds down, not towards zero: -2.5 gives -3. Integers return untouched, because a double would
// lose the low digits of the large ones; other values come back as a double.
void fInt(sqlite3_context* c, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_NULL) return sqlite3_result_null(c);
    if (t == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(argv[0]));
    protetto(c, [&] {
        const double d = t == SQLITE_FLOAT ? sqlite3_value_double(argv[0]) : argomento(argv[0]).CDbl();
        sqlite3_result_double(c, std::floor(d));
    });
}
// Parte is 0 for the year, 1 for the month and another value for the day. Being a template
// parameter, it gives the table a separate plain function for each part.
template <int Parte>
void fParteData(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    protetto(c, [&] {
        const QDate d = argomento(argv[0]).CDate().date();
        sqlite3_result_int(c, Parte == 0 ? d.year() : (Parte == 1 ? d.month() : d.day()));
    });
}
// IIf and Nz for SQL that reaches the engine untranslated (the translator writes CASE and
// coalesce, which evaluate lazily).
void fIIf(sqlite3_context* c, int, sqlite3_value** argv) {
    // The condition holds for a number other than zero, -1 included, and for a text that Val reads
    // as such a number; Null and blobs count as false. Both branches have been computed before the
    // call, so an error in the unused one still stops the statement.
    const int t = sqlite3_value_type(argv[0]);
    bool vero = false;
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
        vero = sqlite3_value_double(argv[0]) != 0;
    else if (t == SQLITE_TEXT)
        vero = vb::Val(testo(argv[0])) != 0;
    sqlite3_result_value(c, argv[vero ? 1 : 2]);
}
// Without a second argument a Null becomes an empty text, as in the translator's coalesce. A
// second argument that is itself Null is returned as it is.
void fNz(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) return sqlite3_result_value(c, argv[0]);
    if (argc > 1) return sqlite3_result_value(c, argv[1]);
    sqlite3_result_text(c, "", 0, SQLITE_STATIC);
}
// Reads the clock at the call, which is why its row in the table is registered as not
// deterministic.
void fNow(sqlite3_context* c, int, sqlite3_value**) {
    risultatoTesto(c, TestoData(QDateTime::currentDateTime()));
}
// Today at midnight, the form in which a day without a time is stored, so that equality with such
// a day works.
void fDate(sqlite3_context* c, int, sqlite3_value**) {
    risultatoTesto(c, TestoData(QDateTime(QDate::currentDate(), QTime(0, 0))));
}

// LIKE without regard to case (Unicode), with % and _ and an optional escape character.
bool corrisponde(QStringView t, QStringView m, QChar fuga) {
    int i = 0, j = 0, ritornoI = -1, ritornoJ = -1;
    const int n = int(t.size()), k = int(m.size());
    // Compares one character with one character, so 'ß' does not match the two letters 'ss' here,
    // although ConfrontaTestiJet holds them equal. The plain test comes first to spare the
    // folding.
    auto uguali = [](QChar a, QChar b) {
        return a == b || QString(a).toCaseFolded() == QString(b).toCaseFolded();
    };
    while (i < n) {
        // The character after the escape must match literally, so with '\' as escape '50\%'
        // matches '50%' and not '500'. On a mismatch the wildcard tests are skipped and control
        // drops to the return to the last '%'. An escape that ends the pattern has nothing to
        // protect and is treated as an ordinary pattern character.
        if (j < k && !fuga.isNull() && m[j] == fuga && j + 1 < k) {
            if (uguali(t[i], m[j + 1])) {
                ++i;
                j += 2;
                continue;
            }
        } else if (j < k && m[j] == QLatin1Char('%')) {
            // Notes where the pattern resumes after the '%' and where in the text it started. The
            // '%' has taken nothing yet, so it can also match an empty stretch.
            ritornoJ = ++j;
            ritornoI = i;
            continue;
        } else if (j < k && (m[j] == QLatin1Char('_') || uguali(t[i], m[j]))) {
            ++i;
            ++j;
            continue;
        }
        // The last '%' takes one more character of the text and the pattern restarts just after
        // it. Since ritornoI grows at each return, the loop ends.
        if (ritornoJ >= 0) {
            i = ++ritornoI;
            j = ritornoJ;
            continue;
        }
        return false;
    }
    while (j < k && m[j] == QLatin1Char('%')) ++j;
    // The text is used up: what is left of the pattern may be '%' alone, which matches nothing. An
    // empty pattern thus matches just the empty text.
    return j == k;
}
// SQLite turns "x LIKE y" into like(y, x), hence the pattern first. Without a third argument fuga
// stays null, which corrisponde takes as no escape.
void fLike(sqlite3_context* c, int argc, sqlite3_value** argv) {
    if (qualcheNull(argc, argv)) return sqlite3_result_null(c);
    // like(pattern, text[, escape])
    const QString modello = testo(argv[0]);
    const QString t = testo(argv[1]);
    QChar fuga;
    if (argc == 3) {
        const QString e = testo(argv[2]);
        if (e.size() != 1) return sqlite3_result_error(c, "ESCAPE expression must be a single character", -1);
        fuga = e[0];
    }
    sqlite3_result_int(c, corrisponde(t, modello, fuga) ? 1 : 0);
}

// Sum adding scaled integers: exact for currency (four decimals) and whole numbers.
struct StatoSomma {
    // A value other than Null was met; while this is false the sum is Null, not 0.
    bool qualcuno;
    // No value other than integers so far: the total is then returned as an integer.
    bool soloInteri;
    // The scaled total can no longer be used, because a value was not an exact amount of four
    // decimals or the total overflowed. It is not lowered again within the group.
    bool inesatto;
    // The integer total passed 64 bits. It matters only if the whole group is made of integers.
    bool traboccato;
    // Total of the integer rows as they are.
    long long interi;
    // Total of the rows in ten-thousandths, valid while inesatto is false.
    long long grezzo;
    // Total of the rows as a double, kept from the first one so that it is ready if exactness is
    // lost halfway.
    double doppio;
};
void sommaPasso(sqlite3_context* c, int, sqlite3_value** argv) {
    // The engine hands out one zeroed block for each group and returns the same one at the
    // following rows, so zero and false must be the right starting values for the whole struct.
    auto* s = static_cast<StatoSomma*>(sqlite3_aggregate_context(c, sizeof(StatoSomma)));
    if (!s) return sqlite3_result_error_nomem(c);
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_NULL) return;
    // soloInteri has to start true, which the zeroed block cannot give, so the first value that is
    // not Null raises it.
    if (!s->qualcuno) {
        s->qualcuno = true;
        s->soloInteri = true;
    }
    if (t == SQLITE_INTEGER) {
        const long long i = sqlite3_value_int64(argv[0]);
        if (__builtin_add_overflow(s->interi, i, &s->interi)) s->traboccato = true;
        long long g = 0;
        // An integer enters the scaled total as well, because a later row may have decimals: 3 and
        // then 0.5 add 30000 and 5000, that is 3.5. After an overflow the stored total is wrapped,
        // but the flag keeps sommaFine from reading it.
        if (__builtin_mul_overflow(i, vb::Valuta::kScala, &g) ||
            __builtin_add_overflow(s->grezzo, g, &s->grezzo))
            s->inesatto = true;
        s->doppio += double(i);
        return;
    }
    s->soloInteri = false;
    double d = 0;
    if (t == SQLITE_FLOAT) {
        d = sqlite3_value_double(argv[0]);
    } else {
        // A text is read as an amount if it can be; otherwise the engine takes the number at its
        // start, or 0 when there is none.
        const auto v = vb::Valuta::daTestoSql(testo(argv[0]));
        d = v ? v->toDouble() : sqlite3_value_double(argv[0]);
    }
    s->doppio += d;
    // Must stay after the addition to doppio, which from here on is the result and needs this row
    // too.
    if (s->inesatto) return;
    try {
        const vb::Valuta v = vb::Valuta::daDouble(d);
        // 0.1 and 0.2 pass and add 1000 and 2000, so the sum is 0.3 and not 0.30000000000000004.
        // 0.12345 does not come back from four decimals as itself and moves the group to the
        // double.
        if (v.toDouble() != d || __builtin_add_overflow(s->grezzo, v.grezzo(), &s->grezzo))
            s->inesatto = true;
    } catch (const vb::Errore&) {
        // An amount out of range is no failure of the sum: the double carries on, and the
        // exception stops short of the engine's C code.
        s->inesatto = true;
    }
}
void sommaFine(sqlite3_context* c) {
    auto* s = static_cast<StatoSomma*>(sqlite3_aggregate_context(c, 0));
    // With size 0 the engine returns no block if no row was ever passed; this and a group of Nulls
    // both give Null.
    if (!s || !s->qualcuno) return sqlite3_result_null(c);
    if (s->soloInteri) {
        // Only a total made of integers alone is refused on overflow; with another kind of number
        // in the group the double answers instead.
        if (s->traboccato) return sqlite3_result_error(c, "Overflow.", -1);
        return sqlite3_result_int64(c, s->interi);
    }
    if (s->inesatto) return sqlite3_result_double(c, s->doppio);
    // Through risultato, so 1.5 and 2.5 add up to the integer 4.
    risultato(c, vb::Variante(vb::Valuta::daGrezzo(s->grezzo)));
}

}  // namespace

// Each function once: the name the translator writes for it, the name under which SQL that
// reaches the engine untranslated calls it, as Jet does (a program's fixed statement, the layer's
// own SQL). Left and Right are words of SQLite's grammar and Trim, LTrim, RTrim and Date are its
// own functions, which keep their names; Int and Now are called only through the translator,
// which writes IIf and Nz itself (CASE and coalesce, evaluated lazily). LIKE is SQLite's operator,
// here without regard to case; SUM adds exactly under both names, so that native SQL agrees
// with the translated one.
std::span<const FunzioneJet> FunzioniJet() {
    // Static because the span returned points into it. A row holds the translated name, the native
    // name, the fewest and the most arguments, then the scalar function or the step and final pair
    // of an aggregate. A null name means no registration under it; the two rows that read the
    // clock end with false, so that the engine may not reuse a result.
    static constexpr FunzioneJet kFunzioni[] = {
        {"jet_left", nullptr, 2, 2, fLeft},
        {"jet_right", nullptr, 2, 2, fRight},
        {"jet_mid", "mid", 2, 3, fMid},
        {"jet_instr", "instr", 2, 4, fInstr},
        {"jet_len", "len", 1, 1, fLen},
        {"jet_trim", nullptr, 1, 1, fTrim},
        {"jet_ltrim", nullptr, 1, 1, fLTrim},
        {"jet_rtrim", nullptr, 1, 1, fRTrim},
        {"jet_ucase", "ucase", 1, 1, fUCase},
        {"jet_lcase", "lcase", 1, 1, fLCase},
        {"jet_space", "space", 1, 1, fSpace},
        {"jet_format", "format", 1, 2, fFormat},
        {"jet_val", "val", 1, 1, fVal},
        {"jet_datevalue", "datevalue", 1, 1, fDateValue},
        {"jet_ccur", "ccur", 1, 1, fCCur},
        {"jet_clng", "clng", 1, 1, fCLng},
        {nullptr, "cint", 1, 1, fCLng},
        {"jet_cdbl", "cdbl", 1, 1, fCDbl},
        {"jet_cstr", "cstr", 1, 1, fCStr},
        {"jet_int", nullptr, 1, 1, fInt},
        {"jet_year", "year", 1, 1, fParteData<0>},
        {"jet_month", "month", 1, 1, fParteData<1>},
        {"jet_day", "day", 1, 1, fParteData<2>},
        {"jet_now", nullptr, 0, 0, fNow, nullptr, nullptr, false},
        {"jet_date", nullptr, 0, 0, fDate, nullptr, nullptr, false},
        {nullptr, "iif", 3, 3, fIIf},
        {nullptr, "nz", 1, 2, fNz},
        {nullptr, "like", 2, 3, fLike},
        {"jet_sum", "sum", 1, 1, nullptr, sommaPasso, sommaFine},
    };
    return kFunzioni;
}

// Functions and collations belong to one connection, so this is needed again for each one opened.
// An application's function takes the place of a built-in one with the same name and argument
// count, which is how instr, like and sum get the behaviour above.
void RegistraFunzioni(sqlite3* db) {
    sqlite3_create_collation_v2(db, kCollazioneJet, SQLITE_UTF8, nullptr, collazione, nullptr);
    for (const FunzioneJet& f : FunzioniJet()) {
        // The deterministic flag lets the engine compute a call with constant arguments once for a
        // whole statement.
        const int modo = SQLITE_UTF8 | (f.deterministica ? SQLITE_DETERMINISTIC : 0);
        for (const char* nome : {f.tradotta, f.nativa}) {
            if (!nome) continue;
            // The engine looks a function up by name and number of arguments, so one is registered
            // for each count: jet_instr for 2, 3 and 4.
            for (int argc = f.minimoArgomenti; argc <= f.massimoArgomenti; ++argc)
                sqlite3_create_function_v2(db, nome, argc, modo, nullptr, f.scalare, f.passo, f.fine,
                                           nullptr);
        }
    }
}

// An invalid date gives an empty text.
QString TestoData(const QDateTime& d) {
    return d.toString(FormatoData());
}

// Judges the shape alone, on bytes and without allocating, because it runs on the values of many
// rows. Ten bytes are checked against the day part of the mask, nineteen against the whole of it;
// '2024-99-99' passes and is left for DataDaTesto to reject.
bool FormaDiData(const unsigned char* testo, qsizetype n) {
    static constexpr char kForma[] = "dddd-dd-dd dd:dd:dd";
    if (!testo || (n != 10 && n != 19)) return false;
    for (qsizetype i = 0; i < n; ++i) {
        const bool cifra = testo[i] >= '0' && testo[i] <= '9';
        if (kForma[i] == 'd' ? !cifra : testo[i] != kForma[i]) return false;
    }
    return true;
}

// A day alone gets midnight before parsing; a text in another form gives an invalid date, which
// callers must test.
QDateTime DataDaTesto(const QString& testo) {
    return QDateTime::fromString(testo.size() == 10 ? testo + QStringLiteral(" 00:00:00") : testo,
                                 FormatoData());
}

// Parameters count from 1. Texts and blobs are passed as SQLITE_TRANSIENT because their buffers
// end with the case, well before the statement is stepped.
void Lega(sqlite3_stmt* st, int i, const vb::Variante& v) {
    switch (v.tipo()) {
        case vb::TipoVariante::Empty:
        case vb::TipoVariante::Null:
            sqlite3_bind_null(st, i);
            break;
        case vb::TipoVariante::Booleano:
            sqlite3_bind_int(st, i, v.CBool() ? -1 : 0);
            break;
        case vb::TipoVariante::Intero:
            sqlite3_bind_int64(st, i, v.CLng());
            break;
        case vb::TipoVariante::Doppio:
            sqlite3_bind_double(st, i, v.CDbl());
            break;
        case vb::TipoVariante::Valuta: {
            const vb::Valuta x = v.CCur();
            if (x.grezzo() % vb::Valuta::kScala == 0) {
                sqlite3_bind_int64(st, i, x.parteIntera());
                break;
            }
            // A stored number must read back as the same amount: past what a double holds to
            // four decimals (about 5 * 10^11 with all four) the value is refused, never altered.
            const double d = x.toDouble();
            // The size is tested first, so that daDouble is not called beyond its range. For
            // 600000000000.0003 the nearest double is about 600000000000.000244, which reads back
            // as .0002, so the amount is refused.
            if (std::fabs(d) >= 9.2e14 || vb::Valuta::daDouble(d) != x)
                throw vb::Errore(vb::Errore::kOverflow, QStringLiteral("Overflow."),
                                 QStringLiteral("Motore archivi"));
            sqlite3_bind_double(st, i, d);
            break;
        }
        case vb::TipoVariante::Data: {
            const QByteArray b = TestoData(v.CDate()).toUtf8();
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case vb::TipoVariante::Testo: {
            const QByteArray b = v.testo().toUtf8();
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case vb::TipoVariante::Binario: {
            const QByteArray b = v.bytes();
            sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

// Values beyond the statement's parameters are ignored, and a parameter without a value stays
// unbound, which the engine reads as Null.
void LegaTutti(sqlite3_stmt* st, const QList<vb::Variante>& valori) {
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 0; i < n && i < valori.size(); ++i) Lega(st, i + 1, valori[i]);
}

// The engine lets a column hold values of other kinds than its declared one. The column's type
// therefore chooses the conversion, and a value that does not fit leaves the first switch and is
// returned as it is stored: 'abc' in a dbLong column comes back as text. Null is settled first,
// whatever the type.
vb::Variante Leggi(sqlite3_value* v, int tipoDao) {
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL) return vb::Variante::Null();
    switch (tipoDao) {
        case dbBoolean:
            if (t == SQLITE_TEXT) return vb::Variante(testo(v)).CBool();
            return vb::Variante(sqlite3_value_double(v) != 0);
        case dbByte:
        case dbInteger:
        case dbLong:
            if (t == SQLITE_INTEGER) return vb::Variante(static_cast<long long>(sqlite3_value_int64(v)));
            // Goes through CLng so that rounding and range are the language's own and not those of
            // a C cast.
            if (t == SQLITE_FLOAT) return vb::Variante(vb::Variante(sqlite3_value_double(v)).CLng());
            break;
        case dbCurrency:
            if (t == SQLITE_INTEGER) return vb::Variante(vb::Valuta::daIntero(sqlite3_value_int64(v)));
            if (t == SQLITE_FLOAT) return vb::Variante(vb::Valuta::daDouble(sqlite3_value_double(v)));
            if (t == SQLITE_TEXT) {
                // A text that is not an amount is not an error here: it leaves the switch and is
                // returned as text.
                if (auto x = vb::Valuta::daTestoSql(testo(v))) return vb::Variante(*x);
            }
            break;
        case dbSingle:
        case dbDouble:
            if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return vb::Variante(sqlite3_value_double(v));
            break;
        case dbDate:
            if (t == SQLITE_TEXT) {
                const QString s = testo(v);
                // The stored form is tried first, then the other forms leggiData knows, and a text
                // that is no date at all is returned unchanged. A number in a date column falls
                // through and stays a number.
                QDateTime d = DataDaTesto(s);
                if (!d.isValid()) d = vb::leggiData(s);
                if (d.isValid()) return vb::Variante(d);
                return vb::Variante(s);
            }
            break;
        case dbText:
        case dbMemo:
            // Numbers in a text column become their text, 12 giving "12"; a blob is left to the
            // last switch, which keeps its bytes.
            if (t != SQLITE_BLOB) return vb::Variante(testo(v));
            break;
        case dbBinary:
        case dbLongBinary:
            // For an empty blob the engine returns a null pointer with length 0, which QByteArray
            // turns into an empty array.
            return vb::Variante(
                QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
        default:
            break;
    }
    switch (t) {
        case SQLITE_INTEGER:
            return vb::Variante(static_cast<long long>(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return vb::Variante(sqlite3_value_double(v));
        case SQLITE_TEXT:
            return vb::Variante(testo(v));
        // Null has been returned above, so a blob is the one kind left.
        default:
            return vb::Variante(
                QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    }
}

// Columns count from 0, unlike the parameters of Lega, and the statement must be standing on a
// row.
vb::Variante LeggiColonna(sqlite3_stmt* st, int colonna, int tipoDao) {
    return Leggi(sqlite3_column_value(st, colonna), tipoDao);
}

namespace {

const QString kCartellaSolaLettura = QStringLiteral(
    "la cartella dell'archivio è di sola lettura per questo utente: non vi si può creare il giornale del "
    "salvataggio");

// The path of the connection's main archive; empty when there is none (no connection, an
// archive in memory).
QString fileArchivio(sqlite3* db) {
    const char* nome = db ? sqlite3_db_filename(db, "main") : nullptr;
    return nome && *nome ? QString::fromUtf8(nome) : QString();
}

}  // namespace

// Looks for the cause from the widest to the narrowest: disk, file, folder. An empty result means
// that none was found, and Errore relies on it to tell a write refusal from another failure to
// open.
QString CausaSolaLettura(const QString& file) {
    const QByteArray f = QFile::encodeName(file);
    struct statvfs disco {};
    const bool esiste = ::access(f.constData(), F_OK) == 0;
    // For a file that does not exist yet, the disk is judged by the folder it would be in.
    const QByteArray dove = esiste ? f : QFile::encodeName(QFileInfo(file).absolutePath());
    if (::statvfs(dove.constData(), &disco) == 0 && (disco.f_flag & ST_RDONLY))
        return QStringLiteral("il disco che lo contiene è di sola lettura");
    // AT_EACCESS asks with the effective user, the one by which the system judges the opening of
    // files; plain access would use the real one.
    if (esiste && ::faccessat(AT_FDCWD, f.constData(), W_OK, AT_EACCESS) != 0)
        return QStringLiteral("il file è di sola lettura per questo utente");
    // Writing the archive is not enough: the rollback journal is created beside it, and creating a
    // file takes both write and search permission on the folder.
    if (esiste && ::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                              W_OK | X_OK, AT_EACCESS) != 0)
        return kCartellaSolaLettura;
    return {};
}

namespace {

// A write refused as read-only, with its true cause and the archive named: the extended code
// tells a file moved, replaced or deleted under the connection (another workstation restored
// or deleted the company) from a folder, a disk or a file that takes no writes.
vb::Errore erroreSolaLettura(sqlite3* db, int esteso, const QString& origine) {
    const QString file = fileArchivio(db);
    QString causa;
    QString rimedio;
    switch (esteso) {
        case SQLITE_READONLY_DBMOVED:
            causa = QStringLiteral(
                "dopo la sua apertura il file è stato spostato, sostituito o eliminato (per esempio da "
                "un'altra postazione, con il ripristino o l'eliminazione dell'azienda)");
            rimedio = QStringLiteral("Chiudere e riaprire l'azienda.");
            break;
#ifdef SQLITE_READONLY_DIRECTORY
        // Defined only by newer SQLite headers, hence the condition around it; without it the
        // default case finds the same cause through CausaSolaLettura.
        case SQLITE_READONLY_DIRECTORY:
            causa = kCartellaSolaLettura;
            break;
#endif
        case SQLITE_READONLY_ROLLBACK:
            causa = QStringLiteral(
                        "un salvataggio interrotto va annullato con il suo giornale ('%1-journal'), ma il "
                        "file o la "
                        "sua cartella è di sola lettura")
                        .arg(file);
            break;
        case SQLITE_READONLY_RECOVERY:
            causa = QStringLiteral("un'altra connessione sta recuperando l'archivio dopo un'interruzione");
            rimedio = QStringLiteral("Riprovare fra qualche istante.");
            break;
        case SQLITE_READONLY_CANTLOCK:
            causa =
                QStringLiteral("il file della memoria condivisa dell'archivio ('%1-shm') è di sola lettura")
                    .arg(file);
            break;
        default:
            // The code alone does not say why, so the file system is asked first, then the way the
            // connection was opened; a general sentence closes the list, so that the message is
            // not left without a cause.
            causa = file.isEmpty() ? QString() : CausaSolaLettura(file);
            if (causa.isEmpty() && db && sqlite3_db_readonly(db, "main") == 1)
                causa = QStringLiteral("l'archivio è stato aperto in sola lettura");
            if (causa.isEmpty()) causa = QStringLiteral("l'archivio è di sola lettura");
            break;
    }
    const QString archivio =
        file.isEmpty() ? QStringLiteral("l'archivio") : QStringLiteral("l'archivio '%1'").arg(file);
    QString testo = QStringLiteral("Impossibile aggiornare %1: %2. Nessuna modifica è stata salvata.")
                        .arg(archivio, causa);
    if (!rimedio.isEmpty()) testo += u' ' + rimedio;
    // The causes share one number, so callers can test for 3027 and leave the difference to the
    // text.
    return vb::Errore(3027, testo, origine);
}

}  // namespace

int ApriFile(const QByteArray& nome, sqlite3** db, int modo) {
    static std::once_flag avviata;
    // The engine accepts this setting only before it is initialised, which the first opening does,
    // hence the single call ahead of it. It turns off the memory statistics, whose upkeep takes a
    // lock shared by the threads at allocations.
    std::call_once(avviata, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    // Even when opening fails *db may hold a handle: it carries the error for Errore, and the
    // caller has to close it.
    return sqlite3_open_v2(nome.constData(), db, modo, nullptr);
}

// Goes from the precise to the general: the extended constraint codes, then the primary code, then
// the engine's message, since a missing table and a syntax error share one generic code. Without a
// connection the code's standard text is used.
vb::Errore Errore(sqlite3* db, int codice, const QString& sql) {
    const int esteso = db ? sqlite3_extended_errcode(db) : codice;
    const QString msg =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(codice));
    const QString origine = QStringLiteral("Motore archivi");
    Q_UNUSED(sql);
    switch (esteso) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return vb::Errore(
                3022,
                QStringLiteral("Le modifiche richieste alla tabella non sono state eseguite correttamente "
                               "perché verrebbero creati valori duplicati nell'indice, nella chiave "
                               "primaria o nella relazione."),
                origine);
        case SQLITE_CONSTRAINT_CHECK:
            // The engine's message carries the name of the constraint that failed, and the prefix
            // marks those that limit a field's length; the other checks are reported as validation
            // rules.
            if (msg.contains(QLatin1String(kPrefissoVincoloLunghezza)))
                return vb::Errore(
                    3163,
                    QStringLiteral("Il campo è troppo piccolo per accettare la quantità di dati che si è "
                                   "tentato di aggiungere."),
                    origine);
            return vb::Errore(
                3317, QStringLiteral("Uno o più valori non sono consentiti dalle regole di convalida."),
                origine);
        case SQLITE_CONSTRAINT_NOTNULL: {
            // The message ends with table and column, "NOT NULL constraint failed: Clienti.Nome",
            // and what follows the last dot is the field, Nome.
            QString campo = msg.section(QLatin1Char('.'), -1);
            return vb::Errore(
                3314,
                QStringLiteral("Il campo '%1' non può contenere un valore Null perché la proprietà "
                               "Required per questo campo è impostata a True.")
                    .arg(campo),
                origine);
        }
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return vb::Errore(
                3201,
                QStringLiteral("Impossibile aggiungere o modificare il record. È necessario un record "
                               "correlato nella tabella collegata."),
                origine);
        default:
            break;
    }
    // The low byte of an extended code is its primary code: 261, busy during a recovery, is 5 +
    // 256 and lands on SQLITE_BUSY.
    switch (codice & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: {
            // The archive named: a workstation keeps several open.
            const QString file = fileArchivio(db);
            return vb::Errore(3260,
                              !file.isEmpty()
                                  ? QStringLiteral("Impossibile aggiornare. L'archivio '%1' è bloccato "
                                                   "da un altro utente: riprovare quando ha terminato.")
                                        .arg(file)
                                  : QStringLiteral("Impossibile aggiornare. Archivio bloccato da un "
                                                   "altro utente."),
                              origine);
        }
        case SQLITE_NOTADB:
            return vb::Errore(3343, QStringLiteral("Formato di database non riconosciuto."), origine);
        case SQLITE_CANTOPEN:
            // On an archive that is there: the journal of a save that cannot be made beside it
            // (older engines say so only this way).
            if (const QString nome = fileArchivio(db);
                !nome.isEmpty() && QFileInfo::exists(nome) && !CausaSolaLettura(nome).isEmpty())
                return erroreSolaLettura(db, SQLITE_READONLY, origine);
            // Reached when there is no file, or when nothing about it or its folder forbids
            // writing.
            return vb::Errore(3044, QStringLiteral("Impossibile aprire il file dell'archivio."), origine);
        case SQLITE_READONLY:
            return erroreSolaLettura(db, esteso, origine);
        case SQLITE_FULL: {
            const QString file = fileArchivio(db);
            return vb::Errore(
                3026,
                !file.isEmpty()
                    ? QStringLiteral("Spazio su disco insufficiente per l'archivio '%1'.").arg(file)
                    : QStringLiteral("Spazio su disco insufficiente."),
                origine);
        }
        default:
            break;
    }
    // A function that writes another archive (sqlcipher_export into an attached one) passes the
    // engine's text of a full disk on as its own error: which archive it was, its caller knows.
    if (msg == QLatin1String(sqlite3_errstr(SQLITE_FULL)))
        return vb::Errore(3026, QStringLiteral("Spazio su disco insufficiente."), origine);
    // The name follows the first colon: "no such table: Clienti" gives Clienti. Taking the rest of
    // the message keeps a name that contains a colon itself.
    if (msg.startsWith(QLatin1String("no such table")) || msg.startsWith(QLatin1String("no such view")))
        return vb::Errore(-2147217865,
                          QStringLiteral("Impossibile trovare la tabella di input o la query '%1'.")
                              .arg(msg.section(QLatin1Char(':'), 1).trimmed()),
                          origine);
    // The name is the second word: "table Clienti already exists" gives Clienti.
    if (msg.contains(QLatin1String("already exists")))
        return vb::Errore(
            3010, QStringLiteral("La tabella '%1' esiste già.").arg(msg.section(QLatin1Char(' '), 1, 1)),
            origine);
    // Jet takes a name it does not know for a parameter without a value, so an unknown column is
    // reported in those terms.
    if (msg.startsWith(QLatin1String("no such column")))
        return vb::Errore(
            -2147217904,
            QStringLiteral("Nessun valore specificato per alcuni parametri necessari (campo '%1').")
                .arg(msg.section(QLatin1Char(':'), 1).trimmed()),
            origine);
    if (msg.contains(QLatin1String("syntax error")) || msg.startsWith(QLatin1String("near ")))
        return vb::Errore(-2147217900,
                          QStringLiteral("Errore di sintassi nell'istruzione SQL (%1).").arg(msg), origine);
    // The engine's own text is kept here, and with it the messages that the SQL functions raise
    // through protetto.
    return vb::Errore(-2147467259, QStringLiteral("Errore del motore archivi: %1").arg(msg), origine);
}

// The caller owns the statement returned and must finalize it. When this throws, nothing is left
// to release.
sqlite3_stmt* Prepara(sqlite3* db, const QString& sql) {
    if (!db)
        throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."),
                         QStringLiteral("Motore archivi"));
    const QByteArray b = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* resto = nullptr;
    const int rc = sqlite3_prepare_v2(db, b.constData(), int(b.size()), &st, &resto);
    if (rc != SQLITE_OK) {
        // The error is built first, from the connection's last message, which later calls on it
        // may replace.
        vb::Errore e = Errore(db, rc, sql);
        sqlite3_finalize(st);
        throw e;
    }
    // An empty text, or one made of comments alone, is no error for the engine: it returns success
    // and no statement.
    if (!st)
        throw vb::Errore(-2147217900, QStringLiteral("Istruzione SQL vuota."),
                         QStringLiteral("Motore archivi"));
    // One statement at a time, as Jet: a second one is refused, never silently dropped.
    for (; resto && *resto; ++resto) {
        // Blanks and semicolons may follow, so "DELETE FROM t; ;" runs. Other characters are
        // refused, even a comment placed after the semicolon.
        if (*resto != ';' && !QChar::isSpace(uchar(*resto))) {
            sqlite3_finalize(st);
            throw vb::Errore(3142, QStringLiteral("Caratteri trovati dopo la fine dell'istruzione SQL."),
                             QStringLiteral("Motore archivi"));
        }
    }
    return st;
}

// Prepares, binds, runs to the end and releases, dropping the rows of a SELECT. The count returned
// is meaningful after INSERT, UPDATE or DELETE; other statements leave the connection's previous
// count in place.
long long Esegui(sqlite3* db, const QString& sql, const QList<vb::Variante>& parametri) {
    sqlite3_stmt* st = Prepara(db, sql);
    try {
        LegaTutti(st, parametri);
    } catch (...) {
        // Lega throws for an amount it cannot store exactly; without this the statement would stay
        // open and keep the connection from closing.
        sqlite3_finalize(st);
        throw;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        vb::Errore e = Errore(db, rc, sql);
        sqlite3_finalize(st);
        throw e;
    }
    sqlite3_finalize(st);
    return sqlite3_changes(db);
}

// For a statement the caller prepared and keeps: it is not finalized here, and can be run again
// after a failure as well as after a success.
long long EseguiPreparata(sqlite3* db, sqlite3_stmt* st, const QString& sql,
                          const QList<vb::Variante>& parametri) {
    // Runs on every way out. Without the reset the statement could keep its lock on the archive,
    // and without clearing the bindings a later run with fewer values would reuse the old ones.
    struct Riporta {
        sqlite3_stmt* st;
        ~Riporta() {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } riporta{st};
    LegaTutti(st, parametri);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    // The exception is built before riporta's destructor resets the statement, so it still reads
    // the message of the failed step.
    if (rc != SQLITE_DONE) throw Errore(db, rc, sql);
    return sqlite3_changes(db);
}

}  // namespace motore
}  // namespace db
