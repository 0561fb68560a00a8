// Start of the program.
#include "archive/mDatabase.h"
#include "archive/qdGestioneTabelle.h"
#include "shell/MainModulo.h"
#include "shell/Programma.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    // The browser control shares its OpenGL contexts; set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    qdGestioneTabelle::ImpostaAggiornamentoVersione(&mDatabase::AggiornaVersioneArchivio);
    Programma programma;
    programma.Registra();
    const QStringList argomenti = QApplication::arguments().mid(1);
    if (MainModulo::Main(argomenti) != MainModulo::EsitoAvvio::Avviato) return 0;
    // Measures of the start only: the program ends as soon as the main window is shown.
    if (qEnvironmentVariableIsSet("CORVANE_MISURA_AVVIO"))
        QTimer::singleShot(0, programma.Principale(), [&programma] {
            if (programma.Principale()) programma.Principale()->close();
        });
    return app.exec();
}
