/*
 * Runs a small always-on-top picker that copies a macro's reference to the clipboard. It has two
 * shapes: a clickable label, and an expanded frame whose list leads either straight to a copy or
 * to a grid of codes to choose from. The list choice passes through SelezioneValidate, which
 * copies at once or fills the grid; a grid choice ends in SchedaConferma, and both paths finish by
 * collapsing the picker. The flag espanso_ records the current shape, and the sizes of both derive
 * from progettata_. The main window stays minimized from the picker's construction until its
 * destruction.
 */
#include "notes/frmSelezionaMacro.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "formframe/LayoutCornice.h"
#include "notes/SelettoreMacro.h"
#include "notes/mEditor.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The picker's size as designed, in twips.
constexpr int kLarghezza = 6300;
constexpr int kAltezza = 6600;

// Null when no shell is registered, so callers test the result before using it.
QWidget* principale() {
    servizi::Shell* shell = servizi::ShellProgramma();
    return shell ? shell->FinestraPrincipale() : nullptr;
}

}  // namespace

frmSelezionaMacro::frmSelezionaMacro(QWidget* genitore)
    : QWidget(genitore, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSelezionaMacro"));
    setWindowTitle(QStringLiteral("M A C R O"));
    progettata_ = QSize(twips::APixelX(kLarghezza), twips::APixelY(kAltezza));
    resize(progettata_);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    dbgElenco->hide();
    // The list's column, sized while the picker was collapsed, fills the list as it is expanded.
    dbgElenco->horizontalHeader()->setStretchLastSection(true);
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    grdInput0 = new QTableView(corInput0);
    grdInput0->setObjectName(QStringLiteral("grdInput0"));
    // The grid fills its card, whatever size the frame gives the card.
    auto* riquadro = new QVBoxLayout(corInput0);
    riquadro->setContentsMargins(4, 4, 4, 4);
    riquadro->addWidget(grdInput0);
    grdInput0->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdInput0->setSelectionMode(QAbstractItemView::SingleSelection);
    grdInput0->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdInput0->horizontalHeader()->setStretchLastSection(true);
    grdInput0->installEventFilter(this);
    datMacro_ = new QStandardItemModel(this);
    datMacro_->setHorizontalHeaderLabels({QStringLiteral("Macro"), QStringLiteral("Descrizione")});
    grdInput0->setModel(datMacro_);
    // The lambda reads qdExplorerBar1 when the double click arrives, so connecting before the
    // frame is created does no harm.
    connect(grdInput0, &QTableView::doubleClicked, this, [this] { qdExplorerBar1->Conferma(); });
    etcMacro = new QLabel(QStringLiteral("Seleziona macro"), this);
    etcMacro->setObjectName(QStringLiteral("etcMacro"));
    etcMacro->setAlignment(Qt::AlignCenter);
    etcMacro->setCursor(Qt::PointingHandCursor);
    etcMacro->installEventFilter(this);
    qdExplorerBar1 = new qdExplorerBar(this, this);
    // After the frame's own filter, so this one sees a close request first.
    installEventFilter(this);

    // setWindowState replaces the whole state, so the previous one is not remembered; the
    // destructor maximizes the window whatever it was before.
    if (QWidget* p = principale()) p->setWindowState(Qt::WindowMinimized);
    // At 15 twips per pixel the design is 420 x 440 pixels, which collapses to 105 x 80. Riduci
    // needs both this size and the frame, so it can only run after they are set.
    ridotta_ = QSize(qRound(progettata_.width() / 4.0), qRound(progettata_.height() / 5.5));
    Riduci();
    move(QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry().topLeft()
                                          : QPoint(0, 0));
}

frmSelezionaMacro::~frmSelezionaMacro() {
    if (QWidget* p = principale()) p->setWindowState(Qt::WindowMaximized);
}

// Clearing espanso_ also disarms a widening that SchedaVisualizza may have queued. The label is
// stretched over the whole collapsed window and raised, so a click anywhere in it reaches the
// label.
void frmSelezionaMacro::Riduci() {
    espanso_ = false;
    qdExplorerBar1->hide();
    etcMacro->setGeometry(0, 0, ridotta_.width(), ridotta_.height());
    etcMacro->show();
    etcMacro->raise();
    setFixedSize(ridotta_);
}

// Takes the widest of four needs, in pixels. Text widths are measured in pixels, turned into twips
// to be added to the frame's measures, then turned back. The height depends on the collapsed size
// alone: 80 x 5.5 = 440.
QSize frmSelezionaMacro::DimensioneEspansa() const {
    // Four times the collapsed width, or more when the frame needs it: its side panel, its card's
    // heading read whole and its buttons side by side ("Guida" on the left, the other two on the
    // right) with their gaps.
    const int pulsanti =
        qdScheda::kLarghezzaPannello + 135 + 3 * qdScheda::kLarghezzaPulsante + 2 * 105 + 135;
    const QLabel* titolo = qdExplorerBar1->TitoloScheda();
    const int intestazione =
        qdScheda::kLarghezzaPannello + 270 +
        twips::DaPixelX(titolo ? titolo->fontMetrics().horizontalAdvance(titolo->text()) + 8 : 0);
    // And the list's rows read whole, as far as the screen allows.
    int riga = 0;
    // Only the first column is measured. Without a model, or with no rows, riga stays 0 and the
    // other widths decide.
    if (const QAbstractItemModel* m = dbgElenco->model())
        for (int r = 0; r < m->rowCount(); ++r)
            riga =
                std::max(riga, dbgElenco->fontMetrics().horizontalAdvance(m->index(r, 0).data().toString()));
    const int elenco =
        qdScheda::kLarghezzaPannello + 270 +
        twips::DaPixelX(riga + 2 * 8 + dbgElenco->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const int schermo = screen() ? screen()->availableGeometry().width() : 1024;
    const int larghezza = std::max({ridotta_.width() * 4, twips::APixelX(pulsanti),
                                    twips::APixelX(intestazione), std::min(twips::APixelX(elenco), schermo)});
    return {larghezza, qRound(ridotta_.height() * 5.5)};
}

// Also called while already expanded, to widen the picker for a new card. The final size is set
// before DisponiControlli arranges the controls.
void frmSelezionaMacro::Espandi() {
    espanso_ = true;
    etcMacro->hide();
    const QSize grande = DimensioneEspansa();
    setFixedSize(grande);
    qdExplorerBar1->show();
    qdExplorerBar1->DisponiControlli();
    // Kept on the screen: back inside its left, top, right and bottom edges.
    const QRect schermo = screen() ? screen()->availableGeometry()
                                   : QRect(QPoint(0, 0), QSize(grande.width(), grande.height()));
    QPoint p = pos();
    // QRect::right() is one less than left plus width, hence the + 1. On a screen 1920 wide
    // starting at 0, a 420 pixel picker at x = 1600 would end at 2020, so it moves to 1500.
    if (p.x() + grande.width() > schermo.right() + 1) p.setX(schermo.right() + 1 - grande.width());
    if (p.y() + grande.height() > schermo.bottom() + 1) p.setY(schermo.bottom() + 1 - grande.height());
    // The left and top limits come last, so a picker larger than the screen keeps its top left
    // corner visible.
    p.setX(std::max(p.x(), schermo.left()));
    p.setY(std::max(p.y(), schermo.top()));
    move(p);
}

bool frmSelezionaMacro::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == this && evento->type() == QEvent::Close) {
        // Every request collapses the picker; while the document is open it is refused.
        Riduci();
        if (!mEditor::ChiusuraSelettoreConsentita) {
            evento->ignore();
            return true;
        }
        // Returning false lets the close request go on to the frame's own filter and the window.
        return false;
    }
    if (oggetto == etcMacro && evento->type() == QEvent::MouseButtonRelease) {
        Espandi();
        return true;
    }
    if (oggetto == grdInput0 && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(evento)->key();
        // Key_Enter is the keypad's key. Both confirm like a double click, while other keys go on
        // to the grid, so the arrows still move the row.
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            qdExplorerBar1->Conferma();
            return true;
        }
    }
    return QWidget::eventFilter(oggetto, evento);
}

void frmSelezionaMacro::InizializzaForm(QString& cDatabase, int& nInput) {
    // No separator is added here: the folder entry is joined directly to "Esercizio" and the
    // fiscal year.
    cDatabase = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea) + QStringLiteral("Esercizio") +
                mDittaInLinea::EsercizioInLinea;
    nInput = 0;
}

void frmSelezionaMacro::Copia(const QString& riferimento) {
    SelettoreMacro::CopiaNegliAppunti(riferimento);
    vb::MsgBox(SelettoreMacro::MessaggioIncolla(riferimento), vb::vbInformation, windowTitle(), this);
}

// Annulla is set wherever no second choice is needed or possible, so the frame stays on the list.
// For the two groups of codes it is left as received, and the grid is already filled when the card
// follows.
void frmSelezionaMacro::SelezioneValidate(long IDRecord, bool& Annulla, long) {
    if (IDRecord == 0) {
        vb::MsgBox(QStringLiteral("Nessuna riga selezionata!"), vb::vbExclamation, windowTitle(), this);
        Annulla = true;
        return;
    }
    const SelettoreMacro::Scelta scelta = SelettoreMacro::Scegli(IDRecord);
    switch (scelta.tipo) {
        case SelettoreMacro::Scelta::Macro:
            Copia(scelta.riferimento);
            Annulla = true;
            Riduci();
            return;
        case SelettoreMacro::Scelta::Prospetti:
            CaricaElenco(SelettoreMacro::SqlProspetti());
            return;
        case SelettoreMacro::Scelta::VociBilancio:
            CaricaElenco(SelettoreMacro::SqlVociBilancio());
            return;
        case SelettoreMacro::Scelta::Nessuna:
            Annulla = true;
            return;
    }
}

void frmSelezionaMacro::CaricaElenco(const QString& sql) {
    // Removing the rows rather than clearing the model keeps the column headings set in the
    // constructor.
    datMacro_->removeRows(0, datMacro_->rowCount());
    db::Recordset rs;
    rs.Open(sql, qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")));
    for (; !rs.Eof(); rs.MoveNext()) {
        auto* codice = new QStandardItem(rs.Value(QStringLiteral("CodiceMacro")).testo());
        // The internal code travels unseen with the first column's item, where SchedaConferma
        // reads it back.
        codice->setData(rs.Value(QStringLiteral("CodiceInterno")).testo(), Qt::UserRole);
        datMacro_->appendRow({codice, new QStandardItem(rs.Value(QStringLiteral("Titolo")).testo())});
    }
    // selectRow also makes the row current, which is what SchedaConferma checks. An empty result
    // leaves no current row, and confirming then shows the warning.
    if (datMacro_->rowCount() > 0) grdInput0->selectRow(0);
}

void frmSelezionaMacro::SchedaConferma(ArrayCampi&, long& IDRecord, bool& Annulla) {
    const QModelIndex corrente = grdInput0->currentIndex();
    if (!corrente.isValid()) {
        vb::MsgBox(QStringLiteral("Nessuna riga selezionata!"), vb::vbExclamation, windowTitle(), this);
        Annulla = true;
        return;
    }
    // The grid shows datMacro_ directly, with no sorting proxy, so the view's row is the model's
    // row. Column 0 is read whichever cell is current.
    const QStandardItem* codice = datMacro_->item(corrente.row(), 0);
    const QString riferimento =
        SelettoreMacro::Riferimento(IDRecord, codice->data(Qt::UserRole).toString(), codice->text());
    Copia(riferimento);
    Riduci();
}

void frmSelezionaMacro::SchedaVisualizza(ArrayCampi&, long nTipo, int&) {
    qdExplorerBar1->ButtonOK()->setVisible(true);
    if (nTipo == 3) qdExplorerBar1->ButtonOK()->setText(QStringLiteral("&Seleziona"));
    // Another card's heading may need more room.
    if (espanso_ && DimensioneEspansa().width() > width())
        QTimer::singleShot(0, this, [this] {
            // Runs once control is back in the event loop, after the card's display has finished.
            // The picker may have collapsed meanwhile, so the flag is tested again; with this as
            // context, the call is dropped if the window is destroyed first.
            if (espanso_) Espandi();
        });
}
