#pragma once
// The command dispatcher: every command key of the program (menu, toolbar, search box,
// information line, record cards, start-up) goes through EseguiComando, which opens the
// key's window or carries out its action. Windows of the other subsystems register how
// they are opened; a key whose window is not there yet tells the user so.
#include <QList>
#include <QString>
#include <functional>

class QWidget;
class HTMLHelp;

namespace mComandi {

// One row of the key table: the key and the window it opens (empty for an action).
struct VoceComando {
    QString chiave;
    QString finestra;
};
// The keys in the order the dispatcher tests them.
const QList<VoceComando>& TabellaComandi();

// Runs the command of the key (compared exactly, case included); opzione has no effect.
void EseguiComando(const QString& chiave, int opzione = 0);

// How a window is opened (its default instance, shown). A later registration replaces an
// earlier one; an empty function removes it.
void RegistraFinestra(const QString& nomeFinestra, std::function<void()> apri);
bool FinestraDisponibile(const QString& nomeFinestra);
// Opens a registered window; a window not there yet is reported to the user.
void MostraFinestra(const QString& nomeFinestra);
// Routines of other subsystems run by a key ("Prospetti", "NotaIntegrativaGestione",
// "RipristinoCopia").
void RegistraAzione(const QString& chiave, std::function<void()> azione);

// What the dispatcher reads of the main window.
class Principale {
  public:
    virtual ~Principale() = default;
    // Entry n (1 to 4) of the recently used companies; empty when none.
    virtual QString VoceRecente(int n) = 0;
    // Takes entry n out of the list (its company or year is gone) and shows the list again.
    virtual void TogliRecente(int n) = 0;
    virtual QWidget* Finestra() = 0;
};
void RegistraPrincipale(Principale* principale);

// Tests: sees every key before it runs; returning true stops it there.
void ImpostaOsservatore(std::function<bool(const QString& chiave)> osservatore);

// The program's one help object, created through the class factory on first use and kept for
// the life of the process (the record card frame shows its topics through it too); nullptr
// when the class library cannot give it.
HTMLHelp* objGuida();
// Shows a help topic over the window asking (the main window when none is given).
void MostraGuida(const QString& argomento, QWidget* chiamante = nullptr);

// The messages of the dispatcher.
QString MessaggioNonDisponibile();         // a key of the table whose window is not there yet
QString MessaggioOpzioneNonDisponibile();  // a key that has no command

// The addresses of the maker (settings "IndirizzoInternet" and "IndirizzoEMail").
QString IndirizzoInternet();
QString IndirizzoEMail();

}  // namespace mComandi
