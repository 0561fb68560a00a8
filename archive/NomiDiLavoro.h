#pragma once
// The names the program's work gives, in the data folder, to what it makes for a while: its
// journals and its temporary names, each kind in one table, so that the start's sweep, the
// copies of a company and the look for other work on a company know every kind the work makes.
// A kind is named at the call site only through this table: one missing from it cannot be made.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace NomiDiLavoro {

// ---- Temporary names ----

// The kinds of temporary name of the company work ("." + final name + "." + reason + "-" + six
// digits, mFileAzienda::NomeProvvisorio).
enum class Provvisorio {
    Nuova,        // a new company being built
    Nuovo,        // a new year's archive being built
    Copia,        // a company's copy being made
    Importa,      // the import's archives being built
    Ripristino,   // a restore's work folder, rebuilt folders, an archive's copy being restored
    Caricamento,  // the copy of a year's archive a load writes into
    Rimozione,    // an older copy on its way out (removed)
    Eliminato,    // a deleted year's archive put aside by its journal
    Accantonato,  // the archive a load replaced, put aside by its journal
    Sostituito,   // earlier versions only: the archive a load replaced, put aside without a journal
    Rinomina,     // earlier versions only: an attachment between the two renames of a change of case
};

// What the start does with a temporary name whose work is gone.
enum class Regola {
    Via,     // work being built, or on its way out: removed once its work is gone (its mark, or the age rule)
    Diario,  // data put aside (by a journalled step, or an earlier version's): never swept
    Rimetti,  // an earlier version's archive put aside without a journal: back under its name when free
};

// The reason written in the names of the kind ("nuova", "importa"...).
QString Motivo(Provvisorio tipo);

// A name of the program's own temporary kinds, as the sweep sees it.
struct Temporaneo {
    Regola regola = Regola::Via;
    QString base;           // the temporary name, without a side file's ending
    QString finale;         // the final name it stands for (for the names of the company work)
    bool laterale = false;  // a side file of base (the engine's "-journal", "-wal", "-shm", "-mj...")
};
// The temporary names among a folder's: those of the company work (hidden), files written whole
// ("<name>.<8 hex>.part~", os::NomeProvvisorio), a compaction's copy ("<name>.tmp~", with its
// engine side files). nullopt for any other name.
std::optional<Temporaneo> RiconosciTemporaneo(const QString& nome);

// ---- The backup's names beside its package ----

// The kinds of name a backup gives beside its package ("<package>.<8 hex digits>." + the kind):
// the package written before it takes its name (with the zip library's own temporary name
// beside it, "." and six characters more), and the staging folder of the copies.
enum class LavoroCopia { Pacchetto, Preparazione };
// A new name of the kind beside the package, with eight random hex digits.
QString NomeLavoroCopia(const QString& pacchetto, LavoroCopia tipo);
// The package a name of the kinds was made for (its path), or empty for a name of no kind; of
// the kind in *tipo.
QString PacchettoDi(const QString& percorso, LavoroCopia* tipo = nullptr);

// ---- Names of data kept aside ----

// A copy about to take the place of destinazione, written beside it: "<destinazione>.nuovo".
QString CopiaNuova(const QString& destinazione);
// A damaged archive put aside beside it: "<archive>.err", or under its date when that is taken.
QString MessoDaParte(const QString& archivio);
// The one dated name of data kept aside: prima + the date "yyyyMMdd-hhmmss" + dopo, with "-2",
// "-3"... before dopo when the name (in any case) is taken.
QString NomeDatato(const QString& prima, const QDateTime& quando, const QString& dopo);

// ---- Journals ----

// The kinds of work that keep a journal (DiarioOperazione), the one list of them: a journal's
// first line names its kind ("operazione=" + Tipo). The journal of a work on a company is hidden
// beside what it changes ("." + the name of the company folder, of a year's archive... + "." +
// the kind); the restore's lies in the data folder (DiarioRipristino).
enum class Diario { Eliminazione, Creazione, Importazione, Caricamento, Ripristino };
QString Tipo(Diario tipo);  // "eliminazione"...
// The kind of that name; nullopt for a name of no kind.
std::optional<Diario> DiarioDelTipo(const QString& tipo);
// The journal of the kind beside the file or folder (its name taken as given).
QString DiarioDi(const QString& percorso, Diario tipo);
// The kind of a journal's name; nullopt for a name that is no journal of a work on a company.
std::optional<Diario> TipoDiario(const QString& nome);

// The journal of the restore of the data folder: hidden in it, ".Ripristino.diario", made
// exclusively when a restore begins and removed when it ends, so that a second restore of the
// same folder finds it and is refused while the first runs.
QString DiarioRipristino(const QString& cartellaDati);
// Every restore's journal in the data folder: this version's and those of earlier versions,
// one per restore (".Ripristino.diario-" and six digits). Full paths.
QStringList DiariRipristino(const QString& cartellaDati);
// True for the name of a restore's journal (of any version).
bool NomeDiarioRipristino(const QString& nome);

}  // namespace NomiDiLavoro
