/*
 * Turns a folder and a relative path into an address the browser control can open: a file address
 * when the page exists, else a data address holding a small Italian notice.
 */
#include "maintenance/guide/PaginaLocale.h"

#include "platform/os/File.h"

#include <QFileInfo>

namespace PaginaLocale {

QString TestoPaginaMancante(const QString& percorso) {
    return QStringLiteral("La pagina \"%1\" non è stata trovata.").arg(percorso);
}

QUrl Indirizzo(const QString& cartella, const QString& relativo) {
    const QString reale = os::PercorsoReale(cartella + relativo);
    // A folder of that name counts as a missing page too.
    if (!reale.isEmpty() && QFileInfo(reale).isFile()) return QUrl::fromLocalFile(reale);
    QString testo = TestoPaginaMancante(cartella + relativo).toHtmlEscaped();
    const QByteArray pagina = QByteArrayLiteral(
                                  "<!DOCTYPE html><html lang=\"it\"><head><meta charset=\"utf-8\">"
                                  "<title>Pagina non trovata</title></head><body style=\"font-family:"
                                  "'Liberation Sans',sans-serif;font-size:10pt\"><p>") +
                              testo.toUtf8() + QByteArrayLiteral("</p></body></html>");
    // Base64 keeps characters such as "#" and "%" of the page from being read as parts of the
    // address.
    return QUrl(QStringLiteral("data:text/html;charset=utf-8;base64,") +
                QString::fromLatin1(pagina.toBase64()));
}

}  // namespace PaginaLocale
