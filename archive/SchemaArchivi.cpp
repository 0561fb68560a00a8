/*
 * Describes the tables of the archives as plain data and lists the steps that build each archive;
 * nothing here opens a database. Small builders turn a name, a type and a size into a field
 * record, and each table function strings such records together in a static object made at its
 * first call and handed out by const reference. The plan functions wrap pointers to those tables
 * into ordered steps, with the reference copy, the relation and the stored query where a year
 * needs them. TabelleArchivio goes from an archive's name through its plan to the table names. The
 * order of fields and steps is part of the description, so insertions matter.
 */
#include "archive/SchemaArchivi.h"

namespace SchemaArchivi {

using namespace db;

namespace {

// Builders of field descriptions. Every Text and Memo field allows zero-length text; every
// field named ID is a Long counter.
Campo Contatore(const QString& descrizione = {}) {
    // Size, zero-length and required flags keep their defaults here; a counter becomes required
    // only when its whole table goes through TuttiRichiesti.
    Campo c;
    c.nome = QStringLiteral("ID");
    c.tipo = dbLong;
    c.descrizione = descrizione;
    c.autoincremento = true;
    return c;
}

// T and N both end here, so the rules on size and zero-length text are kept in one place. Required
// and counter flags stay false and are set afterwards by whoever needs them.
Campo F(const QString& nome, int tipo, int dimensione, const QString& descrizione, const QString& nota = {},
        const QString& exNome = {}) {
    Campo c;
    c.nome = nome;
    c.tipo = tipo;
    // A size means something for Text alone: a Long passed with size 10 still gets 0, which also
    // makes TestoFormato leave the number out.
    c.dimensione = tipo == dbText ? dimensione : 0;
    c.lunghezzaZero = (tipo == dbText || tipo == dbMemo);
    c.descrizione = descrizione;
    c.nota = nota;
    c.exNome = exNome;
    return c;
}

// The note comes before the former name and both are strings, so swapping them compiles without a
// word. A field with a former name and no note passes {} for the note, as RagioneSociale in
// DatiDitta does.
Campo T(const QString& nome, int dimensione, const QString& descrizione, const QString& nota = {},
        const QString& exNome = {}) {
    return F(nome, dbText, dimensione, descrizione, nota, exNome);
}

// Serves every type without a size, Memo included, which still gets its zero-length flag from F. A
// Text field made through it would have size 0, so texts go through T.
Campo N(const QString& nome, int tipo, const QString& descrizione, const QString& nota = {},
        const QString& exNome = {}) {
    return F(nome, tipo, 0, descrizione, nota, exNome);
}

// Works on its own copy of the table and marks every field, the ID counter included.
Tabella TuttiRichiesti(Tabella t) {
    for (auto& c : t.campi) c.richiesto = true;
    return t;
}

}  // namespace

// The code arrives as an int, so the compiler does not point out a missing case. A type used in a
// table but not listed here would get an empty name, and TestoFormato would give just a blank for
// it.
QString NomeTipo(int tipo) {
    switch (tipo) {
        case dbBoolean:
            return QStringLiteral("Boolean");
        case dbByte:
            return QStringLiteral("Byte");
        case dbInteger:
            return QStringLiteral("Integer");
        case dbLong:
            return QStringLiteral("Long");
        case dbCurrency:
            return QStringLiteral("Currency");
        case dbSingle:
            return QStringLiteral("Single");
        case dbDouble:
            return QStringLiteral("Double");
        case dbDate:
            return QStringLiteral("Date");
        case dbBinary:
            return QStringLiteral("Binary");
        case dbText:
            return QStringLiteral("Text");
        case dbLongBinary:
            return QStringLiteral("LongBinary");
        case dbMemo:
            return QStringLiteral("Memo");
        default:
            return QString();
    }
}

QString TestoFormato(int tipo, int dimensione) {
    QString testo = NomeTipo(tipo) + QLatin1Char(' ');
    if (dimensione != 0) testo += QString::number(dimensione);
    return testo;
}

// The pointer leads into this table's own list: it lasts as long as the table does and its list is
// not changed. For the tables of this namespace, which are const statics, that is until the
// program ends. With two fields of the same name the first one wins.
const Campo* Tabella::TrovaCampo(const QString& nomeCampo) const {
    for (const auto& c : campi)
        if (c.nome.compare(nomeCampo, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// The static is filled once, at the first call, and later calls return the same object; the plans
// rely on this because they keep its address.
const Tabella& ElencoAziende() {
    static const Tabella t = TuttiRichiesti(
        {QStringLiteral("ElencoAziende"),
         {Contatore(), T("Codice", 10, "Codice azienda"), T("Descrizione", 60, "Denominazione azienda"),
          T("Chiave", 50, "Chiave di ordinamento")},
         {}});
    return t;
}

// Used in two places, alone in the catalogue's plan and among the tables of a year, so a change of
// its fields changes both kinds of archive.
const Tabella& CatalogoDocumenti() {
    static const Tabella t{QStringLiteral("CatalogoDocumenti"),
                           {Contatore(), N("NumeroOrdine", dbInteger, "Numero d'ordine"),
                            T("NomeFile", 255, "Nome file"), N("Note", dbMemo, "Note")},
                           {}};
    return t;
}

const Tabella& ServizioAssistenza() {
    static const Tabella t{
        QStringLiteral("ServizioAssistenza"),
        {Contatore("ID"), T("Programma", 20, "Codice programma"), T("Utente", 20, "Nome operatore"),
         N("DataOra", dbDate, "Data e ora invio/ricezione"), T("Protocollo", 25, "Protocollo"),
         T("Oggetto", 50, "Oggetto"), N("Descrizione", dbMemo, "Descrizione"),
         N("Allegati", dbBoolean, "Messaggio con allegati"),
         T("Tipo", 1, "Tipo", "I: Inviato<BR>R: Ricevuto"),
         T("Stato", 1, "Stato della richiesta", "Solo per record di tipo I<BR>A: Aperta<BR>C: Chiusa"),
         N("DataUltimoMsg", dbDate, "Data e ora dell'ultimo messaggio ricevuto per protocollo")},
        {}};
    return t;
}

// Every field is required, so a row needs both dates and the period; for the period 0 is a real
// value, quarterly, and not a missing one.
const Tabella& ElencoEsercizi() {
    static const Tabella t = TuttiRichiesti(
        {QStringLiteral("ElencoEsercizi"),
         {Contatore(), T("Codice", 10, "Codice esercizio"),
          N("InizioEsercizio", dbDate, "Data inizio esercizio"),
          N("FineEsercizio", dbDate, "Data fine esercizio"),
          N("PeriodoLiquidazione", dbByte, "Periodo liquidazione", "1: Mensile<BR>0: Trimestrale")},
         {}});
    return t;
}

// There is neither a counter nor an index: "Campo di ricerca" on CodiceFiscale is a note and
// creates nothing. Only the fields with a fifth argument carry a former name; PartitaIva and Note
// have none.
const Tabella& DatiDitta() {
    static const Tabella t{
        QStringLiteral("DatiDitta"),
        {T("CodiceFiscale", 16, "Codice Fiscale", "Campo di ricerca", "CODFIS"),
         T("PartitaIva", 11, "Partita IVA"), T("RagioneSociale", 60, "Ragione sociale", {}, "RAGSOC"),
         N("Note", dbMemo, "Annotazione"),
         N("InizioEsercizio", dbDate, "Data inizio esercizio", {}, "DATINI"),
         N("FineEsercizio", dbDate, "Data fine esercizio", {}, "DATFIN")},
        {}};
    return t;
}

// One table holds all the kinds of person, told apart by Tipo. Nothing in the description limits a
// kind to one row.
const Tabella& DatiDittaPersone() {
    static const Tabella t{
        QStringLiteral("DatiDittaPersone"),
        {N("Tipo", dbByte, "Tipo nominativo", "0 - Titolare<BR>1 - Rappresentante legale<BR>2 - Contatto"),
         T("CodiceFiscale", 16, "Codice fiscale"), T("Cognome", 24, "Cognome"), T("Nome", 20, "Nome"),
         T("Sesso", 1, "Sesso", "M: Maschio<BR>F:Femmina"), N("DataNascita", dbDate, "Data di nascita"),
         T("ComuneNascita", 40, "Comune di nascita"), T("ProvinciaNascita", 2, "Provincia di nascita"),
         T("Email", 40, "Indirizzo email"), T("Telefono", 40, "Recapiti telefonici")},
        {}};
    return t;
}

// That RecapitoPostale may be set on one record only is stated in its note and not enforced by an
// index, so the code that sets it must clear it on the other rows.
const Tabella& DatiDittaSedi() {
    static const Tabella t{
        QStringLiteral("DatiDittaSedi"),
        {N("TipoSede", dbByte, "Tipo sede", "0 - Indirizzo legale<BR>1 - Indirizzo fiscale<BR>2 - Altro"),
         T("Indirizzo", 35, "Indirizzo", {}, "INDLEG"), T("CAP", 5, "CAP", {}, "CAPLEG"),
         T("Comune", 40, "Comune", {}, "COMLEG"), T("Provincia", 2, "Provincia", {}, "PROLEG"),
         T("Telefono", 12, "Numero di telefono", {}, "TELEF"), T("Fax", 12, "Numero di FAX", {}, "FAX"),
         N("RecapitoPostale", dbBoolean, "Recapito postale", "Può essere settato su un solo record")},
        {}};
    return t;
}

const Tabella& DatiDittaDocumenti() {
    static const Tabella t{
        QStringLiteral("DatiDittaDocumenti"),
        {Contatore(), T("NomeFile", 255, "Nome file"), T("EstensioneFile", 6, "Estensione file"),
         N("DataSistema", dbDate, "Data sistema"), N("Note", dbMemo, "Note")},
        {}};
    return t;
}

// Built by a lambda run once, because the numbered fields are appended in loops and could not
// stand in a plain initialiser. The 24 fields listed first are followed by 17 appended ones, 41 in
// all. The accented descriptions are read by QString as UTF-8, so the source has to stay in that
// encoding.
const Tabella& DatiDittaCee() {
    static const Tabella t = [] {
        Tabella d{QStringLiteral("DatiDittaCee"),
                  {Contatore(),
                   N("CapitaleSociale", dbCurrency, "Capitale sociale"),
                   N("CapitaleVersato", dbCurrency, "Capitale versato"),
                   T("Rea", 30, "Rea"),
                   N("ReaNumero", dbCurrency, "Rea numero"),
                   T("RegistroImprese", 30, "Registro imprese"),
                   T("FormaGiuridica", 50, "Forma giuridica"),
                   T("Ateco2007", 6, "Codice attività (Ateco 2007)"),
                   N("AppartenenzaGruppo", dbBoolean, "Appartenenza a un gruppo"),
                   T("SocietaCapogruppo", 50, "Denominazione società capogruppo"),
                   T("PaeseCapogruppo", 50, "Denominazione Paese capogruppo"),
                   N("SocietaLiquidazione", dbBoolean, "Società Liquidazione"),
                   N("SocietaSocioUnico", dbBoolean, "Società con socio unico"),
                   N("SocietaAltruiAttivita", dbBoolean,
                     "Società sottoposta ad altrui attività di direzione e coordinamento"),
                   T("DenominazioneSocietaEnte", 60,
                     "Denominazione Società Ente che esercita attività di direzione e coordinamento"),
                   N("TipoAmministrazione", dbByte, "Tipo amministrazione",
                     "0: Amministratore unico<BR>1: Liquidatore<BR>2: Consiglio di amministrazione"),
                   T("Amministratore", 40, "Amministratore"),
                   N("ScadenzaAmministrazione", dbDate, "Scadenza amministrazione"),
                   N("BilancioAbbreviato", dbBoolean, "Bilancio abbreviato"),
                   N("DescrizioneAttivita", dbMemo, "Descrizione attivita"),
                   N("ConsiglioAmministrazione", dbBoolean, "Consiglio amministrazione"),
                   N("ScadenzaConsiglio", dbDate, "Scadenza consiglio"),
                   T("PresidenteConsiglio", 40, "Presidente consiglio"),
                   T("AmministratoreDelegato", 40, "Amministratore consiglio")},
                  {}};
        // Gives Consigliere1 to Consigliere9, fields 25 to 33, each with its name as its
        // description. They must be appended before the fields of the Collegio to keep their place
        // in the table.
        for (int i = 1; i <= 9; ++i) {
            const QString nome = QStringLiteral("Consigliere") + QString::number(i);
            d.campi.append(T(nome, 40, nome));
        }
        d.campi.append(N("CollegioSindacale", dbBoolean, "Collegio sindacale"));
        d.campi.append(N("ScadenzaCollegio", dbDate, "Scadenza collegio"));
        d.campi.append(T("PresidenteCollegio", 40, "Presidente collegio"));
        // Sindaco1 to Sindaco4 become fields 37 to 40, which leaves NiPersonalizzata as the last.
        for (int i = 1; i <= 4; ++i) {
            const QString nome = QStringLiteral("Sindaco") + QString::number(i);
            d.campi.append(T(nome, 40, nome));
        }
        d.campi.append(N("NiPersonalizzata", dbBoolean, "Nota integrativa personalizzata",
                         "Utilizza i paragrafi personalizzati se impostata a Vero altrimenti utilizza quelli "
                         "standard"));
        return d;
    }();
    return t;
}

// The CEE code is plain text: no relation to PianoContiCEE is declared, so a row whose code is
// missing from the chart is not refused by this description.
const Tabella& BilancioUfficiale() {
    static const Tabella t{QStringLiteral("BilancioUfficiale"),
                           {Contatore("ID"), T("codPianoContiCee", 20, "Codice CEE"),
                            N("ImportoAnnoPrecedente", dbCurrency, "Importo anno precedente"),
                            N("ImportoAnnoAttuale", dbCurrency, "Importo anno attuale")},
                           {}};
    return t;
}

const Tabella& MacroDettagli() {
    static const Tabella t = [] {
        Tabella d{QStringLiteral("MacroDettagli"),
                  {Contatore(), N("IDMacro", dbLong, "ID macro"), N("Sequenza", dbByte, "Sequenza"),
                   T("Descrizione", 80, "Descrizione")},
                  {}};
        // Position 1 is IDMacro, right after the counter at 0. A field inserted before it would
        // take the required flag in its place, and IDMacro is the field the relation with Macro
        // hangs on.
        d.campi[1].richiesto = true;
        // Colonna1 to Colonna10 take positions 4 to 13, so Livello and Tipo follow at 14 and 15.
        for (int i = 1; i <= 10; ++i) {
            const QString nome = QStringLiteral("Colonna") + QString::number(i);
            d.campi.append(N(nome, dbCurrency, nome));
        }
        d.campi.append(N("Livello", dbByte, "Livello"));
        d.campi.append(T("Tipo", 1, "Tipo"));
        return d;
    }();
    return t;
}

// Percentages are Currency like the amounts. That type keeps four decimals, so a third is held as
// 33.3333.
const Tabella& Partecipazioni() {
    static const Tabella t{QStringLiteral("Partecipazioni"),
                           {Contatore(), T("RagioneSociale", 60, "Ragione Sociale"), T("Sede", 60, "Sede"),
                            T("CodiceFiscale", 16, "Cod Fiscale"), T("PartitaIva", 11, "Partita IVA"),
                            N("CapitaleSociale", dbCurrency, "Capitale Sociale"),
                            N("PatrimonioNetto", dbCurrency, "Patrimonio netto"),
                            N("ValoreDiBilancio", dbCurrency, "Valore di bilancio"),
                            N("UtilePerditaEsercizio", dbCurrency, "Utile o perdita di esercizio"),
                            N("QuoteAzioniPossedute", dbCurrency, "Quote o azioni possedute"),
                            N("Percentuale", dbCurrency, "Percentuale"),
                            N("UlterioreDescrizione", dbMemo, "UlterioreDescrizione")},
                           {}};
    return t;
}

// The one table here that declares indexes: "idxID", primary, and "idxNumeroOrdine", which is not.
// The trailing {} is the empty second field name, which adds nothing to the index name.
const Tabella& Soci() {
    static const Tabella t{
        QStringLiteral("Soci"),
        {Contatore("ID"), N("NumeroOrdine", dbLong, "Codice"), T("CodiceFiscale", 16, "Codice Fiscale"),
         T("RagioneSociale", 60, "Ragione sociale"), T("Cognome", 24, "Cognome"), T("Nome", 20, "Nome"),
         N("DataNascita", dbDate, "Data di nascita"), T("ComuneNascita", 40, "Comune di nascita"),
         N("DataInizio", dbDate, "Data inizio partecipazione"),
         N("DataFine", dbDate, "Data fine partecipazione"), N("Quota", dbCurrency, "Quota partecipazione"),
         T("Chiave", 40, "Chiave di ricerca")},
        {{QStringLiteral("ID"), true, {}}, {QStringLiteral("NumeroOrdine"), false, {}}}};
    return t;
}

// NumeroOrdine has no index here, unlike the field of the same name in Soci, and ID is a counter
// without a declared primary index.
const Tabella& Leasing() {
    static const Tabella t{
        QStringLiteral("Leasing"),
        {Contatore("ID"), N("NumeroOrdine", dbLong, "Numero ordine"),
         T("Descrizione", 60, "Descrizione bene"), N("NumeroContratto", dbLong, "Numero contratto"),
         N("DataContratto", dbDate, "Data contratto"), N("DurataContratto", dbLong, "Durata contratto"),
         N("ValoreCanoni", dbCurrency, "Valore canoni non scaduti"),
         N("OnereFinanziario", dbCurrency, "Onere finanziario"),
         N("Ammortamenti", dbCurrency, "Ammortamenti"), N("ValoreCosto", dbCurrency, "Valore costo"),
         N("FondoAmmortamento", dbCurrency, "Fondo ammortamento"),
         N("PercentualeInteresse", dbCurrency, "Percentuale interesse"),
         N("ValoreBilancio", dbCurrency, "Valore bilancio"), N("Annotazioni", dbMemo, "Annotazioni")},
        {}};
    return t;
}

// Belongs to no plan, so whoever walks a plan does not meet it; TabelleArchivio adds its name by
// hand. The {} is an empty description.
const Tabella& QDVersione() {
    static const Tabella t{QStringLiteral("QDVersione"), {T("Versione", 20, {})}, {}};
    return t;
}

// The list holds addresses of the static tables, so nobody has to free them. A table added here
// enters the year's plan and the names given by TabelleArchivio at once.
QList<const Tabella*> TabelleEsercizio() {
    return {&DatiDitta(),
            &DatiDittaPersone(),
            &DatiDittaSedi(),
            &DatiDittaDocumenti(),
            &DatiDittaCee(),
            &BilancioUfficiale(),
            &CatalogoDocumenti(),
            &MacroDettagli(),
            &Partecipazioni(),
            &Soci(),
            &Leasing()};
}

namespace {

// Steps store the bare pointer and own nothing, so only tables that outlive the plan may be
// passed; a local Tabella would leave it dangling. The relation of these steps stays empty.
Piano pianoTabelle(const QList<const Tabella*>& tabelle) {
    Piano piano;
    for (const Tabella* t : tabelle) piano << Passo{Passo::Tipo::Tabella, t, {}};
    return piano;
}

}  // namespace

Piano PianoDatiStudio() {
    return pianoTabelle({&ElencoAziende()});
}

Piano PianoCatalogo() {
    return pianoTabelle({&CatalogoDocumenti()});
}

Piano PianoSupporto() {
    return pianoTabelle({&ServizioAssistenza()});
}

Piano PianoDatiGenerali() {
    return pianoTabelle({&ElencoEsercizi()});
}

// The order carries dependencies. The relation joins Macro, which comes with the reference copy,
// to MacroDettagli, made among the tables, so it follows both; the query reads PianoContiCEE,
// another reference table, and comes last. With both flags the plan has 14 steps, with neither 12:
// the eleven tables and the query. The flags are not tied to each other, so a caller asking for
// the relation without the copy must see to Macro itself.
Piano PianoEsercizio(bool riferimenti, bool relazione) {
    Piano piano = pianoTabelle(TabelleEsercizio());
    if (riferimenti) piano << Passo{Passo::Tipo::Riferimenti, nullptr, {}};
    if (relazione) piano << Passo{Passo::Tipo::Relazione, nullptr, RelazioneMacroDettagli()};
    return piano << Passo{Passo::Tipo::QueryStampa, nullptr, {}};
}

// Four names must match whole, in any case, while a year is known by its beginning. So "catalogo"
// gives CatalogoDocumenti and QDVersione, "Catalogo.mdb" gives an empty list, and "Esercizio2014"
// gives the eleven year tables and QDVersione. The flags are false because the copied tables are
// not to be listed.
QStringList TabelleArchivio(const QString& nomeArchivio) {
    Piano piano;
    if (nomeArchivio.compare(QLatin1String("DatiStudio"), Qt::CaseInsensitive) == 0)
        piano = PianoDatiStudio();
    else if (nomeArchivio.compare(QLatin1String("Catalogo"), Qt::CaseInsensitive) == 0)
        piano = PianoCatalogo();
    else if (nomeArchivio.compare(QLatin1String("Supporto"), Qt::CaseInsensitive) == 0)
        piano = PianoSupporto();
    else if (nomeArchivio.compare(QLatin1String("DatiGenerali"), Qt::CaseInsensitive) == 0)
        piano = PianoDatiGenerali();
    else if (nomeArchivio.startsWith(QLatin1String("Esercizio"), Qt::CaseInsensitive))
        piano = PianoEsercizio(false, false);
    else
        return {};
    QStringList nomi;
    // The test on the kind is needed: even the shortest year plan ends with the query step, whose
    // table pointer is null.
    for (const Passo& p : piano)
        if (p.tipo == Passo::Tipo::Tabella) nomi << p.tabella->nome;
    return nomi << QDVersione().nome;
}

// Macro stays last because the others are treated alike and it is not. These tables have no
// Tabella here, since their fields come from the reference archive.
QStringList TabelleRiferimento() {
    return {QStringLiteral("PianoContiCEE"), QStringLiteral("DescrizioniAnalisi"),
            QStringLiteral("IndiciBilancio"), QStringLiteral("Macro")};
}

// Macro has no Tabella to carry its index, so it is given on its own.
Indice IndiceMacro() {
    return {QStringLiteral("ID"), true, {}};
}

// The primary side of a relation must be unique, which is what the index from IndiceMacro provides
// for Macro.ID.
Relazione RelazioneMacroDettagli() {
    return {QStringLiteral("Macro"), QStringLiteral("ID"), QStringLiteral("MacroDettagli"),
            QStringLiteral("IDMacro")};
}

QString NomeQueryStampa() {
    return QStringLiteral("PianoContiCEEStampa");
}

// Lists each row of the chart once, and each row of kind M a second time as a closing row of kind
// 'M2', except for codes EC and EC2 and for class 4. The closing row sorts under its code plus
// ".Z": a code "A1" of kind M gives "A1" and "A1.Z", and a row "A1.2" falls between them because
// "2" comes before "Z". Conditions and columns must stay the same as in SelectQueryStampa, or the
// two engines would print different charts.
QString TestoQueryStampaJet() {
    return QStringLiteral(
        "( SELECT Classe,CodiceCEE,Tipo,Denominazione,Livello,SubCodice,Abbreviato,Completo,CodiceCEE AS "
        "CodiceOrder, CompletoObbligatorio, CompletoOpzionale, AbbreviatoObbligatorio, AbbreviatoOpzionale "
        "FROM "
        "PianoContiCEE ) UNION ALL (SELECT Classe,CodiceCEE,'M2',Denominazione,Livello,SubCodice,Abbreviato,"
        "Completo,CodiceCEE+'.Z' AS CodiceOrder, CompletoObbligatorio, CompletoOpzionale, "
        "AbbreviatoObbligatorio, "
        "AbbreviatoOpzionale FROM PianoContiCEE WHERE TIPO = 'M' AND CodiceCEE <> 'EC2' AND CodiceCEE <> "
        "'EC' AND "
        "Classe <> '4') ORDER BY Classe, CodiceOrder");
}

// The final ORDER BY applies to the whole union, which is what puts the closing rows among the
// others. Keeping '+' here would make SQLite add numbers: "A1" + ".Z" gives 0, and the closing
// rows would lose their place.
QString SelectQueryStampa() {
    // SQLite takes no parentheses around UNION members and joins texts with '||'. The
    // first member names the columns of the view, so the closing rows' kind is "Tipo" too.
    return QStringLiteral(
        "SELECT Classe,CodiceCEE,Tipo,Denominazione,Livello,SubCodice,Abbreviato,Completo,CodiceCEE AS "
        "CodiceOrder, CompletoObbligatorio, CompletoOpzionale, AbbreviatoObbligatorio, AbbreviatoOpzionale "
        "FROM "
        "PianoContiCEE UNION ALL SELECT Classe,CodiceCEE,'M2',Denominazione,Livello,SubCodice,Abbreviato,"
        "Completo,CodiceCEE||'.Z' AS CodiceOrder, CompletoObbligatorio, CompletoOpzionale, "
        "AbbreviatoObbligatorio, "
        "AbbreviatoOpzionale FROM PianoContiCEE WHERE TIPO = 'M' AND CodiceCEE <> 'EC2' AND CodiceCEE <> "
        "'EC' AND "
        "Classe <> '4' ORDER BY Classe, CodiceOrder");
}

// ID is not in the list: it is the key MacroDettagli.IDMacro refers to, so code that needs it to
// match rows has to name it apart.
QStringList ColonneMacroRiferimento() {
    return {QStringLiteral("Sequenza"),
            QStringLiteral("CodiceInterno"),
            QStringLiteral("Titolo"),
            QStringLiteral("NumeroColonne"),
            QStringLiteral("TipoFunzione"),
            QStringLiteral("FlagProspetto"),
            QStringLiteral("FlagElencoMacro"),
            QStringLiteral("FlagTestoBase"),
            QStringLiteral("FlagGeneraProspetto")};
}

}  // namespace SchemaArchivi
