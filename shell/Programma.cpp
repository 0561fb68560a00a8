/*
 * Joins the rest of the program to its main window, its start-up windows and the dispatcher.
 * Registra hands this one object out under three interfaces and fills the dispatcher with the
 * windows it can open; the destructor takes the three registrations back. Calls then arrive
 * through those interfaces and are passed on to the main window, which is held by a QPointer: it
 * is null until CaricaFinestraPrincipale and again once the window is deleted, so the methods that
 * call into the window later test it first.
 */
#include "shell/Programma.h"

#include "archive/qdSistema.h"
#include "classlib/HTMLHelp.h"
#include "company/FinestreAziende.h"
#include "company/ServiziStudio.h"
#include "company/mLirana.h"
#include "formframe/RegistroFinestre.h"
#include "formframe/frmAttesa.h"
#include "formframe/qdExplorerBar.h"
#include "platform/os/IstanzaUnica.h"
#include "platform/vb/PosizioneFinestra.h"
#include "shell/Aggiornamento.h"
#include "shell/Bilancio.h"
#include "shell/CatalogoAziende.h"
#include "shell/FinestreAnalisi.h"
#include "shell/FinestreNote.h"
#include "shell/FinestreScambio.h"
#include "shell/Manutenzione.h"
#include "shell/frmAbout.h"
#include "shell/frmLocalizzazioneArchivi.h"
#include "shell/frmMain.h"
#include "shell/frmProprieta.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <memory>

namespace {

// The QPointer turns null when its window is deleted, so the next call makes a new one; a living
// window is only brought to the front, where the user left it. Callers must name T, because it
// cannot be deduced from a lambda passed as std::function.
template <class T>
void mostraIstanza(QPointer<T>& istanza, std::function<T*()> crea) {
    if (!istanza) {
        istanza = crea();
        vb::CentraSulProprietario(istanza);
    }
    istanza->show();
    istanza->raise();
    istanza->activateWindow();
}

QPointer<frmAbout> g_about;
QPointer<frmProprieta> g_proprieta;

}  // namespace

Programma::Programma() = default;
// The registries hold plain access to this object, so they are emptied before it goes.
Programma::~Programma() {
    servizi::RegistraShell(nullptr);
    mComandi::RegistraPrincipale(nullptr);
    MainModulo::RegistraAmbiente(nullptr);
}

// A second call returns true without installing the catalogue twice, while a failed load leaves
// caricato null and can be tried again. The unique_ptr deletes the translator on failure; after
// release it belongs to the application object, which must therefore exist before this call.
bool Programma::CaricaTraduzioniQt() {
    static QTranslator* caricato = nullptr;
    if (caricato) return true;
    auto traduttore = std::make_unique<QTranslator>(QCoreApplication::instance());
    // "qt_it" gathers the catalogues of Qt's modules ("qtbase_it" ...).
    if (!traduttore->load(QStringLiteral("qt_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(traduttore.get());
    caricato = traduttore.release();
    return true;
}

void Programma::Registra() {
    servizi::RegistraShell(this);
    mComandi::RegistraPrincipale(this);
    MainModulo::RegistraAmbiente(this);
    frmAttesa::Registra();
    // The frame's help command shows its topic through the program's one help object.
    qdExplorerBar::RegistraMostraGuida(
        [](const QString& argomento) { mComandi::MostraGuida(argomento, QApplication::activeWindow()); });
    Manutenzione::Registra();
    Bilancio::Registra();
    // The lambda captures this, not the window: principale_ is read when the command runs, so
    // registering before the main window exists is fine.
    mComandi::RegistraFinestra(QStringLiteral("frmAbout"), [this] {
        mostraIstanza<frmAbout>(g_about, [this] { return new frmAbout(principale_); });
    });
    mComandi::RegistraFinestra(QStringLiteral("frmProprieta"), [this] {
        mostraIstanza<frmProprieta>(g_proprieta, [this] { return new frmProprieta(principale_); });
    });
    for (const FinestreAziende::Finestra& f : FinestreAziende::Elenco())
        mComandi::RegistraFinestra(f.nome, f.apri);
    for (const FinestreAziende::Ricerca& r : FinestreAziende::Ricerche())
        frmMain::RegistraRicerca(r.nome, r.cerca);
    ServiziStudio::Registra({&MainModulo::ApriArchiviStudio, &MainModulo::ChiudiArchiviStudio,
                             &MainModulo::RicostruisciCatalogo});
    FinestreNote::Registra();
    FinestreAnalisi::Registra();
    FinestreScambio::Registra();
    RegistraAvvioDaLirana([](const MainModulo::RigaComando& riga) {
        return mLirana::AvvioDaLirana(riga.codice, riga.esercizio);
    });
}

// ---- servizi::Shell ----

void Programma::EseguiComando(const QString& chiave, int opzione) {
    mComandi::EseguiComando(chiave, opzione);
}
QWidget* Programma::FinestraPrincipale() {
    return principale_;
}
void Programma::AttivaOpzione(long opzione, bool abilita) {
    if (principale_ && opzione == 0) principale_->AttivaOpzione(abilita);
}
void Programma::AggiungiRecente(const QString& voce) {
    if (!principale_ || !principale_->MRUList) return;
    principale_->MRUList->AddFile(voce);
    principale_->DisplayMRUList();
}
void Programma::TogliRecenti(const QString& codice, const QString& esercizio) {
    if (principale_) principale_->TogliRecentiDi(codice, esercizio);
}
void Programma::ImpostaPannello(const QString& chiave, const QString& testo) {
    if (principale_) principale_->ImpostaPannello(chiave, testo);
}
void Programma::ImpostaSpazioInfo(const QString& didascalia, const QString& suggerimento) {
    if (principale_) principale_->ImpostaSpazioInfo(didascalia, suggerimento);
}

// ---- mComandi::Principale ----

QString Programma::VoceRecente(int n) {
    return principale_ && principale_->MRUList ? principale_->MRUList->file(n) : QString();
}
void Programma::TogliRecente(int n) {
    if (principale_) principale_->TogliRecente(n);
}
QWidget* Programma::Finestra() {
    return principale_;
}

// ---- MainModulo::AmbienteAvvio ----

bool Programma::IstanzaUnica() {
    istanza_ = std::make_unique<os::IstanzaUnica>(QStringLiteral("Corvane"));
    // Connected before Acquisisci, so that no request can arrive without a receiver. One that
    // comes before the main window is loaded does nothing. The member keeps the instance object
    // alive after this method returns.
    QObject::connect(istanza_.get(), &os::IstanzaUnica::RichiestaAttivazione, istanza_.get(), [this] {
        if (!principale_) return;
        principale_->showMaximized();
        principale_->raise();
        principale_->activateWindow();
    });
    // A second start ends silently, whether or not the first could be reached.
    return istanza_->Acquisisci();
}

void Programma::PreparaGuida(const QString& fileGuida) {
    HTMLHelp* guida = mComandi::objGuida();
    if (!guida) return;
    guida->CHMFile(fileGuida);
    guida->HHShowOnTop(true);
}

// The window is disabled before it is shown, so the user cannot act in it until
// AbilitaFinestraPrincipale. Closing it also deletes it, which sets principale_ to null.
void Programma::CaricaFinestraPrincipale() {
    principale_ = new frmMain();
    principale_->setAttribute(Qt::WA_DeleteOnClose);
    RegistroFinestre::ImpostaPrincipale(principale_);
    principale_->setEnabled(false);
    principale_->showMaximized();
}

void Programma::PreparaAttesa() {
    // When the program first waits for the user: no step of the start waits for it.
    QTimer::singleShot(0, qApp, [] { frmAttesa::Prepara(); });
}

// Pending events are handled inside this call, so slots and timers that are due can run before it
// returns.
void Programma::ElaboraEventi() {
    QCoreApplication::processEvents();
}

// The outcome is read from the dialog's fields, not from exec; ConfiguraArchivi takes an empty
// path as no choice made.
MainModulo::EsitoDialogoArchivi Programma::MostraDialogoArchivi(const QString& percorsoPrecedente) {
    frmLocalizzazioneArchivi dialogo;
    dialogo.cPercorsoPrecedente = percorsoPrecedente;
    dialogo.SchedaAzzera();
    dialogo.exec();
    return {dialogo.cNuovoPercorso, dialogo.lCreaStruttura};
}

bool Programma::VerificaAggiornamento() {
    QString dati;
    return mAggiornamento::VerificaAggiornamento(QStringLiteral("Corvane"), dati, QStringLiteral("NX"),
                                                 false);
}

// A static inside the function is built on first use, so a registration does not depend on the
// order of static initialisation.
Programma::AvvioLirana& avvioLirana() {
    static Programma::AvvioLirana a;
    return a;
}

void Programma::RegistraAvvioDaLirana(AvvioLirana avvio) {
    avvioLirana() = std::move(avvio);
}

// The test comes first because calling an empty std::function throws; with nothing registered the
// answer is false.
bool Programma::AvvioDaLirana(const MainModulo::RigaComando& riga) {
    return avvioLirana() && avvioLirana()(riga);
}

// The what's-new window belongs to maintenance and assistance: shown when it is there.
void Programma::MostraNovita(const QString& pagina) {
    (void)pagina;
    if (mComandi::FinestraDisponibile(QStringLiteral("frmUpgrade")))
        mComandi::MostraFinestra(QStringLiteral("frmUpgrade"));
}

void Programma::MostraInformazioni() {
    mComandi::EseguiComando(QStringLiteral("Informazioni"));
}

void Programma::AbilitaFinestraPrincipale() {
    if (principale_) principale_->setEnabled(true);
}

void Programma::EseguiComando(const QString& chiave) {
    // The qualifier is needed: without it the name would find this class's own method, which would
    // call itself.
    mComandi::EseguiComando(chiave);
}

// The main window is closed last, after the windows that may have it as their owner. The first
// loop skips it and looks for the frame among direct children only, so a frame nested deeper is
// not unloaded for its container.
void Programma::ScaricaFinestre() {
    frmAttesa::Distruggi();
    // The data windows first, in the order they were loaded, each through its own unloading,
    // as the program's code closes them.
    for (QWidget* f : RegistroFinestre::Finestre()) {
        if (f == principale_.data()) continue;
        if (auto* cornice = f->findChild<qdExplorerBar*>(QString(), Qt::FindDirectChildrenOnly))
            cornice->ScaricaFinestra();
    }
    // Takes the visible windows the first loop left. deleteLater puts off the deletion to the
    // event loop, so a window whose own handler led here is not destroyed while that handler runs.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == principale_.data() || !w->isVisible()) continue;
        w->hide();
        w->deleteLater();
    }
    if (principale_) principale_->close();
}

void Programma::MostraAttesa(const QString& messaggio) {
    frmAttesa* attesa = frmAttesa::Istanza();
    attesa->Msg(messaggio, false, 2);
    attesa->Show(principale_);
}

void Programma::ChiudiAttesa() {
    frmAttesa::Scarica();
}
