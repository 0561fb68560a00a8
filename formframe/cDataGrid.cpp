/*
 * Makes a grid editable by laying text boxes, one per input column, over its cells. Inizializza
 * has to run first, since it binds the grid and sizes the per-column vectors; InitColonnaInput
 * then builds the boxes. An edit request reaches RichiestaModifica, which opens a box; its keys
 * come through eventFilter to TastoEditore, which confirms the cell and requests the next one or
 * ends the row in FineRiga. The row in progress is kept in the box's Tag property, the column in
 * colonna_. During input scorrimento_ is set around the class's own row moves, so that the
 * notifications they cause are ignored.
 */
#include "formframe/cDataGrid.h"

#include "classlib/QDControls.h"
#include "formframe/CampoQDControls.h"
#include "formframe/RegolaCampo.h"
#include "formframe/qdExplorerBar.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>

using namespace qdGriglia;

namespace {

// A held key repeats at most every 400 ms, after one second, while a row's input lasts.
constexpr int kRitardoRipetizione = 1000;
constexpr int kIntervalloRipetizione = 400;
// Marks a column without managed decimals. Smaller values are real counts, hence the tests with <
// kNessunaNumerazione.
constexpr int kNessunaNumerazione = 255;

// The decimals of an amount, counted on its plain text ("1,25" has 2).
int decimaliDi(const vb::Valuta& valore) {
    const QString testo = valore.testoItaliano();
    const qsizetype virgola = testo.indexOf(u',');
    return virgola < 0 ? 0 : static_cast<int>(testo.size() - virgola - 1);
}

// The character a key stands for when it starts an edit and is sent on to the editor:
// digits, ASCII letters and the minus sign; in a number or amount cell every printable ASCII
// character, so that the cell's own filter takes it or says why it does not (a comma in a cell
// without decimals, a bracket).
bool carattereInoltrato(int k, bool cellaNumerica) {
    if (cellaNumerica && k > ' ' && k < 127) return true;
    return (k >= '0' && k <= '9') || (k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z') || k == '-';
}

// Qt's key codes of the printable ASCII characters are their upper-case codes.
int tastoDelCarattere(QChar c) {
    // 'a' gives 65, the code of Qt::Key_A. Characters outside printable ASCII give 0, and the
    // event then identifies them by its text alone.
    return c.unicode() >= ' ' && c.unicode() < 127 ? c.toUpper().unicode() : 0;
}

}  // namespace

cDataGrid::cDataGrid(cDataGridEventi* gestore, QObject* genitore) : QObject(genitore), gestore_(gestore) {}

cDataGrid::~cDataGrid() {
    fuocoInvio_ = nullptr;
    RipetizioneLenta(false);
    // The grid can outlive this object and would otherwise go on notifying a destroyed one.
    if (griglia_) griglia_->ImpostaNotifiche(nullptr);
}

// --- binding and columns -----------------------------------------------------------------

void cDataGrid::Inizializza(GrigliaDati* objGrid) {
    if (!objGrid) throw vb::Errore(91, QStringLiteral("La griglia da rendere modificabile non esiste."));
    QWidget* finestra = objGrid->window();
    const auto cornici = finestra->findChildren<qdExplorerBar*>();
    // In a window without such a bar the pointer is null and Cornice has no effect.
    cornicePadre_ = cornici.isEmpty() ? nullptr : cornici.last();
    griglia_ = objGrid;
    griglia_->ImpostaNotifiche(this);
    griglia_->installEventFilter(this);  // the frame follows the grid wherever the window lays it

    // One description label serves every grid of the window.
    etichetta_ = qobject_cast<QLabel*>(finestra->findChild<QWidget*>(QStringLiteral("cDataGridLabel")));
    if (!etichetta_) {
        etichetta_ = new QLabel(finestra);
        etichetta_->setObjectName(QStringLiteral("cDataGridLabel"));
        etichetta_->hide();  // the window places and shows it
    }

    // Columns count from 1, so a grid of 4 columns gets vectors of 5 entries and entry 0 stays
    // unused. assign also discards the column settings of an earlier call.
    const int colonne = static_cast<int>(griglia_->Cols());
    campi_.assign(colonne + 1, nullptr);
    caselle_.assign(colonne + 1, nullptr);
    input_.assign(colonne + 1, false);
    allineamenti_.assign(colonne + 1, 0);
    decimali_.assign(colonne + 1, kNessunaNumerazione);

    griglia_->setFrameShape(QFrame::NoFrame);
    griglia_->Modificabile(true);
    griglia_->SelezioneRiga(true);

    QWidget* contenitore = griglia_->parentWidget();
    const QString nomeCornice = griglia_->objectName() + QStringLiteral("Shape");
    cornice_ = contenitore ? qobject_cast<QFrame*>(finestra->findChild<QWidget*>(nomeCornice)) : nullptr;
    if (!cornice_ && contenitore) {
        cornice_ = new QFrame(contenitore);
        cornice_->setObjectName(nomeCornice);
        cornice_->setFrameStyle(QFrame::Box | QFrame::Plain);
        cornice_->setLineWidth(1);
    }
    // stackUnder works only between siblings, so a frame found under another parent is moved
    // beside the grid before PosizionaCornice runs.
    if (cornice_ && cornice_->parentWidget() != contenitore) cornice_->setParent(contenitore);
    PosizionaCornice();
    // Needed after setParent, which hides the widget, and for a new frame under a container that
    // is already on screen.
    if (cornice_) cornice_->setVisible(true);
}

void cDataGrid::PosizionaCornice() {
    if (!cornice_ || !griglia_) return;
    const int x = twips::APixelX(15), y = twips::APixelY(15);
    // The frame sticks out by 15 twips on each side. Where that is one pixel, a grid at (10, 20)
    // of 100 x 50 gets a frame at (9, 19) of 102 x 52.
    cornice_->setGeometry(griglia_->geometry().adjusted(-x, -y, x, y));
    cornice_->stackUnder(griglia_);
}

// Guards the per-column vectors: column 0 is refused although it has an entry, and while the
// vectors are empty every number is refused.
void cDataGrid::ControllaColonna(int nCol) const {
    if (nCol < 1 || nCol >= static_cast<int>(input_.size()))
        throw vb::Errore(vb::Errore::kIndiceFuoriIntervallo,
                         QStringLiteral("La colonna %1 non esiste nella griglia.").arg(nCol),
                         QStringLiteral("cDataGrid"));
}

qdScheda::CampoQDControls& cDataGrid::Campo(int nCol) {
    ControllaColonna(nCol);
    // The field is created at the first request, so a column can own a field without a text box,
    // as happens when ColonnaInput is asked for a column that is not for input.
    if (!campi_[nCol]) {
        campi_[nCol] =
            std::dynamic_pointer_cast<qdScheda::CampoQDControls>(qdScheda::CampoQDControls::Crea());
        if (!campi_[nCol])
            throw vb::Errore(
                429, QStringLiteral("Impossibile creare il campo di input della colonna %1.").arg(nCol),
                QStringLiteral("cDataGrid"));
    }
    return *campi_[nCol];
}

// Turning input off just clears the column's flag; its field and any text box stay. The result is
// false in both cases, and a bad column number is reported by an exception instead.
bool cDataGrid::InitColonnaInput(int nCol, bool lInput, long nAllineamento, bool lNascondiDecimali) {
    ControllaColonna(nCol);
    if (lInput) {
        QWidget* contenitore = griglia_->parentWidget();
        auto* casella = new QLineEdit(contenitore);
        casella->setObjectName(griglia_->objectName() + QStringLiteral("TextBox") + QString::number(nCol));
        casella->hide();
        casella->setFrame(false);
        casella->setProperty("cDataGridEditor", true);  // the record-card frame leaves its Escape alone
        QPalette colori = casella->palette();
        colori.setColor(QPalette::Base, QColor(192, 192, 192));
        casella->setPalette(colori);
        QDControls* campo = Campo(nCol).Campo();
        campo->QDOggetto(casella);
        campo->NavigazioneTasti(false);
        casella->installEventFilter(this);  // after the field's own filter, so it runs first
        connect(casella, &QLineEdit::textChanged, this, [this, casella] { TestoCambiato(casella); });
        // Bit 2 asks for right alignment and bit 1 for centring. Bit 1 is tested last, so a value
        // of 3 centres the text.
        if (nAllineamento & 2) casella->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (nAllineamento & 1) casella->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // The text boxes come right before the grid in the window's tab order, so that the grid
        // keeps its place between the controls before and after it.
        if (QWidget* prima = griglia_->previousInFocusChain(); prima && prima != griglia_) {
            // A later column finds the previous box right before the grid, so the boxes line up in
            // the order in which the columns were set up.
            QWidget::setTabOrder(prima, casella);
            QWidget::setTabOrder(casella, griglia_);
        }
        caselle_[nCol] = casella;
        editor_ = casella;
        allineamenti_[nCol] = nAllineamento;
        input_[nCol] = true;
    } else {
        input_[nCol] = false;
    }
    // Any value below kNessunaNumerazione puts the column under managed decimals, so 0 is just the
    // starting count that Inizia and FormattaImportoConfermato raise.
    if (lNascondiDecimali) decimali_[nCol] = 0;
    // The search restarts from the left at each call, so the first column does not depend on the
    // order of setup: with columns 4 and then 2 set for input, primaColonna_ goes from 4 to 2.
    colonna_ = 0;
    ColonnaSuccessiva(true);
    primaColonna_ = colonna_;
    return false;
}

// Changes the flag alone. A column switched on here without a text box from InitColonnaInput is
// turned away by RichiestaModifica.
void cDataGrid::InputColonna(int nCol, bool lInput) {
    ControllaColonna(nCol);
    input_[nCol] = lInput;
}

bool cDataGrid::IsInputColonna(int nCol) const {
    ControllaColonna(nCol);
    return input_[nCol];
}

QDControls* cDataGrid::ColonnaInput(int nCol) {
    return Campo(nCol).Campo();
}

void cDataGrid::DisabilitaInserimento(bool disabilita) {
    disabilitato_ = disabilita;
    if (griglia_) griglia_->Modificabile(!disabilita);
}

void cDataGrid::Visualizza(bool lVisualizza) {
    if (!griglia_) return;
    griglia_->setVisible(lVisualizza);
    PosizionaCornice();
    if (cornice_) cornice_->setVisible(lVisualizza);
    if (lVisualizza && !disabilitato_) {
        for (int c = 1; c < static_cast<int>(input_.size()); ++c)
            if (input_[c]) {
                colonna_ = c;
                break;
            }
    }
}

int cDataGrid::Decimali(int nCol) const {
    ControllaColonna(nCol);
    return decimali_[nCol];
}

// isHidden tells whether the box itself was hidden, not whether it is on screen, so a cell counts
// as open even while its window is hidden.
bool cDataGrid::EditorVisibile() const {
    return editor_ && !editor_->isHidden();
}

// The row comes from the box's Tag, written when the cell was opened, and not from the grid's
// current row, which may already have moved. A box without a Tag gives 0, which is no valid row.
long cDataGrid::RigaModificata() const {
    return editor_ ? editor_->property("Tag").toString().toLong() : 0;
}

// --- number display ------------------------------------------------------------------------

QString cDataGrid::FormatoColonna(int nCol) const {
    // 2 decimals give "#,##0.00" and 0 give "#,##0". Callers must pass a column with managed
    // decimals, since the 255 marker would produce 255 zeros.
    const int d = decimali_[nCol];
    return d == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(d, u'0');
}

QString cDataGrid::TestoImporto(int nCol, const vb::Valuta& valore) const {
    if (NascondiZeri && valore.zero()) return QString();
    return vb::Format(valore, FormatoColonna(nCol));
}

// Counts the decimals afresh and then rewrites the columns, in two passes because the widest
// amount may be in a late row: 1,5 followed by 2,25 makes both show 2 decimals. The last row, kept
// for new input, is left out.
void cDataGrid::Inizia() {
    if (!griglia_) return;
    std::vector<int> numerate;
    for (int c = 1; c < static_cast<int>(decimali_.size()); ++c)
        if (decimali_[c] < kNessunaNumerazione) {
            decimali_[c] = 0;
            numerate.push_back(c);
        }
    const long righe = griglia_->Rows();
    if (numerate.empty() || righe < 2) return;
    for (long r = 1; r < righe; ++r)
        for (int c : numerate) decimali_[c] = std::max(decimali_[c], decimaliDi(griglia_->ValueMatrix(r, c)));
    griglia_->Ridisegno(false);
    for (int c : numerate) RiscriviColonna(c);
    griglia_->Ridisegno(true);
    griglia_->Row(righe);
}

// Every row but the last in the column's format; the column widened when a text needs it.
void cDataGrid::RiscriviColonna(int nCol) {
    bool allarga = false;
    // The column is fitted once after the loop, when all its texts are in their final format. With
    // a width of 80, a text wider than 77 asks for it.
    const int spazio = griglia_->LarghezzaColonna(nCol) - 3;
    for (long r = 1; r < griglia_->Rows(); ++r) {
        griglia_->TextMatrix(r, nCol, TestoImporto(nCol, griglia_->ValueMatrix(r, nCol)));
        allarga = allarga || griglia_->LarghezzaTesto(r, nCol) > spazio;
    }
    if (allarga) griglia_->AdattaColonna(nCol);
}

// Decimals grow here and do not shrink. If the column shows 1 and the amount is 2,375, the count
// becomes 3 and the other rows are rewritten from their stored values; the confirmed cell itself
// is written later by ConfermaCella.
QString cDataGrid::FormattaImportoConfermato(int nCol, const vb::Valuta& valore) {
    const int d = decimaliDi(valore);
    if (d > decimali_[nCol]) {
        decimali_[nCol] = d;
        const long corrente = griglia_->Row();
        QScopedValueRollback<bool> proprio(scorrimento_, true);
        RiscriviColonna(nCol);
        // Confirming a cell must not change the current row, so it is put back if the rewriting
        // moved it.
        if (griglia_->Row() != corrente) griglia_->Row(corrente);
    }
    return TestoImporto(nCol, valore);
}

// --- movement ------------------------------------------------------------------------------

bool cDataGrid::ColonnaSuccessiva(bool avvolgi) {
    const long colonne = static_cast<long>(input_.size()) - 1;
    while (colonna_ < colonne) {
        ++colonna_;
        if (input_[colonna_]) return true;
    }
    if (!avvolgi) return false;
    colonna_ = primaColonna_;
    return true;
}

void cDataGrid::ColonnaPrecedente() {
    const long colonne = static_cast<long>(input_.size()) - 1;
    // Without this test the loop below would never end on a grid with no input column. With
    // columns 2 and 4 out of 5, going back from 2 passes 1, wraps to 5 and stops at 4.
    if (ColonneInput() == 0) return;
    do {
        --colonna_;
        if (colonna_ < 1) colonna_ = colonne;
    } while (!input_[colonna_]);
}

int cDataGrid::ColonneInput() const {
    // Entry 0 is skipped because it belongs to no column; an empty vector must not be advanced
    // past its end.
    return static_cast<int>(std::count(input_.begin() + (input_.empty() ? 0 : 1), input_.end(), true));
}

void cDataGrid::Cornice(bool abilita) {
    if (cornicePadre_) cornicePadre_->Enabled(abilita);
}

void cDataGrid::InviaTasto(int tastoQt, Qt::KeyboardModifiers maiuscole, const QString& testo) {
    // Queued, so the key is sent after the current handler has finished, to whichever widget has
    // the focus by then. Destroying this object cancels it.
    QTimer::singleShot(0, this, [tastoQt, maiuscole, testo] {
        QWidget* w = QApplication::focusWidget();
        if (!w) return;
        QPointer<QWidget> bersaglio(w);
        QKeyEvent premuto(QEvent::KeyPress, tastoQt, maiuscole, testo);
        QCoreApplication::sendEvent(w, &premuto);
        // The key press may have destroyed its target, which then gets no release.
        if (!bersaglio) return;
        QKeyEvent rilasciato(QEvent::KeyRelease, tastoQt, maiuscole, testo);
        QCoreApplication::sendEvent(bersaglio, &rilasciato);
    });
}

void cDataGrid::RipetizioneLenta(bool attiva) {
    ripetizioneLenta_ = attiva;
}

// First presses pass and restart the timing. While slow repetition is on, repeats of a held key at
// 500 ms are dropped, one at 1000 ms passes, one at 1200 ms is dropped and one at 1400 ms passes.
bool cDataGrid::TastoScartato(const QKeyEvent& tasto) {
    if (!tasto.isAutoRepeat()) {
        tastoTenuto_ = tasto.key();
        pressione_.start();
        ultimaRipetizione_.invalidate();
        return false;
    }
    if (!ripetizioneLenta_ || tasto.key() != tastoTenuto_ || !pressione_.isValid()) return false;
    if (pressione_.elapsed() < kRitardoRipetizione) return true;
    if (ultimaRipetizione_.isValid() && ultimaRipetizione_.elapsed() < kIntervalloRipetizione) return true;
    ultimaRipetizione_.start();
    return false;
}

// --- the grid's notifications ----------------------------------------------------------------

// An edit request: a typed character, Enter or Tab on a cell, or the move from one cell to
// the next of the row being entered.
void cDataGrid::RichiestaModifica(long riga, long colonna, int carattere, bool& annulla) {
    (void)colonna;  // the class's own current column is used
    if (!griglia_) return;
    // The window's handlers called below, and processEvents, may destroy this object, so io is
    // tested before its members are used again.
    QPointer<cDataGrid> io(this);
    const long ultima = griglia_->Rows();
    // The last row is the blank one for new input. Enter or a plain request there, and Tab on any
    // row, open no cell: they end the row if a cell is open, and otherwise Enter moves the focus
    // on.
    if ((riga == ultima && (carattere == kInvio || carattere == 0)) || carattere == kTab) {
        annulla = true;
        if (EditorVisibile()) {
            FineRiga(false, true);
        } else if (carattere == kInvio) {
            if (fuocoInvio_)
                fuocoInvio_->setFocus();
            else
                InviaTasto(Qt::Key_Tab);
        }
        return;
    }
    // The bar stays disabled while a cell is open and ModificaAnnullata enables it again. The
    // branches below that open no cell have to enable it themselves.
    Cornice(false);
    if (riga == ultima) {
        if (!disabilitato_ && !DisabilitaNuoveRighe) {
            // Remembered so that Escape in TastoEditore removes the inserted row again; FineRiga
            // clears it.
            nuovaRiga_ = true;
            QScopedValueRollback<bool> proprio(scorrimento_, true);
            const long prima = std::max(1L, griglia_->Row());
            griglia_->InserisciRiga(prima);
            griglia_->Row(prima);
        }
        Cornice(true);
        return;
    }
    // With a cell already open this is a move within the same row, so the row comes from the Tag
    // and RigaInizioInput is not raised a second time.
    if (EditorVisibile()) {
        riga = RigaModificata();
    } else {
        if (colonna_ < 1 || !input_[colonna_]) ColonnaSuccessiva(true);
        RipetizioneLenta(true);
        long inizio = colonna_;
        ev().RigaInizioInput(riga, inizio, nuovaRiga_);
        if (!io) return;
        // The handler may choose another starting column; a number outside the grid is ignored.
        if (inizio >= 1 && inizio < static_cast<long>(input_.size())) colonna_ = inizio;
    }
    if (colonna_ < 1 || colonna_ >= static_cast<long>(caselle_.size()) || !caselle_[colonna_]) {
        Cornice(true);  // a column without a text box of its own cannot be edited
        return;
    }
    editor_ = caselle_[colonna_];
    const long c = colonna_;

    {
        // The scroll has to come before RettangoloCella, because a rectangle read earlier would no
        // longer match the cell. Asking for the following row keeps some room below the one being
        // edited.
        QScopedValueRollback<bool> proprio(scorrimento_, true);
        griglia_->MostraCella(riga + 1, 1);
    }
    const QRect cella = griglia_->RettangoloCella(riga, c);
    const QVariant carattereCella =
        griglia_->Modello()->index(static_cast<int>(riga - 1), static_cast<int>(c - 1)).data(Qt::FontRole);
    // The model counts from 0, so row 3, column 2 is index (2, 1). A cell without a font of its
    // own is edited in the grid's.
    editor_->setFont(carattereCella.isValid() ? carattereCella.value<QFont>() : griglia_->font());
    editor_->setText(QString());
    const QPoint posto = griglia_->geometry().topLeft() + cella.topLeft();

    QDControls* campo = Campo(static_cast<int>(c)).Campo();
    QString cText = griglia_->TextMatrix(riga, c);
    vb::Valuta nValue;
    // An amount is edited from its stored value and not from the grid's text, so thousands
    // separators, padding zeros and a hidden zero do not get into the box.
    if (campo->Stile() == QdTextBoxVALUTA) {
        nValue = griglia_->ValueMatrix(riga, c);
        cText = nValue.testoItaliano();
    }
    long nRow = riga, nCol = c;
    bool lSaltaCella = false;
    bool nuova = nuovaRiga_;
    ev().CellaModifica(cText, nRow, nCol, nValue, nuova, lSaltaCella);
    if (!io) return;
    nuovaRiga_ = nuova;
    // Written after CellaModifica, so that the row the handler settled on is the one
    // RigaModificata reports from here on.
    editor_->setProperty("Tag", QString::number(nRow));

    // A skipped cell gets its value without being shown, and the key that led here is then handled
    // as if pressed in it. Enter therefore confirms it and goes on to the next column, while Up
    // goes on backwards.
    if (lSaltaCella) {
        if (nCol >= 1 && nCol < static_cast<long>(input_.size())) {
            QDControls* saltato = Campo(static_cast<int>(nCol)).Campo();
            saltato->Valore(saltato->Stile() == QdTextBoxVALUTA ? vb::Variante(nValue) : vb::Variante(cText));
        }
        int codice = carattere, maiuscole = 0;
        TastoEditore(codice, maiuscole);
        // The movement may have opened the next cell: the frame stays off while it is open.
        if (io && !EditorVisibile()) Cornice(true);
        return;
    }

    editor_->setGeometry(QRect(posto, cella.size()));
    editor_->show();
    editor_->raise();
    editor_->setFocus();
    // Lets the box appear and take the focus before it is filled. Pending events can also run code
    // that destroys this object or the box, hence the test that follows.
    QCoreApplication::processEvents();
    if (!io || !editor_) return;
    editor_->setText(cText);
    editor_->selectAll();
    griglia_->OpzioneVisualizzazione(false);
    if (etichetta_) etichetta_->setText(QString());
    const bool numerica = campo->Stile() == QdTextBoxVALUTA || campo->Stile() == QdTextBoxNUMERI;
    // The text is selected at this point, so the queued character replaces the old content, as
    // when typing straight into a cell.
    if (carattereInoltrato(carattere, numerica)) {
        const QChar k(carattere);
        InviaTasto(tastoDelCarattere(k), Qt::NoModifier, QString(k));
    }
}

void cDataGrid::TastoGiu(int& codice, int& maiuscole) {
    (void)maiuscole;
    if (!griglia_) return;
    const long riga = griglia_->Row();
    // Up on the first row and Down on the last leave the grid, by Shift+Tab and Tab, since there
    // is no further row to go to.
    if (codice == kSu && riga == 1) {
        codice = 0;
        InviaTasto(Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (codice == kGiu && riga == griglia_->Rows()) {
        codice = 0;
        InviaTasto(Qt::Key_Tab);
    } else if (codice == kIns && !disabilitato_ && !DisabilitaNuoveRighe) {
        nuovaRiga_ = true;
        codice = 0;
        QScopedValueRollback<bool> proprio(scorrimento_, true);
        const long prima = std::max(1L, riga);
        griglia_->InserisciRiga(prima);
        griglia_->Row(prima);
        // Queued, so Return arrives after the new row is in place and starts its input.
        InviaTasto(Qt::Key_Return);
    } else if (codice == kCanc && !disabilitato_ && !DisabilitaNuoveRighe && riga >= 1 &&
               riga != griglia_->Rows()) {
        codice = 0;
        bool cancel = false;
        QPointer<cDataGrid> io(this);
        // The window can refuse the removal while the row still exists. RigaEliminata comes after
        // it and receives the row the grid now stands on, which need not be the number of the
        // deleted one.
        ev().RigaElimina(riga, cancel);
        if (!io || cancel || !griglia_) return;
        {
            QScopedValueRollback<bool> proprio(scorrimento_, true);
            griglia_->RimuoviRiga(riga);
        }
        ev().RigaEliminata(griglia_->Row());
    }
}

void cDataGrid::FuocoRicevuto() {
    if (!griglia_) return;
    {
        QScopedValueRollback<bool> proprio(scorrimento_, true);
        if (griglia_->Row() == 0 && griglia_->Rows() > 0) griglia_->Row(1);
    }
    // An empty grid first gets its blank last row. The simulated Ins then inserts a row for input,
    // unless DisabilitaNuoveRighe is set, in which case the blank row stays alone.
    if (griglia_->Rows() == 0 && !disabilitato_) {
        {
            QScopedValueRollback<bool> proprio(scorrimento_, true);
            griglia_->AggiungiRiga();
            griglia_->Row(1);
        }
        int codice = kIns, maiuscole = 0;
        TastoGiu(codice, maiuscole);
    }
    // The focus came back while a cell is open: it is handed to the box, and the queued Return
    // then confirms the cell as Enter would.
    if (!disabilitato_ && EditorVisibile()) {
        editor_->setFocus();
        InviaTasto(Qt::Key_Return);
    }
}

// The grid cannot leave the row while a cell of it is open.
void cDataGrid::CellaCorrenteCambiata(long riga, long colonna) {
    (void)colonna;
    // If row 3 is being edited and the grid moves to row 5, it is sent back to 3. scorrimento_
    // keeps that correction, and the moves the class makes itself, from being corrected in turn.
    if (scorrimento_ || disabilitato_ || !EditorVisibile() || !griglia_) return;
    const long modificata = RigaModificata();
    if (riga != modificata && modificata >= 1 && modificata <= griglia_->Rows()) {
        QScopedValueRollback<bool> proprio(scorrimento_, true);
        griglia_->Row(modificata);
    }
}

void cDataGrid::ModificaAnnullata() {
    if (scorrimento_) return;
    if (editor_) {
        // Read before hide(), which takes the focus away from the box. The grid receives the focus
        // only if the box had it, so a focus already elsewhere is not pulled back.
        const bool conFuoco = editor_->hasFocus();
        editor_->hide();
        if (conFuoco && griglia_) griglia_->setFocus();
    }
    if (griglia_) griglia_->OpzioneVisualizzazione(true);
    colonna_ = primaColonna_;
    Cornice(true);
}

// --- the editors -----------------------------------------------------------------------------

bool cDataGrid::eventFilter(QObject* oggetto, QEvent* evento) {
    // The event's type first: the grid sends its last events from QWidget's destructor, when it is
    // no longer a GrigliaDati, and reading griglia_ then would cast it to a type it has left.
    if ((evento->type() == QEvent::Move || evento->type() == QEvent::Resize) && oggetto == griglia_) {
        PosizionaCornice();
        return false;
    }
    auto* casella = qobject_cast<QLineEdit*>(oggetto);
    if (!casella || casella != editor_) return false;
    switch (evento->type()) {
        case QEvent::KeyPress: {
            // A key resent below goes straight to the field; without this test it would go through
            // the handlers again.
            if (reinvio_) return false;
            auto* tasto = static_cast<QKeyEvent*>(evento);
            if (TastoScartato(*tasto)) return true;
            QPointer<cDataGrid> io(this);
            int codice = CodiceTasto(*tasto);
            int maiuscole = StatoMaiuscole(*tasto);
            if (TastoEditore(codice, maiuscole)) return true;
            if (!io) return true;
            // The focus stays in the open cell: Tab does not move it.
            if (tasto->key() == Qt::Key_Tab || tasto->key() == Qt::Key_Backtab) return true;
            // Backspace counts as character 8 and printable text as its own code. Other keys keep
            // -1 and go to the field without passing through CarattereEditore.
            int carattere = -1;
            if (tasto->key() == Qt::Key_Backspace)
                carattere = 8;
            else if (!tasto->text().isEmpty() && tasto->text()[0].isPrint())
                carattere = tasto->text()[0].unicode();
            if (carattere < 0) return false;
            const int scritto = carattere;
            CarattereEditore(carattere);
            if (!io) return true;
            if (carattere == 0) return true;
            if (carattere != scritto && editor_) {
                // The handler chose another character: that one reaches the field instead.
                QScopedValueRollback<bool> una(reinvio_, true);
                const QChar k(carattere);
                QKeyEvent sostituto(QEvent::KeyPress, tastoDelCarattere(k), Qt::NoModifier, QString(k));
                QCoreApplication::sendEvent(editor_, &sostituto);
                return true;
            }
            return false;
        }
        case QEvent::FocusOut: {
            // The focus leaves an open cell only by the row endings or for another window.
            const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
            if (!EditorVisibile() || motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
                return false;
            QPointer<QLineEdit> trattenuta(casella);
            // The check waits until the focus change is complete, when the cell may have been
            // closed by the end of its row. The focus returns only if the cell is still open and
            // its window is active.
            QTimer::singleShot(0, this, [this, trattenuta] {
                if (!trattenuta || trattenuta != editor_ || !EditorVisibile() || !griglia_) return;
                if (QApplication::activeWindow() == griglia_->window() &&
                    QApplication::focusWidget() != trattenuta)
                    trattenuta->setFocus();
            });
            return false;
        }
        default:
            return false;
    }
}

// Key down in the editor. True when the key was taken.
bool cDataGrid::TastoEditore(int& codice, int& maiuscole) {
    if (!griglia_ || !editor_) return false;
    QPointer<cDataGrid> io(this);
    long col = colonna_;
    // The window sees the key first. It can replace it, change the current column, or set it to 0
    // to have it count as taken.
    ev().CellaKeyDown(codice, maiuscole, editor_, griglia_->Row(), col);
    if (!io) return true;
    colonna_ = col;
    if (codice == 0) return true;
    switch (codice) {
        case kEsc: {
            // The editor takes its Escape: the frame never sees it, so nothing waits for it.
            if (nuovaRiga_) {
                // The row has to go before FineRiga, which clears nuovaRiga_.
                QScopedValueRollback<bool> proprio(scorrimento_, true);
                griglia_->RimuoviRiga(RigaModificata());
            }
            FineRiga(true, false);
            codice = 0;
            return true;
        }
        case kInvio:
        case kGiu:
        case kSu:
        case kSinistraTasto:
        case kDestraTasto:
            break;
        default:
            return false;
    }
    // With whole rows selected, as Inizializza sets it, Left and Right stay with the text cursor
    // in the box.
    if ((codice == kSinistraTasto || codice == kDestraTasto) && griglia_->SelezioneRiga()) return false;
    // With a single input column there is no other cell to go to, so Up and Down are left to the
    // box.
    if ((codice == kSu || codice == kGiu) && ColonneInput() == 1) return false;
    // A refused value keeps the cell open and uses up the key, so the movement does not take
    // place.
    if (!ConfermaCella()) {
        codice = 0;
        return true;
    }
    if (!io) return true;
    // Both are noted before the search changes colonna_ and FineRiga closes the box.
    const long vecchia = colonna_;
    const long riga = RigaModificata();
    bool trovata = true;
    // Enter is the only key that can end the row, because it does not wrap. With input columns 2
    // and 4, Enter in 4 finds nothing and leads to FineRiga, while Down in 4 returns to 2.
    if (codice == kInvio)
        trovata = ColonnaSuccessiva(false);
    else if (codice == kGiu || codice == kDestraTasto)
        trovata = ColonnaSuccessiva(true);
    else
        ColonnaPrecedente();
    if (trovata) {
        QPointer<QLineEdit> vecchiaCasella = vecchia >= 1 && vecchia < static_cast<long>(caselle_.size())
                                                 ? caselle_[vecchia]
                                                 : QPointer<QLineEdit>();
        bool annulla = true;
        RichiestaModifica(griglia_->Row(), colonna_, codice, annulla);
        // The old box is hidden after the next one has been opened, so the focus passes from one
        // to the other. If the same box was reused it must stay visible.
        if (io && vecchiaCasella && vecchiaCasella != editor_) vecchiaCasella->hide();
    } else {
        FineRiga(false, false);
        if (io && griglia_) {
            QScopedValueRollback<bool> proprio(scorrimento_, true);
            // After row 3 of 5 the grid goes to row 4; the limit keeps it from moving past the
            // last row.
            griglia_->Row(std::min(riga + 1, griglia_->Rows()));
            griglia_->MostraCella(riga + 1, 1);
        }
    }
    codice = 0;
    return true;
}

bool cDataGrid::CarattereEditore(int& carattere) {
    if (!griglia_) return false;
    long col = colonna_;
    ev().CellaKeyPress(carattere, editor_, griglia_->Row(), col);
    colonna_ = col;
    // Enter has already been handled as a key, so its character is dropped.
    if (carattere == kInvio) carattere = 0;
    return true;
}

void cDataGrid::TestoCambiato(QLineEdit* casella) {
    // Only the open column's box counts. Text set by the program also arrives here, so CellaChange
    // can be raised while RichiestaModifica is clearing and filling the box.
    if (casella != editor_ || !griglia_ || griglia_->Row() == 0) return;
    long col = colonna_;
    ev().CellaChange(casella->text(), griglia_->Row(), col);
    colonna_ = col;
}

// Confirms the open cell: the field's own check, the column's rule, the window's check; then
// the cell receives its text and value.
bool cDataGrid::ConfermaCella() {
    // Checks run from the field outwards and the first refusal stops them; the grid's cell is
    // written only after all have agreed.
    if (colonna_ < 1 || colonna_ >= static_cast<long>(input_.size()) || !editor_) return false;
    QPointer<cDataGrid> io(this);
    // Runs on every way out from here, so after a refusal the text is selected and can be typed
    // over at once.
    const auto seleziona = qScopeGuard([io] {
        if (io && io->editor_) io->editor_->setSelection(0, 255);
    });
    qdScheda::CampoQDControls& campo = Campo(static_cast<int>(colonna_));
    if (!campo.TestoCorretto(false, false)) return false;
    qdScheda::ContestoCella contesto;
    contesto.campo = &campo;
    contesto.didascalia = [this](const QString& testo) {
        if (etichetta_) etichetta_->setText(testo);
    };
    try {
        if (!qdScheda::ApplicaRegolaCella(campo.ParametriVari(), contesto)) return false;
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Impossibile verificare %1: %2")
                       .arg(campo.Descrizione().isEmpty() ? QStringLiteral("il valore") : campo.Descrizione(),
                            e.Description()),
                   vb::vbCritical);
        return false;
    }
    if (!io || !editor_) return false;
    const int colonna = static_cast<int>(colonna_);
    QString cText = editor_->text();
    vb::Valuta nValue;
    if (campo.Campo()->Stile() == QdTextBoxVALUTA) {
        nValue = campo.Valore().CCur();
        // An amount with more decimals than the column shows raises the whole column's count;
        // other fields keep the typed text and a zero nValue.
        if (decimali_[colonna] < kNessunaNumerazione) cText = FormattaImportoConfermato(colonna, nValue);
    }
    long nRow = RigaModificata(), nCol = colonna_;
    bool annulla = false;
    // CellaValidate can still refuse the value through annulla. CellaConferma follows once it is
    // accepted, just before the cell is written.
    ev().CellaValidate(cText, nRow, nCol, nValue, annulla);
    if (!io) return false;
    if (annulla) return false;
    QLabel* etcInput = etichetta_;
    ev().CellaConferma(cText, nRow, nCol, nValue, etcInput);
    if (!io || !griglia_) return false;
    etichetta_ = etcInput;
    // The row can be 0 if the box has no Tag, so the cell is written only when both numbers lie
    // within the grid.
    if (nRow >= 1 && nRow <= griglia_->Rows() && nCol >= 1 && nCol <= griglia_->Cols()) {
        griglia_->CellFlags(nRow, nCol, static_cast<int>(allineamenti_[colonna]) + kStileCellaConfermata);
        griglia_->TextMatrix(nRow, nCol, cText);
        griglia_->ValueMatrix(nRow, nCol, nValue);
        if (griglia_->LarghezzaTesto(nRow, nCol) > griglia_->LarghezzaColonna(colonna) - 3 &&
            decimali_[colonna] < kNessunaNumerazione)
            griglia_->AdattaColonna(colonna);
    }
    griglia_->OpzioneVisualizzazione(false);
    return true;
}

// The end of a row's input: ordinary (Enter after the last input column), Escape, or the
// short form of an edit request that ends the row.
void cDataGrid::FineRiga(bool escape, bool breve) {
    if (!griglia_) return;
    QPointer<cDataGrid> io(this);
    const long riga = RigaModificata();
    // One cell with text taller than the default height is enough, since AdattaRiga fits the row
    // as a whole.
    if (riga >= 1 && riga <= griglia_->Rows()) {
        for (long c = 1; c <= griglia_->Cols(); ++c)
            if (griglia_->AltezzaTesto(riga, c) > griglia_->AltezzaRigaPredefinita()) {
                griglia_->AdattaRiga(riga);
                break;
            }
    }
    griglia_->FineModifica();
    if (EditorVisibile()) ModificaAnnullata();  // the editor goes as the grid's cancel would take it
    RipetizioneLenta(false);
    // The window hears of the end after the box has closed. The flag is true for Escape alone, and
    // nuovaRiga_ is cleared only once the handler has returned.
    ev().RigaFineInput(riga, escape && !breve);
    if (!io) return;
    nuovaRiga_ = false;
}
