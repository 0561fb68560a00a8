#pragma once
// The "VisualizzaXML" command of the loading windows: the named file copied to "Visualizza.xml"
// in the private temporary folder (replacing an earlier copy in one step) and the copy opened
// with the program the desktop associates with it. Failures are ignored, as the command is a
// convenience.
#include <QString>

namespace VisualizzaXml {

// True when the copy was written and handed to the desktop.
bool Mostra(const QString& percorso);

}  // namespace VisualizzaXml
