/*
 * Reads and writes schedules, their rows and their rendered table in the year archive. A row
 * change goes through modifica, which opens the transaction, has ModificheAltrove check the rows
 * against the fingerprint read earlier, and passes on the caller's work. That work changes
 * MacroDettagli, then presenzaEConferma updates the flag on the model and in Macro, and
 * ConfermaProspetto renders the table from what is now stored. The order matters, since the later
 * steps read what the earlier ones wrote. The model lives outside the transaction and is put back
 * separately.
 */
#include "notes/ArchivioProspetti.h"

#include "archive/ModificheAltrove.h"
#include "archive/qdGestioneTabelle.h"
#include "notes/LettureNominate.h"
#include "notes/RtfProspetto.h"
#include "notes/mProspetti.h"
#include "platform/vb/Formato.h"

namespace ArchivioProspetti {

namespace {

namespace g = qdGestioneTabelle;
using vb::Valuta;

const QString kEsercizio = QStringLiteral("dbEsercizio");

vb::Variante V(long n) {
    return vb::Variante(qint64(n));
}

Valuta importo(const db::Recordset& rs, const QString& campo) {
    return rs.Value(campo).Nz(vb::Variante(Valuta())).CCur();
}

Riga rigaDa(const db::Recordset& rs) {
    Riga r;
    r.id = long(rs.Value(QStringLiteral("ID")).Nz(V(0)).CLng());
    r.sequenza = importo(rs, QStringLiteral("Sequenza"));
    r.descrizione = rs.Value(QStringLiteral("Descrizione")).testo();
    // Columns are numbered from 1 as in the archive's field names, so element 0 of colonne is not
    // filled here; SalvaRiga writes them back with the same index.
    for (int n = 1; n <= 10; ++n) r.colonne[size_t(n)] = importo(rs, QStringLiteral("Colonna%1").arg(n));
    r.livello = importo(rs, QStringLiteral("Livello"));
    r.tipo = rs.Value(QStringLiteral("Tipo")).testo();
    return r;
}

ModificheAltrove::Controllo controlloRighe(long idProspetto) {
    // Impronta and modifica both take their query from here, so the fingerprints they compare
    // cover the same fields. Ordering by ID keeps the result independent of the order in which the
    // archive would otherwise return the rows. The differences are left empty for modifica to fill
    // in.
    return {{{QStringLiteral("SELECT * FROM MacroDettagli WHERE IDMacro = ? ORDER BY ID"), {V(idProspetto)}}},
            QStringLiteral("Le righe del prospetto sono state modificate da un'altra postazione dopo essere "
                           "state lette qui."),
            {}};
}

// The schedule's flag, as the model has it after the change, written to its Macro row; then
// the schedule confirmed, inside the same transaction.
void presenzaEConferma(long idProspetto, bool presenza, ModelloProspetto& modello) {
    // The rows must already be written: VerificaRigheMovimenti is given the ones read back from
    // the archive and may alter the flag just set. The UPDATE then stores the model's final value,
    // and it has to precede ConfermaProspetto, which reads that column to decide whether to render
    // a table.
    modello.PresenzaRighe(presenza);
    modello.VerificaRigheMovimenti(RigheMovimenti(idProspetto));
    g::Connessione(kEsercizio)
        ->Execute(QStringLiteral("UPDATE Macro SET PresenzaRighe = ? WHERE ID = ?"),
                  {vb::Variante(modello.PresenzaRighe()), V(idProspetto)});
    ConfermaProspetto(idProspetto);
}

bool uguali(const Riga& a, const Riga& b) {
    return a.id == b.id && a.sequenza == b.sequenza && a.descrizione == b.descrizione &&
           a.colonne == b.colonne && a.livello == b.livello && a.tipo == b.tipo;
}

QString nomeRiga(const Riga& r) {
    return (QStringLiteral("riga ") + vb::Format(r.sequenza, QStringLiteral("0")) + u' ' + r.descrizione)
        .trimmed();
}

// The rows of the schedule that differ between what the window shows and the archive: the row
// changed here (idRiga) when the other workstation changed or deleted it too, else the rows it
// changed, added or deleted.
QString differenze(long idProspetto, long idRiga, const std::vector<Riga>& mostrate) {
    const std::vector<Riga> ora = RigheProspetto(idProspetto).righe;
    const auto trova = [](const std::vector<Riga>& righe, long id) -> const Riga* {
        for (const Riga& r : righe)
            if (r.id == id) return &r;
        return nullptr;
    };
    QStringList entrambe, altrove;
    for (const Riga& m : mostrate) {
        // Say the window shows rows 5, 6 and 7, and row 5 is being saved. If the archive now has 5
        // changed, 6 unchanged, 7 gone and a new 9, then 5 goes to entrambe, 6 is skipped, 7 is
        // listed in altrove as deleted and 9, found by the second loop, as added.
        const Riga* o = trova(ora, m.id);
        if (o && uguali(*o, m)) continue;
        const QString nome = o ? nomeRiga(*o) : nomeRiga(m) + QStringLiteral(" (eliminata)");
        (m.id == idRiga ? entrambe : altrove) << nome;
    }
    for (const Riga& o : ora)
        if (!trova(mostrate, o.id)) altrove << nomeRiga(o) + QStringLiteral(" (aggiunta)");
    return ModificheAltrove::ElencoDifferenze(entrambe, altrove);
}

// The change of a row, checked against another workstation's (the schedule's rows), with the
// model's flag put back when it fails.
template <typename Lavoro>
void modifica(ModelloProspetto& modello, long idProspetto, long idRiga, const Verifica& v, Lavoro&& lavoro) {
    // A rollback restores the archive but not the model in memory, so the flag is remembered here
    // and put back in the catch, which then passes the error on.
    const bool prima = modello.PresenzaRighe();
    ModificheAltrove::Controllo controllo = controlloRighe(idProspetto);
    if (v.mostrate) controllo.differenze = [&] { return differenze(idProspetto, idRiga, *v.mostrate); };
    // Filled inside the transaction but handed to the caller only after the commit, so a failed
    // change leaves the caller's fingerprint as it was.
    QByteArray scritta;
    try {
        qdGestioneTabelle::EseguiInTransazione(kEsercizio, [&] {
            ModificheAltrove::Riscrivi(*g::Connessione(kEsercizio), controllo, v.letta, lavoro,
                                       v.scritta ? &scritta : nullptr);
        });
    } catch (...) {
        modello.PresenzaRighe(prima);
        throw;
    }
    ModificheAltrove::DopoLaConferma();
    if (v.scritta) *v.scritta = scritta;
}

}  // namespace

std::optional<ModelloProspetto::DatiProspetto> LeggiProspetto(long id) {
    LettureNominate letture;
    db::Recordset& rs = letture.Apri(QStringLiteral("TabSeleziona"),
                                     QStringLiteral("SELECT * FROM Macro WHERE ID = ?"), {V(id)});
    if (rs.Eof()) return std::nullopt;
    ModelloProspetto::DatiProspetto p;
    p.id = id;
    p.codice = rs.Value(QStringLiteral("CodiceMacro")).testo();
    p.tipo = int(rs.Value(QStringLiteral("TipoFunzione")).Nz(V(0)).CLng());
    p.numeroColonne = int(rs.Value(QStringLiteral("NumeroColonne")).Nz(V(0)).CLng());
    p.genera = rs.Value(QStringLiteral("FlagGeneraProspetto")).Nz(vb::Variante(false)).CBool();
    p.presenzaRighe = rs.Value(QStringLiteral("PresenzaRighe")).Nz(vb::Variante(false)).CBool();
    return p;
}

Righe RigheProspetto(long id) {
    LettureNominate letture;
    // The outer join gives one row even to a schedule without rows, with the row's fields empty.
    db::Recordset& rs = letture.Apri(
        QStringLiteral("TabProspetto"),
        QStringLiteral("SELECT MacroDettagli.*, NumeroColonne FROM MacroDettagli RIGHT JOIN Macro ON "
                       "MacroDettagli.IDMacro = Macro.ID WHERE Macro.ID = ? ORDER BY MacroDettagli.Sequenza"),
        {V(id)});
    Righe r;
    // No record at all means that the schedule does not exist, and the column count stays 0. A
    // null IDMacro means a schedule without rows: the count is returned with an empty list.
    if (rs.Eof()) return r;
    r.numeroColonne = int(rs.Value(QStringLiteral("NumeroColonne")).Nz(V(0)).CLng());
    if (rs.Value(QStringLiteral("IDMacro")).IsNull()) return r;
    for (; !rs.Eof(); rs.MoveNext()) r.righe.push_back(rigaDa(rs));
    return r;
}

std::optional<Valuta> SequenzaMassima(long id) {
    LettureNominate letture;
    db::Recordset& rs = letture.Apri(
        QStringLiteral("TabRiga"),
        QStringLiteral("SELECT TOP 1 Sequenza FROM MacroDettagli WHERE IDMacro = ? ORDER BY Sequenza DESC"),
        {V(id)});
    // An absent value differs from a Sequenza of 0, which lets EliminaRiga use this as a test for
    // remaining rows.
    if (rs.Eof()) return std::nullopt;
    return importo(rs, QStringLiteral("Sequenza"));
}

std::vector<Riga> RigheMovimenti(long id) {
    LettureNominate letture;
    // The type is tested in the query, so presenzaEConferma can call this for a schedule of any
    // type and gets an empty list unless it is 33.
    db::Recordset& rs = letture.Apri(
        QStringLiteral("rsZero"),
        QStringLiteral("SELECT MacroDettagli.* FROM MacroDettagli LEFT JOIN Macro ON MacroDettagli.IDMacro = "
                       "Macro.ID WHERE IDMacro = ? AND TipoFunzione = 33"),
        {V(id)});
    std::vector<Riga> righe;
    for (; !rs.Eof(); rs.MoveNext()) righe.push_back(rigaDa(rs));
    return righe;
}

QByteArray Impronta(long idProspetto) {
    return ModificheAltrove::Impronta(*g::Connessione(kEsercizio), controlloRighe(idProspetto).letture);
}

long SalvaRiga(long idProspetto, const Riga& riga, ModelloProspetto& modello, const Verifica& verifica) {
    long id = riga.id;
    modifica(modello, idProspetto, riga.id, verifica, [&] {
        LettureNominate letture;
        db::Recordset& rs = letture.Apri(QStringLiteral("TabDettagli"),
                                         QStringLiteral("SELECT * FROM MacroDettagli WHERE ID = ?"),
                                         {V(riga.id)}, db::adOpenDynamic, db::adLockOptimistic);
        // With ID 0 a new row is added. Any other ID must still be found: its absence raises an
        // error inside the transaction instead of creating the row again under another ID.
        if (riga.id == 0)
            rs.AddNew();
        else if (rs.Eof())
            throw vb::Errore(3021,
                             QStringLiteral("La riga del prospetto non è più nell'archivio: è stata "
                                            "eliminata o rigenerata."),
                             QStringLiteral("ArchivioProspetti"));
        rs.SetValue(QStringLiteral("IDMacro"), V(idProspetto));
        rs.SetValue(QStringLiteral("Sequenza"), vb::Variante(riga.sequenza));
        rs.SetValue(QStringLiteral("Descrizione"), vb::Variante(riga.descrizione));
        for (int n = 1; n <= 10; ++n)
            rs.SetValue(QStringLiteral("Colonna%1").arg(n), vb::Variante(riga.colonne[size_t(n)]));
        rs.SetValue(QStringLiteral("Livello"), vb::Variante(riga.livello));
        rs.SetValue(QStringLiteral("Tipo"), vb::Variante(riga.tipo));
        rs.Update();
        // The ID of a new row is not set here, so it is read back after Update.
        id = long(rs.Value(QStringLiteral("ID")).CLng());
        letture.Chiudi(QStringLiteral("TabDettagli"));
        presenzaEConferma(idProspetto, true, modello);
    });
    return id;
}

void EliminaRiga(long idProspetto, long idRiga, ModelloProspetto& modello, const Verifica& verifica) {
    modifica(modello, idProspetto, idRiga, verifica, [&] {
        // The deletion comes first so that SequenzaMassima sees only what is left: once the last
        // row is gone it finds none, and the flag passed on is false.
        g::Connessione(kEsercizio)
            ->Execute(QStringLiteral("DELETE * FROM MacroDettagli WHERE ID = ?"), {V(idRiga)});
        // The schedule keeps what the archive keeps (with the rows the other workstation added
        // when this deletion was saved over its change).
        presenzaEConferma(idProspetto, SequenzaMassima(idProspetto).has_value(), modello);
    });
}

void ConfermaProspetto(long idProspetto) {
    qdGestioneTabelle::EseguiInTransazione(kEsercizio, [&] {
        if (idProspetto <= 0) return;
        LettureNominate letture;
        db::Recordset& rs =
            letture.Apri(QStringLiteral("TabCreaRtf"), QStringLiteral("SELECT * FROM Macro WHERE ID = ?"),
                         {V(idProspetto)}, db::adOpenDynamic, db::adLockOptimistic);
        if (rs.Eof())
            throw vb::Errore(3021, QStringLiteral("Il prospetto non è più nell'archivio."),
                             QStringLiteral("ArchivioProspetti"));
        QByteArray rtf;
        // Without rows rtf stays empty and is still stored, so a table rendered earlier does not
        // survive its rows.
        if (rs.Value(QStringLiteral("PresenzaRighe")).Nz(vb::Variante(false)).CBool())
            rtf = RtfProspetto::CreaRtfProspetto(idProspetto);
        // Latin-1 maps each byte to the character with the same code, so byte E0 is stored as
        // U+00E0 and ProspettoRtf gets E0 back.
        rs.SetValue(QStringLiteral("ProspettoRtf"), vb::Variante(QString::fromLatin1(rtf)));
        rs.Update();
    });
}

void RigeneraTutti() {
    qdGestioneTabelle::EseguiInTransazione(kEsercizio, [&] {
        LettureNominate letture;
        // The deletions touch MacroDettagli, not the Macro table being walked. They share one
        // transaction with the rebuilding, so a failure there brings the deleted rows back.
        db::Recordset& rs = letture.Apri(QStringLiteral("rsElimina"),
                                         QStringLiteral("SELECT ID FROM Macro WHERE FlagGeneraProspetto"));
        for (; !rs.Eof(); rs.MoveNext())
            g::Connessione(kEsercizio)
                ->Execute(QStringLiteral("DELETE * FROM MacroDettagli WHERE IDMacro = ?"),
                          {rs.Value(QStringLiteral("ID"))});
        letture.Chiudi(QStringLiteral("rsElimina"));
        mProspetti::VerificaArchivioProspetti(true);
        mProspetti::RigeneraProspettiMovimenti();
    });
}

bool RigeneraProspetto(const ModelloProspetto::DatiProspetto& p) {
    const bool movimenti = p.tipo == 33;
    if (!movimenti && !p.genera) return false;
    qdGestioneTabelle::EseguiInTransazione(kEsercizio, [&] {
        // A schedule of type 33 that also has genera set goes through both steps, movement rows
        // first.
        if (movimenti) mProspetti::GeneraProspettoMovimenti(p.codice, p.id, false);
        if (p.genera) mProspetti::GeneraProspetto(p.codice, p.id);
    });
    return true;
}

QByteArray ProspettoRtf(long id) {
    LettureNominate letture;
    db::Recordset& rs = letture.Apri(QStringLiteral("TabRtf"),
                                     QStringLiteral("SELECT ProspettoRtf FROM Macro WHERE ID = ?"), {V(id)});
    return rs.Eof() ? QByteArray() : rs.Value(QStringLiteral("ProspettoRtf")).testo().toLatin1();
}

}  // namespace ArchivioProspetti
