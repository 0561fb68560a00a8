// Builds the search archive "Corvane.mdb" from its readable source.
//   GeneraRicerca <Funzioni.csv> <default settings file> <destination archive>
// The archive key is the PasswordArchivi of the settings file. A malformed source row
// stops the build with a message naming its file and line.
#include "resources/reference/TabelleRiferimento.h"
#include "resources/ricerca/ArchivioRicerca.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList argomenti = app.arguments();
    if (argomenti.size() != 4) {
        err << "Uso: GeneraRicerca <Funzioni.csv> <impostazioni predefinite> <archivio>\n";
        return 2;
    }
    QString chiave, errore;
    if (!TabelleRiferimento::LeggiChiave(argomenti[2], &chiave, &errore) ||
        !ArchivioRicerca::GeneraArchivio(argomenti[1], argomenti[3], chiave, &errore)) {
        err << "errore: " << errore << "\n";
        // A stale archive must not look like the product of the source that failed.
        QFile::remove(argomenti[3]);
        return 1;
    }
    return 0;
}
