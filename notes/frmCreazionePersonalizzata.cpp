/*
 * Keeps one choice, standard or personalised base texts, in two linked boxes and carries it into
 * the next step. The overrides do this for the explorer bar: SchedaAzzera reads the choice from
 * the first DatiDittaCee row by ID, and SchedaConferma writes it back there, sets the NIStandard
 * variable and brings up the assembly window. The pointer to that window is shared by all
 * instances of this form.
 */
#include "notes/frmCreazionePersonalizzata.h"

#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "notes/frmNotaIntegrativaCreazione.h"
#include "notes/mNotaIntegrativa.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// Goes back to null by itself when the window is destroyed on closing, so the next confirmation
// builds a new one instead of touching a dead object.
QPointer<frmNotaIntegrativaCreazione> g_creazione;

db::ConnessionePtr esercizio() {
    return qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio"));
}

}  // namespace

frmCreazionePersonalizzata::frmCreazionePersonalizzata(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmCreazionePersonalizzata"));
    setWindowTitle(QStringLiteral("Elaborazione Automatica"));
    resize(640, 400);
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    // Label 3 starts empty because SchedaAzzera writes its text; its y of 44 puts it right under
    // label 0, which spans 20 to 40.
    const char* testi[4] = {"E' già presente un Testo Definitivo Elaborato ",
                            "Per la parte testuale, utilizzare i Paragrafi Base di tipo:",
                            "Verrà generato un NUOVO Testo Definitivo", ""};
    const int y[4] = {20, 80, 180, 44};
    for (int i = 0; i < 4; ++i) {
        etcLabel[i] = new QLabel(QString::fromUtf8(testi[i]), corInput0);
        etcLabel[i]->setObjectName(QStringLiteral("etcLabel%1").arg(i));
        etcLabel[i]->setGeometry(20, y[i], 560, 20);
    }
    etcLabel[3]->setCursor(Qt::PointingHandCursor);
    etcLabel[3]->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
    // QLabel has no clicked signal, so the click on this link-like label is caught in eventFilter.
    etcLabel[3]->installEventFilter(this);
    chkStandard = new QCheckBox(QStringLiteral("STANDARD"), corInput0);
    chkStandard->setObjectName(QStringLiteral("chkStandard"));
    chkStandard->setGeometry(40, 110, 200, 22);
    chkPersonalizzati = new QCheckBox(QStringLiteral("PERSONALIZZATI"), corInput0);
    chkPersonalizzati->setObjectName(QStringLiteral("chkPersonalizzati"));
    chkPersonalizzati->setGeometry(40, 140, 200, 22);
    // The two boxes always hold opposite values; setting one from the other fires nothing.
    connect(chkStandard, &QCheckBox::toggled, this, [this](bool v) {
        const QSignalBlocker b(chkPersonalizzati);
        chkPersonalizzati->setChecked(!v);
    });
    connect(chkPersonalizzati, &QCheckBox::toggled, this, [this](bool v) {
        const QSignalBlocker b(chkStandard);
        chkStandard->setChecked(!v);
    });
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

QWidget* frmCreazionePersonalizzata::FinestraCreazione() {
    return g_creazione;
}

bool frmCreazionePersonalizzata::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == etcLabel[3] && evento->type() == QEvent::MouseButtonRelease) {
        mNotaIntegrativa::ApriNotaIntegrativa();
        return true;
    }
    return QWidget::eventFilter(oggetto, evento);
}

// The count must match the two fields bound in InizializzaInput.
void frmCreazionePersonalizzata::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    nInput = 2;
}

void frmCreazionePersonalizzata::InizializzaInput(ArrayCampi& aDati) {
    if (aDati.size() < 2) return;
    aDati[0]->QDOggetto(chkStandard);
    aDati[0]->Descrizione(QStringLiteral("STANDARD"));
    aDati[1]->QDOggetto(chkPersonalizzati);
    aDati[1]->Descrizione(QStringLiteral("PERSONALIZZATI"));
}

// Starts from STANDARD, which stays when the table has no row or when the read fails with a
// message.
void frmCreazionePersonalizzata::SchedaAzzera(ArrayCampi&, QString&) {
    chkStandard->setChecked(true);
    chkPersonalizzati->setChecked(false);
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT NiPersonalizzata FROM DatiDittaCee ORDER BY ID"), esercizio(),
                db::adOpenStatic, db::adLockReadOnly);
        // A stored true unticks STANDARD, and its toggled slot then ticks PERSONALIZZATI.
        if (!rs.Eof()) chkStandard->setChecked(!rs.Value(0).CBool());
    } catch (const vb::Errore& e) {
        vb::MsgBox(e.Description(), vb::vbCritical, windowTitle(), this);
    }
    const QString nota = mNotaIntegrativa::PercorsoNotaIntegrativa();
    const bool esiste = QFileInfo(nota).isFile();
    etcLabel[0]->setVisible(esiste);
    etcLabel[3]->setVisible(esiste);
    if (esiste) {
        etcLabel[3]->setToolTip(nota);
        // Shortens the path from its /DIT/ part: /dati/DIT/07/nota.rtf shows as
        // (.../DIT/07/nota.rtf). Without that part the whole path is shown; the tooltip has it in
        // full either way.
        const qsizetype p = nota.indexOf(QLatin1String("/DIT/"), 0, Qt::CaseInsensitive);
        etcLabel[3]->setText(QStringLiteral("(...") + (p >= 0 ? nota.mid(p) : nota) + QStringLiteral(")"));
    }
}

void frmCreazionePersonalizzata::SchedaModificata(ArrayCampi&, bool& lModificata) {
    lModificata = false;
}

// On a database error Annulla is set and the method returns before the variable or the assembly
// window is touched.
void frmCreazionePersonalizzata::SchedaConferma(ArrayCampi&, long&, bool& Annulla) {
    const bool personalizzati = chkPersonalizzati->isChecked();
    try {
        db::ConnessionePtr c = esercizio();
        db::Recordset rs;
        // Same order as in SchedaAzzera, so the row updated is the one read there; an empty table
        // gets its first row.
        rs.Open(QStringLiteral("SELECT ID FROM DatiDittaCee ORDER BY ID"), c, db::adOpenStatic,
                db::adLockReadOnly);
        if (rs.Eof())
            c->Execute(QStringLiteral("INSERT INTO DatiDittaCee (NiPersonalizzata) VALUES (?)"),
                       {personalizzati});
        else
            c->Execute(QStringLiteral("UPDATE DatiDittaCee SET NiPersonalizzata = ? WHERE ID = ?"),
                       {personalizzati, rs.Value(0)});
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Salvataggio NON effettuato!\r\n") + e.Description(), vb::vbCritical,
                   windowTitle(), this);
        Annulla = true;
        return;
    }
    mDittaInLinea::ImpostaVariabile(QStringLiteral("NIStandard"), false);
    // The variable has the opposite sense of the column: with PERSONALIZZATI ticked,
    // NiPersonalizzata is saved as true and NIStandard ends as false.
    mDittaInLinea::ImpostaVariabile(QStringLiteral("NIStandard"), chkStandard->isChecked());
    if (!g_creazione) {
        g_creazione = new frmNotaIntegrativaCreazione();
        g_creazione->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_creazione->show();
    g_creazione->raise();
    g_creazione->activateWindow();
}
