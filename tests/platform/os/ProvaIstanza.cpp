// A start of the program reduced to its single-instance guard: exits 0 when it is the first
// instance (after holding the lock for the milliseconds given as argument), 3 when another
// instance runs.
#include "platform/os/IstanzaUnica.h"

#include <QCoreApplication>
#include <QThread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    os::IstanzaUnica istanza;
    if (!istanza.Acquisisci()) return 3;
    const int attesa = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    QThread::msleep(attesa);
    return 0;
}
