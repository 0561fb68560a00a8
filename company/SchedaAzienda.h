#pragma once
// What the windows of company management share: the record card's field objects set up as
// the class library's input fields, the labels of their cards, and the reading of typed dates.
#include "classlib/QDControls.h"
#include "formframe/CampoScheda.h"

#include <QDate>
#include <QString>

class QLabel;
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

// A label of a card at its place (pixels).
QLabel* Etichetta(QWidget* scheda, const QString& nome, const QString& testo, int x, int y, int larghezza,
                  int altezza = 20);

// The date a date field holds; an invalid date when it holds none.
QDate Data(const qdScheda::ArrayCampi& aDati, int indice);

}  // namespace SchedaAzienda
