#pragma once
// The registers of the fiscal year in line (shareholdings, shareholders, leased assets) as
// their record cards change them: a row read, saved or deleted, each change in one
// transaction of its own on "dbEsercizio" with every value bound, and the register's
// schedule for the notes rebuilt and stored into its row of Macro after the commit.
//
// Failures raise vb::Errore with the archive's number after the transaction was rolled back:
// the archive is then as it was before the call.
#include "platform/vb/Errore.h"
#include "platform/vb/Variante.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace RegistriEsercizio {

struct Registro {
    QString tabella;         // "Partecipazioni", "Soci", "Leasing"
    QString macro;           // its schedule's row of Macro
    QByteArray (*genera)();  // the schedule's RTF (ProspettiRegistri)
    // Only the leased assets keep PresenzaRighe: true after every save, false after the
    // delete that leaves the register empty.
    bool presenzaRighe = false;
};
const Registro& Partecipazioni();
const Registro& Soci();
const Registro& Leasing();

// The row with that ID, column by column (names as the table has them, looked up without
// regard to case); empty when there is none.
class Riga {
  public:
    bool Vuota() const { return valori_.isEmpty(); }
    vb::Variante Valore(const QString& colonna) const { return valori_.value(colonna.toCaseFolded()); }
    void Imposta(const QString& colonna, const vb::Variante& valore) {
        valori_[colonna.toCaseFolded()] = valore;
    }

  private:
    QHash<QString, vb::Variante> valori_;
};
Riga Leggi(const Registro& registro, long id);

// The values to write, in the order they are written.
using Colonne = QList<QPair<QString, vb::Variante>>;
// Writes the columns of the row id, or of a new row when id is 0, in one transaction; on
// success id holds the row's ID. On failure id is unchanged.
void Salva(const Registro& registro, const Colonne& colonne, long& id);
// Deletes the row in one transaction.
void Elimina(const Registro& registro, long id);

// The highest NumeroOrdine of the register plus one; 1 when the register is empty.
long ProssimoNumeroOrdine(const Registro& registro);

// Rebuilds the schedule and stores it into ProspettoRtf of the register's Macro row (a
// missing row stores nothing), with PresenzaRighe as the register keeps it. Runs after the
// change was committed, as one statement of its own.
void AggiornaProspetto(const Registro& registro, bool dopoEliminazione);

// The shareholder's search key: the surname and first name (the company name when there is
// no surname), upper case, reduced to the letters A-Z and digits, at most 40 characters.
QString ChiaveSocio(const QString& cognome, const QString& nome, const QString& ragioneSociale);

// The whole number a numeric field holds (digits, any grouping dots) as a Long of the
// archive; vb::Errore(6) when it does not fit, 13 when it is no whole number. Empty is 0.
long NumeroIntero(const vb::Variante& valore);
// The bounds of a Long column, for the field that fills it: a number beyond them is refused on
// the field, not by the save.
constexpr qint32 kMassimoIntero = 2147483647, kMinimoIntero = -2147483647 - 1;

// Error 3022 of a save: another row holds the value of a unique index.
inline bool ValoreDuplicato(const vb::Errore& e) {
    return e.Number() == 3022;
}

}  // namespace RegistriEsercizio
