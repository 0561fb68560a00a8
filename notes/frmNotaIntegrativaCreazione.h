#pragma once
// "Creazione Nota Integrativa": a record card with one input card and no list whose list of
// the year's base texts (lswProspetto, a check box on each row) chooses what goes into the
// notes document; the card's confirmation runs the assembly (CreazioneNotaIntegrativa) from
// the set chosen in "NIStandard" (true when the variable is missing) and offers to open the
// result.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QFrame;
class QLabel;
class QTreeWidget;

class frmNotaIntegrativaCreazione : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmNotaIntegrativaCreazione(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QTreeWidget* lswProspetto = nullptr;
    QLabel* etcSeleziona[2] = {nullptr, nullptr};  // 0 "Deseleziona tutti", 1 "Seleziona tutti"

    // Ticks every row (Index not 0) or none.
    void etcSeleziona_Click(int Index);
    // The codes of the ticked rows, top to bottom.
    QStringList CodiciSpuntati() const;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaAzzera(ArrayCampi& aDati, QString& cIntestazione) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
};
