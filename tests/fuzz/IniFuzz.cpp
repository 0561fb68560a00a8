// The INI reader over any file: every section and key listed and read, then values written
// into an existing key, a new key and a new section. After each write the written value reads
// back as written and every other value reads as before (a write changes only its own line).
#include "Fuzz.h"

#include "classlib/cInifile.h"

#include <QMap>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::AvviaApplicazione(argc, argv);
    return 0;
}

namespace {

// (section, key) as compared -> the names as listed, and the value.
struct Voce {
    QString sezione, chiave, valore;
    bool operator==(const Voce&) const = default;
};
using Valori = QMap<QPair<QString, QString>, Voce>;

Valori leggiTutto(classlib::cInifile& ini) {
    Valori v;
    QStringList sezioni;
    long nSezioni = 0;
    ini.setDefault(QStringLiteral("\x01nessuno"));
    ini.EnumerateAllSections(sezioni, nSezioni);
    for (const QString& s : sezioni) {
        ini.setSection(s);
        QStringList chiavi;
        long nChiavi = 0;
        ini.EnumerateCurrentSection(chiavi, nChiavi);
        for (const QString& k : chiavi) {
            const auto id = qMakePair(s.trimmed().toCaseFolded(), k.trimmed().toCaseFolded());
            if (v.contains(id)) continue;
            ini.setKey(k);
            v.insert(id, {s, k, ini.Value()});
        }
    }
    return v;
}

void fallisce(const char* cosa, const QString& sezione, const QString& chiave) {
    fprintf(stderr, "%s: [%s] %s\n", cosa, qPrintable(sezione), qPrintable(chiave));
    std::abort();
}

void scriviEVerifica(classlib::cInifile& ini, const QString& sezione, const QString& chiave,
                     const QString& testo) {
    const Valori prima = leggiTutto(ini);
    ini.setSection(sezione);
    ini.setKey(chiave);
    QString valore = testo;
    ini.setValue(valore);
    if (!ini.Success()) return;
    ini.setSection(sezione);
    ini.setKey(chiave);
    ini.setDefault(QStringLiteral("\x01nessuno"));
    if (ini.Value() != valore) fallisce("valore scritto non riletto", sezione, chiave);
    Valori dopo = leggiTutto(ini);
    const auto id = qMakePair(sezione.trimmed().toCaseFolded(), chiave.trimmed().toCaseFolded());
    for (auto it = prima.cbegin(); it != prima.cend(); ++it) {
        if (it.key() == id) continue;
        if (!dopo.contains(it.key()) || dopo.value(it.key()).valore != it.value().valore)
            fallisce("valore cambiato da una scrittura", it.key().first, it.key().second);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    classlib::cInifile ini;
    ini.setPath(fuzz::ScriviFile(QStringLiteral("prova.ini"), dati, n));
    const Valori valori = leggiTutto(ini);
    ini.setSection(QStringLiteral("Sezione"));
    ini.INISection();
    ini.Sections();
    for (auto it = valori.cbegin(); it != valori.cend(); ++it) ini.CLngDefault(it.value().valore, -1);

    // The names as the enumerations list them, blanks and all.
    if (!valori.isEmpty()) {
        const Voce primo = valori.first();
        scriviEVerifica(ini, primo.sezione, primo.chiave, QStringLiteral(" \"valore\" con spazi "));
        scriviEVerifica(ini, primo.sezione, QStringLiteral("NuovaChiave"), QStringLiteral("'x'"));
    }
    scriviEVerifica(ini, QStringLiteral("NuovaSezione"), QStringLiteral("k"), QStringLiteral("v=1;#"));
    ini.setSection(QStringLiteral("NuovaSezione"));
    ini.setKey(QStringLiteral("k"));
    ini.DeleteKey();
    ini.DeleteSection();
    return 0;
}
