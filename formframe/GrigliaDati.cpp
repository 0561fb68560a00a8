/*
 * Shows a table of cells, each with a text, an amount, a style and extra roles, and reports keys,
 * focus and edit requests to a listener. GrigliaDati counts rows and columns from 1, with 0 for
 * none, and passes them less 1 to ModelloGriglia, which owns the cells and announces their changes
 * to the view. The grid has no editor: it asks the listener for one and remembers that an edit is
 * under way until FineModifica. Set the columns before CaricaRecordset, which builds its rows to
 * their number.
 */
#include "formframe/GrigliaDati.h"

#include "platform/db/Database.h"
#include "platform/vb/Formato.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace qdGriglia {
namespace {

// Draws a cell with its text-drawing flags (wrap, ellipsis) and shows the current cell's
// highlight only while the grid asks for it.
class DisegnoCella : public QStyledItemDelegate {
  public:
    // The grid is also the QObject parent, so it deletes the delegate and griglia_ needs no check.
    explicit DisegnoCella(GrigliaDati* griglia) : QStyledItemDelegate(griglia), griglia_(griglia) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* opzione, const QModelIndex& indice) const override {
        QStyledItemDelegate::initStyleOption(opzione, indice);
        // A style of -1 means that none was set. It has all its bits set, so without the test for
        // >= 0 such a cell would seem to ask for wrapping and an ellipsis.
        const int stile = indice.data(ModelloGriglia::RuoloStileTesto).toInt();
        if (stile >= 0 && (stile & kACapo)) opzione->features |= QStyleOptionViewItem::WrapText;
        opzione->textElideMode = stile >= 0 && (stile & kPuntiniFinali) ? Qt::ElideRight : Qt::ElideNone;
        // Only the drawing changes: the current cell and the selection stay as they are while the
        // highlight is off.
        if (!griglia_->OpzioneVisualizzazione())
            opzione->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }

  private:
    GrigliaDati* griglia_;
};

// The two low bits hold the horizontal alignment and the other bits are ignored. The test for a
// negative style is needed because -1 & 3 would give 3.
Qt::Alignment allineamento(int stile) {
    const int codice = stile < 0 ? 0 : (stile & 3);
    const Qt::Alignment orizzontale = codice == kDestra   ? Qt::AlignRight
                                      : codice == kCentro ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    return orizzontale | Qt::AlignVCenter;
}

}  // namespace

// Translates Qt's keys to the Windows virtual key codes that the handlers compare with. No path
// returns 0, which lets tastoPremuto read a 0 after the listener's call as "key taken".
int CodiceTasto(const QKeyEvent& tasto) {
    const int k = tasto.key();
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kInvio;
        case Qt::Key_Escape:
            return kEsc;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return kTab;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Left:
            return kSinistraTasto;
        case Qt::Key_Up:
            return kSu;
        case Qt::Key_Right:
            return kDestraTasto;
        case Qt::Key_Down:
            return kGiu;
        case Qt::Key_Insert:
            return kIns;
        case Qt::Key_Delete:
            return kCanc;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_End:
            return 35;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        default:
            break;
    }
    // Both sets number the function keys in sequence: F5 is 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    // For letters and digits the two sets agree. Qt reports the capital letter with or without
    // Shift, so the case has to come from StatoMaiuscole.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    if (k == Qt::Key_Minus) return 189;
    // Any other key has no code of its own among those the handlers compare with. Qt's code of a
    // character is the character ("(" 40, "&" 38, "%" 37, "'" 39, "." 46) and the low bits of a
    // special key's code are as small (Num Lock 37, Scroll Lock 38): taken as key codes they would
    // be the arrows, Delete or Tab, and move or take what the user typed.
    return 255;
}

// The bits add up: Shift is 1, Ctrl 2 and Alt 4, so Ctrl+Shift gives 3.
int StatoMaiuscole(const QKeyEvent& tasto) {
    const Qt::KeyboardModifiers m = tasto.modifiers();
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// Goes back from a code to Qt's key for the keys that have a named constant here. Any other code
// is returned unchanged, which fits letters, digits and the space, whose numbers are the same in
// both sets.
int TastoQt(int codice) {
    switch (codice) {
        case kInvio:
            return Qt::Key_Return;
        case kEsc:
            return Qt::Key_Escape;
        case kTab:
            return Qt::Key_Tab;
        case kSinistraTasto:
            return Qt::Key_Left;
        case kSu:
            return Qt::Key_Up;
        case kDestraTasto:
            return Qt::Key_Right;
        case kGiu:
            return Qt::Key_Down;
        case kIns:
            return Qt::Key_Insert;
        case kCanc:
            return Qt::Key_Delete;
        default:
            return codice;
    }
}

// --- model ---------------------------------------------------------------------------------

ModelloGriglia::ModelloGriglia(QObject* genitore) : QAbstractTableModel(genitore) {}

// A valid parent is a cell, and cells of a table have no children, so Qt expects 0 here and in
// columnCount.
int ModelloGriglia::rowCount(const QModelIndex& genitore) const {
    return genitore.isValid() ? 0 : static_cast<int>(righe_.size());
}
int ModelloGriglia::columnCount(const QModelIndex& genitore) const {
    return genitore.isValid() ? 0 : colonne_;
}

// The one bounds check for reading. It tests the column against colonne_ and not the row's own
// size, so each row must hold exactly colonne_ cells; ImpostaColonne, Carica and InserisciRiga
// keep it so. The pointer is good only until rows or columns change.
const Cella* ModelloGriglia::trova(int r, int c) const {
    if (r < 0 || r >= static_cast<int>(righe_.size()) || c < 0 || c >= colonne_) return nullptr;
    return &righe_[r][c];
}
// Access for the setters: at() throws std::out_of_range for a cell outside the table, where the
// getters return a default.
Cella& ModelloGriglia::cella(int r, int c) {
    return righe_.at(r).at(c);
}

QVariant ModelloGriglia::data(const QModelIndex& indice, int ruolo) const {
    const Cella* x = trova(indice.row(), indice.column());
    if (!x) return {};
    switch (ruolo) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return x->testo;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(allineamento(x->stile));
        case RuoloValore:
            return QVariant::fromValue(x->valore);
        case RuoloOrdinamento:
            // An amount is given as its raw integer and any other cell as its text, so numbers can
            // be ordered as numbers.
            return x->conValore ? QVariant(static_cast<qlonglong>(x->valore.grezzo())) : QVariant(x->testo);
        case RuoloStileTesto:
            return x->stile;
        default:
            // The table of extra roles exists only in cells that were given one; the others answer
            // with an invalid QVariant and Qt uses its defaults.
            return x->ruoli ? x->ruoli->value(ruolo) : QVariant();
    }
}

bool ModelloGriglia::setData(const QModelIndex& indice, const QVariant& valore, int ruolo) {
    // This check must stay ahead of the setters, which would throw for an index outside the table.
    if (!trova(indice.row(), indice.column())) return false;
    if (ruolo == Qt::EditRole || ruolo == Qt::DisplayRole)
        ImpostaTesto(indice.row(), indice.column(), valore.toString());
    else if (ruolo == RuoloValore)
        ImpostaValore(indice.row(), indice.column(), valore.value<vb::Valuta>());
    else if (ruolo == RuoloStileTesto)
        ImpostaStile(indice.row(), indice.column(), valore.toInt());
    else
        ImpostaRuolo(indice.row(), indice.column(), ruolo, valore);
    return true;
}

QVariant ModelloGriglia::headerData(int sezione, Qt::Orientation verso, int ruolo) const {
    if (verso == Qt::Horizontal && ruolo == Qt::DisplayRole && sezione >= 0 &&
        sezione < static_cast<int>(intestazioni_.size()))
        return intestazioni_[sezione];
    if (verso == Qt::Horizontal && ruolo == Qt::TextAlignmentRole && sezione >= 0 &&
        sezione < static_cast<int>(allineamentiIntestazioni_.size()) &&
        allineamentiIntestazioni_[sezione] >= 0) {
        // Code 1 is right, 2 is centre and any other from 0 up is left. A negative entry does not
        // get here: the answer is then empty and the header's default alignment applies.
        const int a = allineamentiIntestazioni_[sezione];
        return QVariant::fromValue((a == 1   ? Qt::AlignRight
                                    : a == 2 ? Qt::AlignHCenter
                                             : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    }
    if (verso == Qt::Vertical && ruolo == Qt::DisplayRole) return sezione + 1;
    return {};
}

void ModelloGriglia::sort(int colonna, Qt::SortOrder ordine) {
    if (colonna < 0 || colonna >= colonne_) return;
    emit layoutAboutToBeChanged();
    // Two cells with amounts compare by amount, any other pair by text. The descending order turns
    // the comparison round instead of reversing the rows, so in both orders rows with equal keys
    // keep their previous sequence.
    std::stable_sort(righe_.begin(), righe_.end(), [&](const auto& a, const auto& b) {
        const Cella& x = a[colonna];
        const Cella& y = b[colonna];
        const int confronto = x.conValore && y.conValore
                                  ? (x.valore < y.valore ? -1 : (y.valore < x.valore ? 1 : 0))
                                  : db::ConfrontaTestiJet(x.testo, y.testo);
        return ordine == Qt::AscendingOrder ? confronto < 0 : confronto > 0;
    });
    emit layoutChanged();
}

void ModelloGriglia::cambiata(int r, int c, const QList<int>& ruoli) {
    const QModelIndex i = index(r, c);
    emit dataChanged(i, i, ruoli);
}

const QString& ModelloGriglia::Testo(int riga, int colonna) const {
    // The function returns a reference, so a cell outside the table needs an empty string that
    // outlives the call.
    static const QString vuoto;
    const Cella* x = trova(riga, colonna);
    return x ? x->testo : vuoto;
}
// Text and amount are stored apart: a new text leaves valore and the sorting by amount as they
// were, so a caller that changes a number sets both.
void ModelloGriglia::ImpostaTesto(int riga, int colonna, const QString& testo) {
    cella(riga, colonna).testo = testo;
    cambiata(riga, colonna, {Qt::DisplayRole, Qt::EditRole});
}
vb::Valuta ModelloGriglia::Valore(int riga, int colonna) const {
    const Cella* x = trova(riga, colonna);
    return x ? x->valore : vb::Valuta();
}
void ModelloGriglia::ImpostaValore(int riga, int colonna, const vb::Valuta& valore) {
    Cella& x = cella(riga, colonna);
    x.valore = valore;
    // From now on the cell sorts by its amount. No setter takes the mark away; only new cells
    // start without it.
    x.conValore = true;
    cambiata(riga, colonna, {RuoloValore, RuoloOrdinamento});
}
int ModelloGriglia::Stile(int riga, int colonna) const {
    const Cella* x = trova(riga, colonna);
    return x ? x->stile : -1;
}
void ModelloGriglia::ImpostaStile(int riga, int colonna, int stile) {
    cella(riga, colonna).stile = stile;
    // The alignment is derived from the style, so its role is announced too.
    cambiata(riga, colonna, {RuoloStileTesto, Qt::TextAlignmentRole});
}
void ModelloGriglia::ImpostaRuolo(int riga, int colonna, int ruolo, const QVariant& valore) {
    Cella& x = cella(riga, colonna);
    // For roles that data() does not answer from the cell's own fields: a value stored under one
    // of those would not be read back.
    if (!x.ruoli) x.ruoli = std::make_unique<QHash<int, QVariant>>();
    x.ruoli->insert(ruolo, valore);
    cambiata(riga, colonna, {ruolo});
}

void ModelloGriglia::ImpostaColonne(int colonne) {
    colonne = std::max(0, colonne);
    beginResetModel();
    colonne_ = colonne;
    // Each row is cut or padded to the new width, and the cells of the remaining columns keep
    // their contents. The reset makes the view drop its current cell and selection.
    for (auto& r : righe_) r.resize(colonne);
    intestazioni_.resize(colonne);
    allineamentiIntestazioni_.resize(colonne, kAllineamentoDellaTestata);
    endResetModel();
}

void ModelloGriglia::ImpostaIntestazione(int colonna, const QString& testo) {
    // A heading outside the table is ignored, while the cell setters throw.
    if (colonna < 0 || colonna >= colonne_) return;
    intestazioni_[colonna] = testo;
    emit headerDataChanged(Qt::Horizontal, colonna, colonna);
}

void ModelloGriglia::ImpostaAllineamentoIntestazione(int colonna, int allineamento) {
    if (colonna < 0 || colonna >= colonne_) return;
    allineamentiIntestazioni_[colonna] = allineamento;
    emit headerDataChanged(Qt::Horizontal, colonna, colonna);
}

void ModelloGriglia::Carica(std::vector<std::vector<Cella>> righe) {
    beginResetModel();
    righe_ = std::move(righe);
    // Incoming rows may have any length: short ones get empty cells and long ones lose the excess,
    // so that trova can rely on colonne_.
    for (auto& r : righe_) r.resize(colonne_);
    endResetModel();
}

void ModelloGriglia::InserisciRiga(int prima) {
    // A position past the end appends and a negative one inserts at the top.
    prima = std::clamp(prima, 0, static_cast<int>(righe_.size()));
    // Qt needs the announcement before the rows change and the closing call after, or the view's
    // indexes no longer match the table.
    beginInsertRows(QModelIndex(), prima, prima);
    std::vector<Cella> nuova(colonne_);
    righe_.insert(righe_.begin() + prima, std::move(nuova));
    endInsertRows();
}

void ModelloGriglia::RimuoviRiga(int riga) {
    if (riga < 0 || riga >= static_cast<int>(righe_.size())) return;
    beginRemoveRows(QModelIndex(), riga, riga);
    righe_.erase(righe_.begin() + riga);
    endRemoveRows();
}

// --- the grid --------------------------------------------------------------------------------

GrigliaDati::GrigliaDati(QWidget* genitore) : QTableView(genitore), modello_(new ModelloGriglia(this)) {
    setModel(modello_);
    setItemDelegate(new DisegnoCella(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);  // the editable grid lays its own editor
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab is to leave the grid for the next control and not to step through the cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    // Headings are left-aligned unless the window asks otherwise, for the whole header or per column.
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

long GrigliaDati::Rows() const {
    return modello_->rowCount();
}
void GrigliaDati::Rows(long righe) {
    // Rows are added and removed at the end only, so the others keep their contents: going from 5
    // to 3 removes row 5 and then row 4. A negative number empties the grid.
    righe = std::max(0L, righe);
    while (Rows() > righe) modello_->RimuoviRiga(static_cast<int>(Rows() - 1));
    while (Rows() < righe) modello_->InserisciRiga(static_cast<int>(Rows()));
}
long GrigliaDati::Cols() const {
    return modello_->columnCount();
}
void GrigliaDati::Cols(long colonne) {
    modello_->ImpostaColonne(static_cast<int>(colonne));
}
long GrigliaDati::Row() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}
void GrigliaDati::Row(long riga) {
    // A row outside the grid, 0 included, leaves no current cell, and Row() and Col() then return
    // 0.
    if (riga < 1 || riga > Rows()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    // The column is kept on a change of row; without a current cell the first one is taken.
    const int colonna = std::max(0, currentIndex().isValid() ? currentIndex().column() : 0);
    setCurrentIndex(modello_->index(static_cast<int>(riga - 1), colonna));
}
long GrigliaDati::Col() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}
void GrigliaDati::Col(long colonna) {
    // Needs a current row, so set Row before Col; otherwise the call does nothing.
    if (Row() == 0 || colonna < 1 || colonna > Cols()) return;
    setCurrentIndex(modello_->index(static_cast<int>(Row() - 1), static_cast<int>(colonna - 1)));
}

QString GrigliaDati::TextMatrix(long riga, long colonna) const {
    return modello_->Testo(static_cast<int>(riga - 1), static_cast<int>(colonna - 1));
}
// Throws for a cell outside the grid, where the reading overload returns an empty text.
void GrigliaDati::TextMatrix(long riga, long colonna, const QString& testo) {
    modello_->ImpostaTesto(static_cast<int>(riga - 1), static_cast<int>(colonna - 1), testo);
}
vb::Valuta GrigliaDati::ValueMatrix(long riga, long colonna) const {
    return modello_->Valore(static_cast<int>(riga - 1), static_cast<int>(colonna - 1));
}
void GrigliaDati::ValueMatrix(long riga, long colonna, const vb::Valuta& valore) {
    modello_->ImpostaValore(static_cast<int>(riga - 1), static_cast<int>(colonna - 1), valore);
}
void GrigliaDati::CellFlags(long riga, long colonna, int stile) {
    modello_->ImpostaStile(static_cast<int>(riga - 1), static_cast<int>(colonna - 1), stile);
}

QRect GrigliaDati::RettangoloCella(long riga, long colonna) const {
    const QRect r = visualRect(modello_->index(static_cast<int>(riga - 1), static_cast<int>(colonna - 1)));
    // visualRect counts from the viewport, which starts below the header. Adding its position
    // gives coordinates of the grid itself, as needed to lay an editor that is the grid's child;
    // CellaInPunto does the opposite.
    return r.translated(viewport()->pos());
}

std::pair<long, long> GrigliaDati::CellaInPunto(const QPoint& punto) const {
    const QModelIndex i = indexAt(punto - viewport()->pos());
    if (!i.isValid()) return {0, 0};
    return {i.row() + 1, i.column() + 1};
}

void GrigliaDati::MostraCella(long riga, long colonna) {
    // Values outside the grid go to the nearest cell. In an empty grid both become 1, but the
    // model has no such cell and nothing scrolls.
    riga = std::clamp(riga, 1L, std::max(1L, Rows()));
    colonna = std::clamp(colonna, 1L, std::max(1L, Cols()));
    const QModelIndex i = modello_->index(static_cast<int>(riga - 1), static_cast<int>(colonna - 1));
    if (i.isValid()) scrollTo(i);
}

void GrigliaDati::AggiungiRiga() {
    modello_->InserisciRiga(static_cast<int>(Rows()));
}

void GrigliaDati::InserisciRiga(long prima) {
    const long corrente = Row();
    const long colonna = Col();
    modello_->InserisciRiga(static_cast<int>(prima - 1));
    // The current cell stays with its record. With row 3 current and a row inserted before 2, the
    // record moves to row 4, whose model index is 3, the old value of corrente.
    if (corrente >= prima && corrente > 0)
        setCurrentIndex(
            modello_->index(static_cast<int>(corrente), static_cast<int>(std::max(0L, colonna - 1))));
}

void GrigliaDati::RimuoviRiga(long riga) {
    modello_->RimuoviRiga(static_cast<int>(riga - 1));
}

void GrigliaDati::FineModifica() {
    if (!inModifica_) return;
    // Cleared before the listener is told, so a call back into FineModifica or a scroll during the
    // notice does not announce the end a second time.
    inModifica_ = false;
    if (notifiche_) notifiche_->ModificaAnnullata();
}

void GrigliaDati::Ridisegno(bool attivo) {
    setUpdatesEnabled(attivo);
}

int GrigliaDati::LarghezzaColonna(long colonna) const {
    return columnWidth(static_cast<int>(colonna - 1));
}
void GrigliaDati::LarghezzaColonna(long colonna, int larghezza) {
    setColumnWidth(static_cast<int>(colonna - 1), larghezza);
}
// The metrics of the font the cell is drawn in: its own (a bold heading) or the grid's.
QFontMetrics GrigliaDati::MetricaCella(long riga, long colonna) const {
    const QVariant f =
        modello_->index(static_cast<int>(riga - 1), static_cast<int>(colonna - 1)).data(Qt::FontRole);
    // resolve fills what the cell's font leaves unset from the grid's font, so a font that only
    // asks for bold is measured in the grid's face and size.
    return f.isValid() ? QFontMetrics(qvariant_cast<QFont>(f).resolve(font())) : fontMetrics();
}

int GrigliaDati::LarghezzaTesto(long riga, long colonna) const {
    // The text and the margins the cell draws around it.
    const int margine = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    return MetricaCella(riga, colonna).horizontalAdvance(TextMatrix(riga, colonna)) + margine;
}
void GrigliaDati::AdattaColonna(long colonna) {
    // Starting from the present width means that the column can only grow. All rows are measured,
    // so the cost rises with their number.
    int massima = LarghezzaColonna(colonna);
    for (long r = 1; r <= Rows(); ++r) massima = std::max(massima, LarghezzaTesto(r, colonna) + 3);
    LarghezzaColonna(colonna, massima);
}
int GrigliaDati::AltezzaTesto(long riga, long colonna) const {
    const int stile = modello_->Stile(static_cast<int>(riga - 1), static_cast<int>(colonna - 1));
    const QString testo = TextMatrix(riga, colonna);
    const QFontMetrics metrica = MetricaCella(riga, colonna);
    if (stile < 0 || !(stile & kACapo)) return metrica.height();
    // The height is large enough not to limit the wrapped text, and the width is at least 1 even
    // for a very narrow column.
    const QRect spazio(0, 0, std::max(1, LarghezzaColonna(colonna) - 6), 100000);
    // A text that wraps onto more lines takes them and a margin; one that stands on one line
    // (an amount just confirmed) takes one line, as it would without wrapping.
    const int altezza = metrica.boundingRect(spazio, Qt::TextWordWrap, testo).height();
    return altezza > metrica.height() ? altezza + 4 : metrica.height();
}
int GrigliaDati::AltezzaRigaPredefinita() const {
    return verticalHeader()->defaultSectionSize();
}
void GrigliaDati::AdattaRiga(long riga) {
    // Starts from the default height and not the present one, so a row can shrink again when its
    // text gets shorter. Wrapped heights depend on the column widths, so set those first.
    int altezza = AltezzaRigaPredefinita();
    for (long c = 1; c <= Cols(); ++c) altezza = std::max(altezza, AltezzaTesto(riga, c));
    setRowHeight(static_cast<int>(riga - 1), altezza);
}

int GrigliaDati::LarghezzaUtile() const {
    const int interno = width() - 2 * frameWidth();
    const int alto =
        height() - 2 * frameWidth() - (horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height());
    // Works out from the height of all rows whether the vertical bar is needed, without asking the
    // bar itself. With a width of 300, a frame of 1 and a bar of 16, the result is 298 - 16 = 282.
    const bool barra =
        verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
        (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && verticalHeader()->length() > alto);
    return std::max(0,
                    interno - (barra ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0));
}

void GrigliaDati::OpzioneVisualizzazione(bool attivo) {
    evidenzia_ = attivo;
    // The delegate reads the flag while painting, so the cells must be drawn again.
    viewport()->update();
}

void GrigliaDati::SelezioneRiga(bool attivo) {
    selezioneRiga_ = attivo;
    setSelectionBehavior(attivo ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool GrigliaDati::event(QEvent* evento) {
    // Keys are caught here because QWidget::event uses Tab to move the focus before keyPressEvent
    // would see it.
    if (evento->type() == QEvent::KeyPress && tastoPremuto(static_cast<QKeyEvent*>(evento))) return true;
    return QTableView::event(evento);
}

// Key down, then an edit request for a typed character, Enter or Tab. True when the key
// was taken (Tab goes on moving the focus after its request).
bool GrigliaDati::tastoPremuto(QKeyEvent* tasto) {
    // Without a listener the key goes on to QTableView as usual.
    if (!notifiche_) return false;
    if (notifiche_->TastoScartato(*tasto)) return true;
    // A listener may close the window and delete the grid during a call. After each such call io
    // is tested before any member is used, and true stops event() from touching the grid.
    QPointer<GrigliaDati> io(this);
    int codice = CodiceTasto(*tasto);
    int maiuscole = StatoMaiuscole(*tasto);
    notifiche_->TastoGiu(codice, maiuscole);
    if (!io) return true;
    // The listener sets the code to 0 to take the key.
    if (codice == 0) return true;
    // -1 means that the key starts no edit. Enter and Tab are tested by key because their text is
    // not printable, and characters with Ctrl or Alt are left out as shortcuts.
    int carattere = -1;
    if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter)
        carattere = kInvio;
    else if (tasto->key() == Qt::Key_Tab || tasto->key() == Qt::Key_Backtab)
        carattere = kTab;
    else if (!tasto->text().isEmpty() && tasto->text()[0].isPrint() &&
             !(tasto->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        carattere = tasto->text()[0].unicode();
    // Arrows, function keys and the like return false, so the table view still moves the current
    // cell.
    if (carattere < 0 || !modificabile_) return false;
    bool annulla = false;
    notifiche_->RichiestaModifica(Row(), Col(), carattere, annulla);
    if (!io) return true;
    // The edit counts as under way unless the listener refuses it through annulla; scrolling then
    // sends ModificaAnnullata.
    if (!annulla) inModifica_ = true;
    return carattere != kTab;
}

void GrigliaDati::focusInEvent(QFocusEvent* evento) {
    QTableView::focusInEvent(evento);
    if (notifiche_) notifiche_->FuocoRicevuto();
}

void GrigliaDati::currentChanged(const QModelIndex& corrente, const QModelIndex& precedente) {
    QTableView::currentChanged(corrente, precedente);
    // Clearing the current cell sends no notice, so the listener sees only rows and columns from 1
    // up.
    if (notifiche_ && corrente.isValid())
        notifiche_->CellaCorrenteCambiata(corrente.row() + 1, corrente.column() + 1);
}

void GrigliaDati::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling moves the cells away from an editor laid over one of them.
    if (inModifica_ && (dx || dy) && notifiche_) notifiche_->ModificaAnnullata();
}

// --- filling from a recordset -------------------------------------------------------------------

void CaricaRecordset(GrigliaDati& griglia, db::Recordset& rs, const std::vector<ColonnaRecordset>& colonne,
                     bool rigaFinale) {
    // Descriptions beyond the grid's columns are ignored, and grid columns beyond the descriptions
    // stay empty.
    const int numero = std::min(static_cast<int>(colonne.size()), static_cast<int>(griglia.Cols()));
    struct Lettura {
        int indice = -1;  // the field's position in the recordset
        bool numerico = false;
        QString formato;
    };
    std::vector<Lettura> letture(numero);
    for (int c = 0; c < numero; ++c) {
        // A column without a field keeps the index -1, and the row loop leaves its cells empty.
        if (colonne[c].campo.isEmpty()) continue;
        const db::InfoCampo& info = rs.Field(colonne[c].campo);
        // Finds the field's position by comparing addresses, once per column, so that the row loop
        // can read by position instead of by name.
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (&rs.Field(i) == &info) letture[c].indice = i;
        switch (info.Type) {
            case db::adCurrency:
            case db::adInteger:
            case db::adSmallInt:
            case db::adUnsignedTinyInt:
            case db::adDouble:
            case db::adSingle:
                letture[c].numerico = true;
                break;
            default:
                break;
        }
        letture[c].formato = colonne[c].formato;
    }
    std::vector<std::vector<Cella>> righe;
    // Reserves room for the records and the final row. A negative record count is taken as 0; the
    // number only saves reallocations and does not limit the reading.
    righe.reserve(static_cast<size_t>(std::max<long long>(0, rs.RecordCount())) + 1);
    // Reads from the recordset's current record to its end without going back to the first, and
    // leaves it at Eof.
    for (; !rs.Eof(); rs.MoveNext()) {
        std::vector<Cella> riga(static_cast<size_t>(griglia.Cols()));
        for (int c = 0; c < numero; ++c) {
            const Lettura& l = letture[c];
            if (l.indice < 0) continue;
            const vb::Variante valore = rs.Value(l.indice);
            Cella& cella = riga[c];
            cella.testo =
                l.formato.isEmpty() || valore.IsNull() ? valore.testo() : vb::Format(valore, l.formato);
            // A Null in a numeric field gets no amount, so that cell sorts by its text.
            if (l.numerico && !valore.IsNull()) {
                cella.valore = valore.CCur();
                cella.conValore = true;
            }
        }
        righe.push_back(std::move(riga));
    }
    if (rigaFinale) righe.emplace_back(static_cast<size_t>(griglia.Cols()));
    // All rows go in with a single model reset, which replaces the old ones and costs far less
    // than a notice for each row.
    griglia.Modello()->Carica(std::move(righe));
}

}  // namespace qdGriglia
