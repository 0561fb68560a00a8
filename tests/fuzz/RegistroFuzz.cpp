// The settings file (the store in place of the registry) read from any text: every key and
// value listed and read, then one value written, which rewrites the file, and read again.
#include "Fuzz.h"

#include "platform/os/Registro.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::AvviaApplicazione(argc, argv);
    return 0;
}

namespace {
void visita(const os::Registro& r, const QString& chiave, int profondita) {
    if (profondita > 8) return;
    for (const QString& nome : r.NomiValori(chiave)) {
        os::ValoreRegistro v;
        r.LeggiValore(chiave, nome, &v);
    }
    for (const QString& sotto : r.SottoChiavi(chiave))
        visita(r, chiave + QLatin1Char('\\') + sotto, profondita + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    const QString file = fuzz::ScriviFile(QStringLiteral("registry.conf"), dati, n);
    const QString radice = QStringLiteral("HKEY_CURRENT_USER");
    const QString chiave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane");
    {
        os::Registro r(file);
        if (!r.Leggibile()) return 0;
        visita(r, radice, 0);
        const os::ValoreRegistro scritto = os::ValoreRegistro::Stringa(QStringLiteral("a=\"b\"\n\\c"));
        if (r.ScriviValore(chiave, QStringLiteral("Prova"), scritto)) {
            os::Registro dopo(file);
            os::ValoreRegistro letto;
            // A value just written must read back as written, whatever else the file held.
            if (!dopo.LeggiValore(chiave, QStringLiteral("Prova"), &letto) || !(letto == scritto)) {
                fprintf(stderr, "valore scritto non riletto\n");
                std::abort();
            }
            visita(dopo, radice, 0);
        }
    }
    return 0;
}
