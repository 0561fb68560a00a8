#pragma once
// Named connections and named recordsets: the two process-wide keyed collections through
// which every subsystem reaches the archives, the opening of an archive under the flag-file
// protocol of a shared data folder (a wait of at most 80 seconds, the daily compaction with
// its ".bak" copy, the version row of QDVersione), and the record and transaction
// operations on the named objects.
//
// The archive key is the setting PasswordArchivi (os::PasswordArchivi); it is given to the
// engine only, never put into a text.
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace qdGestioneTabelle {

// A collection keyed by name, keys compared without regard to case. Fetching or removing a
// missing key raises vb::Errore(5), adding an existing one vb::Errore(457), as the
// language's Collection.
template <typename T>
class Collezione {
  public:
    bool Contiene(const QString& nome) const { return voci_.count(chiave(nome)) > 0; }
    const T& Elemento(const QString& nome) const {
        auto it = voci_.find(chiave(nome));
        if (it == voci_.end())
            throw vb::Errore(5, QStringLiteral("Chiamata di routine o argomento non validi."),
                             QStringLiteral("qdGestioneTabelle"));
        return it->second.second;
    }
    void Aggiungi(const QString& nome, T valore) {
        if (Contiene(nome))
            throw vb::Errore(457, QStringLiteral("Chiave già associata a un elemento dell'insieme."),
                             QStringLiteral("qdGestioneTabelle"));
        voci_.emplace(chiave(nome), std::make_pair(nome, std::move(valore)));
    }
    void Rimuovi(const QString& nome) {
        if (voci_.erase(chiave(nome)) == 0)
            throw vb::Errore(5, QStringLiteral("Chiamata di routine o argomento non validi."),
                             QStringLiteral("qdGestioneTabelle"));
    }
    long Count() const { return long(voci_.size()); }
    QStringList Nomi() const {
        QStringList n;
        for (const auto& [k, v] : voci_) n << v.first;
        return n;
    }
    void Svuota() { voci_.clear(); }

  private:
    static QString chiave(const QString& nome) { return nome.toCaseFolded(); }
    std::map<QString, std::pair<QString, T>> voci_;
};

using RecordsetPtr = std::shared_ptr<db::Recordset>;

Collezione<db::ConnessionePtr>& ConnessioniAperte();
Collezione<RecordsetPtr>& RecordsetAperti();
// The name last opened or found open; the defaults of the record and transaction operations.
QString& ConnessioneCorrente();
QString& RecordsetCorrente();

// The open objects by name; raise vb::Errore(5) when the name is not open.
db::ConnessionePtr Connessione(const QString& nome);
db::Recordset& Recordset(const QString& nome);

// The archive file of name N in folder F: F N ".mdb", or F N when N contains ".USR" in any
// case; an existing file is found without regard to the case of its name.
QString PercorsoArchivio(const QString& cartella, const QString& nome);

// Opens the archive N of the folder (empty: the folder-table entry at the index) under the
// connection name (empty: N); true when it is open under that name. *crea: create an empty
// archive when its file is missing (false on return when one was created).
// *compattazioneGiornaliera: compact when due (on return: whether it was due). The data
// shaping flag is accepted and has no effect: every connection serves both kinds of query.
//
// An existing archive is never re-created: an empty, damaged, read-only or foreign file
// makes the answer false, and ErroreApertura tells why. With the daily-compaction flag (the
// archives of the company in line and the studio archive) the archive must also pass the
// quick check, before any compaction: a damaged one is not opened. The compaction keeps the
// former ".bak" when the archive lacks tables of its schema, or holds much less than the
// copy and the user does not confirm (RegoleCopia).
bool ApriDatabase(long indiceCartella, const QString& nomeArchivio, const QString& nomeConnessione = {},
                  const QString& cartella = {}, bool* crea = nullptr, bool* dataShaping = nullptr,
                  bool* compattazioneGiornaliera = nullptr);
// Why the last ApriDatabase that answered false left its archive closed (the file named, the
// cause); number 0 after an opening that succeeded.
vb::Errore ErroreApertura();
// Whether ApriDatabase of the archive N of the folder, without creation or compaction, would
// wait for nothing and write nothing: no flag file beside it, no copy left from a compaction,
// and the version row of the archive (open on c) of this program's version or a later one.
// Reads only: any thread.
bool AperturaSenzaEffetti(const QString& cartella, const QString& nomeArchivio, db::Connessione& c);
// What the user is told about an archive that cannot be used: the cause, a note on the
// archive password when the file does not read with it, and the backup copies that exist
// beside it (the ".bak" of the opening and of the closing compaction) with their dates.
QString SpiegazioneArchivio(const QString& percorso, const vb::Errore& causa);
// The rules the compaction applies to the archive of that name: the tables of its schema
// (SchemaArchivi::TabelleArchivio), and the user's word, asked in a message, before a copy
// holding much more than the archive is replaced.
db::RegoleCompattazione RegoleCopia(const QString& percorsoArchivio, const QString& nomeArchivio);

// The archives shipped in the program folder carry the shipped default password: when the
// user has set their own and the archive does not open with it but does with the shipped one,
// it is keyed again with the user's. True when it opens with the archive password afterwards.
bool AllineaChiaveArchivioSpedito(const QString& percorso);

// Closes the connection and takes it out of the collection; with compatta, compacts the
// archive keeping the copy path + ".bak". Raises when the name is not open.
void ChiudiDatabase(const QString& nomeConnessione, bool compatta = false);
bool EsisteConnessione(const QString& nomeConnessione);

// Opens a recordset under its name (empty: the SQL text); an open name is reused unchanged.
// With recupera, a missing table is made from the reference archive and the opening retried.
// The '?' of the SQL text are bound to parametri in order.
bool ApriRecordset(const QString& nomeConnessione, const QString& sql, int tipoCursore = db::adOpenStatic,
                   int tipoBlocco = db::adLockBatchOptimistic, const QString& nomeRecordset = {},
                   bool recupera = false, const QList<vb::Variante>& parametri = {});
// The same with values bound to the '?' of the SQL text in order and without recovery,
// raising the engine's error (vb::Errore) instead of answering false when the recordset
// cannot be opened: for texts whose values come from outside (a code read in a document).
void ApriRecordsetLegato(const QString& nomeConnessione, const QString& sql,
                         const QList<vb::Variante>& parametri, int tipoCursore = db::adOpenStatic,
                         int tipoBlocco = db::adLockBatchOptimistic, const QString& nomeRecordset = {});
void ChiudiRecordset(const QString& nomeRecordset);
bool EsisteRecordset(const QString& nomeRecordset);
// Makes the table named after the first " FROM " of the SQL text in the connection's archive,
// from the same-named table of "Tabelle.mdb" in the folder-table entry 1 (its columns,
// types, sizes, counter and indexes; no rows), and opens a recordset over the SQL text.
// Raises when it cannot.
RecordsetPtr RecuperaTabella(const db::ConnessionePtr& connessione, const QString& sql, int tipoCursore,
                             int tipoBlocco, const QList<vb::Variante>& parametri = {});

// Record operations on a named recordset; an empty name means RecordsetCorrente, which is
// then written into the caller's variable. They raise the engine's errors to the caller.
void NuovoRecord(QString& nomeRecordset);
void NuovoRecord(const QString& nomeRecordset = {});
void ModificaRecord(const QString& nomeRecordset = {});
void AggiornaRecord(QString& nomeRecordset);
void AggiornaRecord(const QString& nomeRecordset = {});
bool CercaRecord(const QString& criterio, QString& nomeRecordset);
bool CercaRecord(const QString& criterio, const QString& nomeRecordset = {});

// Transactions on a named connection (empty: ConnessioneCorrente, written back). One begun
// while another is open on the connection nests inside it (a savepoint): its confirmation
// keeps its work for the outer transaction to commit or undo, its cancellation undoes its
// own work only.
void IniziaTransazione(QString& nomeConnessione);
void IniziaTransazione(const QString& nomeConnessione = {});
void ConfermaTransazione(QString& nomeConnessione);
void ConfermaTransazione(const QString& nomeConnessione = {});
void AnnullaTransazione(QString& nomeConnessione);
void AnnullaTransazione(const QString& nomeConnessione = {});
// The work as one transaction on the named connection (empty: ConnessioneCorrente), held by a
// db::Transazione: committed when the work ends, rolled back when it raises or when the commit
// itself fails, the error passed on as it came (a rollback never replaces it). Begun inside
// another transaction of the connection it is a savepoint, as IniziaTransazione's: its rollback
// undoes its own work only, and the outer transaction decides for both. Every change of several
// rows on a named connection goes through here.
void EseguiInTransazione(const QString& nomeConnessione, const std::function<void()>& lavoro);

// The longest wait for another workstation's flag file, and the pause between two looks.
inline constexpr int kAttesaFlagSecondi = 80;
inline constexpr int kPausaFlagMillisecondi = 250;
// Tests only: shorter waits (milliseconds); zero or negative values restore the constants.
void ImpostaAttesaFlagPerProve(int attesaMillisecondi, int pausaMillisecondi);

// The version upgrade run at every opening, after the version row is read: by default
// mDatabase::AggiornaVersioneArchivio. Tests put their own to observe the call; an empty
// function restores the default.
using AggiornamentoVersione =
    std::function<void(const QString& nomeConnessione, const QString& versioneArchivio,
                       const QString& cartella, const QString& nomeArchivio)>;
void ImpostaAggiornamentoVersione(AggiornamentoVersione aggiornamento);

}  // namespace qdGestioneTabelle
