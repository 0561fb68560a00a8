/*
 * Shows a group of financial ratios in a grid, with a second read-only view of the same model for
 * printing, and opens the detail of a ratio when its icon is clicked. The global variable "Indici"
 * holds the title of the group, and the window title and the kind of ratios computed both follow
 * from it. InizializzaForm sets up the columns and the two dates, then SchedaCarica fills the rows
 * through CalcolaIndici, which finally copies the sizes to the print view. Mouse events of the
 * grid's viewport pass through eventFilter: a move records in puntatoreDettagli_ whether an icon
 * is under the pointer, and a press relies on that record.
 */
#include "analysis/frmIndici.h"

#include "analysis/CalcoloIndici.h"
#include "analysis/IconaDettagli.h"
#include "analysis/StampeAnalisi.h"
#include "analysis/frmIndiciDettagli.h"
#include "archive/mDittaInLinea.h"
#include "formframe/VariabiliGlobali.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MessaggioConCausa.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

namespace ix = CalcoloIndici;

// The window that Mostra brings back. A QPointer turns null by itself when the window is
// destroyed, so no stale address is left after a close.
QPointer<frmIndici> g_aperta;

// The title held by "Indici" (empty when the variable is missing).
QString titoloGruppo() {
    const auto v = qdVariabiliGlobali::Variabili().Valore(QStringLiteral("Indici"));
    return v ? v->testo() : QString();
}

// The widths of the visible columns (the formula's is what the others leave).
constexpr int kLarghezzaDescrizione = 270, kLarghezzaValore = 70, kLarghezzaIcona = 30;
// Heading alignments, as the grid's header codes.
constexpr int kIntestazioneADestra = 1, kIntestazioneAlCentro = 2;
// The formula column receives the usable width less this sum, never below 0: 690 pixels leave it
// 250, 400 leave it 0.
constexpr int kLarghezzaFisse = kLarghezzaDescrizione + 2 * kLarghezzaValore + kLarghezzaIcona;  // 440
// Beyond this distance from the grid's left edge the pointer shows nothing.
constexpr int kLimitePuntatore = 750;

}  // namespace

frmIndici::frmIndici(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmIndici"));
    setWindowTitle(titoloGruppo());
    resize(twips::APixelX(14130), twips::APixelY(7815));
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    grdInput0 = new qdGriglia::GrigliaDati(corInput0);
    grdInput0->setObjectName(QStringLiteral("grdInput0"));
    grdInput0->setGeometry(0, 0, twips::APixelX(10395), twips::APixelY(5865));
    // Without tracking, moves would arrive only while a button is held, and the icon's cursor and
    // the tooltips would not follow the pointer.
    grdInput0->setMouseTracking(true);
    grdInput0->viewport()->setMouseTracking(true);
    // The viewport, not the grid itself, receives the mouse events. The filter goes in after
    // grdInput0 is set because eventFilter dereferences it.
    grdInput0->viewport()->installEventFilter(this);
    grdInput0->verticalHeader()->setMinimumSectionSize(17);
    grdInput0->verticalHeader()->setDefaultSectionSize(17);
    corStampa0 = new QFrame(this);
    corStampa0->setObjectName(QStringLiteral("corStampa0"));
    // What the printout holds, as the grid shows it: the ratio, its formula and the two values.
    auto* stampa = new QVBoxLayout(corStampa0);
    stampa->setContentsMargins(0, 0, 0, 0);
    etcStampa = new QLabel(QStringLiteral("Il pulsante «Stampa» apre l'anteprima di stampa di queste righe."),
                           corStampa0);
    etcStampa->setObjectName(QStringLiteral("etcStampa"));
    etcStampa->setContentsMargins(2, 0, 0, 6);
    lstStampa = new QTableView(corStampa0);
    lstStampa->setObjectName(QStringLiteral("lstStampa"));
    // Sharing the grid's model means recalculated rows appear here without a copy. Widths, heights
    // and hidden columns belong to each view, so AllineaSchedaStampa has to carry them over.
    lstStampa->setModel(grdInput0->Modello());
    lstStampa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstStampa->setSelectionMode(QAbstractItemView::NoSelection);
    lstStampa->setWordWrap(true);
    lstStampa->verticalHeader()->hide();
    lstStampa->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stampa->addWidget(etcStampa);
    stampa->addWidget(lstStampa, 1);
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

// Copies the grid's column widths and row heights, so it must run after the grid has its final
// sizes. The ix column constants count from 1 and Qt's columns from 0, hence the "- 1" throughout.
void frmIndici::AllineaSchedaStampa() {
    for (int c = 1; c <= ix::kColonne; ++c) {
        const bool stampata = c == ix::kDescrizione || c == ix::kDescrizioneFormula ||
                              c == ix::kIndiceAttuale || c == ix::kIndicePrecedente;
        lstStampa->setColumnHidden(c - 1, !stampata);
        if (stampata) lstStampa->setColumnWidth(c - 1, grdInput0->columnWidth(c - 1));
    }
    // The details icon's column is not printed: the formula takes its width.
    lstStampa->setColumnWidth(
        ix::kDescrizioneFormula - 1,
        grdInput0->columnWidth(ix::kDescrizioneFormula - 1) + grdInput0->columnWidth(ix::kIcona - 1));
    for (int r = 0; r < grdInput0->Modello()->rowCount(); ++r)
        lstStampa->setRowHeight(r, grdInput0->rowHeight(r));
}

frmIndici::~frmIndici() = default;

// The window has no parent: closing it deletes it, which also clears g_aperta, and the next Mostra
// then builds a new one.
frmIndici* frmIndici::Nuova() {
    g_aperta = new frmIndici();
    g_aperta->setAttribute(Qt::WA_DeleteOnClose);
    return g_aperta;
}

frmIndici* frmIndici::Mostra() {
    if (!g_aperta) Nuova();
    g_aperta->show();
    g_aperta->raise();
    g_aperta->activateWindow();
    return g_aperta;
}

frmIndici* frmIndici::Aperta() {
    return g_aperta;
}

// Reads the variable and not this window's title, so the kind changes as soon as the variable
// does.
int frmIndici::TipoIndici() {
    return ix::TipoIndici(titoloGruppo());
}

void frmIndici::InizializzaForm(QString&, int& nInput) {
    const QString titolo = titoloGruppo();
    setWindowTitle(titolo);
    corInput0->setProperty("Caption", titolo);
    // The window has no input field: its input set-up runs here.
    if (nInput == 0) {
        ArrayCampi nessuno;
        InizializzaInput(nessuno);
    }
}

// The previous year's date is the day before the current year begins, whatever the length of
// either year: a year starting on 01/07/2023 gives 30/06/2023. Both dates serve as column headings
// here and as labels in the printout.
void frmIndici::InizializzaInput(ArrayCampi&) {
    cDataPrecedente =
        vb::Format(mDittaInLinea::InizioEsercizioInLinea.addDays(-1), QStringLiteral("dd/mm/yyyy"));
    cDataAttuale = vb::Format(mDittaInLinea::FineEsercizioInLinea, QStringLiteral("dd/mm/yyyy"));
    grdInput0->Ridisegno(false);
    qdGriglia::ModelloGriglia* m = grdInput0->Modello();
    m->ImpostaColonne(ix::kColonne);
    m->ImpostaIntestazione(ix::kDescrizione - 1, QStringLiteral("Indice"));
    m->ImpostaIntestazione(ix::kDescrizioneFormula - 1, QStringLiteral("Formula di calcolo"));
    m->ImpostaIntestazione(ix::kIndiceAttuale - 1, cDataAttuale);
    m->ImpostaIntestazione(ix::kIndicePrecedente - 1, cDataPrecedente);
    m->ImpostaAllineamentoIntestazione(ix::kIndiceAttuale - 1, kIntestazioneADestra);
    m->ImpostaAllineamentoIntestazione(ix::kIndicePrecedente - 1, kIntestazioneADestra);
    m->ImpostaAllineamentoIntestazione(ix::kIcona - 1, kIntestazioneAlCentro);
    // Hidden columns still hold their data: PulsantePremuto takes the ratio's code from kSigla.
    for (int c = 1; c <= ix::kColonne; ++c)
        grdInput0->setColumnHidden(c - 1, c == ix::kSigla || c >= ix::kTipo);
    grdInput0->LarghezzaColonna(ix::kDescrizione, kLarghezzaDescrizione);
    grdInput0->LarghezzaColonna(ix::kDescrizioneFormula,
                                std::max(0, grdInput0->LarghezzaUtile() - kLarghezzaFisse));
    grdInput0->LarghezzaColonna(ix::kIndiceAttuale, kLarghezzaValore);
    grdInput0->LarghezzaColonna(ix::kIndicePrecedente, kLarghezzaValore);
    grdInput0->LarghezzaColonna(ix::kIcona, kLarghezzaIcona);
    grdInput0->Ridisegno(true);
    objGridBilancio = new cDataGrid(nullptr, this);
    objGridBilancio->Inizializza(grdInput0);
    objGridBilancio->DisabilitaInserimento(true);
}

void frmIndici::SchedaCarica(ArrayCampi&, long&, QString&, int&) {
    CalcolaIndici();
}

// Refills the grid with drawing suspended. Row heights and the formula's width are settled before
// AllineaSchedaStampa copies them, and a failure is reported last, once the grid draws again
// behind the message box.
void frmIndici::CalcolaIndici() {
    grdInput0->Ridisegno(false);
    // Number 0 stands for no known cause: if it is still 0 after a failed read, the message is
    // shown without a cause.
    vb::Errore causa(0, QString());
    const bool letto = ix::CalcolaIndici(*grdInput0->Modello(), TipoIndici(), &causa);
    righe_ = grdInput0->Rows();
    for (long r = 1; r <= righe_; ++r) grdInput0->AdattaRiga(r);
    if (righe_ > 0) grdInput0->Row(1);
    grdInput0->LarghezzaColonna(ix::kDescrizioneFormula,
                                std::max(0, grdInput0->LarghezzaUtile() - kLarghezzaFisse));
    grdInput0->Ridisegno(true);
    AllineaSchedaStampa();
    if (!letto) {
        const QString testo =
            QStringLiteral("Impossibile leggere gli indici di bilancio dall'esercizio in linea.");
        vb::MsgBox(causa.Number() != 0 ? vb::MessaggioConCausa(testo, causa) : testo, vb::vbExclamation);
    }
}

void frmIndici::MenuComando(long& nTipo, QString& cComando, int&, bool&) {
    if (nTipo != 2) return;
    for (const ix::Gruppo& g : ix::Gruppi()) {
        // A command for the group already on show does nothing, so its window is not rebuilt.
        if (cComando != g.comando || titoloGruppo() == g.titolo) continue;
        // The window gives way to one showing the other group, computed from scratch.
        qdExplorerBar1->ScaricaFinestra();
        // A closed window may be deleted only later, when control returns to the event loop. Until
        // then g_aperta would still point to it and Mostra would raise it instead of creating the
        // new one.
        if (g_aperta == this) g_aperta = nullptr;
        // Must precede Mostra, because the new window's constructor takes its title from this
        // variable.
        mDittaInLinea::ImpostaVariabile(QStringLiteral("Indici"), vb::Variante(g.titolo));
        Mostra();
        return;
    }
}

void frmIndici::Stampa(int&) {
    StampaIndici();
}

// Prints from the grid's model, not from the print view. The window title becomes both the printed
// title and, with the company code, the name of the CSV copy. The result is not needed: a job that
// cannot be created has already shown its own message.
void frmIndici::StampaIndici() {
    StampeAnalisi::StampaIndici(*grdInput0->Modello(), this, windowTitle(), cDataAttuale, cDataPrecedente);
}

void frmIndici::FormRiduciAIcona(QStringList& aDatiGlobali, QString&) {
    aDatiGlobali << QStringLiteral("Indici");
}

// Starts from fresh sums at each call, so nothing carries over from a ratio opened earlier. A
// vb::Errore is left to the caller, and PulsantePremuto catches it.
void frmIndici::PreparaDettaglioIndice(long riga, const QString& codice) {
    ComponentiIndici::SommeDirette somme;
    ix::PreparaDettaglioIndice(*grdInput0->Modello(), riga, codice, somme);
}

// Returning true stops the event here; whatever IconaDettagli does not consume goes on to the grid
// as usual.
bool frmIndici::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == grdInput0->viewport() &&
        IconaDettagli::EventoGriglia(
            grdInput0, grdInput0->viewport(), evento, [this](const QPoint& p) { PuntatoreSopra(p); },
            [this](const QPoint& p) { return PulsantePremuto(p); }))
        return true;
    return QWidget::eventFilter(oggetto, evento);
}

// Cursor and flag are reset first, so that every way out, the early return included, leaves no
// trace of an icon the pointer has left.
void frmIndici::PuntatoreSopra(const QPoint& punto) {
    grdInput0->viewport()->unsetCursor();
    puntatoreDettagli_ = false;
    // CellaInPunto is given grid coordinates, while the event's are the viewport's. With the
    // viewport at (0, 20), the point (300, 5) becomes (300, 25).
    const QPoint p = punto + grdInput0->viewport()->pos();
    if (p.x() >= kLimitePuntatore) {
        grdInput0->setToolTip(QString());
        return;
    }
    const auto [riga, colonna] = grdInput0->CellaInPunto(p);
    const qdGriglia::ModelloGriglia* m = grdInput0->Modello();
    QString suggerimento;
    // Not every row has an icon: the model's kRuoloIcona flag tells which do. Rows count from 1
    // here, so a lower number is no data row.
    if (riga >= 1 && colonna == ix::kIcona &&
        m->data(m->index(int(riga - 1), ix::kIcona - 1), ix::kRuoloIcona).toBool()) {
        grdInput0->viewport()->setCursor(IconaDettagli::Puntatore());
        puntatoreDettagli_ = true;
        suggerimento = QString::fromUtf8(IconaDettagli::kSuggerimento);
    } else if (riga >= 1 && colonna == ix::kIndiceAttuale) {
        suggerimento = grdInput0->TextMatrix(riga, ix::kToolTipAttuale);
    } else if (riga >= 1 && colonna == ix::kIndicePrecedente) {
        suggerimento = grdInput0->TextMatrix(riga, ix::kToolTipPrecedente);
    }
    grdInput0->setToolTip(suggerimento);
}

// Returns true when the press has been used up, even if the detail could not be prepared, and
// false to let the grid handle it.
bool frmIndici::PulsantePremuto(const QPoint& punto) {
    if (!puntatoreDettagli_) return false;
    // The cell is looked up again because the flag dates from the last move, and the grid may have
    // scrolled under a still pointer since then.
    const auto [riga, colonna] = grdInput0->CellaInPunto(punto + grdInput0->viewport()->pos());
    const qdGriglia::ModelloGriglia* m = grdInput0->Modello();
    if (riga < 1 || colonna != ix::kIcona ||
        !m->data(m->index(int(riga - 1), ix::kIcona - 1), ix::kRuoloIcona).toBool())
        return false;
    grdInput0->Row(riga);
    const QString codice = grdInput0->TextMatrix(riga, ix::kSigla);
    // The detail is prepared before the dialog is built, so an error ends in a message and no
    // dialog opens.
    try {
        PreparaDettaglioIndice(riga, codice);
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Impossibile preparare il dettaglio dell'indice: %1").arg(e.Description()),
                   vb::vbExclamation);
        return true;
    }
    frmIndiciDettagli dettagli(this);
    // A dialog that did not load is dropped without being shown; otherwise exec holds control here
    // until the user closes it.
    if (dettagli.Caricata()) dettagli.exec();
    return true;
}
