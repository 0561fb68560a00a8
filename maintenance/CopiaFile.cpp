#include "maintenance/CopiaFile.h"

#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"

namespace CopiaFile {

bool CopiaSopra(const QString& origine, const QString& destinazione) {
    // The copy takes the file mode of its folder's rule (a shipped read-only file becomes the
    // user's own, writable).
    return os::CopiaFile(origine, destinazione);
}

QString FileNellaCartella(const QString& cartella, const QString& nome) {
    const QString reale = os::PercorsoReale(cartella + nome);
    return reale.isEmpty() ? cartella + nome : reale;
}

}  // namespace CopiaFile
