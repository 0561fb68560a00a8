/*
 * Formats version numbers and joins the compiled-in ones to the program's name.
 */
#include "platform/vb/Versione.h"

namespace vb {

QString NumeroVersione(long major, long minor, long revisione) {
    QString r = QString::number(revisione);
    // 12 becomes "0012"; 12345 stays whole, and a negative number gets no padding.
    if (r.size() < 4 && revisione >= 0) r = r.rightJustified(4, u'0');
    return QString::number(major) + u'.' + QString::number(minor) + u'.' + r;
}

QString ProgrammaEVersione() {
    return QStringLiteral("Corvane ") +
           NumeroVersione(CORVANE_VERSION_MAJOR, CORVANE_VERSION_MINOR, CORVANE_VERSION_REVISION);
}

}  // namespace vb
