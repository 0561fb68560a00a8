#pragma once
// "Elimina azienda": a record card with one input card and no list that deletes a company
// (mEliminazione) after "25203" has been typed. The caller names the company in cCodice and
// cDescrizione; when cCodice is empty the company in line is taken.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;

class frmEliminaAzienda : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmEliminaAzienda(QWidget* genitore = nullptr);

    QString cCodice;
    QString cDescrizione;

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QLineEdit* txtDescrizione = nullptr;
    QLabel* etcLabel0 = nullptr;
    QLabel* etcLabel1 = nullptr;
    QLabel* etcCopie = nullptr;  // what becomes of the older copy of that name

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;

  protected:
    void closeEvent(QCloseEvent* evento) override;
};
