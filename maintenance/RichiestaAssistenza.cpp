/*
 * Composes a request's text in Windows-1252 with CR LF line ends, saves it whole or not at all,
 * and takes the description out of such a text.
 */
#include "maintenance/RichiestaAssistenza.h"

#include "platform/vb/Windows1252.h"

#include <QSaveFile>

namespace RichiestaAssistenza {

namespace {

// Everything is first brought down to LF, so an existing CR LF does not grow into CR CR LF.
QString righeWindows(QString testo) {
    return testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

}  // namespace

QByteArray Testo(const QString& oggetto, const QString& descrizione) {
    return vb::Windows1252::Codifica(QStringLiteral("OGGETTO:\r\n") + righeWindows(oggetto) +
                                     QStringLiteral("\r\nDESCRIZIONE:\r\n") + righeWindows(descrizione));
}

bool Scrivi(const QString& percorso, const QString& oggetto, const QString& descrizione, QString* errore) {
    QSaveFile file(percorso);
    const QByteArray dati = Testo(oggetto, descrizione);
    // QSaveFile replaces the destination only on commit; until then an earlier file stays as it
    // was.
    if (file.open(QIODevice::WriteOnly) && file.write(dati) == dati.size() && file.commit()) return true;
    if (errore) *errore = file.errorString();
    return false;
}

QString Descrizione(const QString& testo) {
    const qsizetype inizio = testo.indexOf(QLatin1String("\r\nDESCRIZIONE:"));
    // Sixteen characters after the start of the marker: CR LF, "DESCRIZIONE:", CR LF.
    return testo.mid(inizio < 0 ? 15 : inizio + 16);
}

}  // namespace RichiestaAssistenza
