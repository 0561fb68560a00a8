#pragma once
// The end of a test that opened windows: the top-level windows that `scelta` picks are deleted.
// Deleting a window deletes the windows it owns (a field's balloon, a box it holds) that the list
// taken before still names: each is looked at only while it still exists.
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace prova_finestre {

template <class Scelta>
void Chiudi(Scelta scelta) {
    QList<QPointer<QWidget>> finestre;
    for (QWidget* w : QApplication::topLevelWidgets()) finestre << w;
    for (const QPointer<QWidget>& w : finestre)
        if (w && scelta(w.data())) delete w.data();
}

}  // namespace prova_finestre
