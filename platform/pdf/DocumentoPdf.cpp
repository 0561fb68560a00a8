/*
 * Builds a PDF in memory with Qt's PDF writer and passes the finished bytes to the file writer on
 * saving. Sizes, fonts, pictures and information are collected first; avvia, reached from Pittore,
 * NuovaPagina and Salva, begins painting once and fixes the metadata at that moment. A list of
 * sizes grows with each page begun, so that saving can correct the page boxes in the same order.
 * Saving ends the painter, closes the buffer, patches the bytes and writes them; from then on new
 * pages, sizes and painting are refused.
 */
#include "platform/pdf/DocumentoPdf.h"

#include "platform/os/PermessiDati.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QList>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

namespace pdf {

namespace {

// Width and height are taken as they stand, so a landscape page is a portrait layout with its
// sides swapped. ExactMatch keeps Qt from choosing a standard size close to the one asked for, and
// the zero margins put the painter's origin on the corner of the sheet.
QPageLayout impaginazione(const QSizeF& punti) {
    return QPageLayout(QPageSize(punti, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

const QSizeF kA4(595.276, 841.89);

QString xml(const QString& testo) {
    return testo.toHtmlEscaped();
}

// The page boxes with the pages' exact size: the PDF engine writes whole points
// ("/MediaBox [0 0 595.000000 842.000000]"); each is rewritten in place with the size of its
// page ("595.275591 841.889764" for A4), padded with blanks to the same length so that no
// offset of the file moves.
void misureEsatte(QByteArray& dati, const QList<QSizeF>& formati) {
    static const QRegularExpression scatola(
        QStringLiteral("/MediaBox \\[0 0 (\\d+\\.\\d+) (\\d+\\.\\d+)\\]"));
    // Latin-1 gives one character per byte, so a match's position in the text is also its offset
    // in the data; equal-length replacements keep that true through the loop.
    const QString testo = QString::fromLatin1(dati);
    qsizetype pagina = 0;
    for (QRegularExpressionMatchIterator it = scatola.globalMatch(testo);
         it.hasNext() && pagina < formati.size();) {
        const QRegularExpressionMatch m = it.next();
        // The counter moves before the length check, so a box left alone does not shift the sizes
        // of the boxes after it.
        const QSizeF f = formati.at(pagina++);
        QByteArray esatta =
            QByteArray::number(f.width(), 'f', 6) + ' ' + QByteArray::number(f.height(), 'f', 6);
        // The span covers both numbers and the blank between them: 21 bytes for "595.000000
        // 842.000000". A longer text would move what follows, so that box keeps its whole points.
        const qsizetype lunghezza = m.capturedEnd(2) - m.capturedStart(1);
        if (esatta.size() > lunghezza) continue;
        esatta.append(QByteArray(lunghezza - esatta.size(), ' '));
        dati.replace(m.capturedStart(1), lunghezza, esatta);
    }
}

}  // namespace

// The order of the members matters: the buffer writes into dati, the writer into the buffer, and
// the painter draws on the writer. Destruction runs in reverse, so each user goes before what it
// uses.
struct DocumentoPdf::Interno {
    QByteArray dati;
    QBuffer buffer{&dati};
    std::unique_ptr<QPdfWriter> writer;
    QPainter pittore;
    QSizeF formato = kA4;
    // A registration number is the position in its list plus one; entries are not removed, so a
    // number once given stays valid.
    QList<FontPdf> font;
    QList<QImage> immagini;
    QMap<int, QString> informazioni;
    QList<QSizeF> formati;  // the size of each page begun
};

DocumentoPdf::DocumentoPdf() : d_(std::make_unique<Interno>()) {
    d_->buffer.open(QIODevice::WriteOnly);
    d_->writer = std::make_unique<QPdfWriter>(&d_->buffer);
    d_->writer->setResolution(kRisoluzione);
    d_->writer->setPageLayout(impaginazione(d_->formato));
}

DocumentoPdf::~DocumentoPdf() {
    if (d_->pittore.isActive()) d_->pittore.end();
}

int DocumentoPdf::ImpostaFormato(const QString& nome) {
    if (nome == QLatin1String("A4")) return ImpostaFormatoPunti(kA4);
    if (nome == QLatin1String("A4 Landscape")) return ImpostaFormatoPunti(kA4.transposed());
    return 0;
}

int DocumentoPdf::ImpostaFormatoPunti(const QSizeF& punti) {
    // The negated comparisons refuse NaN as well as zero and negative sides.
    if (finito_ || !(punti.width() > 0) || !(punti.height() > 0)) return 0;
    d_->formato = punti;
    d_->writer->setPageLayout(impaginazione(punti));
    return 1;
}

// Gives the last size accepted; when set while a page is being drawn, it is already the size of
// the next one.
QSizeF DocumentoPdf::FormatoPunti() const {
    return d_->formato;
}

// The style suffix must match in case, the family need not: "liberation sans [Bold]" loses its
// last 7 characters, and the face is stored as the system spells it. Registering the same name
// twice gives two numbers.
int DocumentoPdf::AggiungiFont(const QString& nome) {
    FontPdf f;
    QString faccia = nome.trimmed();
    struct Stile {
        const char* suffisso;
        bool grassetto;
        bool corsivo;
    };
    for (const Stile& s : {Stile{" [BoldItalic]", true, true}, Stile{" [Bold]", true, false},
                           Stile{" [Italic]", false, true}}) {
        if (faccia.endsWith(QLatin1String(s.suffisso))) {
            faccia.chop(qsizetype(qstrlen(s.suffisso)));
            f.grassetto = s.grassetto;
            f.corsivo = s.corsivo;
            break;
        }
    }
    faccia = faccia.trimmed();
    const QStringList installate = QFontDatabase::families();
    const auto trovata = std::find_if(installate.begin(), installate.end(), [&](const QString& n) {
        return n.compare(faccia, Qt::CaseInsensitive) == 0;
    });
    if (faccia.isEmpty() || trovata == installate.end()) return 0;
    f.faccia = *trovata;
    d_->font << f;
    return int(d_->font.size());
}

std::optional<FontPdf> DocumentoPdf::Font(int numero) const {
    if (numero < 1 || numero > d_->font.size()) return std::nullopt;
    return d_->font.at(numero - 1);
}

int DocumentoPdf::AggiungiImmagine(const QString& percorso) {
    QImageReader lettore(percorso);
    lettore.setDecideFormatFromContent(true);
    const QImage immagine = lettore.read();
    if (immagine.isNull()) return 0;
    d_->immagini << immagine;
    return int(d_->immagini.size());
}

QImage DocumentoPdf::Immagine(int numero) const {
    if (numero < 1 || numero > d_->immagini.size()) return {};
    return d_->immagini.at(numero - 1);
}

QByteArray DocumentoPdf::metadati() const {
    const auto& info = d_->informazioni;
    // One arg call fills the markers in a single pass, so a title that itself contains "%2" stays
    // as typed. The markers do not follow the entry numbers: %1 takes entry 2 and %2 entry 1.
    // Entries not set give empty elements.
    const QString xmp =
        QStringLiteral(
            "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
            "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
            "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
            "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
            "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
            "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%3</rdf:li></rdf:Alt></dc:description>\n"
            "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">%4</rdf:li></rdf:Alt></dc:rights>\n"
            "<pdf:Keywords>%5</pdf:Keywords>\n<xmp:CreatorTool>%6</xmp:CreatorTool>\n"
            "</rdf:Description>\n</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>")
            .arg(xml(info.value(2)), xml(info.value(1)), xml(info.value(3)), xml(info.value(6)),
                 xml(info.value(4)), xml(info.value(5)));
    return xmp.toUtf8();
}

// Safe to repeat: once the painter is active it returns at once, so the metadata and the first
// page's size are recorded a single time. If painting cannot begin, no size is recorded and a
// later call tries again.
bool DocumentoPdf::avvia() {
    if (finito_) return false;
    if (d_->pittore.isActive()) return true;
    // The information goes into the file as the document begins.
    d_->writer->setTitle(d_->informazioni.value(2));
    d_->writer->setCreator(d_->informazioni.value(5));
    d_->writer->setDocumentXmpMetadata(metadati());
    if (!d_->pittore.begin(d_->writer.get())) return false;
    d_->formati << d_->formato;
    return true;
}

// On an untouched document avvia begins page 1 and newPage then adds the second, so the first call
// returns 2 and leaves page 1 blank.
int DocumentoPdf::NuovaPagina() {
    if (!avvia()) return 0;
    d_->writer->newPage();
    d_->formati << d_->formato;
    return ++pagine_;
}

QPainter* DocumentoPdf::Pittore() {
    return avvia() ? &d_->pittore : nullptr;
}

void DocumentoPdf::ImpostaInformazione(int voce, const QString& testo) {
    if (voce >= 1 && voce <= 6) d_->informazioni.insert(voce, testo);
}

QString DocumentoPdf::Informazione(int voce) const {
    return d_->informazioni.value(voce);
}

int DocumentoPdf::Salva(const QString& percorso) {
    if (finito_ || !avvia()) return 0;
    // Ending the painter makes the engine write the rest of the PDF into the buffer, so it must
    // come before the buffer closes and the page boxes are patched. Because avvia ran first, a
    // document never drawn on is saved with one blank page.
    d_->pittore.end();
    finito_ = true;
    d_->buffer.close();
    misureEsatte(d_->dati, d_->formati);
    // The mode of the folder's rule; a failure leaves no file, nor the old one changed.
    const int numero = os::ScriviFileDati(percorso, d_->dati);
    d_->dati.clear();
    // Set last, so that releasing the data cannot overwrite it.
    if (numero != 0) errno = numero;  // the cause, for the caller's message
    return numero == 0 ? 1 : 0;
}

}  // namespace pdf
