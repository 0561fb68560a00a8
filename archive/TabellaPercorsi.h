#pragma once
// The folder table: the one place where the program keeps the folders it works in. Every
// subsystem reads a folder by its index instead of building the path again; the shell fills
// the table at start and the company in line updates its entries. Every entry except 8 is
// a folder ending with "/"; entries never set are empty texts.
#include <QString>

namespace TabellaPercorsi {

// The meaning of each index.
enum Indice : long {
    kProgramma = 0,            // program folder: the reference archive "Tabelle", the search archive
    kProgrammaRecupero = 1,    // program folder: source of the table recovery
    kDati = 2,                 // data folder (the registry value ArchiviPath)
    kAggiornamenti = 3,        // entry 2 + "Update/"
    kDitte = 4,                // entry 2 + "DIT/": a company's folder is entry 4 + code + "/"
    kProgrammaTabelle = 5,     // program folder: the reference-table lists of the record cards
    kDocumenti = 6,            // entry 2 + "DOC/": standard documents and their catalogue
    kDittaInLinea = 7,         // entry 4 + the code of the company in line + "/"
    kLavoro = 8,               // temporary folder + "QDtmp", without a trailing "/"
    kSupporto = 9,             // the assistance archive and the request files (CartellaSupporto)
    kAllegati = 10,            // entry 7 + "Allegati/"
    kDocumentiEsercizio = 11,  // entry 7 + "Documenti" + year + "/"
    kTestiNotaStandard = 12,   // entry 2 + "DOC/NI/"
    kTestiNotaDitta = 13,      // entry 7 + "NI/"
};

// Returns the entry's content before the call ("" when the entry did not exist). An index
// beyond the end grows the table to entries 0..index, the new ones empty. A non-empty new
// value replaces the entry; an empty one leaves it unchanged, so the accessor never
// empties an entry. A negative index raises vb::Errore(9).
QString PercorsoLavoro(long indice, const QString& nuovoValore = QString());

// Reads an entry without growing the table ("" beyond its end), as the opening of an
// archive does.
QString Voce(long indice);

// The number of entries the table holds.
long Dimensione();

// Empties the table, as at the start of the process.
void Svuota();

// Fills the program folder's entries 0, 1 and 5 with the folder (a "/" is added when
// missing).
void ImpostaCartellaProgramma(const QString& cartellaProgramma);

// Fills the data folder's entries from it (a "/" is added when missing): 2 the folder,
// 3 "Update/", 4 "DIT/", 6 "DOC/", 12 "DOC/NI/" below it, and 9 the support folder. The
// shell calls it at start and when the data folder is changed.
void ImpostaCartellaDati(const QString& cartellaDati);

// Entry 9 from the data folder: the part of it before the last occurrence of the program's
// name "Corvane" (in any case) followed by "Supporto/"; when the name does not occur, the
// parent of the data folder followed by "Supporto/". An empty data folder gives "".
QString CartellaSupporto(const QString& cartellaDati);

}  // namespace TabellaPercorsi
