/*
 * Holds weak pointers to the main window and the data windows and rebuilds the list of live ones
 * at each call, so positions move down when a window goes.
 */
#include "formframe/RegistroFinestre.h"

#include "archive/ServiziEsterni.h"

namespace RegistroFinestre {
namespace {
QPointer<QWidget> g_principale;
QList<QPointer<QWidget>>& caricate() {
    static QList<QPointer<QWidget>> lista;
    return lista;
}
}  // namespace

void ImpostaPrincipale(QWidget* principale) {
    g_principale = principale;
}

QWidget* Principale() {
    if (g_principale) return g_principale;
    if (auto* shell = servizi::ShellProgramma()) return shell->FinestraPrincipale();
    return nullptr;
}

void Carica(QWidget* finestra) {
    // Taking the window out first keeps a repeated load from listing it twice; it moves to the end
    // as the newest.
    Scarica(finestra);
    caricate().append(finestra);
}

void Scarica(QWidget* finestra) {
    caricate().removeIf([finestra](const QPointer<QWidget>& f) { return f.isNull() || f == finestra; });
}

QList<QWidget*> Finestre() {
    QList<QWidget*> r;
    if (QWidget* p = Principale()) r.append(p);
    // The main window may also have been loaded as a data window; it is listed once, at position
    // 0.
    for (const auto& f : caricate())
        if (f && f != Principale()) r.append(f.data());
    return r;
}

int Conteggio() {
    return static_cast<int>(Finestre().size());
}

QWidget* Finestra(int posizione) {
    const auto f = Finestre();
    return posizione >= 0 && posizione < f.size() ? f[posizione] : nullptr;
}

}  // namespace RegistroFinestre
