#pragma once
// What the windows of company management share: the record card's field objects set up as
// the class library's input fields, the labels of their cards, and the reading of typed dates.
#include "classlib/QDControls.h"
#include "formframe/CampoScheda.h"

#include <QDate>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class qdExplorerBar;
class QWidget;

namespace SchedaAzienda {

// The class library's input field of a field object; null when the frame serves plain
// fields (the class library could not be loaded).
QDControls* Campo(const qdScheda::ArrayCampi& aDati, int indice);

struct ImpostazioniCampo {
    QString descrizione;
    enumSTILE stile = QdTextBoxNORMALE;
    long lunghezza = 0;
    bool obbligatorio = false;
    bool maiuscolo = false;
};
// Binds the field object to its control and gives it its settings.
void ImpostaCampo(const qdScheda::ArrayCampi& aDati, int indice, QWidget* controllo,
                  const ImpostazioniCampo& impostazioni);

// A text box of a card at its place (pixels), 22 pixels high.
QLineEdit* Casella(QWidget* scheda, const QString& nome, int x, int y, int larghezza);

// Leaving each of the fields runs the frame's check of that one field (its own check and its
// rule, then the window's SchedaValidate), and a refusal keeps the focus in it.
void ControllaAllUscita(const qdScheda::ArrayCampi& aDati, qdExplorerBar* cornice, const QList<int>& campi);

// A label of a card at its place (pixels).
QLabel* Etichetta(QWidget* scheda, const QString& nome, const QString& testo, int x, int y, int larghezza,
                  int altezza = 20);

// The date a date field holds; an invalid date when it holds none.
QDate Data(const qdScheda::ArrayCampi& aDati, int indice);

}  // namespace SchedaAzienda
