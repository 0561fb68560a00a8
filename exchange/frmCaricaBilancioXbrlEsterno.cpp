/*
 * Joins the file-loading window of the base class to the XBRL loading functions. The constructor
 * gives the base its texts and the reader LeggiIstanza; MostraLetto then shows a summary of a
 * text, and CaricaTesto passes a text on to be loaded into the company in line, supplying the
 * question and the wait message as callbacks.
 */
#include "exchange/frmCaricaBilancioXbrlEsterno.h"

#include "archive/mDittaInLinea.h"
#include "company/SchedaAzienda.h"
#include "exchange/CaricamentoXbrl.h"

#include <QLabel>

frmCaricaBilancioXbrlEsterno::frmCaricaBilancioXbrlEsterno(QWidget* genitore)
    : FinestraCaricaFile(
          {QStringLiteral("frmCaricaBilancioXbrlEsterno"), QStringLiteral("Carica File Xbrl Esterno"), 360,
           QStringLiteral("Seleziona File Bilancio Xbrl da importare:"),
           QStringLiteral("Ricerca il file Bilancio Xbrl esterno"),
           QStringLiteral("File Xbrl (*.Xbrl *.xbrl);;Tutti i file (*)"),
           QStringLiteral("Attendere prego, lettura file Xbrl in corso..."), &CaricamentoXbrl::LeggiIstanza},
          genitore) {
    etcXml = SchedaAzienda::Etichetta(corInput, QStringLiteral("etcXml"), QString(), 20, 80, 560, 120);
    etcXml->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AvviaCornice();
}

// A null pointer means there is nothing to show, so the summary of an earlier file is wiped.
void frmCaricaBilancioXbrlEsterno::MostraLetto(const QString* testo) {
    if (!testo)
        etcXml->clear();
    else
        etcXml->setText(CaricamentoXbrl::TestoRiepilogo(CaricamentoXbrl::LeggiRiepilogo(*testo)));
}

// True only for the outcome Caricato; any other gives false. The question names both the company
// in the file and the one in line.
bool frmCaricaBilancioXbrlEsterno::CaricaTesto(const QString& testo) {
    return CaricamentoXbrl::CaricaInLinea(
               testo, windowTitle(),
               [&](const QString& anno) {
                   return Chiedi(CaricamentoXbrl::DomandaSovrascrivi(
                       anno, CaricamentoXbrl::LeggiRiepilogo(testo).denominazione,
                       mDittaInLinea::RagioneSocialeInLinea));
               },
               [&] { MostraAttesa(QStringLiteral("Attendere prego, lettura file Xbrl in corso...")); }) ==
           CaricamentoXbrl::Esito::Caricato;
}
