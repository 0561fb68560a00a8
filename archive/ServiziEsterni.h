#pragma once
// What the archive layer (and every floor above it) needs of the higher floors: the wait
// window of the form framework and the services of the application shell. The higher
// floor registers its implementation at start-up; until then (and in tests that register
// none) every call is a harmless no-op with the documented default.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QWidget;

namespace servizi {

// The program's one wait window (frmAttesa).
class FinestraAttesa {
  public:
    virtual ~FinestraAttesa() = default;
    // Shows the message (centred, font size 1..7 as the page's <font size>), a tall or a
    // short window, and lets the event loop run once.
    virtual void Msg(const QString& testo, bool finestraAlta, int dimensioneCarattere) = 0;
    // Shows the window, not modal; owner may be null.
    virtual void Mostra(QWidget* proprietario) = 0;
    // Unloads the window (harmless when it is not shown).
    virtual void Scarica() = 0;
    // For a long piece of work the user may stop: the function the work reports its progress
    // to (0 to 100), which answers false once the user has asked to stop; the window shows
    // the message, a bar and "Annulla" once the work has lasted a moment. Scarica ends it.
    // Without such a window the work is never stopped. An empty message keeps the one last
    // shown: the work then tells its steps by Msg with the tall window.
    virtual std::function<bool(int percento)> Annullabile(QWidget* proprietario, const QString& messaggio) {
        (void)proprietario;
        (void)messaggio;
        return [](int) { return true; };
    }
};

// The application shell as the lower floors see it.
class Shell {
  public:
    virtual ~Shell() = default;
    // Command dispatcher: opens the window of the key or carries out its action.
    virtual void EseguiComando(const QString& chiave, int opzione) = 0;
    // The main window (owner of every data window); may be null.
    virtual QWidget* FinestraPrincipale() = 0;
    // Enables or disables the commands that need a company in line (option 0).
    virtual void AttivaOpzione(long opzione, bool abilita) = 0;
    // Adds an entry to the recently used companies and redraws the menu.
    virtual void AggiungiRecente(const QString& voce) = 0;
    // Takes out of the recently used companies every entry of the company code, or with a year
    // only that year's, once they are deleted; redraws the menu.
    virtual void TogliRecenti(const QString& codice, const QString& esercizio) {
        (void)codice;
        (void)esercizio;
    }
    // Status panel texts: the panels "DITTA" and "ESERCIZIO", and the information line.
    virtual void ImpostaPannello(const QString& chiave, const QString& testo) = 0;
    virtual void ImpostaSpazioInfo(const QString& didascalia, const QString& suggerimento) = 0;
};

void RegistraFinestraAttesa(FinestraAttesa* finestra);
FinestraAttesa* Attesa();  // null when none is registered
void RegistraShell(Shell* shell);
Shell* ShellProgramma();  // null when none is registered

// The year of the demonstration company: the current year minus 1, as text.
QString AnnoDittaDemo();

}  // namespace servizi
