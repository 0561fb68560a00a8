// Zip extraction over any file: listing, the comment, reading entries, a verification run and
// a real extraction into an empty folder. Whatever the archive holds, nothing may be written
// outside the target folder, no reader may crash or hang.
#include "Fuzz.h"

#include "platform/zip/Zip.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::AvviaApplicazione(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    const QString archivio = fuzz::ScriviFile(QStringLiteral("prova.zip"), dati, n);
    const QString base = fuzz::Cartella() + QStringLiteral("/estratti");
    const QString cartella = base + QStringLiteral("/qui");
    QDir(base).removeRecursively();
    QDir().mkpath(cartella);

    QList<zipx::Voce> voci;
    if (zipx::ElencaVoci(archivio, &voci)) {
        for (const zipx::Voce& v : voci) {
            zipx::PercorsoSicuro(v.nome);
            if (!v.cartella && v.dimensione < (1 << 20)) zipx::LeggiVoce(archivio, v.nome);
        }
    }
    zipx::LeggiCommento(archivio);

    zipx::OpzioniEstrazione verifica;
    verifica.soloVerifica = true;
    verifica.limiteVoce = 8 << 20;
    verifica.limiteTotale = 16 << 20;
    verifica.password = [](const QString&) { return std::optional<QByteArray>("segreta"); };
    zipx::Estrai(archivio, cartella, verifica);

    zipx::OpzioniEstrazione opzioni;
    opzioni.limiteVoce = 8 << 20;
    opzioni.limiteTotale = 16 << 20;
    opzioni.sovrascrivi = true;
    opzioni.convertiFineRiga = n % 2 == 1;
    opzioni.spaziInUnderscore = n % 3 == 1;
    opzioni.usaCartelle = n % 5 != 1;
    zipx::Estrai(archivio, cartella, opzioni);

    // Nothing beside the target folder.
    QDirIterator it(base, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString trovato = QFileInfo(it.next()).fileName();
        if (trovato != QLatin1String("qui")) {
            fprintf(stderr, "estrazione fuori dalla cartella: %s\n", qPrintable(trovato));
            std::abort();
        }
    }
    return 0;
}
