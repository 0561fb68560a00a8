#pragma once
// The lists of kinds of the reference archive "Tabelle" that the registry card looks codes up
// in: record cards with a list only, opened as the lookups of the code fields (the main
// window's ElencoTipoSede and ElencoTipoMansione). Choosing a row writes its code and
// description back into the calling field; everything else is the frame's.
#include "formframe/qdExplorerBar.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QTableView;

class ElencoTipi : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    ElencoTipi(const QString& nome, const QString& titolo, QWidget* genitore);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
};

// Shows a new list of the kind T as the lookup of the code field and of its description label
// (the arguments the main window's lookups receive).
template <class T>
void CercaTipo(QObject* codice, QObject* descrizione) {
    QPointer<T> w = new T();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->qdExplorerBar1->Ricerca(1, qobject_cast<QWidget*>(codice), qobject_cast<QLabel*>(descrizione));
    // Ricerca unloads the window; one that could not be unloaded goes now.
    if (w) w->deleteLater();
}
