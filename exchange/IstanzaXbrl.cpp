/*
 * Composes the instance line by line in one growing text: the XML declaration, an optional
 * stylesheet line, the root element with its contexts and unit, the company's data, then the
 * balance amounts. GeneraIstanzaXbrl runs these steps in that order on a text of its own and hands
 * it over once the last has succeeded. Facts point by id at the contexts i_/d_ Attuale and
 * Precedente and at the unit eur, so the ids in ScriviContestiXbrl and in the fact writers must
 * change together. Company data comes from queries on dbEsercizio, amounts from ImportiUnitaEuro
 * joined by code with the elements in PianoContiCee.
 */
#include "exchange/IstanzaXbrl.h"

#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneStringhe.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/ImportiUnitaEuro.h"
#include "platform/db/Database.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Valuta.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>

namespace IstanzaXbrl {

namespace {

const QString kFineRiga = QStringLiteral("\r\n");

void riga(QString& istanza, const QString& testo) {
    istanza += testo;
    istanza += kFineRiga;
}

// Queries of the writer live in this scope only: each is closed when the step ends, on the
// normal path and on a failure alike, so no later run can meet its rows.
class Query {
  public:
    Query(const QString& sql, const QList<vb::Variante>& parametri = {}) {
        rs_.Open(sql, qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
                 db::adLockBatchOptimistic, parametri);
    }
    ~Query() {
        if (rs_.IsOpen()) rs_.Close();
    }
    // The pointer is into this object: what is taken from it, as the helpers below are given it,
    // is good for as long as the Query is in scope.
    db::Recordset* operator->() { return &rs_; }

  private:
    db::Recordset rs_;
};

QString testo(db::Recordset* rs, const QString& campo) {
    return rs->Value(campo).Nz().testo();
}

// Letters of every script count, so a Greek text has letters here; digits, punctuation and the
// empty text have none.
bool conLettere(const QString& t) {
    return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetter(); });
}

// The text escaped for its element. A text with something written in it that escapes to
// blanks only (no character of it has a letter form), or whose letters all go so (a Greek
// address filed as its house number), is named in persi by its field with what is filed.
QString escapato(QString t, const QString& campo, QList<CampoSenzaLettere>* persi) {
    const QString scritto = t.trimmed();
    const QString e = qdGestioneStringhe::TestoXml(t);
    // The escapes are undone to compare what a reader will see: left as "&amp;", a lone ampersand
    // would count as the letters a, m, p and hide a loss. "&amp;" must be undone last: a typed
    // "&lt;" is escaped to "&amp;lt;", and undoing the ampersand first would turn it into "<".
    const QString depositato = QString(e.trimmed())
                                   .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                                   .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                                   .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                                   .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                                   .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // A partial loss is not reported: one letter left is enough. A text of digits filed as the
    // same digits is not reported either, since it had no letters to lose.
    if (persi && !scritto.isEmpty() &&
        (depositato.isEmpty() || (conLettere(scritto) && !conLettere(depositato))))
        persi->append({campo, depositato});
    // The escaped text goes back untrimmed; the trimming above serves the comparison and the
    // report.
    return e;
}

// Null counts as false and is tested before CBool is asked. The result is the word an XML boolean
// takes, and vociIstanza compares against that same word.
QString booleano(db::Recordset* rs, const QString& campo) {
    const vb::Variante v = rs->Value(campo);
    return !v.IsNull() && v.CBool() ? QStringLiteral("true") : QStringLiteral("false");
}

// Null becomes zero; any other value is rounded to no decimals, which cifre relies on.
vb::Valuta intero(const vb::Variante& v) {
    return qdGestioneStringhe::Arrotonda(v.IsNull() ? vb::Variante(vb::Valuta()) : v, 0);
}

// Writes the integer part and drops a fraction without rounding, so rounding has to be done
// before. The digits carry no thousands separator, whatever the locale, and a negative amount
// keeps its minus.
QString cifre(const vb::Valuta& v) {
    return QString::number(v.parteIntera());
}

// The element name is the full one, prefix included, as PianoContiCee and the combined elements
// hold it; fattoTesto instead adds the prefix itself.
void fatto(QString& istanza, const QString& elemento, const QString& contesto, const vb::Valuta& importo) {
    riga(istanza, u'<' + elemento + QStringLiteral(" contextRef=\"") + contesto +
                      QStringLiteral("\" unitRef=\"eur\" decimals=\"0\">") + cifre(importo) +
                      QStringLiteral("</") + elemento + u'>');
}

// The value is inserted as it is, so free text must come through escapato first. The extra
// attributes follow the closing quote of contextRef directly, and must therefore begin with a
// blank. The context is fixed to the current year's instant, for yes/no and numeric values too.
void fattoTesto(QString& istanza, const QString& elemento, const QString& valore,
                const QString& attributi = QString()) {
    riga(istanza, QStringLiteral("<itcc-ci:") + elemento + QStringLiteral(" contextRef=\"i_Attuale\"") +
                      attributi + u'>' + valore + QStringLiteral("</itcc-ci:") + elemento + u'>');
}

// The context of an item by the first two characters of its code; empty for other prefixes.
QString contesto(const QString& codice, bool attuale) {
    const QString p = codice.left(2).toUpper();
    const QString anno = attuale ? QStringLiteral("Attuale") : QStringLiteral("Precedente");
    // These prefixes go to a context with a single date, the year's end: "PA.A.XX1" for the
    // current year gives "i_Attuale".
    if (p == u"AT" || p == u"PA" || p == u"OR") return QStringLiteral("i_") + anno;
    // These go to a context with a start and an end. "E." takes in codes such as "E.22.c", whose
    // second character is already the dot.
    if (p == u"EC" || p == u"E.") return QStringLiteral("d_") + anno;
    return {};
}

using Importi = ImportiUnitaEuro::Importi;

// The comparison is exact, case included: the list holds "EC.B.09.c", so a code turned to upper
// case would not be found.
bool inCombinato(const QString& codice) {
    for (const Combinato& c : CombinatiAbbreviato())
        if (c.voci.contains(codice)) return true;
    return false;
}

// One item of the view as the instance files it.
struct Voce {
    // An empty xbrl means that the item has no element and gives no fact.
    QString codice, xbrl;
    bool stampataAbbreviato = false;
    Importi importi;
};

// The items of the company's view in the balance grid's order, with the amounts that the
// printout gives too (ImportiUnitaEuro): whole euros, the totals the sums of their rounded parts.
QList<Voce> vociIstanza(const ImportiUnitaEuro& unita) {
    // Keyed by the case-folded code, so that the view and the chart match even when they differ in
    // case.
    QHash<QString, Voce> piano;
    {
        Query rs(QStringLiteral(
            "SELECT CodiceCee, Xbrl, AbbreviatoObbligatorio, AbbreviatoOpzionale FROM PianoContiCee"));
        for (; !rs->Eof(); rs->MoveNext()) {
            Voce v;
            v.xbrl = testo(rs.operator->(), QStringLiteral("Xbrl")).trimmed();
            // Either flag is enough for the item to appear in the abridged format.
            v.stampataAbbreviato =
                booleano(rs.operator->(), QStringLiteral("AbbreviatoObbligatorio")) == u"true" ||
                booleano(rs.operator->(), QStringLiteral("AbbreviatoOpzionale")) == u"true";
            // Should two rows fold to the same code, the later one replaces the earlier.
            piano.insert(testo(rs.operator->(), QStringLiteral("CodiceCee")).toCaseFolded(), v);
        }
    }
    QList<Voce> voci;
    for (const ImportiUnitaEuro::Voce& u : unita.Voci()) {
        // A code the chart lacks yields a default Voce: its element is empty, and fattiAnno passes
        // over it.
        Voce v = piano.value(u.codice.toCaseFolded());
        // The chart rows leave codice unset; the view's own spelling is kept, which the exact
        // comparisons in inCombinato and SegnoOpposto then see.
        v.codice = u.codice;
        v.importi = u.importi;
        voci << v;
    }
    return voci;
}

// Writes to the duration contexts, so it suits income statement elements only. A year at zero gets
// no fact: 120 and 0 give one fact, for the current year.
void fattoCalcolato(QString& istanza, const QString& elemento, const Importi& i) {
    if (!i.attuale.zero()) fatto(istanza, elemento, QStringLiteral("d_Attuale"), i.attuale);
    if (!i.precedente.zero()) fatto(istanza, elemento, QStringLiteral("d_Precedente"), i.precedente);
}

// One pass files one year; ScriviFattiBilancio calls it twice with the same items.
void fattiAnno(QString& istanza, bool abbreviato, bool attuale, const QList<Voce>& voci) {
    for (const Voce& v : voci) {
        if (v.xbrl.isEmpty()) continue;
        const QString codice = v.codice.toUpper();
        // What the abridged format leaves out here: items not printed in it, the two PA.A.XX items
        // and the details of the combined elements. ScriviFattiBilancio files the last two groups
        // as sums, so letting them through would file their amounts twice. inCombinato gets the
        // original code, not the upper-case copy, because its list has lower-case letters.
        if (abbreviato && (!v.stampataAbbreviato || codice == u"PA.A.XX1" || codice == u"PA.A.XX2" ||
                           inCombinato(v.codice)))
            continue;
        const QString ctx = contesto(codice, attuale);
        const vb::Valuta importo = attuale ? v.importi.attuale : v.importi.precedente;
        // No context for the prefix, or nothing in that year: no fact at all, rather than a zero.
        if (ctx.isEmpty() || importo.zero()) continue;
        // An item "E.22.c" of -300 is filed as 300.
        fatto(istanza, v.xbrl, ctx, SegnoOpposto(v.codice) ? -importo : importo);
        // Pending events run here while the instance is half built, so their handlers must not
        // count on finding it complete.
        QCoreApplication::processEvents();
    }
}

}  // namespace

const QList<Combinato>& CombinatiAbbreviato() {
    // Built at the first call and kept for the life of the program, so callers may hold the
    // reference. Codes must be spelled exactly as the view spells them.
    static const QList<Combinato> combinati = {
        {QStringLiteral(
             "itcc-ci:ValoreProduzioneVariazioniRimanenzeProdottiCorsoLavorazioneSemilavoratiFinitiLavori"
             "CorsoOrdinazione"),
         {QStringLiteral("EC.A.02"), QStringLiteral("EC.A.03")}},
        {QStringLiteral(
             "itcc-ci:CostiProduzionePersonaleTrattamentoFineRapportoTrattamentoQuiescenzaAltriCostiPers"
             "onale"),
         {QStringLiteral("EC.B.09.c"), QStringLiteral("EC.B.09.d"), QStringLiteral("EC.B.09.e")}},
        {QStringLiteral(
             "itcc-ci:CostiProduzioneAmmortamentiSvalutazioniAmmortamentoImmobilizzazioniImmaterialiMate"
             "rialiAltreSvalutazioniImmobilizzazioni"),
         {QStringLiteral("EC.B.10.a"), QStringLiteral("EC.B.10.b"), QStringLiteral("EC.B.10.c")}},
        {QStringLiteral(
             "itcc-ci:ProventiOneriFinanziariAltriProventiFinanziariTitoliIscrittiImmobilizzazioniNonCos"
             "tituisconoPartecipazioniTitoliIscrittiAttivoCircolanteNonCostituisconoPartecipazioni"),
         {QStringLiteral("EC.C.16.b"), QStringLiteral("EC.C.16.c")}},
    };
    return combinati;
}

// Case matters: callers pass the code as the view has it, not its upper-case copy.
bool SegnoOpposto(const QString& codice) {
    return codice == u"PA.A.XX1" || codice == u"E.22.c" || codice == u"E.22.d";
}

Impostazioni ImpostazioniCorrenti() {
    return {os::Impostazione(QStringLiteral("XbrlRadiceNamespace")),
            os::Impostazione(QStringLiteral("XbrlSchemaIdentificativo")),
            os::Impostazione(QStringLiteral("XbrlIdentificativo"))};
}

// The result follows the order of the struct, end before start, not that of the parameters. The
// previous year is derived from the start alone: a year starting on 1 July gets a previous one
// from 1 July to 30 June, however long it is itself.
DateContesti Date(const QDate& inizio, const QDate& fine) {
    const QString f = QStringLiteral("yyyy-MM-dd");
    return {fine.toString(f), inizio.toString(f), inizio.addDays(-1).toString(f),
            inizio.addYears(-1).toString(f)};
}

// This word is part of the namespace, its prefix, the schema file name and the stylesheet name, so
// the four agree as long as they take it from here.
QString Variante(bool abbreviato) {
    return abbreviato ? QStringLiteral("abb") : QStringLiteral("ese");
}

QString FoglioStile(bool abbreviato) {
    return QStringLiteral("itcc-ci-") + Variante(abbreviato) + QStringLiteral("-2011-01-04.xsl");
}

// Assigns where the other steps append: run later, it would wipe out what they wrote.
void ScriviDichiarazioneXml(QString& istanza) {
    istanza = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kFineRiga;
}

// An xml-stylesheet instruction belongs between the declaration and the root element, hence its
// place before ScriviContestiXbrl.
void ScriviFoglioStile(QString& istanza, bool abbreviato) {
    riga(istanza, QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"") + FoglioStile(abbreviato) +
                      QStringLiteral("\" ?>"));
}

// Opens the root element and leaves it open; the facts follow inside it and GeneraIstanzaXbrl
// closes it.
void ScriviContestiXbrl(QString& istanza, bool abbreviato, const DateContesti& d, const Impostazioni& imp) {
    const QString v = Variante(abbreviato);
    riga(istanza, QStringLiteral("<xbrl xmlns=\"http://www.xbrl.org/2003/instance\""));
    riga(istanza, QStringLiteral("xmlns:link=\"http://www.xbrl.org/2003/linkbase\""));
    riga(istanza, QStringLiteral("xmlns:xlink=\"http://www.w3.org/1999/xlink\""));
    riga(istanza, QStringLiteral("xmlns:itcc-ci=\"") + imp.radice + QStringLiteral("2011-01-04\""));
    // The root setting must end with a slash, since the word is joined straight to it.
    // namespaceAccettati in the loader composes the same address from the same setting, so a
    // change of form or version here must be made there too.
    riga(istanza, QStringLiteral("xmlns:itcc-ci-") + v + QStringLiteral("=\"") + imp.radice + v +
                      QStringLiteral("/2011-01-04\""));
    // The closing bracket at the end of this line ends the root's start tag, begun six lines of
    // output above.
    riga(istanza, QStringLiteral("xmlns:iso4217=\"http://www.xbrl.org/2003/iso4217\">"));
    riga(istanza, QStringLiteral("<link:schemaRef xlink:type=\"simple\""));
    riga(istanza, QStringLiteral("xlink:arcrole=\"http://www.w3.org/1999/xlink/properties/linkbase\""));
    riga(istanza, QStringLiteral("xlink:href=\"itcc-ci-") + v + QStringLiteral("-2011-01-04.xsd\"/>"));
    // One text for the four contexts, so that they cannot name different entities.
    const QString entita = QStringLiteral("<entity><identifier scheme=\"") + imp.schema +
                           QStringLiteral("\">") + imp.identificativo +
                           QStringLiteral("</identifier></entity>");
    // The prefix here is the one declared with the variant in the root tag above.
    const QString scenario = QStringLiteral("<scenario><itcc-ci-") + v +
                             QStringLiteral(":scen>Depositato</itcc-ci-") + v +
                             QStringLiteral(":scen></scenario>");
    // The loader walks back from a date to the nearest id attribute and reads it up to a quote
    // followed by the closing bracket. So id must stay the last attribute of a context, with no
    // other id between it and the dates.
    riga(istanza, QStringLiteral("<context id=\"i_Precedente\">"));
    riga(istanza, entita);
    riga(istanza,
         QStringLiteral("<period><instant>") + d.finePrecedente + QStringLiteral("</instant></period>"));
    riga(istanza, scenario);
    riga(istanza, QStringLiteral("</context>"));
    riga(istanza, QStringLiteral("<context id=\"d_Precedente\">"));
    riga(istanza, entita);
    riga(istanza, QStringLiteral("<period>"));
    riga(istanza, QStringLiteral("<startDate>") + d.inizioPrecedente + QStringLiteral("</startDate>"));
    riga(istanza, QStringLiteral("<endDate>") + d.finePrecedente + QStringLiteral("</endDate>"));
    riga(istanza, QStringLiteral("</period>"));
    riga(istanza, scenario);
    riga(istanza, QStringLiteral("</context>"));
    riga(istanza, QStringLiteral("<context id=\"i_Attuale\">"));
    riga(istanza, entita);
    riga(istanza, QStringLiteral("<period>"));
    riga(istanza, QStringLiteral("<instant>") + d.fine + QStringLiteral("</instant>"));
    riga(istanza, QStringLiteral("</period>"));
    riga(istanza, scenario);
    riga(istanza, QStringLiteral("</context>"));
    riga(istanza, QStringLiteral("<context id=\"d_Attuale\">"));
    riga(istanza, entita);
    riga(istanza, QStringLiteral("<period>"));
    riga(istanza, QStringLiteral("<startDate>") + d.inizio + QStringLiteral("</startDate>"));
    riga(istanza, QStringLiteral("<endDate>") + d.fine + QStringLiteral("</endDate>"));
    riga(istanza, QStringLiteral("</period>"));
    riga(istanza, scenario);
    riga(istanza, QStringLiteral("</context>"));
    // Numeric facts name this id in their unitRef.
    riga(istanza, QStringLiteral("<unit id=\"eur\">"));
    riga(istanza, QStringLiteral("<measure>iso4217:EUR</measure>"));
    riga(istanza, QStringLiteral("</unit>"));
}

// Each table gives its first row; an empty one leaves its facts out without an error. With a null
// campiSenzaTesto the same text is written and losses go unrecorded.
void ScriviDatiAnagrafici(QString& istanza, QList<CampoSenzaLettere>* campiSenzaTesto) {
    {
        Query rs(QStringLiteral("SELECT * FROM DatiDitta"));
        if (!rs->Eof()) {
            db::Recordset* r = rs.operator->();
            fattoTesto(istanza, QStringLiteral("DatiAnagraficiDenominazione"),
                       escapato(testo(r, QStringLiteral("RagioneSociale")), QStringLiteral("Ragione sociale"),
                                campiSenzaTesto));
            fattoTesto(istanza, QStringLiteral("DatiAnagraficiPartitaIva"),
                       escapato(testo(r, QStringLiteral("PartitaIva")), QStringLiteral("Partita IVA"),
                                campiSenzaTesto));
            fattoTesto(istanza, QStringLiteral("DatiAnagraficiCodiceFiscale"),
                       escapato(testo(r, QStringLiteral("CodiceFiscale")), QStringLiteral("Codice fiscale"),
                                campiSenzaTesto));
        }
    }
    // The braces have closed the query by now, so handlers run with no recordset of this step
    // open.
    QCoreApplication::processEvents();
    {
        // Of several seats, the one with the lowest TipoSede is filed.
        Query rs(QStringLiteral("SELECT TOP 1 * FROM DatiDittaSedi ORDER BY TipoSede"));
        if (!rs->Eof()) {
            db::Recordset* r = rs.operator->();
            // Address and town are joined before escaping, so a loss is judged on the two
            // together: a town that keeps its letters hides an address that lost them. The trim
            // removes the joining blank when either is missing.
            fattoTesto(
                istanza, QStringLiteral("DatiAnagraficiSede"),
                escapato(testo(r, QStringLiteral("Indirizzo")) + u' ' + testo(r, QStringLiteral("Comune")),
                         QStringLiteral("Sede (indirizzo e comune)"), campiSenzaTesto)
                    .trimmed());
        }
    }
    QCoreApplication::processEvents();
    Query rs(QStringLiteral("SELECT * FROM DatiDittaCee"));
    // Without this row the remaining company facts, the share capital first, are all left out.
    if (rs->Eof()) return;
    db::Recordset* r = rs.operator->();
    const vb::Valuta capitale = intero(r->Value(QStringLiteral("CapitaleSociale")));
    const vb::Valuta versato = intero(r->Value(QStringLiteral("CapitaleVersato")));
    const vb::Variante numeroRea = r->Value(QStringLiteral("ReaNumero"));
    // A missing or zero number is filed as an empty element, not as "0".
    const QString rea = numeroRea.IsNull() || numeroRea.CCur().zero() ? QString() : numeroRea.CStr();
    // A number, but sent through fattoTesto with its unit as extra attributes, which puts it in
    // the same context as the other company data.
    fattoTesto(istanza, QStringLiteral("DatiAnagraficiCapitaleSociale"), cifre(capitale),
               QStringLiteral(" unitRef=\"eur\" decimals=\"0\""));
    // Compared after rounding: a capital of 10000.40 with 10000.00 paid in counts as fully paid.
    fattoTesto(istanza, QStringLiteral("DatiAnagraficiCapitaleSocialeInteramenteVersato"),
               capitale == versato ? QStringLiteral("true") : QStringLiteral("false"));
    // Codes too pass through the escaping: one loaded from another program's instance may hold
    // any character.
    fattoTesto(
        istanza, QStringLiteral("DatiAnagraficiCodiceCciaa"),
        escapato(testo(r, QStringLiteral("Rea")), QStringLiteral("Ufficio del R.E.A."), campiSenzaTesto));
    fattoTesto(istanza, QStringLiteral("DatiAnagraficiNumeroRea"),
               escapato(rea, QStringLiteral("Numero R.E.A."), campiSenzaTesto));
    fattoTesto(istanza, QStringLiteral("DatiAnagraficiFormaGiuridica"),
               escapato(testo(r, QStringLiteral("FormaGiuridica")), QStringLiteral("Forma giuridica"),
                        campiSenzaTesto));
    fattoTesto(istanza, QStringLiteral("DatiAnagraficiSettoreAttivitaPrevalenteAteco"),
               escapato(testo(r, QStringLiteral("Ateco2007")), QStringLiteral("Codice attività (Ateco 2007)"),
                        campiSenzaTesto));
    fattoTesto(istanza, QStringLiteral("DatiAnagraficiAppartenenzaGruppo"),
               booleano(r, QStringLiteral("AppartenenzaGruppo")));
    fattoTesto(istanza, QStringLiteral("DatiAnagraficiDenominazioneSocietaCapogruppo"),
               escapato(testo(r, QStringLiteral("SocietaCapogruppo")),
                        QStringLiteral("Denominazione società capogruppo"), campiSenzaTesto));
    fattoTesto(istanza, QStringLiteral("DatiAnagraficiPaeseCapogruppo"),
               escapato(testo(r, QStringLiteral("PaeseCapogruppo")),
                        QStringLiteral("Denominazione Paese capogruppo"), campiSenzaTesto));
    fattoTesto(istanza, QStringLiteral("DatiAnagraficiSocietaLiquidazione"),
               booleano(r, QStringLiteral("SocietaLiquidazione")));
    fattoTesto(istanza, QStringLiteral("DatiAnagraficiSocietaConSocioUnico"),
               booleano(r, QStringLiteral("SocietaSocioUnico")));
    fattoTesto(istanza, QStringLiteral("DatiAnagraficiSocietaSottopostaAltruiAttivitaDirezioneCoordinamento"),
               booleano(r, QStringLiteral("SocietaAltruiAttivita")));
    fattoTesto(
        istanza,
        QStringLiteral("DatiAnagraficiDenominazioneSocietaEnteEsercitaAttivitaDirezioneCoordinamento"),
        escapato(
            testo(r, QStringLiteral("DenominazioneSocietaEnte")),
            QStringLiteral("Denominazione società o ente che esercita attività di direzione e coordinamento"),
            campiSenzaTesto));
}

// The order is: the abridged profit element, the current year's items, the calculated elements for
// both years, the abridged combined ones, then the previous year's items.
void ScriviFattiBilancio(QString& istanza, bool abbreviato) {
    const std::optional<ImportiUnitaEuro> unita = ImportiUnitaEuro::Leggi(abbreviato);
    // Raised before any amount is written; GeneraIstanzaXbrl lets it pass, and its caller's text
    // stays as it was.
    if (!unita)
        throw vb::Errore(3078, QStringLiteral("Impossibile leggere il piano dei conti dell'esercizio"));
    const QList<Voce> voci = vociIstanza(*unita);
    // The amount of items as filed; an item outside the view counts with its stored amount.
    auto somma = [&](const QStringList& codici) {
        Importi s;
        for (const QString& c : codici) {
            const Importi i = unita->Importo(c);
            s.attuale += i.attuale;
            s.precedente += i.precedente;
        }
        return s;
    };
    if (abbreviato) {
        // The two are added with their own signs, without SegnoOpposto: -200 and 1000 are filed as
        // 800.
        const Importi copertura = somma({QStringLiteral("PA.A.XX1"), QStringLiteral("PA.A.XX2")});
        const QString e =
            QStringLiteral("itcc-ci:PatrimonioNettoUtilePerditaEsercizioCoperturaParzialePerditaEsercizio");
        // Written by hand because fattoCalcolato would put this balance sheet element in a
        // duration context.
        if (!copertura.attuale.zero()) fatto(istanza, e, QStringLiteral("i_Attuale"), copertura.attuale);
        if (!copertura.precedente.zero())
            fatto(istanza, e, QStringLiteral("i_Precedente"), copertura.precedente);
    }
    fattiAnno(istanza, abbreviato, true, voci);
    QCoreApplication::processEvents();
    // This and the next two elements are filed in both formats, from sums taken over the chart's
    // codes.
    fattoCalcolato(istanza,
                   QStringLiteral("itcc-ci:ProventiOneriFinanziariInteressiAltriOneriFinanziariAltri"),
                   somma({QStringLiteral("EC.C.17.d"), QStringLiteral("EC.C.17.e"),
                          QStringLiteral("EC.C.17.f"), QStringLiteral("EC.C.17.g")}));
    fattoCalcolato(istanza, QStringLiteral("itcc-ci:ValoreProduzioneAltriRicaviProventiAltri"),
                   somma({QStringLiteral("EC.A.05.a"), QStringLiteral("EC.A.05.c")}));
    // Costs are held as positive amounts: 1000 of value and 1200 of costs are filed as -200, while
    // equal totals give no fact.
    const Importi a = somma({QStringLiteral("EC.A")}), b = somma({QStringLiteral("EC.B")});
    fattoCalcolato(istanza, QStringLiteral("itcc-ci:DifferenzaValoreCostiProduzione"),
                   {a.attuale - b.attuale, a.precedente - b.precedente});
    // Takes the place of the details fattiAnno skipped, from the same list. Details that cancel
    // out, such as 30 and -30, leave no fact.
    if (abbreviato)
        for (const Combinato& c : CombinatiAbbreviato()) fattoCalcolato(istanza, c.elemento, somma(c.voci));
    fattiAnno(istanza, abbreviato, false, voci);
    QCoreApplication::processEvents();
}

void GeneraIstanzaXbrl(QString& istanza, bool conFoglioStile, const Impostazioni& impostazioni,
                       QList<CampoSenzaLettere>* campiSenzaTesto) {
    // Read once, so that the steps agree on the variant even if an event handled between them
    // changes the company in line.
    const bool abbreviato = mDittaInLinea::BilancioAbbreviatoInLinea;
    // Built apart from the caller's text, which a failure in any step therefore leaves untouched.
    QString testo;
    ScriviDichiarazioneXml(testo);
    if (conFoglioStile) ScriviFoglioStile(testo, abbreviato);
    // The dates are read before the first processEvents, together with the variant.
    ScriviContestiXbrl(testo, abbreviato,
                       Date(mDittaInLinea::InizioEsercizioInLinea, mDittaInLinea::FineEsercizioInLinea),
                       impostazioni);
    QCoreApplication::processEvents();
    QList<CampoSenzaLettere> persi;
    ScriviDatiAnagrafici(testo, &persi);
    QCoreApplication::processEvents();
    ScriviFattiBilancio(testo, abbreviato);
    // Closes the root opened by ScriviContestiXbrl; no line end follows it.
    testo += QStringLiteral("</xbrl>");
    istanza = testo;
    // Replaces what the caller's list held, and does so only when the whole build has succeeded.
    if (campiSenzaTesto) *campiSenzaTesto = persi;
}

// This form gives no report of the fields that lost their letters; a caller who needs it uses the
// one above.
void GeneraIstanzaXbrl(QString& istanza, bool conFoglioStile) {
    GeneraIstanzaXbrl(istanza, conFoglioStile, ImpostazioniCorrenti());
}

}  // namespace IstanzaXbrl
