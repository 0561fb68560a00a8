/*
 * Moves the rows of three grids into the fields of their inner cards and back again. A row holds
 * more than it shows: some columns are put together for display, others keep the plain values from
 * which a card is filled. Opening a card sets lNuovaRiga, and for an existing row also its number,
 * and the confirmation relies on both to choose between adding a row and rewriting one. Sites and
 * persons change only their grid and raise griglieModificate_, while an attachment must first
 * succeed in the archive before its grid is touched.
 */
#include "archive/qdGestioneTabelle.h"
#include "company/frmAziendaDatiAnagrafici.h"
#include "company/mAllegatiAzienda.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

// The inner cards of the registry card: the rows of the sites and of the persons, which reach
// the archive with the save of the card, and the attachments, written at once; the fitting of
// the grids' columns.

using mAnagraficaAzienda::Persona;
using mAnagraficaAzienda::Sede;
using qdGriglia::GrigliaDati;

namespace {

// These texts are the state of column 10 of the sites: they are written there and later compared
// for equality, so writer and reader must share the same constants.
const QString kSi = QStringLiteral("Sì");
const QString kNo = QStringLiteral("No");
// Text-drawing flags of the cells: wrapped (word break, end ellipsis), a single line with an
// ellipsis after the last whole word.
constexpr int kACapo = qdGriglia::kStileCellaConfermata;
constexpr int kRigaSingola = 0x40020;
// The second button, No, is the default, so a hasty Enter neither deletes a row nor removes the
// original file.
constexpr int kDomanda = vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2;

// A negative style leaves the cell's flags alone; the columns that only carry data are written
// that way.
void Cella(GrigliaDati* g, long riga, long colonna, const QString& testo, int stile = -1) {
    g->TextMatrix(riga, colonna, testo);
    if (stile >= 0) g->CellFlags(riga, colonna, stile);
}

// Null, empty and non-date values all give an invalid QDate, which ScriviPersona then writes as an
// empty cell.
QDate dataDa(const vb::Variante& v) {
    if (v.IsNull() || v.IsEmpty() || !v.IsDate()) return {};
    return v.CDate().date();
}

}  // namespace

// --- the grids' rows ----------------------------------------------------------------------------

void frmAziendaDatiAnagrafici::ScriviSede(long r, const Sede& s, mAnagraficaAzienda::OrigineSede origine) {
    // Columns 2 and 3 join several values with a line break and cannot be split back reliably, so
    // columns 4 to 9 repeat the plain values for VisualizzaSede. Column 10, the postal address
    // mark, is not written here: the caller must set it.
    GrigliaDati* g = grdInput1;
    Cella(g, r, 1, mAnagraficaAzienda::TestoTipo(s.tipo), qdGriglia::kCentro);
    Cella(g, r, 2, s.indirizzo + u'\n' + mAnagraficaAzienda::CittaSede(s.cap, s.comune, s.provincia, origine),
          kACapo);
    Cella(g, r, 3, s.telefono + u'\n' + s.fax, qdGriglia::kSinistra);
    Cella(g, r, 4, s.indirizzo);
    Cella(g, r, 5, s.cap);
    Cella(g, r, 6, s.comune);
    Cella(g, r, 7, s.provincia);
    Cella(g, r, 8, s.telefono);
    Cella(g, r, 9, s.fax);
}

// Column 2 joins surname and name for display, so the two are kept apart in columns 4 and 5.
// Columns 3 and 11 serve both purposes: they are formatted for display and read back into the
// card. The column order must agree with the table in VisualizzaPersona.
void frmAziendaDatiAnagrafici::ScriviPersona(long r, const Persona& p) {
    GrigliaDati* g = grdInput2;
    Cella(g, r, 1, mAnagraficaAzienda::TestoTipo(p.tipo), qdGriglia::kCentro);
    Cella(g, r, 2, mAnagraficaAzienda::CognomeNome(p.cognome, p.nome), kACapo);
    Cella(g, r, 3, p.telefono, kACapo);
    Cella(g, r, 4, p.cognome);
    Cella(g, r, 5, p.nome);
    Cella(g, r, 6, p.sesso);
    Cella(g, r, 7,
          p.dataNascita.isValid() ? vb::Format(p.dataNascita, QStringLiteral("dd/mm/yyyy")) : QString());
    Cella(g, r, 8, p.comuneNascita);
    Cella(g, r, 9, p.provinciaNascita);
    Cella(g, r, 10, p.codiceFiscale);
    Cella(g, r, 11, p.email, qdGriglia::kSinistra);
}

namespace {

// A role of its own keeps the key apart from the text of the cell. Qt leaves the roles from
// UserRole upwards to the application, and both functions below must use the same one.
constexpr int kRuoloChiave = Qt::UserRole + 40;

}  // namespace

// Grid rows count from 1 and model rows from 0, so the key of grid row 1 is stored in model row 0.
void frmAziendaDatiAnagrafici::ImpostaChiave(GrigliaDati* g, long r, qint64 chiave) {
    g->Modello()->ImpostaRuolo(int(r - 1), 0, kRuoloChiave, chiave);
}

// A row that was never given a key yields an empty QVariant, which toLongLong turns into 0, the
// mark of a row added in the card.
qint64 frmAziendaDatiAnagrafici::Chiave(const GrigliaDati* g, long r) {
    return g->Modello()->data(g->Modello()->index(int(r - 1), 0), kRuoloChiave).toLongLong();
}

void frmAziendaDatiAnagrafici::ScriviAllegato(long r, long long id, const QString& nome,
                                              const QString& estensione, const QString& note) {
    GrigliaDati* g = grdInput3;
    Cella(g, r, 1, nome, kACapo);
    Cella(g, r, 2, note, kACapo);
    Cella(g, r, 3, QString::number(id), kRigaSingola);
    // The id is stored as a number besides its text: VisualizzaAllegato and EliminaAllegato read
    // this value, not the text, to know which record they act on.
    g->ValueMatrix(r, 3, vb::Valuta::daIntero(id));
    Cella(g, r, 4, estensione);
}

// --- fitting the columns ------------------------------------------------------------------------

void frmAziendaDatiAnagrafici::AdattaColonne(GrigliaDati* g, const QMap<int, int>& fisse, int flessibile) {
    // The fixed columns take their widths in grid units, and the flexible one gets what is left.
    // For the sites 60, 83 and 72 units become 75, 103 and 90 pixels (integer division drops the
    // fraction), 268 in all, so an inner width of 600 leaves 332 to column 2.
    g->Ridisegno(false);
    int occupata = 0;
    for (auto it = fisse.cbegin(); it != fisse.cend(); ++it) {
        g->LarghezzaColonna(it.key(), Pixel(it.value()));
        occupata += Pixel(it.value());
    }
    // The viewport leaves out the vertical scroll bar, but its width is used only when the grid is
    // visible; before that the frame's contents rectangle stands in for it.
    int interna = g->isVisible() ? g->viewport()->width() : g->contentsRect().width();
    if (g->isVisible() && g->verticalScrollBar()->isVisible()) interna = g->viewport()->width();
    // The floor of 40 pixels keeps the width from becoming zero or negative when the fixed columns
    // fill the grid.
    g->LarghezzaColonna(flessibile, qMax(40, interna - occupata));
    // Row heights come after the widths, because wrapped text needs more or fewer lines as its
    // column changes.
    for (long r = 1; r <= g->Rows(); ++r) g->AdattaRiga(r);
    g->Ridisegno(true);
}

void frmAziendaDatiAnagrafici::AdattaColonneSedi() {
    AdattaColonne(grdInput1, {{1, 60}, {3, 83}, {10, 72}}, 2);
}

// The fixed columns take 75, 106 and 112 pixels, 293 together; the name in column 2 gets the rest.
void frmAziendaDatiAnagrafici::AdattaColonnePersone() {
    AdattaColonne(grdInput2, {{1, 60}, {3, 85}, {11, 90}}, 2);
}

// The name takes 250 pixels and the note in column 2 stretches.
void frmAziendaDatiAnagrafici::AdattaColonneAllegati() {
    AdattaColonne(grdInput3, {{1, 200}}, 2);
}

// --- frame events ------------------------------------------------------------------------------

void frmAziendaDatiAnagrafici::SchedaVisualizza(ArrayCampi&, long nTipo, int& nScheda) {
    // The fit is repeated when a page is shown, since a width worked out while the grid was hidden
    // did not come from its viewport. Page 0 has no grid and needs nothing.
    if (nTipo != 2) return;
    if (nScheda == 1) AdattaColonneSedi();
    if (nScheda == 2) AdattaColonnePersone();
    if (nScheda == 3) {
        AdattaColonneAllegati();
        MostraApriDocumento();
    }
}

// Must be called after each change in the number of attachments: the label makes sense only while
// there is a row to open.
void frmAziendaDatiAnagrafici::MostraApriDocumento() {
    etcLabel[0]->setVisible(grdInput3->Rows() > 0);
}

// Field 22, the name of an attachment, is the one field with a rule here. ConfermaAllegato asks
// for the validation of the same field before it stores anything.
void frmAziendaDatiAnagrafici::SchedaValidate(ArrayCampi&, bool& Annulla, int nControllo) {
    if (nControllo == 22 && NomeAllegatoDoppio()) Annulla = true;
}

// Operation 1 opens an empty card for a new row and 2 loads the current row; other values are
// ignored.
void frmAziendaDatiAnagrafici::SchedaInternaVisualizza(ArrayCampi&, int& nScheda, long nOperazione) {
    if (nOperazione != 1 && nOperazione != 2) return;
    if (nScheda == 1) VisualizzaSede(nOperazione);
    if (nScheda == 2) VisualizzaPersona(nOperazione);
    if (nScheda == 3) VisualizzaAllegato(nOperazione);
}

void frmAziendaDatiAnagrafici::SchedaInternaConferma(ArrayCampi&, int& nScheda, long& nOperazione,
                                                     bool& Annulla) {
    // The page's own method sets Annulla to true when the card has to stay open; otherwise it is
    // left as it came.
    if (nOperazione != 1 && nOperazione != 2) return;
    if (nScheda == 1) ConfermaSede(Annulla);
    if (nScheda == 2) ConfermaPersona(Annulla);
    if (nScheda == 3) ConfermaAllegato(Annulla);
}

// RecapitoSulPrimo runs even if the user answers No, which changes nothing as long as some site
// still carries the mark.
void frmAziendaDatiAnagrafici::SchedaInternaElimina(ArrayCampi&, int& nScheda, bool&) {
    if (nScheda == 1) {
        EliminaRiga(grdInput1, QStringLiteral("Confermi l'eliminazione della sede"));
        RecapitoSulPrimo();
    } else if (nScheda == 2) {
        EliminaRiga(grdInput2, QStringLiteral("Confermi l'eliminazione del contatto"));
    } else if (nScheda == 3) {
        EliminaAllegato();
    }
}

// --- sites and persons ------------------------------------------------------------------------

void frmAziendaDatiAnagrafici::DescrizioneTipo(int campo, const QString& tabella, QLabel* etichetta) {
    // The label is hidden before anything else, so the description of an earlier code does not
    // remain when the new one is empty, unknown or cannot be looked up. The table name is put into
    // the SQL text because a name cannot be a bound parameter; the code itself is bound.
    const QString codice = Campo(campo).trimmed();
    etichetta->hide();
    if (codice.isEmpty()) return;
    vb::IgnoraErrori("the description of a kind only fills its label", [&] {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT Descrizione FROM %1 WHERE Codice = ?").arg(tabella),
                qdGestioneTabelle::Connessione(QStringLiteral("dbTabelle")), db::adOpenStatic,
                db::adLockReadOnly, {codice.toInt()});
        if (rs.Eof()) return;
        // A label paints its palette's background only when automatic filling is on.
        etichetta->setAutoFillBackground(true);
        QPalette p = etichetta->palette();
        p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
        etichetta->setPalette(p);
        etichetta->setText(rs.Value(0).Nz().testo());
        etichetta->adjustSize();
        etichetta->show();
    });
}

// An empty code passes, because the kind is optional. A failed query counts as not found, after a
// message, so the card stays open rather than accepting a code nobody could check.
bool frmAziendaDatiAnagrafici::TipoEsistente(int campo, const QString& tabella) {
    const QString codice = Campo(campo).trimmed();
    if (codice.isEmpty()) return true;
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT Codice FROM %1 WHERE Codice = ?").arg(tabella),
                qdGestioneTabelle::Connessione(QStringLiteral("dbTabelle")), db::adOpenStatic,
                db::adLockReadOnly, {codice.toInt()});
        return !rs.Eof();
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Impossibile verificare il codice nella tabella %1.\n(%2 %3)")
                       .arg(tabella)
                       .arg(e.Number())
                       .arg(e.Description()),
                   vb::vbCritical, windowTitle());
        return false;
    }
}

void frmAziendaDatiAnagrafici::VisualizzaSede(long nOperazione) {
    const long riga = grdInput1->Row();
    if (nOperazione == 2 && riga >= 1) {
        // Entry i is the column for field 4 + i: field 4 comes from column 1 and field 5, the
        // address, from column 4, skipping the joined texts of columns 2 and 3.
        const int colonne[] = {1, 4, 5, 6, 7, 8, 9};
        for (int i = 0; i < 7; ++i)
            campi_[4 + i]->Valore(vb::Variante(grdInput1->TextMatrix(riga, colonne[i])));
        campi_[11]->Valore(vb::Variante(grdInput1->TextMatrix(riga, 10) == kSi ? 1 : 0));
        // The confirmation writes to this remembered row, not to whichever row is current by then.
        nRigaSede = riga;
        lNuovaRiga = false;
    } else {
        for (int i = 4; i <= 10; ++i) campi_[i]->Valore(vb::Variante(QString()));
        campi_[11]->Valore(vb::Variante(0));
        lNuovaRiga = true;
    }
    // This reads field 4 back, so it has to follow the filling of the fields.
    DescrizioneTipo(4, QStringLiteral("TipoSede"), etcLabel[35]);
}

void frmAziendaDatiAnagrafici::VisualizzaPersona(long nOperazione) {
    const long riga = grdInput2->Row();
    // Fields 12 to 21 and the columns they come from.
    const int colonne[] = {1, 4, 5, 7, 6, 8, 9, 3, 10, 11};
    // The order is not a plain sequence: field 15, the date, comes from column 7, field 16 from
    // column 6 and field 19 from column 3.
    if (nOperazione == 2 && riga >= 1) {
        for (int i = 0; i < 10; ++i)
            campi_[12 + i]->Valore(vb::Variante(grdInput2->TextMatrix(riga, colonne[i])));
        nRigaPersona = riga;
        lNuovaRiga = false;
    } else {
        for (int i = 12; i <= 21; ++i) campi_[i]->Valore(vb::Variante(QString()));
        lNuovaRiga = true;
    }
    DescrizioneTipo(12, QStringLiteral("TipoMansione"), etcLabel[36]);
}

void frmAziendaDatiAnagrafici::ConfermaSede(bool& Annulla) {
    // The field's own rules, as when it is left; a kind that is not listed keeps the card open.
    bool ignora = false;
    // The outcome of this validation is not used; the lookup that follows decides whether the card
    // may close.
    qdExplorerBar1->DatiValidate(ignora, 4);
    if (!TipoEsistente(4, QStringLiteral("TipoSede"))) {
        Annulla = true;
        return;
    }
    GrigliaDati* g = grdInput1;
    g->Ridisegno(false);
    // Once the row is appended it counts as existing, so confirming the same card again would
    // rewrite it instead of adding a second one.
    if (lNuovaRiga) {
        g->AggiungiRiga();
        nRigaSede = g->Rows();
        lNuovaRiga = false;
    }
    Sede s;
    s.tipo = mAnagraficaAzienda::TipoDaTesto(Campo(4));
    s.indirizzo = Campo(5);
    s.cap = Campo(6);
    s.comune = Campo(7);
    s.provincia = Campo(8);
    s.telefono = Campo(9);
    s.fax = Campo(10);
    ScriviSede(nRigaSede, s, mAnagraficaAzienda::OrigineSede::Scheda);
    // One site only is the postal address; a single site always is.
    if (chkRecapito->isChecked()) {
        for (long r = 1; r <= g->Rows(); ++r) Cella(g, r, 10, kNo, qdGriglia::kCentro);
        Cella(g, nRigaSede, 10, kSi, qdGriglia::kCentro);
    } else {
        Cella(g, nRigaSede, 10, g->Rows() == 1 ? kSi : kNo, qdGriglia::kCentro);
    }
    g->AdattaRiga(nRigaSede);
    g->Row(nRigaSede);
    g->Ridisegno(true);
    AdattaColonneSedi();
    // The rows live only in the grid until the whole card is saved, and this flag records that
    // they differ from the archive.
    griglieModificate_ = true;
}

void frmAziendaDatiAnagrafici::ConfermaPersona(bool& Annulla) {
    bool ignora = false;
    qdExplorerBar1->DatiValidate(ignora, 12);
    if (!TipoEsistente(12, QStringLiteral("TipoMansione"))) {
        Annulla = true;
        return;
    }
    // The first incorrect field, date before tax code, receives the focus and keeps the card open.
    for (const auto& [campo, casella] : {std::pair{15, txtDataNascita}, std::pair{20, txtCodFiscale}}) {
        if (!campi_[campo]->TestoCorretto(false, false)) {
            Annulla = true;
            casella->setFocus();
            return;
        }
    }
    GrigliaDati* g = grdInput2;
    // Redrawing is suspended only after all the checks, so that no early return leaves the grid
    // with its drawing off.
    g->Ridisegno(false);
    if (lNuovaRiga) {
        g->AggiungiRiga();
        nRigaPersona = g->Rows();
        lNuovaRiga = false;
    }
    Persona p;
    p.tipo = mAnagraficaAzienda::TipoDaTesto(Campo(12));
    p.cognome = Campo(13);
    p.nome = Campo(14);
    p.dataNascita = dataDa(campi_[15]->Valore());
    p.sesso = Campo(16);
    p.comuneNascita = Campo(17);
    p.provinciaNascita = Campo(18);
    p.telefono = Campo(19);
    p.codiceFiscale = Campo(20);
    p.email = Campo(21);
    ScriviPersona(nRigaPersona, p);
    g->AdattaRiga(nRigaPersona);
    g->Row(nRigaPersona);
    g->Ridisegno(true);
    AdattaColonnePersone();
    griglieModificate_ = true;
}

void frmAziendaDatiAnagrafici::EliminaRiga(GrigliaDati* g, const QString& domanda) {
    const long riga = g->Row();
    if (riga < 1) return;
    // The question quotes columns 1 and 2, so a site is named by its kind, address and town, over
    // two lines.
    const QString descrizione =
        (g->TextMatrix(riga, 1) + QStringLiteral(" - ") + g->TextMatrix(riga, 2)).trimmed();
    if (vb::MsgBox(domanda + u'\n' + descrizione + u'?', kDomanda, windowTitle()) != vb::vbYes) return;
    g->RimuoviRiga(riga);
    // The selection moves up one row: if Row() reads 3 after the removal, row 2 becomes current.
    // Row 1 stays where it is.
    if (g->Row() >= 2) g->Row(g->Row() - 1);
    if (g == grdInput1)
        AdattaColonneSedi();
    else
        AdattaColonnePersone();
    griglieModificate_ = true;
}

// Restores the rule that some site is the postal address. With rows No, Sì, No, deleting the
// second leaves no mark, so row 1 gets it. An empty grid is left alone.
void frmAziendaDatiAnagrafici::RecapitoSulPrimo() {
    GrigliaDati* g = grdInput1;
    if (g->Rows() < 1) return;
    for (long r = 1; r <= g->Rows(); ++r)
        if (g->TextMatrix(r, 10) == kSi) return;
    Cella(g, 1, 10, kSi, qdGriglia::kCentro);
}

// --- attachments --------------------------------------------------------------------------------

void frmAziendaDatiAnagrafici::VisualizzaAllegato(long nOperazione) {
    const long riga = grdInput3->Row();
    if (nOperazione == 1 || riga < 1) {
        // A new attachment starts from the choice of its file, before the note is emptied and the
        // buttons are arranged.
        cmdSfoglia_Click();
        campi_[23]->Valore(vb::Variante(QString()));
        chkApri->setChecked(false);
        chkApri->show();
        etcLabel[55]->hide();
        etcLabel[54]->hide();
        cmdSfoglia->show();
        nIdAllegato = 0;
        lNuovaRiga = true;
        return;
    }
    // The file of an attachment is never replaced, and a change never opens it.
    chkApri->hide();
    cmdSfoglia->hide();
    chkApri->setChecked(false);
    // ConfermaAllegato takes an empty text here as no file chosen, so filling the label is also
    // what lets a change be confirmed. A name "contratto" with extension ".pdf" shows as
    // "contratto.pdf".
    etcLabel[68]->setText(QStringLiteral("Nome file completo: ") + grdInput3->TextMatrix(riga, 1) +
                          grdInput3->TextMatrix(riga, 4));
    etcLabel[55]->show();
    etcLabel[54]->hide();
    campi_[22]->Valore(vb::Variante(grdInput3->TextMatrix(riga, 1)));
    campi_[23]->Valore(vb::Variante(grdInput3->TextMatrix(riga, 2)));
    nIdAllegato = grdInput3->ValueMatrix(riga, 3).parteIntera();
    cEstensioneFile = grdInput3->TextMatrix(riga, 4);
    nRigaAllegato = riga;
    lNuovaRiga = false;
}

bool frmAziendaDatiAnagrafici::NomeAllegatoDoppio() {
    // Returns true when the name must be refused, after telling the user why. An empty name is not
    // refused here, since ConfermaAllegato reports it as a missing field.
    const QString nome = Campo(22);
    if (nome.isEmpty()) return false;
    if (const auto errore = mAllegatiAzienda::ControllaNome(nome, cEstensioneFile)) {
        vb::MsgBox(*errore, vb::vbCritical, windowTitle());
        txtNomeFile->setFocus();
        return true;
    }
    bool doppio = false;
    const GrigliaDati* g = grdInput3;
    // A new attachment is compared with all the rows, a changed one with all but its own.
    // Extensions are left out and case is ignored: "Contratto" clashes with "contratto" even if
    // one is a PDF and the other a text file.
    for (long r = 1; r <= g->Rows() && !doppio; ++r)
        doppio =
            (lNuovaRiga || r != nRigaAllegato) && g->TextMatrix(r, 1).compare(nome, Qt::CaseInsensitive) == 0;
    // A file of the folder that no row of this year lists (another year's) is not replaced either.
    const bool proprio =
        !lNuovaRiga && g->TextMatrix(nRigaAllegato, 1).compare(nome, Qt::CaseInsensitive) == 0;
    // The folder is not asked about the row's own name, because its own file is there and would
    // make every unchanged name look like a duplicate.
    if (!doppio && !proprio) doppio = mAllegatiAzienda::Esiste(nome, cEstensioneFile);
    if (!doppio) return false;
    vb::MsgBox(QStringLiteral("File già esistente. Specificare un altro nome file."), vb::vbCritical,
               QStringLiteral("Avvertenza"));
    txtNomeFile->setFocus();
    return true;
}

void frmAziendaDatiAnagrafici::ConfermaAllegato(bool& Annulla) {
    if (etcLabel[68]->text().isEmpty()) {
        vb::MsgBox(QStringLiteral("Nessun file selezionato!"), vb::vbCritical, windowTitle());
        Annulla = true;
        cmdSfoglia->setFocus();
        return;
    }
    const QString nome = Campo(22);
    if (nome.isEmpty()) {
        vb::MsgBox(
            QStringLiteral("Il campo ") + campi_[22]->Descrizione() + QStringLiteral(" è obbligatorio!"),
            vb::vbCritical, windowTitle());
        Annulla = true;
        txtNomeFile->setFocus();
        return;
    }
    // Unlike for sites and persons, the outcome of the validation counts here: a refused name
    // stops the confirmation before the archive is touched.
    qdExplorerBar1->DatiValidate(Annulla, 22);
    if (Annulla) {
        txtNomeFile->setFocus();
        return;
    }
    const QString note = Campo(23);
    const bool apri = chkApri->isChecked();
    // Taken while the grid still shows the old name, since Modifica needs both the old and the new
    // one.
    const QString precedente = lNuovaRiga ? QString() : grdInput3->TextMatrix(nRigaAllegato, 1);
    long long id = nIdAllegato;
    const db::ConnessionePtr esercizio = qdGestioneTabelle::EsisteConnessione(QStringLiteral("dbEsercizio"))
                                             ? qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio"))
                                             : nullptr;
    // The row and the file are written whole or not at all; the grid only shows what was stored.
    const bool fatto = EseguiTuttoONiente(
        windowTitle(),
        [](const vb::Errore& e) {
            return MessaggioConCausa(QStringLiteral("Salvataggio del documento allegato NON effettuato."), e);
        },
        [&](OperazioneAnnullabile& op) {
            // The missing connection is raised as an error inside the operation, so it follows the
            // same route as a failed write and the card stays open.
            if (!esercizio) throw vb::Errore(3709, QStringLiteral("Nessun esercizio in linea."));
            if (lNuovaRiga)
                id = mAllegatiAzienda::Aggiungi(op, esercizio, cFileOrigine, nome, cEstensioneFile, note);
            else
                mAllegatiAzienda::Modifica(op, esercizio, id, precedente, nome, cEstensioneFile, note);
        });
    if (!fatto) {
        Annulla = true;
        return;
    }
    GrigliaDati* g = grdInput3;
    // lNuovaRiga is cleared before the questions below, which still need to know that the
    // attachment was new.
    const bool nuovo = lNuovaRiga;
    g->Ridisegno(false);
    if (nuovo) {
        g->AggiungiRiga();
        nRigaAllegato = g->Rows();
    }
    ScriviAllegato(nRigaAllegato, id, nome, cEstensioneFile, note);
    g->AdattaRiga(nRigaAllegato);
    g->Row(nRigaAllegato);
    g->Ridisegno(true);
    AdattaColonneAllegati();
    lNuovaRiga = false;
    nIdAllegato = id;
    // Asked once the attachment is stored: the original is the only copy until then.
    if (nuovo &&
        vb::MsgBox(QStringLiteral("Vuoi eliminare il file originale?"), kDomanda, windowTitle()) == vb::vbYes)
        vb::IgnoraErrori("the original stays when it cannot be deleted", [&] {
            // QFile::remove reports failure by its result and does not throw, so the error is
            // raised here for the surrounding call to absorb.
            if (!QFile::remove(cFileOrigine)) throw vb::Errore(75, cFileOrigine);
        });
    // The document is opened by its stored name, not through cFileOrigine, which may just have
    // been deleted.
    if (nuovo && apri) ApriAllegato(nome, cEstensioneFile, etcLabel[54]);
    MostraApriDocumento();
}

void frmAziendaDatiAnagrafici::EliminaAllegato() {
    GrigliaDati* g = grdInput3;
    const long riga = g->Row();
    if (riga < 1) return;
    const QString nome = g->TextMatrix(riga, 1);
    if (vb::MsgBox(QStringLiteral("Confermi l'eliminazione del documento \n") + nome.trimmed() + u'?',
                   kDomanda, windowTitle()) != vb::vbYes)
        return;
    const long long id = g->ValueMatrix(riga, 3).parteIntera();
    // A row without a positive id has no record to delete and only leaves the grid. For the others
    // the grid row goes only after the archive operation succeeded, so a failure leaves the row in
    // view.
    if (id > 0) {
        const QString estensione = g->TextMatrix(riga, 4);
        const bool fatto = EseguiTuttoONiente(
            windowTitle(),
            [](const vb::Errore& e) {
                return MessaggioConCausa(
                    QStringLiteral("Eliminazione del documento allegato NON effettuata."), e);
            },
            [&](OperazioneAnnullabile& op) {
                mAllegatiAzienda::Elimina(op, qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")),
                                          id, nome, estensione);
            });
        if (!fatto) return;
    }
    g->RimuoviRiga(riga);
    if (g->Row() >= 2) g->Row(g->Row() - 1);
    AdattaColonneAllegati();
    MostraApriDocumento();
}
