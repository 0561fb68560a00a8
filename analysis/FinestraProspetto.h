#pragma once
// The window of a reclassified statement (one design, three windows: frmStatoPatrimoniale-
// Finanziario, frmStatoPatrimonialeAreeFunzionali, frmContoEconomicoRiclassificato): the record
// card frame with an input card holding the grid of the statement (grdInput0, editable in the
// amounts of one year through cDataGrid) and a print card with its two check boxes. The lines,
// totals and percentages are the statement model's (ProspettoRiclassificato); the window lays
// the grid out, answers the frame's and the editable grid's events, shows the detail icon's
// tooltip and opens the account-detail window, and prints.
#include "analysis/ImpostazioniProspetto.h"
#include "analysis/ProspettoRiclassificato.h"
#include "formframe/cDataGrid.h"
#include "formframe/qdExplorerBar.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QFrame;

class FinestraProspetto : public QWidget, public qdExplorerBarEventi, public cDataGridEventi {
    Q_OBJECT
  public:
    FinestraProspetto(const ImpostazioniProspetto& impostazioni, QWidget* genitore = nullptr);
    ~FinestraProspetto() override;

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QFrame* corStampa0 = nullptr;
    qdGriglia::GrigliaDati* grdInput0 = nullptr;
    QCheckBox* chkDettaglioConti = nullptr;
    QCheckBox* chkZero = nullptr;
    cDataGrid* objGridBilancio = nullptr;

    ProspettoRiclassificato& Prospetto() { return *prospetto_; }
    const ImpostazioniProspetto& Impostazioni() const { return imp_; }
    // The window's pointer is its own (over a detail icon).
    bool PuntatoreDettagli() const { return puntatoreDettagli_; }
    // The account-detail window opened last (while it is shown).
    QWidget* FinestraDettagli() const { return dettagli_; }

    // Events of the frame.
    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void Stampa(int& nScheda) override;
    // Events of the editable grid.
    void CellaModifica(QString& cText, long& nRow, long& nCol, vb::Valuta& nValue, bool& lNuovaRiga,
                       bool& lSaltaCella) override;
    void CellaConferma(QString& cText, long& nRow, long& nCol, vb::Valuta& nValue,
                       QLabel*& etcInput) override;
    void CellaKeyDown(int& KeyCode, int& Shift, QLineEdit* objText, long nRow, long& nCol) override;
    void RigaElimina(long nRow, bool& Cancel) override;
    void RigaFineInput(long nRow, bool Cancel) override;

    // The procedures of the window.
    void CaricaAnalisi();
    void DimensionaColonne();
    void StampaAnalisi();

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

  private:
    void IntestazioneCliccata(int sezione);
    void PuntatoreSopra(const QPoint& punto);
    bool PulsantePremuto(const QPoint& punto);

    const ImpostazioniProspetto& imp_;
    std::unique_ptr<ProspettoRiclassificato> prospetto_;
    bool puntatoreDettagli_ = false;
    QWidget* dettagli_ = nullptr;
};
