#pragma once
// "Beni in leasing": the record card of the leased assets of the fiscal year in line (table
// Leasing of the year archive). A new card proposes the next order number, which may repeat.
// Every save and delete rebuilds the schedule "BeniInLeasing" of the notes with its
// PresenzaRighe; the page command "AnteprimaRtf" opens it in the word processor.
#include "formframe/qdExplorerBar.h"

#include <QList>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

class frmLeasing : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmLeasing(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;
    QFrame* corInput0 = nullptr;
    QFrame* Shape4 = nullptr;
    QList<QLabel*> etcLabel;  // the labels of the fields, in field order
    QLineEdit* txtNrOrdine = nullptr;
    QLineEdit* txtDescrizione = nullptr;
    QLineEdit* txtNrContratto = nullptr;
    QLineEdit* txtData = nullptr;
    QLineEdit* txtDurata = nullptr;
    QLineEdit* txtValoreCanone = nullptr;
    QLineEdit* txtOnereFinanziario = nullptr;
    QLineEdit* txtAmmortamenti = nullptr;
    QLineEdit* txtCosto = nullptr;
    QLineEdit* txtFdoAmmortamento = nullptr;
    QLineEdit* txtPercInteresse = nullptr;
    QLineEdit* txtValoreBilancio = nullptr;
    QPlainTextEdit* txtNote = nullptr;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;
    void SchedaAzzera(ArrayCampi& aDati, QString& cIntestazione) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
    void SchedaElimina(ArrayCampi& aDati, long IDRecord, bool& Annulla) override;
};
