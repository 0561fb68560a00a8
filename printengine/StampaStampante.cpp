// The printer renderer: the pages of the range replayed onto the current printer, row by row
// in the order they were spooled, with the copies and their collation of the job.
#include "printengine/PEStampaInCorso.h"

#include "printengine/DisegnoPagina.h"
#include "printengine/QDPrinterEngine.h"
#include "printengine/SorgentePagine.h"
#include "printengine/Spool.h"
#include "printengine/Stampante.h"

#include "platform/vb/Errore.h"
#include "platform/vb/Stringhe.h"

#include <QFileInfo>

namespace printengine {

namespace {

const QString kOrigine = QStringLiteral("QDPrn3.PEStampaInCorso");

// The pictures of a page's rows must be readable before anything of the page is drawn.
void verificaImmagini(const QList<RigaSpool>& righe) {
    for (const RigaSpool& r : righe) {
        if (r.tipo != RigaSpool::Tipo::Immagine) continue;
        if (!QFileInfo(r.percorso).isFile())
            throw vb::Errore(
                53, QStringLiteral("File non trovato: l'immagine \"%1\" non esiste.").arg(r.percorso),
                kOrigine);
        if (DisegnoPagina::LeggiImmagine(r.percorso).isNull())
            throw vb::Errore(
                481, QStringLiteral("Immagine non valida: \"%1\" non può essere letta.").arg(r.percorso),
                kOrigine);
    }
}

}  // namespace

void PEStampaInCorso::pagineStampante(Stampante& stampante, LettoreSpool& spool, SorgentePagine& anteprima,
                                      bool tutto, Intervallo intervallo) {
    pagine(anteprima, tutto, intervallo, [&](long n) {
        QList<RigaSpool> righe = spool.Pagina(n, false, false);
        verificaImmagini(righe);
        QString errore;
        // A page without rows comes out empty.
        if (!stampante.IniziaPagina(&errore))
            throw vb::Errore(482, QStringLiteral("Errore della stampante: %1").arg(errore), kOrigine);
        for (RigaSpool& r : righe) {
            if (r.tipo == RigaSpool::Tipo::Testo) r.testo = vb::RTrim(r.testo);
            if (!stampante.Disegna(r, &errore))
                throw vb::Errore(482, QStringLiteral("Errore della stampante: %1").arg(errore), kOrigine);
        }
        stampante.NewPage();
    });
}

void PEStampaInCorso::Stampa(SorgentePagine& anteprima, QDPrinterEngine& prn, bool tutto) {
    LettoreSpool spool;
    Intervallo intervallo = avvia(anteprima, tutto, spool);
    Stampante& stampante = *StampanteCorrente();

    // Collated copies are passes over the range at one copy each; otherwise the printer
    // repeats the pages. Errors while setting the copies are ignored.
    int passi = 1;
    try {
        if (prn.FascicolaCopie()) {
            stampante.Copies(1);
            passi = int(qMax(1L, prn.NumeroCopie()));
        } else {
            stampante.Copies(int(qMax(1L, prn.NumeroCopie())));
        }
    } catch (const std::exception&) {
        // A printer that refuses a copy count prints the copies it can.
    }

    {
        // The document ends with what was printed, also after a stop or an error, and the
        // printer takes the job's orientation again.
        struct Fine {
            Stampante& stampante;
            LettoreSpool& spool;
            int orientamento;
            ~Fine() {
                spool.Chiudi();
                stampante.EndDoc();
                stampante.Orientation(orientamento);
            }
        } fine{stampante, spool, prn.Orientamento()};
        for (int passo = 0; passo < passi && !lAnnulla_; ++passo) {
            nMaxContatore_ = intervallo.ultimo - intervallo.primo + 1;
            pagineStampante(stampante, spool, anteprima, tutto, intervallo);
        }
    }
    termina(prn, tutto);
}

}  // namespace printengine
