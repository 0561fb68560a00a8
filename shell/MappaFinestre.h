#pragma once
// What a person sees of the program's windows: every visible window and, in it, every visible
// control, menu entry, toolbar button, tab, list row and page element, with its text and its
// place on the screen. The checks that drive the program from outside read it to know where to
// point and click (the click itself goes through the X server), and the layout check reads it
// to find controls cut off by their window or lying under another control.
//
// The switch: when the variable CORVANE_MAPPA_FINESTRE names a file, each time a file of the
// same name plus ".chiedi" appears beside it the program writes the map there as JSON (written
// whole, then renamed in place) and removes the request; a request holding the word "widget"
// leaves the pages' elements out (no wait for the pages), one holding "punti" adds to each item a
// person points at what the pointer reaches at its centre. Without the variable nothing runs.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <utility>

class QWidget;

namespace mappa {

struct Voce {
    // "finestra", "controllo", "voce" (menu entry, toolbar button, tab), "riga" (list row),
    // "elemento" (an element of a window's page), "cella" (a table cell of a text view: its text as
    // shown, its rectangle where its text is laid out, named "table,row,column" from 0).
    QString tipo;
    QString classe;  // the widget's class; the element's tag for a page element
    QString nome;    // objectName; the action's for menu and toolbar entries; the element's id
    QString testo;   // caption, text or title ("&" kept as written); a row's first columns
    // What a person does with a widget: "pulsante" (buttons, check boxes), "campo" (fields),
    // "elenco" (lists and grids), "scritta" (a label with text), "pagina" (a page), "schede"
    // (tabs), "barra" (progress); empty for frames, panels and pictures.
    QString genere;
    QRect rettangolo;  // global, whole
    QRect visibile;    // global, the part its ancestors leave in view (empty when none)
    bool abilitato = true;
    int spuntato = -1;                // a check box's or checkable entry's state, -1 when not checkable
    bool fuoco = false;               // the widget that takes the keys (QApplication::focusWidget)
    int padre = -1;                   // index of the enclosing widget in the same list, -1 for a window
    bool scorrevole = false;          // inside a scrolling area's view (its whole is reached by scrolling)
    const QWidget* widget = nullptr;  // the widget itself (for a widget), in this process only
    QList<QPoint> celle;              // a list row's cells in view: the centres, global (this process only)
    // On request ("punti"), for an item a person points at (a button, field, list, page, tab,
    // menu or toolbar entry, list row, page element) that is in view: what the pointer reaches
    // at the centre of the part in view, as QApplication::widgetAt finds it through the window
    // server (so a window over this one counts): the index in the same list of the widget
    // there, or -1 when it is none of this window's (colpitoFuori then says what it is); -2
    // when not asked. A list row is pointed at in each of its cells: what lies over the first
    // cell that its list does not take, else what lies at the row's centre. For a page element that a person
    // clicks, libero tells whether the page's own element at that point is the element or lies inside it (1)
    // or is another (0).
    int colpito = -2;
    QString colpitoFuori;
    int libero = -1;
    // The texts a person cannot read whole here: a list row's cells in view and a field whose
    // text is wider than its box, elided, wrapped past its cell or cut by the edge of what is in
    // view; each "the whole text" and "what is seen of it".
    QList<std::pair<QString, QString>> tagli;
    // Windows only: the X window, whether it is the active one and whether it is modal.
    quint64 idFinestra = 0;
    bool attiva = false;
    bool modale = false;
};

// The window itself (first item) and everything visible in it, widgets in depth order; with
// punti, what the pointer reaches at each item's centre (Voce::colpito).
QList<Voce> Controlli(QWidget* finestra, bool punti = false);

// Starts the switch described above when the variable is set; otherwise does nothing.
void AvviaSeRichiesta();

}  // namespace mappa
