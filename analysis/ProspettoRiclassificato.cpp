/*
 * Fills a grid model with the lines of a statement and keeps its totals, percentages and colours
 * up to date. CaricaAnalisi builds the rows from the query and ends in CalcolaTotali, which writes
 * the total lines and then runs the percentage passes. The grid cells are the only store of the
 * amounts: the calculations look rows up by code, read them from the cells and write back through
 * Scrivi. Rows and columns count from 1 in the public methods and from 0 in the grid, hence the "-
 * 1" at the calls. The input year, held as a flag, decides which amount column is white and which
 * header carries the euro sign.
 */
#include "analysis/ProspettoRiclassificato.h"

#include "analysis/IconaDettagli.h"
#include "analysis/Quoziente.h"
#include "archive/qdGestioneStringhe.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/ImportiAnalisi.h"
#include "formframe/GrigliaDati.h"
#include "platform/db/Database.h"
#include "platform/vb/Formato.h"

#include <QFont>
#include <algorithm>
#include <vector>

// Grey marks cells that take no input and white those of the input year; blue is for highlighted
// lines and totals, red for an amount that differs from the one loaded.
const QColor ProspettoRiclassificato::kGrigio(242, 242, 242);
const QColor ProspettoRiclassificato::kBianco(255, 255, 255);
const QColor ProspettoRiclassificato::kBlu(0, 0, 255);
const QColor ProspettoRiclassificato::kRosso(255, 0, 0);
const QColor ProspettoRiclassificato::kNero(0, 0, 0);

namespace {

using qdGriglia::Cella;

// The format shows whole units only, but the exact amount stays in the cell's value. Sums and
// percentages read that value, never the text, so rounding for display does not add up.
const QString kFormatoImporto = QStringLiteral("#,##0");
const QString kFormatoPercentuale = QStringLiteral("##0.00");

// The font of a line's description: the grids' face at 8 points, bold or regular.
QFont fontDescrizione(bool grassetto) {
    QFont f;
    f.setPointSize(8);
    f.setBold(grassetto);
    return f;
}

// A null or empty field counts as zero, so a line without an amount still takes part in the sums.
vb::Valuta importo(const vb::Variante& v) {
    return v.IsNull() || v.IsEmpty() ? vb::Valuta() : v.CCur();
}

}  // namespace

// What a cell looks like apart from its text and value.
struct ProspettoRiclassificato::Stile {
    int testo = qdGriglia::kSinistra;
    QColor sfondo;
    QColor colore;
    QVariant font;  // none: the grid's own
    // False makes Scrivi remove the icon and its marker from the cell it writes.
    bool icona = false;
};

namespace {

// A null valore makes a cell of text alone, without an amount. Colours and font are stored as
// roles only when valid, so an omitted one leaves no entry.
Cella cella(const QString& testo, const vb::Valuta* valore, int stile, const QColor& sfondo,
            const QColor& colore, const QVariant& font = {}) {
    Cella c;
    c.testo = testo;
    if (valore) {
        c.valore = *valore;
        c.conValore = true;
    }
    c.stile = stile;
    c.ruoli = std::make_unique<QHash<int, QVariant>>();
    if (sfondo.isValid()) c.ruoli->insert(Qt::BackgroundRole, sfondo);
    if (colore.isValid()) c.ruoli->insert(Qt::ForegroundRole, colore);
    if (font.isValid()) c.ruoli->insert(Qt::FontRole, font);
    return c;
}

}  // namespace

ProspettoRiclassificato::ProspettoRiclassificato(const ImpostazioniProspetto& impostazioni,
                                                 qdGriglia::ModelloGriglia& celle)
    : imp_(impostazioni), celle_(celle) {
    // Both references are kept, not copied: the settings and the grid model must outlive this
    // object. The columns are set only when their number differs.
    if (celle_.columnCount() != kColonne) celle_.ImpostaColonne(kColonne);
    celle_.ImpostaIntestazione(kDescrizione - 1, QStringLiteral("Descrizione"));
    celle_.ImpostaIntestazione(kPercentualeAttuale - 1, QStringLiteral("%"));
    celle_.ImpostaIntestazione(kPercentualePrecedente - 1, QStringLiteral("%"));
}

void ProspettoRiclassificato::ImpostaEtichette(const QDate& inizioEsercizio, const QDate& fineEsercizio) {
    // The previous year is labelled with the day before the current one starts: a start on
    // 01/01/2024 gives 31/12/2023. Both labels are stored because CambiaAnnoInput rebuilds the
    // headers from them.
    etichettaPrecedente_ = vb::Format(inizioEsercizio.addDays(-1), QStringLiteral("dd/mm/yyyy"));
    etichettaAttuale_ = vb::Format(fineEsercizio, QStringLiteral("dd/mm/yyyy"));
    const QString euro = QStringLiteral(" (€)");
    celle_.ImpostaIntestazione(kAnnoAttuale - 1, etichettaAttuale_ + (inputAttuale_ ? euro : QString()));
    celle_.ImpostaIntestazione(kAnnoPrecedente - 1,
                               etichettaPrecedente_ + (inputAttuale_ ? QString() : euro));
}

bool ProspettoRiclassificato::CaricaAnalisi(vb::Errore* causa) {
    db::Recordset rs;
    bool aperto = false;
    // Without the connection nothing is read and causa stays untouched, so a false answer does not
    // always come with an error.
    if (qdGestioneTabelle::EsisteConnessione(QStringLiteral("dbEsercizio"))) {
        try {
            rs.Open(imp_.query, qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")),
                    db::adOpenStatic, db::adLockBatchOptimistic);
            aperto = true;
        } catch (const vb::Errore& e) {
            if (causa) *causa = e;
            aperto = false;  // the statement's query cannot be run: the rows stay as they are
        }
    }
    // A group the year holds without its details counts on its first detail row.
    QHash<QString, ImportiAnalisi::Importi> aggiunti;
    // The additional amounts are fetched before any row is built. If this fails, the load counts
    // as failed as a whole and the old rows stay, rather than showing lines with part of their
    // amounts.
    if (aperto) {
        try {
            aggiunti = ImportiAnalisi::PerSigla(qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")),
                                                imp_.colonnaSigla);
        } catch (const vb::Errore& e) {
            if (causa) *causa = e;
            aperto = false;
        }
    }
    if (aperto) {
        // Rows are gathered here and handed to the grid in one go after the loop, so the grid
        // keeps its old rows while the query is being read.
        std::vector<std::vector<Cella>> righe;
        QHash<QString, long> righeSigla;
        const bool conSequenza = rs.HasField(QStringLiteral("Sequenza"));
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString sigla = rs.Value(QStringLiteral("Sigla")).testo();
            const vb::Variante livelloCampo = rs.Value(QStringLiteral("Livello"));
            // A null level reads as 0, which under LivelloSotto2 makes the line highlighted like
            // levels 0 and 1.
            const long livello = livelloCampo.IsNull() ? 0 : long(livelloCampo.CLng());
            const QString tipo = rs.Value(QStringLiteral("Tipo")).testo();
            const QString descri = rs.Value(QStringLiteral("Descri")).testo();
            const ImportiAnalisi::Importi aggiunto = aggiunti.value(sigla);
            // A code with no additional amounts gets a default entry from the hash, so the sum
            // leaves the field's amount as it is.
            const vb::Valuta attuale = importo(rs.Value(QStringLiteral("AnnoAttuale"))) + aggiunto.attuale;
            const vb::Valuta precedente =
                importo(rs.Value(QStringLiteral("AnnoPrecedente"))) + aggiunto.precedente;
            const long riga = long(righe.size()) + 1;

            const bool evidenza = imp_.evidenza == ImpostazioniProspetto::Evidenza::LivelloSotto2
                                      ? livello < 2
                                      : tipo == QLatin1String("M");
            const QColor colore = evidenza ? kBlu : kNero;
            // Lines of type "M" are totals and stay grey even in the input year's column; the
            // other year's column is grey on each line.
            const QColor sfondoImporti = tipo == QLatin1String("M") ? kGrigio : kBianco;
            const QVariant font = fontDescrizione(evidenza);
            const int destra = qdGriglia::kDestra;
            const int descrizione = qdGriglia::kSinistra | qdGriglia::kACapo | qdGriglia::kPuntiniFinali;

            std::vector<Cella> r(kColonne);
            r[kCodice - 1] = cella(sigla, nullptr, qdGriglia::kSinistra, {}, {});
            r[kDescrizione - 1] = cella(descri, nullptr, descrizione, kGrigio, colore, font);
            r[kAnnoAttuale - 1] = cella(vb::Format(attuale, kFormatoImporto), &attuale, destra,
                                        inputAttuale_ ? sfondoImporti : kGrigio, colore);
            vb::Valuta percentuale;
            QString testoPercentuale = vb::Format(percentuale, kFormatoPercentuale);
            // Both percentage columns start from the same value: 100 for the base lines, 0 for the
            // rest. The passes run by CalcolaTotali later overwrite the rows they cover.
            if (imp_.basi100.contains(sigla)) {
                percentuale = vb::Valuta::daIntero(100);
                testoPercentuale = vb::Format(percentuale, kFormatoPercentuale);
            }
            if (imp_.sequenzaSenzaPercentuale && conSequenza) {
                const vb::Variante sequenza = rs.Value(QStringLiteral("Sequenza"));
                // Tested after the base lines, so from 3050 on the text is blank even for a code
                // listed in basi100. A null Sequenza keeps its percentage.
                if (!sequenza.IsNull() && sequenza.CLng() >= 3050) {
                    percentuale = vb::Valuta();
                    testoPercentuale.clear();
                }
            }
            r[kPercentualeAttuale - 1] = cella(testoPercentuale, &percentuale, destra, kGrigio, colore);
            r[kPercentualePrecedente - 1] = cella(testoPercentuale, &percentuale, destra, kGrigio, colore);
            r[kAnnoPrecedente - 1] = cella(vb::Format(precedente, kFormatoImporto), &precedente, destra,
                                           inputAttuale_ ? kGrigio : sfondoImporti, colore);
            // A heading keeps its cells but loses their texts and amounts, so it adds nothing if a
            // total names it.
            if (imp_.intestazioni.contains(sigla)) {
                const vb::Valuta zero;
                for (int c : {kAnnoAttuale, kPercentualeAttuale, kPercentualePrecedente, kAnnoPrecedente}) {
                    r[c - 1].testo.clear();
                    r[c - 1].valore = zero;
                }
            }
            r[kTipo - 1] = cella(tipo, nullptr, qdGriglia::kSinistra, {}, {});
            const vb::Valuta valoreLivello = vb::Valuta::daIntero(livello);
            r[kLivello - 1] = cella(QString::number(livello), &valoreLivello, qdGriglia::kSinistra, {}, {});
            r[kSegno - 1] = cella({}, nullptr, -1, {}, {});
            r[kIcona - 1] = cella({}, nullptr, qdGriglia::kDestra, {}, {});
            // An empty type marks a line that can open its details. The marker role is what
            // HaIcona reads; the decoration is only the picture.
            if (tipo.isEmpty()) {
                r[kIcona - 1].ruoli->insert(Qt::DecorationRole, IconaDettagli::Immagine());
                r[kIcona - 1].ruoli->insert(kRuoloIcona, true);
            }
            // These two columns keep the amounts as loaded. ConfermaImporto compares against them,
            // so nothing else should write here.
            r[kAnnoAttualeIniziale - 1] =
                cella(vb::Format(attuale, kFormatoImporto), &attuale, qdGriglia::kSinistra, {}, {});
            r[kAnnoPrecedenteIniziale - 1] =
                cella(vb::Format(precedente, kFormatoImporto), &precedente, qdGriglia::kSinistra, {}, {});
            // The row number is where the second percentage pass starts from. When several rows
            // carry the code, the last one read wins.
            if (!imp_.codiceSecondoPassaggio.isEmpty() && sigla == imp_.codiceSecondoPassaggio)
                rigaRicordata_ = static_cast<qint16>(riga);
            // The first row wins when a code is repeated, matching the top-down search in
            // RigaSigla.
            if (!righeSigla.contains(sigla)) righeSigla.insert(sigla, riga);
            righe.push_back(std::move(r));
        }
        rs.Close();
        numeroRighe_ = long(righe.size());
        righeSigla_ = std::move(righeSigla);
        celle_.Carica(std::move(righe));
    }
    // Runs after a failed load too, on whatever rows the grid still holds.
    CalcolaTotali();
    return aperto;
}

long ProspettoRiclassificato::Righe() const {
    return celle_.rowCount();
}

long ProspettoRiclassificato::RigaSigla(const QString& cSigla) const {
    // The remembered row is trusted only if its cell still carries the code; otherwise the rows
    // are searched from the top. 0 means no such row, which callers must test before subtracting
    // 1.
    const long r = righeSigla_.value(cSigla, 0);
    // The index belongs to the rows of the last load; rows put in by other means are looked up.
    if (r >= 1 && r <= Righe() && celle_.Testo(int(r - 1), kCodice - 1) == cSigla) return r;
    for (long i = 1; i <= Righe(); ++i)
        if (celle_.Testo(int(i - 1), kCodice - 1) == cSigla) return i;
    return 0;
}

vb::Valuta ProspettoRiclassificato::ValoreSigla(const QString& cSigla, bool lAnnoAttuale) const {
    const long r = RigaSigla(cSigla);
    if (r == 0) return vb::Valuta();
    return celle_.Valore(int(r - 1), (lAnnoAttuale ? kAnnoAttuale : kAnnoPrecedente) - 1);
}

void ProspettoRiclassificato::Scrivi(int r0, int c0, const QString& testo, const vb::Valuta& valore,
                                     const Stile& stile) {
    // Text and value are written together so that they cannot drift apart. The style replaces the
    // cell's earlier one whole: a style without a font clears the font role, and a red amount
    // turns to the new colour.
    celle_.ImpostaTesto(r0, c0, testo);
    celle_.ImpostaValore(r0, c0, valore);
    celle_.ImpostaStile(r0, c0, stile.testo);
    celle_.ImpostaRuolo(r0, c0, Qt::BackgroundRole, stile.sfondo);
    celle_.ImpostaRuolo(r0, c0, Qt::ForegroundRole, stile.colore);
    celle_.ImpostaRuolo(r0, c0, Qt::FontRole, stile.font);
    if (!stile.icona) {
        celle_.ImpostaRuolo(r0, c0, Qt::DecorationRole, QVariant());
        celle_.ImpostaRuolo(r0, c0, kRuoloIcona, QVariant());
    }
}

void ProspettoRiclassificato::ImpostaValoreSigla(const QString& cSigla, const vb::Valuta& nValore,
                                                 bool lAnnoAttuale) {
    const long r = RigaSigla(cSigla);
    // A code the statement does not carry is passed over silently, so a total without a line of
    // its own is simply not stored.
    if (r == 0) return;
    const bool totale = RigaTotale(r);
    const bool colonnaInput = lAnnoAttuale == inputAttuale_;
    Stile s;
    s.testo = qdGriglia::kDestra;
    s.colore = totale ? kBlu : kNero;
    // White is left only for a line that is not a total, in the input year's column.
    s.sfondo = totale || !colonnaInput ? kGrigio : kBianco;
    Scrivi(int(r - 1), (lAnnoAttuale ? kAnnoAttuale : kAnnoPrecedente) - 1,
           vb::Format(nValore, kFormatoImporto), nValore, s);
}

void ProspettoRiclassificato::CalcolaTotali() {
    // The order of the list matters: each total is written to the grid before the next is
    // computed, so a later one can take an earlier one as operand. With A = 500 added and B = 200
    // subtracted the result is 300; a missing operand counts as 0.
    for (const TotaleProspetto& t : imp_.totali) {
        for (bool anno : {true, false}) {
            vb::Valuta totale;
            for (const auto& [segno, codice] : t.operandi)
                totale = segno < 0 ? totale - ValoreSigla(codice, anno) : totale + ValoreSigla(codice, anno);
            ImpostaValoreSigla(t.codice, totale, anno);
        }
    }
    // Percentages come after all the totals because their bases and amounts may be total lines.
    // The second pass follows the first and overwrites it wherever their ranges meet.
    for (bool anno : {true, false}) CalcolaPercentuali(true, anno);
    if (!imp_.baseSecondo.isEmpty())
        for (bool anno : {true, false}) CalcolaPercentuali(false, anno);
}

void ProspettoRiclassificato::CalcolaPercentuali(bool primo, bool lAnnoAttuale) {
    const QString& codiceBase = primo ? imp_.basePrimo : imp_.baseSecondo;
    const vb::Valuta base = ValoreSigla(codiceBase, lAnnoAttuale);
    // Nothing can be divided by a zero base, so the whole column is left as it stands.
    if (base.zero()) return;
    // The first pass skips row 1 and ends just above the row with finePrimo, or at the last row
    // when no row has that code: found on row 12, it covers rows 2 to 11. The second runs from
    // below the remembered row to the end: 20 remembered gives 21 onwards. Texts blanked at
    // loading stay blank only on rows that no pass writes.
    long da = 2, a = Righe();
    if (primo) {
        for (long r = 1; r <= Righe(); ++r)
            if (celle_.Testo(int(r - 1), kCodice - 1) == imp_.finePrimo) {
                a = r - 1;
                break;
            }
    } else {
        da = rigaRicordata_ + 1;
    }
    const int colonnaImporto = (lAnnoAttuale ? kAnnoAttuale : kAnnoPrecedente) - 1;
    const int colonnaPercentuale = (lAnnoAttuale ? kPercentualeAttuale : kPercentualePrecedente) - 1;
    Stile s;
    s.testo = qdGriglia::kDestra;
    s.sfondo = kGrigio;
    for (long r = std::max(1L, da); r <= a; ++r) {
        // An amount of 250 on a base of 1000 gives 25, rounded to two decimals.
        const auto percentuale = Quoziente::Percentuale(celle_.Valore(int(r - 1), colonnaImporto), base);
        if (!percentuale) continue;  // beyond the amount type's range: the cell keeps its text
        s.colore = RigaTotale(r) ? kBlu : kNero;
        Scrivi(int(r - 1), colonnaPercentuale, vb::Format(*percentuale, kFormatoPercentuale), *percentuale,
               s);
    }
}

bool ProspettoRiclassificato::CambiaAnnoInput(int colonna) {
    if (colonna != kAnnoAttuale && colonna != kAnnoPrecedente) return false;
    inputAttuale_ = colonna == kAnnoAttuale;
    // The headers are rebuilt from the stored labels, so ImpostaEtichette must have run for the
    // dates to appear.
    const QString euro = QStringLiteral(" (€)");
    celle_.ImpostaIntestazione(kAnnoAttuale - 1, etichettaAttuale_ + (inputAttuale_ ? euro : QString()));
    celle_.ImpostaIntestazione(kAnnoPrecedente - 1,
                               etichettaPrecedente_ + (inputAttuale_ ? QString() : euro));
    for (long r = 1; r <= Righe(); ++r) {
        // Total lines are grey in both years and need no change. On the others only the background
        // is set, so an amount already marked red stays red when the input year changes.
        if (RigaTotale(r)) continue;
        celle_.ImpostaRuolo(int(r - 1), kAnnoAttuale - 1, Qt::BackgroundRole,
                            inputAttuale_ ? kBianco : kGrigio);
        celle_.ImpostaRuolo(int(r - 1), kAnnoPrecedente - 1, Qt::BackgroundRole,
                            inputAttuale_ ? kGrigio : kBianco);
    }
    return true;
}

bool ProspettoRiclassificato::RigaTotale(long riga) const {
    // The type column decides, not the colour: under LivelloSotto2 a line can be blue without
    // being a total.
    return celle_.Testo(int(riga - 1), kTipo - 1) == QLatin1String("M");
}

QString ProspettoRiclassificato::ConfermaImporto(long riga, int colonna, const vb::Valuta& valore) {
    const bool attuale = colonna == kAnnoAttuale;
    const vb::Valuta iniziale = Valore(riga, attuale ? kAnnoAttualeIniziale : kAnnoPrecedenteIniziale);
    Stile s;
    s.testo = qdGriglia::kDestra;
    s.sfondo = attuale == inputAttuale_ ? kBianco : kGrigio;
    // The comparison is with the loaded amount, not the last one typed: 1000 changed to 1200 turns
    // red, and typing 1000 again brings back black.
    s.colore = valore == iniziale ? kNero : kRosso;
    const QString testo = vb::Format(valore, kFormatoImporto);
    // Only this cell changes. Totals and percentages that depend on it follow when CalcolaTotali
    // is called.
    Scrivi(int(riga - 1), colonna - 1, testo, valore, s);
    return testo;
}

bool ProspettoRiclassificato::HaIcona(long riga) const {
    // A cell that was never marked has no value in this role, which reads as false.
    return celle_.data(celle_.index(int(riga - 1), kIcona - 1), kRuoloIcona).toBool();
}

QString ProspettoRiclassificato::Testo(long riga, int colonna) const {
    return celle_.Testo(int(riga - 1), colonna - 1);
}
vb::Valuta ProspettoRiclassificato::Valore(long riga, int colonna) const {
    return celle_.Valore(int(riga - 1), colonna - 1);
}
QColor ProspettoRiclassificato::Sfondo(long riga, int colonna) const {
    return celle_.data(celle_.index(int(riga - 1), colonna - 1), Qt::BackgroundRole).value<QColor>();
}
QColor ProspettoRiclassificato::ColoreTesto(long riga, int colonna) const {
    return celle_.data(celle_.index(int(riga - 1), colonna - 1), Qt::ForegroundRole).value<QColor>();
}
bool ProspettoRiclassificato::Grassetto(long riga, int colonna) const {
    return celle_.data(celle_.index(int(riga - 1), colonna - 1), Qt::FontRole).value<QFont>().bold();
}

QString ProspettoRiclassificato::NomeFile(const QString& codiceDitta) const {
    return qdGestioneStringhe::FiltraAlfanumerico(imp_.didascalia + codiceDitta, true);
}
