/*
 * Builds the leasing card and answers the callbacks of its qdExplorerBar. Campo gives each field
 * one index, used for the field array aDati and for the table kColonne, so binding, loading and
 * saving agree on positions. InizializzaInput binds the widgets to those indices; SchedaCarica and
 * SchedaConferma walk kColonne to move values between the stored row and the fields. The reading,
 * saving and deleting itself is left to RegistriEsercizio and SchedaRegistro, which are told
 * through registro() which register to work on.
 */
#include "company/frmLeasing.h"

#include "company/RegistriEsercizio.h"
#include "company/SchedaRegistro.h"
#include "notes/AnteprimaProspetto.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The values index both aDati and kColonne, so a new field needs its entry at the same place in
// the table below. kNrOrdine must stay first and kNote last among the fields, because the loop
// that adds the exit checks runs from one up to just before the other. kNumeroCampi closes the
// list and so equals the number of fields, 13.
enum Campo : int {
    kNrOrdine,
    kDescrizione,
    kNrContratto,
    kData,
    kDurata,
    kValoreCanone,
    kOnereFinanziario,
    kAmmortamenti,
    kCosto,
    kFdoAmmortamento,
    kPercInteresse,
    kValoreBilancio,
    kNote,
    kNumeroCampi
};

// How each column is read from and written to its field.
enum class Tipo { Numero, Testo, Data, Importo };
// nome is the column name in the register and tipo picks the conversion: SchedaConferma tells all
// four kinds apart, SchedaCarica only separates text from the rest.
struct Colonna {
    const char* nome;
    Tipo tipo;
};
// Rows stand in the order of Campo. An extra row does not compile, but a missing one does: the
// last entry would then have a null name and the kind Numero. The interest percentage counts as
// Importo, so its decimals are kept when it is saved.
const Colonna kColonne[kNumeroCampi] = {{"NumeroOrdine", Tipo::Numero},
                                        {"Descrizione", Tipo::Testo},
                                        {"NumeroContratto", Tipo::Numero},
                                        {"DataContratto", Tipo::Data},
                                        {"DurataContratto", Tipo::Numero},
                                        {"ValoreCanoni", Tipo::Importo},
                                        {"OnereFinanziario", Tipo::Importo},
                                        {"Ammortamenti", Tipo::Importo},
                                        {"ValoreCosto", Tipo::Importo},
                                        {"FondoAmmortamento", Tipo::Importo},
                                        {"PercentualeInteresse", Tipo::Importo},
                                        {"ValoreBilancio", Tipo::Importo},
                                        {"Annotazioni", Tipo::Testo}};

// One place names the register, so that the proposed number, the load, the save, the deletion and
// the preview cannot end up on different ones.
const RegistriEsercizio::Registro& registro() {
    return RegistriEsercizio::Leasing();
}

}  // namespace

// Creates the widgets with fixed positions; limits and formats come later, in InizializzaInput.
frmLeasing::frmLeasing(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmLeasing"));
    setWindowTitle(QStringLiteral("Beni in leasing"));
    resize(760, 560);
    dbgElenco = new QTableView(this);
    dbgElenco->setObjectName(QStringLiteral("dbgElenco"));
    // A child hidden explicitly stays hidden when the form is shown, until something shows it.
    dbgElenco->hide();
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    corInput0->setProperty("Caption", QStringLiteral("Informazioni del leasing"));
    // The shape behind the fields from the second line down.
    Shape4 = new QFrame(corInput0);
    Shape4->setObjectName(QStringLiteral("Shape4"));
    Shape4->setFrameShape(QFrame::Box);
    // Created before the fields because Qt stacks later siblings on top. It ends at y 392, which
    // leaves room below the notes box, whose lower edge is at 312 + 72 = 384.
    Shape4->setGeometry(8, 48, 536, 344);
    using SchedaRegistro::Casella;
    using SchedaRegistro::Etichetta;
    QWidget* c = corInput0;
    // Names each label after the current length of etcLabel and then appends it, so the first is
    // etcLabel0. The order of the calls therefore fixes the names: a label inserted in the middle
    // renumbers those after it.
    const auto etichetta = [&](const QString& testo, int x, int y, int larghezza, bool grassetto = false) {
        QLabel* l = Etichetta(c, QStringLiteral("etcLabel%1").arg(etcLabel.size()), testo, x, y, larghezza,
                              grassetto);
        etcLabel << l;
        return l;
    };
    etichetta(QStringLiteral("Num. ordine"), 16, 6, 90, true);
    txtNrOrdine = Casella(c, QStringLiteral("txtNrOrdine"), 16, 24, 70, true);
    etichetta(QStringLiteral("Bene utilizzato"), 112, 6, 200, true);
    txtDescrizione = Casella(c, QStringLiteral("txtDescrizione"), 112, 24, 424);
    etichetta(QStringLiteral("Numero contratto"), 16, 54, 120);
    txtNrContratto = Casella(c, QStringLiteral("txtNrContratto"), 16, 72, 110, true);
    etichetta(QStringLiteral("Data contratto"), 140, 54, 100);
    txtData = Casella(c, QStringLiteral("txtData"), 140, 72, 90);
    etichetta(QStringLiteral("Durata contratto"), 244, 54, 120);
    txtDurata = Casella(c, QStringLiteral("txtDurata"), 244, 72, 80, true);
    // The amounts in one column, each label right-aligned to the left of its box.
    const auto importo = [&](const QString& testo, const QString& nome, int riga, int larghezza = 130) {
        // Rows are 26 pixels apart and the label sits 2 pixels lower than its box. Row 6 puts the
        // box at 106 + 156 = 262, above the notes caption at 292. The label ends at x 316, 10
        // pixels before the box.
        etichetta(testo, 16, 108 + 26 * riga, 300)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return Casella(c, nome, 326, 106 + 26 * riga, larghezza, true);
    };
    txtValoreCanone =
        importo(QStringLiteral("Valore canoni non scaduti"), QStringLiteral("txtValoreCanone"), 0);
    txtOnereFinanziario =
        importo(QStringLiteral("Onere finanziario effettivo"), QStringLiteral("txtOnereFinanziario"), 1);
    txtAmmortamenti = importo(QStringLiteral("Ammortamenti virtuali e rettifiche di valore"),
                              QStringLiteral("txtAmmortamenti"), 2);
    txtCosto =
        importo(QStringLiteral("Costo sostenuto dalla società di leasing"), QStringLiteral("txtCosto"), 3);
    txtFdoAmmortamento =
        importo(QStringLiteral("Fondo ammortamento virtuale"), QStringLiteral("txtFdoAmmortamento"), 4);
    txtPercInteresse =
        importo(QStringLiteral("Saggio di interesse effettivo"), QStringLiteral("txtPercInteresse"), 5, 60);
    txtValoreBilancio = importo(QStringLiteral("Valore di bilancio"), QStringLiteral("txtValoreBilancio"), 6);
    etichetta(QStringLiteral("Altre annotazioni"), 16, 292, 200);
    txtNote = new QPlainTextEdit(c);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setGeometry(16, 312, 520, 72);
    txtNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The bar gets this form both as its parent widget and as the receiver of its events. It comes
    // last so that the fields exist before it can call back.
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

// The count given here has to cover each index that InizializzaInput binds, hence the
// enumeration's closing value and not a literal.
void frmLeasing::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase = SchedaRegistro::ArchivioEsercizio();
    nInput = kNumeroCampi;
}

void frmLeasing::InizializzaInput(ArrayCampi& aDati) {
    using SchedaRegistro::ImpostaCampo;
    using Imp = SchedaRegistro::ImpostazioniCampo;
    // The texts arrive as plain char pointers and are read as UTF-8. Minimum and maximum are not
    // given, so they keep the defaults of ImpostazioniCampo.
    const auto valuta = [](const char* descrizione, int decimali, long lunghezza = 0) {
        return Imp{QString::fromUtf8(descrizione), QdTextBoxVALUTA, decimali, lunghezza};
    };
    // The order number, the contract number and the duration fill Long columns: each is
    // refused on its field beyond a Long's range.
    const vb::Variante massimo(RegistriEsercizio::kMassimoIntero), minimo(RegistriEsercizio::kMinimoIntero);
    ImpostaCampo(aDati, kNrOrdine, txtNrOrdine,
                 {QStringLiteral("Numero ordine"), QdTextBoxNUMERI, -1, 0, {}, massimo, true});
    ImpostaCampo(aDati, kDescrizione, txtDescrizione,
                 {QStringLiteral("Descrizione bene"), QdTextBoxNORMALE, -1, 60, {}, {}, true});
    // A contract number is a code, written without thousands separators.
    ImpostaCampo(aDati, kNrContratto, txtNrContratto,
                 {QStringLiteral("Numero contratto"), QdTextBoxNUMERI, -1, 0, {}, massimo});
    ImpostaCampo(aDati, kData, txtData, {QStringLiteral("Data contratto"), QdTextBoxDATA});
    // The duration is an amount with no decimals, and it is given both limits, whereas the two
    // number fields above get only the upper one.
    ImpostaCampo(aDati, kDurata, txtDurata,
                 {QStringLiteral("Durata contratto"), QdTextBoxVALUTA, 0, 0, minimo, massimo});
    ImpostaCampo(aDati, kValoreCanone, txtValoreCanone, valuta("Valore canoni non scaduti", 2, 15));
    ImpostaCampo(aDati, kOnereFinanziario, txtOnereFinanziario, valuta("Onere finanziario effettivo", 2, 15));
    ImpostaCampo(aDati, kAmmortamenti, txtAmmortamenti,
                 valuta("Ammortamenti virtuali e rettifiche di valore", 2, 15));
    ImpostaCampo(aDati, kCosto, txtCosto, valuta("Costo", 2, 15));
    ImpostaCampo(aDati, kFdoAmmortamento, txtFdoAmmortamento, valuta("Fondo ammortamento", 2, 15));
    // The limits are currency values like the field itself: from a default Valuta up to 100, with
    // two decimals.
    ImpostaCampo(aDati, kPercInteresse, txtPercInteresse,
                 {QStringLiteral("Saggio di interesse"), QdTextBoxVALUTA, 2, 5, vb::Variante(vb::Valuta()),
                  vb::Variante(vb::Valuta::daIntero(100))});
    ImpostaCampo(aDati, kValoreBilancio, txtValoreBilancio, valuta("Valore di bilancio", 2, 15));
    // The notes are a multi-line box and not a QLineEdit, so they have their own binding function,
    // which also receives the OK button.
    SchedaRegistro::ImpostaCampoNote(aDati, kNote, txtNote, qdExplorerBar1->ButtonOK(),
                                     QStringLiteral("Altre annotazioni"));
    // Covers indices 0 to 11 and leaves the notes out. It runs after the bindings, since it works
    // on the entries they fill.
    for (int i = kNrOrdine; i < kNote; ++i) SchedaRegistro::ControllaUscita(qdExplorerBar1, aDati, i);
}

// Acts only when both the type and the command name match; anything else passes through with its
// arguments unchanged. The macro comes from the register's own description, so the preview belongs
// to the same register that the card edits.
void frmLeasing::MenuComando(long& nTipo, QString& cComando, int&, bool&) {
    if (nTipo == 2 && cComando == QLatin1String("AnteprimaRtf"))
        AnteprimaProspetto::AnteprimaMacro(registro().macro, this);
}

// Sets up the order number alone; no other field gets a proposed value here.
void frmLeasing::SchedaAzzera(ArrayCampi& aDati, QString&) {
    SchedaRegistro::ProponiNumeroOrdine(this, registro(), aDati, kNrOrdine);
}

// Fills the fields from the row with the given id. When no row comes back it returns before
// touching any field.
void frmLeasing::SchedaCarica(ArrayCampi& aDati, long& IDRecord, QString&, int&) {
    const RegistriEsercizio::Riga riga = RegistriEsercizio::Leggi(registro(), IDRecord);
    if (riga.Vuota()) return;
    for (int i = 0; i < kNumeroCampi; ++i) {
        const vb::Variante v = riga.Valore(QString::fromLatin1(kColonne[i].nome));
        // Text columns are handed over as string variants whatever type was read; numbers, dates
        // and amounts keep the type they have in the row.
        aDati[i]->Valore(kColonne[i].tipo == Tipo::Testo ? vb::Variante(v.testo()) : v);
    }
}

// Salva receives a function, not a finished list, so the field values are collected when it asks
// for them. The function refers to aDati and may only be used during this call. The record counts
// as confirmed only if Salva reports success.
void frmLeasing::SchedaConferma(ArrayCampi& aDati, long& IDRecord, bool& Annulla) {
    const auto colonne = [&aDati] {
        RegistriEsercizio::Colonne c;
        for (int i = 0; i < kNumeroCampi; ++i) {
            // Declared inside the loop so that no value carries over from one column to the next.
            vb::Variante v;
            // There is no default branch, which lets a compiler warn when a new Tipo is left
            // without a conversion.
            switch (kColonne[i].tipo) {
                case Tipo::Numero:
                    v = vb::Variante(RegistriEsercizio::NumeroIntero(aDati[i]->Valore()));
                    break;
                case Tipo::Testo:
                    v = vb::Variante(SchedaRegistro::Testo(aDati, i));
                    break;
                case Tipo::Data:
                    v = SchedaRegistro::Data(aDati, i);
                    break;
                case Tipo::Importo:
                    v = vb::Variante(SchedaRegistro::Importo(aDati, i));
                    break;
            }
            c.append({QString::fromLatin1(kColonne[i].nome), v});
        }
        return c;
    };
    Annulla = !SchedaRegistro::Salva(this, registro(), colonne, IDRecord);
}

// Cancelled is the starting state, so declining the question leaves the record alone. After a yes,
// the outcome of Elimina decides.
void frmLeasing::SchedaElimina(ArrayCampi&, long IDRecord, bool& Annulla) {
    Annulla = true;
    if (!SchedaRegistro::ConfermaEliminazione(
            this, QStringLiteral("Confermi l'eliminazione del bene in leasing "), dbgElenco))
        return;
    Annulla = !SchedaRegistro::Elimina(this, registro(), IDRecord);
}
