/*
 * Builds the card for a new company and turns its five fields into the data from which
 * mNuovaAzienda::Crea makes the company. Input is checked in stages: the code is filtered while it
 * is typed, tested for duplicates when field 0 is validated, and the two dates are compared when
 * the whole card is validated. SchedaConferma then gathers the values and lets Crea decide. The
 * indices 0 to 4 are written as literals throughout, so the methods must agree on them.
 */
#include "company/frmNuovaAzienda.h"

#include "company/SchedaAzienda.h"
#include "company/mCodiciAzienda.h"
#include "company/mLirana.h"
#include "company/mNuovaAzienda.h"
#include "platform/vb/MsgBox.h"

#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Used for the window title and the duplicate code message. The other messages read windowTitle()
// and would follow a later change of the title.
const QString kTitolo = QStringLiteral("Nuova azienda");

}  // namespace

frmNuovaAzienda::frmNuovaAzienda(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmNuovaAzienda"));
    setWindowTitle(kTitolo);
    resize(640, 400);
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    using SchedaAzienda::Etichetta;
    Etichetta(corInput0, QStringLiteral("etcLabel0"), QStringLiteral("Sigla azienda"), 20, 24, 120);
    txtSigla = new QLineEdit(corInput0);
    txtSigla->setObjectName(QStringLiteral("txtSigla"));
    txtSigla->setGeometry(150, 22, 110, 22);
    Etichetta(corInput0, QStringLiteral("etcLabel1"), QStringLiteral("Denominazione"), 20, 56, 120);
    txtRagioneSociale = new QLineEdit(corInput0);
    txtRagioneSociale->setObjectName(QStringLiteral("txtRagioneSociale"));
    txtRagioneSociale->setGeometry(150, 54, 300, 22);
    Etichetta(corInput0, QStringLiteral("etcLabel2"), QStringLiteral("Esercizio "), 20, 96, 120);
    Etichetta(corInput0, QStringLiteral("etcLabel3"), QStringLiteral("Data inizio"), 40, 124, 100);
    txtInizioEsercizio = new QLineEdit(corInput0);
    txtInizioEsercizio->setObjectName(QStringLiteral("txtInizioEsercizio"));
    txtInizioEsercizio->setGeometry(150, 122, 90, 22);
    Etichetta(corInput0, QStringLiteral("etcLabel4"), QStringLiteral("Data fine"), 260, 124, 70);
    txtFineEsercizio = new QLineEdit(corInput0);
    txtFineEsercizio->setObjectName(QStringLiteral("txtFineEsercizio"));
    txtFineEsercizio->setGeometry(340, 122, 90, 22);
    chkAzienda = new QCheckBox(QStringLiteral("Metti in linea l'azienda"), corInput0);
    chkAzienda->setObjectName(QStringLiteral("chkAzienda"));
    chkAzienda->setGeometry(150, 164, 250, 22);
    // The code keeps only what a code may hold, as it is typed.
    connect(txtSigla, &QLineEdit::textChanged, this, [this](const QString& testo) {
        // setText emits textChanged again and so re-enters this function. The nested call finds
        // nothing left to filter and returns on the comparison, which ends the recursion.
        const QString filtrato = mCodiciAzienda::FiltraCodice(testo);
        if (filtrato == testo) return;
        // setText moves the cursor to the end, so its position is saved first and then limited to
        // the new length: if the third character typed is dropped, position 3 becomes 2.
        const int cursore = txtSigla->cursorPosition();
        txtSigla->setText(filtrato);
        txtSigla->setCursorPosition(qMin(cursore, int(filtrato.size())));
    });
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

// The card works without an archive of its own, as there is no company yet to take one from. Five
// fields means indices 0 to 4.
void frmNuovaAzienda::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    nInput = 5;
}

void frmNuovaAzienda::InizializzaInput(ArrayCampi& aDati) {
    using SchedaAzienda::ImpostaCampo;
    ImpostaCampo(aDati, 0, txtSigla, {QStringLiteral("Sigla"), QdTextBoxCODICEALFANUMERICO, 10, true, true});
    ImpostaCampo(aDati, 1, txtRagioneSociale,
                 {QStringLiteral("Ragione sociale"), QdTextBoxNORMALE, 60, true, false});
    ImpostaCampo(aDati, 2, txtInizioEsercizio,
                 {QStringLiteral("Inizio esercizio"), QdTextBoxDATA, 0, true, false});
    ImpostaCampo(aDati, 3, txtFineEsercizio,
                 {QStringLiteral("Fine esercizio"), QdTextBoxDATA, 0, true, false});
    ImpostaCampo(aDati, 4, chkAzienda, {QStringLiteral("Azienda in linea")});
    // Campo is tested for null before use, here and in SchedaValidate. The bar must already exist,
    // because its OK button is passed on.
    if (QDControls* c = SchedaAzienda::Campo(aDati, 4)) c->ObjFuocoInvio(qdExplorerBar1->ButtonOK());
    // Leaving the code or a date checks it at once.
    SchedaAzienda::ControllaAllUscita(aDati, qdExplorerBar1, {0, 2, 3});
}

// Proposes the whole calendar year before the current one: on a day in 2024 the card opens with
// 01/01/2023 and 31/12/2023. The value 1 ticks the box that puts the company in line.
void frmNuovaAzienda::SchedaAzzera(ArrayCampi& aDati, QString&) {
    const QString anno = QString::number(QDate::currentDate().year() - 1);
    aDati[2]->Valore(vb::Variante(QStringLiteral("01/01/") + anno));
    aDati[3]->Valore(vb::Variante(QStringLiteral("31/12/") + anno));
    aDati[4]->Valore(vb::Variante(1));
}

// nControllo is the index of the field being checked, or 255 for the whole card. The duplicate
// test belongs to index 0 and is not part of a call with 255.
void frmNuovaAzienda::SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) {
    if (nControllo == 0) {
        const QString codice = aDati[0]->Valore().testo().trimmed();
        // The trimmed code is written back first, so the field shows exactly what is looked up.
        aDati[0]->Valore(vb::Variante(codice));
        if (mNuovaAzienda::CodiceEsistente(codice)) {
            vb::MsgBox(mNuovaAzienda::MessaggioSiglaEsistente(), vb::vbCritical, kTitolo);
            Annulla = true;
        }
    }
    // The order of the two dates is checked on the whole card only: held as either date is
    // left, it would keep the focus in one date while the one to correct may be the other.
    if (nControllo != 255) return;
    const QDate inizio = SchedaAzienda::Data(aDati, 2), fine = SchedaAzienda::Data(aDati, 3);
    // Equal dates pass, giving a year of one day. A missing or unreadable date is not reported
    // here, since there is nothing to compare. From 01/01/2024 to 31/12/2023 is refused.
    if (!inizio.isValid() || !fine.isValid() || inizio <= fine) return;
    Annulla = true;
    // The refusal is already set, so it holds even if the field object is not found. The error is
    // shown on the start date, with the end date as the highest value it may take.
    if (QDControls* campo = SchedaAzienda::Campo(aDati, 2)) {
        txtInizioEsercizio->setFocus();
        txtInizioEsercizio->selectAll();
        campo->ToolTipMessage(
            QStringLiteral("Valore massimo consentito: ") + fine.toString(QStringLiteral("dd/MM/yyyy")),
            campo->Descrizione(), TTIconError, true);
    }
}

// Annulla is raised only when Crea fails; in that case the confirmation message is skipped and the
// method adds no message of its own.
void frmNuovaAzienda::SchedaConferma(ArrayCampi& aDati, long&, bool& Annulla) {
    mNuovaAzienda::DatiAzienda d;
    d.codice = aDati[0]->Valore().testo().trimmed();
    d.ragioneSociale = aDati[1]->Valore().testo().trimmed();
    d.inizio = SchedaAzienda::Data(aDati, 2);
    d.fine = SchedaAzienda::Data(aDati, 3);
    d.mettiInLinea = chkAzienda->isChecked();
    // The code is checked once more right before the creation: another workstation may
    // have made the company meanwhile.
    if (!mNuovaAzienda::Crea(d, windowTitle())) {
        Annulla = true;
        return;
    }
    vb::MsgBox(mNuovaAzienda::MessaggioCreata(d), vb::vbInformation, windowTitle());
}

void frmNuovaAzienda::MenuComando(long& nTipo, QString& cComando, int&, bool& AnnullaComando) {
    if (nTipo == 2 && cComando == QLatin1String("LiranaNx")) {
        mLirana::AvviaLirana(windowTitle());
        // Marks the command as dealt with here; for other commands the flag stays as it came.
        AnnullaComando = true;
    }
}
