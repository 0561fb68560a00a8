/*
 * Shows the pages of a print job in a window, reading them from the spool while the job may still
 * be writing it. Nearly every change ends in ridisegna, which lays out the window, loads the
 * current page's rows into righe_, settles the zoom and sets page size and scroll bars; the page
 * widget then paints from those same rows. The job reports its pages through AggiungiPagina, and
 * the user acts through buttons, zoom box, keys and clicks. Closing the window marks the job as
 * interrupted and releases the spool.
 */
#include "printengine/PEAnteprima.h"

#include "printengine/QDPrinterEngine.h"
#include "printengine/Stampante.h"
#include "printengine/Unita.h"
#include "printengine/ZoomAnteprima.h"
#include "printengine/mPrinterEngine.h"

#include "platform/vb/Formato.h"
#include "platform/vb/ProprietarioFinestra.h"
#include "platform/vb/Twips.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace printengine {

// The page image: white, the rows of the page drawn at the preview's scale.
class PaginaAnteprima : public QWidget {
  public:
    // Keeps a pointer to the preview's own list, not a copy, so refilling the list is enough to
    // change what the next paint shows. The list must live as long as this widget.
    PaginaAnteprima(QWidget* genitore, const QList<RigaSpool>* righe) : QWidget(genitore), righe_(righe) {
        setObjectName(QStringLiteral("picAnteprima"));
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Device pixels per twip.
    void Scala(double scala) { scala_ = scala; }
    double Scala() const { return scala_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // With WA_OpaquePaintEvent Qt does not clear the background, so the whole rectangle has to
        // be filled here before the rows are drawn.
        p.fillRect(rect(), Qt::white);
        DisegnoPagina(scala_, scala_).Disegna(p, *righe_);
    }

  private:
    const QList<RigaSpool>* righe_;
    // One pixel every 15 twips, that is 1440 twips per inch at 96 pixels per inch; it holds until
    // ridisegna sets the scale.
    double scala_ = 1.0 / 15.0;
};

namespace {

const QString kCaption = QStringLiteral("Anteprima di stampa");

}  // namespace

PEAnteprima::PEAnteprima(QWidget* genitore) : QWidget(genitore, Qt::Window), genitore_(genitore) {
    setObjectName(QStringLiteral("PEAnteprima"));
    setWindowTitle(kCaption);
    // Owned by the window it was opened from: it stays above that window, also when that is
    // clicked.
    if (genitore) vb::RendiPossedibile(this);
    creaControlli();
    creaComandi();
    // A filter on the application sees the keys whichever widget has the focus. It sees those of
    // other windows too, which is why eventFilter checks the window.
    qApp->installEventFilter(this);
    // Loading: the page on screen is the first, the zoom 100 % fitted to the width, the spool
    // open for reading while the job writes through its own connection.
    numeroPagina_ = 1;
    zoomAttivo_ = true;
    zoom_ = 100;
    // Set once the controls exist: resizeEvent redraws only while this is true, and a redraw needs
    // all of them.
    aperta_ = true;
    spool_.Apri(Spool::Percorso());
    leggiSeparatore();
}

PEAnteprima::~PEAnteprima() {
    qApp->removeEventFilter(this);
}

// Makes a toolbar button, with a standard icon or, when icona is negative, with its description as
// text. The key becomes the object name, which the page buttons later hand to EseguiTastoPagina as
// their command.
QToolButton* PEAnteprima::pulsante(QToolBar* barra, const QString& chiave, const QString& suggerimento,
                                   const QString& descrizione, int icona) {
    auto* b = new QToolButton(barra);
    b->setObjectName(chiave);
    b->setToolTip(suggerimento);
    b->setAccessibleDescription(descrizione);
    if (icona >= 0) {
        b->setIcon(style()->standardIcon(QStyle::StandardPixmap(icona)));
    } else {
        b->setText(descrizione);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    // Clicking a button leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    // A widget of a toolbar shows and hides through its action.
    b->setProperty("azione", QVariant::fromValue(barra->addWidget(b)));
    return b;
}

void PEAnteprima::creaControlli() {
    coolBar_ = new QWidget(this);
    coolBar_->setObjectName(QStringLiteral("CoolBar"));
    // Each band is its caption and its control; the bands wrap to a new row, as a rebar's,
    // when the window is narrower than all of them (disponiArea).
    auto banda = [&](int n, const QString& titolo, QWidget* contenuto) {
        auto* b = new QWidget(coolBar_);
        auto* fila = new QHBoxLayout(b);
        fila->setContentsMargins(4, 2, 8, 2);
        bande_[n] = new QLabel(titolo, b);
        bande_[n]->setObjectName(QStringLiteral("Banda%1").arg(n + 1));
        fila->addWidget(bande_[n]);
        contenuto->setParent(b);
        fila->addWidget(contenuto);
        contenitoriBande_[n] = b;
    };

    cmbSize_ = new QComboBox(coolBar_);
    cmbSize_->setObjectName(QStringLiteral("cmbSize"));
    cmbSize_->setEditable(true);
    cmbSize_->setInsertPolicy(QComboBox::NoInsert);
    cmbSize_->setMinimumContentsLength(7);
    cmbSize_->addItems({QStringLiteral("25"), QStringLiteral("50"), QStringLiteral("75"),
                        QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200")});
    // Written before the signals are connected, so the starting value does not count as a zoom
    // chosen by the user.
    cmbSize_->setEditText(QStringLiteral("100"));
    cmbSize_->lineEdit()->installEventFilter(this);
    connect(cmbSize_, &QComboBox::editTextChanged, this,
            [this](const QString& t) { zoomCambiato(t, false); });
    connect(cmbSize_, &QComboBox::textActivated, this, [this](const QString& t) { zoomCambiato(t, true); });
    banda(0, QStringLiteral("Zoom (%)"), cmbSize_);

    barZoom_ = new QToolBar(coolBar_);
    barZoom_->setObjectName(QStringLiteral("barZoom"));
    larghezza_ = pulsante(barZoom_, QStringLiteral("Larghezza"),
                          QStringLiteral("Adatta zoom alla larghezza della finestra"),
                          QStringLiteral("Adatta larghezza"), QStyle::SP_ToolBarHorizontalExtensionButton);
    altezza_ = pulsante(barZoom_, QStringLiteral("Altezza"),
                        QStringLiteral("Adatta zoom all'altezza della finestra"),
                        QStringLiteral("Adatta altezza"), QStyle::SP_ToolBarVerticalExtensionButton);
    for (QToolButton* b : {larghezza_, altezza_}) {
        b->setCheckable(true);
        connect(b, &QToolButton::clicked, this, [this] { ridisegna(); });
    }
    // The fit to width is on from the start, so the first redraw replaces the 100 % with the
    // fitted zoom.
    larghezza_->setChecked(true);
    banda(1, QString(), barZoom_);

    barPagine_ = new QToolBar(coolBar_);
    barPagine_->setObjectName(QStringLiteral("barPagine"));
    paginaIniziale_ =
        pulsante(barPagine_, QStringLiteral("PaginaIniziale"), QStringLiteral("Vai alla prima pagina"),
                 QStringLiteral("Visualizza prima pagina"), QStyle::SP_MediaSkipBackward);
    paginaPrecedente_ =
        pulsante(barPagine_, QStringLiteral("PaginaPrecedente"), QStringLiteral("Vai alla pagina precedente"),
                 QStringLiteral("Visualizza pagina precedente"), QStyle::SP_MediaSeekBackward);
    paginaSuccessiva_ =
        pulsante(barPagine_, QStringLiteral("PaginaSuccessiva"), QStringLiteral("Vai alla pagina successiva"),
                 QStringLiteral("Visualizza pagina successiva"), QStyle::SP_MediaSeekForward);
    paginaFinale_ =
        pulsante(barPagine_, QStringLiteral("PaginaFinale"), QStringLiteral("Vai all'ultima pagina"),
                 QStringLiteral("Visualizza ultima pagina"), QStyle::SP_MediaSkipForward);
    for (QToolButton* b : {paginaIniziale_, paginaPrecedente_, paginaSuccessiva_, paginaFinale_})
        connect(b, &QToolButton::clicked, this, [this, b] { EseguiTastoPagina(b->objectName()); });
    banda(2, QStringLiteral("Pagina XX di XX"), barPagine_);

    barOpzioni_ = new QToolBar(coolBar_);
    barOpzioni_->setObjectName(QStringLiteral("barOpzioni"));
    banda(3, QString(), barOpzioni_);

    picContenitore_ = new QWidget(this);
    picContenitore_->setObjectName(QStringLiteral("picContenitore"));
    picContenitore_->setAutoFillBackground(true);
    QPalette sfondo = picContenitore_->palette();
    sfondo.setColor(QPalette::Window, QColor(128, 128, 128));
    picContenitore_->setPalette(sfondo);
    picContenitore_->installEventFilter(this);
    // The page widget receives the address of righe_, so preparaPagina must refill this member and
    // not put another list in its place.
    picAnteprima_ = new PaginaAnteprima(picContenitore_, &righe_);
    picAnteprima_->installEventFilter(this);
    picInvisibile_ = new QWidget(this);
    picInvisibile_->setObjectName(QStringLiteral("picInvisibile"));
    picInvisibile_->hide();

    hScroll_ = new QScrollBar(Qt::Horizontal, this);
    hScroll_->setObjectName(QStringLiteral("HScroll"));
    vScroll_ = new QScrollBar(Qt::Vertical, this);
    vScroll_->setObjectName(QStringLiteral("VScroll"));
    for (QScrollBar* s : {hScroll_, vScroll_}) {
        // Only completed changes move the page, not the dragging of a thumb.
        s->setTracking(false);
        s->setSingleStep(10);
        s->setFocusPolicy(Qt::NoFocus);
        // Runs for changes made by the code as well as by the user, so setting a bar's value is
        // enough to move the page.
        connect(s, &QScrollBar::valueChanged, this, [this] { collocaPagina(); });
    }
}

// Ties the preview to its job. A maxContatore of 0 means that no progress is shown; an empty title
// leaves the plain caption.
void PEAnteprima::SetPrnObject(const QString& titolo, QDPrinterEngine* prn, long maxContatore) {
    titolo_ = titolo;
    if (!titolo.isEmpty()) setWindowTitle(kCaption + QStringLiteral(": ") + titolo);
    motore_ = prn;
    maxContatore_ = maxContatore;
}

void PEAnteprima::Mostra() {
    showMaximized();
    // Drawn explicitly, so the first picture does not depend on a resize event arriving.
    ridisegna();
}

QString PEAnteprima::Caption() const {
    return windowTitle();
}

// Places the bands left to right and returns the height they take. In a window 500 wide, bands of
// 200, 180 and 160 put the third on a new row, since 380 + 160 is more than 500. The test x > 0
// keeps a band wider than the window from leaving an empty row above it.
int PEAnteprima::disponiBande() {
    int x = 0, y = 0, altezzaFila = 0;
    for (QWidget* b : contenitoriBande_) {
        const QSize misura = b->sizeHint();
        if (x > 0 && x + misura.width() > width()) {
            x = 0;
            y += altezzaFila;
            altezzaFila = 0;
        }
        b->setGeometry(x, y, misura.width(), misura.height());
        x += misura.width();
        altezzaFila = qMax(altezzaFila, misura.height());
    }
    return y + altezzaFila;
}

// The room for both scroll bars is set aside even when the page needs neither, so the viewing area
// does not change size with the zoom.
void PEAnteprima::disponiArea() {
    const int hCool = disponiBande();
    coolBar_->setGeometry(0, 0, width(), hCool);
    const int wV = vScroll_->sizeHint().width();
    const int hH = hScroll_->sizeHint().height();
    const int w = width() - wV;
    const int h = height() - hH - hCool;
    // A size that cannot be had (a minimised window) leaves the area as it was.
    if (w > 0 && h > 0) picContenitore_->setGeometry(0, hCool, w, h);
}

void PEAnteprima::aggiornaStato() {
    QString progresso;
    // With a counter of 250 out of 1000 the caption ends in " (25%)". The text stays empty without
    // a job, without a maximum, or once the counter equals the maximum.
    if (motore_ && maxContatore_ != 0 && motore_->Contatore() != maxContatore_)
        progresso = QStringLiteral(" (") +
                    vb::Format(vb::Variante(double(motore_->Contatore()) * 100.0 / double(maxContatore_)),
                               QStringLiteral("0")) +
                    QStringLiteral("%)");
    // An empty progress text doubles as the sign that the whole job may be printed, so changing
    // when it is empty also changes when stampaTutto_ is enabled.
    tuttoAbilitato_ = progresso.isEmpty();
    if (stampaTutto_) stampaTutto_->setEnabled(tuttoAbilitato_);
    bande_[2]->setText(QStringLiteral("Pagina %1 di %2").arg(numeroPagina_).arg(pagineTotali_) + progresso);
    bande_[3]->setText(QStringLiteral("Stampa su: ") + StampanteCorrente()->DeviceName());
    paginaIniziale_->setEnabled(numeroPagina_ > 1);
    paginaPrecedente_->setEnabled(numeroPagina_ > 1);
    paginaSuccessiva_->setEnabled(numeroPagina_ < pagineTotali_);
    paginaFinale_->setEnabled(numeroPagina_ < pagineTotali_);
    disponiBande();  // the captions' new widths
}

// Computes the size of the page at 100 %, on which zoom and fitting are based.
void PEAnteprima::geometriaPagina() {
    // The page box has the printable area's size at the screen's nominal resolution, and its
    // proportions; 10 pixels more on the right and at the bottom.
    Stampante& p = *StampanteCorrente();
    // A printable width of 12000 twips at 15 twips per pixel gives 800, then 810 with the extra
    // pixels. The current printer is asked each time, so a change of printer shows at the next
    // redraw.
    larghezzaBox_ = p.ScaleWidth() / twips::PerPixelX();
    altezzaBox_ = p.ScaleHeight() / twips::PerPixelY();
    scalaX_ = scalaY_ = 1;
    larghezzaBox_ += 10;
    altezzaBox_ += 10;
    picInvisibile_->resize(int(larghezzaBox_), int(altezzaBox_));
}

// Brings captions, page size and rows up to date without asking for a repaint, which is left to
// ridisegna.
void PEAnteprima::preparaPagina() {
    aggiornaStato();
    geometriaPagina();
    try {
        righe_ = spool_.Aperto() ? spool_.Pagina(numeroPagina_, true, true) : QList<RigaSpool>();
    } catch (const std::exception&) {
        // A spool that cannot be read shows an empty page; the next redraw reads it again.
        righe_.clear();
    }
}

void PEAnteprima::adattaZoom() {
    // Writing the fitted value in the box emits editTextChanged. Without this flag zoomCambiato
    // would take it for a typed zoom, switch the fit buttons off and start another redraw.
    zoomAttivo_ = false;
    if (larghezza_->isChecked()) {
        // A viewing area 1215 wide over a page of 810 gives 150 %. The page size must be known by
        // now, so geometriaPagina has to run first.
        zoom_ = picContenitore_->width() * 100.0 / larghezzaBox_;
        cmbSize_->setEditText(zoom::TestoAdattato(zoom_));
    }
    // Both buttons can be down together; the height is worked out last and then decides the zoom.
    // With neither down the zoom stays as it was.
    if (altezza_->isChecked()) {
        zoom_ = picContenitore_->height() * 100.0 / altezzaBox_;
        cmbSize_->setEditText(zoom::TestoAdattato(zoom_));
    }
    zoomAttivo_ = true;
}

// The order matters: the fit needs the viewing area from disponiArea and the page size from
// preparaPagina, and the sizes and scroll ranges below need the zoom that results.
void PEAnteprima::ridisegna() {
    disponiArea();
    preparaPagina();
    adattaZoom();
    const int w = int(std::lround(larghezzaBox_ * zoom_ / 100.0));
    const int h = int(std::lround(altezzaBox_ * zoom_ / 100.0));
    picAnteprima_->setGeometry(0, 0, qMax(1, w), qMax(1, h));
    // At 150 % and 15 twips per pixel the scale is 1.5 / 15, a tenth of a pixel per twip.
    picAnteprima_->Scala(scalaX_ * zoom_ / 100.0 / twips::PerPixelX());
    const int hCool = coolBar_->geometry().height();
    const QRect area = picContenitore_->geometry();
    hScroll_->setGeometry(0, hCool + area.height(), area.width(), hScroll_->sizeHint().height());
    hScroll_->setPageStep(qMax(1, area.width()));
    hScroll_->setMaximum(qMax(0, w - area.width()));
    hScroll_->setEnabled(w > area.width());
    vScroll_->setGeometry(area.width(), hCool, vScroll_->sizeHint().width(), area.height());
    vScroll_->setPageStep(qMax(1, area.height()));
    // The range is the part of the page that does not fit: 1000 pixels in an area of 600 can
    // scroll by 400. A page that fits gets 0, which tasto reads as being at top and bottom at
    // once.
    vScroll_->setMaximum(qMax(0, h - area.height()));
    vScroll_->setEnabled(h > area.height());
    // setGeometry has put the page back at the origin, and the bars signal only when their value
    // changes, so the scroll offset has to be applied again here.
    collocaPagina();
    picAnteprima_->update();
    if (motore_) {
        // The output buttons follow the job's settings at each redraw, so a setting changed while
        // the window is open shows the next time. They are hidden through the toolbar action
        // stored by pulsante.
        const std::pair<QToolButton*, bool> offerte[] = {{generaPDF_, motore_->GeneraPDF()},
                                                         {generaCSV_, motore_->GeneraCSV()},
                                                         {generaTXT_, motore_->GeneraTXT()}};
        for (const auto& [pulsante, visibile] : offerte)
            pulsante->property("azione").value<QAction*>()->setVisible(visibile);
    }
}

void PEAnteprima::collocaPagina() {
    picAnteprima_->move(-hScroll_->value(), -vScroll_->value());
}

// Counts a finished page, or with fineStampa notes the end of the job without counting. The window
// is redrawn in full at the second page and at the end; for the other pages the captions, buttons
// and rows are refreshed, which keeps a long job from redrawing at every page.
void PEAnteprima::AggiungiPagina(bool fineStampa) {
    if (fineStampa) {
        ridisegna();
    } else if (++pagineTotali_ == 2) {
        ridisegna();
    }
    preparaPagina();
}

// Turns the page by the name of a button; the keyboard uses the same names. A step past the first
// or last page leaves the number alone but still redraws.
void PEAnteprima::EseguiTastoPagina(const QString& chiave) {
    if (chiave == QLatin1String("PaginaIniziale"))
        numeroPagina_ = 1;
    else if (chiave == QLatin1String("PaginaPrecedente") && numeroPagina_ >= 2)
        --numeroPagina_;
    else if (chiave == QLatin1String("PaginaSuccessiva") && numeroPagina_ < pagineTotali_)
        ++numeroPagina_;
    else if (chiave == QLatin1String("PaginaFinale"))
        numeroPagina_ = pagineTotali_;
    // The new page at the scroll position of the old one.
    const int h = hScroll_->value(), v = vScroll_->value();
    hScroll_->setValue(0);
    vScroll_->setValue(0);
    ridisegna();
    // A scroll bar limits a value to its range, so the old position is kept as far as the new page
    // allows.
    hScroll_->setValue(h);
    vScroll_->setValue(v);
}

// Carries out a key and returns true if it was one of the preview's, so that the filter can stop
// it from going further.
bool PEAnteprima::tasto(int codice, bool ctrl) {
    QScrollBar* v = vScroll_;
    QScrollBar* o = hScroll_;
    const int vista = picContenitore_->height();
    switch (codice) {
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_Down:
            if (v->value() == v->maximum() && numeroPagina_ < pagineTotali_) {
                // The scroll is set before the page turns because EseguiTastoPagina restores the
                // position it finds: the next page opens at its top. When the page fits entirely,
                // each press turns it.
                v->setValue(0);
                EseguiTastoPagina(QStringLiteral("PaginaSuccessiva"));
            } else {
                v->setValue(qMin(v->value() + 10, v->maximum()));
            }
            break;
        case Qt::Key_Up:
            if (v->value() == v->minimum() && numeroPagina_ > 1) {
                // Going back, the position is set to the bottom first, so that reading continues
                // upwards from the end of the previous page.
                v->setValue(v->maximum());
                EseguiTastoPagina(QStringLiteral("PaginaPrecedente"));
            } else {
                v->setValue(qMax(v->value() - 10, v->minimum()));
            }
            break;
        case Qt::Key_PageDown:
            // With Ctrl the page turns at once and the scroll position is kept; without it the
            // view moves by its own height and turns the page only from the bottom edge.
            if (ctrl) {
                EseguiTastoPagina(QStringLiteral("PaginaSuccessiva"));
            } else if (v->value() == v->maximum() && numeroPagina_ < pagineTotali_) {
                v->setValue(0);
                EseguiTastoPagina(QStringLiteral("PaginaSuccessiva"));
            } else {
                v->setValue(qMin(v->value() + vista, v->maximum()));
            }
            break;
        case Qt::Key_PageUp:
            if (ctrl) {
                EseguiTastoPagina(QStringLiteral("PaginaPrecedente"));
            } else if (v->value() == v->minimum() && numeroPagina_ > 1) {
                v->setValue(v->maximum());
                EseguiTastoPagina(QStringLiteral("PaginaPrecedente"));
            } else {
                v->setValue(qMax(v->value() - vista, v->minimum()));
            }
            break;
        case Qt::Key_Right:
            // Less than one viewing width left: to the right edge.
            o->setValue(ctrl ? o->maximum() : qMin(o->value() + picContenitore_->width(), o->maximum()));
            break;
        case Qt::Key_Left:
            if (ctrl)
                o->setValue(0);
            else if (o->value() - picContenitore_->width() >= 0)
                o->setValue(o->value() - picContenitore_->width());
            break;
        case Qt::Key_Home:
            if (ctrl) {
                EseguiTastoPagina(QStringLiteral("PaginaIniziale"));
            } else {
                o->setValue(0);
                v->setValue(0);
            }
            break;
        case Qt::Key_End:
            if (ctrl) {
                EseguiTastoPagina(QStringLiteral("PaginaFinale"));
            } else {
                o->setValue(o->maximum());
                v->setValue(v->maximum());
            }
            break;
        default:
            return false;
    }
    // Takes the focus to the page after a key has been handled, so that the following ones do not
    // end up in the zoom box.
    picAnteprima_->setFocus();
    return true;
}

void PEAnteprima::zoomCambiato(const QString& testo, bool dallElenco) {
    // False while adattaZoom writes its own result in the box.
    if (!zoomAttivo_) return;
    // The fits are switched off before the redraw, which would otherwise overwrite the chosen
    // zoom. setChecked does not emit clicked, so this starts no redraw of its own.
    larghezza_->setChecked(false);
    altezza_->setChecked(false);
    zoom_ = zoom::DaTesto(testo);
    ridisegna();
    if (dallElenco) picAnteprima_->setFocus();
}

void PEAnteprima::clic(int pulsante) {
    const long z = zoom::DaClic(cmbSize_->currentText(), pulsante);
    larghezza_->setChecked(false);
    altezza_->setChecked(false);
    // The zoom is not set here: the new text emits editTextChanged, and zoomCambiato applies it
    // and redraws.
    cmbSize_->setEditText(QString::number(z));
}

// Returning true stops an event from reaching its widget. The order of the key tests counts: page
// keys first, then the limits of the zoom box, then the keys of the rest of the window.
bool PEAnteprima::eventFilter(QObject* oggetto, QEvent* evento) {
    switch (evento->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(evento);
            // Page Down and Page Up turn the pages wherever the focus stands, the zoom box
            // included (whose list would take them to change the zoom).
            if ((k->key() == Qt::Key_PageDown || k->key() == Qt::Key_PageUp) && isEnabled() &&
                (oggetto == cmbSize_ || oggetto == cmbSize_->lineEdit() ||
                 cmbSize_->isAncestorOf(qobject_cast<QWidget*>(oggetto))) &&
                !cmbSize_->view()->isVisible())
                return tasto(k->key(), k->modifiers() & Qt::ControlModifier);
            if (oggetto == cmbSize_->lineEdit()) {
                // The zoom box takes digits and control characters only.
                const QString t = k->text();
                // An "a" is stopped, a "7" passes, and Backspace passes because its code is below
                // 32. The limit of 128 keeps out the digits of other scripts, which isDigit
                // accepts.
                if (!t.isEmpty() && t.at(0).unicode() >= 32 &&
                    !(t.at(0).isDigit() && t.at(0).unicode() < 128))
                    return true;
                // Leaves here so that Home, End and the arrows edit the text instead of scrolling
                // the page.
                return false;
            }
            // The application also passes events of objects that are not widgets, so this test
            // must come before the cast below.
            if (!oggetto->isWidgetType() || !isEnabled()) break;
            QWidget* destinatario = static_cast<QWidget*>(oggetto);
            if (destinatario->window() != this) break;
            // The zoom box keeps its keys while it has the focus.
            if (destinatario == cmbSize_ || cmbSize_->isAncestorOf(destinatario)) break;
            if (tasto(k->key(), k->modifiers() & Qt::ControlModifier)) return true;
            break;
        }
        case QEvent::MouseButtonRelease:
            if (oggetto == picAnteprima_ || oggetto == picContenitore_) {
                const Qt::MouseButton b = static_cast<QMouseEvent*>(evento)->button();
                // A button other than left or right is passed on as 0.
                clic(b == Qt::LeftButton ? zoom::kSinistro : (b == Qt::RightButton ? zoom::kDestro : 0));
                return true;
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(oggetto, evento);
}

void PEAnteprima::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    // Sizes that change during construction or after closing are ignored, since the controls or
    // the spool may not be ready then.
    if (aperta_) ridisegna();
}

void PEAnteprima::closeEvent(QCloseEvent* evento) {
    evento->accept();
    // A second close finds the flag down and does nothing more, so the job is interrupted, and
    // Chiusa emitted, once.
    if (!aperta_) return;
    // The rows go before the temporary images are deleted, so a late repaint does not look for
    // files that are gone.
    righe_.clear();
    spool_.Chiudi();
    if (motore_) motore_->StampaInterrotta(true);
    pagineTotali_ = 0;
    numeroPagina_ = 0;
    EliminaImmaginiSpool();
    // Lowered before the signal, so that a receiver that closes or resizes the window again does
    // not set off this work or a redraw.
    aperta_ = false;
    emit Chiusa();
}

}  // namespace printengine
