#pragma once
// The cause of a failure of the system (an errno value) in Italian: "spazio su disco esaurito",
// "accesso negato"...; the system's own text for the rarer ones. Header only, so that the
// archives' library, which links none of platform/os, says its causes in the same words.
#include <QString>

#include <cerrno>
#include <cstring>

namespace os {

inline QString DescrizioneErroreSistema(int numero) {
    switch (numero) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("spazio su disco esaurito");
        case EFBIG:
            return QStringLiteral("il file supera la dimensione ammessa");
        case EROFS:
            return QStringLiteral("il disco è di sola lettura");
        case EACCES:
        case EPERM:
            return QStringLiteral("accesso negato");
        case ENOENT:
            return QStringLiteral("file o cartella inesistente");
        case ENOTDIR:
            return QStringLiteral("una parte del percorso non è una cartella");
        case EISDIR:
            return QStringLiteral("il percorso indica una cartella");
        case EEXIST:
        case ENOTEMPTY:
            return QStringLiteral("esiste già un file o una cartella con quel nome");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("il file è in uso");
        case EIO:
            return QStringLiteral("errore di lettura o scrittura sul disco");
        case EXDEV:
            return QStringLiteral("origine e destinazione si trovano su dischi diversi");
        case ENAMETOOLONG:
            return QStringLiteral("nome troppo lungo");
        case ECONNREFUSED:
            return QStringLiteral("il server ha rifiutato il collegamento");
        case ETIMEDOUT:
            return QStringLiteral("tempo di attesa scaduto");
        case EHOSTUNREACH:
        case ENETUNREACH:
            return QStringLiteral("server non raggiungibile");
        case ECONNRESET:
        case EPIPE:
            return QStringLiteral("collegamento interrotto dall'altra parte");
        default:
            return QString::fromLocal8Bit(std::strerror(numero));
    }
}

}  // namespace os
