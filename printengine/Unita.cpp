#include "printengine/Unita.h"

#include <cmath>

namespace printengine::unita {

long ArrotondaPari(double valore) {
    // The default rounding mode rounds to nearest, ties to even.
    return std::lrint(valore);
}

double MmATwips(double mm) {
    return mm * kTwipsPerPollice / kMmPerPollice;
}

long Twips(double mm) {
    return ArrotondaPari(MmATwips(mm));
}

double TwipsAMm(double twips) {
    return twips * kMmPerPollice / kTwipsPerPollice;
}

long Mm(double twips) {
    return ArrotondaPari(TwipsAMm(twips));
}

double PixelATwips(double pixel, double dpi) {
    return dpi > 0 ? pixel * kTwipsPerPollice / dpi : 0;
}

}  // namespace printengine::unita
