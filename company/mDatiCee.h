#pragma once
// The EEC legal data of the year in line, without a window: the year's dates (DatiDitta of the
// year archive and its row of ElencoEsercizi in the general archive) and the one row of
// DatiDittaCee, read into the values of the card and written back from them.
#include "company/SalvataggioDueArchivi.h"
#include "company/mRegoleCee.h"
#include "platform/db/Database.h"
#include "platform/vb/Valuta.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace mDatiCee {

inline constexpr int kConsiglieri = 9;
inline constexpr int kSindaci = 4;

// The values of the card, by its fields (numbers in brackets). A date not given is invalid.
struct SchedaCee {
    QDate inizio, fine;                                              // 0, 1
    vb::Valuta capitaleSociale, capitaleVersato;                     // 2, 3
    QString registroImprese, rea;                                    // 4, 5
    vb::Valuta reaNumero;                                            // 6
    QString formaGiuridica, ateco2007;                               // 9, 10
    QString societaCapogruppo, paeseCapogruppo;                      // 12, 13
    bool liquidazione = false, socioUnico = false;                   // 14, 15
    bool altruiAttivita = false;                                     // 16
    QString denominazioneSocietaEnte;                                // 17
    QString amministratore;                                          // 21
    QDate scadenzaAmministrazione;                                   // 22
    std::optional<QString> descrizioneAttivita;                      // 23; nothing: the card keeps its text
    QDate scadenzaConsiglio;                                         // 25
    QString presidenteConsiglio, amministratoreDelegato;             // 26, 27
    QStringList consiglieri = QStringList(kConsiglieri, QString());  // 28-36
    QDate scadenzaCollegio;                                          // 38
    QString presidenteCollegio;                                      // 39
    QStringList sindaci = QStringList(kSindaci, QString());          // 40-43
    mRegoleCee::Caselle caselle;                                     // 7, 8, 11, 18-20, 24, 37

    // Empties the field of that number (a text or a date of the card).
    void Svuota(int campo);
    // Sets a box through its rule, emptying what the rule empties.
    void ImpostaCasella(int casella, bool spuntata);
};

// The card of the year archive: the dates of the first row of DatiDitta (empty without one);
// the first row of DatiDittaCee with its boxes set in the order of its columns through their
// rules, so that the texts read after a box stand; without a row, the values of a new card.
SchedaCee Leggi(db::Connessione& esercizio);

// Saves the card: the dates into the first row of DatiDitta (a row is added when there is
// none) and every column of DatiDittaCee but ID and NiPersonalizzata into its first row (or a
// new one), in the year archive; then the dates into the row of ElencoEsercizi of the year
// code, in the general archive. The year archive commits first (see SalvataggioDueArchivi).
// The texts of disabled fields (the parent company and its country without the group box,
// the administrator with the board) are stored empty; empty dates as Null.
// letta: the fingerprint read with the card (Impronta); when the rows changed since (another
// workstation saved the card), nothing is saved and the error is ModificheAltrove's
// kModificatoAltrove. scritta receives the fingerprint of what the save wrote (when the year
// archive was saved). caricata: the card as the window read it; without a fingerprint (the
// user's "Sì" over another workstation's save) only what differs from it is written, every other
// value staying as saved elsewhere.
SalvataggioDueArchivi::Esito Salva(db::Connessione& esercizio, db::Connessione& generali,
                                   const QString& codiceEsercizio, const SchedaCee& scheda,
                                   const std::optional<QByteArray>& letta = std::nullopt,
                                   QByteArray* scritta = nullptr, const SchedaCee* caricata = nullptr);

// The fingerprint of what the save overwrites: the dates of DatiDitta and the rows of
// DatiDittaCee. Read it before the card's data.
QByteArray Impronta(db::Connessione& esercizio);

// What a save that did not succeed says (SalvataggioDueArchivi::MessaggioNonSalvato).
const SalvataggioDueArchivi::Messaggi& MessaggiNonSalvato();

}  // namespace mDatiCee
