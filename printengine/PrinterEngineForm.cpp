#include "printengine/PrinterEngineForm.h"

#include "printengine/QDPrinterEngine.h"

namespace printengine {

void PrinterEngineForm::SetPrnObject(const QString&, QDPrinterEngine& prn) {
    prn_ = &prn;
}

void PrinterEngineForm::Mostra(QWidget*) {
    if (prn_) prn_->Device(peVIDEO);
}

}  // namespace printengine
