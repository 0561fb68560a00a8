#pragma once
// "Apri esercizio": the list of the fiscal years of the company in line. Choosing a year puts
// it in line; the page leads to the new-year window. Closing the window without a choice
// leaves no company in line when the company was only recorded (chosen in the company list).
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QTableView;

class frmApriEsercizio : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmApriEsercizio(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void ElencoSeleziona(bool& lCancelUnload, QString& cEsegueMenu) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;

  protected:
    bool event(QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

  private:
    bool esercizioGestito_ = false;
};
