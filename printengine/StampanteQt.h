#pragma once
// A printer of the system (CUPS) through QPrinter at its high resolution; the printable area
// and its offsets are those of the printer's page layout.
#include "printengine/Stampante.h"

#include <QPrinter>
#include <memory>

class QPrinterInfo;

namespace printengine {

class StampanteQt : public Stampante {
  public:
    explicit StampanteQt(const QPrinterInfo& stampante);
    // Over a printer prepared by the caller (a PDF file in the tests).
    explicit StampanteQt(std::unique_ptr<QPrinter> printer);
    ~StampanteQt() override;

    QPrinter& Printer() { return *printer_; }

    QString DeviceName() const override;
    double Dpi() const override;
    QSize Foglio() const override;
    QRect AreaStampabile() const override;
    int Orientation() const override { return orientamento_; }
    void Orientation(int orientamento) override;
    int Copies() const override;
    void Copies(int copie) override;
    QPaintDevice* DispositivoMisura() override { return printer_.get(); }

  protected:
    bool ApriDocumento(QPainter& p, QString* errore) override;
    void PaginaSuccessiva(QPainter& p) override;
    void ChiudiDocumento(QPainter& p, bool annulla) override;

  private:
    std::unique_ptr<QPrinter> printer_;
    int orientamento_ = 1;
};

}  // namespace printengine
