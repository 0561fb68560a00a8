#pragma once
// "Codici Ateco": the list of the ATECO 2007 activity codes of the reference archive
// "Tabelle" (table Ateco2007), a search-only record card used as the lookup of the activity
// code of the EEC legal-data card (a pick gives the six digits of Sigla and the description).
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QTableView;

class frmAteco2007 : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmAteco2007(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
};
