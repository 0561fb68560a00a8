#pragma once
// The documents attached to the company, without a window. Each attachment is a row of
// DatiDittaDocumenti of a year archive and a file of the company's attachments folder
// "Allegati" (folder-table entry 10), named by the row's NomeFile followed by its
// EstensioneFile. The folder belongs to the company while the rows belong to each year, and a
// new year copies the rows of the year before: so a file may be named by rows of several
// years, and it is never deleted or renamed under the rows of another year.
//
// Names are single file names checked before any path is built on them, unique in the
// folder without regard to case (the folder may be a Windows share), and a new file never
// replaces one that is there.
#include "company/OperazioneAnnullabile.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace mAllegatiAzienda {

// The longest extension, dot included (the size of EstensioneFile).
inline constexpr int kLunghezzaEstensione = 6;

// A file chosen to be attached: its full path, its name without extension and its extension
// with the dot, taken from the last dot of the file's own name (a folder's dots do not count;
// a name without a dot, or whose only dot is its first character, has no extension).
struct FileScelto {
    QString percorso;
    QString nome;
    QString estensione;
};
FileScelto DaPercorso(const QString& percorso);

// The attachments folder: entry 10 of the folder table, which ImpostaCartella sets to the
// company folder (entry 7) followed by "Allegati/" and creates when missing (a failure shows
// later, when a file is copied into it).
QString Cartella();
QString ImpostaCartella();

// The full name of an attachment's file, and its path in the attachments folder.
QString NomeFile(const QString& nome, const QString& estensione);
QString Percorso(const QString& nome, const QString& estensione);

// What is wrong with a name typed or pasted for an attachment (with its extension): it must be
// one plain file name (no "/", "\" or the other characters a Windows name cannot hold, no
// control characters, not "." or "..", not beginning with a dot, at most 255 bytes with its
// extension). Nothing when it is fine. An empty name is the caller's mandatory-field message.
std::optional<QString> ControllaNome(const QString& nome, const QString& estensione);
// What is wrong with an extension: longer than kLunghezzaEstensione characters.
std::optional<QString> ControllaEstensione(const QString& estensione);

// Whether the attachments folder holds a file or folder of that name, in any case.
bool Esiste(const QString& nome, const QString& estensione);

// Whether a row other than the row idEscluso of the year archive in line names the file (in any
// case): a row of the year in line or of another year archive of the company folder. An archive
// that cannot be read counts as one that names it.
bool UsatoAltrove(const db::ConnessionePtr& esercizio, const QString& nome, const QString& estensione,
                  long long idEscluso);

// A row of DatiDittaDocumenti.
struct Allegato {
    long long id = 0;
    QString nome, estensione, note;
    QDateTime dataSistema;
};
// The attachments of the year, in the order of their names.
QList<Allegato> Leggi(db::Connessione& esercizio);

// The works below run inside a piece of work that is done whole or not at all; they raise
// vb::Errore with an Italian message when they cannot be done (the work is then undone).

// A new attachment: the row (with the date and time of now) and the copy of the chosen file
// into the folder, which is made when missing. Refused when the name or the extension is not
// valid, when the file is missing, or when the folder holds a file of that name. Answers the
// new row's ID.
long long Aggiungi(OperazioneAnnullabile& op, const db::ConnessionePtr& esercizio, const QString& origine,
                   const QString& nome, const QString& estensione, const QString& note);
// A change of name or notes of the attachment id: the row takes them (its ID and DataSistema
// stay); the file takes the new name, by a rename, or by a copy when a row of another year
// names it (the other year keeps its file). Refused when the new name is not valid or names
// another file of the folder.
void Modifica(OperazioneAnnullabile& op, const db::ConnessionePtr& esercizio, long long id,
              const QString& nomePrecedente, const QString& nome, const QString& estensione,
              const QString& note);
// The deletion of the attachment id: the row goes; once the work is confirmed, its file goes
// too, unless a row of another year names it. The folder stays.
void Elimina(OperazioneAnnullabile& op, const db::ConnessionePtr& esercizio, long long id,
             const QString& nome, const QString& estensione);

}  // namespace mAllegatiAzienda
