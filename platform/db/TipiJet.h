#pragma once
// The Jet field types of the archives and how they live in SQLite: the declared column
// type written in CREATE TABLE / ALTER TABLE ADD COLUMN, the DAO type code the program
// passes to the schema steps, and the ADO type code and DefinedSize that Field(i) reports.
//
//   DAO                 declared type                         ADO                 DefinedSize
//   1  Boolean          YESNO                                 adBoolean (11)      2
//   2  Byte             BYTE                                  adUnsignedTinyInt   1
//   3  Integer          SHORT                                 adSmallInt (2)      2
//   4  Long             LONG                                  adInteger (3)       4
//      Long, counter    INTEGER PRIMARY KEY AUTOINCREMENT     adInteger (3)       4
//   5  Currency         CURRENCY                              adCurrency (6)      8
//   6  Single           SINGLE                                adSingle (4)        4
//   7  Double           DOUBLE                                adDouble (5)        8
//   8  Date             DATETIME                              adDate (7)          8
//   9  Binary           BINARY(n)                             adBinary (128)      n (510 when 0)
//   10 Text(n)          TEXT(n) COLLATE JETNOCASE             adVarWChar (202)    n
//   11 LongBinary       LONGBINARY                            adLongVarBinary     1073741823
//   12 Memo             LONGTEXT COLLATE JETNOCASE            adLongVarWChar      536870910
//
// Memo is declared LONGTEXT (Jet's own synonym), not MEMO: SQLite gives a column without
// "TEXT" in its type numeric affinity, and a memo "00123" would be stored as the number 123.
// Text and memo columns carry the layer's case-insensitive collation; text columns with a
// size carry a named CHECK on their length, which the layer reports as Jet's error 3163.
// Yes/No values are stored -1/0, dates as ISO text "yyyy-mm-dd hh:mm:ss", currency as
// numbers rounded to four decimals.
#include <QString>

namespace db {

// DAO DataTypeEnum codes, as the schema steps receive them.
enum TipoDao : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
};

// The collation registered on every connection: Unicode case folding, as Jet compares texts.
inline constexpr const char* kCollazioneJet = "JETNOCASE";
// Prefix of the named length constraint of a sized text column ("jetlen_<field>").
inline constexpr const char* kPrefissoVincoloLunghezza = "jetlen_";

// What a declared column type means to the layer.
struct TipoColonna {
    int dao = dbText;          // TipoDao
    int ado = 202;             // TipoAdo (adVarWChar)
    long long dimensione = 0;  // DefinedSize
    bool contatore = false;    // INTEGER PRIMARY KEY AUTOINCREMENT
};

// The declared type of a field: "YESNO", "TEXT(20)", "CURRENCY"... An unknown DAO code
// gives an empty text. dimensione is read for Text and Binary only.
QString TipoDichiarato(int tipoDao, long long dimensione = 0);

// The column definition after the column name, for CREATE TABLE and ADD COLUMN, with the
// properties the schema sets when a field is added: "YESNO DEFAULT 0",
// "TEXT(20) COLLATE JETNOCASE NOT NULL", "CURRENCY DEFAULT 0"...; the counter gives
// "INTEGER PRIMARY KEY AUTOINCREMENT". Without the column's name it cannot carry the
// length check; use DefinizioneCampo for a full definition.
QString DefinizioneColonna(int tipoDao, long long dimensione, bool richiesto, bool contatore = false);

// The full definition of a field: quoted name, DefinizioneColonna and, for a sized text,
// CONSTRAINT "jetlen_<name>" CHECK(length("<name>") <= n).
// Example: "\"Codice\" TEXT(10) COLLATE JETNOCASE NOT NULL CONSTRAINT \"jetlen_Codice\"
// CHECK(length(\"Codice\") <= 10)".
QString DefinizioneCampo(const QString& nome, int tipoDao, long long dimensione, bool richiesto,
                         bool contatore = false);

// The identifier quoted for SQLite ("Nome" with inner quotes doubled).
QString NomeSql(const QString& nome);

// Reads a declared type back (as sqlite3_column_decltype gives it, any case): the Jet
// types above, and for foreign columns the SQLite names (INTEGER, REAL, TEXT, BLOB,
// VARCHAR(n)...) by their affinity. An empty declared type (an expression) gives a
// Memo-like text of unknown size.
TipoColonna LeggiTipoDichiarato(const QString& dichiarato);

}  // namespace db
