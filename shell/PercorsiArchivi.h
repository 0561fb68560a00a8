#pragma once
// The data folder: reading it from the registry into the folder table, the first-start and
// menu configuration through the data-folder dialog, the check of a folder the user picks,
// and the set-up of a new data folder with the demonstration company.
#include <QString>

namespace MainModulo {

// The file whose presence proves a data folder.
inline const char* const kArchivioStudio = "DatiStudio.MDB";

// Fills the folder table from "ArchiviPath" (storing nuovoPercorso first when given) and
// creates the folders. Without a data folder or a studio archive it runs the first-start
// configuration. False when the program must end (the user gave no folder).
bool LeggiPercorsiArchivi(const QString& nuovoPercorso);

// The data-folder dialog and what follows it; primaConfigurazione on the first start.
// False when the program must end.
bool ConfiguraArchivi(bool primaConfigurazione);

// Sets up a new data folder (already in the folder table): the studio archive, the standard
// documents, the company "DEMO" with the year before the current one unless a DEMO company
// is already there, and the rebuilt catalogue. An existing studio archive is kept as it is.
void CreaStrutturaDati();

// The check of a folder picked in the dialog.
class ControlloPercorso {
  public:
    // A folder that does not exist is told as such (NonEsiste), not as one the user may not
    // write into; one on a share that hangs as not answering (NonRisponde), after a bounded wait.
    enum Codice {
        NonValido = 0,
        NuovaStruttura = 1,
        DatiEsistenti = 2,
        NonScrivibile = 3,
        NonEsiste = 4,
        NonRisponde = 5
    };
    enum Modo { Modifica = 0, PrimoAvvio = 1, NonRaggiungibile = 2 };

    // The parts of a path: up to the "ARCHIVI.QD" component, from it, from the product
    // folder inside it (any case), and the server of a network path.
    struct Parti {
        QString testa, codaArchivi, codaProdotto, server;
    };
    static Parti Dividi(const QString& percorso);

    // The result code; completamento receives the text to append to the path.
    static Codice Controlla(const QString& percorso, QString* completamento);
    static QString TestoStato(Codice codice, Modo modo);

    // The whole-card validation: the message that refuses the folder, empty when it passes (the
    // folder given names the one that does not answer).
    static QString MessaggioRifiuto(Codice codice, Modo modo, const QString& percorso = {});

    // The probe folder's fixed name (42 upper-case letters and digits).
    static QString NomeSonda();
};

}  // namespace MainModulo
