/*
 * Leads the user through six pages, from 0 to 5, and then runs the backup with the choices made.
 * The constructor builds the pages and connects their signals. After that each move goes through
 * MostraPasso, which sets the buttons in AbilitaPulsanti and fills the page in DescriviPasso. The
 * choices live in the widgets themselves and are read from there when needed; the state kept apart
 * is the current page, whether "&Fine" is allowed and whether the company list must be filled
 * again. ValidaPasso guards the way forward, and fine() closes the company in line before the copy
 * and reopens it after.
 */
#include "maintenance/copie/frmWizardBackup.h"

#include "archive/RegistroProgramma.h"
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "archive/qdSistema.h"
#include "classlib/ClassePercorso.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/Cartelle.h"
#include "platform/os/DomandaConLimite.h"
#include "platform/os/File.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Counts the note in its stored form, where a line break takes two characters, so a note of
// several lines holds fewer than 256 typed ones.
constexpr int kNoteMassimo = 256;
// The connection name that CaricaElencoAziende uses to look for, open and close the studio
// archive; it must be the same in all three, or an archive already open would not be recognised.
const QString kStudio = QStringLiteral("dbDatiStudio");

// The heading texts are plain UTF-8 literals that DescriviPasso turns into QString. Pages 0 and 5
// have no entry because the heading is hidden there, so page n reads entry n - 1: page 3 takes
// entry 2.
struct Intestazione {
    const char* titolo;
    const char* informazioni;
};
// Pages 1 to 4.
const Intestazione kIntestazioni[4] = {
    {"Selezione copia di sicurezza",
     "E' possibile specificare gli elementi di cui eseguire la copia di sicurezza."},
    {"Elementi di cui eseguire la copia di sicurezza",
     "E' possibile eseguire la copia di sicurezza di una qualsiasi delle voci elencate."},
    {"Destinazione copia di sicurezza",
     "I dati di backup verranno memorizzati nel supporto di destinazione specificato."},
    {"Descrizione copia di sicurezza",
     "E' possibile aggiungere un commento descrittivo associato alla copia di sicurezza."},
};

// Plain text format keeps a company name or a note containing "<" or "&" from being read as
// markup. The object name is set only when one is given.
QLabel* etichetta(const QString& testo, QWidget* genitore, const QString& nome = QString()) {
    auto* l = new QLabel(testo, genitore);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!nome.isEmpty()) l->setObjectName(nome);
    return l;
}

// The wizard's picture: the toolbar's backup picture, when the main window has put it in
// the temporary folder; no picture otherwise.
QPixmap immagine(int lato) {
    // A file that can't be loaded gives a null pixmap, which is returned before any scaling.
    QPixmap p(qdSistema::CartellaTemporanea() + QStringLiteral("immagini/Barra32_06.png"));
    return p.isNull() ? p : p.scaled(lato, lato, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The width is fixed at the side plus 16, so 48 for the heading and 112 for the large pages, and
// the texts keep their place even when the picture is missing.
QLabel* figura(QWidget* genitore, const QString& nome, int lato) {
    auto* l = new QLabel(genitore);
    l->setObjectName(nome);
    l->setPixmap(immagine(lato));
    l->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    l->setFixedWidth(lato + 16);
    return l;
}

// The size follows the font the label already has: 9 points become 13.
QLabel* titoloGrande(const QString& testo, QWidget* genitore) {
    QLabel* l = etichetta(testo, genitore);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    l->setFont(f);
    return l;
}

// The length of the note as the backup stores it: a line break is CR LF.
int lunghezzaNota(const QString& testo) {
    // QPlainTextEdit gives each line break as one "\n", so one more is added for each: "a\nb" has
    // size 3 and counts 4, the length of what Note() returns.
    return int(testo.size() + testo.count(u'\n'));
}

}  // namespace

// The order matters: creaPagina must have made the boxes, the list, the note and the browse button
// before they are connected, and MostraPasso needs both the pages and the four buttons, so it
// comes last.
frmWizardBackup::frmWizardBackup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmWizardBackup"));
    auto* colonna = new QVBoxLayout(this);

    fraIntestazione = new QFrame(this);
    fraIntestazione->setObjectName(QStringLiteral("fraIntestazione"));
    fraIntestazione->setAutoFillBackground(true);
    fraIntestazione->setBackgroundRole(QPalette::Base);
    {
        auto* riga = new QHBoxLayout(fraIntestazione);
        auto* testi = new QVBoxLayout;
        etcTitle = etichetta(QString(), fraIntestazione, QStringLiteral("etcTitle"));
        QFont f = etcTitle->font();
        f.setBold(true);
        etcTitle->setFont(f);
        etcInformazioni = etichetta(QString(), fraIntestazione, QStringLiteral("etcInformazioni"));
        etcInformazioni->setIndent(16);
        testi->addWidget(etcTitle);
        testi->addWidget(etcInformazioni);
        riga->addLayout(testi, 1);
        riga->addWidget(figura(fraIntestazione, QStringLiteral("imgIntestazione"), 32));
    }
    colonna->addWidget(fraIntestazione);

    stkPassi = new QStackedWidget(this);
    stkPassi->setObjectName(QStringLiteral("stkPassi"));
    // The pages are added in the order of their numbers, so the index in the stack is the page
    // number that MostraPasso uses.
    for (int i = 0; i < 6; ++i) stkPassi->addWidget(creaPagina(i));
    colonna->addWidget(stkPassi, 1);

    auto* linea = new QFrame(this);
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);
    colonna->addWidget(linea);
    auto* pulsanti = new QHBoxLayout;
    const char* didascalie[5] = {nullptr, "Annulla", "< &Indietro", "&Avanti >", "&Fine"};
    pulsanti->addStretch();
    // Index 0 of the array stays unused, so the button numbers run from 1 to 4. Auto default is
    // off, leaving the choice of the button that answers Enter to DescriviPasso.
    for (int i = 1; i <= 4; ++i) {
        cmdNav[i] = new QPushButton(QString::fromUtf8(didascalie[i]), this);
        cmdNav[i]->setObjectName(QStringLiteral("cmdNav%1").arg(i));
        cmdNav[i]->setAutoDefault(false);
        pulsanti->addWidget(cmdNav[i]);
        if (i == 1) pulsanti->addSpacing(12);
    }
    colonna->addLayout(pulsanti);
    connect(cmdNav[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdNav[2], &QPushButton::clicked, this, &frmWizardBackup::indietro);
    connect(cmdNav[3], &QPushButton::clicked, this, &frmWizardBackup::avanti);
    connect(cmdNav[4], &QPushButton::clicked, this, &frmWizardBackup::fine);
    connect(cmdSfoglia, &QPushButton::clicked, this, &frmWizardBackup::sfoglia);
    // The clicked signal comes from the user's action and not from setChecked, so casellaCliccata
    // can tick the other box without being called again for it.
    connect(chkAzienda, &QCheckBox::clicked, this, [this] { casellaCliccata(chkAzienda); });
    connect(chkDocumenti, &QCheckBox::clicked, this, [this] { casellaCliccata(chkDocumenti); });
    // A changed tick, or a mere click on a row, empties the note. Page 4 proposes a text only for
    // an empty note, so the proposal then follows the companies ticked now.
    connect(lswElenco, &QTreeWidget::itemChanged, this, [this] { txtNote->clear(); });
    connect(lswElenco, &QTreeWidget::itemClicked, this, [this] { txtNote->clear(); });
    connect(txtNote, &QPlainTextEdit::textChanged, this, &frmWizardBackup::notaCambiata);

    // Loading: the last destination, the documents box only where there are documents.
    QString destinazione;
    vb::IgnoraErrori("a destination never remembered leaves the field empty", [&] {
        destinazione = RegistroProgramma::LeggiRegistro(QStringLiteral("Backup")).testo();
    });
    txtTarget->setText(destinazione);
    fineAbilitata_ = false;
    ricaricaElenco_ = true;
    // The documents' folder may be on a share that hangs: asked with a bound, the box left off
    // when it does not answer (the backup could not read them either).
    const QString documenti = TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti);
    // The function asked holds its own copy of the path. The box is enabled only if an answer came
    // and it was true; the value alone says nothing when the question got no answer.
    const os::Risposta<bool> conDocumenti = os::ChiediConLimite(
        documenti, [documenti] { return os::EsisteFile(documenti + QStringLiteral("*.rtf")); });
    chkDocumenti->setEnabled(conDocumenti.Data() && conDocumenti.valore);
    // No text has changed yet, so this first call is what writes the count of free characters
    // (256).
    notaCambiata();
    resize(twips::APixelX(8400), twips::APixelY(6300));
    MostraPasso(0);
}

// Makes one page, records it in fraStep and fills the member pointers of its widgets. It is called
// once for each number from 0 to 5; the first and last pages share one layout, with the picture at
// the left and the texts at the right.
QWidget* frmWizardBackup::creaPagina(int passo) {
    auto* pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("fraStep%1").arg(passo));
    fraStep[passo] = pagina;
    auto* colonna = new QVBoxLayout(pagina);
    switch (passo) {
        case 0:
        case 5: {
            auto* riga = new QHBoxLayout;
            riga->addWidget(figura(pagina, QStringLiteral("imgPasso%1").arg(passo), 96));
            auto* testi = new QVBoxLayout;
            riga->addLayout(testi, 1);
            colonna->addLayout(riga, 1);
            if (passo == 0) {
                testi->addWidget(titoloGrande(QStringLiteral("Copia di sicurezza"), pagina));
                etcIntroduzione = etichetta(
                    QStringLiteral(
                        "Questa procedura guidata permette di creare una copia di sicurezza dei dati. In "
                        "caso di errore hardware o eliminazione accidentale dei dati, è possibile "
                        "utilizzare la copia di sicurezza per ripristinare i dati.") +
                        QStringLiteral("\n\n\nPer proseguire scegliere Avanti, per terminare Annulla."),
                    pagina, QStringLiteral("etcIntroduzione"));
                testi->addWidget(etcIntroduzione);
            } else {
                testi->addWidget(
                    titoloGrande(QStringLiteral("Completamento della copia di sicurezza guidata."), pagina));
                testi->addWidget(
                    etichetta(QStringLiteral("La copia di sicurezza guidata è stata completata e sono "
                                             "state specificate le seguenti impostazioni:"),
                              pagina));
                auto* griglia = new QVBoxLayout;
                // These four labels start empty; DescriviPasso fills them each time page 5 is
                // shown, so changes made after going back appear in the summary.
                etcDati = etichetta(QString(), pagina, QStringLiteral("etcDati"));
                etcSupporto = etichetta(QString(), pagina, QStringLiteral("etcSupporto"));
                etcDestinazione = etichetta(QString(), pagina, QStringLiteral("etcDestinazione"));
                etcCommento = etichetta(QString(), pagina, QStringLiteral("etcCommento"));
                const QString nomi[4] = {QStringLiteral("Dati:"), QStringLiteral("Supporto:"),
                                         QStringLiteral("Destinazione:"), QStringLiteral("Commento:")};
                QLabel* valori[4] = {etcDati, etcSupporto, etcDestinazione, etcCommento};
                for (int i = 0; i < 4; ++i) {
                    auto* r = new QHBoxLayout;
                    QLabel* n = etichetta(nomi[i], pagina);
                    n->setFixedWidth(twips::APixelX(1300));
                    n->setAlignment(Qt::AlignTop | Qt::AlignLeft);
                    r->addWidget(n);
                    r->addWidget(valori[i], 1);
                    griglia->addLayout(r);
                }
                testi->addLayout(griglia);
                testi->addStretch();
                etcIstruzioni =
                    etichetta(QStringLiteral("Scegliere Fine per iniziare la copia di sicurezza, "
                                             "Indietro per modificare le impostazioni oppure Annulla "
                                             "per terminare senza eseguire la copia."),
                              pagina, QStringLiteral("etcIstruzioni"));
                // Takes the place of the instructions while fine() works; until then it stays
                // hidden.
                etcAttesa = etichetta(QStringLiteral("Attendere prego, compattazione in corso..."), pagina,
                                      QStringLiteral("etcAttesa"));
                etcAttesa->setVisible(false);
                testi->addWidget(etcIstruzioni);
                testi->addWidget(etcAttesa);
            }
            testi->addStretch();
            break;
        }
        case 1:
            colonna->addWidget(etichetta(
                QStringLiteral("Selezionare i dati da includere nella copia di sicurezza:"), pagina));
            chkAzienda = new QCheckBox(QStringLiteral("Backup azienda (con tutti gli esercizi)"), pagina);
            chkAzienda->setObjectName(QStringLiteral("chkAzienda"));
            chkAzienda->setChecked(true);
            chkDocumenti = new QCheckBox(QStringLiteral("Backup documenti standard"), pagina);
            chkDocumenti->setObjectName(QStringLiteral("chkDocumenti"));
            colonna->addWidget(chkAzienda);
            colonna->addWidget(chkDocumenti);
            colonna->addStretch();
            break;
        case 2:
            colonna->addWidget(
                etichetta(QStringLiteral("Selezionare la casella di controllo della voce da includere "
                                         "nella copia di sicurezza."),
                          pagina));
            lswElenco = new QTreeWidget(pagina);
            lswElenco->setObjectName(QStringLiteral("lswElenco"));
            lswElenco->setRootIsDecorated(false);
            lswElenco->setColumnCount(3);
            colonna->addWidget(lswElenco, 1);
            break;
        case 3: {
            colonna->addWidget(
                etichetta(QStringLiteral("Indicare il percorso di destinazione su cui memorizzare i "
                                         "dati della copia di sicurezza."),
                          pagina));
            colonna->addSpacing(12);
            colonna->addWidget(etichetta(QStringLiteral("Cartella di destinazione del backup:"), pagina));
            auto* riga = new QHBoxLayout;
            txtTarget = new QLineEdit(pagina);
            txtTarget->setObjectName(QStringLiteral("txtTarget"));
            cmdSfoglia = new QPushButton(QStringLiteral("&Sfoglia"), pagina);
            cmdSfoglia->setObjectName(QStringLiteral("cmdSfoglia"));
            cmdSfoglia->setAutoDefault(false);
            riga->addWidget(txtTarget, 1);
            riga->addWidget(cmdSfoglia);
            colonna->addLayout(riga);
            colonna->addStretch();
            break;
        }
        case 4:
            colonna->addWidget(
                etichetta(QStringLiteral("Inserire un breve testo descrittivo da includere nella copia "
                                         "di sicurezza. E' possibile inserire un commento di "
                                         "lunghezza massima 256 caratteri."),
                          pagina));
            txtNote = new QPlainTextEdit(pagina);
            txtNote->setObjectName(QStringLiteral("txtNote"));
            // Tab moves to the next widget, so the key leaves the note instead of writing a tab
            // character into it.
            txtNote->setTabChangesFocus(true);
            etcCaratteri = etichetta(QString(), pagina, QStringLiteral("etcCaratteri"));
            colonna->addWidget(txtNote, 1);
            colonna->addWidget(etcCaratteri);
            break;
    }
    return pagina;
}

// Accepts 0 to 5 only, since the number indexes fraStep. The flag for "&Fine" is set first because
// AbilitaPulsanti reads it. The page being left is disabled before the new one is enabled; in the
// other order, showing the current page again would leave it disabled.
void frmWizardBackup::MostraPasso(int passo) {
    if (passo == 4) fineAbilitata_ = false;
    if (passo == 5) fineAbilitata_ = true;
    if (QWidget* corrente = stkPassi->currentWidget()) corrente->setEnabled(false);
    stkPassi->setCurrentIndex(passo);
    fraStep[passo]->setEnabled(true);
    fraIntestazione->setVisible(passo >= 1 && passo <= 4);
    AbilitaPulsanti(passo);
    DescriviPasso(passo);
}

// This is where the current page is recorded, and ValidaPasso, avanti and indietro all work from
// that number. "< &Indietro" is off on page 0 and "&Avanti >" on page 5, which keeps the moves
// made with the buttons inside 0 to 5.
void frmWizardBackup::AbilitaPulsanti(int passo) {
    passoCorrente_ = passo;
    cmdNav[2]->setEnabled(passo != 0);
    cmdNav[3]->setEnabled(passo != 5);
    cmdNav[4]->setEnabled(fineAbilitata_);
}

// Fills what depends on the page. "&Avanti >" is made the default button for every page, and page
// 5 then passes that role to "&Fine".
void frmWizardBackup::DescriviPasso(int passo) {
    cmdNav[4]->setDefault(false);
    cmdNav[3]->setDefault(true);
    if (passo == 0) setWindowTitle(QStringLiteral("Copia di sicurezza guidata"));
    if (passo >= 1 && passo <= 4) {
        etcTitle->setText(QString::fromUtf8(kIntestazioni[passo - 1].titolo));
        etcInformazioni->setText(QString::fromUtf8(kIntestazioni[passo - 1].informazioni));
    }
    // The list is filled only when the flag asks for it, so going back and forth keeps the user's
    // ticks. A click on the companies box raises the flag again, and the list then starts afresh.
    if (passo == 2 && ricaricaElenco_) {
        if (chkAzienda->isChecked()) CaricaElencoAziende();
        ricaricaElenco_ = false;
    }
    if (passo == 4) {
        // A note already written is left alone. With one company ticked and the documents
        // included, the proposal reads "Azienda 01 Alfa", a line break, "Documenti standard" and a
        // final line break. Setting the text calls notaCambiata, which cuts a proposal that is too
        // long and updates the count.
        if (txtNote->toPlainText().isEmpty()) {
            QString proposta;
            if (chkAzienda->isChecked())
                for (const CopiaSicurezza::RigaAzienda& r : Aziende())
                    if (r.Selezionata)
                        proposta += QStringLiteral("Azienda ") + r.Codice + u' ' + r.Nome + u'\n';
            if (chkDocumenti->isChecked()) proposta += QStringLiteral("Documenti standard\n");
            txtNote->setPlainText(proposta);
            txtNote->moveCursor(QTextCursor::End);
        }
        txtNote->setFocus();
    }
    if (passo == 5) {
        etcDati->setText(testoDati());
        etcSupporto->setText(QStringLiteral("Disco fisso, disco rimovibile o altro tipo di supporto"));
        etcDestinazione->setText(txtTarget->text());
        // The label shows its text as it is: an "&" needs no doubling to be seen.
        etcCommento->setText(txtNote->toPlainText());
        cmdNav[3]->setDefault(false);
        cmdNav[4]->setDefault(true);
        cmdNav[4]->setFocus();
    }
}

// Joins the captions of the ticked boxes with " - ". The same text is shown in the summary and
// handed to the backup, so changing a caption in creaPagina changes both.
QString frmWizardBackup::testoDati() const {
    QStringList parti;
    if (chkAzienda->isChecked()) parti << chkAzienda->text();
    if (chkDocumenti->isChecked()) parti << chkDocumenti->text();
    return parti.join(QStringLiteral(" - "));
}

void frmWizardBackup::CaricaElencoAziende() {
    // Filling the list is no change of the user's: the note stays.
    const QSignalBlocker blocco(lswElenco);
    // Rebuilding drops the earlier ticks: afterwards only the company in line is ticked, or none
    // when its code is not in the list.
    lswElenco->clear();
    lswElenco->setHeaderLabels({QString(), QStringLiteral("Codice"), QStringLiteral("Descrizione azienda")});
    const QString rs = QStringLiteral("rsAziende");
    // Remembers whether the archive was open before, because only a connection opened here may be
    // closed at the end; other code may still be using the earlier one.
    const bool aperta = qdGestioneTabelle::EsisteConnessione(kStudio);
    vb::IgnoraErrori("without the studio archive the list stays empty; the opening has said why", [&] {
        if (!aperta &&
            !qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kDati, QStringLiteral("DatiStudio"), kStudio))
            return;
        // A return here leaves only the lambda, so the closing of the archive and the column
        // widths below are still carried out.
        if (!qdGestioneTabelle::ApriRecordset(kStudio,
                                              QStringLiteral("SELECT * FROM ElencoAziende ORDER BY Codice"),
                                              db::adOpenStatic, db::adLockReadOnly, rs))
            return;
        db::Recordset& elenco = qdGestioneTabelle::Recordset(rs);
        QTreeWidgetItem* inLinea = nullptr;
        for (; !elenco.Eof(); elenco.MoveNext()) {
            const QString codice = elenco.Value(QStringLiteral("Codice")).testo().trimmed();
            auto* riga = new QTreeWidgetItem(
                lswElenco, {QString(), codice, elenco.Value(QStringLiteral("Descrizione")).testo()});
            riga->setFlags(riga->flags() | Qt::ItemIsUserCheckable);
            // Both codes are compared without outer blanks. An empty code never matches, so a row
            // without a code is not ticked even when no company is in line.
            const bool questa = !codice.isEmpty() && codice == mDittaInLinea::CodiceDittaInLinea.trimmed();
            riga->setCheckState(0, questa ? Qt::Checked : Qt::Unchecked);
            if (questa) inLinea = riga;
        }
        qdGestioneTabelle::ChiudiRecordset(rs);
        if (inLinea) {
            lswElenco->setCurrentItem(inLinea);
            lswElenco->scrollToItem(inLinea);
        }
    });
    if (!aperta && qdGestioneTabelle::EsisteConnessione(kStudio))
        vb::IgnoraErrori("the studio archive was opened here only for the list",
                         [&] { qdGestioneTabelle::ChiudiDatabase(kStudio, false); });
    qdSistema::AdattaColonne(lswElenco);
    // Set after the columns have been adapted, so that the check box column, which has no text,
    // ends with this narrow width.
    lswElenco->header()->resizeSection(0, twips::APixelX(350));
}

// Reads the rows from the list at each call: tick, code, description. The rows stay there even
// when the companies box is unticked and page 2 is skipped, so a caller must look at that box too
// before using the ticks. Before the first filling the result is empty.
QList<CopiaSicurezza::RigaAzienda> frmWizardBackup::Aziende() const {
    QList<CopiaSicurezza::RigaAzienda> righe;
    for (int i = 0; i < lswElenco->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = lswElenco->topLevelItem(i);
        righe.append({r->checkState(0) == Qt::Checked, r->text(1), r->text(2)});
    }
    return righe;
}

QString frmWizardBackup::Note() const {
    return txtNote->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

// Tests only pages 2 and 3; the others pass at once, page 5 included, which is why fine() can call
// it too. The result is reversed from what the name suggests: true holds the wizard on the page,
// after a message or after the user has stopped waiting.
bool frmWizardBackup::ValidaPasso() {
    if (passoCorrente_ == 2) {
        for (const CopiaSicurezza::RigaAzienda& r : Aziende())
            if (r.Selezionata) return false;
        vb::MsgBox(QStringLiteral("E' obbligatorio selezionare almeno un'azienda!"), vb::vbCritical,
                   QStringLiteral("Avvertimento"));
        return true;
    }
    if (passoCorrente_ != 3) return false;
    const QString testo = txtTarget->text().trimmed();
    // The trimmed text goes back into the field, so the summary, the remembered destination and
    // the backup all get the path without outer blanks.
    txtTarget->setText(testo);
    const QString cartella = os::NormalizzaPercorso(testo);
    bool valida = false;
    // Every destination is tested; a relative path would depend on the program's working
    // folder and is refused.
    if (!cartella.isEmpty() && !QDir::isRelativePath(cartella)) {
        // The folder may be on a disk or share that doesn't answer, so it is asked with a bound
        // here as well.
        const os::Risposta<bool> risposta =
            os::ChiediConLimite(cartella, [cartella] { return QFileInfo(cartella).isDir(); });
        if (!risposta.Data()) {
            // Not answering, or the user stopped waiting: the step stays, and says why.
            if (risposta.esito == os::EsitoDomanda::NonRisponde)
                vb::MsgBox(os::TestoNonRisponde(cartella), vb::vbExclamation, QStringLiteral("Attenzione"));
            return true;
        }
        // An existing folder is enough. For a missing one the user is asked first, and a refusal
        // or a failed creation leaves the destination not valid.
        if (risposta.valore) {
            valida = true;
        } else if (vb::MsgBox(QStringLiteral("La cartella destinazione specificata '") + testo +
                                  QStringLiteral("' non esiste! Si desidera crearla ?"),
                              vb::vbYesNo | vb::vbInformation, QStringLiteral("Attenzione")) == vb::vbYes) {
            auto percorso = com::Fabbrica::Crea<classlib::ClassePercorso>();
            valida = percorso && percorso->CreaDirectory(cartella);
        }
    }
    if (valida) return false;
    vb::MsgBox(QStringLiteral("Occorre inserire un percorso destinazione valido!"), vb::vbCritical,
               QStringLiteral("Avvertimento"));
    // The chosen folder only goes into the field. The step still counts as not valid, so the new
    // path is tested at the next "&Avanti >".
    sfoglia();
    return true;
}

void frmWizardBackup::sfoglia() {
    const QString scelta = qdSistema::SfogliaCartella(this, txtTarget->text(),
                                                      QStringLiteral("Selezionare la cartella destinazione"));
    // An empty answer leaves the field as it was.
    if (!scelta.isEmpty()) txtTarget->setText(scelta);
}

void frmWizardBackup::indietro() {
    // Page 2 is passed over when companies are not included: from page 3 the way back leads to
    // page 1. avanti() makes the same jump, and the two must agree.
    MostraPasso(passoCorrente_ == 3 && !chkAzienda->isChecked() ? passoCorrente_ - 2 : passoCorrente_ - 1);
}

void frmWizardBackup::avanti() {
    if (ValidaPasso()) return;
    // With the companies box unticked page 1 leads straight to page 3; otherwise it leads to page
    // 2, where at least one ticked company is required.
    MostraPasso(passoCorrente_ == 1 && !chkAzienda->isChecked() ? passoCorrente_ + 2 : passoCorrente_ + 1);
}

// Runs the backup from the summary page. The wizard is hidden meanwhile, but its widgets still
// hold the choices and are read for both the copy and the final message.
void frmWizardBackup::fine() {
    if (ValidaPasso()) return;
    // The buttons go off before the pending events are processed; otherwise a second click waiting
    // in the queue could start another backup or cancel the wizard halfway.
    for (int i = 1; i <= 4; ++i) cmdNav[i]->setEnabled(false);
    etcAttesa->setVisible(true);
    etcIstruzioni->setVisible(false);
    QCoreApplication::processEvents();
    hide();
    vb::IgnoraErrori(
        "the destination is remembered for the next backup only; the backup goes on without it", [&] {
            RegistroProgramma::ScriviRegistro(QStringLiteral("Backup"), vb::Variante(txtTarget->text()));
        });
    // The company is closed before the copy and put back in line right after it, whatever the
    // result, so the program has its company again before the final message appears.
    mDittaInLinea::ChiudiDitta(false);
    servizi::Shell* shell = servizi::ShellProgramma();
    // The note goes in with CR LF line breaks, and the two flags travel with the rows because the
    // rows alone don't tell whether companies are included. Without a shell there is no main
    // window to pass, and null is given.
    const bool scritta = CopiaSicurezza::EseguiCopiaSicurezza(
        testoDati(), txtTarget->text(), Note(), chkAzienda->isChecked(), chkDocumenti->isChecked(), Aziende(),
        shell ? shell->FinestraPrincipale() : nullptr);
    mDittaInLinea::ApriDitta(true);
    // A backup that stopped has said why; one that ends says what it wrote, and where.
    if (scritta)
        vb::MsgBox(
            RiepilogoCopia(txtTarget->text(), chkAzienda->isChecked(), chkDocumenti->isChecked(), Aziende()),
            vb::vbInformation, QStringLiteral("Copia di sicurezza"));
    etcAttesa->setVisible(false);
    etcIstruzioni->setVisible(true);
    // The wizard ends as accepted even when the backup stopped, so that result doesn't tell a
    // caller that a package was written.
    accept();
}

QString frmWizardBackup::RiepilogoCopia(const QString& destinazione, bool aziende, bool documenti,
                                        const QList<CopiaSicurezza::RigaAzienda>& elenco) {
    // Cleaning drops a trailing separator before the file name is added: "D:/Copie/" becomes
    // "D:/Copie" and the path shown has a single slash there.
    const QString cartella = QDir::cleanPath(os::NormalizzaPercorso(destinazione.trimmed()));
    QString testo = QStringLiteral("Copia di sicurezza completata nel file\r\n") + cartella +
                    QStringLiteral("/Corvane.QDB\r\n\r\nContenuto:");
    if (documenti) testo += QStringLiteral("\r\n- Documenti standard");
    if (aziende)
        for (const CopiaSicurezza::RigaAzienda& r : elenco)
            if (r.Selezionata)
                testo += QStringLiteral("\r\n- Azienda ") + r.Codice + QStringLiteral(" - ") + r.Nome;
    return testo;
}

// Keeps at least one box ticked: when the click leaves both empty, the other one is ticked. The
// note is emptied so that page 4 proposes a text for the new choice, and only the companies box
// asks for the list to be filled again.
void frmWizardBackup::casellaCliccata(QCheckBox* casella) {
    QCheckBox* altra = casella == chkAzienda ? chkDocumenti : chkAzienda;
    if (!chkAzienda->isChecked() && !chkDocumenti->isChecked()) altra->setChecked(true);
    txtNote->clear();
    if (casella == chkAzienda) ricaricaElenco_ = true;
}

// Runs at every change of the note and keeps it within the limit by cutting from the end, so text
// inserted in the middle of a full note pushes out its last characters. With 255 letters and a
// final line break the length is 257; the break is cut and 1 character remains free.
void frmWizardBackup::notaCambiata() {
    QString testo = txtNote->toPlainText();
    if (lunghezzaNota(testo) > kNoteMassimo) {
        while (lunghezzaNota(testo) > kNoteMassimo) testo.chop(1);
        // Without the block, setting the shortened text would call this method again from within
        // itself. The cursor is then moved to the end because setPlainText puts it back at the
        // start.
        const QSignalBlocker blocco(txtNote);
        txtNote->setPlainText(testo);
        txtNote->moveCursor(QTextCursor::End);
    }
    etcCaratteri->setText(QStringLiteral("(caratteri disponibili: ") +
                          QString::number(kNoteMassimo - lunghezzaNota(testo)) + u')');
}
