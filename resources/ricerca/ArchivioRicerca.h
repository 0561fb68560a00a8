#pragma once
// The search archive "Corvane.mdb" built from its readable source Funzioni.csv (README.md
// of this folder gives the format): one row per entry that the function search can find,
// tied to the stems of its title made by the search's own word splitter.
#include "resources/reference/LettoreCsv.h"

#include <QList>
#include <QString>

namespace ArchivioRicerca {

struct Voce {
    int riga = 0;  // line of the source
    QString menu;
    QString nomeForm;
    QString nomeScheda;
    bool scheda = false;
    QString titolo;
    QStringList chiavi;  // the distinct stems of the title
};

// The header the source must have.
QStringList Intestazione();

// Reads and checks the source whole: field count, sizes, the command key, the card flag,
// texts without "<" and "&" (they go into a page as they are), a title that holds at
// least one word the search can find, one menu path per command and no entry twice. On
// failure false with "<file>:<line>: <reason>" in errore.
bool LeggiVoci(const QString& percorso, QList<Voce>* voci, QString* errore);

// Builds the archive at destinazione: the tables Voci, Chiavi and VociChiavi and the view
// Risultati, written under a temporary name and renamed over destinazione; on failure
// destinazione is left as it was and no temporary file remains.
bool GeneraArchivio(const QString& sorgente, const QString& destinazione, const QString& chiave,
                    QString* errore);

// The view Risultati: the entries whose keys weigh, grouped by command (heavier commands,
// that is holding more of the searched stems, first, then in menu order), within a command
// the rows of the card "*" first, then the cards, heavier first, then in source order.
QString SqlRisultati();

}  // namespace ArchivioRicerca
