#pragma once
// A fiscal year in line for the balance's tests (the notes' EsercizioProva: "ALFA S.R.L.", the
// year 2010, the real reference tables) whose chart is replaced by a small one of both
// formats: assets with the fixed assets ".97/.98/.99" and the receivables split by months,
// liabilities with the result "PA.A.X" and the payables split, the income statement with the
// totals A to E, EC2, E.22 and E.23. Amounts are written by the tests.
#include "platform/vb/Formato.h"
#include "tests/notes/EsercizioProva.h"

#include <QStringList>

namespace prova {

// One row of the small chart: Classe;CodiceCee;Tipo;Livello;SubCodice;Denominazione;Segno;
// Completo;Abbreviato;CompletoObbligatorio;CompletoOpzionale;AbbreviatoObbligatorio;
// AbbreviatoOpzionale;Mesi (S/N for the flags, empty SubCodice and Mesi as Null).
inline const QStringList& PianoPiccolo() {
    static const QStringList righe = {
        "0;AT;M;0;;STATO PATRIMONIALE ATTIVO;1;S;S;S;N;S;N;",
        "0;AT.B;M;1;B;IMMOBILIZZAZIONI;1;S;S;S;N;S;N;",
        "0;AT.B.I;M;2;I;IMMOBILIZZAZIONI IMMATERIALI;1;S;S;S;N;S;N;",
        "0;AT.B.I.01;;3;1;Costi di impianto;1;S;N;N;S;N;N;",
        "0;AT.B.I.02;;3;2;Avviamento;1;S;N;N;S;N;N;",
        "0;AT.B.I.97;;3;;Valore lordo;1;N;S;N;N;N;S;",
        "0;AT.B.I.98;;3;;Ammortamenti;-1;N;S;N;N;N;S;",
        "0;AT.B.I.99;;3;;Svalutazioni;-1;N;S;N;N;N;S;",
        "0;AT.C;M;1;C;ATTIVO CIRCOLANTE;1;S;S;S;N;S;N;",
        "0;AT.C.II;M;2;II;CREDITI;1;S;S;S;N;S;N;",
        "0;AT.C.II.01;M;3;1;Verso clienti;1;S;N;N;S;N;N;",
        "0;AT.C.II.01.a;;4;;esigibili entro l'esercizio successivo;1;S;N;N;S;N;N;a",
        "0;AT.C.II.01.b;;4;;esigibili oltre l'esercizio successivo;1;S;N;N;S;N;N;b",
        "0;AT.C.II.02;;3;2;Verso altri;1;S;N;N;S;N;N;a",
        "0;AT.C.II.a;;3;;esigibili entro l'esercizio successivo;1;N;S;N;N;N;S;",
        "0;AT.C.II.b;;3;;esigibili oltre l'esercizio successivo;1;N;S;N;N;N;S;",
        "1;PA;M;0;;STATO PATRIMONIALE PASSIVO;1;S;S;S;N;S;N;",
        "1;PA.A;M;1;A;PATRIMONIO NETTO;1;S;S;S;N;S;N;",
        "1;PA.A.I;;2;I;Capitale;1;S;S;S;N;S;N;",
        "1;PA.A.X;M;2;IX;Utile (perdita) dell'esercizio;1;S;S;S;N;S;N;",
        "1;PA.A.XX;;3;;Utile (perdita) dell'esercizio;1;S;S;N;S;N;S;",
        "1;PA.A.XX1;;3;;Acconti su dividendi;1;S;S;N;S;N;S;",
        "1;PA.C;M;1;C;TRATTAMENTO DI FINE RAPPORTO DI LAVORO SUBORDINATO;1;S;S;S;N;S;N;",
        "1;PA.C.01;;2;;Fondo trattamento di fine rapporto;1;S;S;N;S;N;S;",
        "1;PA.D;M;1;D;DEBITI;1;S;S;S;N;S;N;",
        "1;PA.D.04;M;2;4;Debiti verso banche;1;S;N;S;N;N;N;",
        "1;PA.D.04.a;;3;;esigibili entro l'esercizio successivo;1;S;N;N;S;N;N;a",
        "1;PA.D.04.b;;3;;esigibili oltre l'esercizio successivo;1;S;N;N;S;N;N;b",
        "1;PA.D.a;;2;;esigibili entro l'esercizio successivo;1;N;S;N;N;N;S;",
        "1;PA.D.b;;2;;esigibili oltre l'esercizio successivo;1;N;S;N;N;N;S;",
        "3;EC;M;0;;CONTO ECONOMICO;1;S;S;S;N;S;N;",
        "3;EC.A;M;1;A;VALORE DELLA PRODUZIONE;1;S;S;S;N;S;N;",
        "3;EC.A.01;;2;1;Ricavi delle vendite e delle prestazioni;1;S;S;N;S;N;S;",
        "3;EC.B;M;1;B;COSTI DELLA PRODUZIONE;1;S;S;S;N;S;N;",
        "3;EC.B.07;;2;7;Per servizi;1;S;S;N;S;N;S;",
        "3;EC.B.08;;2;8;Per godimento di beni di terzi;1;S;S;N;S;N;S;",
        "3;EC.B.10;;2;10;Ammortamenti e svalutazioni;1;S;S;N;S;N;S;",
        "3;EC.C;M;1;C;PROVENTI E ONERI FINANZIARI;1;S;S;S;N;S;N;",
        "3;EC.C.16;;2;16;Altri proventi finanziari;1;S;S;N;S;N;S;",
        "3;EC.C.17;;2;17;Interessi e altri oneri finanziari;-1;S;S;N;S;N;S;",
        "3;EC.D;M;1;D;RETTIFICHE DI VALORE DI ATTIVITA' FINANZIARIE;1;S;S;S;N;S;N;",
        "3;EC.D.18;;2;18;Rivalutazioni;1;S;S;N;S;N;S;",
        "3;EC.E;M;1;E;PROVENTI E ONERI STRAORDINARI;1;S;S;S;N;S;N;",
        "3;EC.E.20;;2;20;Proventi;1;S;S;N;S;N;S;",
        "3;EC2;M;1;;RISULTATO PRIMA DELLE IMPOSTE (A-B+-C+-D+-E);1;S;S;S;N;S;N;",
        "4;E.22;M;1;22;Imposte sul reddito dell'esercizio;1;S;S;S;N;S;N;",
        "4;E.22.01;;2;;Imposte correnti;1;S;S;N;S;N;S;",
        "4;E.23;M;1;23;UTILE (PERDITA) DELL'ESERCIZIO;1;S;S;S;N;S;N;",
    };
    return righe;
}

// The year with the small chart in place of the real one.
class AnnoBilancio : public EsercizioProva {
  public:
    AnnoBilancio() {
        c().Execute("DELETE * FROM PianoContiCee");
        for (const QString& r : PianoPiccolo()) Voce(r.split(u';'));
    }
    // Adds or replaces an item from a row in the layout of PianoPiccolo.
    void Voce(const QStringList& f) {
        const auto flag = [&](int i) { return vb::Variante(f[i] == QLatin1String("S")); };
        const auto testo = [&](int i) { return f[i].isEmpty() ? vb::Variante::Null() : vb::Variante(f[i]); };
        c().Execute("DELETE * FROM PianoContiCee WHERE CodiceCee = ?", {f[1]});
        c().Execute(
            "INSERT INTO PianoContiCee (Classe, CodiceCee, Tipo, Livello, SubCodice, Denominazione, Segno, "
            "Completo, Abbreviato, CompletoObbligatorio, CompletoOpzionale, AbbreviatoObbligatorio, "
            "AbbreviatoOpzionale, Mesi) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {f[0], f[1], testo(2), f[3].toInt(), testo(4), f[5], f[6].toInt(), flag(7), flag(8), flag(9),
             flag(10), flag(11), flag(12), testo(13)});
    }
    // The two amounts of an item as stored ("attuale|precedente", amounts with a point, "" for
    // Null), one text per row of the code, in the table's order; "<nessuna riga>" when none.
    QString Importi(const QString& voce) {
        db::Recordset rs;
        rs.Open(
            "SELECT ImportoAnnoAttuale, ImportoAnnoPrecedente FROM BilancioUfficiale WHERE codPianoContiCee "
            "= ? "
            "ORDER BY ID",
            g::Connessione("dbEsercizio"), db::adOpenStatic, db::adLockReadOnly, {voce});
        QStringList r;
        const auto t = [](const vb::Variante& v) { return v.IsNull() ? QString() : v.CCur().testoSql(); };
        for (; !rs.Eof(); rs.MoveNext()) r << t(rs.Value(0)) + u'|' + t(rs.Value(1));
        return r.isEmpty() ? QStringLiteral("<nessuna riga>") : r.join(u';');
    }
    using EsercizioProva::Importi;
    long Conta(const QString& tabella) { return Campo("SELECT Count(*) FROM " + tabella).toLong(); }
};

}  // namespace prova
