#pragma once
// The program's one way to look for its own files. Data folders come from Windows with
// names in any case, so every existence test, search and open goes through here: the exact
// path is tried first, then each component is matched without regard to case in the
// listing of its folder. Paths may use "\" (they are normalised first).
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QUrl;

namespace os {

// Attribute masks of the directory search (the values of the original language).
enum AttributiFile : int {
    attrNormale = 0,
    attrNascosto = 2,   // names starting with "."
    attrCartella = 16,  // folders as well as files
};

// The path as it is on disk, each component matched without regard to case (the exact
// spelling wins when it exists); empty when nothing matches. No wildcards.
QString PercorsoReale(const QString& percorso);

// PercorsoReale(cartella + nome) for a name in a folder whose names, case-folded, were read once
// (piegati) by a caller that looks up many names there: the exact spelling is one stat, a name
// not among the names read is missing without a listing, and only a name there in another
// spelling is resolved by reading the folder. Without the names (nullptr) as PercorsoReale.
QString PercorsoRealeTra(const QString& cartella, const QString& nome, const QSet<QString>* piegati);

// The file of that name in the folder as it is on disk (its name in any case), or the folder
// and the name when there is none yet.
QString FileNellaCartella(const QString& cartella, const QString& nome);

// The names in the folder (hidden ones included, without "." and ".."), as the folder lists
// them: unsorted, and no entry looked at, so that a scan of many folders reads each once.
// Empty when the folder cannot be read. The folder is taken as written (no case matching).
QStringList NomiNellaCartella(const QString& cartella);
// How many times this process has read the folder's names (NomiNellaCartella, and so every
// lookup and listing made on it): what a measure of a scan counts that no clock shows.
qint64 LettureDellaCartella(const QString& cartella);
// NomiNellaCartella of each folder, in the folders' order, read on several cores at once: for
// a scan of every company folder at the start.
QList<QStringList> NomiNelleCartelle(const QStringList& cartelle);

// The find-first-file test: true when a file or folder matches the path, whose last
// component may hold the wildcards * and ?. A path ending with a separator, a root and an
// empty path answer false.
bool EsisteFile(const QString& percorso);

// The names (without folder) that match the pattern, in name order without regard to case:
// files, and folders too when the mask has attrCartella; names starting with "." only with
// attrNascosto. Empty when the folder does not exist. "*.*" matches every name.
QStringList ElencoFile(const QString& modello, int attributi = attrNormale);
// The first of ElencoFile, or an empty text when there is none.
QString CercaFile(const QString& modello, int attributi = attrNormale);

// True when the name fits the pattern (* and ?, without regard to case). A final ".*"
// matches a name without extension as well, as on Windows ("*.*" is every name).
bool CorrispondeModello(const QString& nome, const QString& modello);
// The start every name that fits the pattern begins with (without regard to case): the pattern
// before its first wildcard, a final ".*" left out ("{DITTA}*.*" "{DITTA}", "Tabelle.*" "Tabelle").
QString InizioModello(const QString& modello);

// Creates the file of that name in the private temporary folder, exclusively: a file left
// there from before is removed first, and the new one is made with O_EXCL (so a link
// planted in its place is never followed), mode 0600. Returns its path, or empty with an
// Italian message in errore. The name must be a plain file name (no folders, no "..").
QString ScriviFileTemporaneo(const QString& nome, const QByteArray& contenuto, QString* errore = nullptr);

// True when the path, once links and ".." are resolved, lies inside the folder.
bool DentroCartella(const QString& percorso, const QString& cartella);

// Opens a document with the desktop's program for its type, only after checking that it
// exists and lies inside the folder it belongs to. False with an Italian message otherwise.
bool ApriDocumento(const QString& percorso, const QString& cartella, QString* errore = nullptr);

// Opens an address with the desktop's handler: only http:, https: and mailto:.
bool ApriIndirizzo(const QString& indirizzo, QString* errore = nullptr);

// Tests: every opening goes to this function instead of the desktop (nullptr restores it).
void ImpostaIntercettaApertura(std::function<bool(const QUrl&)> intercetta);

}  // namespace os
