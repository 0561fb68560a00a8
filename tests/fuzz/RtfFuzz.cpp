// The RTF reader over any bytes: every input gives a document, so any crash, hang or sanitizer
// report is a finding. The document is walked whole afterwards (text, tables, formats).
#include "FuzzGrafico.h"

#include "platform/rtf/LettoreRtf.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::AvviaApplicazioneGrafica(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    QTextDocument documento;
    rtf::Leggi(QByteArray(reinterpret_cast<const char*>(dati), qsizetype(n)), documento);
    documento.toPlainText();
    documento.toHtml();
    return 0;
}
