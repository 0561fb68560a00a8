/*
 * Sets up the base loading window for external XML data, with LeggiDatiEsterni as its reader, and
 * leaves the loading of the text to CaricamentoDatiEsterni.
 */
#include "exchange/frmCaricaDatiEsterni.h"

#include "exchange/CaricamentoDatiEsterni.h"

frmCaricaDatiEsterni::frmCaricaDatiEsterni(QWidget* genitore)
    : FinestraCaricaFile({QStringLiteral("frmCaricaDatiEsterni"), QStringLiteral("Carica dati esterni"), 300,
                          QStringLiteral("Seleziona File da importare:"),
                          QStringLiteral("Ricerca il file esterno"), QStringLiteral("File Xml (*.Xml *.xml)"),
                          QStringLiteral("Attendere prego, lettura file in corso..."),
                          &CaricamentoDatiEsterni::LeggiDatiEsterni},
                         genitore) {
    AvviaCornice();
}

// The callback answers false when the user declines the warning; the wait message is put up only
// after a yes, so it never covers the question.
bool frmCaricaDatiEsterni::CaricaTesto(const QString& testo) {
    return CaricamentoDatiEsterni::CaricaInLinea(testo, windowTitle(), [&] {
        if (!Chiedi(CaricamentoDatiEsterni::Avvertenza())) return false;
        MostraAttesa(QStringLiteral("Attendere prego, caricamento dati in corso..."));
        return true;
    });
}
