#include "classlib/QDCodiceFiscale.h"

#include "classlib/Classi.h"

#include <QApplication>

CORVANE_REGISTRA_CLASSE(QDCodiceFiscale)

namespace qdCodiceFiscalePartitaIva {

namespace {

// Odd-position values of the letters A..Z and of the digits 0..9 (published rule of the
// Italian personal tax code), three digits each.
const char kDispariLettere[] =
    "001000005007009013015017019021002004018020011003006008012014016010022025024023";
const char kDispariCifre[] = "001000005007009013015017019021";

// EU prefixes accepted in front of a foreign VAT number, in the order they are compared.
const char* const kPrefissi[] = {"AT", "LU", "NL", "PT", "SM", "FI", "SE", "BE", "DE",
                                 "DK", "EL", "ES", "FR", "GB", "IE", "CY", "EE", "LV",
                                 "LT", "MT", "PL", "CZ", "SK", "SI", "HU", "ZZ"};

bool soloCifre(QStringView testo) {
    for (QChar c : testo)
        if (c < u'0' || c > u'9') return false;
    return true;
}

int valoreTabella(const char* tabella, int indice) {
    const char* p = tabella + indice * 3;
    return (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0');
}

}  // namespace

bool ControlloNumerico(const QString& testo) {
    const QString t = testo.trimmed();
    if (t.isEmpty()) return true;
    // Exactly eleven digits 0-9: signs, separators or exponents never pass.
    if (t.size() != 11 || !soloCifre(t)) return false;
    // The digits are read from the text's own first character, blanks and all: a blank reads
    // as 0, so a leading blank shifts the number and it fails.
    auto cifraIn = [&testo](int i) {
        const QChar c = i < testo.size() ? testo.at(i) : QChar(u' ');
        return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
    };
    int s1 = 0, s2 = 0;
    for (int i = 0; i < 10; ++i) {
        const int cifra = cifraIn(i);
        if (i % 2 == 0) {
            s1 += cifra;
        } else {
            const int doppio = cifra * 2;
            s2 += doppio >= 10 ? doppio - 9 : doppio;
        }
    }
    const int controllo = (10 - (s1 + s2) % 10) % 10;
    return cifraIn(10) == controllo;
}

bool ControlloPartitaIva(const QString& cPIVA) {
    // The prefix is the first characters as they stand: blanks are not removed here.
    const QString& t = cPIVA;
    bool ok = false;
    for (const char* prefisso : kPrefissi) {
        if (t.startsWith(QLatin1String(prefisso))) {
            ok = soloCifre(QStringView(t).mid(2));
            break;
        }
    }
    if (t.startsWith(QLatin1String("ATU"))) ok = soloCifre(QStringView(t).mid(3));
    if (ok) return true;
    return ControlloNumerico(t);
}

QChar CarattereControllo(const QString& primi15) {
    if (primi15.size() < 15) return {};
    int somma = 0;
    for (int i = 0; i < 15; ++i) {
        const char16_t c = primi15.at(i).unicode();
        const bool lettera = c >= u'A' && c <= u'Z';
        const bool cifra = c >= u'0' && c <= u'9';
        if (!lettera && !cifra) return {};
        if (i % 2 == 0) {  // positions 1, 3, ... 15
            somma +=
                lettera ? valoreTabella(kDispariLettere, c - u'A') : valoreTabella(kDispariCifre, c - u'0');
        } else {  // positions 2, 4, ... 14
            somma += lettera ? c - u'A' : c - u'0';
        }
    }
    return QChar(char16_t(u'A' + somma % 26));
}

bool ControlloCodiceFiscale(const QString& cCodiceFiscale) {
    QString t = cCodiceFiscale;
    t.remove(u' ');
    if (t.isEmpty()) return true;
    if (t.size() == 16) {
        t = t.toUpper();
        const QChar atteso = CarattereControllo(t.left(15));
        // A code holding characters other than letters and digits is not a tax code.
        if (atteso.isNull()) return false;
        if (t.at(15) == atteso) return true;
        QApplication::beep();
        return false;
    }
    return ControlloNumerico(t);
}

}  // namespace qdCodiceFiscalePartitaIva

bool QDCodiceFiscale::PartivaIvaOK(const QString& cPIVA) const {
    return qdCodiceFiscalePartitaIva::ControlloPartitaIva(cPIVA);
}

bool QDCodiceFiscale::CodiceFiscaleOK(const QString& cCodiceFiscale) const {
    return qdCodiceFiscalePartitaIva::ControlloCodiceFiscale(cCodiceFiscale);
}
