#pragma once
// "Nuovo esercizio": a record card with one input card and no list that adds a fiscal year to
// the company in line (mNuovoEsercizio) and puts it in line. The card lists the years there are
// and proposes the year after the latest.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;

class frmNuovoEsercizio : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmNuovoEsercizio(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QLineEdit* txtInizioEsercizio = nullptr;
    QLineEdit* txtFineEsercizio = nullptr;
    QLabel* etcLabel2 = nullptr;  // the years there are

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaAzzera(ArrayCampi& aDati, QString& cIntestazione) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;

  private:
    QString ultimoEsercizio_;  // the code of the latest year, read when the card is cleared
};
