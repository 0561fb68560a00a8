#pragma once
// The fixed virtual A4: 600 pixels per inch, paper 210 x 297 mm (4961 x 7016 pixels), 4 mm
// (94 pixels) unprintable on each side, portrait or landscape. It stands in for the printer
// where none is installed, so that the layout of every job is the same on every machine,
// and every test uses it. What is "printed" on it is kept, one recorded picture per page, with
// the counts of the documents ended and abandoned.
#include "printengine/Stampante.h"

#include <QImage>
#include <QPicture>
#include <memory>
#include <vector>

namespace printengine {

class StampanteVirtuale : public Stampante {
  public:
    static constexpr double kDpi = 600;
    static constexpr int kLarghezzaFoglio = 4961;
    static constexpr int kAltezzaFoglio = 7016;
    static constexpr int kMargineNonStampabile = 94;

    StampanteVirtuale();
    ~StampanteVirtuale() override;

    QString DeviceName() const override;
    double Dpi() const override { return kDpi; }
    QSize Foglio() const override;
    QRect AreaStampabile() const override;
    int Orientation() const override { return orientamento_; }
    void Orientation(int orientamento) override { orientamento_ = orientamento; }
    int Copies() const override { return copie_; }
    void Copies(int copie) override { copie_ = copie; }
    QPaintDevice* DispositivoMisura() override { return &misura_; }

    // The pages of the documents printed so far (the abandoned ones are dropped), each a
    // recording in device pixels of the printable area.
    const std::vector<std::unique_ptr<QPicture>>& Pagine() const { return pagine_; }
    int DocumentiChiusi() const { return chiusi_; }
    int DocumentiAnnullati() const { return annullati_; }
    // The copies in force when each ended document was begun: as a printer of the system, the
    // virtual A4 takes the copies of a document when it begins.
    const std::vector<int>& CopieDocumenti() const { return copieDocumenti_; }

  protected:
    bool ApriDocumento(QPainter& p, QString* errore) override;
    void PaginaSuccessiva(QPainter& p) override;
    void ChiudiDocumento(QPainter& p, bool annulla) override;

  private:
    int orientamento_ = 1;
    int copie_ = 1;
    QImage misura_;
    std::vector<std::unique_ptr<QPicture>> pagine_;
    size_t inizioDocumento_ = 0;
    int copieDocumento_ = 1;
    std::vector<int> copieDocumenti_;
    int chiusi_ = 0;
    int annullati_ = 0;
};

}  // namespace printengine
