#pragma once
// A PDF document held in memory and written to a file when it is saved: pages of a named or
// given size, fonts and pictures registered once and known by their number, drawing through a
// QPainter whose unit is the twip (1440 device pixels per inch) from the top-left corner of
// the page, and the document's information. Fonts are embedded (subsets of the installed
// TrueType faces). Results follow the library the print engine was written for: 1 for done,
// a number from 1 for a registration, 0 for a refusal; nothing is raised.
#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

namespace pdf {

// A registered font: an installed face and its style.
struct FontPdf {
    QString faccia;
    bool grassetto = false;
    bool corsivo = false;
};

class DocumentoPdf {
  public:
    // Device pixels per inch: one pixel is one twip.
    static constexpr int kRisoluzione = 1440;

    // A new document with one page, A4 upright.
    DocumentoPdf();
    ~DocumentoPdf();
    DocumentoPdf(const DocumentoPdf&) = delete;
    DocumentoPdf& operator=(const DocumentoPdf&) = delete;

    // The page size by name, "A4" or "A4 Landscape": 1; any other name 0 (size unchanged).
    // A size set once a page has been drawn holds from the next page.
    int ImpostaFormato(const QString& nome);
    // A page size in points: 1, or 0 for a size that is not positive.
    int ImpostaFormatoPunti(const QSizeF& punti);
    // The size of the current page, points.
    QSizeF FormatoPunti() const;

    // Registers an installed face with a style suffix ("Liberation Sans", "... [Bold]",
    // "... [Italic]", "... [BoldItalic]"): its number, or 0 when no such face is installed.
    int AggiungiFont(const QString& nome);
    std::optional<FontPdf> Font(int numero) const;
    // Registers the picture of a file, whatever its format: its number, or 0 when it cannot
    // be read.
    int AggiungiImmagine(const QString& percorso);
    // The picture of a number (a null image for a number never given).
    QImage Immagine(int numero) const;

    // Adds a page: its number (the document's first page is 1).
    int NuovaPagina();
    int Pagine() const { return pagine_; }
    // The painter of the current page, in twips from its top-left corner; nullptr when the
    // document is saved or cannot be drawn.
    QPainter* Pittore();

    // Document information: 1 author, 2 title, 3 subject, 4 keywords, 5 creating program,
    // 6 rights; other entries are ignored. The file takes the entries given before its first
    // page is drawn (the title and the program in its information, all of them in its XMP
    // metadata).
    void ImpostaInformazione(int voce, const QString& testo);
    QString Informazione(int voce) const;

    // Finishes the document and writes it as the file of that path (os::ScriviFileDati: the
    // mode of its folder's rule, an old file replaced only once the new one is whole): 1 when
    // written, else 0 with the system's cause in errno. The document is finished either way.
    int Salva(const QString& percorso);
    bool Salvato() const { return finito_; }

  private:
    struct Interno;
    bool avvia();
    QByteArray metadati() const;
    std::unique_ptr<Interno> d_;
    int pagine_ = 1;
    bool finito_ = false;
};

}  // namespace pdf
