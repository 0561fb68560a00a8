// Recordsets: the rows of a query read when it opens, with ADO's navigation, editing,
// Find, Filter and Sort done in memory.
#include "platform/db/ConnessioneDati.h"
#include "platform/db/Criterio.h"
#include "platform/db/Database.h"
#include "platform/db/JetSql.h"
#include "platform/db/Motore.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

namespace db {

namespace {

using ll = long long;
// Passed as the source of the errors raised here, so a caller can tell them from those of other
// components.
const QString kOrigine = QStringLiteral("Motore archivi");
// Alias of the extra rowid column. The column is recognised by its position, 0, and leggiColonne
// starts after it, so it does not become a field.
const char* const kColonnaRowid = "__jet_rowid__";

// Builds the error without raising it: the caller writes the throw, which keeps the control flow
// visible there.
vb::Errore nessunRecord() {
    return vb::Errore(3021, QStringLiteral("Nessun record corrente."), kOrigine);
}

// A field of the recordset. Its index in colonne is the field's number; the matching column of the
// statement is one further on when the rowid is read first.
struct Colonna {
    InfoCampo info;
    TipoColonna tipo;
    bool dichiarato = false;  // the column has a declared type (a field of a table)
    QString campoBase;        // the field of the base table it reads, or empty
};

// A row held in memory, with valori parallel to colonne. A deleted row is only marked with
// cancellata and stays in righe, because vista and the bookmarks refer to rows by their index
// there.
struct Riga {
    std::vector<vb::Variante> valori;
    long long rowid = 0;
    bool haRowid = false;
    bool cancellata = false;
};

// The key under which names enter perNome and are looked up; both sides must pass through it, or a
// name in another case would not be found.
QString chiaveNome(const QString& nome) {
    return nome.toCaseFolded();
}

struct Finalizza {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
// A prepared statement, finalized when it goes out of scope.
using Istruzione = std::unique_ptr<sqlite3_stmt, Finalizza>;

// The one table the columns of a statement come from, and whether the statement reads it
// plainly (a SELECT without grouping, union, DISTINCT or joins), so that its rows can be written
// back to it when its key is read.
struct Origine {
    // The schema is the name of the attached database as SQLite reports it; it is compared and
    // written along with the table, since two attached files may hold tables of the same name.
    QString schema, tabella;
    bool base = false;
};

}  // namespace

// The state behind a recordset. A position is resolved in two steps: pos indexes vista, and vista
// holds indexes of righe. With three rows and a filter that keeps the last two, vista is {1, 2}
// and pos 0 means righe[1]. Filtering and sorting rebuild vista alone and leave righe as it was
// read.
struct Recordset::Dati {
    ConnessionePtr conn;
    QString source;
    QString sqlLetto;  // the statement that reads the rows
    QList<vb::Variante> parametri;
    SqlTradotto tradotto;
    int cursore = adOpenStatic;
    int blocco = adLockBatchOptimistic;
    bool aperto = false;

    std::vector<Colonna> colonne;
    QHash<QString, int> perNome;
    QString schemaBase, tabellaBase;  // the one table the rows come from, when updatable
    // True when the rows come plainly from one table and a rowid is known for them; SetValue,
    // AddNew and Delete refuse to work without it.
    bool aggiornabile = false;
    // Either -1 or 0: when present, the rowid is the first column and the fields are shifted by
    // one.
    int colonnaRowid = -1;   // in the statement
    // An index in colonne, not in the statement.
    int colonnaChiave = -1;  // a field that is the table's rowid (INTEGER PRIMARY KEY)

    std::vector<Riga> righe;
    std::vector<size_t> vista;  // indexes of righe in the current order and filter
    long long pos = 0;          // -1 BOF, vista.size() EOF
    // While this is set, pos already points at the row that followed the deleted one, so the moves
    // must not step over it.
    bool suCancellata = false;  // the current row was just deleted

    int modo = adEditNone;
    // The whole row being edited, parallel to colonne. Value reads from it while an edit is open,
    // and modificati marks the fields that aggiorna must write.
    std::vector<vb::Variante> pendenti;
    std::vector<bool> modificati;
    // Where AddNew started from, so that CancelUpdate can go back there.
    long long posPrimaDiNuovo = 0;

    QString filtro, ordine;

    // Reads the rows of the query, step by step.
    void leggi();
    void azzera();
    void conRowid(sqlite3* db, Istruzione& st, const Origine& origine);
    void leggiColonne(sqlite3* db, sqlite3_stmt* st, const Origine& origine);
    void aggiungiColonna(Colonna c, const char* tabella, int omonime);
    void leggiRighe(sqlite3* db, sqlite3_stmt* st);
    void tipiDaiValori();
    void ricostruisciVista();
    // The size is cast to signed before comparing; against an unsigned size, a pos of -1 would
    // become a huge number.
    bool haCorrente() const { return !suCancellata && pos >= 0 && pos < ll(vista.size()); }
    // To be called only after haCorrente, as neither index is checked. The reference lasts until
    // righe grows, which happens when a new row is saved.
    Riga& corrente() { return righe[vista[size_t(pos)]]; }
    int indice(const QString& nome) const {
        auto it = perNome.constFind(chiaveNome(nome));
        if (it == perNome.constEnd())
            throw vb::Errore(3265,
                             QStringLiteral("Impossibile trovare l'elemento '%1' nell'insieme.").arg(nome),
                             kOrigine);
        return it.value();
    }
    vb::Variante converti(int i, const vb::Variante& v) const;
    void rileggiRiga(Riga& r);
    void aggiorna();
    void richiediAperto() const {
        if (!aperto)
            throw vb::Errore(3704, QStringLiteral("Operazione non consentita se l'oggetto è chiuso."),
                             kOrigine);
    }
    // Called by the moves, searches and changes of view: leaving a row with an open edit saves it.
    // If the save raises, the caller stops before moving and the edit stays open.
    void concludiModifica() {
        if (modo != adEditNone) aggiorna();
    }
};

namespace {

// Tests the beginning of the trimmed text, in any case.
bool primaParola(const QString& sql, const char* parola) {
    return sql.trimmed().startsWith(QLatin1String(parola), Qt::CaseInsensitive);
}

// Takes the origin from the metadata of the result columns. "SELECT A, B + 1 FROM T" gives T,
// since the expression has no table and is passed over; a column from a second table clears una,
// and the statement is then not writable.
Origine origineDi(sqlite3_stmt* st, const QString& sql) {
    Origine o;
    bool una = true;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const char* t = sqlite3_column_table_name(st, i);
        // An expression has no table; it does not prevent writing, it only cannot be written
        // itself.
        if (!t) continue;
        const QString s = QString::fromUtf8(sqlite3_column_database_name(st, i));
        const QString tt = QString::fromUtf8(t);
        if (o.tabella.isEmpty()) {
            o.schema = s;
            o.tabella = tt;
        } else if (o.tabella.compare(tt, Qt::CaseInsensitive) != 0 || o.schema != s) {
            una = false;
        }
    }
    // The columns alone do not tell enough: a join that selects fields of one table, or a DISTINCT
    // over it, passes the test above, yet its rows do not match the table's rows one to one.
    static const QRegularExpression reNonAggiornabile(
        QStringLiteral("\\b(GROUP\\s+BY|UNION|DISTINCT|JOIN|HAVING)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Schemas whose name begins with "jetin" are excluded, so rows read from them are read-only.
    o.base = una && !o.tabella.isEmpty() && !o.schema.startsWith(QLatin1String("jetin")) &&
             primaParola(sql, "SELECT") && !reNonAggiornabile.match(sql).hasMatch();
    return o;
}

// The field is the table's rowid (an INTEGER PRIMARY KEY).
bool chiaveIntera(sqlite3* db, const Origine& o, const QString& campo) {
    const char* tipo = nullptr;
    const char* collazione = nullptr;
    int nonNull = 0, chiave = 0, contatore = 0;
    // The declared type must be INTEGER exactly: SQLite makes the key an alias of the rowid only
    // then, while an INT PRIMARY KEY is an ordinary column with a rowid apart.
    return sqlite3_table_column_metadata(db, o.schema.toUtf8().constData(), o.tabella.toUtf8().constData(),
                                         campo.toUtf8().constData(), &tipo, &collazione, &nonNull, &chiave,
                                         &contatore) == SQLITE_OK &&
           chiave && tipo &&
           QString::fromUtf8(tipo).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
}

// A column as the statement declares it: its name and, for a field of a table, its type.
Colonna colonnaDi(sqlite3_stmt* st, int i) {
    Colonna c;
    c.info.Name = QString::fromUtf8(sqlite3_column_name(st, i));
    // SQLite gives a declared type only to a column that reads a table's field directly; for an
    // expression it returns null, and dao 0 then makes LeggiColonna keep the storage class of each
    // value.
    if (const char* dichiarato = sqlite3_column_decltype(st, i)) {
        c.dichiarato = true;
        c.tipo = LeggiTipoDichiarato(QString::fromUtf8(dichiarato));
    } else {
        c.tipo.dao = 0;
    }
    // Provisional for an expression: tipiDaiValori sets both once the rows are in.
    c.info.Type = c.tipo.ado;
    c.info.DefinedSize = c.tipo.dimensione;
    return c;
}

// The type of a column without a declared type (an expression), by its first value.
void tipoDalPrimoValore(InfoCampo& info, const vb::Variante& v) {
    switch (v.tipo()) {
        case vb::TipoVariante::Intero:
            info.Type = adInteger;
            info.DefinedSize = 4;
            break;
        case vb::TipoVariante::Doppio:
            info.Type = adDouble;
            info.DefinedSize = 8;
            break;
        case vb::TipoVariante::Binario:
            info.Type = adLongVarBinary;
            info.DefinedSize = 1073741823;
            break;
        // The other types keep the text type and size that tipiDaiValori set just before the call.
        default:
            break;
    }
}

}  // namespace

// Forgets the previous reading, but not the parameters, the filter or the sort, so Requery reads
// and arranges the rows again with the same ones.
void Recordset::Dati::azzera() {
    colonne.clear();
    perNome.clear();
    righe.clear();
    aggiornabile = false;
    colonnaRowid = -1;
    colonnaChiave = -1;
    schemaBase.clear();
    tabellaBase.clear();
}

// Reads the rowid too, in a first column of its own, when the query reads the table itself; not
// with ORDER BY 1, which counts the columns: there the table's own key is kept alone.
void Recordset::Dati::conRowid(sqlite3* db, Istruzione& st, const Origine& o) {
    // An added first column would shift the count: ORDER BY 1 would then sort by the rowid instead
    // of the first field.
    static const QRegularExpression reOrdinePerPosizione(QStringLiteral("\\bORDER\\s+BY\\s+\\d"),
                                                         QRegularExpression::CaseInsensitiveOption);
    if (!o.base || reOrdinePerPosizione.match(tradotto.Sql).hasMatch()) return;
    // "SELECT A FROM T" in schema main becomes "SELECT main.T.rowid AS __jet_rowid__, A FROM T",
    // with the names as NomeSql writes them. Only the leading SELECT is replaced.
    const QString sql = tradotto.Sql.trimmed().replace(
        QRegularExpression(QStringLiteral("^SELECT\\s"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("SELECT %1.%2.rowid AS %3, ")
            .arg(NomeSql(o.schema), NomeSql(o.tabella), QLatin1String(kColonnaRowid)));
    const QByteArray b = sql.toUtf8();
    sqlite3_stmt* grezza = nullptr;
    // A failure here is no error for the caller. The table may be known under an alias in the
    // query, be read through a view or have no rowid; the statement received then stays in use.
    const bool preparata =
        sqlite3_prepare_v2(db, b.constData(), int(b.size()), &grezza, nullptr) == SQLITE_OK;
    // Owned at once, so that it is finalized even when the check below rejects it.
    Istruzione nuova(grezza);
    // Exactly one column more proves that the fields kept their number and order; leggiRighe
    // relies on it when it shifts the indexes by one.
    if (preparata && nuova && sqlite3_column_count(nuova.get()) == sqlite3_column_count(st.get()) + 1) {
        // The assignment finalizes the earlier statement.
        st = std::move(nuova);
        colonnaRowid = 0;
    }
}

// Fills colonne and perNome from the statement that conRowid settled on, so it must run after it.
void Recordset::Dati::leggiColonne(sqlite3* db, sqlite3_stmt* st, const Origine& o) {
    const int primo = colonnaRowid >= 0 ? 1 : 0;
    const int n = sqlite3_column_count(st);
    QHash<QString, int> omonime;
    // The names are counted beforehand, because the first of several equal names must already be
    // qualified when it is added.
    for (int i = primo; i < n; ++i) omonime[chiaveNome(QString::fromUtf8(sqlite3_column_name(st, i)))]++;
    for (int i = primo; i < n; ++i) {
        Colonna c = colonnaDi(st, i);
        const char* tabella = sqlite3_column_table_name(st, i);
        if (tabella && o.base) {
            // Set only when the rows can be traced to their table; a field left without it is
            // refused by SetValue and skipped by rileggiRiga.
            c.campoBase = QString::fromUtf8(sqlite3_column_origin_name(st, i));
            // The size of colonne is the index this column will take, as aggiungiColonna appends
            // it just below.
            if (chiaveIntera(db, o, c.campoBase)) colonnaChiave = int(colonne.size());
        }
        const int quante = omonime.value(chiaveNome(c.info.Name));
        aggiungiColonna(std::move(c), tabella, quante);
    }
}

// A column found by its name (any case); where several share it, each also by its table's name
// before it ("Tabella.Campo"), which it then shows, the first keeping the plain name.
void Recordset::Dati::aggiungiColonna(Colonna c, const char* tabella, int omonime) {
    // For the Id of A and the Id of B, in this order, the fields show as "A.Id" and "B.Id"; "id"
    // alone finds the first.
    const int indice = int(colonne.size());
    const QString k = chiaveNome(c.info.Name);
    if (omonime > 1 && tabella) {
        const QString qualificato = QString::fromUtf8(tabella) + QLatin1Char('.') + c.info.Name;
        perNome.insert(chiaveNome(qualificato), indice);
        if (!perNome.contains(k)) perNome.insert(k, indice);
        c.info.Name = qualificato;
    } else if (!perNome.contains(k)) {
        // An expression whose name is already taken gets no entry and stays reachable by its
        // number.
        perNome.insert(k, indice);
    }
    colonne.push_back(std::move(c));
}

// Copies the whole result into righe, so navigation later needs no open statement. The parameters
// are bound here because conRowid may have replaced the statement.
void Recordset::Dati::leggiRighe(sqlite3* db, sqlite3_stmt* st) {
    motore::LegaTutti(st, parametri);
    const int primo = colonnaRowid >= 0 ? 1 : 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Riga r;
        r.valori.reserve(colonne.size());
        for (size_t i = 0; i < colonne.size(); ++i)
            r.valori.push_back(motore::LeggiColonna(st, int(i) + primo, colonne[i].tipo.dao));
        // The rowid ties the row in memory to the one in the table: UPDATE, DELETE and the reading
        // after a write find it by this. The field that is the key serves when the extra column
        // could not be added.
        if (colonnaRowid >= 0) {
            r.rowid = sqlite3_column_int64(st, 0);
            r.haRowid = true;
        } else if (colonnaChiave >= 0 && !r.valori[size_t(colonnaChiave)].IsNull()) {
            r.rowid = r.valori[size_t(colonnaChiave)].CLng();
            r.haRowid = true;
        }
        righe.push_back(std::move(r));
    }
    // The loop ends on any code other than a row, so an error halfway must be told apart from the
    // end of the rows; otherwise a partial result would pass for a full one.
    if (rc != SQLITE_DONE) throw motore::Errore(db, rc);
}

// Columns without a declared type (expressions) take the type of their first value.
void Recordset::Dati::tipiDaiValori() {
    // Looks for the first value that is not Null: Null, Null, 2.5 give adDouble of size 8. With no
    // rows, or with Null throughout, the column stays text of size 255. The values themselves are
    // not converted.
    for (size_t i = 0; i < colonne.size(); ++i) {
        Colonna& c = colonne[i];
        if (c.dichiarato) continue;
        c.info.Type = adVarWChar;
        c.info.DefinedSize = 255;
        const auto primo =
            std::find_if(righe.begin(), righe.end(), [&](const Riga& r) { return !r.valori[i].IsNull(); });
        if (primo != righe.end()) tipoDalPrimoValore(c.info, primo->valori[i]);
    }
}

// Reads everything at once, for Open and for Requery. The origin comes from the statement as
// translated, before conRowid adds a column to it.
void Recordset::Dati::leggi() {
    sqlite3* db = conn->handle();
    if (!db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    azzera();
    ConEsterni(*conn, tradotto, [&]() {
        // Local to the function passed to ConEsterni, so the statement is finalized before control
        // returns there.
        Istruzione st(motore::Prepara(db, tradotto.Sql));
        const Origine origine = origineDi(st.get(), tradotto.Sql);
        conRowid(db, st, origine);
        leggiColonne(db, st.get(), origine);
        leggiRighe(db, st.get());
        // Both conditions are needed: without a rowid there would be no way to name the row to
        // write, even for a plain SELECT.
        if (origine.base && (colonnaRowid >= 0 || colonnaChiave >= 0)) {
            aggiornabile = true;
            schemaBase = origine.schema;
            tabellaBase = origine.tabella;
        }
        return 0;
    });
    // Before the view is built, since the filter and the sort compare values by the type set here.
    tipiDaiValori();
    if (!aggiornabile) colonnaChiave = -1;
    ricostruisciVista();
    // With no rows, 0 still works: Eof and Bof test for an empty view first, and both are then
    // true.
    pos = 0;
    suCancellata = false;
}
// Builds vista afresh from righe: drops the deleted rows, then those the filter refuses, and sorts
// the rest. It does not touch pos, which the caller must set again.
void Recordset::Dati::ricostruisciVista() {
    vista.clear();
    std::optional<Criterio> f;
    if (!filtro.trimmed().isEmpty()) f = Criterio::Leggi(filtro);
    // Gives the criterion a way to look up the fields of one row by name. It hands out a pointer
    // into the row, valid while the row stays in place, and null for an unknown name.
    auto valore = [&](const Riga& r) {
        return [&](const QString& nome, int* tipoAdo) -> const vb::Variante* {
            auto it = perNome.constFind(chiaveNome(nome));
            if (it == perNome.constEnd()) return nullptr;
            *tipoAdo = colonne[size_t(it.value())].info.Type;
            return &r.valori[size_t(it.value())];
        };
    };
    for (size_t i = 0; i < righe.size(); ++i) {
        if (righe[i].cancellata) continue;
        if (f && !f->Valuta(valore(righe[i]))) continue;
        vista.push_back(i);
    }
    if (!ordine.trimmed().isEmpty()) {
        struct Chiave {
            int colonna;
            bool discendente;
        };
        std::vector<Chiave> chiavi;
        // "Data DESC, [Nome]" gives two keys: Data descending, then Nome ascending.
        for (const QString& parte : ordine.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            QString p = parte.trimmed();
            bool disc = false;
            if (p.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
                disc = true;
                // Five characters, the space and DESC, are removed; four for ASC below.
                p.chop(5);
            } else if (p.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
                p.chop(4);
            }
            p = p.trimmed();
            if (p.startsWith(QLatin1Char('[')) && p.endsWith(QLatin1Char(']'))) p = p.mid(1, p.size() - 2);
            // Raises 3265 when the field does not exist; SetSort relies on this to refuse a wrong
            // order.
            chiavi.push_back({indice(p), disc});
        }
        // Stable, so rows equal on every key keep the order in which the query returned them.
        std::stable_sort(vista.begin(), vista.end(), [&](size_t a, size_t b) {
            for (const Chiave& k : chiavi) {
                const int c =
                    ConfrontaValori(righe[a].valori[size_t(k.colonna)], righe[b].valori[size_t(k.colonna)],
                                    colonne[size_t(k.colonna)].info.Type);
                // The first key that differs decides; a descending key only turns the sign round.
                if (c != 0) return k.discendente ? c > 0 : c < 0;
            }
            return false;
        });
    }
}

// Brings a value to the field's declared type before it enters pendenti, so that the error comes
// on assignment and not when the row is saved.
vb::Variante Recordset::Dati::converti(int i, const vb::Variante& v) const {
    const Colonna& c = colonne[size_t(i)];
    // Empty becomes Null for every type, Yes/No included.
    if (v.IsNull() || v.IsEmpty()) return vb::Variante::Null();
    switch (c.tipo.dao) {
        case dbBoolean:
            return vb::Variante(v.CBool());
        // The limits of the integer types are checked here because SQLite stores integers of up to
        // 64 bits whatever type is declared: 256 in a byte field raises Overflow, 255 passes.
        case dbByte: {
            const long long x = v.CLng();
            if (x < 0 || x > 255)
                throw vb::Errore(vb::Errore::kOverflow, QStringLiteral("Overflow."), kOrigine);
            return vb::Variante(x);
        }
        case dbInteger: {
            const long long x = v.CLng();
            if (x < -32768 || x > 32767)
                throw vb::Errore(vb::Errore::kOverflow, QStringLiteral("Overflow."), kOrigine);
            return vb::Variante(x);
        }
        case dbLong: {
            const long long x = v.CLng();
            if (x < -2147483648LL || x > 2147483647LL)
                throw vb::Errore(vb::Errore::kOverflow, QStringLiteral("Overflow."), kOrigine);
            return vb::Variante(x);
        }
        case dbCurrency:
            return vb::Variante(v.CCur());
        case dbSingle:
        case dbDouble:
            return vb::Variante(v.CDbl());
        case dbDate:
            return vb::Variante(v.CDate());
        case dbText:
        case dbMemo: {
            const QString s = v.tipo() == vb::TipoVariante::Testo ? v.testo() : v.CStr();
            // Only dbText has a limit, counted in QString's UTF-16 units; a memo takes a text of
            // any length.
            if (c.tipo.dao == dbText && s.size() > c.tipo.dimensione)
                throw vb::Errore(
                    3163,
                    QStringLiteral("Il campo '%1' è troppo piccolo per accettare la quantità di dati che "
                                   "si è tentato di aggiungere.")
                        .arg(c.info.Name),
                    kOrigine);
            return vb::Variante(s);
        }
        case dbBinary:
        case dbLongBinary:
            return vb::Variante(v.bytes());
        default:
            return v;
    }
}

// Run after a write, to show what the table really holds: defaults, a generated key, changes by a
// trigger. Columns without a base field, such as expressions, are not computed again and keep the
// value already in r.
void Recordset::Dati::rileggiRiga(Riga& r) {
    QStringList campi;
    std::vector<int> indici;
    for (size_t i = 0; i < colonne.size(); ++i) {
        if (colonne[i].campoBase.isEmpty()) continue;
        campi << NomeSql(colonne[i].campoBase);
        indici.push_back(int(i));
    }
    // A SELECT without fields would not be valid SQL.
    if (campi.isEmpty()) return;
    sqlite3* db = conn->handle();
    sqlite3_stmt* st = motore::Prepara(
        db, QStringLiteral("SELECT %1 FROM %2.%3 WHERE rowid = ?")
                .arg(campi.join(QStringLiteral(", ")), NomeSql(schemaBase), NomeSql(tabellaBase)));
    sqlite3_bind_int64(st, 1, r.rowid);
    if (sqlite3_step(st) == SQLITE_ROW) {
        // This statement has no rowid column, so k counts its columns directly and indici leads
        // back to the field. If the row is no longer there, the values in r remain.
        for (size_t k = 0; k < indici.size(); ++k)
            r.valori[size_t(indici[k])] =
                motore::LeggiColonna(st, int(k), colonne[size_t(indici[k])].tipo.dao);
    }
    sqlite3_finalize(st);
}

// Writes the open edit, as an INSERT after AddNew or an UPDATE after SetValue, then aligns the row
// in memory. An error raised on the way leaves modo and pendenti as they are, so the caller can
// correct the values and try again, or call CancelUpdate.
void Recordset::Dati::aggiorna() {
    if (modo == adEditNone) return;
    sqlite3* db = conn->handle();
    if (!db) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    QStringList campi;
    QList<vb::Variante> valori;
    for (size_t i = 0; i < colonne.size(); ++i) {
        // Only the fields assigned are written: the others take their defaults in an INSERT, and
        // in an UPDATE keep what someone else may have written meanwhile.
        if (!modificati[i]) continue;
        campi << NomeSql(colonne[i].campoBase);
        valori << pendenti[i];
    }
    const QString tabella = NomeSql(schemaBase) + QLatin1Char('.') + NomeSql(tabellaBase);
    if (modo == adEditAdd) {
        // AddNew followed directly by Update: SQL does not accept an empty list of columns, and
        // this form stores a row of defaults.
        if (campi.isEmpty())
            motore::Esegui(db, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tabella));
        else {
            QStringList segni;
            for (int i = 0; i < campi.size(); ++i) segni << QStringLiteral("?");
            motore::Esegui(
                db,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(tabella, campi.join(QStringLiteral(", ")), segni.join(QStringLiteral(", "))),
                valori);
        }
        Riga r;
        r.valori = pendenti;
        // SQLite keeps this value per connection, so it must be read before another INSERT runs on
        // the same one.
        r.rowid = sqlite3_last_insert_rowid(db);
        r.haRowid = true;
        rileggiRiga(r);
        righe.push_back(std::move(r));
        // The new row goes last and becomes current, whatever the filter and the sort say; they
        // apply to it when the view is next rebuilt.
        vista.push_back(righe.size() - 1);
        pos = ll(vista.size()) - 1;
    } else {
        Riga& r = corrente();
        if (!campi.isEmpty()) {
            QStringList assegna;
            for (const QString& c : campi) assegna << c + QStringLiteral(" = ?");
            // Added last because its placeholder is the last: "A = ?, B = ? WHERE rowid = ?" takes
            // the values of A and B, then the rowid.
            valori << vb::Variante(r.rowid);
            const long long n = motore::Esegui(db,
                                               QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                                   .arg(tabella, assegna.join(QStringLiteral(", "))),
                                               valori);
            // No row changed means that the row with this rowid is gone from the table.
            if (n == 0)
                throw vb::Errore(
                    -2147217864,
                    QStringLiteral("Impossibile trovare la riga per l'aggiornamento. Alcuni valori "
                                   "potrebbero essere stati modificati dall'ultima lettura."),
                    kOrigine);
        }
        r.valori = pendenti;
        rileggiRiga(r);
    }
    // Reached only when the write succeeded; this is what closes the edit.
    modo = adEditNone;
    pendenti.clear();
    modificati.clear();
}

Recordset::Recordset() : d_(std::make_unique<Dati>()) {}
Recordset::~Recordset() = default;

// Leaves the recordset closed when anything fails: aperto is set last, after all the rows have
// been read.
void Recordset::Open(const QString& sql, const ConnessionePtr& connessione, int tipoCursore, int tipoBlocco,
                     const QList<vb::Variante>& parametri) {
    if (d_->aperto)
        throw vb::Errore(3705, QStringLiteral("Operazione non consentita se l'oggetto è aperto."), kOrigine);
    if (!connessione || !connessione->IsOpen())
        throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    d_->conn = connessione;
    d_->source = sql;
    d_->cursore = tipoCursore;
    d_->blocco = tipoBlocco;
    d_->parametri = parametri;
    // Cleared before reading, because leggi applies them; those of an earlier opening would
    // otherwise hide or reorder the new rows.
    d_->filtro.clear();
    d_->ordine.clear();
    static const QRegularExpression reNome(QStringLiteral("^\\s*(\\[[^\\]]+\\]|[\\w$]+)\\s*$"));
    const auto m = reNome.match(sql);
    // A text made of one name, as "Clienti" or "[Righe ordine]", opens the whole table, and the
    // brackets are removed before NomeSql writes the name. Anything else goes through the
    // translator.
    if (m.hasMatch() && !primaParola(sql, "SELECT")) {
        QString nome = m.captured(1);
        if (nome.startsWith(QLatin1Char('['))) nome = nome.mid(1, nome.size() - 2);
        d_->tradotto = SqlTradotto{QStringLiteral("SELECT * FROM ") + NomeSql(nome), {}, {}, {}};
    } else {
        d_->tradotto = TraduciJet(sql);
    }
    d_->modo = adEditNone;
    try {
        d_->leggi();
    } catch (...) {
        // Lets go of the connection, which a recordset that did not open must not keep alive.
        d_->conn.reset();
        throw;
    }
    d_->aperto = true;
}

// An open edit is dropped, not saved. The source, filter and sort stay until the next Open.
void Recordset::Close() {
    d_->richiediAperto();
    d_->aperto = false;
    d_->righe.clear();
    d_->vista.clear();
    d_->colonne.clear();
    d_->perNome.clear();
    d_->modo = adEditNone;
    d_->conn.reset();
}

bool Recordset::IsOpen() const {
    return d_->aperto;
}
const QString& Recordset::Source() const {
    d_->richiediAperto();
    return d_->source;
}
// Does not require an open recordset: after Close it returns a null pointer.
ConnessionePtr Recordset::ActiveConnection() const {
    return d_->conn;
}
int Recordset::CursorType() const {
    return d_->cursore;
}
int Recordset::LockType() const {
    return d_->blocco;
}

bool Recordset::Eof() const {
    d_->richiediAperto();
    // While a row is being added, or just after a deletion, the recordset stands on a row of its
    // own and is at neither end, even if the view is empty.
    if (d_->modo == adEditAdd || d_->suCancellata) return false;
    return d_->vista.empty() || d_->pos >= ll(d_->vista.size());
}
bool Recordset::Bof() const {
    d_->richiediAperto();
    if (d_->modo == adEditAdd || d_->suCancellata) return false;
    return d_->vista.empty() || d_->pos < 0;
}
// Counts the view, so rows excluded by the filter and deleted rows are left out, and a row being
// added counts only once saved.
long long Recordset::RecordCount() const {
    d_->richiediAperto();
    return ll(d_->vista.size());
}
long long Recordset::AbsolutePosition() const {
    d_->richiediAperto();
    if (d_->vista.empty() || d_->pos < 0) return adPosBOF;
    if (d_->pos >= ll(d_->vista.size())) return adPosEOF;
    // Counted from 1, in the current order and filter.
    return d_->pos + 1;
}
void Recordset::SetAbsolutePosition(long long p) {
    d_->richiediAperto();
    // Before the check of the range, because saving a new row lengthens the view by one.
    d_->concludiModifica();
    if (p < 1 || p > ll(d_->vista.size()))
        throw vb::Errore(
            3001,
            QStringLiteral("Argomenti di tipo errato, fuori dall'intervallo consentito o in conflitto."),
            kOrigine);
    d_->pos = p - 1;
    d_->suCancellata = false;
}
long long Recordset::Bookmark() const {
    d_->richiediAperto();
    if (!d_->haCorrente()) throw nessunRecord();
    // The row's index in righe plus one, which filtering and sorting do not change. If the filter
    // leaves righe[4] first, its AbsolutePosition is 1 and its bookmark 5. A new reading numbers
    // the rows again.
    return ll(d_->vista[size_t(d_->pos)]) + 1;
}
void Recordset::SetBookmark(long long s) {
    d_->richiediAperto();
    d_->concludiModifica();
    // The row must be looked for, since its place in the view depends on the sort; one that is
    // deleted or filtered out is not found, and the position stays where it was.
    for (size_t i = 0; i < d_->vista.size(); ++i) {
        if (ll(d_->vista[i]) + 1 == s) {
            d_->pos = ll(i);
            d_->suCancellata = false;
            return;
        }
    }
    throw vb::Errore(3001, QStringLiteral("Il segnalibro non è valido."), kOrigine);
}
void Recordset::MoveFirst() {
    d_->richiediAperto();
    d_->concludiModifica();
    d_->pos = 0;
    d_->suCancellata = false;
}
void Recordset::MoveLast() {
    d_->richiediAperto();
    d_->concludiModifica();
    // On an empty view pos stays 0, as after MoveFirst, rather than becoming -1.
    d_->pos = d_->vista.empty() ? 0 : ll(d_->vista.size()) - 1;
    d_->suCancellata = false;
}
void Recordset::MoveNext() {
    d_->richiediAperto();
    d_->concludiModifica();
    // The deletion has already brought the next row to pos: deleting at 2 among five rows leaves
    // four, with the former 3 at 2. Advancing would skip it.
    if (d_->suCancellata) {
        d_->suCancellata = false;
        return;
    }
    if (Eof()) throw nessunRecord();
    ++d_->pos;
}
void Recordset::MovePrevious() {
    d_->richiediAperto();
    d_->concludiModifica();
    if (d_->suCancellata) {
        d_->suCancellata = false;
        // The row before the deleted one is still at pos - 1; when the first row was deleted this
        // gives -1, that is BOF.
        --d_->pos;
        if (d_->pos < 0) d_->pos = -1;
        return;
    }
    if (Bof()) throw nessunRecord();
    --d_->pos;
}
void Recordset::Move(long long n) {
    d_->richiediAperto();
    d_->concludiModifica();
    if (n == 0) return;
    // The first step forward after a deletion is already done, so Move(1) stays at pos; backwards
    // the count needs no change.
    if (d_->suCancellata && n > 0) --n;
    d_->suCancellata = false;
    const long long dim = ll(d_->vista.size());
    long long p = d_->pos + n;
    // Going too far stops at BOF or EOF without an error: among five rows, from 3 by 10 gives 5,
    // from 3 by -10 gives -1.
    if (p < 0) p = -1;
    if (p > dim) p = dim;
    d_->pos = p;
}

int Recordset::FieldCount() const {
    d_->richiediAperto();
    return int(d_->colonne.size());
}
const InfoCampo& Recordset::Field(int i) const {
    d_->richiediAperto();
    if (i < 0 || i >= int(d_->colonne.size()))
        throw vb::Errore(3265, QStringLiteral("Impossibile trovare l'elemento %1 nell'insieme.").arg(i),
                         kOrigine);
    return d_->colonne[size_t(i)].info;
}
const InfoCampo& Recordset::Field(const QString& nome) const {
    d_->richiediAperto();
    return d_->colonne[size_t(d_->indice(nome))].info;
}
// Answers false on a closed recordset instead of raising, unlike Field.
bool Recordset::HasField(const QString& nome) const {
    return d_->aperto && d_->perNome.contains(chiaveNome(nome));
}

vb::Variante Recordset::Value(int i) const {
    // Called only for its checks: it raises when the recordset is closed or the index is out of
    // range.
    Field(i);
    // During an edit the values not yet saved are read, and in AddNew there is no other row to
    // read, so this comes before the test for a current row.
    if (d_->modo != adEditNone) return d_->pendenti[size_t(i)];
    if (!d_->haCorrente()) throw nessunRecord();
    return d_->corrente().valori[size_t(i)];
}
vb::Variante Recordset::Value(const QString& nome) const {
    d_->richiediAperto();
    return Value(d_->indice(nome));
}

// Changes only the copy in pendenti; the table is written by aggiorna, on Update or when the row
// is left.
void Recordset::SetValue(const QString& nome, const vb::Variante& valore) {
    d_->richiediAperto();
    const int i = d_->indice(nome);
    if (d_->blocco == adLockReadOnly || !d_->aggiornabile)
        throw vb::Errore(3251, QStringLiteral("L'operazione non è supportata per questo tipo di oggetto."),
                         kOrigine);
    if (d_->colonne[size_t(i)].campoBase.isEmpty())
        throw vb::Errore(3164, QStringLiteral("Impossibile aggiornare il campo '%1'.").arg(nome), kOrigine);
    // Before the edit starts, so that a value refused does not open one.
    const vb::Variante v = d_->converti(i, valore);
    if (d_->modo == adEditNone) {
        if (!d_->haCorrente()) throw nessunRecord();
        // The whole row is copied, as Value reads every field from pendenti from here on.
        d_->pendenti = d_->corrente().valori;
        d_->modificati.assign(d_->colonne.size(), false);
        d_->modo = adEditInProgress;
    }
    d_->pendenti[size_t(i)] = v;
    d_->modificati[size_t(i)] = true;
}

void Recordset::AddNew() {
    d_->richiediAperto();
    if (d_->blocco == adLockReadOnly || !d_->aggiornabile)
        throw vb::Errore(3251, QStringLiteral("L'operazione non è supportata per questo tipo di oggetto."),
                         kOrigine);
    // Saves the previous row first, so that several AddNew in a row each store theirs.
    d_->concludiModifica();
    // Taken after that save, which may have moved the position to the row just added.
    d_->posPrimaDiNuovo = d_->pos;
    d_->pendenti.assign(d_->colonne.size(), vb::Variante::Null());
    d_->modificati.assign(d_->colonne.size(), false);
    d_->modo = adEditAdd;
    d_->suCancellata = false;
}

void Recordset::Update() {
    d_->richiediAperto();
    d_->aggiorna();
}

// Nothing has reached the table yet, so forgetting the copy is enough. After AddNew the position
// goes back to the row that was current before.
void Recordset::CancelUpdate() {
    d_->richiediAperto();
    if (d_->modo == adEditAdd) d_->pos = d_->posPrimaDiNuovo;
    d_->modo = adEditNone;
    d_->pendenti.clear();
    d_->modificati.clear();
}

void Recordset::Delete() {
    d_->richiediAperto();
    if (d_->blocco == adLockReadOnly || !d_->aggiornabile)
        throw vb::Errore(3251, QStringLiteral("L'operazione non è supportata per questo tipo di oggetto."),
                         kOrigine);
    // The row being added is not in the table yet, so deleting it amounts to giving it up.
    if (d_->modo == adEditAdd) {
        CancelUpdate();
        return;
    }
    if (!d_->haCorrente()) throw nessunRecord();
    Riga& r = d_->corrente();
    motore::Esegui(d_->conn->handle(),
                   QStringLiteral("DELETE FROM %1.%2 WHERE rowid = ?")
                       .arg(NomeSql(d_->schemaBase), NomeSql(d_->tabellaBase)),
                   {vb::Variante(r.rowid)});
    // Only after the DELETE has succeeded; if it raises, the row stays in the view. An edit open
    // on the row is discarded with it.
    r.cancellata = true;
    d_->modo = adEditNone;
    d_->pendenti.clear();
    d_->modificati.clear();
    // Removed from vista alone: righe keeps its length, and the indexes and bookmarks of the other
    // rows remain valid.
    d_->vista.erase(d_->vista.begin() + d_->pos);
    d_->suCancellata = true;
}

int Recordset::EditMode() const {
    d_->richiediAperto();
    return d_->modo;
}

// Starts from the current row, or salta rows away in the direction of the search: from pos 4
// backwards with salta 1, the first row tried is 3. The row found becomes current.
void Recordset::Find(const QString& criterio, long long salta, bool avanti) {
    d_->richiediAperto();
    d_->concludiModifica();
    // Read before the position changes, so a bad criterion leaves the recordset where it was.
    const Criterio c = Criterio::Leggi(criterio, /*soloUnTermine=*/true);
    const long long dim = ll(d_->vista.size());
    long long p = d_->pos;
    if (d_->suCancellata && avanti) --salta;  // the row after the deleted one is already current
    d_->suCancellata = false;
    p += avanti ? salta : -salta;
    auto valore = [&](const Riga& r) {
        return [&](const QString& nome, int* tipoAdo) -> const vb::Variante* {
            auto it = d_->perNome.constFind(chiaveNome(nome));
            if (it == d_->perNome.constEnd()) return nullptr;
            *tipoAdo = d_->colonne[size_t(it.value())].info.Type;
            return &r.valori[size_t(it.value())];
        };
    };
    for (; p >= 0 && p < dim; p += avanti ? 1 : -1) {
        if (c.Valuta(valore(d_->righe[d_->vista[size_t(p)]]))) {
            d_->pos = p;
            return;
        }
    }
    // Nothing found, or a start outside the view: the position goes to EOF searching forward, to
    // BOF searching backward, which is how the caller learns of it.
    d_->pos = avanti ? dim : -1;
}

void Recordset::SetFilter(const QString& criterio) {
    d_->richiediAperto();
    d_->concludiModifica();
    if (!criterio.trimmed().isEmpty())
        Criterio::Leggi(criterio);  // raises on a bad criterion, nothing changed
    d_->filtro = criterio;
    // The filter works on all the rows in memory, not on those the previous filter left, and a
    // blank one brings them all back except the deleted.
    d_->ricostruisciVista();
    d_->pos = 0;
    d_->suCancellata = false;
}
const QString& Recordset::Filter() const {
    return d_->filtro;
}

void Recordset::SetSort(const QString& ordine) {
    d_->richiediAperto();
    d_->concludiModifica();
    // The order can be checked only by building the view, which looks up its fields; the former
    // one is kept so as to restore the view if a name is unknown.
    const QString prima = d_->ordine;
    d_->ordine = ordine;
    try {
        d_->ricostruisciVista();
    } catch (...) {
        d_->ordine = prima;
        d_->ricostruisciVista();
        throw;
    }
    d_->pos = 0;
    d_->suCancellata = false;
}
const QString& Recordset::Sort() const {
    return d_->ordine;
}

// Runs the same statement with the same parameters and goes to the first row; filter and sort
// remain in force. Bookmarks taken before no longer identify the same rows for certain.
void Recordset::Requery() {
    d_->richiediAperto();
    d_->concludiModifica();
    d_->leggi();
}

}  // namespace db
