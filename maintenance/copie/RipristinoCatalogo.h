#pragma once
// A company the restore has put in place, recorded in the company catalogue. Not for use outside
// the restore.
#include <QList>
#include <QString>
#include <utility>

namespace RipristinoCopia {

// The row of the code takes the restored name (its first 60 characters) and the key made from
// it; a code without a row gets one. A failure is told: the company stays restored.
void RegistraNelCatalogo(const QString& codice, const QString& nome);

// The companies a restore has put in place, recorded together once the swaps are over: one
// transaction of the catalogue for all (not one commit a company, each forced to disk), taken
// only then, so that no question of the swaps waits holding the catalogue. A company the swaps
// left out of the catalogue by a kill is found by the next start, which rebuilds the catalogue
// when a company folder has no row.
class CatalogoInAttesa {
  public:
    CatalogoInAttesa() = default;
    ~CatalogoInAttesa() {
        try {
            Registra();
        } catch (...) {  // out of memory: the next start finds the companies missing and rebuilds
        }
    }
    CatalogoInAttesa(const CatalogoInAttesa&) = delete;
    CatalogoInAttesa& operator=(const CatalogoInAttesa&) = delete;
    void Aggiungi(const QString& codice, const QString& nome) { aziende_.append({codice, nome}); }
    // Records those added so far (as RegistraNelCatalogo each, in one transaction); a failure
    // is told.
    void Registra();

  private:
    QList<std::pair<QString, QString>> aziende_;
};

}  // namespace RipristinoCopia
