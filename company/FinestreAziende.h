#pragma once
// The windows of company and fiscal-year management as the dispatcher opens them: each by
// its default instance, made on first use and shown without waiting and without an owner
// (an instance already open is brought to the front).
#include <QList>
#include <QString>
#include <functional>

namespace FinestreAziende {

struct Finestra {
    QString nome;                // the window class, the dispatcher's name for it
    std::function<void()> apri;  // shows its default instance
};
// frmNuovaAzienda, frmNuovoEsercizio, frmApriAzienda, frmApriEsercizio,
// frmSalvaConNomeAzienda, frmEliminaAzienda, frmEliminaEsercizio.
QList<Finestra> Elenco();

}  // namespace FinestreAziende
