// The reader of the external XML export over any bytes: the bytes decoded, the marker, the XML
// check of the export as a sequence of elements, the company's tax code and, for a few chart
// codes and one the input names, each year's element and amount (the code's first element, or
// the one after it). Beyond "no crash, hang or sanitizer report": the scans keep to what they
// promise (ScansioneXbrl.h), on the whole text and on the text after a code's first element; and
// the loader's index of the text looked up for the same codes.
#include "Fuzz.h"
#include "ScansioneXbrl.h"

#include "exchange/LetturaXbrl.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Stringhe.h"

#include <cstdlib>

using namespace LetturaXbrl;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::AvviaApplicazione(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    const QString testo = DecodificaByte(QByteArray(reinterpret_cast<const char*>(dati), qsizetype(n)));
    vb::MinuscolaAscii(testo).contains(QStringLiteral("xml-veltra-corvane"));
    ControllaXml(testo, true);
    ValoreElementoXbrl(testo, QStringLiteral("</CodiceFiscaleDitta>")).trimmed();
    QStringList codici{QStringLiteral("AT"), QStringLiteral("AT.B.I.01"), QStringLiteral("EC.A.05.a"),
                       QStringLiteral("EC.C.17bis"), QStringLiteral("PA.C.01")};
    const qsizetype apre = testo.indexOf(QStringLiteral("</"));
    const qsizetype chiude = apre < 0 ? -1 : testo.indexOf(u'>', apre);
    if (chiude > apre + 2) codici << testo.mid(apre + 2, chiude - apre - 2);
    fuzz::ControllaScansione(testo, QStringLiteral("CodiceFiscaleDitta"));
    // The loader's index of the text, looked up for every code and both years.
    const Indice indice(testo);
    for (const QString& codice : codici)
        for (const char* anno : {"attuale", "precedente"}) indice.ImportoAnno(codice, QLatin1String(anno));
    // The amount of an element is read from its text or refused by a raised error.
    const auto importo = [](const QString& t, const QString& codice) {
        try {
            ImportoElementoXbrl(t, codice);
        } catch (const vb::Errore& e) {
            if (e.Number() != 13) std::abort();
        }
    };
    for (const QString& codice : codici) {
        fuzz::ControllaScansione(testo, codice);
        for (const char* anno : {"attuale", "precedente"}) {
            if (vb::MinuscolaAscii(ElementoXbrl(testo, codice)).contains(QLatin1String(anno))) {
                importo(testo, codice);
                continue;
            }
            const QString chiusura = QStringLiteral("</") + codice + u'>';
            const qsizetype p = testo.indexOf(chiusura);
            if (p < 0) continue;
            const QString seguito = testo.mid(p + chiusura.size());
            fuzz::ControllaScansione(seguito, codice);
            if (vb::MinuscolaAscii(ElementoXbrl(seguito, codice)).contains(QLatin1String(anno)))
                importo(seguito, codice);
        }
    }
    return 0;
}
