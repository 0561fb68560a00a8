#pragma once
// The face the windows were drawn for: Tahoma 8.25 points, whose widths the layouts (in twips)
// assume. Debian's fonts-wine ships a Tahoma with the same metrics outside fontconfig's
// folders; the program adds it to its own fontconfig set, so that its widgets and the pages
// of its browser control (which ask fontconfig too) both find it. Without it the windows keep
// the desktop's face.
#include <QString>

namespace vb {

// Makes the program's faces known to the application's font list and to fontconfig; called once
// the application object exists.
void PreparaCaratteri();

// Once the application object exists: the windows' face, Tahoma 8.25 points, when it is there.
// True when the windows use it.
bool ImpostaCarattereFinestre();

// The files of the faces that the set-up installs outside fontconfig's folders.
QStringList FileCaratteriProgramma();

}  // namespace vb
