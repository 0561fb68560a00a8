#pragma once
// The journal (DiarioOperazione) of a restore, which is also its claim on the data folder: hidden
// in the data folder under one name (NomiDiLavoro::DiarioRipristino), made exclusively before the
// restore makes anything, so that a second restore of the folder, on this workstation or another,
// finds it and is refused while the first runs. Its lines: "operazione=ripristino", "utente=",
// "inizio=" when it began, "pacchetto=" the package once chosen, then "voce" for each item it will
// put in place (its claim on those companies, mDittaInLinea::LavoroSullaDitta), "scambio" (the swap
// begins), the steps of each swap (DiarioOperazione::Sostituisci), "fatto" (in place and recorded)
// or "saltato", each item with its kind and code (the standard documents: no code), tab-separated.
// What a kill leaves of it is taken up by the start (RipresaLavori). Not for use outside the
// restore.
#include "company/DiarioOperazione.h"

#include <QList>
#include <QString>
#include <exception>
#include <memory>
#include <utility>

namespace RipristinoCopia {

// The journal goes when the restore ends; an exception or a kill leaves it for the start.
class DiarioRipristino {
  public:
    // Claims the data folder. A journal left by a restore whose owner is gone is taken up first;
    // raises vb::Errore 70 naming the workstation when another restore runs, another number when
    // the journal cannot be written: nothing of the restore is made without it.
    DiarioRipristino();
    ~DiarioRipristino();
    DiarioRipristino(const DiarioRipristino&) = delete;
    DiarioRipristino& operator=(const DiarioRipristino&) = delete;
    // The package chosen; the restore goes on when it cannot be written.
    void Pacchetto(const QString& pacchetto);
    // The items it will put in place, as kind and code, before the first; raises vb::Errore when
    // they cannot be written: nothing is put in place without them.
    void Voci(const QList<std::pair<QString, QString>>& voci);
    // A line "cosa" for the item, on the disk with the next steps written; the restore goes on
    // when it cannot be written.
    void Annota(const char* cosa, const QString& tipo, const QString& codice);
    DiarioOperazione& Diario() { return *diario_; }

  private:
    std::unique_ptr<DiarioOperazione> diario_;
    int eccezioni_ = std::uncaught_exceptions();  // those under way when the restore began
};

}  // namespace RipristinoCopia
