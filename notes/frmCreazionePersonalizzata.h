#pragma once
// "Elaborazione Automatica": the first step of the notes document. The user chooses the
// standard base texts or the company's personalised ones (stored in DatiDittaCee's
// NiPersonalizzata and handed on in "NIStandard") and sees whether a notes document already
// exists (label 3 opens it); the confirmation opens the assembly window.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;

class frmCreazionePersonalizzata : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmCreazionePersonalizzata(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QCheckBox* chkStandard = nullptr;
    QCheckBox* chkPersonalizzati = nullptr;
    QLabel* etcLabel[4] = {nullptr, nullptr, nullptr, nullptr};

    // The assembly window this one opened last (one at a time).
    static QWidget* FinestraCreazione();

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaAzzera(ArrayCampi& aDati, QString& cIntestazione) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
};
