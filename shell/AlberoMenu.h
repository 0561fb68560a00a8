#pragma once
// The main window's menu tree and toolbar as data: every item with its caption, key,
// picture, level and whether it needs a company in line; the toolbar's buttons; and the
// keys that AttivaOpzione switches with the company in line.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

namespace AlberoMenu {

struct VoceMenu {
    int livello = 0;            // 0 a group of the menu bar, 1 its item, 2 an item of a submenu
    QString didascalia;         // "-" a separator, "-text" a separator with a text
    QString chiave;             // empty for a separator
    int immagine = -1;          // index of the menu picture list, -1 none
    bool disabilitata = false;  // created disabled (the recently used companies)
    bool soloProgettazione = false;
};
// The tree in the order the items are added.
const QList<VoceMenu>& Voci();

struct PulsanteBarra {
    QString suggerimento;  // the tooltip; empty for a separator
    QString chiave;
    int immagine = -1;
};
const QList<PulsanteBarra>& Pulsanti();

// The menu items and the toolbar buttons enabled only while a company is in line.
const QStringList& VociConDitta();
const QStringList& PulsantiConDitta();

// The entries of the page package that hold the menu pictures (16 x 16) and the toolbar
// pictures (32 x 32), by picture index: "Menu16_07.png", "Barra32_08.png".
QString NomeImmagineMenu(int indice);
QString NomeImmagineBarra(int indice);
// The names of every picture the menu tree and the toolbar use.
QStringList ImmaginiUsate();

// The caption of "Guida utente": the text, 51 spaces and "F1".
QString DidascaliaGuida();

// A caption that ends with its key after a run of spaces ("&Guida utente" ... "F1"), split
// into the text and the key; a caption without one keeps its text and has no key.
struct Didascalia {
    QString testo;
    QKeySequence tasto;
};
Didascalia DividiDidascalia(const QString& didascalia);

}  // namespace AlberoMenu
