#pragma once
// The editable grid: makes a window's grid (qdGriglia::GrigliaDati) editable in place. It
// lays an editor over the cell being edited (one text box per input column, each bound to
// the column's input field QDControls, with its style, limits and rule), moves the editor
// from cell to cell of a row with Enter and the arrows, checks and writes confirmed values
// back into the cells with their alignment and number format, inserts and deletes rows, and
// reports every step to the window through the ten events of cDataGridEventi. The window's
// record-card frame is switched off while a cell is open.
//
// A window: creates one cDataGrid per editable grid, gives it its handler, binds it with
// Inizializza (the grid has its columns already), declares its input columns with
// InitColonnaInput, sets each input column's field through ColonnaInput (style, length,
// rule), loads its rows into the grid (text and value of each cell, and a spare last row
// where new rows start), calls Inizia for the number display, and handles the events.
// Amounts are vb::Valuta from the cell's value to the field and back.
#include "formframe/GrigliaDati.h"
#include "formframe/cDataGridEventi.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QDControls;
class qdExplorerBar;

namespace qdScheda {
class CampoQDControls;
}

class cDataGrid : public QObject, private qdGriglia::GrigliaDati::Notifiche {
    Q_OBJECT
  public:
    explicit cDataGrid(cDataGridEventi* gestore = nullptr, QObject* genitore = nullptr);
    ~cDataGrid() override;
    void ImpostaGestore(cDataGridEventi* gestore) { gestore_ = gestore; }

    // When true, a numeric cell whose value is zero shows as an empty text when reformatted.
    bool NascondiZeri = false;
    // When true, no new row is started (Insert, edit request on the last row).
    bool DisabilitaNuoveRighe = false;

    // Binds the grid: the window's frame, the shared description label "cDataGridLabel",
    // the frame shape grid name + "Shape", one entry per column of the grid.
    void Inizializza(qdGriglia::GrigliaDati* objGrid);
    // Declares a column (1..column count; otherwise error 9): input or not, its alignment
    // (0 left, 1 centre, 2 right), amounts without decimals at first. Answers false.
    bool InitColonnaInput(int nCol, bool lInput, long nAllineamento = 0, bool lNascondiDecimali = false);
    // Sets the input flag only (no text box is created).
    void InputColonna(int nCol, bool lInput);
    bool IsInputColonna(int nCol) const;
    // The column's input field, created on first use.
    QDControls* ColonnaInput(int nCol);
    bool DisabilitaInserimento() const { return disabilitato_; }
    void DisabilitaInserimento(bool disabilita);
    bool NuovaRiga() const { return nuovaRiga_; }
    // The control that takes the focus when Enter is pressed on the grid's last row.
    void ObjFuocoInvio(QWidget* controllo) { fuocoInvio_ = controllo; }
    // Shows or hides the grid with its frame shape.
    void Visualizza(bool lVisualizza);
    // Number display of the loaded rows (every row but the last).
    void Inizia();

    // --- read by the window's tests and by the later windows ------------------------------
    qdGriglia::GrigliaDati* Griglia() const { return griglia_; }
    QLabel* Etichetta() const { return etichetta_; }
    QFrame* Cornice() const { return cornice_; }
    QLineEdit* Editor() const { return editor_; }
    bool EditorVisibile() const;
    long ColonnaCorrente() const { return colonna_; }
    long PrimaColonnaInput() const { return primaColonna_; }
    // The row whose input is open (the editor's tag), 0 when none.
    long RigaModificata() const;
    // Decimals of a column in the number display; 255 when the column takes no part.
    int Decimali(int nCol) const;

  private:
    // Notifications of the grid.
    void FuocoRicevuto() override;
    void CellaCorrenteCambiata(long riga, long colonna) override;
    void TastoGiu(int& codice, int& maiuscole) override;
    void RichiestaModifica(long riga, long colonna, int carattere, bool& annulla) override;
    void ModificaAnnullata() override;
    bool TastoScartato(const QKeyEvent& tasto) override;
    // Notifications of the editors.
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    bool TastoEditore(int& codice, int& maiuscole);
    bool CarattereEditore(int& carattere);
    void TestoCambiato(QLineEdit* casella);

    bool ConfermaCella();
    void FineRiga(bool escape, bool breve);
    bool ColonnaSuccessiva(bool avvolgi);
    void ColonnaPrecedente();
    int ColonneInput() const;
    void Cornice(bool abilita);
    void RipetizioneLenta(bool attiva);
    void PosizionaCornice();
    void ControllaColonna(int nCol) const;
    qdScheda::CampoQDControls& Campo(int nCol);
    // Number display.
    QString FormatoColonna(int nCol) const;
    QString TestoImporto(int nCol, const vb::Valuta& valore) const;
    void RiscriviColonna(int nCol);
    QString FormattaImportoConfermato(int nCol, const vb::Valuta& valore);
    // Keystrokes delivered to the control that has the focus once the current handler ends.
    void InviaTasto(int tastoQt, Qt::KeyboardModifiers maiuscole = Qt::NoModifier, const QString& testo = {});

    cDataGridEventi* gestore_ = nullptr;
    cDataGridEventi gestoreVuoto_;
    cDataGridEventi& ev() { return gestore_ ? *gestore_ : gestoreVuoto_; }

    QPointer<qdGriglia::GrigliaDati> griglia_;
    QPointer<qdExplorerBar> cornicePadre_;
    QPointer<QLabel> etichetta_;
    QPointer<QFrame> cornice_;
    QPointer<QLineEdit> editor_;
    QPointer<QWidget> fuocoInvio_;
    // Per column, from 1 (entry 0 unused).
    std::vector<std::shared_ptr<qdScheda::CampoQDControls>> campi_;
    std::vector<QPointer<QLineEdit>> caselle_;
    std::vector<bool> input_;
    std::vector<long> allineamenti_;
    std::vector<int> decimali_;
    long colonna_ = 0;
    long primaColonna_ = 0;
    bool nuovaRiga_ = false;
    bool disabilitato_ = false;
    bool scorrimento_ = false;
    // Keyboard repeat slowed while a row's input lasts.
    bool ripetizioneLenta_ = false;
    int tastoTenuto_ = 0;
    QElapsedTimer pressione_, ultimaRipetizione_;
    // A key re-sent to the editor with the character a handler chose is not raised again.
    bool reinvio_ = false;
};
