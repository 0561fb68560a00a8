/*
 * Turns a statement in the Jet dialect into one that SQLite can run. The text is cut into tokens,
 * the tokens are nested by parentheses into a tree, and the tree is written back level by level:
 * first the words that must move or go, then each node as a piece of text, then the pieces joined,
 * with the string operators settled at that point. An UPDATE over a join is tried first on a path
 * of its own and falls back to the general one. Files named after IN are collected along the way
 * and returned beside the SQL, numbered as their aliases are.
 */
#include "platform/db/JetSql.h"

#include "platform/db/FormaData.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <optional>
#include <vector>

namespace db {

namespace {

// Testo and NomeQuotato hold the bare content, without delimiters, so they must be quoted again
// when written. Grezzo is text already in its final form and goes out untouched.
enum class Tipo {
    Spazio,
    Nome,
    Testo,
    Numero,
    NomeQuotato,
    Operatore,
    Parametro,
    Aperta,
    Chiusa,
    Virgola,
    Grezzo
};

struct Token {
    Tipo tipo;
    QString testo;  // the name, the literal's value, the operator...
};

// Reads what stands between two # signs. With slashes the month comes first, so 3/4/25 gives
// "2025-03-04 00:00:00"; with four leading digits the order is year, month, day. Anything else, or
// a day that does not exist such as 13/1/2020, gives nullopt, and the caller then treats the # as
// an ordinary character.
std::optional<QString> dataJet(const QString& contenuto) {
    static const QRegularExpression reMdy(QStringLiteral(
        "^\\s*(\\d{1,2})[/-](\\d{1,2})[/-](\\d{2,4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    static const QRegularExpression reIso(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    int a = 0, m = 0, g = 0;
    QRegularExpressionMatch r = reMdy.match(contenuto);
    if (r.hasMatch()) {
        m = r.captured(1).toInt();
        g = r.captured(2).toInt();
        a = r.captured(3).toInt();
        // Years of one or two digits pivot on 30: 29 becomes 2029, 30 becomes 1930. The number of
        // digits is tested and not the value, so a longer year is taken as it is.
        if (r.captured(3).size() <= 2) a += a < 30 ? 2000 : 1900;
    } else {
        r = reIso.match(contenuto);
        if (!r.hasMatch()) return std::nullopt;
        a = r.captured(1).toInt();
        m = r.captured(2).toInt();
        g = r.captured(3).toInt();
    }
    const QDate d(a, m, g);
    // Groups that took no part in the match come back empty and convert to 0, so a date without a
    // time falls on midnight and one without seconds on the full minute.
    const QTime t(r.captured(4).toInt(), r.captured(5).toInt(), r.captured(6).toInt());
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    return motore::TestoData(d, t);
}

bool inizioNome(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool parteNome(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Splits the statement without losing any of it: spaces are tokens too, so the layout survives the
// translation. An opening quote or bracket that is not closed makes the rest of the text one
// Grezzo token, opening character included, which is written back unchanged.
std::vector<Token> tokenizza(const QString& s) {
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    // Reads from da up to the closing character and leaves in *dopo the position just past it.
    // With raddoppia, two closing characters in a row count as one that belongs to the content:
    // 'l''ora' yields l'ora. When nothing closes the text the result is nullopt and *dopo is not
    // set, so callers must test the result before using it.
    auto chiusoDa = [&](QChar fine, int da, bool raddoppia, int* dopo) {
        QString v;
        int j = da;
        while (j < n) {
            if (s[j] == fine) {
                if (raddoppia && j + 1 < n && s[j + 1] == fine) {
                    v += fine;
                    j += 2;
                    continue;
                }
                *dopo = j + 1;
                return std::optional<QString>(v);
            }
            v += s[j++];
        }
        return std::optional<QString>();
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            int j = i;
            while (j < n && s[j].isSpace()) ++j;
            out.push_back({Tipo::Spazio, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Jet accepts both kinds of quote around a string, while in SQLite double quotes mark
            // a name. Both become Testo here and are later written with single quotes.
            int dopo = 0;
            if (auto v = chiusoDa(c, i + 1, true, &dopo)) {
                out.push_back({Tipo::Testo, *v});
                i = dopo;
            } else {
                out.push_back({Tipo::Grezzo, s.mid(i)});
                i = n;
            }
        } else if (c == QLatin1Char('[') || c == QLatin1Char('`')) {
            int dopo = 0;
            if (auto v = chiusoDa(c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('`'), i + 1, false,
                                  &dopo)) {
                out.push_back({Tipo::NomeQuotato, *v});
                i = dopo;
            } else {
                out.push_back({Tipo::Grezzo, s.mid(i)});
                i = n;
            }
        } else if (c == QLatin1Char('#')) {
            int dopo = 0;
            // The next # may belong to something quite different, so the content counts as a
            // literal only if dataJet can read it. Otherwise just the # is consumed and the text
            // after it is tokenized as usual.
            auto v = chiusoDa(QLatin1Char('#'), i + 1, false, &dopo);
            std::optional<QString> d = v ? dataJet(*v) : std::nullopt;
            if (d) {
                out.push_back({Tipo::Testo, *d});
                i = dopo;
            } else {
                out.push_back({Tipo::Operatore, QString(c)});
                ++i;
            }
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.'))) ++j;
            // The exponent is taken only if a digit follows it, directly or after a sign. The jump
            // of two passes "E-" in 2E-3 and "E3" in 2E3, and the loop takes any digits left.
            // Without such a digit the letter starts a name of its own.
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E')) && j + 1 < n &&
                (s[j + 1].isDigit() || ((s[j + 1] == QLatin1Char('+') || s[j + 1] == QLatin1Char('-')) &&
                                        j + 2 < n && s[j + 2].isDigit()))) {
                j += 2;
                while (j < n && s[j].isDigit()) ++j;
            }
            out.push_back({Tipo::Numero, s.mid(i, j - i)});
            i = j;
        } else if (inizioNome(c)) {
            int j = i;
            while (j < n && parteNome(s[j])) ++j;
            out.push_back({Tipo::Nome, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('?')) {
            out.push_back({Tipo::Parametro, QStringLiteral("?")});
            ++i;
        } else if (c == QLatin1Char('(')) {
            out.push_back({Tipo::Aperta, QStringLiteral("(")});
            ++i;
        } else if (c == QLatin1Char(')')) {
            out.push_back({Tipo::Chiusa, QStringLiteral(")")});
            ++i;
        } else if (c == QLatin1Char(',')) {
            out.push_back({Tipo::Virgola, QStringLiteral(",")});
            ++i;
        } else {
            static const QStringList doppi = {QStringLiteral("<>"), QStringLiteral("<="),
                                              QStringLiteral(">="), QStringLiteral("!="),
                                              QStringLiteral("||"), QStringLiteral("==")};
            // Pairs are tried before single characters, or "<>" would come out as two operators.
            // At the last character mid() returns just one, which matches no pair.
            const QString due = s.mid(i, 2);
            if (doppi.contains(due)) {
                out.push_back({Tipo::Operatore, due});
                i += 2;
            } else {
                out.push_back({Tipo::Operatore, QString(c)});
                ++i;
            }
        }
    }
    return out;
}

// Either a single token or, with gruppo set, the content of a pair of parentheses in figli. The
// parentheses themselves are not stored: livello writes them again unless srotola is set. In a
// group tok means nothing, so gruppo must be tested before tok is read.
struct Nodo {
    Token tok{Tipo::Grezzo, {}};
    bool gruppo = false;
    bool srotola = false;  // a parenthesised UNION member, written without its parentheses
    std::vector<Nodo> figli;
};

// Builds the nodes of one level and calls itself for each open parenthesis. The index is shared by
// reference: an inner call returns with i just past its closing parenthesis, and the outer one
// goes on from there. If the tokens run out first, the group ends with them and will be written
// with a closing parenthesis.
std::vector<Nodo> albero(const std::vector<Token>& t, size_t& i, bool interno) {
    std::vector<Nodo> out;
    while (i < t.size()) {
        const Token& k = t[i];
        if (k.tipo == Tipo::Aperta) {
            ++i;
            Nodo g;
            g.gruppo = true;
            g.figli = albero(t, i, true);
            out.push_back(std::move(g));
        } else if (k.tipo == Tipo::Chiusa) {
            ++i;
            if (interno) return out;
            out.push_back({k, false, false, {}});  // unbalanced: kept as written
        } else {
            out.push_back({k, false, false, {}});
            ++i;
        }
    }
    return out;
}

// Only unquoted names can be keywords, so a field written [From] or a string 'from' is not
// mistaken for one.
bool eParola(const Nodo& n, const char* parola) {
    return !n.gruppo && n.tok.tipo == Tipo::Nome &&
           n.tok.testo.compare(QLatin1String(parola), Qt::CaseInsensitive) == 0;
}
bool eSpazio(const Nodo& n) {
    return !n.gruppo && n.tok.tipo == Tipo::Spazio;
}

// Index of the next significant node at or after i (nodes.size() when none).
size_t prossimo(const std::vector<Nodo>& v, size_t i) {
    while (i < v.size() && eSpazio(v[i])) ++i;
    return i;
}
// The same search backwards. The index is signed because -1 means that nothing was found, and it
// is also what callers pass from the first node; they must check for it before converting to
// size_t.
long precedente(const std::vector<Nodo>& v, long i) {
    while (i >= 0 && eSpazio(v[size_t(i)])) --i;
    return i;
}

// The reverse of what tokenizza did to a string: the quotes inside are doubled again, so l'ora
// becomes 'l''ora'.
QString letterale(const QString& v) {
    QString t = v;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Jet's [a b] and `a b` both become "a b", the quoting SQLite expects for names, with a double
// quote inside the name doubled.
QString nomeQuotato(const QString& v) {
    QString t = v;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Changes Jet's wildcards into SQLite's: A?c* becomes A_c%. Other characters, % and _ included,
// pass as they are.
QString modelloLike(const QString& p) {
    QString o;
    for (QChar c : p) {
        if (c == QLatin1Char('*'))
            o += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            o += QLatin1Char('_');
        else
            o += c;
    }
    return o;
}

// What componi needs to know about a piece: Separatore closes the expression under way, Amp makes
// it a concatenation, and a Testo beside a Piu turns that plus into one.
enum class Genere { Spazio, Altro, Testo, Amp, Piu, Separatore };

// The text is already in its final SQL form except for the & and + operators, which componi
// replaces according to their surroundings.
struct Pezzo {
    QString testo;
    Genere genere;
};

// The keys are in upper case, so a lookup must convert the name first. The jet_ functions are not
// part of SQLite: the connection that runs the translated statement must have them registered, and
// a new entry here needs its function there.
const QHash<QString, QString>& rinomine() {
    static const QHash<QString, QString> m = {
        {QStringLiteral("LEFT"), QStringLiteral("jet_left")},
        {QStringLiteral("RIGHT"), QStringLiteral("jet_right")},
        {QStringLiteral("MID"), QStringLiteral("jet_mid")},
        {QStringLiteral("INSTR"), QStringLiteral("jet_instr")},
        {QStringLiteral("LEN"), QStringLiteral("jet_len")},
        {QStringLiteral("TRIM"), QStringLiteral("jet_trim")},
        {QStringLiteral("LTRIM"), QStringLiteral("jet_ltrim")},
        {QStringLiteral("RTRIM"), QStringLiteral("jet_rtrim")},
        {QStringLiteral("UCASE"), QStringLiteral("jet_ucase")},
        {QStringLiteral("LCASE"), QStringLiteral("jet_lcase")},
        {QStringLiteral("SPACE"), QStringLiteral("jet_space")},
        {QStringLiteral("FORMAT"), QStringLiteral("jet_format")},
        {QStringLiteral("VAL"), QStringLiteral("jet_val")},
        {QStringLiteral("DATEVALUE"), QStringLiteral("jet_datevalue")},
        {QStringLiteral("CCUR"), QStringLiteral("jet_ccur")},
        {QStringLiteral("CLNG"), QStringLiteral("jet_clng")},
        {QStringLiteral("CINT"), QStringLiteral("jet_clng")},
        {QStringLiteral("CDBL"), QStringLiteral("jet_cdbl")},
        {QStringLiteral("CSTR"), QStringLiteral("jet_cstr")},
        {QStringLiteral("YEAR"), QStringLiteral("jet_year")},
        {QStringLiteral("MONTH"), QStringLiteral("jet_month")},
        {QStringLiteral("DAY"), QStringLiteral("jet_day")},
        {QStringLiteral("NOW"), QStringLiteral("jet_now")},
        {QStringLiteral("DATE"), QStringLiteral("jet_date")},
        {QStringLiteral("INT"), QStringLiteral("jet_int")},
        {QStringLiteral("SUM"), QStringLiteral("jet_sum")},
    };
    return m;
}

// IIF, NZ and ISNULL are absent from the table because chiamata writes them as plain SQL
// expressions instead of calls to another function.
bool funzioneJet(const QString& nome) {
    const QString su = nome.toUpper();
    return rinomine().contains(su) || su == QLatin1String("IIF") || su == QLatin1String("NZ") ||
           su == QLatin1String("ISNULL");
}

// Words that end an expression. They keep a concatenation from swallowing its surroundings: in
// SELECT a & b AS c only "a & b" lies between two of them. A word missing from the list would be
// taken as part of the operand next to it.
bool parolaSeparatrice(const QString& parola) {
    static const QStringList parole = {
        QStringLiteral("AND"),    QStringLiteral("OR"),       QStringLiteral("NOT"),
        QStringLiteral("AS"),     QStringLiteral("FROM"),     QStringLiteral("WHERE"),
        QStringLiteral("SELECT"), QStringLiteral("ORDER"),    QStringLiteral("GROUP"),
        QStringLiteral("BY"),     QStringLiteral("HAVING"),   QStringLiteral("ON"),
        QStringLiteral("JOIN"),   QStringLiteral("LEFT"),     QStringLiteral("INNER"),
        QStringLiteral("OUTER"),  QStringLiteral("CROSS"),    QStringLiteral("UNION"),
        QStringLiteral("ALL"),    QStringLiteral("DISTINCT"), QStringLiteral("LIKE"),
        QStringLiteral("IS"),     QStringLiteral("IN"),       QStringLiteral("BETWEEN"),
        QStringLiteral("CASE"),   QStringLiteral("WHEN"),     QStringLiteral("THEN"),
        QStringLiteral("ELSE"),   QStringLiteral("END"),      QStringLiteral("ASC"),
        QStringLiteral("DESC"),   QStringLiteral("LIMIT"),    QStringLiteral("SET"),
        QStringLiteral("VALUES"), QStringLiteral("INTO"),     QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"), QStringLiteral("INSERT"),   QStringLiteral("ESCAPE"),
        QStringLiteral("XOR"),    QStringLiteral("MOD"),      QStringLiteral("EXISTS"),
        QStringLiteral("CREATE"), QStringLiteral("TABLE"),
    };
    return parole.contains(parola, Qt::CaseInsensitive);
}

// Holds the state of one statement's translation. The same object must serve all its levels, so
// that the external files share one numbering.
class Traduttore {
  public:
    // The files found after IN, each listed once. The position decides the alias, the first being
    // AliasEsterno(1), so the order must not change once a name has been written into the SQL.
    QStringList esterni;

    // Translates one level of parentheses and calls itself for the groups within it. The nodes are
    // taken by value because strutturali edits them. The limit is local too, so the TOP of a
    // subquery becomes a LIMIT inside that subquery's own parentheses.
    QString livello(std::vector<Nodo> v) {
        QString limite;
        strutturali(v, &limite);
        std::vector<Pezzo> pezzi;
        for (size_t i = 0; i < v.size(); ++i) {
            Nodo& n = v[i];
            if (n.gruppo) {
                // A whole group becomes one piece of kind Altro, so separators inside it cannot
                // split an expression outside, and it counts as a single operand of & or +.
                const QString dentro = livello(n.figli);
                pezzi.push_back(
                    {n.srotola ? dentro : QLatin1Char('(') + dentro + QLatin1Char(')'), Genere::Altro});
                continue;
            }
            const Token& t = n.tok;
            switch (t.tipo) {
                case Tipo::Spazio:
                    pezzi.push_back({t.testo, Genere::Spazio});
                    break;
                case Tipo::Testo:
                    pezzi.push_back({letterale(t.testo), Genere::Testo});
                    break;
                case Tipo::NomeQuotato:
                    pezzi.push_back({nomeQuotato(t.testo), Genere::Altro});
                    break;
                case Tipo::Virgola:
                    pezzi.push_back({t.testo, Genere::Separatore});
                    break;
                case Tipo::Operatore:
                    if (t.testo == QLatin1String("&"))
                        pezzi.push_back({t.testo, Genere::Amp});
                    else if (t.testo == QLatin1String("+"))
                        pezzi.push_back({t.testo, Genere::Piu});
                    // Jet's "/" always divides in floating point; SQLite's truncates two whole
                    // numbers, and whole amounts are stored as integers (5 / 2 must be 2,5).
                    else if (t.testo == QLatin1String("/"))
                        pezzi.push_back({QStringLiteral("* 1.0 /"), Genere::Altro});
                    else if (t.testo == QLatin1String("=") || t.testo == QLatin1String("<>") ||
                             t.testo == QLatin1String("<") || t.testo == QLatin1String(">") ||
                             t.testo == QLatin1String("<=") || t.testo == QLatin1String(">=") ||
                             t.testo == QLatin1String("!=") || t.testo == QLatin1String(";"))
                        pezzi.push_back({t.testo, Genere::Separatore});
                    else
                        pezzi.push_back({t.testo, Genere::Altro});
                    break;
                case Tipo::Nome: {
                    const size_t j = prossimo(v, i + 1);
                    // A name from the table is a function only when a parenthesis follows. This is
                    // what tells Left(x, 2) from LEFT JOIN and lets a field called Date stand. The
                    // call takes in its group, so i moves onto it and the loop then steps past.
                    if (j < v.size() && v[j].gruppo && funzioneJet(t.testo)) {
                        pezzi.push_back({chiamata(t.testo, v[j].figli), Genere::Altro});
                        i = j;
                        break;
                    }
                    const long p = precedente(v, long(i) - 1);
                    // After a dot the word is a field of a table, as in T.True, and must not
                    // become a number.
                    const bool dopoPunto =
                        p >= 0 && !v[size_t(p)].gruppo && v[size_t(p)].tok.testo == QLatin1String(".");
                    // Jet's True is -1 whereas SQLite's is 1, so the constants are written as
                    // Jet's numbers and comparisons with stored -1 values still hold.
                    if (!dopoPunto && t.testo.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                        pezzi.push_back({QStringLiteral("-1"), Genere::Altro});
                    else if (!dopoPunto && t.testo.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                        pezzi.push_back({QStringLiteral("0"), Genere::Altro});
                    else if (t.testo.compare(QLatin1String("MOD"), Qt::CaseInsensitive) == 0)
                        pezzi.push_back({QStringLiteral("%"), Genere::Altro});
                    else
                        pezzi.push_back(
                            {t.testo, parolaSeparatrice(t.testo) ? Genere::Separatore : Genere::Altro});
                    break;
                }
                // Numbers, parameters, raw text and an unmatched closing parenthesis go out as
                // they stand.
                default:
                    pezzi.push_back({t.testo, Genere::Altro});
                    break;
            }
        }
        QString out = componi(pezzi);
        if (!limite.isEmpty()) {
            // TOP stands at the start and LIMIT at the end, after any ORDER BY. It goes before the
            // trailing spaces so that these still part the level from what follows: "SELECT TOP 5
            // a FROM t " becomes "SELECT a FROM t LIMIT 5 ".
            int fine = int(out.size());
            while (fine > 0 && out[fine - 1].isSpace()) --fine;
            out = out.left(fine) + QStringLiteral(" LIMIT ") + limite + out.mid(fine);
        }
        return out;
    }

  private:
    // Rewrites on the nodes of one level that move or drop words.
    void strutturali(std::vector<Nodo>& v, QString* limite) {
        // The size is read again at each turn because the branches below erase and insert nodes.
        // For the same reason n, a reference into v, must not be used after such a change.
        for (size_t i = 0; i < v.size(); ++i) {
            Nodo& n = v[i];
            if (eParola(n, "DELETE")) {
                const size_t j = prossimo(v, i + 1);
                // SQLite's DELETE takes no field list: DELETE * FROM t becomes DELETE FROM t. The
                // spaces after the star go with it.
                if (j < v.size() && !v[j].gruppo && v[j].tok.testo == QLatin1String("*")) {
                    v.erase(v.begin() + long(j), v.begin() + long(prossimo(v, j + 1)));
                }
            } else if (eParola(n, "DISTINCTROW")) {
                n.tok.testo = QStringLiteral("DISTINCT");
            } else if (eParola(n, "SELECT")) {
                size_t j = prossimo(v, i + 1);
                // Both spellings are accepted because the loop has not yet reached the word after
                // SELECT, so a DISTINCTROW has not been renamed at this point.
                if (j < v.size() && (eParola(v[j], "DISTINCT") || eParola(v[j], "DISTINCTROW")))
                    j = prossimo(v, j + 1);
                if (j < v.size() && eParola(v[j], "TOP")) {
                    const size_t k = prossimo(v, j + 1);
                    // Without a number after it, Top is taken to be a field name and stays, as in
                    // SELECT Top, x.
                    if (k < v.size() && !v[k].gruppo && v[k].tok.tipo == Tipo::Numero) {
                        *limite = v[k].tok.testo;
                        size_t fine = prossimo(v, k + 1);
                        v.erase(v.begin() + long(j), v.begin() + long(fine));
                    }
                }
            } else if (eParola(n, "LIKE")) {
                const size_t j = prossimo(v, i + 1);
                // Only a literal standing right after LIKE can be converted here; a pattern that
                // comes from a field or a parameter is known only when the statement runs.
                if (j < v.size() && !v[j].gruppo && v[j].tok.tipo == Tipo::Testo)
                    v[j].tok.testo = modelloLike(v[j].tok.testo);
            } else if (eParola(n, "IN")) {
                // t IN 'file': the table of an external archive.
                const size_t j = prossimo(v, i + 1);
                const long p = precedente(v, long(i) - 1);
                // A string directly after IN, with a name before it, marks an external table. The
                // ordinary test, x IN ('a', 'b'), has a group there and is left alone.
                if (j < v.size() && !v[j].gruppo && v[j].tok.tipo == Tipo::Testo && p >= 0 &&
                    !v[size_t(p)].gruppo &&
                    (v[size_t(p)].tok.tipo == Tipo::Nome || v[size_t(p)].tok.tipo == Tipo::NomeQuotato)) {
                    const QString file = v[j].tok.testo;
                    // A file already met keeps its alias, so two tables of the same archive are
                    // read through the same one.
                    int indice = int(esterni.indexOf(file));
                    if (indice < 0) {
                        esterni << file;
                        indice = int(esterni.size()) - 1;
                    }
                    Nodo& tab = v[size_t(p)];
                    // Clienti IN 'a.mdb' becomes jetin1."Clienti" when it is the first file. The
                    // node is made Grezzo so that the finished text is neither quoted again nor
                    // looked up as a word.
                    tab.tok = {Tipo::Grezzo,
                               AliasEsterno(indice + 1) + QLatin1Char('.') + nomeQuotato(tab.tok.testo)};
                    v.erase(v.begin() + long(p) + 1, v.begin() + long(j) + 1);
                    i = size_t(p);
                }
            } else if (eParola(n, "RIGHT")) {
                destraInSinistra(v, i);
            } else if (n.gruppo && eUnione(v, i)) {
                // SQLite does not accept parentheses around a member of a UNION, so they are
                // dropped when the group starts with SELECT. Other groups keep theirs.
                const size_t j = prossimo(n.figli, 0);
                if (j < n.figli.size() && eParola(n.figli[j], "SELECT")) n.srotola = true;
            }
        }
    }

    // Tells whether a group is a member of a UNION by looking on both sides: the first member has
    // the word after it, the last one before it. Going backwards an ALL is skipped, so UNION ALL
    // (SELECT ...) is recognised too.
    static bool eUnione(const std::vector<Nodo>& v, size_t i) {
        const size_t dopo = prossimo(v, i + 1);
        if (dopo < v.size() && eParola(v[dopo], "UNION")) return true;
        long p = precedente(v, long(i) - 1);
        if (p >= 0 && eParola(v[size_t(p)], "ALL")) p = precedente(v, p - 1);
        return p >= 0 && eParola(v[size_t(p)], "UNION");
    }

    // FROM A RIGHT [OUTER] JOIN B ON ... -> FROM B LEFT JOIN A ON ...
    static void destraInSinistra(std::vector<Nodo>& v, size_t i) {
        // Returns without touching anything unless JOIN follows, with or without OUTER, so a RIGHT
        // used in any other way stays where it is.
        size_t j = prossimo(v, i + 1);
        if (j < v.size() && eParola(v[j], "OUTER")) j = prossimo(v, j + 1);
        if (j >= v.size() || !eParola(v[j], "JOIN")) return;
        long inizioA = -1;
        for (long k = long(i) - 1; k >= 0; --k) {
            if (eParola(v[size_t(k)], "FROM")) {
                inizioA = k + 1;
                break;
            }
            if (eParola(v[size_t(k)], "JOIN")) return;  // a chain of joins: left as written
        }
        if (inizioA < 0) return;
        // B reaches as far as ON, which takes in an alias. If there is no ON the join is left as
        // written.
        size_t fineB = j + 1;
        while (fineB < v.size() && !eParola(v[fineB], "ON")) ++fineB;
        if (fineB >= v.size()) return;
        auto taglia = [](std::vector<Nodo> parte) {
            while (!parte.empty() && eSpazio(parte.front())) parte.erase(parte.begin());
            while (!parte.empty() && eSpazio(parte.back())) parte.pop_back();
            return parte;
        };
        // Both tables are copied out before the erase below, which would destroy the originals.
        // Their outer spaces are trimmed because the new sequence supplies its own.
        std::vector<Nodo> a = taglia({v.begin() + inizioA, v.begin() + long(i)});
        std::vector<Nodo> b = taglia({v.begin() + long(j) + 1, v.begin() + long(fineB)});
        const Nodo spazio{{Tipo::Spazio, QStringLiteral(" ")}, false, false, {}};
        std::vector<Nodo> nuovo{spazio};
        nuovo.insert(nuovo.end(), b.begin(), b.end());
        nuovo.push_back(spazio);
        nuovo.push_back({{Tipo::Nome, QStringLiteral("LEFT")}, false, false, {}});
        nuovo.push_back(spazio);
        nuovo.push_back({{Tipo::Nome, QStringLiteral("JOIN")}, false, false, {}});
        nuovo.push_back(spazio);
        nuovo.insert(nuovo.end(), a.begin(), a.end());
        nuovo.push_back(spazio);
        // Only the stretch between FROM and ON is replaced. The condition names its tables itself
        // and holds whichever of them comes first.
        v.erase(v.begin() + inizioA, v.begin() + long(fineB));
        v.insert(v.begin() + inizioA, nuovo.begin(), nuovo.end());
    }

    // Writes a function call in SQLite's terms. Each argument goes through livello as a level of
    // its own, so nested calls, & and subqueries inside it are translated too. Commas of inner
    // calls lie inside their groups and do not split the arguments here.
    QString chiamata(const QString& nome, const std::vector<Nodo>& figli) {
        // Arguments split on the commas of this level.
        std::vector<QString> argomenti;
        std::vector<Nodo> corrente;
        bool vuoto = true;
        for (const Nodo& f : figli) {
            if (!f.gruppo && f.tok.tipo == Tipo::Virgola) {
                argomenti.push_back(livello(corrente).trimmed());
                corrente.clear();
            } else {
                if (!eSpazio(f)) vuoto = false;
                corrente.push_back(f);
            }
        }
        // The last argument has no comma after it and is added here. Parentheses holding nothing
        // but spaces give no arguments, so Now() becomes jet_now() and not a call with one empty
        // argument.
        if (!vuoto || !argomenti.empty()) argomenti.push_back(livello(corrente).trimmed());
        const QString su = nome.toUpper();
        // IIf(a>0, 'x', 'y') becomes (CASE WHEN a>0 THEN 'x' ELSE 'y' END). The three texts must
        // go into a single arg() call: with chained calls, a %2 inside the first argument would be
        // taken for a placeholder and replaced.
        if (su == QLatin1String("IIF") && argomenti.size() == 3)
            return QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)")
                .arg(argomenti[0], argomenti[1], argomenti[2]);
        if (su == QLatin1String("NZ") && argomenti.size() == 1)
            return QStringLiteral("coalesce(%1,'')").arg(argomenti[0]);
        if (su == QLatin1String("NZ") && argomenti.size() == 2)
            return QStringLiteral("coalesce(%1,%2)").arg(argomenti[0], argomenti[1]);
        // IS NULL yields 1 in SQLite; the minus turns it into -1, the value that True is
        // translated to, so IsNull(x) = True still holds.
        if (su == QLatin1String("ISNULL") && argomenti.size() == 1)
            return QStringLiteral("(-((%1) IS NULL))").arg(argomenti[0]);
        // A call to IIF, NZ or ISNULL with a number of arguments not handled above keeps the name
        // it had.
        QString nuovo = rinomine().value(su, nome);
        QStringList lista;
        for (const QString& a : argomenti) lista << a;
        return nuovo + QLatin1Char('(') + lista.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    // Joins the pieces one expression at a time. In Jet & binds more loosely than arithmetic,
    // while SQLite's || binds more tightly, so the operators cannot simply be swapped: the
    // expression is split at each & and each operand wrapped whole. a & b + 1 becomes
    // (coalesce(a,'') || coalesce(b + 1,'')). The coalesce is there because & reads Null as an
    // empty string, whereas || would make the whole result Null.
    static QString componi(const std::vector<Pezzo>& pezzi) {
        QString out;
        std::vector<Pezzo> segmento;
        auto scarica = [&]() {
            if (segmento.empty()) return;
            bool conAmp = false;
            for (const Pezzo& p : segmento) conAmp = conAmp || p.genere == Genere::Amp;
            // Spaces at either end are written outside the added parentheses, so the expression
            // stays apart from the keywords around it.
            size_t a = 0, b = segmento.size();
            while (a < b && segmento[a].genere == Genere::Spazio) out += segmento[a++].testo;
            size_t fine = b;
            while (fine > a && segmento[fine - 1].genere == Genere::Spazio) --fine;
            if (conAmp) {
                QStringList operandi;
                QString op;
                for (size_t k = a; k < fine; ++k) {
                    if (segmento[k].genere == Genere::Amp) {
                        operandi << op.trimmed();
                        op.clear();
                    } else {
                        op += segmento[k].testo;
                    }
                }
                operandi << op.trimmed();
                QStringList avvolti;
                for (const QString& o : operandi) avvolti << QStringLiteral("coalesce(%1,'')").arg(o);
                out += QLatin1Char('(') + avvolti.join(QStringLiteral(" || ")) + QLatin1Char(')');
            } else {
                for (size_t k = a; k < fine; ++k) {
                    const Pezzo& p = segmento[k];
                    // Jet uses + for sums and for joining strings, and the types of the fields are
                    // not known here. It becomes || only when the nearest piece on either side is
                    // a string literal: 'Sig. ' + Nome gives 'Sig. ' || Nome. No coalesce is
                    // needed, since Null makes the result Null with both operators.
                    if (p.genere == Genere::Piu) {
                        long x = long(k) - 1;
                        while (x >= long(a) && segmento[size_t(x)].genere == Genere::Spazio) --x;
                        size_t y = k + 1;
                        while (y < fine && segmento[y].genere == Genere::Spazio) ++y;
                        const bool testo = (x >= long(a) && segmento[size_t(x)].genere == Genere::Testo) ||
                                           (y < fine && segmento[y].genere == Genere::Testo);
                        out += testo ? QStringLiteral("||") : p.testo;
                    } else {
                        out += p.testo;
                    }
                }
            }
            for (size_t k = fine; k < b; ++k) out += segmento[k].testo;
            segmento.clear();
        };
        for (const Pezzo& p : pezzi) {
            if (p.genere == Genere::Separatore) {
                scarica();
                out += p.testo;
            } else {
                segmento.push_back(p);
            }
        }
        // The last expression has no separator after it and would otherwise be lost.
        scarica();
        return out;
    }
};

}  // namespace

// The schema name under which the n-th external file is read, counting from 1. The file must be
// attached under exactly this name before the statement runs.
QString AliasEsterno(int n) {
    return QStringLiteral("jetin%1").arg(n);
}

namespace {
bool eNome(const Nodo& n) {
    return !n.gruppo && (n.tok.tipo == Tipo::Nome || n.tok.tipo == Tipo::NomeQuotato);
}

// Jet's UPDATE over a joined query, which SQLite lacks:
//   UPDATE (SELECT ... FROM A LEFT|INNER JOIN B ON c [WHERE w]) SET x = e, ... [WHERE w2]
// becomes an UPDATE of A whose values are read through B for each row:
//   UPDATE A SET x = (SELECT e FROM (SELECT 1) LEFT JOIN B ON c), ...
//     [WHERE rowid IN (SELECT A.rowid FROM A <join> B ON c [WHERE (w) AND (w2)])]
// A row of A without a match in B sees B's fields as Null, as in the join. Other shapes
// (aliases of A, nested queries) are left as written.
std::optional<QString> aggiornaSuUnione(const std::vector<Nodo>& nodi, Traduttore& tr) {
    // The nodes are only read, never changed, so on nullopt the caller can still give them to the
    // general translation.
    const size_t u = prossimo(nodi, 0);
    if (u >= nodi.size() || !eParola(nodi[u], "UPDATE")) return std::nullopt;
    const size_t g = prossimo(nodi, u + 1);
    if (g >= nodi.size() || !nodi[g].gruppo) return std::nullopt;
    const std::vector<Nodo>& sel = nodi[g].figli;
    size_t k = prossimo(sel, 0);
    if (k >= sel.size() || !eParola(sel[k], "SELECT")) return std::nullopt;
    while (k < sel.size() && !eParola(sel[k], "FROM")) ++k;
    const size_t a = prossimo(sel, k + 1);
    if (a >= sel.size() || !eNome(sel[a])) return std::nullopt;
    size_t j = prossimo(sel, a + 1);
    QString unione;
    if (j < sel.size() && eParola(sel[j], "LEFT"))
        unione = QStringLiteral("LEFT JOIN");
    else if (j < sel.size() && eParola(sel[j], "INNER"))
        unione = QStringLiteral("INNER JOIN");
    else
        return std::nullopt;
    j = prossimo(sel, j + 1);
    if (j < sel.size() && eParola(sel[j], "OUTER")) j = prossimo(sel, j + 1);
    if (j >= sel.size() || !eParola(sel[j], "JOIN")) return std::nullopt;
    const size_t b = prossimo(sel, j + 1);
    if (b >= sel.size() || !eNome(sel[b])) return std::nullopt;
    size_t on = prossimo(sel, b + 1);
    QString aliasB;
    // A name between B and ON is its alias, and it must be kept because the condition and the
    // values may use it. With the word AS in front, ON is not found where it is expected and the
    // statement falls back to the general path.
    if (on < sel.size() && eNome(sel[on]) && !eParola(sel[on], "ON")) {
        aliasB = QLatin1Char(' ') + nomeQuotato(sel[on].tok.testo);
        on = prossimo(sel, on + 1);
    }
    if (on >= sel.size() || !eParola(sel[on], "ON")) return std::nullopt;
    size_t w = on + 1;
    while (w < sel.size() && !eParola(sel[w], "WHERE")) ++w;
    const std::vector<Nodo> condizione(sel.begin() + long(on) + 1, sel.begin() + long(w));
    const std::vector<Nodo> filtro =
        w < sel.size() ? std::vector<Nodo>(sel.begin() + long(w) + 1, sel.end()) : std::vector<Nodo>();

    const size_t set = prossimo(nodi, g + 1);
    if (set >= nodi.size() || !eParola(nodi[set], "SET")) return std::nullopt;
    // A WHERE inside a subquery lies in a group and is not seen here, so this finds the one that
    // belongs to the UPDATE itself.
    size_t w2 = set + 1;
    while (w2 < nodi.size() && !eParola(nodi[w2], "WHERE")) ++w2;
    const std::vector<Nodo> filtro2 =
        w2 < nodi.size() ? std::vector<Nodo>(nodi.begin() + long(w2) + 1, nodi.end()) : std::vector<Nodo>();

    const QString tabA = nomeQuotato(sel[a].tok.testo);
    const QString tabB = nomeQuotato(sel[b].tok.testo) + aliasB;
    const QString cond = tr.livello(condizione).trimmed();
    QStringList assegnazioni;
    std::vector<Nodo> parte;
    // Turns the nodes gathered in parte into one assignment and empties it for the next. The first
    // = divides field from value; later ones belong to the value. The field is the last name
    // before it, so A.x loses its table, as SQLite wants in SET. False means a shape not
    // understood, and the whole attempt is given up.
    auto assegnazione = [&]() -> bool {
        size_t uguale = 0;
        while (uguale < parte.size() &&
               !(!parte[uguale].gruppo && parte[uguale].tok.testo == QLatin1String("=")))
            ++uguale;
        if (uguale >= parte.size()) return false;
        long campo = precedente(parte, long(uguale) - 1);
        if (campo < 0 || !eNome(parte[size_t(campo)])) return false;
        const QString valore = tr.livello({parte.begin() + long(uguale) + 1, parte.end()}).trimmed();
        // (SELECT 1) supplies one row, so the LEFT JOIN yields a result even when B has no match.
        // The expression is then still computed: A.x + Nz(B.y, 0) keeps A.x, while selecting
        // straight from B would give Null for all of it.
        assegnazioni << QStringLiteral("%1 = (SELECT %2 FROM (SELECT 1) LEFT JOIN %3 ON %4)")
                            .arg(nomeQuotato(parte[size_t(campo)].tok.testo), valore, tabB, cond);
        parte.clear();
        return true;
    };
    for (size_t x = set + 1; x < w2; ++x) {
        if (!nodi[x].gruppo && nodi[x].tok.tipo == Tipo::Virgola) {
            if (!assegnazione()) return std::nullopt;
        } else {
            parte.push_back(nodi[x]);
        }
    }
    // The last assignment has no comma after it. An empty SET list, or one ending in a comma,
    // fails here and goes to the general path.
    if (!assegnazione()) return std::nullopt;

    QString out = QStringLiteral("UPDATE %1 SET %2").arg(tabA, assegnazioni.join(QStringLiteral(", ")));
    QStringList condizioni;
    // Each filter gets its own parentheses, or an OR inside one would mix with the AND that joins
    // them.
    if (!filtro.empty()) condizioni << QLatin1Char('(') + tr.livello(filtro).trimmed() + QLatin1Char(')');
    if (!filtro2.empty()) condizioni << QLatin1Char('(') + tr.livello(filtro2).trimmed() + QLatin1Char(')');
    // A LEFT JOIN without filters touches every row of A and needs no WHERE. With INNER the rows
    // without a match must be left out, or their fields would be overwritten from a B that is all
    // Null. The rows are picked by rowid, so A must be a table that has one.
    if (unione.startsWith(QLatin1String("INNER")) || !condizioni.isEmpty()) {
        out += QStringLiteral(" WHERE rowid IN (SELECT %1.rowid FROM %1 %2 %3 ON %4")
                   .arg(tabA, unione, tabB, cond);
        if (!condizioni.isEmpty())
            out += QStringLiteral(" WHERE ") + condizioni.join(QStringLiteral(" AND "));
        out += QLatin1Char(')');
    }
    return out;
}

// Translates one statement from its text alone, with no other input, which is what allows the
// caller to keep the result.
SqlTradotto traduci(const QString& sql) {
    SqlTradotto r;
    const std::vector<Token> token = tokenizza(sql);
    size_t i = 0;
    std::vector<Nodo> nodi = albero(token, i, false);
    {
        // This translator lives only for the attempt. If the attempt stops halfway, the files it
        // has already collected go with it, and the general path starts its numbering again from
        // 1.
        Traduttore tr;
        if (auto u = aggiornaSuUnione(nodi, tr)) {
            r.Sql = *u;
            r.ArchiviEsterni = tr.esterni;
            return r;
        }
    }

    // SELECT ... INTO t [FROM ...]: split off the target table.
    const size_t primo = prossimo(nodi, 0);
    if (primo < nodi.size() && eParola(nodi[primo], "SELECT")) {
        // INTO is looked for only in the field list, before FROM, and must go before livello runs.
        // SELECT a INTO t FROM b leaves SELECT a FROM b here, and the table is created further
        // down from the name set aside.
        for (size_t k = primo + 1; k < nodi.size(); ++k) {
            if (eParola(nodi[k], "FROM")) break;
            if (eParola(nodi[k], "INTO")) {
                const size_t t = prossimo(nodi, k + 1);
                if (t < nodi.size() && !nodi[t].gruppo &&
                    (nodi[t].tok.tipo == Tipo::Nome || nodi[t].tok.tipo == Tipo::NomeQuotato)) {
                    r.TabellaInto = nodi[t].tok.testo;
                    nodi.erase(nodi.begin() + long(k), nodi.begin() + long(prossimo(nodi, t + 1)));
                }
                break;
            }
        }
    }
    Traduttore tr;
    const QString tradotto = tr.livello(nodi);
    r.ArchiviEsterni = tr.esterni;
    if (!r.TabellaInto.isEmpty()) {
        // Select is filled only for a SELECT ... INTO and holds the query without its target; Sql
        // holds the complete CREATE TABLE ... AS.
        r.Select = tradotto;
        r.Sql = QStringLiteral("CREATE TABLE %1 AS %2").arg(nomeQuotato(r.TabellaInto), tradotto);
    } else {
        r.Sql = tradotto;
    }
    return r;
}
}  // namespace

// The map is kept per thread, so it needs no lock. The key is the exact text: a different space or
// a value written into the statement makes a new entry.
SqlTradotto TraduciJet(const QString& sql) {
    // The program runs the same statements over and over: the last translations are kept.
    thread_local QHash<QString, SqlTradotto> memoria;
    if (auto it = memoria.constFind(sql); it != memoria.constEnd()) return it.value();
    SqlTradotto r = traduci(sql);
    // When 512 entries are reached the whole map is emptied, which bounds the memory without
    // tracking which ones are in use; the statements still needed are simply translated again.
    if (memoria.size() >= 512) memoria.clear();
    memoria.insert(sql, r);
    return r;
}

}  // namespace db
