#pragma once
// The updater's state, one for the whole process: the values the program sets on any
// cQDUpdate object and the settings of "UPDATE.INI" (section "Configurazione" in
// PathUpdate), with their reading and writing, the version text by which versions are
// compared and the schedule of the automatic search.
//
// "UPDATE.INI" keys: FrequenzaVerifica ("0" never, "1" daily, "2" weekly, "3" monthly),
// UltimaVerifica (written "dd/mm/yyyy hh:nn:ss", without the time at midnight; read in that
// form, as ISO 8601 or as a count of days from 30/12/1899), RichiediConferma ("True" or
// "False", or a number), Server ("0" or "1"); TipoAggiornamento and Percorso belong to the
// settings window. A value that cannot be read counts as missing and takes its default, so
// that a file written elsewhere never stops the program's start.
#include <QDateTime>
#include <QString>
#include <optional>

namespace aggiornamento {

struct Stato {
    // Set by the program.
    QString NomeProgramma;
    QString PathUpdate;  // ends with "/"
    QString VersioneProgramma;
    QString NomeAggiornamento;
    QString PathArchivi;
    bool VersioneBeta = false;
    // The settings.
    int FrequenzaVerifica = 0;
    QDateTime UltimaVerifica;
    bool RichiediConferma = false;
    int Server = 0;
    // A search that finds nothing newer says so in a message.
    bool lRicercaInterattiva = false;
};

// The process's one state.
Stato& StatoLibreria();

// Errors of the class (the numbers of the language's own errors).
inline constexpr long kErroreArgomento = 5;  // a FrequenzaVerifica outside 0 to 3
inline constexpr long kErroreIndice = 9;     // a version of fewer than three numbers

// "4.8.9" -> "000400080009": the first three pieces, each with at least four digits, joined
// with nothing between them; an empty version counts as "0.0.0", pieces after the third are
// ignored. nullopt for a version of fewer than three pieces.
std::optional<QString> TestoVersione(const QString& versione);

// PathUpdate + "UPDATE.INI".
QString FileConfigurazione();
// Reads FrequenzaVerifica, UltimaVerifica, RichiediConferma and Server; an UltimaVerifica that
// is missing, unreadable or the day count 1 becomes now and is written back alone.
void LeggiConfigurazione();
// Writes FrequenzaVerifica, RichiediConferma, UltimaVerifica and Server, in this order.
void ScriviConfigurazione();
// One key of the section "Configurazione" ("" when missing), and its writing.
QString LeggiChiave(const QString& chiave);
void ScriviChiave(const QString& chiave, const QString& valore);

// The date as UPDATE.INI holds it, "dd/mm/yyyy hh:nn:ss", "dd/mm/yyyy" at midnight.
QString TestoData(const QDateTime& data);
// A date in that form (also without seconds), in ISO 8601, or a day count; nullopt otherwise.
std::optional<QDateTime> LeggiData(const QString& testo);

// The moment from which the next automatic search is due: UltimaVerifica advanced by one
// period (a day, a week, a calendar month: the same day of the next month or its last day);
// a beta counts one day. nullopt for frequency 0 (never) and for a frequency outside 0 to 3
// (errore then becomes kErroreArgomento).
std::optional<QDateTime> ProssimaVerifica(const Stato& stato, long* errore = nullptr);
// True when the automatic search is due now; a beta searches at every call.
bool RicercaDovuta(const Stato& stato, const QDateTime& adesso, long* errore = nullptr);

// The private temporary folder, ending with "/".
QString CartellaTemporanea();

// The FTP time limits of the search (connection, silence), in milliseconds.
struct TempiLimite {
    int connessione = 30000;
    int inattivita = 60000;
};
TempiLimite& TempiRicerca();

}  // namespace aggiornamento
