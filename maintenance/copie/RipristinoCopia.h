#pragma once
// The restore of a backup written by CopiaSicurezza: the user chooses a package and its
// items (ArchivioCompresso), which are unpacked into the work folder W (folder-table entry
// 8): a hidden folder of the companies folder, on the data's disk, which goes with all it
// holds however the restore ends. The standard documents and each company are then rebuilt
// beside their folders ("__DOC", "__" + code) from the entries of W, moved there and never
// written again, checked (every file there, every archive opening with the archive password
// and passing its integrity check), and only then swapped with the folders in use, which
// survive with ".BAK" (an older ".BAK" under its date), through the one journalled replace
// step (DiarioOperazione): a kill between the renames is finished at the next start
// (RipresaLavori). A company is then recorded in the company catalogue. A failure before the
// swap leaves the folders in use exactly as they were. A folder in use that cannot be
// replaced now is told before anything is asked; a restore that stops says what it restored.
// The whole restore holds the mark of its work on the data folder (os::Lavoro), which names
// the rebuilt folders and the work folder before they are made.
//
// Codes, years and file names come from the package: only plain names are used, anything
// else is skipped with a message. The company in line is closed at the start and put back
// in line at the end, on every path.
#include <QString>
#include <QStringList>
#include <functional>

namespace RipristinoCopia {

// The whole restore, run by the command "RipristinoCopia".
void RipristinaCopia();

// tipo "Documenti": puts the folder origine (the rebuilt standard documents) in the place of
// destinazione (the standard-documents folder). tipo "Ditta": puts the rebuilt folder
// "__" + codice of the companies folder in the place of the company's folder and records
// the company (codice, nome) in the catalogue; origine and destinazione are not used. The
// folder replaced survives with ".BAK". On a failure, or while an archive of the folder in
// use is held by another user, the prompt of the kind asks: Retry tries again, Abort returns
// false, Ignore returns true with nothing changed.
bool RegistraAziendaRipristinata(const QString& origine, const QString& destinazione, const QString& tipo,
                                 const QString& codice, const QString& nome);

// The text of the prompt for a kind ("Ditta" or "Documenti").
QString TestoErrore(const QString& tipo, const QString& codice);

// For the tests: called on the other thread before each check of an archive made there (its
// integrity once unpacked, whether another user holds it in the folder in use), with the
// archive's path; what it raises fails that check there (nothing when empty, the default).
void ImpostaControlloAvantiPerProve(std::function<void(const QString& archivio)> passo);

}  // namespace RipristinoCopia
