#pragma once
// The grid of a data window's cards and of its amount windows: a QTableView over a model of
// cells, each with a display text and, apart from it, a value (an amount, vb::Valuta: the
// grid never holds a double). Rows and columns are counted from 1, as the windows' code
// counts them; current row 0 means no current row.
//
// The grid has no editor of its own. It reports to one listener (the editable grid
// cDataGrid) what the listener needs: the focus coming in, the current cell changing, a key
// going down, an edit request (a typed character, Enter or Tab) and the cancel of an edit.
//
// Further looks of a cell (colour, font, icon) are further roles of the same cell
// (ImpostaRuolo with Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole,
// Qt::DecorationRole); a column is hidden with the view's own setColumnHidden, and a point
// is turned into a cell with CellaInPunto.
#include "platform/vb/Valuta.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <memory>
#include <vector>

class QKeyEvent;

namespace db {
class Recordset;
}

namespace qdGriglia {

// Text-drawing flags of a cell, as the windows' code writes them (the Windows DrawText
// values): the alignment code (0 left, 1 centre, 2 right) and the options.
enum StileTesto : int {
    kSinistra = 0,
    kCentro = 1,
    kDestra = 2,
    kACapo = 0x10,            // words wrap inside the cell
    kPuntiniFinali = 0x8000,  // a text that does not fit ends with "..."
    kModificaTesto = 0x10000,
};
// The flags the editable grid writes with every confirmed cell: the column's alignment and these.
constexpr int kStileCellaConfermata = 0x18010;

// Key codes and shift state of the original language (KeyCode, Shift), which the windows'
// handlers compare with: 13 Enter, 27 Esc, 9 Tab, 37-40 arrows, 45 Insert, 46 Delete,
// letters and digits their upper-case character code, F1 112..., "-" 189, any other key 255.
int CodiceTasto(const QKeyEvent& tasto);
int StatoMaiuscole(const QKeyEvent& tasto);  // 1 Shift, 2 Ctrl, 4 Alt
// The Qt key of a key code (for the keystrokes the grid sends).
int TastoQt(int codice);
constexpr int kInvio = 13, kEsc = 27, kTab = 9, kSinistraTasto = 37, kSu = 38, kDestraTasto = 39, kGiu = 40,
              kIns = 45, kCanc = 46;

// One cell.
struct Cella {
    QString testo;
    vb::Valuta valore;
    bool conValore = false;                       // a value was written (numeric sort)
    int stile = -1;                               // text-drawing flags; -1 none written
    std::unique_ptr<QHash<int, QVariant>> ruoli;  // further roles (colour, font, icon...)
};

class ModelloGriglia : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Ruolo {
        RuoloValore = Qt::UserRole + 1,  // the value, a vb::Valuta in a QVariant
        RuoloOrdinamento,                // the value's ten-thousandths (qlonglong), or the text
        RuoloStileTesto,                 // the text-drawing flags (int)
    };
    explicit ModelloGriglia(QObject* genitore = nullptr);

    int rowCount(const QModelIndex& genitore = QModelIndex()) const override;
    int columnCount(const QModelIndex& genitore = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int ruolo = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& indice, const QVariant& valore, int ruolo = Qt::EditRole) override;
    QVariant headerData(int sezione, Qt::Orientation verso, int ruolo = Qt::DisplayRole) const override;
    // Sorts the rows by the column: by value where both cells have one, else by text.
    void sort(int colonna, Qt::SortOrder ordine = Qt::AscendingOrder) override;

    // Cells counted from 0.
    const QString& Testo(int riga, int colonna) const;
    void ImpostaTesto(int riga, int colonna, const QString& testo);
    vb::Valuta Valore(int riga, int colonna) const;
    void ImpostaValore(int riga, int colonna, const vb::Valuta& valore);
    int Stile(int riga, int colonna) const;
    void ImpostaStile(int riga, int colonna, int stile);
    void ImpostaRuolo(int riga, int colonna, int ruolo, const QVariant& valore);

    void ImpostaColonne(int colonne);
    void ImpostaIntestazione(int colonna, const QString& testo);
    // The header's alignment (0 left, 1 right, 2 centred, as the header control's format);
    // a column never set follows the header's own default alignment.
    static constexpr int kAllineamentoDellaTestata = -1;
    void ImpostaAllineamentoIntestazione(int colonna, int allineamento);
    // Replaces every row at once (the fastest way to fill the grid): each row holds one cell
    // per column.
    void Carica(std::vector<std::vector<Cella>> righe);
    void InserisciRiga(int prima);
    void RimuoviRiga(int riga);

  private:
    const Cella* trova(int r, int c) const;
    Cella& cella(int r, int c);
    void cambiata(int r, int c, const QList<int>& ruoli);
    std::vector<std::vector<Cella>> righe_;
    int colonne_ = 0;
    std::vector<QString> intestazioni_;
    std::vector<int> allineamentiIntestazioni_;
};

class GrigliaDati : public QTableView {
    Q_OBJECT
  public:
    // What the grid reports; the listener is the editable grid.
    class Notifiche {
      public:
        virtual ~Notifiche() = default;
        virtual void FuocoRicevuto() = 0;
        virtual void CellaCorrenteCambiata(long riga, long colonna) = 0;
        // codice and maiuscole by reference: a listener that sets codice to 0 takes the key.
        virtual void TastoGiu(int& codice, int& maiuscole) = 0;
        // carattere: the typed character's code, 13 Enter, 9 Tab; annulla by reference.
        virtual void RichiestaModifica(long riga, long colonna, int carattere, bool& annulla) = 0;
        virtual void ModificaAnnullata() = 0;
        // True when the key must not reach the grid (a held key repeating too fast).
        virtual bool TastoScartato(const QKeyEvent& tasto) = 0;
    };

    explicit GrigliaDati(QWidget* genitore = nullptr);
    ModelloGriglia* Modello() const { return modello_; }
    void ImpostaNotifiche(Notifiche* notifiche) { notifiche_ = notifiche; }

    // Size and current cell (from 1; 0 = none).
    long Rows() const;
    void Rows(long righe);
    long Cols() const;
    void Cols(long colonne);
    long Row() const;
    void Row(long riga);
    long Col() const;
    void Col(long colonna);

    QString TextMatrix(long riga, long colonna) const;
    void TextMatrix(long riga, long colonna, const QString& testo);
    vb::Valuta ValueMatrix(long riga, long colonna) const;
    void ValueMatrix(long riga, long colonna, const vb::Valuta& valore);
    void CellFlags(long riga, long colonna, int stile);
    // The cell's rectangle in the grid's own coordinates (pixels, the unit of its position).
    QRect RettangoloCella(long riga, long colonna) const;
    // The cell at a point of the grid (pixels); {0, 0} outside every cell.
    std::pair<long, long> CellaInPunto(const QPoint& punto) const;
    void MostraCella(long riga, long colonna);

    void AggiungiRiga();
    // Inserts before the row; the current row moves down with the row it was on.
    void InserisciRiga(long prima);
    void RimuoviRiga(long riga);
    // Ends the grid's own edit state; when it was on, the listener hears the cancel.
    void FineModifica();
    bool InModifica() const { return inModifica_; }
    void Ridisegno(bool attivo);

    // Widths and heights in pixels.
    int LarghezzaColonna(long colonna) const;
    void LarghezzaColonna(long colonna, int larghezza);
    int LarghezzaTesto(long riga, long colonna) const;
    // Widens the column to the widest of its texts.
    void AdattaColonna(long colonna);
    int AltezzaTesto(long riga, long colonna) const;
    int AltezzaRigaPredefinita() const;
    void AdattaRiga(long riga);
    // The width the columns can fill: the grid's inside, less the vertical scroll bar when its
    // rows are taller than the grid (shown or not yet).
    int LarghezzaUtile() const;

    // Options: edit requests on; the current cell highlighted (kept on exactly while no editor
    // is shown over the grid); the whole current row highlighted (Left and Right then stay in
    // an editor shown over the grid).
    bool Modificabile() const { return modificabile_; }
    void Modificabile(bool attivo) { modificabile_ = attivo; }
    bool OpzioneVisualizzazione() const { return evidenzia_; }
    void OpzioneVisualizzazione(bool attivo);
    bool SelezioneRiga() const { return selezioneRiga_; }
    void SelezioneRiga(bool attivo);

  protected:
    bool event(QEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void currentChanged(const QModelIndex& corrente, const QModelIndex& precedente) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    QFontMetrics MetricaCella(long riga, long colonna) const;
    bool tastoPremuto(QKeyEvent* tasto);
    ModelloGriglia* modello_;
    Notifiche* notifiche_ = nullptr;
    bool modificabile_ = true;
    bool evidenzia_ = true;
    bool selezioneRiga_ = false;
    bool inModifica_ = false;
};

// A field of a recordset shown in a grid column.
struct ColonnaRecordset {
    QString campo;    // empty: the grid column stays empty
    QString formato;  // the pattern of the text ("#,##0.00", "dd/mm/yyyy"); empty: the field's text
};
// Fills the grid with the recordset's rows, from its current row to its end, one grid column
// per entry; number and currency fields also give each cell its value (an amount, exact).
// With rigaFinale a spare empty last row follows, where the editable grid starts new rows.
// The grid keeps its columns; entries beyond them are ignored. Raises the engine's error for
// a field the recordset lacks.
void CaricaRecordset(GrigliaDati& griglia, db::Recordset& rs, const std::vector<ColonnaRecordset>& colonne,
                     bool rigaFinale = true);

}  // namespace qdGriglia
