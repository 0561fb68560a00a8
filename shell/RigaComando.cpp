#include "shell/RigaComando.h"

#include <QRegularExpression>

namespace MainModulo {

bool CodiceCartellaValido(const QString& codice) {
    if (codice.isEmpty() || codice == QLatin1String(".") || codice == QLatin1String("..")) return false;
    if (codice.trimmed() != codice) return false;
    for (const QChar c : codice) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
        if (c == u'/' || c == u'\\' || c == u'{' || c == u'}') return false;
    }
    return true;
}

RigaComando AnalizzaRigaComando(const QStringList& argomenti) {
    RigaComando r;
    // The switch is taken out first, wherever it stands and in any letter case, so that it
    // never reads as part of a company or a year.
    QString riga = argomenti.join(u' ');
    static const QRegularExpression kLog(QStringLiteral("/LOG"), QRegularExpression::CaseInsensitiveOption);
    if (riga.contains(kLog)) {
        r.log = true;
        riga.remove(kLog);
    }
    r.testo = riga.trimmed();
    if (r.testo.isEmpty()) return r;
    static const QRegularExpression kLirana(QStringLiteral("^(.+)\\}\\{([0-9]{4})$"));
    const QRegularExpressionMatch m = kLirana.match(r.testo);
    if (m.hasMatch() && CodiceCartellaValido(m.captured(1))) {
        r.daLirana = true;
        r.codice = m.captured(1);
        r.esercizio = m.captured(2);
    } else {
        r.rifiutata = true;
    }
    return r;
}

}  // namespace MainModulo
