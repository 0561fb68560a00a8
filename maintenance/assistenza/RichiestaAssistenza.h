#pragma once
// "RICHIESTA.TMP", the text of a request and of a reply: Windows-1252 bytes without a
// byte-order mark, lines ended by CR LF, in four pieces with nothing between them:
// "OGGETTO:", the subject, "DESCRIZIONE:", each followed by CR LF, then the description with
// its own line breaks and no line end after it.
#include <QByteArray>
#include <QString>

namespace RichiestaAssistenza {

inline const QString kNomeFile = QStringLiteral("RICHIESTA.TMP");
// The description a request of test mode carries.
inline const QString kTestoProva = QStringLiteral(
    "Il messaggio di test trasmissione è stato ricevuto correttamente dal Servizio Assistenza!");

// The bytes of the file; line breaks of the texts become CR LF, a character the code page
// lacks "?".
QByteArray Testo(const QString& oggetto, const QString& descrizione);
// Writes the file whole (through a temporary name, so that a full disk leaves no half file);
// false with the cause in errore.
bool Scrivi(const QString& percorso, const QString& oggetto, const QString& descrizione, QString* errore);
// The description of a request text: what follows the first CR LF + "DESCRIZIONE:" and its
// CR LF; without that marker, the text from its 16th character on.
QString Descrizione(const QString& testo);

}  // namespace RichiestaAssistenza
