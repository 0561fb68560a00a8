/*
 * Splits a search text into lower-case words with their stems. EstraiParole blanks the separators
 * through SoloLettere, cuts the text at the blanks and drops what paroleVuote lists before it
 * shortens the rest. Stems match only when both sides were cut here, so a change to the letters,
 * the stop words or the chopping calls for the archive keys to be built again.
 */
#include "maintenance/ricerca/qdIndicizzazioneTesti.h"

#include <QSet>

namespace qdIndicizzazioneTesti {

namespace {

bool lettera(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'à' || u == u'è' || u == u'é' ||
           u == u'ì' || u == u'ò' || u == u'ù';
}

// Compared with the token in upper case: the single letters, the empty token, the
// prepositions (simple and with the article), the articles and a few common words.
const QSet<QString>& paroleVuote() {
    // Built at the first call and shared by later ones. The empty string is in the set because
    // split() yields empty pieces between neighbouring blanks.
    static const QSet<QString> parole = [] {
        QSet<QString> p{QString()};
        for (char16_t c = u'A'; c <= u'Z'; ++c) p.insert(QString(QChar(c)));
        for (const char* w :
             {"DI",    "DA",    "IN",    "CON",   "SU",    "PER",   "TRA",   "FRA",   "AL",    "ALL",
              "ALLO",  "ALLA",  "ALLE",  "AI",    "AGLI",  "NEL",   "NELL",  "NELLO", "NELLA", "NELLE",
              "NEI",   "NEGLI", "SUL",   "SULL",  "SULLO", "SULLA", "SULLE", "SUI",   "SUGLI", "DEL",
              "DELL",  "DELLO", "DELLA", "DELLE", "DEI",   "DEGLI", "DAL",   "DALL",  "DALLO", "DALLA",
              "DALLE", "DAI",   "DAGLI", "COL",   "COI",   "IL",    "LO",    "LA",    "GLI",   "LE",
              "UN",    "UNO",   "UNA",   "AD",    "ED",    "GIÀ",   "PIÙ",   "NON",   "SOLO",  "ECCO"})
            p.insert(QString::fromUtf8(w));
        return p;
    }();
    return parole;
}

}  // namespace

QString SoloLettere(const QString& testo) {
    QString risultato = testo;
    for (QChar& c : risultato)
        if (!lettera(c)) c = u' ';
    return risultato;
}

std::optional<ArrayParole> EstraiParole(QString& testo) {
    if (testo.isEmpty()) return std::nullopt;
    // A leading digit takes the character after it along.
    if (testo.front() >= u'0' && testo.front() <= u'9') testo.remove(0, 2);
    if (testo.isEmpty()) return std::nullopt;
    ArrayParole parole;
    const QStringList pezzi = SoloLettere(testo).split(u' ');
    for (const QString& pezzo : pezzi) {
        if (paroleVuote().contains(pezzo.toUpper())) continue;
        const QString parola = pezzo.toLower();
        if (parola.size() < 3) continue;
        // "Banche" becomes "banche", then "banch", then "banc", the same stem as "banca". The
        // minimum of three letters leaves at least one: "che" gives "c".
        QString radice = parola.chopped(1);
        if (radice.endsWith(u'h')) radice.chop(1);
        parole.append({parola, radice});
    }
    return parole;
}

}  // namespace qdIndicizzazioneTesti
