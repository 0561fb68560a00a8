#pragma once
// "Nuova azienda": a record card with one input card and no list that creates a company with
// its first fiscal year (mNuovaAzienda) and, when asked, puts it in line. Its page also starts
// the accounting product (command "LiranaNx").
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;

class frmNuovaAzienda : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmNuovaAzienda(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QLineEdit* txtSigla = nullptr;
    QLineEdit* txtRagioneSociale = nullptr;
    QLineEdit* txtInizioEsercizio = nullptr;
    QLineEdit* txtFineEsercizio = nullptr;
    QCheckBox* chkAzienda = nullptr;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaAzzera(ArrayCampi& aDati, QString& cIntestazione) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;
};
