#pragma once
// clsQuickPDF, the print engine's PDF writer: drawing calls in the caller's unit (text at a
// point, lines, boxes, pictures, colours, line width and dash, pages, title), converted to
// points and laid on a PDF document of platform/pdf, every item drawn by the one page painter
// (DisegnoPagina). Fonts and pictures are registered once under the caller's names (compared
// without regard to case; a name can be given once) and drawn by name. Results the document
// refuses are shown in a message box with only an OK button and the work goes on; drawing with
// a name never registered raises vb::Errore 5, registering a name twice 457.
//
// Coordinates reach the writer with the vertical axis running upwards from the bottom edge of
// the page (points, after the conversion of ScaleMode). A text's point is the left end of a
// line one point above the bottom of its character cell (the PDF renderer, which gives the
// bottom of the cell raised by 20 twips, so finds the cell's top exactly where the spool put
// it). A box's point is its top-left corner. Colours are Windows colour values (red in the
// lowest byte). The first text, fill and line colours are black and the first line solid.
//
// Box options follow the library the program was written for: Closed (0) outline only, Filled
// (1) interior only, Stroked (2) interior and outline; the interior is painted in the fill
// colour with the fill pattern of SetFillStyle (solid until set), the outline in the line
// colour with the draw style of SetDrawStyle or SetDash (solid until set).
#include "printengine/DisegnoPagina.h"

#include "platform/pdf/DocumentoPdf.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace printengine {

class clsQuickPDF {
  public:
    enum pdfScaleMode { pdf72PxInch = 0, pdfInch = 1, pdfMillimeter = 2, pdfCentimeter = 3, pdfTwips = 4 };
    enum pdfPageOrientation { pdfPortrait = 0, pdfLandscape = 1 };
    enum pdfPaperSize {
        pdfA4 = 0,
        pdfA3 = 1,
        pdf85x11 = 2,
        pdf85x12 = 3,
        pdfA4Orizzontale = 4,
        pdfUser = 255
    };
    enum pdfFontStyle { pdfNormal = 0, pdfBold = 1, pdfItalic = 2, pdfBoldItalic = 3 };
    enum pdfColorSpace { pdfRGB = 0, pdfGrayScale = 1 };
    enum pdfObjectType {
        pdfNull = 0,
        pdfFirstPage = 1,
        pdfEvenPages = 2,
        pdfOddPages = 4,
        pdfAllPages = 7,
        pdfNotFirstPage = 8
    };
    enum pdfTextAlign { pdfAlignLeft = 0, pdfCenter = 1, pdfAlignRight = 2 };
    enum pdfPathOptions { Closed = 0, Filled = 1, Stroked = 2, Nil = 0 };

    clsQuickPDF();
    ~clsQuickPDF();
    clsQuickPDF(const clsQuickPDF&) = delete;
    clsQuickPDF& operator=(const clsQuickPDF&) = delete;

    void Title(const QString& New_Title) { m_Title = New_Title; }
    void ScaleMode(long New_ScaleMode) { m_ScaleMode = New_ScaleMode; }
    void Orientation(long NewOrientation) { m_Orientation = NewOrientation; }
    // Stored in points with the unit in force now.
    void Margin(float vData) { m_Margin = ToPoints(vData); }
    void PaperSize(long New_PaperSize) { m_PaperSize = New_PaperSize; }
    // The page size that pdfUser stands for, in the unit in force now (the printer's paper
    // when it is not A4, so that the page is the one the job was laid out on).
    void UserPaperSize(float larghezza, float altezza);

    // Starts the document: the file name and the page size ("A4", "A4 Landscape", the user
    // size, or no name for any other paper, which the document refuses).
    void InitPDFFile(const QString& strFileName = QString());
    void LoadFont(const QString& Name, const QString& BaseFont, long Options = pdfNormal);
    bool LoadImgFromBMPFile(const QString& Name, const QString& Filename, long ColorSpace = pdfRGB);
    void StartObject(const QString& Name, long Options = pdfNull);
    void SetColorFill(long rgb);
    void SetTextColor(long rgb);
    void SetTextHorizontalScaling(float W);
    void DrawText(float x, float y, const QString& strTemp, const QString& FontName, float FontSize,
                  long Align = pdfAlignLeft, float Rotate = 0);
    void EndObject() {}
    short BeginPage();
    // A dash pattern: 0 and 0 draw solid lines, any other lengths dashes.
    void SetDash(float dash_on, float dash_off = 0);
    // The printer's draw style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none,
    // 6 solid inside the outline) and fill style (0 solid, 1 transparent, 2-7 hatches), for
    // lines and boxes drawn as on paper.
    void SetDrawStyle(long stile);
    void SetFillStyle(long stile);
    void SetLineWidth(float W);
    void SetColorStroke(long rgb);
    void Rectangle(float x, float y, float xdim, float ydim, long Options = Closed, float Ray = 0);
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void DrawImg(const QString& Name, float DestX, float DestY, float ImgWidth, float ImgHeight);
    void EndPage() {}
    // Writes the file; false (the cause told to the user) when it could not be written.
    bool ClosePDFFile();

    // Converted to points from the unit in force (0 for an unknown unit).
    float ToPoints(float valore) const;
    // The document being written (tests).
    pdf::DocumentoPdf& Documento();

    // The fixed texts of the document information.
    static QString Autore();
    static QString Diritti();
    static QString ProgrammaCreatore();

  private:
    // Top-down twips of the page from a bottom-up point.
    double ascissa(float x) const;
    double ordinata(float y) const;
    QPainter* pittore();
    void informazioni();
    void disegna(const RigaSpool& riga);
    RigaSpool rigaLinea(RigaSpool::Tipo tipo) const;

    QString m_Title;
    long m_ScaleMode = pdf72PxInch;
    long m_Orientation = pdfPortrait;
    float m_Margin = 0;
    long m_PaperSize = pdfA4;
    QString m_FileName;
    bool m_FirstPage = true;
    float m_PenX = 0;
    float m_PenY = 0;
    QHash<QString, int> m_Fonts;   // key case-folded
    QHash<QString, int> m_Images;  // key case-folded
    QHash<int, QString> percorsiImmagini_;
    std::unique_ptr<pdf::DocumentoPdf> m_PDF;

    float larghezzaUtente_ = 0;  // points
    float altezzaUtente_ = 0;
    quint32 coloreTesto_ = 0;
    quint32 coloreRiempimento_ = 0;
    quint32 coloreLinea_ = 0;
    int stileLinea_ = 0;
    int riempimento_ = 0;
    float spessore_ = 0;  // points
    DisegnoPagina disegno_{1.0, 1.0};
    QString ultimoNomeFont_;  // the name DrawText last found, and its font
    std::optional<pdf::FontPdf> ultimoFont_;
};

}  // namespace printengine
