#pragma once
// Where an element of a page in the browser control lies on the screen, so that a screen check
// can click it through the X server (schermo::CliccaIn) as a person clicks a link of the side
// menu. Header only: the test program links the browser control itself.
#include "platform/web/Navigatore.h"

#include <QPoint>
#include <QRect>
#include <QVariantList>

namespace schermo {

// The element's rectangle in the control's own coordinates (CSS pixels at 96 DPI are the
// screen's), empty when the page has no such element or does not show it.
inline QRect RiquadroElemento(web::Navigatore* navigatore, const QString& id) {
    if (!navigatore) return {};
    bool ok = false;
    const QVariantList r =
        navigatore
            ->EseguiScript(
                QStringLiteral("(function(e){if(!e)return [];e.scrollIntoView({block:'nearest'});"
                               "var r=e.getBoundingClientRect();return [r.left,r.top,r.width,r.height];})"
                               "(document.getElementById(%1))")
                    .arg(web::Navigatore::LetteraleJson(id)),
                &ok)
            .toList();
    if (!ok || r.size() != 4) return {};
    return QRect(qRound(r[0].toDouble()), qRound(r[1].toDouble()), qRound(r[2].toDouble()),
                 qRound(r[3].toDouble()));
}

// The element's centre on the screen, or a null point.
inline QPoint CentroElemento(web::Navigatore* navigatore, const QString& id) {
    const QRect r = RiquadroElemento(navigatore, id);
    return r.isEmpty() ? QPoint() : navigatore->mapToGlobal(r.center());
}

}  // namespace schermo
