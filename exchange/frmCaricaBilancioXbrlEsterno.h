#pragma once
// "Carica File Xbrl Esterno": a record card with one input card and no list that loads another
// program's XBRL instance into the company in line (CaricamentoXbrl): the browse shows the
// instance's summary; the confirmation reads the named file once, checks it whole, then
// overwrites the archive of its year or makes a new year, all or nothing.
#include "formframe/qdExplorerBar.h"

#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frmCaricaBilancioXbrlEsterno : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmCaricaBilancioXbrlEsterno(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput = nullptr;
    QLabel* etcLabel = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* cmdSfoglia = nullptr;
    QLabel* etcXml = nullptr;

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;
    void SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;

    // The browse: the chosen file read and its summary shown.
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
    QString testo_;  // the instance last read by the browse
};
