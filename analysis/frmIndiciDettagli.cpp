/*
 * Builds the detail page of one ratio and shows it in a browser control with two buttons. The
 * constructor makes the controls, then FormLoad copies the cells of the grid's current row into a
 * PaginaIndice::DatiPagina, has the page written to disk and opens it by its path. The grid is
 * read once, at construction, so moving to another row later doesn't change an open dialog. The
 * outcome stays in caricata_ and pagina_, which whoever creates the dialog consults before showing
 * it.
 */
#include "analysis/frmIndiciDettagli.h"

#include "analysis/CalcoloIndici.h"
#include "analysis/PaginaIndice.h"
#include "analysis/frmIndici.h"
#include "archive/mDittaInLinea.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"
#include "platform/web/Navigatore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

frmIndiciDettagli::frmIndiciDettagli(frmIndici* indici) : QDialog(indici) {
    setObjectName(QStringLiteral("frmIndiciDettagli"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips::APixelX(12285), twips::APixelY(7995));
    if (const QScreen* schermo = QGuiApplication::primaryScreen())
        move(schermo->availableGeometry().center() - rect().center());
    html = new web::Navigatore(this);
    html->setObjectName(QStringLiteral("html"));
    // The page is ours, built from the archive's texts: it runs no script.
    QWebEngineSettings* impostazioni = html->Vista()->page()->settings();
    impostazioni->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    impostazioni->setDefaultTextEncoding(QStringLiteral("windows-1252"));
    html->ImpostaCartelleAmmesse({os::CartellaTemporanea()});
    cmdStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    cmdStampa->setObjectName(QStringLiteral("cmdStampa"));
    cmdStampa->resize(twips::APixelX(1095), twips::APixelY(375));
    // Push buttons in a QDialog answer to Enter unless this is switched off; without it a stray
    // Enter could print or close.
    cmdStampa->setAutoDefault(false);
    cmdChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    cmdChiudi->resize(twips::APixelX(1095), twips::APixelY(375));
    cmdChiudi->setAutoDefault(false);
    connect(cmdChiudi, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdStampa, &QPushButton::clicked, this, &frmIndiciDettagli::cmdStampa_Click);
    // Has to come last: it navigates html, which must exist with its settings already made.
    FormLoad(indici);
}

frmIndiciDettagli::~frmIndiciDettagli() = default;

void frmIndiciDettagli::FormLoad(frmIndici* indici) {
    namespace ix = CalcoloIndici;
    const qdGriglia::GrigliaDati* g = indici->grdInput0;
    const long r = g->Row();
    // A row below 1 is no ratio: each text is then empty and the grid's cells aren't read.
    const auto testo = [&](int c) { return r >= 1 ? g->TextMatrix(r, c) : QString(); };
    setWindowTitle(indici->windowTitle() + QStringLiteral(" - ") + testo(ix::kDescrizione));
    PaginaIndice::DatiPagina d;
    d.titolo = testo(ix::kDescrizione);
    d.annoAttuale = vb::Format(mDittaInLinea::FineEsercizioInLinea, QStringLiteral("dd/mm/yyyy"));
    // The previous year ends the day before the year in line starts: a start on 01/01/2024 gives
    // 31/12/2023. This also holds for years that don't follow the calendar.
    d.annoPrecedente =
        vb::Format(mDittaInLinea::InizioEsercizioInLinea.addDays(-1), QStringLiteral("dd/mm/yyyy"));
    d.valoreAttuale = testo(ix::kIndiceAttuale);
    d.valorePrecedente = testo(ix::kIndicePrecedente);
    d.commento = testo(ix::kCommento);
    d.numeratore = testo(ix::kNumeratore);
    d.denominatore = testo(ix::kDenominatore);
    d.formulaAttuale = testo(ix::kToolTipAttuale);
    d.formulaPrecedente = testo(ix::kToolTipPrecedente);
    d.dettagli = testo(ix::kSviluppoCalcoli);
    QString errore;
    // Two kinds of failure meet here: ScriviPagina filling errore, and a raised vb::Errore. When
    // something is raised the assignment doesn't happen, so pagina_ is still empty and the one
    // test below covers both.
    try {
        pagina_ = PaginaIndice::ScriviPagina(PaginaIndice::ComponiPaginaIndice(d), &errore);
    } catch (const vb::Errore& e) {
        errore = e.Description();
    }
    if (pagina_.isEmpty()) {
        vb::MsgBox(QStringLiteral("Impossibile mostrare il dettaglio dell'indice.\n%1").arg(errore),
                   vb::vbExclamation);
        return;
    }
    caricata_ = true;
    html->NavigaFile(pagina_);
    // Handles the events pending now; it doesn't wait for the page to finish loading.
    QCoreApplication::processEvents();
}

void frmIndiciDettagli::cmdStampa_Click() {
    QPrinter stampante(QPrinter::HighResolution);
    QPrintDialog dialogo(&stampante, this);
    if (dialogo.exec() != QDialog::Accepted) return;
    if (!html->Stampa(&stampante))
        vb::MsgBox(QStringLiteral("Impossibile stampare il dettaglio dell'indice."), vb::vbExclamation);
}

void frmIndiciDettagli::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    // The pointers are null until the constructor has made the controls, so an earlier resize lays
    // out nothing.
    if (!html || !cmdStampa || !cmdChiudi) return;
    const int w = twips::DaPixelX(width()), h = twips::DaPixelY(height());
    const int ws = twips::DaPixelX(cmdStampa->width()), hs = twips::DaPixelY(cmdStampa->height());
    const int wc = twips::DaPixelX(cmdChiudi->width());
    // The 600 twips left at the bottom hold the buttons: 375 of height and 100 below them leave
    // 125 above.
    html->setGeometry(0, 0, width(), twips::APixelY(h - 600));
    cmdStampa->move(twips::APixelX(w - ws - 100), twips::APixelY(h - hs - 100));
    cmdChiudi->move(twips::APixelX(w - ws - wc - 200), cmdStampa->y());
}
