#pragma once
// What the record card frame's own files share: the services the program registers, the
// save question and the small readings of the window's controls (the card frame a control
// lies in, a card's caption, whether a control itself is enabled).
#include "formframe/qdExplorerBar.h"

#include <QString>

class QWidget;

namespace qdExplorerBarInterno {

qdExplorerBar::MostraGuida& mostraGuida();
qdExplorerBar::ApriIndirizzo& apriIndirizzo();
QString stampanteDiSistema();
qdExplorerBar::StampantePredefinita& stampantePredefinita();

extern const QString kDomandaSalvataggio;

// The card frame that holds a control: the nearest ancestor named like "corInput3".
struct Contenitore {
    QWidget* riquadro = nullptr;
    QString nome;  // the frame array's name ("corInput")
    int indice = -1;
};
Contenitore contenitoreDi(QWidget* controllo, QWidget* finestra);
// The caption of a card frame (its dynamic property "Caption").
QString didascalia(QWidget* w);
// The control is enabled itself, whatever its parents.
bool abilitatoProprio(QWidget* w);

}  // namespace qdExplorerBarInterno
