#pragma once
// The columns of a data window's list, from the page elements "TotaleColumnGrid" and
// "ColumnGrid" + n: caption, data field, width spec, alignment and number format, and
// how the widths are shared out across the grid.
#include "formframe/ConfigurazionePagina.h"

#include <QString>
#include <functional>
#include <vector>

namespace qdScheda {

enum class Allineamento { Sinistra, Destra, Centro };

struct ColonnaElenco {
    QString didascalia;
    QString campo;
    QString specLarghezza;
    Allineamento allineamento = Allineamento::Sinistra;
    bool haFormato = false;
    QString formato;
    double larghezza = 0;  // twips
};

// Measures a text in the frame's own font, in twips.
using MisuraTesto = std::function<double(const QString&)>;

// The width in twips of one spec; percentages ending in "%" without "-" give the
// placeholder 100, which CalcolaColonne replaces. twipsPerPixel converts the 16 pixels.
double LarghezzaColonna(const QString& spec, double larghezzaGriglia, double twipsPerPixel,
                        const MisuraTesto& misura);

// Reads the column elements and computes the widths for a grid of the given width (twips).
// A malformed element is a page fault.
std::vector<ColonnaElenco> LeggiColonne(const ElementiPagina& elementi, const QString& nomePagina,
                                        double larghezzaGriglia, double twipsPerPixel,
                                        const MisuraTesto& misura);

}  // namespace qdScheda
