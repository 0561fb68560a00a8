#pragma once
// "Paragrafi base": the base texts of the notes, the standard ones ("Standard" true) or the
// company's personalised ones; choosing one opens it in the word processor beside the macro
// picker, and the list stays for the next choice.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QTableView;

class frmNotaIntegrativaTestiBase : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmNotaIntegrativaTestiBase(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;

    // The set the window was opened for ("Standard" when it opened; true when missing).
    bool Standard() const { return standard_; }

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void SchedaVisualizza(ArrayCampi& aDati, long nTipo, int& nScheda) override;
    void ElencoSeleziona(bool& lCancelUnload, QString& cEsegueMenu) override;

  private:
    bool standard_ = true;
};
