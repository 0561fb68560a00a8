/*
 * Edits the master data of the company in line: general data, sites, people in charge and attached
 * documents, one page for each. SchedaCarica reads the archive into four fields and three grids,
 * and SchedaConferma rebuilds the records from those same fields and grids, so the column numbers
 * used by the set-up, the readers and the writers must agree. The inner cards edit one grid row at
 * a time. Two members link a load to the next save: impronta_, the fingerprint of the stored data,
 * and caricata_, the card as it was read.
 */
#include "company/frmAziendaDatiAnagrafici.h"

#include "archive/ModificheAltrove.h"
#include "archive/ServiziEsterni.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "company/SalvataggioScheda.h"
#include "company/SchedaAzienda.h"
#include "company/mAllegatiAzienda.h"
#include "company/mCatalogoAziende.h"
#include "formframe/RegolaCampo.h"
#include "platform/os/File.h"
#include "platform/vb/DialogoFile.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

// The window, its set-up, the load and save of the card, the choice of a file and the opening
// of an attachment. The inner cards are in frmAziendaDatiAnagraficiSchede.cpp.

using mAnagraficaAzienda::Persona;
using mAnagraficaAzienda::Sede;
using qdGriglia::GrigliaDati;

namespace {

const QString kTitolo = QStringLiteral("Anagrafica azienda");
// Shown by labels 50 and 54 while an attachment is being opened.
const QString kAttesa = QStringLiteral("Attendere prego, caricamento programma in corso...");
// Shared by the three grids and their inner cards, so that card and grid line up.
constexpr int kLarghezzaGriglia = 540;

// A label drawn as a link.
void Collegamento(QLabel* l) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    l->setPalette(p);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setCursor(Qt::PointingHandCursor);
}

}  // namespace

// The pages come first and the bar last: the bar receives this window as its event target, and the
// handlers, InizializzaInput above all, use the fields, grids and labels built here.
frmAziendaDatiAnagrafici::frmAziendaDatiAnagrafici(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmAziendaDatiAnagrafici"));
    setWindowTitle(kTitolo);
    resize(820, 580);
    const char* didascalie[4] = {"Dati generali", "Sedi", "Responsabili", "Archivio digitale"};
    for (int i = 0; i < 4; ++i) {
        corInput[i] = new QFrame(this);
        corInput[i]->setObjectName(QStringLiteral("corInput%1").arg(i));
        corInput[i]->setProperty("Caption", QString::fromUtf8(didascalie[i]));
    }
    CreaPaginaGenerale();
    CreaPaginaSedi();
    CreaPaginaPersone();
    CreaPaginaAllegati();
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

frmAziendaDatiAnagrafici::~frmAziendaDatiAnagrafici() = default;

// --- building the window ---------------------------------------------------------------------

QLabel* frmAziendaDatiAnagrafici::Etichetta(QWidget* scheda, int indice, const QString& testo, int x, int y,
                                            int larghezza, int altezza) {
    // Besides creating the label, this files it in etcLabel under its number, and the rest of the
    // window finds it that way: 35 and 36 for the descriptions of the kinds, 0 and 55 for the
    // links, 50 and 54 for the waiting text, 68 for the chosen path. A number used twice would
    // replace the earlier label in the map.
    QLabel* l = SchedaAzienda::Etichetta(scheda, QStringLiteral("etcLabel%1").arg(indice), testo, x, y,
                                         larghezza, altezza);
    etcLabel[indice] = l;
    return l;
}

QLineEdit* frmAziendaDatiAnagrafici::Casella(QWidget* scheda, const char* nome, int x, int y, int larghezza) {
    return SchedaAzienda::Casella(scheda, QString::fromLatin1(nome), x, y, larghezza);
}

// These four boxes become fields 0 to 3, the ones the card saves directly rather than through a
// grid.
void frmAziendaDatiAnagrafici::CreaPaginaGenerale() {
    QFrame* p = corInput[0];
    Etichetta(p, 1, QStringLiteral("Denominazione"), 10, 22, 130);
    txtDenominazione = Casella(p, "txtDenominazione", 150, 20, 380);
    Etichetta(p, 2, QStringLiteral("Codice fiscale"), 10, 54, 130);
    txtCodiceFiscale = Casella(p, "txtCodiceFiscale", 150, 52, 170);
    Etichetta(p, 3, QStringLiteral("Partita Iva"), 10, 86, 130);
    txtPartitaIva = Casella(p, "txtPartitaIva", 150, 84, 130);
    Etichetta(p, 4, QStringLiteral("Annotazioni"), 10, 118, 130);
    txtAnnotazioni = Casella(p, "txtAnnotazioni", 150, 116, 380);
}

// The grid lies above and the inner card below it. The controls of the card become fields 4 to 11.
void frmAziendaDatiAnagrafici::CreaPaginaSedi() {
    grdInput1 = new GrigliaDati(corInput[1]);
    grdInput1->setObjectName(QStringLiteral("grdInput1"));
    grdInput1->setGeometry(10, 10, kLarghezzaGriglia, 170);
    QFrame* s = corScheda[1] = new QFrame(corInput[1]);
    s->setObjectName(QStringLiteral("corScheda1"));
    s->setFrameStyle(QFrame::Box | QFrame::Plain);
    s->setGeometry(10, 212, kLarghezzaGriglia, 170);
    // An explicit hide is needed: Qt shows a child together with its parent unless the child was
    // hidden on its own.
    s->hide();
    Etichetta(s, 10, QStringLiteral("Tipo Sede"), 10, 12, 85);
    txtTipoSede = Casella(s, "txtTipoSede", 100, 10, 40);
    // Empty and hidden at first; InizializzaInput hands it to the lookup and to the code check as
    // the place for the description of the site kind.
    Etichetta(s, 35, QString(), 150, 13, 250)->hide();
    Etichetta(s, 11, QStringLiteral("Indirizzo"), 10, 42, 85);
    txtIndirizzo = Casella(s, "txtIndirizzo", 100, 40, 300);
    Etichetta(s, 12, QStringLiteral("Cap"), 10, 72, 85);
    txtCap = Casella(s, "txtCap", 100, 70, 60);
    Etichetta(s, 13, QStringLiteral("Comune"), 172, 72, 60);
    txtComune = Casella(s, "txtComune", 235, 70, 200);
    Etichetta(s, 14, QStringLiteral("Prov."), 445, 72, 40);
    txtProvincia = Casella(s, "txtProvincia", 485, 70, 40);
    Etichetta(s, 15, QStringLiteral("Tel."), 10, 102, 85);
    txtTelefono = Casella(s, "txtTelefono", 100, 100, 120);
    Etichetta(s, 16, QStringLiteral("Fax"), 232, 102, 30);
    txtFax = Casella(s, "txtFax", 265, 100, 120);
    chkRecapito = new QCheckBox(QStringLiteral("Recapito postale"), s);
    chkRecapito->setObjectName(QStringLiteral("chkRecapito"));
    chkRecapito->setGeometry(100, 132, 200, 22);
}

// Same layout as the sites page, with the controls of the card as fields 12 to 21.
void frmAziendaDatiAnagrafici::CreaPaginaPersone() {
    grdInput2 = new GrigliaDati(corInput[2]);
    grdInput2->setObjectName(QStringLiteral("grdInput2"));
    grdInput2->setGeometry(10, 10, kLarghezzaGriglia, 150);
    QFrame* s = corScheda[2] = new QFrame(corInput[2]);
    s->setObjectName(QStringLiteral("corScheda2"));
    s->setFrameStyle(QFrame::Box | QFrame::Plain);
    s->setGeometry(10, 192, kLarghezzaGriglia, 200);
    s->hide();
    Etichetta(s, 20, QStringLiteral("Mansione"), 10, 12, 105);
    txtMansione = Casella(s, "txtMansione", 120, 10, 40);
    // The counterpart of label 35, for the description of the job kind.
    Etichetta(s, 36, QString(), 170, 13, 250)->hide();
    Etichetta(s, 21, QStringLiteral("Cognome"), 10, 42, 105);
    txtCognome = Casella(s, "txtCognome", 120, 40, 180);
    Etichetta(s, 22, QStringLiteral("Nome"), 312, 42, 45);
    txtNome = Casella(s, "txtNome", 360, 40, 165);
    Etichetta(s, 23, QStringLiteral("Data di nascita"), 10, 72, 105);
    txtDataNascita = Casella(s, "txtDataNascita", 120, 70, 90);
    Etichetta(s, 24, QStringLiteral("Sesso"), 230, 72, 40);
    txtSesso = Casella(s, "txtSesso", 275, 70, 30);
    Etichetta(s, 25, QStringLiteral("Comune di nascita"), 10, 102, 105);
    txtComuneNascita = Casella(s, "txtComuneNascita", 120, 100, 220);
    Etichetta(s, 26, QStringLiteral("Provincia di nascita"), 350, 102, 130);
    txtProvinciaNascita = Casella(s, "txtProvinciaNascita", 485, 100, 40);
    Etichetta(s, 27, QStringLiteral("Recapiti telefonici"), 10, 132, 105);
    txtRecapiti = Casella(s, "txtRecapiti", 120, 130, 220);
    Etichetta(s, 28, QStringLiteral("Codice Fiscale"), 10, 162, 105);
    txtCodFiscale = Casella(s, "txtCodFiscale", 120, 160, 160);
    Etichetta(s, 29, QStringLiteral("E-mail"), 292, 162, 45);
    txtEmail = Casella(s, "txtEmail", 340, 160, 185);
}

// The open link exists twice, each with its own waiting label: 0 with 50 on the page under the
// grid, 55 with 54 inside the card. etcLabel_Click relies on these pairs.
void frmAziendaDatiAnagrafici::CreaPaginaAllegati() {
    QFrame* p = corInput[3];
    grdInput3 = new GrigliaDati(p);
    grdInput3->setObjectName(QStringLiteral("grdInput3"));
    grdInput3->setGeometry(10, 10, kLarghezzaGriglia, 170);
    Collegamento(Etichetta(p, 0, QStringLiteral("Apri documento"), 10, 186, 120));
    etcLabel[0]->hide();
    // A QLabel has no clicked signal, so eventFilter catches the release of the mouse on it.
    etcLabel[0]->installEventFilter(this);
    Etichetta(p, 50, kAttesa, 140, 186, 330)->hide();
    QFrame* s = corScheda[3] = new QFrame(p);
    s->setObjectName(QStringLiteral("corScheda3"));
    s->setFrameStyle(QFrame::Box | QFrame::Plain);
    s->setGeometry(10, 212, kLarghezzaGriglia, 180);
    s->hide();
    Etichetta(s, 40, QStringLiteral("Nome del file"), 10, 12, 105);
    txtNomeFile = Casella(s, "txtNomeFile", 120, 10, 320);
    cmdSfoglia = new QPushButton(QStringLiteral("Sfoglia"), s);
    cmdSfoglia->setObjectName(QStringLiteral("cmdSfoglia"));
    cmdSfoglia->setGeometry(450, 9, 80, 24);
    Etichetta(s, 41, QStringLiteral("Note"), 10, 42, 105);
    txtNote = Casella(s, "txtNote", 120, 40, 410);
    chkApri = new QCheckBox(QStringLiteral("Apri file alla conferma"), s);
    chkApri->setObjectName(QStringLiteral("chkApri"));
    chkApri->setGeometry(120, 70, 250, 22);
    // Tells the user which file was picked; it wraps because a full path can be longer than one
    // line.
    Etichetta(s, 68, QString(), 10, 100, 520, 36)->setWordWrap(true);
    Collegamento(Etichetta(s, 55, QStringLiteral("Apri documento"), 10, 145, 120));
    etcLabel[55]->installEventFilter(this);
    Etichetta(s, 54, kAttesa, 140, 145, 330)->hide();
    // Created once and used again at every click of Sfoglia, which sets the folder and the
    // selection before showing it.
    dlgCommon = new QFileDialog(this, QStringLiteral("Scegli il file da allegare"));
    dlgCommon->setObjectName(QStringLiteral("dlgCommon"));
    dlgCommon->setFileMode(QFileDialog::ExistingFile);
    dlgCommon->setNameFilter(QStringLiteral("Tutti i file (*)"));
    vb::InItaliano(*dlgCommon);
    connect(cmdSfoglia, &QPushButton::clicked, this, [this] { cmdSfoglia_Click(); });
}

// Sets the columns from two parallel lists, headings and widths. Two numberings meet here: the
// model and setColumnHidden count columns from 0, while LarghezzaColonna and TextMatrix count from
// 1. In the sites grid, for example, c = 3 has width 0 and is hidden, and it is the column that
// Sedi reads as TextMatrix(i, 4), the address. The width is looked up with value(), so a list
// shorter than the headings gives 0 and hides the remaining columns.
void frmAziendaDatiAnagrafici::ImpostaGriglia(GrigliaDati* griglia, const QStringList& intestazioni,
                                              const QList<int>& larghezze) {
    griglia->Ridisegno(false);
    griglia->Cols(intestazioni.size());
    griglia->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < intestazioni.size(); ++c) {
        griglia->Modello()->ImpostaIntestazione(c, intestazioni[c]);
        // A column without width is hidden: it holds a value the save stores.
        if (larghezze.value(c) > 0)
            griglia->LarghezzaColonna(c + 1, Pixel(larghezze[c]));
        else
            griglia->setColumnHidden(c, true);
    }
    griglia->Ridisegno(true);
    // Lets eventFilter turn Return on the grid into the opening of the inner card.
    griglia->installEventFilter(this);
}

// --- set-up ------------------------------------------------------------------------------------

void frmAziendaDatiAnagrafici::InizializzaForm(QString&, int& nInput) {
    // Must match the fields set in InizializzaInput, numbered 0 to 24; a new field needs a higher
    // count here too.
    nInput = 25;
}

void frmAziendaDatiAnagrafici::InizializzaInput(ArrayCampi& aDati) {
    // Kept for the methods that are not handed the array: cmdSfoglia_Click, eventFilter and Campo.
    campi_ = aDati;
    using I = SchedaAzienda::ImpostazioniCampo;
    const auto imposta = [&](int n, QWidget* c, const I& i) { SchedaAzienda::ImpostaCampo(aDati, n, c, i); };
    // The first argument is the position in the field array, and other methods depend on it: 0 to
    // 3 are read by DatiDallaScheda and SchedaModificata, and 22 is written by cmdSfoglia_Click.
    // The groups are 0 to 3 general data, 4 to 11 site, 12 to 21 person, 22 to 24 attachment.
    // Renumbering one means changing those uses as well.
    imposta(0, txtDenominazione, I{QStringLiteral("Ragione sociale"), QdTextBoxNORMALE, 60, true});
    imposta(1, txtCodiceFiscale, I{QStringLiteral("Codice fiscale"), QdTextBoxCODICEFISCALE});
    imposta(2, txtPartitaIva, I{QStringLiteral("Partita Iva"), QdTextBoxPARTITAIVA});
    imposta(3, txtAnnotazioni, I{QStringLiteral("Annotazioni"), QdTextBoxNORMALE, 255});
    imposta(4, txtTipoSede, I{QStringLiteral("Tipo sede"), QdTextBoxNUMERI, 3});
    imposta(5, txtIndirizzo, I{QStringLiteral("Indirizzo"), QdTextBoxNORMALE, 35});
    imposta(6, txtCap, I{QStringLiteral("Cap"), QdTextBoxNUMERI, 5});
    imposta(7, txtComune, I{QStringLiteral("Comune"), QdTextBoxNORMALE, 40});
    imposta(8, txtProvincia, I{QStringLiteral("Provincia"), QdTextBoxNORMALE, 2});
    imposta(9, txtTelefono, I{QStringLiteral("Telefono"), QdTextBoxNUMERI, 12});
    imposta(10, txtFax, I{QStringLiteral("Fax"), QdTextBoxNUMERI, 12});
    imposta(11, chkRecapito, I{QStringLiteral("Recapito postale")});
    imposta(12, txtMansione, I{QStringLiteral("Tipo mansione"), QdTextBoxNUMERI, 3});
    imposta(13, txtCognome, I{QStringLiteral("Cognome"), QdTextBoxNORMALE, 24});
    imposta(14, txtNome, I{QStringLiteral("Nome"), QdTextBoxNORMALE, 20});
    imposta(15, txtDataNascita, I{QStringLiteral("Data di nascita"), QdTextBoxDATA});
    imposta(16, txtSesso, I{QStringLiteral("Sesso"), QdTextBoxNORMALE, 1});
    imposta(17, txtComuneNascita, I{QStringLiteral("Comune di nascita"), QdTextBoxNORMALE, 40});
    imposta(18, txtProvinciaNascita, I{QStringLiteral("Provincia di nascita"), QdTextBoxNORMALE, 2});
    imposta(19, txtRecapiti, I{QStringLiteral("Telefono"), QdTextBoxNORMALE, 40});
    imposta(20, txtCodFiscale, I{QStringLiteral("Codice fiscale"), QdTextBoxCODICEFISCALE});
    imposta(21, txtEmail, I{QStringLiteral("Indirizzo E-mail"), QdTextBoxNORMALE, 40});
    imposta(22, txtNomeFile, I{QStringLiteral("Nome del file"), QdTextBoxNORMALE, 200});
    imposta(23, txtNote, I{QStringLiteral("Note"), QdTextBoxNORMALE});
    imposta(24, chkApri, I{QStringLiteral("Apri file alla conferma")});

    // The kinds: at most 254, looked up on F2 and F4 and checked against the reference lists.
    QWidget* principale = nullptr;
    // Without a shell there is no main window to search from: the lookup is then left out, while
    // the maximum and the code check still apply.
    if (servizi::Shell* shell = servizi::ShellProgramma()) principale = shell->FinestraPrincipale();
    // One row for each kind field, holding its number, box, description label, lookup name and
    // reference table, so that both get the same treatment in the loop.
    const struct {
        int campo;
        QLineEdit* casella;
        int etichetta;
        const char* ricerca;
        const char* tabella;
    } tipi[] = {{4, txtTipoSede, 35, "ElencoTipoSede", "TipoSede"},
                {12, txtMansione, 36, "ElencoTipoMansione", "TipoMansione"}};
    for (const auto& t : tipi) {
        QDControls* c = SchedaAzienda::Campo(aDati, t.campo);
        if (c) {
            c->ValoreMassimo(vb::Variante(254));
            if (principale)
                c->FunzioneRicerca(principale, QString::fromLatin1(t.ricerca), t.casella,
                                   etcLabel[t.etichetta]);
        }
        // arg() fills in just the table name and leaves @VALORE in the text for the typed code.
        // For field 4 the query reads SELECT Descrizione FROM TipoSede WHERE Codice=@VALORE, and
        // the description found belongs in label 35.
        aDati[t.campo]->ParametriVari({QStringLiteral("VerificaCodice"), QStringLiteral("dbTabelle"),
                                       QStringLiteral("SELECT Descrizione FROM %1 WHERE Codice=@VALORE")
                                           .arg(QString::fromLatin1(t.tabella)),
                                       qdScheda::Posizione(etcLabel[t.etichetta]),
                                       QStringLiteral("Descrizione")});
    }
    // Leaving a kind or the file name checks it at once.
    SchedaAzienda::ControllaAllUscita(aDati, qdExplorerBar1, {4, 12, 22});
    // eventFilter drops there the characters that a file name cannot hold.
    txtNomeFile->installEventFilter(this);
    // An inner card that closes leaves nothing in its fields: they are filled when it opens.
    for (int n = 1; n <= 3; ++n) corScheda[n]->installEventFilter(this);

    // Ten columns, counted from 1 as TextMatrix does: 4 to 9 are hidden and carry address,
    // postcode, town, province, telephone and fax one by one. Sedi reads them by number, so moving
    // a column here means changing it too.
    ImpostaGriglia(
        grdInput1,
        {QStringLiteral("Tipo sede"), QStringLiteral("Ubicazione"), QStringLiteral("Telefono - Fax"),
         QString(), QString(), QString(), QString(), QString(), QString(), QStringLiteral("Rec. postale")},
        {60, 210, 83, 0, 0, 0, 0, 0, 0, 72});
    // Eleven columns: 1, 2, 3 and 11 are visible, while 4 to 10 are hidden and carry surname,
    // name, sex, birth date, birth town, birth province and tax code for Persone.
    ImpostaGriglia(
        grdInput2,
        {QStringLiteral("Mansione"), QStringLiteral("Cognome e nome"), QStringLiteral("Telefono"), QString(),
         QString(), QString(), QString(), QString(), QString(), QString(), QStringLiteral("E-mail")},
        {60, 190, 85, 0, 0, 0, 0, 0, 0, 0, 90});
    // The hidden column 4 holds the extension, which etcLabel_Click needs to open the file.
    ImpostaGriglia(grdInput3, {QStringLiteral("Nome del file"), QStringLiteral("Note"), QString(), QString()},
                   {200, 100, 0, 0});
    // Addresses of the members, so that the loop can assign the three wrappers themselves.
    cDataGrid** wrapper[3] = {&objGridSedi, &objGridPersone, &objGridAllegati};
    GrigliaDati* griglie[3] = {grdInput1, grdInput2, grdInput3};
    for (int i = 0; i < 3; ++i) {
        *wrapper[i] = new cDataGrid(nullptr, this);
        (*wrapper[i])->Inizializza(griglie[i]);
        (*wrapper[i])->DisabilitaInserimento(true);
        // The grid and its number are captured by value, because the loop variable is gone by the
        // time of the double click. The number is i + 1, since the inner cards are numbered 1 to
        // 3.
        connect(griglie[i], &QAbstractItemView::doubleClicked, this,
                [this, griglia = griglie[i], n = i + 1] { RicercaModifica(griglia, n); });
    }
    mAllegatiAzienda::ImpostaCartella();
}

// --- load and save -----------------------------------------------------------------------------

void frmAziendaDatiAnagrafici::SchedaCarica(ArrayCampi& aDati, long&, QString&, int&) {
    // Declared outside the try because the three grid loads below use the same connection. An
    // error in the general data ends the load before the grids are touched.
    db::ConnessionePtr esercizio;
    try {
        esercizio = qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio"));
        // The fingerprint before the data: a change committed between the two is taken for one
        // made after the reading, never missed.
        impronta_.reset();
        caricata_.reset();
        vb::IgnoraErrori("without a fingerprint the next save overwrites",
                         [&] { impronta_ = mAnagraficaAzienda::Impronta(*esercizio); });
        // Where no general data are stored, the default record is used, so the four fields are
        // still assigned and do not keep what they held before.
        const auto dati = mAnagraficaAzienda::LeggiDatiGenerali(*esercizio);
        const mAnagraficaAzienda::DatiGenerali d = dati.value_or(mAnagraficaAzienda::DatiGenerali{});
        aDati[0]->Valore(vb::Variante(d.ragioneSociale));
        aDati[1]->Valore(vb::Variante(d.codiceFiscale));
        aDati[2]->Valore(vb::Variante(d.partitaIva));
        aDati[3]->Valore(vb::Variante(d.note));
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Impossibile leggere i dati anagrafici dell'azienda in linea.\n(%1 %2)")
                       .arg(e.Number())
                       .arg(e.Description()),
                   vb::vbCritical, windowTitle());
        return;
    }
    // Runs the load of one grid and reports its error on its own, so that a failure on the sites,
    // say, still lets people and attachments load.
    const auto griglia = [&](const char* cosa, const std::function<void()>& carica) {
        try {
            carica();
        } catch (const vb::Errore& e) {
            vb::MsgBox(QStringLiteral("Impossibile leggere %1 dell'azienda.\n(%2 %3)")
                           .arg(QString::fromUtf8(cosa))
                           .arg(e.Number())
                           .arg(e.Description()),
                       vb::vbCritical, windowTitle());
        }
    };
    griglia("le sedi", [&] {
        const QList<Sede> sedi = mAnagraficaAzienda::LeggiSedi(*esercizio);
        // Drawing stops while the rows go in; the loop after the three loads turns it on again for
        // every grid, including one whose load failed.
        grdInput1->Ridisegno(false);
        grdInput1->Rows(0);
        for (const Sede& s : sedi) {
            grdInput1->AggiungiRiga();
            ScriviSede(grdInput1->Rows(), s, mAnagraficaAzienda::OrigineSede::Archivio);
            // The stored key travels with the row, and Sedi puts it back into the record that goes
            // to the save.
            ImpostaChiave(grdInput1, grdInput1->Rows(), s.chiave);
            // Sedi recognises the flag by comparing this very text with "Sì"; changing the wording
            // here alone would save every site as not being the postal address.
            grdInput1->TextMatrix(grdInput1->Rows(), 10,
                                  s.recapitoPostale ? QStringLiteral("Sì") : QStringLiteral("No"));
            grdInput1->CellFlags(grdInput1->Rows(), 10, qdGriglia::kCentro);
        }
    });
    griglia("i responsabili", [&] {
        const QList<Persona> persone = mAnagraficaAzienda::LeggiPersone(*esercizio);
        grdInput2->Ridisegno(false);
        grdInput2->Rows(0);
        for (const Persona& p : persone) {
            grdInput2->AggiungiRiga();
            ScriviPersona(grdInput2->Rows(), p);
            // Read back by Persone, as the key of a site is by Sedi.
            ImpostaChiave(grdInput2, grdInput2->Rows(), p.chiave);
        }
    });
    griglia("i documenti allegati", [&] {
        const QList<mAllegatiAzienda::Allegato> allegati = mAllegatiAzienda::Leggi(*esercizio);
        grdInput3->Ridisegno(false);
        grdInput3->Rows(0);
        for (const auto& a : allegati) {
            grdInput3->AggiungiRiga();
            ScriviAllegato(grdInput3->Rows(), a.id, a.nome, a.estensione, a.note);
        }
    });
    nRigaSede = grdInput1->Rows();
    nRigaPersona = grdInput2->Rows();
    nRigaAllegato = grdInput3->Rows();
    // Grid rows count from 1, hence the loop bounds. An empty grid has no row to select, so the
    // first one is made current just where there is one.
    for (GrigliaDati* g : {grdInput1, grdInput2, grdInput3}) {
        for (long r = 1; r <= g->Rows(); ++r) g->AdattaRiga(r);
        if (g->Rows() > 0) g->Row(1);
        g->Ridisegno(true);
    }
    AdattaColonneSedi();
    AdattaColonnePersone();
    AdattaColonneAllegati();
    // Cleared after the fill, so that a freshly loaded card does not count as modified.
    griglieModificate_ = false;
    // What the window holds as read, in the form its save takes it (a grid that could not be read
    // holds no rows: those stored stay).
    vb::IgnoraErrori("without the card as read, Sì writes the whole card", [&] {
        // Built by the same three readers that SchedaConferma uses, so a later comparison is
        // between like and like. Persone throws on a birth date that is not a date; caricata_ then
        // stays empty, as it was reset above, and the save receives a null pointer.
        caricata_ = mAnagraficaAzienda::Scheda{DatiDallaScheda(aDati), Sedi(), Persone()};
    });
}

// The values are given by position: company name, tax code, VAT number, notes, the same order as
// fields 0 to 3.
mAnagraficaAzienda::DatiGenerali frmAziendaDatiAnagrafici::DatiDallaScheda(ArrayCampi& aDati) {
    return {aDati[0]->Valore().testo(), aDati[1]->Valore().testo(), aDati[2]->Valore().testo(),
            aDati[3]->Valore().testo()};
}

// Rebuilds the sites from the text of the grid, one for each row and in row order. Columns 2 and 3
// are skipped, since they are the combined texts shown to the user; address, telephone and fax
// come from the hidden columns 4 to 9.
QList<Sede> frmAziendaDatiAnagrafici::Sedi() const {
    QList<Sede> r;
    const GrigliaDati* g = grdInput1;
    for (long i = 1; i <= g->Rows(); ++i) {
        Sede s;
        s.chiave = Chiave(g, i);
        s.tipo = mAnagraficaAzienda::TipoDaTesto(g->TextMatrix(i, 1));
        s.indirizzo = g->TextMatrix(i, 4);
        s.cap = g->TextMatrix(i, 5);
        s.comune = g->TextMatrix(i, 6);
        s.provincia = g->TextMatrix(i, 7);
        s.telefono = g->TextMatrix(i, 8);
        s.fax = g->TextMatrix(i, 9);
        s.recapitoPostale = g->TextMatrix(i, 10) == QStringLiteral("Sì");
        r.append(s);
    }
    return r;
}

// Works like Sedi, but can throw, so a caller must expect a vb::Errore. Column 2, the joined
// surname and name, is skipped in favour of columns 4 and 5, while the telephone is read from the
// visible column 3.
QList<Persona> frmAziendaDatiAnagrafici::Persone() const {
    QList<Persona> r;
    const GrigliaDati* g = grdInput2;
    for (long i = 1; i <= g->Rows(); ++i) {
        Persona p;
        p.chiave = Chiave(g, i);
        p.tipo = mAnagraficaAzienda::TipoDaTesto(g->TextMatrix(i, 1));
        p.telefono = g->TextMatrix(i, 3);
        p.cognome = g->TextMatrix(i, 4);
        p.nome = g->TextMatrix(i, 5);
        p.sesso = g->TextMatrix(i, 6);
        const QString nascita = g->TextMatrix(i, 7).trimmed();
        // A blank date is allowed and leaves the default value in the record. A text that gives no
        // valid date stops the whole reading, rather than being saved as if no date had been
        // typed.
        if (!nascita.isEmpty()) {
            p.dataNascita = vb::leggiData(nascita).date();
            if (!p.dataNascita.isValid())
                throw vb::Errore(vb::Errore::kTipoNonCorrispondente,
                                 QStringLiteral("La data di nascita \"%1\" non è una data.").arg(nascita));
        }
        p.comuneNascita = g->TextMatrix(i, 8);
        p.provinciaNascita = g->TextMatrix(i, 9);
        p.codiceFiscale = g->TextMatrix(i, 10);
        p.email = g->TextMatrix(i, 11);
        r.append(p);
    }
    return r;
}

// Saves general data, sites and people together, through a function that SalvataggioScheda::Salva
// calls with the fingerprint to compare against. There are three outcomes: no result, which
// cancels the confirmation; a result that did not succeed, which shows a message and cancels; and
// success, which brings the state of the window up to date. Attachments are not among the data
// passed here.
void frmAziendaDatiAnagrafici::SchedaConferma(ArrayCampi& aDati, long&, bool& Annulla) {
    const mAnagraficaAzienda::DatiGenerali d = DatiDallaScheda(aDati);
    // Decides two things: whether the save also needs the studio archive, and whether the name in
    // line must be refreshed afterwards.
    const bool nomeCambiato = d.ragioneSociale != mDittaInLinea::RagioneSocialeInLinea;
    // Another workstation may have saved the card meanwhile: the user chooses whose data stay.
    const auto salvato = SalvataggioScheda::Salva(
        [&](const std::optional<QByteArray>& letta, QByteArray* scritta) {
            // Obtained inside the function, as are the grid rows, so each call works on the
            // current connection and on what the window holds at that moment.
            const db::ConnessionePtr esercizio =
                qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio"));
            // With an unchanged name this stays null, and so does the pointer passed on. Otherwise
            // the local variable keeps the connection alive until the save returns.
            const db::ConnessionePtr studio = nomeCambiato ? mCatalogoAziende::ConnessioneStudio() : nullptr;
            return mAnagraficaAzienda::Salva(
                *esercizio, d, Sedi(), Persone(), studio.get(), mDittaInLinea::CodiceDittaInLinea,
                mDittaInLinea::RagioneSocialeInLinea, letta, scritta, caricata_ ? &*caricata_ : nullptr);
        },
        impronta_, QStringLiteral("i dati anagrafici"), windowTitle(), this, *this, aDati);
    // No result means that no save was completed; setting Annulla tells the caller that the card
    // was not confirmed.
    if (!salvato) {
        Annulla = true;
        return;
    }
    const SalvataggioDueArchivi::Esito& esito = *salvato;
    if (!esito.Riuscito()) {
        // The card stays open with what the user typed.
        vb::MsgBox(
            SalvataggioDueArchivi::MessaggioNonSalvato(esito, mAnagraficaAzienda::MessaggiNonSalvato()),
            vb::vbCritical, windowTitle());
        Annulla = true;
        return;
    }
    // Reached after a successful save; on the two exits above, the edits in the grids still count
    // as modifications.
    griglieModificate_ = false;
    // The next save starts from what this one wrote (over another workstation's save the card was
    // loaded again, which read it).
    vb::IgnoraErrori("without the card as read, Sì writes the whole card", [&] {
        caricata_ =
            mAnagraficaAzienda::LeggiScheda(*qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")));
    });
    if (nomeCambiato) {
        // Updated after the save and not before: after a failed one the old name remains, so the
        // next confirmation still finds the name changed and includes the studio archive again.
        mDittaInLinea::RagioneSocialeInLinea = d.ragioneSociale;
        mDittaInLinea::MostraDittaInLinea();
    }
}

void frmAziendaDatiAnagrafici::SchedaModificata(ArrayCampi& aDati, bool& lModificata) {
    // The fields of the inner cards count once confirmed into their grid.
    lModificata = griglieModificate_;
    // Stops at the first modified field among 0 to 3. An address typed in field 5, for example,
    // does not make the card modified until its inner card has been confirmed into the grid.
    for (int i = 0; i <= 3 && !lModificata; ++i) lModificata = aDati[i]->CampoModificato();
}

// --- choosing a file and opening an attachment ---------------------------------------------------

void frmAziendaDatiAnagrafici::cmdSfoglia_Click() {
    // The picked file passes through three steps: the dialog, the check of its extension, and the
    // storing of path, extension and name. Leaving at either of the first two empties both the
    // name field and the path label.
    dlgCommon->setDirectory(vb::CartellaDelDialogo(this, QDir::homePath()));
    dlgCommon->selectFile(QString());
    // The second test protects first() below, which must not be called on an empty list.
    const bool scelto = dlgCommon->exec() == QDialog::Accepted && !dlgCommon->selectedFiles().isEmpty();
    const auto annulla = [this] {
        etcLabel[68]->clear();
        campi_[22]->Valore(vb::Variante(QString()));
    };
    if (!scelto) return annulla();
    const mAllegatiAzienda::FileScelto f = mAllegatiAzienda::DaPercorso(dlgCommon->selectedFiles().first());
    // The check returns a message when it refuses the extension. It comes before the assignments,
    // so a refused file does not become the source path.
    if (const auto errore = mAllegatiAzienda::ControllaEstensione(f.estensione)) {
        vb::MsgBox(*errore, vb::vbCritical, windowTitle());
        return annulla();
    }
    // Path and extension are kept apart in members, because field 22 receives the name alone and
    // the user can still edit it.
    cFileOrigine = f.percorso;
    cEstensioneFile = f.estensione;
    campi_[22]->Valore(vb::Variante(f.nome));
    etcLabel[68]->setText(QStringLiteral("File importato: ") + cFileOrigine);
}

// Opens the attachment of the current grid row, from the link on the page (0) or the one in the
// inner card (55). Other labels are ignored, and so is a click with no current row, which gives a
// row below 1. Columns 1 and 4 supply name and extension, and the waiting label is the one beside
// the link clicked: 50 or 54.
void frmAziendaDatiAnagrafici::etcLabel_Click(int indice) {
    if (indice != 0 && indice != 55) return;
    const long riga = grdInput3->Row();
    if (riga < 1) return;
    ApriAllegato(grdInput3->TextMatrix(riga, 1), grdInput3->TextMatrix(riga, 4),
                 etcLabel[indice == 0 ? 50 : 54]);
}

void frmAziendaDatiAnagrafici::ApriAllegato(const QString& nome, const QString& estensione, QLabel* attesa) {
    if (attesa) attesa->show();
    // Without this the waiting label would not be painted before the opening starts, since
    // painting needs the event loop. Other pending events are handled here as well.
    QApplication::processEvents();
    QString errore;
    // Only a file of the attachments folder opens, with the desktop's program for its type.
    const bool aperto = os::ApriDocumento(mAllegatiAzienda::Percorso(nome, estensione),
                                          mAllegatiAzienda::Cartella(), &errore);
    // Hidden before the outcome is looked at, so that it does not stay visible behind the error
    // message.
    if (attesa) attesa->hide();
    if (!aperto) vb::MsgBox(errore + u'.', vb::vbExclamation, windowTitle());
}

// Gathers the events of the objects watched by the window: the two links, the file name box, the
// three grids and the three inner cards. Returning true consumes the event; what is not handled
// here goes on to the base class.
bool frmAziendaDatiAnagrafici::eventFilter(QObject* oggetto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease) {
        for (const int i : {0, 55})
            if (oggetto == etcLabel.value(i)) {
                etcLabel_Click(i);
                return true;
            }
    }
    if (evento->type() == QEvent::KeyPress) {
        // The cast is valid because the type was just tested. Keys such as the arrows produce no
        // text, so the text must be checked for being empty before its first character is read.
        auto* tasto = static_cast<QKeyEvent*>(evento);
        // The characters a Windows file name cannot hold are dropped as they are typed.
        if (oggetto == txtNomeFile && !tasto->text().isEmpty() &&
            QStringLiteral("\"*/:<>?\\|").contains(tasto->text().at(0)))
            return true;
        // Qt tells the main Return key from the Enter key of the keypad; both must open the row.
        // The event is consumed, so the grid does not act on it too.
        if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) {
            GrigliaDati* griglie[3] = {grdInput1, grdInput2, grdInput3};
            for (int i = 0; i < 3; ++i)
                if (oggetto == griglie[i]) {
                    RicercaModifica(griglie[i], i + 1);
                    return true;
                }
        }
    }
    if (evento->type() == QEvent::Hide) {
        for (int n = 1; n <= 3; ++n)
            if (oggetto == corScheda[n]) {
                // The fields of a card are found by asking which controls lie inside it, not by
                // number, so a field added to a card is emptied without a change here. Fields
                // without a control are skipped.
                for (auto& campo : campi_) {
                    QWidget* c = campo ? campo->QDOggetto() : nullptr;
                    if (c && corScheda[n]->isAncestorOf(c)) {
                        // Both kinds of control get the same two values: false for a check box,
                        // then the empty text. The order matters, because a text field must end up
                        // with the second one.
                        campo->Valore(vb::Variante(false));
                        campo->Valore(vb::Variante(QString()));
                        // Last, so that emptying the field does not pass for an edit by the user.
                        campo->CampoModificato(false);
                    }
                }
            }
    }
    return QWidget::eventFilter(oggetto, evento);
}

// Common end of the double click and of Return on a grid. While the inner card is already visible
// it does nothing, so a row being edited is not opened a second time. nScheda runs from 1 to 3, as
// in corScheda.
void frmAziendaDatiAnagrafici::RicercaModifica(GrigliaDati*, int nScheda) {
    if (corScheda[nScheda]->isVisible()) return;
    qdExplorerBar1->ModificaSchedaInterna();
}

// Text of a field by its number, 0 to 24; usable once InizializzaInput has filled campi_.
QString frmAziendaDatiAnagrafici::Campo(int indice) const {
    return campi_[indice]->Valore().testo();
}
