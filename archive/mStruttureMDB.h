#pragma once
// Creation, repair and upgrade of every archive of the program: the definition steps
// (open or create an archive, start a table, add a field, an index, a relation, close the
// table and the archive), one table builder per table of SchemaArchivi and one builder per
// kind of archive. The steps add only what is missing, so running a builder on an archive
// written by an older version brings it up to the current layout without changing or
// removing anything that exists. In documentation mode the same steps touch no archive and
// write the structure documentation instead (DocumentaStrutture).
//
// The builders work on one archive at a time, opened directly from its file with the
// archive password, apart from the named connections of qdGestioneTabelle. A builder is
// never re-entered.
#include "archive/SchemaArchivi.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace mStruttureMDB {

// ---- Definition steps ----

// Opens the archive cartella + nomeArchivio + ".mdb" (repairing a damaged one), or creates
// it with its folders and the version table when it is missing. When the file exists but
// cannot be opened, shows "Impossibile aprire il file ..." with the cause and the backup
// copies, and leaves no archive open: an existing file is never replaced by a new archive
// (the catalogue and assistance builders alone make theirs anew, keeping the damaged file
// as ".err").
void CreaDatabase(const QString& cartella, const QString& nomeArchivio);
// Opens the archive; when it is damaged (error 3343) and repair is allowed, compacts it into
// the temporary folder and, when the copy is clean, puts it in place keeping the damaged
// file as cartella + nomeArchivio + ".err". The archive file is never missing meanwhile.
void ApriORiparaDatabase(const QString& cartella, const QString& nomeArchivio, bool riparazioneAmmessa);
void IniziaTabella(const QString& nomeTabella, const QString& suffisso = QString());
void CreaCampo(const QString& nomeCampo, const QString& exNome, int tipo, int dimensione, bool lunghezzaZero,
               bool richiesto, const QString& descrizione, const QString& nota, bool autoincremento);
void CreaIndice(const QString& primoCampo, bool primario, const QString& secondoCampo);
void CreaRelazione(const QString& tabellaPrimaria, const QString& campoPrimario,
                   const QString& tabellaEsterna, const QString& campoEsterno);
void ChiudiTabella();
void ChiudiStruttura();

// The archive being built (null when none is open).
db::ConnessionePtr ArchivioAperto();

// ---- Table builders ----
void CreaTabellaElencoAziende();
void CreaTabellaCatalogoDocumenti();
void CreaTabellaServizioAssistenza();
void CreaTabellaElencoEsercizi();
void CreaTabellaDatiDitta();
void CreaTabellaDatiDittaPersone();
void CreaTabellaDatiDittaSedi();
void CreaTabellaDatiDittaDocumenti();
void CreaTabellaDatiDittaCee();
void CreaTabellaBilancioUfficiale();
void CreaTabellaMacroDettagli();
void CreaIndiceMacro();
void CreaTabellaPartecipazioni();
void CreaTabellaSoci();
void CreaTabellaLeasing();

// ---- Archive builders ----
// Each makes the steps of its archive's plan (SchemaArchivi::Piano), which StrutturaAggiornata
// checks as well: a new table, index, relation or stored query goes into the plan, never into
// a builder's body, or the catalogue's fast path would not see it.
void CreaArchivioDatiStudio();
bool CreaArchivioCatalogo(const QString& nomeArchivio, bool nonUsato = false);
bool CreaArchivioSupporto(const QString& nomeArchivio);
bool CreaArchivioDatiGenerali(const QString& codiceDitta, const QString& nomeArchivio, bool nonUsato,
                              bool primaRigaEsercizio);
bool CreaArchivioEsercizio(const QString& codiceEsercizio, const QString& prefisso, bool relazione,
                           bool dittaDemo, bool copiaRiferimenti);
bool NessunaOperazione();

// Whether the archive open on the connection holds all that a builder following the plan
// makes: the version table with its row, and each step of the plan as the builder makes it
// (every table with each field and index, the reference tables with the index of Macro, the
// relation, the stored query). Reads only, on the caller's connection: any thread.
bool StrutturaAggiornata(db::Connessione& c, const SchemaArchivi::Piano& piano);
// The same for the plans of a company's general archive (CreaArchivioDatiGenerali) and of a
// year's archive built without the reference copy and the relation (CreaArchivioEsercizio).
bool StrutturaDatiGeneraliAggiornata(db::Connessione& c);
bool StrutturaEsercizioAggiornata(db::Connessione& c);

// ---- Structure documentation ----
// Runs the archive builders in documentation mode: one page "__" + table + ".HTM" per table
// in cartella, and the rows of StrutturaTabelle in the project archive. Raises on failure
// (documentation mode is switched off and the project archive closed in every case).
void DocumentaStrutture(const QString& cartella);
bool ModoDocumentazione();

// ---- Helpers shared with the reference refresh ----

// The reference archive of the program folder ("Tabelle.mdb", found in any case).
QString PercorsoArchivioRiferimento();
// Runs lavoro in one transaction on the connection, with the reference archive attached by
// its key under the alias it receives (no copy of it without a key is ever made). Raises
// 3044 when the reference archive is missing; any error rolls the transaction back and
// reaches the caller; the reference is detached in every case.
void ConRiferimento(db::Connessione& connessione, const std::function<void(const QString& alias)>& lavoro);
// Recreates tabella in the main archive of the connection from the CREATE TABLE text of
// tabellaRiferimento in the attached archive alias, then copies every row, so that the
// columns, their types and the ID counter are those of the reference. Raises 3078 when the
// reference lacks the table.
void CopiaTabellaRiferimento(db::Connessione& connessione, const QString& alias,
                             const QString& tabellaRiferimento, const QString& tabella);
// Creates the stored query of the printed chart (a view) again.
void CreaQueryStampa(db::Connessione& connessione);
// The texts of one column (the first by default) of a catalogue query or PRAGMA run as
// written, without translation, with the parameters bound as texts.
QStringList LeggiTesti(db::Connessione& connessione, const QString& sql, const QStringList& parametri = {},
                       int colonna = 0);

// Replaces the compaction used by the repair (tests); an empty function restores the
// default, the backup-API copy of the archive.
using CompattaFunzione = std::function<bool(const QString& origine, const QString& copia)>;
void ImpostaCompattazioneRiparazione(CompattaFunzione funzione);

}  // namespace mStruttureMDB
