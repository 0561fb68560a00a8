#pragma once
// The registry of the company for the year in line, without a window: its general data
// (DatiDitta), its sites (DatiDittaSedi) and the persons who hold a role in it
// (DatiDittaPersone) of the year archive, read for the registry card and written back from
// it, with the company's name in the catalogue of companies (ElencoAziende).
#include "company/SalvataggioDueArchivi.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace mAnagraficaAzienda {

// The code stored for a site or a person without a kind (shown as an empty cell).
inline constexpr int kNessunTipo = 255;

struct DatiGenerali {
    QString ragioneSociale, codiceFiscale, partitaIva, note;
    bool operator==(const DatiGenerali&) const = default;
};

// A row's key: its rowid in the year archive, which the save keeps (a row the card added gets one
// no row had); 0 for a row added in the card and not saved yet.
struct Sede {
    qint64 chiave = 0;
    int tipo = kNessunTipo;
    QString indirizzo, cap, comune, provincia, telefono, fax;
    bool recapitoPostale = false;
    bool operator==(const Sede&) const = default;
    // The same data, whatever the key.
    bool StessiDati(const Sede& altra) const;
};

struct Persona {
    qint64 chiave = 0;
    int tipo = kNessunTipo;
    QString cognome, nome, sesso;
    QDate dataNascita;  // invalid: not given
    QString comuneNascita, provinciaNascita, telefono, codiceFiscale, email;
    bool operator==(const Persona&) const = default;
    bool StessiDati(const Persona& altra) const;
};

// The whole registry card: what the save writes.
struct Scheda {
    DatiGenerali dati;
    QList<Sede> sedi;
    QList<Persona> persone;
};

// The city line of a site: the postal code, then " - " when the postal code is given and so is
// the town (a row confirmed in the card) or the town or the province (a row loaded from the
// archive), the town, then " (" province ")" when the province is given. 20100, Milano, MI:
// "20100 - Milano (MI)"; 20100, -, MI: "20100 (MI)" in the card, "20100 -  (MI)" loaded;
// -, -, MI: " (MI)".
enum class OrigineSede { Scheda, Archivio };
QString CittaSede(const QString& cap, const QString& comune, const QString& provincia, OrigineSede origine);
// The text of a kind in a grid cell (empty for no kind), and the kind of a cell's text.
QString TestoTipo(int tipo);
int TipoDaTesto(const QString& testo);
// Surname, a blank and name, without blanks at the ends.
QString CognomeNome(const QString& cognome, const QString& nome);

// The first row of DatiDitta; nothing when the table has none.
std::optional<DatiGenerali> LeggiDatiGenerali(db::Connessione& esercizio);
// The sites in the order of their kind, the persons in the order of theirs.
QList<Sede> LeggiSedi(db::Connessione& esercizio);
QList<Persona> LeggiPersone(db::Connessione& esercizio);
// The three together (general data empty when DatiDitta has no row).
Scheda LeggiScheda(db::Connessione& esercizio);

// Saves the registry: the general data into the first row of DatiDitta (a row is added when
// there is none; the year's dates are not touched), and the sites and persons rewritten
// whole, in one transaction of the year archive. When the name differs from nomePrecedente,
// the company's row of the catalogue (codes compared trimmed; a row is added when the
// company has none) takes the name and its search key, in a transaction of the studio
// archive committed after the year archive (see SalvataggioDueArchivi).
// letta: the fingerprint read with the card (Impronta); when the rows changed since (another
// workstation saved the card), nothing is saved and the error is ModificheAltrove's
// kModificatoAltrove. scritta receives the fingerprint of what the save wrote (when the year
// archive was saved). caricata: the card as the window read it; without a fingerprint (the
// user's "Sì" over another workstation's save) only what differs from it is written: each
// general field the window changed, the rows it removed taken away and the rows it added put
// in (a changed row is one removed and one added), everything else staying as saved elsewhere.
SalvataggioDueArchivi::Esito Salva(db::Connessione& esercizio, const DatiGenerali& dati,
                                   const QList<Sede>& sedi, const QList<Persona>& persone,
                                   db::Connessione* studio, const QString& codiceAzienda,
                                   const QString& nomePrecedente,
                                   const std::optional<QByteArray>& letta = std::nullopt,
                                   QByteArray* scritta = nullptr, const Scheda* caricata = nullptr);

// The fingerprint of what the save overwrites: the general data of DatiDitta, the sites and the
// persons. Read it before the card's data.
QByteArray Impronta(db::Connessione& esercizio);

// What a save that did not succeed says (SalvataggioDueArchivi::MessaggioNonSalvato).
const SalvataggioDueArchivi::Messaggi& MessaggiNonSalvato();

}  // namespace mAnagraficaAzienda
