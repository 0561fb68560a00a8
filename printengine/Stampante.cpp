/*
 * Keeps the drawing state of a printer and the life of its document, and leaves the device itself
 * to virtual functions of the subclass. Drawing goes through pronta, which opens the document on
 * first use and starts a page that NewPage asked for; EndDoc and KillDoc close the document and
 * drop the painter, whose existence is what marks a document as open. Measures are taken in device
 * pixels and handed out in twips. One shared pointer for the process names the current printer and
 * is filled on first demand.
 */
#include "printengine/Stampante.h"

#include "printengine/DisegnoPagina.h"
#include "printengine/Facce.h"
#include "printengine/StampanteQt.h"
#include "printengine/StampanteVirtuale.h"
#include "printengine/Unita.h"

#include "platform/vb/Errore.h"

#include <QRawFont>

#include <QPainter>
#include <QPrinterInfo>

namespace printengine {

namespace {

[[noreturn]] void valoreNonValido() {
    throw vb::Errore(380, QStringLiteral("Valore di proprietà non valido."), QStringLiteral("Printer"));
}

// Returns a reference, so callers can replace the current printer through it as well as read it.
std::shared_ptr<Stampante>& corrente() {
    static std::shared_ptr<Stampante> s;
    return s;
}

// Works on a copy, so the caller's text keeps its CRLF pairs. A lone CR is no break, and a final
// break gives one more, empty row: "a\r\n" counts as two.
QStringList righeDi(const QString& testo) {
    return QString(testo).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
}

}  // namespace

Stampante::Stampante() = default;

// Defined here because the header only declares QPainter, and the unique_ptr needs the complete
// type to delete it.
Stampante::~Stampante() = default;

// At 600 pixels per inch a sheet 4961 pixels wide gives 4961 * 1440 / 600 = 11906.4 twips.
double Stampante::Width() const {
    return PixelATwips(Foglio().width());
}

double Stampante::Height() const {
    return PixelATwips(Foglio().height());
}

double Stampante::ScaleWidth() const {
    return PixelATwips(AreaStampabile().width());
}

double Stampante::ScaleHeight() const {
    return PixelATwips(AreaStampabile().height());
}

int Stampante::PhysicalOffsetX() const {
    return AreaStampabile().left();
}

int Stampante::PhysicalOffsetY() const {
    return AreaStampabile().top();
}

double Stampante::PixelATwips(double pixel) const {
    return unita::PixelATwips(pixel, Dpi());
}

void Stampante::DrawStyle(int stile) {
    // Checked before the assignment, so a refused value leaves the old style in force.
    if (stile < 0 || stile > 6) valoreNonValido();
    drawStyle_ = stile;
}

void Stampante::DrawWidth(int larghezza) {
    if (larghezza < 1 || larghezza > 32767) valoreNonValido();
    drawWidth_ = larghezza;
}

void Stampante::FillStyle(int stile) {
    if (stile < 0 || stile > 7) valoreNonValido();
    fillStyle_ = stile;
}

QFont Stampante::FontCorrente() {
    // Called for its side effect: it rebuilds fontQt_ when font_ has changed.
    Metriche();
    return fontQt_;
}

const QFontMetricsF& Stampante::Metriche() {
    // Font() hands out a mutable reference, so a change of a member goes unnoticed when it
    // happens. The font last measured is therefore compared with the current one at each call. The
    // reference returned belongs to this cache, and a call after a font change replaces the object
    // behind it.
    if (!metriche_ || fontMisurato_ != font_) {
        fontQt_ =
            FontQt(font_.Name, font_.Size, font_.Bold, font_.Italic, font_.Strikethrough, font_.Underline);
        metriche_.emplace(fontQt_, DispositivoMisura());
        fontMisurato_ = font_;
    }
    return *metriche_;
}

double Stampante::TextWidth(const QString& testo) {
    const QFontMetricsF& m = Metriche();
    double massima = 0;
    if (!testo.contains(u'\n')) return PixelATwips(m.horizontalAdvance(testo));
    for (const QString& riga : righeDi(testo)) massima = qMax(massima, m.horizontalAdvance(riga));
    return PixelATwips(massima);
}

double Stampante::TextWidthDisegnata(const QString& testo) {
    const QFont f = FontCorrente();
    QRawFont grezzo = QRawFont::fromFont(f);
    // Without a usable raw font there are no design units to divide by, so the layout measure is
    // returned instead.
    if (!grezzo.isValid() || grezzo.unitsPerEm() <= 0) return TextWidth(testo);
    // At a size of one unit per font unit the advances are the design's own.
    grezzo.setPixelSize(grezzo.unitsPerEm());
    double unita = 0;
    for (const QPointF& a :
         grezzo.advancesForGlyphIndexes(grezzo.glyphIndexesForString(testo), QRawFont::UseDesignMetrics))
        unita += a.x();
    // Units over units per em, times the point size, give points, and a point is 20 twips: 1024
    // units of a 2048-unit font at 10 points make 0.5 * 10 * 20 = 100 twips.
    return unita / grezzo.unitsPerEm() * f.pointSizeF() * 20.0;
}

double Stampante::TextHeight(const QString& testo) {
    const int righe = testo.contains(u'\n') ? int(righeDi(testo).size()) : 1;
    return PixelATwips(Metriche().height() * righe);
}

bool Stampante::pronta(QString* errore) {
    if (!pittore_) {
        auto p = std::make_unique<QPainter>();
        // The painter is kept only once the device has accepted the document, so after a refusal
        // no document counts as open and the next call tries again.
        if (!ApriDocumento(*p, errore)) return false;
        pittore_ = std::move(p);
        paginaPendente_ = false;
    } else if (paginaPendente_) {
        PaginaSuccessiva(*pittore_);
        paginaPendente_ = false;
    }
    return true;
}

bool Stampante::Prova(QString* errore) {
    return pronta(errore);
}

bool Stampante::IniziaPagina(QString* errore) {
    return pronta(errore);
}

bool Stampante::Disegna(const RigaSpool& riga, QString* errore) {
    if (!pronta(errore)) return false;
    // Device pixels per twip, the same on both axes: at 600 pixels per inch, 1440 twips become 600
    // pixels.
    const double scala = Dpi() / unita::kTwipsPerPollice;
    DisegnoPagina(scala, scala).DisegnaRiga(*pittore_, riga);
    return true;
}

void Stampante::NewPage() {
    // Only sets a mark, so several calls in a row still give a single new page, and a call with no
    // document open is ignored.
    if (pittore_) paginaPendente_ = true;
}

void Stampante::EndDoc() {
    if (!pittore_) return;
    // The device still needs the painter to close the document, so it is destroyed only
    // afterwards.
    ChiudiDocumento(*pittore_, false);
    pittore_.reset();
    paginaPendente_ = false;
}

void Stampante::KillDoc() {
    if (!pittore_) return;
    ChiudiDocumento(*pittore_, true);
    pittore_.reset();
    paginaPendente_ = false;
}

bool Stampante::DocumentoAperto() const {
    return pittore_ != nullptr;
}

std::shared_ptr<Stampante> StampanteCorrente() {
    std::shared_ptr<Stampante>& s = corrente();
    // The choice is made once and kept: a default printer installed later is not seen until the
    // pointer is set to null.
    if (!s) {
        const QPrinterInfo predefinita = QPrinterInfo::defaultPrinter();
        if (!predefinita.isNull())
            s = std::make_shared<StampanteQt>(predefinita);
        else
            s = std::make_shared<StampanteVirtuale>();
    }
    return s;
}

void ImpostaStampanteCorrente(std::shared_ptr<Stampante> stampante, bool conservaStato) {
    std::shared_ptr<Stampante>& s = corrente();
    // Orientation and copies are not carried over; they stay as the new printer has them.
    if (conservaStato && s && stampante && s != stampante) {
        stampante->CurrentX(s->CurrentX());
        stampante->CurrentY(s->CurrentY());
        stampante->Font(s->Font());
        stampante->ForeColor(s->ForeColor());
        stampante->DrawStyle(s->DrawStyle());
        stampante->DrawWidth(s->DrawWidth());
        stampante->FillStyle(s->FillStyle());
        stampante->FillColor(s->FillColor());
    }
    // When this was the last owner of the old printer, it is destroyed here, and the destructors
    // of both devices abandon a document still open.
    s = std::move(stampante);
}

}  // namespace printengine
