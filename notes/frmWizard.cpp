/*
 * Leads the user through five pages that collect a source text, a title and a comment, then writes
 * a new RTF document and its catalogue row. The constructor builds the pages once; MostraPasso()
 * switches between them, keeps the current index in passo_ and refills the texts that depend on
 * earlier answers. cmdNav_Click() lets ControllaPasso() refuse a forward move, and Termina() hides
 * the dialog before CreaDocumento() works from the values still held in the widgets. Spunta()
 * keeps the list to one choice, with spuntando_ shielding it from its own signals. The display
 * step runs after the transaction, through a function that can be replaced for the whole process.
 */
#include "notes/frmWizard.h"

#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneStringhe.h"
#include "archive/qdGestioneTabelle.h"
#include "formframe/qdExplorerBar.h"
#include "notes/ElaboratoreTesti.h"
#include "notes/frmAnteprimaRTF.h"
#include "notes/mMacro.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PosizioneFinestra.h"
#include "platform/vb/Twips.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The list is read over a connection name of its own, apart from the "dbEsercizio" that
// CreaDocumento() writes through, so closing it after the read does not touch the other.
const QString kConnessioneElenco = QStringLiteral("dbElencoDocumenti");
const QString kTitoloCheck = QStringLiteral("Elaborazione nuovo documento");

// Returns a reference to a single static object, so what ImpostaMostra() stores is what
// mostraDocumento() later calls. It starts empty, which means the built-in display is used.
frmWizard::Mostra& mostra() {
    static frmWizard::Mostra m;
    return m;
}

// A replacement function, when set, takes over completely and receives apri as an argument instead
// of having it acted on here. Otherwise the opening works from the file on disk, while the preview
// is fed the bytes in memory and does not read the file back.
void mostraDocumento(const QString& percorso, const QByteArray& testo, const QString& titolo, bool apri,
                     QWidget* proprietario) {
    if (mostra()) {
        mostra()(percorso, testo, titolo, apri, proprietario);
        return;
    }
    if (apri) {
        QString errore;
        if (!ElaboratoreTesti::Apri(percorso, QFileInfo(percorso).path() + u'/', &errore))
            vb::MsgBox(errore, vb::vbCritical, kTitoloCheck, proprietario);
        return;
    }
    frmAnteprimaRTF anteprima(proprietario);
    anteprima.Visualizza(testo, titolo);
}

// The label is handed to genitore as its Qt parent, which deletes it, so callers may drop the
// returned pointer, as the captions of the summary page do.
QLabel* etichetta(QWidget* genitore, const QString& nome, const QString& testo, int x, int y, int l, int a) {
    auto* e = new QLabel(testo, genitore);
    e->setObjectName(nome);
    e->setGeometry(x, y, l, a);
    e->setWordWrap(true);
    e->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return e;
}

}  // namespace

void frmWizard::ImpostaMostra(Mostra m) {
    // Passing an empty function brings back the built-in display, because mostraDocumento() tests
    // it before each call.
    mostra() = std::move(m);
}

frmWizard::frmWizard(QWidget* genitore) : QDialog(genitore) {
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("Elaborazione guidata nuovo documento"));
    setModal(true);
    setFixedSize(560, 420);
    etcTitle = etichetta(this, QStringLiteral("etcTitle"), QString(), 16, 8, 520, 20);
    QFont grassetto = etcTitle->font();
    grassetto.setBold(true);
    etcTitle->setFont(grassetto);
    etcInformazioni = etichetta(this, QStringLiteral("etcInformazioni"), QString(), 32, 30, 500, 20);
    const char* titoli[5] = {"Introduzione", "Preleva da documento esistente", "Titolo documento",
                             "Note documento", "Operazione completata"};
    // The index of a page is its step number, the value held in passo_ and tested by
    // ControllaPasso(). All pages share one rectangle and start hidden, so MostraPasso() must show
    // one of them.
    for (int i = 0; i < 5; ++i) {
        fraStep[i] = new QFrame(this);
        fraStep[i]->setObjectName(QStringLiteral("fraStep%1").arg(i));
        fraStep[i]->setAccessibleName(QString::fromUtf8(titoli[i]));
        fraStep[i]->setGeometry(0, 56, 560, 310);
        fraStep[i]->hide();
    }
    // Step 0.
    imgStep[0] = etichetta(fraStep[0], QStringLiteral("imgStep0"), QString(), 16, 10, 120, 280);
    imgStep[0]->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(96, 96));
    etcLabel[0] = etichetta(fraStep[0], QStringLiteral("etcLabel0"),
                            QStringLiteral("Elaborazione nuovo documento"), 150, 10, 390, 24);
    etcLabel[0]->setFont(grassetto);
    lblStep[0] = etichetta(fraStep[0], QStringLiteral("lblStep0"), QString(), 150, 40, 390, 250);
    // Step 1.
    chkPreleva = new QCheckBox(QStringLiteral("Preleva dal seguente documento standard"), fraStep[1]);
    chkPreleva->setObjectName(QStringLiteral("chkPreleva"));
    chkPreleva->setGeometry(16, 4, 400, 22);
    lswElenco = new QTreeWidget(fraStep[1]);
    lswElenco->setObjectName(QStringLiteral("lswElenco"));
    lswElenco->setGeometry(16, 30, 528, 220);
    lswElenco->setRootIsDecorated(false);
    lswElenco->setColumnCount(3);
    lswElenco->setHeaderLabels({QString(), QStringLiteral("Num."), QStringLiteral("TitoloDocumento")});
    lswElenco->setColumnWidth(0, twips::APixelX(350));
    // The indexes of lblStep do not follow the steps: entry 2 sits on page 1 and entry 1 on page
    // 2. Entry 3 is not created and stays null, as do entries 1 to 3 of etcLabel, so a loop over
    // either array must test for null.
    lblStep[2] = etichetta(fraStep[1], QStringLiteral("lblStep2"), QString(), 16, 256, 528, 48);
    // Step 2.
    lblStep[1] = etichetta(fraStep[2], QStringLiteral("lblStep1"), QString(), 16, 10, 528, 40);
    txtTitolo = new QLineEdit(fraStep[2]);
    txtTitolo->setObjectName(QStringLiteral("txtTitolo"));
    txtTitolo->setGeometry(16, 60, 528, 24);
    txtTitolo->setMaxLength(200);
    // Step 3.
    lblStep[4] = etichetta(fraStep[3], QStringLiteral("lblStep4"), QString(), 16, 10, 528, 48);
    txtNote = new QPlainTextEdit(fraStep[3]);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setGeometry(16, 64, 528, 200);
    // Step 4.
    imgStep[1] = etichetta(fraStep[4], QStringLiteral("imgStep1"), QString(), 16, 10, 120, 280);
    imgStep[1]->setPixmap(imgStep[0]->pixmap());
    lblStep[5] =
        etichetta(fraStep[4], QStringLiteral("lblStep5"),
                  QStringLiteral("Completamento elaborazione guidata nuovo documento."), 150, 4, 390, 22);
    lblStep[5]->setFont(grassetto);
    etcLabel[4] =
        etichetta(fraStep[4], QStringLiteral("etcLabel4"),
                  QStringLiteral("L'elaborazione guidata nuovo documento è stata completata e sono state "
                                 "specificate le seguenti impostazioni:"),
                  150, 30, 390, 36);
    const char* didascalie[3] = {"Titolo nuovo documento:", "Preleva testo da documento standard:", "Note:"};
    for (int i = 0; i < 3; ++i) {
        etichetta(fraStep[4], QStringLiteral("etcDidascalia%1").arg(i), QString::fromUtf8(didascalie[i]), 150,
                  72 + i * 40, 390, 18);
        etcInfo[i] =
            etichetta(fraStep[4], QStringLiteral("etcInfo%1").arg(i), QString(), 166, 90 + i * 40, 374, 18);
    }
    etcLabel[5] =
        etichetta(fraStep[4], QStringLiteral("etcLabel5"),
                  QStringLiteral("Scegliere Fine per iniziare l'elaborazione del nuovo documento, Indietro "
                                 "per modificare le impostazioni oppure Annulla per terminare senza "
                                 "eseguire l'elaborazione."),
                  150, 200, 390, 52);
    chkApri =
        new QCheckBox(QStringLiteral("Apri il nuovo documento al termine dell'elaborazione"), fraStep[4]);
    chkApri->setObjectName(QStringLiteral("chkApri"));
    chkApri->setGeometry(150, 262, 390, 22);
    // Buttons.
    const char* pulsanti[5] = {"", "Annulla", "< &Indietro", "&Avanti >", "&Fine"};
    // Slot 0 of cmdNav stays null; the loops over the buttons start at 1, and the index is also
    // the code cmdNav_Click() switches on.
    for (int i = 1; i <= 4; ++i) {
        cmdNav[i] = new QPushButton(QString::fromUtf8(pulsanti[i]), this);
        cmdNav[i]->setObjectName(QStringLiteral("cmdNav%1").arg(i));
        // "Annulla" stands alone at x 16 and the others follow from 200 in steps of 116: 200, 316
        // and 432. With a width of 108 this leaves gaps of 8 and ends at 540, inside the 560 of
        // the dialog.
        cmdNav[i]->setGeometry(i == 1 ? 16 : 200 + (i - 2) * 116, 380, 108, 28);
        // With auto-default on, a focused button would take over the Enter key; switched off,
        // Enter follows the default button that MostraPasso() sets.
        cmdNav[i]->setAutoDefault(false);
        connect(cmdNav[i], &QPushButton::clicked, this, [this, i] { cmdNav_Click(i); });
    }
    // Clearing the box disables the list but keeps its tick, so the readers of TitoloSpuntato()
    // look at chkPreleva first.
    connect(chkPreleva, &QCheckBox::toggled, lswElenco, &QWidget::setEnabled);
    // Covers changes made on the check box itself. Ticking a row makes it the single choice, and
    // clearing the last tick puts it straight back, so once a row is chosen the user can move the
    // choice but not remove it. Changes made by Spunta() arrive here too and are skipped through
    // spuntando_.
    connect(lswElenco, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* v) {
        if (!spuntando_ && v->checkState(0) == Qt::Checked) Spunta(v);
        if (!spuntando_ && v->checkState(0) != Qt::Checked && TitoloSpuntato().isEmpty()) Spunta(v);
    });
    // A click anywhere on the row chooses it, not just one on its check box. After a click on the
    // box this repeats the choice just made, with the same result.
    connect(lswElenco, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* v) { Spunta(v); });

    chkPreleva->setChecked(true);
    CaricaElenco();
    MostraPasso(0);
}

frmWizard::~frmWizard() = default;

// Rows go into the widget as they are read, so an error halfway leaves the earlier ones usable and
// is then shown to the user.
void frmWizard::CaricaElenco() {
    lswElenco->clear();
    try {
        if (!qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kDocumenti, QStringLiteral("Catalogo"),
                                             kConnessioneElenco))
            return;
        {
            // The enclosing block ends the recordset's life before the connection it reads from is
            // closed.
            db::Recordset rs;
            rs.Open(QStringLiteral("SELECT * FROM CatalogoDocumenti ORDER BY NumeroOrdine"),
                    qdGestioneTabelle::Connessione(kConnessioneElenco), db::adOpenStatic, db::adLockReadOnly);
            // Without the blocker, an itemChanged for an unticked row while no row is ticked would
            // make the handler choose that row by itself. Filling the list must leave it without a
            // choice.
            const QSignalBlocker b(lswElenco);
            for (; !rs.Eof(); rs.MoveNext()) {
                auto* v =
                    new QTreeWidgetItem({QString(), rs.Value(QStringLiteral("NumeroOrdine")).Nz().testo(),
                                         rs.Value(QStringLiteral("NomeFile")).Nz().testo().trimmed()});
                v->setFlags(v->flags() | Qt::ItemIsUserCheckable);
                v->setCheckState(0, Qt::Unchecked);
                lswElenco->addTopLevelItem(v);
            }
        }
        qdGestioneTabelle::ChiudiDatabase(kConnessioneElenco);
    } catch (const vb::Errore& e) {
        // The error may have struck before the normal close, so the connection is closed here if
        // it still exists. A second error during this cleanup must not hide the first, which is
        // the one shown below.
        vb::IgnoraErrori("the list stays as far as it was read", [] {
            if (qdGestioneTabelle::EsisteConnessione(kConnessioneElenco))
                qdGestioneTabelle::ChiudiDatabase(kConnessioneElenco);
        });
        vb::MsgBox(e.Description(), vb::vbCritical, windowTitle(), this);
    }
    lswElenco->resizeColumnToContents(1);
    lswElenco->resizeColumnToContents(2);
    lswElenco->setEnabled(chkPreleva->isChecked());
}

// Makes voce the single choice by walking all rows and comparing the number in column 1: choosing
// the row that reads "3" ticks it and clears those with another number.
void frmWizard::Spunta(QTreeWidgetItem* voce) {
    if (spuntando_ || !voce) return;
    // setCheckState() emits itemChanged at once. Without this flag the handler would call back
    // into Spunta() in the middle of the loop, while the ticks are half updated.
    spuntando_ = true;
    for (int i = 0; i < lswElenco->topLevelItemCount(); ++i) {
        QTreeWidgetItem* v = lswElenco->topLevelItem(i);
        v->setCheckState(0, v->text(1) == voce->text(1) ? Qt::Checked : Qt::Unchecked);
    }
    spuntando_ = false;
    // The chosen title is parked as a property of the title field; MostraPasso() offers it on page
    // 2 if the field is still blank.
    txtTitolo->setProperty("suggerito", voce->text(2));
}

// An empty result means that nothing is ticked, and ControllaPasso() relies on that. A ticked row
// whose title is blank gives the same result and so counts as no choice.
QString frmWizard::TitoloSpuntato() const {
    for (int i = 0; i < lswElenco->topLevelItemCount(); ++i)
        if (lswElenco->topLevelItem(i)->checkState(0) == Qt::Checked)
            return lswElenco->topLevelItem(i)->text(2);
    return {};
}

// After the test for a blank title the checks do not return early: each one overwrites the message
// before it. The folder is joined to the name as it is, so cartella must end with a separator.
QString frmWizard::ControllaTitolo(const QString& titolo, const QString& cartella) {
    if (titolo.trimmed().isEmpty())
        return QStringLiteral("E' obbligatorio inserire il titolo da assegnare al documento!");
    // CreaDocumento() builds the file name with the same call, so the name tested here is the name
    // that will be written. Change both together.
    const QString nome = qdGestioneStringhe::FiltraAlfanumerico(titolo, true);
    QString messaggio;
    // An empty filtered name skips the disk test, which would look for a file called just ".rtf";
    // the length check below refuses it anyway.
    if (!nome.isEmpty() && os::EsisteFile(cartella + nome + QStringLiteral(".rtf")))
        messaggio = QStringLiteral("Documento già esistente: specificare un altro nome da assegnare!");
    if (nome.size() < 2)
        messaggio = QStringLiteral("Nome file non consentito! Lunghezza minima 2 caratteri.");
    if (nome == QLatin1String("ELABORATO") || nome == QLatin1String("TEMPORANEO"))
        messaggio = QStringLiteral("Nome file non consentito: specificare un altro nome da assegnare!");
    return messaggio;
}

// Steps 0, 3 and 4 have nothing to refuse and pass. The title check looks at the disk each time,
// so a title accepted earlier can fail later if a file of that name has appeared since.
bool frmWizard::ControllaPasso(int passo, bool avvisa) {
    if (passo == 1 && chkPreleva->isChecked() && TitoloSpuntato().isEmpty()) {
        if (avvisa)
            vb::MsgBox(QStringLiteral("E' obbligatorio selezionare un documento standard!"), vb::vbCritical,
                       QStringLiteral("Avvertimento"), this);
        return false;
    }
    if (passo == 2) {
        const QString messaggio =
            ControllaTitolo(txtTitolo->text(), TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio));
        if (!messaggio.isEmpty()) {
            if (avvisa) {
                vb::MsgBox(messaggio, vb::vbCritical, kTitoloCheck, this);
                txtTitolo->setFocus();
            }
            return false;
        }
    }
    return true;
}

void frmWizard::cmdNav_Click(int Index) {
    switch (Index) {
        case 1:
            reject();
            return;
        case 2:
            // Going back runs no check, so a page with an invalid answer can be left in this
            // direction.
            if (passo_ > 0) MostraPasso(passo_ - 1);
            return;
        case 3:
            if (!ControllaPasso(passo_)) return;
            if (passo_ < 4) MostraPasso(passo_ + 1);
            return;
        case 4:
            if (!fine_ || !ControllaPasso(passo_)) return;
            Termina();
            return;
        default:
            return;
    }
}

// The order matters: the window disappears and the buttons are disabled before processEvents()
// lets pending clicks through, so a second click cannot start another document. accept() follows
// even when CreaDocumento() has reported a failure, so an accepted dialog does not prove that a
// document exists.
void frmWizard::Termina() {
    hide();
    for (int i = 1; i <= 4; ++i) cmdNav[i]->setEnabled(false);
    QCoreApplication::processEvents();
    CreaDocumento();
    accept();
}

bool frmWizard::DatiDigitati() const {
    // isModified() is set by typing and cleared by setText(), so a title merely suggested by
    // MostraPasso() does not count as the user's own. The comment is never filled in by the
    // program, so a non-blank one is enough.
    return (txtTitolo->isModified() && !txtTitolo->text().trimmed().isEmpty()) ||
           !txtNote->toPlainText().trimmed().isEmpty();
}

void frmWizard::reject() {
    // A dialog that is already hidden, or one with nothing typed, closes without a question.
    if (!isVisible() || !DatiDigitati()) return QDialog::reject();
    switch (vb::MsgBox(qdExplorerBar::DomandaSalvataggio(), vb::vbYesNoCancel | vb::vbQuestion, QString(),
                       this)) {
        case vb::vbYes:
            // As "&Fine" from here: a step whose check fails is shown with its reason.
            for (int passo : {1, 2})
                if (!ControllaPasso(passo, false)) {
                    // The check first runs silently, then the failing page is brought up, then the
                    // check runs again to give its reason over the right page. For a title whose
                    // file already exists, step 1 passes, step 2 fails, and page 2 appears with
                    // the message.
                    MostraPasso(passo);
                    ControllaPasso(passo);
                    return;
                }
            Termina();
            return;
        case vb::vbNo:
            QDialog::reject();
            return;
        default:
            // Returning without QDialog::reject() leaves the dialog visible, and QDialog then
            // ignores the close event of the title bar as well.
            return;
    }
}

void frmWizard::MostraPasso(int passo) {
    // Here passo_ is still the page being left, so these two lines must come before it is
    // overwritten. When the same step is given, as the constructor does with 0, the page is
    // disabled, not hidden, and enabled again below.
    fraStep[passo_]->setEnabled(false);
    if (passo != passo_) fraStep[passo_]->hide();
    passo_ = passo;
    fraStep[passo]->show();
    fraStep[passo]->setEnabled(true);
    // Steps 3 and 4 are the ones that change fine_: reaching the summary turns "&Fine" on,
    // stepping back to the comment turns it off, and the other steps keep the value they find.
    if (passo == 3) fine_ = false;
    if (passo == 4) fine_ = true;
    cmdNav[2]->setEnabled(passo != 0);
    cmdNav[3]->setEnabled(passo != 4);
    cmdNav[4]->setEnabled(fine_);
    // Enter moves forward on pages 0 to 3; for page 4, where this button is disabled, the last
    // case below passes the default on to "&Fine".
    cmdNav[3]->setDefault(true);
    cmdNav[4]->setDefault(false);
    switch (passo) {
        case 0:
            setWindowTitle(QStringLiteral("Elaborazione guidata nuovo documento"));
            lblStep[0]->setText(
                QStringLiteral("   Questa procedura guidata permette di preparare un documento, elaborando "
                               "automaticamente un testo base.") +
                kCrLf + kCrLf +
                QStringLiteral(
                    "   L'elaborazione sostituisce le macro eventualmente contenute nel testo base, con "
                    "i dati effettivi dell'azienda e i valori del bilancio.") +
                kCrLf.repeated(6) +
                QStringLiteral("   Per proseguire scegliere Avanti, per terminare Annulla."));
            etcTitle->clear();
            etcInformazioni->clear();
            break;
        case 1:
            etcTitle->setText(QStringLiteral("Documento di origine"));
            etcInformazioni->setText(
                QStringLiteral("E' possibile prelevare il testo da un documento standard"));
            lblStep[2]->setText(
                QStringLiteral(
                    "Selezionare il testo base da cui si desidera generare, automaticamente, questo "
                    "documento.") +
                kCrLf +
                QStringLiteral("Se si vuole produrre un documento, ex novo, disattivare la casella."));
            chkPreleva->setFocus();
            break;
        case 2:
            etcTitle->setText(QStringLiteral("Titolo del documento"));
            etcInformazioni->setText(QStringLiteral("E' possibile specificare il titolo del documento"));
            lblStep[1]->setText(
                QStringLiteral("Inserire il titolo che identificherà questo documento. Tale titolo "
                               "potrà essere modificato in qualsiasi momento."));
            // Only a blank field is filled. If "Nota" was suggested and the user goes back and
            // ticks "Verbale", the field still reads "Nota" until it is cleared.
            if (txtTitolo->text().trimmed().isEmpty() && chkPreleva->isChecked())
                txtTitolo->setText(txtTitolo->property("suggerito").toString());
            txtTitolo->setFocus();
            break;
        case 3:
            etcTitle->setText(QStringLiteral("Commento opzionale"));
            etcInformazioni->setText(QStringLiteral("E' possibile associare un commento al documento"));
            lblStep[4]->setText(
                QStringLiteral("Il testo seguente non fa parte del documento, e verrà visualizzato "
                               "quando si aprirà il documento.") +
                kCrLf + QStringLiteral("Sarà sempre possibile modificare questo commento."));
            txtNote->setFocus();
            break;
        case 4:
            etcInfo[0]->setText(txtTitolo->text());
            // The check box decides, not the tick: with the box cleared the summary says "No" even
            // if a row is still ticked in the disabled list.
            etcInfo[1]->setText(chkPreleva->isChecked() ? TitoloSpuntato() : QStringLiteral("No"));
            etcInfo[2]->setText(txtNote->toPlainText());
            cmdNav[4]->setDefault(true);
            cmdNav[4]->setFocus();
            break;
    }
}

// No title, an unresolved path and a file that cannot be opened all give the empty document
// without a message; errors raised while the macros are expanded go on to the caller.
QByteArray frmWizard::TestoDocumento(const QString& titoloStandard) {
    const QByteArray vuoto = QByteArrayLiteral("{\\rtf\\ansi\r\n}");
    if (titoloStandard.isEmpty()) return vuoto;
    const QString reale = os::PercorsoReale(TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti) +
                                            qdGestioneStringhe::FiltraAlfanumerico(titoloStandard, true) +
                                            QStringLiteral(".rtf"));
    QFile f(reale);
    if (reale.isEmpty() || !f.open(QIODevice::ReadOnly)) return vuoto;
    return mMacro::EspandiMacro(f.readAll());
}

void frmWizard::CreaDocumento() {
    const QString titolo = txtTitolo->text();
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio);
    const QString percorso =
        cartella + qdGestioneStringhe::FiltraAlfanumerico(titolo, true) + QStringLiteral(".rtf");
    const QString connessione = QStringLiteral("dbEsercizio");
    bool scritto = false;
    QByteArray testo;
    try {
        // The text is ready before the transaction begins, so an error in the macros leaves
        // neither a file nor a row behind.
        testo = TestoDocumento(chkPreleva->isChecked() ? TitoloSpuntato() : QString());
        qdGestioneTabelle::EseguiInTransazione(connessione, [&] {
            db::ConnessionePtr c = qdGestioneTabelle::Connessione(connessione);
            // The new row goes after the highest number in the catalogue: with 7 as the last it
            // gets 8, and in an empty catalogue it gets 1.
            long numero = 1;
            {
                db::Recordset rs;
                rs.Open(QStringLiteral(
                            "SELECT TOP 1 NumeroOrdine FROM CatalogoDocumenti ORDER BY NumeroOrdine DESC"),
                        c, db::adOpenStatic, db::adLockReadOnly);
                if (!rs.Eof()) numero = long(rs.Value(0).CLng()) + 1;
            }
            QFile f(percorso);
            if (!os::ApriFileDati(f))
                throw vb::Errore(75, QStringLiteral("Impossibile creare il file ") + percorso +
                                         QStringLiteral(": ") + os::DescrizioneErroreSistema(errno));
            // Set once the file is open and before the first byte is written. A failed open
            // therefore removes nothing, while a partly written file is removed by the catch
            // block.
            scritto = true;
            // QFile buffers its output, so a full disk may show up only at flush(); the byte count
            // alone would not prove that the text was written.
            if (f.write(testo) != testo.size() || !f.flush())
                throw vb::Errore(75, QStringLiteral("Impossibile scrivere il file ") + percorso +
                                         QStringLiteral(": ") + f.errorString());
            f.close();
            // The row comes after the complete file, so a failed write adds no row, and a failed
            // insert has its file removed below. The title is stored as typed; the file name is
            // derived from it by filtering, not stored.
            c->Execute(QStringLiteral(
                           "INSERT INTO CatalogoDocumenti (NumeroOrdine, NomeFile, Note) VALUES (?, ?, ?)"),
                       {qint64(numero), titolo, txtNote->toPlainText()});
        });
    } catch (const vb::Errore& e) {
        // The file object belongs to the lambda and was closed while the exception left it, so the
        // file is no longer held open here.
        if (scritto) QFile::remove(percorso);
        // The dialog was hidden by Termina(), so this message and the display below are given its
        // parent as owner.
        vb::MsgBox(QStringLiteral("Documento NON creato!\r\n") + e.Description(), vb::vbCritical,
                   kTitoloCheck, parentWidget());
        return;
    }
    mostraDocumento(percorso, testo, QStringLiteral("Anteprima: ") + titolo, chkApri->isChecked(),
                    parentWidget());
}
