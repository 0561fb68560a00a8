/*
 * Decides which texts may serve as company or year codes, and derives codes, catalogue keys and
 * messages from free text. The functions share no state and work just on the value they are given.
 * NomeSingolo is the wide test and CodiceDigitato the narrow one: what the second accepts, the
 * first accepts too.
 */
#include "company/mCodiciAzienda.h"

#include "archive/qdGestioneStringhe.h"

namespace mCodiciAzienda {

bool NomeSingolo(const QString& codice) {
    if (codice.isEmpty() || codice.size() > kLunghezzaCodice) return false;
    if (codice == QLatin1String(".") || codice == QLatin1String("..")) return false;
    if (codice.trimmed() != codice) return false;
    for (const QChar c : codice) {
        const char16_t u = c.unicode();
        // Refuses the control ranges 0x00-0x1f and 0x7f-0x9f; accented letters, such as è (0xe8),
        // pass.
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) return false;
        // What no folder name of Windows holds (the data folders are shared with it), and the
        // marks of the accounting product's command line.
        if (QStringView(u"/\\<>:\"|?*{}").contains(c)) return false;
    }
    return true;
}

bool CodiceDigitato(const QString& codice) {
    if (codice.isEmpty() || codice.size() > kLunghezzaCodice) return false;
    for (const QChar c : codice) {
        const char16_t u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))) return false;
    }
    return true;
}

QString FiltraCodice(const QString& testo) {
    return qdGestioneStringhe::FiltraAlfanumerico(testo, true).left(kLunghezzaCodice);
}

QString ChiaveCatalogo(const QString& nome) {
    return qdGestioneStringhe::FiltraAlfanumerico(nome, true).left(50);
}

QString CodiceAnno(const QDate& fine) {
    // An invalid date has year 0 and gives "0000", which NomeSingolo accepts, so the caller must
    // pass a valid date.
    return QStringLiteral("%1").arg(fine.year(), 4, 10, QLatin1Char('0'));
}

QString MessaggioCodiceNonValido(const QString& codice) {
    QString visibile;
    for (const QChar c : codice) visibile += c.unicode() < 0x20 || c.unicode() == 0x7f ? QChar(u'?') : c;
    // arg binds to the last literal before the texts are joined, so a "%1" inside the refused code
    // is shown as it is.
    return QStringLiteral("Il codice '") + visibile +
           QStringLiteral(
               "' non è valido: deve essere un nome di cartella di al più %1 caratteri, "
               "senza '/', '\\' né caratteri di controllo.")
               .arg(kLunghezzaCodice);
}

VoceDitte VoceCartellaDitte(const QString& nome) {
    // Tested before the "__" prefix: "__ROSSI.BAK" is Altra, not Ricostruita.
    if (nome.isEmpty() || nome.startsWith(u'.') || nome.endsWith(QLatin1String(".BAK"), Qt::CaseInsensitive))
        return VoceDitte::Altra;
    if (nome.startsWith(QLatin1String("__"))) return VoceDitte::Ricostruita;
    return VoceDitte::Azienda;
}

}  // namespace mCodiciAzienda
