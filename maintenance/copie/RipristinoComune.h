#pragma once
// What the pieces of the restore share: the kinds of item it puts in place, how one of its steps
// ended, its messages, the program's folders and the mark of its work on the data folder.
// RipristinoCopia.cpp holds the flow; RipristinoDiario its journal; RipristinoControlli the checks
// on a rebuilt folder and on the folder in use; RipristinoScambio the swap; RipristinoCatalogo
// the company catalogue; RipristinoRicostruzione the rebuilt folders. Not for use outside the
// restore.
#include <QString>
#include <QStringList>

namespace RipristinoCopia {

// The kinds of item: a company, the standard documents.
inline const QString kDitta = QStringLiteral("Ditta");
inline const QString kDocumenti = QStringLiteral("Documenti");
inline const QString kCRLF = QStringLiteral("\r\n");
inline const QString kTitolo = QStringLiteral("Ripristino copie");

// How one step of the restore ended.
enum class Esito { Fatto, Saltato, Interrotto };

// A warning with the restore's caption.
void Avvisa(const QString& testo);
// The text of the waiting window while the items are rebuilt, shown at once.
void Attesa(const QString& testo);
QString SenzaBarra(QString percorso);
// A folder the restore makes gets the modes of the data folders.
bool CreaCartella(const QString& cartella);
// The plain files of a folder; hidden ones too when asked.
QStringList FileDi(const QString& cartella, bool nascosti = false);

// The file the mark of the restore's work is put beside (the studio's archive in the data folder).
QString FileSegnato();
// A rebuilt folder is named in the mark of the restore's work before it is made: another
// workstation's start leaves it while this restore runs, however long it waits on a question.
// False with the message shown.
bool SegnaLasciato(const QString& cartella);

}  // namespace RipristinoCopia
