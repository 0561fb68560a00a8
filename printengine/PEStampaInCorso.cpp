#include "printengine/PEStampaInCorso.h"

#include "printengine/QDPrinterEngine.h"

#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"

namespace printengine {

QString TestoAvanzamento(long contatore, long maxContatore, long pagine) {
    const QString percento =
        maxContatore != 0
            ? vb::Format(vb::Variante(double(contatore) * 100.0 / double(maxContatore)), QStringLiteral("0"))
            : QStringLiteral("0");
    return percento + QStringLiteral("% completato; ") + QString::number(pagine) +
           QStringLiteral(" pagine stampate");
}

void PEStampaInCorso::SetPrnObject(const QString& titolo, QDPrinterEngine& prn, long maxContatore) {
    if (!titolo.isEmpty()) titolo_ = titolo;
    prn_ = &prn;
    maxContatore_ = maxContatore;
}

void PEStampaInCorso::Mostra(QWidget*) {}

void PEStampaInCorso::AggiungiPagina(long contatore) {
    ++pagine_;
    infoStampa_ = TestoAvanzamento(contatore, maxContatore_, pagine_);
}

void PEStampaInCorso::nonDisponibile(QDPrinterEngine& prn) {
    prn.Stampato(false);
    vb::MsgBox(QStringLiteral("Funzione non ancora disponibile in questa versione del programma."),
               vb::vbInformation);
}

void PEStampaInCorso::Stampa(SorgentePagine&, QDPrinterEngine& prn, bool) {
    nonDisponibile(prn);
}

void PEStampaInCorso::StampaPDF(SorgentePagine&, QDPrinterEngine& prn, bool, bool) {
    nonDisponibile(prn);
}

void PEStampaInCorso::StampaCSV(SorgentePagine&, QDPrinterEngine& prn, bool) {
    nonDisponibile(prn);
}

void PEStampaInCorso::StampaTXT(SorgentePagine&, QDPrinterEngine& prn, bool) {
    nonDisponibile(prn);
}

}  // namespace printengine
