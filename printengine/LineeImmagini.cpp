// Lines, boxes and images: one spool row each, drawn at once on the printer, stored as block
// rows while a header or footer is being defined. They never end a page.
#include "printengine/LavoroStampa.h"

#include "printengine/DisegnoPagina.h"
#include "printengine/QDPrinterEngine.h"
#include "printengine/Unita.h"
#include "printengine/mPrinterEngine.h"

#include "platform/os/File.h"
#include "platform/vb/Errore.h"

#include <QBuffer>
#include <QFileInfo>
#include <cmath>

namespace printengine {

namespace {

const QString kOrigine = QString::fromLatin1(QDPrinterEngine::kOrigine);

// Twips kept with four decimals, as the engine's fixed-point positions.
double quattroDecimali(double v) {
    // Halves round away from zero: 1417.32284 is scaled to 14173228.4, rounded to 14173228 and
    // comes back as 1417.3228.
    return std::round(v * 10000.0) / 10000.0;
}

}  // namespace

// Takes millimetres and sends the line or box to one of three places, chosen by the device: the
// spool, the header rows or the footer rows. The printer's own style is borrowed for the check of
// the values, so it is saved before the four settings and put back at the end.
void LavoroStampa::StampaLinea(double x0, double y0, double x1, double y1, bool box, long colore,
                               int spessore, int stile, int riempimento, long coloreRiempimento) {
    // 1.
    if (lNuovaPagina_) inizioPagina();
    // 3.
    if (device != kBloccoTestata && !lStampaPiede_) {
        // The margins are millimetres as well, so they are added before the conversion: x0 = 10
        // with a left margin of 15 gives the twips of 25 mm. A header row skips this step and
        // keeps the millimetres it was given.
        x0 = quattroDecimali(unita::MmATwips(x0 + margineSin));
        x1 = quattroDecimali(unita::MmATwips(x1 + margineSin));
        y0 = quattroDecimali(unita::MmATwips(y0 + margineSup));
        y1 = quattroDecimali(unita::MmATwips(y1 + margineSup));
    }
    // 4. The style is set on the printer, which refuses a value it does not know; the style
    // written is the one it accepted.
    MemorizzaStile();
    Stampante& p = prn();
    p.FillStyle(riempimento);
    p.DrawStyle(stile);
    p.DrawWidth(spessore);
    p.FillColor(coloreRiempimento);
    const codifica::Stile accettato{p.FillStyle(), p.DrawStyle(), p.DrawWidth(), p.FillColor()};
    // 5.
    if (versoUscita()) {
        if (!aperto_) {
            // The exception leaves before step 6, so the style has to be restored here or the
            // printer would keep that of the refused line.
            RipristinaStile();
            throw LavoroNonAperto();
        }
        // The drawing row gets rounded positions, while the encoded text beside it is built from
        // the values with their four decimals.
        RigaSpool disegno;
        disegno.tipo = box ? RigaSpool::Tipo::Box : RigaSpool::Tipo::Linea;
        disegno.x = unita::ArrotondaPari(x0);
        disegno.y = unita::ArrotondaPari(y0);
        disegno.x2 = unita::ArrotondaPari(x1);
        disegno.y2 = unita::ArrotondaPari(y1);
        disegno.riempimento = accettato.riempimento;
        disegno.stileLinea = accettato.stileLinea;
        disegno.spessore = accettato.spessore;
        disegno.colore = quint32(colore);
        disegno.coloreRiempimento = quint32(accettato.coloreRiempimento);
        scriviSpool(codifica::FontLinea(box, accettato, colore), codifica::DatoLinea(x0, y0, x1, y1),
                    &disegno);
    } else if (device == kBloccoTestata) {
        aggiungiRigaBlocco(codifica::BloccoLinea(box, x0, y0, x1, y1, accettato, colore), 0, 0, peDEFAULT);
        // y0 and y1 are still millimetres here, so the margin is added before the conversion. With
        // a top margin of 10, ends at 5 and 20 give the twips of 15 and 30, and the header grows
        // to the larger if it was not already taller.
        nAltezzaTestata_ =
            qMax(nAltezzaTestata_, qMax(unita::Twips(y0 + margineSup), unita::Twips(y1 + margineSup)));
    } else if (device == kBloccoPiede) {
        aggiungiRigaBlocco(codifica::BloccoLinea(box, x0, y0, x1, y1, accettato, colore), 0, 0, peDEFAULT);
        nAltezzaPiede_ = qMax(nAltezzaPiede_, qMax(unita::ArrotondaPari(y0), unita::ArrotondaPari(y1)));
    }
    // 6.
    RipristinaStile();
}

// Converts the position and size for the destination, then leaves reading and output to
// immagineDaFile. A size of 0 passes through as 0, which the block heights there take as the
// image's own height.
void LavoroStampa::StampaImmagine(double x, double y, const QString& percorso, double larghezza,
                                  double altezza) {
    if (lNuovaPagina_) inizioPagina();
    if (device != kBloccoTestata && !lStampaPiede_) {
        x = unita::Twips(x + margineSin);
        y = device == kBloccoPiede ? unita::Twips(y) : unita::Twips(y + margineSup);
        if (larghezza != 0) larghezza = unita::Twips(larghezza);
        if (altezza != 0) altezza = unita::Twips(altezza);
    }
    immagineDaFile(x, y, percorso, larghezza, altezza);
}

// Spool and block rows carry a path and no pixels, so the image is first written as a PNG to a
// temporary file. That file has to outlive this call, because the row is drawn from it later as
// well.
void LavoroStampa::StampaImmagine(double x, double y, const QImage& immagine, double larghezza,
                                  double altezza) {
    if (immagine.isNull())
        throw vb::Errore(481, QStringLiteral("Immagine non valida: l'immagine da stampare è vuota."),
                         kOrigine);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    immagine.save(&buffer, "PNG");
    QString errore;
    const QString percorso = os::ScriviFileTemporaneo(NomeImmagineSpool(), png, &errore);
    if (percorso.isEmpty())
        throw vb::Errore(75, QStringLiteral("Impossibile salvare l'immagine da stampare: %1").arg(errore),
                         kOrigine);
    StampaImmagine(x, y, percorso, larghezza, altezza);
}

// Steps 5-6 of StampaImmagine: the positions are already those of the device (twips, or the
// millimetres of a header row).
void LavoroStampa::immagineDaFile(double x, double y, const QString& percorso, double larghezza,
                                  double altezza) {
    if (lNuovaPagina_) inizioPagina();
    // The image is read before a row is written, so one that cannot be read raises its error and
    // leaves no row behind. This also puts errors 53 and 481 ahead of the 91 of a job not open.
    const QImage img = DisegnoPagina::LeggiImmagine(percorso);
    if (img.isNull()) {
        // An empty image can mean a missing file or unreadable content; the test on the disk tells
        // 53 from 481.
        if (!QFileInfo(percorso).isFile())
            throw vb::Errore(53, QStringLiteral("Impossibile trovare il file \"%1\".").arg(percorso),
                             kOrigine);
        throw vb::Errore(
            481, QStringLiteral("Immagine non valida: \"%1\" non è un'immagine leggibile.").arg(percorso),
            kOrigine);
    }
    const double naturale = MisuraNaturaleImmagine(img).height();
    if (versoUscita()) {
        if (!aperto_) throw LavoroNonAperto();
        RigaSpool disegno;
        disegno.tipo = RigaSpool::Tipo::Immagine;
        disegno.x = unita::ArrotondaPari(x);
        disegno.y = unita::ArrotondaPari(y);
        disegno.larghezza = unita::ArrotondaPari(larghezza);
        disegno.altezza = unita::ArrotondaPari(altezza);
        disegno.percorso = percorso;
        scriviSpool(codifica::FontImmagine(x, y, larghezza, altezza), percorso, &disegno);
    } else if (device == kBloccoTestata) {
        aggiungiRigaBlocco(codifica::BloccoImmagine(x, y, larghezza, altezza, percorso), 0, 0, peDEFAULT);
        // Position and height are millimetres in a header. With a top margin of 10, y = 5 and a
        // height of 20, the bottom is the twips of 35 mm; with height 0 it is the twips of 15 mm
        // plus the natural height, which is added after the conversion because it is in twips
        // already.
        const long fondo = altezza != 0 ? unita::Twips(margineSup + y + altezza)
                                        : unita::Twips(margineSup + y) + unita::ArrotondaPari(naturale);
        nAltezzaTestata_ = qMax(nAltezzaTestata_, fondo);
    } else if (device == kBloccoPiede) {
        aggiungiRigaBlocco(codifica::BloccoImmagine(x, y, larghezza, altezza, percorso), 0, 0, peDEFAULT);
        // Everything is in twips here: y = 200 with no height given and a natural height of 600
        // brings the footer to at least 800.
        nAltezzaPiede_ = qMax(nAltezzaPiede_, unita::ArrotondaPari(y + (altezza != 0 ? altezza : naturale)));
    }
}

}  // namespace printengine
