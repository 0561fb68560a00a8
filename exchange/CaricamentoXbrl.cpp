/*
 * Loads an XBRL instance into the archive of a company's year. LeggiIstanza checks the file and
 * keeps the accepted text with its index; LeggiRiepilogo and Carica reuse them when they are given
 * that same text, and otherwise work from the text itself. CaricaInLinea drives the load: refusals
 * and the question come first, while nothing has changed, then one all-or-nothing operation either
 * replaces the existing year with a loaded copy or creates a new year from the last one. Carica
 * writes the company data, the current year, the previous year and then the totals, in that order.
 */
#include "exchange/CaricamentoXbrl.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDatabase.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/BalanceGrid.h"
#include "balance/SalvataggioBilancio.h"
#include "company/DiarioOperazione.h"
#include "company/OperazioneAnnullabile.h"
#include "company/mCatalogoAziende.h"
#include "company/mFileAzienda.h"
#include "company/mNuovoEsercizio.h"
#include "exchange/IstanzaXbrl.h"
#include "exchange/LetturaXbrl.h"
#include "platform/db/Database.h"
#include "platform/db/Transazione.h"
#include "platform/os/File.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Stringhe.h"
#include "platform/vb/Valuta.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <optional>

namespace CaricamentoXbrl {

namespace {

using namespace LetturaXbrl;
using vb::Valuta;

// The search goes by the closing tag, so callers give the bare name: "DatiAnagraficiPartitaIva"
// looks for "</itcc-ci:DatiAnagraficiPartitaIva>".
QString valore(const Testo& testo, const char* elemento) {
    return ValoreElementoXbrl(testo, QStringLiteral("</itcc-ci:") + QLatin1String(elemento) + u'>');
}

// The cut comes before the decoding, so lunghezza counts characters as they stand in the file. The
// company name takes the other way: riepilogo decodes it whole and Carica cuts it afterwards.
QString decodificato(const Testo& testo, const char* elemento, int lunghezza) {
    return DecodificaTestoXbrl(valore(testo, elemento).left(lunghezza));
}

// Only "true", in any ASCII case, counts; every other text, an empty one included, gives false.
bool vero(const Testo& testo, const char* elemento) {
    return vb::MinuscolaAscii(valore(testo, elemento)) == u"true";
}

// The instance LeggiIstanza last accepted, lower-cased and with the index of its reading, for
// the loading that follows on the same text (the same data, which the copy kept here holds: a text changed
// since is other data). Used on the window's thread only.
struct Controllata {
    std::optional<Testo> testo;
    std::optional<Indice> indice;
};

// One instance for the whole program, created at the first call and kept until exit; the functions
// below share it without a lock.
Controllata& controllata() {
    static Controllata c;
    return c;
}

// The lower-cased text and index LeggiIstanza made of this very text, when it made them.
const Controllata* giaControllata(const QString& istanza) {
    // Both parts must be there, as the callers dereference both. The match is on the buffer's
    // address and length, which costs nothing on a large text and holds for a QString still
    // sharing its data. An equal text in another buffer gives nullptr, and the callers then build
    // their own copy and index.
    const Controllata& c = controllata();
    if (!c.testo || !c.indice || istanza.isEmpty()) return nullptr;
    const QString& t = c.testo->originale();
    return t.constData() == istanza.constData() && t.size() == istanza.size() ? &c : nullptr;
}

// Any text not of this form gives an invalid date, which CaricaInLinea relies on to refuse an
// instance without usable dates.
QDate data(const QString& t) {
    return QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
}

// One year of the load: the amount column it fills and the two contexts, duration and instant,
// under which its amounts are filed. It holds references, so the index and the connection must
// outlive it. The column goes into the SQL as text because a name cannot be a bound parameter; it
// has to stay one of the program's own literals.
struct Anno {
    const Indice& indice;
    db::Connessione& c;
    QString colonna, durata, istante;

    Valuta leggi(const QString& elemento) const { return indice.Importo(elemento, durata, istante); }
    // An empty code is skipped, so chart rows without a code for the format can be passed as they
    // are. This is an update and never an insert: a code without a row in BilancioUfficiale
    // changes nothing, which is why importaBilancio creates the rows first. A second write to the
    // same code replaces the first and does not add to it.
    void scrivi(const QString& codice, const Valuta& importo) const {
        if (codice.isEmpty()) return;
        c.Execute(QStringLiteral("UPDATE BilancioUfficiale SET ") + colonna +
                      QStringLiteral("=? WHERE codPianoContiCee=?"),
                  {importo, codice});
    }
    void aggiorna(const QString& elemento, const QString& codice) const { scrivi(codice, leggi(elemento)); }
};

void importaDatiAnagrafici(db::Connessione& c, const Testo& t, const Indice& indice, bool abbreviato) {
    // The update changes nothing and serves to count the rows. With none, a row is inserted, or
    // the update below would have nothing to write into.
    if (c.Execute(QStringLiteral("UPDATE DatiDittaCee SET BilancioAbbreviato=BilancioAbbreviato")) == 0)
        c.Execute(QStringLiteral("INSERT INTO DatiDittaCee (BilancioAbbreviato) VALUES (?)"), {abbreviato});
    const Valuta capitale = indice.ImportoPrimo(QStringLiteral("itcc-ci:DatiAnagraficiCapitaleSociale"));
    const Valuta numeroRea = NumeroInUnita(valore(t, "DatiAnagraficiNumeroRea")).value_or(Valuta());
    // The update has no WHERE, as the table is treated as a single row. The paid-up capital is
    // either the whole share capital or zero: with a capital of 10000, "true" stores 10000 and
    // anything else stores 0.
    c.Execute(
        QStringLiteral("UPDATE DatiDittaCee SET CapitaleSociale=?, CapitaleVersato=?, Rea=?, ReaNumero=?, "
                       "FormaGiuridica=?, Ateco2007=?, AppartenenzaGruppo=?, SocietaCapogruppo=?, "
                       "PaeseCapogruppo=?, SocietaLiquidazione=?, SocietaSocioUnico=?, "
                       "SocietaAltruiAttivita=?, DenominazioneSocietaEnte=?, BilancioAbbreviato=?"),
        {capitale, vero(t, "DatiAnagraficiCapitaleSocialeInteramenteVersato") ? capitale : Valuta(),
         decodificato(t, "DatiAnagraficiCodiceCciaa", 30), numeroRea,
         decodificato(t, "DatiAnagraficiFormaGiuridica", 50),
         decodificato(t, "DatiAnagraficiSettoreAttivitaPrevalenteAteco", 6),
         vero(t, "DatiAnagraficiAppartenenzaGruppo"),
         decodificato(t, "DatiAnagraficiDenominazioneSocietaCapogruppo", 50),
         decodificato(t, "DatiAnagraficiPaeseCapogruppo", 50), vero(t, "DatiAnagraficiSocietaLiquidazione"),
         vero(t, "DatiAnagraficiSocietaConSocioUnico"),
         vero(t, "DatiAnagraficiSocietaSottopostaAltruiAttivitaDirezioneCoordinamento"),
         decodificato(t, "DatiAnagraficiDenominazioneSocietaEnteEsercitaAttivitaDirezioneCoordinamento", 60),
         abbreviato});
}

// Income taxes. The chart adds its four rows, E.22 = a + b + c + d, with deferred tax income (c)
// and income from the tax consolidation (d) typed negative; the taxonomy subtracts both, filed
// as positive amounts. The signs of b and c follow the first reading that gives the total: the
// taxonomy's, then the chart's own (an instance written with the chart's signs), then the
// absolute amounts with either sign; none, the taxonomy's.
void imposte(const Anno& a) {
    const QString p = QStringLiteral("itcc-ci:ImposteRedditoEsercizioCorrentiDifferiteAnticipate");
    const Valuta T = a.leggi(p + QStringLiteral("TotaleImposteRedditoEsercizioCorrentiDifferiteAnticipate"));
    const Valuta C = a.leggi(p + QStringLiteral("ImposteCorrenti"));
    const Valuta D = a.leggi(p + QStringLiteral("ImposteDifferite"));
    const Valuta A = a.leggi(p + QStringLiteral("ImposteAnticipate"));
    // Filed income of 10 becomes -10 here. This sign is fixed: the readings below vary only b and
    // c.
    const Valuta d =
        -a.leggi(p + QStringLiteral("ProventiOneriAdesioneRegimeConsolidatoFiscaleTrasparenzaFiscale"));
    const Valuta dd = D.abs(), aa = A.abs();
    // The order is the priority, since the first match wins. Take current taxes 100, deferred 20,
    // total 90 and d zero. Deferred tax income filed as 30 matches at once: 100 + 20 - 30 = 90.
    // Filed as -30, the first reading gives 150 and the second gives 100 + 20 + (-30) = 90. Both
    // store -30 in E.22.c, the sign the chart wants.
    const std::pair<Valuta, Valuta> letture[] = {{D, -A}, {D, A}, {dd, -aa}, {-dd, -aa}, {dd, aa}, {-dd, aa}};
    std::pair<Valuta, Valuta> scelta = letture[0];
    for (const auto& l : letture)
        if (C + l.first + l.second + d == T) {
            scelta = l;
            break;
        }
    // These writes come after the pass over the chart, so they replace what it put in the same
    // rows. The total and the current taxes serve only the comparison and are not written here.
    a.scrivi(QStringLiteral("E.22.b"), scelta.first);
    a.scrivi(QStringLiteral("E.22.c"), scelta.second);
    a.scrivi(QStringLiteral("E.22.d"), d);
}

// Fills one year's column. It must run for the current year first, because only that call creates
// the rows that both years update.
void importaBilancio(db::Connessione& c, const Testo& t, const Indice& indice, bool abbreviato,
                     bool attuale) {
    const Anno a{indice, c,
                 attuale ? QStringLiteral("ImportoAnnoAttuale") : QStringLiteral("ImportoAnnoPrecedente"),
                 IdContestoDurata(t, attuale), IdContestoIstante(t, attuale)};
    if (attuale) {
        db::Recordset n;
        n.Open(QStringLiteral("SELECT COUNT(*) FROM BilancioUfficiale"), c.shared_from_this());
        // Carica has just emptied the table, so the rows come from the chart here, one for each of
        // its items; the updates that follow need them.
        if (n.Value(0).CLng() == 0)
            c.Execute(QStringLiteral(
                "INSERT INTO BilancioUfficiale (codPianoContiCee) SELECT CodiceCee FROM PianoContiCee"));
    }
    // The key is the full code in both formats, because the combined items below name their
    // details by full code, even when the amounts are written under the abridged one.
    QHash<QString, QString> elementi;  // code -> element
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT CodiceCee, CodiceCEEAbb, Xbrl FROM PianoContiCee ORDER BY CodiceCEE"),
                c.shared_from_this());
        for (; !rs.Eof(); rs.MoveNext()) {
            // The same element goes to a different row by format: the abridged code for an
            // abridged instance, the full code otherwise. A chart row without an abridged code
            // then writes nothing, but its element is still remembered in elementi.
            const QString chiave = rs.Value(abbreviato ? 1 : 0).Nz().testo().trimmed();
            const QString elemento = rs.Value(2).Nz().testo().trimmed();
            elementi.insert(rs.Value(0).Nz().testo().trimmed(), elemento);
            a.aggiorna(elemento, chiave);
            QCoreApplication::processEvents();
        }
    }
    // From here on, fixed pairs of element and code are written for both formats. They follow the
    // pass over the chart, so for these rows they have the last word.
    a.aggiorna(QStringLiteral("itcc-ci:ProventiOneriFinanziariInteressiAltriOneriFinanziariAltri"),
               QStringLiteral("EC.C.17.f"));
    a.aggiorna(QStringLiteral("itcc-ci:ValoreProduzioneAltriRicaviProventiAltri"),
               QStringLiteral("EC.A.05.a"));
    a.aggiorna(QStringLiteral(
                   "itcc-ci:CostiProduzioneAmmortamentiSvalutazioniSvalutazioniCreditiCompresiAttivoCircolan"
                   "teDisponibilitaLiquide"),
               QStringLiteral("EC.B.10.d"));
    // Interim dividends are typed negative in the chart and filed positive.
    a.scrivi(QStringLiteral("PA.A.XX1"),
             -a.leggi(QStringLiteral("itcc-ci:PatrimonioNettoUtilePerditaEsercizioAccontiDividendi")));
    // Exchange gains and losses are one signed item of the chart.
    a.aggiorna(QStringLiteral("itcc-ci:ProventiOneriFinanziariUtiliPerditeCambi"),
               QStringLiteral("EC.C.17bis"));
    imposte(a);
    if (abbreviato) {
        // A combined element goes into its first detail when the instance files none of them.
        for (const IstanzaXbrl::Combinato& k : IstanzaXbrl::CombinatiAbbreviato()) {
            // A detail counts only when the chart gives it an element and its amount for this year
            // is not zero; a detail filed as zero is treated as not filed. With details of 0 and 0
            // and a combined amount of 500, the first detail gets 500; with 0 and 200 the combined
            // amount is not used. The test is made separately for each year.
            const bool dettagli = std::any_of(k.voci.begin(), k.voci.end(), [&](const QString& v) {
                const QString e = elementi.value(v);
                return !e.isEmpty() && !a.leggi(e).zero();
            });
            if (!dettagli) a.aggiorna(k.elemento, k.voci.first());
        }
        a.aggiorna(QStringLiteral("itcc-ci:TotaleImmobilizzazioniFinanziarie"),
                   QStringLiteral("AT.B.III.97"));
        a.aggiorna(QStringLiteral("itcc-ci:CreditiEsigibiliEntroEsercizioSuccessivo"),
                   QStringLiteral("AT.C.II.a"));
        a.aggiorna(QStringLiteral("itcc-ci:CreditiEsigibiliOltreEsercizioSuccessivo"),
                   QStringLiteral("AT.C.II.b"));
        a.aggiorna(QStringLiteral("itcc-ci:DebitiEsigibiliEntroEsercizioSuccessivo"),
                   QStringLiteral("PA.D.a"));
        a.aggiorna(QStringLiteral("itcc-ci:DebitiEsigibiliOltreEsercizioSuccessivo"),
                   QStringLiteral("PA.D.b"));
        // For an instance of another taxonomy this row keeps what the pass over the chart gave it.
        if (TassonomiaAbbreviata2009(t))
            a.aggiorna(QStringLiteral("itcc-ci:PatrimonioNettoUtilePerditaEsercizioUtilePerditaResidua"),
                       QStringLiteral("PA.A.XX"));
    } else {
        a.aggiorna(QStringLiteral("itcc-ci:TrattamentoFineRapportoLavoroSubordinato"),
                   QStringLiteral("PA.C.01"));
    }
}

}  // namespace

namespace {

// Gathers the heading data for both the summary shown to the user and the load. The name is kept
// at full length, so whoever stores it must cut it. The dates stay as text, and DataInizioXbrl and
// DataFineXbrl take true for the current year and false for the previous one.
Riepilogo riepilogo(const Testo& t) {
    Riepilogo r;
    r.denominazione = DecodificaTestoXbrl(valore(t, "DatiAnagraficiDenominazione"));
    r.partitaIva = valore(t, "DatiAnagraficiPartitaIva");
    r.codiceFiscale = valore(t, "DatiAnagraficiCodiceFiscale").trimmed();
    r.tipo = TipoBilancioXbrl(t);
    r.inizio = DataInizioXbrl(t, true);
    r.fine = DataFineXbrl(t, true);
    r.inizioPrecedente = DataInizioXbrl(t, false);
    r.finePrecedente = DataFineXbrl(t, false);
    // The year is that of the end date: "30/06/2012" gives "2012", even when the year began in
    // 2011. CaricaInLinea checks the dates before it uses this in a file name.
    r.anno = r.fine.right(4);
    return r;
}

}  // namespace

Riepilogo LeggiRiepilogo(const QString& t) {
    // The lower-cased copy of the check, when it was this very text.
    if (const Controllata* gia = giaControllata(t)) return riepilogo(*gia->testo);
    return riepilogo(t);
}

QString TestoRiepilogo(const Riepilogo& r) {
    return QStringLiteral("Denominazione ditta: ") + r.denominazione + QStringLiteral("\r\nPartita Iva: ") +
           r.partitaIva + QStringLiteral("\r\nCodice Fiscale: ") + r.codiceFiscale +
           QStringLiteral("\r\nTipo Bilancio: ") + r.tipo + QStringLiteral("\r\nBilancio attuale dal ") +
           r.inizio + QStringLiteral(" al ") + r.fine + QStringLiteral("\r\nBilancio precedente dal ") +
           r.inizioPrecedente + QStringLiteral(" al ") + r.finePrecedente;
}

// An empty stored code accepts any instance, so a company not yet filled in can be loaded. Once a
// code is stored, an instance without one is refused. The comparison ignores outer blanks but not
// case.
bool CodiceFiscaleCorrisponde(const QString& memorizzato, const QString& istanza) {
    const QString m = memorizzato.trimmed();
    return m.isEmpty() || m == istanza.trimmed();
}

// Deletes the old amounts before it has read the new ones, can raise an error at any later step,
// and opens no transaction of its own. The caller must therefore be able to discard everything
// written to the connection.
void Carica(db::Connessione& c, const QString& istanza) {
    // The text lower-cased and indexed once for the whole loading (by the check, when it was
    // the text it read).
    const Controllata* gia = giaControllata(istanza);
    // Declared outside the expression because t may refer to it: the text made here has to live
    // until the end of the function, as does the index made further down.
    std::optional<Testo> proprio;
    const Testo& t = gia ? *gia->testo : proprio.emplace(istanza);
    const Riepilogo r = riepilogo(t);
    // Only this exact type selects the abridged format; any other is loaded as a full one.
    const bool abbreviato = r.tipo == u"Abbreviato";
    c.Execute(QStringLiteral("DELETE * FROM BilancioUfficiale"));
    c.Execute(QStringLiteral("DELETE * FROM MacroDettagli"));
    // The same row count as in importaDatiAnagrafici: the update that follows needs a row to write
    // into.
    if (c.Execute(QStringLiteral("UPDATE DatiDitta SET CodiceFiscale=CodiceFiscale")) == 0)
        c.Execute(QStringLiteral("INSERT INTO DatiDitta (CodiceFiscale) VALUES (?)"), {r.codiceFiscale});
    // The name is cut to 60 characters here, and DomandaSovrascrivi and CaricaInLinea use the same
    // cut, so what is asked, stored and shown agree. Change the three together.
    c.Execute(
        QStringLiteral(
            "UPDATE DatiDitta SET CodiceFiscale=?, PartitaIva=?, RagioneSociale=?, InizioEsercizio=?, "
            "FineEsercizio=?"),
        {r.codiceFiscale, r.partitaIva.left(11), r.denominazione.left(60), data(r.inizio), data(r.fine)});
    // The amounts are looked up in one index of the text.
    std::optional<Indice> indiceProprio;
    const Indice& indice = gia ? *gia->indice : indiceProprio.emplace(istanza);
    importaDatiAnagrafici(c, t, indice, abbreviato);
    // The current year goes first: its call creates the rows that the previous year's call only
    // updates.
    importaBilancio(c, t, indice, abbreviato, true);
    importaBilancio(c, t, indice, abbreviato, false);
    // A full instance files no derived row of the abridged format: they follow its rows, its
    // totals as filed. An abridged one files them. An element no total can sum is refused by name.
    try {
        SalvataggioBilancio::CompletaImporti(
            c.shared_from_this(),
            abbreviato ? SalvataggioBilancio::kNessunAnno : SalvataggioBilancio::kEntrambiGliAnni,
            SalvataggioBilancio::Totali::ComeScritti);
    } catch (const BalanceGrid::Superamento& e) {
        // The item's code is the fallback, replaced when the chart gives an element. The lookup is
        // allowed to fail, so that a second error cannot hide the overflow, which is raised
        // outside it in either case.
        QString elemento = e.voce;
        vb::IgnoraErrori("an item without an element of its own is named by its code", [&] {
            db::Recordset rs;
            rs.Open(QStringLiteral("SELECT Xbrl FROM PianoContiCee WHERE CodiceCee = ?"),
                    c.shared_from_this(), db::adOpenStatic, db::adLockReadOnly, {vb::Variante(e.voce)});
            if (!rs.Eof() && !rs.Value(0).Nz().testo().trimmed().isEmpty())
                elemento = rs.Value(0).Nz().testo().trimmed();
        });
        throw vb::Errore(vb::Errore::kOverflow, ErroreSomma(elemento, e.totale));
    }
}

// Also used by the loading of external data, which passes an item's code as elemento. The two
// values are filled in by one call of arg, so a "%2" inside the first is left alone.
QString ErroreSomma(const QString& elemento, const QString& totale) {
    return QStringLiteral(
               "L'importo di %1 porta il totale %2 oltre il massimo degli importi che il bilancio può "
               "sommare (922.337.203.685.477): il file non può essere caricato.")
        .arg(elemento, totale);
}

// Only warns: in CaricaInLinea it runs once the load is confirmed, and a failure here does not
// undo it.
void AvvisoTabellaNota(const QString& titolo) {
    if (const auto errore = SalvataggioBilancio::RiscriviTabellaNota())
        vb::MsgBox(QStringLiteral("La tabella del bilancio della nota integrativa non è stata aggiornata: ") +
                       errore->Description() +
                       QStringLiteral("\r\nViene scritta al prossimo salvataggio degli importi di bilancio."),
                   vb::vbExclamation, titolo);
}

QString MessaggioCodiceFiscale() {
    return QStringLiteral("Codice Fiscale non corrrispondente!\r\nNON è possibile continuare!");
}

QString DomandaSovrascrivi(const QString& anno, const QString& denominazione, const QString& attuale) {
    QString domanda =
        QStringLiteral("Esercizio ") + anno + QStringLiteral(" esistente.\r\nVuoi sovrascrivere i dati?");
    // The load writes the instance's name into the company's data, as its tax code and dates.
    const QString nuova = denominazione.left(60).trimmed();
    // The sentence on the name is left out when the instance has no name or when the two differ
    // only in case. The new name is compared after the cut, so a long name already stored in its
    // cut form is not announced as a change.
    if (!nuova.isEmpty() && nuova.compare(attuale.trimmed(), Qt::CaseInsensitive) != 0)
        domanda +=
            QStringLiteral(
                "\r\n\r\nAnche la ragione sociale dell'azienda sarà sostituita: \"%1\" diventa \"%2\", "
                "come nell'istanza.")
                .arg(attuale.trimmed(), nuova);
    return domanda;
}

QString MessaggioEseguita() {
    return QStringLiteral("Importazione eseguita con successo!");
}

QString MessaggioNonEseguita() {
    return QStringLiteral("Importazione NON effettuata: gli archivi sono rimasti come erano!");
}

// Has the form EseguiTuttoONiente takes for its message: the error that stopped the work goes in,
// the text for the user comes out.
QString NonEseguita(const vb::Errore& causa) {
    return MessaggioConCausa(MessaggioNonEseguita(), causa);
}

// Both are needed: the code leads to the company's folder, and RifiutoDitta reads the tax code
// through this connection. No value means the load may go on.
std::optional<QString> RifiutoSenzaDitta() {
    if (mDittaInLinea::CodiceDittaInLinea.isEmpty() ||
        !qdGestioneTabelle::EsisteConnessione(QStringLiteral("dbEsercizio")))
        return QStringLiteral("Nessuna ditta in linea!");
    return std::nullopt;
}

// The stored tax code is read from the year in line, whichever year the file concerns. An empty
// DatiDitta leaves it empty, and that matches every file; a read error refuses the load instead of
// passing as an empty code.
std::optional<QString> RifiutoDitta(const QString& cartella, const QString& codiceFiscale,
                                    const QString& nonCaricato, const QString& titolo) {
    QString memorizzato;
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT CodiceFiscale FROM DatiDitta"),
                qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")));
        if (!rs.Eof()) memorizzato = rs.Value(0).Nz().testo();
    } catch (const vb::Errore& e) {
        return NonEseguita(e);
    }
    if (!CodiceFiscaleCorrisponde(memorizzato, codiceFiscale)) return MessaggioCodiceFiscale();
    // A company another workstation has in line keeps its archives as they are.
    if (const auto altrove =
            mDittaInLinea::RifiutoInLineaAltrove(cartella, mDittaInLinea::CodiceDittaInLinea, titolo))
        return altrove->Rifiuto(nonCaricato) + QStringLiteral(".\r\nNessun archivio è stato modificato.");
    return std::nullopt;
}

QString LeggiIstanza(const QString& percorso, QString* testo, const Avanzamento& avanzamento) {
    // Reading is a tenth of the work, the checks (one pass) the rest.
    const auto parte = [&](int da, int a) {
        // Maps the 0 to 100 of one stage onto its share of the whole: in the stage from 10 to 100,
        // 50 becomes 10 + 50 * 90 / 100 = 55. Without a callback the answer is true, which means
        // go on. The callback is held by reference, so these functions must not outlive the call.
        return [&avanzamento, da, a](int p) { return !avanzamento || avanzamento(da + p * (a - da) / 100); };
    };
    QString errore;
    Controllata& ultima = controllata();
    // The earlier file is forgotten before the new one is read, so a refused file leaves nothing
    // behind that a later load could take for checked.
    ultima.indice.reset();
    ultima.testo.reset();
    *testo = LeggiFile(percorso, &errore, parte(0, 10));
    if (!errore.isEmpty()) return errore;
    const Testo t = Testo::ConCopiaInCorso(*testo);
    std::optional<Indice> indice;
    errore = ControllaIstanza(t, parte(10, 100), &indice);
    if (!errore.isEmpty()) {
        // A refused text is not left to the caller, who could otherwise pass it on to the load.
        testo->clear();
        return DelFile(errore, percorso);
    }
    // Kept only after every check has passed. The caller's string and this copy must share one
    // buffer, since giaControllata compares addresses; if the caller alters its string, the load
    // just indexes it again.
    ultima.testo.emplace(t);
    // The dereference relies on ControllaIstanza having filled the index whenever it reports no
    // error.
    ultima.indice.emplace(std::move(*indice));
    return errore;
}

// Rifiutato means that nothing was begun, whether by a refusal with its message or by the user's
// no; Fallito that the operation started and did not complete; Caricato that it was confirmed.
// Everything that can be refused beforehand is tested before avvio is called, while the company is
// still open.
Esito CaricaInLinea(const QString& testo, const QString& titolo,
                    const std::function<bool(const QString& anno)>& sovrascrivere,
                    const std::function<void()>& avvio) {
    auto rifiuta = [&](const QString& messaggio) {
        vb::MsgBox(messaggio, vb::vbCritical, titolo);
        return Esito::Rifiutato;
    };
    if (const auto rifiuto = RifiutoSenzaDitta()) return rifiuta(*rifiuto);
    const QString codiceDitta = mDittaInLinea::CodiceDittaInLinea;
    const Riepilogo r = LeggiRiepilogo(testo);
    const QDate inizio = data(r.inizio), fine = data(r.fine);
    // Start and end may be the same day. An invalid date has to stop here, because the year goes
    // into file names and both dates into the year list.
    if (!inizio.isValid() || !fine.isValid() || inizio > fine)
        return rifiuta(QStringLiteral("Il file selezionato non contiene le date dell'esercizio!"));
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + codiceDitta + u'/';
    if (const auto rifiuto = RifiutoDitta(cartella, r.codiceFiscale,
                                          QStringLiteral("il file Xbrl non viene caricato"), titolo))
        return rifiuta(*rifiuto);
    const QString anno = r.anno;
    // One test, in any case, for the archive of the year.
    const bool esiste =
        !os::PercorsoReale(cartella + QStringLiteral("Esercizio") + anno + QStringLiteral(".mdb")).isEmpty();
    // The question is asked only when there is a year to overwrite, and after the refusals, so the
    // user is not asked about a load that cannot take place.
    if (esiste && !sovrascrivere(anno)) return Esito::Rifiutato;
    db::ConnessionePtr generale;
    std::optional<mCatalogoAziende::Esercizio> ultimo;
    try {
        // Opened for both cases, as each ends by writing the year list through this connection.
        // The last year is needed only when a new one is created.
        generale = mCatalogoAziende::ApriDatiGenerali(cartella);
        ultimo = mCatalogoAziende::UltimoEsercizio(*generale);
    } catch (const vb::Errore& e) {
        return rifiuta(NonEseguita(e));
    }
    QString sorgente;
    if (!esiste) {
        if (ultimo)
            sorgente = os::PercorsoReale(cartella + QStringLiteral("Esercizio") + ultimo->codice +
                                         QStringLiteral(".mdb"));
        // Empty either because the list has no year or because the archive of the last one is not
        // on disk.
        if (sorgente.isEmpty())
            return rifiuta(MessaggioNonEseguita() +
                           QStringLiteral("\r\n(l'azienda non ha alcun esercizio da cui copiare i dati)"));
    }
    // Optional, and called after the last refusal, so the caller can show that the work has begun.
    if (avvio) avvio();
    QString codice = anno;
    const bool ok = EseguiTuttoONiente(titolo, NonEseguita, [&](OperazioneAnnullabile& op) {
        if (esiste) {
            // The year is loaded into a copy of its archive whose reference tables are
            // refreshed first, as a new year gets them (the refresh cannot run inside a
            // transaction); the copy then takes the archive's place, the old one going
            // only at confirmation.
            const QString archivio =
                os::PercorsoReale(cartella + QStringLiteral("Esercizio") + anno + QStringLiteral(".mdb"));
            op.ChiudiDitta();
            // Its journal claims the year first: no other work replaces it meanwhile.
            op.Passo(QStringLiteral("diario"));
            // Confirmed once the year list is committed: a kill after it is finished by the start.
            const auto diario =
                op.Diario(NomiDiLavoro::DiarioDi(archivio, NomiDiLavoro::Diario::Caricamento),
                          NomiDiLavoro::Diario::Caricamento, {QStringLiteral("esercizio=") + anno},
                          OperazioneAnnullabile::FineDiario::ConfermaECompleta);
            // The journal's own path is passed so that this load is not taken for someone else's
            // work. The error raised leaves the operation before any copy is made.
            if (const auto altro = mDittaInLinea::LavoroSullaDitta(codiceDitta, anno, diario->Percorso()))
                throw vb::Errore(70,
                                 QStringLiteral("L'esercizio ") + anno +
                                     QStringLiteral(" non può essere caricato: ") + altro->Descrizione(),
                                 QStringLiteral("Caricamento Xbrl"));
            op.Passo(QStringLiteral("copia dell'archivio"));
            // The copy is the journal's too: its undo, which brings the copy back to this name,
            // removes it.
            const QString provvisorio = op.Provvisorio(archivio, NomiDiLavoro::Provvisorio::Caricamento);
            diario->Nuovo(provvisorio);
            mFileAzienda::EsportaArchivio(archivio, provvisorio, QString());
            {
                db::ConnessionePtr copia = mCatalogoAziende::ApriArchivio(provvisorio);
                op.Passo(QStringLiteral("tabelle di riferimento"));
                mDatabase::AggiornaTabelleRiferimento(*copia);
                op.Passo(QStringLiteral("caricamento"));
                {
                    db::Transazione caricamento(*copia);
                    Carica(*copia, testo);
                    // Reached only when Carica has returned; an error in it skips the
                    // confirmation.
                    caricamento.Conferma();
                }
                // The copy must be closed before SostituisciDaParte moves it into the archive's
                // place.
                copia->Close();
            }
            op.Passo(QStringLiteral("archivio dell'esercizio"));
            // The one journalled replace: the loaded copy takes the archive's place, the archive put
            // aside until the load is confirmed; a kill is finished or undone by the start.
            diario->SostituisciDaParte(archivio, provvisorio);
            op.Nuovo(cartella + QStringLiteral("Documenti") + anno);
            op.Nuovo(cartella + QStringLiteral("Esercizio") + anno + QStringLiteral(".bak"));
            op.Passo(QStringLiteral("esercizio in linea"));
            op.MettiInLinea(codiceDitta, anno);
            op.Passo(QStringLiteral("elenco esercizi"));
            // The year list comes last because its commit decides whether the load counts as
            // confirmed. The dates are rewritten since the instance may give the same year a
            // different start or end.
            op.Transazione(generale);
            generale->Execute(
                QStringLiteral("UPDATE ElencoEsercizi SET InizioEsercizio=?, FineEsercizio=? WHERE Codice=?"),
                {inizio, fine, anno});
        } else {
            // The code of a new year comes from the folder and the end date, and the file names
            // and the list below must use it instead of anno.
            codice = mNuovoEsercizio::CodiceNuovoEsercizio(cartella, fine);
            op.ChiudiDitta();
            // The new archive starts as a copy of the last year and Carica is run on it as a
            // callback; its first statements remove the amounts that came along with the copy.
            mNuovoEsercizio::CopiaEsercizio(
                op, sorgente, cartella + QStringLiteral("Esercizio") + codice + QStringLiteral(".mdb"),
                inizio, fine, [&](db::Connessione& c) { Carica(c, testo); });
            op.Passo(QStringLiteral("elenco esercizi"));
            op.Transazione(generale);
            mCatalogoAziende::AggiungiEsercizio(*generale, {codice, inizio, fine});
            op.Passo(QStringLiteral("esercizio in linea"));
            op.Nuovo(cartella + QStringLiteral("Documenti") + codice);
            op.Nuovo(cartella + QStringLiteral("Esercizio") + codice + QStringLiteral(".bak"));
            op.MettiInLinea(codiceDitta, codice);
        }
        op.Passo(QStringLiteral("conferma"));
    });
    // On failure the function leaves before the data shown for the year in line are touched.
    if (!ok) return Esito::Fallito;
    // These shared values describe the year in line to the rest of the program and must agree with
    // what was stored, hence the same cut of the name and the same test of the type as in Carica.
    // They are set before MostraDittaInLinea shows them.
    mDittaInLinea::InizioEsercizioInLinea = inizio;
    mDittaInLinea::FineEsercizioInLinea = fine;
    mDittaInLinea::RagioneSocialeInLinea = r.denominazione.left(60);
    mDittaInLinea::BilancioAbbreviatoInLinea = r.tipo == u"Abbreviato";
    mDittaInLinea::MostraDittaInLinea();
    // Comes after the year is in line, and its outcome does not change the result: the amounts are
    // already loaded.
    AvvisoTabellaNota(titolo);
    return Esito::Caricato;
}

}  // namespace CaricamentoXbrl
