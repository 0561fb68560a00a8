/*
 * Asks for a typed confirmation and then hands the deletion of a whole company to mEliminazione.
 * InizializzaInput settles which company is meant and binds the text box to field 0, so it has to
 * run before SchedaValidate reads that field. SchedaValidate stops a wrong confirmation, and
 * SchedaConferma passes on the code and name held in cCodice and cDescrizione, which stay set
 * until the window closes.
 */
#include "company/frmEliminaAzienda.h"

#include "archive/mDittaInLinea.h"
#include "company/SchedaAzienda.h"
#include "company/mEliminazione.h"
#include "platform/vb/MsgBox.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

frmEliminaAzienda::frmEliminaAzienda(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmEliminaAzienda"));
    setWindowTitle(QStringLiteral("Elimina azienda"));
    resize(640, 400);
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    etcLabel0 =
        SchedaAzienda::Etichetta(corInput0, QStringLiteral("etcLabel0"),
                                 QStringLiteral("Attenzione!\n\nContinuando, l'attuale azienda in linea sarà "
                                                "definitivamente eliminata, compresi tutti gli anni di "
                                                "esercizio."),
                                 20, 20, 420, 90);
    etcLabel0->setWordWrap(true);
    etcLabel0->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    etcLabel1 = SchedaAzienda::Etichetta(
        corInput0, QStringLiteral("etcLabel1"),
        QStringLiteral("Per eseguire l'eliminazione digitare esattamente '25203' e premere OK:"), 20, 120,
        420, 40);
    etcLabel1->setWordWrap(true);
    txtDescrizione = new QLineEdit(corInput0);
    txtDescrizione->setObjectName(QStringLiteral("txtDescrizione"));
    txtDescrizione->setGeometry(20, 166, 80, 22);
    etcCopie = SchedaAzienda::Etichetta(corInput0, QStringLiteral("etcCopie"), QString(), 20, 200, 420, 90);
    etcCopie->setWordWrap(true);
    etcCopie->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void frmEliminaAzienda::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    nInput = 1;
}

void frmEliminaAzienda::InizializzaInput(ArrayCampi& aDati) {
    SchedaAzienda::ImpostaCampo(aDati, 0, txtDescrizione,
                                {QStringLiteral("Denominazione"), QdTextBoxNUMERI, 5, false, false});
    // Code and name are replaced together, so the company in line never ends up under a name left
    // by the caller. This has to come before the notice on copies, which is built from the final
    // code.
    if (cCodice.isEmpty()) {
        cCodice = mDittaInLinea::CodiceDittaInLinea;
        cDescrizione = mDittaInLinea::RagioneSocialeInLinea;
    }
    etcCopie->setText(mEliminazione::AvvisoCopieAzienda(cCodice));
}

void frmEliminaAzienda::SchedaModificata(ArrayCampi&, bool& lModificata) {
    // The typed confirmation is not data to save, so the card never reports itself as changed.
    lModificata = false;
}

void frmEliminaAzienda::SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) {
    if (nControllo != 255) return;
    // Spaces around the typed text are ignored; anything else that differs sets Annulla and
    // returns the focus to the box.
    if (aDati[0]->Valore().testo().trimmed() != QLatin1String(mEliminazione::kConfermaAzienda)) {
        vb::MsgBox(
            QStringLiteral("Eliminazione azienda NON effettuata: la denominazione inserita non coincide!"),
            vb::vbInformation, windowTitle());
        txtDescrizione->setFocus();
        Annulla = true;
    }
}

void frmEliminaAzienda::SchedaConferma(ArrayCampi&, long&, bool& Annulla) {
    // The code can still be empty here when neither the caller nor the company in line supplied
    // one; a code made of spaces counts as empty too.
    if (cCodice.trimmed().isEmpty()) {
        vb::MsgBox(QStringLiteral("Nessuna ditta in linea!"), vb::vbCritical, windowTitle());
        return;
    }
    if (!mEliminazione::EliminaAzienda(cCodice, cDescrizione, windowTitle())) Annulla = true;
}

void frmEliminaAzienda::closeEvent(QCloseEvent* evento) {
    // Clearing both makes a later InizializzaInput on the same window fall back to the company in
    // line, unless the caller names another one first.
    cCodice.clear();
    cDescrizione.clear();
    QWidget::closeEvent(evento);
}
