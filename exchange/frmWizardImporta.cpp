/*
 * Builds three stacked pages with a strip of buttons and drives them along one path: a button
 * calls cmdNav_Click, which checks the state and goes on to ImpostaPassaggio for a change of page
 * or to EseguiImportazione for the import. Moving forward to page 1 starts CercaDatiImportazione,
 * which fills lswElenco root by root through AggiungiDitteUnita. The list is the only store of the
 * choice: lswElenco_ItemCheck keeps one row checked, Selezionato finds it, and both the summary
 * page and the import take their texts from that row. Events are handled during the search, so the
 * window may be hidden before it ends.
 */
#include "exchange/frmWizardImporta.h"

#include "archive/qdSistema.h"
#include "exchange/ImportazioneDbase.h"
#include "platform/dbf/TabellaDbf.h"
#include "platform/os/Cartelle.h"
#include "platform/os/DomandaConLimite.h"
#include "platform/os/Montaggi.h"
#include "platform/vb/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QStackedLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The object name repeats the member's name and index ("imgStep0" for imgStep[0]), which lets a
// widget be found by name. The parent owns the label; a label whose text depends on the page is
// created empty and filled by ImpostaPassaggio.
QLabel* etichetta(QWidget* genitore, const QString& nome, const QString& testo = {}) {
    auto* l = new QLabel(testo, genitore);
    l->setObjectName(nome);
    l->setWordWrap(true);
    return l;
}

}  // namespace

QStringList frmWizardImporta::RadiciPredefinite() {
    // From the table of mounts: none is asked anything until the search looks in it.
    QStringList r;
    // Two mounts can share one mount point; the check keeps such a folder from being searched, and
    // its companies listed, twice.
    for (const os::Montaggio& m : os::Montaggi())
        if (!r.contains(m.punto)) r << m.punto;
    r.sort();
    const QString casa = QDir::homePath();
    // The home folder goes in after the sort, so it is searched last, unless it is itself a mount
    // point and already has its place. With mounts "/" and "/mnt/dati" and home "/home/u" the
    // result is "/", "/mnt/dati", "/home/u".
    if (!r.contains(casa)) r << casa;
    return r;
}

frmWizardImporta::frmWizardImporta(QWidget* genitore) : QDialog(genitore), radici_(RadiciPredefinite()) {
    setObjectName(QStringLiteral("frmWizardImporta"));
    setWindowTitle(QStringLiteral("Importazione dati guidata"));
    auto* principale = new QVBoxLayout(this);
    auto* pagine = new QStackedLayout;
    // The stack of pages must stay the first item of the main layout: ImpostaPassaggio gets it
    // back with itemAt(0) and an unchecked cast.
    principale->addLayout(pagine, 1);
    const QString titoli[3] = {QStringLiteral("Introduzione"), QStringLiteral("Selezione aziende"),
                               QStringLiteral("Operazione completata")};
    for (int i = 0; i < 3; ++i) {
        fraStep[i] = new QFrame(this);
        fraStep[i]->setObjectName(QStringLiteral("fraStep%1").arg(i));
        fraStep[i]->setAccessibleName(titoli[i]);
        // Pages start disabled and ImpostaPassaggio enables just the current one, so the controls
        // of a hidden page take neither focus nor shortcuts.
        fraStep[i]->setEnabled(false);
        pagine->addWidget(fraStep[i]);
    }
    QPixmap figura = QApplication::windowIcon().pixmap(64, 64);

    // Page 0.
    {
        auto* l = new QHBoxLayout(fraStep[0]);
        imgStep[0] = etichetta(fraStep[0], QStringLiteral("imgStep0"));
        imgStep[0]->setPixmap(figura);
        imgStep[0]->setAlignment(Qt::AlignTop);
        l->addWidget(imgStep[0]);
        auto* c = new QVBoxLayout;
        etcLabel[0] = etichetta(fraStep[0], QStringLiteral("etcLabel0"), QStringLiteral("Importazione dati"));
        QFont grassetto = etcLabel[0]->font();
        grassetto.setBold(true);
        // Scaled from the font in use rather than set to a fixed size: 10 points become 14.
        grassetto.setPointSizeF(grassetto.pointSizeF() * 1.4);
        etcLabel[0]->setFont(grassetto);
        lblStep[0] = etichetta(fraStep[0], QStringLiteral("lblStep0"));
        lblWarning = etichetta(fraStep[0], QStringLiteral("lblWarning"));
        QPalette rosso = lblWarning->palette();
        rosso.setColor(QPalette::WindowText, Qt::red);
        lblWarning->setPalette(rosso);
        c->addWidget(etcLabel[0]);
        c->addWidget(lblStep[0], 1);
        c->addWidget(lblWarning);
        l->addLayout(c, 1);
    }
    // Page 1.
    {
        auto* c = new QVBoxLayout(fraStep[1]);
        etcTitle = etichetta(fraStep[1], QStringLiteral("etcTitle"));
        QFont grassetto = etcTitle->font();
        grassetto.setBold(true);
        etcTitle->setFont(grassetto);
        etcDescrizione = etichetta(fraStep[1], QStringLiteral("etcDescrizione"));
        lswElenco = new QTreeWidget(fraStep[1]);
        lswElenco->setObjectName(QStringLiteral("lswElenco"));
        lswElenco->setRootIsDecorated(false);
        lswElenco->setHeaderLabels(
            {QStringLiteral("Unità"), QStringLiteral("Codice"), QStringLiteral("Descrizione")});
        lswElenco->setSortingEnabled(true);
        lswElenco->sortByColumn(0, Qt::AscendingOrder);
        aniRicerca = etichetta(fraStep[1], QStringLiteral("aniRicerca"));
        aniRicerca->setAlignment(Qt::AlignCenter);
        animazione_ = new QMovie(os::CartellaCondivisa() + QStringLiteral("working.gif"), QByteArray(), this);
        aniRicerca->setMovie(animazione_);
        aniRicerca->hide();
        lblStep[2] = etichetta(fraStep[1], QStringLiteral("lblStep2"));
        c->addWidget(etcTitle);
        c->addWidget(etcDescrizione);
        c->addWidget(lswElenco, 1);
        // The list and the animation have the same stretch and are shown in turn, so the search
        // animation takes the space of the hidden list and the rest of the page stays in place.
        c->addWidget(aniRicerca, 1);
        c->addWidget(lblStep[2]);
        // The signal comes for a change in any column, but only column 0 carries the check box.
        connect(lswElenco, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* e, int colonna) {
            if (colonna == 0) lswElenco_ItemCheck(e);
        });
        // A click anywhere on a row selects it, not just one on its box. When the box itself is
        // clicked both connections run, and the second finds the row already as it should be.
        connect(lswElenco, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* e, int) { lswElenco_ItemCheck(e); });
    }
    // Page 2.
    {
        auto* l = new QHBoxLayout(fraStep[2]);
        imgStep[1] = etichetta(fraStep[2], QStringLiteral("imgStep1"));
        imgStep[1]->setPixmap(imgStep[0]->pixmap());
        imgStep[1]->setAlignment(Qt::AlignTop);
        l->addWidget(imgStep[1]);
        auto* c = new QVBoxLayout;
        // The index in these arrays is part of the label's name, not a dense count. The
        // constructor leaves gaps that stay null, such as lblStep[1], etcLabel[6], etcInfo[0] and
        // cmdNav[0], so a loop over a whole array must test each pointer.
        lblStep[5] = etichetta(fraStep[2], QStringLiteral("lblStep5"),
                               QStringLiteral("Completamento importazione dati guidata."));
        QFont grassetto = lblStep[5]->font();
        grassetto.setBold(true);
        lblStep[5]->setFont(grassetto);
        etcLabel[4] = etichetta(fraStep[2], QStringLiteral("etcLabel4"),
                                QStringLiteral("L'importazione dati guidata è stata completata e sono state "
                                               "specificate le seguenti impostazioni:"));
        etcLabel[7] = etichetta(fraStep[2], QStringLiteral("etcLabel7"), QStringLiteral("Origine dati:"));
        etcInfo[1] = etichetta(fraStep[2], QStringLiteral("etcInfo1"));
        etcLabel[8] = etichetta(fraStep[2], QStringLiteral("etcLabel8"), QStringLiteral("Azienda"));
        etcInfo[2] = etichetta(fraStep[2], QStringLiteral("etcInfo2"));
        etcLabel[5] =
            etichetta(fraStep[2], QStringLiteral("etcLabel5"),
                      QStringLiteral("Scegliere Fine per iniziare l'importazione dati, Indietro per "
                                     "modificare le impostazioni oppure Annulla per terminare senza "
                                     "eseguire l'importazione."));
        etcWarning[1] =
            etichetta(fraStep[2], QStringLiteral("etcWarning1"),
                      QStringLiteral("Avvertenza!!! Se si importa da una unità di rete, assicurarsi "
                                     "che nessun altro utente utilizzi i dati in importazione."));
        c->addWidget(lblStep[5]);
        c->addWidget(etcLabel[4]);
        auto* riga1 = new QHBoxLayout;
        riga1->addWidget(etcLabel[7]);
        riga1->addWidget(etcInfo[1], 1);
        auto* riga2 = new QHBoxLayout;
        riga2->addWidget(etcLabel[8]);
        riga2->addWidget(etcInfo[2], 1);
        c->addLayout(riga1);
        c->addLayout(riga2);
        c->addWidget(etcLabel[5]);
        c->addStretch(1);
        c->addWidget(etcWarning[1]);
        l->addLayout(c, 1);
    }
    // The button strip.
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    const QString testi[5] = {{},
                              QStringLiteral("Annulla"),
                              QStringLiteral("< &Indietro"),
                              QStringLiteral("&Avanti >"),
                              QStringLiteral("&Fine")};
    for (int i = 1; i <= 4; ++i) {
        cmdNav[i] = new QPushButton(testi[i], this);
        cmdNav[i]->setObjectName(QStringLiteral("cmdNav%1").arg(i));
        // Inside a dialog a push button is auto-default unless told otherwise and would take over
        // the Enter key on getting focus. Switched off, the default button is the one
        // ImpostaPassaggio chooses.
        cmdNav[i]->setAutoDefault(false);
        connect(cmdNav[i], &QPushButton::clicked, this, [this, i] { cmdNav_Click(i); });
        pulsanti->addWidget(cmdNav[i]);
    }
    principale->addLayout(pulsanti);
    resize(560, 400);

    lImportazioneEseguita = false;
    fineAmmessa_ = false;
    pagina_ = 0;
    // Has to come last, since it writes to labels and buttons created above. Direzione::Nessuna
    // marks a page set without a move by the user.
    ImpostaPassaggio(0, Direzione::Nessuna);
}

// Makes p the current page: swaps the enabled frame, sets the buttons for that page, fills its
// texts and, on a forward move to page 1, runs the search. p must be 0, 1 or 2, as it indexes
// fraStep directly.
void frmWizardImporta::ImpostaPassaggio(int p, Direzione direzione) {
    if (p == 1) fineAmmessa_ = false;
    if (p == 2) fineAmmessa_ = true;
    // The old page is disabled before the new one is enabled because the two can be the same: the
    // constructor calls this with p and pagina_ both 0, and the reverse order would leave page 0
    // disabled.
    fraStep[pagina_]->setEnabled(false);
    static_cast<QStackedLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout())
        ->setCurrentWidget(fraStep[p]);
    fraStep[p]->setEnabled(true);
    pagina_ = p;
    cmdNav[2]->setEnabled(p != 0);
    cmdNav[3]->setEnabled(p != 2);
    cmdNav[4]->setEnabled(p == 2 || (p == 0 && fineAmmessa_));

    // Enter means Avanti on pages 0 and 1; the branch for page 2 below turns this round in favour
    // of Fine.
    cmdNav[3]->setDefault(true);
    cmdNav[4]->setDefault(false);
    if (p == 0) {
        setWindowTitle(QStringLiteral("Importazione dati guidata"));
        lblStep[0]->setText(
            QStringLiteral("Questa procedura guidata permette di importare un'azienda e il relativo "
                           "bilancio dal programma Zub") +
            QStringLiteral("2005") + u'.' + QString(7, u'\n') +
            QStringLiteral("I dati da importare selezionati non verranno accodati a quelli già "
                           "esistenti, ma li sostituiranno del tutto.") +
            QString(3, u'\n') + QStringLiteral("Per proseguire scegliere Avanti, per terminare Annulla."));
        lblWarning->setText(
            QStringLiteral("ATTENZIONE!!! SE SI IMPORTANO ARCHIVI CON LA STESSA SIGLA, GLI ARCHIVI ATTUALI "
                           "SARANNO PERDUTI"));
    } else if (p == 1) {
        etcTitle->setText(QStringLiteral("Selezione dati da importare"));
        etcDescrizione->setText(
            QStringLiteral("E' possibile selezionare gli elementi di cui effettuare l'importazione."));
        lswElenco->setFocus();
    } else {
        // The summary is read from the checked row: the first label gets the root, the second code
        // and name, as in "07 - Alfa".
        if (QTreeWidgetItem* e = Selezionato()) {
            etcInfo[1]->setText(e->text(0));
            etcInfo[2]->setText(e->text(1) + QStringLiteral(" - ") + e->text(2));
        }
        cmdNav[3]->setDefault(false);
        cmdNav[4]->setDefault(true);
        cmdNav[4]->setFocus();
    }
    // The search runs last because it handles events and saves the state of the buttons, so page
    // and buttons must be settled first. Coming back from page 2 does not start it, which keeps
    // the list and the choice as they were.
    if (p == 1 && direzione == Direzione::Avanti) CercaDatiImportazione();
}

// The first checked row is enough, as lswElenco_ItemCheck leaves no more than one checked. Null
// means no choice yet, or an empty list.
QTreeWidgetItem* frmWizardImporta::Selezionato() const {
    for (int i = 0; i < lswElenco->topLevelItemCount(); ++i)
        if (lswElenco->topLevelItem(i)->checkState(0) == Qt::Checked) return lswElenco->topLevelItem(i);
    return nullptr;
}

bool frmWizardImporta::VerificaSelezione() {
    // A choice is required only to leave page 1; on the other pages the check passes without
    // looking at the list.
    if (pagina_ != 1 || Selezionato()) return true;
    vb::MsgBox(QStringLiteral("E' obbligatorio effettuare una selezione!"), vb::vbCritical,
               QStringLiteral("Avvertimento"));
    return false;
}

// Public, so it can be called without a click; Avanti and Fine therefore test their button's
// enabled state here, which also holds them back while a search has them disabled.
void frmWizardImporta::cmdNav_Click(int indice) {
    switch (indice) {
        case 1:
            hide();
            break;
        case 2:
            if (pagina_ > 0) ImpostaPassaggio(pagina_ - 1, Direzione::Indietro);
            break;
        case 3:
            if (!cmdNav[3]->isEnabled() || !VerificaSelezione()) return;
            if (pagina_ < 2) ImpostaPassaggio(pagina_ + 1, Direzione::Avanti);
            break;
        case 4:
            if (!cmdNav[4]->isEnabled() || !VerificaSelezione()) return;
            EseguiImportazione();
            break;
        default:
            break;
    }
}

// The dialog is only hidden: QDialog::reject is not called, so neither rejected nor finished is
// emitted. After the wizard closes, lImportazioneEseguita tells whether something was imported,
// not the dialog's result code.
void frmWizardImporta::reject() {
    cmdNav_Click(1);
}

void frmWizardImporta::CercaDatiImportazione() {
    // A list with rows is kept, so going back to page 0 and forward again does not repeat a slow
    // search or lose the choice. If nothing was found the next forward move searches again, for
    // instance after a disk has been mounted.
    if (lswElenco->topLevelItemCount() > 0) return;
    lblStep[2]->setText(QStringLiteral("Attendere prego, ricerca dati Lirana2 in corso..."));
    animazione_->start();
    aniRicerca->show();
    lswElenco->hide();
    // Lets the message and the animation be drawn before the first root is asked.
    QCoreApplication::processEvents();

    lswElenco->clear();
    const bool ordinato = lswElenco->isSortingEnabled();
    // With sorting on, the tree could move rows while they are being added and their texts set. It
    // is switched off for the whole search and the rows are sorted once at the end.
    lswElenco->setSortingEnabled(false);
    // While a folder is waited for the window answers: it can be left (Annulla), not moved on.
    bool abilitati[5] = {};
    // The states are saved rather than assumed. Coming from page 1 they are Indietro on, Avanti
    // on, Fine off, and the same three values are put back after the loop. Index 1, Annulla, is
    // left out so that it keeps working.
    for (int i = 2; i <= 4; ++i) {
        abilitati[i] = cmdNav[i]->isEnabled();
        cmdNav[i]->setEnabled(false);
    }
    // Tells a window hidden by the user from one that was never shown. Without it, a search
    // started by code on an unshown wizard would stop before the first root.
    const bool mostrato = isVisible();
    QStringList mute;
    for (const QString& radice : radici_) {
        // Annulla hides the window while a root is waited for; the roots still to come are then
        // skipped.
        if (mostrato && !isVisible()) break;
        if (!AggiungiDitteUnita(radice)) mute << radice;
    }
    for (int i = 2; i <= 4; ++i) cmdNav[i]->setEnabled(abilitati[i]);
    lswElenco->setSortingEnabled(ordinato);
    lswElenco->sortByColumn(0, Qt::AscendingOrder);
    qdSistema::AdattaColonne(lswElenco);

    animazione_->stop();
    aniRicerca->hide();
    lswElenco->show();
    lblStep[2]->setText(QStringLiteral("Selezionare la casella di controllo di ogni elemento da importare."));
    // Hiding the list took the focus from it, so the focus set on entering the page has to be
    // given again.
    lswElenco->setFocus();
    // Silent folders are reported together, once, after the search. Nothing is said if the user
    // has left the wizard meanwhile.
    if (!mute.isEmpty() && (!mostrato || isVisible()))
        vb::MsgBox(os::TestoNonRisponde(mute.join(QStringLiteral("\", \""))) +
                       QStringLiteral("\nLe aziende che vi si trovano non sono elencate."),
                   vb::vbExclamation, windowTitle());
}

// The companies of one root, read with a bound; a table that cannot be read adds nothing. False
// when the root did not answer (or the user stopped waiting for it).
bool frmWizardImporta::AggiungiDitteUnita(const QString& radice) {
    struct Ditta {
        QString codice, denominazione;
    };
    // The function given away holds its own copy of radice and touches no widget or member; it
    // only returns a list. The rows are created further down, from the result, and the function
    // must stay free of this window if it can outlast the wait.
    const os::Risposta<QList<Ditta>> lette = os::ChiediConLimite(radice, [radice] {
        QList<Ditta> r;
        const QString tabella = ImportazioneDbase::TabellaDitte(radice);
        // No company table is a valid answer: the empty list leads to a return of true, and the
        // root is not reported as silent.
        if (tabella.isEmpty()) return r;
        const auto ditte = dbf::TabellaDbf::Apri(tabella, nullptr);
        if (!ditte) return r;
        for (qsizetype i = 0; i < ditte->NumeroRecord(); ++i)
            if (!ditte->Cancellato(i)) r.append({ditte->Testo(i, u"Codice"), ditte->Testo(i, u"Denomi")});
        return r;
    });
    // A wait that ended as Annullata returns true, so the folder the user gave up on is not named
    // among those that did not answer.
    if (!lette.Data()) return lette.esito == os::EsitoDomanda::Annullata;
    // cleanPath drops a trailing slash except on the root itself, so one is added where needed:
    // "/mnt/dati" and "/mnt/dati/" both give "/mnt/dati/", while "/" stays "/".
    QString unita = QDir::cleanPath(radice);
    if (!unita.endsWith(u'/')) unita += u'/';
    // Setting texts and check states would emit itemChanged, and lswElenco_ItemCheck would then
    // check each new row in turn. The block ends with the function.
    const QSignalBlocker blocco(lswElenco);
    for (const Ditta& d : lette.valore) {
        auto* e = new QTreeWidgetItem(lswElenco);
        // The three column texts are data as well as display: EseguiImportazione passes them to
        // the import as they stand, so a change in their format changes what is imported.
        e->setText(0, unita);
        e->setText(1, d.codice);
        e->setText(2, d.denominazione);
        e->setData(0, Qt::UserRole, unita + d.codice);
        e->setFlags(e->flags() | Qt::ItemIsUserCheckable);
        // Needed even though it says unchecked: a row shows no box until a check state has been
        // set.
        e->setCheckState(0, Qt::Unchecked);
    }
    return true;
}

// Checking is one-way: a click on the box of the checked row clears it, itemChanged leads here,
// and the loop checks it again. The user can move the choice but not remove it.
void frmWizardImporta::lswElenco_ItemCheck(QTreeWidgetItem* elemento) {
    if (inRegola_ || !elemento) return;
    // Each setCheckState below can emit itemChanged and come back here. Without the flag,
    // unchecking another row would make that row the chosen one.
    inRegola_ = true;
    for (int i = 0; i < lswElenco->topLevelItemCount(); ++i) {
        QTreeWidgetItem* e = lswElenco->topLevelItem(i);
        e->setCheckState(0, e == elemento ? Qt::Checked : Qt::Unchecked);
    }
    lswElenco->setCurrentItem(elemento);
    lswElenco->scrollToItem(elemento);
    inRegola_ = false;
}

void frmWizardImporta::EseguiImportazione() {
    // Annulla is disabled too: once started, the import cannot be left from the buttons.
    for (int i = 1; i <= 4; ++i) cmdNav[i]->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int i = 0; i < lswElenco->topLevelItemCount(); ++i) {
        QTreeWidgetItem* e = lswElenco->topLevelItem(i);
        // At most one row passes this test, so the loop imports a single company.
        if (e->checkState(0) != Qt::Checked) continue;
        // Only a success sets the flag; after a failure it keeps its value, and the wizard is
        // hidden in both cases.
        if (ImportazioneDbase::ImportaDittaDbase(e->text(1), e->text(0), e->text(2)))
            lImportazioneEseguita = true;
    }
    QApplication::restoreOverrideCursor();
    hide();
}
