#include "balance/BalanceGrid.h"

#include "archive/qdGestioneTabelle.h"
#include "formframe/frmAttesa.h"

namespace g = qdGestioneTabelle;

QString BalanceGrid::ColonnaFormato(bool abbreviato) {
    return abbreviato ? QStringLiteral("Abbreviato") : QStringLiteral("Completo");
}

namespace {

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
        r.Descrizione = QString(4 * qMax(0, r.Livello), u' ') +
                        (sub.IsNull() ? QString() : sub.testo() + QStringLiteral(") ")) + rs.Value(2).testo();
        r.CodiceCee = rs.Value(3).testo();
        r.Tipo = rs.Value(4).testo();
        r.AnnoPrecedente = rs.Value(5).Nz(0).CCur();
        r.AnnoAttuale = rs.Value(6).Nz(0).CCur();
        r.Segno = int(rs.Value(7).Nz(0).CLng());
        griglia.righe.push_back(std::move(r));
    }
    rs.Close();
    return griglia;
}

}  // namespace

std::optional<BalanceGrid> BalanceGrid::CaricaBilancio(bool abbreviato) {
    std::optional<BalanceGrid> griglia;
    try {
        if (!g::EsisteConnessione(QStringLiteral("dbEsercizio"))) return std::nullopt;
        griglia = righeVista(abbreviato, g::Connessione(QStringLiteral("dbEsercizio")));
    } catch (const vb::Errore&) {
        return std::nullopt;
    }
    griglia->CalcolaTotaliBilancio();
    return griglia;
}

BalanceGrid BalanceGrid::LeggiBilancio(bool abbreviato, const db::ConnessionePtr& c) {
    BalanceGrid griglia = righeVista(abbreviato, c);
    griglia.CalcolaTotaliBilancio();
    return griglia;
}

bool BalanceGrid::NelTotale(const QString& totale, const QString& voce) {
    return totale == QLatin1String("PA.A.X")
               ? voce.startsWith(totale)
               : voce.size() > totale.size() && voce.startsWith(totale) && voce[totale.size()] == u'.';
}

void BalanceGrid::CalcolaTotaliBilancio() {
    // The totals kept for the formulas, per year: [0] current, [1] previous.
    struct Anni {
        vb::Valuta a[2];
    };
    Anni ecA, ecB, ecC, ecD, ecE, ec2, e22;
    for (RigaBilancio& r : righe) {
        if (!r.Totale()) continue;
        vb::Valuta somma[2];
        for (const RigaBilancio& foglia : righe) {
            if (foglia.Totale() || !NelTotale(r.CodiceCee, foglia.CodiceCee)) continue;
            somma[0] += foglia.AnnoAttuale.per(int64_t(foglia.Segno));
            somma[1] += foglia.AnnoPrecedente.per(int64_t(foglia.Segno));
        }
        for (vb::Valuta& s : somma) s = s.per(int64_t(r.Segno));
        const QString& c = r.CodiceCee;
        for (int i = 0; i < 2; ++i) {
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
        }
        r.AnnoAttuale = somma[0];
        r.AnnoPrecedente = somma[1];
    }
}

QString BalanceGrid::TestoDecodifica(long riga) const {
    if (riga < 1 || riga > long(righe.size())) return QString();
    const QString& codice = righe[size_t(riga - 1)].CodiceCee;
    QString t = QStringLiteral("<B>") + frmAttesa::TestoHtml(codice) + QStringLiteral("</B><BR>");
    for (const RigaBilancio& r : righe)
        if (codice.startsWith(r.CodiceCee + u'.'))
            t += QStringLiteral("<BR>") + frmAttesa::TestoHtml(r.Descrizione);
    return t;
}

QString BalanceGrid::HtmlDecodifica(const QString& testoDecodifica) {
    return QStringLiteral(
               "<div align=\"center\"><table border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
               "<td class=\"TestoNormale\" width=\"3%\"></td><td class=\"TestoNormale\" width=\"94%\">"
               "<p align=\"left\">") +
           testoDecodifica +
           QStringLiteral("</p></td><td class=\"TestoNormale\" width=\"3%\"></td></tr></table></div>");
}

const RigaBilancio* BalanceGrid::Riga(const QString& codice) const {
    for (const RigaBilancio& r : righe)
        if (r.CodiceCee == codice) return &r;
    return nullptr;
}
