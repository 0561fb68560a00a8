/*
 * Fills the detail rows of the accounting schedules (MacroDettagli) from the official balance and
 * stores the finished RTF table in Macro, where the macro engine reads it. GeneraProspetto takes
 * the schedule's type and by it chooses a single row, a selection of sub-items or no rows, then
 * has the table built from what was written. The movement schedules, type 33, go another way: they
 * get four fixed rows with zero amounts, and an existing set can be kept. Rows are written through
 * one recordset name, kRighe, which must be open before a row is added. The two methods that work
 * through a list of schedules do it inside a transaction.
 */
#include "notes/mProspetti.h"

#include "archive/SchemaArchivi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "notes/LettureNominate.h"
#include "notes/RtfProspetto.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Valuta.h"

namespace mProspetti {

namespace {

namespace g = qdGestioneTabelle;
using vb::Valuta;

const QString kEsercizio = QStringLiteral("dbEsercizio");
// A shared name: righe opens the recordset under it and RigheImmobilizzazioniAbbreviato fetches it
// again by the same name.
const QString kRighe = QStringLiteral("rsRigheProspetto");
// The most rows a selection may give; righeDaSelezione raises an error beyond it.
constexpr int kMassimoRighe = 255;

vb::Variante V(const QString& s) {
    return vb::Variante(s);
}
vb::Variante V(long n) {
    return vb::Variante(qint64(n));
}

// A null amount counts as zero, so the sums and comparisons need no test.
Valuta importo(const db::Recordset& rs, const QString& campo) {
    return rs.Value(campo).Nz(vb::Variante(Valuta())).CCur();
}

// The schedule's type; a code that names no schedule is an error.
int tipoProspetto(LettureNominate& letture, const QString& codice) {
    db::Recordset& rs =
        letture.Apri(QStringLiteral("rsTipoProspetto"),
                     QStringLiteral("SELECT TipoFunzione FROM Macro WHERE FlagProspetto AND CodiceMacro = ?"),
                     {V(codice)});
    // Raised with the recordset still open; closing it is then left to the caller's
    // LettureNominate.
    if (rs.Eof())
        throw vb::Errore(3021, QStringLiteral("Nessun prospetto con il codice ") + codice + u'.',
                         QStringLiteral("mProspetti"));
    // A schedule with no type reads as 0, for which filtro has no rule, and GeneraProspetto then
    // leaves it without rows.
    const int tipo = int(rs.Value(QStringLiteral("TipoFunzione")).Nz(V(0L)).CLng());
    letture.Chiudi(QStringLiteral("rsTipoProspetto"));
    return tipo;
}

// The official amounts of one item: current and previous year, 0 when it has no row.
struct Importi {
    Valuta attuale;
    Valuta precedente;
};
// The name is closed again before returning, so one caller can ask for several items in a row, as
// colonneDelTipo does for ".a" and ".b". A missing item isn't an error here.
Importi importiVoce(LettureNominate& letture, const QString& codice) {
    db::Recordset& rs =
        letture.Apri(QStringLiteral("rsImportiProspetto"),
                     QStringLiteral("SELECT ImportoAnnoAttuale, ImportoAnnoPrecedente FROM BilancioUfficiale "
                                    "WHERE codPianoContiCee = ?"),
                     {V(codice)});
    Importi i;
    if (!rs.Eof())
        i = {importo(rs, QStringLiteral("ImportoAnnoAttuale")),
             importo(rs, QStringLiteral("ImportoAnnoPrecedente"))};
    letture.Chiudi(QStringLiteral("rsImportiProspetto"));
    return i;
}

// Removes the detail rows of one schedule. Its Macro row keeps the old table and flag until
// scriviEsito runs.
void svuota(long id) {
    g::Connessione(kEsercizio)
        ->Execute(QStringLiteral("DELETE * FROM MacroDettagli WHERE IDMacro = ?"), {V(id)});
}

// Opened with a dynamic cursor and optimistic locking because rows are added through it, not just
// read.
db::Recordset& righe(LettureNominate& letture, long id) {
    return letture.Apri(kRighe, QStringLiteral("SELECT * FROM MacroDettagli WHERE IDMacro = ?"), {V(id)},
                        db::adOpenDynamic, db::adLockOptimistic);
}

struct Riga {
    QString descrizione;
    // The index is the number in the field name, Colonna1 to Colonna10; position 0 isn't written.
    // The columns a rule doesn't set stay zero.
    Valuta colonne[11];  // 1 to 10
    QString tipo;
    long livello = 0;
};
// Appends one row and saves it at once. The sequence number comes from the caller, which counts
// from 1.
void aggiungiRiga(db::Recordset& rs, long id, int sequenza, const Riga& r) {
    rs.AddNew();
    rs.SetValue(QStringLiteral("IDMacro"), V(id));
    rs.SetValue(QStringLiteral("Sequenza"), V(long(sequenza)));
    // A chart caption longer than the row's field keeps what the field holds.
    static const int spazio =
        SchemaArchivi::MacroDettagli().TrovaCampo(QStringLiteral("Descrizione"))->dimensione;
    rs.SetValue(QStringLiteral("Descrizione"), V(r.descrizione.left(spazio).trimmed()));
    for (int i = 1; i <= 10; ++i) rs.SetValue(QStringLiteral("Colonna%1").arg(i), vb::Variante(r.colonne[i]));
    rs.SetValue(QStringLiteral("Tipo"), V(r.tipo));
    rs.SetValue(QStringLiteral("Livello"), V(r.livello));
    rs.Update();
}

// The amount filter of the selection by type; empty for the types without a rule.
QString filtro(int tipo) {
    // An item that is zero this year but wasn't last year still gets its row.
    const QString unoDeiDue = QStringLiteral("(ImportoAnnoAttuale <> 0 OR ImportoAnnoPrecedente <> 0)");
    switch (tipo) {
        case 11:
            return QStringLiteral("ImportoAnnoAttuale <> 0");
        case 21:
        case 31:
        case 41:
        case 51:
            return unoDeiDue;
        case 42:
            // The ".a" and ".b" sub-items are left out as rows because colonneDelTipo puts their
            // amounts in columns 1 and 2 of the item they belong to.
            return QStringLiteral(
                "ImportoAnnoAttuale <> 0 AND Right(CodiceCee, 2) <> '.a' AND "
                "Right(CodiceCee, 2) <> '.b'");
        default:
            return {};
    }
}

// The heading depends on the schedule's code, not the row's: codes beginning with "AT" give
// "CREDITI", the others "DEBITI".
QString didascalia42(const QString& codiceProspetto, const QString& denominazione) {
    QString d = (codiceProspetto.startsWith(QLatin1String("AT")) ? QStringLiteral("CREDITI - ")
                                                                 : QStringLiteral("DEBITI - ")) +
                u' ' + denominazione;
    return d.replace(QStringLiteral("Debiti Debiti"), QStringLiteral("Debiti"), Qt::CaseSensitive);
}

// The columns of one selected item by the rule of its type.
void colonneDelTipo(int tipo, const QString& codice, const Importi& i, LettureNominate& letture, Riga& r) {
    Valuta* c = r.colonne;
    switch (tipo) {
        case 11:
            c[1] = i.attuale;
            break;
        case 21:
            c[1] = i.attuale;
            c[2] = i.precedente;
            break;
        case 31:
            c[1] = i.attuale;
            c[2] = i.precedente;
            c[3] = c[1] - c[2];
            break;
        case 41:
            // Opening amount, increase, decrease, closing amount: from 1000 to 1300 gives 1000,
            // 300, 0, 1300. With equal amounts neither change is filled.
            c[1] = i.precedente;
            c[4] = i.attuale;
            if (c[4] > c[1]) c[2] = c[4] - c[1];
            if (c[1] > c[4]) c[3] = c[1] - c[4];
            break;
        case 42:
            // The amounts passed in i aren't used: the two parts are read again from the archive
            // by the item's code, and column 4 is their sum.
            c[1] = importiVoce(letture, codice + QStringLiteral(".a")).attuale;
            c[2] = importiVoce(letture, codice + QStringLiteral(".b")).attuale;
            c[4] = c[1] + c[2];
            break;
        case 51:
            // The change goes to column 5 when it is a rise and to column 9 when it is a fall, in
            // both cases as a positive amount: from 5000 to 4200 puts 800 in column 9.
            c[1] = i.precedente;
            if (i.precedente < i.attuale)
                c[5] = i.attuale - i.precedente;
            else if (i.precedente > i.attuale)
                c[9] = i.precedente - i.attuale;
            break;
        default:
            break;
    }
}

// The rows of the types whose rule selects the sub-items of the schedule's item. False
// when no row was written.
bool righeDaSelezione(LettureNominate& letture, const QString& codice, long id, int tipo, long livello) {
    // Takes the direct sub-items: one level further down, with a code that begins with the
    // schedule's code and a dot. For AT.B.I the first 7 characters must be "AT.B.I.", which lets
    // AT.B.I.1 through and keeps AT.B.II out.
    db::Recordset& voci = letture.Apri(
        QStringLiteral("rsSelezioneProspetto"),
        QStringLiteral("SELECT CodiceCee, Livello, Tipo, Denominazione, ImportoAnnoAttuale, "
                       "ImportoAnnoPrecedente FROM BilancioUfficiale INNER JOIN PianoContiCee ON "
                       "BilancioUfficiale.codPianoContiCee = PianoContiCee.CodiceCee WHERE Completo AND "
                       "Livello = ? AND Left(CodiceCee, ?) = ? AND ") +
            filtro(tipo) + QStringLiteral(" ORDER BY Classe & CodiceCee"),
        {V(livello + 1), V(long(codice.size() + 1)), V(codice + u'.')});
    // Checked before svuota, so a selection that is too long raises its error while the old rows
    // are still there.
    if (voci.RecordCount() > kMassimoRighe)
        throw vb::Errore(
            kErroreTroppeRighe,
            QStringLiteral("Il prospetto %1 avrebbe %2 righe: un prospetto ne può avere al più %3.")
                .arg(codice)
                .arg(voci.RecordCount())
                .arg(kMassimoRighe),
            QStringLiteral("mProspetti"));
    // The old rows go before the new ones are added, since the numbering starts from 1 again.
    svuota(id);
    db::Recordset& rs = righe(letture, id);
    int sequenza = 0;
    for (; !voci.Eof(); voci.MoveNext()) {
        const QString voce = voci.Value(QStringLiteral("CodiceCee")).testo();
        // A new Riga for each item, so no amount is carried over from the row before.
        Riga r;
        const QString denominazione = voci.Value(QStringLiteral("Denominazione")).testo();
        r.descrizione = tipo == 42 ? didascalia42(codice, denominazione) : denominazione;
        colonneDelTipo(tipo, voce,
                       {importo(voci, QStringLiteral("ImportoAnnoAttuale")),
                        importo(voci, QStringLiteral("ImportoAnnoPrecedente"))},
                       letture, r);
        r.tipo = voci.Value(QStringLiteral("Tipo")).testo();
        r.livello = long(voci.Value(QStringLiteral("Livello")).Nz(V(0L)).CLng());
        aggiungiRiga(rs, id, ++sequenza, r);
    }
    letture.Chiudi(QStringLiteral("rsSelezioneProspetto"));
    // False also means that the former rows are gone, not that nothing was changed.
    return sequenza > 0;
}

// The level of the schedule's own item; 0 when the chart doesn't have it, and the selection then
// looks for items of level 1.
long livelloVoce(LettureNominate& letture, const QString& codice) {
    db::Recordset& rs =
        letture.Apri(QStringLiteral("rsLivelloProspetto"),
                     QStringLiteral("SELECT Livello FROM PianoContiCee WHERE CodiceCee = ?"), {V(codice)});
    const long livello = rs.Eof() ? 0 : long(rs.Value(QStringLiteral("Livello")).Nz(V(0L)).CLng());
    letture.Chiudi(QStringLiteral("rsLivelloProspetto"));
    return livello;
}

// The RTF bytes are stored as Latin-1 text, one character per byte; the macro engine turns them
// back with toLatin1, so both sides must keep the same encoding.
void scriviEsito(long id, bool presenzaRighe, const QByteArray& rtf) {
    g::Connessione(kEsercizio)
        ->Execute(QStringLiteral("UPDATE Macro SET PresenzaRighe = ?, ProspettoRtf = ? WHERE ID = ?"),
                  {vb::Variante(presenzaRighe), V(QString::fromLatin1(rtf)), V(id)});
}

}  // namespace

// Rebuilds one schedule from nothing: rows first, then the table and the flag that says whether
// there are rows. cCodiceMacro serves both as the schedule's code and as the code of the balance
// item it details.
void GeneraProspetto(const QString& cCodiceMacro, long nIDMacro) {
    LettureNominate letture;
    const int tipo = tipoProspetto(letture, cCodiceMacro);
    const long livello = livelloVoce(letture, cCodiceMacro);
    bool presenza = false;
    if (tipo == 51 && mDittaInLinea::BilancioAbbreviatoInLinea) {
        svuota(nIDMacro);
        // The result isn't used here, but the call is needed: it opens the recordset that the next
        // line's method looks up by name.
        righe(letture, nIDMacro);
        presenza = RigheImmobilizzazioniAbbreviato(cCodiceMacro, nIDMacro);
    } else if (!filtro(tipo).isEmpty()) {
        presenza = righeDaSelezione(letture, cCodiceMacro, nIDMacro, tipo, livello);
    } else {
        // Types without a rule lose their rows, the movement schedules of type 33 included.
        svuota(nIDMacro);
    }
    // CreaRtfProspetto is given just the id, so the rows have to be in the archive before it is
    // called.
    scriviEsito(nIDMacro, presenza, RtfProspetto::CreaRtfProspetto(nIDMacro));
}

// Writes the single row of a fixed-assets schedule for the abbreviated balance. The caller must
// have emptied the rows and opened kRighe for this schedule, because the row is added there with
// sequence 1.
bool RigheImmobilizzazioniAbbreviato(const QString& cCodiceMacro, long nIDMacro) {
    LettureNominate letture;
    db::Recordset& voce = letture.Apri(
        QStringLiteral("rsVoceAbbreviato"),
        QStringLiteral(
            "SELECT Denominazione, Tipo, Livello FROM PianoContiCee INNER JOIN BilancioUfficiale ON "
            "BilancioUfficiale.codPianoContiCee = PianoContiCee.CodiceCee WHERE Abbreviato AND "
            "CodiceCee = ? AND (ImportoAnnoAttuale <> 0 OR ImportoAnnoPrecedente <> 0)"),
        {V(cCodiceMacro)});
    // Nothing is written for an item outside the abbreviated balance or with both amounts at zero.
    if (voce.Eof()) return false;
    const Importi netto = importiVoce(letture, cCodiceMacro);
    Riga r;
    Valuta* c = r.colonne;
    // These three columns take the previous year's amounts of the item's sub-codes; a sub-code
    // without a row gives zero.
    c[1] = importiVoce(letture, cCodiceMacro + QStringLiteral(".97")).precedente;
    c[3] = importiVoce(letture, cCodiceMacro + QStringLiteral(".98")).precedente;
    c[4] = importiVoce(letture, cCodiceMacro + QStringLiteral(".99")).precedente;
    // Just these two codes fill columns 9 and 10. For another code both stay zero, and the
    // variation below is the plain difference of the net amounts.
    if (cCodiceMacro == QLatin1String("AT.B.I")) {
        c[9] = importiVoce(letture, QStringLiteral("EC.B.10.a")).attuale;
    } else if (cCodiceMacro == QLatin1String("AT.B.II")) {
        c[9] = importiVoce(letture, QStringLiteral("EC.B.10.b")).attuale;
        c[10] = importiVoce(letture, QStringLiteral("EC.B.10.c")).attuale;
    }
    // Columns 9 and 10 are added back to the net change to find the movement that remains. With
    // 1000 before, 900 now and 150 in column 9, 900 + 150 - 1000 = 50 goes to column 5; with 800
    // now the result is -50 and column 7 gets 50.
    const Valuta variazione = netto.attuale + c[9] + c[10] - netto.precedente;
    if (variazione > Valuta())
        c[5] = variazione;
    else
        c[7] = Valuta() - variazione;
    r.descrizione = voce.Value(QStringLiteral("Denominazione")).testo();
    r.tipo = voce.Value(QStringLiteral("Tipo")).testo();
    r.livello = long(voce.Value(QStringLiteral("Livello")).Nz(V(0L)).CLng());
    // Fetches the recordset opened by GeneraProspetto; it isn't opened here.
    aggiungiRiga(g::Recordset(kRighe), nIDMacro, 1, r);
    return true;
}

// Prepares a movement schedule with its four rows. With lMantieniRighe the rows already there are
// kept, and then nothing else is changed.
void GeneraProspettoMovimenti(const QString& cCodiceMacro, long nIDMacro, bool lMantieniRighe) {
    LettureNominate letture;
    const int tipo = tipoProspetto(letture, cCodiceMacro);
    if (!lMantieniRighe) svuota(nIDMacro);
    db::Recordset& rs = righe(letture, nIDMacro);
    // The type is tested after the emptying: a schedule of another type, called without
    // lMantieniRighe, still loses its rows.
    if (tipo != 33 || rs.RecordCount() != 0) return;
    db::Recordset& voce = letture.Apri(
        QStringLiteral("rsVoceMovimenti"),
        QStringLiteral("SELECT Tipo, Livello FROM PianoContiCee WHERE CodiceCee = ?"), {V(cCodiceMacro)});
    // Unlike livelloVoce, a missing item is an error here, because the rows take their type and
    // level from it.
    if (voce.Eof())
        throw vb::Errore(3021,
                         QStringLiteral("La voce ") + cCodiceMacro + QStringLiteral(" del prospetto ") +
                             QStringLiteral("non è nel piano dei conti."),
                         QStringLiteral("mProspetti"));
    Riga r;
    r.tipo = voce.Value(QStringLiteral("Tipo")).testo();
    r.livello = long(voce.Value(QStringLiteral("Livello")).Nz(V(0L)).CLng());
    int sequenza = 0;
    // The same Riga serves the four rows: just the description changes, and the amounts stay zero.
    for (const char* descrizione : {"Valore all'1/1", "Variazioni +", "Variazioni -", "Valore al 31/12"}) {
        r.descrizione = QString::fromUtf8(descrizione);
        aggiungiRiga(rs, nIDMacro, ++sequenza, r);
    }
    // The flag is set to false and the stored table is cleared although four rows now exist, as
    // they hold no amounts yet.
    scriviEsito(nIDMacro, false, {});
}

// Passes true to keep existing rows, so a repeated run adds rows just to the movement schedules
// that have none.
void RigeneraProspettiMovimenti() {
    LettureNominate letture;
    db::Recordset& prospetti =
        letture.Apri(QStringLiteral("rsProspettiMovimenti"),
                     QStringLiteral("SELECT ID, CodiceMacro FROM Macro WHERE TipoFunzione = 33"));
    qdGestioneTabelle::EseguiInTransazione(kEsercizio, [&] {
        for (; !prospetti.Eof(); prospetti.MoveNext())
            GeneraProspettoMovimenti(prospetti.Value(QStringLiteral("CodiceMacro")).testo(),
                                     long(prospetti.Value(QStringLiteral("ID")).CLng()), true);
    });
}

// False is returned only when the user declines. True after a generation means that it ran, not
// that rows were written.
bool VerificaArchivioProspetti(bool lSenzaDomanda) {
    LettureNominate letture;
    // Rows whose schedule is missing or isn't flagged don't count, since the condition is on the
    // Macro side of the join.
    db::Recordset& dettagli = letture.Apri(
        QStringLiteral("rsProspettoDettagli"),
        QStringLiteral(
            "SELECT MacroDettagli.ID FROM MacroDettagli LEFT JOIN Macro ON Macro.ID = MacroDettagli.IDMacro "
            "WHERE FlagGeneraProspetto"),
        {}, db::adOpenStatic, db::adLockOptimistic);
    if (dettagli.RecordCount() != 0) return true;
    // With lSenzaDomanda the message isn't shown and the generation starts at once. "Yes" is the
    // default button.
    if (!lSenzaDomanda &&
        vb::MsgBox(QStringLiteral(
                       "L'archivio prospetti è vuoto!\nVuoi generare, automaticamente, i prospetti adesso?"),
                   vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton1,
                   QStringLiteral("Gestione Prospetti Contabili")) != vb::vbYes)
        return false;
    db::Recordset& prospetti =
        letture.Apri(QStringLiteral("rsCreaDettagli"),
                     QStringLiteral("SELECT ID, CodiceMacro FROM Macro WHERE FlagGeneraProspetto"));
    // The whole list is generated in one transaction, with the list itself read from a recordset
    // opened before it starts.
    qdGestioneTabelle::EseguiInTransazione(kEsercizio, [&] {
        for (; !prospetti.Eof(); prospetti.MoveNext())
            GeneraProspetto(prospetti.Value(QStringLiteral("CodiceMacro")).testo(),
                            long(prospetti.Value(QStringLiteral("ID")).CLng()));
    });
    return true;
}

}  // namespace mProspetti
