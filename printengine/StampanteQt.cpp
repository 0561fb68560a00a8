/*
 * Maps the printer interface onto a QPrinter that it owns. Resolution, paper and printable area
 * are read from it at each call, so a change of orientation shows in the next measure. The base
 * class opens, advances and closes the document through the protected functions, passing in the
 * painter it holds.
 */
#include "printengine/StampanteQt.h"

#include <QPainter>
#include <QPrinterInfo>

namespace printengine {

StampanteQt::StampanteQt(const QPrinterInfo& stampante)
    : StampanteQt(std::make_unique<QPrinter>(stampante, QPrinter::HighResolution)) {}

StampanteQt::StampanteQt(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {
    // Read back from the printer, so one prepared as landscape by the caller starts with 2.
    orientamento_ = printer_->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

StampanteQt::~StampanteQt() {
    // Must run here and not in the base destructor: it calls this class's ChiudiDocumento, and the
    // painter has to end while printer_ still exists.
    KillDoc();
}

QString StampanteQt::DeviceName() const {
    return printer_->printerName();
}

double StampanteQt::Dpi() const {
    return printer_->resolution();
}

QSize StampanteQt::Foglio() const {
    return printer_->pageLayout().fullRectPixels(printer_->resolution()).size();
}

QRect StampanteQt::AreaStampabile() const {
    return printer_->pageLayout().paintRectPixels(printer_->resolution());
}

void StampanteQt::Orientation(int orientamento) {
    orientamento_ = orientamento;
    printer_->setPageOrientation(orientamento == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int StampanteQt::Copies() const {
    return printer_->copyCount();
}

void StampanteQt::Copies(int copie) {
    printer_->setCopyCount(copie);
}

bool StampanteQt::ApriDocumento(QPainter& p, QString* errore) {
    // A queue of the system must still be installed (a printer writing a file has none).
    if (printer_->outputFormat() == QPrinter::NativeFormat &&
        QPrinterInfo::printerInfo(printer_->printerName()).isNull()) {
        if (errore)
            *errore = QStringLiteral("La stampante \"%1\" non è installata.").arg(printer_->printerName());
        return false;
    }
    if (p.begin(printer_.get())) return true;
    if (errore)
        *errore = QStringLiteral("La stampante \"%1\" non accetta la stampa.").arg(printer_->printerName());
    return false;
}

void StampanteQt::PaginaSuccessiva(QPainter&) {
    printer_->newPage();
}

void StampanteQt::ChiudiDocumento(QPainter& p, bool annulla) {
    // Abort comes before end, because ending the painter completes the job.
    if (annulla) printer_->abort();
    p.end();
}

}  // namespace printengine
