/*
 * Adapts 1-based string positions and strict argument checks to QString, whose own positions start
 * at 0. The functions keep no state and leave their input untouched. A refused start or length
 * ends in argomentoNonValido, which throws before any text is read. The shorter forms lean on the
 * fuller ones, so a change to InStr, to the two-argument Mid or to the trims also reaches their
 * callers here.
 */
#include "platform/vb/Stringhe.h"

#include "platform/vb/Errore.h"

namespace vb {

namespace {

[[noreturn]] void argomentoNonValido() {
    throw Errore(Errore::kChiamataNonValida, QStringLiteral("Chiamata di routine o argomento non validi"));
}

Qt::CaseSensitivity sensibilita(Confronto c) {
    return c == Confronto::Testo ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

}  // namespace

int InStr(int inizio, const QString& testo, const QString& cercato, Confronto confronto) {
    if (inizio < 1) argomentoNonValido();
    // One past the end is still a valid start: with "abc" and 4 an empty sought text gives 4,
    // while 5 gives 0.
    if (inizio > testo.size() + 1) return 0;
    if (cercato.isEmpty()) return inizio;
    // indexOf gives -1 when nothing is found, so the same +1 yields both the 1-based position and
    // the 0 for absent.
    return testo.indexOf(cercato, inizio - 1, sensibilita(confronto)) + 1;
}

int InStr(const QString& testo, const QString& cercato, Confronto confronto) {
    return InStr(1, testo, cercato, confronto);
}

int InStrRev(const QString& testo, const QString& cercato, int inizio, Confronto confronto) {
    if (inizio == 0 || inizio < -1) argomentoNonValido();
    if (inizio == -1) inizio = testo.size();
    if (inizio > testo.size()) return 0;
    if (cercato.isEmpty()) return inizio;
    // In "abcabc", "abc" sought from 5 gives 5 - 3 = 2; the match at index 3 would end past 5, so
    // the one at index 0 is found and the result is 1.
    const int ultimoInizio = inizio - cercato.size();  // 0-based start of a match ending at inizio
    // lastIndexOf counts a negative start from the end of the text, so it must not get that far.
    if (ultimoInizio < 0) return 0;
    return testo.lastIndexOf(cercato, ultimoInizio, sensibilita(confronto)) + 1;
}

QString Mid(const QString& testo, int inizio) {
    if (inizio < 1) argomentoNonValido();
    if (inizio > testo.size()) return QString();
    return testo.mid(inizio - 1);
}

QString Mid(const QString& testo, int inizio, int lunghezza) {
    if (lunghezza < 0) argomentoNonValido();
    return Mid(testo, inizio).left(lunghezza);
}

QString Left(const QString& testo, int lunghezza) {
    if (lunghezza < 0) argomentoNonValido();
    return testo.left(lunghezza);
}

QString Right(const QString& testo, int lunghezza) {
    if (lunghezza < 0) argomentoNonValido();
    return testo.right(lunghezza);
}

QString LTrim(const QString& testo) {
    int i = 0;
    while (i < testo.size() && testo[i] == u' ') ++i;
    return testo.mid(i);
}

QString RTrim(const QString& testo) {
    int n = testo.size();
    while (n > 0 && testo[n - 1] == u' ') --n;
    return testo.left(n);
}

QString Trim(const QString& testo) {
    return LTrim(RTrim(testo));
}

QString Space(int n) {
    if (n < 0) argomentoNonValido();
    return QString(n, u' ');
}

QString Stringa(int n, QChar carattere) {
    if (n < 0) argomentoNonValido();
    return QString(n, carattere);
}

QString MinuscolaAscii(const QString& testo) {
    // The buffer starts with undefined content; the two loops together write each position once.
    QString r(testo.size(), Qt::Uninitialized);
    const char16_t* __restrict da = reinterpret_cast<const char16_t*>(testo.constData());
    char16_t* __restrict a = reinterpret_cast<char16_t*>(r.data());
    const qsizetype n = testo.size();
    // Blocks of a fixed length, which the compiler turns into vector code: a text of an
    // instance's size takes a few milliseconds.
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 16; ++k) a[i + k] = MinuscolaAscii(da[i + k]);
    for (; i < n; ++i) a[i] = MinuscolaAscii(da[i]);
    return r;
}

QString FiltraAlfanumerico(const QString& testo, bool senzaSpazi) {
    QString out;
    // Trimming comes first, so the blanks that can be kept are those between other characters.
    for (QChar c : Trim(testo)) {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z')
            out += QChar(u - 'a' + 'A');
        else if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            out += c;
        else if (u == ' ' && !senzaSpazi)
            out += c;
    }
    return out;
}

}  // namespace vb
