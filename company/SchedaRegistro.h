#pragma once
// What the record cards of the registers of the fiscal year share: their fields set up as
// the class library's input fields (or a plain field for a notes box), each field's exit run
// through the frame's checks, the controls of their cards, the delete question from the
// list's first two columns, and the save and the delete of a row with their messages and the
// schedule rebuilt afterwards.
#include "classlib/QDControls.h"
#include "company/RegistriEsercizio.h"
#include "formframe/CampoScheda.h"

#include <QDate>
#include <QString>
#include <functional>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class qdExplorerBar;

namespace SchedaRegistro {

struct ImpostazioniCampo {
    QString descrizione;
    enumSTILE stile = QdTextBoxNORMALE;
    int decimali = -1;  // -1: as the style sets them
    long lunghezza = 0;
    vb::Variante minimo = vb::Variante::Empty();
    vb::Variante massimo = vb::Variante::Empty();
    bool obbligatorio = false;
};
// Binds the field object to its text box and sets it up in the order the wrapper needs:
// description, style (which clears the bounds), decimals, length, bounds, mandatory flag.
void ImpostaCampo(const qdScheda::ArrayCampi& aDati, int indice, QLineEdit* casella,
                  const ImpostazioniCampo& impostazioni);
// The field's exit: the frame checks the field (its wrapper and its rule); a value the frame
// refused is refused by the wrapper too, without a second message.
void ControllaUscita(qdExplorerBar* cornice, const qdScheda::ArrayCampi& aDati, int indice);
// A notes box (a memo column): a plain field of the frame over the multi-line box, in place
// of the wrapper, which handles single-line text only. Enter moves to the confirm button;
// Shift+Enter starts a new line.
void ImpostaCampoNote(qdScheda::ArrayCampi& aDati, int indice, QPlainTextEdit* casella, QWidget* conferma,
                      const QString& descrizione);

// Reading a card.
QString Testo(const qdScheda::ArrayCampi& aDati, int indice);
vb::Valuta Importo(const qdScheda::ArrayCampi& aDati, int indice);  // 0 when empty
vb::Variante Data(const qdScheda::ArrayCampi& aDati, int indice);   // Null when empty

// The controls of a card (pixels).
QLabel* Etichetta(QWidget* scheda, const QString& nome, const QString& testo, int x, int y, int larghezza,
                  bool grassetto = false);
QLineEdit* Casella(QWidget* scheda, const QString& nome, int x, int y, int larghezza, bool aDestra = false);

// The path of the year archive in line, without extension, for the frame's list.
QString ArchivioEsercizio();

// Asks the window's delete question: the question, a line end, the texts of the first two
// columns of the list's current row joined by " - " (trimmed as a whole) and "?". Yes, No,
// No the default.
bool ConfermaEliminazione(QWidget* finestra, const QString& domanda, const QAbstractItemView* elenco);

// A new card's order number: the register's next one; when it cannot be read, the message
// of the archive and the field stays empty.
void ProponiNumeroOrdine(QWidget* finestra, const RegistriEsercizio::Registro& registro,
                         const qdScheda::ArrayCampi& aDati, int indice);

// Saves the card's row with the columns that colonne reads from the card; on a failure (a
// value that cannot be read, or the archive's) the message ("Salvataggio NON effettuato" and
// the cause, or duplicato's text for a value repeated in a unique index) and false: the card
// keeps the user's data. After a save the schedule is stored; a failure there is a warning.
bool Salva(QWidget* finestra, const RegistriEsercizio::Registro& registro,
           const std::function<RegistriEsercizio::Colonne()>& colonne, long& id,
           const QString& duplicato = {});
// Deletes the row: false with the message "Eliminazione NON effettuata" and the cause on a
// failure; the schedule stored afterwards.
bool Elimina(QWidget* finestra, const RegistriEsercizio::Registro& registro, long id);

}  // namespace SchedaRegistro
