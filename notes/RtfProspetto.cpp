#include "notes/RtfProspetto.h"

#include "archive/mDittaInLinea.h"
#include "notes/LettureNominate.h"
#include "notes/qdRichText.h"
#include "platform/vb/Formato.h"

#include <algorithm>
#include <array>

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

Colonne colonne(std::initializer_list<int> larghezze, std::initializer_list<QString> intestazioni) {
    Colonne c;
    c.larghezze = larghezze;
    for (const QString& t : intestazioni) c.intestazioni << (t.isEmpty() ? QByteArray() : grassetto(t));
    c.allineamenti << AllineaSinistraRtf();
    while (c.allineamenti.size() < c.larghezze.size()) c.allineamenti << AllineaDestraRtf();
    return c;
}

Colonne disposizione(int colonneImporti, int tipo, const QString& titolo, const Date& d) {
    const QString descrizione = QStringLiteral("Descrizione");
    switch (colonneImporti) {
        case 1:
            // One heading for two columns: the row is written as a definition without cells.
            return colonne({70, 30}, {QString()});
        case 2:
            if (tipo == 21) return colonne({50, 25, 25}, {descrizione, d.fine, d.finePrecedente});
            if (tipo == 52)
                return colonne({55, 25, 25, 25, 25, 25},
                               {descrizione, d.finePrecedente, QStringLiteral("Incrementi"),
                                QStringLiteral("Decrementi"), QStringLiteral("Disinquin."), d.fine});
            // No layout of its own: three columns of the least width, no headings.
            return {QList<int>(3, 0), TestiRtf(3), TestiRtf(3)};
        case 3:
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
            return tipo == 52 ? QList<int>{2, 3, 4, 5, 1} : QList<int>{1, 2};
        case 3:
            return {1, 2, 3};
        default:
            return {1, 2, 3, 4};
    }
}

vb::Valuta colonna(const db::Recordset& rs, int n) {
    return rs.Value(QStringLiteral("Colonna%1").arg(n)).Nz(vb::Variante(vb::Valuta())).CCur();
}

QByteArray righe(std::initializer_list<QString> testi) {
    QByteArray r;
    for (const QString& t : testi) {
        if (!r.isEmpty()) r += " \\par\r\n";
        r += TestoRtf(t);
    }
    return r;
}

// The card of a fixed-asset row: its name, the two headings, the position at the start of
// the year and the movements of the year.
QByteArray schedaImmobilizzazione(const db::Recordset& rs, const Date& d) {
    std::array<vb::Valuta, 11> c{};
    for (int i = 1; i <= 10; ++i) c[i] = colonna(rs, i);
    const auto F = [](const vb::Valuta& v) { return vb::Format(v, kFormatoImporto); };
    const vb::Valuta iniziale = c[1] + c[2] - c[3] - c[4];
    const vb::Valuta finale = iniziale + c[5] + c[6] - c[7] + c[8] - c[9] - c[10];
    QByteArray r;
    QList<int> nome{150};
    r += RigaTabellaRtf(nome, {grassetto(rs.Value(QStringLiteral("Descrizione")).testo())},
                        {AllineaCentroRtf()}, true, kRigaCentrata) +
         ParagrafoRtf(false);
    QList<int> titoli{75, 75};
    r += RigaTabellaRtf(titoli,
                        {TestoRtf(QStringLiteral("Variazioni esercizi precedenti")),
                         TestoRtf(QStringLiteral("Variazioni dell'esercizio"))},
                        {AllineaCentroRtf(), AllineaCentroRtf()}, true, kRigaCentrata) +
         ParagrafoRtf(false);
    QList<int> quattro{45, 30, 45, 30};
    r += RigaTabellaRtf(
             quattro,
             {righe({QStringLiteral("Costo storico"), QStringLiteral("Rivalutazioni"),
                     QStringLiteral("Ammortamenti"), QStringLiteral("Svalutazioni"),
                     QStringLiteral("Valore al ") + d.finePrecedente}),
              righe({F(c[1]), F(c[2]), F(c[3]), F(c[4]), F(iniziale)}),
              righe({QStringLiteral("Valore al ") + d.inizio, QStringLiteral("Acquisizioni"),
                     QStringLiteral("Spostamenti"), QStringLiteral("Alienazioni"),
                     QStringLiteral("Rivalutazioni"), QStringLiteral("Ammortamenti"),
                     QStringLiteral("Svalutazioni"), QStringLiteral("Valore al ") + d.fine}),
              righe({F(iniziale), F(c[5]), F(c[6]), F(c[7]), F(c[8]), F(c[9]), F(c[10]), F(finale)})},
             {AllineaSinistraRtf(), AllineaDestraRtf(), AllineaSinistraRtf(), AllineaDestraRtf()}, true,
             kRigaCentrata) +
         ParagrafoRtf(true);
    return r;
}

}  // namespace

QByteArray CreaRtfProspetto(long id) {
    const QDate inizio = mDittaInLinea::InizioEsercizioInLinea;
    const QDate fine = mDittaInLinea::FineEsercizioInLinea;
    const QString giorno = QStringLiteral("dd/mm/yyyy");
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
    QByteArray r;
    db::Recordset& dettagli =
        letture.Apri(QStringLiteral("rsRtfDettagli"),
                     QStringLiteral("SELECT * FROM MacroDettagli WHERE IDMacro = ? ORDER BY Sequenza"),
                     {vb::Variante(qint64(id))});
    if (tipo != 51) r += RigaTabellaRtf(c.larghezze, c.intestazioni, c.allineamenti, true, kRigaCentrata);
    QList<vb::Valuta> totali(mostrate.size());
    int righeScritte = 0;
    for (; !dettagli.Eof(); dettagli.MoveNext()) {
        if (tipo == 51) {
            r += schedaImmobilizzazione(dettagli, d);
            continue;
        }
        TestiRtf celle{TestoRtf(dettagli.Value(QStringLiteral("Descrizione")).testo())};
        for (int i = 0; i < mostrate.size(); ++i) {
            const vb::Valuta v = colonna(dettagli, mostrate[i]);
            totali[i] += v;
            celle << TestoRtf(vb::Format(v, formato));
        }
        r += CelleRigaRtf(celle, c.allineamenti);
        ++righeScritte;
    }
    letture.Chiudi(QStringLiteral("rsRtfDettagli"));
    if (tipo != 12 && tipo != 33 && tipo != 51 && righeScritte >= 2) {
        TestiRtf celle{TestoRtf(QStringLiteral("Totale"))};
        for (const vb::Valuta& t : totali) celle << TestoRtf(vb::Format(t, formato));
        r += GrassettoRtf(1) + CelleRigaRtf(celle, c.allineamenti) + GrassettoRtf(0);
    }
    if (tipo != 51) r += ParagrafoRtf(true);
    return r;
}

}  // namespace RtfProspetto
