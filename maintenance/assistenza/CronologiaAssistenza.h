#pragma once
// The history of the assistance service (grdCronologia): the log grouped by practice (one
// protocol), practices by their latest message, newest first, each practice's messages in
// the order they were logged. A practice row carries the practice's subject across the whole
// row ("Body"); each message row the sender, the date and text, and the attachment picture.
// Colours are the log's (&HBBGGRR): an open practice &HE0E0FF behind its practice row and
// &HF0F0FF behind its messages, a closed one &HF0F0F0 and &HFAFAFA.
//
// The rows are read by Leggi; ModelloCronologia holds them for a QTableView (six columns:
// "Mittente", "Messaggio", "Allegato", then the hidden "Protocollo", "Oggetto" and "Body"),
// and DelegatoCronologia draws them: background, picture, text wrapped or cut as each cell's
// alignment says, the practice row's text over the visible columns.
#include <QAbstractTableModel>
#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QVector>

class QTableView;

namespace CronologiaAssistenza {

// The alignment flags of the Windows text drawing the cells carry.
enum Allineamento : int {
    DT_VCENTER = 0x4,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_WORD_ELLIPSIS = 0x40000
};
// Columns (from 0) and pictures of the image list.
enum Colonna : int { kMittente = 0, kMessaggio, kAllegato, kProtocollo, kOggetto, kBody, kColonne };
enum Immagine : int { kNessuna = -1, kRisposta = 0, kAllegatoImmagine = 2, kChiusa = 3, kInviata = 4 };

inline constexpr long kColoreAperta = 0xE0E0FF, kColoreChiusa = 0xF0F0F0;                    // practice rows
inline constexpr long kColoreMessaggioAperta = 0xF0F0FF, kColoreMessaggioChiusa = 0xFAFAFA;  // message rows

struct Cella {
    QString testo;
    int immagine = kNessuna;
    long sfondo = -1;  // &HBBGGRR, -1 none
    int allineamento = 0;
};
struct Riga {
    Cella celle[kColonne];
    bool pratica = false;  // a practice row: bold, 25 high, "Body" across the row
    int altezzaMinima = 18;
};

// The log of "Corvane" read through its own connection "dbReadSupporto" and the static
// recordset "rsReadSupporto", closed again. risposteAttese: some practice is open. Raises the
// archive's errors (the connection and the recordset are closed anyway).
QVector<Riga> Leggi(bool* risposteAttese);

// The picture of a position of the image list (drawn by the program).
QPixmap ImmagineLista(int immagine);
// The bold font of the practice rows (Tahoma 9, drawn with DejaVu Sans).
QFont FontPratica();

class ModelloCronologia : public QAbstractTableModel {
    Q_OBJECT
  public:
    // The role of the cell's alignment flags, and of the row's being a practice row.
    static constexpr int kRuoloAllineamento = Qt::UserRole + 1;
    static constexpr int kRuoloPratica = Qt::UserRole + 2;
    static constexpr int kRuoloImmagine = Qt::UserRole + 3;

    using QAbstractTableModel::QAbstractTableModel;
    void Imposta(QVector<Riga> righe);
    const QVector<Riga>& Righe() const { return righe_; }
    int rowCount(const QModelIndex& genitore = {}) const override;
    int columnCount(const QModelIndex& genitore = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento,
                        int ruolo = Qt::DisplayRole) const override;

  private:
    QVector<Riga> righe_;
};

class DelegatoCronologia : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit DelegatoCronologia(QTableView* vista);
    void paint(QPainter* p, const QStyleOptionViewItem& opzioni, const QModelIndex& indice) const override;
    QSize sizeHint(const QStyleOptionViewItem& opzioni, const QModelIndex& indice) const override;

  private:
    QTableView* vista_;
};

// Sets the view up for the history: the model's columns with their widths (90, 366, 12),
// the hidden ones, the practice rows spanning the visible columns, rows as high as their text.
void PreparaVista(QTableView* vista, ModelloCronologia* modello);
// After the model's rows changed: spans and heights again.
void AggiornaVista(QTableView* vista);

}  // namespace CronologiaAssistenza
