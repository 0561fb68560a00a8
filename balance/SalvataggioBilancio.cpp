#include "balance/SalvataggioBilancio.h"

#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/RtfBilancio.h"
#include "notes/ArchivioProspetti.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/PassiPerProve.h"

#include <QSet>
#include <algorithm>

namespace g = qdGestioneTabelle;

namespace SalvataggioBilancio {

namespace {

const QString kEsercizio = QStringLiteral("dbEsercizio");

// One derived row: its code and the condition on the source rows (B the amounts, P the chart).
struct Derivata {
    const char* codice;
    const char* condizione;
};
constexpr Derivata kDerivate[] = {
    {"AT.C.II.a", "Left(B.codPianoContiCee, 8) = 'AT.C.II.' AND P.Mesi = 'a'"},
    {"AT.C.II.b", "Left(B.codPianoContiCee, 8) = 'AT.C.II.' AND P.Mesi = 'b'"},
    {"PA.D.a", "Left(B.codPianoContiCee, 5) = 'PA.D.' AND P.Mesi = 'a'"},
    {"PA.D.b", "Left(B.codPianoContiCee, 5) = 'PA.D.' AND P.Mesi = 'b'"},
    {"AT.B.I.97", "B.codPianoContiCee IN ('AT.B.I', 'AT.B.I.98', 'AT.B.I.99')"},
    {"AT.B.II.97", "B.codPianoContiCee IN ('AT.B.II', 'AT.B.II.98', 'AT.B.II.99')"},
    {"AT.B.III.97", "B.codPianoContiCee IN ('AT.B.III', 'AT.B.III.99')"},
};

void scriviRighe(const BalanceGrid& griglia, const db::ConnessionePtr& c, bool vistaAbbreviata) {
    QSet<QString> presenti = CodiciPresenti(c);
    // The derived rows the abridged view shows without the table holding them: not known.
    QStringList ignote;
    if (presenti.isEmpty()) {
        // A year saved for the first time: one row per item of the chart, without amounts.
        c->Execute(QStringLiteral(
            "INSERT INTO BilancioUfficiale (codPianoContiCee) SELECT CodiceCee FROM PianoContiCee"));
        presenti = CodiciPresenti(c);
    } else if (vistaAbbreviata) {
        for (const RigaBilancio& r : griglia.righe)
            if (CodiciDerivati().contains(r.CodiceCee) && !presenti.contains(r.CodiceCee.toCaseFolded()) &&
                r.AnnoAttuale.zero() && r.AnnoPrecedente.zero())
                ignote << r.CodiceCee;
    }
    for (const RigaBilancio& r : griglia.righe) {
        if (ignote.contains(r.CodiceCee) ||
            (r.Totale() && std::any_of(ignote.cbegin(), ignote.cend(), [&](const QString& i) {
                 return BalanceGrid::NelTotale(r.CodiceCee, i);
             })))
            continue;
        const QString chiave = r.CodiceCee.toCaseFolded();
        if (presenti.contains(chiave)) {
            // Every row of the code: a table may hold two.
            c->Execute(
                QStringLiteral("UPDATE BilancioUfficiale SET codPianoContiCee = ?, ImportoAnnoPrecedente "
                               "= ?, ImportoAnnoAttuale = ? WHERE codPianoContiCee = ?"),
                {r.CodiceCee, r.AnnoPrecedente, r.AnnoAttuale, r.CodiceCee});
        } else {
            c->Execute(
                QStringLiteral("INSERT INTO BilancioUfficiale (codPianoContiCee, ImportoAnnoPrecedente, "
                               "ImportoAnnoAttuale) VALUES (?, ?, ?)"),
                {r.CodiceCee, r.AnnoPrecedente, r.AnnoAttuale});
            presenti.insert(chiave);
        }
    }
}

// The statement that writes the amounts of the years given of one code.
QString aggiornaAnni(int anni) {
    return anni == kEntrambiGliAnni
               ? QStringLiteral(
                     "UPDATE BilancioUfficiale SET ImportoAnnoPrecedente = ?, ImportoAnnoAttuale = ? "
                     "WHERE codPianoContiCee = ?")
           : anni == kAnnoAttuale
               ? QStringLiteral(
                     "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = ? WHERE codPianoContiCee = ?")
               : QStringLiteral(
                     "UPDATE BilancioUfficiale SET ImportoAnnoPrecedente = ? WHERE codPianoContiCee = ?");
}

QList<vb::Variante> valoriAnni(int anni, const vb::Valuta& precedente, const vb::Valuta& attuale,
                               const QString& codice) {
    QList<vb::Variante> v;
    if (anni & kAnnoPrecedente) v << precedente;
    if (anni & kAnnoAttuale) v << attuale;
    v << codice;
    return v;
}

}  // namespace

QSet<QString> CodiciPresenti(const db::ConnessionePtr& c) {
    QSet<QString> codici;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT codPianoContiCee FROM BilancioUfficiale"), c, db::adOpenStatic,
            db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) codici.insert(rs.Value(0).testo().toCaseFolded());
    return codici;
}

const QStringList& CodiciDerivati() {
    static const QStringList codici = [] {
        QStringList c;
        for (const Derivata& d : kDerivate) c << QString::fromLatin1(d.codice);
        return c;
    }();
    return codici;
}

void AggiornaRigheAbbreviato() {
    AggiornaRigheAbbreviato(g::Connessione(kEsercizio), kEntrambiGliAnni);
}

void AggiornaRigheAbbreviato(const db::ConnessionePtr& c, int anni) {
    if (!(anni & kEntrambiGliAnni)) return;
    const QSet<QString> presenti = CodiciPresenti(c);
    for (const Derivata& d : kDerivate) {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT Sum(B.ImportoAnnoAttuale) AS Attuale, Sum(B.ImportoAnnoPrecedente) AS "
                               "Precedente FROM BilancioUfficiale AS B LEFT JOIN PianoContiCee AS P ON "
                               "B.codPianoContiCee = P.CodiceCee WHERE ") +
                    QLatin1String(d.condizione),
                c, db::adOpenStatic, db::adLockReadOnly);
        // A sum over no amount is 0.
        const vb::Valuta attuale = rs.Eof() ? vb::Valuta() : rs.Value(QStringLiteral("Attuale")).Nz(0).CCur();
        const vb::Valuta precedente =
            rs.Eof() ? vb::Valuta() : rs.Value(QStringLiteral("Precedente")).Nz(0).CCur();
        rs.Close();
        const QString codice = QString::fromLatin1(d.codice);
        // A derived item of the chart that the table lacks gets its row, 0 in the year not derived.
        if (!presenti.contains(codice.toCaseFolded()))
            c->Execute(
                QStringLiteral("INSERT INTO BilancioUfficiale (codPianoContiCee) SELECT CodiceCee FROM "
                               "PianoContiCee WHERE CodiceCee = ?"),
                {codice});
        c->Execute(aggiornaAnni(anni), valoriAnni(anni, precedente, attuale, codice));
    }
}

void CompletaImporti(const db::ConnessionePtr& c, int anni, bool ricalcolaTotali) {
    QSet<QString> presenti = CodiciPresenti(c);
    QStringList mancanti;
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT CodiceCee FROM PianoContiCee ORDER BY Classe, CodiceCee"), c,
                db::adOpenStatic, db::adLockReadOnly);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString codice = rs.Value(0).Nz().testo();
            if (codice.trimmed().isEmpty() || presenti.contains(codice.toCaseFolded())) continue;
            presenti.insert(codice.toCaseFolded());
            mancanti << codice;
        }
    }
    for (const QString& codice : mancanti)
        c->Execute(QStringLiteral("INSERT INTO BilancioUfficiale (codPianoContiCee) VALUES (?)"), {codice});
    if (!(anni & kEntrambiGliAnni)) return;
    if (ricalcolaTotali) {
        // The totals of the full view, as its grid computes them from the leaves stored.
        const BalanceGrid completa = BalanceGrid::LeggiBilancio(false, c);
        const QString aggiorna = aggiornaAnni(anni);
        for (const RigaBilancio& r : completa.righe)
            if (r.Totale())
                c->Execute(aggiorna, valoriAnni(anni, r.AnnoPrecedente, r.AnnoAttuale, r.CodiceCee));
    }
    AggiornaRigheAbbreviato(c, anni);
}

void ScriviTabellaNota() {
    const QString formato = QStringLiteral("dd/mm/yyyy");
    RtfBilancio::ScriviMacroBilancio(RtfBilancio::GeneraRtfBilancio(
        mDittaInLinea::BilancioAbbreviatoInLinea, vb::Format(mDittaInLinea::FineEsercizioInLinea, formato),
        vb::Format(mDittaInLinea::InizioEsercizioInLinea.addDays(-1), formato)));
}

std::optional<vb::Errore> RiscriviTabellaNota() {
    bool iniziata = false;
    try {
        g::IniziaTransazione(kEsercizio);
        iniziata = true;
        ScriviTabellaNota();
        g::ConfermaTransazione(kEsercizio);
        return std::nullopt;
    } catch (const vb::Errore& e) {
        if (iniziata)
            vb::IgnoraErrori("the table's own error is the one reported",
                             [] { g::AnnullaTransazione(kEsercizio); });
        return e;
    }
}

namespace {

const ModificheAltrove::Controllo kImporti = {
    {{QStringLiteral(
          "SELECT codPianoContiCee, ImportoAnnoPrecedente, ImportoAnnoAttuale FROM BilancioUfficiale "
          "ORDER BY ID"),
      {}}},
    QStringLiteral("Gli importi di bilancio dell'esercizio sono stati modificati da un'altra postazione "
                   "dopo essere stati letti qui.")};

}  // namespace

QByteArray Impronta() {
    return ModificheAltrove::Impronta(*g::Connessione(kEsercizio), kImporti.letture);
}

std::optional<vb::Errore> Salva(const BalanceGrid& griglia, const Opzioni& o, QByteArray* improntaScritta) {
    bool iniziata = false;
    try {
        const db::ConnessionePtr c = g::Connessione(kEsercizio);
        g::IniziaTransazione(kEsercizio);
        iniziata = true;
        QByteArray scritta;
        ModificheAltrove::Riscrivi(
            *c, kImporti, o.improntaLetta,
            [&] {
                vb::PassoPerProve(QStringLiteral("importi"));
                scriviRighe(griglia, c, o.vistaAbbreviata);
                vb::PassoPerProve(QStringLiteral("righe dell'abbreviato"));
                if (!o.vistaAbbreviata) AggiornaRigheAbbreviato();
                vb::PassoPerProve(QStringLiteral("tabella della nota integrativa"));
                RtfBilancio::ScriviMacroBilancio(
                    RtfBilancio::GeneraRtfBilancio(o.formatoAbbreviato, o.dataAttuale, o.dataPrecedente));
            },
            improntaScritta ? &scritta : nullptr);
        vb::PassoPerProve(QStringLiteral("conferma"));
        g::ConfermaTransazione(kEsercizio);
        if (improntaScritta) *improntaScritta = scritta;
        return std::nullopt;
    } catch (const vb::Errore& e) {
        if (iniziata)
            vb::IgnoraErrori("the save's own error is the one reported",
                             [] { g::AnnullaTransazione(kEsercizio); });
        return e;
    }
}

std::optional<vb::Errore> SalvaEsercizioConProspetti() {
    std::optional<BalanceGrid> griglia = BalanceGrid::CaricaBilancio(false);
    if (!griglia)
        return vb::Errore(3078, QStringLiteral("Il piano dei conti dell'esercizio in linea non si legge."));
    Opzioni o;
    o.vistaAbbreviata = false;
    o.formatoAbbreviato = mDittaInLinea::BilancioAbbreviatoInLinea;
    o.dataAttuale = vb::Format(mDittaInLinea::FineEsercizioInLinea, QStringLiteral("dd/mm/yyyy"));
    o.dataPrecedente =
        vb::Format(mDittaInLinea::InizioEsercizioInLinea.addDays(-1), QStringLiteral("dd/mm/yyyy"));
    if (auto errore = Salva(*griglia, o)) return errore;
    try {
        ArchivioProspetti::RigeneraTutti();
    } catch (const vb::Errore& e) {
        return e;
    }
    return std::nullopt;
}

QString MessaggioErrore(const vb::Errore& e) {
    return QStringLiteral(
               "Errore %1 durante il salvataggio degli importi di bilancio:\n%2\n\nSalvataggio NON "
               "effettuato.")
        .arg(e.Number())
        .arg(e.Description());
}

}  // namespace SalvataggioBilancio
