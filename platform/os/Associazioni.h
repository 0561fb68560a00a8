#pragma once
// The desktop's associations of file types (freedesktop.org): the application that opens a
// MIME type, found as the desktop's own opening (xdg-open) would find it, and the program it
// runs. Nothing is started here.
#include <QString>

namespace os {

// The desktop entry (full path of its ".desktop" file) of the default application for a MIME
// type: the first installed entry named for it under "Default Applications" in the
// mimeapps.list files ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, then the applications folders of
// $XDG_DATA_HOME and $XDG_DATA_DIRS), else under "MIME Cache" in their mimeinfo.cache, else the
// first entry of those folders whose MimeType lists the type; empty when there is none.
QString ApplicazionePredefinita(const QString& tipoMime);

// The program a desktop entry runs: the first word of its Exec line (without quotes), looked
// for on PATH when it names no folder; empty when the entry cannot be read or the program
// does not exist.
QString ProgrammaApplicazione(const QString& fileDesktop);

}  // namespace os
