#pragma once
// The demonstration company's amounts, shipped with the program as readable data.
#include <QString>

namespace db {
class Connessione;
}

namespace DatiDemo {

// Writes the official amounts of the demonstration year (current and previous year) into
// BilancioUfficiale of the year archive open on the connection. Returns false, with an
// Italian message in errore, when the shipped data cannot be read.
bool ScriviImportiDemo(db::Connessione& connessione, QString* errore = nullptr);

}  // namespace DatiDemo
