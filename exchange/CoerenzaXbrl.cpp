/*
 * Checks the amounts in an XBRL instance against weighted sums read from a semicolon-separated
 * file of arcs. FattiImporto turns the instance text into a hash keyed by element and context, and
 * Relazioni supplies the arcs; Verifica and Quadratura then work on these two alone, never on the
 * XML. Verifica compares totals with their parts exactly, while Quadratura compares two pairs of
 * figures per year and uses VociSommate to count the items behind a difference, the count that
 * Arrotondamento turns into a tolerance. The only state kept between calls is the arc list inside
 * Relazioni.
 */
#include "exchange/CoerenzaXbrl.h"

#include "archive/TabellaPercorsi.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>

namespace CoerenzaXbrl {

namespace {

// Appended to the folder strings with no separator in between, so both folders must end with one.
const QString kFile = QStringLiteral("reference/itcc-ci-2011-01-04-calcolo.csv");

}  // namespace

QString PercorsoRelazioni() {
    const QString programma = os::PercorsoReale(TabellaPercorsi::Voce(TabellaPercorsi::kProgramma) + kFile);
    return programma.isEmpty() ? os::PercorsoReale(os::CartellaCondivisa() + kFile) : programma;
}

// errore must not be null: it is written without a check, and only on failure, so a caller cannot
// take old text in it as a sign of a new error.
QList<Relazione> LeggiRelazioni(const QString& percorso, QString* errore) {
    QFile f(percorso);
    if (percorso.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        *errore = QStringLiteral("Impossibile leggere le relazioni di calcolo della tassonomia (%1)")
                      .arg(percorso.isEmpty() ? kFile : percorso + QStringLiteral(": ") + f.errorString());
        return {};
    }
    QList<Relazione> relazioni;
    const QList<QByteArray> linee = f.readAll().split('\n');
    // Starts at 1 because the first line is taken as a heading and skipped unread; i + 1 in the
    // message below is thus the line number counted from 1.
    for (int i = 1; i < linee.size(); ++i) {
        // Trimming also drops the CR of CR LF line ends, which would otherwise stay in the fourth
        // field and fail the weight test.
        const QString linea = QString::fromUtf8(linee[i]).trimmed();
        if (linea.isEmpty()) continue;
        const QStringList c = linea.split(u';');
        // The size is tested first, so c[3] is always there when read. One bad line discards the
        // arcs already gathered, since a partial list would give false sums.
        if (c.size() != 4 || (c[3] != u"1" && c[3] != u"-1")) {
            *errore = QStringLiteral("%1:%2: riga non valida").arg(percorso).arg(i + 1);
            return {};
        }
        relazioni << Relazione{c[0], c[1], c[2], c[3].toInt()};
    }
    return relazioni;
}

const QList<Relazione>& Relazioni(QString* errore) {
    // Kept once read; a file not found is looked for again at the next call.
    static QList<Relazione> relazioni;
    if (relazioni.isEmpty()) relazioni = LeggiRelazioni(PercorsoRelazioni(), errore);
    return relazioni;
}

// These names are matched exactly against the first field of the arcs; arcs of other roles are
// ignored by Verifica and VociSommate.
QStringList Ruoli(bool abbreviato) {
    return abbreviato ? QStringList{QStringLiteral("SPAbbreviata"), QStringLiteral("CEAbbreviata"),
                                    QStringLiteral("ContiOrdine")}
                      : QStringList{QStringLiteral("SpCodCivile"), QStringLiteral("CEValProduzioneCodCivile"),
                                    QStringLiteral("ContiOrdine")};
}

QHash<QString, vb::Valuta> FattiImporto(const QString& istanza) {
    QHash<QString, vb::Valuta> fatti;
    QXmlStreamReader x(istanza);
    int profondita = 0;
    while (!x.atEnd() && !x.hasError()) {
        x.readNext();
        if (x.isStartElement()) {
            ++profondita;
            // Only direct children of the root (depth 2) count as facts; the depth is kept by hand
            // for this test.
            if (profondita != 2 || !x.attributes().hasAttribute(QStringLiteral("unitRef"))) continue;
            // name() is the local name, so whatever prefix the instance uses is replaced by the
            // one the arcs carry. A key looks like "itcc-ci:TotaleAttivo|i_Attuale".
            const QString nome = QStringLiteral("itcc-ci:") + x.name().toString();
            const QString contesto = x.attributes().value(QStringLiteral("contextRef")).toString();
            const QString testo = x.readElementText();
            // readElementText has already consumed the end tag, so the loop never sees it; without
            // this step the next facts would appear at depth 3 and be skipped.
            --profondita;
            // Text that does not convert to an amount is dropped, and a repeated element in the
            // same context replaces the earlier amount.
            if (const auto v = vb::Valuta::daTestoSql(testo)) fatti.insert(nome + u'|' + contesto, *v);
        } else if (x.isEndElement()) {
            --profondita;
        }
    }
    return fatti;
}

Esito Verifica(const QHash<QString, vb::Valuta>& fatti, bool abbreviato, const QList<Relazione>& relazioni) {
    const QStringList ruoli = Ruoli(abbreviato);
    // The parts of each total of a role, in file order.
    QMap<QPair<QString, QString>, QList<const Relazione*>> totali;
    // The role is part of the key, so a total present in two roles is checked once for each and
    // their parts are not mixed. The map holds pointers into relazioni, which must stay unchanged
    // while it is in use.
    for (const Relazione& r : relazioni)
        if (ruoli.contains(r.ruolo)) totali[{r.ruolo, r.totale}] << &r;
    QSet<QString> contesti;
    for (auto i = fatti.cbegin(); i != fatti.cend(); ++i) contesti.insert(i.key().section(u'|', 1));
    QStringList ordinati(contesti.cbegin(), contesti.cend());
    // Hash order is not stable, so the contexts are sorted to give the discrepancies the same
    // order at each run.
    ordinati.sort();
    Esito esito;
    for (const QString& contesto : ordinati) {
        for (auto t = totali.cbegin(); t != totali.cend(); ++t) {
            // A total left out while parts of it are filed is a total of 0 against them: the
            // writer leaves out the facts of 0.
            const auto totale = fatti.constFind(t.key().second + u'|' + contesto);
            const vb::Valuta importo = totale == fatti.cend() ? vb::Valuta() : *totale;
            vb::Valuta somma;
            bool legata = false;
            for (const Relazione* r : t.value()) {
                const auto parte = fatti.constFind(r->voce + u'|' + contesto);
                if (parte == fatti.cend()) continue;
                legata = true;
                // With parts of 100 at weight 1 and 30 at weight -1 the sum is 70, and a filed
                // total of 70 passes.
                somma += parte->per(int64_t(r->peso));
            }
            if (!legata) continue;
            ++esito.verificate;
            ++esito.perContesto[contesto];
            if (somma != importo) esito.scarti << Scarto{t.key().second, contesto, importo, somma};
        }
    }
    return esito;
}

int VociSommate(const QHash<QString, vb::Valuta>& fatti, const QString& elemento, const QString& contesto,
                bool abbreviato, const QList<Relazione>& relazioni) {
    const QStringList ruoli = Ruoli(abbreviato);
    // The arcs of all the format's roles are merged here, so an element may be reached by several
    // paths.
    QMultiHash<QString, QString> parti;
    for (const Relazione& r : relazioni)
        if (ruoli.contains(r.ruolo)) parti.insert(r.totale, r.voce);
    if (parti.isEmpty()) {
        // Without the arcs every amount filed in the context may be one.
        int n = 0;
        for (auto i = fatti.cbegin(); i != fatti.cend(); ++i) n += i.key().section(u'|', 1) == contesto;
        return n;
    }
    // The elements below the total that are no total themselves, each once.
    QSet<QString> visti;
    QStringList daVedere{elemento};
    int n = 0;
    while (!daVedere.isEmpty()) {
        const QString e = daVedere.takeLast();
        // Counts an element once even if it sits under two totals or in two roles, and ends the
        // walk if the arcs form a loop. If T sums A and S, and S sums B and C, then with all five
        // filed the result is 3: A, B and C.
        if (visti.contains(e)) continue;
        visti.insert(e);
        const QList<QString> sotto = parti.values(e);
        if (sotto.isEmpty())
            n += fatti.contains(e + u'|' + contesto);
        else
            daVedere << sotto;
    }
    return n;
}

QList<Squadratura> Quadratura(const QHash<QString, vb::Valuta>& fatti, bool abbreviato,
                              const QList<Relazione>& relazioni) {
    struct Coppia {
        Squadratura::Tipo tipo;
        const char* primo;
        const char* secondo;
        bool primoDiDurata;
    };
    static const Coppia coppie[] = {
        {Squadratura::StatoPatrimoniale, "itcc-ci:TotaleAttivo", "itcc-ci:TotalePassivo", false},
        {Squadratura::Risultato, "itcc-ci:UtilePerditaEsercizio",
         "itcc-ci:PatrimonioNettoUtilePerditaEsercizioUtilePerditaEsercizio", true},
    };
    QList<Squadratura> r;
    for (const bool attuale : {true, false}) {
        const QString anno = attuale ? QStringLiteral("Attuale") : QStringLiteral("Precedente");
        for (const Coppia& c : coppie) {
            // The context ids are fixed: "i_" or "d_" followed by the year word. Facts filed under
            // other ids are not seen here.
            const QString contestoPrimo =
                (c.primoDiDurata ? QStringLiteral("d_") : QStringLiteral("i_")) + anno;
            const QString contestoSecondo = QStringLiteral("i_") + anno;
            const QString primo = QLatin1String(c.primo) + u'|' + contestoPrimo;
            const QString secondo = QLatin1String(c.secondo) + u'|' + contestoSecondo;
            // With neither figure filed there is nothing to compare; with just one, value() below
            // gives 0 for the other.
            if (!fatti.contains(primo) && !fatti.contains(secondo)) continue;
            const vb::Valuta a = fatti.value(primo), b = fatti.value(secondo);
            if (a == b) continue;
            Squadratura q{c.tipo, attuale, a, b};
            // Both figures carry their own rounding, so the items of the two sides are added
            // together.
            q.voci = VociSommate(fatti, QLatin1String(c.primo), contestoPrimo, abbreviato, relazioni) +
                     VociSommate(fatti, QLatin1String(c.secondo), contestoSecondo, abbreviato, relazioni);
            r << q;
        }
    }
    return r;
}

// Doubling the difference avoids halving an odd count. With voci 6, figures of 1000 and 1003 pass
// (6 <= 6) and 1000 and 1004 do not (8 > 6); with voci 0 no difference passes.
bool Squadratura::Arrotondamento() const {
    // Each item rounded to units moves its total by half a euro at most.
    return (primo - secondo).abs().per(int64_t(2)) <= vb::Valuta::daIntero(voci);
}

}  // namespace CoerenzaXbrl
