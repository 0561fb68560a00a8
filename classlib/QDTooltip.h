#pragma once
// A tooltip on one window: a plain tip that shows while the mouse rests on the window, or a
// balloon with an icon and a title that the owner shows and hides itself. The tip is a
// small widget of our own; a balloon shown on a control points at the control's bottom-right
// corner and lies under it, or, when the screen has no room below, points at its top-right
// corner and lies above it: the control, and the fields beside it on its line, stay in view.
// The mouse pointer is never moved.
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

enum ttStyleEnum { TTStandard = 0, TTBalloon = 1 };
enum ttIconType { TTNoIcon = 0, TTIconInfo = 1, TTIconWarning = 2, TTIconError = 3 };

// The window that draws a tip: icon and title on the first line, the text below.
class QDTooltipFinestra : public QWidget {
    Q_OBJECT
  public:
    explicit QDTooltipFinestra(bool fumetto);
    void Imposta(const QString& titolo, ttIconType icona, const QString& testo, const QColor& testoColore,
                 const QColor& sfondo);
    // Places the tip so that its pointer (balloon) or its top-left corner touches the point.
    void MostraA(const QPoint& puntoGlobale, bool centrato);
    // A balloon beside what it is about: its pointer on sotto with the balloon below it when the
    // screen has room there, else on sopra with the balloon above it (sotto and sopra: the
    // bottom and the top of what must stay in view).
    void MostraPresso(const QPoint& sotto, const QPoint& sopra, bool centrato);
    // Shows it again beside what it was last shown beside.
    void Rimostra(bool centrato) { MostraPresso(sottoUltimo_, sopraUltimo_, centrato); }
    // True when the last showing put the balloon above its point.
    bool Sopra() const { return sopra_; }

    QString titolo() const { return titolo_; }
    QString testo() const { return testo_; }
    ttIconType icona() const { return icona_; }
    QColor sfondo() const { return sfondo_; }
    QColor coloreTesto() const { return coloreTesto_; }
    // The point of the screen the tip was anchored to at its last showing.
    QPoint ancora() const { return ancora_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    QRect corpo() const;
    // The pointer goes through the tip to the window under it.
    void lasciaPassare();
    // The balloon's outline (rounded body and, for a balloon, its pointer).
    QPainterPath forma() const;
    // Gives the window its outline as its mask (and input shape).
    void aggiornaForma();
    bool fumetto_;
    bool sopra_ = false;  // the balloon above its point, its pointer at its bottom edge
    int xPunta_ = 20;     // where the pointer stands along the balloon's edge
    QString titolo_, testo_;
    ttIconType icona_ = TTNoIcon;
    QColor sfondo_, coloreTesto_;
    QPoint ancora_, sottoUltimo_, sopraUltimo_;
};

class QDTooltip : public QObject, public com::Oggetto {
    Q_OBJECT
  public:
    static constexpr const char* kClassId = com::IdClassi::kQDTooltip;
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    QDTooltip();
    ~QDTooltip() override;

    ttStyleEnum Style() const { return style_; }
    void Style(ttStyleEnum v) { style_ = v; }
    bool Centered() const { return centered_; }
    void Centered(bool v) { centered_ = v; }
    // Builds the tip for the target window; the result is always false, as the original.
    bool Create(QWidget* ParentHwnd);
    ttIconType Icon() const { return icon_; }
    void Icon(ttIconType v);
    long ForeColor() const { return foreColor_; }
    void ForeColor(long v);
    QString Title() const { return title_; }
    void Title(const QString& v);
    long BackColor() const { return backColor_; }
    void BackColor(long v);
    QString TipText() const { return tipText_; }
    void TipText(const QString& v);
    void Destroy();
    long VisibleTime() const { return visibleTime_; }
    void VisibleTime(long v) { visibleTime_ = v; }
    long DelayTime() const { return delayTime_; }
    void DelayTime(long v) { delayTime_ = v; }
    // Activates the tip at the control's top-right corner (a hidden control hides it); with
    // no control, at the target window's corner.
    void Show(QWidget* objControl = nullptr);
    void Hide();

    // The tip's window (nullptr before Create or after Destroy) and whether it shows.
    QDTooltipFinestra* Finestra() const { return finestra_; }
    bool Visibile() const;
    QWidget* Destinazione() const { return destinazione_; }

    // A colour of the original language (&HBBGGRR) as a QColor.
    static QColor ColoreVB(long colore);

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    void aggiornaFinestra();
    void mostraSuggerimento();

    ttStyleEnum style_ = TTStandard;
    bool centered_ = false;
    ttIconType icon_ = TTNoIcon;
    long foreColor_ = 0, backColor_ = 0;
    QString title_, tipText_;
    long delayTime_ = 100, visibleTime_ = 5000;
    // What the window shows: a title set after Create reaches it only together with an icon.
    QString titoloMostrato_;
    ttIconType iconaMostrata_ = TTNoIcon;
    QPointer<QDTooltipFinestra> finestra_;
    QPointer<QWidget> destinazione_;
    QTimer attesa_, durata_;
};
