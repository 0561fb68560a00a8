/*
 * Builds the assistance window and drives its three cards: 0 the history, 1 the request, 2 the
 * introduction. The constructor makes the controls; the frame's events then bind the fields, load
 * the history, dress the card being shown and check a request before it is sent. An empty
 * cProtocollo means a new request, a filled one a reply to that practice, so it must be set before
 * card 1 opens. While occupata_ is set the links and the history's buttons do nothing and a close
 * is put off until dopoPasso. The visibility of the frame's OK button tells whether a request is
 * being written.
 */
#include "maintenance/assistenza/frmServizioAssistenza.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "classlib/ClassePercorso.h"
#include "classlib/QDTooltip.h"
#include "company/SchedaAzienda.h"
#include "formframe/RegistroFinestre.h"
#include "formframe/RegolaCampo.h"
#include "maintenance/FinestraFissa.h"
#include "maintenance/assistenza/ProtocolloAssistenza.h"
#include "maintenance/assistenza/SessioneAssistenza.h"
#include "platform/com/Fabbrica.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kTitolo = QStringLiteral("Servizio assistenza");
const QString kTitoloServizio = QStringLiteral("Servizio Assistenza");
constexpr int kAltezzaProgressoTwips = 1200;

QLabel* etichetta(QWidget* genitore, const QString& nome, const QString& testo) {
    auto* l = new QLabel(testo, genitore);
    l->setObjectName(nome);
    // QLabel guesses the format by default: a text that looks like markup would be rendered
    // instead of shown as written.
    l->setTextFormat(Qt::PlainText);
    return l;
}

void coloreTesto(QWidget* w, long vb) {
    QPalette p = w->palette();
    // The colour has red in its lowest byte and blue in the third: 0xC00000 gives red 0, green 0,
    // blue 192, a dark blue, and 0xC0C0C0 a light grey.
    const QColor c(int(vb & 0xFF), int((vb >> 8) & 0xFF), int((vb >> 16) & 0xFF));
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

}  // namespace

// --- the wrapping check box -------------------------------------------------------------

QRect CasellaACapo::areaTesto(int larghezza) const {
    QStyleOptionButton o;
    initStyleOption(&o);
    const int indicatore = style()->pixelMetric(QStyle::PM_IndicatorWidth, &o, this) +
                           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &o, this);
    // The height of 100000 leaves the wrapping unlimited; only the resulting height is used. With
    // a width of 300 and 20 for indicator and spacing, the text starts at 20 and wraps at 280. The
    // minimum of 20 keeps a very narrow box from asking for a zero or negative width.
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, qMax(20, larghezza - indicatore), 100000),
                                               Qt::TextWordWrap, text());
    return QRect(indicatore, 0, qMax(20, larghezza - indicatore), r.height());
}

// The taller of text and indicator decides; the 2 extra pixels leave room for the text, which
// paintEvent draws one pixel lower.
int CasellaACapo::heightForWidth(int larghezza) const {
    QStyleOptionButton o;
    initStyleOption(&o);
    return qMax(areaTesto(larghezza).height(), style()->pixelMetric(QStyle::PM_IndicatorHeight, &o, this)) +
           2;
}

QSize CasellaACapo::sizeHint() const {
    // The height depends on the width, so a hint needs some width to start from; the height is
    // then worked out for that one.
    const int larghezza = 300;
    return {larghezza, heightForWidth(larghezza)};
}

QSize CasellaACapo::minimumSizeHint() const {
    return {60, heightForWidth(60)};
}

bool CasellaACapo::hitButton(const QPoint& punto) const {
    // The whole widget toggles the box, so that a click on any of the wrapped lines counts, not
    // only one where the style expects a single-line label.
    return rect().contains(punto);
}

void CasellaACapo::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton o;
    initStyleOption(&o);
    // The style draws the indicator alone; with the text left in the option it would also draw it
    // on one line, under the wrapped one painted below.
    o.text.clear();
    const QRect testo = areaTesto(width());
    // As high as one line of text at most, so that the indicator sits beside the first line and
    // not at the middle of the whole paragraph.
    o.rect = QRect(0, 0, testo.left(), qMin(height(), fontMetrics().height() + 2));
    p.drawControl(QStyle::CE_CheckBox, o);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(testo.adjusted(0, 1, 0, 1), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
}

// --- the window ---------------------------------------------------------------------------

frmServizioAssistenza::frmServizioAssistenza(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmServizioAssistenza"));
    setWindowTitle(kTitolo);
    setAttribute(Qt::WA_DeleteOnClose);
    FinestraFissa::Imposta(this, kLarghezza, kAltezza, Qt::Window);
    // The cards come before the crea... methods, which give their controls one of these frames as
    // parent. The filter on each lets eventFilter see its resizing and its showing.
    for (int i = 0; i < 3; ++i) {
        corInput[i] = new QFrame(this);
        corInput[i]->setObjectName(QStringLiteral("corInput%1").arg(i));
        corInput[i]->installEventFilter(this);
    }
    creaCronologia();
    creaRichiesta();
    creaIntroduzione();
    cmdButton[0] = new QPushButton(QStringLiteral("&Annulla"), this);
    cmdButton[0]->setObjectName(QStringLiteral("cmdButton0"));
    cmdButton[0]->setProperty("CausesValidation", false);
    cmdButton[0]->hide();
    // Connected only here because the buttons are born in different places: 1 and 2 in
    // creaCronologia, 0 just above.
    for (int i = 0; i < 3; ++i)
        connect(cmdButton[i], &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
    creaProgresso();
    qdExplorerBar1 = new qdExplorerBar(this, this);
    // Installed after the frame's: the window sees its keys and its closing first.
    installEventFilter(this);
    // On the whole application, so that Esc is seen whichever control has the focus. eventFilter
    // therefore gets the events of other windows too and must test the object before acting.
    qApp->installEventFilter(this);
}

frmServizioAssistenza::~frmServizioAssistenza() {
    // qApp is null when the application object has already gone before the window.
    if (qApp) qApp->removeEventFilter(this);
}

void frmServizioAssistenza::creaCronologia() {
    QFrame* c = corInput[0];
    grdCronologia = new QTableView(c);
    grdCronologia->setObjectName(QStringLiteral("grdCronologia"));
    cronologia_ = new CronologiaAssistenza::ModelloCronologia(this);
    CronologiaAssistenza::PreparaVista(grdCronologia, cronologia_);
    connect(grdCronologia->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { rigaScelta(); });
    cmdButton[2] = new QPushButton(QStringLiteral("&Nuova richiesta"), c);
    cmdButton[2]->setObjectName(QStringLiteral("cmdButton2"));
    cmdButton[1] = new QPushButton(QStringLiteral("&Rispondi"), c);
    cmdButton[1]->setObjectName(QStringLiteral("cmdButton1"));
    // There is no row to reply to yet; rigaScelta enables it at the first selection.
    cmdButton[1]->setEnabled(false);
    etcLabel[11] = etichetta(c, QStringLiteral("etcLabel11"),
                             QStringLiteral("Nessuna richiesta inviata al Servizio Assistenza!"));
    etcLabel[11]->setAlignment(Qt::AlignCenter);
}

void frmServizioAssistenza::creaRichiesta() {
    QFrame* c = corInput[1];
    auto* g = new QGridLayout(c);
    g->setContentsMargins(4, 4, 4, 4);
    g->setVerticalSpacing(4);
    int riga = 0;
    // Places one row and moves riga on. The number n is the label's index in etcLabel, unrelated
    // to the row: the first call puts label 0 in row 0, the second label 5 in row 1. The control
    // spans columns 1 and 2, which only the company code and its name use separately.
    const auto campo = [&](int n, const QString& testo, QWidget* controllo) {
        etcLabel[n] = etichetta(c, QStringLiteral("etcLabel%1").arg(n), testo);
        g->addWidget(etcLabel[n], riga, 0, Qt::AlignTop);
        g->addWidget(controllo, riga++, 1, 1, 2);
    };
    txtMittente = new QLineEdit(c);
    txtMittente->setObjectName(QStringLiteral("txtMittente"));
    campo(0, QStringLiteral("Azienda"), txtMittente);
    txtUtente = new QLineEdit(c);
    txtUtente->setObjectName(QStringLiteral("txtUtente"));
    campo(5, QStringLiteral("Utente"), txtUtente);
    txtOggetto = new QLineEdit(c);
    txtOggetto->setObjectName(QStringLiteral("txtOggetto"));
    campo(2, QStringLiteral("Oggetto"), txtOggetto);
    txtProblema = new QPlainTextEdit(c);
    txtProblema->setObjectName(QStringLiteral("txtProblema"));
    txtProblema->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtProblema->setTabChangesFocus(true);
    campo(3, QStringLiteral("Descrizione"), txtProblema);
    // The row just placed, the description's: four fields fill rows 0 to 3 and leave riga at 4, so
    // row 3 takes the spare height.
    g->setRowStretch(riga - 1, 1);
    etcLabel[1] =
        etichetta(c, QStringLiteral("etcLabel1"),
                  QStringLiteral("Motivazione della richiesta d'assistenza, descrizione dettagliata della "
                                 "problematica riscontrata."));
    etcLabel[1]->setWordWrap(true);
    g->addWidget(etcLabel[1], riga++, 1, 1, 2);
    chkInviaArchivi = new CasellaACapo(
        QStringLiteral("Invia copia archivi azienda al Servizio Assistenza per la verifica del problema"), c);
    chkInviaArchivi->setObjectName(QStringLiteral("chkInviaArchivi"));
    // Ticked before its signal is connected at the end of this method: chkInviaArchivi_Click uses
    // txtCodice, etcLabel[19] and etcDescrizione, which do not exist yet.
    chkInviaArchivi->setChecked(true);
    campo(4, QStringLiteral("Allegato"), chkInviaArchivi);
    etcLabel[19] = etichetta(c, QStringLiteral("etcLabel19"), QStringLiteral("Codice azienda"));
    txtCodice = new QLineEdit(c);
    txtCodice->setObjectName(QStringLiteral("txtCodice"));
    txtCodice->setFixedWidth(twips::APixelX(1500));
    etcDescrizione = etichetta(c, QStringLiteral("etcDescrizione"), QString());
    g->addWidget(etcLabel[19], riga, 0);
    g->addWidget(txtCodice, riga, 1);
    g->addWidget(etcDescrizione, riga++, 2);
    chkProva = new CasellaACapo(
        QStringLiteral(
            "Questo messaggio verrà regolarmente inoltrato con le stesse modalità del reale servizio di "
            "assistenza. Non verrà letto dal personale di assistenza ma si riceverà una risposta "
            "automatica dal server di sistema."),
        c);
    chkProva->setObjectName(QStringLiteral("chkProva"));
    // The grey of the unticked state, the same that chkProva_Click gives, since no signal has run
    // yet.
    coloreTesto(chkProva, 0xC0C0C0);
    campo(6, QStringLiteral("Test di trasmissione"), chkProva);
    g->setColumnStretch(2, 1);
    setTabOrder(txtMittente, txtUtente);
    setTabOrder(txtUtente, txtOggetto);
    setTabOrder(txtOggetto, txtProblema);
    setTabOrder(txtProblema, chkInviaArchivi);
    setTabOrder(chkInviaArchivi, txtCodice);
    // Handed to the backup, never shown.
    lswElenco = new QTreeWidget(c);
    lswElenco->setObjectName(QStringLiteral("lswElenco"));
    lswElenco->hide();
    chkAzienda = new QCheckBox(QStringLiteral("Studio"), c);
    chkAzienda->setObjectName(QStringLiteral("chkAzienda"));
    chkDocumenti = new QCheckBox(QStringLiteral("Includi documenti standard"), c);
    chkDocumenti->setObjectName(QStringLiteral("chkDocumenti"));
    for (QCheckBox* x : {chkAzienda, chkDocumenti}) {
        x->setChecked(true);
        x->hide();
    }
    connect(chkInviaArchivi, &QCheckBox::toggled, this, [this] { chkInviaArchivi_Click(); });
    connect(chkProva, &QCheckBox::toggled, this, [this] { chkProva_Click(); });
}

void frmServizioAssistenza::creaIntroduzione() {
    QFrame* c = corInput[2];
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(2);
    const auto testo = [&](int n, const QString& t, bool rientro = false) {
        etcLabel[n] = etichetta(c, QStringLiteral("etcLabel%1").arg(n), t);
        etcLabel[n]->setWordWrap(true);
        if (rientro) etcLabel[n]->setIndent(20);
        v->addWidget(etcLabel[n]);
    };
    // A link is a label dressed as one; its click reaches the window through eventFilter, which
    // knows the numbers 14 to 17. A new link needs its number there and a branch in
    // etcLabel_Click.
    const auto collegamento = [&](int n, const QString& t) {
        testo(n, t);
        QFont f = etcLabel[n]->font();
        f.setUnderline(true);
        f.setBold(true);
        etcLabel[n]->setFont(f);
        coloreTesto(etcLabel[n], 0xC00000);
        etcLabel[n]->setCursor(Qt::PointingHandCursor);
        etcLabel[n]->installEventFilter(this);
    };
    testo(12,
          QStringLiteral("Questo servizio permette di inviare un messaggio al Servizio Assistenza in modo "
                         "semplice ed automatico."));
    v->addSpacing(8);
    testo(13, QStringLiteral("Se si è connessi ad internet è possibile selezionare:"));
    collegamento(14, QStringLiteral("Richiesta assistenza"));
    testo(
        9,
        QStringLiteral("per richiedere assistenza, preparando un nuovo messaggio ed inviandolo al servizio;"),
        true);
    collegamento(15, QStringLiteral("Messaggi in arrivo"));
    testo(7, QStringLiteral("per ricevere, se disponibili, le risposte ai messaggi inviati;"), true);
    collegamento(17, QStringLiteral("Test di trasmissione"));
    testo(18, QStringLiteral("per verificare la funzionalità del servizio, inviando un messaggio di prova."),
          true);
    v->addSpacing(8);
    testo(8, QStringLiteral("Se non si è connessi ad internet è possibile selezionare:"));
    collegamento(16, QStringLiteral("Cronologia"));
    testo(10, QStringLiteral("per visualizzare tutti i messaggi inviati e ricevuti."), true);
    v->addStretch(1);
}

void frmServizioAssistenza::creaProgresso() {
    // A child of the window and not of a card, so that it can lie over whichever card is shown.
    corProgress = new QFrame(this);
    corProgress->setObjectName(QStringLiteral("corProgress"));
    corProgress->setFrameShape(QFrame::StyledPanel);
    corProgress->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(corProgress);
    v->setContentsMargins(6, 4, 6, 4);
    etcUserInfo = etichetta(corProgress, QStringLiteral("etcUserInfo"), QString());
    barProgress = new QProgressBar(corProgress);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setTextVisible(false);
    // Hidden until a transfer needs it; SessioneAssistenza moves the bar only while it is visible.
    barProgress->hide();
    etcFTPInfo = etichetta(corProgress, QStringLiteral("etcFTPInfo"), QString());
    v->addWidget(etcUserInfo);
    v->addWidget(barProgress);
    v->addWidget(etcFTPInfo);
    corProgress->hide();
}

void frmServizioAssistenza::disponiCronologia() {
    const QRect r = corInput[0]->rect();
    const int alto = cmdButton[2]->sizeHint().height();
    const int larghezza = twips::APixelX(1700);
    const int sotto = r.height() - alto - 4;
    // Two buttons at the bottom right with 4 pixels between and beside them: in a card 600 wide
    // with buttons of 100, this one starts at 392 and the other at 496.
    cmdButton[2]->setGeometry(r.width() - 2 * larghezza - 8, sotto, larghezza, alto);
    cmdButton[1]->setGeometry(r.width() - larghezza - 4, sotto, larghezza, alto);
    // The grid ends 6 pixels above the buttons, less riduzioneGriglia_, and never gets lower than
    // 40 pixels even when the card is tiny.
    const QRect griglia(0, 0, r.width(), qMax(40, sotto - 6 - riduzioneGriglia_));
    grdCronologia->setGeometry(griglia);
    // The notice takes the grid's own rectangle because SchedaVisualizza shows only one of the
    // two.
    etcLabel[11]->setGeometry(griglia);
}

void frmServizioAssistenza::posizionaProgresso() {
    const QRect schede = corInput[0]->geometry();
    const int altezza = twips::APixelY(kAltezzaProgressoTwips);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a card from 0 to 399
    // and a frame 80 high give a top of 320, flush with the card's lower edge.
    corProgress->setGeometry(schede.left(), schede.bottom() - altezza + 1, schede.width(), altezza);
}

int frmServizioAssistenza::righeCronologia() const {
    return cronologia_ ? cronologia_->rowCount() : 0;
}

// --- events of the frame ----------------------------------------------------------------

void frmServizioAssistenza::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    // One for each index from 0 to 6 that InizializzaInput fills; a field added there needs this
    // number raised.
    nInput = 7;
    sessione_.reset();
}

void frmServizioAssistenza::InizializzaInput(ArrayCampi& aDati) {
    using SchedaAzienda::ImpostaCampo;
    ImpostaCampo(aDati, 0, txtMittente, {QStringLiteral("Azienda"), QdTextBoxNORMALE, 50, true, false});
    // The class library's field has no multi-line text: the window checks that it is filled.
    ImpostaCampo(aDati, 1, txtProblema, {QStringLiteral("Descrizione"), QdTextBoxNORMALE, 0, false, false});
    ImpostaCampo(aDati, 2, txtOggetto, {QStringLiteral("Oggetto"), QdTextBoxNORMALE, 50, true, false});
    // The two check boxes are bound directly, without the caption and length rules the text fields
    // get.
    aDati[3]->QDOggetto(chkInviaArchivi);
    ImpostaCampo(aDati, 4, txtUtente, {QStringLiteral("Utente"), QdTextBoxNORMALE, 20, true, false});
    aDati[5]->QDOggetto(chkProva);
    ImpostaCampo(aDati, 6, txtCodice, {QStringLiteral("Codice azienda"), QdTextBoxNORMALE, 10, true, true});
    if (QDControls* codice = SchedaAzienda::Campo(aDati, 6)) {
        codice->DisabilitaApostrofo(true);
        // F2 and F4: the list of companies puts the code and the name in their places.
        if (QWidget* principale = RegistroFinestre::Principale())
            codice->FunzioneRicerca(principale, QStringLiteral("ElencoApriAzienda"), txtCodice,
                                    etcDescrizione);
    }
    // The typed code takes the place of @VALORE; Trim on the column lets a code stored with
    // padding match. The name found goes to the label beside the code.
    aDati[6]->ParametriVari(
        {QStringLiteral("VerificaCodice"), QStringLiteral("dbDatiStudio"),
         QStringLiteral("SELECT Descrizione FROM ElencoAziende WHERE Trim(Codice)='@VALORE'"),
         qdScheda::Posizione(etcDescrizione), QStringLiteral("Descrizione")});
    // Leaving the code or the description checks it at once.
    SchedaAzienda::ControllaAllUscita(aDati, qdExplorerBar1, {6, 1});
    cProtocollo.clear();
    cProtocolloPratica.clear();
    txtCodice->setText(mDittaInLinea::CodiceDittaInLinea);
    etcDescrizione->setText(mDittaInLinea::RagioneSocialeInLinea);
}

void frmServizioAssistenza::SchedaAzzera(ArrayCampi&, QString&) {
    // The card cleared by the frame opens as the window opens: archives ticked, the company in
    // line's code.
    chkInviaArchivi->setChecked(true);
    // Written after the tick: ticking an unticked box runs chkInviaArchivi_Click, which puts the
    // remembered code back and would overwrite this one.
    txtCodice->setText(mDittaInLinea::CodiceDittaInLinea);
    etcDescrizione->setText(mDittaInLinea::RagioneSocialeInLinea);
}

void frmServizioAssistenza::SchedaCarica(ArrayCampi&, long&, QString&, int& nScheda) {
    // The window's own "&Annulla" lies exactly over the frame's. SchedaVisualizza then shows one
    // or the other, so the user sees a single button whose action depends on the history.
    cmdButton[0]->setGeometry(qdExplorerBar1->ButtonANNULLA()->geometry());
    cmdButton[0]->raise();
    CaricaCronologia();
    nScheda = 3;
}

void frmServizioAssistenza::SchedaVisualizza(ArrayCampi&, long, int& nScheda) {
    QPushButton* ok = qdExplorerBar1->ButtonOK();
    QPushButton* annulla = qdExplorerBar1->ButtonANNULLA();
    if (nScheda == 1) {
        // Read before a new protocol is made below: afterwards cProtocollo is filled in every case
        // and a new request would look like a reply, whose test mark cannot be changed.
        chkProva->setEnabled(cProtocollo.isEmpty());
        if (ProtocolloAssistenza::DiProva(cProtocollo)) chkProva->setChecked(true);
        // The test box appears only when already ticked, by the link of the introduction or by a
        // test practice, so an ordinary request does not offer it.
        chkProva->setVisible(chkProva->isChecked());
        etcLabel[6]->setVisible(chkProva->isChecked());
        // Made only when missing: a reply keeps its practice's protocol, and a card shown again
        // keeps the one it had.
        if (cProtocollo.isEmpty()) cProtocollo = ProtocolloAssistenza::NuovoProtocollo();
        txtOggetto->setToolTip(QStringLiteral("Protocollo: ") + cProtocollo);
        ok->setText(QStringLiteral("&Invia"));
        const bool storia = righeCronologia() > 0;
        // With a history to go back to, the window's button returns to it after asking about the
        // text; without one, the frame's own button stays.
        annulla->setVisible(!storia);
        cmdButton[0]->setVisible(storia);
        if (storia) cmdButton[0]->raise();
    } else if (nScheda == 2) {
        qdExplorerBar1->NascondiSchedaInput(3);
        corInput[2]->setEnabled(true);
    } else if (nScheda == 0) {
        // Going back to the history ends the request: the next one gets a new protocol, unless the
        // reply button sets that of a practice first.
        cProtocollo.clear();
        cProtocolloPratica.clear();
        txtOggetto->clear();
        txtProblema->clear();
        // A reply had locked it.
        txtOggetto->setEnabled(true);
        annulla->show();
        cmdButton[0]->hide();
        const bool storia = righeCronologia() > 0;
        etcLabel[11]->setVisible(!storia);
        grdCronologia->setVisible(storia);
    }
    // Other methods rely on this: RichiestaScritta finds nothing to save while OK is hidden, and
    // cmdButton_Click then takes "&Annulla" as an interruption of the send.
    ok->setVisible(nScheda == 1);
}

void frmServizioAssistenza::SchedaModificata(ArrayCampi&, bool& lModificata) {
    lModificata = RichiestaScritta();
}

bool frmServizioAssistenza::RichiestaScritta() const {
    // Outside the request card, during a send or a reception, or with OK hidden there is no text
    // that leaving would lose.
    if (qdExplorerBar1->SchedaInput() != 1 || occupata_ || !qdExplorerBar1->ButtonOK()->isVisible())
        return false;
    const auto scritto = [](const QString& testo) { return !testo.trimmed().isEmpty(); };
    // A reply's subject is the practice's, written by the window.
    return scritto(txtMittente->text()) || scritto(txtUtente->text()) ||
           scritto(txtProblema->toPlainText()) || (txtOggetto->isEnabled() && scritto(txtOggetto->text()));
}

// True means that the card may be left. With nothing written no question is asked.
bool frmServizioAssistenza::LasciaRichiesta() {
    if (!RichiestaScritta()) return true;
    switch (vb::MsgBox(qdExplorerBar::DomandaSalvataggio(), vb::vbYesNoCancel | vb::vbQuestion, QString(),
                       this)) {
        case vb::vbYes:
            // Saving the request is sending it: the confirmation, with its checks.
            qdExplorerBar1->Conferma();
            // False even though the user agreed: the caller must not change card, because the
            // confirmation has taken over from here.
            return false;
        case vb::vbNo:
            return true;
        default:
            return false;
    }
}

void frmServizioAssistenza::SchedaValidate(ArrayCampi&, bool& Annulla, int nControllo) {
    // Acts only for the value 255 and when the request has not been cancelled already; a single
    // field's check passes through untouched.
    if (nControllo != 255 || Annulla) return;
    if (!controllaDescrizione()) {
        Annulla = true;
        return;
    }
    // After the description and before the last question, so that no archive is copied for an
    // incomplete request. If the user then declines, the copies stay in the temporary folder until
    // the next run empties it.
    if (chkInviaArchivi->isChecked() && !copiaArchiviMagazzino()) {
        Annulla = true;
        return;
    }
    if (vb::MsgBox(
            QStringLiteral("Si stanno per inviare informazioni al Servizio Assistenza: accertarsi di essere "
                           "connessi ad internet!\r\n\r\nSelezionare OK per continuare, altrimenti ANNULLA "
                           "per rinunciare."),
            vb::vbOKCancel | vb::vbInformation, kTitoloServizio, this) != vb::vbOK)
        Annulla = true;
}

bool frmServizioAssistenza::controllaDescrizione() {
    if (txtProblema->toPlainText().trimmed().isEmpty()) {
        vb::MsgBox(QStringLiteral("Il campo Descrizione è obbligatorio!"), vb::vbExclamation, kTitolo, this);
        txtProblema->setFocus();
        return false;
    }
    // Counts the text as typed, blanks and line ends included: 50 characters pass without a
    // question, 49 ask for confirmation.
    if (txtProblema->toPlainText().size() >= 50) return true;
    if (vb::MsgBox(
            QStringLiteral("Le informazioni inserite potrebbero non essere sufficenti per il servizio "
                           "assistenza: è consigliabile inserire una descrizione più dettagliata!\r\n\r\n"
                           "Selezionare OK per continuare comunque, altrimenti selezionare ANNULLA per "
                           "integrare il messaggio."),
            vb::vbOKCancel | vb::vbExclamation, kTitolo, this) == vb::vbOK)
        return true;
    txtProblema->setFocus();
    return false;
}

// The warehouse archives of the company in line are copied into the temporary folder's
// "Corvane", emptied of its plain files first (the replies' folders stay), through the
// archive engine, so that a copy is a consistent archive.
bool frmServizioAssistenza::copiaArchiviMagazzino() {
    const QString temporanea = os::CartellaTemporanea();
    // Without a temporary folder, or without a company in line further down, there is nothing to
    // copy and the confirmation goes on.
    if (temporanea.isEmpty()) return true;
    const QString cartella = temporanea + QStringLiteral("Corvane/");
    vb::IgnoraErrori("the folder may exist already or not be creatable", [&] {
        if (auto percorso = com::Fabbrica::Crea<classlib::ClassePercorso>())
            percorso->CreaDirectory(cartella);
    });
    // Without this, archives copied for an earlier request or another company would remain among
    // the new ones.
    for (const QFileInfo& f : QDir(cartella).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(f.absoluteFilePath());
    const QString ditta = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea);
    if (ditta.isEmpty()) return true;
    // The listing gives bare names, joined again to the folder below; ditta must therefore end
    // with its separator.
    for (const QString& nome : os::ElencoFile(ditta + QStringLiteral("MAGAZZINO*.MDB"))) {
        // Repeats the same archive until it is copied or the user gives up, since another user's
        // program may be holding it. Archives already copied are not done again.
        while (true) {
            bool copiato = false;
            try {
                db::CopiaArchivio(ditta + nome, cartella + nome, os::PasswordArchivi());
                copiato = true;
            } catch (const vb::Errore& e) {
                // A file that is no archive of ours is copied as it is.
                copiato = e.Number() == 3343 && os::CopiaFile(ditta + nome, cartella + nome);
            }
            if (copiato) break;
            if (vb::MsgBox(QStringLiteral(
                               "Per inviare gli archivi al Servizio Assistenza è necessario che nessun "
                               "altro utente utilizzi il programma durante la fase di invio: verificare e "
                               "premere OK per continuare."),
                           vb::vbOKCancel | vb::vbExclamation, vb::TitoloProgramma(), this) != vb::vbOK)
                return false;
        }
    }
    return true;
}

void frmServizioAssistenza::MenuComando(long& nTipo, QString& cComando, int& nScheda, bool& AnnullaComando) {
    // The reception is carried out here, so the frame's own handling is cancelled. In these
    // commands the cards count from 1: nScheda 1 is the history, which SchedaInput and
    // SchedaVisualizza call 0.
    if (nTipo == 2 && cComando == QLatin1String("RicezioneMessaggi")) {
        AnnullaComando = true;
        CercaRisposte();
    }
    // The history card empties the request's subject and description: asked first.
    if (nTipo == 2 && cComando == QLatin1String("Scheda") && nScheda == 1 && !LasciaRichiesta())
        AnnullaComando = true;
}

// --- handlers of the controls -----------------------------------------------------------

void frmServizioAssistenza::chkInviaArchivi_Click() {
    const bool spuntato = chkInviaArchivi->isChecked();
    etcLabel[19]->setEnabled(spuntato);
    txtCodice->setEnabled(spuntato);
    etcDescrizione->setVisible(spuntato);
    if (spuntato) {
        // The box's Tag property keeps the code while the archives are not sent: unticking with
        // "12" in the field stores "12" and empties it, ticking again brings it back.
        txtCodice->setText(txtCodice->property("Tag").toString());
    } else {
        txtCodice->setProperty("Tag", txtCodice->text());
        txtCodice->clear();
    }
}

void frmServizioAssistenza::chkProva_Click() {
    coloreTesto(chkProva, chkProva->isChecked() ? 0xC00000 : 0xC0C0C0);
}

void frmServizioAssistenza::rigaScelta() {
    // Only ever enables the button; when the selection has since been lost, cmdButton_Click finds
    // no row and returns.
    if (grdCronologia->selectionModel()->hasSelection()) cmdButton[1]->setEnabled(true);
}

void frmServizioAssistenza::cmdButton_Click(int Index) {
    if (Index == 0) {
        // One button, two meanings: with OK visible it leaves the request being written, otherwise
        // it interrupts the running session.
        if (qdExplorerBar1->ButtonOK()->isVisible()) {
            if (LasciaRichiesta()) qdExplorerBar1->SchedaInput(0);
            return;
        }
        if (!sessione_) return;
        if (vb::MsgBox(
                QStringLiteral("Si è sicuri di voler interrompere la richiesta al Servizio Assistenza ?"),
                vb::vbYesNo | vb::vbExclamation, kTitolo, this) != vb::vbYes)
            return;
        // Stopped at once: the user has decided; then told.
        if (sessione_) sessione_->Interrompi();
        etcUserInfo->setText(QStringLiteral("Annullamento invio..."));
        vb::MsgBox(QStringLiteral("La richiesta al Servizio Assistenza è stata interrotta dall'utente!"),
                   vb::vbExclamation, kTitolo, this);
        return;
    }
    // Placed after the branch of button 0, which must keep working while a step runs; starting
    // another request must not.
    if (occupata_) return;
    if (Index == 2) {
        qdExplorerBar1->SchedaInput(1);
        return;
    }
    const QModelIndexList scelte = grdCronologia->selectionModel()->selectedRows();
    if (scelte.isEmpty()) return;
    const int r = scelte.first().row();
    const auto cella = [&](int colonna) { return cronologia_->index(r, colonna); };
    const QString protocollo = cella(CronologiaAssistenza::kProtocollo).data().toString();
    // The colour is read back from the model; a cell without one gives an invalid QColor, which
    // equals neither of the colours compared below.
    const auto sfondo = [&](int colonna) {
        const QVariant v = cella(colonna).data(Qt::BackgroundRole);
        return v.isValid() ? v.value<QColor>() : QColor();
    };
    // A practice counts as closed by the colour of its row, in either of the two columns. Changing
    // how the history is coloured changes this test as well.
    const bool chiusa =
        sfondo(CronologiaAssistenza::kMittente) ==
            QDTooltip::ColoreVB(CronologiaAssistenza::kColoreMessaggioChiusa) ||
        sfondo(CronologiaAssistenza::kBody) == QDTooltip::ColoreVB(CronologiaAssistenza::kColoreChiusa);
    // A test practice is never asked about, since a reply to it reopens nothing that matters to
    // the user.
    if (!ProtocolloAssistenza::DiProva(protocollo) && chiusa &&
        vb::MsgBox(
            QStringLiteral("Avvertenza: si sta mandando una richiesta con riferimento ad una pratica già "
                           "chiusa che verrà così riaperta; si vuole proseguire comunque ?"),
            vb::vbYesNo | vb::vbExclamation, kTitoloServizio, this) != vb::vbYes)
        return;
    // Subject and protocol are filled before the card opens: with cProtocollo empty,
    // SchedaVisualizza would make a new protocol and the reply would lose its practice. A subject
    // "Stampa" becomes "RE: Stampa".
    txtOggetto->setText(QStringLiteral("RE: ") + cella(CronologiaAssistenza::kOggetto).data().toString());
    txtOggetto->setEnabled(false);
    // The practice's protocol is kept apart too, for a retry after a failed send.
    cProtocollo = protocollo;
    cProtocolloPratica = protocollo;
    qdExplorerBar1->SchedaInput(1);
}

void frmServizioAssistenza::etcLabel_Click(int Index) {
    if (occupata_) return;
    if (Index == 14) {
        qdExplorerBar1->SchedaInput(1);
    } else if (Index == 15) {
        // Through MenuComando, so that the link and the menu share one path; its parameters are
        // references and need variables, whose final values are not used here.
        long tipo = 2;
        QString comando = QStringLiteral("RicezioneMessaggi");
        int scheda = 1;
        bool annulla = false;
        MenuComando(tipo, comando, scheda, annulla);
    } else if (Index == 16) {
        qdExplorerBar1->SchedaInput(0);
    } else if (Index == 17) {
        // Ticked before the card opens, because SchedaVisualizza shows the test box only when it
        // finds it ticked.
        chkProva->setChecked(true);
        qdExplorerBar1->SchedaInput(1);
    }
}

void frmServizioAssistenza::dopoPasso() {
    // Cleared before the close is asked for, or eventFilter would refuse it again.
    occupata_ = false;
    // Closed from the event loop and not from here: the window deletes itself on closing, and the
    // methods of the step that has just ended are still on the stack.
    if (chiudere_) QTimer::singleShot(0, this, [this] { close(); });
}

bool frmServizioAssistenza::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == corInput[0] && evento->type() == QEvent::Resize) {
        disponiCronologia();
        // The event still goes on to the card, as it does after the showing below.
        return false;
    }
    if (evento->type() == QEvent::Show)
        for (int i = 0; i < 3; ++i)
            if (oggetto == corInput[i]) {
                // The card shown is the only one: the fields of the others are not there to
                // be checked when the focus moves to this one.
                for (int j = 0; j < 3; ++j)
                    if (j != i) corInput[j]->hide();
                return false;
            }
    if (oggetto == this && evento->type() == QEvent::Close && occupata_) {
        // Closed while a send or a reception waits: the wait ends as failed and the window
        // closes once the step has unwound.
        chiudere_ = true;
        // Both are needed: ignoring the event tells Qt that the close is refused, and true keeps
        // it from reaching the window's own handler, which could accept it.
        evento->ignore();
        return true;
    }
    if (evento->type() == QEvent::MouseButtonRelease)
        for (int n : {14, 15, 16, 17})
            if (oggetto == etcLabel[n] && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
                etcLabel_Click(n);
                // Ends the event here. The labels are watched both directly and through the
                // application, so passing it on would run the same click twice.
                return true;
            }
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
        // Keys sent to an object that is no widget give null and pass on. A message box opened
        // over this window is a window of its own, so isAncestorOf is false for it and its Esc
        // stays its own.
        auto* w = qobject_cast<QWidget*>(oggetto);
        // Esc while "&Annulla" shows acts as its click, for the window and every control on it.
        if (w && (w == this || isAncestorOf(w)) && cmdButton[0]->isVisible()) {
            cmdButton_Click(0);
            return true;
        }
    }
    return false;
}
