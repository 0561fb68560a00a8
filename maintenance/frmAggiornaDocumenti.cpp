/*
 * Shows a small window that names one document about XBRL elements and opens it on confirmation.
 * The constructor prepares the text and the side bar; SchedaConferma passes the confirmation to
 * ApriDocumento, which reports a failure in a message box.
 */
#include "maintenance/frmAggiornaDocumenti.h"

#include "archive/TabellaPercorsi.h"
#include "maintenance/FinestraFissa.h"
#include "platform/os/File.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

frmAggiornaDocumenti::frmAggiornaDocumenti(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmAggiornaDocumenti"));
    setWindowTitle(QStringLiteral("Aggiorna documenti"));
    // Closing the window deletes it, so it must be created with new and no pointer to it may be
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    FinestraFissa::Imposta(this, 9540, 4500);
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    etcDocumento = new QLabel(corInput0);
    etcDocumento->setObjectName(QStringLiteral("etcDocumento"));
    etcDocumento->setWordWrap(true);
    etcDocumento->setText(
        QStringLiteral("Il documento \"%1\" elenca le voci dell'attivo dello Stato Patrimoniale "
                       "con i nomi dei loro elementi XBRL, per aggiornare i testi della nota "
                       "integrativa.\n\nConfermare per aprirlo.")
            .arg(NomeDocumento()));
    etcDocumento->setGeometry(twips::APixelX(120), twips::APixelY(120), twips::APixelX(5700),
                              twips::APixelY(1800));
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void frmAggiornaDocumenti::ApriDocumento() {
    // Found in any case; a missing one is reported with its name.
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kProgramma);
    QString errore;
    // The folder is given twice, in front of the name and as an argument of its own; the text in
    // errore is shown only on failure.
    if (!os::ApriDocumento(cartella + NomeDocumento(), cartella, &errore))
        vb::MsgBox(errore, vb::vbExclamation, vb::TitoloProgramma());
}

// The three arguments are ignored, since this window has no fields to check or save.
void frmAggiornaDocumenti::SchedaConferma(ArrayCampi&, long&, bool&) {
    ApriDocumento();
    QCoreApplication::processEvents();
}
