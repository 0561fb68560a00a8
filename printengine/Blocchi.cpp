// Header and footer blocks: their definition, the named fields, their replay on every page and
// the two properties that read or set where the body and the footer start.
#include "printengine/LavoroStampa.h"

#include "printengine/QDPrinterEngine.h"
#include "printengine/Unita.h"

#include "platform/vb/Errore.h"

namespace printengine {

namespace {

const QString kOrigine = QString::fromLatin1(QDPrinterEngine::kOrigine);

}  // namespace

void LavoroStampa::iniziaBlocco(int blocco) {
    // deviceSalvato_ holds a single value, so a second block opened inside the first would
    // overwrite it and the page's own device could not be put back. The check comes before
    // anything is changed: a refused call leaves the open block as it was.
    if (InBlocco())
        throw vb::Errore(5,
                         QStringLiteral("Un blocco di testata o di piè di pagina è già aperto: i blocchi non "
                                        "possono essere annidati."),
                         kOrigine);
    // Back to the origin, so that a block starts from 0, 0 wherever the page's cursor stood. The
    // replay adds the margins, or the foot's top, to the x and y kept with a text row.
    prn().CurrentX(0);
    prn().CurrentY(0);
    deviceSalvato_ = device;
    device = blocco;
    if (blocco == kBloccoTestata) {
        testata_.clear();
        nAltezzaTestata_ = 0;
        campi_.emplace();  // the footer's named fields go with the old header's
    } else {
        // Only the footer's rows and height start again. campi_ is left alone because it also
        // holds the header's names, which must stay usable.
        piede_.clear();
        nAltezzaPiede_ = 0;
    }
}

void LavoroStampa::InizioTestata() {
    iniziaBlocco(kBloccoTestata);
}

void LavoroStampa::FineTestata() {
    // Ends the recording by putting back the device that iniziaBlocco saved; the rows and the
    // height stay for the replay.
    device = deviceSalvato_;
}

void LavoroStampa::InizioPiedePagina() {
    iniziaBlocco(kBloccoPiede);
}

void LavoroStampa::FinePiedePagina() {
    device = deviceSalvato_;
}

// Font and colour are copied from the printer now, because the row is drawn later, when the page
// may have set others. The block being recorded picks the list: kBloccoPiede goes to piede_, any
// other value to testata_.
void LavoroStampa::aggiungiRigaBlocco(const QString& testo, long x, long y, int allineamentoRiga) {
    const Stampante& p = prn();
    RigaBlocco r;
    r.grassetto = p.Font().Bold;
    r.corsivo = p.Font().Italic;
    r.faccia = p.Font().Name;
    r.punti = p.Font().Size;
    r.barrato = p.Font().Strikethrough;
    r.sottolineato = p.Font().Underline;
    r.colore = p.ForeColor();
    r.x = x;
    r.y = y;
    r.testo = testo;
    r.allineamento = allineamentoRiga;
    (device == kBloccoPiede ? piede_ : testata_).append(r);
}

void LavoroStampa::registraCampo(const QString& testo, QChar lista, int numero) {
    // A footer defined before any header makes the field table itself.
    if (!campi_) campi_.emplace();
    // Upper case makes names equal whatever their case: "Totale" and "TOTALE" are the same field,
    // here and in AggiornaCampo.
    const QString chiave = testo.toUpper();
    if (campi_->contains(chiave))
        throw vb::Errore(
            457, QStringLiteral("Il campo %1 è già definito nella testata o nel piè di pagina.").arg(testo),
            kOrigine);
    // The value is the list's letter followed by the row's number counted from 1: 'P' and 3 give
    // "P3".
    campi_->insert(chiave, QString(lista) + QString::number(numero));
}

void LavoroStampa::AggiornaCampo(const QString& nome, const QString& valore) {
    const QString chiave = nome.toUpper();
    if (!campi_ || !campi_->contains(chiave))
        throw vb::Errore(
            5, QStringLiteral("Il campo \"%1\" non è definito nella testata o nel piè di pagina.").arg(nome),
            kOrigine);
    const QString voce = campi_->value(chiave);
    // "P3" leads to piede_ and number 3, so to index 2; a letter other than P means testata_.
    QList<RigaBlocco>& righe = voce.startsWith(u'P') ? piede_ : testata_;
    const int numero = voce.mid(1).toInt();
    if (numero < 1 || numero > righe.size())
        throw vb::Errore(9, QStringLiteral("Indice non compreso nell'intervallo"), kOrigine);
    // Only the text changes: position, font, colour and alignment stay as recorded, and the new
    // value shows from the next replay on.
    righe[numero - 1].testo = valore;
}

long LavoroStampa::RigaInizioCorpo() {
    // The height is kept in twips, while callers read and set it in millimetres.
    return unita::Mm(nAltezzaTestata_);
}

void LavoroStampa::RigaInizioCorpo(long mm) {
    nAltezzaTestata_ = unita::Twips(mm);
}

long LavoroStampa::RigaInizioPieDiPagina() {
    Stampante& p = prn();
    const double offset = p.PixelATwips(p.PhysicalOffsetY());
    const long offsetMm = unita::Mm(offset);
    // With a top margin the printer's offset is added and taken away again, so it cancels out;
    // without one it stays in the result. With 277 mm above the footer's height, a bottom margin
    // of 10 and an offset of 4, a top margin of 10 gives 277 - 10 + 4 - 14 = 257, and a top margin
    // of 0 gives 271.
    const long alto = margineSup != 0 ? margineSup + offsetMm : 0;
    return unita::ArrotondaPari(unita::TwipsAMm(p.ScaleHeight() - nAltezzaPiede_) - margineInf + offsetMm -
                                alto);
}

void LavoroStampa::RigaInizioPieDiPagina(long mm) {
    Stampante& p = prn();
    const long offset = unita::ArrotondaPari(p.PixelATwips(p.PhysicalOffsetY()));
    const long alto = margineSup != 0 ? unita::Twips(margineSup) + offset : 0;
    // The getter's sum solved for the footer's height, in twips: a change to the terms of one must
    // be made in the other too.
    nAltezzaPiede_ = unita::ArrotondaPari(p.ScaleHeight() - unita::Twips(margineInf + mm) + offset - alto);
}

void LavoroStampa::riproduciTestata() {
    Stampante& p = prn();
    riproduzioneTestata_ = true;
    for (int i = 0; i < testata_.size(); ++i) {
        const RigaBlocco r = testata_.at(i);  // a copy: the replay may not change the rows
        // A row has no field for its kind; the prefix of its text tells a line or box, then an
        // image, and what is left is plain text.
        if (codifica::EBloccoLinea(r.testo)) {
            const codifica::LineaBlocco l = codifica::LeggiBloccoLinea(r.testo);
            StampaLinea(l.x1, l.y1, l.x2, l.y2, l.box, l.colore, l.stile.spessore, l.stile.stileLinea,
                        l.stile.riempimento, l.stile.coloreRiempimento);
        } else if (codifica::EBloccoImmagine(r.testo)) {
            const codifica::ImmagineBlocco im = codifica::LeggiBloccoImmagine(r.testo);
            StampaImmagine(double(im.x), double(im.y), im.percorso, double(im.larghezza), double(im.altezza));
        } else {
            p.Font(FontStampante{r.faccia, r.punti, r.grassetto, r.corsivo, r.barrato, r.sottolineato});
            p.ForeColor(r.colore);
            // Margins are added here for text rows only; the lines and images above are handed
            // over with their stored coordinates.
            p.CurrentX(unita::Twips(margineSin) + r.x);
            p.CurrentY(unita::Twips(margineSup) + r.y);
            StampaTesto(r.testo, r.allineamento, 0, 0, false);
        }
    }
    riproduzioneTestata_ = false;
}

// Unlike the header's replay, every row kind is shifted here, by the left margin and by piedeTop:
// a y of 200 with the foot at 15000 is drawn at 15200. A line has both its ends moved, so its
// length and slope stay the same.
void LavoroStampa::stampaPiede(long piedeTop) {
    Stampante& p = prn();
    const long sinistra = unita::Twips(margineSin);
    for (int i = 0; i < piede_.size(); ++i) {
        const RigaBlocco r = piede_.at(i);
        if (codifica::EBloccoLinea(r.testo)) {
            const codifica::LineaBlocco l = codifica::LeggiBloccoLinea(r.testo);
            StampaLinea(l.x1 + sinistra, l.y1 + piedeTop, l.x2 + sinistra, l.y2 + piedeTop, l.box, l.colore,
                        l.stile.spessore, l.stile.stileLinea, l.stile.riempimento, l.stile.coloreRiempimento);
        } else if (codifica::EBloccoImmagine(r.testo)) {
            const codifica::ImmagineBlocco im = codifica::LeggiBloccoImmagine(r.testo);
            StampaImmagine(double(im.x + sinistra), double(im.y + piedeTop), im.percorso,
                           double(im.larghezza), double(im.altezza));
        } else {
            p.Font(FontStampante{r.faccia, r.punti, r.grassetto, r.corsivo, r.barrato, r.sottolineato});
            p.ForeColor(r.colore);
            p.CurrentX(sinistra + r.x);
            p.CurrentY(piedeTop + r.y);
            if (!r.testo.contains(QLatin1String("\r\n"))) {
                StampaTesto(r.testo, r.allineamento, 0, 0, false);
            } else {
                // Each part starts again from the row's x. CurrentY is set once, before the first
                // part, so the following ones depend on StampaTesto moving down, which is why it
                // gets true here and false for a single line.
                for (const QString& parte : r.testo.split(QStringLiteral("\r\n"))) {
                    p.CurrentX(sinistra + r.x);
                    StampaTesto(parte, r.allineamento, 0, 0, true);
                }
            }
        }
    }
}

}  // namespace printengine
