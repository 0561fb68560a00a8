#include "balance/PianoStampa.h"

#include "archive/qdGestioneTabelle.h"
#include "balance/ImportiUnitaEuro.h"
#include "platform/vb/Formato.h"

#include <algorithm>

namespace g = qdGestioneTabelle;

namespace {

QString testoImporto(const vb::Variante& v) {
    return v.IsNull() || v.IsEmpty() ? QString() : vb::Format(v.CCur(), PianoStampa::FormatoImporti());
}

vb::Valuta valuta(const vb::Variante& v) {
    return v.IsNull() || v.IsEmpty() ? vb::Valuta() : v.CCur();
}

}  // namespace

QString RigaStampa::TestoAttuale() const {
    return testoImporto(ImportoAnnoAttuale);
}
QString RigaStampa::TestoPrecedente() const {
    return testoImporto(ImportoAnnoPrecedente);
}
QString RigaStampa::TestoDifferenza(int anno) const {
    return vb::Format(ValoreProduzione[anno] - CostiProduzione[anno], PianoStampa::FormatoImporti());
}

QString PianoStampa::FormatoImporti() {
    return QStringLiteral("#,##0;(#,##0)");
}

PianoStampa::PianoStampa(bool abbreviato, bool conImportiZero) {
    // The flag columns come from the two format names, never from outside. An optional row
    // needs a row of amounts; without the zero rows, an amount other than zero too. The codes
    // are ordered without regard to case, so that the total line ".Z" follows the details
    // ".a", ".b" of its item.
    const QString formato = abbreviato ? QStringLiteral("Abbreviato") : QStringLiteral("Completo");
    const QString sql =
        QStringLiteral(
            "SELECT S.CodiceCEE, S.Classe, S.Livello, S.SubCodice, S.Denominazione, S.Tipo, "
            "B.ImportoAnnoAttuale, B.ImportoAnnoPrecedente FROM PianoContiCEEStampa AS S LEFT JOIN "
            "BilancioUfficiale AS B ON S.CodiceCEE = B.codPianoContiCEE WHERE S.%1Obbligatorio <> 0 OR "
            "(S.%1Opzionale <> 0 AND B.codPianoContiCEE IS NOT NULL AND (? <> 0 OR B.ImportoAnnoAttuale <> 0 "
            "OR B.ImportoAnnoPrecedente <> 0)) ORDER BY S.Classe COLLATE JETNOCASE, S.CodiceOrder COLLATE "
            "JETNOCASE")
            .arg(formato);
    db::Recordset rs;
    rs.Open(sql, g::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic, db::adLockReadOnly,
            {conImportiZero ? 1 : 0});
    for (; !rs.Eof(); rs.MoveNext()) {
        RigaStampa r;
        r.CodiceCee = rs.Value(0).testo();
        r.Classe = rs.Value(1).testo();
        r.Livello = int(rs.Value(2).Nz(0).CLng());
        r.SubCodice = rs.Value(3).testo();
        r.Denominazione = rs.Value(4).testo();
        r.Tipo = rs.Value(5).testo();
        r.ImportoAnnoAttuale = rs.Value(6);
        r.ImportoAnnoPrecedente = rs.Value(7);
        righe_.push_back(std::move(r));
    }
    rs.Close();
    InUnitaEuro(righe_, abbreviato);
    OrdinaRisultato(righe_);
    TogliDettagliDoppi(righe_);
}

PianoStampa::~PianoStampa() = default;

void PianoStampa::InUnitaEuro(std::vector<RigaStampa>& righe, bool abbreviato) {
    // Stored whole amounts are already the figures in units; amounts with cents (an older
    // archive) print as the instance files them, each total the sum of its rounded parts.
    const auto centesimi = [](const vb::Variante& v) {
        return !v.IsNull() && !v.IsEmpty() && v.CCur() != v.CCur().arrotonda(0);
    };
    if (std::none_of(righe.cbegin(), righe.cend(), [&](const RigaStampa& r) {
            return centesimi(r.ImportoAnnoAttuale) || centesimi(r.ImportoAnnoPrecedente);
        }))
        return;
    const std::optional<ImportiUnitaEuro> unita = ImportiUnitaEuro::Leggi(abbreviato);
    if (!unita) return;
    for (RigaStampa& r : righe) {
        const ImportiUnitaEuro::Importi i = unita->Importo(r.CodiceCee);
        if (!r.ImportoAnnoAttuale.IsNull() && !r.ImportoAnnoAttuale.IsEmpty())
            r.ImportoAnnoAttuale = vb::Variante(i.attuale);
        if (!r.ImportoAnnoPrecedente.IsNull() && !r.ImportoAnnoPrecedente.IsEmpty())
            r.ImportoAnnoPrecedente = vb::Variante(i.precedente);
    }
}

void PianoStampa::OrdinaRisultato(std::vector<RigaStampa>& righe) {
    // The result of the year in the equity: its items are "PA.A.XX", "PA.A.XX1"... (the
    // balance adds them to it), which the code order puts after its total line "PA.A.X.Z".
    const QString risultato = QStringLiteral("PA.A.X");
    for (size_t i = 0; i < righe.size(); ++i) {
        if (!righe[i].LineaTotale() || righe[i].CodiceCee != risultato) continue;
        size_t fine = i + 1;
        while (fine < righe.size() && righe[fine].CodiceCee.startsWith(risultato) &&
               righe[fine].CodiceCee != risultato)
            ++fine;
        std::rotate(righe.begin() + qsizetype(i), righe.begin() + qsizetype(i) + 1,
                    righe.begin() + qsizetype(fine));
        return;
    }
}

void PianoStampa::TogliDettagliDoppi(std::vector<RigaStampa>& righe) {
    // A total whose only item kept has the total's name and amounts would print the same line
    // twice: the item is left out, and the total prints as one line.
    const auto uguali = [](const vb::Variante& a, const vb::Variante& b) {
        return valuta(a) == valuta(b) && (a.IsNull() || a.IsEmpty()) == (b.IsNull() || b.IsEmpty());
    };
    for (size_t i = 0; i + 2 < righe.size(); ++i) {
        const RigaStampa& totale = righe[i];
        const RigaStampa& voce = righe[i + 1];
        const RigaStampa& linea = righe[i + 2];
        if (!totale.Intestazione() || totale.Livello == 0 || voce.Intestazione() || voce.LineaTotale() ||
            !linea.LineaTotale() || linea.CodiceCee != totale.CodiceCee ||
            voce.Denominazione.trimmed() != totale.Denominazione.trimmed() ||
            !uguali(voce.ImportoAnnoAttuale, linea.ImportoAnnoAttuale) ||
            !uguali(voce.ImportoAnnoPrecedente, linea.ImportoAnnoPrecedente))
            continue;
        righe.erase(righe.begin() + qsizetype(i) + 1);
    }
}

bool PianoStampa::Successiva(RigaStampa& r) {
    if (prossima_ >= righe_.size()) return false;
    r = righe_[prossima_++];

    // 1. Value and costs of production.
    if (r.CodiceCee == QLatin1String("EC.A")) {
        valore_[0] = valuta(r.ImportoAnnoAttuale);
        valore_[1] = valuta(r.ImportoAnnoPrecedente);
    } else if (r.CodiceCee == QLatin1String("EC.B")) {
        costi_[0] = valuta(r.ImportoAnnoAttuale);
        costi_[1] = valuta(r.ImportoAnnoPrecedente);
    }
    for (int i = 0; i < 2; ++i) {
        r.ValoreProduzione[i] = valore_[i];
        r.CostiProduzione[i] = costi_[i];
    }
    // 2. An empty line between a total and the next heading.
    r.RigaVuotaPrima = r.Intestazione() && lineaTotalePrecedente_;
    // 3. Caption.
    const QString sub = r.SubCodice.trimmed();
    const QString prefisso = r.LineaTotale() || sub.isEmpty() ? QString() : sub + QStringLiteral(") ");
    r.Didascalia =
        (prefisso + u' ' + (r.LineaTotale() ? QStringLiteral("TOTALE ") : QString()) + r.Denominazione)
            .trimmed()
            .replace(QStringLiteral(")  -"), QStringLiteral(") "));
    // 4. Bold.
    r.Grassetto = r.Intestazione() || r.LineaTotale();
    // 5., 6. Merged total, rule above.
    r.Chiave = r.SubCodice + r.Denominazione;
    r.Unita = r.LineaTotale() && r.Chiave == chiavePrecedente_ && r.Livello != 0;
    r.RigaSopra = r.LineaTotale() && r.Chiave != chiavePrecedente_;
    // 7.
    chiavePrecedente_ = r.Chiave;
    lineaTotalePrecedente_ = r.LineaTotale();
    // 8. Amounts: all rows but the total headings; the headings of the taxes and result and
    // the row EC2 carry them all the same.
    r.ConImporti = !r.Intestazione() || r.Classe == QLatin1String("4") || r.CodiceCee == QLatin1String("EC2");
    // 9., 10.
    r.Sezione = r.Intestazione() && r.Livello == 0;
    r.Differenza = r.Didascalia == QLatin1String("TOTALE COSTI DELLA PRODUZIONE");
    return true;
}
