#pragma once
// What the renderers read of the window that lists a job's pages: the preview PEAnteprima, or
// the hidden PECacheInterna in its place when a job goes straight to an output.
#include <QString>

namespace printengine {

class SorgentePagine {
  public:
    virtual ~SorgentePagine() = default;
    // Pages spooled so far (still growing while the job spools, for the preview).
    virtual int PagineTotali() const = 0;
    // The page to output when not all pages are wanted (the page on screen, for the preview).
    virtual int NumeroPagina() const = 0;
    // "Anteprima di stampa: " followed by the job's title.
    virtual QString Caption() const = 0;
};

}  // namespace printengine
