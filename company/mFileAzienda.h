#pragma once
// The file steps of company management on the data folder: private temporary names beside
// a final name, renames that never replace what exists, copies and removals of folder trees,
// and the copy of an archive into a new keyed file. Every step raises vb::Errore with the
// language's number (53 file not found, 58 file already exists, 61 disk full, 70 permission
// denied, 75 path or file access error, 76 path not found) and an Italian description
// naming the file.
#include <QSet>
#include "archive/NomiDiLavoro.h"

#include <QString>
#include <functional>

namespace mFileAzienda {

// A free name beside percorso, in the same folder, hidden (it begins with "."), made of the
// final name, the reason and a random part: the catalogue rebuild and the searches of the
// program's own files never take it for a company or an archive. Nothing is created.
QString NomeProvvisorio(const QString& percorso, NomiDiLavoro::Provvisorio motivo);

// The error of a failed system call on a path, from errno.
[[noreturn]] void ErroreSistema(int numeroErrno, const QString& percorso);

// Creates one folder (its parent must exist) with the mode of the data folders
// (os::PermessiDati); raises when it exists or cannot be made.
void CreaCartella(const QString& percorso);
// Renames da to a, never replacing an existing a (58 when a exists, whatever its case, but for a
// itself being da under a name in another case: a change of case only, made in one step), through
// the program's one no-replace rename (os::RinominaSenzaSostituire). nomi: the names of a's
// folder, case-folded, as the caller knows them now: the target is looked up among them
// (os::PercorsoRealeTra) instead of by a reading of the folder.
void RinominaSenzaSostituire(const QString& da, const QString& a, const QSet<QString>* nomi = nullptr);
// Renames da over a in one step (a file replaced atomically).
void RinominaSostituendo(const QString& da, const QString& a);
// Removes a file, or a folder with everything below it (links are removed, never followed).
// True when nothing is left at the path; else errno holds the cause of the first entry that stayed.
bool RimuoviAlbero(const QString& percorso);
// Copies a file into a new file a (which must not exist) through the program's one copy
// (os::CopiaFile), flushed to the disk; a failure is raised as the other file operations here.
void CopiaFile(const QString& da, const QString& a);
// True for a file the program keeps beside a company's data while it works on them, which is
// no data of the company and never goes into a copy of it: the mark of a workstation that has
// it in line ("<file>.InUso.<workstation>.<process>"), the flag of a compaction ("<name>.Flag")
// and its temporary copy ("*.tmp~"), the journal of a work (hidden, ".eliminazione",
// "." + what it changes + "." + its kind (NomiDiLavoro::TipoDiario), ".Ripristino.diario"), a file
// being written whole ("*.part~").
bool FileDiLavoro(const QString& nome);

// Copies the folder da with everything below it into the new folder a (which must not
// exist): files with their modification times, folders, links as links; modes as the data
// folders' rule gives them; the program's files of work (FileDiLavoro) are left out. perOgniFile
// is called before each file is copied (the work may stop there by raising). Data that do not
// fit the disk with the margin the program leaves there (os::kMargineSpazio) raise error 3026
// naming the sizes before anything is written; so does EsportaArchivio.
void CopiaAlbero(const QString& da, const QString& a,
                 const std::function<void(const QString&)>& perOgniFile = {});

// Copies the archive origine into the new archive file destinazione (which must not exist),
// keyed with the archive password (the source is read with chiaveOrigine, empty for the
// archive password), through ATTACH ... KEY and sqlcipher_export on a
// connection of its own: the copy holds every table, index, view and row of the source.
// On failure nothing is left at destinazione.
void EsportaArchivio(const QString& origine, const QString& destinazione, const QString& chiaveOrigine);

}  // namespace mFileAzienda
