#pragma once
// "Carica dati esterni": a record card with one input card and no list that replaces the
// official amounts of the year in line with those of an external XML export
// (CaricamentoDatiEsterni): the confirmation reads the named file once, checks it whole, asks,
// and loads it in one transaction.
#include "formframe/qdExplorerBar.h"

#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frmCaricaDatiEsterni : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmCaricaDatiEsterni(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput = nullptr;
    QLabel* etcLabel = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* cmdSfoglia = nullptr;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;

    // The browse: the chosen file read and checked.
    void cmdSfoglia_Click();
    // The file named in the box read once, checked and loaded; true when loaded.
    bool Carica();

    // Tests: the file chooser (returns the chosen path, empty when cancelled).
    using Scelta = std::function<QString(QWidget* padre, const QString& proposto)>;
    static void ImpostaSceltaPerProve(Scelta scelta);

  private:
    // The named file read and checked, with the progress window (see frmAttesa::Annullabile).
    QString leggi(QString* testo);
    bool leggendo_ = false;
    QString testo_;  // the file last read by the browse
};
