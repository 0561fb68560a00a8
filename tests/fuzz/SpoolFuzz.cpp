// The readers of the spool's rows and of the stored header and footer rows. Input: the Font
// text, a line break, the Dato text. A reader may refuse a text (vb::Errore, or nothing
// returned), never crash on it.
#include "Fuzz.h"

#include "platform/vb/Errore.h"
#include "printengine/CodificaSpool.h"

#include <functional>

namespace cod = printengine::codifica;

namespace {
void rifiutabile(const std::function<void()>& lettura) {
    try {
        lettura();
    } catch (const vb::Errore&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::AvviaApplicazione(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    const QString testo = fuzz::Testo(dati, n);
    const qsizetype a = testo.indexOf(QLatin1Char('\n'));
    const QString font = a < 0 ? testo : testo.left(a);
    const QString dato = a < 0 ? QString() : testo.mid(a + 1);
    cod::LeggiRiga(font, dato, false);
    cod::LeggiRiga(font, dato, true);
    rifiutabile([&] { cod::LeggiTestoFont(font); });
    rifiutabile([&] { cod::LeggiTestoStile(font); });
    cod::EBloccoLinea(dato);
    cod::EBloccoImmagine(dato);
    rifiutabile([&] { cod::LeggiBloccoLinea(dato); });
    rifiutabile([&] { cod::LeggiBloccoImmagine(dato); });
    return 0;
}
