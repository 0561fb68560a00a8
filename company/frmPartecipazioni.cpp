/*
 * Builds the card for holdings in other companies and answers the callbacks of its qdExplorerBar.
 * The indices of Campo tie together the field objects, the column names in kColonne and the test
 * importo(), which splits the fields into amounts and text. SchedaCarica and SchedaConferma are
 * mirror images: both walk all indices and use that test to choose the conversion. The database
 * work is done by RegistriEsercizio::Leggi and by the save and delete functions of SchedaRegistro.
 */
#include "company/frmPartecipazioni.h"

#include "company/RegistriEsercizio.h"
#include "company/SchedaRegistro.h"
#include "notes/AnteprimaProspetto.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The field objects, in the frame's order.
enum Campo : int {
    // These values index aDati and kColonne alike, so a field is added at the same place in both
    // lists.
    kRagSoc,
    kSede,
    kCodiceFiscale,
    kPartitaIva,
    kCapSociale,
    kPatrimonioNetto,
    // The book value comes before the profit or loss here, while on the screen it is drawn two
    // rows below it. The label names etcLabel6 and etcLabel7 follow this order, not the one on the
    // screen.
    kValore,
    kUtilePerdita,
    kQuote,
    kPercentuale,
    kDescrizione,
    // Equals the number of fields, 11; it sizes kColonne and ends the load and save loops.
    kNumeroCampi
};

// The column of each field.
const char* const kColonne[kNumeroCampi] = {"RagioneSociale",       "Sede",
                                            "CodiceFiscale",        "PartitaIva",
                                            "CapitaleSociale",      "PatrimonioNetto",
                                            "ValoreDiBilancio",     "UtilePerditaEsercizio",
                                            "QuoteAzioniPossedute", "Percentuale",
                                            "UlterioreDescrizione"};

// Relies on the amounts being adjacent, from index 4 to 9. A text field placed between them would
// be saved as an amount, and an amount placed outside would be saved as text.
bool importo(int campo) {
    return campo >= kCapSociale && campo <= kPercentuale;
}

}  // namespace

// The boxes and labels are children of the group box, so their coordinates count from its corner
// and not from the card's.
frmPartecipazioni::frmPartecipazioni(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmPartecipazioni"));
    setWindowTitle(QStringLiteral("Partecipazioni"));
    resize(900, 560);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    // Hidden from the start; the form keeps the pointer because the deletion question takes the
    // list as an argument.
    dbgElenco->hide();
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    fraAzienda = new QGroupBox(QStringLiteral("Azienda in partecipazione"), corInput0);
    fraAzienda->setObjectName(QStringLiteral("fraAzienda"));
    fraAzienda->setGeometry(10, 8, 526, 392);
    using SchedaRegistro::Casella;
    using SchedaRegistro::Etichetta;
    QWidget* f = fraAzienda;
    const int x = 190;
    // Gives the top of row n, with rows 26 pixels apart: row 3 is at 24 + 78 = 102. Labels add 2
    // pixels to line up with the text in their boxes.
    const auto riga = [](int n) { return 24 + 26 * n; };
    Etichetta(f, QStringLiteral("etcLabel0"), QStringLiteral("Ragione Sociale"), 12, riga(0) + 2, 176);
    txtRagSoc = Casella(f, QStringLiteral("txtRagSoc"), x, riga(0), 320);
    Etichetta(f, QStringLiteral("etcLabel1"), QStringLiteral("Sede"), 12, riga(1) + 2, 176);
    txtSede = Casella(f, QStringLiteral("txtSede"), x, riga(1), 320);
    Etichetta(f, QStringLiteral("etcLabel2"), QStringLiteral("Codice fiscale"), 12, riga(2) + 2, 176);
    txtCodiceFiscale = Casella(f, QStringLiteral("txtCodiceFiscale"), x, riga(2), 140);
    Etichetta(f, QStringLiteral("etcLabel3"), QStringLiteral("Partita Iva"), 340, riga(2) + 2, 70);
    txtPartitaIva = Casella(f, QStringLiteral("txtPartitaIva"), 414, riga(2), 96);
    Etichetta(f, QStringLiteral("etcLabel4"), QStringLiteral("Capitale Sociale"), 12, riga(3) + 2, 176);
    txtCapSociale = Casella(f, QStringLiteral("txtCapSociale"), x, riga(3), 130, true);
    Etichetta(f, QStringLiteral("etcLabel5"), QStringLiteral("Patrimonio netto"), 12, riga(4) + 2, 176);
    txtPatrimonioNetto = Casella(f, QStringLiteral("txtPatrimonioNetto"), x, riga(4), 130, true);
    Etichetta(f, QStringLiteral("etcLabel7"), QStringLiteral("Utile o perdita d'esercizio"), 12, riga(5) + 2,
              176);
    txtUtilePerdita = Casella(f, QStringLiteral("txtUtilePerdita"), x, riga(5), 130, true);
    etcPartecipazione = Etichetta(f, QStringLiteral("etcPartecipazione"),
                                  QStringLiteral("Dati sulla partecipazione"), 12, riga(6) + 8, 300, true);
    Etichetta(f, QStringLiteral("etcLabel6"), QStringLiteral("Valore di bilancio"), 12, riga(7) + 2, 176);
    txtValore = Casella(f, QStringLiteral("txtValore"), x, riga(7), 130, true);
    Etichetta(f, QStringLiteral("etcLabel8"), QStringLiteral("Quote o azioni possedute"), 12, riga(8) + 2,
              176);
    txtQuote = Casella(f, QStringLiteral("txtQuote"), x, riga(8), 130, true);
    Etichetta(f, QStringLiteral("etcLabel9"), QStringLiteral("Percentuale"), 12, riga(9) + 2, 176);
    txtPercentuale = Casella(f, QStringLiteral("txtPercentuale"), x, riga(9), 60, true);
    Etichetta(f, QStringLiteral("etcLabel10"), QStringLiteral("Ulteriore descrizione dettagliata"), 12,
              riga(10) + 4, 300);
    txtDescrizione = new QPlainTextEdit(f);
    txtDescrizione->setObjectName(QStringLiteral("txtDescrizione"));
    // Row 11 starts at 310, so the box ends at 380, inside the group box, which is 392 high.
    txtDescrizione->setGeometry(12, riga(11), 498, 70);
    // Made after the fields, because the form is also handed over as the receiver of the bar's
    // events.
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

// The records live in the archive of the fiscal year, so its name is asked for here and not stored
// in the form.
void frmPartecipazioni::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase = SchedaRegistro::ArchivioEsercizio();
    nInput = kNumeroCampi;
}

void frmPartecipazioni::InizializzaInput(ArrayCampi& aDati) {
    using SchedaRegistro::ImpostaCampo;
    // Shared by the amounts that differ only in their description: two decimals and a length of
    // 15. No limits are passed, so a loss is not held to a minimum set here.
    const auto valuta = [](const char* descrizione) {
        return SchedaRegistro::ImpostazioniCampo{QString::fromUtf8(descrizione), QdTextBoxVALUTA, 2, 15};
    };
    ImpostaCampo(aDati, kRagSoc, txtRagSoc,
                 {QStringLiteral("Ragione sociale"), QdTextBoxNORMALE, -1, 60, {}, {}, true});
    ImpostaCampo(aDati, kSede, txtSede, {QStringLiteral("Sede"), QdTextBoxNORMALE, -1, 60});
    // For the tax code, as for the VAT number below, only the field type is given; length and
    // limits stay at their defaults.
    ImpostaCampo(aDati, kCodiceFiscale, txtCodiceFiscale,
                 {QStringLiteral("Codice fiscale"), QdTextBoxCODICEFISCALE});
    ImpostaCampo(aDati, kPartitaIva, txtPartitaIva, {QStringLiteral("Partita Iva"), QdTextBoxPARTITAIVA});
    ImpostaCampo(aDati, kCapSociale, txtCapSociale, valuta("Capitale sociale"));
    ImpostaCampo(aDati, kPatrimonioNetto, txtPatrimonioNetto, valuta("Patrimonio netto"));
    ImpostaCampo(aDati, kValore, txtValore, valuta("Valore di bilancio"));
    ImpostaCampo(aDati, kUtilePerdita, txtUtilePerdita, valuta("Utile o perdita d'esercizio"));
    ImpostaCampo(aDati, kQuote, txtQuote, valuta("Quote o azioni possedute"));
    // The percentage is set up apart from the other amounts because it has limits, from a default
    // Valuta up to 100, and a shorter length of 5.
    ImpostaCampo(aDati, kPercentuale, txtPercentuale,
                 {QStringLiteral("Percentuale"), QdTextBoxVALUTA, 2, 5, vb::Variante(vb::Valuta()),
                  vb::Variante(vb::Valuta::daIntero(100))});
    // Needs the bar, whose OK button goes with the notes field, so the constructor must have
    // created it by now.
    SchedaRegistro::ImpostaCampoNote(aDati, kDescrizione, txtDescrizione, qdExplorerBar1->ButtonOK(),
                                     QStringLiteral("Descrizione dettagliata"));
    // Adds the exit check to indices 0 to 9. The description is left out and must remain the last
    // field for this bound to hold.
    for (int i = kRagSoc; i < kDescrizione; ++i) SchedaRegistro::ControllaUscita(qdExplorerBar1, aDati, i);
}

// Only the preview command of type 2 is handled, and the remaining commands are left to the caller
// with their arguments as they were.
void frmPartecipazioni::MenuComando(long& nTipo, QString& cComando, int&, bool&) {
    if (nTipo == 2 && cComando == QLatin1String("AnteprimaRtf"))
        AnteprimaProspetto::AnteprimaMacro(RegistriEsercizio::Partecipazioni().macro, this);
}

void frmPartecipazioni::SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString&, int&) {
    const RegistriEsercizio::Riga riga =
        RegistriEsercizio::Leggi(RegistriEsercizio::Partecipazioni(), IDRecord);
    // An id without a row leaves the fields untouched instead of filling them with empty values.
    if (riga.Vuota()) return;
    for (int i = 0; i < kNumeroCampi; ++i) {
        const vb::Variante v = riga.Valore(QString::fromLatin1(kColonne[i]));
        // Amounts keep the variant read from the row, while the other columns are passed on as
        // strings, matching how SchedaConferma writes them.
        aDati[i]->Valore(importo(i) ? v : vb::Variante(v.testo()));
    }
}

// The columns are gathered by a function that Salva calls, so the values are those in the fields
// at that moment. It holds a reference to aDati and must not outlive this call.
void frmPartecipazioni::SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) {
    const auto colonne = [&aDati] {
        RegistriEsercizio::Colonne c;
        for (int i = 0; i < kNumeroCampi; ++i)
            c.append({QString::fromLatin1(kColonne[i]), importo(i)
                                                            ? vb::Variante(SchedaRegistro::Importo(aDati, i))
                                                            : vb::Variante(SchedaRegistro::Testo(aDati, i))});
        return c;
    };
    // The result is inverted: true from Salva means saved, and Annulla true means the confirmation
    // is refused.
    Annulla = !SchedaRegistro::Salva(this, RegistriEsercizio::Partecipazioni(), colonne, IDRecord);
}

// Starts out as cancelled, so that answering no needs no further step. Only a deletion that
// Elimina reports as done clears the flag.
void frmPartecipazioni::SchedaElimina(ArrayCampi&, long IDRecord, bool& Annulla) {
    Annulla = true;
    if (!SchedaRegistro::ConfermaEliminazione(
            this, QStringLiteral("Confermi l'eliminazione della partecipazione"), dbgElenco))
        return;
    Annulla = !SchedaRegistro::Elimina(this, RegistriEsercizio::Partecipazioni(), IDRecord);
}
