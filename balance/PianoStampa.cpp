#include "balance/PianoStampa.h"

#include "archive/qdGestioneTabelle.h"
#include "platform/vb/Formato.h"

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
    rs_.Open(sql, g::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic, db::adLockReadOnly,
             {conImportiZero ? 1 : 0});
}

PianoStampa::~PianoStampa() = default;

bool PianoStampa::Successiva(RigaStampa& r) {
    if (!rs_.IsOpen() || rs_.Eof()) return false;
    r = RigaStampa();
    r.CodiceCee = rs_.Value(0).testo();
    r.Classe = rs_.Value(1).testo();
    r.Livello = int(rs_.Value(2).Nz(0).CLng());
    r.SubCodice = rs_.Value(3).testo();
    r.Denominazione = rs_.Value(4).testo();
    r.Tipo = rs_.Value(5).testo();
    r.ImportoAnnoAttuale = rs_.Value(6);
    r.ImportoAnnoPrecedente = rs_.Value(7);
    rs_.MoveNext();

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
