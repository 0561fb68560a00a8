#pragma once
// The commands a configuration page sends through its document title: "#" followed by a
// prefix of four characters ("MNU:", "HLP:", "CMD:", "WEB:") and its argument.
#include <QString>
#include <optional>

namespace qdScheda {

enum TipoComando : long { ComandoMenu = 0, ComandoGuida = 1, ComandoCornice = 2, ComandoWeb = 3 };

struct ComandoTitolo {
    long tipo = ComandoMenu;
    QString argomento;  // for "CMD:" without the trailing digit
    int scheda = 0;     // the trailing digit of a "CMD:" argument, 0 otherwise
    bool operator==(const ComandoTitolo&) const = default;
};

// The command in a title; nothing for a title without "#" or with an unknown prefix.
std::optional<ComandoTitolo> AnalizzaTitolo(const QString& titolo);

// The frame's own command words (compared exactly).
enum class Parola {
    Altra,
    Aggiungi,
    Modifica,
    Seleziona,
    Scheda,
    Precedente,
    Successivo,
    Stampa,
    Elimina,
    Ordine,
    Ricerca,
    Filtro,
    AggiungiScheda,
    ModificaScheda,
    EliminaScheda,
    RicercaFocus,
    RicercaBlur,
};
Parola ParolaComando(const QString& comando);

// A pending menu command "key_n": the key before the first "_" and the option after it
// (a whole number from 0 to 255; anything else counts as 0).
struct ComandoMenuFinestra {
    QString chiave;
    int opzione = 0;
    bool operator==(const ComandoMenuFinestra&) const = default;
};
ComandoMenuFinestra DividiComandoMenu(const QString& comando);

// Web addresses a page may open: http, https and mailto only.
bool IndirizzoWebConsentito(const QString& indirizzo);
// Help topics are plain relative names inside the help folder.
bool ArgomentoGuidaConsentito(const QString& argomento);

}  // namespace qdScheda
