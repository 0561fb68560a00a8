/*
 * Converts between twips and pixels by dividing 1440 by the DPI of the axis asked for. The DPI is
 * read again at each call, so a changed screen setting takes effect at once.
 */
#include "platform/vb/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace twips {
namespace {

double dpi(bool orizzontale) {
    // The cast gives null without an application object or with a non-GUI one, so primaryScreen is
    // asked only under a GUI application.
    const QScreen* schermo = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                 ? QGuiApplication::primaryScreen()
                                 : nullptr;
    if (!schermo) return 96.0;
    const double valore = orizzontale ? schermo->logicalDotsPerInchX() : schermo->logicalDotsPerInchY();
    return valore > 0 ? valore : 96.0;
}

}  // namespace

double PerPixelX() {
    return 1440.0 / dpi(true);
}
double PerPixelY() {
    return 1440.0 / dpi(false);
}

int DaPixelX(double pixel) {
    return static_cast<int>(std::lround(pixel * PerPixelX()));
}
int DaPixelY(double pixel) {
    return static_cast<int>(std::lround(pixel * PerPixelY()));
}
int APixelX(double twip) {
    return static_cast<int>(std::lround(twip / PerPixelX()));
}
int APixelY(double twip) {
    return static_cast<int>(std::lround(twip / PerPixelY()));
}

}  // namespace twips
