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
