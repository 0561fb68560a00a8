// Writes the document "itcc-ci_NotaIntegrativaAttivo.txt" from the EEC chart of the
// reference sources.
//   GeneraDocumentoAttivo <sources folder> <destination document>
#include "resources/reference/DocumentoAttivo.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList argomenti = app.arguments();
    // The program's own name counts as the first of the three. Wrong usage exits with 2, a failed
    // run with 1.
    if (argomenti.size() != 3) {
        err << "Uso: GeneraDocumentoAttivo <cartella sorgenti> <documento>\n";
        return 2;
    }
    QString testo, errore;
    if (!TabelleRiferimento::TestoDocumentoAttivo(argomenti[1], &testo, &errore)) {
        err << "errore: " << errore << "\n";
        // An unreadable chart also removes the earlier document, so that no outdated one remains.
        QFile::remove(argomenti[2]);
        return 1;
    }
    // QSaveFile replaces the destination at commit, so a failed write leaves the earlier document
    // as it was.
    QSaveFile f(argomenti[2]);
    if (!f.open(QIODevice::WriteOnly) || f.write(testo.toUtf8()) < 0 || !f.commit()) {
        err << "errore: " << argomenti[2] << ": " << f.errorString() << "\n";
        return 1;
    }
    return 0;
}
