#pragma once
// The archive engine: SQLCipher files with the behaviour of the Jet engine as the
// program's code expects it through ADO (connections, recordsets, transactions,
// creation, compaction). Values always reach SQL as bound parameters; SQL texts that
// are program data pass through the Jet-SQL translator (JetSql.h) in Execute/Open.
//
// Errors: members documented as "raises" throw vb::Errore with the engine's number and an
// Italian description; the number is the Jet/ADO one where the program tests it
// (3343 unrecognised format, 3021 no current record, 3022 duplicate key, 3163 text too
// long for its field, 3201 related record required, 3265 item not found, 3705 object open,
// 3709 connection closed, -2147217900 syntax error...). The archive key never appears
// in any text this layer produces.
#include "platform/vb/Errore.h"
#include "platform/vb/Variante.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace db {

// ADO DataTypeEnum codes that the program reads from Field.Type.
enum TipoAdo : int {
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adUnsignedTinyInt = 17,
    adBinary = 128,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adLongVarBinary = 205,
};

// ADO cursor and lock types as the program passes them.
enum TipoCursore : int { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum TipoBlocco : int {
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4
};
// Recordset.EditMode
enum ModoModifica : int { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
// AbsolutePosition special values
enum : long long { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

class Connessione;
using ConnessionePtr = std::shared_ptr<Connessione>;

// What a compaction asks of an archive before its copy replaces the former backup copy.
struct RegoleCompattazione {
    // Tables the archive must hold (any case): an archive that lacks one of them is not
    // copied over its backup.
    QStringList TabelleRichieste;
    // Asked when the archive's data take less than half the room of the backup copy they
    // would replace (byte counts of the pages in use); true lets the copy be replaced.
    // Without it such a copy is kept.
    std::function<bool(qint64 byteArchivio, qint64 byteCopia)> ConfermaRiduzione;
};

// An open archive. Created by Apri; closed by Close or on destruction.
class Connessione : public std::enable_shared_from_this<Connessione> {
  public:
    // Opens an existing archive with the key, for reading and writing. Fails (nullptr, errore
    // filled with a description naming the file and the cause) and changes nothing when:
    // the file is missing (3024) or its folder is (3044); the key is empty (3031); the file is
    // empty, cut short, written in the clear, damaged or keyed with another key (3343); it is
    // a folder, cannot be read, or it or its folder cannot be written (3051); another
    // workstation holds it locked (3260). An existing file is never treated as a new archive.
    // PRAGMA foreign_keys=ON, journal DELETE, the case-insensitive collation and the Jet
    // functions are registered on it.
    static ConnessionePtr Apri(const QString& percorso, const QString& chiave, vb::Errore* errore = nullptr);
    // Opens an existing archive as Apri does (the same refusals), for a connection that takes
    // locks and writes nothing: the key is checked on the file's first page, the schema is
    // read by the first statement that needs it (a damaged schema is refused there), and the
    // journal mode is left as the file has it.
    static ConnessionePtr ApriPerBlocchi(const QString& percorso, const QString& chiave,
                                         vb::Errore* errore = nullptr);
    // Whether another connection holds the archive now (of any process, this one's other
    // connections too): the engine's exclusive lock of its file tried as a writer takes it, for
    // at most attesaMs, and let go at once. No key is needed and nothing of the file is read or
    // written (a journal beside it is left as it is). 0 when the lock was had; 3260 when it was
    // not within the wait; otherwise the refusals of Apri before the key (the file is missing,
    // is no file or cannot be read, is empty, cut short or in the clear (3343), it or its
    // folder cannot be written), with the cause in *errore.
    static long ProvaBlocchi(const QString& percorso, int attesaMs, vb::Errore* errore = nullptr);
    // Opens an existing archive with the key for reading only (an archive of another program,
    // which this one never changes): the same refusals as Apri, except that a read-only file
    // or folder is fine; every statement that would write is refused by the engine.
    static ConnessionePtr ApriSolaLettura(const QString& percorso, const QString& chiave,
                                          vb::Errore* errore = nullptr);
    // Creates a new empty archive keyed with the key. Fails when the file already exists or
    // the key is empty (3031): no archive is ever written in the clear.
    static bool CreaArchivio(const QString& percorso, const QString& chiave, vb::Errore* errore = nullptr);
    // A work file of plain SQLite, which is not an archive: no key, so that other programs read
    // it as it is (a print job's spool, read by its renderers and by the sqlite3 program). Such
    // a file lives only in the user's private temporary folder, which guards it; the caller
    // keeps it there. crea: a new file, which must not exist yet (3204); otherwise an existing
    // one (3024, 3044 when missing, 3343 when it is no SQLite file), opened for reading only
    // when solaLettura. The collation and the Jet functions are registered on it.
    static ConnessionePtr ApriFileLavoro(const QString& percorso, bool crea, bool solaLettura,
                                         vb::Errore* errore = nullptr);

    ~Connessione();
    const QString& Percorso() const;
    // "Data Source=" path ";": what ADO showed, without any password.
    QString ConnectionString() const;
    bool IsOpen() const;
    void Close();

    // Runs one statement (Jet SQL, translated), with '?' bound in order. Returns the rows
    // changed. Raises on failure. "t IN 'file'" attaches the file with this connection's key
    // for the statement only; "SELECT ... INTO t" creates t with the types, sizes and counter
    // of the source columns and then fills it (all or nothing; 3010 when t exists).
    long long Execute(const QString& sql, const QList<vb::Variante>& parametri = {});
    // Runs SQLite SQL as written (no translation): for the layer's own DDL.
    long long EseguiNativo(const QString& sql, const QList<vb::Variante>& parametri = {});

    // Transactions (nesting not allowed, as Jet's ADO): raise on misuse. A transaction takes the
    // write lock of every archive attached at its start (another writer waits for it);
    // AllaPrimaScrittura takes each archive's lock only when the transaction first writes to it,
    // so that an archive it only reads (a reference attached for a copy) stays open to the other
    // workstations' transactions meanwhile.
    enum class Inizio { Immediato, AllaPrimaScrittura };
    void BeginTrans(Inizio inizio = Inizio::Immediato);
    void CommitTrans();
    void RollbackTrans();
    bool InTransazione() const;
    // True when the transaction begun here was rolled back by the engine itself after an error
    // (a full disk, an I/O error): it is over, and RollbackTrans ends it without an error of its
    // own, so that the first error stays the one reported.
    bool TransazioneAnnullata() const;

    // ATTACH with bound path and key, and DETACH. Raise on failure.
    void Attach(const QString& percorso, const QString& alias, const QString& chiave);
    void Detach(const QString& alias);
    // ATTACH of another archive with this connection's own key (the reference archives).
    void AttachStessaChiave(const QString& percorso, const QString& alias);

    // Catalogue.
    bool EsisteTabella(const QString& nome) const;  // tables and views, any case
    QStringList Tabelle() const;                    // user tables, in creation order
    QStringList Viste() const;
    // The fields of a table in their order (an empty list when there is no such table).
    struct Colonna {
        QString Nome;
        QString TipoDichiarato;  // as written in CREATE TABLE ("TEXT(20)", "CURRENCY"...)
        bool Richiesto = false;  // NOT NULL
        bool ChiavePrimaria = false;
        QString Predefinito;  // the DEFAULT expression, or empty
    };
    std::vector<Colonna> Colonne(const QString& tabella) const;
    // The indexes of a table: name and whether it is unique (the automatic ones included).
    struct Indice {
        QString Nome;
        bool Univoco = false;
        QStringList Campi;
    };
    std::vector<Indice> Indici(const QString& tabella) const;

    // PRAGMA quick_check over the whole file: true when the engine finds nothing wrong;
    // otherwise false and, in problema, the first problem it reports.
    bool ControlloRapido(QString* problema = nullptr) const;
    // The bytes of the pages in use (the file less its free pages).
    qint64 ByteUsati() const;
    // Compacts the archive in place through this connection, which goes on working: the
    // archive must pass the quick check and hold the tables of the rules, the copy it would
    // replace must not hold much more data (unless the rules' confirmation allows it), and no
    // other connection may hold it (3356); it is then copied to copiaSicurezza with the
    // backup API (through a temporary name, so a failed copy leaves the former copy) and
    // VACUUM runs. On any refusal or failure the archive and the former copy stay as they
    // were: false and errore filled (3343 damaged, 3078 tables missing, 3356 skipped).
    bool Compatta(const QString& copiaSicurezza, const RegoleCompattazione& regole = {},
                  vb::Errore* errore = nullptr);

    sqlite3* handle() const;

  private:
    Connessione();
    struct Dati;
    std::unique_ptr<Dati> d_;
    friend class Recordset;
};

// One field of a recordset's current row.
struct InfoCampo {
    QString Name;
    int Type = adVarWChar;      // TipoAdo
    long long DefinedSize = 0;  // characters for text, bytes otherwise
};

// A recordset as ADO's, with the rows read when it opens (static and dynamic cursors alike:
// changes made through it are seen in it at once; others' changes after Requery).
class Recordset {
  public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens over a Jet-SQL SELECT (or a table name) with '?' bound in order; the current
    // row is the first. Rows are updatable when the query reads one table (or a view over
    // one) with its key, without joins, grouping, DISTINCT or UNION; otherwise AddNew,
    // SetValue and Delete raise 3251 (3164 for a computed field). A field without a declared
    // type (an expression) reports the type of its first value. Raises on failure.
    void Open(const QString& sql, const ConnessionePtr& connessione, int tipoCursore = adOpenStatic,
              int tipoBlocco = adLockBatchOptimistic, const QList<vb::Variante>& parametri = {});
    void Close();
    bool IsOpen() const;
    const QString& Source() const;
    ConnessionePtr ActiveConnection() const;
    int CursorType() const;
    int LockType() const;

    // Position.
    bool Eof() const;
    bool Bof() const;
    long long RecordCount() const;
    long long AbsolutePosition() const;  // 1-based, or adPosBOF / adPosEOF
    void SetAbsolutePosition(long long posizione);
    long long Bookmark() const;  // stable for the life of the open recordset
    void SetBookmark(long long segnalibro);
    void MoveFirst();
    void MoveLast();
    void MoveNext();      // raises 3021 past EOF
    void MovePrevious();  // raises 3021 before BOF
    void Move(long long righe);

    // Fields of the current row, by position or by name (any case).
    int FieldCount() const;
    const InfoCampo& Field(int indice) const;
    const InfoCampo& Field(const QString& nome) const;  // raises 3265 when unknown
    bool HasField(const QString& nome) const;
    vb::Variante Value(const QString& nome) const;  // raises 3021 with no current row
    vb::Variante Value(int indice) const;
    // Assigns a field of the current or new row; written by Update. Text longer than the
    // field, or a Yes/No other than 0 (stored -1 when not zero), as Jet.
    void SetValue(const QString& nome, const vb::Variante& valore);

    // Editing.
    void AddNew();
    void Update();  // writes the pending row; raises on failure (row stays pending)
    void CancelUpdate();
    void Delete();  // deletes the current row from the table
    int EditMode() const;

    // Find with an ADO criterion: "Campo >= 'testo'", "ID = 12", "Codice = '  12'",
    // "Descrizione LIKE 'ab*'"; compared in C++ with the field's type (texts without regard
    // to case), from the current row forward (or backward). Stays at EOF (BOF) when none.
    void Find(const QString& criterio, long long salta = 0, bool avanti = true);
    // Filter: an ADO criterion (same syntax, terms joined by AND/OR) or "" to clear.
    void SetFilter(const QString& criterio);
    const QString& Filter() const;
    // Sort: "Campo [ASC|DESC], ..." or "" to restore the query's order.
    void SetSort(const QString& ordine);
    const QString& Sort() const;
    // Reads the rows again from the archive; the current row becomes the first.
    void Requery();

  private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

// The key of an archive is derived once per file in a process and kept (raw) for the
// openings that follow, for its backup copies and for the archives attached to it; the file
// format and the strength of its key are SQLCipher's own. PreparaChiavi starts deriving, on
// other threads, the keys of archives about to be opened (the start of the program names
// its archives as soon as it knows the data folder); files missing or not keyed are left out.
void PreparaChiavi(const QStringList& percorsi, const QString& chiave);
// Forgets (and overwrites) every key derived in the process.
void DimenticaChiavi();

// While one lives on this thread, a connection that closes keeps its file open, and the next
// Apri of the same file with the same key takes it over: an operation that opens one archive
// several times in a row (checking it, bringing its structure up to date, opening it for
// use) opens it once. What is left is closed when it ends.
class UsoUnico {
  public:
    UsoUnico();
    ~UsoUnico();
    UsoUnico(const UsoUnico&) = delete;
    UsoUnico& operator=(const UsoUnico&) = delete;
};

// Compares two texts as the archives do (the collation of text columns): without regard to
// case, by Unicode case folding. Negative, zero or positive.
int ConfrontaTestiJet(QStringView a, QStringView b);

// Copies an archive with the online backup API into a new file at destinazione
// (same key), replacing it. Raises on failure; the source is never changed. A provisional
// copy, one that only waits in the temporary folder to be packed, is written without journal
// and is not synced to disk.
void CopiaArchivio(const QString& origine, const QString& destinazione, const QString& chiave,
                   bool provvisoria = false);
// Keys the archive anew (PRAGMA rekey): it must open with the former key. Raises on failure,
// leaving the archive keyed as it was.
void CambiaChiave(const QString& percorso, const QString& chiavePrecedente, const QString& chiaveNuova);
// Opens the archive and compacts it (Connessione::Compatta). On any failure the archive and
// its former copy are left as they were; false and errore filled.
bool CompattaArchivio(const QString& percorso, const QString& chiave, const QString& copiaSicurezza,
                      vb::Errore* errore = nullptr, const RegoleCompattazione& regole = {});

}  // namespace db
