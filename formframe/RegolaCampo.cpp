/*
 * Runs the rule of a field for two callers: the card gets an EsitoRegola, the grid a bool. Both
 * take the kind from position 0, turn the typed value into a statement with bound parameters, run
 * it through Ricerca and then write the description and, for some kinds, the field's value. All
 * lookups share one recordset name, so one has to be closed before the next is opened; the
 * alternative lookup ends before the main one starts. On the card a lookup that cannot be run
 * accepts the value, while the Codice kinds of the grid refuse it.
 */
#include "formframe/RegolaCampo.h"

#include "archive/qdGestioneStringhe.h"
#include "archive/qdGestioneTabelle.h"
#include "classlib/QDCodiceFiscale.h"
#include "formframe/RisolviVariabili.h"
#include "platform/com/Fabbrica.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QScopeGuard>

namespace qdScheda {
namespace {

const QString kScratch = QStringLiteral("tmpRS");

const qdVariabiliGlobali::Sorgente& variabiliDi(const qdVariabiliGlobali::Sorgente* v) {
    return v ? *v : qdVariabiliGlobali::Variabili();
}

// A position beyond the end of the rule reads as empty text, so short rules need no size check by
// the callers.
QString testoPosizione(const QVariantList& regola, int i) {
    return i < regola.size() ? regola[i].toString() : QString();
}

// One lookup as the scratch recordset "tmpRS", closed when the object ends.
class Ricerca {
  public:
    ~Ricerca() {
        // Only a recordset this object opened is closed, and only if the name is still registered.
        if (aperta_ && qdGestioneTabelle::EsisteRecordset(kScratch))
            qdGestioneTabelle::ChiudiRecordset(kScratch);
    }
    // False when the statement cannot be run or opened; with mostraErrore the archive layer
    // tries to recover a missing table and reports its own failure.
    bool Apri(const QString& connessione, const std::optional<TestoSql>& sql, bool mostraErrore) {
        // No statement means that the value could not be turned into one; the caller decides
        // whether that accepts or refuses it.
        if (!sql) return false;
        // A scratch recordset left open would be taken instead of running the lookup.
        if (qdGestioneTabelle::EsisteRecordset(kScratch)) qdGestioneTabelle::ChiudiRecordset(kScratch);
        aperta_ = qdGestioneTabelle::ApriRecordset(connessione, sql->testo, db::adOpenStatic,
                                                   db::adLockBatchOptimistic, kScratch, mostraErrore,
                                                   sql->parametri);
        return aperta_;
    }
    // The test of aperta_ comes first, because rs() looks the recordset up by name and may be
    // asked only after a successful opening.
    bool HaRighe() const { return aperta_ && rs().RecordCount() > 0 && !rs().Eof(); }
    // A column of the first row; raises the engine's error for a column the lookup lacks.
    vb::Variante Valore(const QString& colonna) const { return rs().Value(colonna); }
    // Reads by position, for a lookup whose column name the rule does not give (the ID of the
    // alternative lookup).
    vb::Variante Valore(int colonna) const { return rs().Value(colonna); }

  private:
    db::Recordset& rs() const { return qdGestioneTabelle::Recordset(kScratch); }
    bool aperta_ = false;
};

// The text of a column as the label shows it; an empty column shows as empty text.
QString testoColonna(const Ricerca& r, const QString& colonna) {
    return r.Valore(colonna).testo();
}

bool codiceFiscaleValido(const QString& testo) {
    // Created at the first call and kept for the whole run, a null result included: in that case
    // the built-in check below answers every time.
    static std::unique_ptr<QDCodiceFiscale> verifica =
        com::Fabbrica::Crea<QDCodiceFiscale>(QString::fromLatin1(QDCodiceFiscale::kClassId));
    if (verifica) return verifica->CodiceFiscaleOK(testo);
    return qdCodiceFiscalePartitaIva::ControlloCodiceFiscale(testo);
}

// --- the description label of the record card ---------------------------------------------

void preparaEtichetta(EtichettaRegola* e) {
    if (!e) return;
    // The first run stores the designed width in the Tag. This has to come before the caption is
    // emptied and AutoSize turned on, since both can change the width; later runs find the Tag
    // filled and keep the stored value.
    if (e->Tag().isEmpty()) e->Tag(QString::number(e->Width()));
    e->Caption(QString());
    e->Visible(false);
    e->AutoSize(true);
    e->BorderStyle(0);
    e->BackStyle(1);
    e->BackColor(kGrigioEtichetta);
}

// Cuts the label back to its designed width and puts the full text in the tooltip. With 3000 twips
// stored in the Tag, a caption that grew to 4200 is cut to 3000, while one of 1800 stays as it is.
void chiudiEtichetta(EtichettaRegola* e) {
    if (!e) return;
    const int progettata = e->Tag().toInt();
    if (e->Width() > progettata) {
        // AutoSize goes off before the width is set; while it is on, the caption rules the width.
        e->AutoSize(false);
        e->Width(progettata);
    }
    e->ToolTipText(e->Caption());
}

// Colours the label but does not show it: the caller has already made it visible. The grey comes
// back with the next preparaEtichetta.
void nonTrovato(EtichettaRegola* e, const CampoScheda& campo) {
    if (!e) return;
    e->Caption(QStringLiteral("**** ") + campo.Descrizione() + QStringLiteral(" inesistente! ****"));
    e->BackColor(kRossoEtichetta);
}

void messaggioInesistente(const CampoScheda& campo, const QString& titolo) {
    vb::MsgBox(campo.Descrizione() + QStringLiteral(" inesistente!"), vb::vbExclamation | vb::vbOKOnly,
               titolo);
}

// --- the address book ------------------------------------------------------------------------

enum class Via { CodiceFiscale, Codice, Prefisso, Chiave };

// The statement together with the way it was chosen. The way is needed after the lookup too: it
// decides what is written back to the field and whether a value not found is refused.
struct RicercaRubrica {
    std::optional<TestoSql> sql;
    Via via = Via::Chiave;
    QString prefisso;  // "C" or "F" when typed
};

// The lookup of a value in the address book, the first way that applies. The card looks a
// code up when it has up to 6 digits, the grid when it has fewer than 6.
RicercaRubrica sceltaRubrica(const QString& v, bool conPrefisso, int cifreMassime) {
    const QString base = QStringLiteral("SELECT Codice, RagioneSociale FROM Rubrica WHERE ");
    const auto perCodice = [&](const QString& cifre) -> std::optional<TestoSql> {
        if (cifre.isEmpty()) return std::nullopt;  // "Codice=" alone cannot be run
        // The digits are bound as a number, so "00123" finds code 123.
        return TestoSql{base + QStringLiteral("Codice=?"), {vb::Variante(vb::Val(cifre))}};
    };
    // Tested before the digits and the prefix: a value that passes this check is searched in
    // PartitaIva whatever else it could be.
    if (codiceFiscaleValido(v))
        return {TestoSql{base + QStringLiteral("PartitaIva=?"), {vb::Variante(v)}}, Via::CodiceFiscale, {}};
    // With a limit of 6, "001234" is looked up as code 1234; with a limit of 5 the same text goes
    // on to the search key below.
    if (qdGestioneStringhe::SoloCifre(v) && v.size() <= cifreMassime) return {perCodice(v), Via::Codice, {}};
    // "C00123" gives code 123 and the prefix "C". The letter must be a capital, and the number of
    // digits after it is not limited here.
    if (conPrefisso && !v.isEmpty() && (v[0] == u'C' || v[0] == u'F') &&
        qdGestioneStringhe::SoloCifre(v.mid(1)))
        return {perCodice(v.mid(1)), Via::Prefisso, v.left(1)};
    // Compares the start of the key: if the filter leaves "ROSSI", the condition is
    // LEFT(ChiaveRicerca,5) = ? with "ROSSI" bound. Only the length, a number computed here,
    // enters the SQL text. Several records can match; the callers use the first row.
    const QString chiave = qdGestioneStringhe::FiltraAlfanumerico(v, true);
    return {TestoSql{base + QStringLiteral("LEFT(ChiaveRicerca,%1) = ?").arg(chiave.size()),
                     {vb::Variante(chiave)}},
            Via::Chiave,
            {}};
}

// The value the field takes from the record found.
void riscriviDaRubrica(CampoScheda& campo, const RicercaRubrica& scelta, const vb::Variante& codice) {
    // A value typed as a plain code stays as typed. With a prefix the code is padded to five
    // digits: "C123" that finds code 123 becomes "C00123", which finds the same record when the
    // rule runs again.
    if (scelta.via == Via::CodiceFiscale || scelta.via == Via::Chiave)
        campo.Valore(codice);
    else if (scelta.via == Via::Prefisso)
        campo.Valore(vb::Variante(scelta.prefisso + vb::Format(codice, QStringLiteral("00000"))));
}

bool conPrefisso(TipoRegola tipo) {
    return tipo == TipoRegola::DecodificaRubricaConto || tipo == TipoRegola::VerificaRubricaConto;
}

// --- card kinds --------------------------------------------------------------------------------

int rubricaScheda(TipoRegola tipo, const QVariantList& regola, const ContestoScheda& c) {
    CampoScheda& campo = *c.campo;
    const auto etichetta = EtichettaDi(regola.value(2));
    EtichettaRegola* e = etichetta.get();
    preparaEtichetta(e);
    // Runs on every return below, the empty field included. It is declared after the shared
    // pointer and so runs before the label is released.
    const auto fine = qScopeGuard([e] { chiudiEtichetta(e); });
    // An empty field is accepted with the label left empty and hidden, which also clears the
    // description of an earlier value.
    if (!campo.CampoPieno()) return kRegolaAccettata;
    const RicercaRubrica scelta = sceltaRubrica(campo.Valore().testo(), conPrefisso(tipo), 6);
    if (e) e->Visible(true);
    Ricerca r;
    // A lookup that cannot be run or opened does not block the card: the value passes unchecked
    // and the label stays visible but empty.
    if (!r.Apri(testoPosizione(regola, 1), scelta.sql, false)) return kRegolaAccettata;
    if (!r.HaRighe()) {
        nonTrovato(e, campo);
        if (tipo == TipoRegola::VerificaRubrica || tipo == TipoRegola::VerificaRubricaConto) {
            messaggioInesistente(campo, c.titoloFinestra);
            return kRegolaRifiutata;
        }
        // The Decodifica kinds show no message. They refuse a miss by tax code or search key,
        // where the field would be left with text that was not typed as a code, and accept an
        // unknown code, plain or prefixed.
        return scelta.via == Via::CodiceFiscale || scelta.via == Via::Chiave ? kRegolaRifiutata
                                                                             : kRegolaAccettata;
    }
    if (e) e->Caption(testoColonna(r, QStringLiteral("RagioneSociale")));
    riscriviDaRubrica(campo, scelta, r.Valore(QStringLiteral("Codice")));
    return kRegolaAccettata;
}

// Only decodes: every path accepts the value, and a code not found shows just in the label.
// Variable references in the statement are not resolved here, unlike in verificaScheda.
int decodificaScheda(const QVariantList& regola, const ContestoScheda& c) {
    CampoScheda& campo = *c.campo;
    const auto etichetta = EtichettaDi(regola.value(3));
    EtichettaRegola* e = etichetta.get();
    preparaEtichetta(e);
    const auto fine = qScopeGuard([e] { chiudiEtichetta(e); });
    if (!campo.CampoPieno()) return kRegolaAccettata;
    const auto sql = SostituisciValoreCampo(TestoSql{testoPosizione(regola, 2), {}}, campo.Valore().testo());
    if (e) e->Visible(true);
    Ricerca r;
    if (!r.Apri(testoPosizione(regola, 1), sql, false)) return kRegolaAccettata;
    if (!r.HaRighe())
        nonTrovato(e, campo);
    else if (e)
        e->Caption(testoColonna(r, testoPosizione(regola, 4)));
    return kRegolaAccettata;
}

// The alternative lookup of VerificaCodiceAlternativo: when it finds a record, the statement
// that reads that record's code and description by its ID.
std::optional<TestoSql> ricercaAlternativa(const QVariantList& regola, const QString& valore,
                                           const qdVariabiliGlobali::Sorgente& variabili, bool mostraErrore) {
    // Variables are resolved before the typed value goes in, so nothing the user types is taken
    // for a variable reference.
    const auto sql = SostituisciValoreCampo(RisolviVariabili(testoPosizione(regola, 5), variabili), valore);
    Ricerca r;
    if (!r.Apri(testoPosizione(regola, 1), sql, mostraErrore) || !r.HaRighe()) return std::nullopt;
    // The first column of the alternative lookup must hold the ID. With "Codice" in position 7,
    // "Descrizione" in 4, "Articoli" in 6 and ID 42 the result is SELECT Codice, Descrizione FROM
    // Articoli WHERE ID = ? with 42 bound. The ID is read while the recordset is open; it closes
    // on return and leaves the name free for the main lookup.
    return TestoSql{QStringLiteral("SELECT ") + testoPosizione(regola, 7) + QStringLiteral(", ") +
                        testoPosizione(regola, 4) + QStringLiteral(" FROM ") + testoPosizione(regola, 6) +
                        QStringLiteral(" WHERE ID = ?"),
                    {vb::Variante(r.Valore(0).CLng())}};
}

int verificaScheda(TipoRegola tipo, const QVariantList& regola, const ContestoScheda& c) {
    CampoScheda& campo = *c.campo;
    const auto& variabili = variabiliDi(c.variabili);
    const auto etichetta = EtichettaDi(regola.value(3));
    EtichettaRegola* e = etichetta.get();
    preparaEtichetta(e);
    const auto fine = qScopeGuard([e] { chiudiEtichetta(e); });
    if (!campo.CampoPieno()) return kRegolaAccettata;
    const QString valore = campo.Valore().testo();
    std::optional<TestoSql> alternativa;
    if (tipo == TipoRegola::VerificaCodiceAlternativo)
        alternativa = ricercaAlternativa(regola, valore, variabili, false);
    // When the alternative lookup fails or finds nothing, the main lookup of position 2 decides.
    const auto sql =
        alternativa ? alternativa
                    : SostituisciValoreCampo(RisolviVariabili(testoPosizione(regola, 2), variabili), valore);
    if (e) e->Visible(true);
    Ricerca r;
    if (!r.Apri(testoPosizione(regola, 1), sql, false)) return kRegolaAccettata;
    if (!r.HaRighe()) {
        nonTrovato(e, campo);
        messaggioInesistente(campo, c.titoloFinestra);
        return kRegolaRifiutata;
    }
    // The alternative search matched something other than the code itself, so the field takes the
    // code read from the record. After a main lookup the field stays as typed.
    if (alternativa) campo.Valore(r.Valore(testoPosizione(regola, 7)));
    if (e) e->Caption(testoColonna(r, testoPosizione(regola, 4)));
    return kRegolaAccettata;
}

int codiceEsistente(const QVariantList& regola, const ContestoScheda& c) {
    CampoScheda& campo = *c.campo;
    if (!campo.CampoPieno()) return kRegolaAccettata;
    const auto sql = SostituisciValoreCampo(TestoSql{testoPosizione(regola, 2), {}}, campo.Valore().testo());
    long id = 0;
    {
        // The inner block closes the scratch recordset before the question is asked and the other
        // record opened, as rules run from there would use the same name.
        Ricerca r;
        if (!r.Apri(testoPosizione(regola, 1), sql, true)) return kRegolaAccettata;
        // A null Id becomes 0 and so counts as no existing record.
        if (r.HaRighe()) id = static_cast<long>(r.Valore(QStringLiteral("Id")).Nz(vb::Variante(0)).CLng());
    }
    if (id == 0) return kRegolaAccettata;
    const int risposta = vb::MsgBox(campo.Descrizione() + QStringLiteral(" esistente. Vuoi modificarlo?"),
                                    vb::vbYesNo | vb::vbQuestion, c.titoloFinestra);
    // Yes and No both end with kRegolaSchedaAffidata, so the caller stops in either case; only Yes
    // opens the existing record.
    if (risposta == vb::vbYes && c.apriRecord) c.apriRecord(id);
    return kRegolaSchedaAffidata;
}

// --- grid kinds ----------------------------------------------------------------------------------

void didascalia(const ContestoCella& c, const QString& testo) {
    if (c.didascalia) c.didascalia(testo);
}

bool rubricaCella(TipoRegola tipo, const QVariantList& regola, const ContestoCella& c) {
    CampoScheda& campo = *c.campo;
    const RicercaRubrica scelta = sceltaRubrica(campo.Valore().testo(), conPrefisso(tipo), 5);
    Ricerca r;
    if (!r.Apri(testoPosizione(regola, 1), scelta.sql, false)) return true;
    // A plain or prefixed code that is not found is accepted, a tax code or search key is refused,
    // both without a message. The caption is not touched here.
    if (!r.HaRighe()) return scelta.via == Via::Codice || scelta.via == Via::Prefisso;
    didascalia(c, testoColonna(r, QStringLiteral("RagioneSociale")));
    riscriviDaRubrica(campo, scelta, r.Valore(QStringLiteral("Codice")));
    return true;
}

// A lookup of the grid that cannot be run (letters where the statement wants a number):
// refused with a message saying why, as the archive layer's message would for a lookup
// that cannot be opened.
bool nonEseguibile(const CampoScheda& campo) {
    vb::MsgBox(QStringLiteral("Il valore \"%1\" non è valido per %2: sono ammessi solo numeri.")
                   .arg(campo.Valore().testo(), campo.Descrizione()),
               vb::vbExclamation | vb::vbOKOnly);
    return false;
}

bool codiceCella(TipoRegola tipo, const QVariantList& regola, const ContestoCella& c) {
    CampoScheda& campo = *c.campo;
    const auto& variabili = variabiliDi(c.variabili);
    const QString valore = campo.Valore().testo();
    // A rule of exactly six positions holds in position 5 the caption for a code not found. In
    // VerificaCodiceAlternativo that position is the alternative lookup, so the kind is left out.
    const bool testoNonTrovato = regola.size() == 6 && tipo != TipoRegola::VerificaCodiceAlternativo;
    std::optional<TestoSql> alternativa;
    if (tipo == TipoRegola::VerificaCodiceAlternativo)
        alternativa = ricercaAlternativa(regola, valore, variabili, false);
    const TestoSql principale{testoPosizione(regola, 2), {}};
    // The statement of DecodificaCodice is used without resolving variables; the other kinds
    // resolve them first and then insert the value.
    const auto sql = alternativa ? alternativa
                     : tipo == TipoRegola::DecodificaCodice
                         ? SostituisciValoreCampo(principale, valore)
                         : SostituisciValoreCampo(RisolviVariabili(principale, variabili), valore);
    if (!sql) return nonEseguibile(campo);
    Ricerca r;
    if (!r.Apri(testoPosizione(regola, 1), sql, true)) return false;
    if (r.HaRighe()) {
        if (alternativa) campo.Valore(r.Valore(testoPosizione(regola, 7)));
        didascalia(c, testoColonna(r, testoPosizione(regola, 4)));
        return true;
    }
    // Tested before the kind, so a VerificaCodice with six positions accepts an unknown code and
    // shows the text instead of the message.
    if (testoNonTrovato) {
        didascalia(c, testoPosizione(regola, 5));
        return true;
    }
    if (tipo == TipoRegola::DecodificaCodice) return true;
    messaggioInesistente(campo, QString());
    return false;
}

}  // namespace

TipoRegola TipoDi(const QVariantList& regola) {
    static const QHash<QString, TipoRegola> tipi{
        {QStringLiteral("DecodificaRubrica"), TipoRegola::DecodificaRubrica},
        {QStringLiteral("DecodificaRubricaConto"), TipoRegola::DecodificaRubricaConto},
        {QStringLiteral("VerificaRubrica"), TipoRegola::VerificaRubrica},
        {QStringLiteral("VerificaRubricaConto"), TipoRegola::VerificaRubricaConto},
        {QStringLiteral("DecodificaCodice"), TipoRegola::DecodificaCodice},
        {QStringLiteral("VerificaCodice"), TipoRegola::VerificaCodice},
        {QStringLiteral("VerificaCodiceAlternativo"), TipoRegola::VerificaCodiceAlternativo},
        {QStringLiteral("CodiceEsistente"), TipoRegola::CodiceEsistente}};
    // An empty rule and an unknown kind give the same answer; a caller that must tell them apart
    // tests for the empty rule itself.
    return regola.isEmpty() ? TipoRegola::Nessuna : tipi.value(regola[0].toString(), TipoRegola::Nessuna);
}

int ApplicaRegolaCampo(QVariantList regola, const ContestoScheda& contesto) {
    if (!contesto.campo) return kRegolaAccettata;
    switch (const TipoRegola tipo = TipoDi(regola)) {
        case TipoRegola::DecodificaRubrica:
        case TipoRegola::DecodificaRubricaConto:
        case TipoRegola::VerificaRubrica:
        case TipoRegola::VerificaRubricaConto:
            return rubricaScheda(tipo, regola, contesto);
        case TipoRegola::DecodificaCodice:
            return decodificaScheda(regola, contesto);
        case TipoRegola::VerificaCodice:
        case TipoRegola::VerificaCodiceAlternativo:
            return verificaScheda(tipo, regola, contesto);
        case TipoRegola::CodiceEsistente:
            return codiceEsistente(regola, contesto);
        case TipoRegola::Nessuna:
            break;
    }
    return kRegolaAccettata;
}

bool ApplicaRegolaCella(QVariantList regola, const ContestoCella& contesto) {
    // No rule means nothing to check. This has to come before TipoDi, which gives Nessuna here
    // too, and the switch below refuses that kind.
    if (regola.isEmpty() || !contesto.campo) return true;
    const TipoRegola tipo = TipoDi(regola);
    switch (tipo) {
        case TipoRegola::DecodificaRubrica:
        case TipoRegola::DecodificaRubricaConto:
        case TipoRegola::DecodificaCodice:
        case TipoRegola::VerificaCodice:
        case TipoRegola::VerificaCodiceAlternativo:
            break;
        default:
            return false;
    }
    // Tested after the kind, so a kind the grid does not run is refused even for an empty field.
    if (!contesto.campo->CampoPieno()) return true;
    if (tipo == TipoRegola::DecodificaRubrica || tipo == TipoRegola::DecodificaRubricaConto)
        return rubricaCella(tipo, regola, contesto);
    return codiceCella(tipo, regola, contesto);
}

// --- labels ----------------------------------------------------------------------------------------

QString EtichettaQLabel::Caption() const {
    return l_->text();
}
void EtichettaQLabel::Caption(const QString& testo) {
    l_->setText(testo);
    adatta();
}
bool EtichettaQLabel::Visible() const {
    // isHidden looks at the label's own state; isVisible would also be false while the window
    // around it is not shown yet.
    return !l_->isHidden();
}
void EtichettaQLabel::Visible(bool visibile) {
    l_->setVisible(visibile);
}
bool EtichettaQLabel::AutoSize() const {
    return l_->property("AutoSize").toBool();
}
void EtichettaQLabel::AutoSize(bool automatica) {
    // The property is written before adatta, which reads it to decide whether to resize.
    l_->setProperty("AutoSize", automatica);
    adatta();
}
int EtichettaQLabel::BorderStyle() const {
    // Any frame shape other than NoFrame reads as 1, even one that was not set through this class.
    return l_->frameShape() == QFrame::NoFrame ? 0 : 1;
}
void EtichettaQLabel::BorderStyle(int stile) {
    l_->setFrameShape(stile == 0 ? QFrame::NoFrame : QFrame::Box);
}
int EtichettaQLabel::BackStyle() const {
    return l_->autoFillBackground() ? 1 : 0;
}
void EtichettaQLabel::BackStyle(int stile) {
    // With the fill off the label does not paint its background, and the colour set by BackColor
    // does not show.
    l_->setAutoFillBackground(stile != 0);
}
QColor EtichettaQLabel::BackColor() const {
    return l_->palette().color(QPalette::Window);
}
void EtichettaQLabel::BackColor(const QColor& colore) {
    // Works on a copy of the palette and changes only the Window role, so the text colour stays.
    QPalette p = l_->palette();
    p.setColor(QPalette::Window, colore);
    l_->setPalette(p);
}
int EtichettaQLabel::Width() const {
    return twips::DaPixelX(l_->width());
}
void EtichettaQLabel::Width(int twip) {
    l_->resize(twips::APixelX(twip), l_->height());
}
QString EtichettaQLabel::Tag() const {
    // A label never prepared has no such property and gives empty text, which preparaEtichetta
    // takes as its first run.
    return l_->property("Tag").toString();
}
void EtichettaQLabel::Tag(const QString& tag) {
    l_->setProperty("Tag", tag);
}
QString EtichettaQLabel::ToolTipText() const {
    return l_->toolTip();
}
void EtichettaQLabel::ToolTipText(const QString& testo) {
    l_->setToolTip(testo);
}
void EtichettaQLabel::adatta() {
    // Follows the caption in width only and keeps the height; with AutoSize off nothing changes.
    if (AutoSize()) l_->resize(l_->sizeHint().width(), l_->height());
}

// A missing position or one without an object gives null, and the rules then run without a label.
// A QLabel gets a new wrapper at each call, which works because the state lives on the label.
std::shared_ptr<EtichettaRegola> EtichettaDi(const QVariant& posizione) {
    QObject* oggetto = posizione.value<QObject*>();
    if (!oggetto) return nullptr;
    if (auto* l = qobject_cast<QLabel*>(oggetto)) return std::make_shared<EtichettaQLabel>(l);
    if (auto* e = dynamic_cast<EtichettaRegola*>(oggetto))
        return std::shared_ptr<EtichettaRegola>(e, [](auto*) {});
    return nullptr;
}

QVariant Posizione(QObject* oggetto) {
    return QVariant::fromValue(oggetto);
}

}  // namespace qdScheda
