/*
 * Builds and runs a four-page card of a company's statutory data, from its window to its save.
 * Fields are known by number: InizializzaInput binds them to controls and keeps a copy in campi_,
 * which the later steps need. Data travel from the year archive through a SchedaCee into the
 * fields, and Scheda gathers them back for the save. Eight check boxes follow a separate path:
 * their state lives in caselle_, and each click goes through the rules, which may turn other
 * boxes, empty fields and enable or disable controls. The record and fingerprint read at loading
 * are handed to the save, to detect changes made elsewhere.
 */
#include "company/frmAziendaDatiCee.h"

#include "archive/ModificheAltrove.h"
#include "archive/ServiziEsterni.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "company/SalvataggioScheda.h"
#include "company/SchedaAzienda.h"
#include "formframe/RegolaCampo.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

using namespace mRegoleCee;
using mDatiCee::SchedaCee;

namespace {

const QString kTitolo = QStringLiteral("Azienda dati Cee");

// In Qt's format the months are the capital MM, lower-case mm being minutes. An invalid date gives
// an empty text, so the field shows blank rather than a false date.
QString testoData(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

}  // namespace

frmAziendaDatiCee::frmAziendaDatiCee(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmAziendaDatiCee"));
    setWindowTitle(kTitolo);
    resize(820, 600);
    const char* titoli[4] = {"Informazioni generali", "Altri dati", "Consiglio amministrazione",
                             "Collegio sindacale"};
    for (int i = 0; i < 4; ++i) {
        corInput[i] = new QFrame(this);
        corInput[i]->setObjectName(QStringLiteral("corInput%1").arg(i));
        // A QFrame has no caption of its own, so the page title is attached to it as a dynamic
        // property.
        corInput[i]->setProperty("Caption", QString::fromUtf8(titoli[i]));
    }
    CreaInformazioniGenerali();
    CreaAltriDati();
    CreaConsiglio();
    CreaCollegio();
    // The map holds pointers to the check boxes, so it can be filled only after the four pages
    // have been created.
    caselleRegole_ = {{kEsteso, chkBilancioNormale},  {kAbbreviato, chkBilancioAbbreviato},
                      {kGruppo, chkAppartenenza},     {kAmmUnico, chkAmmUnico},
                      {kLiquidatore, chkLiquidatore}, {kConsiglioAmm, chkConsiglioAmm},
                      {kConsiglio, chkConsiglio},     {kCollegio, chkCollegioSindacale}};
    // The signal clicked comes from the user's action and not from setChecked, so MostraCaselle
    // can set the boxes without starting the rules again. The key is captured by value because the
    // iterator moves on.
    for (auto it = caselleRegole_.cbegin(); it != caselleRegole_.cend(); ++it)
        connect(it.value(), &QCheckBox::clicked, this, [this, n = it.key()] { Clic(n); });
    // The REA number is never empty.
    connect(txtREANr, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The "0" put in stands selected, so that the next digit typed replaces it ("123", not
        // "0123" after select-all and BackSpace).
        if (t.isEmpty()) {
            // Setting the text emits textChanged again, this time with "0"; as that is not empty,
            // the nested call does nothing and the recursion ends.
            txtREANr->setText(QStringLiteral("0"));
            txtREANr->selectAll();
        }
    });
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

frmAziendaDatiCee::~frmAziendaDatiCee() = default;

// --- building the window ---------------------------------------------------------------------

QLabel* frmAziendaDatiCee::Etichetta(QWidget* scheda, int indice, const QString& testo, int x, int y,
                                     int larghezza) {
    // The label is also recorded under its index, by which other methods reach it. An index must
    // be used once only: a second label with the same one would take the first one's place in the
    // map.
    QLabel* l =
        SchedaAzienda::Etichetta(scheda, QStringLiteral("etcLabel%1").arg(indice), testo, x, y, larghezza);
    etcLabel[indice] = l;
    return l;
}

QLineEdit* frmAziendaDatiCee::Casella(QWidget* scheda, const char* nome, int x, int y, int larghezza) {
    return SchedaAzienda::Casella(scheda, QString::fromLatin1(nome), x, y, larghezza);
}

QCheckBox* frmAziendaDatiCee::Spunta(QWidget* scheda, const char* nome, const QString& testo, int x, int y,
                                     int larghezza) {
    auto* c = new QCheckBox(testo, scheda);
    c->setObjectName(QString::fromLatin1(nome));
    c->setGeometry(x, y, larghezza, 22);
    return c;
}

// Positions are pixels inside the page. A label sits two pixels lower than the box on its line, 12
// against 10 on the first, to bring the two texts level.
void frmAziendaDatiCee::CreaInformazioniGenerali() {
    QFrame* p = corInput[0];
    Etichetta(p, 1, QStringLiteral("Esercizio dal"), 10, 12, 130);
    txtDa = Casella(p, "txtDa", 150, 10, 90);
    Etichetta(p, 2, QStringLiteral("al"), 250, 12, 20);
    txtA = Casella(p, "txtA", 275, 10, 90);
    Etichetta(p, 3, QStringLiteral("Capitale Sottoscritto"), 10, 42, 135);
    txtCapSottoscritto = Casella(p, "txtCapSottoscritto", 150, 40, 120);
    Etichetta(p, 4, QStringLiteral("Capitale Versato"), 285, 42, 110);
    txtCapVersato = Casella(p, "txtCapVersato", 400, 40, 120);
    Etichetta(p, 5, QStringLiteral("Reg. imprese di"), 10, 72, 135);
    txtRegistro = Casella(p, "txtRegistro", 150, 70, 230);
    Etichetta(p, 6, QStringLiteral("Codice CCIAA"), 10, 102, 135);
    txtREA = Casella(p, "txtREA", 150, 100, 120);
    Etichetta(p, 7, QStringLiteral("Nr. REA"), 285, 102, 60);
    txtREANr = Casella(p, "txtREANr", 350, 100, 90);
    Etichetta(p, 8, QStringLiteral("Tipo Bilancio"), 10, 132, 135);
    chkBilancioNormale = Spunta(p, "chkBilancioNormale", QStringLiteral("Esteso"), 150, 130, 90);
    chkBilancioAbbreviato = Spunta(p, "chkBilancioAbbreviato", QStringLiteral("Abbreviato"), 250, 130, 110);
    Etichetta(p, 9, QStringLiteral("Forma giuridica"), 10, 162, 135);
    txtFormaGiuridica = Casella(p, "txtFormaGiuridica", 150, 160, 370);
    Etichetta(p, 10, QStringLiteral("Codice ATECO"), 10, 192, 135);
    txtAteco = Casella(p, "txtAteco", 150, 190, 70);
    // This label starts empty and hidden: it is the place for the description of the activity
    // code, and InizializzaInput hands it to the search and to the check of field 10.
    Etichetta(p, 21, QString(), 230, 191, 300)->hide();
    chkAppartenenza = Spunta(p, "chkAppartenenza", QStringLiteral("Appartenenza a un Gruppo"), 10, 220, 250);
    Etichetta(p, 11, QStringLiteral("Società "), 30, 252, 70);
    txtSocieta = Casella(p, "txtSocieta", 100, 250, 220);
    Etichetta(p, 12, QStringLiteral("Paese"), 330, 252, 45);
    txtPaese = Casella(p, "txtPaese", 375, 250, 145);
    chkSocietaLiquidazione =
        Spunta(p, "chkSocietaLiquidazione", QStringLiteral("Società in liquidazione"), 10, 280, 230);
    chkSocietaSocioUnico =
        Spunta(p, "chkSocietaSocioUnico", QStringLiteral("Società con socio unico"), 250, 280, 230);
    chkSocietaAltruiAttivita = Spunta(
        p, "chkSocietaAltruiAttivita",
        QStringLiteral("Società sottoposta ad altrui attività di direzione e coordinamento"), 10, 308, 520);
    QLabel* ente = Etichetta(p, 13,
                             QStringLiteral("Denominazione della società o ente che esercita l'attività di "
                                            "direzione e coordinamento"),
                             10, 334, 510);
    // The text is too long for one line, so the label wraps and is made 36 pixels high; the box
    // below starts at 372, just clear of its end at 370.
    ente->setWordWrap(true);
    ente->resize(510, 36);
    txtDenominazioneSocietaEnte = Casella(p, "txtDenominazioneSocietaEnte", 10, 372, 510);
}

void frmAziendaDatiCee::CreaAltriDati() {
    QFrame* p = corInput[1];
    Etichetta(p, 14, QStringLiteral("Amministrazione"), 10, 10, 200);
    chkAmmUnico = Spunta(p, "chkAmmUnico", QStringLiteral("Amministratore unico"), 10, 34, 180);
    chkLiquidatore = Spunta(p, "chkLiquidatore", QStringLiteral("Liquidatore"), 195, 34, 120);
    chkConsiglioAmm =
        Spunta(p, "chkConsiglioAmm", QStringLiteral("Consiglio di amministrazione"), 320, 34, 220);
    Etichetta(p, 15, QStringLiteral("Ammin. / Liquid."), 10, 72, 115);
    txtAmmLiquidatore = Casella(p, "txtAmmLiquidatore", 130, 70, 250);
    Etichetta(p, 16, QStringLiteral("Scad."), 390, 72, 40);
    txtScadenzaAmm = Casella(p, "txtScadenzaAmm", 430, 70, 90);
    Etichetta(p, 17, QStringLiteral("Descrizione dell'Attività"), 10, 108, 300);
    // Unlike the other text boxes this one takes several lines, which is why InizializzaInput
    // treats it as field 23 outside its table.
    txtAttivita = new QPlainTextEdit(p);
    txtAttivita->setObjectName(QStringLiteral("txtAttivita"));
    txtAttivita->setGeometry(10, 130, 510, 200);
    txtAttivita->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void frmAziendaDatiCee::CreaConsiglio() {
    QFrame* p = corInput[2];
    // Not the same box as chkConsiglioAmm on the second page: the rules know this one as
    // kConsiglio and the other as kConsiglioAmm, and each has a field of its own, 24 and 20.
    chkConsiglio =
        Spunta(p, "chkConsiglio", QStringLiteral("Presenza del consiglio di amministrazione"), 10, 10, 400);
    Etichetta(p, 18, QStringLiteral("Scadenza"), 10, 42, 150);
    txtScadConsiglio = Casella(p, "txtScadConsiglio", 165, 40, 90);
    Etichetta(p, 19, QStringLiteral("Presidente"), 10, 72, 150);
    txtPresidenteCons = Casella(p, "txtPresidenteCons", 165, 70, 300);
    Etichetta(p, 20, QStringLiteral("Amministratore delegato"), 10, 102, 150);
    txtAmmConsiglio = Casella(p, "txtAmmConsiglio", 165, 100, 300);
    Etichetta(p, 22, QStringLiteral("Consiglieri:"), 10, 132, 150);
    for (int i = 0; i < mDatiCee::kConsiglieri; ++i) {
        // The name is kept in a variable because constData points into it and must stay valid
        // during the call. Object names count from 1, array positions from 0.
        const QByteArray nome = "txtConsigliere" + QByteArray::number(i + 1);
        // The boxes run in two columns, even positions at 165 and odd ones at 345, with 30 pixels
        // between lines. Position 3 lands at x 345 and y 160.
        txtConsigliere[i] = Casella(p, nome.constData(), i % 2 == 0 ? 165 : 345, 130 + 30 * (i / 2), 175);
    }
}

void frmAziendaDatiCee::CreaCollegio() {
    QFrame* p = corInput[3];
    chkCollegioSindacale =
        Spunta(p, "chkCollegioSindacale", QStringLiteral("Presenza del collegio sindacale"), 10, 10, 400);
    Etichetta(p, 23, QStringLiteral("Scadenza"), 10, 42, 150);
    txtScadCollegio = Casella(p, "txtScadCollegio", 165, 40, 90);
    Etichetta(p, 24, QStringLiteral("Presidente"), 10, 72, 150);
    txtPresidenteCollegio = Casella(p, "txtPresidenteCollegio", 165, 70, 300);
    Etichetta(p, 25, QStringLiteral("Sindaci:"), 10, 102, 150);
    for (int i = 0; i < mDatiCee::kSindaci; ++i) {
        const QByteArray nome = "txtSindaco" + QByteArray::number(i + 1);
        // A single column here: position 2 is at y 160.
        txtSindaco[i] = Casella(p, nome.constData(), 165, 100 + 30 * i, 300);
    }
}

// --- set-up ------------------------------------------------------------------------------------

void frmAziendaDatiCee::InizializzaForm(QString& cDatabase, int& nInput) {
    // No database is named, since the card reads and writes through its own connections. The 44
    // fields are numbered 0 to 43, and a new field beyond that range needs a higher count here.
    cDatabase.clear();
    nInput = 44;
}

void frmAziendaDatiCee::InizializzaInput(ArrayCampi& aDati) {
    // The description of the activity is a plain text of several lines.
    aDati[23] = std::make_shared<qdScheda::CampoControllo>();
    // The defaults suit the check boxes, which give only number, control and description; text
    // boxes add a style and, where it matters, a maximum length.
    struct Impostazione {
        int campo;
        QWidget* controllo;
        const char* descrizione;
        enumSTILE stile = QdTextBoxNORMALE;
        long lunghezza = 0;
    };
    const QString consigliere = QStringLiteral("Consigliere"), sindaco = QStringLiteral("Sindaco");
    // These numbers are the contract of the whole card: MostraScheda, Scheda, SchedaValidate and
    // the rules that enable controls use the same ones, so renumbering a field means changing them
    // together. The names of the two boards are appended below, and 23 is bound on its own.
    QList<Impostazione> tabella = {
        {0, txtDa, "Data inizio esercizio", QdTextBoxDATA},
        {1, txtA, "Data fine esercizio", QdTextBoxDATA},
        {2, txtCapSottoscritto, "Capitale sottocritto", QdTextBoxVALUTA, 14},
        {3, txtCapVersato, "Capitale versato", QdTextBoxVALUTA, 14},
        {4, txtRegistro, "Registro imprese di", QdTextBoxNORMALE, 30},
        {5, txtREA, "Codice CCIAA", QdTextBoxNORMALE, 30},
        {6, txtREANr, "R.E.A. Nr.", QdTextBoxNUMERI, 8},
        {7, chkBilancioNormale, "Bilancio Normale"},
        {8, chkBilancioAbbreviato, "Bilancio Abbreviato"},
        {9, txtFormaGiuridica, "Forma giuridica", QdTextBoxNORMALE, 50},
        {10, txtAteco, "Codice Ateco", QdTextBoxNORMALE, 6},
        {11, chkAppartenenza, "Appartenenza a un gruppo"},
        {12, txtSocieta, "Società capogruppo", QdTextBoxNORMALE, 50},
        {13, txtPaese, "Paese della capogruppo", QdTextBoxNORMALE, 50},
        {14, chkSocietaLiquidazione, "Società in liquidazione"},
        {15, chkSocietaSocioUnico, "Società con socio unico"},
        {16, chkSocietaAltruiAttivita, "Società sottoposta ad altrui attività di direzione e coordinamento"},
        {17, txtDenominazioneSocietaEnte,
         "Denominazione della società o ente che esercita l'attività di direzione e coordinamento",
         QdTextBoxNORMALE, 60},
        {18, chkAmmUnico, "Amministratore Unico"},
        {19, chkLiquidatore, "Liquidatore"},
        {20, chkConsiglioAmm, "Consiglio amministrazione"},
        {21, txtAmmLiquidatore, "Amministratore / Liquidatore", QdTextBoxNORMALE, 40},
        {22, txtScadenzaAmm, "Scadenza amministratore", QdTextBoxDATA},
        {24, chkConsiglio, "Consiglio"},
        {25, txtScadConsiglio, "Scadenza Consiglio amministrazione", QdTextBoxDATA},
        {26, txtPresidenteCons, "Presidente consiglio", QdTextBoxNORMALE, 40},
        {27, txtAmmConsiglio, "Amministratore consiglio", QdTextBoxNORMALE, 40},
        {37, chkCollegioSindacale, "Collegio sindacale"},
        {38, txtScadCollegio, "Scadenza Collegio Sindacale", QdTextBoxDATA},
        {39, txtPresidenteCollegio, "Presidente collegio", QdTextBoxNORMALE, 40},
    };
    // The numbers start at 28 and must stop before 37, which is the box of the board of auditors.
    // A larger kConsiglieri would run into it.
    for (int i = 0; i < mDatiCee::kConsiglieri; ++i)
        tabella.append({28 + i, txtConsigliere[i], "Consigliere", QdTextBoxNORMALE, 40});
    // These start at 40 and must stay under the 44 fields declared in InizializzaForm.
    for (int i = 0; i < mDatiCee::kSindaci; ++i)
        tabella.append({40 + i, txtSindaco[i], "Sindaco", QdTextBoxNORMALE, 40});
    // Every field is bound first, then given its settings.
    for (const Impostazione& i : tabella) aDati[i.campo]->QDOggetto(i.controllo);
    aDati[23]->QDOggetto(txtAttivita);
    for (const Impostazione& i : tabella)
        SchedaAzienda::ImpostaCampo(aDati, i.campo, i.controllo,
                                    {QString::fromUtf8(i.descrizione), i.stile, i.lunghezza});
    // Only the two amounts of capital have decimals; the REA number, field 6, is numeric too but
    // whole.
    for (const int n : {2, 3})
        if (QDControls* c = SchedaAzienda::Campo(aDati, n)) c->Decimali(2);
    for (QLineEdit* e : {txtCapSottoscritto, txtCapVersato, txtREANr}) e->setAlignment(Qt::AlignRight);
    for (QLineEdit* e : {txtScadenzaAmm, txtScadConsiglio, txtScadCollegio})
        e->setAlignment(Qt::AlignHCenter);

    // The activity code: no apostrophe, the ATECO 2007 list on F2 and F4, checked against it.
    if (QDControls* ateco = SchedaAzienda::Campo(aDati, 10)) {
        // The code is placed between single quotes in the query below, where an apostrophe would
        // end the text too early.
        ateco->DisabilitaApostrofo(true);
        // The search list needs the main window of the program. When there is none the list is not
        // attached, but the field and its check are still set up.
        if (servizi::Shell* shell = servizi::ShellProgramma(); shell && shell->FinestraPrincipale())
            ateco->FunzioneRicerca(shell->FinestraPrincipale(), QStringLiteral("ElencoCodiciAteco2007"),
                                   txtAteco, etcLabel[21]);
    }
    // The parameters go by position: the kind of check, the database, the query in which @VALORE
    // marks the place of the typed code, the label, and the column with the description.
    aDati[10]->ParametriVari({QStringLiteral("VerificaCodice"), QStringLiteral("dbTabelle"),
                              QStringLiteral("SELECT Descrizione FROM Ateco2007 WHERE Sigla='@VALORE'"),
                              qdScheda::Posizione(etcLabel[21]), QStringLiteral("Descrizione")});
    // Leaving a date or the activity code checks it at once.
    SchedaAzienda::ControllaAllUscita(aDati, qdExplorerBar1, {0, 1, 10});
    // The copy is taken at the end because field 23 was replaced by a new object above; an earlier
    // copy would still hold the former one. MostraCaselle then works on this copy, so it has to
    // follow.
    campi_ = aDati;
    MostraCaselle();
}

// Returns null for a number out of range or a field without object, so callers can pass a focus
// field that does not exist and only test the result.
QWidget* frmAziendaDatiCee::Controllo(int campo) const {
    return campo >= 0 && campo < static_cast<int>(campi_.size()) && campi_[campo] ? campi_[campo]->QDOggetto()
                                                                                  : nullptr;
}

// --- the check boxes ----------------------------------------------------------------------------

void frmAziendaDatiCee::Clic(int casella) {
    // The box has turned already: the rules take it from its new state.
    Applica(Imposta(caselle_, casella, caselleRegole_.value(casella)->isChecked()));
}

// The order matters: the new state is stored first, then the fields are emptied, then the controls
// are enabled to match. The focus comes last, because a control that is still disabled cannot take
// it, and it is skipped when the control is not visible, as on another page.
void frmAziendaDatiCee::Applica(const Esito& esito) {
    caselle_ = esito.caselle;
    for (const int campo : esito.daSvuotare)
        if (campo < static_cast<int>(campi_.size())) campi_[campo]->Valore(vb::Variante(QString()));
    MostraCaselle();
    if (QWidget* fuoco = Controllo(esito.fuoco); fuoco && fuoco->isVisible()) fuoco->setFocus();
}

// Brings the window into line with caselle_ and never the other way round. It can be called at any
// time, even before there is data, since it runs no rule and empties no field.
void frmAziendaDatiCee::MostraCaselle() {
    for (auto it = caselleRegole_.cbegin(); it != caselleRegole_.cend(); ++it) {
        // The blocker silences the box while it is set from the stored state, so whatever listens
        // to its changes does not take this for a user's choice. It lasts for one turn of the
        // loop.
        const QSignalBlocker blocco(it.value());
        it.value()->setChecked(caselle_.Spuntata(it.key()));
    }
    for (int campo = 0; campo < static_cast<int>(campi_.size()); ++campo)
        if (QWidget* c = Controllo(campo)) c->setEnabled(Abilitato(caselle_, campo));
}

// --- load, checks and save -----------------------------------------------------------------------

void frmAziendaDatiCee::MostraScheda(const SchedaCee& s) {
    // The two helpers hide the conversion to the fields' values; an invalid date passes through
    // testoData and clears its field.
    const auto testo = [&](int campo, const QString& t) { campi_[campo]->Valore(vb::Variante(t)); };
    const auto data = [&](int campo, const QDate& d) { testo(campo, testoData(d)); };
    data(0, s.inizio);
    data(1, s.fine);
    // The two amounts are passed as currency values rather than as text, so Scheda has to be ready
    // for both forms when it reads fields back.
    campi_[2]->Valore(vb::Variante(s.capitaleSociale));
    campi_[3]->Valore(vb::Variante(s.capitaleVersato));
    testo(4, s.registroImprese);
    testo(5, s.rea);
    // Only the whole part is shown, and a missing number appears as "0", in keeping with the box
    // that is never empty.
    testo(6, QString::number(s.reaNumero.parteIntera()));
    testo(9, s.formaGiuridica);
    testo(10, s.ateco2007);
    testo(12, s.societaCapogruppo);
    testo(13, s.paeseCapogruppo);
    // Fields 14 to 16 are plain check boxes, outside the rules, and hold 1 or 0. The eight ruled
    // boxes are not set here but through caselle_ at the end.
    campi_[14]->Valore(vb::Variante(s.liquidazione ? 1 : 0));
    campi_[15]->Valore(vb::Variante(s.socioUnico ? 1 : 0));
    campi_[16]->Valore(vb::Variante(s.altruiAttivita ? 1 : 0));
    testo(17, s.denominazioneSocietaEnte);
    testo(21, s.amministratore);
    data(22, s.scadenzaAmministrazione);
    // An absent description leaves the field as it is, whereas one that is present but empty
    // clears it.
    if (s.descrizioneAttivita) testo(23, *s.descrizioneAttivita);
    data(25, s.scadenzaConsiglio);
    testo(26, s.presidenteConsiglio);
    testo(27, s.amministratoreDelegato);
    // value() gives an empty name where the record has no entry, so the boxes left over are
    // cleared.
    for (int i = 0; i < mDatiCee::kConsiglieri; ++i) testo(28 + i, s.consiglieri.value(i));
    data(38, s.scadenzaCollegio);
    testo(39, s.presidenteCollegio);
    for (int i = 0; i < mDatiCee::kSindaci; ++i) testo(40 + i, s.sindaci.value(i));
    // The stored state is taken over whole, without passing through the rules, so loading a record
    // does not empty fields as a click might.
    caselle_ = s.caselle;
    MostraCaselle();
}

SchedaCee frmAziendaDatiCee::Scheda() const {
    // The inverse of MostraScheda, with the same field numbers; a field added to one must be added
    // to the other, or its value is shown and not saved, or saved and not shown.
    SchedaCee s;
    const auto testo = [&](int campo) { return campi_[campo]->Valore().testo(); };
    const auto data = [&](int campo) { return SchedaAzienda::Data(campi_, campo); };
    const auto importo = [&](int campo) {
        // A field may hold text, as number 6 does after loading, or a value. Text that cannot be
        // read as an amount, null and empty all end as a default Valuta instead of an error.
        const vb::Variante v = campi_[campo]->Valore();
        if (v.tipo() == vb::TipoVariante::Testo)
            return vb::Valuta::daTesto(v.testo().trimmed()).value_or(vb::Valuta());
        return v.IsNull() || v.IsEmpty() ? vb::Valuta() : v.CCur();
    };
    // Matches the 1 and 0 written by MostraScheda; any other content counts as not checked.
    const auto spuntata = [&](int campo) { return campi_[campo]->Valore().testo() == QLatin1String("1"); };
    s.inizio = data(0);
    s.fine = data(1);
    s.capitaleSociale = importo(2);
    s.capitaleVersato = importo(3);
    s.registroImprese = testo(4);
    s.rea = testo(5);
    s.reaNumero = importo(6);
    s.formaGiuridica = testo(9);
    s.ateco2007 = testo(10);
    s.societaCapogruppo = testo(12);
    s.paeseCapogruppo = testo(13);
    s.liquidazione = spuntata(14);
    s.socioUnico = spuntata(15);
    s.altruiAttivita = spuntata(16);
    s.denominazioneSocietaEnte = testo(17);
    s.amministratore = testo(21);
    s.scadenzaAmministrazione = data(22);
    // The description is always present in the result, even when empty, so a text the user has
    // deleted is told apart from one that was never read.
    s.descrizioneAttivita = testo(23);
    s.scadenzaConsiglio = data(25);
    s.presidenteConsiglio = testo(26);
    s.amministratoreDelegato = testo(27);
    for (int i = 0; i < mDatiCee::kConsiglieri; ++i) s.consiglieri[i] = testo(28 + i);
    s.scadenzaCollegio = data(38);
    s.presidenteCollegio = testo(39);
    for (int i = 0; i < mDatiCee::kSindaci; ++i) s.sindaci[i] = testo(40 + i);
    // The ruled boxes are taken from the stored state, which Clic keeps up to date, and not from
    // their fields.
    s.caselle = caselle_;
    return s;
}

void frmAziendaDatiCee::SchedaCarica(ArrayCampi&, long&, QString&, int&) {
    // Cleared before anything can fail, so that a fingerprint from an earlier load is not compared
    // with this one's data.
    impronta_.reset();
    try {
        db::Connessione& esercizio = *qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio"));
        // The fingerprint is read before the data. If another workstation saves between the two
        // reads, the fingerprint is the older one and the save can notice the difference; in the
        // opposite order that change would go unseen.
        vb::IgnoraErrori("without a fingerprint the next save overwrites",
                         [&] { impronta_ = mDatiCee::Impronta(esercizio); });
        caricata_ = mDatiCee::Leggi(esercizio);
        MostraScheda(*caricata_);
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Impossibile leggere i dati Cee dell'esercizio in linea.\n(%1 %2)")
                       .arg(e.Number())
                       .arg(e.Description()),
                   vb::vbCritical, windowTitle());
        // After a failed read the card shows an empty record, not the data of whatever was loaded
        // before.
        MostraScheda(SchedaCee{});
    }
}

void frmAziendaDatiCee::SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) {
    const auto vuoto = [&](int campo) { return aDati[campo]->Valore().testo().trimmed().isEmpty(); };
    // An empty start date is filled with that of the year in line, both when the field is checked
    // alone (0) and when the whole card is (255). The end date below works alike with field 1.
    if ((nControllo == 0 || nControllo == 255) && vuoto(0))
        aDati[0]->Valore(vb::Variante(testoData(mDittaInLinea::InizioEsercizioInLinea)));
    if ((nControllo == 1 || nControllo == 255) && vuoto(1))
        aDati[1]->Valore(vb::Variante(testoData(mDittaInLinea::FineEsercizioInLinea)));
    // The two dates are compared only when the whole card is checked. Moving from 2019 to 2020,
    // the user may type 01/01/2020 as the start while the end is still 31/12/2019.
    if (nControllo != 255) return;
    const QDate inizio = SchedaAzienda::Data(aDati, 0), fine = SchedaAzienda::Data(aDati, 1);
    // Equal dates pass, and an invalid date skips the comparison.
    if (inizio.isValid() && fine.isValid() && inizio > fine) {
        vb::MsgBox(QStringLiteral("La data inizio non può essere superiore alla data fine!"), vb::vbCritical,
                   windowTitle());
        Annulla = true;
        // The page with the date is brought forward first, so that the box is in view when it
        // takes the focus.
        qdExplorerBar1->SchedaInput(0);
        txtDa->setFocus();
    }
}

void frmAziendaDatiCee::SchedaConferma(ArrayCampi& aDati, long&, bool& Annulla) {
    // The fields are gathered once, before the save, so the function handed to Salva writes this
    // same record whenever it is called. It also passes on caricata_, or null if no record was
    // ever read.
    const SchedaCee s = Scheda();
    // Another workstation may have saved the card meanwhile: the user chooses whose data stay.
    const auto salvato = SalvataggioScheda::Salva(
        [&](const std::optional<QByteArray>& letta, QByteArray* scritta) {
            return mDatiCee::Salva(*qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")),
                                   *qdGestioneTabelle::Connessione(QStringLiteral("dbDatiGenerali")),
                                   mDittaInLinea::EsercizioInLinea, s, letta, scritta,
                                   caricata_ ? &*caricata_ : nullptr);
        },
        impronta_, QStringLiteral("i dati Cee"), windowTitle(), this, *this, aDati);
    // No result means that the save did not go ahead: the confirmation is cancelled and neither
    // the loaded record nor the company in line is touched.
    if (!salvato) {
        Annulla = true;
        return;
    }
    const SalvataggioDueArchivi::Esito& esito = *salvato;
    // This outcome leaves before the company is reopened, since nothing new is there to read. Any
    // other outcome, even an incomplete one, goes on to the refresh below.
    if (esito.stato == SalvataggioDueArchivi::Stato::NonSalvato) {
        vb::MsgBox(SalvataggioDueArchivi::MessaggioNonSalvato(esito, mDatiCee::MessaggiNonSalvato()),
                   vb::vbCritical, windowTitle());
        Annulla = true;
        return;
    }
    // The year archive holds the new data (over another workstation's save: this window's changes
    // with the rest as saved there): the card and the company go on from what is stored.
    vb::IgnoraErrori("the card keeps what it read when the stored one cannot be read", [&] {
        // If the read throws, the assignment does not happen and caricata_ keeps its former
        // content.
        caricata_ = mDatiCee::Leggi(*qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")));
    });
    // The stored record comes before s because, after a merge with another workstation's data, the
    // two can differ in this very box; s serves only when no record was ever read.
    mDittaInLinea::BilancioAbbreviatoInLinea =
        caricata_ ? caricata_->caselle.abbreviato : s.caselle.abbreviato;
    mDittaInLinea::ChiudiDitta(false);
    mDittaInLinea::ApriDitta(true);
    // An outcome that is neither refused nor complete is reported only now, after the company has
    // been reopened on the data already written. The card stays open so that the user can confirm
    // again.
    if (!esito.Riuscito()) {
        vb::MsgBox(SalvataggioDueArchivi::MessaggioNonSalvato(esito, mDatiCee::MessaggiNonSalvato()),
                   vb::vbCritical, windowTitle());
        Annulla = true;
    }
}
