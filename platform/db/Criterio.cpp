/*
 * Turns the text of a criterion into a tree of nodes and tests that tree against a row whose
 * values are supplied by a callback. Leggi runs the reader over the text once; Valuta then walks
 * the finished tree, which it does not change, so one criterion can be tested on many rows. At
 * each leaf the field's ADO type, not the form of the literal, decides how the two sides are
 * compared. ConfrontaValori stands apart from the tree: it orders two field values and shares the
 * type tests and text comparison used by the leaves.
 */
#include "platform/db/Criterio.h"

#include "platform/db/Database.h"
#include "platform/db/Motore.h"
#include "platform/vb/Errore.h"

#include <QDateTime>
#include <QRegularExpression>
#include <optional>

namespace db {

namespace {

const QString kOrigine = QStringLiteral("Motore archivi");

// Quotes the whole criterion, not the point where reading stopped, so every syntax error in one
// text gives the same message.
vb::Errore criterioNonValido(const QString& testo) {
    return vb::Errore(3001, QStringLiteral("Criterio non valido: %1").arg(testo), kOrigine);
}

bool eTesto(int t) {
    return t == adVarWChar || t == adLongVarWChar || t == 129 || t == 130 || t == 200 || t == 201;
}
bool eIntero(int t) {
    return t == adSmallInt || t == adInteger || t == adUnsignedTinyInt || t == 20 || t == 16;
}

enum class Op { Uguale, Diverso, Minore, Maggiore, MinoreUguale, MaggioreUguale, Like };

// The kind tells which member counts: testo for Testo and Numero, data for Data, vero for
// Booleano. A fresh literal is Null, and letterale() relies on that when it reads NULL.
struct Letterale {
    enum Genere { Null, Testo, Numero, Data, Booleano } genere = Null;
    QString testo;  // text, or the number as written (decimal point)
    QDateTime data;
    bool vero = false;
};

// Matches the whole text against a pattern where * or % stands for any run of characters, even an
// empty one, and ? or _ for exactly one. Only the last star is remembered: rj is the pattern
// position after it, ri the text position where its run ends. With "abcab" and "*ab", the first
// "ab" leaves text over, so the run grows from ri = 0 to ri = 3, where "ab" reaches the end.
bool corrisponde(QStringView t, QStringView m) {
    int i = 0, j = 0, ri = -1, rj = -1;
    const int n = int(t.size()), k = int(m.size());
    auto uguali = [](QChar a, QChar b) {
        // Single characters go through the archive collation, so LIKE ignores case just as the
        // other text comparisons do.
        return ConfrontaTestiJet(QStringView(&a, 1), QStringView(&b, 1)) == 0;
    };
    while (i < n) {
        if (j < k && (m[j] == QLatin1Char('*') || m[j] == QLatin1Char('%'))) {
            rj = ++j;
            ri = i;
            continue;
        }
        if (j < k && (m[j] == QLatin1Char('?') || m[j] == QLatin1Char('_') || uguali(t[i], m[j]))) {
            ++i;
            ++j;
            continue;
        }
        // On a mismatch the last star takes in one more character and the pattern resumes just
        // after it. Without a star there is nothing to retry.
        if (rj >= 0) {
            i = ++ri;
            j = rj;
            continue;
        }
        return false;
    }
    while (j < k && (m[j] == QLatin1Char('*') || m[j] == QLatin1Char('%'))) ++j;
    return j == k;
}

int segno(long long x) {
    return x < 0 ? -1 : (x > 0 ? 1 : 0);
}
template <typename T>
int confronta(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Gives the literal as an amount, with True as -1 and False as 0. Quoted text is tried first in
// SQL form and then through daTesto. Null and date literals give nullopt, which makes the
// comparison fail.
std::optional<vb::Valuta> comeValuta(const Letterale& l) {
    if (l.genere == Letterale::Numero) return vb::Valuta::daTestoSql(l.testo);
    if (l.genere == Letterale::Booleano) return vb::Valuta::daIntero(l.vero ? -1 : 0);
    if (l.genere == Letterale::Testo) {
        if (auto v = vb::Valuta::daTestoSql(l.testo.trimmed())) return v;
        return vb::Valuta::daTesto(l.testo);
    }
    return std::nullopt;
}

// An invalid QDateTime means that the literal is no date; the caller must test isValid() before
// comparing.
QDateTime comeData(const Letterale& l) {
    if (l.genere == Letterale::Data) return l.data;
    if (l.genere == Letterale::Testo) {
        const QDateTime d = motore::DataDaTesto(l.testo);
        return d.isValid() ? d : vb::leggiData(l.testo);
    }
    return {};
}

// The comparison of a field's value with a literal: negative, zero, positive, or nullopt when
// they cannot be compared (the row does not meet the criterion).
std::optional<int> paragona(const vb::Variante& v, int tipo, const Letterale& l) {
    // A conversion that raises counts as "cannot be compared", so one odd value in a row drops
    // that row instead of stopping the whole search.
    try {
        if (eTesto(tipo)) {
            // Against a text field a date literal becomes day-first text: #12/31/2024# is compared
            // as "31/12/2024", character by character and not by calendar.
            const QString b =
                l.genere == Letterale::Data ? l.data.toString(QStringLiteral("dd/MM/yyyy")) : l.testo;
            return ConfrontaTestiJet(v.testo(), b);
        }
        if (tipo == adBoolean) {
            bool b = false;
            if (l.genere == Letterale::Booleano)
                b = l.vero;
            else if (auto x = comeValuta(l))
                b = !x->zero();
            else
                return std::nullopt;
            // Both sides become -1 or 0, so True sorts below False, the same order ConfrontaValori
            // gives.
            return confronta(v.CBool() ? -1 : 0, b ? -1 : 0);
        }
        if (tipo == adDate) {
            const QDateTime d = comeData(l);
            if (!d.isValid()) return std::nullopt;
            return confronta(v.CDate(), d);
        }
        if (tipo == adCurrency || eIntero(tipo)) {
            const auto x = comeValuta(l);
            if (!x) return std::nullopt;
            // Integers are raised to amounts rather than the literal being cut to an integer, so a
            // field holding 12 does not equal 12.5.
            const vb::Valuta a = tipo == adCurrency ? v.CCur() : vb::Valuta::daIntero(v.CLng());
            return confronta(a, *x);
        }
        if (tipo == adDouble || tipo == adSingle) {
            // A number literal keeps all of its digits: 0.33334 is not the amount 0,3333.
            if (l.genere == Letterale::Numero) {
                bool ok = false;
                const double x = l.testo.toDouble(&ok);
                if (ok) return confronta(v.CDbl(), x);
            }
            // Quoted texts and booleans reach a floating-point field by way of an amount; number
            // literals normally returned above.
            const auto x = comeValuta(l);
            if (!x) return std::nullopt;
            return confronta(v.CDbl(), x->toDouble());
        }
        // Other types: by the value's own kind.
        if (v.tipo() == vb::TipoVariante::Testo) return ConfrontaTestiJet(v.testo(), l.testo);
        // The recursion goes one level deep at most, because adDate and adDouble are both handled
        // before this point.
        if (v.IsDate()) return paragona(v, adDate, l);
        if (v.IsNumeric()) return paragona(v, adDouble, l);
        return std::nullopt;
    } catch (const vb::Errore&) {
        return std::nullopt;
    }
}

}  // namespace

// A Termine uses campo, op and valore; E and O use only the two children, which must then both be
// set. Nodes are const once linked, so copies of a Criterio can share one tree.
struct Criterio::Nodo {
    enum Genere { Termine, E, O } genere = Termine;
    QString campo;
    Op op = Op::Uguale;
    Letterale valore;
    std::shared_ptr<const Nodo> sinistra, destra;
};

namespace {

// Recursive descent with one level per precedence: o() calls e(), which calls termine(). AND
// therefore binds tighter than OR: "A = 1 OR B = 2 AND C = 3" reads as A = 1 OR (B = 2 AND C = 3).
// The methods share the position i, each starting where the previous one stopped.
class Lettore {
  public:
    explicit Lettore(const QString& t) : s(t) {}

    std::shared_ptr<const Criterio::Nodo> espressione(bool soloUnTermine) {
        auto n = o(soloUnTermine);
        spazi();
        // Text left over is an error. This is also how soloUnTermine refuses AND and OR: their
        // loops do not run, so the word is still unread here.
        if (i < s.size()) throw criterioNonValido(s);
        return n;
    }

  private:
    // Held by reference, so the text must outlive the reader.
    const QString& s;
    qsizetype i = 0;

    void spazi() {
        while (i < s.size() && s[i].isSpace()) ++i;
    }
    // Consumes the keyword only when it stands as a whole word; otherwise i moves past spaces
    // alone and the caller can try another. The check on the following character keeps "ORDINE"
    // from being read as OR.
    bool parola(const char* p) {
        spazi();
        const QLatin1String w(p);
        if (s.mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        const qsizetype dopo = i + w.size();
        if (dopo < s.size() && (s[dopo].isLetterOrNumber() || s[dopo] == QLatin1Char('_'))) return false;
        i = dopo;
        return true;
    }
    std::shared_ptr<const Criterio::Nodo> o(bool solo) {
        auto a = e(solo);
        // Each further OR takes the tree built so far as its left child, so terms are evaluated in
        // the order written.
        while (!solo && parola("OR")) {
            auto n = std::make_shared<Criterio::Nodo>();
            n->genere = Criterio::Nodo::O;
            n->sinistra = a;
            n->destra = e(solo);
            a = n;
        }
        return a;
    }
    std::shared_ptr<const Criterio::Nodo> e(bool solo) {
        auto a = termine(solo);
        while (!solo && parola("AND")) {
            auto n = std::make_shared<Criterio::Nodo>();
            n->genere = Criterio::Nodo::E;
            n->sinistra = a;
            n->destra = termine(solo);
            a = n;
        }
        return a;
    }
    std::shared_ptr<const Criterio::Nodo> termine(bool solo) {
        spazi();
        // When a single term is wanted the parenthesis is not taken as a group; it falls through
        // to nomeCampo, which raises 3001 on it.
        if (!solo && i < s.size() && s[i] == QLatin1Char('(')) {
            ++i;
            auto n = o(solo);
            spazi();
            if (i >= s.size() || s[i] != QLatin1Char(')')) throw criterioNonValido(s);
            ++i;
            return n;
        }
        auto n = std::make_shared<Criterio::Nodo>();
        n->campo = nomeCampo();
        n->op = operatore();
        n->valore = letterale();
        return n;
    }
    QString nomeCampo() {
        spazi();
        // Brackets let a name hold spaces or other signs; everything up to the first closing
        // bracket is taken as it stands.
        if (i < s.size() && s[i] == QLatin1Char('[')) {
            const qsizetype fine = s.indexOf(QLatin1Char(']'), i);
            if (fine < 0) throw criterioNonValido(s);
            QString n = s.mid(i + 1, fine - i - 1);
            i = fine + 1;
            return n;
        }
        const qsizetype inizio = i;
        while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') ||
                                s[i] == QLatin1Char('.') || s[i] == QLatin1Char('$')))
            ++i;
        if (i == inizio) throw criterioNonValido(s);
        return s.mid(inizio, i - inizio);
    }
    Op operatore() {
        spazi();
        auto prendi = [&](const char* t, Op op) -> std::optional<Op> {
            const QLatin1String w(t);
            if (s.mid(i, w.size()) == w) {
                i += w.size();
                return op;
            }
            return std::nullopt;
        };
        // Two-character operators must come before their one-character beginnings. If "<" were
        // tried first, "<= 5" would leave "= 5" for the literal and raise 3001.
        for (auto [t, op] :
             {std::pair{"<>", Op::Diverso}, std::pair{"!=", Op::Diverso}, std::pair{"<=", Op::MinoreUguale},
              std::pair{">=", Op::MaggioreUguale}, std::pair{"=", Op::Uguale}, std::pair{"<", Op::Minore},
              std::pair{">", Op::Maggiore}})
            if (auto r = prendi(t, op)) return *r;
        if (parola("LIKE")) return Op::Like;
        throw criterioNonValido(s);
    }
    Letterale letterale() {
        spazi();
        Letterale l;
        if (i >= s.size()) throw criterioNonValido(s);
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            QString v;
            while (true) {
                if (i >= s.size()) throw criterioNonValido(s);
                if (s[i] == c) {
                    // A doubled delimiter stands for one: 'l''olio' gives l'olio. The other kind
                    // of quote is an ordinary character inside the text.
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        v += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s[i++];
            }
            l.genere = Letterale::Testo;
            l.testo = v;
            return l;
        }
        if (c == QLatin1Char('#')) {
            const qsizetype fine = s.indexOf(QLatin1Char('#'), i + 1);
            if (fine < 0) throw criterioNonValido(s);
            const QString d = s.mid(i + 1, fine - i - 1).trimmed();
            i = fine + 1;
            // Slashed dates are read month first, whatever the locale: #12/31/2024# is 31
            // December. Other forms go to DataDaTesto.
            static const QRegularExpression reMdy(QStringLiteral(
                "^(\\d{1,2})/(\\d{1,2})/(\\d{2,4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
            const auto m = reMdy.match(d);
            if (m.hasMatch()) {
                int a = m.captured(3).toInt();
                // Years of one or two digits turn at 30: 29 becomes 2029 and 30 becomes 1930.
                if (m.captured(3).size() <= 2) a += a < 30 ? 2000 : 1900;
                // Missing time groups are captured as empty and convert to 0, so a date alone
                // means midnight.
                l.data =
                    QDateTime(QDate(a, m.captured(1).toInt(), m.captured(2).toInt()),
                              QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
            } else {
                l.data = motore::DataDaTesto(d);
            }
            // Also stops dates that fit the pattern but not the calendar: #31/12/2024# asks for
            // month 31 and raises 3001 rather than being retried day first.
            if (!l.data.isValid()) throw criterioNonValido(s);
            l.genere = Letterale::Data;
            return l;
        }
        if (parola("NULL")) return l;
        if (parola("TRUE")) {
            l.genere = Letterale::Booleano;
            l.vero = true;
            return l;
        }
        if (parola("FALSE")) {
            l.genere = Letterale::Booleano;
            return l;
        }
        const qsizetype inizio = i;
        if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) ++i;
        while (i < s.size() && (s[i].isDigit() || s[i] == QLatin1Char('.'))) ++i;
        const QString numero = s.mid(inizio, i - inizio);
        // The second test admits plain whole numbers even when they cannot be read as an amount.
        if (!vb::Valuta::daTestoSql(numero) &&
            !numero.contains(QRegularExpression(QStringLiteral("^[-+]?\\d+$")))) {
            i = inizio;
            throw criterioNonValido(s);
        }
        l.genere = Letterale::Numero;
        // The digits are kept as written because a text field compares with them directly; a
        // leading plus is dropped, so +12 matches the text "12".
        l.testo = numero.startsWith(QLatin1Char('+')) ? numero.mid(1) : numero;
        return l;
    }
};

// AND and OR stop as soon as the result is known, so an unknown field on the right raises 3265
// only for rows where that side is reached.
bool valuta(const Criterio::Nodo& n, const Criterio::Campo& campo) {
    if (n.genere == Criterio::Nodo::E) return valuta(*n.sinistra, campo) && valuta(*n.destra, campo);
    if (n.genere == Criterio::Nodo::O) return valuta(*n.sinistra, campo) || valuta(*n.destra, campo);
    int tipo = adVarWChar;
    const vb::Variante* v = campo(n.campo, &tipo);
    if (!v)
        throw vb::Errore(
            3265, QStringLiteral("Impossibile trovare l'elemento '%1' nell'insieme.").arg(n.campo), kOrigine);
    // Null is tested before the value is compared: only = and <> have a meaning with it, and the
    // other operators match no row.
    if (n.valore.genere == Letterale::Null) {
        if (n.op == Op::Uguale) return v->IsNull();
        if (n.op == Op::Diverso) return !v->IsNull();
        return false;
    }
    // A missing value meets no comparison with a real literal, not even <>: a Null field fails
    // both "Campo = 'x'" and "Campo <> 'x'".
    if (v->IsNull() || v->IsEmpty()) return false;
    // LIKE works on the value's text whatever the field's type, so it must branch off before the
    // typed comparison.
    if (n.op == Op::Like) return corrisponde(v->testo(), n.valore.testo);
    const std::optional<int> c = paragona(*v, tipo, n.valore);
    // Values that cannot be compared fail every operator, <> included.
    if (!c) return false;
    switch (n.op) {
        case Op::Uguale:
            return *c == 0;
        case Op::Diverso:
            return *c != 0;
        case Op::Minore:
            return *c < 0;
        case Op::Maggiore:
            return *c > 0;
        case Op::MinoreUguale:
            return *c <= 0;
        case Op::MaggioreUguale:
            return *c >= 0;
        case Op::Like:
            break;
    }
    return false;
}

}  // namespace

// The nodes own copies of the names and literals, so testo is needed only during this call.
Criterio Criterio::Leggi(const QString& testo, bool soloUnTermine) {
    Criterio c;
    Lettore l(testo);
    c.radice_ = l.espressione(soloUnTermine);
    return c;
}

// Needs the tree that Leggi builds; radice_ is not checked here.
bool Criterio::Valuta(const Campo& campo) const {
    return valuta(*radice_, campo);
}

int ConfrontaValori(const vb::Variante& a, const vb::Variante& b, int tipo) {
    const bool na = a.IsNull() || a.IsEmpty(), nb = b.IsNull() || b.IsEmpty();
    // Null and Empty count as equal to each other and come before every real value, so the
    // conversions below never meet them.
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    try {
        if (eTesto(tipo)) return ConfrontaTestiJet(a.testo(), b.testo());
        if (tipo == adDate) return confronta(a.CDate(), b.CDate());
        if (tipo == adCurrency) return confronta(a.CCur(), b.CCur());
        if (tipo == adBoolean) return confronta(a.CBool() ? -1 : 0, b.CBool() ? -1 : 0);
        if (eIntero(tipo)) return segno(a.CLng() - b.CLng());
        // For the remaining types one text side is enough to compare both as text; only otherwise
        // are they compared as floating-point numbers.
        if (a.tipo() == vb::TipoVariante::Testo || b.tipo() == vb::TipoVariante::Testo)
            return ConfrontaTestiJet(a.testo(), b.testo());
        return confronta(a.CDbl(), b.CDbl());
    } catch (const vb::Errore&) {
        // A value that does not convert to the field's type still needs a place in the order, so
        // the pair falls back to text comparison.
        return ConfrontaTestiJet(a.testo(), b.testo());
    }
}

}  // namespace db
