#pragma once
// The company and fiscal year in line: at most one company and one of its years are open
// at a time, their general archive as "dbDatiGenerali" and the year archive as
// "dbEsercizio". This module records them (globals, registry, folder table), checks and
// opens their archives, creates the archives of a new company or year, shows the company
// in the main window's status panel and keeps the global variables that windows hand to
// the configuration pages.
#include "platform/os/Proprietario.h"
#include "platform/vb/Variante.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace mDittaInLinea {

// Code of the company in line; empty when none.
extern QString CodiceDittaInLinea;
// Year code of the year in line; a single space when no company is in line.
extern QString EsercizioInLinea;
// The company's name; "NESSUNA DITTA IN LINEA" when none.
extern QString RagioneSocialeInLinea;
extern QDate InizioEsercizioInLinea;
extern QDate FineEsercizioInLinea;
extern bool BilancioAbbreviatoInLinea;
// Set at start when the accounting product handed over a company (after a regular previous
// end); the balance window forces its full view while it is set and clears it at its first
// committed save or when it closes.
extern bool ConfermaBilancioImportato;

// The global variables: named values, names compared without regard to case, emptied
// whenever a company is put in line.
class CollezioneVariabili {
  public:
    std::optional<vb::Variante> Valore(const QString& nome) const;
    void Imposta(const QString& nome, const vb::Variante& valore);
    void Svuota();
    QStringList Nomi() const;

  private:
    QStringList nomi_;  // in insertion order, original case
    QList<vb::Variante> valori_;
};
CollezioneVariabili& VariabiliGlobali();
// Sets the named variable; an empty name empties the collection.
void ImpostaVariabile(const QString& nome, const vb::Variante& valore);

// Records the company and year in line without opening anything. The code "---" means the
// code remembered in the registry, an empty code no company; an empty year becomes the
// year before the current one. Both arguments receive the values recorded.
void ImpostaDittaInLinea(QString& codice, QString& esercizio);
// Checks and opens the archives of the company and year recorded in line, reads their
// data and updates the main window. True when the company is in line afterwards.
bool ApriDitta(bool mostraMessaggi);
// Why the last ApriDitta put no company in line because another workstation's work replaces it
// ("Impossibile aprire la ditta con codice 'DEMO': sulla postazione PC-2 è in corso ..."), for a
// caller that opened it without messages; empty otherwise.
QString RifiutoApertura();
// Closes the two connections of the company in line and disables the company commands;
// with azzera, records no company in line and refreshes the status panel.
void ChiudiDitta(bool azzera);
// True when the company in line has both archives and their structure is up to date.
bool VerificaArchiviDitta(bool mostraMessaggi);
// Writes the company in line into the status panel and the information label.
void MostraDittaInLinea();
// Creates the general archive and the first year archive of a new company.
bool CreaArchiviDitta(const QString& codice, const QString& esercizio);
// Creates the year archive of the company whose folder is folder-table entry 7.
bool CreaEsercizioDitta(const QString& esercizio);

// Other workstations and the company: each program that has a company in line marks its general
// archive (os::SegnoUso), so that the others neither replace nor compact what it works on.
// The marks of the company in the folder (ending with "/") other than this program's own: nothing
// when no other workstation has it in line. No question is asked.
std::optional<os::UsoAltrui> UsoAltroveDitta(const QString& cartellaDitta);
// Before a work that replaces or rewrites the company's archives: nothing when no other
// workstation has the company in line; else the refusal's opening words and whether the holder
// renews its mark. A mark that has missed its renewals is told as such: since when it has not been
// renewed and from when it will be offered for removal (this workstation's own mark from before a
// restart named as such). Once seen unchanged for the lease it may have been left by a workstation
// switched off or stopped: the user is asked (default No) whether to remove it, and then it no
// longer counts.
struct InLineaAltrove {
    // "L'azienda DEMO è in linea su un'altra postazione (postazione PC-2, utente mario, dal
    // 12/03/2025 10:15)", with ", ma il suo segno non viene rinnovato dal ..." when it is not.
    QString testo;
    bool rinnovato = true;  // closing the company there is what frees it
    // testo + ": " + cosa, and finoA while the holder renews its mark.
    QString Rifiuto(const QString& cosa,
                    const QString& finoA = QStringLiteral(" finché non è chiusa anche là")) const;
};
std::optional<InLineaAltrove> RifiutoInLineaAltrove(const QString& cartellaDitta, const QString& codice,
                                                    const QString& titolo);

// Work of another process that replaces the company (its deletion, an import over it, a restore
// of it) or, when a year is given, that year (its deletion, its creation), as the journal that
// claims it tells (DiarioOperazione, in the companies folder, in the company folder, or a
// restore's in the data folder naming the company among the items it has still to put in place):
// under way, or stopped and waiting for the next start. proprio: the caller's own journal.
// Every such work writes its journal before it looks for workstations that have the company in
// line, and the opening marks the company before it looks for such journals, so that of two that
// meet at least one sees the other.
struct LavoroAltrui {
    QString lavoro;      // "l'eliminazione dell'azienda DEMO"
    QString postazione;  // the workstation that wrote the journal
    bool interrotto = false;
    // "sulla postazione PC-2 è in corso l'eliminazione dell'azienda DEMO"
    QString Descrizione() const;
};
// nomiDitte: the names of the companies folder, case-folded, read once by a caller that looks
// at many companies (after its own journal claimed them, so that work begun since sees the
// claim): the marks there are then looked up in them, not by a reading of the folder each.
// anno kOgniEsercizio: the work on the company and on any of its years (the journals of the
// company's folder read), for a work that replaces the whole company.
inline const QString kOgniEsercizio = QStringLiteral("*");
std::optional<LavoroAltrui> LavoroSullaDitta(const QString& codice, const QString& anno = {},
                                             const QString& proprio = {},
                                             const QSet<QString>* nomiDitte = nullptr);

// The texts that MostraDittaInLinea writes, for the current state.
struct TestiStato {
    QString pannelloDitta;      // panel "DITTA"
    QString pannelloEsercizio;  // panel "ESERCIZIO"
    QString didascaliaInfo;     // caption of the information label
    QString suggerimentoInfo;   // its tooltip
};
TestiStato TestiDittaInLinea();
// The recently used entry of a company: code "/" year " - " name, cut to 30 characters, then
// every "&" of the name doubled (so that the menu shows it as it stands).
QString VoceRecente(const QString& codice, const QString& esercizio, const QString& nome);
// The code and year of a recently used entry (trimmed); false when the entry has no "/" or no
// " - " after it.
bool LeggiVoceRecente(const QString& voce, QString& codice, QString& esercizio);

}  // namespace mDittaInLinea
