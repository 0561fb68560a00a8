// Opening and closing a print job: the options dialog, the margins, the spool, the windows, and
// the hand-over of the spool to the output chosen.
#include "printengine/LavoroStampa.h"

#include "printengine/PEAnteprima.h"
#include "printengine/PEStampaInCorso.h"
#include "printengine/PrinterEngineForm.h"
#include "printengine/QDPrinterEngine.h"
#include "printengine/Servizi.h"
#include "printengine/Unita.h"
#include "printengine/mPrinterEngine.h"

#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"

#include <QEventLoop>
#include <QWidget>

namespace printengine {

namespace {

const QString kOrigine = QString::fromLatin1(QDPrinterEngine::kOrigine);

// The job open in the process: the library's windows exist once, so one job at a time.
LavoroStampa*& lavoroAperto() {
    static LavoroStampa* l = nullptr;
    return l;
}

constexpr long kMarginePredefinito = -999;

}  // namespace

LavoroStampa::LavoroStampa(QDPrinterEngine& motore) : motore_(motore) {}

LavoroStampa::~LavoroStampa() {
    Abbandona();
}

Stampante& LavoroStampa::prn() {
    // The current printer of the process, kept by the process until another is made current.
    return *StampanteCorrente();
}

PEAnteprima* LavoroStampa::Anteprima() const {
    return anteprima_.data();
}

void LavoroStampa::Orientamento(int o) {
    prn().Orientation(o);
    orientamento = o;
}

void LavoroStampa::calcolaMargini(long sup, long inf, long sin, long des) {
    Stampante& p = prn();
    const long alto = unita::Mm(p.PixelATwips(p.PhysicalOffsetY()));
    const long sinistro = unita::Mm(p.PixelATwips(p.PhysicalOffsetX()));
    const long basso = unita::Mm(p.Height() - p.ScaleHeight()) - alto;
    const long destro = unita::Mm(p.Width() - p.ScaleWidth()) - sinistro;
    if (sup == kMarginePredefinito) sup = alto;
    if (inf == kMarginePredefinito) inf = basso;
    if (sin == kMarginePredefinito) sin = sinistro;
    if (des == kMarginePredefinito) des = destro;
    margineSup = sup - alto;
    margineInf = inf - basso;
    margineSin = sin - sinistro;
    margineDes = des - destro;
}

bool LavoroStampa::IniziaStampa(const QString& titolo, long sup, long inf, long sin, long des,
                                long maxContatore) {
    if (aperto_)
        throw vb::Errore(
            5, QStringLiteral("Il lavoro di stampa è già aperto: IniziaStampa non può essere ripetuto."),
            kOrigine);
    if (lavoroAperto())
        throw vb::Errore(
            5,
            QStringLiteral("È già aperto un altro lavoro di stampa: chiuderlo prima di iniziarne uno "
                           "nuovo."),
            kOrigine);
    if (InBlocco())
        throw vb::Errore(5,
                         QStringLiteral("La definizione della testata o del piè di pagina non è stata chiusa "
                                        "(FineTestata, FinePiedePagina)."),
                         kOrigine);

    // 1-2. The options dialog, or a PDF without it for a title with the marker.
    std::unique_ptr<OpzioniStampa> opzioni = Servizi().CreaOpzioni();
    opzioni->SetPrnObject(titolo, motore_);
    if (titolo.contains(QLatin1String("*#"))) {
        QString nome = nomeFile;
        const QString percorso = PreparaFileOutput(0, nome);
        if (!percorso.isEmpty()) {
            nomeFile = percorso;
            device = pePDF;
        }
    } else {
        opzioni->Mostra(formParent);
    }
    opzioni.reset();

    // 3. The printer.
    if (!stampaInterrotta) {
        Stampante& p = prn();
        p.Orientation(orientamento);
        if (device == peSTAMPANTE && !PreparaStampante(motore_)) stampaInterrotta = true;
    }

    // 4.
    stampato = false;
    if (stampaInterrotta) return false;

    // 5-7.
    numeroPagina = 0;
    nPagineSpool_ = 0;
    calcolaMargini(sup, inf, sin, des);
    nAltezzaRiga_ = 0;
    if (formParent) formParent->setEnabled(false);

    // 8. A fresh spool; a job without one cannot be written, so it is not opened.
    QList<CampoCSV> campi;
    for (const ColonnaCSV& c : colonneCSV_) campi << CampoCSV{c.destra, c.larghezza};
    spool_ = std::make_unique<Spool>();
    const QString percorso = Spool::Percorso();
    vb::Errore errore(0, {});
    if (percorso.isEmpty() || !spool_->Crea(percorso, campi, &errore)) {
        spool_.reset();
        if (percorso.isEmpty())
            errore =
                vb::Errore(75, QStringLiteral("La cartella temporanea privata non è disponibile."), kOrigine);
        if (formParent) formParent->setEnabled(true);
        if (device == peSTAMPANTE) prn().KillDoc();
        stampaInterrotta = true;
        vb::MsgBox(
            QStringLiteral("Impossibile preparare la stampa: l'archivio di stampa \"%1\" non può essere "
                           "creato.\r\n%2")
                .arg(percorso.isEmpty() ? Spool::NomeFile() : percorso, errore.Description()),
            vb::vbCritical, QStringLiteral("Errore stampa"));
        throw vb::Errore(errore.Number(), errore.Description(), kOrigine);
    }
    aperto_ = true;
    foglioODS_.reset();
    lavoroAperto() = this;
    titolo_ = titolo;
    cache_ = std::make_unique<PECacheInterna>();

    // 9. The windows.
    if (device == peVIDEO) {
        anteprima_ = new PEAnteprima(formParent);
        anteprima_->SetPrnObject(titolo, &motore_, maxContatore);
        anteprima_->Mostra();
    } else {
        uscita_ = Servizi().CreaUscita();
        uscita_->SetPrnObject(titolo, motore_, maxContatore);
        if (device == peTXT || device == peCSV || device == pePDF)
            uscita_->TitoloFinestra(QStringLiteral("Preparazione dati da stampare"));
        // The renderer that the job's closing calls shows the title from this caption.
        cache_->Caption(QStringLiteral("Anteprima di stampa: ") + titolo);
        uscita_->Mostra(formParent);
        stampato = true;
    }

    // 10. The first page starts with the first output.
    lPaginaChiusa_ = true;
    NuovaPagina();
    return true;
}

void LavoroStampa::ChiudiStampa() {
    if (!aperto_) return;  // a job that was never opened counts as closed
    // Whatever fails below, the job ends: the windows close and the report's window comes back.
    struct Fine {
        LavoroStampa& l;
        ~Fine() {
            l.chiudiFinestre();
            if (l.formParent) l.formParent->setEnabled(true);
            l.aperto_ = false;
            if (lavoroAperto() == &l) lavoroAperto() = nullptr;
        }
    } fine{*this};

    // 1-2.
    if (!lPaginaChiusa_ && !stampaInterrotta) finePagina();
    if (spool_) spool_->Chiudi();
    spool_.reset();

    // 3. The output chosen; the hidden window stands for the preview with all the pages.
    cache_->NumeroPagina(1);
    cache_->PagineTotali(int(nPagineSpool_));
    // The renderers run whatever stampaInterrotta says: a job cancelled while it spooled
    // still gives the file of the pages written so far. For the printer, whose pages went
    // out as they were written, a cancelled job prints no further copy.
    switch (device) {
        case peSTAMPANTE:
            if (numeroCopie > 1 && fascicolaCopie && !stampaInterrotta) {
                numeroCopie -= 1;
                uscita_->Stampa(*cache_, motore_, true);
            } else {
                prn().EndDoc();
            }
            uscita_->Chiudi();
            uscita_.reset();
            EliminaImmaginiSpool();
            break;
        case pePDF:
            uscita_->StampaPDF(*cache_, motore_, true, cache_->Caption().contains(QLatin1String("*#1")));
            uscita_->Chiudi();
            uscita_.reset();
            EliminaImmaginiSpool();
            break;
        case peCSV:
            uscita_->StampaCSV(*cache_, motore_, true);
            uscita_->Chiudi();
            uscita_.reset();
            break;
        case peTXT:
            uscita_->StampaTXT(*cache_, motore_, true);
            uscita_->Chiudi();
            uscita_.reset();
            break;
        case peVIDEO:
            if (!stampaInterrotta && anteprima_) anteprima_->AggiungiPagina(true);
            prn().KillDoc();
            break;
        default:
            break;
    }

    // 4-5. For the screen, the report goes on when the user has closed the preview.
    cache_.reset();
    if (anteprima_ && anteprima_->Aperta() && !stampaInterrotta) {
        QEventLoop attesa;
        QObject::connect(anteprima_.data(), &PEAnteprima::Chiusa, &attesa, &QEventLoop::quit);
        QObject::connect(anteprima_.data(), &QObject::destroyed, &attesa, &QEventLoop::quit);
        if (anteprima_->Aperta() && !stampaInterrotta) attesa.exec();
    }
}

void LavoroStampa::chiudiFinestre() {
    if (uscita_) {
        uscita_->Chiudi();
        uscita_.reset();
    }
    if (anteprima_) {
        PEAnteprima* a = anteprima_.data();
        anteprima_.clear();
        if (a->Aperta()) a->close();
        delete a;
    }
    cache_.reset();
}

void LavoroStampa::Abbandona() {
    if (!aperto_) return;
    if (spool_) {
        try {
            spool_->Chiudi();
        } catch (const std::exception&) {
            // The job is being dropped: its spool is of no further use.
        }
        spool_.reset();
    }
    if (device == peSTAMPANTE) prn().EndDoc();
    chiudiFinestre();
    if (formParent) formParent->setEnabled(true);
    aperto_ = false;
    if (lavoroAperto() == this) lavoroAperto() = nullptr;
}

}  // namespace printengine
