#include "formframe/DimensioneFinestra.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace qdScheda {

namespace {

constexpr int kMargine = 8;  // pixels beyond the farthest control of a card

// The window manager's frame until the window has one of its own: a title bar and borders.
const QMargins kCorniceStimata(4, 28, 4, 4);

}  // namespace

QSize ContenutoScheda(const QWidget* scheda) {
    if (!scheda) return {};
    if (const QLayout* l = scheda->layout()) return l->minimumSize();
    // A label on one line needs its whole text (a folder's path is as long as the folder's).
    QRect controlli;
    for (const QWidget* c : scheda->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (c->isWindow() || c->isHidden()) continue;
        QRect r = c->geometry();
        if (const auto* l = qobject_cast<const QLabel*>(c); l && !l->wordWrap())
            r.setWidth(qMax(r.width(), l->sizeHint().width()));
        controlli |= r;
    }
    if (controlli.isEmpty()) return {};
    return QSize(controlli.right() + 1 + kMargine, controlli.bottom() + 1 + kMargine);
}

QSize DimensioneAdatta(const QSize& finestra, const QSize& contenuto, const QList<QSize>& schede,
                       const QRect& disponibile, const QMargins& cornice) {
    int manca_l = 0, manca_a = 0;
    for (const QSize& s : schede) {
        manca_l = qMax(manca_l, s.width() - contenuto.width());
        manca_a = qMax(manca_a, s.height() - contenuto.height());
    }
    QSize r(finestra.width() + manca_l, finestra.height() + manca_a);
    if (disponibile.isValid()) {
        r.setWidth(qMin(r.width(), disponibile.width() - cornice.left() - cornice.right()));
        r.setHeight(qMin(r.height(), disponibile.height() - cornice.top() - cornice.bottom()));
    }
    return r;
}

void AllargaEtichette(QWidget* scheda) {
    if (!scheda || scheda->layout()) return;
    const QList<QWidget*> controlli = scheda->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : controlli) {
        auto* l = qobject_cast<QLabel*>(c);
        if (!l || l->isHidden() || l->wordWrap() || l->sizeHint().width() <= l->width()) continue;
        const QRect voluta(l->pos(), QSize(l->sizeHint().width(), l->height()));
        bool libera = true;
        for (const QWidget* altro : controlli)
            if (altro != l && !altro->isHidden() && altro->geometry().intersects(voluta) &&
                !altro->geometry().intersects(l->geometry()))
                libera = false;
        if (libera) l->resize(voluta.size());
    }
}

void AdattaFinestra(QWidget* finestra, const QRect& contenuto, const QList<QWidget*>& schede) {
    if (!finestra || !finestra->isWindow() || finestra->isMaximized() || finestra->isFullScreen()) return;
    QList<QSize> bisogni;
    for (QWidget* s : schede) {
        AllargaEtichette(s);
        bisogni << ContenutoScheda(s);
    }
    // The offscreen platform's screen (800 x 600) stands for no user's screen: nothing to keep within.
    const QScreen* schermo = finestra->screen() ? finestra->screen() : QGuiApplication::primaryScreen();
    const bool vero = QGuiApplication::platformName() != QLatin1String("offscreen");
    const QRect disponibile = schermo && vero ? schermo->availableGeometry() : QRect();
    const QRect esterno = finestra->frameGeometry(), interno = finestra->geometry();
    QMargins cornice(interno.left() - esterno.left(), interno.top() - esterno.top(),
                     esterno.right() - interno.right(), esterno.bottom() - interno.bottom());
    if (cornice.isNull()) cornice = kCorniceStimata;  // not yet framed by the window manager
    const QSize adatta = DimensioneAdatta(finestra->size(), contenuto.size(), bisogni, disponibile, cornice);
    if (adatta != finestra->size()) finestra->resize(adatta);
    if (!disponibile.isValid() || !finestra->testAttribute(Qt::WA_Moved)) return;
    // A window placed by the program (a position kept from an earlier run) comes back on screen.
    const QRect fuori(finestra->pos(), adatta.grownBy(cornice));
    QPoint p = finestra->pos();
    p.setX(
        qBound(disponibile.left(), p.x(), qMax(disponibile.left(), disponibile.right() + 1 - fuori.width())));
    p.setY(
        qBound(disponibile.top(), p.y(), qMax(disponibile.top(), disponibile.bottom() + 1 - fuori.height())));
    if (p != finestra->pos()) finestra->move(p);
}

}  // namespace qdScheda
