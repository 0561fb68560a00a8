/*
 * Runs the window of one reclassified statement, passing events between the editable grid, the
 * frame and the statement model. The constructor builds the widgets and the model,
 * InizializzaInput sets up the columns and the cell editor, and CaricaAnalisi fills the rows.
 * Confirmed amounts go to the model, which recalculates the totals when a row's input ends.
 * Pointer events reach the window through an event filter on the grid's viewport, and a press on a
 * detail icon opens the account-detail window.
 */
#include "analysis/FinestraProspetto.h"

#include "analysis/FinestraDettagliConti.h"
#include "analysis/IconaDettagli.h"
#include "analysis/StampeAnalisi.h"
#include "archive/mDittaInLinea.h"
#include "classlib/QDControls.h"
#include "platform/vb/MessaggioConCausa.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PosizioneFinestra.h"
#include "platform/vb/Twips.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QMouseEvent>
#include <QToolTip>

namespace {

using P = ProspettoRiclassificato;

// The grid's columns: header alignment (as the grid's header codes), width in pixels (0: hidden).
constexpr int kSinistra = 0, kDestra = 1, kCentro = 2;
struct ColonnaGriglia {
    int allineamento;
    int larghezza;
};
// Entry i describes grid column i + 1. The array length is fixed by P::kColonne, so an entry left
// out would be filled with zeros and its column hidden, with no complaint from the compiler.
const ColonnaGriglia kColonne[P::kColonne] = {
    {kSinistra, 0}, {kSinistra, 340}, {kCentro, 90},  {kCentro, 50}, {kCentro, 90},  {kCentro, 50},
    {kSinistra, 0}, {kSinistra, 0},   {kSinistra, 0}, {kDestra, 30}, {kSinistra, 0}, {kSinistra, 0}};

}  // namespace

FinestraProspetto::FinestraProspetto(const ImpostazioniProspetto& impostazioni, QWidget* genitore)
    : QWidget(genitore), imp_(impostazioni) {
    setObjectName(imp_.finestra);
    setWindowTitle(imp_.didascalia);
    resize(twips::APixelX(imp_.areaTwips.width()), twips::APixelY(imp_.areaTwips.height()));
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    corInput0->setProperty("Caption", imp_.didascalia);
    grdInput0 = new qdGriglia::GrigliaDati(corInput0);
    grdInput0->setObjectName(QStringLiteral("grdInput0"));
    grdInput0->setGeometry(0, 0, twips::APixelX(imp_.grigliaTwips.width()),
                           twips::APixelY(imp_.grigliaTwips.height()));
    // Without tracking, Qt sends move events only while a button is held, and PuntatoreSopra would
    // not run when the pointer merely passes over an icon.
    grdInput0->setMouseTracking(true);
    grdInput0->viewport()->setMouseTracking(true);
    grdInput0->viewport()->installEventFilter(this);
    grdInput0->verticalHeader()->setMinimumSectionSize(17);
    grdInput0->verticalHeader()->setDefaultSectionSize(17);
    // The model works on the grid's own table model, so the grid must exist first. As a member it
    // is destroyed before the child widgets, while the grid is still there.
    prospetto_ = std::make_unique<ProspettoRiclassificato>(imp_, *grdInput0->Modello());
    corStampa0 = new QFrame(this);
    corStampa0->setObjectName(QStringLiteral("corStampa0"));
    corStampa0->setProperty("Caption", imp_.didascalia);
    chkDettaglioConti = new QCheckBox(QStringLiteral("Dettaglio Conti"), corStampa0);
    chkDettaglioConti->setObjectName(QStringLiteral("chkDettaglioConti"));
    chkDettaglioConti->setGeometry(10, 10, 300, 22);
    chkZero = new QCheckBox(QStringLiteral("Includi conti con importi a zero"), corStampa0);
    chkZero->setObjectName(QStringLiteral("chkZero"));
    chkZero->setGeometry(10, 40, 300, 22);
    chkZero->setEnabled(false);
    // Clearing the first box also clears the second, so a disabled box does not keep a tick that
    // StampaAnalisi would still read and pass on.
    connect(chkDettaglioConti, &QCheckBox::toggled, this, [this](bool spuntato) {
        chkZero->setEnabled(spuntato);
        if (!spuntato) chkZero->setChecked(false);
    });
    connect(grdInput0->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &FinestraProspetto::IntestazioneCliccata);
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

FinestraProspetto::~FinestraProspetto() = default;

// The 2 matches the two entries of aDati that InizializzaInput binds to the check boxes.
void FinestraProspetto::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    nInput = 2;
}

// Creates objGridBilancio, so it must have run before a header click reaches IntestazioneCliccata,
// which uses that object.
void FinestraProspetto::InizializzaInput(ArrayCampi& aDati) {
    aDati[0]->QDOggetto(chkDettaglioConti);
    aDati[1]->QDOggetto(chkZero);
    prospetto_->ImpostaEtichette(mDittaInLinea::InizioEsercizioInLinea, mDittaInLinea::FineEsercizioInLinea);
    grdInput0->Ridisegno(false);
    for (int c = 1; c <= P::kColonne; ++c) {
        const ColonnaGriglia& k = kColonne[c - 1];
        // Two numberings meet here: setColumnHidden and the header alignment count columns from 0,
        // while LarghezzaColonna counts from 1.
        grdInput0->setColumnHidden(c - 1, k.larghezza == 0);
        if (k.larghezza > 0) grdInput0->LarghezzaColonna(c, k.larghezza);
        grdInput0->Modello()->ImpostaAllineamentoIntestazione(c - 1, k.allineamento);
    }
    grdInput0->Ridisegno(true);

    objGridBilancio = new cDataGrid(this, this);
    objGridBilancio->Inizializza(grdInput0);
    objGridBilancio->DisabilitaNuoveRighe = true;  // no row is added (Insert) or deleted
    const struct {
        int colonna;
        const char* descrizione;
    } input[] = {{P::kAnnoPrecedente, "Importo anno precedente"}, {P::kAnnoAttuale, "Importo anno attuale"}};
    for (const auto& i : input) {
        objGridBilancio->InitColonnaInput(i.colonna, true, qdGriglia::kDestra, false);
        QDControls* campo = objGridBilancio->ColonnaInput(i.colonna);
        campo->Descrizione(QString::fromUtf8(i.descrizione));
        campo->Stile(QdTextBoxVALUTA);
        campo->Decimali(0);
        campo->Lunghezza(14);
        campo->ValoreMinimo(vb::Variante(-999999999));
        campo->ValoreMassimo(vb::Variante(999999999));
    }
    // Both amount columns are set up alike, but only one takes input at a time. The current year
    // starts open, and IntestazioneCliccata swaps the two.
    objGridBilancio->InputColonna(P::kAnnoPrecedente, false);
    objGridBilancio->InputColonna(P::kAnnoAttuale, true);
}

void FinestraProspetto::SchedaCarica(ArrayCampi&, long&, QString&, int&) {
    CaricaAnalisi();
}

void FinestraProspetto::SchedaModificata(ArrayCampi&, bool& lModificata) {
    lModificata = false;  // nothing is ever offered for saving
}

void FinestraProspetto::Stampa(int&) {
    StampaAnalisi();
}

// Loads the lines through the model, which returns false on failure and leaves the reason in
// causa. The message comes last, so that drawing is on again and the columns are laid out before
// the box holds up the window.
void FinestraProspetto::CaricaAnalisi() {
    grdInput0->Ridisegno(false);
    vb::Errore causa(0, QString());
    const bool letto = prospetto_->CaricaAnalisi(&causa);
    for (long r = 1; r <= grdInput0->Rows(); ++r) grdInput0->AdattaRiga(r);
    // The first line becomes the current one, but only if there is one, since an empty grid has no
    // row 1.
    if (grdInput0->Rows() > 0) grdInput0->Row(1);
    grdInput0->Ridisegno(true);
    DimensionaColonne();
    if (!letto) {
        const QString testo =
            QStringLiteral("Impossibile leggere le righe del prospetto \"%1\" dall'esercizio in linea.")
                .arg(imp_.didascalia);
        // Number 0 is the starting value of causa and means that no cause was recorded, so the
        // plain text is shown.
        vb::MsgBox(causa.Number() != 0 ? vb::MessaggioConCausa(testo, causa) : testo, vb::vbExclamation);
    }
}

// Gives five columns their fixed widths and leaves the rest to the description. The five add up to
// 90 + 50 + 90 + 50 + 30 = 310, so a usable width of 650 leaves it 340.
void FinestraProspetto::DimensionaColonne() {
    grdInput0->Ridisegno(false);
    const int larghezze[][2] = {{P::kAnnoAttuale, 90},
                                {P::kPercentualeAttuale, 50},
                                {P::kAnnoPrecedente, 90},
                                {P::kPercentualePrecedente, 50},
                                {P::kIcona, 30}};
    int occupata = 0;
    for (const auto& [c, l] : larghezze) {
        grdInput0->LarghezzaColonna(c, l);
        // The width is read back instead of adding l, so the sum holds what the grid really
        // applied.
        occupata += grdInput0->LarghezzaColonna(c);
    }
    grdInput0->LarghezzaColonna(P::kDescrizione, std::max(0, grdInput0->LarghezzaUtile() - occupata));
    grdInput0->Ridisegno(true);
}

void FinestraProspetto::StampaAnalisi() {
    StampeAnalisi::StampaAnalisi(*prospetto_, this, chkDettaglioConti->isChecked(), chkZero->isChecked());
}

// Total lines are skipped by the editor because their amounts come from CalcolaTotali, not from
// typing.
void FinestraProspetto::CellaModifica(QString&, long& nRow, long&, vb::Valuta&, bool&, bool& lSaltaCella) {
    lSaltaCella = prospetto_->RigaTotale(nRow);
}

// Only the two amount columns are handled; for others cText stays as it came. The model receives
// the value and returns the text for the cell. The totals are asked for later, in RigaFineInput.
void FinestraProspetto::CellaConferma(QString& cText, long& nRow, long& nCol, vb::Valuta& nValue, QLabel*&) {
    if (nCol != P::kAnnoAttuale && nCol != P::kAnnoPrecedente) return;
    cText = prospetto_->ConfermaImporto(nRow, int(nCol), nValue);
}

// KeyCode is passed by reference, so setting it to 0 takes kGiu and kSu away from the caller.
// Other keys pass unchanged.
void FinestraProspetto::CellaKeyDown(int& KeyCode, int&, QLineEdit*, long, long&) {
    if (KeyCode == qdGriglia::kGiu || KeyCode == qdGriglia::kSu) KeyCode = 0;
}

void FinestraProspetto::RigaElimina(long, bool& Cancel) {
    Cancel = true;
}

// Recalculates whether or not the input was cancelled, as both parameters are ignored.
void FinestraProspetto::RigaFineInput(long, bool) {
    prospetto_->CalcolaTotali();
}

// The header counts sections from 0 and the model counts columns from 1, hence the + 1. The input
// columns are switched only when the model reports a change of year, and they follow its flag so
// that grid and model agree.
void FinestraProspetto::IntestazioneCliccata(int sezione) {
    grdInput0->Ridisegno(false);
    if (prospetto_->CambiaAnnoInput(sezione + 1)) {
        const bool attuale = prospetto_->InputAnnoAttuale();
        objGridBilancio->InputColonna(P::kAnnoPrecedente, !attuale);
        objGridBilancio->InputColonna(P::kAnnoAttuale, attuale);
    }
    grdInput0->Ridisegno(true);
}

// A true result stops the event here, so a press that opened the details does not also reach the
// grid. Moves are reported and then go on to it.
bool FinestraProspetto::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == grdInput0->viewport() &&
        IconaDettagli::EventoGriglia(
            grdInput0, grdInput0->viewport(), evento, [this](const QPoint& p) { PuntatoreSopra(p); },
            [this](const QPoint& p) { return PulsantePremuto(p); }))
        return true;
    return QWidget::eventFilter(oggetto, evento);
}

// Each move starts by putting back the plain pointer and clearing puntatoreDettagli_, then sets
// both again if the point is over an icon. PulsantePremuto relies on that flag.
void FinestraProspetto::PuntatoreSopra(const QPoint& punto) {
    grdInput0->viewport()->unsetCursor();
    puntatoreDettagli_ = false;
    // The point in the grid's own pixels: the limit is measured from its left edge.
    const QPoint p = punto + grdInput0->viewport()->pos();
    const auto [riga, colonna] = grdInput0->CellaInPunto(p);
    // The limit is exclusive: with 610, a pointer at x 609 counts and one at 610 does not. The row
    // test also rejects points that fall on no line.
    if (p.x() < imp_.limiteDettaglio && riga >= 1 && colonna == P::kIcona && prospetto_->HaIcona(riga)) {
        grdInput0->viewport()->setCursor(IconaDettagli::Puntatore());
        puntatoreDettagli_ = true;
        grdInput0->setToolTip(QString::fromUtf8(IconaDettagli::kSuggerimento));
    } else {
        // An empty tooltip makes EventoGriglia hide the text left from an icon.
        grdInput0->setToolTip(QString());
    }
}

// Opens the details only if the last move ended over an icon. The cell is looked up again because
// the grid may have scrolled under a still pointer, putting another line there.
bool FinestraProspetto::PulsantePremuto(const QPoint& punto) {
    if (!puntatoreDettagli_) return false;
    const auto [riga, colonna] = grdInput0->CellaInPunto(punto + grdInput0->viewport()->pos());
    if (riga < 1 || colonna != P::kIcona || !prospetto_->HaIcona(riga)) return false;
    // Must come before Crea, since the detail window reads its line from the grid's current row
    // while it is being built.
    grdInput0->Row(riga);
    const auto finestra = FinestraDettagliConti::Crea(imp_, *grdInput0, this);
    // A borrowed pointer, valid only while exec runs. It is reset before the unique_ptr destroys
    // the window on return.
    dettagli_ = finestra.get();
    vb::CentraSulProprietario(finestra.get(), this);
    finestra->exec();
    dettagli_ = nullptr;
    return true;
}
