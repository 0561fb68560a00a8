/*
 * Holds two tables that pair a window class name with a function that opens it, so a caller can
 * open a window by its name alone. Elenco gives functions that keep one live instance per class
 * and bring it forward, while Ricerche gives lookups that work on the calling field's objects.
 * Both build a fresh list at each call, but the instances behind Elenco are shared by every copy.
 */
#include "company/FinestreAziende.h"

#include "company/frmApriAzienda.h"
#include "company/frmApriEsercizio.h"
#include "company/frmAteco2007.h"
#include "company/frmAziendaDatiAnagrafici.h"
#include "company/frmAziendaDatiCee.h"
#include "company/frmEliminaAzienda.h"
#include "company/frmEliminaEsercizio.h"
#include "company/frmLeasing.h"
#include "company/frmNuovaAzienda.h"
#include "company/frmNuovoEsercizio.h"
#include "company/frmPartecipazioni.h"
#include "company/frmSalvaConNomeAzienda.h"
#include "company/frmSoci.h"
#include "company/frmTipoMansione.h"
#include "company/frmTipoSede.h"
#include "formframe/RicercaFinestra.h"

#include <QPointer>

namespace FinestreAziende {

namespace {

// The static pointer belongs to the lambda of one T, so each window class has its own.
// WA_DeleteOnClose destroys the window when it closes and QPointer then turns null by itself: the
// next call makes a new window, where a plain pointer would be left dangling.
template <class T>
std::function<void()> istanza() {
    return [] {
        static QPointer<T> finestra;
        if (!finestra) {
            finestra = new T();
            finestra->setAttribute(Qt::WA_DeleteOnClose);
        }
        finestra->show();
        finestra->raise();
        finestra->activateWindow();
    };
}

}  // namespace

QList<Finestra> Elenco() {
    return {{QStringLiteral("frmNuovaAzienda"), istanza<frmNuovaAzienda>()},
            {QStringLiteral("frmNuovoEsercizio"), istanza<frmNuovoEsercizio>()},
            {QStringLiteral("frmApriAzienda"), istanza<frmApriAzienda>()},
            {QStringLiteral("frmApriEsercizio"), istanza<frmApriEsercizio>()},
            {QStringLiteral("frmSalvaConNomeAzienda"), istanza<frmSalvaConNomeAzienda>()},
            {QStringLiteral("frmEliminaAzienda"), istanza<frmEliminaAzienda>()},
            {QStringLiteral("frmEliminaEsercizio"), istanza<frmEliminaEsercizio>()},
            {QStringLiteral("frmPartecipazioni"), istanza<frmPartecipazioni>()},
            {QStringLiteral("frmSoci"), istanza<frmSoci>()},
            {QStringLiteral("frmLeasing"), istanza<frmLeasing>()},
            {QStringLiteral("frmAziendaDatiAnagrafici"), istanza<frmAziendaDatiAnagrafici>()},
            {QStringLiteral("frmAziendaDatiCee"), istanza<frmAziendaDatiCee>()}};
}

// The entries are addresses of template instances, so a further lookup needs only its own line
// here.
QList<Ricerca> Ricerche() {
    using qdRicerca::CercaConFinestra;
    return {{QStringLiteral("frmAteco2007"), &CercaConFinestra<frmAteco2007>},
            {QStringLiteral("frmTipoSede"), &CercaConFinestra<frmTipoSede>},
            {QStringLiteral("frmTipoMansione"), &CercaConFinestra<frmTipoMansione>},
            // The company list shows the name first and the code second: the code is what the
            // field takes, looked for in the list's order by code.
            {QStringLiteral("frmApriAzienda"), &CercaConFinestra<frmApriAzienda, 2, 2>}};
}

}  // namespace FinestreAziende
