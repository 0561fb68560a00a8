#pragma once
// The journal (DiarioOperazione) of a restore that has begun to put rebuilt folders in place:
// hidden in the data folder, ".Ripristino.diario-" and six digits (one per restore, so that
// two workstations do not meet). Its lines: "operazione=ripristino", "pacchetto=" the package,
// "inizio=" when it began, then "voce" for each item it will put in place (its claim on those
// companies, mDittaInLinea::LavoroSullaDitta), "scambio" (the swap begins), the steps of each swap
// (DiarioOperazione::Sostituisci), "fatto" (in place and recorded) or "saltato", each item with
// its kind and code (the standard documents: no code), tab-separated. What a kill leaves of it is
// taken up by the start (RipresaLavori). Not for use outside the restore.
#include "company/DiarioOperazione.h"

#include <QList>
#include <QString>
#include <memory>
#include <utility>

namespace RipristinoCopia {

// The journal goes when the restore ends, whatever its end; a kill leaves it for the start.
class DiarioRipristino {
  public:
    // The items it will put in place, as kind and code. Raises vb::Errore when it cannot be
    // written: nothing is put in place without it.
    DiarioRipristino(const QString& pacchetto, const QList<std::pair<QString, QString>>& voci);
    ~DiarioRipristino();
    DiarioRipristino(const DiarioRipristino&) = delete;
    DiarioRipristino& operator=(const DiarioRipristino&) = delete;
    // A line "cosa" for the item; the restore goes on when it cannot be written.
    void Annota(const char* cosa, const QString& tipo, const QString& codice);
    DiarioOperazione& Diario() { return *diario_; }

  private:
    std::unique_ptr<DiarioOperazione> diario_;
};

}  // namespace RipristinoCopia
