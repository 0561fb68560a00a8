/*
 * Builds the RTF of the notes as byte fragments that callers join in document order: an opening
 * that leaves the outermost group open, then paragraphs and table rows, then the closing brace.
 * Table rows pass through one cell writer, which takes its texts as finished RTF, so data has to
 * be escaped with TestoRtf first. Nothing is remembered between calls; a continuation row relies
 * on the definition already written before it in the output. The reading side finds a stored
 * document's body by the same header groups and start macro that the opening functions write.
 */
#include "notes/qdRichText.h"

#include "platform/os/CopiaFile.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Windows1252.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace qdRichText {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");
const QByteArray kMacroInizio = QByteArrayLiteral("[@INIZIODOCUMENTO]");
constexpr int kMassimoCelle = 255;

// Blanks (and only blanks) removed from both ends, as the language's Trim.
QByteArray senzaSpazi(const QByteArray& testo) {
    // Tabs and line breaks stay, and a text of blanks alone becomes empty. A trimmed blank may
    // have ended a control word, but the "\cell" that celle adds starts with a backslash and ends
    // it just as well.
    qsizetype a = 0;
    qsizetype b = testo.size();
    while (a < b && testo.at(a) == ' ') ++a;
    while (b > a && testo.at(b - 1) == ' ') --b;
    return testo.mid(a, b - a);
}

QByteArray celle(const TestiRtf& testi, const TestiRtf& prefissi) {
    // Tested before any cell is written, since the loop reads a prefix for each text. Surplus
    // prefixes are ignored.
    if (prefissi.size() < testi.size())
        throw vb::Errore(vb::Errore::kIndiceFuoriIntervallo,
                         QStringLiteral("Indice non compreso nell'intervallo."),
                         QStringLiteral("qdRichText"));
    QByteArray r = QByteArrayLiteral("\\intbl") + kCrLf;
    // The blank ends the prefix's control word: "\qr" and " 12 " give "\qr 12\cell". Without it a
    // text starting with a letter or digit would be read as part of the word.
    for (qsizetype i = 0; i < testi.size(); ++i)
        r += prefissi.at(i) + ' ' + senzaSpazi(testi.at(i)) + QByteArrayLiteral("\\cell") + kCrLf;
    r += QByteArrayLiteral(" \\row") + kCrLf + kCrLf;
    return r;
}

void controllaCelle(qsizetype n) {
    if (n > kMassimoCelle)
        throw vb::Errore(vb::Errore::kOverflow, QStringLiteral("Overflow."), QStringLiteral("qdRichText"));
}

// Leaves the outermost group open. The footer's closing brace is the last one at depth 2 before
// the macro, which is where EstraiCorpoDocumento starts the body.
QByteArray intestazione(const QString& titolo) {
    return QByteArrayLiteral("{\\rtf\\ansi") + kCrLf + QByteArrayLiteral("{\\header \\qc {") +
           senzaSpazi(TestoRtf(titolo)) + QByteArrayLiteral("}\\par}") + kCrLf +
           QByteArrayLiteral("{\\footer \\qc {}}") + kCrLf;
}

// Lets the windows breathe while a long document is scanned.
void cedi(qsizetype posizione) {
    // Pending events are handled inside this call, so the array being scanned must stay unchanged
    // until the scan ends. A position that a skip jumps over merely misses its turn.
    if ((posizione & 0xFFFF) == 0 && posizione > 0 && QCoreApplication::instance())
        QCoreApplication::processEvents();
}

bool cifra(char c) {
    return c >= '0' && c <= '9';
}

// After a "\" at i: the position just past the control symbol or word it starts, with the
// data of "\binN" skipped.
qsizetype dopoControllo(const QByteArray& t, qsizetype i) {
    const qsizetype n = t.size();
    qsizetype j = i + 1;
    if (j >= n) return j;
    const char c = t.at(j);
    const bool lettera = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!lettera) return j + 1;  // "\\", "\{", "\}", "\'" and the other control symbols
    const qsizetype inizioParola = j;
    while (j < n && ((t.at(j) >= 'a' && t.at(j) <= 'z') || (t.at(j) >= 'A' && t.at(j) <= 'Z'))) ++j;
    const QByteArray parola = t.mid(inizioParola, j - inizioParola);
    const qsizetype inizioNumero = j;
    if (j < n && t.at(j) == '-') ++j;
    while (j < n && cifra(t.at(j))) ++j;
    const QByteArray numero = t.mid(inizioNumero, j - inizioNumero);
    if (j < n && t.at(j) == ' ') ++j;  // the delimiter belongs to the word
    // In "\bin3 {}{" the three bytes after the blank are data, so their braces must not reach the
    // depth count. A length beyond the end stops at the end.
    if (parola == "bin" && !numero.isEmpty()) {
        bool ok = false;
        const qlonglong dati = numero.toLongLong(&ok);
        if (ok && dati > 0) j = std::min<qsizetype>(n, j + qsizetype(dati));
    }
    return j;
}

}  // namespace

QByteArray RigaTabellaRtf(QList<int>& larghezze, const TestiRtf& testi, const TestiRtf& prefissi, bool bordi,
                          int allineamentoRiga) {
    controllaCelle(larghezze.size());
    controllaCelle(testi.size());
    // "\trkeep": a row is never split by a page break (every later row of the table keeps it).
    QByteArray r = QByteArrayLiteral("\\trowd\\trkeep") + kCrLf;
    switch (allineamentoRiga) {
        case kRigaCentrata:
            r += "\\trqc";
            break;
        case kRigaADestra:
            r += "\\trqr";
            break;
        case kRigaASinistra:
            r += "\\trql";
            break;
        default:
            break;
    }
    r += kCrLf + kCrLf;
    long long bordo = 0;
    for (int& larghezza : larghezze) {
        // Written back through the reference, so the caller's list agrees with the edges in the
        // document.
        if (larghezza < 10) larghezza = 10;
        // Rounded at every cell, halves to even, as the edges have always been written.
        bordo = static_cast<long long>(std::nearbyint(double(bordo) + double(larghezza) * 56.7));
        // Border words apply to the cell that the next "\cellx" closes, so they have to come
        // before it.
        if (bordi)
            r += "\\clbrdrl\\brdrw15\\brdrs\\clbrdrt\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs"
                 "\\clbrdrb\\brdrw15\\brdrs";
        r += QByteArrayLiteral("\\cellx") + QByteArray::number(bordo) + kCrLf;
    }
    r += kCrLf;
    // With differing counts only the definition is returned, and the caller can add the cells with
    // CelleRigaRtf.
    if (testi.size() != larghezze.size()) return r;
    return r + celle(testi, prefissi);
}

QByteArray CelleRigaRtf(const TestiRtf& testi, const TestiRtf& prefissi) {
    controllaCelle(testi.size());
    return celle(testi, prefissi);
}

QByteArray AllineaCentroRtf() {
    return QByteArrayLiteral("\\qc");
}
QByteArray AllineaSinistraRtf() {
    return QByteArrayLiteral("\\ql");
}
QByteArray AllineaDestraRtf() {
    return QByteArrayLiteral("\\qr");
}

QByteArray ParagrafoRtf(bool conParagrafo) {
    return QByteArrayLiteral("\\pard") + (conParagrafo ? QByteArrayLiteral("\\par") : QByteArray()) + kCrLf +
           kCrLf;
}

QByteArray GrassettoRtf(int n) {
    return QByteArrayLiteral("\\b") + QByteArray::number(n) + ' ';
}

int DimensioneTabellaRtf(const QList<TestoInCella>& testi) {
    // Advances of Times New Roman in thousandths of the em; any other character as a whole em.
    const auto avanzamento = [](QChar c) {
        if (c.isDigit()) return 500;
        switch (c.unicode()) {
            case u'.':
            case u',':
            case u' ':
                return 250;
            case u'/':
                return 278;
            case u'(':
            case u')':
            case u'-':
                return 333;
            case u'%':
                return 833;
            default:
                return 1000;
        }
    };
    // The cell's inner margins and a word processor's rounding, in points.
    constexpr double kMargini = 4;
    constexpr int kDocumento = 24;
    constexpr int kMinima = 8;
    int mezziPunti = kDocumento;
    for (const TestoInCella& t : testi) {
        double em = 0;
        for (QChar c : t.testo) em += avanzamento(c) / 1000.0;
        // An empty text sets no limit, and the division below needs a width above zero.
        if (em <= 0) continue;
        // The same minimum of 10 as in RigaTabellaRtf, which also keeps the space positive: 28.35
        // - 4 points.
        const double spazio = std::max(10, t.larghezza) * 56.7 / 20 - kMargini;
        // "1.234.567,89" measures 5.25 em (nine digits, three separators). A 20 mm cell leaves
        // 52.7 points, so the result is 20 half points, that is 10 points.
        mezziPunti = std::min(mezziPunti, int(std::floor(2 * spazio / em)));
    }
    return mezziPunti >= kDocumento ? 0 : std::max(mezziPunti, kMinima);
}

QByteArray ConDimensioneRtf(const QByteArray& testo, int mezziPunti) {
    if (mezziPunti <= 0 || testo.isEmpty()) return testo;
    // The blank keeps the text's own digits out of the size: "{\fs20 1.234}", not "\fs201".
    return QByteArrayLiteral("{\\fs") + QByteArray::number(mezziPunti) + ' ' + testo + '}';
}

QByteArray InizioDocumentoRtf(const QString& titolo, bool macroInizio) {
    QByteArray r = intestazione(titolo);
    if (macroInizio) r += kMacroInizio + QByteArrayLiteral("\\par") + kCrLf;
    return r;
}

QByteArray FineDocumentoRtf() {
    return kCrLf + '}';
}

QByteArray TestoStandard(const QString& titolo) {
    return intestazione(titolo) + kMacroInizio +
           QByteArrayLiteral(
               "\\par \\par Inserire qui il testo del documento. Attenzione: NON eliminare la macro "
               "precedente. "
               "\\par \\par") +
           kCrLf + '}' + kCrLf;
}

void CreaTestoStandard(const QString& percorso, const QString& titolo) {
    const QByteArray testo = TestoStandard(titolo);
    // A result other than zero is the system's error number, whose description goes into the
    // message.
    if (const int numero = os::ScriviFileDati(percorso, testo); numero != 0)
        throw vb::Errore(75,
                         QStringLiteral("Errore di accesso al percorso o al file: ") + percorso +
                             QStringLiteral(" (") + os::DescrizioneErroreSistema(numero) + u')',
                         QStringLiteral("qdRichText"));
}

QByteArray EstraiCorpoDocumento(const QByteArray& testo, int& inizio, int& fine) {
    const qsizetype macro = testo.lastIndexOf(kMacroInizio);
    qsizetype chiusaPrima = -1;  // the last group closed inside the outermost one before the macro
    qsizetype ultimaChiusa = -1;
    int profondita = 0;
    for (qsizetype i = 0; i < testo.size();) {
        cedi(i);
        const char c = testo.at(i);
        if (c == '\\') {
            i = dopoControllo(testo, i);
            continue;
        }
        if (c == '{') {
            ++profondita;
        } else if (c == '}') {
            // Tested before the depth goes down, so 2 means a group directly inside the outermost
            // one. In "{\header \qc {T}\par}" the inner brace is met at depth 3 and passed over.
            if (profondita == 2 && macro >= 0 && i < macro) chiusaPrima = i;
            --profondita;
            ultimaChiusa = i;
        }
        ++i;
    }
    if (macro < 0 || chiusaPrima < 0)
        throw vb::Errore(
            vb::Errore::kChiamataNonValida,
            QStringLiteral("Il documento non ha la macro [@INIZIODOCUMENTO] dopo la sua intestazione."),
            QStringLiteral("qdRichText"));
    // In "{a{b}[@INIZIODOCUMENTO]x}" the group closes at index 4 and the document at 24: inizio is
    // 6, fine 25, and the body is the 19 bytes between, macro included. On an error both keep
    // their old values.
    inizio = int(chiusaPrima + 2);
    fine = int(ultimaChiusa + 1);
    return testo.mid(chiusaPrima + 1, ultimaChiusa - chiusaPrima - 1);
}

QByteArray TestoRtf(const QString& testo) {
    QByteArray r;
    r.reserve(testo.size());
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo.at(i);
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            r += '\\';
            r += char(u);
        } else if (u == u'\t') {
            r += "\\tab ";
        } else if (u == u'\r' || u == u'\n') {
            // CR LF counts as one break; a CR or LF alone is one too.
            if (u == u'\r' && i + 1 < testo.size() && testo.at(i + 1) == u'\n') ++i;
            r += "\\line ";
        } else if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
            // Control characters have no place in a document's text.
        } else if (u < 0x80) {
            r += char(u);
        } else if (const int b = vb::Windows1252::Byte(c); b >= 0x80) {
            // "è" (U+00E8) becomes \'e8.
            r += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        } else {
            r += "\\u" + QByteArray::number(int(static_cast<qint16>(u))) + '?';
        }
    }
    return r;
}

}  // namespace qdRichText
