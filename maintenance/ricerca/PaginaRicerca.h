#pragma once
// The function search behind the main window's search box, without its window: the search
// text cut to its first 50 characters, the weights of the search archive's keys, the
// reading of the archive's result query and the page that shows the results grouped by
// menu command, with the searched words highlighted.
//
// The search archive "Corvane.mdb" lies in the program folder (folder-table entry 0) and
// is opened as "dbRicerca"; its table Chiavi holds the keys (stems made by EstraiParole)
// with their weight Peso, and its view Risultati returns the entries whose keys weigh,
// the rows of one command next to each other and, within them, the rows of one card.
#include "platform/vb/Variante.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace PaginaRicerca {

// The search text as the search uses it: a text of 50 characters or more is cut after the
// last blank within its first 50 characters (the blank stays), or to 50 characters when
// they hold no blank.
QString TagliaTesto(const QString& testo);

// "UPDATE Chiavi SET Peso = ABS( Chiave = ? OR Chiave = ? )" with the stems of the text
// bound in order; "UPDATE Chiavi SET Peso = ABS( 0 )" when the text yields no word.
struct Istruzione {
    QString testo;
    QList<vb::Variante> parametri;
};
Istruzione IstruzionePesi(const QString& testo);
// Runs it on the open connection of that name: every key equal to a stem of the text
// weighs 1, every other key 0. Raises the engine's errors.
void AggiornaPesi(const QString& nomeConnessione, const QString& testo);

// The title with the text's words, then the text's stems, highlighted where they first
// occur (without regard to case) in the title's own characters, never inside a tag added
// before.
QString EvidenziaParole(const QString& titolo, const QString& testo);

// One row of the result query.
struct Riga {
    QString menu;        // "Bilancio-> Gestione Importi di Bilancio"
    QString nomeForm;    // the command key
    QString nomeScheda;  // the card; empty for none; "*" for a title listed only as a card
    bool scheda = false;
    QString titolo;
};
// The main window's menu: nothing when no item carries the key, else whether it is enabled.
using VoceMenu = std::function<std::optional<bool>(const QString& chiave)>;

// The page text for the rows in the order given: a heading with the number of commands
// found, then one group per command the menu holds (its link only when enabled) with the
// rows' titles under their cards; "Nessuna corrispondenza trovata!" when no command is found.
QString ComponiPagina(const QList<Riga>& righe, const QString& testo, const VoceMenu& voce);

// What the loading of the search window produced: the page text, or the message that says
// why there is none.
struct Esito {
    QString pagina;
    QString errore;  // empty on success
};
// Steps of the window's load after the text has been cut: the replacement "_Corvane.mdb"
// put in place, the archive opened as "dbRicerca", the weights, the rows of "Risultati"
// read as "rsRicerca", both closed again, and the page composed.
Esito Carica(const QString& testo, const VoceMenu& voce);

// "_Corvane.mdb" of the folder copied over "Corvane.mdb" and deleted; every error ignored
// (the archive in place stays and the replacement waits for the next time).
void SostituisciArchivio(const QString& cartellaProgramma);

// The page as the browser reads it: one Windows-1252 byte per character ("?" for a
// character the code page lacks).
QByteArray BytePagina(const QString& pagina);
// Writes "Corvane.htm" afresh in the private temporary folder; its path, or empty with the
// reason in errore.
QString ScriviPagina(const QString& pagina, QString* errore);

}  // namespace PaginaRicerca
