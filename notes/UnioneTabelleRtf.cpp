/*
 * Lets the bodies of several RTF texts live under the opening of the first by merging their font
 * and colour tables. The constructor reads the first opening; each call of Adatta adds the fonts
 * and colours still missing to the shared tables and returns the body with its references
 * renumbered. Apertura then writes the opening with the merged tables, so it has to be called
 * after the last Adatta. Everything rests on a small token scanner that keeps escaped braces and
 * binary data from being taken for structure.
 */
#include "notes/UnioneTabelleRtf.h"

#include <QSet>

namespace {

bool lettera(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool cifra(char c) {
    return c >= '0' && c <= '9';
}

// A control word at position i (a "\" followed by letters): its word, its number (when it
// has one), where the number starts and where the token ends (its blank delimiter not
// included).
struct Parola {
    QByteArray nome;
    bool conNumero = false;
    int numero = 0;
    qsizetype inizioNumero = 0;
    qsizetype fine = 0;
};

// For "\f12 x" at 0 the word is "f", the number 12 starts at 2 and the token ends at 4, on the
// blank. A word without digits gets inizioNumero equal to fine.
Parola leggiParola(const QByteArray& t, qsizetype i) {
    Parola p;
    qsizetype j = i + 1;
    while (j < t.size() && lettera(t.at(j))) ++j;
    p.nome = t.mid(i + 1, j - i - 1);
    p.inizioNumero = j;
    if (j < t.size() && t.at(j) == '-') ++j;
    qint64 n = 0;
    const qsizetype cifre = j;
    while (j < t.size() && cifra(t.at(j))) {
        if (n < (1 << 30)) n = n * 10 + (t.at(j) - '0');
        ++j;
    }
    p.conNumero = j > cifre;
    p.numero = int(t.at(p.inizioNumero) == '-' ? -n : n);
    if (!p.conNumero) p.inizioNumero = j;
    p.fine = j;
    return p;
}

// The position after a token starting with "\" at i: control symbols take two bytes ("\'"
// four), \binN its data too.
qsizetype dopoToken(const QByteArray& t, qsizetype i, Parola* parola = nullptr) {
    if (i + 1 >= t.size()) return t.size();
    // For a control symbol *parola is left untouched, so a caller that passes a fresh Parola sees
    // an empty name and no number.
    if (!lettera(t.at(i + 1))) return std::min(t.size(), i + (t.at(i + 1) == '\'' ? 4 : 2));
    Parola p = leggiParola(t, i);
    qsizetype j = p.fine;
    // The data can hold any byte, braces and backslashes included, so it is jumped over by length:
    // "\bin3 " at 0 is followed by data at 6 to 8 and the result is 9. The fine handed back in
    // *parola remains the end of the word itself.
    if (p.nome == "bin" && p.conNumero && p.numero > 0) {
        if (j < t.size() && t.at(j) == ' ') ++j;
        j = std::min(t.size(), j + p.numero);
    }
    if (parola) *parola = p;
    return j;
}

// The end (after its "}") of the group opened at i.
qsizetype fineGruppo(const QByteArray& t, qsizetype i) {
    // i must stand on the "{". Escaped braces are skipped as tokens and do not count; a group that
    // is never closed ends with the text.
    int profondita = 0;
    while (i < t.size()) {
        const char c = t.at(i);
        if (c == '\\') {
            i = dopoToken(t, i);
            continue;
        }
        if (c == '{') ++profondita;
        if (c == '}' && --profondita == 0) return i + 1;
        ++i;
    }
    return t.size();
}

// The control words whose number is a position in the colour table. A word left out of this set
// keeps its old number when a body is adapted, and so may point to another colour.
const QSet<QByteArray>& paroleColore() {
    static const QSet<QByteArray> s{"cf",    "cb",    "highlight", "chcbpat", "chcfpat", "clcbpat", "clcfpat",
                                    "cbpat", "cfpat", "brdrcf",    "trcbpat", "trcfpat", "ulc"};
    return s;
}

// The font entries of a table's content: groups "{\fN ... Name;}" or a flat list.
QList<UnioneTabelleRtf::Font> leggiFont(const QByteArray& contenuto) {
    QList<UnioneTabelleRtf::Font> r;
    auto voce = [&](const QByteArray& v) {
        UnioneTabelleRtf::Font f{-1, {}};
        for (qsizetype i = 0; i < v.size();) {
            if (v.at(i) == '\\' && i + 1 < v.size() && lettera(v.at(i + 1))) {
                Parola p;
                const qsizetype fine = dopoToken(v, i, &p);
                // Takes the first \fN outside nested groups and keeps what surrounds it:
                // "\f3\fswiss Arial;" gives number 3 and the rest "\fswiss Arial;". That rest
                // identifies the font whatever its number, and Apertura puts a number back in
                // front of it. An entry without a number is dropped.
                if (p.nome == "f" && p.conNumero && f.numero < 0) {
                    f.numero = p.numero;
                    f.resto = v.left(i) + v.mid(fine);
                    break;
                }
                i = fine;
            } else if (v.at(i) == '\\') {
                i = dopoToken(v, i);
            } else if (v.at(i) == '{') {
                i = fineGruppo(v, i);
            } else {
                ++i;
            }
        }
        if (f.numero >= 0) r.append(f);
    };
    qsizetype inizioPiatto = 0;
    for (qsizetype i = 0; i < contenuto.size();) {
        const char c = contenuto.at(i);
        if (c == '{') {
            const qsizetype fine = fineGruppo(contenuto, i);
            voce(contenuto.mid(i + 1, fine - i - 2));
            i = inizioPiatto = fine;
        } else if (c == '\\') {
            i = dopoToken(contenuto, i);
        } else if (c == ';') {
            // The ";" is kept, as it is in a grouped entry, so that the same font compares equal
            // in both forms.
            voce(contenuto.mid(inizioPiatto, i + 1 - inizioPiatto));
            i = inizioPiatto = i + 1;
        } else {
            ++i;
        }
    }
    return r;
}

// Evens out blanks and line breaks for comparisons only; the tables keep the entries as they were
// read.
QByteArray normalizza(const QByteArray& v) {
    return v.simplified();
}

}  // namespace

UnioneTabelleRtf::Tabelle UnioneTabelleRtf::Leggi(const QByteArray& a) {
    Tabelle t;
    t.puntoInserimento = a.size();
    int profondita = 0;
    bool primoGruppo = true;
    for (qsizetype i = 0; i < a.size();) {
        const char c = a.at(i);
        if (c == '\\') {
            Parola p;
            const qsizetype fine = dopoToken(a, i, &p);
            // Depth 1 is the inside of the outermost group, where the default font is declared.
            if (profondita == 1 && p.nome == "deff" && p.conNumero) t.deff = p.numero;
            i = fine;
            continue;
        }
        if (c == '{') {
            ++profondita;
            if (profondita == 2) {
                // New tables go before the first inner group, or at the end of the opening if it
                // has none.
                if (primoGruppo) t.puntoInserimento = i;
                primoGruppo = false;
                qsizetype j = i + 1;
                while (j < a.size() && (a.at(j) == ' ' || a.at(j) == '\r' || a.at(j) == '\n')) ++j;
                if (j < a.size() && a.at(j) == '\\' && j + 1 < a.size() && lettera(a.at(j + 1))) {
                    const Parola p = leggiParola(a, j);
                    if (p.nome == "fonttbl" || p.nome == "colortbl") {
                        const qsizetype fine = fineGruppo(a, i);
                        const QByteArray contenuto = a.mid(p.fine, fine - 1 - p.fine);
                        if (p.nome == "fonttbl") {
                            t.inizioFont = i, t.fineFont = fine;
                            t.font = leggiFont(contenuto);
                        } else {
                            t.inizioColori = i, t.fineColori = fine;
                            // Positions matter, so empty entries are kept:
                            // ";\red255\green0\blue0;" gives an empty entry 0, the automatic
                            // colour, and red as 1.
                            QList<QByteArray> voci = contenuto.split(';');
                            voci.removeLast();  // what follows the last ";"
                            for (const QByteArray& v : voci) t.colori.append(v.trimmed());
                        }
                        i = fine;
                        // The jump passes over the closing "}" of the table, so the depth is
                        // lowered here by hand.
                        --profondita;
                        continue;
                    }
                }
            }
        } else if (c == '}') {
            --profondita;
        }
        ++i;
    }
    return t;
}

UnioneTabelleRtf::UnioneTabelleRtf(const QByteArray& aperturaPrimo)
    : apertura_(aperturaPrimo), tabelle_(Leggi(aperturaPrimo)) {
    // Remembered now because Adatta may add entries to a table that the opening itself does not
    // have; Apertura must then insert that table instead of replacing one.
    conFont_ = tabelle_.inizioFont >= 0;
    conColori_ = tabelle_.inizioColori >= 0;
}

// Call it once per further text, with that text's own opening. A body whose opening lists neither
// fonts nor colours comes back unchanged.
QByteArray UnioneTabelleRtf::Adatta(const QByteArray& apertura, const QByteArray& corpo) {
    const Tabelle sue = Leggi(apertura);
    if (sue.font.isEmpty() && sue.colori.isEmpty()) return corpo;
    QHash<int, int> mappaFont;
    for (const Font& f : sue.font) {
        int numero = -1;
        for (const Font& g : tabelle_.font)
            if (normalizza(g.resto) == normalizza(f.resto)) {
                numero = g.numero;
                break;
            }
        if (numero < 0) {
            if (tabelle_.font.isEmpty() && tabelle_.inizioFont < 0)
                // The first text had no table: its text keeps the readers' usual face as 0.
                tabelle_.font.append({0, "\\froman\\fcharset0 Times New Roman;"});
            // A new font takes the highest number in use plus one, so numbers already written in
            // earlier bodies stay valid: 0, 2 and 5 give 6.
            numero = 0;
            for (const Font& g : tabelle_.font) numero = std::max(numero, g.numero + 1);
            tabelle_.font.append({numero, f.resto});
            modificata_ = true;
        }
        mappaFont.insert(f.numero, numero);
    }
    QHash<int, int> mappaColori;
    // Colours are referred to by position. With blue and red at 1 and 2 here and only red, at 1,
    // in the merged table, blue is appended as 2 and the map becomes 1 to 2 and 2 to 1.
    for (qsizetype k = 0; k < sue.colori.size(); ++k) {
        const QByteArray& v = sue.colori[k];
        if (k == 0 && v.isEmpty()) {
            mappaColori.insert(0, 0);
            continue;
        }
        if (tabelle_.colori.isEmpty()) tabelle_.colori.append(QByteArray());  // the automatic colour
        qsizetype trovato = -1;
        // Starts at 1 because place 0 is kept for the automatic colour.
        for (qsizetype j = 1; j < tabelle_.colori.size(); ++j)
            if (normalizza(tabelle_.colori[j]) == normalizza(v)) {
                trovato = j;
                break;
            }
        if (trovato < 0) {
            tabelle_.colori.append(v);
            trovato = tabelle_.colori.size() - 1;
            modificata_ = true;
        }
        mappaColori.insert(int(k), int(trovato));
    }
    // The references renumbered.
    QByteArray r;
    r.reserve(corpo.size() + 16);
    // Text before the first \f relied on the default font of its own opening, which is not carried
    // along, so that font is named at the start of the body.
    if (sue.deff >= 0 && mappaFont.contains(sue.deff))
        r += "\\f" + QByteArray::number(mappaFont.value(sue.deff)) + ' ';
    // Everything before copiato is already in r. Each reference is mapped once from its original
    // number, so a map that swaps 1 and 2 does no harm.
    qsizetype copiato = 0;
    for (qsizetype i = 0; i < corpo.size();) {
        if (corpo.at(i) != '\\') {
            ++i;
            continue;
        }
        Parola p;
        const qsizetype fine = dopoToken(corpo, i, &p);
        if (p.conNumero) {
            const QHash<int, int>* mappa = nullptr;
            if (p.nome == "f" || p.nome == "af") mappa = &mappaFont;
            if (paroleColore().contains(p.nome)) mappa = &mappaColori;
            if (mappa && mappa->contains(p.numero)) {
                // Only the digits are replaced; the word before them and the delimiter after them
                // are copied as they stand, so "\cf2 x" becomes "\cf1 x". Numbers absent from the
                // map are left alone.
                r += corpo.mid(copiato, p.inizioNumero - copiato);
                r += QByteArray::number(mappa->value(p.numero));
                copiato = p.fine;
            }
        }
        i = fine;
    }
    r += corpo.mid(copiato);
    return r;
}

QByteArray UnioneTabelleRtf::Apertura() const {
    // If no entry was added, the opening is returned byte for byte.
    if (!modificata_) return apertura_;
    QByteArray font;
    if (!tabelle_.font.isEmpty()) {
        font = "{\\fonttbl";
        // Each font is written as a group of its own, even if the table was read as a flat list.
        for (const Font& f : tabelle_.font) font += "{\\f" + QByteArray::number(f.numero) + f.resto + '}';
        font += '}';
    }
    QByteArray colori;
    if (!tabelle_.colori.isEmpty()) {
        colori = "{\\colortbl";
        for (const QByteArray& c : tabelle_.colori) colori += c + ';';
        colori += '}';
    }
    // Replaced from the end, so that the earlier positions hold.
    struct Pezzo {
        qsizetype inizio, fine;
        QByteArray testo;
    };
    QList<Pezzo> pezzi;
    if (conFont_) pezzi.append({tabelle_.inizioFont, tabelle_.fineFont, font});
    if (conColori_) pezzi.append({tabelle_.inizioColori, tabelle_.fineColori, colori});
    QByteArray nuove = (conFont_ ? QByteArray() : font) + (conColori_ ? QByteArray() : colori);
    if (!nuove.isEmpty()) {
        // After the table that is there, or where the first group starts.
        qsizetype dove = tabelle_.puntoInserimento;
        // The font table is kept ahead of the colour table whichever of the two is new.
        if (conFont_) dove = tabelle_.fineFont;
        if (conColori_ && !conFont_) dove = tabelle_.inizioColori;
        pezzi.append({dove, dove, nuove});
    }
    std::sort(pezzi.begin(), pezzi.end(), [](const Pezzo& a, const Pezzo& b) { return a.inizio > b.inizio; });
    QByteArray r = apertura_;
    for (const Pezzo& p : pezzi) r.replace(p.inizio, p.fine - p.inizio, p.testo);
    return r;
}
