#pragma once
// A command that shows the program's RTF preview ("frmAnteprimaRTF", a modal window) run to
// its end: the preview is read (caption and text of its "rtf" box) and closed as soon as it
// appears.
#include <QApplication>
#include <QDialog>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

struct AnteprimaVista {
    bool mostrata = false;
    QString titolo;
    QString testo;
};

inline AnteprimaVista DuranteAnteprima(const std::function<void()>& comando) {
    AnteprimaVista vista;
    QTimer controllo;
    controllo.setInterval(10);
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        auto* finestra = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!finestra || finestra->objectName() != QLatin1String("frmAnteprimaRTF")) return;
        vista.mostrata = true;
        vista.titolo = finestra->windowTitle();
        if (auto* rtf = finestra->findChild<QTextBrowser*>(QStringLiteral("rtf")))
            vista.testo = rtf->toPlainText();
        finestra->reject();
    });
    controllo.start();
    comando();
    controllo.stop();
    return vista;
}
