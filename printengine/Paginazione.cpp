// Texts and pages: StampaTesto, the page break on demand, the page start (header replayed)
// and the page end (footer, announcement, printer page).
#include "printengine/LavoroStampa.h"

#include "printengine/PEAnteprima.h"
#include "printengine/PEStampaInCorso.h"
#include "printengine/QDPrinterEngine.h"
#include "printengine/Unita.h"

#include "platform/vb/Errore.h"

#include <algorithm>

namespace printengine {

namespace {

const QString kSegnapostoPagina = QStringLiteral("[.PAGINA.]");

}  // namespace

vb::Errore LavoroStampa::LavoroNonAperto() {
    return vb::Errore(
        91, QStringLiteral("Il lavoro di stampa non è aperto: chiamare IniziaStampa prima di stampare."),
        QString::fromLatin1(QDPrinterEngine::kOrigine));
}

// Tells whether the current device positions and records texts as page output. The header and
// footer block devices fail this test, as do peTXT and peCSV, so for them StampaTesto skips
// alignment and the spool.
bool LavoroStampa::versoUscita() const {
    return device == peSTAMPANTE || device == peVIDEO || device == pePDF;
}

// Records one item under the current spool page and, when the device is the printer, also draws it
// at once. A null disegno means the item is recorded but not drawn; without a spool the call
// throws before anything is written.
void LavoroStampa::scriviSpool(const QString& font, const QString& dato, const RigaSpool* disegno) {
    if (!spool_) throw LavoroNonAperto();
    spool_->ScriviRiga(font, dato, nPagineSpool_);
    if (device == peSTAMPANTE && disegno) {
        QString errore;
        if (!prn().Disegna(*disegno, &errore))
            throw vb::Errore(482, QStringLiteral("Errore della stampante: %1").arg(errore),
                             QString::fromLatin1(QDPrinterEngine::kOrigine));
    }
}

// Prints one text and returns true when another text of the same height would no longer fit below
// it. It starts a pending page, resolves the position, breaks the page if needed, then either adds
// the text to the block being defined or sends it to the spool.
bool LavoroStampa::StampaTesto(QString testo, int allineamentoTesto, double riga, double colonna,
                               bool fineRiga) {
    // A header or footer block may be defined before the job is open; body text may not.
    if (!InBlocco() && !aperto_) throw LavoroNonAperto();
    Stampante& p = prn();
    long y = 0, x = 0, h = 0, w = 0, limite = 0;
    // Runs at most twice: a text that does not fit ends the page and comes round again, and
    // inizioPagina then sets paginaFresca_, which stops the second pass. Position and size are
    // worked out again because the new page moves the current point.
    for (;;) {
        // 1-2.
        if (stampaInterrotta) return false;
        if (lNuovaPagina_) inizioPagina();
        // 4-5.
        y = riga != 0 ? unita::Twips(riga + margineSup) : unita::ArrotondaPari(p.CurrentY());
        // Zero means "stay at the current point", while other values are millimetres from the
        // margin. With colonna 10 and margineSin 15 the text goes 25 mm from the page edge.
        x = colonna != 0 ? unita::Twips(colonna + margineSin) : unita::ArrotondaPari(p.CurrentX());
        if (allineamentoTesto == peDEFAULT) allineamentoTesto = allineamento;
        // 6. The page number; while a block is defined the placeholder stays for the replay.
        if (versoUscita() && testo.contains(QLatin1String("[.")) && testo.contains(QLatin1String(".]"))) {
            testo = testo.toUpper();
            testo.replace(kSegnapostoPagina, QString::number(numeroPagina));
        }
        // 7.
        h = unita::ArrotondaPari(p.TextHeight(testo));
        w = unita::ArrotondaPari(p.TextWidth(testo));
        // 8. A text that does not fit ends the page, unless the page holds no text of its body
        // yet: there it stays, so that no text breaks pages without end.
        limite = limiteCorpo();
        if (InBlocco() || lStampaPiede_ || paginaFresca_ || y + h <= limite) break;
        finePagina();
        NuovaPagina();
    }
    // 9-10.
    nAltezzaRiga_ = qMax(nAltezzaRiga_, h);
    // With limite 15000 and h 240, a text at y 14500 gives 14980 and is not the last; at y 14600
    // it gives 15080 and is.
    const bool ultima = y + 2 * h > limite;
    ultimaRiga = ultima;
    // 11.
    if (versoUscita()) {
        // For peDESTRA x is the right edge of the text and for peCENTRATO its middle: with x 5000
        // and w 800 the text starts at 4200 or 4600. The page alignments ignore x and use the
        // margins instead.
        switch (allineamentoTesto) {
            case peDESTRA:
                x -= w;
                break;
            case peCENTRATO:
                x = unita::ArrotondaPari(x - w / 2.0);
                break;
            case peSINISTRAPAGINA:
                x = unita::Twips(margineSin);
                break;
            case peDESTRAPAGINA:
                x = unita::ArrotondaPari(p.ScaleWidth() - unita::Twips(margineDes) - w);
                break;
            case peCENTRATOPAGINA:
                x = unita::ArrotondaPari(
                    unita::Twips(margineSin) +
                    (p.ScaleWidth() - unita::Twips(margineSin) - unita::Twips(margineDes)) / 2.0 - w / 2.0);
                break;
            default:
                break;
        }
    }
    // 12.
    p.CurrentX(x);
    p.CurrentY(y);
    // 13.
    if (device == kBloccoTestata || device == kBloccoPiede) {
        aggiungiRigaBlocco(testo, x, y, allineamentoTesto);
        if (device == kBloccoTestata)
            nAltezzaTestata_ = qMax(nAltezzaTestata_, y + h);
        else
            nAltezzaPiede_ = qMax(nAltezzaPiede_, y + h);
        // A text enclosed in "(." and ".)" is also registered as a named field, under T for the
        // header or P for the footer. The block's size is read after the row has been handed over,
        // so keep this order.
        if (testo.startsWith(QLatin1String("(.")) && testo.endsWith(QLatin1String(".)")))
            registraCampo(testo, device == kBloccoTestata ? u'T' : u'P',
                          int(device == kBloccoTestata ? testata_.size() : piede_.size()));
    } else if (versoUscita()) {
        const FontStampante& f = p.Font();
        const codifica::FontTesto font{f.Bold, f.Italic,      f.Strikethrough, f.Underline,
                                       f.Size, p.ForeColor(), f.Name};
        // The font is encoded again only when it differs from that of the previous text; a run of
        // texts in one font reuses the same string.
        if (ultimoTestoFont_.isEmpty() || !(font == ultimoFont_)) {
            ultimoFont_ = font;
            ultimoTestoFont_ = codifica::TestoFont(font);
        }
        RigaSpool disegno;
        disegno.tipo = RigaSpool::Tipo::Testo;
        disegno.x = x;
        disegno.y = y;
        disegno.grassetto = f.Bold;
        disegno.corsivo = f.Italic;
        disegno.barrato = f.Strikethrough;
        disegno.sottolineato = f.Underline;
        disegno.punti = f.Size;
        disegno.colore = quint32(p.ForeColor());
        disegno.faccia = f.Name;
        disegno.testo = testo;
        scriviSpool(ultimoTestoFont_, codifica::DatoTesto(x, y, testo), &disegno);
    }
    // Only body text makes a page count as used. If the header or footer cleared this flag, a tall
    // first text could break pages forever.
    if (!InBlocco() && !lStampaPiede_ && !riproduzioneTestata_) paginaFresca_ = false;
    // 14-15.
    if (fineRiga) {
        // Ending the row returns to the left margin and steps down by the tallest text of the row,
        // not by the last one. Otherwise the next text continues to the right at the same height.
        p.CurrentX(unita::Twips(margineSin));
        p.CurrentY(y + nAltezzaRiga_);
        nAltezzaRiga_ = 0;
    } else {
        p.CurrentX(x + w);
        p.CurrentY(y);
    }
    nFondoRighe_ = qMax(nFondoRighe_, y + nAltezzaRiga_);
    return ultima;
}

// Gives the lowest position, in twips, that the bottom of a body text may reach. With a page
// height of 16800, a footer of 600 and margins of 10 mm each (about 1134 together), the limit is
// 15066.
long LavoroStampa::limiteCorpo() {
    return unita::ArrotondaPari(prn().ScaleHeight() - nAltezzaPiede_ - unita::Twips(margineSup + margineInf));
}

long LavoroStampa::AltezzaRiga() {
    return unita::ArrotondaPari(prn().TextHeight(QStringLiteral("X")));
}

bool LavoroStampa::TieniInsieme(long altezza) {
    // The next text starts below the lowest text of the page (after RigaSuccessiva), or lower
    // still after a text that ended its row.
    return tieniInsieme(altezza, std::max(nFondoRighe_, unita::ArrotondaPari(prn().CurrentY())));
}

// Ends the page when an item of the given height, starting at da, would cross the body limit, and
// returns true only if it did so.
bool LavoroStampa::tieniInsieme(long altezza, long da) {
    // Only within a page that holds body text: a new page, a block, the footer or an
    // interrupted job have nothing to move.
    if (!aperto_ || InBlocco() || stampaInterrotta || lNuovaPagina_ || lPaginaChiusa_ || paginaFresca_ ||
        lStampaPiede_ || altezza <= 0)
        return false;
    const long limite = limiteCorpo();
    if (da + altezza <= limite) return false;
    // An item taller than a whole page body is cut wherever it starts.
    if (unita::Twips(margineSup) + nAltezzaTestata_ + altezza > limite) return false;
    NuovaPagina();
    return true;
}

// Only marks that a page is due; StampaTesto opens it when the next text arrives. The
// lPaginaChiusa_ test keeps the footer from being printed twice when finePagina has already run,
// as it has in StampaTesto.
void LavoroStampa::NuovaPagina() {
    if (!lPaginaChiusa_) finePagina();
    lNuovaPagina_ = true;
}

void LavoroStampa::inizioPagina() {
    if (!aperto_) throw LavoroNonAperto();
    // The counters and flags change before the header is replayed, so that the header shows the
    // new number and a text printed during the replay does not start yet another page.
    ++numeroPagina;
    ++nPagineSpool_;
    lNuovaPagina_ = false;
    lPaginaChiusa_ = false;
    paginaFresca_ = true;
    Stampante& p = prn();
    fontSalvato_ = testoFontCorrente();
    try {
        riproduciTestata();
    } catch (...) {
        // The page stays open with the font of the report; the body starts below the header.
        riproduzioneTestata_ = false;
        impostaFontDaTesto(fontSalvato_);
        p.CurrentX(unita::Twips(margineSin));
        p.CurrentY(unita::Twips(margineSup) + nAltezzaTestata_);
        nFondoRighe_ = unita::ArrotondaPari(p.CurrentY());
        throw;
    }
    impostaFontDaTesto(fontSalvato_);
    p.CurrentX(unita::Twips(margineSin));
    p.CurrentY(unita::Twips(margineSup) + nAltezzaTestata_);
    nFondoRighe_ = unita::ArrotondaPari(p.CurrentY());
    nAltezzaRiga_ = 0;
}

// Prints the footer, confirms the spool and announces the page. lStampaPiede_ is raised first,
// because footer texts lie beyond the body limit and would otherwise break the page from within
// its own ending.
void LavoroStampa::finePagina() {
    lStampaPiede_ = true;
    Stampante& p = prn();
    // A fixed footer sits just above the bottom margin: 16800 less 567 and 600 puts it at 15633.
    // Otherwise it follows the lowest text of the page.
    const long piedeTop =
        piedePaginaFisso ? unita::ArrotondaPari(p.ScaleHeight() - unita::Twips(margineInf) - nAltezzaPiede_)
                         : nFondoRighe_;
    p.CurrentX(0);
    p.CurrentY(piedeTop);
    fontSalvato_ = testoFontCorrente();
    try {
        stampaPiede(piedeTop);
    } catch (...) {
        // The page is ended all the same, and the next output starts a new one.
        impostaFontDaTesto(fontSalvato_);
        if (spool_) spool_->Conferma();
        lStampaPiede_ = false;
        lPaginaChiusa_ = true;
        lNuovaPagina_ = true;
        nAltezzaRiga_ = 0;
        throw;
    }
    impostaFontDaTesto(fontSalvato_);
    // The spool is confirmed before the page is announced, and an interrupted job announces
    // nothing.
    if (spool_) spool_->Conferma();
    if (!stampaInterrotta) annunciaPagina();
    lPaginaChiusa_ = true;
    nAltezzaRiga_ = 0;
    lStampaPiede_ = false;
}

// The preview window receives its own notice and nothing else. Other devices report contatore to
// the progress window, if there is one, and only the printer moves to a new sheet.
void LavoroStampa::annunciaPagina() {
    if (device == peVIDEO) {
        if (anteprima_) anteprima_->AggiungiPagina(false);
        return;
    }
    if (uscita_) uscita_->AggiungiPagina(contatore);
    if (device == peSTAMPANTE) prn().NewPage();
}

}  // namespace printengine
