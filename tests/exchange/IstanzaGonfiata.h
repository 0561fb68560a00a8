#pragma once
// An instance made large for the readers' checks and measures: the instance with facts of 500
// other names (none of them in the chart) of the current year added before its end, up to about
// the size given in characters.
#include "exchange/LetturaXbrl.h"

#include <QString>

inline QString IstanzaGonfiata(const QString& istanza, qsizetype dimensione) {
    const QString contesto = LetturaXbrl::IdContestoDurata(istanza, true);
    const qsizetype fine = istanza.lastIndexOf(QStringLiteral("</xbrl>"));
    QString r = istanza.left(fine);
    r.reserve(dimensione + istanza.size());
    for (int i = 0; r.size() < dimensione; ++i)
        r += QStringLiteral(
                 "<itcc-ci:Riempimento%1 contextRef=%2 unitRef=\"eur\" decimals=\"0\">%3"
                 "</itcc-ci:Riempimento%1>\n")
                 .arg(i % 500)
                 .arg(contesto)
                 .arg(i);
    return r + istanza.mid(fine);
}

// The text with one comment put before the first occurrence of `prima`, the comment made of
// `dentro` repeated (then "x"), so that the text in UTF-8 is `byte` long.
inline QString ConUnCommento(const QString& testo, const QString& prima, qsizetype byte,
                             const QString& dentro = QStringLiteral("x")) {
    const qsizetype riempimento = byte - testo.toUtf8().size() - 7;  // "<!--" and "-->"
    QString commento = dentro.repeated(riempimento / dentro.size());
    commento += QString(riempimento - commento.size(), u'x');
    QString r = testo;
    return r.insert(testo.indexOf(prima), QStringLiteral("<!--") + commento + QStringLiteral("-->"));
}
