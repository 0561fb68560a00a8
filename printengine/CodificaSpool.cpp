/*
 * Turns fonts, colours, coordinates and drawing styles into fixed-width text and reads them back.
 * The writers join padded fields without separators and the readers find each field by its
 * position alone, so a width changed in a writer must be changed in its reader's offsets as well.
 * A prefix tells the kinds apart: in the font part for spool rows, in the text itself for block
 * rows. The single-value and block readers throw on a bad number, while LeggiRiga returns nothing,
 * so that one bad row need not stop its caller. The functions share only constants, and can be
 * called in any order.
 */
#include "printengine/CodificaSpool.h"

#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"
#include "platform/vb/Stringhe.h"

#include <cmath>

namespace printengine::codifica {

namespace {

// The three spool prefixes are five characters long, blanks included, so what follows starts at 5.
// Of the block prefixes, the line and box ones take six and the image one five.
const QString kLinea = QStringLiteral("LINE:");
const QString kBox = QStringLiteral("BOX: ");
const QString kImmagine = QStringLiteral(" IMG:");
const QString kBloccoLinea = QStringLiteral("@LINE:");
const QString kBloccoBox = QStringLiteral("@BOX: ");
const QString kBloccoImmagine = QStringLiteral("@IMG:");

[[noreturn]] void nonCorrisponde() {
    throw vb::Errore(vb::Errore::kTipoNonCorrispondente, QStringLiteral("Tipo non corrispondente"));
}

// The number written in the characters [inizio, inizio + lunghezza) of the text (0-based).
std::optional<long> numero(const QString& testo, int inizio, int lunghezza) {
    // Too short a text gives nothing instead of a shortened number. Blanks around the digits are
    // accepted, but an all-blank field is not a number. Base 10 is used whatever the leading
    // zeros: "000120" is 120 and "-00120" is -120.
    if (inizio + lunghezza > testo.size()) return std::nullopt;
    bool ok = false;
    const long n = QStringView(testo).mid(inizio, lunghezza).trimmed().toLong(&ok);
    return ok ? std::optional<long>(n) : std::nullopt;
}

long numeroObbligatorio(const QString& testo, int inizio, int lunghezza) {
    const std::optional<long> n = numero(testo, inizio, lunghezza);
    if (!n) nonCorrisponde();
    return *n;
}

std::optional<double> punti(const QString& testo, int inizio) {
    if (inizio + 6 > testo.size()) return std::nullopt;
    QString s = testo.mid(inizio, 6).trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double p = s.toDouble(&ok);
    return ok ? std::optional<double>(p) : std::nullopt;
}

bool flag(QChar c) {
    // Any character other than "0" counts as set, not just the "1" that TestoFont writes.
    return c != QLatin1Char('0');
}

QString cifra(int valore) {
    // The readers take a single character for this field, so the value must be from 0 to 9; a
    // longer one would shift all the fields after it.
    return vb::Format(vb::Variante(valore), QStringLiteral("0"));
}

// 27 characters: 1 + 1 + 5 + 10 + 10, with the line's colour before the fill's. Fill 1, line style
// 0, width 15, line colour 255 and fill colour 0 give "10", "00015", "0000000255", "0000000000".
QString stileLinea(const Stile& s, long colore) {
    return cifra(s.riempimento) + cifra(s.stileLinea) +
           vb::Format(vb::Variante(s.spessore), QStringLiteral("00000")) + Colore(colore) +
           Colore(s.coloreRiempimento);
}

// Reads fill, line style, width, line colour and fill colour from position inizio (0-based).
std::optional<std::pair<Stile, long>> leggiStileLinea(const QString& testo, int inizio) {
    const auto riempimento = numero(testo, inizio, 1);
    const auto stile = numero(testo, inizio + 1, 1);
    const auto spessore = numero(testo, inizio + 2, 5);
    const auto colore = numero(testo, inizio + 7, 10);
    const auto coloreRiempimento = numero(testo, inizio + 17, 10);
    // One unreadable field discards the whole style; a partly filled one is never returned.
    if (!riempimento || !stile || !spessore || !colore || !coloreRiempimento) return std::nullopt;
    Stile s;
    s.riempimento = int(*riempimento);
    s.stileLinea = int(*stile);
    s.spessore = int(*spessore);
    s.coloreRiempimento = *coloreRiempimento;
    return std::make_pair(s, *colore);
}

// A whole number in a pattern of zeros (a section for the negative ones when cifreNegative is not
// 0), written as vb::Format writes it; anything else (a fraction, -0, a negative without its
// section) goes through vb::Format. The spool writes two such numbers for every text of a page:
// the formatter's general path cost more than the rest of the row.
QString zeri(double valore, int cifrePositive, int cifreNegative, const QString& modello) {
    // Below 1e15 a whole double converts to qint64 exactly. Padding only adds zeros: 1440 becomes
    // "001440", but 1234567 keeps its seven digits.
    if (std::isfinite(valore) && valore == std::trunc(valore) && std::fabs(valore) < 1e15 &&
        !std::signbit(valore))
        return QString::number(qint64(valore)).rightJustified(cifrePositive, u'0');
    if (cifreNegative > 0 && std::isfinite(valore) && valore == std::trunc(valore) && valore > -1e15 &&
        valore < 0)
        return u'-' + QString::number(-qint64(valore)).rightJustified(cifreNegative, u'0');
    return vb::Format(vb::Variante(valore), modello);
}

}  // namespace

QString Coordinata(double valore) {
    // Five digits after the minus sign and six without it keep both at six characters: -120 is
    // "-00120". This holds from -99999 to 999999; beyond that the fields after it move out of
    // place.
    return zeri(valore, 6, 5, QStringLiteral("000000;-00000"));
}

QString Misura(double valore) {
    return zeri(valore, 6, 0, QStringLiteral("000000"));
}

QString Colore(long colore) {
    // Ten digits are enough for any unsigned 32-bit colour, whose highest value is 4294967295.
    if (colore >= 0) return QString::number(colore).rightJustified(10, u'0');
    return vb::Format(vb::Variante(colore), QStringLiteral("0000000000"));
}

QString Punti(double p) {
    return vb::Format(vb::Variante(p), QStringLiteral("000.00"));
}

QString TestoFont(const FontTesto& f) {
    QString t;
    // 20 is the fixed part: four flags, six characters of size and ten of colour. The face name
    // has no fixed length, so it comes last.
    t.reserve(20 + f.faccia.size());
    t += QLatin1Char(f.grassetto ? '1' : '0');
    t += QLatin1Char(f.corsivo ? '1' : '0');
    t += QLatin1Char(f.barrato ? '1' : '0');
    t += QLatin1Char(f.sottolineato ? '1' : '0');
    t += Punti(f.punti);
    t += Colore(f.colore);
    t += f.faccia;
    return t;
}

FontTesto LeggiTestoFont(const QString& testo) {
    FontTesto f;
    const std::optional<double> p = punti(testo, 4);
    // The length is checked before the flags are read with at(), which needs the character to
    // exist; punti checks its own bounds. An empty face name passes.
    if (testo.size() < 20 || !p) nonCorrisponde();
    f.punti = *p;
    f.faccia = vb::Trim(testo.mid(20));
    f.grassetto = flag(testo.at(0));
    f.corsivo = flag(testo.at(1));
    f.barrato = flag(testo.at(2));
    f.sottolineato = flag(testo.at(3));
    f.colore = numeroObbligatorio(testo, 10, 10);
    return f;
}

QString TestoStile(const Stile& s) {
    return cifra(s.riempimento) + cifra(s.stileLinea) +
           vb::Format(vb::Variante(s.spessore), QStringLiteral("00000")) + Colore(s.coloreRiempimento);
}

Stile LeggiTestoStile(const QString& testo) {
    Stile s;
    s.riempimento = int(numeroObbligatorio(testo, 0, 1));
    s.stileLinea = int(numeroObbligatorio(testo, 1, 1));
    s.spessore = int(numeroObbligatorio(testo, 2, 5));
    // At 7 and not at 17 as in leggiStileLinea, because this layout has no line colour before the
    // fill's.
    s.coloreRiempimento = numeroObbligatorio(testo, 7, 10);
    return s;
}

QString DatoTesto(double x, double y, const QString& testo) {
    return Coordinata(x) + Coordinata(y) + testo;
}

QString FontLinea(bool box, const Stile& s, long colore) {
    return (box ? kBox : kLinea) + stileLinea(s, colore);
}

QString DatoLinea(double x1, double y1, double x2, double y2) {
    return Coordinata(x1) + Coordinata(y1) + Coordinata(x2) + Coordinata(y2);
}

QString FontImmagine(double x, double y, double larghezza, double altezza) {
    return kImmagine + Coordinata(x) + Coordinata(y) + Misura(larghezza) + Misura(altezza);
}

QString BloccoLinea(bool box, double x1, double y1, double x2, double y2, const Stile& s, long colore) {
    return (box ? kBloccoBox : kBloccoLinea) + DatoLinea(x1, y1, x2, y2) + stileLinea(s, colore);
}

QString BloccoImmagine(double x, double y, double larghezza, double altezza, const QString& percorso) {
    return kBloccoImmagine + Coordinata(x) + Coordinata(y) + Misura(larghezza) + Misura(altezza) + percorso;
}

// LavoroStampa asks this before decoding a block row. The comparison is case-sensitive and looks
// at the prefix only, so a row that passes can still make LeggiBloccoLinea throw.
bool EBloccoLinea(const QString& testo) {
    return testo.startsWith(kBloccoLinea) || testo.startsWith(kBloccoBox);
}

bool EBloccoImmagine(const QString& testo) {
    return testo.startsWith(kBloccoImmagine);
}

LineaBlocco LeggiBloccoLinea(const QString& testo) {
    LineaBlocco l;
    l.box = testo.startsWith(kBloccoBox);
    l.x1 = numeroObbligatorio(testo, 6, 6);
    l.y1 = numeroObbligatorio(testo, 12, 6);
    l.x2 = numeroObbligatorio(testo, 18, 6);
    l.y2 = numeroObbligatorio(testo, 24, 6);
    // Six characters of prefix and four coordinates of six put the style at 30.
    const auto stile = leggiStileLinea(testo, 30);
    if (!stile) nonCorrisponde();
    l.stile = stile->first;
    l.colore = stile->second;
    return l;
}

ImmagineBlocco LeggiBloccoImmagine(const QString& testo) {
    ImmagineBlocco i;
    i.x = numeroObbligatorio(testo, 5, 6);
    i.y = numeroObbligatorio(testo, 11, 6);
    i.larghezza = numeroObbligatorio(testo, 17, 6);
    i.altezza = numeroObbligatorio(testo, 23, 6);
    // The path runs from 29, after the prefix and four numbers, to the end; it is kept as stored,
    // without trimming.
    i.percorso = testo.mid(29);
    return i;
}

std::optional<RigaSpool> LeggiRiga(const QString& fontCompleto, const QString& datoCompleto,
                                   bool togliSpazi) {
    // The cut leaves a face name at most 30 characters and a text at most 138, after the 20 and 12
    // taken by the fixed fields. A line's 32 characters of font and 24 of data fit well within it.
    const QString font = fontCompleto.left(50);
    const QString dato = datoCompleto.left(150);
    RigaSpool r;
    // The box is recognised without the blank that ends its prefix; the style is still read from
    // 5, whatever the fifth character is.
    if (font.startsWith(kLinea) || font.startsWith(QLatin1String("BOX:"))) {
        r.tipo = font.startsWith(kLinea) ? RigaSpool::Tipo::Linea : RigaSpool::Tipo::Box;
        const auto stile = leggiStileLinea(font, 5);
        const auto x1 = numero(dato, 0, 6), y1 = numero(dato, 6, 6);
        const auto x2 = numero(dato, 12, 6), y2 = numero(dato, 18, 6);
        if (!stile || !x1 || !y1 || !x2 || !y2) return std::nullopt;
        r.riempimento = stile->first.riempimento;
        r.stileLinea = stile->first.stileLinea;
        r.spessore = stile->first.spessore;
        r.coloreRiempimento = quint32(stile->first.coloreRiempimento);
        r.colore = quint32(stile->second);
        r.x = *x1;
        r.y = *y1;
        r.x2 = *x2;
        r.y2 = *y2;
        return r;
    }
    if (font.startsWith(kImmagine)) {
        r.tipo = RigaSpool::Tipo::Immagine;
        const auto x = numero(font, 5, 6), y = numero(font, 11, 6);
        const auto w = numero(font, 17, 6), h = numero(font, 23, 6);
        if (!x || !y || !w || !h) return std::nullopt;
        r.x = *x;
        r.y = *y;
        r.larghezza = *w;
        r.altezza = *h;
        // The path comes from the uncut data, so one longer than 150 characters stays whole. The
        // image's position and size are in the font part instead.
        r.percorso = vb::Trim(datoCompleto);
        return r;
    }
    // Anything without a prefix is taken as text. TestoFont starts with "0" or "1", so its output
    // cannot be mistaken for the other kinds.
    const std::optional<double> p = punti(font, 4);
    const auto colore = numero(font, 10, 10);
    const auto x = numero(dato, 0, 6), y = numero(dato, 6, 6);
    // Must come before the at() calls below, which need those characters to exist.
    if (font.size() < 20 || !p || !colore || !x || !y) return std::nullopt;
    r.tipo = RigaSpool::Tipo::Testo;
    r.grassetto = flag(font.at(0));
    r.corsivo = flag(font.at(1));
    r.barrato = flag(font.at(2));
    r.sottolineato = flag(font.at(3));
    r.punti = *p;
    r.colore = quint32(*colore);
    r.faccia = vb::Trim(font.mid(20));
    r.x = *x;
    r.y = *y;
    r.testo = dato.mid(12);
    // The option touches only the text; the face name is trimmed either way.
    if (togliSpazi) r.testo = vb::Trim(r.testo);
    return r;
}

}  // namespace printengine::codifica
