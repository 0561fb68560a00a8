/*
 * Shows the updater's settings window and carries out an update from a drive or a folder. Two
 * panels share the same place and the same two buttons: the source of the update, and over it the
 * automatic search's settings, opened by a command from the help page. Aggiorna acts on whichever
 * panel is showing; for a local source it searches, copies and installs the package here, while
 * for the internet it just sets AggiornaInternet. The caller reads the public results after exec
 * returns. The enabled state of cmdChiudi_ is also the lock on closing, and occupata_ marks a
 * running update.
 */
#include "updater/frmAggiornamento.h"

#include "classlib/SfogliaCartelle.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"
#include "platform/web/Navigatore.h"
#include "updater/Installatore.h"
#include "updater/RicercaPacchetti.h"
#include "updater/StatoAggiornamento.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

using aggiornamento::StatoLibreria;

namespace {

const QString kTitoloRicerca = QStringLiteral("Ricerca aggiornamento");

int px(double twip) {
    return twips::APixelX(twip);
}
int py(double twip) {
    return twips::APixelY(twip);
}

// Takes the design's twips and converts each number to pixels, so callers must not pass pixel
// sizes directly; disponi first turns its own into twips.
void colloca(QWidget* w, int l, int t, int wi, int h) {
    w->setGeometry(px(l), py(t), px(wi), py(h));
}

QLabel* etichetta(QWidget* genitore, const QString& nome, const QString& testo, int l, int t, int w, int h) {
    auto* e = new QLabel(testo, genitore);
    e->setObjectName(nome);
    // Wrapping makes a label's height depend on its width, which is why the constructor settles
    // the window's width before measuring its height.
    e->setWordWrap(true);
    e->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    colloca(e, l, t, w, h);
    return e;
}

void sfondo(QWidget* w, const QColor& colore) {
    // A plain child widget does not paint its own background by default. The fill makes the panels
    // opaque, so the settings panel really covers the options beneath it.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colore);
    p.setColor(QPalette::Base, colore);
    w->setPalette(p);
}

// The numeric value of the text's leading number, rounded (0 without one).
int numeroIniziale(const QString& testo) {
    static const QRegularExpression kNumero(QStringLiteral("^\\s*([-+]?\\d*\\.?\\d+)"));
    const auto m = kNumero.match(testo);
    const double v = m.hasMatch() ? m.captured(1).toDouble() : 0.0;
    // "1.6" gives 2 and "x" gives 0. A number too large for the conversion gives -1, which the
    // constructor treats like other choices outside 0 to 2.
    return std::fabs(v) < 1e9 ? int(std::nearbyint(v)) : -1;
}

}  // namespace

const QStringList& frmAggiornamento::FilePagina() {
    static const QStringList kFile{QStringLiteral("Aggiornamento.HTM"), QStringLiteral("Menu.CSS"),
                                   QStringLiteral("TopTitle1.BMP"),     QStringLiteral("TopTitle2.BMP"),
                                   QStringLiteral("TitleUp.BMP"),       QStringLiteral("TitleDown.BMP"),
                                   QStringLiteral("SfondoMenu2.BMP")};
    return kFile;
}

bool frmAggiornamento::ScriviRisorsa(const QString& nome) {
    // Resource names are case-sensitive and stored here in capitals, hence toUpper; the file
    // written out keeps the name as given in FilePagina.
    QFile risorsa(QStringLiteral(":/QDUPDATE/") + nome.toUpper());
    if (!risorsa.open(QIODevice::ReadOnly)) return false;
    return !os::ScriviFileTemporaneo(nome, risorsa.readAll()).isEmpty();
}

frmAggiornamento::frmAggiornamento(QWidget* genitore) : QDialog(genitore) {
    setObjectName(QStringLiteral("frmAggiornamento"));
    setWindowTitle(QStringLiteral("Aggiornamento programma"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint &
                   ~Qt::WindowMinMaxButtonsHint);
    sfondo(this, Qt::white);
    setFixedSize(px(9195), py(5430));

    // The page's files are written before NavigaFile opens Aggiornamento.HTM further down. A
    // failed write is passed over, so the window still opens.
    for (const QString& nome : FilePagina()) ScriviRisorsa(nome);

    picHelp_ = new QWidget(this);
    picHelp_->setObjectName(QStringLiteral("picHelp"));
    sfondo(picHelp_, Qt::white);
    barHelp_ = new web::Navigatore(picHelp_);
    barHelp_->setObjectName(QStringLiteral("barHelp"));
    barHelp_->AggiungiCartellaAmmessa(aggiornamento::CartellaTemporanea());
    barTitle_ = new QLabel(this);
    barTitle_->setObjectName(QStringLiteral("barTitle"));
    sfondo(barTitle_, QColor(0xEF, 0xEB, 0xDE));
    barTitle_->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
    etcTitolo_ = new QLabel(this);
    etcTitolo_->setObjectName(QStringLiteral("etcTitolo"));
    etcTitolo_->setAlignment(Qt::AlignCenter);
    etcTitolo_->setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));
    etcTitolo_->setStyleSheet(QStringLiteral("color: #7396DE;"));
    for (int i = 0; i < 2; ++i) {
        corInput_[i] = new QWidget(this);
        corInput_[i]->setObjectName(QStringLiteral("corInput%1").arg(i));
        sfondo(corInput_[i], Qt::white);
    }
    corInput_[1]->hide();
    lineButton_ = new QLabel(this);
    lineButton_->setObjectName(QStringLiteral("lineButton"));
    lineButton_->setFrameShape(QFrame::HLine);
    lineButton_->setFrameShadow(QFrame::Sunken);
    cmdAggiorna_ = new QPushButton(QStringLiteral("&Aggiorna"), this);
    cmdAggiorna_->setObjectName(QStringLiteral("cmdAggiorna"));
    cmdChiudi_ = new QPushButton(QStringLiteral("&Chiudi"), this);
    cmdChiudi_->setObjectName(QStringLiteral("cmdChiudi"));
    // closeEvent and reject both look at this button, so disabling it also blocks the title bar's
    // close button and Esc until the page has loaded.
    cmdChiudi_->setEnabled(false);
    costruisciOpzioni(corInput_[0]);
    costruisciPannello(corInput_[1]);
    // disponi moves every panel, both buttons and etcRicerca_, so it can run only after the two
    // building methods have created them.
    disponi();
    // A face wider or taller than the design's: the window grows by what its panels lack.
    int mancaLarghezza = 0;
    for (QWidget* c : corInput_)
        mancaLarghezza = qMax(mancaLarghezza, c->layout()->minimumSize().width() - c->width());
    if (mancaLarghezza > 0) {
        // Panel width is the window's width less fixed margins, so each pixel added here goes to
        // the panels: one that needs 400 and has 380 makes the window 20 wider. disponi then
        // applies the new width, on which the height measured next depends.
        setFixedSize(width() + mancaLarghezza, height());
        disponi();
    }
    int mancaAltezza = 0;
    for (QWidget* c : corInput_) {
        QLayout* l = c->layout();
        // With wrapped labels the needed height is asked for at the panel's present width; the
        // layout's plain minimum would not take the line breaks at that width into account.
        const int serve = l->hasHeightForWidth() ? l->heightForWidth(c->width()) : l->minimumSize().height();
        mancaAltezza = qMax(mancaAltezza, serve - c->height());
    }
    if (mancaAltezza > 0) {
        setFixedSize(width(), height() + mancaAltezza);
        disponi();
    }

    connect(cmdAggiorna_, &QPushButton::clicked, this, &frmAggiornamento::aggiorna);
    connect(cmdChiudi_, &QPushButton::clicked, this, &frmAggiornamento::chiudi);
    connect(barHelp_, &web::Navigatore::TitoloCambiato, this, &frmAggiornamento::TitoloCambiato);
    connect(barHelp_, &web::Navigatore::CaricamentoTerminato, this, [this](bool) {
        // The end of loading unlocks closing whatever the signal's bool says, so a page that fails
        // cannot trap the user. During an update the button stays locked even if the page finishes
        // then.
        if (!occupata_) cmdChiudi_->setEnabled(true);
    });

    etcTitolo_->setText(kTitoloRicerca);
    // Loading starts after the signals are connected, because CaricamentoTerminato is what enables
    // Chiudi; an end of loading that came before the connection would leave the window locked.
    barHelp_->NavigaFile(aggiornamento::CartellaTemporanea() + QStringLiteral("Aggiornamento.HTM"));
    QCoreApplication::processEvents();
    const int tipo = numeroIniziale(aggiornamento::LeggiChiave(QStringLiteral("TipoAggiornamento")));
    // A stored choice outside 0 to 2 counts as the internet.
    optTipoAggiornamento_[tipo >= 0 && tipo <= 2 ? tipo : 0]->setChecked(true);
    // The stored folder is shown just for choice 2, the one that uses it; with the others the box
    // stays empty.
    if (tipo == 2) txtPath_->setText(aggiornamento::LeggiChiave(QStringLiteral("Percorso")));
    // setChecked does not emit clicked, so the controls that depend on the choice must be set by
    // an explicit call.
    cambiaOpzione();
}

frmAggiornamento::~frmAggiornamento() = default;

void frmAggiornamento::costruisciOpzioni(QWidget* c) {
    QLabel* introduzione = etichetta(
        c, QStringLiteral("etcLabel11"),
        QStringLiteral(
            "Verrà effettutata una ricerca di software attuale e aggiornato nel computer, nel CD di "
            "installazione o nel sito Web di Veltrano (con l'autorizzazione dell'utente)."),
        0, 0, 5400, 675);
    QLabel* modalita = etichetta(c, QStringLiteral("etcLabel10"),
                                 QStringLiteral("Scegliere una delle seguenti modalità di aggiornamento:"), 0,
                                 720, 3930, 195);
    const QString testi[3] = {QStringLiteral("Sono connesso ad internet"),
                              QStringLiteral("Ho inserito il CD (o il floppy) di aggiornamento"),
                              QStringLiteral("Aggiorno da un percorso specifico (utente esperto)")};
    for (int i = 0; i < 3; ++i) {
        optTipoAggiornamento_[i] = new QRadioButton(testi[i], c);
        optTipoAggiornamento_[i]->setObjectName(QStringLiteral("optTipoAggiornamento%1").arg(i));
        // This place lasts only until the column layout below takes the control over; the layout
        // then decides position and size.
        colloca(optTipoAggiornamento_[i], 120, 1080 + 240 * i, 4215, 255);
        connect(optTipoAggiornamento_[i], &QRadioButton::clicked, this, &frmAggiornamento::cambiaOpzione);
    }
    optTipoAggiornamento_[0]->setChecked(true);
    etcLabel5_ = etichetta(c, QStringLiteral("etcLabel5"),
                           QStringLiteral("Selezionare il percorso in cui cercare l'aggiornamento:"), 360,
                           1920, 3795, 195);
    etcLabel5_->setEnabled(false);
    txtPath_ = new QLineEdit(c);
    txtPath_->setObjectName(QStringLiteral("txtPath"));
    colloca(txtPath_, 360, 2160, 4095, 285);
    connect(txtPath_, &QLineEdit::textChanged, this, &frmAggiornamento::regolaAggiorna);
    cmdSfoglia_ = new QPushButton(QStringLiteral("&Sfoglia"), c);
    cmdSfoglia_->setObjectName(QStringLiteral("cmdSfoglia"));
    colloca(cmdSfoglia_, 4560, 2145, 855, 315);
    cmdSfoglia_->setEnabled(false);
    connect(cmdSfoglia_, &QPushButton::clicked, this, &frmAggiornamento::sfoglia);
    QLabel* problemi = etichetta(
        c, QStringLiteral("etcLabel0"),
        QStringLiteral("Se si hanno problemi di collegamento al Servizio Assistenza, prima di cliccare sul "
                       "pulsante Aggiorna, barrare la casella seguente:"),
        360, 2700, 4965, 405);
    chkScarica_ = new QCheckBox(QStringLiteral("Scarica file (aggiornamento manuale)"), c);
    chkScarica_->setObjectName(QStringLiteral("chkScarica"));
    colloca(chkScarica_, 360, 3120, 3015, 255);
    // In the order and with the indents of the design, each text as large as it needs with the
    // window's font (the design's twips were measured on another face).
    auto* colonna = new QVBoxLayout(c);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(py(45));
    colonna->addWidget(introduzione);
    colonna->addWidget(modalita);
    auto* opzioni = new QVBoxLayout;
    opzioni->setContentsMargins(px(120), 0, 0, 0);
    opzioni->setSpacing(0);
    for (QRadioButton* o : optTipoAggiornamento_) opzioni->addWidget(o);
    colonna->addLayout(opzioni);
    auto* cartella = new QVBoxLayout;
    cartella->setContentsMargins(px(360), py(45), 0, 0);
    cartella->setSpacing(py(45));
    cartella->addWidget(etcLabel5_);
    auto* riga = new QHBoxLayout;
    riga->addWidget(txtPath_, 1);
    riga->addWidget(cmdSfoglia_);
    cartella->addLayout(riga);
    cartella->addWidget(problemi);
    cartella->addWidget(chkScarica_);
    colonna->addLayout(cartella);
    colonna->addStretch(1);
    // Left out of the layout on purpose: it lies over the lower part of the options and disponi
    // places it. Being transparent to the mouse, it lets clicks reach the controls underneath,
    // such as chkScarica_.
    etcRicerca_ = etichetta(c, QStringLiteral("etcRicerca"), QStringLiteral(" "), 0, 3000, 5415, 855);
    etcRicerca_->setAlignment(Qt::AlignCenter);
    etcRicerca_->setFont(QFont(QStringLiteral("Tahoma"), 7));
    etcRicerca_->setStyleSheet(QStringLiteral("color: #C0C0C0;"));
    etcRicerca_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void frmAggiornamento::costruisciPannello(QWidget* c) {
    etcInfo_[0] = etichetta(
        c, QStringLiteral("etcInfo0"),
        QStringLiteral(
            " può ricercare automaticamente nel sito web di Veltrano gli aggiornamenti all'applicazione. "
            "Utilizzare le seguenti opzioni per stabilire la frequenza con cui ricercare gli "
            "aggiornamenti o per ricercarli manualmente."),
        120, 120, 5295, 855);
    etcInfo_[1] = etichetta(c, QStringLiteral("etcInfo1"),
                            QStringLiteral("Ultima ricerca degli aggiornamenti: "), 120, 1200, 5295, 255);
    etcInfo_[1]->setAlignment(Qt::AlignCenter);
    // The design texts, from which the panel builds its texts at each opening.
    for (int i = 0; i < 2; ++i) etcInfo_[i]->setProperty("Tag", etcInfo_[i]->text());
    etcInfo_[2] = etichetta(c, QStringLiteral("etcInfo2"), QStringLiteral("Ricerca degli aggiornamenti:"),
                            840, 1965, 2010, 195);
    cmbFrequenza_ = new QComboBox(c);
    cmbFrequenza_->setObjectName(QStringLiteral("cmbFrequenza"));
    // The order is part of the file format: the index is stored as FrequenzaVerifica, so Manuale
    // must stay 0, Giornaliera 1, Settimanale 2 and Mensile 3.
    cmbFrequenza_->addItems({QStringLiteral("Manuale"), QStringLiteral("Giornaliera"),
                             QStringLiteral("Settimanale"), QStringLiteral("Mensile")});
    colloca(cmbFrequenza_, 3000, 1920, 1455, 315);
    chkAvvisa_ = new QCheckBox(QStringLiteral("Avvisa sempre prima di ricercare gli aggiornamenti"), c);
    chkAvvisa_->setObjectName(QStringLiteral("chkAvvisa"));
    colloca(chkAvvisa_, 840, 2520, 3855, 255);
    auto* colonna = new QVBoxLayout(c);
    colonna->setContentsMargins(px(120), py(120), px(60), 0);
    colonna->setSpacing(py(45));
    colonna->addWidget(etcInfo_[0]);
    colonna->addWidget(etcInfo_[1]);
    colonna->addSpacing(py(300));
    auto* frequenza = new QHBoxLayout;
    frequenza->setContentsMargins(px(360), 0, 0, 0);
    frequenza->addWidget(etcInfo_[2]);
    frequenza->addWidget(cmbFrequenza_);
    frequenza->addStretch(1);
    colonna->addLayout(frequenza);
    colonna->addSpacing(py(240));
    auto* avviso = new QHBoxLayout;
    avviso->setContentsMargins(px(360), 0, 0, 0);
    avviso->addWidget(chkAvvisa_);
    avviso->addStretch(1);
    colonna->addLayout(avviso);
    colonna->addStretch(1);
}

void frmAggiornamento::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    disponi();
}

void frmAggiornamento::disponi() {
    // Guards against re-entry: resizeEvent calls this method too, and a resize arriving while the
    // parts are being moved must not start a second pass.
    if (inDisposizione_) return;
    inDisposizione_ = true;
    // The window's real size is converted back to twips, so that all the sums below use the
    // design's unit and follow a window that has grown.
    const int W = twips::DaPixelX(width());
    const int H = twips::DaPixelY(height());
    const auto tx = [](int n) { return twips::DaPixelX(n); };
    const auto ty = [](int n) { return twips::DaPixelY(n); };
    colloca(picHelp_, 0, 0, 3400, H);
    // The page view starts two pixels outside picHelp_ and is larger than it. A parent clips its
    // children, so the view's edges are cut off.
    colloca(barHelp_, -tx(2), -ty(2), 3400 + tx(12), H + ty(4));
    const int titolo = ty(32);
    colloca(barTitle_, 3400, 0, W - 3400, titolo);
    colloca(etcTitolo_, 3400, titolo + 100, W - 3400, 375);
    // Both buttons are placed from the right edge: with W at 9195, Chiudi starts at 7965 and
    // Aggiorna at 6735, leaving 135 between them and at the border.
    colloca(cmdChiudi_, W - 1095 - 135, H - 375 - 135, 1095, 375);
    colloca(cmdAggiorna_, W - 1095 - 135 - 1095 - 135, H - 375 - 135, 1095, 375);
    colloca(lineButton_, 3535, H - 375 - 270, W - 3400 - 270, 15);
    // Top of the panels, below the title bar and heading. At 15 twips a pixel it is 480 + 100 +
    // 375 + 135 = 1090, and with H at 5430 the panels are 3545 high.
    const int T = titolo + 100 + 375 + 135;
    for (QWidget* c : corInput_) colloca(c, 3535, T, W - 3400 - 270, (H - 375 - 270) - 15 - 135 - T);
    // The search's progress, over the bottom of the options.
    etcRicerca_->setGeometry(0, qMax(0, corInput_[0]->height() - py(855)), corInput_[0]->width(), py(855));
    etcRicerca_->raise();
    inDisposizione_ = false;
}

int frmAggiornamento::opzione() const {
    for (int i = 0; i < 3; ++i)
        if (optTipoAggiornamento_[i]->isChecked()) return i;
    return 0;
}

bool frmAggiornamento::ScaricaFile() const {
    return chkScarica_->isChecked();
}

bool frmAggiornamento::PannelloVisibile() const {
    // Asks whether the panel would show if the dialog did, so the answer does not depend on the
    // dialog itself being on screen.
    return corInput_[1]->isVisibleTo(const_cast<frmAggiornamento*>(this));
}

void frmAggiornamento::cambiaOpzione() {
    const int o = opzione();
    etcLabel5_->setEnabled(o == 2);
    cmdSfoglia_->setEnabled(o == 2);
    // The path box is drawn disabled, and takes no typing, unless the folder is the choice.
    txtPath_->setEnabled(o == 2);
    QPalette p = txtPath_->palette();
    p.setColor(QPalette::Base, o == 2 ? QColor(Qt::white) : QColor(0xE0, 0xE0, 0xE0));
    txtPath_->setPalette(p);
    regolaAggiorna();
    chkScarica_->setEnabled(o == 0);
    // The box belongs to the internet choice. The caller tests ScaricaFile before anything else,
    // so a tick left over from an earlier choice would open the download after a local update.
    if (o != 0) chkScarica_->setChecked(false);
}

void frmAggiornamento::regolaAggiorna() {
    // During an update the button must stay locked, and while the settings panel is open it is
    // Conferma, which does not depend on the path. Otherwise it is disabled only for the folder
    // choice with an empty path.
    if (occupata_ || PannelloVisibile()) return;
    cmdAggiorna_->setEnabled(!(opzione() == 2 && txtPath_->text().isEmpty()));
}

void frmAggiornamento::TitoloCambiato(const QString& titolo) {
    // The page asks for the settings panel by changing its title to this command; other titles are
    // ignored, and so is the command while an update runs.
    if (titolo == QLatin1String("#Cmd:Configura") && !occupata_) MostraConfigurazione();
}

void frmAggiornamento::MostraConfigurazione() {
    // Reading the file again at each opening drops any difference left in memory, so the panel
    // starts from what is stored.
    aggiornamento::LeggiConfigurazione();
    const aggiornamento::Stato& s = StatoLibreria();
    // Built from the saved design text, not from the label's present text; otherwise a second
    // opening would put the program's name in front twice.
    etcInfo_[0]->setText(s.NomeProgramma + etcInfo_[0]->property("Tag").toString());
    etcInfo_[0]->setToolTip(QStringLiteral("Versione attuale: ") + s.VersioneProgramma);
    // A frequency outside 0 to 3 leaves the list without a selection; if the user confirms it like
    // that, aggiorna stores 0.
    cmbFrequenza_->setCurrentIndex(s.FrequenzaVerifica >= 0 && s.FrequenzaVerifica <= 3 ? s.FrequenzaVerifica
                                                                                        : -1);
    etcInfo_[1]->setText(etcInfo_[1]->property("Tag").toString() +
                         aggiornamento::TestoData(s.UltimaVerifica));
    chkAvvisa_->setChecked(s.RichiediConferma);
    corInput_[1]->show();
    corInput_[1]->raise();
    etcTitolo_->setText(QStringLiteral("Aggiornamento automatico"));
    cmdAggiorna_->setEnabled(true);
    cmdAggiorna_->setText(QStringLiteral("&Conferma"));
    cmdChiudi_->setText(QStringLiteral("&Annulla"));
}

void frmAggiornamento::chiudiPannello() {
    corInput_[1]->hide();
    cmdAggiorna_->setText(QStringLiteral("&Aggiorna"));
    cmdChiudi_->setText(QStringLiteral("&Chiudi"));
    etcTitolo_->setText(kTitoloRicerca);
    // Must follow hide, because regolaAggiorna does nothing while the panel is visible; it
    // restores the button's state for the current choice and path.
    regolaAggiorna();
}

void frmAggiornamento::chiudi() {
    // With the settings panel open the button reads Annulla: it goes back to the options, writes
    // nothing and leaves the window open.
    if (PannelloVisibile()) return chiudiPannello();
    AggiornaInternet = false;
    AggiornaFile = false;
    done(QDialog::Rejected);
}

void frmAggiornamento::closeEvent(QCloseEvent* evento) {
    // Refused until the page has loaded and throughout an update.
    if (!cmdChiudi_->isEnabled()) {
        evento->ignore();
        return;
    }
    // QDialog answers a close by calling reject, which leads to chiudi. With the settings panel
    // open, the title bar's close button therefore shuts just the panel, and the dialog stays.
    QDialog::closeEvent(evento);
}

void frmAggiornamento::reject() {
    if (cmdChiudi_->isEnabled()) chiudi();
}

void frmAggiornamento::sfoglia() {
    auto dialogo = com::Fabbrica::Crea<classlib::SfogliaCartelle>();
    if (!dialogo) return;
    dialogo->setProprietario(this);
    dialogo->setCartellaIniziale(txtPath_->text());
    dialogo->setOpzione2(true);
    dialogo->setOpzione1(true);
    dialogo->setOpzione3(true);
    dialogo->setTitoloDialogo(QStringLiteral("Selezionare la cartella destinazione"));
    QString scelta = dialogo->Mostra();
    // An empty answer leaves the path already in the box as it was.
    if (scelta.isEmpty()) return;
    if (!scelta.endsWith(u'/')) scelta += u'/';
    // Setting the text fires textChanged, and so regolaAggiorna, which enables Aggiorna without a
    // further call here.
    txtPath_->setText(scelta);
}

void frmAggiornamento::aggiorna() {
    aggiornamento::Stato& s = StatoLibreria();
    if (PannelloVisibile()) {
        s.FrequenzaVerifica = qMax(0, cmbFrequenza_->currentIndex());
        s.RichiediConferma = chkAvvisa_->isChecked();
        // UltimaVerifica and Server are written too, with the values MostraConfigurazione has just
        // read, so confirming changes only the two settings on the panel.
        aggiornamento::ScriviConfigurazione();
        return chiudiPannello();
    }
    // Stays set until the window is gone: it serves a single update, and cQDUpdate builds a new
    // one for each Configura.
    occupata_ = true;
    for (QWidget* w : {static_cast<QWidget*>(cmdAggiorna_), static_cast<QWidget*>(cmdChiudi_),
                       static_cast<QWidget*>(cmdSfoglia_), picHelp_, corInput_[0]})
        w->setEnabled(false);
    const int o = opzione();
    // Stored before the search, so the next opening proposes the same source even when nothing is
    // found or the installation fails.
    aggiornamento::ScriviChiave(QStringLiteral("TipoAggiornamento"), QString::number(o));
    if (o == 2) aggiornamento::ScriviChiave(QStringLiteral("Percorso"), txtPath_->text());
    AggiornaInternet = false;
    AggiornaFile = false;
    aggiornamento::RicercaPacchetti ricerca;
    ricerca.Progresso = [this](const QString& cartella) { etcRicerca_->setText(cartella); };
    // No search happens here for the internet: the flag makes cQDUpdate open the search window
    // once this one has closed.
    if (o == 0) AggiornaInternet = true;
    if (o == 1) ricerca.CercaNeiDrive();
    if (o == 2) ricerca.CercaNellaCartella(txtPath_->text());
    PacchettoScelto = ricerca.PacchettoScelto;
    VersionePacchetto = ricerca.VersionePacchetto;
    etcRicerca_->clear();
    if (PacchettoScelto.isEmpty()) {
        // With the internet choice PacchettoScelto is empty because nothing was searched, so the
        // message is kept for the two local sources.
        if (o != 0)
            vb::MsgBox(
                aggiornamento::MessaggioNessunAggiornamento(ricerca.Scartati, ricerca.VersioniNonValide),
                vb::vbInformation | vb::vbOKOnly, kTitoloRicerca, this);
    } else {
        estraiAggiornamento(o);
    }
    // Hiding a modal dialog ends its exec, so the caller goes on and reads AggiornaInternet and
    // AggiornaFile from the object, which still exists.
    hide();
}

void frmAggiornamento::estraiAggiornamento(int) {
    // What is checked is a private copy, so that the file on the drive cannot change between
    // the check and the unpacking.
    const QString copia = aggiornamento::CartellaTemporanea() + QStringLiteral("UPDATE.ZIP");
    const QString firma = os::PercorsoReale(PacchettoScelto + QStringLiteral(".sig"));
    // Earlier copies are removed first, so a package or signature left by a previous run cannot be
    // paired with the new one. Installation is tried only when both copies succeed; if either
    // fails, its error becomes the reason shown to the user.
    QFile::remove(copia);
    QFile::remove(copia + QStringLiteral(".sig"));
    QString errore;
    aggiornamento::EsitoInstallazione esito;
    if (!os::CopiaFile(PacchettoScelto, copia, &errore) ||
        !os::CopiaFile(firma, copia + QStringLiteral(".sig"), &errore))
        esito.motivo = errore;
    else
        esito = aggiornamento::InstallaPacchetto(copia, copia + QStringLiteral(".sig"));
    QCoreApplication::processEvents();
    // This is the value Configura finally returns: true only when InstallaPacchetto reports
    // success, since esito is otherwise left with the copy's error as its reason.
    AggiornaFile = esito.riuscita;
    if (!esito.riuscita)
        vb::MsgBox(QStringLiteral("L'aggiornamento da ") + QFileInfo(PacchettoScelto).fileName() +
                       QStringLiteral(" non è stato eseguito (") + esito.motivo + QStringLiteral(")."),
                   vb::vbCritical, kTitoloRicerca, this);
}
