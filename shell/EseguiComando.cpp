/*
 * Turns a command key into its effect. EseguiComando tests the key against a chain of special
 * cases, then looks it up in TabellaComandi and opens the window named there. Windows and some
 * actions are held as functions in two maps keyed by name, which other subsystems fill beforehand,
 * so this code needs no header of those windows; a name with nothing registered ends in a message
 * to the user. The maps, the main window pointer and the observer are process-wide state without a
 * lock, so registration and commands belong on one thread.
 */
#include "shell/EseguiComando.h"

#include "archive/RegistroProgramma.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdSistema.h"
#include "classlib/HTMLHelp.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/File.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "shell/Aggiornamento.h"
#include "shell/MainModulo.h"
#include "shell/PercorsiArchivi.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <memory>

namespace mComandi {

namespace {

// A static inside a function is built on the first call, so a registration made while other
// statics are still being initialised finds a live map.
QHash<QString, std::function<void()>>& finestre() {
    static QHash<QString, std::function<void()>> h;
    return h;
}
QHash<QString, std::function<void()>>& azioni() {
    static QHash<QString, std::function<void()>> h;
    return h;
}
// Not owned. The registered object must outlive its use here or be replaced by nullptr through
// RegistraPrincipale; each use tests for null, so commands also run without a main window.
Principale* g_principale = nullptr;
// Empty until ImpostaObservatore sets it; an empty std::function tests false, which lets the keys
// pass straight on.
std::function<bool(const QString&)> g_osservatore;

// A read error leaves valore empty, and a value of blanks becomes empty once trimmed, so both give
// predefinito. A setting therefore cannot be made deliberately empty where a default exists.
QString impostazione(const QString& nome, const QString& predefinito) {
    QString valore;
    vb::IgnoraErrori("an unreadable setting takes its default",
                     [&] { valore = RegistroProgramma::LeggiRegistro(nome).testo().trimmed(); });
    return valore.isEmpty() ? predefinito : valore;
}

void nonDisponibile() {
    vb::MsgBox(MessaggioNonDisponibile(), vb::vbInformation, vb::TitoloProgramma());
}

// The name must match the registered one exactly. A missing entry and an empty function are
// treated alike, because calling an empty std::function would throw std::bad_function_call.
void apriFinestra(const QString& nome) {
    const auto it = finestre().constFind(nome);
    if (it == finestre().constEnd() || !*it) {
        nonDisponibile();
        return;
    }
    (*it)();
}

// Works as apriFinestra does, but on the actions map and with a result: false means that nothing
// ran and that the user has already been told, so a caller need not report it again.
bool eseguiAzione(const QString& chiave) {
    const auto it = azioni().constFind(chiave);
    if (it == azioni().constEnd() || !*it) {
        nonDisponibile();
        return false;
    }
    (*it)();
    return true;
}

// Sets the topic on the shared help object and then displays it. Since objGuida hands out the same
// object each time, azzera puts the topic back to empty once the page has been shown; among the
// command keys, "Upgrade" asks for this and "Guida" does not.
void mostraGuida(const QString& argomento, bool azzera, QWidget* chiamante = nullptr) {
    HTMLHelp* guida = objGuida();
    if (!guida) {
        vb::MsgBox(QStringLiteral("Guida non disponibile: la libreria delle classi non è stata trovata."),
                   vb::vbExclamation, vb::TitoloProgramma());
        return;
    }
    // A window passed by the caller wins. Without one the main window is used, and if none is
    // registered the help object receives a null window.
    if (!chiamante && g_principale) chiamante = g_principale->Finestra();
    // The on-top setting is switched off around each change of topic and on again after it; keep
    // the three calls together and in this order.
    guida->HHShowOnTop(false);
    guida->HHTopicURL(argomento);
    guida->HHShowOnTop(true);
    guida->HHDisplayTopicURL(chiamante);
    if (azzera) {
        guida->HHShowOnTop(false);
        guida->HHTopicURL(QString());
        guida->HHShowOnTop(true);
    }
}

void apriIndirizzo(const QString& indirizzo) {
    QString errore;
    // A failure that brings no text is passed over in silence, which avoids an empty message box.
    if (!os::ApriIndirizzo(indirizzo, &errore) && !errore.isEmpty())
        vb::MsgBox(errore, vb::vbExclamation, vb::TitoloProgramma());
}

// The program comes from the settings and has no default, so an unset value leads to the message
// that names the setting to fill in.
void calcolatrice() {
    const QString nome = impostazione(QStringLiteral("Calcolatrice"), QString());
    // An absolute path is taken as it stands, while a bare name such as "kcalc" is searched for in
    // the PATH. findExecutable returns an empty string when it finds nothing, which the test below
    // catches together with an unset value.
    const QString programma = nome.isEmpty()                 ? QString()
                              : QFileInfo(nome).isAbsolute() ? nome
                                                             : QStandardPaths::findExecutable(nome);
    const QFileInfo info(programma);
    // A directory can carry the executable bit too, hence the separate isFile test.
    if (programma.isEmpty() || !info.isFile() || !info.isExecutable()) {
        vb::MsgBox(QStringLiteral("Calcolatrice non disponibile: indicare il programma nel valore "
                                  "'Calcolatrice' delle impostazioni."),
                   vb::vbInformation, vb::TitoloProgramma());
        return;
    }
    // The path is passed as the program with an empty argument list, so blanks in it do not split
    // it, but the setting cannot carry arguments either. Detached, the process goes on after this
    // program ends.
    QProcess::startDetached(programma, {});
}

// Asks first, showing code and name of the company in line; Cancel leaves everything as it was.
void chiudiAzienda() {
    const int risposta =
        vb::MsgBox(QStringLiteral("L'azienda ") + mDittaInLinea::CodiceDittaInLinea + QStringLiteral(" - ") +
                       mDittaInLinea::RagioneSocialeInLinea +
                       QStringLiteral(" verrà chiusa. Confermi impostazione su nessuna ditta in linea?"),
                   vb::vbOKCancel | vb::vbInformation, QStringLiteral("Chiudi azienda"));
    if (risposta == vb::vbOK) mDittaInLinea::ChiudiDitta(true);
}

// Opens a recent company in two stages: the entry is read and checked against the disk, and after
// that the company in line is replaced. Each early return lies in the first stage, so new checks
// belong before ChiudiDitta.
void apriRecente(const QString& chiave) {
    // EseguiComando lets through just "MRUList1" to "MRUList4", so the last character is a digit
    // and n lies between 1 and 4, as VoceRecente requires.
    const int n = chiave.right(1).toInt();
    const QString voce = g_principale ? g_principale->VoceRecente(n) : QString();
    QString codice, esercizio;
    // An entry comes from the settings file: only a code and a year that can name their
    // folder and archive are opened.
    if (!mDittaInLinea::LeggiVoceRecente(voce, codice, esercizio) ||
        !MainModulo::CodiceCartellaValido(codice) || !MainModulo::CodiceCartellaValido(esercizio)) {
        vb::MsgBox(QStringLiteral("Voce dell'elenco delle aziende recenti non valida: ") + voce,
                   vb::vbExclamation, vb::TitoloProgramma());
        return;  // checked before anything is closed: the company in line stays as it was
    }
    // A company or a year deleted since it was used is said, and its entry leaves the list,
    // before anything is closed: the company in line stays open.
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + codice + u'/';
    // Doubles as the flag for something missing: it stays empty when both files exist. For code
    // 0001 and year 2020 these are 0001/DatiGenerali.mdb and 0001/Esercizio2020.mdb under the
    // companies folder. The year is tested only once the company is found, so a deleted company is
    // not reported as a deleted year.
    QString eliminata;
    if (!qdSistema::EsisteFile(cartella + QStringLiteral("DatiGenerali.mdb")))
        eliminata = QStringLiteral("La ditta con codice '%1' non esiste più: è stata eliminata.").arg(codice);
    else if (!qdSistema::EsisteFile(cartella + QStringLiteral("Esercizio") + esercizio +
                                    QStringLiteral(".mdb")))
        eliminata =
            QStringLiteral("L'esercizio %1 della ditta con codice '%2' non esiste più: è stato eliminato.")
                .arg(esercizio, codice);
    if (!eliminata.isEmpty()) {
        if (g_principale) g_principale->TogliRecente(n);
        vb::MsgBox(eliminata + QStringLiteral("\nLa voce è stata tolta dall'elenco delle aziende recenti."),
                   vb::vbExclamation, vb::TitoloProgramma());
        return;
    }
    // The order matters: ApriDitta takes neither code nor year, so the pair must be set before it,
    // and the old company is closed while it is still the one in line.
    mDittaInLinea::ChiudiDitta(false);
    mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
    mDittaInLinea::ApriDitta(true);
}

// For windows shared by several keys: the variable tells which content is wanted, so it has to be
// stored before the window opens.
void impostaEApri(const QString& variabile, const vb::Variante& valore, const QString& finestra) {
    // Tested ahead of ImpostaVariabile so that a command that cannot open its window leaves the
    // variable unchanged.
    if (!FinestraDisponibile(finestra)) {
        nonDisponibile();
        return;
    }
    mDittaInLinea::ImpostaVariabile(variabile, valore);
    apriFinestra(finestra);
}

}  // namespace

QString MessaggioNonDisponibile() {
    return QStringLiteral("Funzione non ancora disponibile in questa versione del programma.");
}
QString MessaggioOpzioneNonDisponibile() {
    return QStringLiteral("Opzione non disponibile in questa versione!");
}

QString IndirizzoInternet() {
    return impostazione(QStringLiteral("IndirizzoInternet"), QStringLiteral("https://www.veltrano.it/"));
}
// A bare address, without a scheme: EseguiComando puts "mailto:" in front of it.
QString IndirizzoEMail() {
    return impostazione(QStringLiteral("IndirizzoEMail"), QStringLiteral("assistenza@veltrano.it"));
}

// The pointer returned stays owned by the static here, so callers must not delete it. When
// creation gives null, the next call tries again, so a failure is not remembered.
HTMLHelp* objGuida() {
    static std::unique_ptr<HTMLHelp> guida;
    if (!guida) guida = com::Fabbrica::Crea<HTMLHelp>();
    return guida.get();
}

void MostraGuida(const QString& argomento, QWidget* chiamante) {
    mostraGuida(argomento, false, chiamante);
}

// An empty function removes the name instead of being stored, after which FinestraDisponibile
// answers false for it.
void RegistraFinestra(const QString& nomeFinestra, std::function<void()> apri) {
    if (apri)
        finestre().insert(nomeFinestra, std::move(apri));
    else
        finestre().remove(nomeFinestra);
}
void MostraFinestra(const QString& nomeFinestra) {
    apriFinestra(nomeFinestra);
}
// Lets a caller ask without side effects, where MostraFinestra would show the message;
// impostaEApri relies on this.
bool FinestraDisponibile(const QString& nomeFinestra) {
    const auto it = finestre().constFind(nomeFinestra);
    return it != finestre().constEnd() && *it;
}
void RegistraAzione(const QString& chiave, std::function<void()> azione) {
    if (azione)
        azioni().insert(chiave, std::move(azione));
    else
        azioni().remove(chiave);
}
void RegistraPrincipale(Principale* principale) {
    g_principale = principale;
}
void ImpostaOsservatore(std::function<bool(const QString&)> osservatore) {
    g_osservatore = std::move(osservatore);
}

// Built once, on the first call. A key that simply opens a window needs just a row here and a
// registration under the same window name. A row with an empty window needs its own branch in
// EseguiComando, otherwise the key ends in the message for unknown options. Rows may share a
// window, as the four keys of frmIndici do.
const QList<VoceComando>& TabellaComandi() {
    static const QList<VoceComando> t = {
        {QStringLiteral("OpzioneMenu"), {}},
        {QStringLiteral("NuovaAzienda"), QStringLiteral("frmNuovaAzienda")},
        {QStringLiteral("NuovoEsercizio"), QStringLiteral("frmNuovoEsercizio")},
        {QStringLiteral("ApriAzienda"), QStringLiteral("frmApriAzienda")},
        {QStringLiteral("ApriEsercizio"), QStringLiteral("frmApriEsercizio")},
        {QStringLiteral("ChiudiAzienda"), {}},
        {QStringLiteral("SalvaConNomeAzienda"), QStringLiteral("frmSalvaConNomeAzienda")},
        {QStringLiteral("EliminaAzienda"), QStringLiteral("frmEliminaAzienda")},
        {QStringLiteral("EliminaEsercizio"), QStringLiteral("frmEliminaEsercizio")},
        {QStringLiteral("CaricaDatiEsterni"), QStringLiteral("frmCaricaDatiEsterni")},
        {QStringLiteral("CaricaBilancioXbrlEsterno"), QStringLiteral("frmCaricaBilancioXbrlEsterno")},
        {QStringLiteral("Proprieta"), QStringLiteral("frmProprieta")},
        {QStringLiteral("MRUList1"), {}},
        {QStringLiteral("MRUList2"), {}},
        {QStringLiteral("MRUList3"), {}},
        {QStringLiteral("MRUList4"), {}},
        {QStringLiteral("Esci"), {}},
        {QStringLiteral("AziendaDatiAnagrafici"), QStringLiteral("frmAziendaDatiAnagrafici")},
        {QStringLiteral("AziendaDatiCee"), QStringLiteral("frmAziendaDatiCee")},
        {QStringLiteral("Soci"), QStringLiteral("frmSoci")},
        {QStringLiteral("Partecipazioni"), QStringLiteral("frmPartecipazioni")},
        {QStringLiteral("BeniInLeasing"), QStringLiteral("frmLeasing")},
        {QStringLiteral("GestioneBilancio"), QStringLiteral("frmGestioneBilancio")},
        {QStringLiteral("Prospetti"), {}},
        {QStringLiteral("NotaIntegrativaCreazione"), QStringLiteral("frmCreazionePersonalizzata")},
        {QStringLiteral("NotaIntegrativaPersonalizza"), QStringLiteral("frmNotaIntegrativaTestiBase")},
        {QStringLiteral("NotaIntegrativaGestione"), {}},
        {QStringLiteral("NotaIntegrativaTestiBase"), QStringLiteral("frmNotaIntegrativaTestiBase")},
        {QStringLiteral("ElaborazioneDocumenti"), QStringLiteral("frmElaborazioneDocumenti")},
        {QStringLiteral("GenerazioneXBRL"), QStringLiteral("frmGenerazioneXBRL")},
        {QStringLiteral("Rol"), QStringLiteral("frmRol")},
        {QStringLiteral("DocumentiStandard"), QStringLiteral("frmDocumentiStandard")},
        {QStringLiteral("ElencoMacro"), QStringLiteral("frmElencoMacro")},
        {QStringLiteral("PianoContiCee"), QStringLiteral("frmPianoContiCee")},
        {QStringLiteral("StatoPatrimonialeFinanziario"), QStringLiteral("frmStatoPatrimonialeFinanziario")},
        {QStringLiteral("StatoPatrimonialeAreeFunzionali"),
         QStringLiteral("frmStatoPatrimonialeAreeFunzionali")},
        {QStringLiteral("ContoEconomicoRiclassificato"), QStringLiteral("frmContoEconomicoRiclassificato")},
        {QStringLiteral("ComposizioneImpieghiFonti"), QStringLiteral("frmIndici")},
        {QStringLiteral("Solidita"), QStringLiteral("frmIndici")},
        {QStringLiteral("EquilibrioFinanziario"), QStringLiteral("frmIndici")},
        {QStringLiteral("Redditivita"), QStringLiteral("frmIndici")},
        {QStringLiteral("CopiaDiSicurezza"), QStringLiteral("frmWizardBackup")},
        {QStringLiteral("RipristinoCopia"), {}},
        {QStringLiteral("ConfigurazioneRete"), {}},
        {QStringLiteral("ServizioAssistenza"), QStringLiteral("frmServizioAssistenza")},
        {QStringLiteral("TeleAssistenza"), QStringLiteral("frmTeleAssistenza")},
        {QStringLiteral("AggiornaDocumenti"), QStringLiteral("frmAggiornaDocumenti")},
        {QStringLiteral("CreaStrutture"), {}},
        {QStringLiteral("Internet"), {}},
        {QStringLiteral("E-Mail"), {}},
        {QStringLiteral("Guida"), {}},
        {QStringLiteral("Aggiornamento"), {}},
        {QStringLiteral("Upgrade"), {}},
        {QStringLiteral("ElencoTutorial"), QStringLiteral("frmElencoTutorial")},
        {QStringLiteral("Informazioni"), QStringLiteral("frmAbout")},
        {QStringLiteral("Calcolatrice"), {}},
    };
    return t;
}

// The first match wins and returns. Special cases come before the table loop because some of their
// keys, such as "Solidita", also have a window in the table: reached through the loop, that window
// would open without its variable being set.
void EseguiComando(const QString& c, int opzione) {
    (void)opzione;
    // Runs before any test, so the observer also sees unknown keys and those that do nothing.
    if (g_osservatore && g_osservatore(c)) return;
    if (c == QLatin1String("OpzioneMenu")) return;
    if (c == QLatin1String("ChiudiAzienda")) return chiudiAzienda();
    // The length test comes first, so at(7) stays within the string. "MRUList3" has 8 characters
    // with '3' at index 7 and passes; "MRUList5" and "MRUList12" fail and end in the message for
    // unknown options.
    if (c.size() == 8 && c.startsWith(QLatin1String("MRUList")) && c.at(7) >= u'1' && c.at(7) <= u'4')
        return apriRecente(c);
    if (c == QLatin1String("Esci")) return MainModulo::EsciProgramma();
    // These routines belong to other subsystems and are looked up by key. The result can be
    // dropped because eseguiAzione has already told the user when nothing is registered.
    if (c == QLatin1String("Prospetti") || c == QLatin1String("NotaIntegrativaGestione") ||
        c == QLatin1String("RipristinoCopia")) {
        eseguiAzione(c);
        return;
    }
    // This key and "NotaIntegrativaTestiBase" open the same window; the value of "Standard"
    // selects the set of texts, false here and true there.
    if (c == QLatin1String("NotaIntegrativaPersonalizza"))
        return impostaEApri(QStringLiteral("Standard"), vb::Variante(false),
                            QStringLiteral("frmNotaIntegrativaTestiBase"));
    if (c == QLatin1String("NotaIntegrativaTestiBase"))
        return impostaEApri(QStringLiteral("Standard"), vb::Variante(true),
                            QStringLiteral("frmNotaIntegrativaTestiBase"));
    // The four ratio keys share frmIndici and differ in the text stored in "Indici". These strings
    // are values handed to the window as well as wording, so changing one here alone could break
    // the match.
    if (c == QLatin1String("ComposizioneImpieghiFonti"))
        return impostaEApri(QStringLiteral("Indici"),
                            vb::Variante(QStringLiteral("Composizione Impieghi e Fonti")),
                            QStringLiteral("frmIndici"));
    if (c == QLatin1String("Solidita"))
        return impostaEApri(QStringLiteral("Indici"), vb::Variante(QStringLiteral("Indici di Solidità")),
                            QStringLiteral("frmIndici"));
    if (c == QLatin1String("EquilibrioFinanziario"))
        return impostaEApri(QStringLiteral("Indici"), vb::Variante(QStringLiteral("Equilibrio Finanziario")),
                            QStringLiteral("frmIndici"));
    if (c == QLatin1String("Redditivita"))
        return impostaEApri(QStringLiteral("Indici"), vb::Variante(QStringLiteral("Indici di Redditività")),
                            QStringLiteral("frmIndici"));
    if (c == QLatin1String("ConfigurazioneRete")) {
        MainModulo::ConfiguraArchivi(false);
        return;
    }
    if (c == QLatin1String("CreaStrutture")) {
        // A vb::Errore is shown with number and description and ends the command there; an
        // exception of another type passes on to the caller.
        try {
            mStruttureMDB::DocumentaStrutture(TabellaPercorsi::Voce(TabellaPercorsi::kProgramma) +
                                              QStringLiteral("NoteTecniche/"));
        } catch (const vb::Errore& e) {
            vb::MsgBox(QStringLiteral("Errore ") + QString::number(e.Number()) + u' ' + e.Description(),
                       vb::vbCritical, vb::TitoloProgramma());
        }
        return;
    }
    if (c == QLatin1String("Internet")) return apriIndirizzo(IndirizzoInternet());
    if (c == QLatin1String("E-Mail")) return apriIndirizzo(QStringLiteral("mailto:") + IndirizzoEMail());
    if (c == QLatin1String("Guida")) return mostraGuida(QStringLiteral("__Corvane.htm"), false);
    if (c == QLatin1String("Upgrade")) return mostraGuida(QStringLiteral("Upgrade.htm"), true);
    // Three outcomes: true ends the program; false with disponibile cleared reports that the
    // function is not available; false with disponibile still true does nothing more. It starts as
    // true, so the message depends on the call clearing it.
    if (c == QLatin1String("Aggiornamento")) {
        bool disponibile = true;
        if (mAggiornamento::ConfiguraAggiornamento(QStringLiteral("NX"), &disponibile))
            MainModulo::EsciProgramma();
        else if (!disponibile)
            nonDisponibile();
        return;
    }
    if (c == QLatin1String("Calcolatrice")) return calcolatrice();
    // Rows without a window are skipped, so a key whose branch is missing falls through to the
    // message below instead of asking apriFinestra for an empty name.
    for (const VoceComando& v : TabellaComandi()) {
        if (v.chiave == c && !v.finestra.isEmpty()) return apriFinestra(v.finestra);
    }
    // Keys starting with "mnu" that found no command are dropped without a message. The test
    // follows the table, so such a key would still work if given a row with a window.
    if (c.left(3) == QLatin1String("mnu")) return;
    // The key itself is the title of the box, which shows which command was not recognised.
    vb::MsgBox(MessaggioOpzioneNonDisponibile(), vb::vbOKOnly, c);
    // The main window is enabled again after an unknown key, in case it was disabled when the
    // command was issued.
    if (g_principale && g_principale->Finestra()) g_principale->Finestra()->setEnabled(true);
}

}  // namespace mComandi
