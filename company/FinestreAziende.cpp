#include "company/FinestreAziende.h"

#include "company/frmApriAzienda.h"
#include "company/frmApriEsercizio.h"
#include "company/frmEliminaAzienda.h"
#include "company/frmEliminaEsercizio.h"
#include "company/frmNuovaAzienda.h"
#include "company/frmNuovoEsercizio.h"
#include "company/frmSalvaConNomeAzienda.h"

#include <QPointer>

namespace FinestreAziende {

namespace {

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
            {QStringLiteral("frmEliminaEsercizio"), istanza<frmEliminaEsercizio>()}};
}

}  // namespace FinestreAziende
