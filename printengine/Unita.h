#pragma once
// The print engine's units: positions at the job's interface are millimetres, inside the
// engine and in the spool they are twips (1440 per inch). Every conversion to a whole number
// rounds to the nearest integer with halves to the even neighbour, through ArrotondaPari.
namespace printengine::unita {

inline constexpr double kTwipsPerPollice = 1440.0;
inline constexpr double kMmPerPollice = 25.4;

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
long ArrotondaPari(double valore);

// Millimetres to twips, unrounded (1 mm = 1440 / 25.4 twips).
double MmATwips(double mm);
// Millimetres to whole twips: twips(m) of the engine.
long Twips(double mm);
// Twips to millimetres, unrounded.
double TwipsAMm(double twips);
// Twips to whole millimetres.
long Mm(double twips);

// Device pixels to twips at a resolution (pixels per inch), unrounded.
double PixelATwips(double pixel, double dpi);

}  // namespace printengine::unita
