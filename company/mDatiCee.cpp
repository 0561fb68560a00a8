/*
 * Carries the card of legal data between the archives and SchedaCee. Leggi fills a card, passing
 * its boxes through the rules of mRegoleCee; Colonne turns a card back into named column values,
 * and scriviScheda stores them. Salva ties these together: it gives SalvaScheda one write for the
 * year archive, one for the general archive and the check for changes made elsewhere. Comparing
 * and merging work on Scritti, the stored form of a card, and pair columns by position, so the
 * lists must come from Colonne. A caller takes Impronta before Leggi and hands its result to
 * Salva.
 */
#include "company/mDatiCee.h"

#include "archive/ModificheAltrove.h"
#include "company/OperazioneAnnullabile.h"
#include "platform/vb/Formato.h"

namespace mDatiCee {

using namespace mRegoleCee;

namespace {

// Null and empty become an invalid QDate, which dataOppureNull turns back into Null when the card
// is saved.
QDate data(const vb::Variante& v) {
    if (v.IsNull() || v.IsEmpty()) return {};
    return v.CDate().date();
}

QString testo(const db::Recordset& rs, const QString& campo) {
    return rs.Value(campo).Nz().testo();
}

vb::Valuta importo(const db::Recordset& rs, const QString& campo) {
    // A Null amount is read as the default Valuta, and Colonne then writes that amount rather than
    // Null.
    const vb::Variante v = rs.Value(campo);
    return v.IsNull() || v.IsEmpty() ? vb::Valuta() : v.CCur();
}

bool vero(const db::Recordset& rs, const QString& campo) {
    return rs.Value(campo).Nz(vb::Variante(false)).CBool();
}

// A date for a bound parameter: Null when not given.
vb::Variante dataOppureNull(const QDate& d) {
    return d.isValid() ? vb::Variante(d) : vb::Variante::Null();
}

// The index counts from 0 and the columns from 1: 0 gives "Consigliere1", 8 gives "Consigliere9".
QString consigliere(int i) {
    return QStringLiteral("Consigliere") + QString::number(i + 1);
}
QString sindaco(int i) {
    return QStringLiteral("Sindaco") + QString::number(i + 1);
}

// The columns the card writes, in the order of the table, with their values.
QList<std::pair<QString, vb::Variante>> Colonne(const SchedaCee& s) {
    // The list has the same 39 names in the same order whatever the card holds: 23 here, 9
    // directors, 3 for the board of auditors and 4 auditors. unisci and differenze rely on this,
    // so a column must not be added conditionally. Texts of disabled fields are blanked in the
    // result alone; the card itself keeps them.
    const Caselle& c = s.caselle;
    QList<std::pair<QString, vb::Variante>> r = {
        {QStringLiteral("CapitaleSociale"), s.capitaleSociale},
        {QStringLiteral("CapitaleVersato"), s.capitaleVersato},
        {QStringLiteral("Rea"), s.rea},
        {QStringLiteral("ReaNumero"), s.reaNumero},
        {QStringLiteral("RegistroImprese"), s.registroImprese},
        {QStringLiteral("FormaGiuridica"), s.formaGiuridica},
        {QStringLiteral("Ateco2007"), s.ateco2007},
        {QStringLiteral("AppartenenzaGruppo"), c.gruppo},
        {QStringLiteral("SocietaCapogruppo"),
         Abilitato(c, kSocietaCapogruppo) ? s.societaCapogruppo : QString()},
        {QStringLiteral("PaeseCapogruppo"), Abilitato(c, kPaeseCapogruppo) ? s.paeseCapogruppo : QString()},
        {QStringLiteral("SocietaLiquidazione"), s.liquidazione},
        {QStringLiteral("SocietaSocioUnico"), s.socioUnico},
        {QStringLiteral("SocietaAltruiAttivita"), s.altruiAttivita},
        {QStringLiteral("DenominazioneSocietaEnte"), s.denominazioneSocietaEnte},
        {QStringLiteral("TipoAmministrazione"), TipoAmministrazione(c)},
        {QStringLiteral("Amministratore"), Abilitato(c, kAmministratore) ? s.amministratore : QString()},
        {QStringLiteral("ScadenzaAmministrazione"), dataOppureNull(s.scadenzaAmministrazione)},
        {QStringLiteral("BilancioAbbreviato"), c.abbreviato},
        {QStringLiteral("DescrizioneAttivita"), s.descrizioneAttivita.value_or(QString())},
        {QStringLiteral("ConsiglioAmministrazione"), c.consiglio},
        {QStringLiteral("ScadenzaConsiglio"), dataOppureNull(s.scadenzaConsiglio)},
        {QStringLiteral("PresidenteConsiglio"), s.presidenteConsiglio},
        {QStringLiteral("AmministratoreDelegato"), s.amministratoreDelegato},
    };
    // value(i) gives an empty text past the end, so a shorter list still fills its nine columns.
    for (int i = 0; i < kConsiglieri; ++i) r.append({consigliere(i), s.consiglieri.value(i)});
    r.append({QStringLiteral("CollegioSindacale"), c.collegio});
    r.append({QStringLiteral("ScadenzaCollegio"), dataOppureNull(s.scadenzaCollegio)});
    r.append({QStringLiteral("PresidenteCollegio"), s.presidenteCollegio});
    for (int i = 0; i < kSindaci; ++i) r.append({sindaco(i), s.sindaci.value(i)});
    return r;
}

}  // namespace

// Handles the five fields listed here; another number leaves the card as it is.
void SchedaCee::Svuota(int campo) {
    switch (campo) {
        case kSocietaCapogruppo:
            societaCapogruppo.clear();
            break;
        case kPaeseCapogruppo:
            paeseCapogruppo.clear();
            break;
        case kAmministratore:
            amministratore.clear();
            break;
        case kScadenzaConsiglio:
            scadenzaConsiglio = QDate();
            break;
        case kScadenzaCollegio:
            scadenzaCollegio = QDate();
            break;
        default:
            break;
    }
}

void SchedaCee::ImpostaCasella(int casella, bool spuntata) {
    // Imposta receives the present boxes and returns the complete new set, which replaces them,
    // since ticking one may change others. The emptying acts on what the card holds at that
    // moment, so code that loads a card must set a box before the fields that depend on it.
    const Esito e = Imposta(caselle, casella, spuntata);
    caselle = e.caselle;
    for (const int campo : e.daSvuotare) Svuota(campo);
}

SchedaCee Leggi(db::Connessione& esercizio) {
    SchedaCee s;
    // Recordset::Open takes a shared pointer, so the connection passed in must already be owned by
    // one.
    const db::ConnessionePtr c = esercizio.shared_from_this();
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT InizioEsercizio, FineEsercizio FROM DatiDitta"), c, db::adOpenStatic,
                db::adLockReadOnly);
        if (!rs.Eof()) {
            s.inizio = data(rs.Value(QStringLiteral("InizioEsercizio")));
            s.fine = data(rs.Value(QStringLiteral("FineEsercizio")));
        }
    }
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM DatiDittaCee ORDER BY ID"), c, db::adOpenStatic,
            db::adLockReadOnly);
    // The dates read above are kept. descrizioneAttivita stays without a value, which tells a year
    // with no stored card from one whose description was stored empty.
    if (rs.Eof()) return s;
    // In the order of the columns: a box set by a rule may empty a text read before it.
    s.capitaleSociale = importo(rs, QStringLiteral("CapitaleSociale"));
    s.capitaleVersato = importo(rs, QStringLiteral("CapitaleVersato"));
    s.rea = testo(rs, QStringLiteral("Rea"));
    s.reaNumero = importo(rs, QStringLiteral("ReaNumero"));
    s.registroImprese = testo(rs, QStringLiteral("RegistroImprese"));
    s.formaGiuridica = testo(rs, QStringLiteral("FormaGiuridica"));
    s.ateco2007 = testo(rs, QStringLiteral("Ateco2007"));
    s.ImpostaCasella(kGruppo, vero(rs, QStringLiteral("AppartenenzaGruppo")));
    s.societaCapogruppo = testo(rs, QStringLiteral("SocietaCapogruppo"));
    s.paeseCapogruppo = testo(rs, QStringLiteral("PaeseCapogruppo"));
    s.liquidazione = vero(rs, QStringLiteral("SocietaLiquidazione"));
    s.socioUnico = vero(rs, QStringLiteral("SocietaSocioUnico"));
    s.altruiAttivita = vero(rs, QStringLiteral("SocietaAltruiAttivita"));
    s.denominazioneSocietaEnte = testo(rs, QStringLiteral("DenominazioneSocietaEnte"));
    const vb::Variante tipo = rs.Value(QStringLiteral("TipoAmministrazione"));
    if (!tipo.IsNull() && !tipo.IsEmpty()) {
        // Any other value leaves the boxes as a new card has them.
        const int casella[] = {kAmmUnico, kLiquidatore, kConsiglioAmm};
        const long long n = tipo.CLng();
        // The stored number is the index into the array: 0 ticks kAmmUnico, 1 kLiquidatore, 2
        // kConsiglioAmm. The order must agree with the number TipoAmministrazione gives in
        // Colonne, or a saved card would come back with another box ticked. The range test also
        // keeps the index inside the array.
        if (n >= 0 && n <= 2) s.ImpostaCasella(casella[n], true);
    }
    s.amministratore = testo(rs, QStringLiteral("Amministratore"));
    s.scadenzaAmministrazione = data(rs.Value(QStringLiteral("ScadenzaAmministrazione")));
    s.ImpostaCasella(kAbbreviato, vero(rs, QStringLiteral("BilancioAbbreviato")));
    s.descrizioneAttivita = testo(rs, QStringLiteral("DescrizioneAttivita"));
    s.ImpostaCasella(kConsiglio, vero(rs, QStringLiteral("ConsiglioAmministrazione")));
    s.scadenzaConsiglio = data(rs.Value(QStringLiteral("ScadenzaConsiglio")));
    s.presidenteConsiglio = testo(rs, QStringLiteral("PresidenteConsiglio"));
    s.amministratoreDelegato = testo(rs, QStringLiteral("AmministratoreDelegato"));
    for (int i = 0; i < kConsiglieri; ++i) s.consiglieri[i] = testo(rs, consigliere(i));
    s.ImpostaCasella(kCollegio, vero(rs, QStringLiteral("CollegioSindacale")));
    s.scadenzaCollegio = data(rs.Value(QStringLiteral("ScadenzaCollegio")));
    s.presidenteCollegio = testo(rs, QStringLiteral("PresidenteCollegio"));
    for (int i = 0; i < kSindaci; ++i) s.sindaci[i] = testo(rs, sindaco(i));
    return s;
}

namespace {

ModificheAltrove::Controllo controlloScheda() {
    // These are the same two queries Leggi runs, so the check covers what the card was read from.
    // SELECT * also takes in columns the card does not write, such as NiPersonalizzata: a change
    // there counts as a change too. The function that describes the differences is added by Salva.
    return {
        {{QStringLiteral("SELECT InizioEsercizio, FineEsercizio FROM DatiDitta"), {}},
         {QStringLiteral("SELECT * FROM DatiDittaCee ORDER BY ID"), {}}},
        QStringLiteral("I dati Cee dell'esercizio sono stati modificati da un'altra postazione dopo essere "
                       "stati letti qui."),
        {}};
}

// What a card writes: its two dates and its columns.
struct Scritti {
    // Kept apart from the columns because they go to other tables: DatiDitta in the year archive
    // and ElencoEsercizi in the general one.
    QDate inizio, fine;
    QList<std::pair<QString, vb::Variante>> colonne;
};

Scritti scrittiDi(const SchedaCee& s) {
    // Passing through Colonne puts each compared card in its stored form. A text left in a
    // disabled field is blank on both sides and so does not show up as a difference.
    return {s.inizio, s.fine, Colonne(s)};
}

// The values of a card in the order of the control's columns, the two dates first, each with
// its name.
QList<std::pair<QString, vb::Variante>> valori(const Scritti& s) {
    QList<std::pair<QString, vb::Variante>> r = {
        {QStringLiteral("InizioEsercizio"), dataOppureNull(s.inizio)},
        {QStringLiteral("FineEsercizio"), dataOppureNull(s.fine)}};
    return r + s.colonne;
}

// What "Sì" writes over another workstation's save: each value this window changed since it read
// the card (letta) from the window, every other one as saved elsewhere (ora).
Scritti unisci(const Scritti& letta, const Scritti& finestra, const Scritti& ora) {
    // Starts from what is saved now and lays this window's changes over it. With a capital read as
    // 100 and saved elsewhere as 150, an untouched 100 here leaves 150, while 120 typed here
    // replaces it.
    Scritti r = ora;
    if (finestra.inizio != letta.inizio) r.inizio = finestra.inizio;
    if (finestra.fine != letta.fine) r.fine = finestra.fine;
    // Columns are paired by index and their names are not compared; the three bounds keep the
    // access valid if the lists ever differ in length.
    for (qsizetype i = 0; i < r.colonne.size() && i < finestra.colonne.size() && i < letta.colonne.size();
         ++i)
        if (!(finestra.colonne[i].second == letta.colonne[i].second))
            r.colonne[i].second = finestra.colonne[i].second;
    return r;
}

QString testoDi(const vb::Variante& v) {
    if (v.IsNull() || v.IsEmpty()) return QStringLiteral("vuoto");
    return v.IsDate() ? vb::Format(v.CDate().date(), QStringLiteral("dd/mm/yyyy")) : v.testo();
}

// What the refusal names: the values both changed, each with both, else those the other changed.
QString differenze(const Scritti& letta, const Scritti& finestra, const Scritti& ora) {
    const auto l = valori(letta), q = valori(finestra), o = valori(ora);
    QStringList entrambe, altrove;
    for (qsizetype i = 0; i < l.size() && i < q.size() && i < o.size(); ++i) {
        // A value the other workstation left alone is no conflict, even when this window changed
        // it.
        if (o[i].second == l[i].second) continue;
        // With 100 read, 120 here and 150 there, the value is listed with both versions. With 150
        // on both sides, or 100 still here, just its name goes into the second list.
        if (!(q[i].second == l[i].second) && !(q[i].second == o[i].second))
            entrambe << QStringLiteral("%1: in questa finestra «%2», sull'altra postazione «%3»")
                            .arg(l[i].first, testoDi(q[i].second), testoDi(o[i].second));
        else
            altrove << l[i].first;
    }
    return ModificheAltrove::ElencoDifferenze(entrambe, altrove);
}

// The dates into the first row of DatiDitta and the card into the first row of DatiDittaCee.
void scriviScheda(db::Connessione& c, const Scritti& s) {
    const QList<vb::Variante> date = {dataOppureNull(s.inizio), dataOppureNull(s.fine)};
    // On an empty table MIN(rowid) is Null and matches no row, so the count is 0 and the INSERT
    // follows. With several rows, those after the first are left untouched.
    if (c.EseguiNativo(QStringLiteral("UPDATE DatiDitta SET InizioEsercizio = ?, FineEsercizio = ? "
                                      "WHERE rowid = (SELECT MIN(rowid) FROM DatiDitta)"),
                       date) == 0)
        c.EseguiNativo(QStringLiteral("INSERT INTO DatiDitta (InizioEsercizio, FineEsercizio) VALUES (?, ?)"),
                       date);
    QStringList nomi, segnaposto;
    QList<vb::Variante> valori;
    // Names, placeholders and values grow in step, so the nth value is bound to the nth column.
    // Column names cannot be bound and go into the SQL text; they are the fixed names of Colonne,
    // while what the user typed travels as parameters.
    for (const auto& [nome, valore] : s.colonne) {
        nomi << nome;
        segnaposto << QStringLiteral("?");
        valori << valore;
    }
    db::Recordset rs;
    // The same order as in Leggi, so the row written is the one the card was read from.
    rs.Open(QStringLiteral("SELECT ID FROM DatiDittaCee ORDER BY ID"), c.shared_from_this(), db::adOpenStatic,
            db::adLockReadOnly);
    if (rs.Eof()) {
        c.EseguiNativo(QStringLiteral("INSERT INTO DatiDittaCee (%1) VALUES (%2)")
                           .arg(nomi.join(QStringLiteral(", ")), segnaposto.join(QStringLiteral(", "))),
                       valori);
    } else {
        // Taken out before Close, after which the row can no longer be read.
        const vb::Variante id = rs.Value(0);
        rs.Close();
        // Appended last, to match the final placeholder, the one of WHERE ID.
        valori << id;
        // The separator supplies " = ?" for each name but the last, whose own stands in the
        // pattern: Rea and ReaNumero give "Rea = ?, ReaNumero = ?".
        c.EseguiNativo(QStringLiteral("UPDATE DatiDittaCee SET %1 = ? WHERE ID = ?")
                           .arg(nomi.join(QStringLiteral(" = ?, "))),
                       valori);
    }
}

}  // namespace

QByteArray Impronta(db::Connessione& esercizio) {
    // Uses the readings of the check that Salva makes, so that the two fingerprints can be
    // compared.
    return ModificheAltrove::Impronta(esercizio, controlloScheda().letture);
}

SalvataggioDueArchivi::Esito Salva(db::Connessione& esercizio, db::Connessione& generali,
                                   const QString& codiceEsercizio, const SchedaCee& s,
                                   const std::optional<QByteArray>& letta, QByteArray* scritta,
                                   const SchedaCee* caricata) {
    // Shared by reference with the lambdas below. The write on the year archive may replace it
    // with the merged card, and elencoEsercizi then takes its dates from it, so that write has to
    // run first for both archives to hold the same dates.
    Scritti scritti = scrittiDi(s);
    const auto elencoEsercizi = [&](db::Connessione& c) {
        // Updates an existing row only: a code that the list does not hold matches nothing, and no
        // row is added.
        c.EseguiNativo(
            QStringLiteral(
                "UPDATE ElencoEsercizi SET InizioEsercizio = ?, FineEsercizio = ? WHERE Codice = ?"),
            {dataOppureNull(scritti.inizio), dataOppureNull(scritti.fine), codiceEsercizio});
    };
    ModificheAltrove::Controllo controllo = controlloScheda();
    // Without the card as it was read there is nothing to compare with, and the refusal cannot
    // name the values that differ.
    if (caricata)
        controllo.differenze = [&] {
            // Reads the archive when the text is asked for, so it shows what the other workstation
            // has saved by then.
            return differenze(scrittiDi(*caricata), scritti, scrittiDi(Leggi(esercizio)));
        };
    // Three cases. With letta the whole card is written, provided the fingerprint still matches.
    // With caricata alone, the row is read again through the connection being written and merged
    // with this window's changes. With neither, the whole card overwrites what is stored.
    return SalvataggioDueArchivi::SalvaScheda(
        esercizio, controllo, letta, scritta,
        [&](db::Connessione& c) {
            // Over another workstation's save: only what this window changed.
            if (!letta && caricata) scritti = unisci(scrittiDi(*caricata), scritti, scrittiDi(Leggi(c)));
            scriviScheda(c, scritti);
        },
        &generali, elencoEsercizi);
}

const SalvataggioDueArchivi::Messaggi& MessaggiNonSalvato() {
    // Built at the first call and kept, so the returned reference stays valid. The second text is
    // for a save that reached the year archive but not the general one; confirming the card again
    // repeats both writes.
    static const SalvataggioDueArchivi::Messaggi m{
        QStringLiteral("Salvataggio dei dati Cee NON effettuato."),
        QStringLiteral("I dati Cee sono stati salvati, ma l'aggiornamento delle date nell'elenco degli "
                       "esercizi dell'azienda NON è stato effettuato: confermare di nuovo la scheda.")};
    return m;
}

}  // namespace mDatiCee
