#pragma once
// The journal of a piece of work on the shared data folder that a kill or a power cut may stop
// between its steps (the deletion of a company or of a year, the creation of a year, the import
// over an existing company, a restore): a hidden file, whole on the disk under its name before
// the work's first step (written under another name and renamed into place, never over a
// journal that is there: the journal named after a company or a year is also the claim that no
// other work replaces it meanwhile). It holds a renewal counter, moved on the renewal thread
// while the object lives (os::Rinnovo), the kind of work ("operazione=") and the work's own
// lines, the workstation doing it (os::TestoProprietario); then the steps, each written before it
// is made, and it is removed after the last. Where its renewal cannot run (no thread to be had) no
// journal is made, and the work does not begin.
//
// Its steps are the program's one way to replace data in use: the replace step (Sostituisci)
// keeps the data replaced as "<name>.BAK" and an older "<name>.BAK" under its date, never
// dropped; renames, asides removed once the work is confirmed, new paths removed on undo. The
// paths are written relative to the journal's folder, and a journal that names a path outside it
// is not followed.
//
// The next start reads the journal of a work that stopped (RipresaLavori), finishes or undoes
// its steps by the rule of its kind, tells the user and removes it. A journal whose owner may
// still be at work (os::Giudica: a live process of this machine, or another machine's journal
// that changed within the age rule) is left alone.
#include "archive/NomiDiLavoro.h"
#include "platform/os/Proprietario.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class DiarioOperazione {
  public:
    // Creates the journal at percorso, which must not exist, with the line of its kind
    // ("operazione=" and the kind's name), the lines given and the owner's, on the disk before
    // it returns. Raises vb::Errore 58 when a journal is there (a work of the same name under way
    // or stopped), another number when it cannot be written.
    DiarioOperazione(const QString& percorso, NomiDiLavoro::Diario tipo, const QStringList& righe);
    // The renewal stops; the journal stays unless the work removed it (Completa, Annulla,
    // Rimuovi): a work that ends by an exception leaves it for the start.
    ~DiarioOperazione();
    DiarioOperazione(const DiarioOperazione&) = delete;
    DiarioOperazione& operator=(const DiarioOperazione&) = delete;

    // Appends lines (no line break in them), on the disk before it returns; raises vb::Errore.
    // suDisco false: written, and on the disk with the next line that is (a mark whose loss a
    // kill cannot make matter, the steps that follow it being forced there).
    void Annota(const QString& riga, bool suDisco = true);
    void Annota(const QStringList& righe, bool suDisco = true);
    const QString& Percorso() const { return percorso_; }

    // ---- Steps: each written into the journal before it is made; vb::Errore on failure ----
    // Renames da to a (never over a): undone when the work is not confirmed.
    void Sposta(const QString& da, const QString& a);
    // Renames da aside to aParte: undone when the work is not confirmed; aParte is removed with
    // everything below it once the work is complete (Completa).
    void Togli(const QString& da, const QString& aParte);
    // A path the work is about to make: removed with everything below it on undo.
    void Nuovo(const QString& percorso);
    void Nuovo(const QStringList& percorsi);
    // An older copy (copia, found in any case) takes its dated name (NomeDatato), so that a
    // newer copy can take its name: never dropped, only renamed back on undo. The dated name,
    // or empty when there is no such copy. nomi: the names of copia's folder, case-folded, read
    // once for many steps (a name not among them is looked for no further).
    QString ConservaPrecedente(const QString& copia, const QSet<QString>* nomi = nullptr);
    // The replace step: what is at attuale (found in any case) becomes attuale + ".BAK", an
    // older ".BAK" keeping its data under its date, and nuova (when given) takes attuale's
    // name. The whole plan is written before the first rename, so that the start can finish it
    // or undo it. A failure puts back what this step renamed (its plan struck out of the
    // journal) and raises with errno of the rename that failed.
    // sincronizza false: the folder is not forced to disk after the renames, for a caller that
    // makes many replacements in one folder and forces it once after the last, before its
    // journal goes (the steps, on disk before the renames, let the start finish them).
    void Sostituisci(const QString& attuale, const QString& nuova, const QSet<QString>* nomi = nullptr,
                     bool sincronizza = true);
    // The replace step of a file whose replaced data need not be kept (a year's archive a load
    // rewrites): what is at attuale (found in any case) is put aside under a hidden name, removed
    // once the work is complete (Completa), and nuova takes attuale's name; the same journalled
    // plan, put back on failure, finished or undone by the start.
    void SostituisciDaParte(const QString& attuale, const QString& nuova);
    // The replace step of several files of one folder at once (an import's archives): what is at
    // attuali goes into the folder copia, made by the step (an older copia keeps its data under
    // its date), and each of nuove takes the name of finali, in the same order; the same
    // journalled plan, put back on failure.
    void SostituisciInCopia(const QStringList& attuali, const QStringList& nuove, const QStringList& finali,
                            const QString& copia);
    // The work has passed the point after which the start finishes it rather than undoes it.
    void Conferma();
    // The same, for a work confirmed by the commit of its rows, once that commit is done: a step
    // after the work's confirmation (one that fails leaves the work done; its journal then goes
    // with Completa).
    void ConfermaDopoLaFine();

    // Undoes every step of this process, last first, and removes the journal (it stays when a
    // step cannot be undone: the start tries again). Never raises: what fails goes to the log.
    // Once Annulla or Completa has run, either of them does nothing more: the journal a failed
    // undo kept is left for the start.
    void Annulla();
    // The work is complete: what Togli put aside goes, and of the copies kept under their date
    // beside a ".BAK" (ConservaPrecedente, Sostituisci) the newest kCopieDatate stay; then the
    // journal goes.
    void Completa();
    // Removes the journal (the work ended without a step, or is complete).
    void Rimuovi();

    // "<name>-<yyyyMMdd-hhmmss of its last change>.BAK" beside it (a name ending ".BAK" without
    // that ending first), "-2", "-3"... added when the name is taken.
    static QString NomeDatato(const QString& copia);
    // How many copies kept under their date stay beside a ".BAK": the newest; the older ones go
    // once a work that kept one more is complete (Completa).
    static constexpr int kCopieDatate = 3;
    // The copies kept under their date beside copia (its ".BAK"), the newest first.
    static QStringList CopieDatate(const QString& copia);
    // Those a work about to keep copia under its date will remove once complete.
    static QStringList CopieDaTogliere(const QString& copia);
    // The older copies Completa removed.
    const QStringList& CopieRimosse() const { return rimosse_; }
    // The dated names the older copies took in this process (ConservaPrecedente, Sostituisci).
    const QStringList& CopieConservate() const { return conservate_; }
    // The sentence that names older copies kept under their date going (future: about to go),
    // as the user is told of them; empty when none.
    static QString FraseCopieTolte(const QStringList& copie, bool future);

    // A step as the journal holds it (paths made absolute from the journal's folder).
    struct Passo {
        QString cosa;  // "sposta", "togli", "conserva", "nuovo"
        QString da, a;
        bool crea = false;  // "nuovo" in a plan: the folder is made as its step
    };
    // A journal as the start reads it.
    struct Letto {
        std::optional<NomiDiLavoro::Diario> tipo;  // the kind of work; nullopt: none this version knows
        QStringList righe;                         // the work's own lines
        QList<Passo> passi;
        bool confermata = false;
        bool leggibile = true;  // false: a step names a path outside the journal's folder
        // Nothing in it: the work was stopped before its journal was whole (by an earlier
        // version, which wrote it in place), so nothing was done.
        bool vuoto = false;
        QString host;  // the workstation that wrote it
        os::Giudizio giudizio;
        QByteArray testo;
    };
    // nullopt when the file cannot be read.
    static std::optional<Letto> Leggi(const QString& percorso);
    // The value of the first line "nome=value" among the lines; empty when none.
    static QString Valore(const QStringList& righe, const QString& nome);
    // A stopped work taken up: its steps finished (completa) or undone, last first, and the
    // journal removed. Raises vb::Errore when a step cannot be made (the journal stays).
    static void Riprendi(const QString& percorso, const Letto& letto, bool completa);

  private:
    int scriviAlSuoPosto(const QString& percorso, const QByteArray& testo);
    QString relativo(const QString& percorso) const;
    void pianifica(const QList<Passo>& passi);
    // nomi: the names of the step's folder as they are now (RinominaSenzaSostituire).
    void eseguiPiano(const QList<Passo>& piano, const QSet<QString>* nomi);
    void esegui(const Passo& p, const QSet<QString>* nomi = nullptr);
    static bool disfa(const QList<Passo>& passi);

    QString percorso_;
    QString cartella_;
    struct Scrittura;
    std::shared_ptr<Scrittura> scrittura_;
    std::unique_ptr<os::Rinnovo> rinnovo_;
    std::unique_ptr<os::Lavoro> segnoLavoro_;  // names the journal's temporary name while it is written
    QList<Passo> fatti_;                       // the steps planned in this process
    QStringList rimosse_;                      // the older dated copies removed by Completa
    QStringList conservate_;                   // the dated names older copies took
    bool chiuso_ = false;                      // Annulla or Completa has run
};
