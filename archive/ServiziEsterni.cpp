/*
 * Holds two process-wide pointers that registration sets and the getters hand back unchanged,
 * never deleting them, and works out the demonstration year from today's date.
 */
#include "archive/ServiziEsterni.h"

#include <QDate>

namespace servizi {

namespace {
FinestraAttesa* g_attesa = nullptr;
Shell* g_shell = nullptr;
}  // namespace

void RegistraFinestraAttesa(FinestraAttesa* finestra) {
    g_attesa = finestra;
}
FinestraAttesa* Attesa() {
    return g_attesa;
}
void RegistraShell(Shell* shell) {
    g_shell = shell;
}
Shell* ShellProgramma() {
    return g_shell;
}

QString AnnoDittaDemo() {
    return QString::number(QDate::currentDate().year() - 1);
}

}  // namespace servizi
