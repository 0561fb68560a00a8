#pragma once
// The windows of company and fiscal-year management as the dispatcher opens them: each by
// its default instance, made on first use and shown without waiting and without an owner
// (an instance already open is brought to the front).
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace FinestreAziende {

struct Finestra {
    QString nome;                // the window class, the dispatcher's name for it
    std::function<void()> apri;  // shows its default instance
};
// frmNuovaAzienda, frmNuovoEsercizio, frmApriAzienda, frmApriEsercizio,
// frmSalvaConNomeAzienda, frmEliminaAzienda, frmEliminaEsercizio, the registers of the
// fiscal year frmPartecipazioni, frmSoci, frmLeasing, and the company's registry card and EEC
// legal data card frmAziendaDatiAnagrafici, frmAziendaDatiCee.
QList<Finestra> Elenco();

// The lookup lists that the main window opens for an input field's search key: a new window
// per lookup, given the field's text box and its description label.
struct Ricerca {
    QString nome;  // the window class, the main window's name for the lookup
    std::function<void(QObject* codice, QObject* descrizione)> cerca;
};
// frmAteco2007, frmTipoSede, frmTipoMansione, frmApriAzienda.
QList<Ricerca> Ricerche();

}  // namespace FinestreAziende
