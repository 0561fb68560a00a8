#pragma once
// The request text of the assistance service, written and read here alone: "RICHIESTA.TMP" of
// a request sent and of a reply received, and the pending request files "RICHIESTA-" +
// protocol + ".TXT" that the assistance log takes in. Windows-1252 bytes without a byte-order
// mark, lines ended by CR LF, in four pieces with nothing between them: "OGGETTO:", the
// subject, "DESCRIZIONE:", each followed by CR LF, then the description with its own line
// breaks and no line end after it.
#include <QByteArray>
#include <QString>
#include <optional>

namespace db {
class Connessione;
}

namespace TestoRichiesta {

// The bytes of a request; line breaks of the texts become CR LF, a character the code page
// lacks "?".
QByteArray Componi(const QString& oggetto, const QString& descrizione);

struct Richiesta {
    QString oggetto;
    QString descrizione;
};

// A request file read back, as other programs may have written it too: UTF-8 or Windows-1252,
// line breaks CR LF or LF, the markers in any case and blanks after them. The subject is what
// stands between "OGGETTO:" (or the start, without it) and the first line break followed by
// "DESCRIZIONE:", the description all that follows that marker's line. Nothing without the
// description marker.
std::optional<Richiesta> Leggi(const QByteArray& dati);

// The description of a reply text, as the reception stores it: what follows the first CR LF +
// "DESCRIZIONE:" and its CR LF; without that marker, the text from its 16th character on.
QString Descrizione(const QString& testo);

// Takes the pending request files of the support folder into the assistance log open on the
// connection, one row each, deleting each file with its row in one transaction. A file that
// cannot be read, has no description marker, whose protocol is longer than 25 characters or
// that cannot be deleted stays, with no row, and is named in the program's log.
void ImportaRichieste(db::Connessione& connessione);

}  // namespace TestoRichiesta
