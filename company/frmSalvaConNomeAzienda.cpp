/*
 * Asks for a new company code and has mCopiaAzienda::Copia duplicate the company in line under it.
 * The text is filtered while it is typed, SchedaValidate refuses the card before any copying, and
 * SchedaConferma runs the copy and reports the outcome through Annulla. The single field is at
 * position 0 of aDati, where all these methods look for it.
 */
#include "company/frmSalvaConNomeAzienda.h"

#include "archive/mDittaInLinea.h"
#include "company/SchedaAzienda.h"
#include "company/mCodiciAzienda.h"
#include "company/mCopiaAzienda.h"
#include "company/mNuovaAzienda.h"
#include "platform/vb/MsgBox.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

frmSalvaConNomeAzienda::frmSalvaConNomeAzienda(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmSalvaConNomeAzienda"));
    setWindowTitle(QStringLiteral("Salva con nome azienda"));
    resize(640, 400);
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    using SchedaAzienda::Etichetta;
    Etichetta(corInput0, QStringLiteral("etcLabel0"), QStringLiteral("L'azienda attualmente in linea "), 20,
              20, 420);
    etcLabel1 = Etichetta(corInput0, QStringLiteral("etcLabel1"), QString(), 20, 44, 420);
    QFont grassetto = etcLabel1->font();
    grassetto.setBold(true);
    etcLabel1->setFont(grassetto);
    Etichetta(corInput0, QStringLiteral("etcLabel2"), QStringLiteral("verrà duplicata con un'altra sigla."),
              20, 68, 420);
    Etichetta(corInput0, QStringLiteral("etcLabel3"), QStringLiteral("Inserire la nuova sigla"), 20, 108,
              160);
    txtSigla = new QLineEdit(corInput0);
    txtSigla->setObjectName(QStringLiteral("txtSigla"));
    txtSigla->setGeometry(190, 106, 110, 22);
    etcLabel4 =
        Etichetta(corInput0, QStringLiteral("etcLabel4"),
                  QStringLiteral("Attendere prego, duplicazione azienda in corso....."), 20, 150, 420);
    etcLabel4->hide();
    // setText fires textChanged again, and the nested call ends at the comparison once the filter
    // has nothing left to remove. The cursor is read first because setText moves it to the end; it
    // is then capped to the new length, so position 5 in a text cut to 4 characters becomes 4.
    connect(txtSigla, &QLineEdit::textChanged, this, [this](const QString& testo) {
        const QString filtrato = mCodiciAzienda::FiltraCodice(testo);
        if (filtrato == testo) return;
        const int cursore = txtSigla->cursorPosition();
        txtSigla->setText(filtrato);
        txtSigla->setCursorPosition(qMin(cursore, int(filtrato.size())));
    });
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

// The card works on no archive of its own, hence the empty database name and the single input.
void frmSalvaConNomeAzienda::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    nInput = 1;
    etcLabel1->setText(mDittaInLinea::CodiceDittaInLinea + QStringLiteral(" - ") +
                       mDittaInLinea::RagioneSocialeInLinea);
}

void frmSalvaConNomeAzienda::InizializzaInput(ArrayCampi& aDati) {
    SchedaAzienda::ImpostaCampo(aDati, 0, txtSigla,
                                {QStringLiteral("Nuova sigla"), QdTextBoxCODICEALFANUMERICO, 10, true, true});
}

// The control number is ignored, so both checks run at every call. The code is trimmed here just
// as in SchedaConferma, so the code tested is the code copied.
void frmSalvaConNomeAzienda::SchedaValidate(ArrayCampi& aDati, bool& Annulla, int) {
    if (mDittaInLinea::CodiceDittaInLinea.isEmpty()) {
        vb::MsgBox(QStringLiteral("Nessuna ditta in linea!"), vb::vbCritical, windowTitle());
        Annulla = true;
        return;
    }
    if (mNuovaAzienda::CodiceEsistente(aDati[0]->Valore().testo().trimmed())) {
        vb::MsgBox(mNuovaAzienda::MessaggioSiglaEsistente(), vb::vbExclamation, windowTitle());
        Annulla = true;
    }
}

void frmSalvaConNomeAzienda::SchedaConferma(ArrayCampi& aDati, long&, bool& Annulla) {
    // The copy holds this thread until it ends, so the label has to be painted now; with show()
    // alone it would not appear in time.
    etcLabel4->show();
    repaint();
    QCoreApplication::processEvents();
    const bool riuscita = mCopiaAzienda::Copia(aDati[0]->Valore().testo().trimmed(), windowTitle());
    etcLabel4->hide();
    if (!riuscita) {
        Annulla = true;
        return;
    }
    vb::MsgBox(mCopiaAzienda::MessaggioCopiata(), vb::vbInformation, windowTitle());
}
