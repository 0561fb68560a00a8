#pragma once
// The lookup of a code field through a record card with a list: a new window of the kind T is
// opened in the frame's search mode on the field's text; a pick writes the code into the field
// and the description into its label, closing without a pick leaves the field as it was. The
// window is gone when this returns. T is a window with the frame qdExplorerBar1.
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace qdRicerca {

//
// Ordine is the search option the list opens in, Colonna the list column (from 1) that holds the
// code: a list whose first column is not its code (the companies: name, then code) names its
// own, and the description then comes from the first column.
template <class T, long Ordine = 1, int Colonna = 1>
void CercaConFinestra(QObject* codice, QObject* descrizione) {
    QPointer<T> finestra = new T();
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    finestra->qdExplorerBar1->Ricerca(Ordine, qobject_cast<QWidget*>(codice),
                                      qobject_cast<QLabel*>(descrizione), true, Colonna);
    // The search unloads the window; one that could not be unloaded goes now.
    if (finestra) finestra->deleteLater();
}

}  // namespace qdRicerca
