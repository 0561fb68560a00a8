/*
 * Turns the zoom box's text into a zoom, and a mouse click into the box's next number, both
 * starting from the leading number that NumeroIniziale reads.
 */
#include "printengine/ZoomAnteprima.h"

#include "printengine/Unita.h"

#include "platform/vb/Formato.h"

namespace printengine::zoom {

double NumeroIniziale(const QString& testo) {
    int fine = 0;
    bool punto = false;
    for (; fine < testo.size(); ++fine) {
        const QChar c = testo.at(fine);
        // isDigit alone also accepts digits of other scripts; the second test keeps to ASCII.
        if (c.isDigit() && c.unicode() < 128) continue;
        if (c == QLatin1Char('.') && !punto) {
            punto = true;
            continue;
        }
        break;
    }
    return testo.left(fine).toDouble();
}

double DaTesto(const QString& testo) {
    const double z = NumeroIniziale(testo);
    return z < 1 || z > 200 ? 100 : z;
}

long DaClic(const QString& testo, int pulsante) {
    long z = 0;
    if (pulsante == kSinistro)
        z = unita::ArrotondaPari(NumeroIniziale(testo) + 25);
    else if (pulsante == kDestro)
        z = unita::ArrotondaPari(NumeroIniziale(testo) - 25);
    // From 190 a left click gives 215 and so 25; from 25 a right click gives 0 and so 100.
    if (z > 200) z = 25;
    if (z == 0) z = 100;
    return z;
}

QString TestoAdattato(double zoom) {
    return vb::Format(vb::Variante(zoom), QStringLiteral("0.00"));
}

}  // namespace printengine::zoom
