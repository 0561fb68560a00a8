#include "formframe/qdExplorerBar.h"

#include "classlib/QDTooltip.h"
#include "formframe/ComandoTitolo.h"
#include "formframe/ModelloElenco.h"
#include "formframe/QueryElenco.h"
#include "formframe/RisolviVariabili.h"
#include "formframe/VariabiliGlobali.h"
#include "formframe/qdExplorerBarInterno.h"
#include "platform/com/Fabbrica.h"
#include "platform/db/Database.h"
#include "platform/os/File.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>

// The list of the record card frame (its columns, query, order, search and filter, the
// members that rebuild and position it), the page bridge and the side menu, the commands
// the page sends through its title and the lookup picker.

using namespace qdScheda;
using namespace qdExplorerBarInterno;

// --- list columns ---------------------------------------------------------------------------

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
        // Two heading lines: a long caption wraps onto the second.
        tabella->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
        tabella->horizontalHeader()->setFixedHeight(2 * QFontMetrics(intestazione).lineSpacing() + 6);
        if (!qobject_cast<DisegnoElenco*>(tabella->itemDelegate()))
            tabella->setItemDelegate(new DisegnoElenco(tabella));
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
        // A heading wraps onto its two lines but never inside a word: a column narrower than its
        // heading's longest word takes the lack from the widest column.
        const QHeaderView* testata = tabella->horizontalHeader();
        const QFontMetrics caratteri(testata->font());
        const int margini = 2 * testata->style()->pixelMetric(QStyle::PM_HeaderMargin) + 2;
        for (int i = 0; i < static_cast<int>(colonne.size()); ++i) {
            const int attuale = tabella->columnWidth(i);
            if (attuale <= 0) continue;
            int parola = 0;
            for (const QString& p : colonne[i].didascalia.split(u' ', Qt::SkipEmptyParts))
                parola = std::max(parola, caratteri.horizontalAdvance(p) + margini);
            if (parola <= attuale) continue;
            int larga = -1;
            for (int j = 0; j < static_cast<int>(colonne.size()); ++j)
                if (j != i && (larga < 0 || tabella->columnWidth(j) > tabella->columnWidth(larga))) larga = j;
            const int manca = parola - attuale;
            if (larga < 0 || tabella->columnWidth(larga) - manca < manca) continue;
            tabella->setColumnWidth(larga, tabella->columnWidth(larga) - manca);
            tabella->setColumnWidth(i, parola);
        }
    }
}

// --- page bridge ----------------------------------------------------------------------------

void qdExplorerBar::InviaMessaggioPagina(const QString& cMessaggio) {
    if (percorsoPagina_.isEmpty() || !pagina_) return;
    pagina_->InviaMessaggio(cMessaggio);
    AllineaMenuLaterale();
    if (stato_.vista == 3 && objGrid_) {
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

void qdExplorerBar::AggiornaMacroVariabili() {
    if (campoRicercaFuoco_ || !objForm_ || scaricata_) return;
    const auto& variabili = qdVariabiliGlobali::Variabili();
    QPointer<qdExplorerBar> io(this);
    try {
        for (const QString& m : QStringList(macro_)) {
            InviaMessaggioPagina(
                QStringLiteral("macro") + m + u':' +
                ValoreMacro(m, stato_.vista, stato_.schedaInput, stato_.schedaStampa, variabili));
            QCoreApplication::processEvents();
            if (!io || scaricata_) return;
        }
        for (const QString& v : QStringList(variabili_)) {
            InviaMessaggioPagina(QStringLiteral("var") + v + u':' + ValoreVariabile(v, variabili));
            QCoreApplication::processEvents();
            if (!io || scaricata_) return;
        }
    } catch (const ErroreVariabile& e) {
        // A fault of the page: the refresh stops; the user is told once which page and name.
        if (macroGuaste_) return;
        macroGuaste_ = true;
        vb::MsgBox(
            QStringLiteral("Pagina di configurazione \"%1\": \"%2\" non corrisponde a nessuna variabile "
                           "globale. La pagina non mostra lo stato del programma.")
                .arg(nomePagina_, e.Nome()),
            vb::vbExclamation, QString(), objForm_);
    }
}

void qdExplorerBar::RisolviMacro() {
    AggiornaMacroVariabili();
}

// --- list query, order, search, filter ----------------------------------------------------------

TestoSql qdExplorerBar::SqlElenco() const {
    return ricerca_.QueryBase();
}

bool qdExplorerBar::ApplicaQuery(const TestoSql& query) {
    if (!stato_.ElencoAperto()) return false;
    const bool eseguita =
        vb::IgnoraErrori("a query the list cannot run leaves the list with its former rows", [&] {
            datElenco_->ImpostaQuery(query);
            datElenco_->Refresh();
        });
    modello_->Ricarica();
    SincronizzaGriglia();
    return eseguita;
}

void qdExplorerBar::OrdinaElenco(int n) {
    if (n < 1 || n > chiavi_.size()) return;
    ricerca_.Ordina(chiavi_[n - 1]);
}

QString qdExplorerBar::TestoCasella() {
    return pagina_ ? pagina_->Valore(QStringLiteral("txtRicerca")) : QString();
}

bool qdExplorerBar::FiltroSpuntato() {
    return pagina_ && pagina_->Spuntato(QStringLiteral("chkFiltro"));
}

void qdExplorerBar::ScriviCasella(const QString& testo) {
    if (pagina_) pagina_->ImpostaValore(QStringLiteral("txtRicerca"), testo);
}

void qdExplorerBar::Scegli() {
    if (pagina_ && !scaricata_ && stato_.vista == StatoScheda::kVistaElenco) cmdButton_Click(0);
}

void qdExplorerBar::EscDellaFinestra() {
    if (pagina_ && !scaricata_) EscDellaScheda();
}

bool qdExplorerBar::FuocoDopoRicerca(bool filtro) {
    QPointer<qdExplorerBar> io(this);
    if (filtro) {
        // The filtered list takes the focus.
        if (objGrid_) objGrid_->setFocus();
        QCoreApplication::processEvents();
        return false;
    }
    // The list shows the row found while the search box keeps the keys (or gets them back).
    // The grid is not given the focus on the way: the page would take it away from its search
    // box and give it back, and say both.
    QCoreApplication::processEvents();
    if (!io || !pagina_ || PaginaConFuoco()) return false;
    pagina_->DaiFuoco(QStringLiteral("txtRicerca"));
    return true;
}

bool qdExplorerBar::PaginaConFuoco() const {
    QWidget* vista = pagina_ ? pagina_->Vista() : nullptr;
    QWidget* fuoco = QApplication::focusWidget();
    return vista && fuoco && (fuoco == vista || vista->isAncestorOf(fuoco));
}

void qdExplorerBar::Avviso(const QString& testo) {
    if (testo.isEmpty()) {
        tempoAvviso_.stop();
        if (fumettoRicerca_) fumettoRicerca_->Hide();
        return;
    }
    QWidget* vista = pagina_ ? pagina_->Vista() : nullptr;
    if (!vista || !vista->isVisible()) return;
    if (!fumettoRicerca_) {
        fumettoRicerca_ = com::Fabbrica::Crea<QDTooltip>();
        if (!fumettoRicerca_) return;
        fumettoRicerca_->Style(TTBalloon);
        fumettoRicerca_->Icon(TTIconInfo);
        fumettoRicerca_->Title(QStringLiteral("Ricerca"));
        fumettoRicerca_->Create(vista);
        tempoAvviso_.setSingleShot(true);
        connect(&tempoAvviso_, &QTimer::timeout, this, [this] { Avviso(QString()); });
    }
    fumettoRicerca_->TipText(testo);
    // Pointing at the end of the search box, where the eyes are: it lies over the list, not
    // over the side menu's orders, and a click goes through it to what lies under it.
    const QRect casella = pagina_->RettangoloElemento(QStringLiteral("txtRicerca"));
    const QPoint punto = casella.isEmpty() ? vista->mapToGlobal(QPoint(vista->width(), 0))
                                           : vista->mapToGlobal(QPoint(casella.right(), casella.bottom()));
    const QPoint sopra =
        casella.isEmpty() ? punto : vista->mapToGlobal(QPoint(casella.right(), casella.top()));
    if (QDTooltipFinestra* f = fumettoRicerca_->Finestra()) {
        f->setWindowFlag(Qt::WindowTransparentForInput, true);
        f->MostraPresso(punto, sopra, false);
    }
    tempoAvviso_.start(5000);
}

void qdExplorerBar::NascondiAvvisoRicerca() {
    ricerca_.NascondiAvviso();
}

bool qdExplorerBar::TastoNellaRicerca(QKeyEvent* tasto, QWidget* ricevente) {
    // The keys typed in the side menu's search box, on the list. Which element of the page has
    // the keys is what the page itself said (its box's focus and blur): asking the page here
    // would wait for it inside whatever wait the key came in.
    if (!pagina_ || stato_.vista != StatoScheda::kVistaElenco || !stato_.ElencoAperto()) return false;
    QWidget* vista = pagina_->Vista();
    if (!vista || !ricevente || (ricevente != vista && !vista->isAncestorOf(ricevente))) return false;
    if (!ricerca_.CasellaHaFuoco()) return false;
    const int k = tasto->key();
    if (k == Qt::Key_Escape) return ricerca_.Esc();
    if (k != Qt::Key_Return && k != Qt::Key_Enter) {
        if (!tasto->text().isEmpty() || k == Qt::Key_Backspace || k == Qt::Key_Delete)
            ricerca_.TastoDigitato();
        return false;
    }
    // Enter picks the row the text in the box finds, once no answer of a page is waited for.
    QPointer<qdExplorerBar> io(this);
    pagina_->QuandoLibera(this, [io] {
        if (io && !io->scaricata_ && io->stato_.vista == StatoScheda::kVistaElenco) io->ricerca_.Invio();
    });
    return true;
}

void qdExplorerBar::RileggeDatabase() {
    if (!pagina_ || percorsoPagina_.isEmpty()) return;
    try {
        const auto& el = pagina_->Elementi();
        const auto& v = qdVariabiliGlobali::Variabili();
        ParteElenco parte;
        parte.campi = SostituisciIdentificatori(LeggiRichiesto(el, QStringLiteral("SqlSelect"), nomePagina_),
                                                u'{', u'}', v, nomePagina_, QStringLiteral("SqlSelect"));
        parte.condizione = SostituisciValori(LeggiRichiesto(el, QStringLiteral("SqlWhere"), nomePagina_), v,
                                             nomePagina_, QStringLiteral("SqlWhere"));
        parte.sorgente = SostituisciIdentificatori(LeggiRichiesto(el, QStringLiteral("SqlFrom"), nomePagina_),
                                                   u'[', u']', v, nomePagina_, QStringLiteral("SqlFrom"));
        ricerca_.ImpostaParti(parte);
    } catch (const ErrorePagina& e) {
        // The list stays as it was: the page names a variable that does not exist.
        vb::MsgBox(e.Description(), vb::vbExclamation, QString(), objForm_);
        return;
    }
    const long id = IdCorrente();
    ricerca_.ApplicaBase();
    if (id != 0) PosizionaRecord(id);
    QPointer<qdExplorerBar> io(this);
    if (objGrid_) objGrid_->setFocus();
    QCoreApplication::processEvents();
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
    if (QWidget* scheda = Scheda("corInput", nScheda - 1)) scheda->setEnabled(false);
    if (!pagina_) return;
    const QString n = QString::number(nScheda);
    pagina_->ImpostaStileDisplay(QStringLiteral("itmONScheda") + n, QStringLiteral("none"));
    pagina_->ImpostaStileDisplay(QStringLiteral("itmScheda") + n, QStringLiteral("none"));
    // A rule of the page's style, since rewriting the text of its script would change
    // nothing once the script has run: the page's own scripts cannot show the entry again.
    pagina_->AggiungiStile(QStringLiteral("#itmScheda%1{display:none!important}").arg(n));
}

// The page decides the click itself: the frame waits for no answer of the page here, as these
// come from the page's own commands while other reads of the page may be under way.
void qdExplorerBar::ApriSezione(const QString& cSezione) {
    if (pagina_)
        pagina_->CliccaSeNascosto(QStringLiteral("title") + cSezione, QStringLiteral("grp") + cSezione, true);
}

void qdExplorerBar::ChiudiSezione(const QString& cSezione) {
    if (pagina_ && pagina_->EsisteElemento(QStringLiteral("grp") + cSezione))
        pagina_->CliccaSeNascosto(QStringLiteral("title") + cSezione, QStringLiteral("grp") + cSezione,
                                  false);
}

// --- title commands -------------------------------------------------------------------------

void qdExplorerBar::EseguiComandoTitolo(const QString& titolo) {
    QPointer<qdExplorerBar> io(this);
    const auto fine = qScopeGuard([io] {
        if (io) io->ultimoTitolo_.clear();
    });
    AllineaMenuLaterale();
    if (stato_.numeroInput == 255 || !pagina_) return;
    if (stato_.vista == 4) MostraSchedaStampa(2);
    if (!titolo.contains(u'#')) return;
    auto comando = AnalizzaTitolo(titolo);
    if (!comando) return;  // a prefix other than the four is ignored
    bool annulla = false;
    ev().MenuComando(comando->tipo, comando->argomento, comando->scheda, annulla);
    if (!io || annulla) return;
    if (EseguiComando(*comando) && io && !scaricata_) AggiornaMacroVariabili();
}

// The command as the window's handler left it, by its type. False when the page's macros are
// not filled in after it: the window unloads, or a print card stays shut.
bool qdExplorerBar::EseguiComando(const ComandoTitolo& comando) {
    switch (comando.tipo) {
        case ComandoMenu:
            return EseguiMenu(comando.argomento);
        case ComandoGuida:
            EseguiGuida(comando.argomento);
            return true;
        case ComandoWeb:
            EseguiWeb(comando.argomento);
            return true;
        case ComandoCornice:
            return EseguiParola(ParolaComando(comando.argomento), comando.scheda);
        default:
            return true;
    }
}

// "MNU:": the window unloads and its unload hands the command on, once the card shown is saved
// or left; false when the window unloads.
bool qdExplorerBar::EseguiMenu(const QString& cComando) {
    stato_.menuSospeso = cComando;
    if (stato_.vista == 2 && !SalvaModifiche(2, false)) stato_.menuSospeso.clear();
    if (stato_.menuSospeso.isEmpty()) return true;
    ScaricaFinestra();
    return false;
}

// "HLP:": the topic shown; the window's own topic is again the one of later help requests.
void qdExplorerBar::EseguiGuida(const QString& cArgomento) {
    if (ArgomentoGuidaConsentito(cArgomento) && mostraGuida()) mostraGuida()(cArgomento);
    argomentoGuida_ = qdScheda::ArgomentoGuida(objForm_ ? objForm_->objectName() : QString());
}

// "WEB:": only web pages and mail addresses open; nothing is ever run from a page.
void qdExplorerBar::EseguiWeb(const QString& cIndirizzo) {
    if (!IndirizzoWebConsentito(cIndirizzo)) return;
    if (apriIndirizzo())
        apriIndirizzo()(cIndirizzo.trimmed());
    else
        os::ApriIndirizzo(cIndirizzo.trimmed());
}

// "CMD:": the frame's own words, n the card or key number of the page (from 1); a word of the
// window's own does nothing here. False when the page's macros are not filled in after it.
bool qdExplorerBar::EseguiParola(Parola parola, int n) {
    switch (parola) {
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
            ComandoScheda(n);
            break;
        case Parola::Precedente:
            ComandoPrecedente();
            break;
        case Parola::Successivo:
            ComandoSuccessivo();
            break;
        case Parola::Stampa:
            return ComandoStampa(n);
        case Parola::Elimina:
            EliminaCorrente();
            break;
        case Parola::Ordine:
            ComandoOrdine(n);
            break;
        case Parola::Ricerca:
            ricerca_.Ricerca();
            break;
        case Parola::Filtro:
            ricerca_.Filtro();
            break;
        case Parola::AggiungiScheda:
            ComandoSchedaInterna(1);
            break;
        case Parola::ModificaScheda:
            ComandoSchedaInterna(2);
            break;
        case Parola::EliminaScheda:
            ComandoEliminaScheda();
            break;
        case Parola::RicercaFocus:
            ComandoRicercaFocus();
            break;
        case Parola::RicercaBlur:
            ComandoRicercaBlur();
            break;
        case Parola::Altra:
            break;
    }
    return true;
}

void qdExplorerBar::ComandoScheda(int n) {
    if (n >= 1 && n <= stato_.numeroInput) MostraSchedaInput(n - 1);
}

void qdExplorerBar::ComandoPrecedente() {
    if (stato_.vista == 2) RecordPrecedente();
}

void qdExplorerBar::ComandoSuccessivo() {
    if (stato_.vista == 2) RecordSuccessivo();
}

// A changed input card is saved without asking first; false when it could not be.
bool qdExplorerBar::ComandoStampa(int n) {
    if (stato_.vista == 2 && !SalvaModifiche(0, true)) return false;
    if (n >= 1 && n <= stato_.numeroStampa) {
        stato_.schedaStampa = n - 1;
        MostraSchedaStampa(0);
    }
    return true;
}

void qdExplorerBar::ComandoOrdine(int n) {
    QPointer<qdExplorerBar> io(this);
    campoRicercaFuoco_ = true;
    ChiudiSezione(QStringLiteral("Dettagli"));
    ev().CampoRicercaFocus();
    if (io) OrdinaElenco(n);
}

// "AggiungiScheda" (1) and "ModificaScheda" (2): the detail card takes the operation chosen here,
// whatever the handler left in it.
void qdExplorerBar::ComandoSchedaInterna(long nOperazione) {
    int n = stato_.schedaInput;
    ev().SchedaInternaVisualizza(campi_, n, nOperazione);
    StatoSchedaInterna(nOperazione);
}

void qdExplorerBar::ComandoEliminaScheda() {
    bool annullaRiga = false;
    int n = stato_.schedaInput;
    ev().SchedaInternaElimina(campi_, n, annullaRiga);
    if (!annullaRiga && stato_.dettaglioAperto != 0) StatoSchedaInterna(3);
}

void qdExplorerBar::ComandoRicercaFocus() {
    ChiudiSezione(QStringLiteral("Dettagli"));
    campoRicercaFuoco_ = true;
    // The user's click in the box takes the list to its first row; the focus the search itself
    // gave back to the box leaves it where the search put it. The box has the keys already: they
    // stay there.
    ricerca_.CasellaConFuoco();
    ev().CampoRicercaFocus();
}

void qdExplorerBar::ComandoRicercaBlur() {
    ApriSezione(QStringLiteral("Dettagli"));
    campoRicercaFuoco_ = false;
    ricerca_.CasellaSenzaFuoco();
    ev().CampoRicercaLostFocus();
}

// --- lookup picker ----------------------------------------------------------------------------

long qdExplorerBar::Ricerca(long Ordine, QWidget* Chiave, QLabel* Descrizione, bool SetFocus,
                            int nValoreRitorno, const QString& cValoreDaCercare) {
    auto* codice = qobject_cast<QLineEdit*>(Chiave);
    QString daCercare = cValoreDaCercare;
    if (daCercare.isEmpty() && codice) daCercare = codice->text();
    stato_.ricerca = true;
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
    const long risultato = stato_.idCorrente;
    bool tab = false;
    if (risultato != 0) {
        const int riga =
            datElenco_ && datElenco_->Aperta() ? static_cast<int>(datElenco_->AbsolutePosition() - 1) : -1;
        QString codiceScelto = modello_->Testo(riga, nValoreRitorno - 1).trimmed();
        tab = true;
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
    } else if (nValoreRitorno == 1 && Descrizione) {
        Descrizione->hide();
    }
    stato_.ricerca = false;
    if (finestra) finestra->setWindowModality(Qt::NonModal);
    ScaricaFinestra();
    // The caller's window takes the keys back once the unload has enabled it again: the code
    // field has the focus, and the Tab after a choice moves on from it.
    QPointer<QWidget> chiave = Chiave;
    if (chiave && (tab || (SetFocus && risultato == 0))) {
        if (QWidget* chiamante = chiave->window(); chiamante && chiamante->isVisible())
            chiamante->activateWindow();
        chiave->setFocus(Qt::OtherFocusReason);
        if (tab) {
            QKeyEvent tasto(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(chiave, &tasto);
        }
    }
    return risultato;
}
