#include "maintenance/assistenza/RichiestaAssistenza.h"

#include "platform/os/CopiaFile.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Windows1252.h"

namespace RichiestaAssistenza {

namespace {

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
    const int numero = os::ScriviFileDati(percorso, Testo(oggetto, descrizione));
    if (numero == 0) return true;
    if (errore) *errore = os::DescrizioneErroreSistema(numero);
    return false;
}

QString Descrizione(const QString& testo) {
    const qsizetype inizio = testo.indexOf(QLatin1String("\r\nDESCRIZIONE:"));
    // Sixteen characters after the start of the marker: CR LF, "DESCRIZIONE:", CR LF.
    return testo.mid(inizio < 0 ? 15 : inizio + 16);
}

}  // namespace RichiestaAssistenza
