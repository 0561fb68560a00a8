/*
 * Lets the user tick the base texts that go into the notes document and then has the document
 * composed. SchedaAzzera fills the list with its starting ticks, SchedaValidate refuses an empty
 * choice and asks before an existing document is overwritten, and SchedaConferma checks the
 * schedules, composes the document from CodiciSpuntati and offers to open it. The ticks in
 * lswProspetto are the one record of the choice: the steps read them afresh from the list.
 */
#include "notes/frmNotaIntegrativaCreazione.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "notes/CreazioneNotaIntegrativa.h"
#include "notes/ElaboratoreTesti.h"
#include "notes/mNotaIntegrativa.h"
#include "notes/mProspetti.h"
#include "platform/os/File.h"
#include "platform/os/FileProdotto.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace {

// The name and style of a label that acts as a link.
QLabel* collegamento(QWidget* genitore, const QString& nome, const QString& testo) {
    auto* l = new QLabel(testo, genitore);
    l->setObjectName(nome);
    l->setCursor(Qt::PointingHandCursor);
    l->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
    return l;
}

}  // namespace

frmNotaIntegrativaCreazione::frmNotaIntegrativaCreazione(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmNotaIntegrativaCreazione"));
    setWindowTitle(QStringLiteral("Creazione Nota Integrativa"));
    resize(720, 520);
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    lswProspetto = new QTreeWidget(corInput0);
    lswProspetto->setObjectName(QStringLiteral("lswProspetto"));
    lswProspetto->setRootIsDecorated(false);
    lswProspetto->setUniformRowHeights(true);
    lswProspetto->setGeometry(10, 10, 600, 340);
    etcSeleziona[0] =
        collegamento(corInput0, QStringLiteral("etcSeleziona0"), QStringLiteral("Deseleziona tutti"));
    etcSeleziona[1] =
        collegamento(corInput0, QStringLiteral("etcSeleziona1"), QStringLiteral("Seleziona tutti"));
    etcSeleziona[1]->setGeometry(10, 360, 140, 20);
    etcSeleziona[0]->setGeometry(160, 360, 140, 20);
    // QLabel has no clicked signal, so the two links get their clicks through eventFilter.
    for (QLabel* l : etcSeleziona) l->installEventFilter(this);
    // InizializzaInput ignores its argument, so an empty array is enough to set up the columns
    // before the frame exists.
    ArrayCampi nessuno;
    InizializzaInput(nessuno);
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

bool frmNotaIntegrativaCreazione::eventFilter(QObject* oggetto, QEvent* evento) {
    // The link acts on the release of the mouse button, and the event stops here; other events go
    // on to QWidget.
    if (evento->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 2; ++i)
            if (oggetto == etcSeleziona[i]) {
                etcSeleziona_Click(i);
                return true;
            }
    }
    return QWidget::eventFilter(oggetto, evento);
}

void frmNotaIntegrativaCreazione::etcSeleziona_Click(int Index) {
    for (int i = 0; i < lswProspetto->topLevelItemCount(); ++i)
        lswProspetto->topLevelItem(i)->setCheckState(0, Index != 0 ? Qt::Checked : Qt::Unchecked);
}

QStringList frmNotaIntegrativaCreazione::CodiciSpuntati() const {
    QStringList r;
    for (int i = 0; i < lswProspetto->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* v = lswProspetto->topLevelItem(i);
        // Column 2 holds the code, as SchedaAzzera builds the row: tick, number, code, title. A
        // change in the order of the columns must be made in both places.
        if (v->checkState(0) == Qt::Checked) r << v->text(2);
    }
    return r;
}

void frmNotaIntegrativaCreazione::InizializzaForm(QString& cDatabase, int& nInput) {
    // The card works without an archive of its own and without input fields, hence the empty path
    // and the count 0.
    cDatabase.clear();
    nInput = 0;
}

void frmNotaIntegrativaCreazione::InizializzaInput(ArrayCampi&) {
    lswProspetto->clear();
    lswProspetto->setColumnCount(4);
    lswProspetto->setHeaderLabels(
        {QString(), QStringLiteral("Nr."), QStringLiteral("Codice"), QStringLiteral("Descrizione")});
    lswProspetto->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    lswProspetto->setColumnWidth(0, twips::APixelX(350));
}

// When the base texts cannot be read the message shows and the list stays empty, so a later
// confirmation ends at "Nessun elemento selezionato!" in SchedaValidate.
void frmNotaIntegrativaCreazione::SchedaAzzera(ArrayCampi&, QString&) {
    lswProspetto->clear();
    QList<CreazioneNotaIntegrativa::TestoBase> testi;
    try {
        testi = CreazioneNotaIntegrativa::TestiBase();
    } catch (const vb::Errore& e) {
        vb::MsgBox(e.Description(), vb::vbCritical, windowTitle(), this);
    }
    for (const CreazioneNotaIntegrativa::TestoBase& t : testi) {
        auto* v = new QTreeWidgetItem({QString(), t.sequenza, t.codice, t.titolo});
        v->setData(0, Qt::UserRole, qint64(t.id));
        v->setTextAlignment(1, Qt::AlignCenter);
        v->setFlags(v->flags() | Qt::ItemIsUserCheckable);
        // A text starts ticked when it has rows, except the one with the code "Bilancio", compared
        // without regard to case: "BILANCIO" with rows starts unticked, and the user can still
        // tick it.
        const bool spuntato =
            t.presenzaRighe && t.codice.compare(QLatin1String("Bilancio"), Qt::CaseInsensitive) != 0;
        v->setCheckState(0, spuntato ? Qt::Checked : Qt::Unchecked);
        lswProspetto->addTopLevelItem(v);
    }
    // Widths are fitted after the rows are in, from column 1 on; column 0, the tick, keeps the
    // width set in InizializzaInput.
    for (int c = 1; c <= 3; ++c) lswProspetto->resizeColumnToContents(c);
}

void frmNotaIntegrativaCreazione::SchedaModificata(ArrayCampi&, bool& lModificata) {
    // Ticks are not reported as changes to the card.
    lModificata = false;
}

void frmNotaIntegrativaCreazione::SchedaValidate(ArrayCampi&, bool& Annulla, int nControllo) {
    // The checks run only for nControllo 255; with another value the method leaves Annulla as it
    // is.
    if (nControllo != 255) return;
    if (CodiciSpuntati().isEmpty()) {
        Annulla = true;
        vb::MsgBox(QStringLiteral("Nessun elemento selezionato!"), vb::vbExclamation, windowTitle(), this);
        return;
    }
    const QString nota = mNotaIntegrativa::PercorsoNotaIntegrativa();
    // The question is asked only when the document is already there. No is the default button, and
    // an answer other than Yes cancels, so pressing Enter by mistake does not overwrite the
    // earlier document.
    if (QFileInfo(nota).isFile() &&
        vb::MsgBox(QStringLiteral("La precedente Nota Integrativa (") + nota +
                       QStringLiteral(") verrà sovrascritta.\r\nVuoi continuare?"),
                   vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, QStringLiteral("Avvertenza"),
                   this) != vb::vbYes)
        Annulla = true;
}

void frmNotaIntegrativaCreazione::SchedaConferma(ArrayCampi&, long&, bool& Annulla) {
    // Missing (the company changed meanwhile) counts as the standard set.
    const std::optional<vb::Variante> variabile =
        mDittaInLinea::VariabiliGlobali().Valore(QStringLiteral("NIStandard"));
    const bool standard = !variabile || variabile->CBool();
    // A year whose schedules were never generated would give texts whose sentences introduce a
    // schedule and end with nothing after their ":": asked first, as the schedules window asks.
    try {
        // An exception stops the confirmation before the document is touched. The returned value
        // is not used here, unlike in frmProspetti::Apri, where false ends the opening.
        mProspetti::VerificaArchivioProspetti(false);
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Impossibile generare i prospetti dell'esercizio: ") + e.Description() +
                       QStringLiteral("\nLa nota integrativa non è stata composta."),
                   vb::vbCritical, windowTitle(), this);
        Annulla = true;
        return;
    }
    QString messaggio;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool scritto =
        CreazioneNotaIntegrativa::CreaNotaIntegrativa(standard, CodiciSpuntati(), &messaggio);
    // The wait cursor goes before a message box can appear, as the override would cover that box
    // too.
    QApplication::restoreOverrideCursor();
    if (!scritto) {
        vb::MsgBox(messaggio, vb::vbCritical, windowTitle(), this);
        Annulla = true;
        return;
    }
    // From here on the document is written: declining to see it leaves Annulla unset, so the
    // confirmation still counts as done.
    if (vb::MsgBox(QStringLiteral("Vuoi visualizzare il risultato?"),
                   vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, windowTitle(), this) != vb::vbYes)
        return;
    // Lets the closed question disappear from the screen before the opening of the document takes
    // up the thread.
    QApplication::processEvents();
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio);
    os::MostraFileProdotto(mNotaIntegrativa::PercorsoNotaIntegrativa(), cartella, windowTitle(), this,
                           [&cartella](const QString& nota, QString* errore) {
                               return ElaboratoreTesti::Apri(nota, cartella, errore);
                           });
}
