#pragma once
// The hidden window of the engine that stands in for the preview when a job goes straight to a
// renderer: it carries the page count, the page to output and the caption with the job's title.
// (Column texts and pictures are measured by the printer's font metrics and by the picture
// reader, so it holds nothing else.)
#include "printengine/SorgentePagine.h"

namespace printengine {

class PECacheInterna : public SorgentePagine {
  public:
    int PagineTotali() const override { return pagineTotali_; }
    void PagineTotali(int n) { pagineTotali_ = n; }
    int NumeroPagina() const override { return numeroPagina_; }
    void NumeroPagina(int n) { numeroPagina_ = n; }
    QString Caption() const override { return caption_; }
    void Caption(const QString& c) { caption_ = c; }

  private:
    int pagineTotali_ = 0;
    int numeroPagina_ = 0;
    QString caption_ = QStringLiteral("Anteprima colonna");
};

}  // namespace printengine
