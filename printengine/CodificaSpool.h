#pragma once
// The character layouts of the spool and of the engine's saved values, to the letter:
//   coordinate "000000;-00000", image size "000000", colour "0000000000", font size "000.00"
//   (written with the decimal comma, as every format of the program; read with "," or ".");
//   font text  bold, italic, strikethrough, underline ("1"/"0"), size, colour, face name;
//   style text fill style "0", line style "0", line width "00000", fill colour;
//   text row   Font = font text, Dato = x + y + text;
//   line, box  Font = "LINE:" or "BOX: " + fill + line style + width + line colour + fill
//              colour, Dato = x1 + y1 + x2 + y2;
//   image      Font = " IMG:" + x + y + width + height, Dato = the file's path;
//   block rows "@LINE:" / "@BOX: " + x1 y1 x2 y2 + the five style values, "@IMG:" + x y
//              width height + path.
// The readers raise vb::Errore 13 (type mismatch) on a text that does not follow its layout.
#include "printengine/RigaSpool.h"

#include <QString>
#include <optional>

namespace printengine::codifica {

QString Coordinata(double valore);
QString Misura(double valore);
QString Colore(long colore);
QString Punti(double punti);

// A font and its colour, as the font text and the text rows' Font carry them.
struct FontTesto {
    bool grassetto = false;
    bool corsivo = false;
    bool barrato = false;
    bool sottolineato = false;
    double punti = 0;
    long colore = 0;
    QString faccia;
    bool operator==(const FontTesto&) const = default;
};
QString TestoFont(const FontTesto& f);
FontTesto LeggiTestoFont(const QString& testo);

// The drawing style without the text colour (17 characters).
struct Stile {
    int riempimento = 1;
    int stileLinea = 0;
    int spessore = 1;
    long coloreRiempimento = 0;
};
QString TestoStile(const Stile& s);
Stile LeggiTestoStile(const QString& testo);

// Spool rows.
QString DatoTesto(double x, double y, const QString& testo);
QString FontLinea(bool box, const Stile& s, long colore);
QString DatoLinea(double x1, double y1, double x2, double y2);
QString FontImmagine(double x, double y, double larghezza, double altezza);

// Stored rows of the header and footer blocks.
QString BloccoLinea(bool box, double x1, double y1, double x2, double y2, const Stile& s, long colore);
QString BloccoImmagine(double x, double y, double larghezza, double altezza, const QString& percorso);
bool EBloccoLinea(const QString& testo);     // "@LINE:" or "@BOX: "
bool EBloccoImmagine(const QString& testo);  // "@IMG:"
struct LineaBlocco {
    bool box = false;
    long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Stile stile;
    long colore = 0;
};
LineaBlocco LeggiBloccoLinea(const QString& testo);
struct ImmagineBlocco {
    long x = 0, y = 0, larghezza = 0, altezza = 0;
    QString percorso;
};
ImmagineBlocco LeggiBloccoImmagine(const QString& testo);

// A row of table Spool read into its kind, as the readers see it: the first 50 characters of
// Font and the first 150 of Dato; a text loses its surrounding blanks when togliSpazi. Nothing
// when a number of the row does not follow its layout (the row cannot be drawn).
std::optional<RigaSpool> LeggiRiga(const QString& font, const QString& dato, bool togliSpazi);

}  // namespace printengine::codifica
