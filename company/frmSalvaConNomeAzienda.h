#pragma once
// "Salva con nome azienda": a record card with one input card and no list that copies the
// company in line under a new code (mCopiaAzienda); the source stays in line.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;

class frmSalvaConNomeAzienda : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmSalvaConNomeAzienda(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QLineEdit* txtSigla = nullptr;
    QLabel* etcLabel1 = nullptr;  // the company in line
    QLabel* etcLabel4 = nullptr;  // the waiting text, shown while the copy runs

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
};
