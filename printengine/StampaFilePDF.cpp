// The PDF renderer: the pages of the range drawn into one PDF file through the writer
// clsQuickPDF, at the places where the spool laid them out, the file then opened unless it is
// meant to be sent or the output was stopped.
#include "printengine/PEStampaInCorso.h"

#include "printengine/CodificaSpool.h"
#include "printengine/Facce.h"
#include "printengine/QDPrinterEngine.h"
#include "printengine/SorgentePagine.h"
#include "printengine/Spool.h"
#include "printengine/Stampante.h"
#include "printengine/Unita.h"
#include "printengine/clsQuickPDF.h"

#include "platform/os/LavoroAvanti.h"
#include "platform/vb/Stringhe.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <map>

namespace printengine {

namespace {

// A4 within a millimetre either way: the page keeps the library's own size names.
bool formatoA4(double larghezzaTwips, double altezzaTwips) {
    const double a4Lato = unita::MmATwips(210), a4Altezza = unita::MmATwips(297),
                 tolleranza = unita::MmATwips(1);
    return (std::abs(larghezzaTwips - a4Lato) <= tolleranza &&
            std::abs(altezzaTwips - a4Altezza) <= tolleranza) ||
           (std::abs(larghezzaTwips - a4Altezza) <= tolleranza &&
            std::abs(altezzaTwips - a4Lato) <= tolleranza);
}

// What the renderer keeps across the rows and pages of one output.
class Scrittura {
  public:
    Scrittura(clsQuickPDF& pdf, Stampante& stampante) : pdf_(pdf), stampante_(stampante) {
        altezzaPagina_ = stampante.Height();
        pixelPerTwip_ = stampante.Dpi() / unita::kTwipsPerPollice;
    }

    // Fonts and pictures are registered once, the first time a row needs them (a range that
    // grows while the job spools brings new ones).
    void RegistraFont(const QString& font) {
        if (fontRegistrati_.contains(font.toCaseFolded())) return;
        fontRegistrati_.insert(font.toCaseFolded());
        const codifica::FontTesto f = codifica::LeggiTestoFont(font);
        const long stile = f.grassetto ? (f.corsivo ? clsQuickPDF::pdfBoldItalic : clsQuickPDF::pdfBold)
                                       : (f.corsivo ? clsQuickPDF::pdfItalic : clsQuickPDF::pdfNormal);
        pdf_.LoadFont(font, f.faccia, stile);
    }
    // A picture's key: its order among the pictures of the output (two files are two pictures
    // whatever their names).
    QString RegistraImmagine(const QString& percorso) {
        const auto it = immagini_.constFind(percorso);
        if (it != immagini_.constEnd()) return it.value();
        const QString chiave = QStringLiteral("IMG%1").arg(immagini_.size() + 1);
        immagini_.insert(percorso, chiave);
        pdf_.LoadImgFromBMPFile(chiave, percorso, clsQuickPDF::pdfRGB);
        return chiave;
    }

    void Riga(const QString& font, const RigaSpool& r) {
        switch (r.tipo) {
            case RigaSpool::Tipo::Testo:
                testo(font, r);
                break;
            case RigaSpool::Tipo::Linea:
            case RigaSpool::Tipo::Box:
                linea(r);
                break;
            case RigaSpool::Tipo::Immagine:
                immagine(r);
                break;
        }
    }

  private:
    void testo(const QString& font, const RigaSpool& r) {
        RegistraFont(font);
        if (font != ultimoFont_) {
            // The height of "Ap" in the row's font on the printer the job was laid out on.
            const QFontMetricsF m(
                FontQt(r.faccia, r.punti, r.grassetto, r.corsivo, r.barrato, r.sottolineato),
                stampante_.DispositivoMisura());
            ultimoFont_ = font;
            altezzaTesto_ = unita::ArrotondaPari(stampante_.PixelATwips(m.height()));
        }
        if (r.colore != coloreTesto_) {
            coloreTesto_ = r.colore;
            pdf_.SetTextColor(long(r.colore));
        }
        const double y = altezzaPagina_ - double(r.y) - double(altezzaTesto_) + 20;
        pdf_.DrawText(float(r.x), float(y), vb::RTrim(r.testo), font, float(r.punti),
                      clsQuickPDF::pdfAlignLeft, 0);
    }

    void linea(const RigaSpool& r) {
        if (r.stileLinea != stileLinea_) {
            stileLinea_ = r.stileLinea;
            pdf_.SetDrawStyle(r.stileLinea);
        }
        // The width is pixels of the printer the job was laid out on.
        const double larghezza = double(r.spessore) / pixelPerTwip_;
        if (r.spessore != spessore_) {
            spessore_ = r.spessore;
            pdf_.SetLineWidth(float(larghezza));
        }
        if (r.coloreRiempimento != coloreRiempimento_) {
            coloreRiempimento_ = r.coloreRiempimento;
            pdf_.SetColorFill(long(r.coloreRiempimento));
        }
        if (r.colore != coloreLinea_) {
            coloreLinea_ = r.colore;
            pdf_.SetColorStroke(long(r.colore));
        }
        const double y0 = altezzaPagina_ - double(r.y), y1 = altezzaPagina_ - double(r.y2);
        if (r.tipo == RigaSpool::Tipo::Box) {
            // Boxes as on paper: the top-left corner of the two given, the interior as the
            // fill style says (1 transparent: the outline only).
            if (r.riempimento != riempimento_ && r.riempimento != 1) {
                riempimento_ = r.riempimento;
                pdf_.SetFillStyle(r.riempimento);
            }
            pdf_.Rectangle(float(qMin(r.x, r.x2)), float(qMax(y0, y1)), float(std::abs(r.x2 - r.x)),
                           float(std::abs(y1 - y0)),
                           r.riempimento == 1 ? clsQuickPDF::Closed : clsQuickPDF::Stroked, 0);
        } else {
            pdf_.MoveTo(float(r.x), float(y0));
            pdf_.LineTo(float(r.x2), float(y1));
        }
    }

    void immagine(const RigaSpool& r) {
        const QString chiave = RegistraImmagine(r.percorso);
        double w = double(r.larghezza), h = double(r.altezza);
        if (w == 0 || h == 0) {
            const QSizeF naturale = MisuraNaturaleImmagine(pdf_.Documento().Immagine(indice(chiave)));
            if (w == 0) w = naturale.width();
            if (h == 0) h = naturale.height();
        }
        pdf_.DrawImg(chiave, float(r.x), float(altezzaPagina_ - double(r.y)), float(w), float(h));
    }

    int indice(const QString& chiave) const { return chiave.mid(3).toInt(); }

    clsQuickPDF& pdf_;
    Stampante& stampante_;
    double altezzaPagina_ = 0;
    double pixelPerTwip_ = 1;
    QSet<QString> fontRegistrati_;
    QHash<QString, QString> immagini_;
    QString ultimoFont_;
    long altezzaTesto_ = 0;
    quint32 coloreTesto_ = 0;
    int stileLinea_ = 0;
    int spessore_ = -1;
    quint32 coloreRiempimento_ = 0;
    quint32 coloreLinea_ = 0;
    int riempimento_ = 0;
};

// The pages read ahead, on a thread and a connection of their own, while the page before is
// drawn: a page is asked for only once the job has counted it (its rows are all written).
class PagineAvanti {
  public:
    explicit PagineAvanti(const QString& percorso) : percorso_(percorso) {}
    ~PagineAvanti() { filo_.Ferma(); }
    PagineAvanti(const PagineAvanti&) = delete;
    PagineAvanti& operator=(const PagineAvanti&) = delete;

    void Chiedi(long n) {
        if (richieste_.count(n)) return;
        richieste_.emplace(n, filo_.Avvia([this, n] {
            if (!lettore_.Aperto()) {
                vb::Errore errore(0, {});
                if (!lettore_.Apri(percorso_, &errore)) throw errore;
            }
            return lettore_.PaginaConFont(n);
        }));
    }
    // The rows of the page, in the order written, as LettoreSpool gives them (what the
    // reading raised raised here).
    QList<std::pair<QString, RigaSpool>> Prendi(long n) {
        Chiedi(n);
        const auto it = richieste_.find(n);
        auto futuro = it->second;
        richieste_.erase(it);
        return futuro.get();
    }

  private:
    QString percorso_;
    LettoreSpool lettore_;  // used on the one thread of filo_ only
    std::map<long, std::shared_future<QList<std::pair<QString, RigaSpool>>>> richieste_;
    os::LavoroAvanti filo_{os::LavoroAvanti::Genere::Attesa, 1};
};

}  // namespace

void PEStampaInCorso::StampaPDF(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto, bool email) {
    setWindowTitle(QStringLiteral("Generazione PDF"));
    immagine(imgPDF_, true);
    LettoreSpool spool;
    Intervallo intervallo = avvia(anteprima, tutto, spool);
    const QString file = fileUscita(prn);
    QFile::remove(file);  // a file that cannot be removed shows when the PDF is saved

    Stampante& stampante = *StampanteCorrente();
    clsQuickPDF pdf;
    pdf.Title(Titolo());
    pdf.ScaleMode(clsQuickPDF::pdfTwips);
    pdf.Orientation(clsQuickPDF::pdfPortrait);
    pdf.Margin(0);
    // The page is the one the job was laid out on: A4 as the library names it, or the
    // printer's own paper.
    if (formatoA4(stampante.Width(), stampante.Height())) {
        pdf.PaperSize(prn.Orientamento() == 1 ? clsQuickPDF::pdfA4 : clsQuickPDF::pdfA4Orizzontale);
    } else {
        pdf.PaperSize(clsQuickPDF::pdfUser);
        pdf.UserPaperSize(float(stampante.Width()), float(stampante.Height()));
    }
    pdf.InitPDFFile(file);

    Scrittura scrittura(pdf, stampante);
    for (const QString& font : spool.FontTesti(intervallo.primo, intervallo.ultimo))
        scrittura.RegistraFont(font);
    for (const QString& percorso : spool.Immagini(intervallo.primo, intervallo.ultimo))
        scrittura.RegistraImmagine(percorso);

    PagineAvanti avanti(Spool::Percorso());
    pagine(anteprima, tutto, intervallo, [&](long n) {
        avanti.Chiedi(n);
        if (n + 1 <= intervallo.ultimo) avanti.Chiedi(n + 1);
        const QList<std::pair<QString, RigaSpool>> righe = avanti.Prendi(n);
        pdf.BeginPage();
        for (const auto& [font, riga] : righe) scrittura.Riga(font, riga);
        pdf.EndPage();
    });

    spool.Chiudi();
    // A file that could not be written (its cause told) is neither printed nor opened.
    const bool scritto = pdf.ClosePDFFile();
    prn.Stampato(scritto && tutto && !lAnnulla_);
    if (scritto && !email && !lAnnulla_) apri(file);
    lAnnulla_ = true;
    immagine(imgPDF_, false);
    chiudi();
}

}  // namespace printengine
