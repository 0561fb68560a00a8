#pragma once
// "Elimina esercizio": a record card with one input card and no list that deletes a fiscal
// year of the company in line (mEliminazione) after its code has been typed again. The year
// in line cannot be chosen.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

class frmEliminaEsercizio : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmEliminaEsercizio(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QComboBox* cmbEsercizio = nullptr;
    QLineEdit* txtEsercizio = nullptr;
    QLabel* etcLabel1 = nullptr;  // the warning with the chosen year
    QLabel* etcLabel2 = nullptr;  // the retype field's caption
    QLabel* etcCopie = nullptr;   // what becomes of the older copy of the year's documents

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaAzzera(ArrayCampi& aDati, QString& cIntestazione) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;

    // The choice of a year in the combo box.
    void cmbEsercizio_Click();

  private:
    QString Scelto() const;  // the chosen year code, empty for the first entry
};
