/*
 * Displays the page of changes in a dialog and, if the user asks for it, deletes the page files on
 * leaving. The constructor builds the controls, fixes the size and loads the page, while
 * resizeEvent places the controls from the twip layout that Disponi computes. Both done and the
 * destructor lead to Scarica, whose flag scaricata_ lets it act only once.
 */
#include "maintenance/guide/frmUpgrade.h"

#include "archive/TabellaPercorsi.h"
#include "maintenance/FinestraFissa.h"
#include "maintenance/guide/PaginaLocale.h"
#include "platform/os/File.h"
#include "platform/vb/Twips.h"
#include "platform/web/Navigatore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPushButton>

namespace {

QRect inPixel(int sinistra, int alto, int larghezza, int altezza) {
    return QRect(twips::APixelX(sinistra), twips::APixelY(alto), twips::APixelX(larghezza),
                 twips::APixelY(altezza));
}

QString cartellaProgramma() {
    return TabellaPercorsi::Voce(TabellaPercorsi::kProgramma);
}

}  // namespace

frmUpgrade::frmUpgrade(QWidget* proprietario) : QDialog(proprietario) {
    setObjectName(QStringLiteral("frmUpgrade"));
    setWindowTitle(QStringLiteral("Novità aggiornamento"));
    html = new web::Navigatore(this);
    html->setObjectName(QStringLiteral("html"));
    html->ImpostaCartelleAmmesse({cartellaProgramma()});
    cmdStampa = new QPushButton(QStringLiteral("&Stampa"), this);
    cmdStampa->setObjectName(QStringLiteral("cmdStampa"));
    cmdChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    chkVisualizza = new QCheckBox(QStringLiteral("Non mostrare al prossimo avvio"), this);
    chkVisualizza->setObjectName(QStringLiteral("chkVisualizza"));
    connect(cmdStampa, &QPushButton::clicked, this, &frmUpgrade::Stampa);
    connect(cmdChiudi, &QPushButton::clicked, this, &QDialog::accept);
    // The size is set after the four controls exist, because resizeEvent moves them without
    // checking for null.
    FinestraFissa::Imposta(this, kLarghezza, kAltezza);
    html->Naviga(PaginaLocale::Indirizzo(cartellaProgramma(), NomePagina()));
    QCoreApplication::processEvents();
}

// Covers a dialog destroyed without passing through done. The check box is still alive here, as Qt
// deletes child widgets later, in the base class destructor.
frmUpgrade::~frmUpgrade() {
    Scarica();
}

// At 8955 x 5370 twips the page gets 8955 x 4770, cmdChiudi starts at x = 8955 - 1095 - 100 = 7760
// and cmdStampa at 6565, both at y = 4895.
frmUpgrade::Disposizione frmUpgrade::Disponi(int W, int H) {
    Disposizione d;
    d.html = QRect(0, 0, W, H - 600);
    d.chkVisualizza = QRect(W / 2 - kLarghezzaCasella / 2, H - 400, kLarghezzaCasella, kAltezzaCasella);
    d.cmdChiudi =
        QRect(W - kLarghezzaPulsante - 100, H - kAltezzaPulsante - 100, kLarghezzaPulsante, kAltezzaPulsante);
    d.cmdStampa = QRect(W - kLarghezzaPulsante - kLarghezzaPulsante - 200, H - kAltezzaPulsante - 100,
                        kLarghezzaPulsante, kAltezzaPulsante);
    return d;
}

void frmUpgrade::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    const Disposizione d = Disponi(twips::DaPixelX(width()), twips::DaPixelY(height()));
    for (const auto& [controllo, r] : {std::pair<QWidget*, QRect>{html, d.html},
                                       {chkVisualizza, d.chkVisualizza},
                                       {cmdChiudi, d.cmdChiudi},
                                       {cmdStampa, d.cmdStampa}})
        controllo->setGeometry(inPixel(r.x(), r.y(), r.width(), r.height()));
}

bool frmUpgrade::Stampa() {
    // The dialog works on the member printer, so a second print starts from the settings chosen
    // before.
    QPrintDialog dialogo(&stampante_, this);
    if (dialogo.exec() != QDialog::Accepted) return false;
    return html->Stampa(&stampante_);
}

// The accept and reject of QDialog, and through reject the close box, end up here.
void frmUpgrade::done(int esito) {
    Scarica();
    QDialog::done(esito);
}

void frmUpgrade::Scarica() {
    if (scaricata_) return;
    // Set before the box is read: the first call settles the matter, even when nothing is deleted.
    scaricata_ = true;
    if (!chkVisualizza || !chkVisualizza->isChecked()) return;
    // Each page is deleted on its own: a missing or read-only one leaves the other to go.
    for (const QString& nome : {NomeSecondaPagina(), NomePagina()}) {
        const QString pagina = os::PercorsoReale(cartellaProgramma() + nome);
        if (!pagina.isEmpty()) QFile::remove(pagina);
    }
}
