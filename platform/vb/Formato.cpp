/*
 * Turns a value and a pattern into Italian text, with a comma before the decimals and dots between
 * the groups. The Format overloads ask eFormatoData whether the pattern is for dates or for
 * numbers. A number becomes a Decimale, a string of digits with a scale, which formattaNumero
 * rounds for the section it picks and applicaSezione lays over that section's tokens. A date is
 * written by formattaData from the tokens of tokenData. The serial number joins the two paths, so
 * a number can be shown as a date and a date as a number.
 */
#include "platform/vb/Formato.h"

#include "platform/vb/Date.h"

#include <QStringList>
#include <QVector>
#include <charconv>
#include <cmath>

namespace vb {

namespace {

// ---------------------------------------------------------------------------------------
// Numbers as exact decimals: the digits of the magnitude and how many of them are decimals.
// Amounts, whole numbers and numeric texts reach the pattern without passing through double.

struct Decimale {
    // The value is cifre divided by ten to the power of scala, with the sign apart: -12,5 is true,
    // "125", 1. The scale may exceed the number of digits, as with 0,0005 held as "5" and 4;
    // arrotonda adds the leading zeros.
    bool negativo = false;
    QString cifre;  // digits only, at least one
    int scala = 0;  // digits after the decimal point
};

Decimale daIntero128(__int128 v, int scala) {
    Decimale d;
    d.negativo = v < 0;
    // The most negative value has no positive counterpart in the signed type, so one is added
    // before the negation and given back in the unsigned one.
    unsigned __int128 m =
        d.negativo ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
    QString s;
    // The loop runs at least once, so that zero yields the digit "0" and not an empty text.
    do {
        s.prepend(QChar(u'0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    d.cifre = s;
    d.scala = scala;
    return d;
}

// Mantissa and exponent texts ("1.25e-05", "-12,5", "1.234,5") into digits and scale.
// decimale is the decimal separator, gruppo the grouping one (null when none).
bool leggiDecimale(QString s, QChar decimale, QChar gruppo, Decimale* out) {
    // Returns false and leaves out untouched when the text holds anything but a sign, digits, one
    // decimal separator, grouping marks before it and an exponent. The grouping marks are dropped
    // without checking their positions.
    s = s.trimmed();
    Decimale d;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        d.negativo = s.startsWith(u'-');
        s = s.mid(1);
    }
    int esponente = 0;
    const int e = s.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e >= 0) {
        bool ok = false;
        esponente = s.mid(e + 1).toInt(&ok);
        if (!ok) return false;
        s.truncate(e);
    }
    bool inFrazione = false;
    int frazione = 0;
    for (QChar c : s) {
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            d.cifre += c;
            if (inFrazione) ++frazione;
        } else if (c == decimale && !inFrazione) {
            inFrazione = true;
        } else if (!gruppo.isNull() && c == gruppo && !inFrazione) {
            continue;
        } else {
            return false;
        }
    }
    if (d.cifre.isEmpty()) return false;
    // The exponent only moves the decimal point: "1.25e-05" has two decimals and exponent -5, so
    // digits "125" and scale 7. A negative scale is turned into zeros: "3.2e6" gives 1 - 6 = -5,
    // hence "3200000" and scale 0.
    d.scala = frazione - esponente;
    if (d.scala < 0) {
        d.cifre += QString(-d.scala, u'0');
        d.scala = 0;
    }
    *out = d;
    return true;
}

// A double counts by its fifteen significant digits, the form CStr shows: 0.285 * 100 is
// 28,5 and rounds to 29, not to the 28 of its binary value 28.4999999999999964.
// std::to_chars ignores the process locale: printf would write an Italian decimal comma.
Decimale daDouble(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    Decimale d;
    leggiDecimale(QString::fromLatin1(buf, r.ptr - buf), u'.', QChar(), &d);
    return d;
}

// Rounds half away from zero to n decimals (n >= 0); the result has exactly n decimals.
Decimale arrotonda(Decimale d, int n) {
    // Nothing to cut here, only zeros to add on the right. The zeros on the left then guarantee at
    // least one digit before the decimals, which applicaSezione relies on when it splits the
    // digits by the scale.
    if (d.scala <= n) {
        d.cifre += QString(n - d.scala, u'0');
        d.scala = n;
        if (d.cifre.size() < n + 1) d.cifre.prepend(QString(n + 1 - d.cifre.size(), u'0'));
        return d;
    }
    // tieni is how many digits survive, and the digit at that position decides the rounding: "285"
    // with scale 1 to no decimals keeps 2, sees the 5 and gives "29". At 0 the first digit itself
    // decides; below 0 an unwritten zero stands at the cut, so the value rounds down to zero.
    const int tieni = d.cifre.size() - (d.scala - n);
    const bool suPerUno = tieni >= 0 && tieni < d.cifre.size() && d.cifre[tieni].unicode() >= '5';
    QString c = tieni > 0 ? d.cifre.left(tieni) : QString();
    if (c.isEmpty()) c = QStringLiteral("0");
    if (suPerUno) {
        // The carry runs left through the nines, and when there is nothing but nines a new digit
        // is put in front: 9,99 to one decimal keeps "99", which becomes "100", that is 10,0.
        int i = c.size() - 1;
        while (i >= 0 && c[i] == u'9') c[i--] = u'0';
        if (i < 0)
            c.prepend(u'1');
        else
            c[i] = QChar(c[i].unicode() + 1);
    }
    if (c.size() < n + 1) c.prepend(QString(n + 1 - c.size(), u'0'));
    d.cifre = c;
    d.scala = n;
    return d;
}

bool eZero(const Decimale& d) {
    for (QChar c : d.cifre)
        if (c != u'0') return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Patterns: sections split at ";" and tokens, with quoted and escaped literals.

enum class Tipo { Zero, Cancelletto, Virgola, Punto, Percento, Letterale };

// testo is filled for literals only; the other kinds are fully told by tipo.
struct Token {
    Tipo tipo;
    QString testo;
};

// Quotes and backslashes stay in the pieces, because tokenNumerici reads them again; here they
// only keep a ";" inside a literal from splitting. The list has at least one element, even for an
// empty pattern, so taking the first one is valid.
QStringList sezioni(const QString& formato) {
    QStringList out;
    QString corrente;
    bool virgolette = false;
    for (int i = 0; i < formato.size(); ++i) {
        const QChar c = formato[i];
        if (c == u'"') virgolette = !virgolette;
        // The escaped character is copied together with its backslash, so an escaped quote does
        // not open a literal and an escaped ";" does not end the section.
        if (c == u'\\' && !virgolette && i + 1 < formato.size()) {
            corrente += c;
            corrente += formato[++i];
            continue;
        }
        if (c == u';' && !virgolette) {
            out << corrente;
            corrente.clear();
        } else {
            corrente += c;
        }
    }
    out << corrente;
    return out;
}

QVector<Token> tokenNumerici(const QString& sezione) {
    QVector<Token> t;
    // Neighbouring literal characters are joined into one token.
    auto letterale = [&t](const QString& s) {
        if (!t.isEmpty() && t.last().tipo == Tipo::Letterale)
            t.last().testo += s;
        else
            t.push_back({Tipo::Letterale, s});
    };
    for (int i = 0; i < sezione.size(); ++i) {
        const QChar c = sezione[i];
        if (c == u'"') {
            // A quote left open takes the rest of the section as literal text.
            const int fine = sezione.indexOf(u'"', i + 1);
            letterale(sezione.mid(i + 1, (fine < 0 ? sezione.size() : fine) - i - 1));
            i = fine < 0 ? sezione.size() : fine;
        } else if (c == u'\\' && i + 1 < sezione.size()) {
            letterale(QString(sezione[++i]));
        } else if (c == u'0') {
            t.push_back({Tipo::Zero, {}});
        } else if (c == u'#') {
            t.push_back({Tipo::Cancelletto, {}});
        } else if (c == u',') {
            t.push_back({Tipo::Virgola, {}});
        } else if (c == u'.') {
            t.push_back({Tipo::Punto, {}});
        } else if (c == u'%') {
            t.push_back({Tipo::Percento, {}});
        } else {
            letterale(QString(c));
        }
    }
    return t;
}

bool segnaposto(const Token& t) {
    return t.tipo == Tipo::Zero || t.tipo == Tipo::Cancelletto;
}

// Works on the tokens and not on the raw text, so that a "0" or "#" inside quotes or after a
// backslash does not count.
bool haSegnaposti(const QString& sezione) {
    for (const Token& t : tokenNumerici(sezione))
        if (segnaposto(t)) return true;
    return false;
}

// Counts the placeholders after the first point, optional ones included: "0.0#" gives 2. This is
// the number of decimals formattaNumero rounds to.
int decimaliDi(const QVector<Token>& t) {
    int n = 0;
    bool dopo = false;
    for (const Token& k : t) {
        if (k.tipo == Tipo::Punto)
            dopo = true;
        else if (dopo && segnaposto(k))
            ++n;
    }
    return n;
}

bool haPercento(const QVector<Token>& t) {
    for (const Token& k : t)
        if (k.tipo == Tipo::Percento) return true;
    return false;
}

QString raggruppa(const QString& cifre) {
    QString out;
    const int n = cifre.size();
    for (int i = 0; i < n; ++i) {
        // A dot goes in wherever the digits still to write are a multiple of three: "1234567" gets
        // one before the 2 and one before the 5, giving "1.234.567".
        if (i > 0 && (n - i) % 3 == 0) out += u'.';
        out += cifre[i];
    }
    return out;
}

// One section applied to a value already rounded to the section's decimals (magnitude only).
QString applicaSezione(const QVector<Token>& t, const Decimale& d) {
    int punto = -1;
    for (int i = 0; i < t.size(); ++i)
        if (t[i].tipo == Tipo::Punto) {
            punto = i;
            break;
        }
    const int fineIntero = punto < 0 ? t.size() : punto;

    // Without its leading zeros a zero whole part becomes empty: "#" then shows nothing for it,
    // and "0" gets its digit back from minimo.
    QString intero = d.cifre.left(d.cifre.size() - d.scala);
    while (intero.startsWith(u'0')) intero.remove(0, 1);
    const QString frazione = d.cifre.right(d.scala);

    // Integer part: placeholders, grouping and the literals among them.
    QVector<int> posti;
    bool gruppi = false;
    for (int i = 0; i < fineIntero; ++i) {
        if (segnaposto(t[i]))
            posti << i;
        else if (t[i].tipo == Tipo::Virgola && !posti.isEmpty()) {
            // A comma asks for grouping only when it has integer placeholders on both sides; at
            // either end of the whole part it changes nothing.
            for (int j = i + 1; j < fineIntero; ++j)
                if (segnaposto(t[j])) gruppi = true;
        }
    }
    // The first "0" makes itself and every placeholder to its right compulsory: "#,##0" needs at
    // least 1 digit, "0#" needs 2.
    int minimo = 0;
    for (int k = 0; k < posti.size(); ++k)
        if (t[posti[k]].tipo == Tipo::Zero) {
            minimo = posti.size() - k;
            break;
        }
    QString cifre = intero;
    if (cifre.size() < minimo) cifre.prepend(QString(minimo - cifre.size(), u'0'));

    QString out;
    if (posti.isEmpty()) {
        // No integer placeholder: the whole part goes before the decimals (".00" shows
        // 1,50), and a section of literals alone ("0;\"negativo\"") shows just them.
        bool segnapostiFrazione = false;
        for (const Token& k : t)
            if (segnaposto(k)) segnapostiFrazione = true;
        for (int i = 0; i < fineIntero; ++i) {
            if (t[i].tipo == Tipo::Letterale)
                out += t[i].testo;
            else if (t[i].tipo == Tipo::Percento)
                out += u'%';
        }
        if (segnapostiFrazione) out += cifre;
    } else if (gruppi) {
        QString prima, mezzo, dopo;
        for (int i = 0; i < fineIntero; ++i) {
            // Grouped digits are written as one block, so the literals are sorted by their side of
            // it: a "Saldo " in quotes before "#,##0" gives "Saldo 1.234" for 1234.
            QString* dove = i < posti.first() ? &prima : (i > posti.last() ? &dopo : &mezzo);
            if (t[i].tipo == Tipo::Letterale)
                *dove += t[i].testo;
            else if (t[i].tipo == Tipo::Percento)
                *dove += u'%';
        }
        out = prima + raggruppa(cifre) + mezzo + dopo;
    } else {
        // Digits fill the placeholders from the right; the leftmost takes all that remain.
        int resto = cifre.size();
        QStringList pezzi;
        // Walking from the right lets a literal sit between digits: "00/00" shows 1234 as "12/34",
        // and 12345 as "123/45", the first placeholder taking "12". When the digits run out, an
        // optional placeholder adds nothing.
        for (int i = fineIntero - 1; i >= 0; --i) {
            const Token& k = t[i];
            if (k.tipo == Tipo::Letterale)
                pezzi.prepend(k.testo);
            else if (k.tipo == Tipo::Percento)
                pezzi.prepend(QStringLiteral("%"));
            else if (segnaposto(k)) {
                if (i == posti.first()) {
                    pezzi.prepend(cifre.left(resto));
                    resto = 0;
                } else if (resto > 0) {
                    pezzi.prepend(QString(cifre[--resto]));
                }
            }
        }
        out = pezzi.join(QString());
    }

    // Decimal part: trailing optional digits that are zero are left out, and so is the
    // decimal comma when no digit follows it.
    if (punto >= 0) {
        QVector<int> postiFrazione;
        for (int i = punto + 1; i < t.size(); ++i)
            if (segnaposto(t[i])) postiFrazione << i;
        int mostrate = postiFrazione.size();
        // With "0.0#" the value 1,5 arrives as the decimals "50": the last "#" falls on a zero and
        // goes, leaving "1,5". A "0" placeholder stops the trimming, so "0.00" keeps "1,50".
        while (mostrate > 0 && t[postiFrazione[mostrate - 1]].tipo == Tipo::Cancelletto &&
               frazione[mostrate - 1] == u'0')
            --mostrate;
        if (mostrate > 0) out += u',';
        int k = 0;
        for (int i = punto + 1; i < t.size(); ++i) {
            if (segnaposto(t[i])) {
                if (k < mostrate) out += frazione[k];
                // k advances for hidden digits too, so that literals after them are still written
                // while the trimmed digits stay out.
                ++k;
            } else if (t[i].tipo == Tipo::Letterale) {
                out += t[i].testo;
            } else if (t[i].tipo == Tipo::Percento) {
                out += u'%';
            }
        }
    }
    return out;
}

// Picks a section, rounds the value for it and, if the rounded value belongs to another section,
// starts once more with that one. An empty second or third section falls back to the first.
QString formattaNumero(Decimale d, const QString& formato) {
    const QStringList s = sezioni(formato);
    // The section is chosen on the value as it will be shown: an amount that rounds to
    // zero is a zero, never "-0,00" nor "(0,00)".
    auto scegli = [&s](bool negativo, bool zero) -> int {
        if (zero && s.size() >= 3 && !s[2].isEmpty()) return 2;
        if (negativo && !zero && s.size() >= 2 && !s[1].isEmpty()) return 1;
        return 0;
    };
    int indice = scegli(d.negativo, eZero(d));
    // Two rounds at most, since sections with different decimals could send the value back and
    // forth. With "0.00;(0)", -0,4 first takes the second section, rounds to zero there, moves to
    // the first and is shown as "-0,40".
    for (int giro = 0; giro < 2; ++giro) {
        const QVector<Token> t = tokenNumerici(s[indice]);
        Decimale v = d;
        if (haPercento(t)) {
            // A percent multiplies by a hundred by moving the scale, with no arithmetic on the
            // digits: 0,5 is "05" with scale 1, goes to -1, and becomes "050" with scale 0, shown
            // as 50. Several percent signs still scale once.
            v.scala -= 2;
            if (v.scala < 0) {
                v.cifre += QString(-v.scala, u'0');
                v.scala = 0;
            }
        }
        v = arrotonda(v, decimaliDi(t));
        const bool zero = eZero(v);
        // The sign tested is the one of the original value, while the zero test is on the rounded
        // one: -0,004 with "0.00;(0.00)" leaves the second section and comes out as "0,00".
        const int nuovo = scegli(d.negativo, zero);
        if (nuovo != indice && giro == 0) {
            indice = nuovo;
            continue;
        }
        QString out = applicaSezione(t, v);
        // Only the first section gets an automatic minus; a section for negatives brings its own
        // mark, such as parentheses.
        if (d.negativo && !zero && indice == 0) out.prepend(u'-');
        return out;
    }
    return QString();
}

// ---------------------------------------------------------------------------------------
// Dates.

// A pattern with a digit placeholder is a number pattern, whatever literal text it carries
// ("Saldo #,##0"); without one, a date letter makes it a date pattern.
bool eFormatoData(const QString& formato) {
    bool virgolette = false;
    bool lettere = false;
    for (int i = 0; i < formato.size(); ++i) {
        const QChar c = formato[i];
        // Quoted text and escaped characters are passed over, so letters in a literal do not make
        // a date pattern and a quoted digit does not make a number pattern.
        if (c == u'"') virgolette = !virgolette;
        if (virgolette) continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'0' || c == u'#') return false;
        const QChar l = c.toLower();
        if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u'n' || l == u's' || l == u'q' ||
            l == u'w')
            lettere = true;
    }
    return lettere;
}

// An empty codice marks a literal. For the "ampm" and "ap" codes testo keeps the pattern's own
// spelling, from which formattaData takes upper or lower case.
struct TokenData {
    QString codice;  // lower-case run of one letter ("dd", "mmmm") or empty for a literal
    QString testo;
};

QVector<TokenData> tokenData(const QString& f) {
    QVector<TokenData> t;
    auto letterale = [&t](const QString& s) {
        if (!t.isEmpty() && t.last().codice.isEmpty())
            t.last().testo += s;
        else
            t.push_back({QString(), s});
    };
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        const QChar l = c.toLower();
        if (c == u'"') {
            const int fine = f.indexOf(u'"', i + 1);
            letterale(f.mid(i + 1, (fine < 0 ? f.size() : fine) - i - 1));
            i = fine < 0 ? f.size() : fine + 1;
        } else if (c == u'\\' && i + 1 < f.size()) {
            letterale(QString(f[i + 1]));
            // Tested ahead of the single letters, otherwise each "M" of "AM/PM" would be read as a
            // month.
            i += 2;
        } else if (f.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
            t.push_back({QStringLiteral("ampm"), f.mid(i, 5)});
            i += 5;
        } else if (f.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0) {
            t.push_back({QStringLiteral("ap"), f.mid(i, 3)});
            i += 3;
        } else if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u'n' || l == u's' || l == u'q' ||
                   l == u'w') {
            // A run of the same letter, in either case, is one code, and its length selects the
            // form: "d" is 5, "dd" is 05, "ddd" and "dddd" are day names.
            int j = i;
            while (j < f.size() && f[j].toLower() == l) ++j;
            t.push_back({f.mid(i, j - i).toLower(), QString()});
            i = j;
        } else {
            letterale(QString(c));  // "/" and ":" are the Italian separators themselves
            ++i;
        }
    }
    // "m" and "mm" right after an hour, or right before seconds, are minutes.
    for (int k = 0; k < t.size(); ++k) {
        if (t[k].codice != u"m" && t[k].codice != u"mm") continue;
        // Literals are skipped in both directions to find the neighbouring codes. In "dd/mm/yyyy
        // hh:mm" the first "mm" has "dd" before it and "yyyy" after it and stays a month; the
        // second follows "hh" and becomes "nn".
        int p = k - 1;
        while (p >= 0 && t[p].codice.isEmpty()) --p;
        int n = k + 1;
        while (n < t.size() && t[n].codice.isEmpty()) ++n;
        const bool dopoOra = p >= 0 && t[p].codice.startsWith(u'h');
        const bool primaSecondi = n < t.size() && t[n].codice.startsWith(u's');
        if (dopoOra || primaSecondi)
            t[k].codice = t[k].codice == u"m" ? QStringLiteral("n") : QStringLiteral("nn");
    }
    return t;
}

QString dueCifre(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

QString formattaData(const QDateTime& dt, const QString& formato) {
    const QVector<TokenData> t = tokenData(formato);
    // The marker may come after the hour in the pattern, so the whole list is searched before
    // anything is written.
    bool dodici = false;
    for (const TokenData& k : t)
        if (k.codice == u"ampm" || k.codice == u"ap") dodici = true;
    const QDate d = dt.date();
    const QTime o = dt.time();
    int ora = o.hour();
    if (dodici) {
        // On the twelve-hour clock midnight and noon are both 12: 0 and 12 leave remainder 0, and
        // 15 becomes 3.
        ora %= 12;
        if (ora == 0) ora = 12;
    }
    QString out;
    for (const TokenData& k : t) {
        const QString& c = k.codice;
        if (c.isEmpty())
            out += k.testo;
        else if (c == u"d")
            out += QString::number(d.day());
        else if (c == u"dd")
            out += dueCifre(d.day());
        else if (c == u"ddd")
            out += NomeGiorno(d.dayOfWeek() % 7 + 1, true);
        else if (c == u"dddd")
            out += NomeGiorno(d.dayOfWeek() % 7 + 1);
        else if (c == u"ddddd")
            out += formattaData(dt, QStringLiteral("dd/mm/yyyy"));
        else if (c.startsWith(u'd'))
            out += formattaData(dt, QStringLiteral("dddd d mmmm yyyy"));
        else if (c == u"m")
            out += QString::number(d.month());
        else if (c == u"mm")
            out += dueCifre(d.month());
        else if (c == u"mmm")
            out += NomeMese(d.month(), true);
        else if (c.startsWith(u'm'))
            out += NomeMese(d.month());
        else if (c == u"y")
            out += QString::number(d.dayOfYear());
        else if (c == u"yy" || c == u"yyy")
            out += dueCifre(d.year() % 100);
        else if (c.startsWith(u'y'))
            out += QString::number(d.year()).rightJustified(4, u'0');
        else if (c == u"h")
            out += QString::number(ora);
        else if (c.startsWith(u'h'))
            out += dueCifre(ora);
        else if (c == u"n")
            out += QString::number(o.minute());
        else if (c.startsWith(u'n'))
            out += dueCifre(o.minute());
        else if (c == u"s")
            out += QString::number(o.second());
        else if (c.startsWith(u's'))
            out += dueCifre(o.second());
        else if (c.startsWith(u'q'))
            out += QString::number((d.month() - 1) / 3 + 1);
        else if (c == u"w")
            out += QString::number(d.dayOfWeek() % 7 + 1);
        else if (c.startsWith(u'w'))
            out += QString::number(d.weekNumber());
        else if (c == u"ampm") {
            // Decided on the hour of the day, since ora has already been reduced to twelve: 12:00
            // is pm and 00:00 is am.
            const bool pm = o.hour() >= 12;
            const bool minuscolo = k.testo[0].isLower();
            out += minuscolo ? (pm ? u"pm" : u"am") : (pm ? u"PM" : u"AM");
        } else if (c == u"ap") {
            const bool pm = o.hour() >= 12;
            const bool minuscolo = k.testo[0].isLower();
            out += minuscolo ? (pm ? u"p" : u"a") : (pm ? u"P" : u"A");
        }
    }
    return out;
}

// Reads the number a text shows, in Italian form ("1.234,56", "-0,5", "1e3"), exactly.
bool numeroDaTesto(const QString& testo, Decimale* d) {
    // The first call only asks whether the text is a number; the digits are then read from the
    // text itself, so a long amount keeps them all instead of the fifteen of daDouble.
    if (!leggiNumeroItaliano(testo, nullptr)) return false;
    return leggiDecimale(testo, u',', u'.', d);
}

}  // namespace

QString Format(const Valuta& valore, const QString& formato) {
    if (formato.isEmpty()) return valore.testoItaliano();
    if (eFormatoData(formato)) return formattaData(DataDaSeriale(valore.toDouble()), formato);
    // The raw integer of an amount counts ten-thousandths, hence the scale of 4: 12345 is 1,2345.
    return formattaNumero(daIntero128(valore.grezzo(), 4), formato);
}

QString Format(const QDateTime& valore, const QString& formato) {
    if (!valore.isValid()) return QString();
    if (formato.isEmpty()) return Variante(valore).CStr();
    // A number pattern shows the date's serial: 01/01/2000 with "0" gives "36526". A pattern with
    // neither placeholders nor date letters goes on to formattaData, which writes its literal
    // text.
    if (!eFormatoData(formato) && haSegnaposti(sezioni(formato).first())) {
        return formattaNumero(daDouble(SerialeDaData(valore)), formato);
    }
    return formattaData(valore, formato);
}

QString Format(const QDate& valore, const QString& formato) {
    if (!valore.isValid()) return QString();
    return Format(QDateTime(valore, QTime(0, 0)), formato);
}

QString Format(const Variante& valore, const QString& formato) {
    // These types are settled before the pattern is examined. Null gives an empty text unless the
    // pattern has a fourth section, and Empty gives an empty text for any pattern.
    switch (valore.tipo()) {
        case TipoVariante::Null: {
            const QStringList s = sezioni(formato);
            return s.size() >= 4
                       ? applicaSezione(tokenNumerici(s[3]), Decimale{false, QStringLiteral("0"), 0})
                       : QString();
        }
        case TipoVariante::Empty:
            return QString();
        case TipoVariante::Data:
            return Format(valore.CDate(), formato);
        default:
            break;
    }
    if (formato.isEmpty()) return valore.CStr();
    const bool data = eFormatoData(formato);
    Decimale d;
    switch (valore.tipo()) {
        case TipoVariante::Valuta:
            return Format(valore.CCur(), formato);
        case TipoVariante::Intero:
        case TipoVariante::Booleano:
            // Whole numbers go in as integers with scale 0, so they keep all their digits.
            d = daIntero128(valore.CLng(), 0);
            break;
        case TipoVariante::Doppio:
            d = daDouble(valore.CDbl());
            break;
        case TipoVariante::Testo: {
            const QString testo = valore.CStr();
            if (data) {
                // With a date pattern a text is tried as a date first and as a serial number next;
                // a text that is neither comes back unchanged.
                const QDateTime dt = leggiData(testo);
                if (dt.isValid()) return formattaData(dt, formato);
                double seriale = 0;
                if (leggiNumeroItaliano(testo, &seriale))
                    return formattaData(DataDaSeriale(seriale), formato);
                return testo;
            }
            // A text that reads as a number is formatted as that number; any other text
            // is shown as it is.
            if (!numeroDaTesto(testo, &d)) return testo;
            break;
        }
        default:
            return valore.CStr();
    }
    // Amounts and texts have already returned when the pattern is for dates, so only whole
    // numbers, booleans and doubles get here, read as serials. DataDaSeriale raises an overflow
    // for a value beyond its range.
    if (data) {
        return formattaData(
            DataDaSeriale(valore.tipo() == TipoVariante::Doppio ? valore.CDbl()
                                                                : static_cast<double>(valore.CLng())),
            formato);
    }
    return formattaNumero(d, formato);
}

}  // namespace vb
