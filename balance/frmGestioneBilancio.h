#pragma once
// "Gestione Importi di Bilancio": the official amounts of the EEC chart of the year in line, the
// current and the previous year, in the full or the abridged view. The grid grdInput0 (made
// editable by objGridBilancio) takes the amounts of the leaf rows in one year column at a time;
// total rows are computed at the end of each row's input. The side menu shows the decode panel
// of the current item; the card "Riepilogo" holds the squaring check, the print card the
// printout's choices. Confirming saves both years, the derived rows of the abridged format and
// the notes' table in one transaction; a save that fails keeps what was typed.
//
// The rows live in the headless BalanceGrid (griglia), which every routine of the balance reads;
// the grid's cells show them.
#include "balance/BalanceGrid.h"
#include "balance/Quadratura.h"
#include "classlib/QDTooltip.h"
#include "formframe/GrigliaDati.h"
#include "formframe/cDataGrid.h"
#include "formframe/qdExplorerBar.h"

#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;

class frmGestioneBilancio : public QWidget, public qdExplorerBarEventi, public cDataGridEventi {
    Q_OBJECT
  public:
    explicit frmGestioneBilancio(QWidget* genitore = nullptr);
    ~frmGestioneBilancio() override;

    static constexpr const char* kTitolo = "Gestione Importi di Bilancio";

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QFrame* corInput0 = nullptr;
    QFrame* corInput1 = nullptr;
    QFrame* corStampa0 = nullptr;
    qdGriglia::GrigliaDati* grdInput0 = nullptr;
    cDataGrid* objGridBilancio = nullptr;
    QCheckBox* chkContiZero = nullptr;
    QCheckBox* chkAbbreviato = nullptr;
    QCheckBox* chkCompleto = nullptr;
    // 0 to 34 the summary card, 35 and 36 the print card's notes, 37 the hint of the abridged view.
    QLabel* etcLabel[38] = {};
    QFrame* linRiepilogo = nullptr;

    // The window's state.
    QString cDataAttuale;
    QString cDataPrecedente;
    bool lAbbreviato = false;
    QString cColonnaFormato;
    QString cFormato;
    int nColonnaAlternativa = 4;
    bool lInputAttuale = true;
    bool lInputPrecedente = false;
    bool lModificato = false;
    long nRighe = 0;
    BalanceGrid griglia;
    std::optional<QByteArray> improntaLetta;  // the year's fingerprint read with the grid's data
    std::optional<BalanceGrid> grigliaLetta;  // the grid as read with it, or as last saved
    Quadratura::Riepilogo riepilogo;

    // Operations of the window.
    void CaricaBilancio();
    void ImpostaColonnaInput(int nColonna);
    QString TestoDecodifica() const;
    void AggiornaDecodifica();
    // Recomputes the totals of the rows and writes them into their cells.
    void CalcolaTotaliBilancio();
    // Writes the amounts of the rows, totals included as the grid holds them, into their cells.
    void MostraImporti();
    void VerificaQuadratura();
    // The save of the card; true when it was committed (a failure has been told).
    bool SalvaBilancio();
    // The switch of view ("Completo", "Abbreviato"): saves first, and stays when that fails.
    void CambiaVista();
    void RiprendiAnnoAttuale();
    void RiprendiAnnoPrecedente();
    void StampaBilancio();

    // Events of the frame.
    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void InizializzaInput(ArrayCampi& aDati) override;
    void SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString& cIntestazione, int& nScheda) override;
    void SchedaModificata(ArrayCampi& aDati, bool& lModificata) override;
    void SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) override;
    void SchedaVisualizza(ArrayCampi& aDati, long nTipo, int& nScheda) override;
    void MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) override;
    void Stampa(int& nScheda) override;

    // Events of the editable grid.
    void CellaModifica(QString& cText, long& nRow, long& nCol, vb::Valuta& nValue, bool& lNuovaRiga,
                       bool& lSaltaCella) override;
    void CellaKeyDown(int& KeyCode, int& Shift, QLineEdit* objText, long nRow, long& nCol) override;
    void CellaConferma(QString& cText, long& nRow, long& nCol, vb::Valuta& nValue,
                       QLabel*& etcInput) override;
    void RigaElimina(long nRow, bool& Cancel) override;
    void RigaFineInput(long nRow, bool Cancel) override;

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

  private:
    // Why a cell of the grid takes no typing, or what its amount makes wrong, shown at the cell.
    std::unique_ptr<QDTooltip> fumettoCella;
    void MostraFumettoCella(long riga, long colonna, const QString& titolo, const QString& testo);
    // The cell whose amount was last confirmed (row, column from 1; 0 when none since).
    long rigaConfermata = 0, colonnaConfermata = 0;
    void CreaSchedaGriglia();
    void CreaSchedaRiepilogo();
    void CreaSchedaStampa();
    void ImpostaFormato();
    // The row's amounts into its cells' values and texts.
    void ScriviValori(long riga);
    // The total row's amounts into its cells, with the cells' alignment and colours.
    void ScriviImporti(long riga);
    void SfondoColonne(int colonnaBianca, int colonnaGrigia);
    void MostraRiepilogo();
    void Intestazione(const QString& testo);
    // The follow-up of a take-over of the current year in the abridged view: a save in each view.
    void SalvaEntrambeLeViste();
    void MostraAttesa(const QString& messaggio);
    void ChiudiAttesa();
};
