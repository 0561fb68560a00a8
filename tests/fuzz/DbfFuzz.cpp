// The dBase III reader over any bytes, with each default code page: a table refused with its
// message, or every field of every record read as text, as a value and as a number, by index
// and by name, with the deleted flag. Beyond "no crash, hang or sanitizer report": a refusal
// always says why, and a field read by its name gives what the first field of that name gives.
#include "Fuzz.h"

#include "platform/dbf/TabellaDbf.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::AvviaApplicazione(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    const QByteArray byte(reinterpret_cast<const char*>(dati), qsizetype(n));
    if (dbf::DecodificaDos850(byte).size() != byte.size()) std::abort();
    for (dbf::CodePage predefinita : {dbf::CodePage::Dos850, dbf::CodePage::Windows1252}) {
        QString errore;
        const std::optional<dbf::TabellaDbf> t = dbf::TabellaDbf::DaByte(byte, &errore, predefinita);
        if (!t) {
            if (errore.isEmpty()) std::abort();
            continue;
        }
        t->UltimoAggiornamento();
        for (qsizetype r = 0; r < t->NumeroRecord(); ++r) {
            t->Cancellato(r);
            for (int c = 0; c < t->Campi().size(); ++c) {
                const QString& nome = t->Campi()[c].nome;
                const int primo = t->IndiceCampo(nome);
                if (primo < 0 || primo > c) std::abort();
                const QString testo = t->Testo(r, c);
                const QVariant valore = t->Valore(r, c);
                const std::optional<vb::Valuta> numero = t->Numero(r, c);
                if (t->Testo(r, nome) != t->Testo(r, primo) || t->Numero(r, nome) != t->Numero(r, primo) ||
                    t->Valore(r, nome) != t->Valore(r, primo))
                    std::abort();
                Q_UNUSED(testo);
                Q_UNUSED(valore);
                Q_UNUSED(numero);
            }
        }
        // Out of range reads give empty values.
        if (!t->Testo(t->NumeroRecord(), 0).isEmpty() || !t->Testo(0, int(t->Campi().size())).isEmpty())
            std::abort();
    }
    return 0;
}
