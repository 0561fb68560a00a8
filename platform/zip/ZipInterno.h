#pragma once
// What the zip library's own files share: the archive and entry handles, opening an archive
// with its cause in Italian, reading an entry's figures, the wildcards of entry names and the
// caller's message handler.
#include "platform/zip/Zip.h"

#include <zip.h>

#include <QRegularExpression>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zipx::interno {

struct ChiudiArchivio {
    void operator()(zip_t* z) const {
        if (z) zip_discard(z);
    }
};
using Archivio = std::unique_ptr<zip_t, ChiudiArchivio>;

struct ChiudiVoce {
    void operator()(zip_file_t* f) const {
        if (f) zip_fclose(f);
    }
};
using FileVoce = std::unique_ptr<zip_file_t, ChiudiVoce>;

// Opens the archive with libzip's flags; null when it cannot, with "Impossibile aprire
// l'archivio ...: <cause>" in *errore and the cause alone in *causa.
Archivio apri(const QString& archivio, int flags, QString* errore, QString* causa = nullptr);

// Opens the entry (with the password, for an encrypted one); null with the archive's error set
// when it cannot.
FileVoce apriVoce(zip_t* z, zip_uint64_t i, const char* password);

// The figures of entry i; false when the library cannot tell its name.
bool leggiVoce(zip_t* z, zip_uint64_t i, Voce* v);

// The figures of every entry, by index (nullopt where the library cannot tell a name).
using Indice = std::vector<std::optional<Voce>>;
Indice leggiIndice(zip_t* z);

// The extraction over an archive open and its index read.
EsitoEstrazione estrai(zip_t* z, const Indice& indice, const QString& archivio, const QString& cartella,
                       const OpzioniEstrazione& o);

// Wildcards of the zip programs: "*" and "?" (also across "/"), "[...]" sets ("[!...]" the
// characters not in it); every other character stands for itself.
QRegularExpression regexJolly(const QString& modello, bool distingueMaiuscole);
// The text holds one of the wildcard characters.
bool haJolly(const QString& s);

inline void invia(const std::function<void(const QString&)>& f, const QString& testo) {
    if (f) f(testo);
}

}  // namespace zipx::interno
