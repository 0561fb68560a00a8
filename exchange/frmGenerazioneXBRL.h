#pragma once
// "Generazione file XBRL": a record card with one input card and no list that writes the XBRL
// instance of the year in line into its documents folder (GenerazioneXbrl), shows it, shows the
// copy rendered through the taxonomy's stylesheet (the print command) and opens the filing site.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;

class frmGenerazioneXBRL : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmGenerazioneXBRL(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput = nullptr;
    QLineEdit* txtFile = nullptr;
    QLabel* etcLabel[4] = {};

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaAzzera(ArrayCampi& aDati, QString& cIntestazione) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
    void Stampa(int& nScheda) override;

    // The generation and the viewing copy, as the confirm and print commands run them; true when
    // done. A run never starts while another is on.
    bool Genera(const QString& nome);
    bool StampaCopia(const QString& nome);
    bool InCorso() const { return inCorso_; }

  private:
    void caricaScheda();
    void pulsanti(bool abilitati);
    bool inCorso_ = false;
};
