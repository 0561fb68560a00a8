#pragma once
// How a data window shows to assistive tools: as a window named by its title, not as a
// nameless part of the screen. Installed once as a factory of Qt's accessibility
// (QAccessible::installFactory) by the record card frame.
#include <QString>

class QAccessibleInterface;
class QObject;

namespace qdExplorerBarInterno {

// The accessible window of a top-level widget that holds a record card frame as a direct
// child; nullptr for every other object, which Qt then describes itself.
QAccessibleInterface* finestraAccessibile(const QString& classe, QObject* oggetto);

}  // namespace qdExplorerBarInterno
