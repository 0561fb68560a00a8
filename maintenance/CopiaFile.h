#pragma once
// Copying a shipped file over the one in place without ever leaving half a file: the copy
// is made beside the destination under a temporary name and renamed over it.
#include <QString>

namespace CopiaFile {

// True when destinazione now holds a copy of origine; on failure it is as it was and no
// temporary file remains.
bool CopiaSopra(const QString& origine, const QString& destinazione);

// The file of that name in the folder as it is on disk (its name in any case), or the
// folder and the name when there is none yet.
QString FileNellaCartella(const QString& cartella, const QString& nome);

}  // namespace CopiaFile
