/*
 * Looks settings up by name in two layers: the user's registry key first, then the shipped
 * defaults file, which is opened and parsed again at each fallback.
 */
#include "platform/os/Impostazioni.h"

#include "platform/os/Cartelle.h"
#include "platform/os/Registro.h"

#include <QFile>

namespace os {

namespace {

// A value of the shipped defaults (share/corvane/default-settings.conf): lines "Nome=valore",
// section headers and comments (";" or "#") ignored, names compared without regard to case.
QString Predefinito(const QString& nome) {
    QFile f(CartellaCondivisa() + QStringLiteral("default-settings.conf"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QStringList righe = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString& riga : righe) {
        const QString t = riga.trimmed();
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#') || t.startsWith(u'[')) continue;
        const int uguale = t.indexOf(u'=');
        // Drops a line with no "=" (-1) and one with nothing before it (0).
        if (uguale <= 0) continue;
        // The first match wins, whatever section it is in; only the first "=" splits, so
        // "Nome=a=b" gives "a=b".
        if (t.left(uguale).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return t.mid(uguale + 1).trimmed();
    }
    return {};
}

}  // namespace

QString ChiaveProgramma() {
    return QStringLiteral("Software\\Veltrano\\Corvane");
}

QString PasswordArchivi() {
    return Impostazione(QStringLiteral("PasswordArchivi"));
}

QString Impostazione(const QString& nome) {
    Registro registro;
    ValoreRegistro v;
    // An empty text or a value of another type, such as REG_DWORD, counts as absent, so storing ""
    // brings the default back.
    if (registro.LeggiValore(QStringLiteral("HKEY_CURRENT_USER\\") + ChiaveProgramma(), nome, &v) &&
        (v.tipo == REG_SZ || v.tipo == REG_EXPAND_SZ) && !v.testo.isEmpty())
        return v.testo;
    return Predefinito(nome);
}

// Bypasses the registry, so a password set there leaves this result unchanged.
QString PasswordArchiviPredefinita() {
    return Predefinito(QStringLiteral("PasswordArchivi"));
}

}  // namespace os
