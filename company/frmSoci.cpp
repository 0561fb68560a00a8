/*
 * Edits one row of the register returned by registro(), through an array of fields whose positions
 * are given by Campo. InizializzaForm announces the size of the array and InizializzaInput ties
 * each position to its control. SchedaCarica then fills the fields from a row, and SchedaConferma
 * turns them back into columns. Reading, saving and deleting are left to RegistriEsercizio and
 * SchedaRegistro, whose failures come back to the frame as Annulla.
 */
#include "company/frmSoci.h"

#include "company/RegistriEsercizio.h"
#include "company/SchedaAzienda.h"
#include "company/SchedaRegistro.h"
#include "notes/AnteprimaProspetto.h"
#include "platform/vb/MsgBox.h"

#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Positions in aDati, counted from 0. kNumeroCampi has to stay last, because its value, 10 with
// the present fields, is the count given to the frame. A new field needs an entry before it, plus
// its lines in InizializzaInput, SchedaCarica and SchedaConferma.
enum Campo : int {
    kCodice,
    kRagSoc,
    kCodiceFiscale,
    kCognome,
    kNome,
    kDataNascita,
    kComune,
    kDataInizio,
    kDataFine,
    kQuota,
    kNumeroCampi
};

// Reading, saving, deleting, numbering and preview all take the register from here, so they cannot
// end up on different ones.
const RegistriEsercizio::Registro& registro() {
    return RegistriEsercizio::Soci();
}

}  // namespace

frmSoci::frmSoci(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmSoci"));
    setWindowTitle(QStringLiteral("Soci"));
    resize(760, 480);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    dbgElenco->hide();
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    fraSoci = new QGroupBox(QStringLiteral("Soci"), corInput0);
    fraSoci->setObjectName(QStringLiteral("fraSoci"));
    fraSoci->setGeometry(10, 8, 540, 330);
    using SchedaRegistro::Casella;
    using SchedaRegistro::Etichetta;
    QWidget* f = fraSoci;
    const int x = 160;
    // Rows are 28 pixels apart, and each label starts 2 pixels below the top of its box: 30
    // against 28, then 58 against 56. The two dates of the membership share a row, so ten boxes
    // take nine rows.
    Etichetta(f, QStringLiteral("etcLabel0"), QStringLiteral("Num. ordine"), 16, 30, 140);
    txtCodice = Casella(f, QStringLiteral("txtCodice"), x, 28, 70, true);
    Etichetta(f, QStringLiteral("etcLabel1"), QStringLiteral("Ragione Sociale"), 16, 58, 140);
    txtRagSoc = Casella(f, QStringLiteral("txtRagSoc"), x, 56, 360);
    Etichetta(f, QStringLiteral("etcLabel2"), QStringLiteral("Codice fiscale"), 16, 86, 140);
    txtCodiceFiscale = Casella(f, QStringLiteral("txtCodiceFiscale"), x, 84, 150);
    Etichetta(f, QStringLiteral("etcLabel3"), QStringLiteral("Cognome"), 16, 114, 140);
    txtCognome = Casella(f, QStringLiteral("txtCognome"), x, 112, 200);
    Etichetta(f, QStringLiteral("etcLabel4"), QStringLiteral("Nome"), 16, 142, 140);
    txtNome = Casella(f, QStringLiteral("txtNome"), x, 140, 180);
    Etichetta(f, QStringLiteral("etcLabel5"), QStringLiteral("Data di nascita"), 16, 170, 140);
    txtDataNascita = Casella(f, QStringLiteral("txtDataNascita"), x, 168, 90);
    Etichetta(f, QStringLiteral("etcLabel6"), QStringLiteral("Comune di nascita"), 16, 198, 140);
    txtComune = Casella(f, QStringLiteral("txtComune"), x, 196, 300);
    Etichetta(f, QStringLiteral("etcLabel7"), QStringLiteral("Data inizio"), 16, 226, 140);
    txtDataInizio = Casella(f, QStringLiteral("txtDataInizio"), x, 224, 90);
    Etichetta(f, QStringLiteral("etcLabel8"), QStringLiteral("Data fine"), 270, 226, 70);
    txtDataFine = Casella(f, QStringLiteral("txtDataFine"), 350, 224, 90);
    Etichetta(f, QStringLiteral("etcLabel9"), QStringLiteral("Quota"), 16, 254, 140);
    txtQuota = Casella(f, QStringLiteral("txtQuota"), x, 252, 130, true);
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void frmSoci::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase = SchedaRegistro::ArchivioEsercizio();
    nInput = kNumeroCampi;
}

void frmSoci::InizializzaInput(ArrayCampi& aDati) {
    using SchedaRegistro::ImpostaCampo;
    // Text fields differ only in description and maximum length. The description goes through
    // fromUtf8, so accented letters in the literals must be UTF-8.
    const auto normale = [](const char* descrizione, long lunghezza) {
        return SchedaRegistro::ImpostazioniCampo{QString::fromUtf8(descrizione), QdTextBoxNORMALE, -1,
                                                 lunghezza};
    };
    const auto data = [](const char* descrizione) {
        return SchedaRegistro::ImpostazioniCampo{QString::fromUtf8(descrizione), QdTextBoxDATA};
    };
    // Each field is checked on exit by its wrapper, and all of them by the frame on confirmation.
    // The code fills a Long column: beyond its range it is refused on the field.
    ImpostaCampo(aDati, kCodice, txtCodice,
                 {QStringLiteral("Codice"),
                  QdTextBoxNUMERI,
                  -1,
                  0,
                  {},
                  vb::Variante(RegistriEsercizio::kMassimoIntero),
                  true});
    ImpostaCampo(aDati, kRagSoc, txtRagSoc, normale("Ragione sociale", 60));
    ImpostaCampo(aDati, kCodiceFiscale, txtCodiceFiscale,
                 {QStringLiteral("Codice fiscale"), QdTextBoxCODICEFISCALE});
    ImpostaCampo(aDati, kCognome, txtCognome, normale("Cognome", 24));
    ImpostaCampo(aDati, kNome, txtNome, normale("Nome", 20));
    ImpostaCampo(aDati, kDataNascita, txtDataNascita, data("Data di Nascita"));
    ImpostaCampo(aDati, kComune, txtComune, normale("Comune nascita", 40));
    ImpostaCampo(aDati, kDataInizio, txtDataInizio, data("Data inizio"));
    ImpostaCampo(aDati, kDataFine, txtDataFine, data("Data fine"));
    ImpostaCampo(aDati, kQuota, txtQuota, {QStringLiteral("Quota"), QdTextBoxVALUTA, 2, 15});
    // Campo may give no wrapper, hence the test. The OK button is taken from qdExplorerBar1, so
    // this method must not run before the constructor has assigned that pointer.
    if (QDControls* quota = SchedaAzienda::Campo(aDati, kQuota))
        quota->ObjFuocoInvio(qdExplorerBar1->ButtonOK());
}

// Both the type and the name must match; any other command passes through with its arguments
// unchanged.
void frmSoci::MenuComando(long& nTipo, QString& cComando, int&, bool&) {
    if (nTipo == 2 && cComando == QLatin1String("AnteprimaRtf"))
        AnteprimaProspetto::AnteprimaMacro(registro().macro, this);
}

// The helper gets the position of the field along with the array, so the proposed number goes to
// kCodice; this method sets no other field.
void frmSoci::SchedaAzzera(ArrayCampi& aDati, QString&) {
    SchedaRegistro::ProponiNumeroOrdine(this, registro(), aDati, kCodice);
}

// When no row is found for IDRecord the method returns before touching a field. The names and the
// tax code are passed as text, while the order number, the dates and the quota keep the variant
// read from the row, so they reach their fields without a detour through a string.
void frmSoci::SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString&, int&) {
    const RegistriEsercizio::Riga riga = RegistriEsercizio::Leggi(registro(), IDRecord);
    if (riga.Vuota()) return;
    const auto testo = [&riga](const char* colonna) { return vb::Variante(riga.Valore(colonna).testo()); };
    aDati[kCodice]->Valore(riga.Valore(QStringLiteral("NumeroOrdine")));
    aDati[kRagSoc]->Valore(testo("RagioneSociale"));
    aDati[kCodiceFiscale]->Valore(testo("CodiceFiscale"));
    aDati[kCognome]->Valore(testo("Cognome"));
    aDati[kNome]->Valore(testo("Nome"));
    aDati[kDataNascita]->Valore(riga.Valore(QStringLiteral("DataNascita")));
    aDati[kComune]->Valore(testo("ComuneNascita"));
    aDati[kDataInizio]->Valore(riga.Valore(QStringLiteral("DataInizio")));
    aDati[kDataFine]->Valore(riga.Valore(QStringLiteral("DataFine")));
    aDati[kQuota]->Valore(riga.Valore(QStringLiteral("Quota")));
}

// The rule concerns two fields together, so it is skipped for control numbers up to 254: a call
// with 3 returns at once, a call with 255 goes on to the check.
void frmSoci::SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) {
    if (nControllo <= 254) return;
    // The card is refused only if both fields are blank, and spaces count as blank. A surname
    // alone or a company name alone is enough; a first name without either is not.
    if (SchedaRegistro::Testo(aDati, kRagSoc).trimmed().isEmpty() &&
        SchedaRegistro::Testo(aDati, kCognome).trimmed().isEmpty()) {
        vb::MsgBox(QStringLiteral("Il campo Ragione Sociale o Cognome non possono essere vuoti!"),
                   vb::vbCritical, windowTitle(), this);
        Annulla = true;
    }
}

void frmSoci::SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) {
    using SchedaRegistro::Testo;
    const QString numero = Testo(aDati, kCodice).trimmed();
    // The columns are handed to Salva as a function, so the fields are read when Salva calls it.
    // It holds aDati by reference and must not be kept after this method returns. Chiave is not a
    // field of the card: it is worked out from surname, first name and company name, so it is
    // written afresh with them at each save.
    const auto colonne = [&aDati] {
        const QString cognome = Testo(aDati, kCognome);
        return RegistriEsercizio::Colonne{
            {QStringLiteral("RagioneSociale"), vb::Variante(Testo(aDati, kRagSoc))},
            {QStringLiteral("NumeroOrdine"),
             vb::Variante(RegistriEsercizio::NumeroIntero(aDati[kCodice]->Valore()))},
            {QStringLiteral("CodiceFiscale"), vb::Variante(Testo(aDati, kCodiceFiscale))},
            {QStringLiteral("Cognome"), vb::Variante(cognome)},
            {QStringLiteral("Nome"), vb::Variante(Testo(aDati, kNome))},
            {QStringLiteral("DataNascita"), SchedaRegistro::Data(aDati, kDataNascita)},
            {QStringLiteral("ComuneNascita"), vb::Variante(Testo(aDati, kComune))},
            {QStringLiteral("DataInizio"), SchedaRegistro::Data(aDati, kDataInizio)},
            {QStringLiteral("DataFine"), SchedaRegistro::Data(aDati, kDataFine)},
            {QStringLiteral("Quota"), vb::Variante(SchedaRegistro::Importo(aDati, kQuota))},
            {QStringLiteral("Chiave"), vb::Variante(RegistriEsercizio::ChiaveSocio(
                                           cognome, Testo(aDati, kNome), Testo(aDati, kRagSoc)))}};
    };
    // Salva answers only yes or no, and the text passed to it is for a number already taken: with
    // 12 in the field it names order number 12.
    Annulla = !SchedaRegistro::Salva(
        this, registro(), colonne, IDRecord,
        QStringLiteral("Il numero d'ordine %1 è già assegnato a un altro socio.").arg(numero));
    // The focus goes back to the order number after any failed save, since the result does not
    // tell the cause. A disabled box cannot take the focus, so it is left alone.
    if (Annulla && txtCodice->isEnabled()) txtCodice->setFocus();
}

// Annulla is set before the question, so a declined confirmation leaves the deletion cancelled;
// after a yes, the result of Elimina replaces it.
void frmSoci::SchedaElimina(ArrayCampi&, long IDRecord, bool& Annulla) {
    Annulla = true;
    if (!SchedaRegistro::ConfermaEliminazione(this, QStringLiteral("Confermi l'eliminazione del socio"),
                                              dbgElenco))
        return;
    Annulla = !SchedaRegistro::Elimina(this, registro(), IDRecord);
}
