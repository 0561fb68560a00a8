#include "shell/RigaComando.h"

#include "company/mCodiciAzienda.h"

#include <QRegularExpression>

namespace MainModulo {

bool CodiceCartellaValido(const QString& codice) {
    return mCodiciAzienda::NomeSingolo(codice);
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
