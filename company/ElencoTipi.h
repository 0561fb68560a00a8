#pragma once
// The lists of kinds of the reference archive "Tabelle" that the registry card looks codes up
// in: record cards with a list only, opened as the lookups of the code fields (the main
// window's ElencoTipoSede and ElencoTipoMansione). Choosing a row writes its code and
// description back into the calling field; everything else is the frame's.
#include "formframe/qdExplorerBar.h"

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
