/*
 * Lets the user pick one financial year of the company in line and retype it before mEliminazione
 * deletes it. SchedaAzzera fills the combo box, and cmbEsercizio_Click then brings the labels and
 * the text box into step with the selection. Scelto is the shared reading of that selection, with
 * an empty string for no choice, and the click handler, the validation and the confirmation all
 * rely on it. The year in line is turned away as soon as it is picked.
 */
#include "company/frmEliminaEsercizio.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "company/SchedaAzienda.h"
#include "company/mCatalogoAziende.h"
#include "company/mEliminazione.h"
#include "platform/vb/MsgBox.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QtDebug>
#include <algorithm>

namespace {

// Always added first, at index 0, which Scelto treats as no choice.
const QString kSeleziona = QStringLiteral("Seleziona l'esercizio");
const QString kNonCoincide =
    QStringLiteral("Eliminazione esercizio NON effettuata: la denominazione inserita non coincide!");

}  // namespace

frmEliminaEsercizio::frmEliminaEsercizio(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmEliminaEsercizio"));
    setWindowTitle(QStringLiteral("Elimina esercizio"));
    resize(640, 400);
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    SchedaAzienda::Etichetta(corInput0, QStringLiteral("etcLabel0"), QStringLiteral("Esercizio"), 20, 24,
                             120);
    cmbEsercizio = new QComboBox(corInput0);
    cmbEsercizio->setObjectName(QStringLiteral("cmbEsercizio"));
    cmbEsercizio->setGeometry(150, 22, 180, 22);
    etcLabel1 = SchedaAzienda::Etichetta(corInput0, QStringLiteral("etcLabel1"), QString(), 20, 60, 420, 110);
    etcLabel1->setWordWrap(true);
    etcLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    etcLabel1->hide();
    // The retyped year, under the field's own description.
    etcLabel2 = SchedaAzienda::Etichetta(corInput0, QStringLiteral("etcLabel2"),
                                         QStringLiteral("Esercizio da eliminare"), 20, 182, 120);
    // The width follows the text in the current font, with 2 pixels to spare, so the box placed
    // next can be moved clear of it.
    etcLabel2->setFixedWidth(etcLabel2->fontMetrics().horizontalAdvance(etcLabel2->text()) + 2);
    txtEsercizio = new QLineEdit(corInput0);
    txtEsercizio->setObjectName(QStringLiteral("txtEsercizio"));
    // The box lines up with the combo box at 150 unless the label reaches too far. With the label
    // at x 20, a width of 142 ends at 161 and moves the box to 169, while a width of 102 ends at
    // 121 and leaves it at 150.
    txtEsercizio->setGeometry(std::max(150, etcLabel2->geometry().right() + 8), 180, 110, 22);
    etcLabel2->setBuddy(txtEsercizio);
    txtEsercizio->setEnabled(false);
    etcCopie = SchedaAzienda::Etichetta(corInput0, QStringLiteral("etcCopie"), QString(), 20, 214, 420, 90);
    etcCopie->setWordWrap(true);
    etcCopie->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so code that
    // changes the selection must update the other controls itself.
    connect(cmbEsercizio, &QComboBox::activated, this, [this] { cmbEsercizio_Click(); });
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void frmEliminaEsercizio::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    nInput = 2;
}

void frmEliminaEsercizio::InizializzaInput(ArrayCampi& aDati) {
    SchedaAzienda::ImpostaCampo(aDati, 0, cmbEsercizio, {QStringLiteral("Elenco esercizi")});
    SchedaAzienda::ImpostaCampo(
        aDati, 1, txtEsercizio,
        {QStringLiteral("Esercizio da eliminare"), QdTextBoxNORMALE, 10, false, true});
}

void frmEliminaEsercizio::SchedaAzzera(ArrayCampi&, QString&) {
    // The placeholder goes in before the database is touched, so the combo box has a valid first
    // entry even if the read fails.
    cmbEsercizio->clear();
    cmbEsercizio->addItem(kSeleziona);
    cmbEsercizio->setCurrentIndex(0);
    try {
        const QString nome = QStringLiteral("dbDatiGenerali");
        // An already open connection is reused; otherwise the general data are opened from the
        // path of the company in line.
        db::ConnessionePtr generale =
            qdGestioneTabelle::EsisteConnessione(nome)
                ? qdGestioneTabelle::Connessione(nome)
                : mCatalogoAziende::ApriDatiGenerali(TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea));
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT Codice FROM ElencoEsercizi ORDER BY ID"), generale, db::adOpenStatic,
                db::adLockReadOnly);
        for (; !rs.Eof(); rs.MoveNext()) cmbEsercizio->addItem(rs.Value(0).Nz().testo());
    } catch (const vb::Errore& e) {
        // A failure is only logged: the card stays usable with the placeholder and whatever years
        // were added before the error.
        qWarning().noquote() << "Elenco degli esercizi non letto:" << e.Number() << e.Description();
    }
    // Filling the list does not emit activated, so the handler is called by hand to reset the
    // labels and the text box.
    cmbEsercizio_Click();
}

QString frmEliminaEsercizio::Scelto() const {
    // The test is on the position, not the text, so the placeholder's wording can change freely.
    return cmbEsercizio->currentIndex() > 0 ? cmbEsercizio->currentText() : QString();
}

void frmEliminaEsercizio::cmbEsercizio_Click() {
    const QString scelto = Scelto();
    // The empty check comes first because an empty year in line would otherwise match an empty
    // choice.
    const bool inLinea = !scelto.isEmpty() &&
                         scelto.compare(mDittaInLinea::EsercizioInLinea.trimmed(), Qt::CaseInsensitive) == 0;
    txtEsercizio->setEnabled(!scelto.isEmpty());
    etcLabel1->setVisible(!scelto.isEmpty() && !inLinea);
    etcCopie->setText(scelto.isEmpty() || inLinea ? QString() : mEliminazione::AvvisoCopieEsercizio(scelto));
    // Text typed for one year survives a switch to another, but it no longer matches and
    // SchedaValidate stops it.
    if (scelto.isEmpty()) txtEsercizio->clear();
    if (!scelto.isEmpty() && !inLinea) {
        etcLabel1->setText(QStringLiteral("Attenzione!\n\nPer eseguire l'eliminazione digitare esattamente "
                                          "l'esercizio e premere OK:\n\n") +
                           scelto);
        if (txtEsercizio->isEnabled()) txtEsercizio->setFocus();
    }
    if (inLinea) {
        txtEsercizio->clear();
        vb::MsgBox(mEliminazione::MessaggioEsercizioInLinea(), vb::vbExclamation, windowTitle());
        // Going back to the placeholder does not run this handler again, so the box enabled above
        // for a non-empty choice is disabled here explicitly.
        cmbEsercizio->setCurrentIndex(0);
        txtEsercizio->setEnabled(false);
        cmbEsercizio->setFocus();
    }
}

void frmEliminaEsercizio::SchedaModificata(ArrayCampi&, bool& lModificata) {
    lModificata = false;
}

void frmEliminaEsercizio::SchedaValidate(ArrayCampi&, bool& Annulla, int nControllo) {
    if (nControllo != 255) return;
    if (Scelto().isEmpty()) {
        vb::MsgBox(QStringLiteral("È necessario selezionare un esercizio!"), vb::vbInformation,
                   windowTitle());
        cmbEsercizio->setFocus();
        Annulla = true;
    } else if (txtEsercizio->text() != Scelto()) {
        // The comparison is exact, including case and spaces: "2023 " does not confirm "2023".
        vb::MsgBox(kNonCoincide, vb::vbInformation, windowTitle());
        txtEsercizio->setFocus();
        Annulla = true;
    }
}

void frmEliminaEsercizio::SchedaConferma(ArrayCampi&, long&, bool& Annulla) {
    const QString scelto = Scelto();
    // The choice and the retyped text are checked again right before the deletion, so it does not
    // depend on SchedaValidate having run.
    if (scelto.isEmpty() || txtEsercizio->text() != scelto) {
        vb::MsgBox(kNonCoincide, vb::vbInformation, windowTitle());
        return;
    }
    // A false result from the deletion is handed back to the caller as Annulla.
    if (!mEliminazione::EliminaEsercizio(scelto, windowTitle())) Annulla = true;
}
