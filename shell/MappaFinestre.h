#pragma once
// What a person sees of the program's windows: every visible window and, in it, every visible
// control, menu entry, toolbar button, tab, list row and page element, with its text and its
// place on the screen. The checks that drive the program from outside read it to know where to
// point and click (the click itself goes through the X server), and the layout check reads it
// to find controls cut off by their window or lying under another control.
//
// The switch: when the variable CORVANE_MAPPA_FINESTRE names a file, each time a file of the
// same name plus ".chiedi" appears beside it the program writes the map there as JSON (written
// whole, then renamed in place) and removes the request; a request that reads "widget" leaves
// the pages' elements out (no wait for the pages). Without the variable nothing runs.
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace mappa {

struct Voce {
    // "finestra", "controllo", "voce" (menu entry, toolbar button, tab), "riga" (list row),
    // "elemento" (an element of a window's page).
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
    int padre = -1;                   // index of the enclosing widget in the same list, -1 for a window
    bool scorrevole = false;          // inside a scrolling area's view (its whole is reached by scrolling)
    const QWidget* widget = nullptr;  // the widget itself (for a widget), in this process only
    // Windows only: the X window, whether it is the active one and whether it is modal.
    quint64 idFinestra = 0;
    bool attiva = false;
    bool modale = false;
};

// The window itself (first item) and everything visible in it, widgets in depth order.
QList<Voce> Controlli(QWidget* finestra);

// Starts the switch described above when the variable is set; otherwise does nothing.
void AvviaSeRichiesta();

}  // namespace mappa
