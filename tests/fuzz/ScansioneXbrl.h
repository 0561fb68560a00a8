#pragma once
// What the text scans of the XBRL reader promise for any text, checked by the harnesses of the
// instance and of the external export: a value is the text right before the first closing tag
// after the last ">", an element's text ends right before its first closing tag, and nothing
// is ever taken from after the tag the scan stopped at.
#include "exchange/LetturaXbrl.h"
#include "platform/vb/Stringhe.h"

#include <cstdlib>

namespace fuzz {

inline void ControllaScansione(const QString& testo, const QString& nome) {
    using namespace LetturaXbrl;
    const QString minuscolo = vb::MinuscolaAscii(testo);
    const QString chiusura = QStringLiteral("</") + nome + u'>';
    const qsizetype p = minuscolo.indexOf(vb::MinuscolaAscii(chiusura));
    const QString valore = ValoreElementoXbrl(testo, chiusura);
    if (p < 0 ? !valore.isEmpty() : (!testo.left(p).endsWith(valore) || valore.contains(u'>'))) std::abort();
    const QString elemento = ElementoXbrl(testo, nome);
    if (!nome.isEmpty() && (p < 0 ? !elemento.isEmpty() : !testo.left(p).endsWith(elemento))) std::abort();
}

// A context identifier of the year comes from before the year's period.
inline void ControllaContesto(const QString& testo, const QString& id, const QString& chiusura) {
    if (id.isEmpty()) return;
    const QString minuscolo = vb::MinuscolaAscii(testo);
    const QString tag = vb::MinuscolaAscii(chiusura);
    const qsizetype primo = minuscolo.indexOf(tag);
    const qsizetype secondo = primo < 0 ? -1 : minuscolo.indexOf(tag, primo + 1);
    if (secondo < 0 || id.size() < 2 || !id.startsWith(u'"') || !id.endsWith(u'"')) std::abort();
    const qsizetype dove = testo.indexOf(id);
    if (dove < 0 || dove >= secondo) std::abort();
}

}  // namespace fuzz
