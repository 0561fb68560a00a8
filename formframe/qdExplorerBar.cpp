#include "formframe/qdExplorerBar.h"

#include "archive/ServiziEsterni.h"
#include "classlib/cUnzip.h"
#include "formframe/ComandoTitolo.h"
#include "formframe/LayoutCornice.h"
#include "formframe/ModelloElenco.h"
#include "formframe/PaginaNavigatore.h"
#include "formframe/QueryElenco.h"
#include "formframe/RegistroFinestre.h"
#include "formframe/RegolaCampo.h"
#include "formframe/RegoleScheda.h"
#include "formframe/SorgenteElencoArchivio.h"
#include "formframe/VariabiliGlobali.h"
#include "formframe/qdMinimize.h"
#include "platform/com/Fabbrica.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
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

qdExplorerBar::CreaPagina& creaPagina() {
    static qdExplorerBar::CreaPagina f;
    return f;
}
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
    unzip->setOverwriteExisting(true);
    unzip->setPromptToOverwrite(false);
    unzip->Directory();
    bool qualcuna = false;
    for (long i = 1; i <= unzip->FileCount(); ++i) {
        const QString nome = unzip->FileName(i);
        const bool scelta =
            !nome.endsWith(QLatin1String("HTM")) || nome.compare(nomePagina, Qt::CaseInsensitive) == 0;
        unzip->setFileSelected(i, scelta);
        qualcuna = qualcuna || scelta;
    }
    return qualcuna && unzip->Unzip();
}

qdExplorerBar::EstraiPagine& estraiPagine() {
    static qdExplorerBar::EstraiPagine f = estraiDalPacchetto;
    return f;
}
// The program's help, registered by the shell (its one help object).
qdExplorerBar::MostraGuida& mostraGuida() {
    static qdExplorerBar::MostraGuida f;
    return f;
}
qdExplorerBar::ApriIndirizzo& apriIndirizzo() {
    static qdExplorerBar::ApriIndirizzo f;
    return f;
}

const QString kDomandaSalvataggio =
    QStringLiteral("Alcuni dati sono stati modificati. Salvare le modifiche prima di chiudere?");

// The glyphs of the title strip: 1 close disabled, 2 close enabled, 3 minimise disabled,
// 4 minimise enabled (19 x 19 pixels).
QPixmap glifo(int numero) {
    QPixmap p(19, 19);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const bool abilitato = numero == 2 || numero == 4;
    g.setPen(QPen(abilitato ? QColor(40, 40, 40) : QColor(160, 160, 160), 2));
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
    const QString reale = os::PercorsoReale(QDir(cartella).filePath(nome));
    return !reale.isEmpty() && QFileInfo(reale).isFile() ? reale : QString();
}

// The folder of the private temporary folder where the page package is unpacked.
QString cartellaEstrazione() {
    const QString temporanea = os::CartellaTemporanea();
    if (temporanea.isEmpty()) return {};
    const QString cartella = temporanea + QStringLiteral("Corvane/");
    QDir().mkpath(cartella);
    return cartella;
}

// The card frame that holds a control: the nearest ancestor named like "corInput3".
struct Contenitore {
    QWidget* riquadro = nullptr;
    QString nome;  // the frame array's name ("corInput")
    int indice = -1;
};

Contenitore contenitoreDi(QWidget* controllo, QWidget* finestra) {
    static const QRegularExpression nomeScheda(QStringLiteral("^(cor[A-Za-z]+)([0-9]+)$"));
    for (QWidget* w = controllo ? controllo->parentWidget() : nullptr; w && w != finestra;
         w = w->parentWidget()) {
        const auto m = nomeScheda.match(w->objectName());
        if (m.hasMatch()) return {w, m.captured(1), m.captured(2).toInt()};
    }
    return {};
}

QString didascalia(QWidget* w) {
    return w ? w->property("Caption").toString() : QString();
}

bool abilitatoProprio(QWidget* w) {
    return w && !w->testAttribute(Qt::WA_ForceDisabled);
}

}  // namespace

// --- services ------------------------------------------------------------------------------

void qdExplorerBar::RegistraCreaPagina(CreaPagina crea) {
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

QString qdExplorerBar::CartellaProgramma() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Veltrano/Corvane/");
}

// --- creation and start -----------------------------------------------------------------

qdExplorerBar::qdExplorerBar(QWidget* finestra, qdExplorerBarEventi* gestore)
    : QWidget(finestra), gestore_(gestore) {
    setObjectName(QStringLiteral("qdExplorerBar1"));
    picHelp_ = new QWidget(this);
    picHelp_->setObjectName(QStringLiteral("picHelp"));
    pagina_ = creaPagina() ? creaPagina()(picHelp_) : new PaginaNavigatore(picHelp_);
    if (pagina_) {
        if (!pagina_->parent()) pagina_->setParent(this);
        if (QWidget* vista = pagina_->Vista()) {
            vista->setParent(picHelp_);
            vista->setObjectName(QStringLiteral("barHelp"));
        }
        connect(pagina_, &PaginaMenu::Caricata, this, &qdExplorerBar::PaginaCaricata, Qt::QueuedConnection);
        connect(pagina_, &PaginaMenu::TitoloCambiato, this, &qdExplorerBar::TitoloCambiato,
                Qt::QueuedConnection);
    }
    barButton_ = new QLabel(this);
    barButton_->setObjectName(QStringLiteral("barButton"));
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
    imgChiudi_->installEventFilter(this);
    imgMinimizza_ = new QLabel(this);
    imgMinimizza_->setObjectName(QStringLiteral("imgMinimizza"));
    imgMinimizza_->setToolTip(QStringLiteral("Riduci a icona"));
    imgMinimizza_->installEventFilter(this);
    const char* didascalie[3] = {"&OK", "&Chiudi", "&Guida"};
    for (int i = 0; i < 3; ++i) {
        cmdButton_[i] = new QPushButton(QString::fromUtf8(didascalie[i]), this);
        cmdButton_[i]->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        connect(cmdButton_[i], &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
    }
    cmdButton_[0]->setProperty("Tag", QStringLiteral("&Seleziona"));
    cmdRicerca_ = new QPushButton(this);
    cmdRicerca_->setObjectName(QStringLiteral("cmdRicerca"));
    cmdRicerca_->hide();
    lineButton_ = new QFrame(this);
    lineButton_->setObjectName(QStringLiteral("lineButton"));
    lineButton_->setFrameShape(QFrame::HLine);
    lineButton_->setFrameShadow(QFrame::Sunken);
    modello_ = new ModelloElenco(this);
    AggiornaGlifi(true);
    Avvia();
}

qdExplorerBar::~qdExplorerBar() {
    if (qApp) qApp->removeEventFilter(this);
    if (!scaricata_ && objForm_) RegistroFinestre::Scarica(objForm_);
}

void qdExplorerBar::Avvia() {
    objForm_ = parentWidget();
    if (objForm_) objForm_->installEventFilter(this);
    qApp->installEventFilter(this);  // key preview: the frame sees every key of its window first
    barTitle_->setText(QString());
    QPalette tavolozza = barButton_->palette();
    tavolozza.setColor(QPalette::Window, QColor(239, 235, 222));
    tavolozza.setColor(QPalette::WindowText, Qt::black);
    barButton_->setPalette(tavolozza);
    barTitle_->setPalette(tavolozza);
    etcTitolo_->setText(QString());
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
                    paginaEstratta_ = true;
                }
            }
        }
    }
    schedaInput_ = 255;
    schedaStampa_ = 255;
    mostraTitoli_ = true;
    lower();  // the window's list and cards lie over the frame's content area
    if (!percorsoPagina_.isEmpty()) {
        pagina_->Naviga(percorsoPagina_);
    } else {
        // No configuration page: the setup runs without one once the window has loaded.
        QTimer::singleShot(0, this, [this] {
            if (numeroInput_ == 255 && !scaricata_) LeggiConfigurazione();
        });
    }
}

void qdExplorerBar::PaginaCaricata() {
    if (scaricata_) return;
    if (paginaEstratta_) {
        QFile::remove(percorsoPagina_);
        QFile::remove(QFileInfo(percorsoPagina_).dir().filePath(QStringLiteral("menu.css")));
    }
    if (menuSospeso_.isEmpty()) {
        AllineaMenuLaterale();
        if (numeroInput_ == 255) LeggiConfigurazione();
    }
}

void qdExplorerBar::TitoloCambiato(const QString& titolo) {
    if (scaricata_ || titolo.isEmpty() || titolo == ultimoTitolo_) return;
    if (titolo != QLatin1String("#CMD:Ricerca")) ultimoTitolo_ = titolo;
    EseguiComandoTitolo();
}

// --- properties ---------------------------------------------------------------------------

void qdExplorerBar::SchedaInput(int nScheda) {
    if (vista_ == 2 && numeroInput_ > 0 && numeroInput_ != 255 && nScheda >= 0 && nScheda < numeroInput_)
        MostraSchedaInput(nScheda);
}

void qdExplorerBar::Visualizza(long nTipo) {
    if (nTipo == vista_) return;
    vista_ = nTipo;
    if (nTipo == 2)
        MostraSchedaInput(schedaInput_);
    else if (nTipo == 3)
        MostraElenco();
    else if (nTipo == 4)
        MostraSchedaStampa(0);
}

void qdExplorerBar::SchedaStampa(int nScheda) {
    if (vista_ == 4 && nScheda >= 0 && nScheda < numeroStampa_) {
        schedaStampa_ = nScheda;
        MostraSchedaStampa(0);
    }
}

long qdExplorerBar::IdCorrente() const {
    if (!datElenco_ || !datElenco_->Aperta() || datElenco_->AbsolutePosition() < 1) return 0;
    try {
        return static_cast<long>(datElenco_->Value(QStringLiteral("Id")).CLng());
    } catch (const vb::Errore&) {
        return 0;
    }
}

long qdExplorerBar::IDRecord() const {
    if (schedaInput_ != 255) return idCorrente_;
    if (haElenco_) return IdCorrente();
    return 0;
}

bool qdExplorerBar::Enabled() const {
    return abilitatoProprio(picHelp_);
}

void qdExplorerBar::Enabled(bool abilitato) {
    picHelp_->setEnabled(abilitato);
    cmdButton_[0]->setEnabled(abilitato);
    cmdButton_[1]->setEnabled(abilitato);
    AggiornaGlifi(abilitato);
    ImpostaPuntatore(Qt::ForbiddenCursor, abilitato);
}

void qdExplorerBar::MostraTitoliScheda(bool mostra) {
    mostraTitoli_ = mostra;
    etcTitolo_->setVisible(mostra);
    DisponiControlli();
}

void qdExplorerBar::AggiornaGlifi(bool abilitati) {
    imgChiudi_->setEnabled(abilitati);
    imgMinimizza_->setEnabled(abilitati);
    imgChiudi_->setPixmap(glifo(abilitati ? 2 : 1));
    imgChiudi_->setProperty("Picture", abilitati ? 2 : 1);
    imgMinimizza_->setPixmap(glifo(abilitati ? 4 : 3));
    imgMinimizza_->setProperty("Picture", abilitati ? 4 : 3);
}

void qdExplorerBar::ImpostaPuntatore(Qt::CursorShape forma, bool predefinito) {
    if (!objForm_) return;
    if (predefinito)
        objForm_->unsetCursor();
    else
        objForm_->setCursor(forma);
}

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
    int extra = 0;
    if (larghezzaTesto < twips::DaPixelX(barTitle_->width())) {
        testo = QStringLiteral("  ") + cIntestazione + QStringLiteral("\n");
        extra = 150;
    }
    const int W = twips::DaPixelX(width());
    barTitle_->setGeometry(twips::APixelX(kLarghezzaPannello), twips::APixelY(-extra),
                           twips::APixelX(W - kLarghezzaPannello - riservaTitolo_),
                           twips::APixelY(twips::DaPixelY(32) + extra));
    // A label shows "&" as it stands: no doubling is needed.
    barTitle_->setText(testo);
    return QString();
}

// --- parent-window hooks -----------------------------------------------------------------

bool qdExplorerBar::eventFilter(QObject* oggetto, QEvent* evento) {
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
                    caricata_ = true;
                    FormLoad();
                }
                break;
            case QEvent::Close: {
                if (scaricata_) break;
                const int modo = scaricoDaCodice_ ? 1 : 0;
                scaricoDaCodice_ = false;
                if (FormQueryUnload(modo)) {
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
            ricevente_ = w;
            if (!risale && TastoPremuto(static_cast<QKeyEvent*>(evento), w)) return true;
        }
    }
    return false;
}

void qdExplorerBar::FormLoad() {
    RegistroFinestre::Carica(objForm_);
    const int conteggio = RegistroFinestre::Conteggio();
    if (conteggio > 1) {
        QWidget* principale = RegistroFinestre::Principale();
        if (principale && objForm_->windowHandle() && principale->windowHandle() && principale != objForm_) {
            objForm_->windowHandle()->setTransientParent(principale->windowHandle());
        }
        if (QWidget* prima = RegistroFinestre::Finestra(conteggio - 2); prima && prima != objForm_)
            prima->setEnabled(false);
    }
    if (numeroInput_ == 255) {
        objForm_->setEnabled(false);  // the setup enables it once the page has been read
        objForm_->setCursor(Qt::WaitCursor);
    }
    DisponiControlli();
}

bool qdExplorerBar::FormQueryUnload(int unloadMode) {
    if (ricercaModalita_) {
        objForm_->hide();
        return true;
    }
    if (guasto_) return false;
    if (cmdButton_[0]->testAttribute(Qt::WA_ForceDisabled) && unloadMode == 0) return true;
    if (unloadMode != 1 && vista_ == 2) return !SalvaModifiche(2, false);
    return false;
}

void qdExplorerBar::FormUnload() {
    scaricata_ = true;
    if (haElenco_) {
        if (objGrid_) objGrid_->setModel(nullptr);
        modello_->ImpostaSorgente(nullptr);
        if (datElenco_) datElenco_->Rilascia();
    }
    recordRichiesto_ = 0;  // a caller waiting in ModificaScheda goes on
    objGrid_ = nullptr;
    for (auto& campo : campi_)
        if (campo) campo->SvuotaDipendenti();
    campi_.clear();

    const QList<QWidget*> finestre = RegistroFinestre::Finestre();
    const int posizione = static_cast<int>(finestre.indexOf(objForm_.data()));
    QWidget* precedente = posizione > 0 ? finestre[posizione - 1] : nullptr;
    RegistroFinestre::Scarica(objForm_);
    if (menuSospeso_.isEmpty()) {
        if (precedente) precedente->setEnabled(true);
    } else {
        // The window that the command opens takes this window's place in the chain and
        // re-enables the earlier window when it closes.
        qdMinimize::FlagCatena = true;
        const auto comando = DividiComandoMenu(menuSospeso_);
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

void qdExplorerBar::ScaricaFinestra() {
    if (!objForm_ || scaricata_) return;
    scaricoDaCodice_ = true;
    objForm_->close();
    scaricoDaCodice_ = false;
}

bool qdExplorerBar::TastoPremuto(QKeyEvent* tasto, QWidget* ricevente) {
    // The key the frame itself sends to an inner grid is the grid's alone.
    if (tastoAllaGriglia_) return false;
    const bool ctrl = tasto->modifiers() & Qt::ControlModifier;
    switch (tasto->key()) {
        case Qt::Key_Insert:
            if (vista_ == 3 && numeroInput_ > 0 && numeroInput_ != 255 && pagina_ &&
                pagina_->EsisteElemento(QStringLiteral("mnuAggiungi"))) {
                pagina_->ImpostaTitolo(QStringLiteral("Aggiungi"));
                NuovaScheda();
                return true;
            }
            if (vista_ == 2 && cmdGrid_ && cmdGrid_->isVisibleTo(objForm_) && cmdGrid_->qdAggiungiVisible() &&
                cmdGrid_->qdAggiungiEnabled()) {
                // The add button sends its own Insert to the grid: this one is taken, so that
                // a grid with the focus does not receive two.
                cmdGrid_Click(0);
                return true;
            }
            return false;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            if (!(Enabled() && vista_ == 2 && dettaglioAperto_ == 0)) return false;
            const bool avanti = tasto->key() == Qt::Key_PageDown;
            if (ctrl) {
                if (haElenco_) avanti ? RecordSuccessivo() : RecordPrecedente();
            } else {
                const int nuova = schedaInput_ + (avanti ? 1 : -1);
                if (nuova >= 0 && nuova < numeroInput_ && abilitatoProprio(Scheda("corInput", nuova)))
                    MostraSchedaInput(nuova);
            }
            return true;
        }
        case Qt::Key_F8:
            if (vista_ == 2 || vista_ == 3) {
                if (pagina_) pagina_->ImpostaTitolo(QStringLiteral("#CMD:Stampa1"));
            } else if (vista_ == 4) {
                cmdButton_Click(0);
            }
            return true;
        case Qt::Key_F10:
            if (vista_ == 2 && (Enabled() || dettaglioAperto_ != 0) && abilitatoProprio(cmdButton_[0]))
                cmdButton_Click(0);
            return true;
        case Qt::Key_Escape:
            // The open cell of an editable grid takes its own Escape (it ends the row's input).
            if (ricevente && ricevente->property("cDataGridEditor").toBool()) return false;
            if (DisabilitaTastoESC) {
                DisabilitaTastoESC = false;
                return false;
            }
            if (Enabled() || dettaglioAperto_ != 0) {
                cmdButton_Click(1);
                return true;
            }
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (vista_ == 3) {
                cmdButton_Click(0);
                return true;
            }
            return false;
        case Qt::Key_Home:
        case Qt::Key_End:
            if (objGrid_ && tasto->modifiers() == Qt::NoModifier && QApplication::focusWidget() == objGrid_ &&
                datElenco_ && datElenco_->Aperta()) {
                try {
                    tasto->key() == Qt::Key_Home ? datElenco_->MoveFirst() : datElenco_->MoveLast();
                } catch (const vb::Errore&) {
                }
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
    numeroInput_ = 0;
    ImpostaPuntatore(Qt::ArrowCursor, true);
    vb::MsgBox(messaggio, vb::vbCritical);
    recordRichiesto_ = 0;
    QPointer<qdExplorerBar> io(this);
    QTimer::singleShot(0, this, [io] {
        if (io) io->ScaricaFinestra();
    });
}

void qdExplorerBar::ApplicaConfigurazione(const ConfigurazionePagina& c) {
    numeroInput_ = c.schedeInput;
    if (numeroInput_ > 0) {
        impostazioni_ = c.impostazioniSchede;
        cmdButton_[0]->setProperty("Tag", c.comandoSchedeInput);
        for (int i = 0; i < numeroInput_; ++i) {
            QWidget* scheda = Scheda("corInput", i);
            if (!scheda)
                throw ErrorePagina(
                    nomePagina_, QStringLiteral("TotaleSchedeInput"),
                    QStringLiteral("Pagina di configurazione \"%1\": l'elemento \"TotaleSchedeInput\" "
                                   "dichiara %2 schede di input, ma la finestra non ha il riquadro "
                                   "\"corInput%3\".")
                        .arg(nomePagina_)
                        .arg(numeroInput_)
                        .arg(i));
            if (auto* riquadro = qobject_cast<QFrame*>(scheda)) riquadro->setFrameShape(QFrame::NoFrame);
            scheda->setProperty("Caption", c.titoliSchedeInput[i]);
        }
        if (c.sommaPulsanti > 0 && objForm_) {
            cmdGrid_ = new QDInternalButton(objForm_);
            cmdGrid_->hide();
            connect(cmdGrid_, &QDInternalButton::Click, this, &qdExplorerBar::cmdGrid_Click);
        }
    }
    numeroStampa_ = c.schedeStampa;
    for (int j = 0; j < numeroStampa_; ++j) {
        QWidget* scheda = Scheda("corStampa", j);
        if (!scheda || !c.titoliSchedeStampa[j]) continue;
        if (auto* riquadro = qobject_cast<QFrame*>(scheda)) riquadro->setFrameShape(QFrame::NoFrame);
        scheda->setProperty("Caption", *c.titoliSchedeStampa[j]);
    }
    idHelp_ = c.idHelp;
    if (objForm_) objForm_->setProperty("HelpContextID", static_cast<qlonglong>(idHelp_));
    cmdButton_[2]->setProperty("HelpContextID", static_cast<qlonglong>(idHelp_));
    macro_ = c.macro;
    variabili_ = c.variabili;
    if (!macro_.isEmpty() || !variabili_.isEmpty()) AggiornaMacro();
    campiElenco_ = c.campiElenco;
    sorgenteElenco_ = c.sorgenteElenco;
    condizioneElenco_ = c.condizioneElenco;
    haElenco_ = c.haElenco;
}

void qdExplorerBar::LeggiConfigurazione() {
    if (numeroInput_ != 255 || scaricata_) return;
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
            numeroInput_ = 0;
        }
    } catch (const ErrorePagina& e) {
        GuastoPagina(e.Description());
        return;
    }

    QString cDatabase;
    int nInput = static_cast<int>(campi_.size());
    ev().InizializzaForm(cDatabase, nInput);
    cDatabase_ = cDatabase;
    nInput = qBound(0, nInput, 255);
    campi_.assign(nInput, nullptr);
    for (auto& campo : campi_) campo = NuovoCampo();
    if (nInput > 0) ev().InizializzaInput(campi_);
    if (objForm_) objForm_->setEnabled(true);

    if (!haElenco_) {
        ModificaCorrente(0);
    } else {
        chiavi_ = conf->chiaviRicerca;
        ordine_ = conf->ordineCorrente;
        campiIntestazione_ = conf->campiIntestazione;
        auto* griglia = qobject_cast<QAbstractItemView*>(Controllo(QStringLiteral("dbgElenco")));
        if (!griglia) {
            GuastoPagina(
                QStringLiteral("La finestra \"%1\" ha un elenco nella pagina \"%2\" ma non ha la griglia "
                               "\"dbgElenco\".")
                    .arg(objForm_->objectName(), nomePagina_));
            return;
        }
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
                // An archive named with ".USR" is taken whole; any other gets ".mdb".
                const QString archivio = cDatabase.contains(QLatin1String(".USR"), Qt::CaseInsensitive)
                                             ? cDatabase
                                             : cDatabase + QStringLiteral(".mdb");
                datElenco_->Apri(archivio);
                datElenco_->ImpostaQuery(SqlElenco());
                datElenco_->Refresh();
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
                ImpostaColonneElenco();
            } catch (const ErrorePagina& e) {
                GuastoPagina(e.Description());
                return;
            }
            modello_->ImpostaSorgente(datElenco_.get());
            griglia->setModel(modello_);
            connect(griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    &qdExplorerBar::GrigliaCliccata);
            connect(griglia, &QAbstractItemView::doubleClicked, this, [this] { cmdButton_Click(0); });
            try {
                datElenco_->MoveLast();
            } catch (const vb::Errore&) {
            }
            SincronizzaGriglia();
        }
        griglia->show();
        if (recordRichiesto_ > 0) {
            ModificaScheda(recordRichiesto_, 1, false, 0);
            if (objForm_ && !objForm_->isVisible()) objForm_->show();
            if (recordRichiesto_ == kNuovoRecord && !DisabilitaAutoIns) recordRichiesto_ = 0;
        } else if (recordRichiesto_ == -1) {
            recordRichiesto_ = 0;
        } else {
            Visualizza(3);
        }
        if (ricercaModalita_ && pagina_) {
            pagina_->ImpostaValore(QStringLiteral("txtRicerca"), ricercaTesto_);
            pagina_->Clicca(QStringLiteral("opz") + QString::number(ricercaOrdine_));
        }
    }
    ImpostaPuntatore(Qt::ArrowCursor, true);
}

void qdExplorerBar::ImpostaColonneElenco() {
    auto* tabella = qobject_cast<QTableView*>(objGrid_.data());
    if (tabella) {
        tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
        tabella->setSelectionMode(QAbstractItemView::SingleSelection);
        tabella->verticalHeader()->hide();
        tabella->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        tabella->setShowGrid(false);
        tabella->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tabella->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        tabella->setFrameShape(QFrame::NoFrame);
        QFont intestazione = tabella->horizontalHeader()->font();
        intestazione.setPointSizeF(8.25);
        tabella->horizontalHeader()->setFont(intestazione);
        tabella->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        tabella->horizontalHeader()->setSectionsMovable(false);
    }
    if (!pagina_) return;
    const int n = LeggiConteggio(pagina_->Elementi(), QStringLiteral("TotaleColumnGrid"), nomePagina_);
    if (n == 0) return;
    const double larghezza = twips::DaPixelX(objGrid_->width());
    const QFontMetrics metrica(font());
    auto colonne =
        LeggiColonne(pagina_->Elementi(), nomePagina_, larghezza, twips::PerPixelX(),
                     [&](const QString& t) { return twips::DaPixelX(metrica.horizontalAdvance(t)); });
    for (const auto& c : colonne)
        if (datElenco_ && !datElenco_->HasField(c.campo))
            throw ErrorePagina(
                nomePagina_, QStringLiteral("TotaleColumnGrid"),
                QStringLiteral("Pagina di configurazione \"%1\": la colonna \"%2\" mostra il campo "
                               "\"%3\", che l'elenco non ha.")
                    .arg(nomePagina_, c.didascalia, c.campo));
    modello_->ImpostaColonne(colonne);
    if (tabella) {
        tabella->setModel(modello_);
        for (int i = 0; i < static_cast<int>(colonne.size()); ++i)
            tabella->setColumnWidth(i, twips::APixelX(colonne[i].larghezza));
    }
}

// --- page bridge ----------------------------------------------------------------------------

void qdExplorerBar::InviaMessaggioPagina(const QString& cMessaggio) {
    if (percorsoPagina_.isEmpty() || !pagina_) return;
    pagina_->InviaMessaggio(cMessaggio);
    AllineaMenuLaterale();
    if (vista_ == 3 && objGrid_) {
        const QString titolo = pagina_->Titolo();
        if (!titolo.startsWith(QLatin1String("#CMD:Ordine")) &&
            !titolo.startsWith(QLatin1String("#CMD:Ricerca")))
            objGrid_->setFocus();
    }
}

void qdExplorerBar::AllineaMenuLaterale() {
    if (percorsoPagina_.isEmpty() || !pagina_ || !pagina_->Vista()) return;
    const int larghezza = pagina_->LarghezzaCorpo();
    QWidget* vista = pagina_->Vista();
    if (larghezza == 235)
        vista->move(-2, vista->y());
    else if (larghezza == 218 || larghezza == 219)
        vista->move(-10, vista->y());
}

void qdExplorerBar::AggiornaMacro() {
    if (campoRicercaFuoco_ || !objForm_ || scaricata_) return;
    const auto& variabili = qdVariabiliGlobali::Variabili();
    QPointer<qdExplorerBar> io(this);
    for (const QString& m : QStringList(macro_)) {
        InviaMessaggioPagina(QStringLiteral("macro") + m + u':' +
                             ValoreMacro(m, vista_, schedaInput_, schedaStampa_, variabili));
        QCoreApplication::processEvents();
        if (!io || scaricata_) return;
    }
    for (const QString& v : QStringList(variabili_)) {
        const auto valore = variabili.Valore(v);
        InviaMessaggioPagina(QStringLiteral("var") + v + u':' +
                             (valore ? qdVariabiliGlobali::Testo(*valore) : QString()));
        QCoreApplication::processEvents();
        if (!io || scaricata_) return;
    }
}

void qdExplorerBar::RisolviMacro() {
    AggiornaMacro();
}

// --- layout -------------------------------------------------------------------------------

void qdExplorerBar::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    DisponiControlli();
}

void qdExplorerBar::DisponiControlli() {
    if (layoutInCorso_ || !objForm_) return;
    layoutInCorso_ = true;
    setGeometry(0, 0, objForm_->width(), objForm_->height());
    ParametriLayout p;
    p.larghezza = twips::DaPixelX(width());
    p.altezza = twips::DaPixelY(height());
    const QVariant controlBox = objForm_->property("ControlBox");
    p.controlBox =
        controlBox.isValid() ? controlBox.toBool() : !(objForm_->windowFlags() & Qt::FramelessWindowHint);
    p.finestreCaricate = RegistroFinestre::Conteggio();
    p.flagCatena = qdMinimize::FlagCatena;
    p.mostraTitoliScheda = mostraTitoli_;
    p.larghezzaGlifo = twips::DaPixelX(19);
    p.altezzaLinea = twips::DaPixelY(qMax(1, lineButton_->height()));
    p.twipsPerPixelX = twips::PerPixelX();
    p.twipsPerPixelY = twips::PerPixelY();
    const GeometriaCornice g = CalcolaLayout(p);
    qdMinimize::FlagCatena = false;
    const auto px = [](const QRect& r) {
        return QRect(twips::APixelX(r.x()), twips::APixelY(r.y()), twips::APixelX(r.width()),
                     twips::APixelY(r.height()));
    };
    picHelp_->setGeometry(px(g.pannello));
    if (pagina_ && pagina_->Vista()) pagina_->Vista()->setGeometry(px(g.navigatore));
    riservaTitolo_ = g.riservaTitolo;
    imgChiudi_->setVisible(g.chiudiVisibile);
    imgMinimizza_->setVisible(g.minimizzaVisibile);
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
    if (numeroInput_ != 255) {
        QWidget* corrente = nullptr;
        if (vista_ == 2 && schedaInput_ != 255) corrente = Scheda("corInput", schedaInput_);
        if (vista_ == 4 && schedaStampa_ != 255) corrente = Scheda("corStampa", schedaStampa_);
        if (corrente) {
            corrente->show();
            corrente->raise();
        }
        if (vista_ == 2 && dettaglioAperto_ != 0)
            if (QWidget* dettaglio = Scheda("corScheda", schedaInput_)) dettaglio->raise();
    }
    lower();
    layoutInCorso_ = false;
}

// --- card display -------------------------------------------------------------------------

void qdExplorerBar::MostraElenco(QString cTitolo) {
    if (haElenco_) {
        if (vista_ == 4) MostraSchedaStampa(1);
        schedaInput_ = 255;
        if (QWidget* elenco = Controllo(QStringLiteral("dbgElenco"))) elenco->raise();
        cmdButton_[0]->setText(ricercaModalita_ ? QStringLiteral("&Seleziona")
                                                : cmdButton_[0]->property("Tag").toString());
        cmdButton_[0]->setVisible(numeroInput_ == 0 || ricercaModalita_);
        cmdButton_[1]->setText(QStringLiteral("&Chiudi"));
        vista_ = 3;
        InviaMessaggioPagina(QStringLiteral("EditModeOFF"));
        Intestazione(QString());
        int nScheda = schedaInput_;
        ev().SchedaVisualizza(campi_, 3, nScheda);
        schedaInput_ = nScheda;
        if (cTitolo.isEmpty()) {
            if (QWidget* elenco = Controllo(QStringLiteral("dbgElenco")))
                cTitolo = elenco->property("Tag").toString();
        }
        etcTitolo_->setText(cTitolo);
        if (!mostraTitoli_) etcTitolo_->setText(QString());
    }
    ImpostaFuoco();
    AggiornaMacro();
}

void qdExplorerBar::MostraSchedaInput(int nScheda, QString cTitolo) {
    if (vista_ == 4) MostraSchedaStampa(1);
    nScheda = SchedaDaNumero(nScheda);
    QWidget* scheda = Scheda("corInput", nScheda);
    if (cTitolo.isEmpty()) cTitolo = didascalia(scheda);
    if (scheda && nScheda != schedaInput_) {
        scheda->setAutoFillBackground(true);
        QPalette t = scheda->palette();
        t.setColor(QPalette::Window, Qt::white);
        scheda->setPalette(t);
        scheda->show();
        if (QWidget* dettaglio = Scheda("corScheda", nScheda)) dettaglio->hide();
        schedaInput_ = nScheda;
    }
    etcTitolo_->setText(cTitolo);
    if (scheda) scheda->raise();
    cmdButton_[0]->setText(cmdButton_[0]->property("Tag").toString());
    cmdButton_[0]->show();
    cmdButton_[1]->setText(QStringLiteral("&Annulla"));
    PosizionaPulsantiGriglia();
    vista_ = 2;
    InviaMessaggioPagina(QStringLiteral("EditMode") + QString::number(schedaInput_ + 1));
    ImpostaFuoco();
    AggiornaMacro();
    int n = schedaInput_;
    ev().SchedaVisualizza(campi_, 2, n);
    schedaInput_ = n;
}

void qdExplorerBar::MostraSchedaStampa(long nOperazione) {
    if (numeroStampa_ > 0) {
        if (schedaStampa_ == 255) schedaStampa_ = 0;
        QWidget* scheda = Scheda("corStampa", schedaStampa_);
        if (!scheda) {
            StampaDiretta();
            if (objForm_) objForm_->setFocus();
            return;
        }
        scheda->setVisible(nOperazione == 0);
        if (nOperazione == 0) {
            scheda->raise();
            cmdButton_[0]->setText(QStringLiteral("&Stampa"));
            cmdButton_[0]->show();
            cmdButton_[1]->setText(QStringLiteral("&Annulla"));
            vista_ = 4;
            int n = schedaStampa_;
            ev().SchedaVisualizza(campi_, 4, n);
            schedaStampa_ = n;
            etcTitolo_->setText(didascalia(scheda));
        } else if (nOperazione == 1) {
            schedaStampa_ = 255;
        } else if (nOperazione == 2) {
            schedaStampa_ = 255;
            if (schedaInput_ == 255) {
                if (QWidget* elenco = Controllo(QStringLiteral("dbgElenco")))
                    etcTitolo_->setText(elenco->property("Tag").toString());
                cmdButton_[0]->setText(ricercaModalita_ ? QStringLiteral("&Seleziona")
                                                        : cmdButton_[0]->property("Tag").toString());
                cmdButton_[0]->setVisible(numeroInput_ == 0 || ricercaModalita_);
                cmdButton_[1]->setText(QStringLiteral("&Chiudi"));
                vista_ = 3;
            } else {
                etcTitolo_->setText(didascalia(Scheda("corInput", schedaInput_)));
                cmdButton_[0]->setText(cmdButton_[0]->property("Tag").toString());
                cmdButton_[0]->show();
                cmdButton_[1]->setText(QStringLiteral("&Annulla"));
                vista_ = 2;
            }
        }
    }
    ImpostaFuoco();
    AggiornaMacro();
}

void qdExplorerBar::PosizionaPulsantiGriglia() {
    if (!cmdGrid_ || schedaInput_ == 255) return;
    const int tipo =
        schedaInput_ < static_cast<int>(impostazioni_.size()) ? impostazioni_[schedaInput_].tipoPulsanti : 0;
    const auto pulsanti = PulsantiPerTipo(tipo);
    if (!pulsanti.striscia) {
        cmdGrid_->hide();
        return;
    }
    cmdGrid_->Container(Scheda("corInput", schedaInput_));
    cmdGrid_->show();
    cmdGrid_->qdAggiungiVisible(pulsanti.aggiungi);
    cmdGrid_->qdModificaVisible(pulsanti.modifica);
    cmdGrid_->qdEliminaVisible(pulsanti.elimina);
    if (QWidget* griglia = Controllo(QStringLiteral("grdInput") + QString::number(schedaInput_))) {
        const QPoint angolo =
            griglia->mapTo(cmdGrid_->parentWidget(), QPoint(griglia->width(), griglia->height()));
        cmdGrid_->Left(twips::DaPixelX(angolo.x()) - cmdGrid_->Width());
        cmdGrid_->Top(twips::DaPixelY(angolo.y()) + 100);
    }
    cmdGrid_->TabStop(false);
}

void qdExplorerBar::ImpostaFuoco() {
    if (!objForm_) return;
    QWidget* bersaglio = nullptr;
    const auto controlli = objForm_->findChildren<QWidget*>();
    for (QWidget* c : controlli) {
        if (c == this || isAncestorOf(c) || c->isWindow()) continue;
        if (!c->property("qdPoliticaFuoco").isValid())
            c->setProperty("qdPoliticaFuoco", int(c->focusPolicy()));
        const auto politica = static_cast<Qt::FocusPolicy>(c->property("qdPoliticaFuoco").toInt());
        if (politica == Qt::NoFocus) continue;
        bool idoneo = false;
        if (vista_ == 2 || vista_ == 4) {
            const Contenitore cont = contenitoreDi(c, objForm_);
            if (vista_ == 2 && dettaglioAperto_ != 0) {
                idoneo = cont.nome == QLatin1String("corScheda") && cont.indice == schedaInput_;
            } else if (vista_ == 2) {
                idoneo = cont.nome == QLatin1String("corInput") &&
                         SchedaDaNumero(cont.indice) == schedaInput_ && cont.indice != 255 &&
                         c->objectName() != QLatin1String("cmdGridButton") &&
                         !(cmdGrid_ && cmdGrid_->isAncestorOf(c));
            } else {
                idoneo = cont.nome == QLatin1String("corStampa") &&
                         SchedaDaNumero(cont.indice) == schedaStampa_ && cont.indice != 255;
            }
            c->setFocusPolicy(idoneo ? politica : Qt::NoFocus);
            if (idoneo && c->isVisibleTo(objForm_) && c->isEnabledTo(objForm_) &&
                (!bersaglio || c->property("Tag").toString() == QLatin1String("*")))
                bersaglio = c;
        } else if (vista_ == 3) {
            idoneo = c->objectName() == QLatin1String("dbgElenco");
            c->setFocusPolicy(idoneo ? politica : Qt::NoFocus);
            if (idoneo) bersaglio = c;
        }
    }
    if (bersaglio) bersaglio->setFocus();
}

void qdExplorerBar::StatoSchedaInterna(long nOperazione) {
    QWidget* dettaglio = schedaInput_ != 255 ? Scheda("corScheda", schedaInput_) : nullptr;
    if (nOperazione == 1 || nOperazione == 2) {
        dettaglioAperto_ = 2;
        picHelp_->setEnabled(false);
        if (cmdGrid_) cmdGrid_->ImpostaEnabled(false);
        AggiornaGlifi(false);
        if (dettaglio) {
            dettaglio->show();
            dettaglio->raise();
            dettaglio->setCursor(Qt::ArrowCursor);
        }
        if (objForm_) objForm_->setCursor(Qt::ForbiddenCursor);
    } else if (nOperazione == 0 || nOperazione == 3) {
        dettaglioAperto_ = 0;
        picHelp_->setEnabled(true);
        if (cmdGrid_) cmdGrid_->ImpostaEnabled(true);
        AggiornaGlifi(true);
        if (dettaglio) dettaglio->hide();
        if (objForm_) objForm_->unsetCursor();
    }
    ImpostaFuoco();
    if (nOperazione == 2 && cmdButton_[1]->isVisible() && cmdButton_[1]->isEnabled())
        cmdButton_[1]->setFocus();
}

// --- confirm, cancel and validation ---------------------------------------------------------

void qdExplorerBar::ImpostaBloccoPulsanti(bool bloccato) {
    picHelp_->setEnabled(!bloccato);
    cmdButton_[0]->setEnabled(!bloccato);
    cmdButton_[1]->setEnabled(!bloccato);
    AggiornaGlifi(!bloccato);
    ImpostaPuntatore(Qt::WaitCursor, !bloccato);
}

void qdExplorerBar::Conferma() {
    cmdButton_Click(0);
}

void qdExplorerBar::cmdButton_Click(int Index) {
    if (occupato_ || scaricata_) return;
    QPointer<qdExplorerBar> io(this);
    if (Index == 2) {
        if (mostraGuida()) mostraGuida()(argomentoGuida_);
        return;
    }
    if (Index == 0) {
        if (vista_ == 3) {
            if (numeroInput_ > 0 && !ricercaModalita_) {
                ModificaCorrente(0);
                return;
            }
            if (!ControllaSelezione(2)) return;
            cmdButton_[0]->setFocus();
            bool lCancelUnload = false;
            ev().ElencoSeleziona(lCancelUnload, menuSospeso_);
            if (!io) return;
            if (lCancelUnload) {
                menuSospeso_.clear();
                return;
            }
            if (datElenco_ && datElenco_->Aperta() && datElenco_->AbsolutePosition() >= 1)
                idCorrente_ = IdCorrente();
            ScaricaFinestra();
        } else if (vista_ == 2 && dettaglioAperto_ != 0) {
            bool annulla = false;
            int nScheda = schedaInput_;
            long operazione = dettaglioAperto_;
            ev().SchedaInternaConferma(campi_, nScheda, operazione, annulla);
            if (!io) return;
            schedaInput_ = nScheda;
            dettaglioAperto_ = operazione;
            if (!annulla) StatoSchedaInterna(0);
        } else if (vista_ == 2) {
            occupato_ = true;
            ImpostaBloccoPulsanti(true);
            const bool lOK = SalvaModifiche(0, false);
            if (io && lOK && !scaricata_) {
                if (ricercaModalita_) {
                    ScaricaFinestra();
                } else if (InserimentoAutomatico()) {
                    vista_ = 3;
                    NuovaScheda();
                } else if (haElenco_ && recordRichiesto_ == 0) {
                    ripetiInserimento_ = false;
                    MostraElenco();
                } else if (!ContinuaSuConferma) {
                    ScaricaFinestra();
                }
            }
            if (!io) return;
            ImpostaBloccoPulsanti(false);
            occupato_ = false;
        } else if (vista_ == 4) {
            bool cancel = false;
            DatiValidate(cancel, 255, false);
            if (!cancel) {
                StampaDiretta();
                if (io && vista_ == 4) MostraSchedaStampa(2);
            }
        }
        return;
    }
    // Index 1: cancel or close.
    if (vista_ == 2 && dettaglioAperto_ != 0) {
        StatoSchedaInterna(0);
    } else if (vista_ == 2) {
        if (SalvaModifiche(2, false) && io) {
            if (!haElenco_ || recordRichiesto_ != 0)
                ScaricaFinestra();
            else
                MostraElenco();
        }
    } else if (vista_ == 3) {
        idCorrente_ = 0;
        ScaricaFinestra();
    } else if (vista_ == 4) {
        MostraSchedaStampa(2);
    }
}

bool qdExplorerBar::DatiValidate(bool& Cancel, int nControllo, bool lAncheSeDisabilitato) {
    const QString contenitori = vista_ == 2   ? QStringLiteral("corInput corScheda")
                                : vista_ == 4 ? QStringLiteral("corStampa")
                                              : QString();
    const int numero = static_cast<int>(campi_.size());
    if (numero > 0 && !contenitori.isEmpty()) {
        const int da = nControllo >= 255 ? 0 : nControllo;
        const int a = nControllo >= 255 ? numero - 1 : qMin(nControllo, numero - 1);
        for (int i = da; i <= a; ++i) {
            auto campo = aDati(i);
            QWidget* c = campo->QDOggetto();
            if (!c) continue;
            const Contenitore cont = contenitoreDi(c, objForm_);
            if (cont.nome.isEmpty() || !contenitori.contains(cont.nome, Qt::CaseInsensitive)) continue;
            if (c->isHidden() || !(abilitatoProprio(c) || lAncheSeDisabilitato)) continue;
            bool ferma = false;
            if (!campo->TestoCorretto(false, false)) {
                Cancel = true;
                ferma = true;
            } else {
                const QVariantList regola = campo->ParametriVari();
                if (!regola.isEmpty()) {
                    int esito = kRegolaAccettata;
                    try {
                        esito = ApplicaRegolaCampo(regola, i);
                    } catch (const vb::Errore& e) {
                        // A rule the window configured wrongly: the field cannot be checked,
                        // so it is not accepted, and the user is told why.
                        vb::MsgBox(QStringLiteral("Impossibile verificare %1: %2")
                                       .arg(campo->Descrizione().isEmpty() ? QStringLiteral("il campo")
                                                                           : campo->Descrizione(),
                                            e.Description()),
                                   vb::vbCritical, QString(), objForm_);
                        esito = kRegolaRifiutata;
                    }
                    Cancel = esito != kRegolaAccettata;
                    if (esito == kRegolaSchedaAffidata) return Cancel;
                    ferma = esito == kRegolaRifiutata;
                }
            }
            if (ferma) {
                if (vista_ == 2 && cont.nome == QLatin1String("corInput") &&
                    SchedaDaNumero(cont.indice) != schedaInput_)
                    MostraSchedaInput(cont.indice);
                c->setFocus();
                return Cancel;
            }
        }
    }
    if (!Cancel) {
        if (vista_ == 2)
            ev().SchedaValidate(campi_, Cancel, nControllo);
        else if (vista_ == 4)
            ev().StampaValidate(campi_, Cancel, nControllo);
    }
    return Cancel;
}

int qdExplorerBar::ApplicaRegolaCampo(QVariantList regola, int nDato) {
    ContestoScheda contesto;
    contesto.campo = aDati(nDato).get();
    contesto.titoloFinestra = objForm_ ? objForm_->windowTitle() : QString();
    QPointer<qdExplorerBar> io(this);
    contesto.apriRecord = [io](long id) {
        if (io) io->ModificaScheda(id, 1);
    };
    return qdScheda::ApplicaRegolaCampo(std::move(regola), contesto);
}

void qdExplorerBar::ApplicaRegolaIgnorandoErrori(const QVariantList& regola, int nDato) {
    try {
        ApplicaRegolaCampo(regola, nDato);
    } catch (const vb::Errore&) {
        // Clearing and loading a card only fill the labels: a rule that fails leaves its
        // label as it stands and the next field is processed.
    }
}

void qdExplorerBar::cmdGrid_Click(int nButton) {
    if (schedaInput_ == 255 || schedaInput_ >= static_cast<int>(impostazioni_.size())) return;
    if (impostazioni_[schedaInput_].schedaDettaglio) {
        int nScheda = schedaInput_;
        if (nButton == 0 || nButton == 1) {
            ev().SchedaInternaVisualizza(campi_, nScheda, nButton + 1);
            StatoSchedaInterna(nButton + 1);
        } else if (nButton == 2) {
            bool annulla = false;
            ev().SchedaInternaElimina(campi_, nScheda, annulla);
            if (!annulla && dettaglioAperto_ != 0) StatoSchedaInterna(3);
        }
        return;
    }
    QWidget* griglia = Controllo(QStringLiteral("grdInput") + QString::number(schedaInput_));
    if (!griglia || nButton < 0 || nButton > 2) return;
    griglia->setFocus();
    const int tasti[3] = {Qt::Key_Insert, Qt::Key_Return, Qt::Key_Delete};
    QPointer<QWidget> bersaglio(griglia);
    QScopedValueRollback<bool> proprio(tastoAllaGriglia_, true);
    QKeyEvent premuto(QEvent::KeyPress, tasti[nButton], Qt::NoModifier);
    QCoreApplication::sendEvent(griglia, &premuto);
    if (!bersaglio) return;
    QKeyEvent rilasciato(QEvent::KeyRelease, tasti[nButton], Qt::NoModifier);
    QCoreApplication::sendEvent(bersaglio, &rilasciato);
}

void qdExplorerBar::ModificaSchedaInterna() {
    cmdGrid_Click(1);
}

bool qdExplorerBar::InserimentoAutomatico() const {
    return ripetiInserimento_ && !DisabilitaAutoIns;
}

bool qdExplorerBar::ControllaSelezione(long operazione) {
    const long id = IdCorrente();
    bool annulla = false;
    ev().SelezioneValidate(id, annulla, operazione);
    if (annulla) InviaMessaggioPagina(QStringLiteral("EditModeOFF"));
    return !annulla;
}

void qdExplorerBar::StampaDiretta() {
    QPointer<qdExplorerBar> io(this);
    ImpostaBloccoPulsanti(true);
    int n = schedaStampa_;
    ev().Stampa(n);
    if (!io) return;
    ImpostaBloccoPulsanti(false);
}

void qdExplorerBar::RiduciAIcona() {
    QVariant dati;
    QString titolo = objForm_ ? objForm_->windowTitle() : QString();
    ev().FormRiduciAIcona(dati, titolo);
    if (vista_ == 2 && !SalvaModifiche(2, false)) return;
    if (objForm_) objForm_->showMinimized();
    ScaricaFinestra();
}

// --- record requests ------------------------------------------------------------------------

void qdExplorerBar::AggiungiScheda(bool lSingoloInput, long nChiusura) {
    DisabilitaAutoIns = lSingoloInput;
    ModificaScheda(kNuovoRecord, nChiusura, true, 0);
}

void qdExplorerBar::ModificaScheda(long nID, long nChiusura, bool lSingoloInput, int nScheda) {
    if (lSingoloInput) {
        schedaRichiesta_ = nScheda;
        recordRichiesto_ = nID;
        if (nID == -1) {
            QPointer<qdExplorerBar> io(this);
            // The caller waits, the events running, until the window's setup or its unload.
            while (io && recordRichiesto_ == -1) {
                QEventLoop ciclo;
                QTimer::singleShot(50, &ciclo, &QEventLoop::quit);
                ciclo.exec();
            }
        }
        return;
    }
    if (vista_ == 2 && !SalvaModifiche(static_cast<int>(nChiusura), false)) return;
    bool trovato = false;
    if (datElenco_ && datElenco_->Aperta()) {
        try {
            datElenco_->MoveFirst();
            datElenco_->TrovaId(nID);
            trovato = !datElenco_->Eof();
        } catch (const vb::Errore&) {
        }
        SincronizzaGriglia();
    }
    if (!trovato) {
        NuovaScheda();
    } else if (ControllaSelezione(2)) {
        ModificaCorrente(schedaRichiesta_);
    } else if (vista_ == 2) {
        MostraElenco();
    }
    schedaRichiesta_ = 0;
}

// --- save prompt, new record, clearing --------------------------------------------------------

bool qdExplorerBar::SalvaModifiche(int nModo, bool lSoloSeModificato) {
    if (nModo == 1) return true;
    bool lModificata = false;
    for (const auto& campo : campi_)
        if (campo && campo->CampoModificato()) {
            lModificata = true;
            break;
        }
    ev().SchedaModificata(campi_, lModificata);
    const PassoSalvataggio passo = DecidiSalvataggio(nModo, lSoloSeModificato, lModificata);
    if (passo == PassoSalvataggio::Prosegui) return true;
    if (passo == PassoSalvataggio::Chiedi) {
        const int risposta =
            vb::MsgBox(kDomandaSalvataggio, vb::vbYesNoCancel | vb::vbQuestion, QString(), objForm_);
        if (risposta == vb::vbCancel) return false;
        if (risposta == vb::vbNo) return true;
    }
    bool cancel = false;
    DatiValidate(cancel, 255, false);
    if (cancel) return false;
    QPointer<qdExplorerBar> io(this);
    ImpostaPuntatore(Qt::WaitCursor, false);
    bool annulla = false;
    ev().SchedaConferma(campi_, idCorrente_, annulla);
    if (!io) return false;
    ImpostaPuntatore(Qt::ArrowCursor, true);
    // A save that failed keeps the card open with what the user typed; the handler has
    // shown why.
    if (annulla) return false;
    if (haElenco_ && datElenco_ && datElenco_->Aperta()) {
        try {
            datElenco_->Refresh();
            modello_->Ricarica();
            datElenco_->TrovaId(idCorrente_);
        } catch (const vb::Errore&) {
        }
        SincronizzaGriglia();
    }
    return true;
}

void qdExplorerBar::NuovaScheda() {
    bool annulla = false;
    ev().SchedaAggiungi(annulla);
    if (annulla) {
        if (vista_ != 2) InviaMessaggioPagina(QStringLiteral("EditModeOFF"));
        return;
    }
    if (vista_ == 2 && !SalvaModifiche(2, false)) return;
    idCorrente_ = 0;
    InviaMessaggioPagina(QStringLiteral("InsertMode"));
    QString cIntestazione = QStringLiteral("Nuovo inserimento");
    AzzeraScheda(cIntestazione);
    Intestazione(cIntestazione);
    ripetiInserimento_ = !ricercaModalita_;
    MostraSchedaInput(0);
}

void qdExplorerBar::AzzeraScheda(QString& cIntestazione) {
    for (int i = 0; i < static_cast<int>(campi_.size()); ++i) {
        auto campo = aDati(i);
        campo->Valore(vb::Variante(false));
        campo->Valore(vb::Variante(QString()));
        const QVariantList regola = campo->ParametriVari();
        if (!regola.isEmpty() && abilitatoProprio(campo->QDOggetto()))
            ApplicaRegolaIgnorandoErrori(regola, i);
    }
    ev().SchedaAzzera(campi_, cIntestazione);
    for (auto& campo : campi_)
        if (campo) campo->CampoModificato(false);
}

// --- records ----------------------------------------------------------------------------------

int qdExplorerBar::CaricaScheda(int k) {
    ImpostaPuntatore(Qt::WaitCursor, false);
    QStringList parti;
    if (campiIntestazione_ && datElenco_ && datElenco_->Aperta()) {
        for (const QString& nome : *campiIntestazione_) {
            const QString campo = nome.trimmed();
            try {
                const vb::Variante valore = datElenco_->Value(campo);
                if (valore.IsNull() || valore.IsEmpty()) continue;
                const int tipo = datElenco_->FieldType(campo);
                QString testo;
                if (tipo == db::adCurrency)
                    testo = vb::Format(valore, QStringLiteral("Euro #,##0.00"));
                else if (tipo == db::adDate)
                    testo = vb::Format(valore, QStringLiteral("dd/mm/yyyy"));
                else
                    testo = valore.CStr();
                if (!testo.isEmpty()) parti << testo;
            } catch (const vb::Errore&) {
            }
        }
    }
    QString intestazione = parti.join(QStringLiteral(" - "));
    if (datElenco_ && datElenco_->Aperta() && datElenco_->AbsolutePosition() >= 1) {
        try {
            idCorrente_ = static_cast<long>(datElenco_->Value(QStringLiteral("Id")).CLng());
        } catch (const vb::Errore&) {
        }
    }
    QPointer<qdExplorerBar> io(this);
    int nScheda = k + 1;
    ev().SchedaCarica(campi_, idCorrente_, intestazione, nScheda);
    if (!io) return k;
    k = qMax(0, nScheda - 1);
    Intestazione(intestazione);
    for (int i = 0; i < static_cast<int>(campi_.size()); ++i) {
        auto campo = aDati(i);
        const Contenitore cont = contenitoreDi(campo->QDOggetto(), objForm_);
        if (cont.nome == QLatin1String("corInput") && abilitatoProprio(campo->QDOggetto())) {
            const QVariantList regola = campo->ParametriVari();
            if (!regola.isEmpty()) ApplicaRegolaIgnorandoErrori(regola, i);
        } else if (cont.nome == QLatin1String("corScheda")) {
            campo->Valore(vb::Variante(false));
            campo->Valore(vb::Variante(QString()));
        }
        campo->CampoModificato(false);
    }
    ImpostaPuntatore(Qt::ArrowCursor, true);
    return k;
}

void qdExplorerBar::ModificaCorrente(int k) {
    if (haElenco_) {
        if (!datElenco_ || !datElenco_->Aperta() || datElenco_->RecordCount() == 0) {
            if (pagina_ && pagina_->EsisteElemento(QStringLiteral("mnuAggiungi"))) NuovaScheda();
            return;
        }
        if (datElenco_->AbsolutePosition() < 1) return;
        if (!ControllaSelezione(2)) return;
    } else {
        QString vuota;
        AzzeraScheda(vuota);
    }
    ripetiInserimento_ = false;
    k = CaricaScheda(k);
    MostraSchedaInput(k);
    if (haElenco_ && objForm_ && objForm_->isVisible() && cmdButton_[1]->isEnabled())
        cmdButton_[1]->setFocus();
}

void qdExplorerBar::RecordPrecedente() {
    SpostaRecord(false);
}

void qdExplorerBar::RecordSuccessivo() {
    SpostaRecord(true);
}

// One row back or forward; past either end the list stays on its first or last row.
void qdExplorerBar::SpostaRecord(bool avanti) {
    if (!SalvaModifiche(2, false) || !datElenco_ || !datElenco_->Aperta()) return;
    try {
        if (avanti)
            datElenco_->MoveNext();
        else
            datElenco_->MovePrevious();
    } catch (const vb::Errore&) {
    }
    if (avanti ? datElenco_->Eof() : datElenco_->Bof()) {
        try {
            if (avanti)
                datElenco_->MoveLast();
            else
                datElenco_->MoveFirst();
        } catch (const vb::Errore&) {
        }
        SincronizzaGriglia();
        return;
    }
    SincronizzaGriglia();
    if (ControllaSelezione(2))
        MostraSchedaInput(CaricaScheda(schedaInput_));
    else
        MostraElenco();
}

void qdExplorerBar::EliminaCorrente() {
    if (!datElenco_ || !datElenco_->Aperta() || datElenco_->AbsolutePosition() < 1) return;
    if (vista_ == 3 && !ControllaSelezione(3)) return;
    const long id = IdCorrente();
    const long long posizione = datElenco_->AbsolutePosition();
    long successivo = 0;
    try {
        datElenco_->MoveNext();
        if (!datElenco_->Eof())
            successivo = static_cast<long>(datElenco_->Value(QStringLiteral("Id")).CLng());
    } catch (const vb::Errore&) {
    }
    datElenco_->ImpostaPosizione(posizione);
    bool annulla = false;
    QPointer<qdExplorerBar> io(this);
    ev().SchedaElimina(campi_, id, annulla);
    if (!io || annulla) return;
    try {
        datElenco_->Refresh();
        modello_->Ricarica();
        if (successivo != 0) datElenco_->TrovaId(successivo);
        if (successivo == 0 || datElenco_->Eof()) datElenco_->MoveLast();
    } catch (const vb::Errore&) {
    }
    SincronizzaGriglia();
    if (vista_ == 2) MostraElenco();
    AllineaMenuLaterale();
}

bool qdExplorerBar::PosizionaRecord(long nIDRecord) {
    if (!datElenco_ || !datElenco_->Aperta()) return false;
    try {
        datElenco_->MoveFirst();
        datElenco_->TrovaId(nIDRecord);
    } catch (const vb::Errore&) {
        return false;
    }
    const bool trovato = !datElenco_->Eof();
    SincronizzaGriglia();
    return trovato;
}

// --- list query, order, search, filter ----------------------------------------------------------

TestoSql qdExplorerBar::SqlElenco() const {
    return qdScheda::SqlElenco(ParteElenco{campiElenco_, sorgenteElenco_, condizioneElenco_}, ordine_);
}

void qdExplorerBar::ApplicaQuery(const TestoSql& query) {
    if (!datElenco_ || !datElenco_->Aperta()) return;
    try {
        datElenco_->ImpostaQuery(query);
        datElenco_->Refresh();
    } catch (const vb::Errore&) {
    }
    modello_->Ricarica();
    SincronizzaGriglia();
}

void qdExplorerBar::OrdinaElenco(int n) {
    if (n < 1 || n > chiavi_.size()) return;
    ordine_ = chiavi_[n - 1];
    ApplicaQuery(SqlElenco());
    RicercaElenco(false);
}

void qdExplorerBar::RicercaElenco(bool filtro) {
    if (!pagina_) return;
    const QString testo = pagina_->Valore(QStringLiteral("txtRicerca"));
    const QString campo = CampoRicerca(ordine_);
    if (!datElenco_ || !datElenco_->Aperta()) return;
    const bool campoNoto = CampoValido(campo) && datElenco_->HasField(campo.trimmed());
    const bool filtroRichiesto = !testo.isEmpty() && pagina_->Spuntato(QStringLiteral("chkFiltro"));
    if (filtroRichiesto) {
        if (campoNoto)
            ApplicaQuery(SqlFiltro(ParteElenco{campiElenco_, sorgenteElenco_, condizioneElenco_}, ordine_,
                                   campo.trimmed(), testo));
        return;
    }
    if (filtro || testo.isEmpty()) ApplicaQuery(SqlElenco());
    if (campoNoto) {
        try {
            const QString nome = campo.trimmed();
            if (const auto criterio = CreaCriterioRicerca(nome, testo, datElenco_->FieldType(nome),
                                                          datElenco_->DefinedSize(nome))) {
                datElenco_->TrovaDaInizio(criterio->campo, criterio->valore);
                if (datElenco_->Eof()) datElenco_->MoveLast();
            }
        } catch (const vb::Errore&) {
        }
    }
    SincronizzaGriglia();
    QPointer<qdExplorerBar> io(this);
    if (objGrid_) objGrid_->setFocus();
    QCoreApplication::processEvents();
    if (io && !filtro && pagina_) pagina_->DaiFuoco(QStringLiteral("txtRicerca"));
}

void qdExplorerBar::RileggeDatabase() {
    if (!pagina_ || percorsoPagina_.isEmpty()) return;
    try {
        const auto& el = pagina_->Elementi();
        const auto& v = qdVariabiliGlobali::Variabili();
        campiElenco_ = SostituisciIdentificatori(LeggiRichiesto(el, QStringLiteral("SqlSelect"), nomePagina_),
                                                 u'{', u'}', v, nomePagina_, QStringLiteral("SqlSelect"));
        condizioneElenco_ = SostituisciValori(LeggiRichiesto(el, QStringLiteral("SqlWhere"), nomePagina_), v,
                                              nomePagina_, QStringLiteral("SqlWhere"));
        sorgenteElenco_ =
            SostituisciIdentificatori(LeggiRichiesto(el, QStringLiteral("SqlFrom"), nomePagina_), u'[', u']',
                                      v, nomePagina_, QStringLiteral("SqlFrom"));
    } catch (const ErrorePagina&) {
        return;
    }
    const long id = IdCorrente();
    ApplicaQuery(SqlElenco());
    if (id != 0) PosizionaRecord(id);
}

void qdExplorerBar::SincronizzaGriglia() {
    if (!objGrid_ || !datElenco_ || !datElenco_->Aperta() || !objGrid_->model()) return;
    const long long posizione = datElenco_->AbsolutePosition();
    const QSignalBlocker blocco(objGrid_->selectionModel());
    if (posizione >= 1) {
        const QModelIndex indice = objGrid_->model()->index(static_cast<int>(posizione - 1), 0);
        objGrid_->selectionModel()->setCurrentIndex(
            indice, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        objGrid_->scrollTo(indice);
    } else {
        objGrid_->selectionModel()->clear();
    }
    objGrid_->viewport()->update();
}

void qdExplorerBar::GrigliaCliccata() {
    if (!objGrid_ || !datElenco_ || !datElenco_->Aperta()) return;
    const QModelIndex indice = objGrid_->selectionModel()->currentIndex();
    if (indice.isValid()) datElenco_->ImpostaPosizione(indice.row() + 1);
}

void qdExplorerBar::NascondiSchedaInput(int nScheda) {
    if (!pagina_) return;
    pagina_->ImpostaStileDisplay(QStringLiteral("itmScheda") + QString::number(nScheda + 1),
                                 QStringLiteral("none"));
    pagina_->ImpostaStileDisplay(QStringLiteral("itmONScheda") + QString::number(nScheda + 1),
                                 QStringLiteral("none"));
}

void qdExplorerBar::ApriSezione(const QString& cSezione) {
    if (pagina_ && pagina_->StileDisplay(QStringLiteral("grp") + cSezione) == QLatin1String("none"))
        pagina_->Clicca(QStringLiteral("title") + cSezione);
}

void qdExplorerBar::ChiudiSezione(const QString& cSezione) {
    if (pagina_ && pagina_->EsisteElemento(QStringLiteral("grp") + cSezione) &&
        pagina_->StileDisplay(QStringLiteral("grp") + cSezione) != QLatin1String("none"))
        pagina_->Clicca(QStringLiteral("title") + cSezione);
}

// --- title commands -------------------------------------------------------------------------

void qdExplorerBar::EseguiComandoTitolo() {
    QPointer<qdExplorerBar> io(this);
    const auto fine = qScopeGuard([io] {
        if (io) io->ultimoTitolo_.clear();
    });
    AllineaMenuLaterale();
    if (numeroInput_ == 255 || !pagina_) return;
    const QString titolo = pagina_->Titolo();
    if (vista_ == 4) MostraSchedaStampa(2);
    if (!titolo.contains(u'#')) return;
    const auto comando = AnalizzaTitolo(titolo);
    if (!comando) return;  // a prefix other than the four is ignored
    long nTipo = comando->tipo;
    QString cComando = comando->argomento;
    int nScheda = comando->scheda;
    bool annulla = false;
    ev().MenuComando(nTipo, cComando, nScheda, annulla);
    if (!io || annulla) return;

    switch (nTipo) {
        case ComandoMenu:
            menuSospeso_ = cComando;
            if (vista_ == 2 && !SalvaModifiche(2, false)) menuSospeso_.clear();
            if (!menuSospeso_.isEmpty()) {
                ScaricaFinestra();
                return;
            }
            break;
        case ComandoGuida:
            if (ArgomentoGuidaConsentito(cComando) && mostraGuida()) mostraGuida()(cComando);
            argomentoGuida_ = qdScheda::ArgomentoGuida(objForm_ ? objForm_->objectName() : QString());
            break;
        case ComandoWeb:
            // Only web pages and mail addresses open; nothing is ever run from a page.
            if (IndirizzoWebConsentito(cComando)) {
                if (apriIndirizzo())
                    apriIndirizzo()(cComando.trimmed());
                else
                    os::ApriIndirizzo(cComando.trimmed());
            }
            break;
        case ComandoCornice:
            switch (ParolaComando(cComando)) {
                case Parola::Aggiungi:
                    NuovaScheda();
                    break;
                case Parola::Modifica:
                    ModificaCorrente(0);
                    break;
                case Parola::Seleziona:
                    cmdButton_Click(0);
                    break;
                case Parola::Scheda:
                    if (nScheda >= 1 && nScheda <= numeroInput_) MostraSchedaInput(nScheda - 1);
                    break;
                case Parola::Precedente:
                    if (vista_ == 2) RecordPrecedente();
                    break;
                case Parola::Successivo:
                    if (vista_ == 2) RecordSuccessivo();
                    break;
                case Parola::Stampa:
                    if (vista_ == 2 && !SalvaModifiche(0, true)) return;
                    if (nScheda >= 1 && nScheda <= numeroStampa_) {
                        schedaStampa_ = nScheda - 1;
                        MostraSchedaStampa(0);
                    }
                    break;
                case Parola::Elimina:
                    EliminaCorrente();
                    break;
                case Parola::Ordine:
                    campoRicercaFuoco_ = true;
                    ChiudiSezione(QStringLiteral("Dettagli"));
                    ev().CampoRicercaFocus();
                    OrdinaElenco(nScheda);
                    break;
                case Parola::Ricerca:
                    RicercaElenco(false);
                    break;
                case Parola::Filtro:
                    RicercaElenco(true);
                    break;
                case Parola::AggiungiScheda:
                case Parola::ModificaScheda: {
                    const long operazione = ParolaComando(cComando) == Parola::AggiungiScheda ? 1 : 2;
                    int n = schedaInput_;
                    ev().SchedaInternaVisualizza(campi_, n, operazione);
                    StatoSchedaInterna(operazione);
                    break;
                }
                case Parola::EliminaScheda: {
                    bool annullaRiga = false;
                    int n = schedaInput_;
                    ev().SchedaInternaElimina(campi_, n, annullaRiga);
                    if (!annullaRiga && dettaglioAperto_ != 0) StatoSchedaInterna(3);
                    break;
                }
                case Parola::RicercaFocus:
                    ChiudiSezione(QStringLiteral("Dettagli"));
                    campoRicercaFuoco_ = true;
                    if (datElenco_ && datElenco_->Aperta()) {
                        try {
                            datElenco_->MoveFirst();
                        } catch (const vb::Errore&) {
                        }
                        SincronizzaGriglia();
                    }
                    if (objGrid_) objGrid_->setFocus();
                    QCoreApplication::processEvents();
                    if (!io) return;
                    pagina_->DaiFuoco(QStringLiteral("txtRicerca"));
                    ev().CampoRicercaFocus();
                    break;
                case Parola::RicercaBlur:
                    ApriSezione(QStringLiteral("Dettagli"));
                    campoRicercaFuoco_ = false;
                    ev().CampoRicercaLostFocus();
                    break;
                case Parola::Altra:
                    break;
            }
            break;
        default:
            break;
    }
    if (io && !scaricata_) AggiornaMacro();
}

// --- lookup picker ----------------------------------------------------------------------------

long qdExplorerBar::Ricerca(long Ordine, QWidget* Chiave, QLabel* Descrizione, bool SetFocus,
                            int nValoreRitorno, const QString& cValoreDaCercare) {
    auto* codice = qobject_cast<QLineEdit*>(Chiave);
    QString daCercare = cValoreDaCercare;
    if (daCercare.isEmpty() && codice) daCercare = codice->text();
    ricercaModalita_ = true;
    ricercaOrdine_ = Ordine;
    ricercaTesto_ = daCercare;
    QPointer<qdExplorerBar> io(this);
    QPointer<QWidget> finestra = objForm_;
    if (finestra) {
        finestra->setWindowModality(Qt::ApplicationModal);
        QEventLoop attesa;
        struct Osservatore : QObject {
            QEventLoop* ciclo;
            explicit Osservatore(QEventLoop* c) : ciclo(c) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Hide) ciclo->quit();
                return false;
            }
        } osservatore(&attesa);
        finestra->installEventFilter(&osservatore);
        connect(finestra, &QObject::destroyed, &attesa, &QEventLoop::quit);
        finestra->show();
        if (finestra && finestra->isVisible()) attesa.exec();
        if (finestra) finestra->removeEventFilter(&osservatore);
    }
    if (!io) return 0;
    const long risultato = idCorrente_;
    if (risultato != 0) {
        const int riga =
            datElenco_ && datElenco_->Aperta() ? static_cast<int>(datElenco_->AbsolutePosition() - 1) : -1;
        QString codiceScelto = modello_->Testo(riga, nValoreRitorno - 1).trimmed();
        bool tab = true;
        ev().F2Conferma(codiceScelto, tab);
        if (codice) codice->setText(codiceScelto);
        if (nValoreRitorno != 1 && Descrizione) {
            Descrizione->setText(modello_->Testo(riga, 0));
        } else if (nValoreRitorno == 1 && Descrizione) {
            Descrizione->setText(modello_->Testo(riga, 1));
            Descrizione->setVisible(true);
            Descrizione->setAutoFillBackground(true);
            QPalette t = Descrizione->palette();
            t.setColor(QPalette::Window, QColor(224, 224, 224));
            Descrizione->setPalette(t);
        }
        if (tab && Chiave) {
            QKeyEvent tasto(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(Chiave, &tasto);
        }
    } else if (nValoreRitorno == 1 && Descrizione) {
        Descrizione->hide();
    }
    ricercaModalita_ = false;
    if (finestra) finestra->setWindowModality(Qt::NonModal);
    ScaricaFinestra();
    if (SetFocus && risultato == 0 && Chiave) Chiave->setFocus();
    return risultato;
}
