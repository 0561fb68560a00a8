#pragma once
// The layout of every archive of the program: the tables with their fields in order
// (types, sizes, required flags, former names, descriptions and notes), the indexes, the
// relation between the macros and their schedule rows, the stored query of the printed
// chart and the version table. The table builders of mStruttureMDB create and upgrade the
// archives from these descriptions, and the structure documentation prints them.
#include "platform/db/TipiJet.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace SchemaArchivi {

// The type names of the documentation, by db::TipoDao code: "Boolean", "Byte", ... "Memo";
// "" for an unknown code.
QString NomeTipo(int tipo);
// The format text of the documentation: the type name, a blank and the size when it is
// not 0 ("Text 16", "Currency ").
QString TestoFormato(int tipo, int dimensione);

struct Campo {
    QString nome;
    QString exNome;         // former name, kept as the field's validation text
    int tipo = db::dbText;  // db::TipoDao
    int dimensione = 0;     // characters for Text, 0 otherwise
    bool lunghezzaZero = false;
    bool richiesto = false;
    QString descrizione;
    QString nota;  // lines joined by "<BR>"
    bool autoincremento = false;
};

struct Indice {
    QString primo;
    bool primario = false;
    QString secondo;
    // "idx" followed by the field names.
    QString Nome() const { return QStringLiteral("idx") + primo + secondo; }
};

struct Tabella {
    QString nome;
    QList<Campo> campi;
    QList<Indice> indici;
    // The field of that name (any case), or null.
    const Campo* TrovaCampo(const QString& nomeCampo) const;
};

// Relation between two tables: one row of the primary table to many of the foreign one,
// with cascading updates and deletes.
struct Relazione {
    QString tabellaPrimaria;
    QString campoPrimario;
    QString tabellaEsterna;
    QString campoEsterno;
    // "rel" followed by the foreign table's name.
    QString Nome() const { return QStringLiteral("rel") + tabellaEsterna; }
};

// The tables, one function each.
const Tabella& ElencoAziende();
const Tabella& CatalogoDocumenti();
const Tabella& ServizioAssistenza();
const Tabella& ElencoEsercizi();
const Tabella& DatiDitta();
const Tabella& DatiDittaPersone();
const Tabella& DatiDittaSedi();
const Tabella& DatiDittaDocumenti();
const Tabella& DatiDittaCee();
const Tabella& BilancioUfficiale();
const Tabella& MacroDettagli();
const Tabella& Partecipazioni();
const Tabella& Soci();
const Tabella& Leasing();
const Tabella& QDVersione();

// The tables that the year builder defines itself, in its order.
QList<const Tabella*> TabelleEsercizio();

// One step of an archive builder: a table with its fields and indexes, the copy of the
// reference tables with the index of Macro, a relation, or the stored query of the printed
// chart. The builder makes each step and the fast path checks each one, from this alone; a new
// kind of step needs a case in both (mStruttureMDB), which the compiler asks for.
struct Passo {
    enum class Tipo { Tabella, Riferimenti, Relazione, QueryStampa };
    Tipo tipo = Tipo::Tabella;
    const Tabella* tabella = nullptr;  // Tipo::Tabella
    Relazione relazione;               // Tipo::Relazione
};
// The steps of an archive, in the order its builder makes them, after the version table that
// every new archive receives.
using Piano = QList<Passo>;
Piano PianoDatiStudio();
Piano PianoCatalogo();
Piano PianoSupporto();
Piano PianoDatiGenerali();
// A year's: its tables, the reference copy and the relation when asked, the stored query.
Piano PianoEsercizio(bool riferimenti, bool relazione);
// The reference tables every year archive copies from "Tabelle.mdb", where their names
// carry a leading underscore; the refresh copies the first three whole and merges Macro.
QStringList TabelleRiferimento();

// The tables the plan of the archive of that name gives it ("DatiStudio", "Catalogo",
// "Supporto", "DatiGenerali", "Esercizio" followed by the year, without the reference copy),
// QDVersione included, in their order; empty for any other archive.
QStringList TabelleArchivio(const QString& nomeArchivio);

// The index of the copied Macro table: "idxID", primary, on ID.
Indice IndiceMacro();
// "relMacroDettagli": Macro.ID to MacroDettagli.IDMacro.
Relazione RelazioneMacroDettagli();

// Name of the stored query of the printed chart.
QString NomeQueryStampa();
// The query's text as it is written for the program's original engine.
QString TestoQueryStampaJet();
// The same query as the SELECT of an SQLite view ('||' for texts, UNION members bare).
QString SelectQueryStampa();

// The columns of Macro that the refresh takes from the reference, in this order.
QStringList ColonneMacroRiferimento();

}  // namespace SchemaArchivi
