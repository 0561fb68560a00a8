#pragma once
// The macro picker ("M A C R O"): a small window on top of the others in the top-left corner
// of the screen while a document is edited in the word processor. Collapsed it shows only
// the label "Seleziona macro"; a click on it opens the record card of the year's macros. A
// chosen macro's reference goes on the clipboard and the picker says to paste it into the
// document; the schedules and the balance items are chosen on its card "Elenco conti". It
// refuses to close while the document is open, collapsing instead. The main window is
// minimised while the picker is loaded and maximised when it goes.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QFrame;
class QLabel;
class QStandardItemModel;
class QTableView;

class frmSelezionaMacro : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmSelezionaMacro(QWidget* genitore = nullptr);
    ~frmSelezionaMacro() override;

    // Collapses the picker to its label.
    void Riduci();
    // Opens the picker's card, keeping the window on the screen.
    void Espandi();
    bool Espanso() const { return espanso_; }
    QSize DimensioneRidotta() const { return ridotta_; }
    // The expanded size: four times the collapsed width and 5.5 times its height, widened to what
    // the record card frame needs to show its heading and its three buttons apart.
    QSize DimensioneEspansa() const;

    QLabel* etcMacro = nullptr;
    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;
    QFrame* corInput0 = nullptr;
    QTableView* grdInput0 = nullptr;

    // Events of the frame.
    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void SelezioneValidate(long IDRecord, bool& Annulla, long Operazione) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
    void SchedaVisualizza(ArrayCampi& aDati, long nTipo, int& nScheda) override;

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    void CaricaElenco(const QString& sql);
    void Copia(const QString& riferimento);

    QStandardItemModel* datMacro_ = nullptr;
    QSize progettata_;
    QSize ridotta_;
    bool espanso_ = false;
};
