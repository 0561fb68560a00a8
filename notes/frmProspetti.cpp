/*
 * Lists the schedules of the year archive and shows the chosen one as a grid of rows, with a card
 * for editing one row. Captions, visibility, limits and computed values come from modello_; the
 * Allinea methods copy them to the widgets, so they follow a step that changes the model. A row
 * reaches the card through LeggiRiga and SchedaInternaVisualizza and returns through
 * SchedaInternaConferma, which stores it before the grid shows it. impronta_ belongs to the rows
 * last read and lets CambiaRiga notice rows changed elsewhere. modello_ and aDati_ are filled by
 * InizializzaInput.
 */
#include "notes/frmProspetti.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "classlib/QDControls.h"
#include "formframe/CampoQDControls.h"
#include "formframe/cDataGrid.h"
#include "notes/AnteprimaProspetto.h"
#include "notes/ArchivioProspetti.h"
#include "notes/mProspetti.h"
#include "platform/os/File.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace {

using M = ModelloProspetto;
using vb::Valuta;

const QString kTitolo = QStringLiteral("Gestione Prospetti Contabili");

// Position and size are converted separately, horizontal values with the X scale and vertical ones
// with the Y scale.
QRect inPixel(const QRect& t) {
    return QRect(twips::APixelX(t.x()), twips::APixelY(t.y()), twips::APixelX(t.width()),
                 twips::APixelY(t.height()));
}

// Positions of the row card, in twips.
constexpr int kSopraRiga = 90, kSopraDidascalie = 510, kSopraImporti = 780, kSopraSuggerimento = 1110;
// The columns are 1800 twips apart and a field is 1700 wide, which leaves a gap of 100: the first
// ends at 1020 + 1700 = 2720 and the second starts at 2820.
constexpr int kSinistraImporti[4] = {1020, 2820, 4620, 6420};
constexpr int kLarghezzaImporto = 1700, kAltezzaCampo = 300, kAltezzaEtichetta = 270;
// Row r of the fixed-asset card stands at 870 + r * 360 twips, so row 3 is at 1950.
constexpr int kSopraCespiti = 870, kPassoCespiti = 360;
constexpr int kSinistraRigenera = 60, kSopraRigenera = 5355;

// The fields of the fixed-asset card: index, name, column (0 left, 1 right) and row.
struct CampoCespite {
    // The position in campi, which is also the one used in aDati_ and in the model's
    // ProprietaCampoScheda; the three must agree.
    int indice;
    const char* nome;
    int colonna;
    int riga;
};
// The rows match those of the captions below: the left fields fill rows 0 to 3 and the right ones
// rows 1 to 6. Left row 4 and right rows 0 and 7 are left to computed values.
constexpr CampoCespite kCespiti[] = {{6, "txtCosto", 0, 0},          {7, "txtRivalutazioni", 0, 1},
                                     {8, "txtAmmortamenti", 0, 2},   {9, "txtSvalutazioni", 0, 3},
                                     {10, "txtAcquisizioni", 1, 1},  {11, "txtSpostamenti", 1, 2},
                                     {12, "txtAlienazioni", 1, 3},   {13, "txtRivalutazioni2", 1, 4},
                                     {14, "txtAmmortamenti2", 1, 5}, {15, "txtSvalutazioni2", 1, 6}};
// Its labels: index, column and row (the values 24 to 26 stand where a field would).
struct EtichettaCespite {
    // The position in etcLabel and in the model's EtichettaScheda; it also makes the object name,
    // 24 giving "etcLabel24".
    int indice;
    int colonna;
    int riga;
    bool valore;
};
constexpr EtichettaCespite kEtichetteCespiti[] = {
    {9, 0, 0, false},  {13, 0, 1, false}, {12, 0, 2, false}, {14, 0, 3, false},
    {15, 0, 4, false}, {24, 0, 4, true},  {23, 1, 0, false}, {25, 1, 0, true},
    {16, 1, 1, false}, {18, 1, 2, false}, {17, 1, 3, false}, {22, 1, 4, false},
    {21, 1, 5, false}, {19, 1, 6, false}, {20, 1, 7, false}, {26, 1, 7, true}};
constexpr int kSinistraCespiti[2] = {120, 5100}, kLarghezzaDidascaliaCespite[2] = {2400, 2700};
// A value starts 80 to 100 twips after its caption ends: on the left 120 + 2400 = 2520 against
// 2600, on the right 5100 + 2700 = 7800 against 7900.
constexpr int kSinistraValoreCespite[2] = {2600, 7900}, kLarghezzaValoreCespite = 1800;

// A QPointer turns null by itself when the window is deleted, so Istanza can tell a closed window
// from an open one without a dangling pointer.
QPointer<frmProspetti>& istanza() {
    static QPointer<frmProspetti> f;
    return f;
}

// The project file of the program folder, which adds the type to the label etcRigenera.
bool fileProgetto() {
    const QString percorso =
        TabellaPercorsi::Voce(TabellaPercorsi::kProgramma) + QStringLiteral("ProgettoCorvane.mdb");
    // An empty real path means that the file is not there. SchedaCarica asks again at each load,
    // so the answer is not kept.
    return !os::PercorsoReale(percorso).isEmpty();
}

}  // namespace

frmProspetti::frmProspetti(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmProspetti"));
    setWindowTitle(kTitolo);
    resize(1000, 640);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    dbgElenco->hide();
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    corInput0->setProperty("Caption", QStringLiteral("Prospetto"));
    grdInput0 = new qdGriglia::GrigliaDati(corInput0);
    grdInput0->setObjectName(QStringLiteral("grdInput0"));
    grdInput0->Cols(M::kColonne);
    // The minimum is lowered first, as the style's own minimum could otherwise keep the rows
    // taller than 17 pixels.
    grdInput0->verticalHeader()->setMinimumSectionSize(17);
    grdInput0->verticalHeader()->setDefaultSectionSize(17);
    // Both need the filter: key presses reach the grid itself, while double clicks reach its
    // viewport.
    grdInput0->installEventFilter(this);
    grdInput0->viewport()->installEventFilter(this);
    // The row card, its fields and its labels must exist before the frame is built, since
    // InizializzaInput binds campi and writes to etcLabel.
    creaScheda();
    etcRigenera = new QLabel(QStringLiteral("Rigenera questo prospetto"), corInput0);
    etcRigenera->setObjectName(QStringLiteral("etcRigenera"));
    etcRigenera->installEventFilter(this);
    corInput0->installEventFilter(this);
    qdExplorerBar1 = new qdExplorerBar(this, this);
    // The signal belongs to the application and tells of focus changes in other windows too;
    // FuocoCambiato picks out this card's fields.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ora) { FuocoCambiato(ora); });
}

// The window's own hiding, when it is destroyed shown, moves the focus: by then this object is
// only a QWidget, so the focus handler must not run.
frmProspetti::~frmProspetti() {
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Makes label n and records it in etcLabel. With valore it looks like a read-only field: sunken
// and aligned to the right. The text is left empty here, since AllineaEtichette takes it from the
// model, together with the visibility.
QLabel* frmProspetti::etichetta(int n, QWidget* genitore, const QRect& twip, bool valore) {
    auto* l = new QLabel(genitore);
    l->setObjectName(QStringLiteral("etcLabel%1").arg(n));
    l->setGeometry(inPixel(twip));
    if (valore) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    etcLabel[n] = l;
    return l;
}

// Makes the input field n as a child of the row card and records it in campi, so corScheda0 must
// already exist. Its kind, limits and length are set later, in InizializzaInput.
QLineEdit* frmProspetti::campo(int n, const char* nome, const QRect& twip) {
    auto* c = new QLineEdit(corScheda0);
    c->setObjectName(QString::fromLatin1(nome));
    c->setGeometry(inPixel(twip));
    campi[n] = c;
    return c;
}

void frmProspetti::creaScheda() {
    corScheda0 = new QFrame(corInput0);
    corScheda0->setObjectName(QStringLiteral("corScheda0"));
    corScheda0->setFrameShape(QFrame::StyledPanel);
    // Hidden before the event filter is installed, so this first hiding does not count as the
    // leaving of a row card.
    corScheda0->hide();
    corScheda0->installEventFilter(this);
    // Both cards: the sequence and the description.
    etichetta(7, corScheda0, QRect(120, kSopraRiga + 30, 900, kAltezzaEtichetta));
    campo(M::kSequenza, "txtSequenza", QRect(1020, kSopraRiga, 600, kAltezzaCampo));
    etichetta(2, corScheda0, QRect(1800, kSopraRiga + 30, 700, kAltezzaEtichetta));
    campo(M::kCampoDescrizione, "txtDescrizione", QRect(2520, kSopraRiga, 7400, kAltezzaCampo));
    // The generic card: four amounts under their captions, the hint below them, the
    // computed difference and total where the third and the fourth amount stand.
    const int didascalie[4] = {0, 1, 3, 4};
    // The captions skip the number 2, which is the description's: k = 2 uses label 3 and the field
    // "txtImporto3" at position kImporto1 + 2. The temporary name passed to campo lasts until the
    // call ends, and campo copies it.
    for (int k = 0; k < 4; ++k) {
        const int x = kSinistraImporti[k];
        etichetta(didascalie[k], corScheda0,
                  QRect(x, kSopraDidascalie, kLarghezzaImporto, kAltezzaEtichetta));
        campo(M::kImporto1 + k, QStringLiteral("txtImporto%1").arg(k + 1).toLatin1().constData(),
              QRect(x, kSopraImporti, kLarghezzaImporto, kAltezzaCampo));
    }
    // Label 5 starts under the first amount; FuocoCambiato moves it sideways to the field that has
    // the focus and leaves its height alone.
    etichetta(5, corScheda0,
              QRect(kSinistraImporti[0], kSopraSuggerimento, kLarghezzaImporto, kAltezzaEtichetta));
    // Labels 6 and 8 cover exactly the places of the third and fourth amount. The visibility given
    // by the model decides which of the two is seen, so a change of place must be made to both.
    etichetta(6, corScheda0, QRect(kSinistraImporti[2], kSopraImporti, kLarghezzaImporto, kAltezzaCampo),
              true);
    etichetta(8, corScheda0, QRect(kSinistraImporti[3], kSopraImporti, kLarghezzaImporto, kAltezzaCampo),
              true);
    etichetta(27, corScheda0, QRect(8220, kSopraDidascalie, 1500, kAltezzaEtichetta));
    etichetta(28, corScheda0, QRect(8220, kSopraImporti, 1500, kAltezzaCampo), true);
    // The fixed-asset card: the earlier years on the left, the year on the right.
    etichetta(10, corScheda0, QRect(kSinistraCespiti[0], 480, 4500, kAltezzaEtichetta));
    etichetta(11, corScheda0, QRect(kSinistraCespiti[1], 480, 4800, kAltezzaEtichetta));
    Line1 = new QFrame(corScheda0);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setGeometry(inPixel(QRect(kSinistraCespiti[0], 780, 4500, 30)));
    Line2 = new QFrame(corScheda0);
    Line2->setObjectName(QStringLiteral("Line2"));
    Line2->setGeometry(inPixel(QRect(kSinistraCespiti[1], 780, 4800, 30)));
    for (QFrame* l : {Line1, Line2}) {
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Sunken);
    }
    for (const EtichettaCespite& e : kEtichetteCespiti) {
        const int y = kSopraCespiti + e.riga * kPassoCespiti;
        if (e.valore)
            etichetta(e.indice, corScheda0,
                      QRect(kSinistraValoreCespite[e.colonna], y, kLarghezzaValoreCespite, kAltezzaCampo),
                      true);
        else
            etichetta(e.indice, corScheda0,
                      QRect(kSinistraCespiti[e.colonna], y + 30, kLarghezzaDidascaliaCespite[e.colonna],
                            kAltezzaEtichetta));
    }
    for (const CampoCespite& c : kCespiti)
        campo(c.indice, c.nome,
              QRect(kSinistraValoreCespite[c.colonna], kSopraCespiti + c.riga * kPassoCespiti,
                    kLarghezzaValoreCespite, kAltezzaCampo));
}

// Gives the one window, making it at the first call. As it deletes itself on closing, a call after
// that makes a new one; a caller should not keep the pointer.
frmProspetti* frmProspetti::Istanza() {
    if (!istanza()) {
        istanza() = new frmProspetti();
        istanza()->setAttribute(Qt::WA_DeleteOnClose);
    }
    return istanza();
}

void frmProspetti::Apri() {
    try {
        // The archive is checked and brought up to date before the window exists, so the list and
        // the cards start from the final rows. With false, or after an error, no window is made or
        // raised.
        if (!mProspetti::VerificaArchivioProspetti(false)) return;
        mProspetti::RigeneraProspettiMovimenti();
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Errore %1 %2").arg(e.Number()).arg(e.Description()), vb::vbCritical,
                   kTitolo);
        return;
    }
    frmProspetti* f = Istanza();
    f->show();
    f->raise();
    f->activateWindow();
}

// --- set-up -----------------------------------------------------------------------------------

void frmProspetti::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea) + QStringLiteral("Esercizio") +
                mDittaInLinea::EsercizioInLinea;
    // One input slot for each field of the row card, numbered as campi is.
    nInput = M::kCampi;
}

// Gives the control behind slot n, or null when n is out of range, when aDati_ is still empty or
// when the slot is of another kind; callers test the result.
QDControls* frmProspetti::Campo(int n) const {
    if (n < 0 || n >= int(aDati_.size())) return nullptr;
    auto* c = dynamic_cast<qdScheda::CampoQDControls*>(aDati_[size_t(n)].get());
    return c ? c->Campo() : nullptr;
}

void frmProspetti::InizializzaInput(ArrayCampi& aDati) {
    // The copy refers to the same slots as the frame's array. That is why Campo, which looks in
    // aDati_, finds the controls attached through aDati in the loop below.
    aDati_ = aDati;
    modello_ =
        std::make_unique<M>(mDittaInLinea::InizioEsercizioInLinea, mDittaInLinea::FineEsercizioInLinea);
    for (int n = 0; n < M::kCampi && n < int(aDati.size()); ++n) {
        // The widget is attached before Campo(n) is asked for the control that handles it.
        aDati[size_t(n)]->QDOggetto(campi[n]);
        const M::ProprietaCampo& p = modello_->ProprietaCampoScheda(n);
        aDati[size_t(n)]->Descrizione(p.descrizione);
        QDControls* c = Campo(n);
        if (!c) continue;
        // Text fields get only a style and a length; decimals and the lowest and highest value
        // apply to the amounts.
        c->Stile(p.testo ? QdTextBoxNORMALE : QdTextBoxVALUTA);
        if (!p.testo) c->Decimali(p.decimali);
        c->Lunghezza(p.lunghezza);
        if (!p.testo) {
            c->ValoreMinimo(vb::Variante(p.minimo));
            c->ValoreMassimo(vb::Variante(p.massimo));
        }
        // The description takes no part in the calculations, so its validation is not connected.
        if (n != M::kCampoDescrizione) connect(c, &QDControls::Convalida, this, [this, n] { Convalida(n); });
    }
    grdInput0->Ridisegno(false);
    for (int n = 1; n <= M::kColonne; ++n) {
        const M::ColonnaGriglia& c = modello_->Colonna(n);
        if (c.larghezza > 0) grdInput0->LarghezzaColonna(n, c.larghezza);
    }
    // A first width, which leaves 290 pixels to the rest and does not fall below 0 while the
    // viewport is narrow; DimensionaGriglia works it out again from the model.
    grdInput0->LarghezzaColonna(M::kDescrizione, std::max(0, grdInput0->viewport()->width() - 290));
    AllineaColonne();
    grdInput0->Ridisegno(true);
    objGridProspetto = new cDataGrid(nullptr, this);
    objGridProspetto->Inizializza(grdInput0);
    objGridProspetto->DisabilitaInserimento(true);
    AllineaScheda();
}

// --- binding the model ------------------------------------------------------------------------

void frmProspetti::AllineaColonne() {
    // The model of the schedule counts columns from 1 and the Qt model from 0: column n is section
    // n - 1 for headings and hiding, while LarghezzaColonna takes n itself.
    auto* m = grdInput0->Modello();
    for (int n = 1; n <= M::kColonne; ++n) {
        const M::ColonnaGriglia& c = modello_->Colonna(n);
        m->ImpostaIntestazione(n - 1, c.intestazione);
        m->ImpostaAllineamentoIntestazione(n - 1, c.allineamentoIntestazione);
        grdInput0->setColumnHidden(n - 1, !c.visibile);
    }
}

void frmProspetti::AllineaEtichette() {
    for (int n = 0; n < M::kEtichette; ++n) {
        // Text and visibility are copied together, so a label changed directly on the widget is
        // overwritten at the next call.
        const M::Etichetta& e = modello_->EtichettaScheda(n);
        etcLabel[n]->setText(e.didascalia);
        etcLabel[n]->setVisible(e.visibile);
    }
}

void frmProspetti::AllineaScheda() {
    AllineaEtichette();
    // The loop starts at the first amount: the sequence and the description belong to both cards
    // and are not hidden here.
    for (int n = M::kImporto1; n < M::kCampi; ++n)
        campi[n]->setVisible(modello_->ProprietaCampoScheda(n).visibile);
    Line1->setVisible(modello_->LineeVisibili());
    Line2->setVisible(modello_->LineeVisibili());
    // The four generic amounts get their description, decimals, length and limits again from the
    // model as it now stands; the fixed-asset fields keep what InizializzaInput gave them.
    for (int n = M::kImporto1; n <= M::kImporto4; ++n) {
        const M::ProprietaCampo& p = modello_->ProprietaCampoScheda(n);
        aDati_[size_t(n)]->Descrizione(p.descrizione);
        if (QDControls* c = Campo(n)) {
            c->Decimali(p.decimali);
            c->Lunghezza(p.lunghezza);
            c->ValoreMinimo(vb::Variante(p.minimo));
            c->ValoreMassimo(vb::Variante(p.massimo));
        }
    }
}

// Collects the amounts of the card in an array indexed as the fields are, which starts at zero.
// Each field is read under its own guard, so one that cannot be read stays 0 and the others still
// count. The place of the description stays 0.
M::Importi frmProspetti::Importi() const {
    M::Importi i{};
    for (int n = 0; n < M::kCampi && n < int(aDati_.size()); ++n) {
        if (n == M::kCampoDescrizione) continue;
        vb::IgnoraErrori("an empty or unreadable amount counts 0", [&] {
            i[size_t(n)] = aDati_[size_t(n)]->Valore().Nz(vb::Variante(Valuta())).CCur();
        });
    }
    return i;
}

void frmProspetti::ImpostaValore(int n, const Valuta& valore) {
    aDati_[size_t(n)]->Valore(vb::Variante(valore));
}

// The geometry of the input card by type, and the widths that follow the card's.
void frmProspetti::DisponiCarta() {
    // A resize can arrive before InizializzaInput has made the model, and the geometry depends on
    // the schedule's type.
    if (!modello_) return;
    const M::Geometria g = modello_->GeometriaTipo();
    // 120 twips are the two side margins of 60. At 15 twips a pixel, a card 900 pixels wide gives
    // 13500 - 120 = 13380 twips.
    const int larghezza = std::max(0, twips::DaPixelX(corInput0->width()) - 120);
    grdInput0->setGeometry(inPixel(QRect(60, 60, larghezza, g.altezzaGriglia)));
    corScheda0->setGeometry(inPixel(QRect(60, g.sopraScheda, larghezza, g.altezzaScheda)));
    etcRigenera->setGeometry(inPixel(QRect(kSinistraRigenera, kSopraRigenera, larghezza, kAltezzaEtichetta)));
    // The description reaches the right edge of the card.
    QLineEdit* descrizione = campi[M::kCampoDescrizione];
    descrizione->resize(
        std::max(twips::APixelX(1500), corScheda0->width() - descrizione->x() - twips::APixelX(120)),
        descrizione->height());
}

// --- frame events -----------------------------------------------------------------------------

void frmProspetti::MenuComando(long& nTipo, QString& cComando, int&, bool&) {
    // Other menu types are left to the frame; within type 2 just these two commands are handled.
    if (nTipo != 2) return;
    if (cComando == QLatin1String("AnteprimaRtf")) MostraAnteprimaRtf();
    if (cComando == QLatin1String("Rigenera")) Rigenera();
}

// Failures while reading pass false, so the message does not speak of an update that was not
// attempted.
void frmProspetti::ErroreArchivio(const vb::Errore& e, bool salvataggio) {
    QString testo = QStringLiteral("Errore %1 %2").arg(e.Number()).arg(e.Description());
    if (salvataggio) testo += QStringLiteral("\nAggiornamento NON effettuato.");
    vb::MsgBox(testo, vb::vbCritical, windowTitle(), this);
}

void frmProspetti::SchedaCarica(ArrayCampi&, long& IDRecord, QString&, int&) {
    std::optional<M::DatiProspetto> dati;
    try {
        dati = ArchivioProspetti::LeggiProspetto(IDRecord);
    } catch (const vb::Errore& e) {
        // The card keeps what it showed: the schedule could not be read.
        ErroreArchivio(e, false);
        return;
    }
    // Without a schedule for the record nothing is touched, neither the model nor the widgets.
    if (!dati) return;
    // The model comes first: the visibility of the fields, the geometry and the label for
    // regenerating all follow the schedule just loaded.
    modello_->CaricaProspetto(*dati, fileProgetto());
    AllineaScheda();
    DisponiCarta();
    objGridProspetto->Inizializza(grdInput0);
    objGridProspetto->DisabilitaInserimento(true);
    const M::Rigenerazione& r = modello_->EtichettaRigenera();
    etcRigenera->setText(r.didascalia);
    QFont f = etcRigenera->font();
    // Underline and hand cursor show that the label can be clicked; RigeneraProspetto tests the
    // same attiva flag, as a click on a plain label reaches it too.
    f.setUnderline(r.attiva);
    etcRigenera->setFont(f);
    if (r.attiva)
        etcRigenera->setCursor(Qt::PointingHandCursor);
    else
        etcRigenera->unsetCursor();
    if (modello_->Immobilizzazioni()) {
        // The calculation changes captions inside the model, so the labels are copied once more
        // after it.
        modello_->CalcolaImmobilizzazioni(Importi());
        AllineaEtichette();
    }
    CaricaGrigliaProspetto();
    // Filling the card is not a change by the user: the flag is cleared last, after the grid has
    // been loaded.
    modello_->ProspettoModificato(false);
}

void frmProspetti::SchedaVisualizza(ArrayCampi&, long nTipo, int& nScheda) {
    if (nTipo != 2 || nScheda != 0) return;
    modello_->ImpostaDidascalieImmobilizzazioni();
    AllineaEtichette();
}

void frmProspetti::SchedaModificata(ArrayCampi&, bool& lModificata) {
    // The answer comes from the model's flag, not from the fields; before the model exists the
    // card counts as unchanged.
    lModificata = modello_ && modello_->ProspettoModificato();
}

void frmProspetti::SchedaConferma(ArrayCampi&, long& IDRecord, bool& Annulla) {
    try {
        ArchivioProspetti::ConfermaProspetto(IDRecord);
    } catch (const vb::Errore& e) {
        ErroreArchivio(e);
        // The card stays open and still counts as modified, since the flag is cleared only after
        // the archive has accepted the confirmation.
        Annulla = true;
        return;
    }
    modello_->ProspettoModificato(false);
}

void frmProspetti::SchedaValidate(ArrayCampi&, bool&, int nControllo) {
    if (!modello_) return;
    // This step recalculates and shows the results; it refuses nothing, as Annulla is not used.
    modello_->CalcoliSchedaValidate(nControllo, Importi());
    AllineaEtichette();
}

// --- the amount fields ---------------------------------------------------------------------------

void frmProspetti::Convalida(int n) {
    bool cancel = false;
    qdExplorerBar1->DatiValidate(cancel, n);
    if (QDControls* c = Campo(n)) c->Validate(!cancel);
    modello_->CalcoliDopoConvalida(n, Importi());
    AllineaEtichette();
}

void frmProspetti::FuocoCambiato(QWidget* ora) {
    // The widget is null when the focus leaves the application; the hint then stays where it was.
    if (!modello_ || !ora) return;
    for (int n = M::kSequenza; n <= M::kImporto4; ++n) {
        if (ora != campi[n]) continue;
        // The hint may depend on the amounts typed so far, so they are passed along. The caption
        // is read from the model after this call, so that a text it sets is the one shown.
        const M::Suggerimento s = modello_->SuggerimentoPer(n, Importi());
        QLabel* l = etcLabel[5];
        l->move(campi[s.campo]->x() + twips::APixelX(s.scostamento), l->y());
        l->setText(modello_->EtichettaScheda(5).didascalia);
        return;
    }
}

// --- the grid ------------------------------------------------------------------------------------

void frmProspetti::ScriviRiga(long r, const M::RigaGriglia& riga) {
    for (int n = 1; n <= M::kColonne; ++n) {
        const M::Cella& c = riga[size_t(n)];
        grdInput0->TextMatrix(r, n, c.testo);
        if (c.valore) grdInput0->ValueMatrix(r, n, *c.valore);
        if (c.stile >= 0) grdInput0->CellFlags(r, n, c.stile);
    }
}

// The reverse of ScriviRiga, except that the style is not read back. The description and the type
// carry text only; the other columns get a value even where ScriviRiga had none to write.
M::RigaGriglia frmProspetti::LeggiRiga(long r) const {
    M::RigaGriglia riga;
    for (int n = 1; n <= M::kColonne; ++n) {
        M::Cella& c = riga[size_t(n)];
        c.testo = grdInput0->TextMatrix(r, n);
        if (n != M::kDescrizione && n != M::kTipo) c.valore = grdInput0->ValueMatrix(r, n);
    }
    return riga;
}

void frmProspetti::CaricaGrigliaProspetto() {
    const long id = qdExplorerBar1->IDRecord();
    // The fingerprint before the rows: a change committed between the two is taken for one made
    // after the reading, never missed.
    std::optional<QByteArray> impronta;
    vb::IgnoraErrori("without a fingerprint the next change of a row overwrites",
                     [&] { impronta = ArchivioProspetti::Impronta(id); });
    std::optional<ArchivioProspetti::Righe> righe;
    vb::IgnoraErrori("a schedule whose rows cannot be read keeps the rows shown",
                     [&] { righe = ArchivioProspetti::RigheProspetto(id); });
    if (righe) {
        // Rows and fingerprint are replaced together. If the rows cannot be read both old ones
        // stay, so the fingerprint still matches what the grid shows.
        impronta_ = impronta;
        grdInput0->Ridisegno(false);
        // Visible columns and headings are settled in the model first; AllineaColonne copies them
        // to the grid once the rows are loaded.
        modello_->ImpostaColonneVisibili(righe->numeroColonne);
        modello_->ImpostaIntestazioniGriglia();
        nRigaCorrente = 0;
        std::vector<std::vector<qdGriglia::Cella>> celle;
        for (const ArchivioProspetti::Riga& r : righe->righe) {
            ++nRigaCorrente;
            const M::RigaGriglia g = modello_->RigaDaArchivio(r);
            std::vector<qdGriglia::Cella> riga(M::kColonne);
            for (int n = 1; n <= M::kColonne; ++n) {
                const M::Cella& c = g[size_t(n)];
                // The row of the model is counted from 1 and that of the grid from 0: column 3
                // goes into riga[2].
                qdGriglia::Cella& x = riga[size_t(n - 1)];
                x.testo = c.testo;
                x.conValore = c.valore.has_value();
                // An absent value is stored as zero, and conValore keeps it apart from a true
                // zero.
                x.valore = c.valore.value_or(Valuta());
                x.stile = c.stile;
            }
            celle.push_back(std::move(riga));
        }
        grdInput0->Modello()->Carica(std::move(celle));
        AllineaColonne();
    }
    // The first row becomes the current one; an empty grid gets 0, which the row card and the
    // deletion take as no row.
    if (nRigaCorrente > 0 && grdInput0->Rows() > 0) grdInput0->Row(1);
    if (grdInput0->Rows() == 0) grdInput0->Row(0);
    grdInput0->Ridisegno(true);
    DimensionaGriglia();
    modello_->PresenzaRighe(grdInput0->Rows() > 0);
}

void frmProspetti::DimensionaGriglia() {
    grdInput0->Ridisegno(false);
    grdInput0->LarghezzaColonna(M::kRiga, M::kLarghezzaRiga);
    for (int n = M::kColonna1; n <= M::kColonna4; ++n) grdInput0->LarghezzaColonna(n, M::kLarghezzaImporto);
    // The description gets the width the model works out from the viewport. The rows are fitted
    // after this, since their text is laid out in the widths just set.
    grdInput0->LarghezzaColonna(M::kDescrizione,
                                modello_->LarghezzaDescrizione(grdInput0->viewport()->width()));
    for (long r = 1; r <= grdInput0->Rows(); ++r) grdInput0->AdattaRiga(r);
    grdInput0->Ridisegno(true);
}

void frmProspetti::OrdinaGriglia() {
    // Sorting moves rows, so a row number held from before is no longer good:
    // SchedaInternaConferma looks its row up again with RigaConId.
    grdInput0->Modello()->sort(M::kRiga - 1, Qt::AscendingOrder);
}

bool frmProspetti::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == corInput0 && evento->type() == QEvent::Resize) {
        DisponiCarta();
    } else if (oggetto == corScheda0 && evento->type() == QEvent::Hide && !aDati_.empty()) {
        // A row card left (confirmed or not) keeps nothing the check of the schedule's card
        // could refuse.
        for (auto& c : aDati_) {
            // The changed mark is cleared after the value, so that emptying the field does not
            // itself leave it marked.
            c->Valore(vb::Variante(QString()));
            c->CampoModificato(false);
        }
    } else if (oggetto == grdInput0 && evento->type() == QEvent::Resize) {
        // The description takes the width the grid has once it is laid out.
        if (modello_) QTimer::singleShot(0, this, [this] { DimensionaGriglia(); });
    } else if (oggetto == etcRigenera && evento->type() == QEvent::MouseButtonRelease) {
        // The regeneration may show messages: it runs once the click is over.
        QTimer::singleShot(0, this, [this] { RigeneraProspetto(); });
        // The click ends here, while the regeneration waits for the event loop.
        return true;
    } else if ((oggetto == grdInput0 && evento->type() == QEvent::KeyPress &&
                (static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Return ||
                 static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Enter)) ||
               (oggetto == grdInput0->viewport() && evento->type() == QEvent::MouseButtonDblClick)) {
        // Return, Enter and a double click open the row card; while it is already open the event
        // is swallowed without a second opening.
        if (!corScheda0->isVisible()) qdExplorerBar1->ModificaSchedaInterna();
        return true;
    }
    return QWidget::eventFilter(oggetto, evento);
}

// --- the row card ---------------------------------------------------------------------------------

void frmProspetti::SchedaInternaVisualizza(ArrayCampi&, int& nScheda, long nOperazione) {
    if (!modello_) return;
    // A fixed-asset schedule keeps the layout set when it was loaded; for the others the model
    // prepares the row card anew, and fields and columns follow it.
    if (!modello_->Immobilizzazioni()) {
        modello_->ImpostaSchedaRiga();
        AllineaScheda();
        AllineaColonne();
    }
    if (nScheda == 0) {
        M::ValoriScheda v;
        // A request to edit with no current row is treated as a new row, so an empty grid still
        // leads to a usable card.
        if (nOperazione == 1 || (nOperazione == 2 && grdInput0->Row() <= 0)) {
            std::optional<Valuta> massima;
            try {
                massima = ArchivioProspetti::SequenzaMassima(qdExplorerBar1->IDRecord());
            } catch (const vb::Errore& e) {
                // The row card opens with the sequence 1, and the user knows why.
                ErroreArchivio(e, false);
            }
            // The highest sequence is read from the archive, not from the grid, so rows added by
            // another workstation count too.
            v = modello_->NuovaRiga(massima);
            lRigaNuova = true;
            aDati_[M::kCampoDescrizione]->Valore(vb::Variante(QString()));
            ImpostaValore(M::kSequenza, v.importi[M::kSequenza]);
            // The two kinds of schedule use separate ranges of fields: kCosto to kSvalutazioni2
            // for fixed assets, kImporto1 to kImporto4 for the others. The same choice returns in
            // the check and in the confirmation and must stay the same there.
            const int da = modello_->Immobilizzazioni() ? M::kCosto : M::kImporto1;
            const int a = modello_->Immobilizzazioni() ? M::kSvalutazioni2 : M::kImporto4;
            for (int n = da; n <= a; ++n) ImpostaValore(n, Valuta());
        } else if (nOperazione == 2) {
            // The row is taken from the grid as shown, without a new reading of the archive; a
            // change made elsewhere comes to light at the saving, in CambiaRiga.
            const long r = grdInput0->Row();
            v = modello_->RigaInScheda(LeggiRiga(r));
            aDati_[M::kCampoDescrizione]->Valore(vb::Variante(v.descrizione));
            ImpostaValore(M::kSequenza, v.importi[M::kSequenza]);
            const int da = modello_->Immobilizzazioni() ? M::kCosto : M::kImporto1;
            const int a = modello_->Immobilizzazioni() ? M::kSvalutazioni2 : M::kImporto4;
            for (int n = da; n <= a; ++n) ImpostaValore(n, v.importi[size_t(n)]);
            nRigaCorrente = r;
            lRigaNuova = false;
        }
        // Identifier, level and type have no field on the card, so they wait in these members
        // until SchedaInternaConferma puts them back into the row.
        nIDRiga = v.id;
        nLivelloRiga = v.livello;
        cTipoRiga = v.tipo;
        // The values set above are not typed by the user, so the marks are cleared once the fields
        // are filled.
        for (auto& c : aDati_) c->CampoModificato(false);
    }
    modello_->MostraValoriCalcolati(Importi());
    AllineaEtichette();
}

// The field checks of the row card, in order; at the first failure the field keeps the
// focus and its message shows.
bool frmProspetti::VerificaCampi() {
    // The amounts of the other kind of schedule are left out: a hidden field that failed could not
    // be corrected by the user.
    std::vector<int> ordine{M::kSequenza};
    const int da = modello_->Immobilizzazioni() ? M::kCosto : M::kImporto1;
    const int a = modello_->Immobilizzazioni() ? M::kSvalutazioni2 : M::kImporto4;
    for (int n = da; n <= a; ++n) ordine.push_back(n);
    for (int n : ordine) {
        bool ok = aDati_[size_t(n)]->TestoCorretto(false, false);
        // An empty sequence, or 0, names no row: the field's own check lets it pass.
        if (ok && n == M::kSequenza && Importi()[M::kSequenza] < Valuta::daIntero(1)) {
            if (QDControls* c = Campo(n))
                c->ToolTipMessage(QStringLiteral("Valore minimo consentito: 1"), c->Descrizione(),
                                  TTIconError, true);
            ok = false;
        }
        if (!ok) {
            campi[n]->setFocus();
            return false;
        }
    }
    return true;
}

void frmProspetti::SchedaInternaConferma(ArrayCampi&, int& nScheda, long&, bool& Annulla) {
    if (nScheda != 0 || !modello_) return;
    if (!VerificaCampi()) {
        Annulla = true;
        return;
    }
    const int da = modello_->Immobilizzazioni() ? M::kCosto : M::kImporto1;
    const int a = modello_->Immobilizzazioni() ? M::kSvalutazioni2 : M::kImporto4;
    // Each amount is validated and recalculated again, so the model is up to date with the last
    // field typed before the row is built from it.
    for (int n = da; n <= a; ++n) Convalida(n);

    M::ValoriScheda v;
    v.importi = Importi();
    v.descrizione = aDati_[M::kCampoDescrizione]->Valore().testo();
    v.id = nIDRiga;
    v.livello = nLivelloRiga;
    v.tipo = cTipoRiga;
    M::RigaGriglia riga = modello_->RigaDaScheda(v);
    // The archive first: the grid shows the row only once it is stored.
    long id = 0;
    // The row is built before this call, so the archive and the grid get the same content; id
    // receives the identifier the archive gives back.
    const ModificheAltrove::Esito esito = CambiaRiga([&](const ArchivioProspetti::Verifica& verifica) {
        id = ArchivioProspetti::SalvaRiga(qdExplorerBar1->IDRecord(), M::ArchivioDaRiga(riga), *modello_,
                                          verifica);
    });
    if (esito.stato == ModificheAltrove::Stato::NonSalvato) ErroreArchivio(esito.errore);
    // Kept as typed, or closed on the rows as the other workstation saved them.
    if (!esito.Salvato()) {
        // After a reload Annulla stays false and the card closes on the new rows; in the other
        // unsaved cases it is true and the card stays open with what was typed.
        Annulla = esito.stato != ModificheAltrove::Stato::Ricaricato;
        return;
    }
    if (esito.stato == ModificheAltrove::Stato::Sovrascritto) {
        // The grid shows the schedule's rows as stored now, the other workstation's with this one.
        CaricaGrigliaProspetto();
        // The reload may have changed the number and order of the rows, so the saved one is found
        // again by its identifier.
        if (const long r = RigaConId(id)) nRigaCorrente = r;
        if (nRigaCorrente > 0) grdInput0->Row(nRigaCorrente);
        lRigaNuova = false;
        nIDRiga = id;
        qdExplorerBar1->RileggeDatabase();
        modello_->ProspettoModificato(true);
        return;
    }
    nIDRiga = id;
    // The grid row must carry the stored identifier: later changes and deletions read it from
    // there, and a new row had none from the archive until now.
    riga[M::kId].testo = QString::number(id);
    riga[M::kId].valore = Valuta::daIntero(id);
    grdInput0->Ridisegno(false);
    // A new row is added at the end and written there; an edited one is written over
    // nRigaCorrente, set when the card opened.
    if (lRigaNuova) {
        grdInput0->AggiungiRiga();
        nRigaCorrente = grdInput0->Rows();
        lRigaNuova = false;
    }
    ScriviRiga(nRigaCorrente, riga);
    AllineaColonne();
    grdInput0->AdattaRiga(nRigaCorrente);
    OrdinaGriglia();
    // With 10, 20 and 30 in the sorted column, a new 15 is written as row 4 and sorted to row 2;
    // the search by identifier then makes nRigaCorrente 2.
    if (const long r = RigaConId(id)) nRigaCorrente = r;
    grdInput0->Row(nRigaCorrente);
    grdInput0->Ridisegno(true);
    DimensionaGriglia();
    qdExplorerBar1->RileggeDatabase();
    // The row is stored, but the schedule as a whole still awaits ConfermaProspetto; until then
    // SchedaModificata reports a change.
    modello_->ProspettoModificato(true);
}

void frmProspetti::SchedaInternaElimina(ArrayCampi&, int& nScheda, bool&) {
    const long r = grdInput0->Row();
    // Row 0 means that nothing is selected. The message names the row by its number and
    // description, trimmed in case one is empty.
    if (nScheda != 0 || r < 1 || !modello_) return;
    const QString voce = (grdInput0->TextMatrix(r, M::kRiga) + QStringLiteral(" - ") +
                          grdInput0->TextMatrix(r, M::kDescrizione))
                             .trimmed();
    if (vb::MsgBox(QStringLiteral("Confermi l'eliminazione del prospetto\n") + voce + u'?',
                   vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, windowTitle(), this) != vb::vbYes)
        return;
    // The identifier is read before the change, as a reload inside CambiaRiga could put another
    // row at position r.
    const long idRiga = long(grdInput0->ValueMatrix(r, M::kId).parteIntera());
    const ModificheAltrove::Esito esito = CambiaRiga([&](const ArchivioProspetti::Verifica& verifica) {
        ArchivioProspetti::EliminaRiga(qdExplorerBar1->IDRecord(), idRiga, *modello_, verifica);
    });
    if (esito.stato == ModificheAltrove::Stato::NonSalvato) ErroreArchivio(esito.errore);
    // A failure or a refusal leaves the removal undone, so no row is taken out of the grid.
    if (!esito.Salvato()) return;
    if (esito.stato == ModificheAltrove::Stato::Sovrascritto) {
        CaricaGrigliaProspetto();
        modello_->ProspettoModificato(false);
        qdExplorerBar1->RileggeDatabase();
        return;
    }
    grdInput0->RimuoviRiga(r);
    DimensionaGriglia();
    // The current row steps back by one, within the rows left: after deleting row 4 of 4 with
    // nRigaCorrente 4, the lower of 3 and 3 is 3. It can reach 0, which the next line does not
    // select.
    nRigaCorrente = std::min<long>(nRigaCorrente - 1, grdInput0->Rows());
    if (grdInput0->Row() >= 2 && nRigaCorrente >= 1) grdInput0->Row(nRigaCorrente);
    modello_->ProspettoModificato(false);
    qdExplorerBar1->RileggeDatabase();
}

// Returns the grid row with the given identifier, or 0 when there is none; as rows start at 1,
// callers use 0 as "not found".
long frmProspetti::RigaConId(long id) const {
    for (long r = 1; r <= grdInput0->Rows(); ++r)
        if (grdInput0->ValueMatrix(r, M::kId) == Valuta::daIntero(id)) return r;
    return 0;
}

// Gives the rows in archive form, through the same two conversions whatever the row, so they can
// be compared with stored ones.
std::vector<M::RigaArchivio> frmProspetti::RigheMostrate() const {
    std::vector<M::RigaArchivio> righe;
    for (long r = 1; r <= grdInput0->Rows(); ++r) righe.push_back(M::ArchivioDaRiga(LeggiRiga(r)));
    return righe;
}

ModificheAltrove::Esito frmProspetti::CambiaRiga(
    const std::function<void(const ArchivioProspetti::Verifica& verifica)>& cambia) {
    // Another workstation may have changed the schedule's rows since the grid read them: the
    // user chooses; saved over them, only this row is written.
    const std::vector<M::RigaArchivio> mostrate = RigheMostrate();
    const ModificheAltrove::Finestra finestra{QStringLiteral("i dati del prospetto"),
                                              windowTitle(),
                                              this,
                                              [this] { CaricaGrigliaProspetto(); },
                                              {},
                                              ModificheAltrove::Sovrascrittura::SoloModifiche};
    return ModificheAltrove::Salva(
        [&](const std::optional<QByteArray>& letta, QByteArray* scritta) -> std::optional<vb::Errore> {
            // The check brings together the fingerprint of the rows read, the rows as shown and
            // the place for the new fingerprint; cambia hands it to the archive function that
            // writes or deletes.
            cambia({letta, &mostrate, scritta});
            return std::nullopt;
        },
        impronta_, finestra);
}

// --- commands ------------------------------------------------------------------------------------

void frmProspetti::Rigenera() {
    if (vb::MsgBox(
            QStringLiteral("Le modifiche operate manualmente dall'utente verranno eliminate e verranno "
                           "ripresi, automaticamente, gli attuali valori di bilancio.\nVuoi continuare?"),
            vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, windowTitle(), this) != vb::vbYes)
        return;
    // Lets the question disappear from the screen before the long work begins.
    QCoreApplication::processEvents();
    servizi::FinestraAttesa* attesa = servizi::Attesa();
    // The wait window is optional: the pointer may be null and is tested at each use.
    if (attesa) {
        attesa->Msg(QStringLiteral("Attendere prego, rigenerazione prospetti in corso..."), false, 2);
        attesa->Mostra(this);
    }
    QCoreApplication::processEvents();
    try {
        ArchivioProspetti::RigeneraTutti();
    } catch (const vb::Errore& e) {
        // The wait window is closed before the error message, so it does not stay up behind it.
        if (attesa) attesa->Scarica();
        ErroreArchivio(e);
        return;
    }
    qdExplorerBar1->RileggeDatabase();
    // The schedule on screen shows its rows as they are now, not the rows just replaced.
    if (qdExplorerBar1->Visualizza() == 2 && modello_ &&
        modello_->Prospetto().id == qdExplorerBar1->IDRecord())
        CaricaGrigliaProspetto();
    if (attesa) attesa->Scarica();
}

void frmProspetti::RigeneraProspetto() {
    // The call comes a moment after the click, so the conditions are tested here: a label that is
    // active and no row card open, whose row the reload would replace under the user.
    if (!modello_ || !modello_->EtichettaRigenera().attiva || qdExplorerBar1->SchedaInternaAperta() != 0)
        return;
    bool eseguita = false;
    try {
        eseguita = ArchivioProspetti::RigeneraProspetto(modello_->Prospetto());
    } catch (const vb::Errore& e) {
        ErroreArchivio(e);
        return;
    }
    // False means that nothing was regenerated, so the rows on screen still hold.
    if (!eseguita) return;
    CaricaGrigliaProspetto();
    qdExplorerBar1->RileggeDatabase();
}

void frmProspetti::MostraAnteprimaRtf() {
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio);
    const long id = qdExplorerBar1->IDRecord();
    try {
        // The schedule is confirmed before its ProspettoRtf is read for the preview; if that
        // fails, no document is written. The confirmation also clears the changed mark, as
        // SchedaConferma does.
        ArchivioProspetti::ConfermaProspetto(id);
        if (modello_) modello_->ProspettoModificato(false);
    } catch (const vb::Errore& e) {
        ErroreArchivio(e);
        return;
    }
    QString percorso;
    try {
        percorso = AnteprimaProspetto::ScriviDocumento(
            cartella, AnteprimaProspetto::Documento(ArchivioProspetti::ProspettoRtf(id)));
    } catch (const vb::Errore& e) {
        // Error 5 is told as the missing opening macro of the standard document; the other errors
        // get the general message about the file.
        vb::MsgBox(e.Number() == 5
                       ? QStringLiteral("Verificare che nel documento standard sia presente\nall'inizio "
                                        "la macro:\n[@INIZIODOCUMENTO]")
                       : QString::fromUtf8("Errore nell'apertura del file o file già aperto!"),
                   vb::vbCritical, windowTitle(), this);
        return;
    }
    QString errore;
    // A failure to open comes back as false with its text in errore, not as an exception, so it
    // stands outside the try.
    if (!AnteprimaProspetto::Apri(percorso, cartella, this, &errore))
        vb::MsgBox(errore, vb::vbCritical, windowTitle(), this);
}
