#pragma once
// "Soci": the record card of the shareholders of the fiscal year in line (table Soci of the
// year archive). A new card proposes the next order number; a card needs a company name or a
// surname; the order number is unique in the register. Every save and delete rebuilds the
// schedule "Soci" of the notes; the page command "AnteprimaRtf" opens it in the word processor.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QFrame;
class QGroupBox;
class QLineEdit;
class QTableView;

class frmSoci : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmSoci(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;
    QFrame* corInput0 = nullptr;
    QGroupBox* fraSoci = nullptr;  // "Soci"
    QLineEdit* txtCodice = nullptr;
    QLineEdit* txtRagSoc = nullptr;
    QLineEdit* txtCodiceFiscale = nullptr;
    QLineEdit* txtCognome = nullptr;
    QLineEdit* txtNome = nullptr;
    QLineEdit* txtDataNascita = nullptr;
    QLineEdit* txtComune = nullptr;
    QLineEdit* txtDataInizio = nullptr;
    QLineEdit* txtDataFine = nullptr;
    QLineEdit* txtQuota = nullptr;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;
    void SchedaAzzera(ArrayCampi& aDati, QString& cIntestazione) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
    void SchedaElimina(ArrayCampi& aDati, long IDRecord, bool& Annulla) override;
};
