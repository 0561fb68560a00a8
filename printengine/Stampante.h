#pragma once
// The printer object of the process, as the print engine uses it: paper and printable area
// (twips, and the printable area's offsets from the paper edges in device pixels), current
// position, font, text colour and drawing style, text measurement, and the document being
// printed, drawn row by row through the one page painter. Two devices: a QPrinter of CUPS
// (StampanteQt) and the fixed virtual A4 (StampanteVirtuale) used when no printer is
// installed and by every test.
//
// Positions and measures are twips from the top-left corner of the printable area. A style
// value the printer does not know is refused with error 380, as the printer object did.
#include "printengine/RigaSpool.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class QPainter;
class QPaintDevice;

namespace printengine {

// The printer's font object: the reports change its members by name (Size, Bold...), and the
// change holds for the texts that follow.
struct FontStampante {
    QString Name = QStringLiteral("Arial");
    float Size = 10;
    bool Bold = false;
    bool Italic = false;
    bool Strikethrough = false;
    bool Underline = false;
    bool operator==(const FontStampante&) const = default;
};

class Stampante {
  public:
    Stampante();
    virtual ~Stampante();
    Stampante(const Stampante&) = delete;
    Stampante& operator=(const Stampante&) = delete;

    virtual QString DeviceName() const = 0;
    // Resolution of the device, pixels per inch (the same on both axes).
    virtual double Dpi() const = 0;
    // The paper and the printable area within it, in device pixels, in the current orientation.
    virtual QSize Foglio() const = 0;
    virtual QRect AreaStampabile() const = 0;
    // 1 portrait, 2 landscape (any other value is kept and prints portrait).
    virtual int Orientation() const = 0;
    virtual void Orientation(int orientamento) = 0;
    virtual int Copies() const = 0;
    virtual void Copies(int copie) = 0;

    // Paper (Width, Height) and printable area (ScaleWidth, ScaleHeight), twips.
    double Width() const;
    double Height() const;
    double ScaleWidth() const;
    double ScaleHeight() const;
    // Offsets of the printable area from the paper's left and top edges, device pixels.
    int PhysicalOffsetX() const;
    int PhysicalOffsetY() const;
    double PixelATwips(double pixel) const;

    double CurrentX() const { return x_; }
    void CurrentX(double x) { x_ = x; }
    double CurrentY() const { return y_; }
    void CurrentY(double y) { y_ = y; }

    FontStampante& Font() { return font_; }
    const FontStampante& Font() const { return font_; }
    void Font(const FontStampante& f) { font_ = f; }
    long ForeColor() const { return foreColor_; }
    void ForeColor(long c) { foreColor_ = c; }
    int DrawStyle() const { return drawStyle_; }
    void DrawStyle(int stile);  // 0..6
    int DrawWidth() const { return drawWidth_; }
    void DrawWidth(int larghezza);  // 1..32767
    int FillStyle() const { return fillStyle_; }
    void FillStyle(int stile);  // 0..7
    long FillColor() const { return fillColor_; }
    void FillColor(long c) { fillColor_ = c; }

    // Width and height of a text in the current font, twips (a text of several lines, split at
    // its line breaks, is as wide as its widest line and as high as its lines together).
    double TextWidth(const QString& testo);
    // The width of a one-line text as the page draws it (twips): the outlines' own advances at
    // the font's size, as the PDF and the printer draw them, where TextWidth measures on the
    // layout device, whose advances are rounded to its pixels (a long text comes out a few
    // tenths of a percent wider than measured).
    double TextWidthDisegnata(const QString& testo);
    double TextHeight(const QString& testo);
    // The Qt font of the current font, and its metrics on this device (device pixels).
    QFont FontCorrente();
    const QFontMetricsF& Metriche();
    // A paint device of this printer's resolution for measuring (no drawing).
    virtual QPaintDevice* DispositivoMisura() = 0;

    // The printer's test: an empty text printed, which begins the document that the job's
    // output then continues. False and the reason when the printer cannot be used.
    bool Prova(QString* errore = nullptr);
    // Begins the page to print on (the document, or the new page asked for by NewPage), so that
    // a page without rows comes out empty. False and the reason when the printer fails.
    bool IniziaPagina(QString* errore = nullptr);
    // Draws one spool row on the page being printed (begins the document, or the new page
    // asked for by NewPage). False when the document cannot be begun.
    bool Disegna(const RigaSpool& riga, QString* errore = nullptr);
    // The next drawing begins a new page (so a NewPage before EndDoc prints no empty page).
    void NewPage();
    // Ends the document; KillDoc abandons it. Both do nothing when no document was begun.
    void EndDoc();
    void KillDoc();
    bool DocumentoAperto() const;

  protected:
    virtual bool ApriDocumento(QPainter& p, QString* errore) = 0;
    virtual void PaginaSuccessiva(QPainter& p) = 0;
    virtual void ChiudiDocumento(QPainter& p, bool annulla) = 0;

  private:
    bool pronta(QString* errore);

    double x_ = 0;
    double y_ = 0;
    FontStampante font_;
    long foreColor_ = 0;
    int drawStyle_ = 0;
    int drawWidth_ = 1;
    int fillStyle_ = 1;
    long fillColor_ = 0;

    std::optional<FontStampante> fontMisurato_;
    QFont fontQt_;
    std::optional<QFontMetricsF> metriche_;

    std::unique_ptr<QPainter> pittore_;
    bool paginaPendente_ = false;
};

// The current printer of the process: the one set last, else the system's default printer
// when one is installed, else the virtual A4.
std::shared_ptr<Stampante> StampanteCorrente();
// Makes a printer current (the options dialog, the tests). With conservaStato its position,
// font, colours and style are taken from the printer it replaces, so that the report's font
// survives a change of printer. nullptr: the choice is made again at the next use.
void ImpostaStampanteCorrente(std::shared_ptr<Stampante> stampante, bool conservaStato = true);

}  // namespace printengine
