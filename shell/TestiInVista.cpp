/*
 * Decides whether a view's cell, a line edit or a fixed combo box shows its text whole, by
 * repeating the measurements made for drawing it. Cella asks the cell's delegate for a size twice,
 * on a near-endless line and in the real cell, to tell wrapped, too wide and fitting text apart,
 * then checks where the text falls against the area in view. Campo compares the text's width with
 * the room the style leaves for it. Both give nullopt when nothing is cut or there is nothing to
 * judge, and otherwise the full text paired with what is seen. No state is kept between calls.
 */
#include "shell/TestiInVista.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeView>

namespace TestiInVista {
namespace {

// The characters of a text laid on one line from x whose whole glyph lies between da and a.
QString Parte(const QString& testo, const QFontMetrics& fm, int x, int da, int a) {
    QString r;
    for (const QChar c : testo) {
        const int w = fm.horizontalAdvance(c);
        // One pixel of slack is allowed at each edge, and x moves on past dropped characters too.
        // With widths 7, 3, 7, 7, 7 for "3.200" from 0 and an edge at 25, the last zero would end
        // at 31, beyond 26, so "3.20" is left.
        if (x >= da - 1 && x + w <= a + 1) r += c;
        x += w;
    }
    return r;
}

bool ACapo(const QAbstractItemView* v) {
    if (auto* t = qobject_cast<const QTableView*>(v)) return t->wordWrap();
    if (auto* t = qobject_cast<const QTreeView*>(v)) return t->wordWrap();
    if (auto* l = qobject_cast<const QListView*>(v)) return l->wordWrap();
    return false;
}

// What the cell's delegate needs to draw it within a rectangle of that size.
QSize Serve(const QAbstractItemView* v, const QModelIndex& i, const QRect& rettangolo) {
    QStyleOptionViewItem o;
    o.initFrom(v);
    o.widget = v;
    // initFrom has just set the rectangle to the whole view's, so the cell's own must be written
    // after it.
    o.rect = rettangolo;
    o.font = v->font();
    o.fontMetrics = v->fontMetrics();
    o.textElideMode = v->textElideMode();
    o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    o.decorationAlignment = Qt::AlignCenter;
    o.decorationPosition = QStyleOptionViewItem::Left;
    const int icona = v->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, v);
    o.decorationSize = v->iconSize().isValid() ? v->iconSize() : QSize(icona, icona);
    if (ACapo(v)) o.features |= QStyleOptionViewItem::WrapText;
    QAbstractItemDelegate* d = v->itemDelegateForIndex(i);
    // Without a delegate the size is invalid (-1 by -1), which Cella takes as neither wrapped nor
    // too wide.
    return d ? d->sizeHint(o, i) : QSize();
}

QFont Carattere(const QAbstractItemView* v, const QModelIndex& i) {
    const QVariant f = i.data(Qt::FontRole);
    // Whatever the item's font leaves unset comes from the view's font.
    return f.isValid() ? qvariant_cast<QFont>(f).resolve(v->font()) : v->font();
}

}  // namespace

std::optional<Taglio> Cella(const QAbstractItemView* v, const QModelIndex& i, const QRect& inVista) {
    if (!v || !i.isValid()) return std::nullopt;
    const QString testo = i.data(Qt::DisplayRole).toString();
    const QRect rc = v->visualRect(i);
    if (testo.trimmed().isEmpty() || rc.width() <= 0 || rc.height() <= 0) return std::nullopt;
    const QFontMetrics fm(Carattere(v, i));
    const int margine = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
    // The text on one line, and within the cell (more lines when the cell wraps it).
    const QSize libero = Serve(v, i, QRect(rc.topLeft(), QSize(100000, rc.height())));
    const QSize qui = Serve(v, i, rc);
    // More height needed at the real width than on the endless line, say 37 against 20, means that
    // the delegate wraps the text.
    const bool suPiuRighe = qui.height() > libero.height();
    if (suPiuRighe ? (qui.height() > rc.height() + 1 || qui.width() > rc.width() + 1)
                   : libero.width() > rc.width() + 1) {
        const QString visto = suPiuRighe ? testo + QStringLiteral(" [its lines pass the cell's height]")
                                         : fm.elidedText(testo, Qt::ElideRight, rc.width() - 2 * margine);
        return Taglio{testo, visto};
    }
    // The text where the cell draws it (its widest line), against the part of the list in view.
    const int larghezza = suPiuRighe ? qui.width() - 2 * margine : fm.horizontalAdvance(testo);
    // A model that gives no alignment yields 0, which leaves the text at the left edge.
    const Qt::Alignment allinea = Qt::Alignment(i.data(Qt::TextAlignmentRole).toInt());
    const QRect cella(v->viewport()->mapToGlobal(rc.topLeft()), rc.size());
    int x = cella.left() + margine;
    // QRect::right() is the last pixel inside, hence the + 1. A cell at 100, 80 wide, with margin
    // 3 and a text of 40 gives x = 179 + 1 - 3 - 40 = 137.
    if (allinea & Qt::AlignRight)
        x = cella.right() + 1 - margine - larghezza;
    else if (allinea & Qt::AlignHCenter)
        x = cella.left() + (cella.width() - larghezza) / 2;
    if (x >= inVista.left() - 1 && x + larghezza <= inVista.right() + 2) return std::nullopt;
    return Taglio{testo, Parte(testo, fm, x, inVista.left(), inVista.right() + 1)};
}

std::optional<Taglio> Campo(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        const QString testo = e->displayText();
        if (e->echoMode() != QLineEdit::Normal || testo.isEmpty()) return std::nullopt;
        QStyleOptionFrame o;
        o.initFrom(e);
        o.rect = e->contentsRect();
        o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        o.midLineWidth = 0;
        o.state |= QStyle::State_Sunken;
        // The box's text area, less the line edit's own margin of 2 on each side; the text needs
        // its width and the cursor's.
        const QRect area =
            e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).marginsRemoved(e->textMargins());
        const int spazio = area.width() - 4;
        if (e->fontMetrics().horizontalAdvance(testo) + 1 <= spazio) return std::nullopt;
        // The part seen is counted from the first character, wherever the box is scrolled.
        return Taglio{testo, Parte(testo, e->fontMetrics(), 0, 0, spazio)};
    }
    if (auto* c = qobject_cast<const QComboBox*>(w); c && !c->isEditable()) {
        const QString testo = c->currentText();
        if (testo.isEmpty()) return std::nullopt;
        QStyleOptionComboBox o;
        o.initFrom(c);
        o.editable = false;
        o.frame = c->hasFrame();
        o.currentText = testo;
        o.currentIcon = c->itemIcon(c->currentIndex());
        o.iconSize = c->iconSize();
        int spazio =
            c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c).width() - 2;
        // An icon takes its width and a gap of 4 from the text: a field of 100 leaves 98, and with
        // an icon of 16 only 78.
        if (!o.currentIcon.isNull()) spazio -= o.iconSize.width() + 4;
        if (c->fontMetrics().horizontalAdvance(testo) <= spazio) return std::nullopt;
        return Taglio{testo, Parte(testo, c->fontMetrics(), 0, 0, spazio)};
    }
    return std::nullopt;
}

}  // namespace TestiInVista
