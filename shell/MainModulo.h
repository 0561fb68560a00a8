#pragma once
// The program's start and end: the entry procedure Main over the services of the program
// (windows, dialog, update check), the opening and closing of the studio archives, the
// extraction of the standard documents, the regular-shutdown flag and the one exit
// procedure. Everything here runs without windows when the services are test doubles.
#include "archive/mDittaInLinea.h"
#include "shell/RigaComando.h"

#include <QString>
#include <QStringList>

namespace MainModulo {

// The title of the main window, also the single-instance test's.
QString TitoloFinestraPrincipale();

// Set at start after a regular previous end: true when the accounting product handed over a
// company; the balance window reads and clears it (the company module's global).
inline bool& ConfermaBilancioImportato = mDittaInLinea::ConfermaBilancioImportato;
// The command line of this run, as read by Main.
const RigaComando& RigaComandoCorrente();
void ImpostaRigaComando(const RigaComando& riga);

// What the data-folder dialog answered.
struct EsitoDialogoArchivi {
    QString nuovoPercorso;  // empty when no folder was confirmed
    bool creaStruttura = false;
};

// The services Main and the exit use. The program registers its windows; tests register
// doubles. Every member has a harmless default.
class AmbienteAvvio {
  public:
    virtual ~AmbienteAvvio() = default;
    // Step 1: true when this start goes on (the other instance has been brought forward).
    virtual bool IstanzaUnica() { return true; }
    // Step 2: the help file.
    virtual void PreparaGuida(const QString& fileGuida) { (void)fileGuida; }
    // Step 4: the main window loaded, disabled and shown.
    virtual void CaricaFinestraPrincipale() {}
    // "The event loop runs once".
    virtual void ElaboraEventi() {}
    // The wait window made ahead, once the start is over (when the program first waits).
    virtual void PreparaAttesa() {}
    // The data-folder dialog, modal, without owner.
    virtual EsitoDialogoArchivi MostraDialogoArchivi(const QString& percorsoPrecedente) {
        (void)percorsoPrecedente;
        return {};
    }
    // Step 7: true when an installed update has been handed to the launcher.
    virtual bool VerificaAggiornamento() { return false; }
    // Step 9: the what's-new window (modal) and the about box as splash window.
    virtual void MostraNovita(const QString& pagina) { (void)pagina; }
    virtual void MostraInformazioni() {}
    // Step 11: the start from the accounting product; true when its company and year have
    // been prepared and written to the registry.
    virtual bool AvvioDaLirana(const RigaComando& riga) {
        (void)riga;
        return false;
    }
    // Step 13 and the commands of step 14.
    virtual void AbilitaFinestraPrincipale() {}
    virtual void EseguiComando(const QString& chiave) { (void)chiave; }
    // Exit step 3: every loaded window unloaded.
    virtual void ScaricaFinestre() {}
    // The wait window during the set-up of a data folder.
    virtual void MostraAttesa(const QString& messaggio) { (void)messaggio; }
    virtual void ChiudiAttesa() {}
};

// The services in use (a default that does nothing until one is registered).
AmbienteAvvio& Ambiente();
void RegistraAmbiente(AmbienteAvvio* ambiente);

enum class EsitoAvvio {
    Avviato,        // the main window is enabled: the event loop follows
    AltraIstanza,   // another instance runs: end silently
    SenzaArchivi,   // no data folder was given on the first start
    Aggiornamento,  // the update launcher took over
};

// The start of the program, steps 1 to 14.
EsitoAvvio Main(const QStringList& argomenti);

// The studio archives "dbDatiStudio" (daily copy) and "dbTabelle".
void ApriArchiviStudio();
void ChiudiArchiviStudio();

// Extracts the package's entries whose name begins with "AREACONTABILE" (any case) into
// the folder: the package's folder "AREACONTABILE" stands for the folder itself, so that
// "AREACONTABILE/NI/X.rtf" lands in folder + "NI/X.rtf"; the folders below it are kept.
// Entries that would land outside the folder are never extracted; files already there are
// replaced only when sovrascrivi is set.
void EstraiDocumenti(const QString& cartella, bool sovrascrivi);

// The regular-shutdown flag "ChiusuraRegolare": returns the stored flag (true when
// missing) and stores the new value.
bool RegistraChiusura(bool nuovoValore);

// The one way out of the program: closes the company and the studio archives, unloads the
// windows and records the regular end. Entered a second time from the main window's closing.
void EsciProgramma();
// True once EsciProgramma has run in this process.
bool UscitaInCorso();

// The program folder's shipped replacements: "_Tabelle.mdb" over "Tabelle.mdb"; errors
// ignored. Exposed for tests.
void AggiornaArchivioRiferimento(const QString& cartellaProgramma);
// Step 6: the replacement documents package and the extraction into an empty folder.
void AggiornaDocumenti(const QString& cartellaProgramma);

// Tests: forget the state of a previous run in the same process.
void AzzeraStato();

}  // namespace MainModulo
