// Start of the program.
#include "platform/vb/MsgBox.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    QMainWindow finestra;
    finestra.setObjectName(QStringLiteral("frmMain"));
    finestra.setWindowTitle(vb::TitoloProgramma());
    finestra.setCentralWidget(new QLabel(QStringLiteral("Corvane")));
    finestra.showMaximized();
    return app.exec();
}
