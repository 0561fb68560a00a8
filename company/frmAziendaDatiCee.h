#pragma once
// "Azienda dati Cee": the legal data of the company for the year in line that the EEC
// statements and their filing need, and the dates of the year; a record card with no list,
// four input cards and 44 fields. The check boxes follow the rules of mRegoleCee; the card is
// read and written by mDatiCee, and after a save the company in line is closed and opened
// again, so that the whole program works with the new dates and balance format.
#include "company/mDatiCee.h"
#include "formframe/qdExplorerBar.h"

#include <QMap>
#include <QWidget>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class frmAziendaDatiCee : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmAziendaDatiCee(QWidget* genitore = nullptr);
    ~frmAziendaDatiCee() override;

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput[4] = {};
    QMap<int, QLabel*> etcLabel;
    // Card 0.
    QLineEdit* txtDa = nullptr;
    QLineEdit* txtA = nullptr;
    QLineEdit* txtCapSottoscritto = nullptr;
    QLineEdit* txtCapVersato = nullptr;
    QLineEdit* txtRegistro = nullptr;
    QLineEdit* txtREA = nullptr;
    QLineEdit* txtREANr = nullptr;
    QCheckBox* chkBilancioNormale = nullptr;
    QCheckBox* chkBilancioAbbreviato = nullptr;
    QLineEdit* txtFormaGiuridica = nullptr;
    QLineEdit* txtAteco = nullptr;
    QCheckBox* chkAppartenenza = nullptr;
    QLineEdit* txtSocieta = nullptr;
    QLineEdit* txtPaese = nullptr;
    QCheckBox* chkSocietaLiquidazione = nullptr;
    QCheckBox* chkSocietaSocioUnico = nullptr;
    QCheckBox* chkSocietaAltruiAttivita = nullptr;
    QLineEdit* txtDenominazioneSocietaEnte = nullptr;
    // Card 1.
    QCheckBox* chkAmmUnico = nullptr;
    QCheckBox* chkLiquidatore = nullptr;
    QCheckBox* chkConsiglioAmm = nullptr;
    QLineEdit* txtAmmLiquidatore = nullptr;
    QLineEdit* txtScadenzaAmm = nullptr;
    QPlainTextEdit* txtAttivita = nullptr;
    // Card 2.
    QCheckBox* chkConsiglio = nullptr;
    QLineEdit* txtScadConsiglio = nullptr;
    QLineEdit* txtPresidenteCons = nullptr;
    QLineEdit* txtAmmConsiglio = nullptr;
    QLineEdit* txtConsigliere[mDatiCee::kConsiglieri] = {};
    // Card 3.
    QCheckBox* chkCollegioSindacale = nullptr;
    QLineEdit* txtScadCollegio = nullptr;
    QLineEdit* txtPresidenteCollegio = nullptr;
    QLineEdit* txtSindaco[mDatiCee::kSindaci] = {};

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;

    // The boxes as the rules keep them, and the card's values as the save takes them.
    const mRegoleCee::Caselle& Caselle() const { return caselle_; }
    mDatiCee::SchedaCee Scheda() const;

  private:
    void CreaInformazioniGenerali();
    void CreaAltriDati();
    void CreaConsiglio();
    void CreaCollegio();
    QLabel* Etichetta(QWidget* scheda, int indice, const QString& testo, int x, int y, int larghezza);
    QLineEdit* Casella(QWidget* scheda, const char* nome, int x, int y, int larghezza);
    QCheckBox* Spunta(QWidget* scheda, const char* nome, const QString& testo, int x, int y, int larghezza);
    // A click on a box of the rules, and what the rules make of the card.
    void Clic(int casella);
    void Applica(const mRegoleCee::Esito& esito);
    void MostraCaselle();
    void MostraScheda(const mDatiCee::SchedaCee& s);
    QWidget* Controllo(int campo) const;

    ArrayCampi campi_;
    mRegoleCee::Caselle caselle_;
    QMap<int, QCheckBox*> caselleRegole_;
    // The fingerprint of the rows the save overwrites, read with the card.
    std::optional<QByteArray> impronta_;
    // The card as read, against which "Sì" over another workstation's save writes only what the
    // window changed.
    std::optional<mDatiCee::SchedaCee> caricata_;
};
