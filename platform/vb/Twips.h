#pragma once
// Twips, the logical unit of every window geometry: 1440 per inch, so 15 per pixel at
// 96 DPI. The one conversion of the program between twips and screen pixels, per axis,
// from the logical DPI of the primary screen (96 when there is none).
namespace twips {

// Twips per pixel on each axis (15 at 96 DPI).
double PerPixelX();
double PerPixelY();

// Pixels to twips, rounded to whole twips.
int DaPixelX(double pixel);
int DaPixelY(double pixel);

// Twips to pixels, rounded to whole pixels.
int APixelX(double twip);
int APixelY(double twip);

}  // namespace twips
