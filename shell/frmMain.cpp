/*
 * Builds the program's main window and turns what the user does in it into commands. Menu items,
 * tool buttons, logos and links each carry or stand for a text key that ends in
 * mComandi::EseguiComando. The constructor works in a fixed order: the design setting and the
 * extracted pictures come before the menu and the bar that read them, and the recent files are
 * shown only once their menu items exist. The menu's actions are held twice, in voci_ by position
 * and in perChiave_ by key. Search windows are not known here but registered from outside, in
 * tables shared by the whole program.
 */
#include "shell/frmMain.h"

#include "archive/RegistroProgramma.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdSistema.h"
#include "classlib/cRegistry.h"
#include "classlib/cUnzip.h"
#include "formframe/RegistroFinestre.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"
#include "shell/AlberoMenu.h"
#include "shell/EseguiComando.h"
#include "shell/MainModulo.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The magnifying glass of the search box, drawn so that it never depends on a font.
QPixmap lente(int lato) {
    QPixmap p(lato, lato);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The pen is a ninth of the side but at least 1.5 wide: 2 for a side of 18, and 1.5 rather
    // than 1.33 for a side of 12.
    g.setPen(QPen(QColor(70, 90, 120), std::max(1.5, lato / 9.0)));
    const double r = lato * 0.28;
    g.drawEllipse(QPointF(lato * 0.42, lato * 0.42), r, r);
    // The handle starts where the ring ends on the diagonal: 0.42 + 0.28 * 0.707 is about 0.62 of
    // the side.
    g.drawLine(QPointF(lato * 0.62, lato * 0.62), QPointF(lato * 0.88, lato * 0.88));
    return p;
}

QHash<QString, frmMain::Ricerca>& ricerche() {
    // A static inside the function is built at its first use, so a search can be registered before
    // main starts, whatever order the source files are initialised in.
    static QHash<QString, frmMain::Ricerca> h;
    return h;
}

frmMain::RicercaFunzioni& ricercaFunzioni() {
    static frmMain::RicercaFunzioni r;
    return r;
}

// The registry object over the program's key that the recently used list reads and writes.
std::unique_ptr<classlib::cRegistry> registroProgramma() {
    auto r = com::Fabbrica::Crea<classlib::cRegistry>();
    // Callers must test the result: when the factory gives no object, the recent list is neither
    // loaded nor saved.
    if (!r) return r;
    r->setClassKey(os::HKEY_CURRENT_USER);
    r->setSectionKey(RegistroProgramma::ChiaveProgramma());
    return r;
}

// Design mode only through an explicit developer setting, never from a file found in the
// program folder.
bool leggiProgettazione() {
    try {
        const QString v =
            RegistroProgramma::LeggiRegistro(QStringLiteral("ModoProgettazione")).testo().trimmed();
        return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
    } catch (...) {
        // A setting that cannot be read counts as off, so a registry failure neither stops the
        // start nor shows the design items.
        return false;
    }
}

// Extracts the named entries of the package "Corvane.dll" of the program folder into a
// folder, names compared exactly; the result is not checked, a picture not there stays away.
void estraiDalPacchetto(const QStringList& nomi, const QString& cartella) {
    const QString pacchetto = os::PercorsoReale(os::CartellaProgramma() + QStringLiteral("Corvane.dll"));
    // An empty real path means there is no package to read. The target folder is created here if
    // it is missing.
    if (pacchetto.isEmpty() || cartella.isEmpty() || !QDir().mkpath(cartella)) return;
    auto estrattore = com::Fabbrica::Crea<classlib::cUnzip>();
    if (!estrattore) return;
    classlib::cUnzip& unzip = *estrattore;
    unzip.setZipFile(pacchetto);
    unzip.setUnzipFolder(cartella);
    unzip.setOverwriteExisting(true);
    unzip.setUseFolderNames(false);
    unzip.setFileTemporanei(true);
    // The package's contents have to be listed before FileCount and the entry numbers mean
    // anything; the entries count from 1.
    unzip.Directory();
    bool almenoUna = false;
    for (long i = 1; i <= unzip.FileCount(); ++i) {
        // Only entries at the top level of the package qualify, so a file of the same name inside
        // one of its folders is not taken in its place.
        const bool scelta = unzip.FileDirectory(i).isEmpty() && nomi.contains(unzip.FileName(i));
        // Each entry is set explicitly, the unwanted ones to false, so the selection does not
        // depend on what the object starts with.
        unzip.setFileSelected(i, scelta);
        almenoUna = almenoUna || scelta;
    }
    // With nothing selected the extraction is not started at all.
    if (almenoUna) unzip.Unzip();
}

// The folder of the private temporary folder that holds the menu and toolbar pictures.
QString cartellaIcone() {
    const QString temporanea = qdSistema::CartellaTemporanea();
    // An empty temporary folder must stay empty: adding "immagini/" to it would give a path
    // relative to the current folder.
    return temporanea.isEmpty() ? QString() : temporanea + QStringLiteral("immagini/");
}

// The four pictures of the desktop and of the about box go into the temporary folder itself;
// the menu and toolbar pictures into a folder of their own.
void estraiImmagini() {
    estraiDalPacchetto({QStringLiteral("SfondoProgrammi.gif"), QStringLiteral("working.gif"),
                        QStringLiteral("SfondoAbout.bmp"), QStringLiteral("SfondoDesktop.gif")},
                       qdSistema::CartellaTemporanea());
    estraiDalPacchetto(AlberoMenu::ImmaginiUsate(), cartellaIcone());
}

// A picture of the menu or of the toolbar; no picture, no icon.
QIcon icona(const QString& nome) {
    const QString cartella = cartellaIcone();
    if (cartella.isEmpty()) return {};
    QPixmap p;
    // The picture is read into memory here, so the extracted file is needed only while the menu
    // and the bar are being built.
    if (!p.load(cartella + nome)) return {};
    return QIcon(p);
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    progettazione_ = leggiProgettazione();
    // This must come before the three building steps, which load these files and go without a
    // picture when it is not there yet.
    estraiImmagini();
    setWindowTitle(MainModulo::TitoloFinestraPrincipale());
    MRUList = com::Fabbrica::Crea<classlib::cMRUFileList>();
    if (MRUList) {
        if (auto r = registroProgramma()) MRUList->Load(r.get());
        MRUList->setMaxFileCount(4);
    }
    costruisciMenu();
    costruisciBarra();
    costruisciDesktop();
    // This needs the MRUList items that costruisciMenu has made; before that, Voce would find none
    // of them.
    DisplayMRUList();
    if (QAction* a = Voce(QStringLiteral("MRUList1"))) a->setChecked(false);
    // At the start no company is open, so the items and buttons that need one are switched off.
    AttivaOpzione(false);
    // Shown maximised; this is the place that restoring it gives.
    if (const QScreen* s = screen()) setGeometry(GeometriaNormale(s->availableGeometry()));
}

frmMain::~frmMain() = default;

void frmMain::RegistraRicercaFunzioni(RicercaFunzioni ricerca) {
    // The new function replaces the one before it. An empty one makes cerca answer that the
    // function is not available.
    ricercaFunzioni() = std::move(ricerca);
}

void frmMain::RegistraRicerca(const QString& nomeFinestra, Ricerca ricerca) {
    // An empty function takes the registration away, and elenco then answers that the search is
    // not available.
    if (ricerca)
        ricerche().insert(nomeFinestra, std::move(ricerca));
    else
        ricerche().remove(nomeFinestra);
}

// Turns the flat list of entries into a tree by their level: 0 opens a group in the bar, 1 goes
// into the current group, 2 into the submenu opened last. gruppo and sottomenu remember the
// current place, so the order of the list decides where an entry lands.
void frmMain::costruisciMenu() {
    ToolbarMenu = new QMenuBar(this);
    ToolbarMenu->setObjectName(QStringLiteral("ToolbarMenu"));
    ToolbarMenu->setNativeMenuBar(false);
    QMenu* gruppo = nullptr;
    QMenu* sottomenu = nullptr;
    for (const AlberoMenu::VoceMenu& v : AlberoMenu::Voci()) {
        // Skipped entries get no place in voci_, so an item's index can differ between design mode
        // and normal use. Code that needs a fixed handle should go by key.
        if (v.soloProgettazione && !progettazione_) continue;
        if (v.livello == 0) {
            gruppo = ToolbarMenu->addMenu(v.didascalia);
            gruppo->setObjectName(v.chiave);
            sottomenu = nullptr;
            QAction* a = gruppo->menuAction();
            a->setObjectName(v.chiave);
            a->setData(v.chiave);
            // Group headings take a place in voci_ as well, so indices count them along with the
            // items.
            voci_ << a;
            perChiave_.insert(v.chiave, a);
            continue;
        }
        // A level 2 entry with no submenu open falls back to the group itself.
        QMenu* contenitore = v.livello == 2 && sottomenu ? sottomenu : gruppo;
        if (!contenitore) continue;
        // The next level 1 entry ends the submenu, so level 2 entries after it do not slip into an
        // older one.
        if (v.livello == 1) sottomenu = nullptr;
        if (v.chiave.isEmpty()) {
            QAction* s = contenitore->addSeparator();
            // The first character of a separator's caption is only its mark: "-Archivi" gives a
            // separator with the text "Archivi", and "-" a bare line.
            if (v.didascalia.size() > 1) s->setText(v.didascalia.mid(1));
            continue;
        }
        // These three keys open a submenu. Their actions are not connected to barMenu_Click, so
        // choosing them runs no command of their own.
        const bool apreSottomenu =
            v.livello == 1 && (v.chiave == QLatin1String("Nuovo") || v.chiave == QLatin1String("Apri") ||
                               v.chiave == QLatin1String("Elimina"));
        QAction* a = nullptr;
        if (apreSottomenu) {
            sottomenu = contenitore->addMenu(v.didascalia);
            sottomenu->setObjectName(v.chiave);
            a = sottomenu->menuAction();
        } else {
            a = contenitore->addAction(v.didascalia);
            // The index is taken before the action is appended further down and must match its
            // place there: another append to voci_ between the two would make the click run the
            // wrong command.
            const int indice = int(voci_.size());
            connect(a, &QAction::triggered, this, [this, indice] { barMenu_Click(indice); });
        }
        a->setObjectName(v.chiave);
        a->setData(v.chiave);
        if (v.immagine >= 0) a->setIcon(icona(AlberoMenu::NomeImmagineMenu(v.immagine)));
        if (v.chiave.startsWith(QLatin1String("MRUList"))) {
            // The recent items start hidden, and DisplayMRUList shows those that have an entry.
            // They are checkable because SpuntaRecenti marks the company in line with a tick.
            a->setCheckable(true);
            a->setVisible(false);
        }
        a->setEnabled(!v.disabilitata);
        // A caption that spells its key at the end ("Guida utente ... F1") shows the key once,
        // as the item's shortcut.
        const AlberoMenu::Didascalia d = AlberoMenu::DividiDidascalia(v.didascalia);
        if (!d.tasto.isEmpty()) {
            a->setText(d.testo);
            a->setShortcut(d.tasto);
        }
        voci_ << a;
        perChiave_.insert(v.chiave, a);
    }
    setMenuBar(ToolbarMenu);
}

void frmMain::costruisciBarra() {
    Toolbar = new QToolBar(QStringLiteral("Toolbar"), this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setMovable(false);
    Toolbar->setIconSize(QSize(32, 32));
    Toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const AlberoMenu::PulsanteBarra& p : AlberoMenu::Pulsanti()) {
        if (p.chiave.isEmpty()) {
            Toolbar->addSeparator();
            continue;
        }
        QAction* a = Toolbar->addAction(p.suggerimento);
        // The prefix keeps a button's object name apart from that of the menu item with the same
        // key; the plain key is in the action's data.
        a->setObjectName(QStringLiteral("Toolbar_") + p.chiave);
        a->setToolTip(p.suggerimento);
        a->setData(p.chiave);
        if (p.immagine >= 0) a->setIcon(icona(AlberoMenu::NomeImmagineBarra(p.immagine)));
        // A copy of the key for the lambda, which runs long after the loop's reference p is gone.
        const QString chiave = p.chiave;
        connect(a, &QAction::triggered, this, [this, chiave] { eseguiDaBarra(chiave); });
        pulsanti_.insert(p.chiave, a);
    }
    // The search box, in its own band of the toolbar row.
    picRicerca = new QWidget(this);
    picRicerca->setObjectName(QStringLiteral("picRicerca"));
    // The panel must accept the focus because it is where the focus is parked when it leaves the
    // search box: after Escape, after a search and at each click on a tool button.
    picRicerca->setFocusPolicy(Qt::StrongFocus);
    auto* riga = new QHBoxLayout(picRicerca);
    riga->setContentsMargins(twips::APixelX(10), twips::APixelY(10), 0, 0);
    txtRicerca = new QLineEdit(picRicerca);
    txtRicerca->setObjectName(QStringLiteral("txtRicerca"));
    txtRicerca->setFixedWidth(twips::APixelX(2500));
    MostraSuggerimentoRicerca();
    txtRicerca->installEventFilter(this);
    imgRicerca = new QLabel(picRicerca);
    imgRicerca->setObjectName(QStringLiteral("imgRicerca"));
    imgRicerca->setFixedSize(twips::APixelX(270), twips::APixelY(270));
    // The label's fixed size is set first since the glass is drawn to it: 270 twips are 18 pixels
    // at 96 dpi.
    imgRicerca->setPixmap(lente(std::min(imgRicerca->width(), imgRicerca->height())));
    imgRicerca->installEventFilter(this);
    riga->addWidget(txtRicerca);
    riga->addWidget(imgRicerca);
    auto* bandaRicerca = new QToolBar(QStringLiteral("Ricerca"), this);
    bandaRicerca->setObjectName(QStringLiteral("Ricerca"));
    bandaRicerca->setMovable(false);
    bandaRicerca->addWidget(picRicerca);
    addToolBar(Qt::TopToolBarArea, bandaRicerca);
    // The break puts the search band on a row of its own; the main toolbar and the logo's bar
    // share the row below.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, Toolbar);
    auto* picBar = new QToolBar(QStringLiteral("picBar"), this);
    picBar->setObjectName(QStringLiteral("picBar"));
    picBar->setMovable(false);
    auto* picTest = new QWidget(picBar);
    picTest->setObjectName(QStringLiteral("picTest"));
    auto* rigaLogo = new QHBoxLayout(picTest);
    rigaLogo->setContentsMargins(0, 0, 0, 0);
    imgLogo1 = new QLabel(QStringLiteral("Veltrano"), picTest);
    imgLogo1->setObjectName(QStringLiteral("imgLogo1"));
    imgLogo1->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
    imgLogo1->setCursor(Qt::PointingHandCursor);
    imgLogo1->installEventFilter(this);
    rigaLogo->addWidget(imgLogo1);
    picBar->addWidget(picTest);
    addToolBar(Qt::TopToolBarArea, picBar);
}

void frmMain::costruisciDesktop() {
    auto* desktop = new QWidget(this);
    desktop->setObjectName(QStringLiteral("desktop"));
    desktop->setAutoFillBackground(true);
    QPalette p = desktop->palette();
    p.setColor(QPalette::Window, QColor(196, 209, 235));
    desktop->setPalette(p);
    // Without mouse tracking, moves arrive only while a button is held, and eventFilter could not
    // take the underline off the company line when the pointer goes back to the desktop.
    desktop->setMouseTracking(true);
    desktop->installEventFilter(this);
    etcLirana = new QLabel(QStringLiteral("Corvane & Indici"), desktop);
    etcLirana->setObjectName(QStringLiteral("etcLirana0"));
    etcLirana->setTextFormat(Qt::PlainText);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(15.75);
    f.setBold(true);
    etcLirana->setFont(f);
    etcLirana->setGeometry(twips::APixelX(1035), twips::APixelY(960), twips::APixelX(5835),
                           twips::APixelY(360));
    // The pictures of the package, when it gave them, and the maker's logo with its links.
    const QString temporanea = qdSistema::CartellaTemporanea();
    auto immagine = [&](const char* nome, const QString& file) {
        auto* l = new QLabel(desktop);
        l->setObjectName(QString::fromLatin1(nome));
        // Without a file, or with one that was not extracted, the label is still created but stays
        // empty, because resizeEvent reads the size of all of them.
        const QString reale = file.isEmpty() ? QString() : os::PercorsoReale(temporanea + file);
        if (!reale.isEmpty()) {
            l->setPixmap(QPixmap(reale));
            // These labels are in no layout, so each has to take its picture's size itself.
            l->adjustSize();
        }
        return l;
    };
    imgDesktop = immagine("imgDesktop", QStringLiteral("SfondoDesktop.gif"));
    LogoDesktop = immagine("LogoDesktop", QStringLiteral("SfondoProgrammi.gif"));
    imgTemp = immagine("imgTemp", QString());
    imgDesktop2 = new QWidget(desktop);
    imgDesktop2->setObjectName(QStringLiteral("imgDesktop2"));
    imgDesktop2->resize(twips::APixelX(7095), twips::APixelY(2175));
    auto* pannello = new QVBoxLayout(imgDesktop2);
    imgLogo0 = new QLabel(QStringLiteral("Veltrano"), imgDesktop2);
    imgLogo0->setObjectName(QStringLiteral("imgLogo0"));
    QFont marchio(QStringLiteral("Arial"), 20, QFont::Bold);
    imgLogo0->setFont(marchio);
    etcVeltra2 = new QLabel(mComandi::IndirizzoInternet(), imgDesktop2);
    etcVeltra2->setObjectName(QStringLiteral("etcVeltra2"));
    etcVeltra3 = new QLabel(mComandi::IndirizzoEMail(), imgDesktop2);
    etcVeltra3->setObjectName(QStringLiteral("etcVeltra3"));
    for (QLabel* l : {imgLogo0, etcVeltra2, etcVeltra3}) {
        l->setTextFormat(Qt::PlainText);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        pannello->addWidget(l, 0, Qt::AlignRight);
    }
    // Of the labels that resizeEvent places, this is the last one made. That is why its test for
    // this pointer is enough to know that the others exist.
    etcSpazioInfo = new QLabel(desktop);
    etcSpazioInfo->setObjectName(QStringLiteral("etcSpazioInfo"));
    etcSpazioInfo->setTextFormat(Qt::PlainText);
    etcSpazioInfo->setCursor(Qt::PointingHandCursor);
    etcSpazioInfo->setMouseTracking(true);
    etcSpazioInfo->installEventFilter(this);
    setCentralWidget(desktop);

    auto* barStatus = new QStatusBar(this);
    barStatus->setObjectName(QStringLiteral("barStatus"));
    auto* ditta = new QLabel(QStringLiteral("** NESSUNA DITTA IN LINEA **"), barStatus);
    // The object names DITTA and ESERCIZIO are the keys by which ImpostaPannello finds the two
    // panels.
    ditta->setObjectName(QStringLiteral("DITTA"));
    auto* esercizio = new QLabel(barStatus);
    esercizio->setObjectName(QStringLiteral("ESERCIZIO"));
    // A company's name is shown as it was typed, whatever characters it holds.
    ditta->setTextFormat(Qt::PlainText);
    esercizio->setTextFormat(Qt::PlainText);
    barStatus->addWidget(ditta, 1);
    barStatus->addWidget(esercizio, 1);
    setStatusBar(barStatus);
}

// Four fifths of the screen's free area, centred in it: 1920 by 1040 at the origin gives 1536 by
// 832 at (192, 104).
QRect frmMain::GeometriaNormale(const QRect& disponibile) {
    const QSize dimensione(disponibile.width() * 4 / 5, disponibile.height() * 4 / 5);
    QRect r(QPoint(0, 0), dimensione);
    r.moveCenter(disponibile.center());
    return r;
}

frmMain::Posizione frmMain::PosizioneSpazioInfo(double larghezza) {
    return {1300, 900, larghezza - 1000};
}

// Pure arithmetic in twips, with no widget touched. For an area of 15000 by 9000, h = 0 and a
// desktop2 of 7095 by 2175, desktop2 goes to left 7895 and top 6825. A temp of 600 by 400 then
// sits above it at left 14120 and top 6405, and a logo of 3000 by 2000 is centred at 6000 and
// 3500. The place of temp is derived from that of desktop2, which must be worked out first.
frmMain::Disposizione frmMain::DisposizioneDesktop(double larghezza, double altezza, double h, QSizeF desktop,
                                                   QSizeF desktop2, QSizeF temp, QSizeF logo) {
    Disposizione d{};
    d.imgDesktopTop = altezza - desktop.height() - h / 2;
    d.imgDesktopLeft = 0;
    d.imgDesktop2Top = altezza - desktop2.height() - h;
    d.imgDesktop2Left = larghezza - desktop2.width() - 10;
    d.imgTempTop = d.imgDesktop2Top - temp.height() - 20;
    d.imgTempLeft = d.imgDesktop2Left + desktop2.width() - temp.width() - 270;
    d.logoTop = (altezza - logo.height()) / 2 - h;
    d.logoLeft = (larghezza - logo.width()) / 2;
    return d;
}

void frmMain::resizeEvent(QResizeEvent* evento) {
    QMainWindow::resizeEvent(evento);
    // A resize can arrive before the desktop has been built; there is nothing to place then.
    if (!etcSpazioInfo || !centralWidget()) return;
    // The client area here lies below the bars already, so the rebar's height is not taken
    // off again.
    auto tw = [](QWidget* w) { return QSizeF(twips::DaPixelX(w->width()), twips::DaPixelY(w->height())); };
    const QWidget* c = centralWidget();
    const Disposizione d = DisposizioneDesktop(twips::DaPixelX(c->width()), twips::DaPixelY(c->height()), 0,
                                               tw(imgDesktop), tw(imgDesktop2), tw(imgTemp), tw(LogoDesktop));
    imgDesktop->move(twips::APixelX(d.imgDesktopLeft), twips::APixelY(d.imgDesktopTop));
    imgDesktop2->move(twips::APixelX(d.imgDesktop2Left), twips::APixelY(d.imgDesktop2Top));
    imgTemp->move(twips::APixelX(d.imgTempLeft), twips::APixelY(d.imgTempTop));
    LogoDesktop->move(twips::APixelX(d.logoLeft), twips::APixelY(d.logoTop));
    for (QWidget* w : {static_cast<QWidget*>(imgDesktop), imgDesktop2, static_cast<QWidget*>(imgTemp),
                       static_cast<QWidget*>(LogoDesktop)})
        w->setVisible(true);
    const Posizione p = PosizioneSpazioInfo(twips::DaPixelX(centralWidget()->width()));
    // In an area narrower than 1000 twips the computed width is negative, so it is held at 0.
    etcSpazioInfo->setGeometry(twips::APixelX(p.left), twips::APixelY(p.top),
                               qMax(0, twips::APixelX(p.width)), twips::APixelY(300));
    etcSpazioInfo->setVisible(true);
}

int frmMain::IndiceVoce(const QString& chiave) const {
    for (int i = 0; i < voci_.size(); ++i)
        if (voci_[i]->data().toString() == chiave) return i;
    // The -1 for an unknown key can be handed on as it is: VoceAbilitata answers false to it and
    // barMenu_Click does nothing.
    return -1;
}

bool frmMain::VoceAbilitata(int indice) const {
    return indice >= 0 && indice < voci_.size() && voci_[indice]->isEnabled();
}

QAction* frmMain::Voce(const QString& chiave) const {
    // Gives null for an unknown key, and for a design item left out of the menu, so callers have
    // to test it.
    return perChiave_.value(chiave, nullptr);
}
QAction* frmMain::Pulsante(const QString& chiave) const {
    return pulsanti_.value(chiave, nullptr);
}

QStringList frmMain::ChiaviMenu() const {
    QStringList k;
    // The keys come out in the order of voci_, so a key's position here is the index that
    // barMenu_Click takes.
    for (QAction* a : voci_) k << a->data().toString();
    return k;
}

void frmMain::AttivaOpzione(QString& opzione, bool& abilita) {
    // Only an empty option switches the items; with a named one nothing changes.
    if (!opzione.isEmpty()) return;
    for (const QString& k : AlberoMenu::VociConDitta())
        if (QAction* a = Voce(k)) a->setEnabled(abilita);
    for (const QString& k : AlberoMenu::PulsantiConDitta())
        if (QAction* a = Pulsante(k)) a->setEnabled(abilita);
}

void frmMain::AttivaOpzione(bool abilita) {
    // The other form takes its option by reference, so it needs a named empty string rather than a
    // temporary.
    QString nessuna;
    AttivaOpzione(nessuna, abilita);
}

void frmMain::DisplayMRUList() {
    if (!MRUList) return;
    // An entry taken out of the list leaves its item as it was at load: hidden and disabled.
    for (long n = MRUList->FileCount() + 1; n <= MRUList->MaxFileCount(); ++n)
        if (QAction* a = Voce(QStringLiteral("MRUList") + QString::number(n))) {
            a->setVisible(false);
            a->setEnabled(false);
            a->setChecked(false);
            a->setText(QString());
        }
    for (long n = 1; n <= MRUList->FileCount(); ++n) {
        if (!MRUList->FileExists(n)) continue;
        QAction* a = Voce(QStringLiteral("MRUList") + QString::number(n));
        if (!a) continue;
        // The items after the last entry have been reset above; those with an entry are switched
        // on here. With two entries and room for four, items 3 and 4 are hidden, then 1 and 2 are
        // filled.
        a->setEnabled(true);
        a->setText(MRUList->MenuCaption(n));
        a->setVisible(true);
    }
    // The ticks come last, when the entries are in their final places.
    SpuntaRecenti();
}

// Only the company and year in line are ticked (the entry opening them puts them at the top),
// none without one. A click toggles a checkable item by itself: every click and every change of
// the company in line puts the ticks back so.
void frmMain::SpuntaRecenti() {
    if (!MRUList) return;
    bool trovata = false;
    // The 4 goes with the limit set in the constructor; raising that one alone would leave the
    // further items without ticks.
    for (long n = 1; n <= 4; ++n) {
        QAction* a = Voce(QStringLiteral("MRUList") + QString::number(n));
        if (!a) continue;
        QString codice, esercizio;
        // The order of the tests matters: file(n) is read only when the list has an n-th entry,
        // and no later entry is ticked once one has matched. The text of an entry has to be split
        // into company and year before it can be compared.
        const bool inLinea = !trovata && n <= MRUList->FileCount() &&
                             !mDittaInLinea::CodiceDittaInLinea.isEmpty() &&
                             mDittaInLinea::LeggiVoceRecente(MRUList->file(n), codice, esercizio) &&
                             codice.compare(mDittaInLinea::CodiceDittaInLinea, Qt::CaseInsensitive) == 0 &&
                             esercizio.compare(mDittaInLinea::EsercizioInLinea, Qt::CaseInsensitive) == 0;
        trovata = trovata || inLinea;
        a->setChecked(inLinea);
    }
}

void frmMain::TogliRecente(long n) {
    if (!MRUList) return;
    MRUList->RemoveFile(n);
    // The entries behind the removed one move up a place, so the whole list is shown again and not
    // just item n.
    DisplayMRUList();
}

void frmMain::TogliRecentiDi(const QString& codice, const QString& esercizio) {
    if (!MRUList) return;
    // Goes from the last entry to the first because a removal moves the later ones up. Counting
    // upwards, removing entry 2 would bring entry 3 into its place, and the loop would step over
    // it.
    for (long n = MRUList->FileCount(); n >= 1; --n) {
        QString c, e;
        // An entry that cannot be read as a company and year stays in the list.
        if (!mDittaInLinea::LeggiVoceRecente(MRUList->file(n), c, e)) continue;
        if (c.compare(codice.trimmed(), Qt::CaseInsensitive) != 0) continue;
        // An empty year stands for all of them: every recent entry of the company is removed.
        if (!esercizio.isEmpty() && e.compare(esercizio.trimmed(), Qt::CaseInsensitive) != 0) continue;
        MRUList->RemoveFile(n);
    }
    DisplayMRUList();
}

void frmMain::barMenu_Click(int indice) {
    if (indice < 0 || indice >= voci_.size()) return;
    const QString chiave = voci_[indice]->data().toString();
    // A command may close and destroy this window while it runs; the guarded pointer is then null
    // and no member is touched afterwards.
    QPointer<frmMain> io(this);
    mComandi::EseguiComando(chiave);
    // The click itself has just toggled the tick of the recent item, so it is put right even if
    // the command opened nothing.
    if (io && chiave.startsWith(QLatin1String("MRUList"))) SpuntaRecenti();
}

void frmMain::eseguiDaBarra(const QString& chiave) {
    // A click on a tool button does not move the focus by itself. Moving it here ends the typing
    // in the search box before the command runs.
    picRicerca->setFocus();
    if (txtRicerca->text().isEmpty()) MostraSuggerimentoRicerca();
    mComandi::EseguiComando(chiave);
}

void frmMain::InAttesa(bool attesa) {
    // Disabling picRicerca also disables the search box and the glass inside it. The pointers are
    // tested so that the call does no harm before the bars exist.
    for (QWidget* w : {static_cast<QWidget*>(ToolbarMenu), static_cast<QWidget*>(Toolbar), picRicerca})
        if (w) w->setEnabled(!attesa);
}

void frmMain::MostraSuggerimentoRicerca() {
    // The hint is real text in the box, only coloured grey, so code that reads the box has to
    // compare with TestoSuggerito before treating its content as something typed.
    txtRicerca->setText(TestoSuggerito());
    txtRicerca->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192);"));
}

void frmMain::ImpostaPannello(const QString& chiave, const QString& testo) {
    // The key is the object name of a label anywhere in the window; an unknown one changes
    // nothing.
    if (auto* l = findChild<QLabel*>(chiave)) l->setText(testo);
    // The company panel changes with the company in line.
    if (chiave == QLatin1String("DITTA")) SpuntaRecenti();
}

void frmMain::ImpostaSpazioInfo(const QString& didascalia, const QString& suggerimento) {
    // The label shows its text as written: the doubled "&" of the caption reads as one.
    QString testo = didascalia;
    testo.replace(QStringLiteral("&&"), QStringLiteral("&"));
    etcSpazioInfo->setText(testo);
    etcSpazioInfo->setToolTip(suggerimento);
}

// Expects that the hint is not in the box, since it only turns away blank text. For Enter this
// holds because gaining the focus clears the hint; for the glass eventFilter tests it before
// calling.
void frmMain::cerca() {
    if (txtRicerca->text().trimmed().isEmpty()) return;
    if (!ricercaFunzioni()) {
        vb::MsgBox(mComandi::MessaggioNonDisponibile(), vb::vbInformation, vb::TitoloProgramma());
        return;
    }
    // The search window reads the box itself and gives back the key the user picked.
    const QString chiave = ricercaFunzioni()(txtRicerca->text());
    txtRicerca->clear();
    picRicerca->setFocus();
    // The box lost the focus to the search window, not now: its leaving brings no cue text back.
    if (!txtRicerca->hasFocus()) MostraSuggerimentoRicerca();
    // The command comes last because it may close this window, and nothing of the window is used
    // after it. An empty key means that the user picked nothing.
    if (!chiave.isEmpty()) mComandi::EseguiComando(chiave);
}

bool frmMain::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == txtRicerca) {
        // The hint goes away as soon as the box gets the focus, and its grey style with it, so
        // typed text has the normal colour.
        if (evento->type() == QEvent::FocusIn && txtRicerca->text() == TestoSuggerito()) {
            txtRicerca->clear();
            txtRicerca->setStyleSheet(QString());
        } else if (evento->type() == QEvent::FocusOut && txtRicerca->text().isEmpty()) {
            MostraSuggerimentoRicerca();
        } else if (evento->type() == QEvent::KeyPress) {
            const int tasto = static_cast<QKeyEvent*>(evento)->key();
            if (tasto == Qt::Key_Escape) {
                // Escape only leaves the box: typed text stays there, while an empty box gets its
                // hint back through the FocusOut branch.
                picRicerca->setFocus();
                return true;
            }
            if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
                cerca();
                return true;
            }
        }
    } else if ((oggetto == imgLogo0 || oggetto == imgLogo1 || oggetto == etcVeltra2) &&
               evento->type() == QEvent::MouseButtonRelease) {
        mComandi::EseguiComando(QStringLiteral("Internet"));
        return true;
    } else if (oggetto == etcVeltra3 && evento->type() == QEvent::MouseButtonRelease) {
        mComandi::EseguiComando(QStringLiteral("E-Mail"));
        return true;
    } else if (oggetto == imgRicerca && evento->type() == QEvent::MouseButtonRelease) {
        // With the hint still in the box there is nothing to look for, but the click is consumed
        // all the same.
        if (txtRicerca->text() != TestoSuggerito()) cerca();
        return true;
    } else if (oggetto == etcSpazioInfo) {
        if (evento->type() == QEvent::MouseButtonRelease) {
            // The same line opens a company when none is in line and closes the current one
            // otherwise.
            mComandi::EseguiComando(mDittaInLinea::CodiceDittaInLinea.isEmpty()
                                        ? QStringLiteral("ApriAzienda")
                                        : QStringLiteral("ChiudiAzienda"));
            return true;
        }
        // The underline shows that the line can be clicked. It is set at each move over the line
        // and taken off by the next move over the bare desktop, in the branch below. Neither
        // consumes the event.
        if (evento->type() == QEvent::MouseMove || evento->type() == QEvent::Enter) {
            QFont f = etcSpazioInfo->font();
            f.setUnderline(true);
            etcSpazioInfo->setFont(f);
        }
    } else if (oggetto == centralWidget() && evento->type() == QEvent::MouseMove && etcSpazioInfo) {
        QFont f = etcSpazioInfo->font();
        f.setUnderline(false);
        etcSpazioInfo->setFont(f);
    }
    return QMainWindow::eventFilter(oggetto, evento);
}

// Runs the search registered under a window's name, handing it the two objects for code and
// description. inCorso is the caller's own flag for that search and is held true while it runs, so
// asking again for the same list does nothing, while a different list can still open from within
// it.
void frmMain::elenco(const QString& nomeFinestra, bool& inCorso, QObject* codice, QObject* descrizione) {
    if (inCorso) return;
    const auto it = ricerche().constFind(nomeFinestra);
    if (it == ricerche().constEnd()) {
        vb::MsgBox(mComandi::MessaggioNonDisponibile(), vb::vbInformation, vb::TitoloProgramma());
        return;
    }
    inCorso = true;
    try {
        (*it)(codice, descrizione);
    } catch (...) {
        // The flag is released before the exception goes on; left set, it would block this list
        // until the program ends.
        inCorso = false;
        throw;
    }
    inCorso = false;
}

// This and the four calls below each pair a registered window name with a flag of its own. A new
// list needs both: sharing a flag would keep one list from opening while the other is up.
void frmMain::ElencoTipoSede(QObject* c, QObject* d) {
    elenco(QStringLiteral("frmTipoSede"), inTipoSede_, c, d);
}
void frmMain::ElencoTipoMansione(QObject* c, QObject* d) {
    elenco(QStringLiteral("frmTipoMansione"), inTipoMansione_, c, d);
}
void frmMain::ElencoDocumentiStandard(QObject* c, QObject* d) {
    elenco(QStringLiteral("frmDocumentiStandard"), inDocumenti_, c, d);
}
void frmMain::ElencoApriAzienda(QObject* c, QObject* d) {
    elenco(QStringLiteral("frmApriAzienda"), inAziende_, c, d);
}
void frmMain::ElencoCodiciAteco2007(QObject* c, QObject* d) {
    elenco(QStringLiteral("frmAteco2007"), inAteco_, c, d);
}

void frmMain::closeEvent(QCloseEvent* evento) {
    // While a data window keeps the main window waiting, the main window takes no input, its
    // title bar's close included (the window manager offers it all the same): the window that
    // holds it comes forward instead.
    if (evento->spontaneous() && !isEnabled() && RegistroFinestre::Conteggio() > 1) {
        if (QWidget* ultima = RegistroFinestre::Finestra(RegistroFinestre::Conteggio() - 1)) {
            ultima->raise();
            ultima->activateWindow();
        }
        evento->ignore();
        return;
    }
    if (!chiuso_) {
        // Set before the work below, so that a further close event arriving while the program is
        // leaving is simply accepted and does not save and leave a second time.
        chiuso_ = true;
        // Saved under the same key that the constructor loads from, and before EsciProgramma
        // begins to shut things down.
        if (auto r = registroProgramma(); r && MRUList) MRUList->Save(r.get());
        MainModulo::EsciProgramma();
    }
    evento->accept();
}
