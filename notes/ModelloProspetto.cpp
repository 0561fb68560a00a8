/*
 * Holds what an accounting schedule shows in its grid and in the card of one row: captions,
 * visibility, formats, ranges and computed amounts. CaricaProspetto comes first;
 * ImpostaColonneVisibili and ImpostaIntestazioniGriglia then prepare the columns, from which
 * ImpostaSchedaRiga sets up the card. Rows go from archive to grid with RigaDaArchivio, to the
 * card with RigaInScheda, and back with RigaDaScheda and ArchivioDaRiga. The visibility of labels
 * 6, 8 and 28 is shared state: it decides whether the difference, the total and the closing amount
 * are computed, and the first two also decide which amounts a row reads and writes.
 */
#include "notes/ModelloProspetto.h"

#include "platform/vb/Formato.h"

#include <algorithm>

namespace {

using vb::Valuta;

const QString kDecimali = QStringLiteral("#,##0.00");
const QString kIntero = QStringLiteral("#,##0");
// The part after the semicolon serves negative amounts, so a variation of -50 appears in
// parentheses and without a minus sign.
const QString kVariazione = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kVariazioneIntera = QStringLiteral("#,##0;(#,##0)");
// The label formats end with a blank.
const QString kEtichetta = QStringLiteral("#,##0.00 ");
const QString kEtichettaIntera = QStringLiteral("#,##0 ");

Valuta unita(int64_t n) {
    return Valuta::daIntero(n);
}

QString numero(const Valuta& v) {
    return v.testoItaliano();
}

}  // namespace

ModelloProspetto::ModelloProspetto(const QDate& inizio, const QDate& fine) {
    dataFine_ = fine.toString(QStringLiteral("dd/MM/yyyy"));
    // The previous closing date is the day before the start: 01/01/2024 gives 31/12/2023, and a
    // period starting in another month works the same way.
    dataFinePrecedente_ = inizio.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    dataInizio_ = inizio.toString(QStringLiteral("dd/MM/yyyy"));
    annoFine_ = fine.year();

    const struct {
        const char* chiave;
        QString intestazione;
        int allineamento;
        int larghezza;
        bool visibile;
    } colonne[kColonne] = {
        {"Riga", QStringLiteral("Rg."), 2, kLarghezzaRiga, true},
        {"Descrizione", QStringLiteral("Descrizione"), 0, 0, true},
        {"Colonna1", dataFine_, 1, kLarghezzaImporto, true},
        {"Colonna2", QStringLiteral("Incremento"), 1, kLarghezzaImporto, false},
        {"Colonna3", QStringLiteral("Incremento"), 1, kLarghezzaImporto, false},
        {"Colonna4", dataFinePrecedente_, 1, kLarghezzaImporto, false},
        {"ID", {}, 0, -1, false},
        {"Livello", {}, 0, -1, false},
        {"Tipo", {}, 0, -1, false},
    };
    // Columns count from 1 and the local table from 0, hence n - 1. The table describes nine
    // columns; the others are hidden and named from n - 5, so column 10 becomes Colonna5, because
    // Riga, Descrizione, ID, Livello and Tipo take five of the positions before it.
    for (int n = 1; n <= kColonne; ++n) {
        ColonnaGriglia& c = colonne_[size_t(n)];
        if (n <= 9) {
            const auto& d = colonne[n - 1];
            c = {QString::fromLatin1(d.chiave), d.intestazione, d.allineamento, d.larghezza, d.visibile, {}};
        } else {
            c = {QStringLiteral("Colonna%1").arg(n - 5), {}, 0, -1, false, {}};
        }
    }
    // Colonna3 gets no format here: formato() falls back to two decimals until
    // ImpostaIntestazioniGriglia sets one for types 33, 41 and 42.
    for (int n : {kColonna1, kColonna2, kColonna4}) colonne_[size_t(n)].formato = kDecimali;

    // The position in this list is the label number used in the other methods, so inserting or
    // removing an entry shifts the fixed indexes after it. The empty captions at 6, 8, 24, 25, 26
    // and 28 receive computed amounts.
    const char* didascalie[kEtichette] = {"Importo1",
                                          "Importo2",
                                          "Titolo",
                                          "Importo3",
                                          "Importo4",
                                          "Suggerimento",
                                          "",
                                          "Riga nr.",
                                          "",
                                          "Costo storico",
                                          "Variazioni esercizi precedenti",
                                          "Variazioni dell'esercizio",
                                          "Ammortamenti",
                                          "Rivalutazioni",
                                          "Svalutazioni",
                                          "Valore al",
                                          "Acquisizioni",
                                          "Alienazioni",
                                          "Spostamenti",
                                          "Svalutazioni",
                                          "Valore al",
                                          "Ammortamenti",
                                          "Rivalutazioni",
                                          "Valore al",
                                          "",
                                          "",
                                          "",
                                          "Totale",
                                          ""};
    for (int n = 0; n < kEtichette; ++n) etichette_[size_t(n)].didascalia = QString::fromUtf8(didascalie[n]);

    const char* descrizioni[kCampi] = {"Sequenza",
                                       "Descrizione",
                                       "Importo 1",
                                       "Importo 2",
                                       "Importo 3",
                                       "Importo 4",
                                       "Costo storico",
                                       "Rivalutazioni anno precedente",
                                       "Ammortamenti anno precedente",
                                       "Svalutazioni anno precedente",
                                       "Acquisizioni",
                                       "Spostamenti",
                                       "Alienazioni",
                                       "Rivalutazioni anno attuale",
                                       "Ammortamenti anno attuale",
                                       "Svalutazioni anno attuale"};
    for (int n = 0; n < kCampi; ++n) {
        ProprietaCampo& p = campi_[size_t(n)];
        p.descrizione = QString::fromUtf8(descrizioni[n]);
        p.minimo = unita(-999999999);
        p.massimo = unita(999999999);
    }
    // These two assignments replace whole records and must follow the loop, which would otherwise
    // overwrite the 1 to 255 range of the sequence with the wide range of the amounts.
    campi_[kSequenza] = {QStringLiteral("Sequenza"), 0, 3, unita(1), unita(255), false, true};
    campi_[kCampoDescrizione] = {QStringLiteral("Descrizione"), 0, 60, {}, {}, true, true};
}

// --- the schedule loaded ----------------------------------------------------------------------

void ModelloProspetto::CaricaProspetto(const DatiProspetto& p, bool progetto) {
    prospetto_ = p;
    presenzaRighe_ = p.presenzaRighe;
    // One of two groups is shown: labels 9 to 26 with the fields from kCosto to kSvalutazioni2, or
    // the plain amounts. The second also turns on labels 6 and 8, which select how a row is read,
    // so ImpostaSchedaRiga must run after a load to narrow them to the type.
    MostraSchedaImmobilizzazioni(Immobilizzazioni());
    MostraCampiImporto(!Immobilizzazioni());
    etichette_[27].visibile = Disinquinamento();
    etichette_[28].visibile = Disinquinamento();
    // The generated case is tested first and so wins over type 33. With progetto the type number
    // is appended to the caption: type 33, not generated, gives "Azzera questo prospetto ( 33)".
    if (p.genera)
        rigenera_ = {QStringLiteral("Rigenera questo prospetto, prelevando gli attuali valori di bilancio"),
                     true};
    else if (p.tipo == 33)
        rigenera_ = {QStringLiteral("Azzera questo prospetto"), true};
    else
        rigenera_ = {
            QString::fromUtf8("Questo prospetto è gestito, solo, manualmente (rigenerazione non attiva)"),
            false};
    // As the language writes a number that is not negative: with a leading blank.
    if (progetto)
        rigenera_.didascalia += QStringLiteral(" (") + (p.tipo >= 0 ? QStringLiteral(" ") : QString()) +
                                QString::number(p.tipo) + u')';
    // The load has replaced the earlier schedule, so changes noted for that one no longer count.
    modificato_ = false;
}

ModelloProspetto::Geometria ModelloProspetto::GeometriaTipo() const {
    if (Immobilizzazioni()) return {1185, 4035, 1260};
    return {3705, 1515, 3780};
}

QString ModelloProspetto::TestoPresenzaRighe() const {
    return presenzaRighe_ ? QStringLiteral("True") : QStringLiteral("False");
}

// The flag is overwritten row by row and the loop stops at the first row whose three amounts have
// a sum other than zero. An empty list leaves the value taken by CaricaProspetto.
void ModelloProspetto::VerificaRigheMovimenti(const std::vector<RigaArchivio>& righe) {
    if (!Movimenti()) return;
    for (const RigaArchivio& r : righe) {
        presenzaRighe_ = !(r.colonne[1] + r.colonne[2] + r.colonne[3]).zero();
        if (presenzaRighe_) break;
    }
}

// --- the grid -----------------------------------------------------------------------------------

void ModelloProspetto::ImpostaColonneVisibili(int numeroColonne) {
    // Colonna1 stays visible from the constructor on. ImpostaSchedaRiga and LarghezzaDescrizione
    // read these flags, so they must be set before either runs.
    colonne_[kColonna2].visibile = numeroColonne > 1;
    colonne_[kColonna3].visibile = numeroColonne > 2;
    colonne_[kColonna4].visibile = numeroColonne > 3;
}

void ModelloProspetto::ImpostaIntestazioniGriglia() {
    // Fills the headings from Colonna1 onwards in the order given. Columns past the end of the
    // list keep their earlier heading: type 11 changes Colonna1 alone.
    const auto intestazioni = [this](std::initializer_list<QString> testi) {
        int n = kColonna1;
        for (const QString& t : testi) colonne_[size_t(n++)].intestazione = t;
    };
    const auto formatoColonna3 = [this] { colonne_[kColonna3].formato = kDecimali; };
    switch (prospetto_.tipo) {
        case 11:
            intestazioni({dataFine_});
            break;
        case 12:
            intestazioni({QStringLiteral("Aliquota")});
            break;
        case 21:
        case 51:
        case 52:
            intestazioni({dataFine_, dataFinePrecedente_});
            break;
        case 31:
        case 32:
            intestazioni({dataFine_, dataFinePrecedente_, QStringLiteral("Variazione")});
            break;
        case 33:
            // The three years before the closing one: a period ending in 2024 gives 2021, 2022 and
            // 2023.
            intestazioni({QString::number(annoFine_ - 3), QString::number(annoFine_ - 2),
                          QString::number(annoFine_ - 1)});
            formatoColonna3();
            break;
        case 41:
            intestazioni(
                {dataFinePrecedente_, QStringLiteral("Incrementi"), QStringLiteral("Decrementi"), dataFine_});
            formatoColonna3();
            break;
        case 42:
            intestazioni({QStringLiteral("Entro 12 mesi"), QStringLiteral("Oltre 12 mesi"),
                          QStringLiteral("Oltre 5 anni"), QStringLiteral("Totale")});
            formatoColonna3();
            break;
        default:
            break;
    }
}

QString ModelloProspetto::formato(int colonna) const {
    // A column without a format of its own shows its amounts as the fill does.
    const QString& f = colonne_[size_t(colonna)].formato;
    return f.isEmpty() ? kDecimali : f;
}

// The amount is kept beside its text, so rounding by the format does not reach the archive:
// 1234.56 shown as a whole number still keeps its cents in valore. An empty format writes the
// plain Italian number.
void ModelloProspetto::imposta(Cella& c, const Valuta& valore, const QString& formato, int stile) const {
    c.testo = formato.isEmpty() ? numero(valore) : vb::Format(valore, formato);
    c.valore = valore;
    c.stile = stile;
}

ModelloProspetto::RigaGriglia ModelloProspetto::RigaDaArchivio(const RigaArchivio& r) {
    // Undoes the whole-number formats that an earlier row may have set at the end of this method;
    // without this they would carry over to a schedule with decimals.
    for (int n : {kColonna1, kColonna2, kColonna4}) colonne_[size_t(n)].formato = kDecimali;
    const auto& c = r.colonne;
    RigaGriglia g;
    imposta(g[kRiga], r.sequenza, {}, kStileCentrato);
    g[kDescrizione] = {r.descrizione, std::nullopt, kStileDescrizione};
    const QString primi = SenzaDecimali() ? kIntero : kDecimali;
    imposta(g[kColonna1], c[1], primi, kStileDestra);
    imposta(g[kColonna2], c[2], primi, kStileDestra);
    imposta(g[kColonna3], c[3], kDecimali, kStileDestra);
    imposta(g[kColonna4], c[4], kDecimali, kStileDestra);
    imposta(g[kId], unita(r.id), {}, kStileNascosta);
    imposta(g[kLivello], r.livello, {}, kStileNascosta);
    g[kTipo] = {r.tipo, std::nullopt, -1};
    for (int n = 5; n <= 10; ++n)
        imposta(g[size_t(kColonna5 + n - 5)], c[size_t(n)], kDecimali, kStileDestra);
    // Only the text becomes the closing and the opening value; the cells keep c[1] and c[2], so
    // saving the row writes cost and revaluations, not totals. Cost 1000, revaluations 200,
    // depreciation 300 and write-downs 50 open at 850; acquisitions 100, disposals 40,
    // depreciation 90 and write-downs 10 then close at 810.
    if (Immobilizzazioni()) {
        const Valuta iniziale = c[1] + c[2] - c[3] - c[4];
        const Valuta finale = iniziale + c[5] + c[6] - c[7] + c[8] - c[9] - c[10];
        g[kColonna1].testo = vb::Format(finale, kDecimali);
        g[kColonna2].testo = vb::Format(iniziale, kDecimali);
    }
    if (Variazione()) g[kColonna3].testo = vb::Format(c[3], kVariazione);
    // Placed after the Variazione() case so that whole numbers replace the two decimals just
    // written when both apply.
    if (SenzaDecimali()) {
        g[kColonna3].testo = vb::Format(c[3], kVariazioneIntera);
        for (int n : {kColonna1, kColonna2, kColonna4}) colonne_[size_t(n)].formato = kIntero;
    }
    return g;
}

// The difference, the total and the closing amount come from members and not from v, so they must
// be up to date with the card's amounts before this call, or the grid receives the figures of an
// earlier state.
ModelloProspetto::RigaGriglia ModelloProspetto::RigaDaScheda(const ValoriScheda& v) {
    for (int n : {kColonna1, kColonna2, kColonna4})
        colonne_[size_t(n)].formato = SenzaDecimali() ? kIntero : kDecimali;
    const auto& i = v.importi;
    RigaGriglia g;
    imposta(g[kRiga], i[kSequenza], {}, kStileCentrato);
    g[kDescrizione] = {v.descrizione, std::nullopt, kStileDescrizione};
    imposta(g[kColonna1], i[2], formato(kColonna1), kStileDestra);
    imposta(g[kColonna2], i[3], formato(kColonna2), kStileDestra);
    // With label 6 visible Colonna3 holds the computed variation, otherwise field 4 as entered;
    // label 8 decides likewise for Colonna4. RigaInScheda makes the same choices, and the two must
    // change together.
    if (etichette_[6].visibile)
        imposta(g[kColonna3], differenza_, SenzaDecimali() ? kVariazioneIntera : kVariazione, kStileDestra);
    else
        imposta(g[kColonna3], i[4], formato(kColonna3), kStileDestra);
    imposta(g[kColonna4], etichette_[8].visibile ? totale_ : i[5], formato(kColonna4), kStileDestra);
    imposta(g[kId], unita(v.id), {}, kStileNascosta);
    imposta(g[kLivello], v.livello, {}, kStileNascosta);
    g[kTipo] = {v.tipo, std::nullopt, -1};
    // Zeroes first, so that these cells have a value in every type. The cases below then overwrite
    // them: fixed assets fill six, Disinquinamento only Colonna5.
    for (int n = kColonna5; n <= kColonne; ++n) imposta(g[size_t(n)], Valuta(), kDecimali, kStileDestra);
    if (Immobilizzazioni()) {
        // Must precede the two texts below, which use valoreFinale_ and valoreIniziale_. As in
        // RigaDaArchivio, text and stored amount differ on purpose in Colonna1 and Colonna2.
        CalcolaImmobilizzazioni(i);
        imposta(g[kColonna1], i[6], kDecimali, kStileDestra);
        g[kColonna1].testo = vb::Format(valoreFinale_, kDecimali);
        imposta(g[kColonna2], i[7], kDecimali, kStileDestra);
        g[kColonna2].testo = vb::Format(valoreIniziale_, kDecimali);
        imposta(g[kColonna3], i[8], formato(kColonna3), kStileDestra);
        imposta(g[kColonna4], i[9], formato(kColonna4), kStileDestra);
        for (int n = 0; n < 6; ++n)
            imposta(g[size_t(kColonna5 + n)], i[size_t(10 + n)], kDecimali, kStileDestra);
    }
    // The grid starts with the closing amount, so the four entered fields move one column to the
    // right: i[2] goes to Colonna2 and i[5] to Colonna5.
    if (Disinquinamento()) {
        imposta(g[kColonna1], chiusura_, kDecimali, kStileDestra);
        imposta(g[kColonna2], i[2], formato(kColonna2), kStileDestra);
        imposta(g[kColonna3], i[3], formato(kColonna3), kStileDestra);
        imposta(g[kColonna4], i[4], formato(kColonna4), kStileDestra);
        imposta(g[kColonna5], i[5], kDecimali, kStileDestra);
    }
    return g;
}

// The reverse of RigaDaArchivio. Amounts are read from valore, with zero for a cell that has none;
// description and type are stored without a value, so their text is taken. Amounts 5 to 10 lie
// beyond the ID, Livello and Tipo columns, hence the two loops.
ModelloProspetto::RigaArchivio ModelloProspetto::ArchivioDaRiga(const RigaGriglia& g) {
    const auto valore = [&g](int n) { return g[size_t(n)].valore.value_or(Valuta()); };
    RigaArchivio r;
    r.id = long(valore(kId).parteIntera());
    r.sequenza = valore(kRiga);
    r.descrizione = g[kDescrizione].testo;
    for (int n = 1; n <= 4; ++n) r.colonne[size_t(n)] = valore(kColonna1 + n - 1);
    for (int n = 5; n <= 10; ++n) r.colonne[size_t(n)] = valore(kColonna5 + n - 5);
    r.livello = valore(kLivello);
    r.tipo = g[kTipo].testo;
    return r;
}

// The description takes what the row number, Colonna1 and the visible amount columns leave. When
// they need more than the usable width the result is 0, not a negative width.
int ModelloProspetto::LarghezzaDescrizione(int utile) const {
    int resto = utile - kLarghezzaRiga - kLarghezzaImporto;
    for (int n : {kColonna2, kColonna3, kColonna4})
        if (colonne_[size_t(n)].visibile) resto -= kLarghezzaImporto;
    return std::max(0, resto);
}

// --- the row card -------------------------------------------------------------------------------

void ModelloProspetto::MostraSchedaImmobilizzazioni(bool mostra) {
    for (int n = 9; n <= 26; ++n) etichette_[size_t(n)].visibile = mostra;
    linee_ = mostra;
    for (int n = kCosto; n <= kSvalutazioni2; ++n) campi_[size_t(n)].visibile = mostra;
}

void ModelloProspetto::MostraCampiImporto(bool mostra) {
    // Labels 2 and 7 belong to neither group and keep their state when the card switches between
    // them.
    for (int n : {0, 1, 3, 4, 5, 6, 8}) etichette_[size_t(n)].visibile = mostra;
    for (int n = kImporto1; n <= kImporto4; ++n) campi_[size_t(n)].visibile = mostra;
}

void ModelloProspetto::prendeColonna(int etichetta, int colonna) {
    // Copies the heading as it is now, so ImpostaIntestazioniGriglia must already have run for the
    // loaded type, or the card shows the captions of the schedule before.
    etichette_[size_t(etichetta)].didascalia = colonne_[size_t(colonna)].intestazione;
}

void ModelloProspetto::ImpostaSchedaRiga() {
    auto& e = etichette_;
    auto& c = campi_;
    // Field 4 follows Colonna4 and not Colonna3, because in types 31 and 32 the third column is a
    // computed variation, shown by label 6. Type 33, whose third column is entered, turns the
    // field on again below.
    e[1].visibile = c[3].visibile = colonne_[kColonna2].visibile;
    e[3].visibile = colonne_[kColonna3].visibile;
    e[4].visibile = c[5].visibile = c[4].visibile = colonne_[kColonna4].visibile;
    e[5].visibile = e[6].visibile = e[8].visibile = false;
    // Restored at each call because type 12 narrows them to a rate from 0 to 100; otherwise the
    // amounts of the next schedule would stay within that range.
    c[2].lunghezza = 14;
    c[2].minimo = unita(-999999999);
    c[2].massimo = unita(999999999);
    // Two decimals unless the type asks for whole numbers, every time: a schedule of whole
    // numbers shown before must not round the amounts of the next one.
    c[2].decimali = c[3].decimali = 2;
    switch (prospetto_.tipo) {
        case 11:
            prendeColonna(0, kColonna1);
            break;
        case 12:
            prendeColonna(0, kColonna1);
            c[2].lunghezza = 5;
            c[2].minimo = Valuta();
            c[2].massimo = unita(100);
            break;
        case 21:
            prendeColonna(0, kColonna1);
            prendeColonna(1, kColonna2);
            break;
        case 31:
        case 32:
        case 33:
            prendeColonna(0, kColonna1);
            prendeColonna(1, kColonna2);
            prendeColonna(3, kColonna3);
            if (prospetto_.tipo == 33)
                c[4].visibile = true;
            else
                e[6].visibile = true;
            if (prospetto_.tipo == 32) {
                c[2].decimali = c[3].decimali = 0;
                colonne_[kColonna1].formato = colonne_[kColonna2].formato = kIntero;
            }
            break;
        case 41:
        case 42:
            prendeColonna(0, kColonna1);
            prendeColonna(1, kColonna2);
            prendeColonna(3, kColonna3);
            prendeColonna(4, kColonna4);
            // In type 41 the fourth amount is entered, and label 5 stays empty until
            // SuggerimentoPer fills it. In type 42 the fourth is a computed total, so label 8
            // takes the place of field 5.
            if (prospetto_.tipo == 41) {
                e[5].visibile = true;
                e[5].didascalia.clear();
            } else {
                c[5].visibile = false;
                e[8].visibile = true;
            }
            break;
        case 52:
            // The card reads from opening to closing while the grid starts with the closing date,
            // so label 0 takes the heading of Colonna2 and label 27 that of Colonna1. The captions
            // follow the order of the terms in CalcolaChiusura.
            e[3].visibile = e[4].visibile = true;
            prendeColonna(0, kColonna2);
            e[1].didascalia = QStringLiteral("Incrementi");
            e[3].didascalia = QStringLiteral("Decrementi");
            e[4].didascalia = QStringLiteral("Disinquinamento");
            prendeColonna(27, kColonna1);
            c[4].visibile = c[5].visibile = true;
            break;
        default:
            break;
    }
    // Label numbers skip 2 while the field numbers run on, hence the table. It is read after the
    // switch so that the descriptions carry the captions of the type: in type 42 field 2 becomes
    // "Valore Entro 12 mesi".
    const int etichette[4] = {0, 1, 3, 4};
    for (int k = 0; k < 4; ++k)
        c[size_t(kImporto1 + k)].descrizione = QStringLiteral("Valore ") + e[size_t(etichette[k])].didascalia;
}

// For the year 2024 the three dates are 31/12/2023, 01/01/2024 and 31/12/2024.
void ModelloProspetto::ImpostaDidascalieImmobilizzazioni() {
    etichette_[15].didascalia = QStringLiteral("Valore al ") + dataFinePrecedente_;
    etichette_[23].didascalia = QStringLiteral("Valore al ") + dataInizio_;
    etichette_[20].didascalia = QStringLiteral("Valore al ") + dataFine_;
}

// The sequence follows the highest one: 7 gives 8, and no rows at all give 1. The computed members
// are cleared because they still hold the figures of the row shown before.
ModelloProspetto::ValoriScheda ModelloProspetto::NuovaRiga(std::optional<Valuta> sequenzaMassima) {
    ValoriScheda v;
    v.livello = unita(5);
    v.importi[kSequenza] = sequenzaMassima ? *sequenzaMassima + unita(1) : unita(1);
    differenza_ = totale_ = chiusura_ = Valuta();
    return v;
}

ModelloProspetto::ValoriScheda ModelloProspetto::RigaInScheda(const RigaGriglia& g) {
    const auto valore = [&g](int n) { return g[size_t(n)].valore.value_or(Valuta()); };
    ValoriScheda v;
    v.id = long(valore(kId).parteIntera());
    v.livello = valore(kLivello);
    // Leaves exactly one character: the first of the text, or a blank when the cell is empty.
    v.tipo = g[kTipo].testo.isEmpty() ? QStringLiteral(" ") : g[kTipo].testo.left(1);
    v.descrizione = g[kDescrizione].testo;
    auto& i = v.importi;
    i[kSequenza] = valore(kRiga);
    // Values are read, not texts, since the texts of Colonna1 and Colonna2 are totals here. The
    // early return leaves the difference, total and closing members untouched.
    if (Immobilizzazioni()) {
        for (int n = 0; n < 4; ++n) i[size_t(kCosto + n)] = valore(kColonna1 + n);
        for (int n = 0; n < 6; ++n) i[size_t(kCosto + 4 + n)] = valore(kColonna5 + n);
        return v;
    }
    i[2] = valore(kColonna1);
    i[3] = valore(kColonna2);
    // Cleared first because only the figures that suit the type are set below. They are taken from
    // the grid as stored, without a new calculation.
    differenza_ = totale_ = chiusura_ = Valuta();
    if (etichette_[6].visibile)
        differenza_ = valore(kColonna3);
    else
        i[4] = valore(kColonna3);
    if (etichette_[8].visibile)
        totale_ = valore(kColonna4);
    else
        i[5] = valore(kColonna4);
    // Undoes the shift of one column made by RigaDaScheda, replacing the amounts read above.
    if (Disinquinamento()) {
        i[2] = valore(kColonna2);
        i[3] = valore(kColonna3);
        i[4] = valore(kColonna4);
        i[5] = valore(kColonna5);
        chiusura_ = valore(kColonna1);
    }
    return v;
}

// --- computed values ----------------------------------------------------------------------------

void ModelloProspetto::didascaliaValore(int etichetta, const Valuta& valore, bool intero) {
    etichette_[size_t(etichetta)].didascalia = vb::Format(valore, intero ? kEtichettaIntera : kEtichetta);
}

// A hidden label means that the type has no difference: the result is left at zero and the caption
// unchanged. The visibility must therefore be settled by ImpostaSchedaRiga beforehand.
void ModelloProspetto::CalcolaDifferenza(const Importi& i) {
    differenza_ = Valuta();
    if (!etichette_[6].visibile) return;
    differenza_ = i[2] - i[3];
    didascaliaValore(6, differenza_, SenzaDecimali());
}

// With 300 due within twelve months and 700 beyond, 200 of them past five years, the total is
// 1000; RigaDaScheda puts it in Colonna4.
void ModelloProspetto::CalcolaTotale(const Importi& i) {
    totale_ = Valuta();
    if (!etichette_[8].visibile) return;
    // Due within and beyond twelve months: the amount beyond five years is part of the
    // second, so it is not added again.
    totale_ = i[2] + i[3];
    didascaliaValore(8, totale_);
}

void ModelloProspetto::CalcolaChiusura(const Importi& i) {
    chiusura_ = Valuta();
    if (!etichette_[28].visibile) return;
    // An opening amount of 1000, increases of 200, decreases of 150 and a Disinquinamento of 50
    // close at 1100.
    chiusura_ = i[2] + i[3] - i[4] + i[5];
    didascaliaValore(28, chiusura_);
}

void ModelloProspetto::CalcolaImmobilizzazioni(const Importi& i) {
    valoreIniziale_ = i[6] + i[7] - i[8] - i[9];
    valoreFinale_ = valoreIniziale_ + i[10] + i[11] - i[12] + i[13] - i[14] - i[15];
    // The opening value goes to two labels, as the value at the end of one period is also that at
    // the start of the next.
    didascaliaValore(24, valoreIniziale_);
    didascaliaValore(25, valoreIniziale_);
    didascaliaValore(26, valoreFinale_);
}

// Labels 6, 8 and 28 receive the members as NuovaRiga or RigaInScheda left them. Fixed assets are
// recomputed from the amounts, because reading a row does not set their two values.
void ModelloProspetto::MostraValoriCalcolati(const Importi& i) {
    didascaliaValore(6, differenza_, SenzaDecimali());
    didascaliaValore(8, totale_);
    didascaliaValore(28, chiusura_);
    if (Immobilizzazioni()) CalcolaImmobilizzazioni(i);
}

void ModelloProspetto::CalcoliDopoConvalida(int campo, const Importi& i) {
    // No check of the type is needed: both calculations stop with a zero result when their label
    // is hidden.
    if (campo == 2 || campo == 3) CalcolaDifferenza(i);
    if (campo >= 2 && campo <= 4) CalcolaTotale(i);
}

void ModelloProspetto::CalcoliSchedaValidate(int campo, const Importi& i) {
    // Sequence and description fall outside both ranges, since no computed amount depends on them.
    if (campo >= kImporto1 && campo <= kImporto4)
        CalcolaChiusura(i);
    else if (campo >= kCosto && campo <= kSvalutazioni2)
        CalcolaImmobilizzazioni(i);
}

// The rule is field 2 + field 3 = field 4 + field 5, and each amount field is offered the figure
// that satisfies it given the other three. With 1000, 300, 200 and 1100, field 4 gets 1000 + 300 -
// 1100 = 200.
ModelloProspetto::Suggerimento ModelloProspetto::SuggerimentoPer(int campo, const Importi& i) {
    Suggerimento s;
    switch (campo) {
        case kSequenza:
        case kCampoDescrizione:
            s = {kImporto1 + 1, 700, {}};
            // These two fields have no amount to offer, so the caption only reports a row out of
            // balance: 1000 + 300 - 200 - 1000 leaves 100 and shows "Squadratura", while a
            // balanced row gives an empty caption.
            if (!(i[2] + i[3] - i[4] - i[5]).zero()) s.didascalia = QStringLiteral("Squadratura");
            break;
        case 2:
            s = {campo, 0, vb::Format(i[4] + i[5] - i[3], kDecimali)};
            break;
        case 3:
            s = {campo, 0, vb::Format(i[4] + i[5] - i[2], kDecimali)};
            break;
        case 4:
            s = {campo, 0, vb::Format(i[2] + i[3] - i[5], kDecimali)};
            break;
        case 5:
            s = {campo, 0, vb::Format(i[2] + i[3] - i[4], kDecimali)};
            break;
        default:
            // Returns before label 5 is written, so the other fields leave its caption as it was.
            return s;
    }
    etichette_[5].didascalia = s.didascalia;
    return s;
}
