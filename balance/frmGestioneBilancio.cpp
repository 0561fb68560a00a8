/*
 * Lets the user view and edit a company's balance sheet amounts for two years in a grid, with a
 * summary of its checks and a page of print options. Amounts live twice: in griglia, which totals
 * and saving use, and as text and values in the grid's model, which is kept in step with it.
 * CaricaBilancio fills both and keeps the copy and fingerprint that SalvaBilancio needs to notice
 * changes made elsewhere. An edit goes from CellaConferma into griglia, then RigaFineInput
 * recomputes the totals. lAbbreviato selects the view, so after it changes, ImpostaFormato and
 * CaricaBilancio must run, in that order.
 */
#include "balance/frmGestioneBilancio.h"

#include "archive/ModificheAltrove.h"
#include "archive/ServiziEsterni.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/RipresaValori.h"
#include "balance/SalvataggioBilancio.h"
#include "balance/StampaBilancio.h"
#include "classlib/QDControls.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using qdGriglia::Cella;
using qdGriglia::ModelloGriglia;

namespace {

// Grey marks cells closed to input and total rows, white the detail cells of the year open for
// input; blue text marks totals.
const QColor kGrigio(242, 242, 242);
const QColor kBianco(255, 255, 255);
const QColor kBlu(0, 0, 255);
const QColor kNero(0, 0, 0);
const QString kFormatoImporti = QStringLiteral("#,##0");
constexpr int kAltezzaMinima = 17;

// The fonts of the code and caption cells: the window's 8-point face, bold for total rows.
const QFont& carattere(bool grassetto) {
    // Function-local statics are built on the first call, so no QFont exists before the
    // application object does. The references stay valid until the program ends, which lets
    // callers pass their address to cella.
    static const QFont normale = [] {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSize(8);
        return f;
    }();
    static const QFont nero = [] {
        QFont f = normale;
        f.setBold(true);
        return f;
    }();
    return grassetto ? nero : normale;
}

// Colours are stored as per-cell roles. When font is null no font role is set, and the cell falls
// back to the view's own font; the amount cells rely on this.
Cella cella(const QString& testo, int stile, const QColor& testoColore, const QColor& sfondo,
            const QFont* font = nullptr) {
    Cella c;
    c.testo = testo;
    c.stile = stile;
    c.ruoli = std::make_unique<QHash<int, QVariant>>();
    c.ruoli->insert(Qt::ForegroundRole, testoColore);
    c.ruoli->insert(Qt::BackgroundRole, sfondo);
    if (font) c.ruoli->insert(Qt::FontRole, *font);
    return c;
}

// Keeps the amount beside its formatted text, because the text is rounded to whole units by the
// format and could not give back the exact value.
Cella cellaImporto(const vb::Valuta& valore, const QColor& testoColore, const QColor& sfondo) {
    Cella c = cella(vb::Format(valore, kFormatoImporti), qdGriglia::kDestra, testoColore, sfondo);
    c.valore = valore;
    c.conValore = true;
    return c;
}

// Used for level and sign, whose columns are hidden, so no colours or font are set.
Cella cellaNumero(int numero) {
    Cella c;
    c.testo = QString::number(numero);
    c.valore = vb::Valuta::daIntero(numero);
    c.conValore = true;
    return c;
}

}  // namespace

// WA_DeleteOnClose makes the window delete itself when closed, so it must be created with new. The
// decoding variable is emptied before the side bar is built, so that no text left from an earlier
// window is there when the bar resolves its macros.
frmGestioneBilancio::frmGestioneBilancio(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmGestioneBilancio"));
    setWindowTitle(QString::fromUtf8(kTitolo));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(840, 600);
    mDittaInLinea::ImpostaVariabile(QStringLiteral("HtmlDecodifica"), vb::Variante(QString()));
    CreaSchedaGriglia();
    CreaSchedaRiepilogo();
    CreaSchedaStampa();
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

frmGestioneBilancio::~frmGestioneBilancio() = default;

void frmGestioneBilancio::CreaSchedaGriglia() {
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    auto* layout = new QVBoxLayout(corInput0);
    layout->setContentsMargins(4, 4, 4, 4);
    grdInput0 = new qdGriglia::GrigliaDati(corInput0);
    grdInput0->setObjectName(QStringLiteral("grdInput0"));
    grdInput0->verticalHeader()->hide();
    grdInput0->setWordWrap(true);
    // The headings in the grid's small face, so that a date with " (€)" fits its 90 pixels.
    QFont intestazioni = grdInput0->horizontalHeader()->font();
    intestazioni.setPointSize(8);
    grdInput0->horizontalHeader()->setFont(intestazioni);
    layout->addWidget(grdInput0, 1);
    // A reference to the array slot, so the assignment that follows fills etcLabel[37] itself. The
    // label's text is also the reason shown in the balloon by CellaModifica.
    QLabel*& nota = etcLabel[37];
    nota = new QLabel(
        QStringLiteral(
            "Inserire solo Ammortamenti e Svalutazioni. Gli altri valori dal Bilancio in formato Esteso"),
        corInput0);
    nota->setObjectName(QStringLiteral("etcLabel37"));
    nota->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    nota->setWordWrap(true);
    nota->hide();
    layout->addWidget(nota);
    grdInput0->installEventFilter(this);
    // Header sections count from 0 and the BalanceGrid columns from 1: a click on section 2 gives
    // column 3, the current year. Clicks on the other headings do nothing.
    connect(grdInput0->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int sezione) {
        if (sezione + 1 == BalanceGrid::kAnnoAttuale || sezione + 1 == BalanceGrid::kAnnoPrecedente)
            ImpostaColonnaInput(sezione + 1);
    });
    // Moving to another cell hides the balloon of the cell just left and refreshes the decoding
    // panel. The connection belongs to the selection model in use now; giving the view another
    // model would replace that object and end these updates.
    connect(grdInput0->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (fumettoCella) fumettoCella->Hide();
        AggiornaDecodifica();
    });
}

void frmGestioneBilancio::CreaSchedaRiepilogo() {
    corInput1 = new QFrame(this);
    corInput1->setObjectName(QStringLiteral("corInput1"));
    auto* layout = new QGridLayout(corInput1);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setHorizontalSpacing(16);
    // Labels 0 to 32 form eleven lines of three (caption, current year, previous year); 33 and 34
    // are the two centred messages below. Plain text format keeps any markup characters in a
    // caption literal.
    for (int i = 0; i <= 34; ++i) {
        etcLabel[i] = new QLabel(corInput1);
        etcLabel[i]->setObjectName(QStringLiteral("etcLabel%1").arg(i));
        etcLabel[i]->setTextFormat(Qt::PlainText);
    }
    int riga = 0;
    for (int linea = 1; linea <= 11; ++linea, ++riga) {
        if (linea == 6) {
            linRiepilogo = new QFrame(corInput1);
            linRiepilogo->setObjectName(QStringLiteral("linRiepilogo"));
            linRiepilogo->setFrameShape(QFrame::HLine);
            layout->addWidget(linRiepilogo, riga++, 0, 1, 3);
        }
        for (int c = 0; c < 3; ++c) {
            QLabel* l = etcLabel[3 * (linea - 1) + c];
            l->setAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            layout->addWidget(l, riga, c);
        }
    }
    for (int i : {33, 34}) {
        etcLabel[i]->setAlignment(Qt::AlignCenter);
        layout->addWidget(etcLabel[i], riga++, 0, 1, 3);
    }
    // The first free row takes the spare height, which keeps the table packed at the top of the
    // page.
    layout->setRowStretch(riga, 1);
    layout->setColumnStretch(0, 1);
    // Bold lines and the red differences and warnings.
    for (int linea : {1, 4, 5, 8, 10, 11, 12, 13}) {
        const bool rosso = linea == 4 || linea >= 11;
        const QString stile = QStringLiteral("font-weight: bold;") +
                              (rosso ? QStringLiteral(" color: rgb(255, 0, 0);") : QString());
        if (linea >= 12) {
            etcLabel[linea == 12 ? 33 : 34]->setStyleSheet(stile);
        } else {
            for (int c = 0; c < 3; ++c) etcLabel[3 * (linea - 1) + c]->setStyleSheet(stile);
        }
    }
}

void frmGestioneBilancio::CreaSchedaStampa() {
    corStampa0 = new QFrame(this);
    corStampa0->setObjectName(QStringLiteral("corStampa0"));
    auto* layout = new QVBoxLayout(corStampa0);
    layout->setContentsMargins(16, 16, 16, 16);
    // Both formats get the same note, as labels 35 and 36; SchedaCarica then shows just the one
    // beside the company's own format.
    const auto nota = [this](int n) {
        etcLabel[n] = new QLabel(
            QStringLiteral("(attuale selezione in dati CEE dell'azienda per la nota integrativa) "),
            corStampa0);
        etcLabel[n]->setObjectName(QStringLiteral("etcLabel%1").arg(n));
        etcLabel[n]->setContentsMargins(20, 0, 0, 8);
        return etcLabel[n];
    };
    chkContiZero = new QCheckBox(QStringLiteral("Includi le righe di conti con importi a 0"), corStampa0);
    chkContiZero->setObjectName(QStringLiteral("chkContiZero"));
    chkAbbreviato = new QCheckBox(QStringLiteral("Bilancio in formato abbreviato"), corStampa0);
    chkAbbreviato->setObjectName(QStringLiteral("chkAbbreviato"));
    chkCompleto = new QCheckBox(QStringLiteral("Bilancio in formato esteso"), corStampa0);
    chkCompleto->setObjectName(QStringLiteral("chkCompleto"));
    layout->addWidget(chkContiZero);
    layout->addSpacing(12);
    layout->addWidget(chkAbbreviato);
    layout->addWidget(nota(35));
    layout->addWidget(chkCompleto);
    layout->addWidget(nota(36));
    layout->addStretch(1);
    // Exactly one of the two formats is ticked after any click.
    connect(chkAbbreviato, &QCheckBox::clicked, this,
            [this] { chkCompleto->setChecked(!chkAbbreviato->isChecked()); });
    connect(chkCompleto, &QCheckBox::clicked, this,
            [this] { chkAbbreviato->setChecked(!chkCompleto->isChecked()); });
}

// --- the frame's events ------------------------------------------------------------------------

void frmGestioneBilancio::InizializzaForm(QString&, int& nInput) {
    // Must match the fields bound in InizializzaInput, aDati[0] to aDati[2].
    nInput = 3;
}

// Binds the check boxes, prepares the grid's columns and editor, and settles the starting view. No
// rows are loaded here; SchedaCarica does that, and it needs the headings, lAbbreviato and the
// input flags set in this method.
void frmGestioneBilancio::InizializzaInput(ArrayCampi& aDati) {
    aDati[0]->QDOggetto(chkContiZero);
    aDati[1]->QDOggetto(chkAbbreviato);
    aDati[2]->QDOggetto(chkCompleto);
    // The previous year's closing date is the day before the current year starts: a year starting
    // on 1 January gives 31 December. Both dates serve as headings and are handed to the checks,
    // the save and the print.
    cDataPrecedente =
        vb::Format(mDittaInLinea::InizioEsercizioInLinea.addDays(-1), QStringLiteral("dd/mm/yyyy"));
    cDataAttuale = vb::Format(mDittaInLinea::FineEsercizioInLinea, QStringLiteral("dd/mm/yyyy"));

    grdInput0->Ridisegno(false);
    // Seven columns, in the order in which CaricaBilancio pushes the cells of a row. The model and
    // setColumnHidden count them from 0, the BalanceGrid constants from 1, hence the c - 1 below.
    grdInput0->Cols(7);
    ModelloGriglia* m = grdInput0->Modello();
    m->ImpostaIntestazione(0, QStringLiteral("Codice Cee"));
    m->ImpostaIntestazione(1, QStringLiteral("Descrizione"));
    m->ImpostaIntestazione(2, cDataAttuale + QStringLiteral(" (€)"));
    m->ImpostaIntestazione(3, cDataPrecedente);
    grdInput0->LarghezzaColonna(BalanceGrid::kDescrizione, 340);
    grdInput0->LarghezzaColonna(BalanceGrid::kAnnoAttuale, 90);
    grdInput0->LarghezzaColonna(BalanceGrid::kAnnoPrecedente, 90);
    for (int c : {BalanceGrid::kCodiceCee, BalanceGrid::kTipo, BalanceGrid::kLivello, BalanceGrid::kSegno})
        grdInput0->setColumnHidden(c - 1, true);
    grdInput0->Ridisegno(true);

    objGridBilancio = new cDataGrid(this, this);
    objGridBilancio->DisabilitaNuoveRighe = true;
    objGridBilancio->Inizializza(grdInput0);
    // Both years get the same editor: whole amounts between -999,999,999 and 999,999,999. Which of
    // the two takes input is decided afterwards by InputColonna.
    for (int c : {BalanceGrid::kAnnoPrecedente, BalanceGrid::kAnnoAttuale}) {
        objGridBilancio->InitColonnaInput(c, true, 2, false);
        QDControls* campo = objGridBilancio->ColonnaInput(c);
        campo->Descrizione(c == BalanceGrid::kAnnoPrecedente ? QStringLiteral("Importo anno precedente")
                                                             : QStringLiteral("Importo anno attuale"));
        campo->Stile(QdTextBoxVALUTA);
        campo->Decimali(0);
        campo->Lunghezza(14);
        campo->ValoreMinimo(vb::Variante(vb::Valuta::daIntero(-999999999)));
        campo->ValoreMassimo(vb::Variante(vb::Valuta::daIntero(999999999)));
    }
    // One year is open at a time, at first the current one. nColonnaAlternativa holds the closed
    // column, 4 for the previous year, which is where the CambioAnno command goes next.
    objGridBilancio->InputColonna(BalanceGrid::kAnnoPrecedente, false);
    objGridBilancio->InputColonna(BalanceGrid::kAnnoAttuale, true);
    nColonnaAlternativa = 4;

    // The company's format, from its legal data (exactly one row).
    vb::IgnoraErrori("without its legal data the company keeps the format it had", [] {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT BilancioAbbreviato FROM DatiDittaCee"),
                qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
                db::adLockReadOnly);
        // A null in the field counts as false, the full format. With no row, or more than one, the
        // value already held for the company is left alone.
        if (rs.RecordCount() == 1) mDittaInLinea::BilancioAbbreviatoInLinea = rs.Value(0).Nz(false).CBool();
    });
    // After a start from the accounting product the full view is on screen; the company's format,
    // which the notes and the other windows read, stays as its legal data say.
    lAbbreviato = mDittaInLinea::BilancioAbbreviatoInLinea && !mDittaInLinea::ConfermaBilancioImportato;
    ImpostaFormato();
    lInputAttuale = true;
    lInputPrecedente = false;
    etcLabel[37]->setVisible(lAbbreviato);
}

// The grid is loaded first, since the decoding needs its current row. The check boxes and their
// notes follow the company's format and not lAbbreviato, so after an import the grid can be in
// full view while the abridged box is ticked.
void frmGestioneBilancio::SchedaCarica(ArrayCampi&, long&, QString&, int&) {
    CaricaBilancio();
    AggiornaDecodifica();
    lModificato = false;
    const bool abbreviato = mDittaInLinea::BilancioAbbreviatoInLinea;
    chkAbbreviato->setChecked(abbreviato);
    chkCompleto->setChecked(!abbreviato);
    etcLabel[35]->setVisible(abbreviato);
    etcLabel[36]->setVisible(!abbreviato);
}

// The flag is raised by CellaConferma when an amount is confirmed and lowered by SchedaCarica
// after a load.
void frmGestioneBilancio::SchedaModificata(ArrayCampi&, bool& lModificata) {
    lModificata = lModificato;
}

// Annulla is set when the save did not go through and is otherwise left as the caller passed it.
void frmGestioneBilancio::SchedaConferma(ArrayCampi&, long&, bool& Annulla) {
    if (!SalvaBilancio()) Annulla = true;
}

// With a type other than 2 the side bar's heading is just cleared. For type 2, page 0 shows the
// decoding of the current row, while page 1 empties it and recalculates the summary, so edits made
// in the grid meanwhile are counted.
void frmGestioneBilancio::SchedaVisualizza(ArrayCampi&, long nTipo, int& nScheda) {
    if (nTipo != 2) {
        Intestazione(QString());
        return;
    }
    if (nScheda == 0) {
        AggiornaDecodifica();
    } else if (nScheda == 1) {
        mDittaInLinea::ImpostaVariabile(QStringLiteral("HtmlDecodifica"), vb::Variante(QString()));
        qdExplorerBar1->RisolviMacro();
        VerificaQuadratura();
        Intestazione(QString());
    }
}

// Completo and Abbreviato act when the other view is on screen. Choosing the view already shown
// does nothing, which avoids a needless save and reload by CambiaVista.
void frmGestioneBilancio::MenuComando(long& nTipo, QString& cComando, int&, bool&) {
    if (nTipo != 2) return;
    if (cComando == QLatin1String("CambioAnno"))
        ImpostaColonnaInput(nColonnaAlternativa);
    else if (cComando == QLatin1String("AnnoAttuale"))
        RiprendiAnnoAttuale();
    else if (cComando == QLatin1String("AnnoPrecedente"))
        RiprendiAnnoPrecedente();
    else if (cComando == QLatin1String("Completo") && lAbbreviato)
        CambiaVista();
    else if (cComando == QLatin1String("Abbreviato") && !lAbbreviato)
        CambiaVista();
}

void frmGestioneBilancio::Stampa(int& nScheda) {
    if (nScheda == 0) StampaBilancio();
}

// --- the grid's events ---------------------------------------------------------------------------

void frmGestioneBilancio::CellaModifica(QString&, long& nRow, long& nCol, vb::Valuta&, bool&,
                                        bool& lSaltaCella) {
    // Setting lSaltaCella refuses the cell. Rows of type "M", read from the hidden type column,
    // are refused in both views and without any message.
    lSaltaCella = grdInput0->TextMatrix(nRow, BalanceGrid::kTipo) == QLatin1String("M");
    // The gross value of the abridged fixed assets (".97") is derived from the detail rows of the
    // full view at its save, which would replace a figure typed here: refused, with the note's
    // reason where the user is looking.
    if (!lSaltaCella && lAbbreviato &&
        grdInput0->TextMatrix(nRow, BalanceGrid::kCodiceCee).trimmed().endsWith(QLatin1String(".97"))) {
        lSaltaCella = true;
        MostraFumettoCella(nRow, nCol, grdInput0->TextMatrix(nRow, BalanceGrid::kDescrizione).trimmed(),
                           etcLabel[37]->text());
    }
}

// Shows a warning balloon at a cell, given by its row and column counted from 1. The balloon is
// created at the first warning and then reused with a new title and text; the window owns it
// through fumettoCella.
void frmGestioneBilancio::MostraFumettoCella(long riga, long colonna, const QString& titolo,
                                             const QString& testo) {
    if (!fumettoCella) {
        fumettoCella = std::make_unique<QDTooltip>();
        fumettoCella->Style(TTBalloon);
        fumettoCella->Icon(TTIconWarning);
        fumettoCella->BackColor(0xC0C0FF);
        fumettoCella->Create(grdInput0);
    }
    fumettoCella->Title(titolo);
    fumettoCella->TipText(testo);
    const QRect cella = grdInput0->RettangoloCella(riga, colonna);
    // The cell's rectangle is relative to the grid, so its bottom and top centres are turned into
    // screen points before they are passed on. Without a balloon window there is nothing to place.
    if (QDTooltipFinestra* f = fumettoCella->Finestra())
        f->MostraPresso(grdInput0->mapToGlobal(QPoint(cella.center().x(), cella.bottom())),
                        grdInput0->mapToGlobal(QPoint(cella.center().x(), cella.top())), false);
}

void frmGestioneBilancio::CellaKeyDown(int& KeyCode, int&, QLineEdit*, long, long&) {
    // Clearing the key code discards the key, as in VB, so the up and down arrows have no effect
    // while a cell is being edited.
    if (KeyCode == qdGriglia::kGiu || KeyCode == qdGriglia::kSu) KeyCode = 0;
}

// Carries a confirmed amount into griglia, which is what totals and saving read. Grid rows count
// from 1 and righe from 0: row 5 is righe[4]. The totals are not recalculated here but in
// RigaFineInput, which also uses the row and column remembered below for its warning.
void frmGestioneBilancio::CellaConferma(QString& cText, long& nRow, long& nCol, vb::Valuta& nValue,
                                        QLabel*&) {
    lModificato = true;
    cText = vb::Format(nValue, kFormatoImporti);
    if (nRow < 1 || nRow > long(griglia.righe.size())) return;
    RigaBilancio& r = griglia.righe[size_t(nRow - 1)];
    if (nCol == BalanceGrid::kAnnoAttuale) r.AnnoAttuale = nValue;
    if (nCol == BalanceGrid::kAnnoPrecedente) r.AnnoPrecedente = nValue;
    rigaConfermata = nRow;
    colonnaConfermata = nCol;
}

void frmGestioneBilancio::RigaElimina(long, bool& Cancel) {
    // Rows come from the balance chart that was loaded, so deleting one is refused whatever the
    // row.
    Cancel = true;
}

void frmGestioneBilancio::RigaFineInput(long nRow, bool) {
    CalcolaTotaliBilancio();
    AggiornaDecodifica();
    // An amount that makes the net value of its fixed assets negative is taken, as the balance
    // takes every figure, and told at its cell once the grid has moved on from it.
    const long riga = rigaConfermata, colonna = colonnaConfermata;
    // The remembered cell is used up at once, so a later pass over the row without a new amount
    // gives no second warning.
    rigaConfermata = colonnaConfermata = 0;
    if (riga != nRow || riga < 1 || riga > long(griglia.righe.size())) return;
    // The last argument picks the year to test: 0 for the current one, 1 for the previous one.
    const QString avviso = griglia.AvvisoImmobilizzazioni(griglia.righe[size_t(riga - 1)].CodiceCee,
                                                          colonna == BalanceGrid::kAnnoAttuale ? 0 : 1);
    if (avviso.isEmpty()) return;
    const QString titolo = griglia.righe[size_t(riga - 1)].Descrizione.trimmed();
    // A zero timer runs once control is back in the event loop. Shown at once, the balloon would
    // be hidden by the currentChanged handler as the grid moves on. The values are copied into the
    // lambda, and visibility and row count are tested again because the window may have been
    // hidden or the grid reloaded in between; passing this as context drops the call if the window
    // is destroyed.
    QTimer::singleShot(0, this, [this, riga, colonna, titolo, avviso] {
        if (isVisible() && riga <= grdInput0->Rows()) MostraFumettoCella(riga, colonna, titolo, avviso);
    });
}

// Watches the grid, on which CreaSchedaGriglia installed it. Gaining focus restores the heading
// with the view's name and lets the event go on; the Insert key is swallowed by returning true.
bool frmGestioneBilancio::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == grdInput0) {
        if (evento->type() == QEvent::FocusIn)
            Intestazione(QStringLiteral("Bilancio visualizzato in formato ") + cFormato);
        // No row is ever added.
        if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Insert)
            return true;
    }
    return QWidget::eventFilter(oggetto, evento);
}

void frmGestioneBilancio::closeEvent(QCloseEvent* evento) {
    // After a start from the accounting product, whose amounts reached the archive before the
    // window opened, the first closing confirms them once, in the view on screen.
    if (mDittaInLinea::ConfermaBilancioImportato) {
        SalvaBilancio();
        // SalvaBilancio lowers this flag itself when it succeeds. Lowering it here too means the
        // confirmation is tried once, and the window goes on closing whatever the outcome.
        mDittaInLinea::ConfermaBilancioImportato = false;
    }
    QWidget::closeEvent(evento);
}

// --- operations ----------------------------------------------------------------------------------

void frmGestioneBilancio::ImpostaFormato() {
    // Both values are derived from lAbbreviato, so this must be called after each change of it and
    // before the name of the view is shown.
    cColonnaFormato = BalanceGrid::ColonnaFormato(lAbbreviato);
    cFormato = lAbbreviato ? QStringLiteral("Abbreviato") : QStringLiteral("Esteso");
}

void frmGestioneBilancio::Intestazione(const QString& testo) {
    if (qdExplorerBar1) qdExplorerBar1->Intestazione(testo);
}

// Reads the balance in the view chosen by lAbbreviato, then rebuilds the grid, its row heights and
// its totals. Amounts in griglia that were not saved are replaced, which is why CambiaVista saves
// first. When the reading fails, griglia, grigliaLetta and improntaLetta stay together as they
// were.
void frmGestioneBilancio::CaricaBilancio() {
    // The fingerprint before the data: a change committed between the two is taken for one made
    // after the reading, never missed.
    std::optional<QByteArray> impronta;
    vb::IgnoraErrori("without a fingerprint the next save overwrites",
                     [&] { impronta = SalvataggioBilancio::Impronta(); });
    QString motivo;
    std::optional<BalanceGrid> letta = BalanceGrid::CaricaBilancio(lAbbreviato, &motivo);
    if (!letta) {
        // The chart did not open, or its totals cannot hold the amounts stored: the grid stays as
        // it was and the archive as it is.
        if (!motivo.isEmpty())
            vb::MsgBox(
                QStringLiteral("Gli importi di bilancio dell'esercizio non possono essere mostrati:\n%1\n\n"
                               "Nessun importo è stato modificato.")
                    .arg(motivo),
                vb::vbExclamation, QString::fromUtf8(kTitolo), this);
        CalcolaTotaliBilancio();
        return;
    }
    // Stored once the reading has succeeded, so that the fingerprint always belongs to the amounts
    // held in griglia.
    improntaLetta = impronta;
    // The copy must be taken before the move on the next line empties letta. It stays as read
    // while griglia is edited, and the save compares the two to find what was changed here.
    grigliaLetta = letta;
    griglia = std::move(*letta);
    nRighe = long(griglia.righe.size());
    grdInput0->Ridisegno(false);
    std::vector<std::vector<Cella>> righe;
    righe.reserve(griglia.righe.size());
    // The cells must be pushed in column order: code, caption, current year, previous year, type,
    // level, sign. Code and caption are grey throughout; an amount is white in a detail row of the
    // year open for input.
    for (const RigaBilancio& r : griglia.righe) {
        const bool totale = r.Totale();
        const QColor& testo = totale ? kBlu : kNero;
        const QColor& sfondo = totale ? kGrigio : kBianco;
        std::vector<Cella> celle;
        celle.reserve(7);
        celle.push_back(cella(r.CodiceCee, qdGriglia::kSinistra, testo, kGrigio, &carattere(totale)));
        celle.push_back(cella(r.Descrizione,
                              qdGriglia::kSinistra | qdGriglia::kACapo | qdGriglia::kPuntiniFinali, testo,
                              kGrigio, &carattere(totale)));
        // The colour comes from lInputAttuale and lInputPrecedente, which ImpostaColonnaInput does
        // not change. Callers that reload with a given year open therefore call
        // ImpostaColonnaInput afterwards, which repaints both columns.
        celle.push_back(cellaImporto(r.AnnoAttuale, testo, lInputAttuale ? sfondo : kGrigio));
        celle.push_back(cellaImporto(r.AnnoPrecedente, testo, lInputPrecedente ? sfondo : kGrigio));
        Cella tipo;
        tipo.testo = r.Tipo;
        celle.push_back(std::move(tipo));
        celle.push_back(cellaNumero(r.Livello));
        celle.push_back(cellaNumero(r.Segno));
        righe.push_back(std::move(celle));
    }
    grdInput0->Modello()->Carica(std::move(righe));
    // Each row as tall as its wrapped caption, at least 17 pixels.
    const int larghezza = std::max(1, grdInput0->LarghezzaColonna(BalanceGrid::kDescrizione) - 6);
    // Bold text is wider and may wrap onto more lines, so total rows are measured with their own
    // font.
    const QFontMetrics metriche[2] = {QFontMetrics(carattere(false)), QFontMetrics(carattere(true))};
    for (long i = 0; i < nRighe; ++i) {
        const RigaBilancio& r = griglia.righe[size_t(i)];
        // The rectangle is as good as endless downwards, so the wrapped text sets the height. With
        // the margin of 4, a caption 26 pixels high gives a row of 30; one 12 high gives 16,
        // raised to 17.
        const int altezza = metriche[r.Totale() ? 1 : 0]
                                .boundingRect(QRect(0, 0, larghezza, 100000), Qt::TextWordWrap, r.Descrizione)
                                .height() +
                            4;
        grdInput0->setRowHeight(int(i), std::max(kAltezzaMinima, altezza));
    }
    if (nRighe > 0) grdInput0->Row(1);
    grdInput0->Ridisegno(true);
    // Comes last because it writes the totals into cells that must already be in the model.
    CalcolaTotaliBilancio();
}

// Recalculates the totals in griglia for both years, then copies the total rows to the grid. If
// the calculation raises an error, the user is told and the cells on screen keep their former
// figures.
void frmGestioneBilancio::CalcolaTotaliBilancio() {
    try {
        griglia.CalcolaTotaliBilancio();
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Impossibile calcolare i totali del bilancio: %1").arg(e.Description()),
                   vb::vbExclamation, QString::fromUtf8(kTitolo), this);
        return;
    }
    // The loop stops at the shorter of griglia and the grid, so that neither is read past its end
    // if they differ in length.
    for (long i = 1; i <= long(griglia.righe.size()) && i <= grdInput0->Rows(); ++i)
        if (griglia.righe[size_t(i - 1)].Totale()) ScriviImporti(i);
}

// Rewrites the amounts of detail and total rows alike without touching colours or the current row;
// used after a save has merged in another workstation's amounts.
void frmGestioneBilancio::MostraImporti() {
    for (long i = 1; i <= long(griglia.righe.size()) && i <= grdInput0->Rows(); ++i) ScriviValori(i);
}

// Value and text are separate in the model, so both are written; changing one alone would leave
// the cell showing a figure other than the one it holds. riga counts from 1 and must exist in
// griglia, since it is not checked here.
void frmGestioneBilancio::ScriviValori(long riga) {
    const RigaBilancio& r = griglia.righe[size_t(riga - 1)];
    ModelloGriglia* m = grdInput0->Modello();
    for (int c : {BalanceGrid::kAnnoAttuale, BalanceGrid::kAnnoPrecedente}) {
        const vb::Valuta& v = c == BalanceGrid::kAnnoAttuale ? r.AnnoAttuale : r.AnnoPrecedente;
        m->ImpostaValore(int(riga - 1), c - 1, v);
        m->ImpostaTesto(int(riga - 1), c - 1, vb::Format(v, kFormatoImporti));
    }
}

// Meant for total rows: besides the amounts it sets grey background and blue text, which on a
// detail row would hide that it is open for input.
void frmGestioneBilancio::ScriviImporti(long riga) {
    ScriviValori(riga);
    ModelloGriglia* m = grdInput0->Modello();
    const int i = int(riga - 1);
    for (int c : {BalanceGrid::kAnnoAttuale, BalanceGrid::kAnnoPrecedente}) {
        m->ImpostaStile(i, c - 1, qdGriglia::kDestra);
        m->ImpostaRuolo(i, c - 1, Qt::BackgroundRole, kGrigio);
        m->ImpostaRuolo(i, c - 1, Qt::ForegroundRole, kBlu);
    }
}

void frmGestioneBilancio::SfondoColonne(int colonnaBianca, int colonnaGrigia) {
    ModelloGriglia* m = grdInput0->Modello();
    for (long i = 0; i < long(griglia.righe.size()) && i < grdInput0->Rows(); ++i) {
        // Total rows stay grey in both columns, whichever year is open.
        if (griglia.righe[size_t(i)].Totale()) continue;
        m->ImpostaRuolo(int(i), colonnaGrigia - 1, Qt::BackgroundRole, kGrigio);
        m->ImpostaRuolo(int(i), colonnaBianca - 1, Qt::BackgroundRole, kBianco);
    }
}

// Opens one year for input and closes the other, moving the " (€)" mark and the white background
// with it. With nColonna 4, column 3 is closed and becomes nColonnaAlternativa, so the next
// CambioAnno goes back to 3. Other column numbers are ignored.
void frmGestioneBilancio::ImpostaColonnaInput(int nColonna) {
    if (nColonna != BalanceGrid::kAnnoAttuale && nColonna != BalanceGrid::kAnnoPrecedente) return;
    const bool attuale = nColonna == BalanceGrid::kAnnoAttuale;
    const int altra = attuale ? BalanceGrid::kAnnoPrecedente : BalanceGrid::kAnnoAttuale;
    grdInput0->Ridisegno(false);
    ModelloGriglia* m = grdInput0->Modello();
    m->ImpostaIntestazione(BalanceGrid::kAnnoPrecedente - 1,
                           cDataPrecedente + (attuale ? QString() : QStringLiteral(" (€)")));
    m->ImpostaIntestazione(BalanceGrid::kAnnoAttuale - 1,
                           cDataAttuale + (attuale ? QStringLiteral(" (€)") : QString()));
    objGridBilancio->InputColonna(altra, false);
    objGridBilancio->InputColonna(nColonna, true);
    SfondoColonne(nColonna, altra);
    nColonnaAlternativa = altra;
    grdInput0->Ridisegno(true);
}

QString frmGestioneBilancio::TestoDecodifica() const {
    return griglia.TestoDecodifica(grdInput0->Row());
}

// The text must be in the variable before RisolviMacro, which makes the side bar resolve its
// content again; in the other order the panel would lag one row behind.
void frmGestioneBilancio::AggiornaDecodifica() {
    const QString testo = TestoDecodifica();
    // With no row to decode the panel is empty.
    mDittaInLinea::ImpostaVariabile(
        QStringLiteral("HtmlDecodifica"),
        vb::Variante(testo.isEmpty() ? QString() : BalanceGrid::HtmlDecodifica(testo)));
    if (qdExplorerBar1) qdExplorerBar1->RisolviMacro();
}

// Works on griglia in memory, so amounts typed but not yet saved are included in the checks.
void frmGestioneBilancio::VerificaQuadratura() {
    Quadratura::VerificaQuadratura(griglia, cDataAttuale, cDataPrecedente, riepilogo);
    MostraRiepilogo();
}

void frmGestioneBilancio::MostraRiepilogo() {
    // riepilogo counts its lines from 1, as the labels' formula expects. Each of the three texts
    // has its own visibility, so a line can show its caption while an amount is hidden.
    for (int linea = 1; linea <= 11; ++linea) {
        const Quadratura::Riga& r = riepilogo[linea];
        QLabel* const l[3] = {etcLabel[3 * (linea - 1)], etcLabel[3 * (linea - 1) + 1],
                              etcLabel[3 * (linea - 1) + 2]};
        l[0]->setText(r.descrizione);
        l[1]->setText(r.attuale);
        l[2]->setText(r.precedente);
        // A hidden amount keeps its place in the table.
        for (int c = 0; c < 3; ++c) {
            QSizePolicy p = l[c]->sizePolicy();
            p.setRetainSizeWhenHidden(true);
            l[c]->setSizePolicy(p);
        }
        l[0]->setVisible(r.descrizioneVisibile);
        l[1]->setVisible(r.attualeVisibile);
        l[2]->setVisible(r.precedenteVisibile);
    }
    for (int linea : {12, 13}) {
        QLabel* l = etcLabel[linea == 12 ? 33 : 34];
        l->setText(riepilogo[linea].descrizione);
        l->setVisible(riepilogo[linea].descrizioneVisibile);
    }
}

// Saves griglia and returns true when it was stored. Handles the case of amounts changed elsewhere
// through ModificheAltrove, which receives the means to save, reload and close the wait window. On
// success griglia and grigliaLetta agree again.
bool frmGestioneBilancio::SalvaBilancio() {
    SalvataggioBilancio::Opzioni o;
    o.vistaAbbreviata = lAbbreviato;
    o.formatoAbbreviato = mDittaInLinea::BilancioAbbreviatoInLinea;
    o.dataAttuale = cDataAttuale;
    o.dataPrecedente = cDataPrecedente;
    // Points into the member, not to a copy, so grigliaLetta must not be reset while the save
    // runs. It is null when no balance has been read yet.
    o.letta = grigliaLetta ? &*grigliaLetta : nullptr;
    // Another workstation may have saved this year's amounts meanwhile: the user chooses whose
    // amounts stay. Saved over them, only the amounts changed here are written.
    std::optional<BalanceGrid> unita;
    // The fingerprint is a parameter and is put into the options at each call, so an attempt is
    // made against whichever one it is handed. If the save merges two sets of amounts, the result
    // comes back in unita.
    const auto prova = [&](const std::optional<QByteArray>& letta, QByteArray* scritta) {
        o.improntaLetta = letta;
        return SalvataggioBilancio::Salva(griglia, o, scritta, &unita);
    };
    const ModificheAltrove::Finestra finestra{QStringLiteral("gli importi"),
                                              QString::fromUtf8(kTitolo),
                                              this,
                                              [this] { CaricaBilancio(); },
                                              [this] { ChiudiAttesa(); },
                                              ModificheAltrove::Sovrascrittura::SoloModifiche};
    const ModificheAltrove::Esito esito = ModificheAltrove::Salva(prova, improntaLetta, finestra);
    // The wait window is closed first so that it does not cover the message.
    if (esito.stato == ModificheAltrove::Stato::NonSalvato) {
        ChiudiAttesa();
        vb::MsgBox(SalvataggioBilancio::MessaggioErrore(esito.errore), vb::vbCritical,
                   QString::fromUtf8(kTitolo), this);
        return false;
    }
    // Any other outcome without a save also returns false, but with no message from here.
    if (!esito.Salvato()) return false;
    // The grid shows what was stored: the other workstation's amounts beside this one's, and
    // the totals the merge computed from both.
    if (unita) {
        griglia = std::move(*unita);
        MostraImporti();
    }
    // What was just stored becomes the new base, so the next save counts as changes the edits made
    // from now on.
    grigliaLetta = griglia;
    mDittaInLinea::ConfermaBilancioImportato = false;
    return true;
}

// processEvents lets the wait window paint itself before the long work that follows keeps the
// event loop busy. Without a wait window the work goes on with no message.
void frmGestioneBilancio::MostraAttesa(const QString& messaggio) {
    if (servizi::FinestraAttesa* attesa = servizi::Attesa()) {
        attesa->Msg(messaggio, false, 2);
        attesa->Mostra(this);
    }
    QCoreApplication::processEvents();
}

// Also reached when MostraAttesa was not called, for instance when a plain save fails.
void frmGestioneBilancio::ChiudiAttesa() {
    QCoreApplication::processEvents();
    if (servizi::FinestraAttesa* attesa = servizi::Attesa()) attesa->Scarica();
}

void frmGestioneBilancio::CambiaVista() {
    MostraAttesa(QStringLiteral("Attendere prego, cambio visualizzazione bilancio in corso..."));
    // The view changes only once what is on screen is saved: a save that fails keeps the grid
    // and the view as they are.
    if (!SalvaBilancio()) return;
    // The flag must change before the three calls below, which take the note's visibility, the
    // format name and the rows to read from it.
    lAbbreviato = !lAbbreviato;
    etcLabel[37]->setVisible(lAbbreviato);
    ImpostaFormato();
    CaricaBilancio();
    // nColonnaAlternativa is the closed column, so the open one is the other: 4 means that 3 was
    // open. The same year is thus reopened after the reload.
    ImpostaColonnaInput(nColonnaAlternativa == 4 ? 3 : 4);
    Intestazione(QStringLiteral("Bilancio visualizzato in formato ") + cFormato);
    ChiudiAttesa();
}

// Takes over the current year's amounts, then reloads and reopens that year for input. The flags
// are set before CaricaBilancio, which colours the cells by them. If the source cannot be used,
// nothing happens, not even the wait window; if the takeover returns false, the grid is left
// alone.
void frmGestioneBilancio::RiprendiAnnoAttuale() {
    if (!RipresaValori::LiranaUtilizzabile(QString::fromUtf8(kTitolo), this)) return;
    MostraAttesa(QStringLiteral("Attendere prego, aggiornamento bilancio in corso..."));
    if (RipresaValori::RiprendiValoriLirana(cDataAttuale, QString::fromUtf8(kTitolo), this)) {
        lInputAttuale = true;
        lInputPrecedente = false;
        CaricaBilancio();
        ImpostaColonnaInput(BalanceGrid::kAnnoAttuale);
        VerificaQuadratura();
        if (lAbbreviato) SalvaEntrambeLeViste();
    }
    ChiudiAttesa();
}

void frmGestioneBilancio::SalvaEntrambeLeViste() {
    // The amounts taken over reach the derived rows of the abridged format only through a save
    // of the full view: saved here, then saved again in full, then shown abridged again.
    const int colonna = nColonnaAlternativa == 4 ? 3 : 4;
    const auto mostra = [&](bool abbreviato) {
        lAbbreviato = abbreviato;
        ImpostaFormato();
        CaricaBilancio();
        ImpostaColonnaInput(colonna);
        Intestazione(QStringLiteral("Bilancio visualizzato in formato ") + cFormato);
    };
    // If this first save fails, the view stays abridged and the full one is not visited. After the
    // second save the abridged view comes back whatever its result.
    if (!SalvaBilancio()) return;
    mostra(false);
    SalvaBilancio();
    mostra(true);
}

// Follows the same steps as RiprendiAnnoAttuale for the other year, but with no check beforehand
// and no save of both views afterwards.
void frmGestioneBilancio::RiprendiAnnoPrecedente() {
    MostraAttesa(QStringLiteral("Attendere prego, aggiornamento bilancio in corso..."));
    if (RipresaValori::RiprendiAnnoPrecedente(cDataPrecedente, QString::fromUtf8(kTitolo), this)) {
        lInputAttuale = false;
        lInputPrecedente = true;
        CaricaBilancio();
        ImpostaColonnaInput(BalanceGrid::kAnnoPrecedente);
        VerificaQuadratura();
    }
    ChiudiAttesa();
}

void frmGestioneBilancio::StampaBilancio() {
    ::StampaBilancio::Opzioni o;
    // The print follows the ticks on the page, which may differ from the view on screen and do not
    // change it. It is given the options and dates but not griglia. The leading :: reaches the
    // namespace, since inside the class the plain name means this method.
    o.abbreviato = chkAbbreviato->isChecked();
    o.conContiZero = chkContiZero->isChecked();
    o.dataAttuale = cDataAttuale;
    o.dataPrecedente = cDataPrecedente;
    ::StampaBilancio::Stampa(o, this);
}
