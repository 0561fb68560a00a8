#pragma once
// The rows of the company catalogue ElencoAziende (studio archive) and of the year list
// ElencoEsercizi (general archive of a company) that company management writes. Codes and
// dates reach SQL only as bound values.
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <optional>

namespace mCatalogoAziende {

// The studio archive: the program's "dbDatiStudio" when open, else a connection of its own
// to the data folder's "DatiStudio" (raises when it cannot be opened).
db::ConnessionePtr ConnessioneStudio();
// The key of the studio archive that ConnessioneStudio opens, derived ahead on another core
// (nothing to do when a connection holds it already): for work that opens it at its end.
void PreparaChiaveStudio();
// The general archive "DatiGenerali" of the company folder, on a connection of its own.
db::ConnessionePtr ApriDatiGenerali(const QString& cartellaDitta);
// An archive of the company folder on a connection of its own (the file found in any case).
db::ConnessionePtr ApriArchivio(const QString& percorso, const QString& chiave = QString());

// A catalogue row: Codice through FormattaCodice with width 10 (an all-digit code right-aligned
// with blanks), Descrizione the name, Chiave its search key.
void AggiungiAzienda(db::Connessione& studio, const QString& codice, const QString& descrizione);
// The name of the catalogue row of the code (codes compared trimmed); nothing when none.
std::optional<QString> DescrizioneAzienda(db::Connessione& studio, const QString& codice);
// The new name of the company: Descrizione and Chiave of its catalogue rows (codes compared
// trimmed); a company without a row gets one, as AggiungiAzienda writes it.
void RinominaAzienda(db::Connessione& studio, const QString& codice, const QString& descrizione);
// Deletes the catalogue rows of the code (compared trimmed).
void TogliAzienda(db::Connessione& studio, const QString& codice);

// One year of ElencoEsercizi.
struct Esercizio {
    QString codice;
    QDate inizio;
    QDate fine;
};
// The years in the order of their start and then of their code.
QList<Esercizio> Esercizi(db::Connessione& datiGenerali);
// The latest year: the one with the greatest end date (the first of equal ones in the list
// order); nothing when the list is empty.
std::optional<Esercizio> UltimoEsercizio(db::Connessione& datiGenerali);
void AggiungiEsercizio(db::Connessione& datiGenerali, const Esercizio& esercizio);
void TogliEsercizio(db::Connessione& datiGenerali, const QString& codice);

}  // namespace mCatalogoAziende
