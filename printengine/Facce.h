#pragma once
// Font faces of the reports (Windows names) and the installed faces that stand in for them:
// Arial, Times New Roman and Courier New map to the metric-compatible Liberation faces, Tahoma
// to DejaVu Sans. The spool keeps the name the report gave; the mapping happens when a font
// is measured or drawn. Names compare without regard to case; any other name passes unchanged.
#include <QFont>
#include <QString>

namespace printengine {

// The installed face for a report's face name ("ARIAL" -> "Liberation Sans").
QString FacciaInstallata(const QString& faccia);

// The Qt font of a printer font: mapped face, size in points, the four attributes; unhinted,
// so that texts measure alike on the printer and on the screen.
QFont FontQt(const QString& faccia, double punti, bool grassetto, bool corsivo, bool barrato,
             bool sottolineato);

}  // namespace printengine
