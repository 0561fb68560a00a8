/*
 * Turns one stored schedule into RTF in two passes. CreaRtfProspetto reads the Macro row, lets
 * disposizione and colonneMostrate choose the headings and the source columns, then reads the
 * detail rows into memory and collects their formatted figures. One character size is derived from
 * those figures, so the output is put together only once the last of them, totals included, is
 * known. Type 51 takes its own path through Immobilizzazione and schedaImmobilizzazione. The two
 * layout switches are separate and must change together.
 */
#include "notes/RtfProspetto.h"

#include "archive/mDittaInLinea.h"
#include "notes/LettureNominate.h"
#include "notes/qdRichText.h"
#include "platform/vb/Formato.h"

#include <algorithm>
#include <array>
#include <vector>

namespace RtfProspetto {

namespace {

using namespace qdRichText;

const QString kFormatoImporto = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kFormatoIntero = QStringLiteral("#,##0;(#,##0)");

// The table's columns: width, heading and alignment prefix of each.
struct Colonne {
    QList<int> larghezze;
    TestiRtf intestazioni;
    TestiRtf allineamenti;
};

struct Date {
    QString fine;            // end of the fiscal year, dd/mm/yyyy
    QString finePrecedente;  // the day before its start
    QString inizio;          // its start
    int anno = 0;            // the year in which it ends
};

QByteArray grassetto(const QString& testo) {
    return GrassettoRtf(1) + TestoRtf(testo) + GrassettoRtf(0);
}

// The first column is aligned left and the others right, up to the number of widths; the headings
// may be fewer. An empty heading stays an empty cell without bold marks.
Colonne colonne(std::initializer_list<int> larghezze, std::initializer_list<QString> intestazioni) {
    Colonne c;
    c.larghezze = larghezze;
    for (const QString& t : intestazioni) c.intestazioni << (t.isEmpty() ? QByteArray() : grassetto(t));
    c.allineamenti << AllineaSinistraRtf();
    while (c.allineamenti.size() < c.larghezze.size()) c.allineamenti << AllineaDestraRtf();
    return c;
}

// The count must already lie within 1 to 4, because the default branch takes whatever is not 1, 2
// or 3. The type is looked at inside each branch, so type 41 with three columns gets the general
// three-column headings, not its own.
Colonne disposizione(int colonneImporti, int tipo, const QString& titolo, const Date& d) {
    const QString descrizione = QStringLiteral("Descrizione");
    switch (colonneImporti) {
        case 1:
            // One heading for two columns: the row is written as a definition without cells.
            return colonne({70, 30}, {QString()});
        case 2:
            if (tipo == 21) return colonne({50, 25, 25}, {descrizione, d.fine, d.finePrecedente});
            // Type 52 counts as two amount columns but shows five, hence six widths;
            // colonneMostrate returns the five columns that go under these headings.
            if (tipo == 52)
                return colonne({55, 25, 25, 25, 25, 25},
                               {descrizione, d.finePrecedente, QStringLiteral("Incrementi"),
                                QStringLiteral("Decrementi"), QStringLiteral("Disinquin."), d.fine});
            // No layout of its own: three columns of the least width, no headings.
            return {QList<int>(3, 0), TestiRtf(3), TestiRtf(3)};
        case 3:
            // The years are the three before the one in which the fiscal year ends: 2024 gives
            // 2021, 2022 and 2023.
            if (tipo == 33)
                return colonne({90, 30, 30, 30}, {titolo, QString::number(d.anno - 3),
                                                  QString::number(d.anno - 2), QString::number(d.anno - 1)});
            return colonne({90, 30, 30, 30},
                           {descrizione, d.fine, d.finePrecedente, QStringLiteral("Variazione")});
        default:
            if (tipo == 41)
                return colonne({80, 25, 25, 25, 25},
                               {descrizione, d.finePrecedente, QStringLiteral("Incrementi"),
                                QStringLiteral("Decrementi"), d.fine});
            if (tipo == 42)
                return colonne({80, 25, 25, 25, 25},
                               {descrizione, QStringLiteral("Entro 12 mesi"), QStringLiteral("Oltre 12 mesi"),
                                QStringLiteral("Oltre 5 anni"), QStringLiteral("Totale")});
            return colonne({80, 25, 25, 25, 25}, {descrizione, {}, {}, {}, {}});
    }
}

// The amount columns that a row shows, in the order of its cells.
QList<int> colonneMostrate(int colonneImporti, int tipo) {
    switch (colonneImporti) {
        case 1:
            return {1};
        case 2:
            // For type 52 Colonna1 is the closing figure and goes last, under the end date, so
            // table columns 1 to 5 take Colonna2, 3, 4, 5 and 1.
            return tipo == 52 ? QList<int>{2, 3, 4, 5, 1} : QList<int>{1, 2};
        case 3:
            return {1, 2, 3};
        default:
            return {1, 2, 3, 4};
    }
}

vb::Valuta colonna(const db::Recordset& rs, int n) {
    // An empty field counts as zero, so it can be added and formatted like the others.
    return rs.Value(QStringLiteral("Colonna%1").arg(n)).Nz(vb::Variante(vb::Valuta())).CCur();
}

// Stacks the texts as lines of one cell. The card sets labels and figures in neighbouring cells,
// which line up only while both have the same number of lines.
QByteArray righe(std::initializer_list<QString> testi) {
    QByteArray r;
    for (const QString& t : testi) {
        if (!r.isEmpty()) r += " \\par\r\n";
        r += TestoRtf(t);
    }
    return r;
}

// A fixed-asset row: its name and its ten columns.
struct Immobilizzazione {
    QString descrizione;
    std::array<vb::Valuta, 11> c{};
    // Value at the start of the year, from the movements of earlier years: 1000 + 200 - 300 - 50
    // gives 850.
    vb::Valuta iniziale() const { return c[1] + c[2] - c[3] - c[4]; }
    // Goes on from the starting value: 850 + 100 + 0 - 50 + 0 - 80 - 20 gives 800. Transfers
    // (c[6]) are added with the sign they have, disposals (c[7]) are subtracted.
    vb::Valuta finale() const { return iniziale() + c[5] + c[6] - c[7] + c[8] - c[9] - c[10]; }
    // The figures of its card, in the order of the card's two columns of amounts.
    QStringList importi() const {
        const auto F = [](const vb::Valuta& v) { return vb::Format(v, kFormatoImporto); };
        // The starting value appears twice, at 4 to close the left column and at 5 to open the
        // right one. schedaImmobilizzazione picks these thirteen texts by position, so both must
        // keep the same order.
        return {F(c[1]), F(c[2]), F(c[3]), F(c[4]), F(iniziale()), F(iniziale()), F(c[5]),
                F(c[6]), F(c[7]), F(c[8]), F(c[9]), F(c[10]),      F(finale())};
    }
};

Immobilizzazione immobilizzazione(const db::Recordset& rs) {
    Immobilizzazione r;
    r.descrizione = rs.Value(QStringLiteral("Descrizione")).testo();
    for (int i = 1; i <= 10; ++i) r.c[i] = colonna(rs, i);
    return r;
}

// The card of a fixed-asset row: its name, the two headings, the position at the start of
// the year and the movements of the year; every cell in the schedule's face.
QByteArray schedaImmobilizzazione(const Immobilizzazione& v, const Date& d, int faccia) {
    const QStringList F = v.importi();
    const auto f = [faccia](const QByteArray& t) { return ConDimensioneRtf(t, faccia); };
    QByteArray r;
    // The card's three tables share a total width of 150: one cell of 150, two of 75, then 45 + 30
    // + 45 + 30.
    QList<int> nome{150};
    r += RigaTabellaRtf(nome, {f(grassetto(v.descrizione))}, {AllineaCentroRtf()}, true, kRigaCentrata) +
         ParagrafoRtf(false);
    QList<int> titoli{75, 75};
    r += RigaTabellaRtf(titoli,
                        {f(TestoRtf(QStringLiteral("Variazioni esercizi precedenti"))),
                         f(TestoRtf(QStringLiteral("Variazioni dell'esercizio")))},
                        {AllineaCentroRtf(), AllineaCentroRtf()}, true, kRigaCentrata) +
         ParagrafoRtf(false);
    QList<int> quattro{45, 30, 45, 30};
    r += RigaTabellaRtf(quattro,
                        {f(righe({QStringLiteral("Costo storico"), QStringLiteral("Rivalutazioni"),
                                  QStringLiteral("Ammortamenti"), QStringLiteral("Svalutazioni"),
                                  QStringLiteral("Valore al ") + d.finePrecedente})),
                         f(righe({F[0], F[1], F[2], F[3], F[4]})),
                         f(righe({QStringLiteral("Valore al ") + d.inizio, QStringLiteral("Acquisizioni"),
                                  QStringLiteral("Spostamenti"), QStringLiteral("Alienazioni"),
                                  QStringLiteral("Rivalutazioni"), QStringLiteral("Ammortamenti"),
                                  QStringLiteral("Svalutazioni"), QStringLiteral("Valore al ") + d.fine})),
                         f(righe({F[5], F[6], F[7], F[8], F[9], F[10], F[11], F[12]}))},
                        {AllineaSinistraRtf(), AllineaDestraRtf(), AllineaSinistraRtf(), AllineaDestraRtf()},
                        true, kRigaCentrata) +
         ParagrafoRtf(true);
    return r;
}

}  // namespace

// A schedule without rows still gives its heading row and closing paragraph; for type 51 the
// result is then empty.
QByteArray CreaRtfProspetto(long id) {
    const QDate inizio = mDittaInLinea::InizioEsercizioInLinea;
    const QDate fine = mDittaInLinea::FineEsercizioInLinea;
    const QString giorno = QStringLiteral("dd/mm/yyyy");
    // The comparison date is the day before the start, not a year before the end, so it also holds
    // for a fiscal year that is not twelve months long: a start on 01/01/2024 gives 31/12/2023.
    const Date d{vb::Format(fine, giorno), vb::Format(inizio.addDays(-1), giorno), vb::Format(inizio, giorno),
                 fine.year()};

    LettureNominate letture;
    db::Recordset& col =
        letture.Apri(QStringLiteral("rsCol"),
                     QStringLiteral("SELECT NumeroColonne, TipoFunzione, Titolo FROM Macro WHERE ID = ?"),
                     {vb::Variante(qint64(id))});
    // A schedule that is not there is an error of the caller, as reading its fields is.
    const int colonneImporti =
        std::clamp(int(col.Value(QStringLiteral("NumeroColonne")).Nz(vb::Variante(qint64(1))).CLng()), 1, 4);
    const int tipo = int(col.Value(QStringLiteral("TipoFunzione")).Nz(vb::Variante(qint64(0))).CLng());
    const QString titolo = col.Value(QStringLiteral("Titolo")).testo();
    letture.Chiudi(QStringLiteral("rsCol"));

    Colonne c = disposizione(colonneImporti, tipo, titolo, d);
    const QList<int> mostrate = colonneMostrate(colonneImporti, tipo);
    const QString formato = tipo == 32 ? kFormatoIntero : kFormatoImporto;
    // The rows are read first: the widest figure of the schedule sets the face of its table.
    QList<TestoInCella> cifre;
    // Records the figure with the width of its column before returning its text. A figure sent
    // straight to TestoRtf would not be weighed when the size is chosen.
    const auto cifra = [&](int colonnaTabella, const QString& testo) {
        cifre << TestoInCella{c.larghezze.value(colonnaTabella), testo};
        return TestoRtf(testo);
    };
    std::vector<TestiRtf> celleRighe;
    std::vector<Immobilizzazione> immobilizzazioni;
    QList<vb::Valuta> totali(mostrate.size());
    db::Recordset& dettagli =
        letture.Apri(QStringLiteral("rsRtfDettagli"),
                     QStringLiteral("SELECT * FROM MacroDettagli WHERE IDMacro = ? ORDER BY Sequenza"),
                     {vb::Variante(qint64(id))});
    for (; !dettagli.Eof(); dettagli.MoveNext()) {
        if (tipo == 51) {
            immobilizzazioni.push_back(immobilizzazione(dettagli));
            // 30 is the width of the amount cells in the card's last table and must follow it.
            for (const QString& f : immobilizzazioni.back().importi()) cifre << TestoInCella{30, f};
            continue;
        }
        TestiRtf celle{TestoRtf(dettagli.Value(QStringLiteral("Descrizione")).testo())};
        // Table column 0 is the description, hence i + 1.
        for (int i = 0; i < mostrate.size(); ++i) {
            const vb::Valuta v = colonna(dettagli, mostrate[i]);
            // Totals add the stored amounts, not the rounded texts: with type 32, two rows of 0.40
            // show 0 and 0 but total 1.
            totali[i] += v;
            celle << cifra(i + 1, vb::Format(v, formato));
        }
        celleRighe.push_back(celle);
    }
    letture.Chiudi(QStringLiteral("rsRtfDettagli"));
    // A total of a single row would only repeat it.
    const bool conTotale = tipo != 12 && tipo != 33 && tipo != 51 && celleRighe.size() >= 2;
    TestiRtf celleTotale{TestoRtf(QStringLiteral("Totale"))};
    if (conTotale)
        for (int i = 0; i < totali.size(); ++i) celleTotale << cifra(i + 1, vb::Format(totali[i], formato));
    // Must come after the last call of cifra, since a total can be wider than the figures it sums.
    const int faccia = DimensioneTabellaRtf(cifre);
    const auto nellaFaccia = [faccia](TestiRtf celle) {
        for (QByteArray& t : celle) t = ConDimensioneRtf(t, faccia);
        return celle;
    };
    QByteArray r;
    // CelleRigaRtf is not given the widths, so the row that carries them has to be written before
    // the detail rows.
    if (tipo != 51)
        r += RigaTabellaRtf(c.larghezze, nellaFaccia(c.intestazioni), c.allineamenti, true, kRigaCentrata);
    // Only one of these two loops finds anything: the reading loop filled either the cards or the
    // cells, according to the type.
    for (const Immobilizzazione& v : immobilizzazioni) r += schedaImmobilizzazione(v, d, faccia);
    for (const TestiRtf& celle : celleRighe) r += CelleRigaRtf(nellaFaccia(celle), c.allineamenti);
    if (conTotale)
        r += GrassettoRtf(1) + CelleRigaRtf(nellaFaccia(celleTotale), c.allineamenti) + GrassettoRtf(0);
    if (tipo != 51) r += ParagrafoRtf(true);
    return r;
}

}  // namespace RtfProspetto
