/*
 * Shows the tutorial's start page in a fixed-size dialog that deletes itself on close. The
 * constructor puts the browser control into the frame corInput0 and builds the qdExplorerBar last.
 * The page is loaded later, in SchedaAzzera, and SchedaVisualizza leaves a single closing button.
 */
#include "maintenance/frmElencoTutorial.h"

#include "archive/TabellaPercorsi.h"
#include "maintenance/PaginaLocale.h"
#include "platform/vb/Twips.h"
#include "platform/web/Navigatore.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

frmElencoTutorial::frmElencoTutorial(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmElencoTutorial"));
    setWindowTitle(QStringLiteral("Elenco Tutorial On Line"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Qt deletes the window when it closes, so it must be created with new and no pointer to it
    // may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips::APixelX(kLarghezza), twips::APixelY(kAltezza));
    // Centring needs the final size, so it follows setFixedSize. Without a screen the default
    // position stays.
    if (const QScreen* schermo = QGuiApplication::primaryScreen())
        move(schermo->availableGeometry().center() - rect().center());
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
    qdExplorerBar1->ButtonOK()->hide();
    QPushButton* chiudi = qdExplorerBar1->ButtonANNULLA();
    chiudi->setText(QStringLiteral("&Chiudi"));
    chiudi->setFocus();
}
