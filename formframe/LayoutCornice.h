#pragma once
// The geometry of the record card frame, in twips, as a function of the frame's size:
// side panel, title strip, glyphs, card title, buttons, separator and the content
// rectangle where the list and every card frame are placed.
#include <QRect>

namespace qdScheda {

struct ParametriLayout {
    int larghezza = 0;         // W, twips
    int altezza = 0;           // H, twips
    bool controlBox = false;   // the parent window shows its own control box
    int finestreCaricate = 0;  // loaded windows of the program, the main window included
    bool flagCatena = false;   // a window is unloading while it opened this one
    bool mostraTitoliScheda = true;
    int larghezzaGlifo = 285;  // m, twips
    int altezzaLinea = 15;     // separator height, twips
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
};

struct GeometriaCornice {
    QRect pannello;      // picHelp
    QRect navigatore;    // barHelp
    QRect fascia;        // barButton
    QRect titolo;        // barTitle
    QRect titoloScheda;  // etcTitolo
    QPoint chiudi;       // imgChiudi
    QPoint minimizza;    // imgMinimizza
    QRect pulsanti[3];   // cmdButton(0..2)
    QPoint ricerca;      // cmdRicerca
    QRect linea;         // lineButton
    QRect contenuto;     // dbgElenco and the card frames
    int riservaTitolo = 0;
    bool chiudiVisibile = false;
    bool minimizzaVisibile = false;
};

GeometriaCornice CalcolaLayout(const ParametriLayout& p);

// Button size and side panel width, twips.
constexpr int kLarghezzaPannello = 3400;
constexpr int kLarghezzaPulsante = 1095;
constexpr int kAltezzaPulsante = 375;

}  // namespace qdScheda
