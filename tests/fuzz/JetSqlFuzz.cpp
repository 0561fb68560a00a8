// The Jet SQL translator over any text: it never fails, so any crash, hang or sanitizer
// report is a finding. A translation of a translation must not fault either.
#include "Fuzz.h"

#include "platform/db/JetSql.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::AvviaApplicazione(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    const QString sql = fuzz::Testo(dati, n);
    const db::SqlTradotto t = db::TraduciJet(sql);
    db::TraduciJet(t.Sql);
    if (!t.Select.isEmpty()) db::TraduciJet(t.Select);
    for (int i = 1; i <= t.ArchiviEsterni.size(); ++i) db::AliasEsterno(i);
    return 0;
}
