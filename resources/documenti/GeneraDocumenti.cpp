// Builds the documents package "Corvane.ovl" from the readable sources of this folder.
//   GeneraDocumenti <sources folder> <folder of default-settings.conf> <destination package>
#include "resources/documenti/SorgentiDocumenti.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList argomenti = app.arguments();
    if (argomenti.size() != 4) {
        err << "Uso: GeneraDocumenti <cartella sorgenti> <cartella impostazioni> <pacchetto>\n";
        return 2;
    }
    QString errore;
    if (!SorgentiDocumenti::GeneraPacchetto(argomenti[1], argomenti[2], argomenti[3], &errore)) {
        err << "errore: " << errore << "\n";
        return 1;
    }
    return 0;
}
