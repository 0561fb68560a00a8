#pragma once
// The texts of a window a person cannot read whole: a label, check box, radio button or push
// button whose text, measured with the font the widget really uses, needs more room than the
// widget has (a one-line text wider or taller than it, a wrapped text taller than it, a word of
// it wider than it). Widgets not in view, without text or showing rich text are left out.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QWidget>

#include "support/StampaQString.h"

namespace prova {

inline QStringList TestiTagliati(const QWidget* finestra) {
    QStringList tagliati;
    const auto nota = [&](const QWidget* w, const QString& testo, const QSize& serve) {
        tagliati << QStringLiteral("%1 (%2) \"%3\": needs %4x%5, has %6x%7")
                        .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()), testo)
                        .arg(serve.width())
                        .arg(serve.height())
                        .arg(w->width())
                        .arg(w->height());
    };
    for (const QWidget* w : finestra->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(finestra) || w->width() <= 0) continue;
        const QFontMetrics fm = w->fontMetrics();
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            const QString testo = l->text();
            if (testo.trimmed().isEmpty() || (l->textFormat() != Qt::PlainText && Qt::mightBeRichText(testo)))
                continue;
            const QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            const int bandiere = Qt::TextShowMnemonic | (l->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect serve = fm.boundingRect(QRect(0, 0, r.width(), 100000), bandiere, testo);
            if (serve.width() > r.width() || serve.height() > r.height()) nota(w, testo, serve.size());
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            const QString testo = b->text();
            if (testo.trimmed().isEmpty()) continue;
            if (b->hasHeightForWidth()) {
                // A button that wraps its text: the height it asks for at its width.
                if (b->heightForWidth(b->width()) > b->height())
                    nota(w, testo, {b->width(), b->heightForWidth(b->width())});
                continue;
            }
            QSize serve = fm.size(Qt::TextShowMnemonic, testo);
            if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
                // The indicator and its gap before the text.
                QStyleOptionButton o;
                o.initFrom(b);
                const bool casella = qobject_cast<const QCheckBox*>(b);
                serve.rwidth() +=
                    b->style()->pixelMetric(
                        casella ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, &o, b) +
                    b->style()->pixelMetric(
                        casella ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, &o,
                        b);
            } else if (qobject_cast<const QPushButton*>(b)) {
                serve.rwidth() += b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
            }
            if (serve.width() > b->width() || serve.height() > b->height()) nota(w, testo, serve);
        }
    }
    return tagliati;
}

}  // namespace prova
