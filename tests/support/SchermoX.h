#pragma once
// Checks on a real X server: what the user sees is what the X server holds, not what a widget
// paints into an image, so repaint faults (a menu's pixels left behind, a black window after
// restore, a window that never draws its text) show only here.
//
// Use:
//   - a test program of screen checks is tests/<folder>/<Name>Schermo.cpp, registered with
//     corvane_test_schermo(<name> SOURCES ... LIBS ...) (cmake/Corvane.cmake): each case runs
//     on an X server of its own, Xvfb with the openbox window manager (tests/support/server-x.sh),
//     with the CTest label "schermo" (`ctest -L schermo`);
//   - each case starts with SCHERMO_RICHIESTO() (it skips elsewhere, e.g. offscreen), shows its
//     window with schermo::Mostra(), grabs it with schermo::Afferra() before and after what the
//     user does, and compares regions with schermo::Confronta() or schermo::Quota();
//   - schermo::Conserva() keeps a grab as PNG (in $CORVANE_SCHERMO_ESITI, else "schermo-esiti/" of
//     the current folder) so that a failed check can be looked at.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class QWidget;

namespace schermo {

// True when the program runs on an X server (Qt's xcb platform).
bool SuServerX();

// Shows the window (as it is: normal, maximised...) and waits until the window manager has
// mapped it and its pixels stand still. False when it never got there within ms.
bool Mostra(QWidget* finestra, int ms = 5000);

// Lets events run until the pixels of the window stand still (two grabs 60 ms apart agree),
// at most ms; answers the last grab.
QImage Attendi(QWidget* finestra, int ms = 3000);

// What the X server shows now, without letting any event run: the client area of the window
// (its frame left out), in the window's own coordinates.
QImage Afferra(QWidget* finestra);
// The same for an area of the screen in global coordinates.
QImage AfferraArea(const QRect& globale);

// The pixels whose colour differs by more than tolleranza on some channel, in a region of
// both images (the whole image when the region is empty).
struct Differenza {
    int pixel = 0;
    QRect riquadro;  // the smallest rectangle holding them
    std::string Descrizione() const;
};
Differenza Confronta(const QImage& a, const QImage& b, const QRect& regione = {}, int tolleranza = 8);

// The share (0..1) of the region's pixels that have the colour, within tolleranza per channel.
double Quota(const QImage& immagine, const QRect& regione, const QColor& colore, int tolleranza = 8);

// Where a scroll bar's thumb stands as a person reads it, from 0 (at the top, or the left) to 1:
// the darker of the two colours along the middle of its track, the arrow buttons (freccia pixels
// at each end) left out. -1 when the track holds one colour only (no thumb).
double PosizioneCursore(const QImage& barra, Qt::Orientation verso, int freccia);

// Keeps the image as <nome>.png for the reader of a failed check; answers the path.
QString Conserva(const QImage& immagine, const QString& nome);

// --- the pointer and the keys through the X server (xdotool), as a person uses them ---------
// Nothing here calls a widget: the pointer moves to the point and the button goes down and up
// in the X server, which delivers what follows to whatever window lies there. Positions are
// read from the widgets beforehand. False when xdotool failed (see the log).

// Moves the pointer to the global point, waiting until it is there.
bool Muovi(const QPoint& globale);
// Moves the pointer to the global point and answers the X window the X server has under it (the
// client window on top of the stack there; 0 when xdotool failed).
unsigned long FinestraSottoIlPuntatore(const QPoint& globale);
// Moves there and clicks the left button once, or twice for a double click.
bool CliccaIn(const QPoint& globale, int volte = 1);
// Clicks at the centre of the widget (or at a point of its own coordinates).
bool Clicca(const QWidget* w, int volte = 1);
bool Clicca(const QWidget* w, const QPoint& locale, int volte = 1);
// Keys as xdotool names them ("alt+s", "Return", "F10"), to the window that has the focus.
bool Tasti(const QString& tasti);
// The xdotool name of the key that types the character (",", ".", "-", "(", ")", "&" by their
// keysyms, any other character as itself).
QString NomeTasto(QChar c);
// Types the text one key at a time (each by NomeTasto), letting events run 40 ms after each key so
// that the window has handled it before the next comes; false at the first key that failed.
bool Digita(const QString& testo);
// Types the text, to the window that has the focus. A letter the keyboard's map lacks (an accent,
// a dash) first gets a spare key of its own for the rest of the X server's life, and is typed
// once the server reports that key: xdotool's own way, a key mapped for one press and taken back
// straight after, loses the letter whenever the window reads the map after it was taken back.
bool Scrivi(const QString& testo);

// The controls a person could click (buttons, check boxes, fields, lists and grids, tabs, combo
// boxes, the browser control) shown in the window whose centre lies under some other widget, or
// outside what their parents show: "name (class)" of each; empty when every one takes the pointer.
QStringList ControlliCoperti(QWidget* finestra);

// --- the window manager's view of the windows -----------------------------------------------
// The X window of a top-level widget (0 when it has none).
unsigned long IdX(const QWidget* finestra);
// A property of an X window as xprop prints it ("WM_TRANSIENT_FOR(WINDOW): window id # 0x..."),
// empty when the window has none.
QString ProprietaX(unsigned long finestra, const QString& nome);
// The X window that WM_TRANSIENT_FOR names (its owner), 0 when the property is missing.
unsigned long ProprietarioX(const QWidget* finestra);
// The client windows of the window manager from the bottom to the top of the stack.
QList<unsigned long> PilaX();
// True when the window manager stacks sopra above sotto.
bool SopraX(const QWidget* sopra, const QWidget* sotto);

}  // namespace schermo

// First line of every screen check.
#define SCHERMO_RICHIESTO() \
    if (!schermo::SuServerX()) GTEST_SKIP() << "needs an X server (tests/support/server-x.sh)"
