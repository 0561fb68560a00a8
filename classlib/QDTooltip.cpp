#include "classlib/QDTooltip.h"

#include "classlib/Classi.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QWindow>

CORVANE_REGISTRA_CLASSE(QDTooltip)

namespace {
constexpr int kMargine = 6;
constexpr int kPunta = 10;  // height of the balloon's pointer
constexpr int kIcona = 16;

QStyle::StandardPixmap pixmapIcona(ttIconType icona) {
    switch (icona) {
        case TTIconWarning:
            return QStyle::SP_MessageBoxWarning;
        case TTIconError:
            return QStyle::SP_MessageBoxCritical;
        default:
            return QStyle::SP_MessageBoxInformation;
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------
QDTooltipFinestra::QDTooltipFinestra(bool fumetto)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput),
      fumetto_(fumetto) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The pointer goes through the tip to what lies under it: a balloon that spreads over the next
    // field would take the click meant for it, and the keys would stay in the field it is about.
    // The rounded shape is cut by a mask rather than drawn on a see-through window: without a
    // compositing window manager a see-through window's corners come out black.
    setObjectName(QStringLiteral("QDTooltip"));
}

void QDTooltipFinestra::Imposta(const QString& titolo, ttIconType icona, const QString& testo,
                                const QColor& testoColore, const QColor& sfondo) {
    titolo_ = titolo;
    icona_ = icona;
    testo_ = testo;
    coloreTesto_ = testoColore.isValid() ? testoColore : palette().color(QPalette::ToolTipText);
    sfondo_ = sfondo.isValid() ? sfondo : palette().color(QPalette::ToolTipBase);
    // What the tip says is also its name, for the assistive tools and whoever lists the windows.
    setWindowTitle(titolo.isEmpty() ? testo : titolo + QStringLiteral(": ") + testo);
    resize(sizeHint());
    update();
}

QSize QDTooltipFinestra::sizeHint() const {
    QFont grassetto = font();
    grassetto.setBold(true);
    const QFontMetrics fm(font()), fmb(grassetto);
    int larghezza = 0, altezza = 0;
    if (!titolo_.isEmpty() || icona_ != TTNoIcon) {
        const int riga = qMax(fmb.height(), icona_ != TTNoIcon ? kIcona : 0);
        larghezza = (icona_ != TTNoIcon ? kIcona + kMargine : 0) + fmb.horizontalAdvance(titolo_);
        altezza = riga + (testo_.isEmpty() ? 0 : kMargine / 2);
    }
    const QRect r = fm.boundingRect(QRect(0, 0, 400, 10000), Qt::TextWordWrap, testo_);
    larghezza = qMax(larghezza, r.width());
    altezza += testo_.isEmpty() ? 0 : r.height();
    return QSize(larghezza + 2 * kMargine, altezza + 2 * kMargine + (fumetto_ ? kPunta : 0));
}

QRect QDTooltipFinestra::corpo() const {
    if (!fumetto_) return rect();
    return sopra_ ? QRect(0, 0, width(), height() - kPunta) : QRect(0, kPunta, width(), height() - kPunta);
}

void QDTooltipFinestra::MostraA(const QPoint& puntoGlobale, bool centrato) {
    MostraPresso(puntoGlobale, puntoGlobale, centrato);
}

void QDTooltipFinestra::MostraPresso(const QPoint& sotto, const QPoint& sopra, bool centrato) {
    sottoUltimo_ = sotto;
    sopraUltimo_ = sopra;
    resize(sizeHint());
    const QScreen* schermo = QGuiApplication::screenAt(sotto);
    if (!schermo) schermo = QGuiApplication::screenAt(sopra);
    const QRect area = schermo ? schermo->availableGeometry() : QRect();
    // Below what it is about when the screen has room there; above it when only above has room.
    sopra_ = fumetto_ && area.isValid() && sotto.y() + height() > area.bottom() + 1 &&
             sopra.y() - height() >= area.top();
    const QPoint punto = sopra_ ? sopra : sotto;
    ancora_ = punto;
    QPoint in(fumetto_ ? punto.x() - kPunta * 2 : punto.x(), sopra_ ? punto.y() - height() : punto.y());
    if (centrato) in.setX(punto.x() - width() / 2);
    if (area.isValid()) {
        in.setX(qBound(area.left(), in.x(), qMax(area.left(), area.right() + 1 - width())));
        in.setY(qBound(area.top(), in.y(), qMax(area.top(), area.bottom() + 1 - height())));
    }
    // The pointer stays on its point when the balloon is moved to stay on the screen.
    xPunta_ = qBound(kPunta, punto.x() - in.x(), qMax(kPunta, width() - kPunta));
    move(in);
    aggiornaForma();
    update();
    show();
    lasciaPassare();
    raise();
}

QPainterPath QDTooltipFinestra::forma() const {
    const QRect c = corpo().adjusted(0, 0, -1, -1);
    QPainterPath f;
    f.addRoundedRect(c, fumetto_ ? 6 : 2, fumetto_ ? 6 : 2);
    if (fumetto_) {
        QPainterPath punta;
        const int x = xPunta_;
        if (sopra_) {
            punta.moveTo(x - kPunta / 2, c.bottom() - 1);
            punta.lineTo(x, height() - 1);
            punta.lineTo(x + kPunta / 2, c.bottom() - 1);
        } else {
            punta.moveTo(x - kPunta / 2, c.top() + 1);
            punta.lineTo(x, 0);
            punta.lineTo(x + kPunta / 2, c.top() + 1);
        }
        punta.closeSubpath();
        f = f.united(punta);
    }
    return f;
}

void QDTooltipFinestra::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    aggiornaForma();
}

void QDTooltipFinestra::aggiornaForma() {
    // The outline's own pixels stay inside the mask: it is the shape grown by one pixel.
    QPainterPathStroker bordo;
    bordo.setWidth(2);
    const QPainterPath f = forma();
    setMask(QRegion(f.united(bordo.createStroke(f)).toFillPolygon().toPolygon(), Qt::WindingFill));
    lasciaPassare();
}

void QDTooltipFinestra::lasciaPassare() {
    // On X11 the mask is the window's input shape too, set when the window is made and at every
    // resize: the pointer is let through again after it.
    if (QWindow* w = windowHandle()) {
        w->setFlag(Qt::WindowTransparentForInput, false);
        w->setFlag(Qt::WindowTransparentForInput, true);
    }
}

void QDTooltipFinestra::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), sfondo_);
    p.setPen(coloreTesto_);
    p.setBrush(sfondo_);
    p.drawPath(forma());

    QRect interno = corpo().adjusted(kMargine, kMargine, -kMargine, -kMargine);
    if (!titolo_.isEmpty() || icona_ != TTNoIcon) {
        int x = interno.left();
        QFont grassetto = font();
        grassetto.setBold(true);
        const int riga = qMax(QFontMetrics(grassetto).height(), icona_ != TTNoIcon ? kIcona : 0);
        if (icona_ != TTNoIcon) {
            style()->standardIcon(pixmapIcona(icona_)).paint(&p, QRect(x, interno.top(), kIcona, kIcona));
            x += kIcona + kMargine;
        }
        p.setFont(grassetto);
        p.drawText(QRect(x, interno.top(), interno.right() - x, riga), Qt::AlignVCenter | Qt::AlignLeft,
                   titolo_);
        p.setFont(font());
        interno.setTop(interno.top() + riga + kMargine / 2);
    }
    p.drawText(interno, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, testo_);
}

// ---------------------------------------------------------------------------------------
QDTooltip::QDTooltip() {
    attesa_.setSingleShot(true);
    durata_.setSingleShot(true);
    connect(&attesa_, &QTimer::timeout, this, &QDTooltip::mostraSuggerimento);
    connect(&durata_, &QTimer::timeout, this, [this] {
        if (finestra_) finestra_->hide();
    });
}

QDTooltip::~QDTooltip() {
    Destroy();
}

QColor QDTooltip::ColoreVB(long colore) {
    const auto c = static_cast<unsigned long>(colore);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

bool QDTooltip::Create(QWidget* ParentHwnd) {
    Destroy();
    destinazione_ = ParentHwnd;
    finestra_ = new QDTooltipFinestra(style_ == TTBalloon);
    if (!title_.isEmpty() || icon_ != TTNoIcon) {
        titoloMostrato_ = title_;
        iconaMostrata_ = icon_;
    } else {
        titoloMostrato_.clear();
        iconaMostrata_ = TTNoIcon;
    }
    aggiornaFinestra();
    if (ParentHwnd) ParentHwnd->installEventFilter(this);
    return false;
}

void QDTooltip::aggiornaFinestra() {
    if (!finestra_) return;
    finestra_->Imposta(titoloMostrato_, iconaMostrata_, tipText_,
                       foreColor_ ? ColoreVB(foreColor_) : QColor(),
                       backColor_ ? ColoreVB(backColor_) : QColor());
}

void QDTooltip::Icon(ttIconType v) {
    icon_ = v;
    if (finestra_ && icon_ != TTNoIcon && !title_.isEmpty()) {
        titoloMostrato_ = title_;
        iconaMostrata_ = icon_;
        aggiornaFinestra();
    }
}

void QDTooltip::Title(const QString& v) {
    title_ = v;
    if (finestra_ && icon_ != TTNoIcon && !title_.isEmpty()) {
        titoloMostrato_ = title_;
        iconaMostrata_ = icon_;
        aggiornaFinestra();
    }
}

void QDTooltip::ForeColor(long v) {
    foreColor_ = v;
    aggiornaFinestra();
}

void QDTooltip::BackColor(long v) {
    backColor_ = v;
    aggiornaFinestra();
}

void QDTooltip::TipText(const QString& v) {
    tipText_ = v;
    aggiornaFinestra();
}

void QDTooltip::Destroy() {
    attesa_.stop();
    durata_.stop();
    if (destinazione_) destinazione_->removeEventFilter(this);
    destinazione_ = nullptr;
    delete finestra_.data();
    finestra_ = nullptr;
}

bool QDTooltip::Visibile() const {
    return finestra_ && finestra_->isVisible();
}

void QDTooltip::Show(QWidget* objControl) {
    if (objControl && !objControl->isVisible()) {
        Hide();
        return;
    }
    if (!finestra_) return;
    QWidget* controllo = objControl ? objControl : destinazione_.data();
    if (!objControl && !finestra_->ancora().isNull()) {
        finestra_->Rimostra(centered_);
        return;
    }
    if (!controllo) {
        finestra_->MostraA(QCursor::pos(), centered_);
        return;
    }
    // A balloon under the control (above it when the screen has no room below), never over it
    // or over its line; a plain tip at its top-right corner.
    const QPoint sopra = controllo->mapToGlobal(QPoint(controllo->width(), 0));
    if (style_ == TTBalloon)
        finestra_->MostraPresso(controllo->mapToGlobal(QPoint(controllo->width(), controllo->height())),
                                sopra, centered_);
    else
        finestra_->MostraA(sopra, centered_);
}

void QDTooltip::Hide() {
    attesa_.stop();
    durata_.stop();
    if (finestra_) finestra_->hide();
}

void QDTooltip::mostraSuggerimento() {
    if (!finestra_ || !destinazione_ || !destinazione_->isVisible()) return;
    finestra_->MostraA(QCursor::pos() + QPoint(0, 20), centered_);
    durata_.start(int(qMax(0L, visibleTime_)));
}

bool QDTooltip::eventFilter(QObject* oggetto, QEvent* evento) {
    // The plain tip watches the target's mouse: it shows once the mouse has rested for
    // DelayTime and stays for VisibleTime. A balloon is shown and hidden by its owner.
    if (oggetto == destinazione_ && style_ == TTStandard) {
        switch (evento->type()) {
            case QEvent::Enter:
            case QEvent::MouseMove:
            case QEvent::HoverMove:
                if (!Visibile()) attesa_.start(int(qMax(0L, delayTime_)));
                break;
            case QEvent::Leave:
            case QEvent::MouseButtonPress:
            case QEvent::Hide:
                Hide();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(oggetto, evento);
}
