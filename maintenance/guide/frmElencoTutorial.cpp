/*
 * Hosts the tutorial in a record card that only displays. The constructor prepares the window, the
 * browser control and then the frame qdExplorerBar1, without loading a page. The frame's events do
 * the rest: SchedaAzzera sends the control to the start page, or to the notice PaginaLocale makes
 * when it is missing, and SchedaVisualizza adapts the buttons.
 */
#include "maintenance/guide/frmElencoTutorial.h"

#include "archive/TabellaPercorsi.h"
#include "maintenance/FinestraFissa.h"
#include "maintenance/guide/PaginaLocale.h"
#include "platform/vb/Twips.h"
#include "platform/web/Navigatore.h"

#include <QFrame>
#include <QPushButton>

frmElencoTutorial::frmElencoTutorial(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmElencoTutorial"));
    setWindowTitle(QStringLiteral("Elenco Tutorial On Line"));
    setAttribute(Qt::WA_DeleteOnClose);
    FinestraFissa::Imposta(this, kLarghezza, kAltezza);
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    www = new web::Navigatore(corInput0);
    www->setObjectName(QStringLiteral("www"));
    www->setGeometry(twips::APixelX(60), twips::APixelY(60), twips::APixelX(6675), twips::APixelY(4755));
    www->ImpostaCartelleAmmesse(
        {TabellaPercorsi::Voce(TabellaPercorsi::kProgramma) + QStringLiteral("Tutorial/")});
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void frmElencoTutorial::SchedaAzzera(ArrayCampi&, QString&) {
    www->Naviga(
        PaginaLocale::Indirizzo(TabellaPercorsi::Voce(TabellaPercorsi::kProgramma), PaginaTutorial()));
}

void frmElencoTutorial::SchedaVisualizza(ArrayCampi&, long, int&) {
    // There is nothing to confirm here, so the cancel button alone remains, renamed and focused to
    // serve as the way out.
    qdExplorerBar1->ButtonOK()->hide();
    QPushButton* chiudi = qdExplorerBar1->ButtonANNULLA();
    chiudi->setText(QStringLiteral("&Chiudi"));
    chiudi->setFocus();
}
