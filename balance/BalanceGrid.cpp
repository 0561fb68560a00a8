/*
 * Loads the rows of a balance view from the chart of accounts joined with the stored amounts, then
 * works out its totals. CaricaBilancio and LeggiBilancio both read through righeVista and finish
 * with CalcolaTotaliBilancio, which rewrites the total rows in place, taking the dotted codes as
 * the tree. The explanatory text and the negative-value notice read the grid afterwards, so the
 * notice needs the totals already calculated.
 */
#include "balance/BalanceGrid.h"

#include "archive/qdGestioneTabelle.h"
#include "formframe/frmAttesa.h"
#include "platform/vb/Formato.h"

namespace g = qdGestioneTabelle;

// The result is put into the SQL text of righeVista as a column name, so it must stay the name of
// a column of PianoContiCee.
QString BalanceGrid::ColonnaFormato(bool abbreviato) {
    return abbreviato ? QStringLiteral("Abbreviato") : QStringLiteral("Completo");
}

// The codes of the total and of the item are kept as fields beside the message, so a caller can
// find the rows without parsing text. CaricaBilancio catches it as a plain vb::Errore.
BalanceGrid::Superamento::Superamento(const QString& t, const QString& v)
    : vb::Errore(vb::Errore::kOverflow,
                 QStringLiteral("Overflow: il totale %1 non può contenere la somma delle sue voci con "
                                "l'importo di %2, oltre il massimo degli importi (%3).")
                     .arg(t, v, QStringLiteral("922.337.203.685.477")),
                 QStringLiteral("BalanceGrid")),
      totale(t),
      voce(v) {}

namespace {

// The rows computed by a formula of totals, never given.
bool formula(const QString& codice) {
    // If EC2 were marked as given, its stored amount would be the starting figure and the formula
    // would be added on top of it.
    return codice == QLatin1String("EC2") || codice == QLatin1String("E.23");
}

// The rows of the view as stored, without their totals.
BalanceGrid righeVista(bool abbreviato, const db::ConnessionePtr& c) {
    // The column of the view comes from the two names above, never from outside.
    const QString sql =
        QStringLiteral(
            "SELECT P.Livello, P.SubCodice, P.Denominazione, P.CodiceCee, P.Tipo, B.ImportoAnnoPrecedente, "
            "B.ImportoAnnoAttuale, P.Segno FROM PianoContiCee AS P LEFT JOIN BilancioUfficiale AS B ON "
            "B.codPianoContiCee = P.CodiceCee WHERE P.%1 <> 0 ORDER BY P.Classe, P.CodiceCee")
            .arg(BalanceGrid::ColonnaFormato(abbreviato));
    BalanceGrid griglia;
    db::Recordset rs;
    rs.Open(sql, c, db::adOpenStatic, db::adLockReadOnly);
    griglia.righe.reserve(size_t(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) {
        RigaBilancio r;
        r.Livello = int(rs.Value(0).Nz(0).CLng());
        const vb::Variante sub = rs.Value(1);
        // Four spaces for each level, a negative level counting as zero: level 2 with SubCodice
        // "II" gives eight spaces, then "II) " and the name.
        r.Descrizione = QString(4 * qMax(0, r.Livello), u' ') +
                        (sub.IsNull() ? QString() : sub.testo() + QStringLiteral(") ")) + rs.Value(2).testo();
        r.CodiceCee = rs.Value(3).testo();
        r.Tipo = rs.Value(4).testo();
        // The left join keeps chart rows that have no stored amount; their nulls become zero here.
        r.AnnoPrecedente = rs.Value(5).Nz(0).CCur();
        r.AnnoAttuale = rs.Value(6).Nz(0).CCur();
        r.Segno = int(rs.Value(7).Nz(0).CLng());
        // A total is given while no leaf below it holds an amount (CalcolaTotaliBilancio).
        if (r.Totale() && !formula(r.CodiceCee)) {
            r.DatoAttuale = !r.AnnoAttuale.zero();
            r.DatoPrecedente = !r.AnnoPrecedente.zero();
        }
        griglia.righe.push_back(std::move(r));
    }
    rs.Close();
    return griglia;
}

}  // namespace

std::optional<BalanceGrid> BalanceGrid::CaricaBilancio(bool abbreviato, QString* motivo) {
    std::optional<BalanceGrid> griglia;
    try {
        // A connection that is not open gives no grid and leaves motivo untouched; motivo is
        // written only when an error was raised.
        if (!g::EsisteConnessione(QStringLiteral("dbEsercizio"))) return std::nullopt;
        griglia = righeVista(abbreviato, g::Connessione(QStringLiteral("dbEsercizio")));
        griglia->CalcolaTotaliBilancio();
    } catch (const vb::Errore& e) {
        if (motivo) *motivo = e.Description();
        // The grid is dropped whole, because an error in the calculation can leave some totals
        // rewritten and others not.
        return std::nullopt;
    }
    return griglia;
}

// Unlike CaricaBilancio, this lets errors, Superamento included, reach the caller.
BalanceGrid BalanceGrid::LeggiBilancio(Vista vista, const db::ConnessionePtr& c) {
    BalanceGrid griglia = righeVista(vista == Vista::Abbreviata, c);
    griglia.CalcolaTotaliBilancio();
    return griglia;
}

// The dot after the prefix keeps siblings apart: "AT.B.I" holds "AT.B.I.1" but not "AT.B.II".
// "PA.A.X" goes by bare prefix, so it also takes "PA.A.XI" and matches itself, which is why
// callers comparing totals exclude the same row.
bool BalanceGrid::NelTotale(const QString& totale, const QString& voce) {
    return totale == QLatin1String("PA.A.X")
               ? voce.startsWith(totale)
               : voce.size() > totale.size() && voce.startsWith(totale) && voce[totale.size()] == u'.';
}

// Ordinary totals are summed straight from their leaves, not from the totals between, so their row
// order does not matter; only the formulas depend on it. The pointers collected in dati point into
// righe, which must not be resized during the calculation.
void BalanceGrid::CalcolaTotaliBilancio() {
    // A leaf holding an amount ends the given figure of every total above it.
    for (RigaBilancio& t : righe) {
        if (!t.Totale() || !(t.DatoAttuale || t.DatoPrecedente)) continue;
        for (const RigaBilancio& foglia : righe) {
            if (foglia.Totale() || !NelTotale(t.CodiceCee, foglia.CodiceCee)) continue;
            // The years are judged apart: a leaf with an amount only in the current year leaves
            // the previous year's given figure standing.
            if (!foglia.AnnoAttuale.zero()) t.DatoAttuale = false;
            if (!foglia.AnnoPrecedente.zero()) t.DatoPrecedente = false;
        }
    }
    // The given totals of each year: they enter a total above them as leaves, each only through
    // the outermost given total below that total.
    std::vector<const RigaBilancio*> dati[2];
    for (const RigaBilancio& r : righe)
        for (int i = 0; i < 2; ++i)
            if (r.Totale() && r.Dato(i)) dati[i].push_back(&r);
    // Prevents counting twice. With AT.B given as 100 and AT.B.I as 60, AT takes 100 and not 160,
    // because AT.B.I already lies within AT.B.
    const auto piuEsterno = [&](int i, const QString& totale, const RigaBilancio* d) {
        for (const RigaBilancio* altro : dati[i])
            if (altro != d && NelTotale(totale, altro->CodiceCee) &&
                NelTotale(altro->CodiceCee, d->CodiceCee))
                return false;
        return true;
    };
    // The totals kept for the formulas, per year: [0] current, [1] previous.
    struct Anni {
        vb::Valuta a[2];
    };
    // Filled as the loop meets each row, so EC.A to EC.E must come before EC2, and EC2 and E.22
    // before E.23. A row missing or met later counts as zero.
    Anni ecA, ecB, ecC, ecD, ecE, ec2, e22;
    for (RigaBilancio& r : righe) {
        if (!r.Totale()) continue;
        vb::Valuta somma[2];
        const auto aggiungi = [&](int i, const RigaBilancio& voce, const vb::Valuta& importo) {
            try {
                // The item's own sign applies here and the total's after the sum: 100 with sign 1
                // and 30 with sign -1 give 70, which a total of sign -1 turns into -70.
                somma[i] += importo.per(int64_t(voce.Segno));
            } catch (const vb::Errore&) {
                throw Superamento(r.CodiceCee, voce.CodiceCee);
            }
        };
        for (const RigaBilancio& foglia : righe) {
            if (foglia.Totale() || !NelTotale(r.CodiceCee, foglia.CodiceCee)) continue;
            aggiungi(0, foglia, foglia.AnnoAttuale);
            aggiungi(1, foglia, foglia.AnnoPrecedente);
        }
        for (int i = 0; i < 2; ++i)
            for (const RigaBilancio* d : dati[i])
                if (d != &r && NelTotale(r.CodiceCee, d->CodiceCee) && piuEsterno(i, r.CodiceCee, d))
                    aggiungi(i, *d, i == 0 ? d->AnnoAttuale : d->AnnoPrecedente);
        for (vb::Valuta& s : somma) s = s.per(int64_t(r.Segno));
        // A given figure replaces the sum after the sign step, so it stays exactly as stored.
        // Totals above can therefore read it before or after this row is written back.
        for (int i = 0; i < 2; ++i)
            if (r.Dato(i)) somma[i] = i == 0 ? r.AnnoAttuale : r.AnnoPrecedente;
        const QString& c = r.CodiceCee;
        for (int i = 0; i < 2; ++i) {
            try {
                // With EC.A 500, EC.B 420, EC.C -10, EC.D 0, EC.E 5 and no leaves of its own, EC2
                // is 75; an E.22 of 20 then makes E.23 55.
                if (c == QLatin1String("EC.A"))
                    ecA.a[i] = somma[i];
                else if (c == QLatin1String("EC.B"))
                    ecB.a[i] = somma[i];
                else if (c == QLatin1String("EC.C"))
                    ecC.a[i] = somma[i];
                else if (c == QLatin1String("EC.D"))
                    ecD.a[i] = somma[i];
                else if (c == QLatin1String("EC.E"))
                    ecE.a[i] = somma[i];
                else if (c == QLatin1String("EC2"))
                    ec2.a[i] = somma[i] = somma[i] + (ecA.a[i] - ecB.a[i]) + ecC.a[i] + ecD.a[i] + ecE.a[i];
                else if (c == QLatin1String("E.22"))
                    e22.a[i] = somma[i];
                else if (c == QLatin1String("E.23"))
                    somma[i] = ec2.a[i] - e22.a[i];
            } catch (const vb::Errore&) {
                // The item named is a fixed one for each formula, not necessarily the amount that
                // caused the overflow.
                throw Superamento(
                    c, c == QLatin1String("EC2") ? QStringLiteral("EC.A") : QStringLiteral("E.22"));
            }
        }
        r.AnnoAttuale = somma[0];
        r.AnnoPrecedente = somma[1];
    }
}

QString BalanceGrid::TestoDecodifica(long riga) const {
    // Rows are counted from 1; a number outside the grid gives an empty text.
    if (riga < 1 || riga > long(righe.size())) return QString();
    const QString& codice = righe[size_t(riga - 1)].CodiceCee;
    QString t = QStringLiteral("<B>") + frmAttesa::TestoHtml(codice) + QStringLiteral("</B><BR>");
    // Lists the rows above the code in grid order, leaving out the row itself: for "AT.B.II" those
    // are "AT" and "AT.B", where present.
    for (const RigaBilancio& r : righe)
        if (codice.startsWith(r.CodiceCee + u'.'))
            t += QStringLiteral("<BR>") + frmAttesa::TestoHtml(r.Descrizione);
    return t;
}

// The argument goes in as it is, so it must already be HTML, as TestoDecodifica makes it with its
// texts passed through TestoHtml.
QString BalanceGrid::HtmlDecodifica(const QString& testoDecodifica) {
    return QStringLiteral(
               "<div align=\"center\"><table border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
               "<td class=\"TestoNormale\" width=\"3%\"></td><td class=\"TestoNormale\" width=\"94%\">"
               "<p align=\"left\">") +
           testoDecodifica +
           QStringLiteral("</p></td><td class=\"TestoNormale\" width=\"3%\"></td></tr></table></div>");
}

// The pointer leads into righe and holds only while that vector is unchanged; null when no row has
// the code.
const RigaBilancio* BalanceGrid::Riga(const QString& codice) const {
    for (const RigaBilancio& r : righe)
        if (r.CodiceCee == codice) return &r;
    return nullptr;
}

QString BalanceGrid::AvvisoImmobilizzazioni(const QString& codice, int anno) const {
    for (const char* g : {"AT.B.I", "AT.B.II", "AT.B.III"}) {
        const QString gruppo = QString::fromLatin1(g);
        // At most one group can hold the code, so the returns below are final. The group's own
        // code is not within itself and gives no notice.
        if (!NelTotale(gruppo, codice)) continue;
        const RigaBilancio* totale = Riga(gruppo);
        if (!totale) return {};
        const vb::Valuta& netto = anno == 0 ? totale->AnnoAttuale : totale->AnnoPrecedente;
        if (!(netto < vb::Valuta())) return {};
        // The group's name as the chart writes it, without the indentation and its "II) ".
        QString nome = totale->Descrizione.trimmed();
        // The bracket counts only near the start, where the numbering stands: "II) Nome" gives
        // "Nome", while a later ") " stays part of the name.
        if (const qsizetype parentesi = nome.indexOf(QLatin1String(") ")); parentesi >= 0 && parentesi < 6)
            nome = nome.mid(parentesi + 2);
        const QString formato = QStringLiteral("#,##0");
        QString testo = QStringLiteral("Il valore netto delle %1 risulta negativo (%2)")
                            .arg(nome.toLower(), vb::Format(netto, formato));
        // The gross value is quoted only when the grid has the group's ".97" row; otherwise the
        // notice states the general rule.
        if (const RigaBilancio* lordo = Riga(gruppo + QStringLiteral(".97")))
            testo += QStringLiteral(": ammortamenti e svalutazioni superano il valore lordo (%1).")
                         .arg(vb::Format(anno == 0 ? lordo->AnnoAttuale : lordo->AnnoPrecedente, formato));
        else
            testo += QStringLiteral(
                ": le immobilizzazioni si iscrivono al netto di ammortamenti e svalutazioni, mai sotto "
                "zero.");
        return testo + QStringLiteral(" Controllare gli importi.");
    }
    return {};
}
