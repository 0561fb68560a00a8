/*
 * Turns drawing calls into spool rows and paints them on the current page of a PDF document.
 * Setters store colours, styles and widths that later items copy into their rows. Coordinates pass
 * through ToPoints, then ascissa and ordinata, which give twips measured from the top left. Fonts
 * and pictures must be registered before they are drawn by name. InitPDFFile sets the page size
 * and file name, and ClosePDFFile saves the document and drops it.
 */
#include "printengine/clsQuickPDF.h"

#include "printengine/Facce.h"
#include "printengine/Unita.h"

#include "platform/os/CopiaFile.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Versione.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace printengine {

namespace {

const QString kOrigine = QStringLiteral("QDPrn3.clsQuickPDF");

// Twips per point, and device pixels of the document per point.
constexpr double kTwipsPerPunto = 20.0;

void messaggio(const QString& testo) {
    vb::MsgBox(testo, vb::vbOKOnly);
}

QString chiave(const QString& nome) {
    return nome.toCaseFolded();
}

// Keeps the low 24 bits, so 0x02FF0000 becomes 0xFF0000.
quint32 coloreRgb(long rgb) {
    return quint32(rgb) & 0xFFFFFFu;
}

QString suffissoStile(long stile) {
    switch (stile) {
        case clsQuickPDF::pdfBold:
            return QStringLiteral(" [Bold]");
        case clsQuickPDF::pdfItalic:
            return QStringLiteral(" [Italic]");
        case clsQuickPDF::pdfBoldItalic:
            return QStringLiteral(" [BoldItalic]");
        default:
            return {};
    }
}

}  // namespace

QString clsQuickPDF::Autore() {
    return QStringLiteral("Veltrano");
}

QString clsQuickPDF::Diritti() {
    return QStringLiteral("Copyright Veltrano - Tutti i diritti riservati");
}

QString clsQuickPDF::ProgrammaCreatore() {
    return vb::ProgrammaEVersione();
}

clsQuickPDF::clsQuickPDF() {
    Title(QStringLiteral("(senza titolo)"));
    PaperSize(pdfA4);
    m_PDF = std::make_unique<pdf::DocumentoPdf>();
}

clsQuickPDF::~clsQuickPDF() = default;

// Creates the document on demand, so the first call after ClosePDFFile starts an empty one.
// References obtained before that close are no longer valid.
pdf::DocumentoPdf& clsQuickPDF::Documento() {
    if (!m_PDF) m_PDF = std::make_unique<pdf::DocumentoPdf>();
    return *m_PDF;
}

// With millimetres in force 25.4 gives 72 points, and with twips 1440 gives the same.
float clsQuickPDF::ToPoints(float valore) const {
    switch (m_ScaleMode) {
        case pdf72PxInch:
            return valore;
        case pdfInch:
            return valore * 72.0f;
        case pdfMillimeter:
            return valore * 72.0f / 25.4f;
        case pdfCentimeter:
            return valore * 72.0f / 2.54f;
        case pdfTwips:
            return valore / 20.0f;
        default:
            return 0;
    }
}

// Converted at once, so ScaleMode must be set before this call, and this call must come before
// InitPDFFile, which reads the result.
void clsQuickPDF::UserPaperSize(float larghezza, float altezza) {
    larghezzaUtente_ = ToPoints(larghezza);
    altezzaUtente_ = ToPoints(altezza);
}

// Runs at the start and again just before saving, so the document is handed the title as it stands
// at the close too.
void clsQuickPDF::informazioni() {
    pdf::DocumentoPdf& d = Documento();
    d.ImpostaInformazione(2, m_Title);
    d.ImpostaInformazione(3, QString());
    d.ImpostaInformazione(1, Autore());
    d.ImpostaInformazione(5, ProgrammaCreatore());
    d.ImpostaInformazione(6, Diritti());
}

void clsQuickPDF::InitPDFFile(const QString& strFileName) {
    // The document takes its information as it begins: the title is given before the file.
    informazioni();
    QString nome;
    if (m_PaperSize == pdfA4)
        nome = QStringLiteral("A4");
    else if (m_PaperSize == pdfA4Orizzontale)
        nome = QStringLiteral("A4 Landscape");
    m_FileName = strFileName;
    // A refused size is reported and nothing more: the file name is already stored and the
    // document stays open for drawing.
    const int esito = m_PaperSize == pdfUser
                          ? Documento().ImpostaFormatoPunti(QSizeF(larghezzaUtente_, altezzaUtente_))
                          : Documento().ImpostaFormato(nome);
    if (esito != 1)
        messaggio(QStringLiteral("Errore SetPageSize('") + nome +
                  QStringLiteral("') in function InitPDFFile"));
}

void clsQuickPDF::LoadFont(const QString& Name, const QString& BaseFont, long Options) {
    if (m_Fonts.contains(chiave(Name)))
        throw vb::Errore(457, QStringLiteral("Il font \"%1\" è già registrato nel documento PDF.").arg(Name),
                         kOrigine);
    const QString nomeLibreria = BaseFont + suffissoStile(Options);
    // The report's face as the installed face that stands in for it, as on paper.
    const int id = Documento().AggiungiFont(FacciaInstallata(BaseFont) + suffissoStile(Options));
    // The name stays unregistered after a refusal, so a later DrawText with it raises an error.
    if (id == 0) {
        messaggio(QStringLiteral("Il font ") + nomeLibreria +
                  QStringLiteral(" non può essere aggiunto al pdf!"));
        return;
    }
    m_Fonts.insert(chiave(Name), id);
}

bool clsQuickPDF::LoadImgFromBMPFile(const QString& Name, const QString& Filename, long) {
    if (m_Images.contains(chiave(Name)))
        throw vb::Errore(
            457, QStringLiteral("L'immagine \"%1\" è già registrata nel documento PDF.").arg(Name), kOrigine);
    const int id = Documento().AggiungiImmagine(Filename);
    if (id == 0) {
        messaggio(QStringLiteral("L'immagine ") + Filename +
                  QStringLiteral(" non può essere aggiunta al pdf!"));
        return false;
    }
    // DrawImg goes from name to id to path and puts the path in its row. The picture is therefore
    // handed to disegno_ under that same path.
    m_Images.insert(chiave(Name), id);
    percorsiImmagini_.insert(id, Filename);
    disegno_.ImpostaImmagine(Filename, Documento().Immagine(id));
    return true;
}

void clsQuickPDF::StartObject(const QString&, long) {}

void clsQuickPDF::SetColorFill(long rgb) {
    coloreRiempimento_ = coloreRgb(rgb);
}

void clsQuickPDF::SetTextColor(long rgb) {
    coloreTesto_ = coloreRgb(rgb);
}

void clsQuickPDF::SetTextHorizontalScaling(float) {}

void clsQuickPDF::SetColorStroke(long rgb) {
    coloreLinea_ = coloreRgb(rgb);
}

// Shares stileLinea_ with SetDrawStyle, so the later call of the two wins. The lengths are not
// kept: 3 and 0 select the same style 1 as 5 and 2.
void clsQuickPDF::SetDash(float dash_on, float dash_off) {
    stileLinea_ = (ToPoints(dash_on) == 0 && ToPoints(dash_off) == 0) ? 0 : 1;
}

void clsQuickPDF::SetDrawStyle(long stile) {
    stileLinea_ = stile >= 0 && stile <= 6 ? int(stile) : 0;
}

void clsQuickPDF::SetFillStyle(long stile) {
    riempimento_ = stile >= 0 && stile <= 7 ? int(stile) : 0;
}

// Held in points, so a later change of ScaleMode leaves the width as it was.
void clsQuickPDF::SetLineWidth(float W) {
    spessore_ = ToPoints(W);
}

double clsQuickPDF::ascissa(float x) const {
    return double(ToPoints(x)) * kTwipsPerPunto;
}

// Flips the vertical axis: on a page 842 points high, y = 800 points lies 42 points below the top,
// which is 840 twips. Being const, it cannot create a document through Documento() and takes a
// height of 0 when there is none.
double clsQuickPDF::ordinata(float y) const {
    const double altezza = m_PDF ? m_PDF->FormatoPunti().height() : 0;
    return (altezza - double(ToPoints(y))) * kTwipsPerPunto;
}

QPainter* clsQuickPDF::pittore() {
    return Documento().Pittore();
}

// Without a painter the item is dropped silently, whereas DrawText shows a message.
void clsQuickPDF::disegna(const RigaSpool& riga) {
    if (QPainter* p = pittore()) disegno_.DisegnaRiga(*p, riga);
}

void clsQuickPDF::DrawText(float x, float y, const QString& strTemp, const QString& FontName, float FontSize,
                           long Align, float Rotate) {
    // The last font drawn with is found again without folding its name.
    if (FontName != ultimoNomeFont_) {
        // The test above compares exact spelling, so the same font in another letter case comes
        // through here and is still found by its folded key.
        const auto it = m_Fonts.constFind(chiave(FontName));
        if (it == m_Fonts.constEnd())
            throw vb::Errore(
                vb::Errore::kChiamataNonValida,
                QStringLiteral("Il font \"%1\" non è registrato nel documento PDF.").arg(FontName), kOrigine);
        ultimoNomeFont_ = FontName;
        ultimoFont_ = Documento().Font(it.value());
    }
    QPainter* p = pittore();
    if (!ultimoFont_ || !p) {
        messaggio(QStringLiteral("Errore inserimento testo"));
        return;
    }
    RigaSpool r;
    r.tipo = RigaSpool::Tipo::Testo;
    r.faccia = ultimoFont_->faccia;
    r.grassetto = ultimoFont_->grassetto;
    r.corsivo = ultimoFont_->corsivo;
    r.punti = FontSize;
    r.colore = coloreTesto_;
    r.testo = strTemp;
    // The character cell on this page: its bottom lies one point below the point given.
    const QFontMetricsF& metriche =
        disegno_.FontPer(p->device(), r.faccia, FontSize, r.grassetto, r.corsivo, false, false).metriche;
    // Offset from the given point to the left edge of the text: a text 600 wide starts at -300
    // when centred and at -600 when right-aligned.
    double sinistra = 0;
    if (Align == pdfCenter)
        sinistra = -metriche.horizontalAdvance(strTemp) / 2;
    else if (Align == pdfAlignRight)
        sinistra = -metriche.horizontalAdvance(strTemp);
    // The top of the cell is its bottom, 20 twips below the point, less its height: with the point
    // at 840 and a height of 240 it is 840 + 20 - 240 = 620.
    if (Rotate == 0) {
        // Drawn in the page's own coordinates: the painter is this writer's alone, and every
        // other item sets what it draws with.
        disegno_.DisegnaTestoA(
            *p, r, QPointF(ascissa(x) + sinistra, ordinata(y) + (kTwipsPerPunto - metriche.height())));
        return;
    }
    // The origin moves to the given point before the rotation, so the text turns about that point
    // and not about the page corner. Qt turns clockwise for positive angles, so the minus sign
    // makes a positive Rotate turn counter-clockwise. The restore matters because unrotated text
    // relies on the page's own coordinates.
    p->save();
    p->translate(ascissa(x), ordinata(y));
    p->rotate(-double(Rotate));
    p->translate(sinistra, kTwipsPerPunto - metriche.height());
    disegno_.DisegnaTestoA(*p, r, QPointF(0, 0));
    p->restore();
}

// The first call adds no page and answers 0, since drawing begins on the page the document starts
// with. ClosePDFFile sets the flag again for the next document.
short clsQuickPDF::BeginPage() {
    if (m_FirstPage) {
        m_FirstPage = false;
        return 0;
    }
    return short(Documento().NuovaPagina());
}

RigaSpool clsQuickPDF::rigaLinea(RigaSpool::Tipo tipo) const {
    RigaSpool r;
    r.tipo = tipo;
    r.colore = coloreLinea_;
    r.coloreRiempimento = coloreRiempimento_;
    r.stileLinea = stileLinea_;
    r.riempimento = riempimento_;
    // Device pixels of the page are twips.
    r.spessore = int(qMax(1L, unita::ArrotondaPari(double(spessore_) * kTwipsPerPunto)));
    return r;
}

// The box extends downwards from its corner whatever the sign of ydim: on a page 842 points high,
// y = 800 and ydim = -100 give 840 and 2840 twips. The sign of xdim is kept, so a negative width
// puts x2 to the left of x. Far edges are summed before rounding, so the error of the first edge
// is not carried over.
void clsQuickPDF::Rectangle(float x, float y, float xdim, float ydim, long Options, float) {
    RigaSpool r = rigaLinea(RigaSpool::Tipo::Box);
    const double sinistra = ascissa(x);
    const double alto = ordinata(y);
    r.x = unita::ArrotondaPari(sinistra);
    r.y = unita::ArrotondaPari(alto);
    r.x2 = unita::ArrotondaPari(sinistra + double(ToPoints(xdim)) * kTwipsPerPunto);
    r.y2 = unita::ArrotondaPari(alto + std::fabs(double(ToPoints(ydim))) * kTwipsPerPunto);
    // These overrides change this row alone, and the styles set by the caller stay in force for
    // later items. Stroked matches neither test and keeps both outline and interior.
    if (Options == Closed) r.riempimento = 1;  // outline only
    if (Options == Filled) r.stileLinea = 5;   // interior only
    disegna(r);
}

// Stored in points, so the unit may change between MoveTo and LineTo without shifting the start.
void clsQuickPDF::MoveTo(float x, float y) {
    m_PenX = ToPoints(x);
    m_PenY = ToPoints(y);
}

// The pen stays at the MoveTo point, so a joined segment needs its own MoveTo first.
void clsQuickPDF::LineTo(float x, float y) {
    RigaSpool r = rigaLinea(RigaSpool::Tipo::Linea);
    // The pen is already in points, and passing it through ascissa and ordinata would convert it a
    // second time.
    const double altezza = Documento().FormatoPunti().height();
    r.x = unita::ArrotondaPari(double(m_PenX) * kTwipsPerPunto);
    r.y = unita::ArrotondaPari((altezza - double(m_PenY)) * kTwipsPerPunto);
    r.x2 = unita::ArrotondaPari(ascissa(x));
    r.y2 = unita::ArrotondaPari(ordinata(y));
    disegna(r);
}

void clsQuickPDF::DrawImg(const QString& Name, float DestX, float DestY, float ImgWidth, float ImgHeight) {
    const auto it = m_Images.constFind(chiave(Name));
    if (it == m_Images.constEnd())
        throw vb::Errore(vb::Errore::kChiamataNonValida,
                         QStringLiteral("L'immagine \"%1\" non è registrata nel documento PDF.").arg(Name),
                         kOrigine);
    RigaSpool r;
    r.tipo = RigaSpool::Tipo::Immagine;
    r.percorso = percorsiImmagini_.value(it.value());
    r.x = unita::ArrotondaPari(ascissa(DestX));
    r.y = unita::ArrotondaPari(ordinata(DestY));
    // A size that rounds to 0 or is negative becomes 1 twip.
    r.larghezza = qMax(1L, unita::ArrotondaPari(double(ToPoints(ImgWidth)) * kTwipsPerPunto));
    r.altezza = qMax(1L, unita::ArrotondaPari(double(ToPoints(ImgHeight)) * kTwipsPerPunto));
    disegna(r);
}

bool clsQuickPDF::ClosePDFFile() {
    pdf::DocumentoPdf& d = Documento();
    informazioni();
    // A file of that name is replaced only by a whole new one: a failure leaves it as it was.
    const bool scritto = d.Salva(m_FileName) == 1;
    // Copied straight after Salva, because building the message or showing the box may change
    // errno.
    const int numero = errno;
    if (!scritto)
        messaggio(QStringLiteral("Errore creazione ") + m_FileName + QStringLiteral(": ") +
                  os::DescrizioneErroreSistema(numero));
    // The document is dropped even when saving failed, so a second ClosePDFFile would save a new,
    // empty one. The font remembered by DrawText came from this document and goes with it.
    m_PDF.reset();
    ultimoNomeFont_.clear();
    ultimoFont_.reset();
    m_FirstPage = true;
    return scritto;
}

}  // namespace printengine
