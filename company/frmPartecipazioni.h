#pragma once
// "Partecipazioni": the record card of the shareholdings of the fiscal year in line (table
// Partecipazioni of the year archive). Every save and delete rebuilds the schedule
// "Partecipazioni" of the notes; the page command "AnteprimaRtf" opens it in the word
// processor.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

class frmPartecipazioni : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmPartecipazioni(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;
    QFrame* corInput0 = nullptr;
    QGroupBox* fraAzienda = nullptr;      // "Azienda in partecipazione"
    QLabel* etcPartecipazione = nullptr;  // "Dati sulla partecipazione"
    QLineEdit* txtRagSoc = nullptr;
    QLineEdit* txtSede = nullptr;
    QLineEdit* txtCodiceFiscale = nullptr;
    QLineEdit* txtPartitaIva = nullptr;
    QLineEdit* txtCapSociale = nullptr;
    QLineEdit* txtPatrimonioNetto = nullptr;
    QLineEdit* txtValore = nullptr;
    QLineEdit* txtUtilePerdita = nullptr;
    QLineEdit* txtQuote = nullptr;
    QLineEdit* txtPercentuale = nullptr;
    QPlainTextEdit* txtDescrizione = nullptr;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
    void SchedaElimina(ArrayCampi& aDati, long IDRecord, bool& Annulla) override;
};
