#pragma once
// The demonstration company: its registry rows, and its amounts, shipped with the program as
// readable data.
#include <QString>

namespace db {
class Connessione;
}

namespace DatiDemo {

// Writes the demonstration company's rows into DatiDitta, DatiDittaSedi and DatiDittaCee of
// the year archive open on the connection: a fictitious company of the demonstration year.
void ScriviRigheDemo(db::Connessione& connessione);

// Writes the official amounts of the demonstration year (current and previous year) into
// BilancioUfficiale of the year archive open on the connection. Returns false, with an
// Italian message in errore, when the shipped data cannot be read.
bool ScriviImportiDemo(db::Connessione& connessione, QString* errore = nullptr);

}  // namespace DatiDemo
