/*
 * Turns RTF bytes into the content of a QTextDocument in one forward pass. Braces save and restore
 * a formatting state, control words change it, and its destination decides whether characters
 * become document text, a font name or a colour entry, or are dropped. Document text waits in a
 * buffer that is flushed before the state changes, so each run gets the format it was read under.
 * Paragraph properties are applied when the paragraph or cell ends. Tables grow on demand: placing
 * text or ending a cell opens the table, row or cell that the state calls for.
 */
#include "platform/rtf/LettoreRtf.h"

#include "platform/vb/Windows1252.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <vector>

namespace rtf {

namespace {

constexpr int kLettereMassime = 32;            // letters kept of a control word
constexpr qint64 kParametroMassimo = 1 << 30;  // a parameter is clamped to +/- this
constexpr int kTwipsMassimi = 31680;           // 22 inches, the largest indent or spacing kept
// Twips; the width of the single cell of a row that defines no cell edges.
constexpr int kLarghezzaCellaPredefinita = 1440;

// Where characters go. It is part of the group state, so the closing brace of a font table or
// skipped group brings back the destination outside it.
enum class Destinazione { kTesto, kSalta, kTabellaFont, kTabellaColori };

// The state a group inherits and restores.
struct Stato {
    Destinazione destinazione = Destinazione::kTesto;
    // Characters.
    int font = -1;
    // 24 half-points are 12 points.
    int fs = 24;  // half-points
    bool grassetto = false;
    bool corsivo = false;
    bool sottolineato = false;
    bool barrato = false;
    int colore = 0;
    int sfondo = 0;
    int uc = 1;
    // Paragraph.
    Qt::Alignment allineamento = Qt::AlignLeft;
    int li = 0;
    int ri = 0;
    int fi = 0;
    int sb = 0;
    int sa = 0;
    bool inTabella = false;

    // The destination and uc are left alone: \plain resets the look of the text, not how it is
    // read.
    void AzzeraCarattere() {
        font = -1;
        fs = 24;
        grassetto = corsivo = sottolineato = barrato = false;
        colore = sfondo = 0;
    }
    // Leaving the table is part of the reset: after \pard a paragraph is outside the table until
    // \intbl or a cell end puts it back.
    void AzzeraParagrafo() {
        allineamento = Qt::AlignLeft;
        li = ri = fi = sb = sa = 0;
        inTabella = false;
    }
};

// A row definition: the right edges of its cells (twips), its borders and alignment.
struct DefinizioneRiga {
    QList<int> bordiDestri;
    bool conBordi = false;
    Qt::Alignment allineamento = Qt::AlignLeft;
    // Equality decides whether a new row continues the open table or starts another.
    bool operator==(const DefinizioneRiga&) const = default;
};

// Built on first use and then shared. Words are matched with their case. The skipped groups hold
// data or text that is not part of the body, such as a picture's hex digits, which would otherwise
// appear as text.
const QHash<QByteArray, Destinazione>& destinazioni() {
    static const QHash<QByteArray, Destinazione> d = [] {
        QHash<QByteArray, Destinazione> h;
        for (const char* n : {"header",
                              "headerl",
                              "headerr",
                              "headerf",
                              "footer",
                              "footerl",
                              "footerr",
                              "footerf",
                              "pict",
                              "stylesheet",
                              "info",
                              "listtable",
                              "listoverridetable",
                              "rsidtbl",
                              "generator",
                              "xmlnstbl",
                              "fldinst",
                              "object",
                              "objdata",
                              "themedata",
                              "colorschememapping",
                              "latentstyles",
                              "datastore",
                              "pgdsctbl",
                              "footnote",
                              "annotation",
                              "shp",
                              "shpinst",
                              "nonshppict",
                              "filetbl",
                              "revtbl",
                              "author",
                              "operator",
                              "title",
                              "subject",
                              "keywords",
                              "comment",
                              "doccomm",
                              "mmathPr",
                              "userprops",
                              "docvar",
                              "template",
                              "txe",
                              "xe",
                              "tc",
                              "atnid",
                              "atnauthor",
                              "ftnsep",
                              "ftnsepc",
                              "ftncn",
                              "aftnsep",
                              "aftnsepc",
                              "aftncn",
                              "pn",
                              "bkmkstart",
                              "bkmkend"})
            h.insert(n, Destinazione::kSalta);
        h.insert("fonttbl", Destinazione::kTabellaFont);
        h.insert("colortbl", Destinazione::kTabellaColori);
        return h;
    }();
    return d;
}

bool soloSpazi(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

bool lettera(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool cifra(char c) {
    return c >= '0' && c <= '9';
}
// The value of a hex digit, or -1, which callers use as the test for one.
int esadecimale(char c) {
    if (cifra(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Keeps references to the input and the document, so both must outlive it; an instance serves for
// one reading.
class Lettore {
  public:
    Lettore(const QByteArray& rtf, QTextDocument& documento) : in_(rtf), doc_(documento), cur_(&documento) {}

    void Esegui() {
        const qsizetype n = in_.size();
        while (pos_ < n) {
            const char c = in_.at(pos_);
            if (c == '{') {
                ++pos_;
                apriGruppo();
            } else if (c == '}') {
                ++pos_;
                chiudiGruppo();
            } else if (c == '\\') {
                controllo();
            } else {
                ++pos_;
                carattere(static_cast<unsigned char>(c));
            }
        }
        // The last paragraph may have no \par, so what waits is flushed and its format applied
        // here. Input that stops inside a skipped group or a table of fonts or colours leaves the
        // paragraph format as it is.
        scarica();
        if (st_.destinazione == Destinazione::kTesto) applicaParagrafo();
    }

  private:
    // ---- groups ----
    void apriGruppo() {
        saltaUnicode_ = 0;
        if (int(pila_.size()) < kProfonditaMassima)
            pila_.push_back(st_);
        else
            ++eccesso_;
    }
    void chiudiGruppo() {
        // The flush must precede the restore, or the group's last text would take the outer
        // format: in "{\b x}y" the x is inserted while bold is still on.
        scarica();
        saltaUnicode_ = 0;
        // The last font entry may lack its semicolon; after one that had it the name is empty and
        // this does nothing.
        if (st_.destinazione == Destinazione::kTabellaFont) chiudiFont();
        if (eccesso_ > 0) {
            // A closing brace with nothing saved falls through both branches and is ignored.
            --eccesso_;
        } else if (!pila_.empty()) {
            st_ = pila_.back();
            pila_.pop_back();
        }
    }

    // ---- plain characters ----
    void carattere(unsigned char b) {
        // Line breaks in the source are layout, not text, and do not count as fallback characters.
        if (b == '\r' || b == '\n') return;
        if (b < 0x20 && b != '\t') return;
        if (saltaUnicode_ > 0) {
            --saltaUnicode_;
            return;
        }
        testo(b == '\t' ? QChar(u'\t') : vb::Windows1252::Carattere(b));
    }

    void testo(QChar c) {
        switch (st_.destinazione) {
            case Destinazione::kTesto:
                attesa_ += c;
                break;
            case Destinazione::kTabellaFont:
                if (c == u';')
                    chiudiFont();
                else
                    nomeFont_ += c;
                break;
            case Destinazione::kTabellaColori:
                if (c == u';') {
                    // A semicolon with no component before it stores an invalid colour, which
                    // stands for the default. In "{\colortbl;\red255;}" entry 0 is invalid and
                    // entry 1 is pure red, so \cf1 gives red.
                    colori_.append(coloreDefinito_ ? QColor(rosso_, verde_, blu_) : QColor());
                    rosso_ = verde_ = blu_ = 0;
                    coloreDefinito_ = false;
                }
                break;
            case Destinazione::kSalta:
                break;
        }
    }

    // Reached from a semicolon, a closing brace or the next \fN. The first name given to a number
    // is kept, and the collected name is cleared in any case so that it cannot run into the next
    // entry.
    void chiudiFont() {
        const QString nome = nomeFont_.trimmed();
        if (!nome.isEmpty() && fontInTabella_ >= 0 && !font_.contains(fontInTabella_))
            font_.insert(fontInTabella_, nome);
        nomeFont_.clear();
    }

    // ---- control words and symbols ----
    void controllo() {
        const qsizetype n = in_.size();
        ++pos_;  // the backslash
        if (pos_ >= n) return;
        const char c = in_.at(pos_);
        if (!lettera(c)) {
            ++pos_;
            simbolo(c);
            return;
        }
        QByteArray parola;
        while (pos_ < n && lettera(in_.at(pos_))) {
            // Letters past the limit are still consumed, so the tail of an overlong word does not
            // turn into text.
            if (parola.size() < kLettereMassime) parola += in_.at(pos_);
            ++pos_;
        }
        bool conParametro = false;
        bool negativo = false;
        qint64 valore = 0;
        // A minus sign belongs to the word only when a digit follows; otherwise it stays in the
        // input as text.
        if (pos_ < n && in_.at(pos_) == '-' && pos_ + 1 < n && cifra(in_.at(pos_ + 1))) {
            negativo = true;
            ++pos_;
        }
        while (pos_ < n && cifra(in_.at(pos_))) {
            conParametro = true;
            // Growth stops at the first value that reaches the limit, so the 64-bit number cannot
            // overflow however many digits follow: 99999999999 stops at 9999999999 and is then
            // clamped to 1073741824, which fits an int.
            if (valore < kParametroMassimo) valore = valore * 10 + (in_.at(pos_) - '0');
            ++pos_;
        }
        valore = std::min(valore, kParametroMassimo);
        if (negativo) valore = -valore;
        // One blank ends the word and is not text; a second one is.
        if (pos_ < n && in_.at(pos_) == ' ') ++pos_;
        parolaControllo(parola, conParametro, int(valore));
    }

    void simbolo(char c) {
        switch (c) {
            case '\'': {
                const qsizetype n = in_.size();
                int cifre = 0;
                int byte = 0;
                // "\'e9" gives 14 * 16 + 9 = 233, an e with an acute accent. Digits read before a
                // truncated escape breaks off stay consumed.
                while (cifre < 2 && pos_ < n && esadecimale(in_.at(pos_)) >= 0) {
                    byte = byte * 16 + esadecimale(in_.at(pos_));
                    ++pos_;
                    ++cifre;
                }
                if (cifre < 2) return;  // a truncated escape stands for nothing
                // An escaped byte counts as one fallback character.
                if (saltaUnicode_ > 0) {
                    --saltaUnicode_;
                    return;
                }
                testo(vb::Windows1252::Carattere(static_cast<unsigned char>(byte)));
                return;
            }
            case '\\':
            case '{':
            case '}':
                saltaUnicode_ = 0;
                testo(QChar(QLatin1Char(c)));
                return;
            case '~':
                testo(QChar(0x00A0));
                return;
            case '_':
                testo(QChar(0x2011));
                return;
            case '*':
                scarica();
                // Marks the rest of the group as skipped; a destination word after it does not
                // undo this.
                st_.destinazione = Destinazione::kSalta;
                return;
            case '\r':
            case '\n':
                // A backslash before a line break means \par. With CR LF the CR does this and the
                // LF is then dropped as a plain line break.
                parolaControllo("par", false, 0);
                return;
            default:
                return;  // "\-", "\|", "\:" and unknown symbols show nothing
        }
    }

    void parolaControllo(const QByteArray& p, bool conParametro, int v) {
        saltaUnicode_ = p == "u" ? saltaUnicode_ : 0;
        if (p == "bin") {
            // The one blank after the number is already consumed, so the count starts at the first
            // raw byte. This comes before the destination checks because binary data sits inside
            // skipped pictures, where its bytes could pass for braces. A count past the end stops
            // at the end.
            const qsizetype salto = conParametro ? std::max(0, v) : 0;
            pos_ = std::min(in_.size(), pos_ + salto);
            return;
        }
        if (const auto d = destinazioni().constFind(p); d != destinazioni().cend()) {
            scarica();
            // A skipped group stays skipped even when a known destination begins inside it.
            if (st_.destinazione != Destinazione::kSalta) st_.destinazione = *d;
            if (*d == Destinazione::kTabellaFont) nomeFont_.clear();
            return;
        }
        switch (st_.destinazione) {
            case Destinazione::kSalta:
                return;
            case Destinazione::kTabellaFont:
                if (p == "f" && conParametro) {
                    // The next \fN also ends the entry before it, whose name may have had no
                    // semicolon.
                    chiudiFont();
                    fontInTabella_ = v;
                } else if (p == "u" && conParametro) {
                    unicode(v);
                }
                return;
            case Destinazione::kTabellaColori:
                // One component is enough to define the entry; those not given stay 0.
                if (p == "red") rosso_ = std::clamp(v, 0, 255), coloreDefinito_ = true;
                if (p == "green") verde_ = std::clamp(v, 0, 255), coloreDefinito_ = true;
                if (p == "blue") blu_ = std::clamp(v, 0, 255), coloreDefinito_ = true;
                return;
            case Destinazione::kTesto:
                break;
        }
        if (p == "u") {
            if (conParametro) unicode(v);
            return;
        }
        // Characters first: they need no flush of the text waiting.
        if (const QChar s = simboloNominato(p); !s.isNull()) {
            testo(s);
            return;
        }
        scarica();
        // "\b" and "\b1" switch on, "\b0" off.
        const bool acceso = !conParametro || v != 0;
        if (p == "par" || p == "sect" || p == "page") {
            // Section and page breaks are reduced to the end of a paragraph.
            fineParagrafo();
        } else if (p == "pard") {
            st_.AzzeraParagrafo();
        } else if (p == "plain") {
            st_.AzzeraCarattere();
        } else if (p == "b") {
            st_.grassetto = acceso;
        } else if (p == "i") {
            st_.corsivo = acceso;
        } else if (p == "ul" || p == "uld" || p == "uldb" || p == "ulw" || p == "uldash" || p == "ulth") {
            st_.sottolineato = acceso;
        } else if (p == "ulnone") {
            st_.sottolineato = false;
        } else if (p == "strike" || p == "striked") {
            st_.barrato = acceso;
        } else if (p == "f") {
            if (conParametro) st_.font = v;
        } else if (p == "deff") {
            if (conParametro) fontPredefinito_ = v;
        } else if (p == "fs") {
            // Half-points, so sizes run from 1 to 1638 points.
            if (conParametro) st_.fs = std::clamp(v, 2, 3276);
        } else if (p == "cf") {
            // Without a parameter v is 0, and index 0 means the default colour.
            st_.colore = std::max(0, v);
        } else if (p == "cb" || p == "highlight" || p == "chcbpat") {
            st_.sfondo = std::max(0, v);
        } else if (p == "uc") {
            st_.uc = std::clamp(v, 0, 10);
        } else if (p == "ql") {
            st_.allineamento = Qt::AlignLeft;
        } else if (p == "qc") {
            st_.allineamento = Qt::AlignHCenter;
        } else if (p == "qr") {
            st_.allineamento = Qt::AlignRight;
        } else if (p == "qj") {
            st_.allineamento = Qt::AlignJustify;
        } else if (p == "li") {
            st_.li = std::clamp(v, -kTwipsMassimi, kTwipsMassimi);
        } else if (p == "ri") {
            st_.ri = std::clamp(v, -kTwipsMassimi, kTwipsMassimi);
        } else if (p == "fi") {
            st_.fi = std::clamp(v, -kTwipsMassimi, kTwipsMassimi);
        } else if (p == "sb") {
            st_.sb = std::clamp(v, 0, kTwipsMassimi);
        } else if (p == "sa") {
            st_.sa = std::clamp(v, 0, kTwipsMassimi);
        } else if (p == "intbl") {
            st_.inTabella = true;
        } else if (p == "itap") {
            st_.inTabella = v > 0;
        } else if (p == "trowd") {
            // The definition is not part of the group state: a closing brace does not restore the
            // one before. The open row ends here, so the next cell content starts a new one.
            definizione_ = DefinizioneRiga();
            rigaAperta_ = false;
            inCella_ = false;
        } else if (p == "trqc") {
            definizione_.allineamento = Qt::AlignHCenter;
        } else if (p == "trqr") {
            definizione_.allineamento = Qt::AlignRight;
        } else if (p == "trql") {
            definizione_.allineamento = Qt::AlignLeft;
        } else if (p == "cellx") {
            // Edges past the 255th are dropped; each one kept is clamped to between 0 and 126720
            // twips.
            if (definizione_.bordiDestri.size() < 255)
                definizione_.bordiDestri.append(std::clamp(v, 0, 4 * kTwipsMassimi));
        } else if (p == "clbrdrl" || p == "clbrdrt" || p == "clbrdrr" || p == "clbrdrb") {
            // A border on one side of one cell is enough to give the whole table borders.
            definizione_.conBordi = true;
        } else if (p == "cell" || p == "nestcell") {
            fineCella();
        } else if (p == "row" || p == "nestrow") {
            // Nothing is added yet; the next content placed in the table appends the row, so a
            // table does not end with an empty one.
            rigaAperta_ = false;
            inCella_ = false;
        }
    }

    // A null character means the word names no symbol and is to be handled as formatting.
    static QChar simboloNominato(const QByteArray& p) {
        if (p == "tab") return QChar(u'\t');
        if (p == "line") return QChar(QChar::LineSeparator);
        if (p == "emdash") return QChar(0x2014);
        if (p == "endash") return QChar(0x2013);
        if (p == "bullet") return QChar(0x2022);
        if (p == "lquote") return QChar(0x2018);
        if (p == "rquote") return QChar(0x2019);
        if (p == "ldblquote") return QChar(0x201C);
        if (p == "rdblquote") return QChar(0x201D);
        if (p == "emspace" || p == "enspace" || p == "qmspace") return QChar(u' ');
        return QChar();
    }

    // Values may be written as signed 16-bit numbers: -10179 + 65536 = 55357, the high half of a
    // surrogate pair. The skip count is set after the character is stored, for the fallback that
    // follows. Values out of range are ignored and leave the count as it was.
    void unicode(int v) {
        if (v < -32768 || v > 65535) return;
        testo(QChar(char16_t(v < 0 ? v + 65536 : v)));
        saltaUnicode_ = st_.uc;
    }

    // ---- the document ----
    QTextCharFormat formatoCarattere() const {
        QTextCharFormat f;
        // The default font is looked up at insertion, so \deff may come before the font table. A
        // number missing from the table leaves the family unset.
        const int font = st_.font >= 0 ? st_.font : fontPredefinito_;
        if (const auto n = font_.constFind(font); n != font_.cend()) f.setFontFamilies({*n});
        f.setFontPointSize(st_.fs / 2.0);
        f.setFontWeight(st_.grassetto ? QFont::Bold : QFont::Normal);
        f.setFontItalic(st_.corsivo);
        f.setFontUnderline(st_.sottolineato);
        f.setFontStrikeOut(st_.barrato);
        // Index 0, an index past the table and an invalid entry leave the document's own colour.
        if (st_.colore > 0 && st_.colore < colori_.size() && colori_[st_.colore].isValid())
            f.setForeground(colori_[st_.colore]);
        if (st_.sfondo > 0 && st_.sfondo < colori_.size() && colori_[st_.sfondo].isValid())
            f.setBackground(colori_[st_.sfondo]);
        return f;
    }

    void applicaParagrafo() {
        // Starting from the block's present format keeps the properties not set here. Margins and
        // indent are stored in twips and converted to pixels with their fraction; a negative \fi
        // gives a hanging first line.
        QTextBlockFormat bf = cur_.blockFormat();
        bf.setAlignment(st_.allineamento);
        bf.setLeftMargin(st_.li / double(kTwipsPerPixel));
        bf.setRightMargin(st_.ri / double(kTwipsPerPixel));
        bf.setTextIndent(st_.fi / double(kTwipsPerPixel));
        bf.setTopMargin(st_.sb / double(kTwipsPerPixel));
        bf.setBottomMargin(st_.sa / double(kTwipsPerPixel));
        cur_.setBlockFormat(bf);
    }

    // The text waiting goes in where the state puts it.
    void scarica() {
        if (attesa_.isEmpty()) return;
        QString t;
        // The swap empties the waiting text at once, so a later flush cannot insert it twice.
        t.swap(attesa_);
        // Lone surrogates (from \uN) become the replacement character.
        for (qsizetype i = 0; i < t.size(); ++i) {
            // A proper pair is stepped over as a whole; what is left of the surrogates has no
            // partner.
            if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
                ++i;
            } else if (t[i].isSurrogate()) {
                t[i] = QChar(QChar::ReplacementCharacter);
            }
        }
        // Without this test a blank after \row would open a new row, and one after the last \cell
        // would add a column.
        if (st_.inTabella && (!rigaAperta_ || colonna_ >= colonneDefinite()) && soloSpazi(t))
            return;  // blanks between rows or after a row's last cell
        posiziona();
        cur_.insertText(t, formatoCarattere());
    }

    // The columns of the open table, at least 1 for a table defined without cell edges.
    int colonneDefinite() const {
        return std::max<int>(1, tabella_ ? int(definizioneTabella_.bordiDestri.size()) : 1);
    }

    // The format goes to the paragraph being ended, so it is applied before insertBlock moves the
    // cursor to the next one. Placing comes first because this \par may be what opens a cell or
    // leaves a table.
    void fineParagrafo() {
        posiziona();
        applicaParagrafo();
        cur_.insertBlock();
    }

    void fineCella() {
        if (!st_.inTabella) st_.inTabella = true;  // a \cell outside \intbl still makes a cell
        // Placing the cursor even when the cell has no text opens the row for it, so in "\cell
        // x\cell" the first column stays empty and x goes into the second.
        posiziona();
        applicaParagrafo();
        ++colonna_;
        inCella_ = false;
    }

    // Puts the cursor where text of the current state goes: the current cell of the table
    // (starting the table or the row when needed), or the end of the document.
    void posiziona() {
        if (!st_.inTabella) {
            if (tabella_) chiudiTabella();
            return;
        }
        if (!rigaAperta_) {
            // A row with the same edges, borders and alignment extends the open table; a different
            // one closes it and starts another. With two cells, "a\cell b\cell\row c\cell" puts a
            // and b in row 0, and c in row 1, column 0.
            if (tabella_ && definizione_ == definizioneTabella_) {
                tabella_->appendRows(1);
                ++riga_;
            } else {
                if (tabella_) chiudiTabella();
                apriTabella();
            }
            rigaAperta_ = true;
            colonna_ = 0;
            inCella_ = false;
        }
        if (!inCella_) {
            // A row may hold more cells than its table has columns: content for column 2 of a
            // two-column table adds one column, so that cellAt finds a cell.
            if (colonna_ >= tabella_->columns()) tabella_->appendColumns(colonna_ - tabella_->columns() + 1);
            cur_ = tabella_->cellAt(riga_, colonna_).lastCursorPosition();
            inCella_ = true;
        }
    }

    void apriTabella() {
        definizioneTabella_ = definizione_;
        const QList<int>& bordi = definizioneTabella_.bordiDestri;
        QList<QTextLength> larghezze;
        int sinistra = 0;
        for (int b : bordi) {
            // Edges become widths by difference: 1440 and 4320 give 1440 and 2880 twips, then
            // pixels. An edge left of the one before, such as 1000 after 1440, gives 1 pixel, and
            // the left side stays at 1440.
            larghezze.append(
                QTextLength(QTextLength::FixedLength, std::max(1, (b - sinistra) / kTwipsPerPixel)));
            sinistra = std::max(sinistra, b);
        }
        if (larghezze.isEmpty())
            larghezze.append(
                QTextLength(QTextLength::FixedLength, kLarghezzaCellaPredefinita / kTwipsPerPixel));
        QTextTableFormat tf;
        tf.setColumnWidthConstraints(larghezze);
        tf.setCellSpacing(0);
        tf.setCellPadding(2);
        tf.setMargin(0);
        tf.setBorderCollapse(true);
        tf.setBorder(definizioneTabella_.conBordi ? 1 : 0);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setAlignment(definizioneTabella_.allineamento);
        // The table goes at the end of the document, with one row; further rows are appended as
        // their content arrives.
        cur_.movePosition(QTextCursor::End);
        tabella_ = cur_.insertTable(1, int(larghezze.size()), tf);
        riga_ = 0;
    }

    void chiudiTabella() {
        tabella_ = nullptr;
        rigaAperta_ = false;
        inCella_ = false;
        // The table stays in the document, which owns it; only the pointer is dropped. The old
        // cursor may still be inside a cell, so a new one is taken to the end.
        cur_ = QTextCursor(&doc_);
        cur_.movePosition(QTextCursor::End);
    }

    const QByteArray& in_;
    QTextDocument& doc_;
    QTextCursor cur_;
    qsizetype pos_ = 0;

    Stato st_;
    std::vector<Stato> pila_;
    int eccesso_ = 0;
    int saltaUnicode_ = 0;
    // Document text not yet inserted; it must be flushed before the state it was read under
    // changes.
    QString attesa_;

    QHash<int, QString> font_;
    int fontPredefinito_ = -1;
    int fontInTabella_ = -1;
    QString nomeFont_;
    QList<QColor> colori_;
    int rosso_ = 0, verde_ = 0, blu_ = 0;
    bool coloreDefinito_ = false;

    // The row definition being read, next to the one the open table was made with; posiziona
    // compares the two.
    DefinizioneRiga definizione_;
    DefinizioneRiga definizioneTabella_;
    QTextTable* tabella_ = nullptr;
    int riga_ = 0;
    int colonna_ = 0;
    bool rigaAperta_ = false;
    bool inCella_ = false;
};

}  // namespace

// Replaces whatever the document held. Undo is switched off before the many small insertions, so
// none of them is recorded, and it is still off on return.
void Leggi(const QByteArray& rtf, QTextDocument& documento) {
    documento.clear();
    documento.setUndoRedoEnabled(false);
    Lettore(rtf, documento).Esegui();
}

}  // namespace rtf
