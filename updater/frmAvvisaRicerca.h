#pragma once
// The notice before a scheduled search ("Aggiornamento automatico"): "&Controlla adesso"
// goes on, "&Ignora" (and the title bar's close) skips this search; the box
// "Non cercare automaticamente gli aggiornamenti" turns the schedule off when the window is
// unloaded, whichever button was pressed.
#include <QDialog>

class QCheckBox;
class QLabel;

class frmAvvisaRicerca : public QDialog {
    Q_OBJECT
  public:
    explicit frmAvvisaRicerca(QWidget* genitore = nullptr);

    bool AggiornaAdesso = false;
    // The end of the window: with the box ticked, FrequenzaVerifica 0 is written.
    void Scarica();

  protected:
    void closeEvent(QCloseEvent* evento) override;

  private:
    QLabel* etcInfo_ = nullptr;
    QCheckBox* chkManuale_ = nullptr;
};
