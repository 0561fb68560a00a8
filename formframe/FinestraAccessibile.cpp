#include "formframe/FinestraAccessibile.h"

#include "formframe/qdExplorerBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace qdExplorerBarInterno {

// Qt asks about every object that takes the focus, WebEngine's page delegates among them, which
// the system's WebEngine builds without RTTI: this file alone is built without UBSan's vptr
// check under the sanitizers (formframe/CMakeLists.txt).
QAccessibleInterface* finestraAccessibile(const QString&, QObject* oggetto) {
    auto* w = qobject_cast<QWidget*>(oggetto);
    if (!w || !w->isWindow() || !w->findChild<qdExplorerBar*>(QString(), Qt::FindDirectChildrenOnly))
        return nullptr;
    return new QAccessibleWidget(w, QAccessible::Window);
}

}  // namespace qdExplorerBarInterno
