#pragma once
// One piece of work on the data folder that is done whole or not at all. The work builds
// what is new under temporary names (on connections of its own), renames it into place,
// writes the rows of the existing archives inside transactions held open to the end, puts
// the company in line last, and is confirmed: the transactions commit. When anything fails
// on the way, only what this run made is removed, every rename is turned back, every
// transaction rolled back, and the company and year that were in line before are put in
// line again, so that the data folder is as it was before the work began.
//
// Used by the creation, copy and deletion of companies and years, and by the imports.
#include "archive/NomiDiLavoro.h"
#include "platform/db/Database.h"
#include "platform/db/Transazione.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MessaggioConCausa.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace os {
class Lavoro;
}
class DiarioOperazione;

class OperazioneAnnullabile {
  public:
    OperazioneAnnullabile();
    // Undoes whatever was not confirmed.
    ~OperazioneAnnullabile();
    OperazioneAnnullabile(const OperazioneAnnullabile&) = delete;
    OperazioneAnnullabile& operator=(const OperazioneAnnullabile&) = delete;

    // A named step of the work: the fault hook of the tests may make it fail here.
    void Passo(const QString& nome);

    // A path this run is about to create (a file or a folder): removed with everything below
    // it on undo. A path that exists already is never recorded. Returns the path. The path is
    // named first in the work's mark on the data folder (os::Lavoro, put at the first such
    // path and taken off at the end), so that what a kill leaves is known for this work's; a
    // mark that cannot be written raises, and the work does not go on.
    QString Nuovo(const QString& percorso);
    // A free hidden name beside the final one (mFileAzienda::NomeProvvisorio), recorded as new.
    QString Provvisorio(const QString& finale, NomiDiLavoro::Provvisorio motivo);
    // A new folder made now, recorded as new.
    QString NuovaCartella(const QString& percorso);
    // Renames da to a without ever replacing a; on undo a goes back to da. a is named in the
    // work's mark first, as Nuovo names its paths.
    void Sposta(const QString& da, const QString& a);
    // Begins a transaction on the connection: it commits at confirmation, in the order the
    // transactions were begun, and rolls back on undo.
    void Transazione(const db::ConnessionePtr& connessione);
    // How the work's journal ends once the work is confirmed (Diario).
    enum class FineDiario {
        Completa,           // it goes (DiarioOperazione::Completa): the start tells the work by its data
        ConfermaECompleta,  // its confirmation written first (ConfermaDopoLaFine), then it goes
    };
    // The journal of the work (DiarioOperazione at percorso, of its kind, with its lines), made now and owned
    // by the work: undone with it (DiarioOperazione::Annulla, where this call stands among the undo steps)
    // and ended as fine says once the work is confirmed. Raises as DiarioOperazione does.
    std::shared_ptr<DiarioOperazione> Diario(const QString& percorso, NomiDiLavoro::Diario tipo,
                                             const QStringList& righe, FineDiario fine);
    // A step run on undo (the undo runs its steps last first).
    void AlAnnullamento(std::function<void()> passo);
    // A step run once the work is confirmed (removing what was put aside); its failure is
    // written to the log and changes nothing of the result.
    void AllaConferma(std::function<void()> passo);

    // The company in line. ChiudiDitta closes it (keeping it recorded); MettiInLinea puts
    // another company and year in line (raising when they cannot be opened). On undo, and
    // after a confirmed work that closed the company without putting another in line, the
    // company and year in line before the work are put back as they were (open, recorded
    // only, or none).
    // riapriConMessaggi: the company put back after a confirmed work reports a failed opening.
    void ChiudiDitta(bool azzera = false, bool riapriConMessaggi = false);
    void MettiInLinea(const QString& codice, const QString& esercizio);

    // Commits the transactions and runs the confirmation steps. Raises when a commit fails
    // (the caller then undoes).
    void Conferma();
    // Undoes the work now (harmless once confirmed or undone).
    void Annulla();
    bool Confermata() const { return confermata_; }

    // Tests: called with the name of every step; raising there makes the work fail at that
    // step. An empty function restores the default (no fault). The one hook of the program's
    // steps (vb::ImpostaGuastoPerProve), which the archives' compaction reaches too.
    using Guasto = std::function<void(const QString& passo)>;
    static void ImpostaGuastoPerProve(Guasto guasto);

  private:
    struct StatoInLinea {
        QString codice;
        QString esercizio;
        bool aperta = false;
        QString cartellaDitta;  // folder-table entry 7
    };
    void RipristinaInLinea(bool messaggi);
    void RipristinaCartellaDitta();
    void annota(const QString& percorso);

    std::vector<std::function<void()>> annullamento_;
    std::vector<std::function<void()>> conferma_;
    struct TransazioneAperta {
        db::ConnessionePtr connessione;                // kept open as long as its transaction
        std::unique_ptr<db::Transazione> transazione;  // rolled back when reset unconfirmed
    };
    std::vector<TransazioneAperta> transazioni_;
    StatoInLinea prima_;
    bool dittaCambiata_ = false;  // the company in line was closed or replaced
    bool azzeraDopo_ = false;     // ChiudiDitta(true): no company in line after the work
    bool messaggiDopo_ = false;
    bool nuovaInLinea_ = false;  // MettiInLinea succeeded
    bool confermata_ = false;
    bool annullata_ = false;
    std::unique_ptr<os::Lavoro> segnoLavoro_;
};

// Runs lavoro as one piece of work. On success true. On failure (vb::Errore or any other
// exception) the work is undone and messaggio(errore) is shown with the icon (an error icon
// unless told otherwise) and the title; false. The first error is the one reported: a failure
// of the undo never replaces it.
bool EseguiTuttoONiente(const QString& titolo, const std::function<QString(const vb::Errore&)>& messaggio,
                        const std::function<void(OperazioneAnnullabile&)>& lavoro, int icona = 16);
