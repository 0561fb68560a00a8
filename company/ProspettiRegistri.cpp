#include "company/ProspettiRegistri.h"

#include "archive/qdGestioneTabelle.h"
#include "notes/qdRichText.h"
#include "platform/db/Database.h"
#include "platform/vb/Formato.h"

namespace ProspettiRegistri {

namespace {

using qdRichText::TestoRtf;

// A line of a schedule's cell: a blank, the paragraph mark and a line end.
const QByteArray kNuovaRiga = QByteArrayLiteral(" \\par\r\n");
const QString kImporto = QStringLiteral("#,##0.00");
const QString kImportoParentesi = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kPercentuale = QStringLiteral("##0.00");
const QString kData = QStringLiteral("dd/mm/yyyy");

// The rows of a register, in the schedule's order.
class Righe {
  public:
    explicit Righe(const QString& sql) {
        rs_.Open(sql, qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
                 db::adLockReadOnly);
    }
    bool Fine() const { return rs_.Eof(); }
    void Avanti() { rs_.MoveNext(); }
    // A text column as it stands ("" when missing), and as RTF.
    QString Testo(const char* campo) const { return rs_.Value(QString::fromLatin1(campo)).testo(); }
    QByteArray Rtf(const char* campo) const { return TestoRtf(Testo(campo)); }
    vb::Valuta Importo(const char* campo) const {
        const vb::Variante v = rs_.Value(QString::fromLatin1(campo));
        return v.IsNull() || v.IsEmpty() ? vb::Valuta() : v.CCur();
    }
    QByteArray Formato(const char* campo, const QString& formato) const {
        return TestoRtf(vb::Format(Importo(campo), formato));
    }
    // A date "dd/mm/yyyy"; empty when the column holds none.
    QByteArray Data(const char* campo) const {
        const vb::Variante v = rs_.Value(QString::fromLatin1(campo));
        return v.IsNull() || v.IsEmpty() ? QByteArray() : TestoRtf(vb::Format(v.CDate(), kData));
    }
    // A whole number as plain digits; empty when the column holds none.
    QByteArray Numero(const char* campo) const {
        const vb::Variante v = rs_.Value(QString::fromLatin1(campo));
        return v.IsNull() || v.IsEmpty() ? QByteArray() : QByteArray::number(qlonglong(v.CLng()));
    }

  private:
    db::Recordset rs_;
};

// The cell of one register row as a bordered one-cell table, 100 mm wide and centred,
// followed by the empty paragraph that separates it from the next.
QByteArray TabellaCella(const QByteArray& cella) {
    QList<int> larghezze{100};
    return qdRichText::RigaTabellaRtf(larghezze, {cella}, {qdRichText::AllineaSinistraRtf()}, true,
                                      qdRichText::kRigaCentrata) +
           qdRichText::ParagrafoRtf(true);
}

QByteArray CellaPartecipazione(const Righe& r) {
    QByteArray cella = r.Rtf("RagioneSociale");
    const auto riga = [&cella](const QByteArray& testo) { cella += kNuovaRiga + testo; };
    const auto importo = [&](const char* campo, const char* didascalia) {
        if (!r.Importo(campo).zero()) riga(QByteArray(didascalia) + r.Formato(campo, kImporto));
    };
    if (!r.Testo("Sede").isEmpty()) riga(r.Rtf("Sede"));
    if (!r.Testo("CodiceFiscale").isEmpty() && !r.Testo("PartitaIva").isEmpty())
        riga("Codice fiscale / Partita Iva: " + r.Rtf("CodiceFiscale") + ' ' + r.Rtf("PartitaIva"));
    importo("CapitaleSociale", "Capitale sociale: Euro ");
    importo("PatrimonioNetto", "Patrimonio netto: Euro ");
    importo("UtilePerditaEsercizio", "Utile o perdita di esercizio: Euro ");
    // The heading stands on the sum, as the notes have always shown it.
    if (!(r.Importo("ValoreDiBilancio") + r.Importo("QuoteAzioniPossedute") + r.Importo("Percentuale"))
             .zero())
        riga(qdRichText::GrassettoRtf(1) + "Dati sulla partecipazione" + qdRichText::GrassettoRtf(0));
    importo("ValoreDiBilancio", "Valore di bilancio: Euro ");
    importo("QuoteAzioniPossedute", "Quote o azioni possedute: Euro ");
    if (!r.Importo("Percentuale").zero())
        riga("Percentuale: " + r.Formato("Percentuale", kPercentuale) + '%');
    if (!r.Testo("UlterioreDescrizione").isEmpty()) riga(r.Rtf("UlterioreDescrizione"));
    return cella;
}

QByteArray CellaSocio(const Righe& r) {
    QByteArray cella;
    const bool codiceFiscale = !r.Testo("CodiceFiscale").isEmpty();
    if (codiceFiscale) cella += r.Rtf("CodiceFiscale");
    if (codiceFiscale && !r.Testo("Chiave").isEmpty()) cella += " - ";
    if (r.Testo("Cognome").isEmpty())
        cella += r.Rtf("RagioneSociale");
    else
        cella += r.Rtf("Cognome") + ' ' + r.Rtf("Nome");
    const QByteArray nascita = r.Data("DataNascita");
    if (!nascita.isEmpty()) cella += kNuovaRiga + nascita;
    if (!r.Testo("ComuneNascita").isEmpty()) cella += "  " + r.Rtf("ComuneNascita");
    const QByteArray inizio = r.Data("DataInizio"), fine = r.Data("DataFine");
    if (!inizio.isEmpty() || !fine.isEmpty()) {
        cella += kNuovaRiga + "Periodo di partecipazione: ";
        if (!inizio.isEmpty()) cella += "dal " + inizio;
        if (!fine.isEmpty()) cella += " al " + fine;
    }
    // The quota continues the paragraph before it: no paragraph mark.
    if (!r.Importo("Quota").zero()) cella += "  \r\nQuota: " + r.Formato("Quota", kImporto);
    return cella;
}

// The amounts of a leased asset's table, in the order of its rows.
const char* const kImportiLeasing[] = {"ValoreCanoni", "OnereFinanziario",  "Ammortamenti",
                                       "ValoreCosto",  "FondoAmmortamento", "ValoreBilancio"};

QByteArray BloccoLeasing(const Righe& r, int faccia) {
    const auto f = [faccia](const QByteArray& t) { return qdRichText::ConDimensioneRtf(t, faccia); };
    // The asset's two heading lines stay with its table ("\keepn", ended by "\pard" before it).
    QByteArray blocco = "\\keepn" + qdRichText::GrassettoRtf(1) + r.Rtf("Descrizione") + kNuovaRiga;
    blocco += qdRichText::GrassettoRtf(0) + "Contratto leasing nr. " + r.Numero("NumeroContratto") + " del " +
              r.Data("DataContratto") + kNuovaRiga + "\\pard\r\n";
    const qdRichText::TestiRtf formati{qdRichText::AllineaSinistraRtf(), qdRichText::AllineaDestraRtf()};
    QList<int> larghezze{70, 30};
    blocco +=
        qdRichText::RigaTabellaRtf(larghezze, {f("Durata del contratto"), f(r.Numero("DurataContratto"))},
                                   formati, true, qdRichText::kRigaCentrata);
    const auto cella = [&](const char* didascalia, const QByteArray& valore) {
        blocco += qdRichText::CelleRigaRtf({f(TestoRtf(QString::fromUtf8(didascalia))), f(valore)}, formati);
    };
    cella("Valore canoni non scaduti", r.Formato("ValoreCanoni", kImportoParentesi));
    cella("Onere finanziario effettivo", r.Formato("OnereFinanziario", kImportoParentesi));
    cella("Ammortamenti virtuali e rettifiche di valore", r.Formato("Ammortamenti", kImportoParentesi));
    cella("Costo sostenuto dalla società di leasing", r.Formato("ValoreCosto", kImportoParentesi));
    cella("Fondo ammortamento virtuale", r.Formato("FondoAmmortamento", kImportoParentesi));
    cella("Saggio di interesse effettivo", r.Formato("PercentualeInteresse", kPercentuale) + " %");
    cella("Valore di bilancio", r.Formato("ValoreBilancio", kImportoParentesi));
    blocco += qdRichText::CelleRigaRtf({f(r.Rtf("Annotazioni")), QByteArray()}, formati);
    return blocco + qdRichText::ParagrafoRtf(true);
}

}  // namespace

QByteArray GeneraRtfPartecipazioni() {
    QByteArray r;
    for (Righe righe(QStringLiteral("SELECT * FROM Partecipazioni ORDER BY RagioneSociale, ID"));
         !righe.Fine(); righe.Avanti())
        r += TabellaCella(CellaPartecipazione(righe));
    return r;
}

QByteArray GeneraRtfSoci() {
    QByteArray r;
    for (Righe righe(QStringLiteral("SELECT * FROM Soci ORDER BY NumeroOrdine, ID")); !righe.Fine();
         righe.Avanti())
        r += TabellaCella(CellaSocio(righe));
    return r;
}

QByteArray GeneraRtfLeasing() {
    const QString sql = QStringLiteral("SELECT * FROM Leasing ORDER BY NumeroOrdine, ID");
    // Every asset's table in one face: the one in which the widest amount of them all fits
    // its cell.
    QList<qdRichText::TestoInCella> cifre;
    for (Righe righe(sql); !righe.Fine(); righe.Avanti())
        for (const char* campo : kImportiLeasing)
            cifre << qdRichText::TestoInCella{30, vb::Format(righe.Importo(campo), kImportoParentesi)};
    const int faccia = qdRichText::DimensioneTabellaRtf(cifre);
    QByteArray r;
    for (Righe righe(sql); !righe.Fine(); righe.Avanti()) r += BloccoLeasing(righe, faccia);
    return r;
}

}  // namespace ProspettiRegistri
