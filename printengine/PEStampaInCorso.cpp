/*
 * Shows the progress of an output and gives the renderers a common frame. avvia resets the flags
 * and counters, fixes the page range and opens the spool; pagine then calls the renderer's
 * function for each page, and termina reports the result to the engine and closes the window.
 * Closing is decided in one place, closeEvent, from four shared flags: who asked, whether the
 * request is final, whether a renderer has started and whether it has been cancelled. A cancel is
 * therefore just a close request that closeEvent may turn into a stop after the current page.
 */
#include "printengine/PEStampaInCorso.h"

#include "printengine/Immagini.h"
#include "printengine/QDPrinterEngine.h"
#include "printengine/SorgentePagine.h"
#include "printengine/Spool.h"
#include "printengine/mPrinterEngine.h"

#include "platform/os/FileProdotto.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/ProprietarioFinestra.h"
#include "platform/vb/Stringhe.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace printengine {

namespace {

const QString kOrigine = QStringLiteral("QDPrn3.PEStampaInCorso");

}  // namespace

// For example, counter 1 of maximum 3 with one page gives "33% completato; 1 pagine stampate". A
// maximum of 0 skips the division and shows 0%; a counter above the maximum shows more than 100%.
QString TestoAvanzamento(long contatore, long maxContatore, long pagine) {
    const QString percento =
        maxContatore != 0
            ? vb::Format(vb::Variante(double(contatore) * 100.0 / double(maxContatore)), QStringLiteral("0"))
            : QStringLiteral("0");
    return percento + QStringLiteral("% completato; ") + QString::number(pagine) +
           QStringLiteral(" pagine stampate");
}

QString PEStampaInCorso::NomeNormalizzato(const QString& testo, bool senzaSpazi) {
    return vb::FiltraAlfanumerico(testo, senzaSpazi);
}

PEStampaInCorso::PEStampaInCorso()
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("PEStampaInCorso"));
    setWindowTitle(QStringLiteral("Stampa in corso...."));
    etcTitolo_ = new QLabel(this);
    etcTitolo_->setObjectName(QStringLiteral("etcTitolo"));
    QFont grassetto = etcTitolo_->font();
    grassetto.setBold(true);
    etcTitolo_->setFont(grassetto);
    etcTitolo_->setWordWrap(true);
    etcInfoStampa_ = new QLabel(QStringLiteral("0% completato; 0 pagine stampate"), this);
    etcInfoStampa_->setObjectName(QStringLiteral("etcInfoStampa"));
    cmdAnnulla_ = new QPushButton(QStringLiteral("&Annulla"), this);
    cmdAnnulla_->setObjectName(QStringLiteral("cmdAnnulla"));
    connect(cmdAnnulla_, &QPushButton::clicked, this, [this] { annulla(); });
    // The pictures start hidden; immagine() switches one on or off.
    auto figura = [this](const char* nome, immagini::Documento tipo) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setPixmap(immagini::DiDocumento(tipo, 40));
        l->setFixedSize(40, 40);
        l->hide();
        return l;
    };
    imgPDF_ = figura("imgPDF", immagini::Documento::PDF);
    imgCSV_ = figura("imgCSV", immagini::Documento::CSV);
    imgTXT_ = figura("imgTXT", immagini::Documento::TXT);

    auto* testi = new QVBoxLayout;
    testi->addWidget(etcTitolo_);
    testi->addWidget(etcInfoStampa_);
    auto* figure = new QHBoxLayout;
    figure->addWidget(imgPDF_);
    figure->addWidget(imgCSV_);
    figure->addWidget(imgTXT_);
    auto* riga = new QHBoxLayout;
    riga->addLayout(figure);
    riga->addLayout(testi, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(cmdAnnulla_);
    auto* tutto = new QVBoxLayout(this);
    tutto->addLayout(riga);
    tutto->addLayout(pulsanti);
    setMinimumWidth(360);
}

PEStampaInCorso::~PEStampaInCorso() = default;

// An empty title keeps the one already shown. The engine is only pointed to, not owned, so it must
// outlive its use here. The preview's commands do not make this call, which is why objStampa_ is
// tested for null before use.
void PEStampaInCorso::SetPrnObject(const QString& titolo, QDPrinterEngine& prn, long maxContatore) {
    if (!titolo.isEmpty()) etcTitolo_->setText(titolo);
    objStampa_ = &prn;
    nMaxContatore_ = maxContatore;
}

void PEStampaInCorso::Mostra(QWidget* proprietario) {
    // The owner is the window system's link (the window stays above its owner and goes with
    // it), not a Qt parent: the output window is owned by whoever made it.
    if (proprietario) {
        vb::RendiPossedibile(this);
        vb::ImpostaProprietario(this, proprietario);
    }
    adjustSize();
    show();
    raise();
}

void PEStampaInCorso::TitoloFinestra(const QString& titolo) {
    setWindowTitle(titolo);
}

QString PEStampaInCorso::Titolo() const {
    return etcTitolo_->text();
}

QString PEStampaInCorso::InfoStampa() const {
    return etcInfoStampa_->text();
}

// The pages are counted here, one per call, while the percentage follows the caller's counter, so
// the two need not advance together.
void PEStampaInCorso::AggiungiPagina(long contatore) {
    ++nPagineStampate_;
    etcInfoStampa_->setText(TestoAvanzamento(contatore, nMaxContatore_, nPagineStampate_));
}

void PEStampaInCorso::Chiudi() {
    // Makes closeEvent accept without looking at the renderer flags, so this request cannot be
    // turned into a cancel.
    chiusuraProgramma_ = true;
    chiudi();
}

void PEStampaInCorso::chiudi() {
    // close() delivers closeEvent before it returns, so the flag is up exactly while that event is
    // judged. Left set, it would let the close box through afterwards.
    richiesta_ = true;
    close();
    richiesta_ = false;
}

void PEStampaInCorso::annulla() {
    // Only without a renderer: once one has started, termina reports the result itself.
    if (!lInStampa_ && objStampa_) objStampa_->Stampato(false);
    chiudi();
}

void PEStampaInCorso::closeEvent(QCloseEvent* evento) {
    // Only the program closes the window: the close box, the window manager and the owner
    // going away are refused.
    if (!richiesta_) {
        evento->ignore();
        return;
    }
    // The order of the tests matters. When Annulla is pressed during a renderer, the first request
    // falls through to the last test, sets lAnnulla_ and leaves the window up; pagine then stops,
    // and the request made by termina finds lAnnulla_ set and is accepted.
    if (chiusuraProgramma_) {
        evento->accept();
        return;
    }
    if (!lInStampa_) {
        // The engine is spooling a job for a direct output: the report stops at its next test.
        if (objStampa_) objStampa_->StampaInterrotta(true);
        evento->accept();
        return;
    }
    if (!lAnnulla_) {
        // A renderer runs: it stops after the page it is outputting, and closes the window.
        lAnnulla_ = true;
        evento->ignore();
        return;
    }
    evento->accept();
}

void PEStampaInCorso::immagine(QLabel* img, bool visibile) {
    img->setVisible(visibile);
}

PEStampaInCorso::Intervallo PEStampaInCorso::avvia(SorgentePagine& anteprima, bool tutto,
                                                   LettoreSpool& spool) {
    lInStampa_ = true;
    lAnnulla_ = false;
    nPagineStampate_ = 0;
    // Mid counts from 1, so this drops the 21 characters of "Anteprima di stampa: " and leaves the
    // job's title. A shorter caption gives an empty title.
    etcTitolo_->setText(vb::Mid(anteprima.Caption(), 22));
    Intervallo r;
    if (tutto) {
        r.primo = 1;
        // With no pages yet the range is 1 to 0, so pagine calls nothing and returns true.
        r.ultimo = anteprima.PagineTotali();
    } else {
        r.primo = r.ultimo = anteprima.NumeroPagina();
    }
    vb::Errore errore(0, {});
    // The reader belongs to the caller and stays open for the pages. Error number 3044 is used
    // only when the reader gives none.
    if (!spool.Apri(Spool::Percorso(), &errore))
        throw vb::Errore(errore.Number() ? errore.Number() : 3044,
                         QStringLiteral("Impossibile leggere l'archivio di stampa \"%1\": %2")
                             .arg(Spool::Percorso(), errore.Description()),
                         kOrigine);
    nMaxContatore_ = r.ultimo - r.primo + 1;
    return r;
}

bool PEStampaInCorso::pagine(SorgentePagine& anteprima, bool tutto, Intervallo& r,
                             const std::function<void(long)>& pagina) {
    // A press of Annulla seen before a page does not skip it: the page is output, then the loop
    // ends without counting it in the progress. This holds for the first page too.
    for (long n = r.primo; n <= r.ultimo; ++n) {
        QCoreApplication::processEvents();
        pagina(n);
        if (lAnnulla_) return false;
        // Read before the loop tests its limit: if page 4 was spooled while page 3, the last so
        // far, was going out, the limit becomes 4 and the loop goes on. The range is passed by
        // reference, so the caller sees the final limit.
        if (tutto) r.ultimo = anteprima.PagineTotali();
        nMaxContatore_ = r.ultimo - r.primo + 1;
        AggiungiPagina(n - r.primo + 1);
    }
    return true;
}

void PEStampaInCorso::termina(QDPrinterEngine& prn, bool tutto) {
    // Must precede the next line, which sets lAnnulla_ so that closeEvent accepts; the other way
    // round, even a complete output would be reported as not printed. Output of a single page
    // reports false as well.
    prn.Stampato(tutto && !lAnnulla_);
    lAnnulla_ = true;
    chiudi();
}

QString PEStampaInCorso::fileUscita(QDPrinterEngine& prn) const {
    const QString percorso = prn.NomeFile();
    const QString cartella = CartellaTemp();
    // The canonical path resolves links and ".." and is empty when the folder does not exist. The
    // file itself need not exist yet. The folders must be equal, so a file in a subfolder of the
    // temporary one is refused too.
    const QString suaCartella = QFileInfo(QFileInfo(percorso).absolutePath()).canonicalFilePath();
    if (percorso.isEmpty() || cartella.isEmpty() || QFileInfo(percorso).fileName().isEmpty() ||
        suaCartella.isEmpty() || suaCartella != QFileInfo(cartella).canonicalFilePath())
        throw vb::Errore(75,
                         QStringLiteral("Il file di uscita \"%1\" non si trova nella cartella temporanea del "
                                        "programma: la stampa non viene scritta.")
                             .arg(percorso),
                         kOrigine);
    return percorso;
}

void PEStampaInCorso::apri(const QString& percorso) {
    // This window goes first: the question that follows when nothing opens the file, and the
    // copy it offers, are not left behind it. Both carry the printout's title.
    const QString titolo = Titolo();
    lAnnulla_ = true;  // the output is written: the window may go
    chiudi();
    // Lets the closing take effect on screen before the file is shown.
    QCoreApplication::processEvents();
    os::MostraFileProdotto(percorso, CartellaTemp(), titolo);
}

}  // namespace printengine
