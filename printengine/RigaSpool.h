#pragma once
// One row of the spool's table Spool, read into its kind: a text, a line, a box or an image.
// Every position and size is in twips from the top-left corner of the printable area.
#include <QString>
#include <QtGlobal>

namespace printengine {

struct RigaSpool {
    enum class Tipo { Testo, Linea, Box, Immagine };
    Tipo tipo = Tipo::Testo;

    // Text: the top-left corner of its line (x, y), the font and the text.
    long x = 0;
    long y = 0;
    bool grassetto = false;
    bool corsivo = false;
    bool barrato = false;
    bool sottolineato = false;
    double punti = 0;
    quint32 colore = 0;  // RGB with red in the lowest byte; the line colour of lines and boxes
    QString faccia;
    QString testo;

    // Line and box: from (x, y) to (x2, y2), or two opposite corners; the drawing style.
    long x2 = 0;
    long y2 = 0;
    int riempimento = 1;  // fill style: 0 solid, 1 transparent, 2..7 hatches
    int stileLinea = 0;   // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside
    int spessore = 1;     // line width in device pixels
    quint32 coloreRiempimento = 0;

    // Image: its top-left corner (x, y), the size (0: the picture's natural one), the file.
    long larghezza = 0;
    long altezza = 0;
    QString percorso;
};

}  // namespace printengine
