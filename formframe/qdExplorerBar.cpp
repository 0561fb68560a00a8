/*
 * Builds and runs the frame of a form window: title strip, side menu page, buttons, cards and
 * list. The constructor makes the controls and ends in Avvia, which looks for the configuration
 * page; its loading, or a zero timer when there is no page, leads to LeggiConfigurazione, which
 * fills stato_, the fields and the list. Event filters bring the window's show, close, resize and
 * key events to FormLoad, FormQueryUnload and FormUnload, DisponiControlli and TastoPremuto. In
 * stato_.numeroInput the value 255 means that the setup has not run yet, and scaricata_ makes late
 * timers and page signals do nothing after the unload.
 */
#include "formframe/qdExplorerBar.h"

#include "formframe/qdExplorerBarInterno.h"

#include "archive/ServiziEsterni.h"
#include "classlib/QDTooltip.h"
#include "classlib/cUnzip.h"
#include "formframe/ComandoTitolo.h"
#include "formframe/DimensioneFinestra.h"
#include "formframe/FinestraAccessibile.h"
#include "formframe/LayoutCornice.h"
#include "formframe/ModelloElenco.h"
#include "formframe/PaginaNavigatore.h"
#include "formframe/QueryElenco.h"
#include "formframe/RegistroFinestre.h"
#include "formframe/RegolaCampo.h"
#include "formframe/RegoleScheda.h"
#include "formframe/RisolviVariabili.h"
#include "formframe/SorgenteElencoArchivio.h"
#include "formframe/VariabiliGlobali.h"
#include "formframe/qdMinimize.h"
#include "platform/com/Fabbrica.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/ProprietarioFinestra.h"
#include "platform/vb/Twips.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QWindow>

using namespace qdScheda;

namespace {

// Held in a function-local static, so it is built at first use even when a registration comes very
// early. Until one is registered it is empty and the constructor makes a PaginaNavigatore instead.
qdExplorerBar::CreaPagina& creaPagina() {
    static qdExplorerBar::CreaPagina f;
    return f;
}
// Empty until registered; LeggiConfigurazione then opens the list through a
// SorgenteElencoArchivio.
qdExplorerBar::CreaSorgente& creaSorgente() {
    static qdExplorerBar::CreaSorgente f;
    return f;
}
// The page package is a zip archive: the stylesheet and the pictures are always taken, of
// the pages only the window's own.
bool estraiDalPacchetto(const QString& pacchetto, const QString& nomePagina, const QString& cartella) {
    auto unzip = com::Fabbrica::Crea<classlib::cUnzip>(QString::fromLatin1(classlib::cUnzip::kClassId));
    if (!unzip) return false;
    unzip->setZipFile(pacchetto);
    unzip->setUnzipFolder(cartella);
    // Files left in the folder by an earlier run are replaced, and no question stops the start of
    // the window.
    unzip->setOverwriteExisting(true);
    unzip->setPromptToOverwrite(false);
    unzip->Directory();
    bool qualcuna = false;
    // The entries count from 1, so the last index is FileCount itself.
    for (long i = 1; i <= unzip->FileCount(); ++i) {
        const QString nome = unzip->FileName(i);
        // With the page "frmA.HTM" the entries "menu.css" and "FRMA.HTM" are selected and
        // "frmB.HTM" is left out. The ending is compared with its case, the whole name without.
        const bool scelta =
            !nome.endsWith(QLatin1String("HTM")) || nome.compare(nomePagina, Qt::CaseInsensitive) == 0;
        unzip->setFileSelected(i, scelta);
        qualcuna = qualcuna || scelta;
    }
    // False when nothing was selected, without unpacking. True does not prove that the page itself
    // was in the package, since a stylesheet or a picture is enough, so Avvia looks for the page
    // file afterwards.
    return qualcuna && unzip->Unzip();
}

// Starts as estraiDalPacchetto. Registering an empty function turns the extraction off, because
// Avvia tests it before calling it.
qdExplorerBar::EstraiPagine& estraiPagine() {
    static qdExplorerBar::EstraiPagine f = estraiDalPacchetto;
    return f;
}
// The glyphs of the title strip: 1 close disabled, 2 close enabled, 3 minimise disabled,
// 4 minimise enabled (19 x 19 pixels).
QPixmap glifo(int numero) {
    QPixmap p(19, 19);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const bool abilitato = numero == 2 || numero == 4;
    g.setPen(QPen(abilitato ? QColor(40, 40, 40) : QColor(160, 160, 160), 2));
    // Numbers 1 and 2 share the cross, 3 and 4 the line at the bottom; the pen colour alone tells
    // enabled from disabled.
    if (numero <= 2) {
        g.drawLine(5, 5, 14, 14);
        g.drawLine(14, 5, 5, 14);
    } else {
        g.drawLine(5, 14, 14, 14);
    }
    return p;
}

// A file of a folder, its name matched without regard to case; empty when none.
QString fileSenzaMaiuscole(const QString& cartella, const QString& nome) {
    // The isFile test keeps a folder that happens to have the wanted name from being taken for the
    // page or the package.
    const QString reale = os::PercorsoReale(QDir(cartella).filePath(nome));
    return !reale.isEmpty() && QFileInfo(reale).isFile() ? reale : QString();
}

// The folder of the private temporary folder where the page package is unpacked.
QString cartellaEstrazione() {
    // An empty result tells Avvia to skip the extraction. The subfolder name is appended with no
    // separator, so the temporary folder's path has to end with one.
    const QString temporanea = os::CartellaTemporanea();
    if (temporanea.isEmpty()) return {};
    const QString cartella = temporanea + QStringLiteral("Corvane/");
    QDir().mkpath(cartella);
    return cartella;
}

}  // namespace

namespace qdExplorerBarInterno {

// The program's help, registered by the shell (its one help object).
qdExplorerBar::MostraGuida& mostraGuida() {
    // Empty until the shell registers it, so a caller has to test it before the call.
    static qdExplorerBar::MostraGuida f;
    return f;
}
qdExplorerBar::ApriIndirizzo& apriIndirizzo() {
    static qdExplorerBar::ApriIndirizzo f;
    return f;
}
// The system's default printer; else its first printer; on a machine without printers the
// print engine's virtual A4, on which the reports still reach their preview and their PDF.
QString stampanteDiSistema() {
    QString nome = QPrinterInfo::defaultPrinterName();
    if (nome.isEmpty()) {
        const QStringList nomi = QPrinterInfo::availablePrinterNames();
        nome = nomi.isEmpty() ? QStringLiteral("A4 virtuale") : nomi.first();
    }
    return nome;
}
qdExplorerBar::StampantePredefinita& stampantePredefinita() {
    // Begins with the system lookup and RegistraStampantePredefinita puts that back for an empty
    // argument, so the function held here can be called without a test.
    static qdExplorerBar::StampantePredefinita f = stampanteDiSistema;
    return f;
}

const QString kDomandaSalvataggio =
    QStringLiteral("Alcuni dati sono stati modificati. Salvare le modifiche prima di chiudere?");

// Climbs from the control's parent towards the window and stops at the first widget whose name is
// "cor", letters and then digits: a field inside "corInput3" gives the widget, "corInput" and 3.
// The control's own name is not tested. A null control, or one outside such a card, gives an empty
// Contenitore.
Contenitore contenitoreDi(QWidget* controllo, QWidget* finestra) {
    static const QRegularExpression nomeScheda(QStringLiteral("^(cor[A-Za-z]+)([0-9]+)$"));
    for (QWidget* w = controllo ? controllo->parentWidget() : nullptr; w && w != finestra;
         w = w->parentWidget()) {
        const auto m = nomeScheda.match(w->objectName());
        if (m.hasMatch()) return {w, m.captured(1), m.captured(2).toInt()};
    }
    return {};
}

// Reads the property that ApplicaConfigurazione writes on the cards; a null widget or one without
// the property gives an empty string.
QString didascalia(QWidget* w) {
    return w ? w->property("Caption").toString() : QString();
}

// Tells whether the widget itself was disabled, not whether it is disabled through a parent.
// isEnabled would answer false for every control while FormLoad or a later window keeps the whole
// window disabled; WA_ForceDisabled is set just by a direct setEnabled(false).
bool abilitatoProprio(QWidget* w) {
    return w && !w->testAttribute(Qt::WA_ForceDisabled);
}

}  // namespace qdExplorerBarInterno

using namespace qdExplorerBarInterno;

// --- services ------------------------------------------------------------------------------

void qdExplorerBar::RegistraCreaPagina(CreaPagina crea) {
    // Has to run before a frame is built: the constructor reads the factory, and a frame that
    // already exists keeps its page.
    creaPagina() = std::move(crea);
}
void qdExplorerBar::RegistraCreaSorgente(CreaSorgente crea) {
    creaSorgente() = std::move(crea);
}
void qdExplorerBar::RegistraEstraiPagine(EstraiPagine estrai) {
    estraiPagine() = std::move(estrai);
}
void qdExplorerBar::RegistraMostraGuida(MostraGuida mostra) {
    mostraGuida() = std::move(mostra);
}
void qdExplorerBar::RegistraApriIndirizzo(ApriIndirizzo apri) {
    apriIndirizzo() = std::move(apri);
}
void qdExplorerBar::RegistraStampantePredefinita(StampantePredefinita stampante) {
    stampantePredefinita() = stampante ? std::move(stampante) : StampantePredefinita(stampanteDiSistema);
}

namespace {
// Zero stands for the predefined wait, so AttesaPagina never returns zero or less.
int g_attesaPagina = 0;
constexpr int kAttesaPaginaPredefinita = 30000;
}  // namespace

// Zero or a negative value goes back to the predefined 30000 milliseconds. Avvia reads the wait
// when it starts the timer, so a change does not touch a wait already running.
void qdExplorerBar::ImpostaAttesaPagina(int millisecondi) {
    g_attesaPagina = millisecondi > 0 ? millisecondi : 0;
}
int qdExplorerBar::AttesaPagina() {
    return g_attesaPagina > 0 ? g_attesaPagina : kAttesaPaginaPredefinita;
}

QString qdExplorerBar::CartellaProgramma() {
    // Ends with a slash: Avvia appends "Menu" to it directly.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Veltrano/Corvane/");
}

QString qdExplorerBar::DomandaSalvataggio() {
    return kDomandaSalvataggio;
}

// --- creation and start -----------------------------------------------------------------

qdExplorerBar::qdExplorerBar(QWidget* finestra, qdExplorerBarEventi* gestore)
    : QWidget(finestra), gestore_(gestore) {
    setObjectName(QStringLiteral("qdExplorerBar1"));
    vb::RendiPossedibile(finestra);
    // The comma expression in a static initialiser installs the accessibility factory once for the
    // whole process, when the first frame is built.
    static const bool accessibile = (QAccessible::installFactory(finestraAccessibile), true);
    (void)accessibile;
    picHelp_ = new QWidget(this);
    picHelp_->setObjectName(QStringLiteral("picHelp"));
    // A registered factory may return null. The frame then goes on without a page, and that is why
    // pagina_ is tested before its uses.
    pagina_ = creaPagina() ? creaPagina()(picHelp_) : new PaginaNavigatore(picHelp_);
    if (pagina_) {
        // A page made without a parent is given to the frame, which then destroys it.
        if (!pagina_->parent()) pagina_->setParent(this);
        if (QWidget* vista = pagina_->Vista()) {
            vista->setParent(picHelp_);
            vista->setObjectName(QStringLiteral("barHelp"));
        }
        // Queued, so that the handler runs from the event loop and not inside the page's own
        // emission. A page that reports its result during Naviga is thus handled after Avvia has
        // returned.
        connect(pagina_, &PaginaMenu::Caricata, this, &qdExplorerBar::PaginaCaricata, Qt::QueuedConnection);
        connect(pagina_, &PaginaMenu::TitoloCambiato, this, &qdExplorerBar::TitoloCambiato,
                Qt::QueuedConnection);
        connect(pagina_, &PaginaMenu::LarghezzaCambiata, this, [this] {
            if (!scaricata_) AllineaMenuLaterale();
        });
        connect(pagina_, &PaginaMenu::NonCaricata, this, &qdExplorerBar::PaginaNonCaricata,
                Qt::QueuedConnection);
    }
    barButton_ = new QLabel(this);
    barButton_->setObjectName(QStringLiteral("barButton"));
    // Without it the strip would not be painted with the background colour that Avvia puts in its
    // palette.
    barButton_->setAutoFillBackground(true);
    barTitle_ = new QLabel(this);
    barTitle_->setObjectName(QStringLiteral("barTitle"));
    barTitle_->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
    etcTitolo_ = new QLabel(this);
    etcTitolo_->setObjectName(QStringLiteral("etcTitolo"));
    etcTitolo_->setFont(QFont(QStringLiteral("Arial"), 11, QFont::Bold));
    imgChiudi_ = new QLabel(this);
    imgChiudi_->setObjectName(QStringLiteral("imgChiudi"));
    imgChiudi_->setToolTip(QStringLiteral("Chiudi"));
    // A label has no click signal: eventFilter turns the mouse release on this glyph and on the
    // minimise one into the action.
    imgChiudi_->installEventFilter(this);
    imgMinimizza_ = new QLabel(this);
    imgMinimizza_->setObjectName(QStringLiteral("imgMinimizza"));
    imgMinimizza_->setToolTip(QStringLiteral("Riduci a icona"));
    imgMinimizza_->installEventFilter(this);
    // The index is the button's number for cmdButton_Click: 0 confirms, 1 closes, 2 opens the
    // help. The keys, the close glyph and a double click on the list call it with the same
    // numbers.
    const char* didascalie[3] = {"&OK", "&Chiudi", "&Guida"};
    for (int i = 0; i < 3; ++i) {
        cmdButton_[i] = new QPushButton(QString::fromUtf8(didascalie[i]), this);
        cmdButton_[i]->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        connect(cmdButton_[i], &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
    }
    // This caption stays in the Tag when the page declares no input cards; otherwise
    // ApplicaConfigurazione replaces it with the page's own.
    cmdButton_[0]->setProperty("Tag", QStringLiteral("&Seleziona"));
    cmdRicerca_ = new QPushButton(this);
    cmdRicerca_->setObjectName(QStringLiteral("cmdRicerca"));
    cmdRicerca_->hide();
    lineButton_ = new QFrame(this);
    lineButton_->setObjectName(QStringLiteral("lineButton"));
    lineButton_->setFrameShape(QFrame::HLine);
    lineButton_->setFrameShadow(QFrame::Sunken);
    // The separator is a sunken line two pixels high above the buttons. Like the title band it
    // is only drawn: the pointer goes through both to whatever lies under them.
    lineButton_->resize(lineButton_->width(), 2);
    lineButton_->setAttribute(Qt::WA_TransparentForMouseEvents);
    barButton_->setAttribute(Qt::WA_TransparentForMouseEvents);
    modello_ = new ModelloElenco(this);
    AggiornaGlifi(true);
    // Comes last because Avvia writes to the labels and starts the page, all of which have to
    // exist by then.
    Avvia();
}

qdExplorerBar::~qdExplorerBar() {
    // The frame may be destroyed after the application object, hence the test. FormUnload has
    // usually removed the filter already, and a second removal does nothing.
    if (qApp) qApp->removeEventFilter(this);
    // A frame destroyed without passing through FormUnload still takes its window out of the
    // register, which would otherwise keep counting it in the chain.
    if (!scaricata_ && objForm_) RegistroFinestre::Scarica(objForm_);
}

// Looks for the page in two places: a file in the Menu folder wins, and without one the package is
// unpacked in the temporary folder and the page is taken from there. If neither gives a file,
// percorsoPagina_ stays empty and the setup runs with no cards.
void qdExplorerBar::Avvia() {
    // Giving the focus to the frame (its buttons, glyphs, side menu) never asks the field that
    // loses it for its check: the cancel button works while a field holds a refused value.
    setProperty("CausesValidation", false);
    objForm_ = parentWidget();
    // The application filter set next also receives the window's own events, so eventFilter meets
    // them twice. caricata_ and scaricata_ keep the load and the unload from running a second
    // time.
    if (objForm_) objForm_->installEventFilter(this);
    qApp->installEventFilter(this);  // key preview: the frame sees every key of its window first
    barTitle_->setText(QString());
    QPalette tavolozza = barButton_->palette();
    tavolozza.setColor(QPalette::Window, QColor(239, 235, 222));
    tavolozza.setColor(QPalette::WindowText, Qt::black);
    barButton_->setPalette(tavolozza);
    barTitle_->setPalette(tavolozza);
    etcTitolo_->setText(QString());
    // The page is found through the window's object name, so renaming the window changes the page
    // it looks for.
    nomePagina_ = NomePagina(objForm_ ? objForm_->objectName() : QString());
    if (pagina_) {
        const QString inMenu = fileSenzaMaiuscole(CartellaProgramma() + QStringLiteral("Menu"), nomePagina_);
        if (!inMenu.isEmpty()) {
            percorsoPagina_ = inMenu;
        } else {
            const QString pacchetto = fileSenzaMaiuscole(CartellaProgramma(), QStringLiteral("Corvane.dll"));
            const QString cartella = cartellaEstrazione();
            if (!pacchetto.isEmpty() && !cartella.isEmpty() && estraiPagine() &&
                estraiPagine()(pacchetto, nomePagina_, cartella)) {
                const QString estratta = fileSenzaMaiuscole(cartella, nomePagina_);
                if (!estratta.isEmpty()) {
                    percorsoPagina_ = estratta;
                    // Marks the file as a temporary copy, which PaginaCaricata deletes. A page
                    // found in the Menu folder is left where it is.
                    paginaEstratta_ = true;
                }
            }
        }
    }
    // 255 means that no card has been chosen yet; DisponiControlli then has none to show again.
    stato_.schedaInput = 255;
    stato_.schedaStampa = 255;
    mostraTitoli_ = true;
    lower();  // the window's list and cards lie over the frame's content area
    if (!percorsoPagina_.isEmpty()) {
        // pagina_ cannot be null here, because percorsoPagina_ is filled just inside the test on
        // it.
        pagina_->Naviga(percorsoPagina_);
        // A page that neither loads nor fails must not leave the window disabled for good.
        QPointer<qdExplorerBar> io(this);
        // Does nothing once the setup has begun, the page has failed or the window is unloaded.
        // The seconds in the message are rounded up: 30000 gives 30, and 1500 gives 2499 / 1000,
        // that is 2.
        QTimer::singleShot(AttesaPagina(), this, [io] {
            if (io && io->stato_.numeroInput == 255 && !io->guasto_ && !io->scaricata_)
                io->PaginaNonCaricata(
                    QStringLiteral("non si è caricata entro %1 secondi").arg((AttesaPagina() + 999) / 1000));
        });
    } else {
        // No configuration page: the setup runs without one once the window has loaded.
        QTimer::singleShot(0, this, [this] {
            if (stato_.numeroInput == 255 && !scaricata_) LeggiConfigurazione();
        });
    }
}

void qdExplorerBar::PaginaCaricata() {
    if (scaricata_) return;
    if (paginaEstratta_) {
        // The page has loaded, so the extracted copy and its stylesheet are no longer needed on
        // disk.
        QFile::remove(percorsoPagina_);
        QFile::remove(QFileInfo(percorsoPagina_).dir().filePath(QStringLiteral("menu.css")));
    }
    // A menu command waiting for FormUnload means that the window is giving way to another one, so
    // a page that arrives now starts no setup. The inner test keeps a second load signal from
    // repeating the setup.
    if (stato_.menuSospeso.isEmpty()) {
        AllineaMenuLaterale();
        if (stato_.numeroInput == 255) LeggiConfigurazione();
    }
}

void qdExplorerBar::PaginaNonCaricata(const QString& motivo) {
    // The page's failure signal and the timer can both arrive. GuastoPagina sets guasto_ and takes
    // numeroInput away from 255, so the second one finds the door closed and the user sees a
    // single message.
    if (scaricata_ || guasto_ || stato_.numeroInput != 255) return;
    GuastoPagina(
        QStringLiteral("Impossibile caricare la pagina di configurazione \"%1\" della finestra \"%2\": %3. "
                       "La finestra viene chiusa.")
            .arg(nomePagina_, objForm_ ? objForm_->windowTitle() : QString(), motivo));
}

void qdExplorerBar::TitoloCambiato(const QString& titolo) {
    if (scaricata_ || titolo.isEmpty() || !pagina_) return;
    // A command come while an answer of a page is waited for runs after that wait: the page
    // would hold back the answers its own steps wait for until the outer wait ended.
    QPointer<qdExplorerBar> io(this);
    pagina_->QuandoLibera(this, [io, titolo] {
        // Checked again here because the window may have been unloaded during the wait. A title
        // equal to the last one remembered is dropped, so a page that reports the same title twice
        // runs its command once.
        if (!io || io->scaricata_ || titolo == io->ultimoTitolo_) return;
        // The search command is not remembered, so two searches in a row both run.
        if (titolo != QLatin1String("#CMD:Ricerca")) io->ultimoTitolo_ = titolo;
        // The command as the page set it: a later title may have come meanwhile.
        io->EseguiComandoTitolo(titolo);
    });
}

// --- properties ---------------------------------------------------------------------------

void qdExplorerBar::SchedaInput(int nScheda) {
    // Out of the card view, before the setup or with an index outside the range the call does
    // nothing. With 3 cards 0 to 2 are accepted and 3 is ignored.
    if (stato_.vista == 2 && stato_.numeroInput > 0 && stato_.numeroInput != 255 && nScheda >= 0 &&
        nScheda < stato_.numeroInput)
        MostraSchedaInput(nScheda);
}

// The views are 2 for the input cards, 3 for the list and 4 for the print cards. Asking for the
// view already shown does nothing, and the new number is stored before the view is drawn, so the
// code that draws it finds it in stato_.
void qdExplorerBar::Visualizza(long nTipo) {
    if (nTipo == stato_.vista) return;
    stato_.vista = nTipo;
    if (nTipo == 2)
        MostraSchedaInput(stato_.schedaInput);
    else if (nTipo == 3)
        MostraElenco();
    else if (nTipo == 4)
        MostraSchedaStampa(0);
}

void qdExplorerBar::SchedaStampa(int nScheda) {
    if (stato_.vista == 4 && nScheda >= 0 && nScheda < stato_.numeroStampa) {
        // The card travels through stato_.schedaStampa; the argument of MostraSchedaStampa is 0
        // whichever card is wanted.
        stato_.schedaStampa = nScheda;
        MostraSchedaStampa(0);
    }
}

long qdExplorerBar::IdCorrente() const {
    return stato_.IdElenco();
}

long qdExplorerBar::IDRecord() const {
    return stato_.IDRecord();
}

// Reads the panel's own flag, so the frame still counts as enabled while its whole window is
// disabled behind another one.
bool qdExplorerBar::Enabled() const {
    return abilitatoProprio(picHelp_);
}

void qdExplorerBar::Enabled(bool abilitato) {
    // Panel, first two buttons, glyphs and pointer change together, since Enabled() reads the
    // panel alone and stands for all of them. The help button is not touched.
    picHelp_->setEnabled(abilitato);
    cmdButton_[0]->setEnabled(abilitato);
    cmdButton_[1]->setEnabled(abilitato);
    AggiornaGlifi(abilitato);
    ImpostaPuntatore(Qt::ForbiddenCursor, abilitato);
}

void qdExplorerBar::MostraTitoliScheda(bool mostra) {
    mostraTitoli_ = mostra;
    etcTitolo_->setVisible(mostra);
    // The layout takes mostraTitoli_ as an input, so the controls have to be placed again after it
    // changes.
    DisponiControlli();
}

// The Picture property repeats the number of the glyph drawn, because a pixmap cannot be asked
// which one it is. The enabled flag set here is also what eventFilter checks before it acts on a
// click.
void qdExplorerBar::AggiornaGlifi(bool abilitati) {
    imgChiudi_->setEnabled(abilitati);
    imgMinimizza_->setEnabled(abilitati);
    imgChiudi_->setPixmap(glifo(abilitati ? 2 : 1));
    imgChiudi_->setProperty("Picture", abilitati ? 2 : 1);
    imgMinimizza_->setPixmap(glifo(abilitati ? 4 : 3));
    imgMinimizza_->setProperty("Picture", abilitati ? 4 : 3);
}

// With predefinito true the shape is ignored and the window goes back to its inherited pointer.
void qdExplorerBar::ImpostaPuntatore(Qt::CursorShape forma, bool predefinito) {
    if (!objForm_) return;
    if (predefinito)
        objForm_->unsetCursor();
    else
        objForm_->setCursor(forma);
}

// Gives the field with that number and makes it if needed. With 3 fields, asking for number 5
// grows the vector to 6 and creates number 5 alone; 3 and 4 stay null until asked for, so loops
// over campi_ have to test the pointer. A negative number gives null.
std::shared_ptr<CampoScheda> qdExplorerBar::aDati(int nDato) {
    if (nDato < 0) return nullptr;
    if (nDato >= static_cast<int>(campi_.size())) campi_.resize(nDato + 1);
    if (!campi_[nDato]) campi_[nDato] = NuovoCampo();
    return campi_[nDato];
}

QString qdExplorerBar::Intestazione(const QString& cIntestazione) {
    const QFontMetrics metrica(barTitle_->font());
    const int larghezzaTesto = twips::DaPixelX(metrica.horizontalAdvance(cIntestazione));
    QString testo = cIntestazione;
    // A heading narrower than the strip gets two spaces as a left margin; a wider one keeps all
    // its room for the text. The width compared is the one the label had before the new geometry
    // below.
    if (larghezzaTesto < twips::DaPixelX(barTitle_->width())) testo = QStringLiteral("  ") + cIntestazione;
    // The heading stays inside the title strip, centred in its height (a heading too wide for
    // one line wraps onto two): lifting a top-aligned label by a line, as a fixed face's metrics
    // would allow, cuts the top of the letters in any other face.
    const int W = twips::DaPixelX(width());
    // The strip starts after the side panel and stops before riservaTitolo_, the room that the
    // last layout kept on the right, so DisponiControlli must have run for it to be current.
    barTitle_->setGeometry(twips::APixelX(kLarghezzaPannello), 0,
                           twips::APixelX(W - kLarghezzaPannello - riservaTitolo_), 32);
    barTitle_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    barTitle_->setWordWrap(true);
    // A label shows "&" as it stands: no doubling is needed.
    barTitle_->setText(testo);
    return QString();
}

// --- parent-window hooks -----------------------------------------------------------------

bool qdExplorerBar::eventFilter(QObject* oggetto, QEvent* evento) {
    // Serves three sources in turn: the two glyphs, the window, then keys headed for any control
    // in the window. Returning true stops the event there; false lets it go on to its receiver.
    if (oggetto == imgChiudi_ || oggetto == imgMinimizza_) {
        if (evento->type() == QEvent::MouseButtonRelease && static_cast<QWidget*>(oggetto)->isEnabled()) {
            if (oggetto == imgChiudi_)
                cmdButton_Click(1);
            else
                RiduciAIcona();
            return true;
        }
        return false;
    }
    if (oggetto == objForm_) {
        switch (evento->type()) {
            case QEvent::Show:
                if (!caricata_) {
                    // Set before the call: a window hidden and shown again, or the same event met
                    // through the second filter, must not load twice.
                    caricata_ = true;
                    FormLoad();
                }
                break;
            case QEvent::Close: {
                if (scaricata_) break;
                // 1 stands for a close asked by ScaricaFinestra, 0 for any other. The flag is
                // cleared at once so that it counts for one close, even a refused one.
                const int modo = scaricoDaCodice_ ? 1 : 0;
                scaricoDaCodice_ = false;
                if (FormQueryUnload(modo)) {
                    // Both are needed: ignore makes close() report that the window stays open, and
                    // true keeps the event from the window's own handler.
                    evento->ignore();
                    return true;
                }
                FormUnload();
                break;
            }
            case QEvent::Resize:
                DisponiControlli();
                break;
            default:
                break;
        }
        return false;
    }
    if (evento->type() == QEvent::KeyPress && objForm_ && !scaricata_) {
        auto* w = qobject_cast<QWidget*>(oggetto);
        if (w && (w == objForm_ || objForm_->isAncestorOf(w))) {
            // A key the focused control leaves alone travels up to its parents: the same
            // event reaching an ancestor of the control that had it is not a new key.
            const bool risale =
                evento == ultimoTasto_ && ricevente_ && w != ricevente_ && w->isAncestorOf(ricevente_);
            ultimoTasto_ = evento;
            // Moves up with the event. For a key pressed in a field on a card the first visit
            // stores the field; the same event at the card is then recognised as rising, and the
            // card is stored for the comparison with its parent. The address of the event alone
            // would not be enough, since a later event can get the same one.
            ricevente_ = w;
            if (!risale && TastoPremuto(static_cast<QKeyEvent*>(evento), w)) return true;
        }
    }
    return false;
}

void qdExplorerBar::FormLoad() {
    // Registered first, so the count already includes this window: with 3 windows it is at index 2
    // and the one before it at index 1.
    RegistroFinestre::Carica(objForm_);
    const int conteggio = RegistroFinestre::Conteggio();
    if (conteggio > 1) {
        // The window opened from the one before it in the chain (the main window for the
        // first) is owned by it, so that it stays above it, and that window waits, disabled,
        // for as long as this one lives.
        QWidget* prima = RegistroFinestre::Finestra(conteggio - 2);
        if (prima && prima != objForm_) {
            // Kept so that FormUnload can give the window back the owner it had before joining the
            // chain.
            proprietarioSalvato_ = vb::Proprietario(objForm_);
            vb::ImpostaProprietario(objForm_, prima);
            prima->setEnabled(false);
        }
    }
    if (stato_.numeroInput == 255) {
        objForm_->setEnabled(false);  // the setup enables it once the page has been read
        objForm_->setCursor(Qt::WaitCursor);
    }
    DisponiControlli();
    adattaFinestra();
}

void qdExplorerBar::adattaFinestra() {
    // The window takes the size its cards need, within its screen: at its first showing, and
    // again once the setup has filled the cards (a folder's path, a company's name).
    QList<QWidget*> schede;
    // Cards are numbered from 0 without gaps: the search for each prefix ends at the first missing
    // number.
    for (const char* prefisso : {"corInput", "corStampa"})
        for (int i = 0; i < 255; ++i) {
            QWidget* scheda = Scheda(prefisso, i);
            if (!scheda) break;
            schede << scheda;
        }
    // The first card's rectangle serves for all, because DisponiControlli gives each card the same
    // content area. A window without cards keeps its size.
    if (objForm_ && !schede.isEmpty()) AdattaFinestra(objForm_, schede.first()->geometry(), schede);
}

// True means that the window must stay open. The order of the tests matters: a window used for a
// search is just hidden, whoever closes it, and a failed page is let through before the button
// test, which could otherwise hold it open.
bool qdExplorerBar::FormQueryUnload(int unloadMode) {
    if (stato_.ricerca) {
        objForm_->hide();
        return true;
    }
    if (guasto_) return false;
    // While the confirm button is disabled, a close that does not come from the code is refused.
    if (cmdButton_[0]->testAttribute(Qt::WA_ForceDisabled) && unloadMode == 0) return true;
    // A close by the user from an input card first goes through SalvaModifiche; if it returns
    // false the window stays. A close from the code skips this step.
    if (unloadMode != 1 && stato_.vista == 2) return !SalvaModifiche(2, false);
    return false;
}

void qdExplorerBar::FormUnload() {
    // Set before anything is taken down, so that timers, page signals and keys arriving during the
    // unload find it and stop.
    scaricata_ = true;
    NascondiAvvisoRicerca();
    if (stato_.haElenco) {
        // Taken apart from the outside in: the grid lets go of the model, the model of the source,
        // and the source is released last, so nothing shown reads rows from a released source.
        if (objGrid_) objGrid_->setModel(nullptr);
        modello_->ImpostaSorgente(nullptr);
        if (datElenco_) datElenco_->Rilascia();
    }
    stato_.recordRichiesto = 0;  // a caller waiting in ModificaScheda goes on
    objGrid_ = nullptr;
    for (auto& campo : campi_)
        if (campo) campo->SvuotaDipendenti();
    campi_.clear();

    // The neighbours are read before this window leaves the register, when its position can still
    // be found. The first window of the chain has none before it.
    const QList<QWidget*> finestre = RegistroFinestre::Finestre();
    const int posizione = static_cast<int>(finestre.indexOf(objForm_.data()));
    QWidget* precedente = posizione > 0 ? finestre[posizione - 1] : nullptr;
    // A window opened from this one while it stays open (a window that goes on from its own
    // confirmation) takes its place in the chain: it is owned by the window before, which
    // stays disabled until that window closes.
    QWidget* seguente = posizione > 0 && posizione + 1 < finestre.size() ? finestre[posizione + 1] : nullptr;
    RegistroFinestre::Scarica(objForm_);
    vb::ImpostaProprietario(objForm_, proprietarioSalvato_);
    if (stato_.menuSospeso.isEmpty()) {
        if (seguente) {
            // Moved to the earlier window just if it is still owned by this one; an owner set by
            // somebody else is respected.
            if (vb::Proprietario(seguente) == objForm_) vb::ImpostaProprietario(seguente, precedente);
        } else if (precedente) {
            precedente->setEnabled(true);
        }
    } else {
        // The window that the command opens takes this window's place in the chain and
        // re-enables the earlier window when it closes.
        qdMinimize::FlagCatena = true;
        const auto comando = DividiComandoMenu(stato_.menuSospeso);
        // Counted after this window has left the register. If it was 1 and is 2 after the command,
        // a window took the place; if it is still 1, also because there is no shell, the earlier
        // window is enabled again below.
        const int primaDelComando = RegistroFinestre::Conteggio();
        if (auto* shell = servizi::ShellProgramma()) shell->EseguiComando(comando.chiave, comando.opzione);
        // A command that opened no window would leave the earlier one disabled for good.
        if (RegistroFinestre::Conteggio() <= primaDelComando && precedente) {
            precedente->setEnabled(true);
            qdMinimize::FlagCatena = false;
        }
    }
    qApp->removeEventFilter(this);
}

// Closes through the normal close event, marked as coming from the code, so FormQueryUnload does
// not ask about changes. A window already unloaded is left alone.
void qdExplorerBar::ScaricaFinestra() {
    if (!objForm_ || scaricata_) return;
    scaricoDaCodice_ = true;
    objForm_->close();
    // eventFilter clears the flag when it sees the event; this covers a close() that never got
    // there, which would pass the mark on to the user's next close.
    scaricoDaCodice_ = false;
}

// DisabilitaTastoESC lets one Escape through to the focused control and then switches itself off.
// An open detail disables the frame yet still answers Escape, hence the second half of the later
// test. False means that the key was not used.
bool qdExplorerBar::EscDellaScheda() {
    if (DisabilitaTastoESC) {
        DisabilitaTastoESC = false;
        return false;
    }
    if (Enabled() || stato_.dettaglioAperto != 0) {
        cmdButton_Click(1);
        return true;
    }
    return false;
}

bool qdExplorerBar::TastoPremuto(QKeyEvent* tasto, QWidget* ricevente) {
    // The key the frame itself sends to an inner grid is the grid's alone.
    if (tastoAllaGriglia_) return false;
    // The search sees the keys first, so one it takes never reaches the commands below.
    if (TastoNellaRicerca(tasto, ricevente)) return true;
    const bool ctrl = tasto->modifiers() & Qt::ControlModifier;
    switch (tasto->key()) {
        // In the list, Insert adds a record just if the page has the menu entry for it; on a card
        // it presses the inner grid's add button when that is visible and enabled. Elsewhere the
        // key goes on to the control.
        case Qt::Key_Insert:
            if (stato_.vista == 3 && stato_.numeroInput > 0 && stato_.numeroInput != 255 && pagina_ &&
                pagina_->EsisteElemento(QStringLiteral("mnuAggiungi"))) {
                pagina_->ImpostaTitolo(QStringLiteral("Aggiungi"));
                NuovaScheda();
                return true;
            }
            if (stato_.vista == 2 && cmdGrid_ && cmdGrid_->isVisibleTo(objForm_) &&
                cmdGrid_->qdAggiungiVisible() && cmdGrid_->qdAggiungiEnabled()) {
                // The add button sends its own Insert to the grid: this one is taken, so that
                // a grid with the focus does not receive two.
                cmdGrid_Click(0);
                return true;
            }
            return false;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // With a detail open or the frame disabled the key is left to the focused control.
            if (!(Enabled() && stato_.vista == 2 && stato_.dettaglioAperto == 0)) return false;
            const bool avanti = tasto->key() == Qt::Key_PageDown;
            // With Ctrl the keys move between records, without it between cards.
            if (ctrl) {
                if (stato_.haElenco) avanti ? RecordSuccessivo() : RecordPrecedente();
            } else {
                const int nuova = stato_.schedaInput + (avanti ? 1 : -1);
                // With 3 cards and the last one shown, Page Down gives 3 and nothing moves. A
                // disabled neighbour is not jumped over either. The key is taken in both cases.
                if (nuova >= 0 && nuova < stato_.numeroInput && abilitatoProprio(Scheda("corInput", nuova)))
                    MostraSchedaInput(nuova);
            }
            return true;
        }
        case Qt::Key_F8:
            if (stato_.vista == 2 || stato_.vista == 3) {
                // Printing is asked by setting the page's title, the same channel by which the
                // page's own commands reach TitoloCambiato.
                if (pagina_) pagina_->ImpostaTitolo(QStringLiteral("#CMD:Stampa1"));
            } else if (stato_.vista == 4) {
                cmdButton_Click(0);
            }
            return true;
        case Qt::Key_F10:
            // The confirm button is clicked just if it is enabled by itself, but the key is taken
            // in any view.
            if (stato_.vista == 2 && (Enabled() || stato_.dettaglioAperto != 0) &&
                abilitatoProprio(cmdButton_[0]))
                cmdButton_Click(0);
            return true;
        case Qt::Key_Escape:
            // The open cell of an editable grid takes its own Escape (it ends the row's input).
            if (ricevente && ricevente->property("cDataGridEditor").toBool()) return false;
            return EscDellaScheda();
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (stato_.vista == 3) {
                cmdButton_Click(0);
                return true;
            }
            return false;
        case Qt::Key_Home:
        case Qt::Key_End:
            // Moves the record in stato_ and then brings the grid to it, so the two stay together.
            // With a modifier, or with the focus elsewhere, the key keeps its usual meaning, such
            // as the start of the text in a field.
            if (objGrid_ && tasto->modifiers() == Qt::NoModifier && QApplication::focusWidget() == objGrid_ &&
                stato_.ElencoAperto()) {
                tasto->key() == Qt::Key_Home ? stato_.Primo() : stato_.Ultimo();
                SincronizzaGriglia();
                return true;
            }
            return false;
        default:
            return false;
    }
}

// --- setup from the configuration page -------------------------------------------------------

QWidget* qdExplorerBar::Controllo(const QString& nome) const {
    if (!objForm_) return nullptr;
    // Searches the window at every depth and passes over the frame's own descendants, so that a
    // control of the frame with the same name is not mistaken for the window's. Null when none is
    // left.
    const auto trovati = objForm_->findChildren<QWidget*>(nome);
    for (QWidget* w : trovati)
        if (!isAncestorOf(w)) return w;
    return nullptr;
}

QWidget* qdExplorerBar::Scheda(const char* prefisso, int n) const {
    return Controllo(QString::fromLatin1(prefisso) + QString::number(n));
}

void qdExplorerBar::GuastoPagina(const QString& messaggio) {
    // The window cannot work without what its page declares: the user is told which page
    // and which element, and the window closes; the rest of the program goes on.
    guasto_ = true;
    // No longer 255, so neither the timer nor a late page signal starts the setup or reports a
    // second failure. It is set before the message box, during which queued calls can still run.
    stato_.numeroInput = 0;
    ImpostaPuntatore(Qt::ArrowCursor, true);
    vb::MsgBox(messaggio, vb::vbCritical);
    stato_.recordRichiesto = 0;
    QPointer<qdExplorerBar> io(this);
    // The close waits for the event loop, so the setup code that called this can return first and
    // the window is not taken down beneath it.
    QTimer::singleShot(0, this, [io] {
        if (io) io->ScaricaFinestra();
    });
}

void qdExplorerBar::ApplicaConfigurazione(const ConfigurazionePagina& c) {
    // From here on the setup counts as begun, even if a missing card throws below; the caller then
    // goes to GuastoPagina, which sets the number to 0.
    stato_.numeroInput = c.schedeInput;
    if (stato_.numeroInput > 0) {
        impostazioni_ = c.impostazioniSchede;
        cmdButton_[0]->setProperty("Tag", c.comandoSchedeInput);
        for (int i = 0; i < stato_.numeroInput; ++i) {
            // A missing input card is an error that closes the window, whereas a missing print
            // card is just skipped further down.
            QWidget* scheda = Scheda("corInput", i);
            if (!scheda)
                throw ErrorePagina(
                    nomePagina_, QStringLiteral("TotaleSchedeInput"),
                    QStringLiteral("Pagina di configurazione \"%1\": l'elemento \"TotaleSchedeInput\" "
                                   "dichiara %2 schede di input, ma la finestra non ha il riquadro "
                                   "\"corInput%3\".")
                        .arg(nomePagina_)
                        .arg(stato_.numeroInput)
                        .arg(i));
            if (auto* riquadro = qobject_cast<QFrame*>(scheda)) riquadro->setFrameShape(QFrame::NoFrame);
            scheda->setProperty("Caption", c.titoliSchedeInput[i]);
        }
        // Made just when the page asks for grid buttons, so code that uses cmdGrid_ has to test
        // it, as TastoPremuto does.
        if (c.sommaPulsanti > 0 && objForm_) {
            cmdGrid_ = new QDInternalButton(objForm_);
            cmdGrid_->hide();
            connect(cmdGrid_, &QDInternalButton::Click, this, &qdExplorerBar::cmdGrid_Click);
        }
    }
    stato_.numeroStampa = c.schedeStampa;
    for (int j = 0; j < stato_.numeroStampa; ++j) {
        QWidget* scheda = Scheda("corStampa", j);
        // The title of a print card is optional: without it the card keeps its frame and caption
        // as they are.
        if (!scheda || !c.titoliSchedeStampa[j]) continue;
        if (auto* riquadro = qobject_cast<QFrame*>(scheda)) riquadro->setFrameShape(QFrame::NoFrame);
        scheda->setProperty("Caption", *c.titoliSchedeStampa[j]);
    }
    idHelp_ = c.idHelp;
    if (objForm_) objForm_->setProperty("HelpContextID", static_cast<qlonglong>(idHelp_));
    cmdButton_[2]->setProperty("HelpContextID", static_cast<qlonglong>(idHelp_));
    macro_ = c.macro;
    variabili_ = c.variabili;
    if (!macro_.isEmpty() || !variabili_.isEmpty()) AggiornaMacroVariabili();
    ricerca_.ImpostaParti(ParteElenco{c.campiElenco, c.sorgenteElenco, c.condizioneElenco});
    stato_.haElenco = c.haElenco;
}

void qdExplorerBar::LeggiConfigurazione() {
    // Runs once: 255 is replaced on both paths below, with a page by its number of cards and
    // without one by 0.
    if (stato_.numeroInput != 255 || scaricata_) return;
    AggiornaGlifi(true);
    argomentoGuida_ = qdScheda::ArgomentoGuida(objForm_ ? objForm_->objectName() : QString());
    std::optional<ConfigurazionePagina> conf;
    try {
        if (!percorsoPagina_.isEmpty()) {
            conf = qdScheda::LeggiConfigurazione(pagina_->Elementi(), nomePagina_,
                                                 qdVariabiliGlobali::Variabili());
            ApplicaConfigurazione(*conf);
            if (!pagina_->EsisteElemento(QStringLiteral("txtInterfaceVB")))
                throw ErrorePagina(
                    nomePagina_, QStringLiteral("txtInterfaceVB"),
                    QStringLiteral("Pagina di configurazione \"%1\": manca l'elemento \"txtInterfaceVB\".")
                        .arg(nomePagina_));
        } else {
            stato_.numeroInput = 0;
        }
    } catch (const ErrorePagina& e) {
        GuastoPagina(e.Description());
        return;
    }

    QString cDatabase;
    // Goes in as the number of fields already present and comes back as the number the window
    // wants.
    int nInput = static_cast<int>(campi_.size());
    ev().InizializzaForm(cDatabase, nInput);
    cDatabase_ = cDatabase;
    // A count outside the range is brought to its nearest end: 300 becomes 255 and -1 becomes 0.
    nInput = qBound(0, nInput, 255);
    // Drops the fields that aDati may have made earlier and fills each place anew, so
    // InizializzaInput finds no null entry.
    campi_.assign(nInput, nullptr);
    for (auto& campo : campi_) campo = NuovoCampo();
    if (nInput > 0) ev().InizializzaInput(campi_);
    // Undoes the disabling done by FormLoad. The failures above return before this point, so a
    // window that is about to close stays disabled.
    if (objForm_) objForm_->setEnabled(true);

    if (!stato_.haElenco) {
        ModificaCorrente(0);
    } else {
        chiavi_ = conf->chiaviRicerca;
        ricerca_.ImpostaOrdine(conf->ordineCorrente);
        campiIntestazione_ = conf->campiIntestazione;
        auto* griglia = qobject_cast<QAbstractItemView*>(Controllo(QStringLiteral("dbgElenco")));
        if (!griglia) {
            GuastoPagina(
                QStringLiteral("La finestra \"%1\" ha un elenco nella pagina \"%2\" ma non ha la griglia "
                               "\"dbgElenco\".")
                    .arg(objForm_->objectName(), nomePagina_));
            return;
        }
        // Without a database name the grid is shown with no source and no model.
        if (!cDatabase.isEmpty()) {
            objGrid_ = griglia;
            if (!conf->titoloElenco) {
                GuastoPagina(
                    QStringLiteral("Pagina di configurazione \"%1\": manca l'elemento \"TitoloElenco\".")
                        .arg(nomePagina_));
                return;
            }
            griglia->setProperty("Tag", *conf->titoloElenco);
            try {
                datElenco_ = creaSorgente() ? creaSorgente()() : std::make_unique<SorgenteElencoArchivio>();
                // State and search receive a bare pointer to the same source, which datElenco_
                // goes on owning; it has to outlive their use of it.
                stato_.ImpostaElenco(datElenco_.get());
                ricerca_.ImpostaElenco(datElenco_.get());
                // An archive named with ".USR" is taken whole; any other gets ".mdb".
                const QString archivio = cDatabase.contains(QLatin1String(".USR"), Qt::CaseInsensitive)
                                             ? cDatabase
                                             : cDatabase + QStringLiteral(".mdb");
                // The archive is opened first, then given its query and read. For example "Dati"
                // opens "Dati.mdb", while a name containing ".usr" in any case is opened as it
                // stands.
                datElenco_->Apri(archivio);
                datElenco_->ImpostaQuery(SqlElenco());
                datElenco_->Refresh();
                ricerca_.BaseInUso();
            } catch (const vb::Errore& e) {
                GuastoPagina(
                    QStringLiteral("Impossibile aprire l'elenco della finestra \"%1\" (pagina \"%2\"): "
                                   "errore %3, %4")
                        .arg(objForm_->objectName(), nomePagina_)
                        .arg(e.Number())
                        .arg(e.Description()));
                return;
            }
            try {
                // Comes before the model is attached, so the grid does not show rows under columns
                // not yet defined.
                ImpostaColonneElenco();
            } catch (const ErrorePagina& e) {
                GuastoPagina(e.Description());
                return;
            }
            modello_->ImpostaSorgente(datElenco_.get());
            griglia->setModel(modello_);
            // Has to follow setModel, which gives the view a new selection model: a connection
            // made earlier would be to the old one, or to none.
            connect(griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    &qdExplorerBar::GrigliaCliccata);
            connect(griglia, &QAbstractItemView::doubleClicked, this, [this] { cmdButton_Click(0); });
            stato_.Ultimo();
            SincronizzaGriglia();
        }
        griglia->show();
        // A record asked for by a caller opens directly on its card, -1 opens neither card nor
        // list and is cleared, and otherwise the list is shown.
        if (stato_.recordRichiesto > 0) {
            ModificaScheda(stato_.recordRichiesto, 1, false, 0);
            if (objForm_ && !objForm_->isVisible()) objForm_->show();
            if (stato_.recordRichiesto == kNuovoRecord && !DisabilitaAutoIns) stato_.recordRichiesto = 0;
        } else if (stato_.recordRichiesto == -1) {
            stato_.recordRichiesto = 0;
        } else {
            Visualizza(3);
        }
        if (stato_.ricerca && pagina_) {
            // Puts the kept search back: first the text, in the page and in ricerca_, then a click
            // on the option of the kept order, which for order 2 is "opz2".
            pagina_->ImpostaValore(QStringLiteral("txtRicerca"), ricercaTesto_);
            ricerca_.TestoScritto(ricercaTesto_);
            pagina_->Clicca(QStringLiteral("opz") + QString::number(ricercaOrdine_));
        }
    }
    ImpostaPuntatore(Qt::ArrowCursor, true);
    adattaFinestra();
    // Sent last, when fields, list and size are in place; the failures above return without it.
    emit Configurata();
}

// --- layout -------------------------------------------------------------------------------

void qdExplorerBar::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    DisponiControlli();
}

void qdExplorerBar::DisponiControlli() {
    // setGeometry below can cause a resizeEvent, which calls this method again. The flag stops
    // that inner call.
    if (layoutInCorso_ || !objForm_) return;
    layoutInCorso_ = true;
    setGeometry(0, 0, objForm_->width(), objForm_->height());
    ParametriLayout p;
    p.larghezza = twips::DaPixelX(width());
    p.altezza = twips::DaPixelY(height());
    const QVariant controlBox = objForm_->property("ControlBox");
    // An explicit ControlBox property wins; without one the window has a control box unless it is
    // frameless.
    p.controlBox =
        controlBox.isValid() ? controlBox.toBool() : !(objForm_->windowFlags() & Qt::FramelessWindowHint);
    p.finestreCaricate = RegistroFinestre::Conteggio();
    p.flagCatena = qdMinimize::FlagCatena;
    p.mostraTitoliScheda = mostraTitoli_;
    p.larghezzaGlifo = twips::DaPixelX(19);
    // At least one pixel, so a separator of zero height cannot vanish from the computation.
    p.altezzaLinea = twips::DaPixelY(qMax(1, lineButton_->height()));
    p.twipsPerPixelX = twips::PerPixelX();
    p.twipsPerPixelY = twips::PerPixelY();
    const GeometriaCornice g = CalcolaLayout(p);
    // Cleared after the parameters have been taken, so the flag set in FormUnload counts for one
    // layout.
    qdMinimize::FlagCatena = false;
    const auto px = [](const QRect& r) {
        return QRect(twips::APixelX(r.x()), twips::APixelY(r.y()), twips::APixelX(r.width()),
                     twips::APixelY(r.height()));
    };
    picHelp_->setGeometry(px(g.pannello));
    if (pagina_ && pagina_->Vista()) pagina_->Vista()->setGeometry(px(g.navigatore));
    // Kept in twips for Intestazione, which computes the width of the title again whenever the
    // text changes.
    riservaTitolo_ = g.riservaTitolo;
    imgChiudi_->setVisible(g.chiudiVisibile);
    imgMinimizza_->setVisible(g.minimizzaVisibile);
    // Just the position is converted from twips; the size stays at the 19 pixels of the drawn
    // glyph, so no rounding can cut it.
    imgChiudi_->setGeometry(twips::APixelX(g.chiudi.x()), twips::APixelY(g.chiudi.y()), 19, 19);
    imgMinimizza_->setGeometry(twips::APixelX(g.minimizza.x()), twips::APixelY(g.minimizza.y()), 19, 19);
    barButton_->setGeometry(px(g.fascia));
    barTitle_->setGeometry(px(g.titolo));
    etcTitolo_->setGeometry(px(g.titoloScheda));
    for (int i = 0; i < 3; ++i) cmdButton_[i]->setGeometry(px(g.pulsanti[i]));
    cmdRicerca_->move(twips::APixelX(g.ricerca.x()), twips::APixelY(g.ricerca.y()));
    lineButton_->setGeometry(px(g.linea).adjusted(0, 0, 0, 0));
    const QRect contenuto = px(g.contenuto);
    if (QWidget* elenco = Controllo(QStringLiteral("dbgElenco"))) elenco->setGeometry(contenuto);
    for (int i = 0; i < 255; ++i) {
        QWidget* scheda = Scheda("corInput", i);
        if (!scheda) break;
        scheda->setGeometry(contenuto);
        // All cards share one rectangle, so they are all hidden here and the current one is shown
        // again at the end.
        scheda->hide();
    }
    for (int i = 0; i < 255; ++i) {
        QWidget* scheda = Scheda("corStampa", i);
        if (!scheda) break;
        scheda->setGeometry(contenuto);
        scheda->hide();
        scheda->setAutoFillBackground(true);
        QPalette t = scheda->palette();
        t.setColor(QPalette::Window, Qt::white);
        scheda->setPalette(t);
    }
    // A window resized while a card is shown keeps showing it.
    if (stato_.numeroInput != 255) {
        QWidget* corrente = nullptr;
        // 255 means that no card has been chosen, so none is looked up.
        if (stato_.vista == 2 && stato_.schedaInput != 255) corrente = Scheda("corInput", stato_.schedaInput);
        if (stato_.vista == 4 && stato_.schedaStampa != 255)
            corrente = Scheda("corStampa", stato_.schedaStampa);
        if (corrente) {
            corrente->show();
            corrente->raise();
        }
        // An open detail has the number of its input card and has to be raised after it, or the
        // card just raised would cover it.
        if (stato_.vista == 2 && stato_.dettaglioAperto != 0)
            if (QWidget* dettaglio = Scheda("corScheda", stato_.schedaInput)) dettaglio->raise();
    }
    // The frame fills the whole window, so it goes back to the bottom of the stack or it would
    // cover the cards and the list.
    lower();
    layoutInCorso_ = false;
}
