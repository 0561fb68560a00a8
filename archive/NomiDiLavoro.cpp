#include "archive/NomiDiLavoro.h"

#include <QDir>

namespace NomiDiLavoro {

namespace {

const QString kDiarioRipristino = QStringLiteral(".Ripristino.diario");

QString conBarra(const QString& cartella) {
    return cartella.endsWith(u'/') ? cartella : cartella + u'/';
}

}  // namespace

QString DiarioRipristino(const QString& cartellaDati) {
    return conBarra(cartellaDati) + kDiarioRipristino;
}

bool NomeDiarioRipristino(const QString& nome) {
    if (nome == kDiarioRipristino) return true;
    if (!nome.startsWith(kDiarioRipristino + u'-') || nome.size() != kDiarioRipristino.size() + 7)
        return false;
    for (const QChar c : nome.mid(kDiarioRipristino.size() + 1))
        if (!c.isDigit()) return false;
    return true;
}

QStringList DiariRipristino(const QString& cartellaDati) {
    QStringList r;
    const QString cartella = conBarra(cartellaDati);
    for (const QString& f : QDir(cartella).entryList({kDiarioRipristino + u'*'},
                                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (NomeDiarioRipristino(f)) r << cartella + f;
    return r;
}

}  // namespace NomiDiLavoro
