#pragma once
// QDPrinterEngine: the print job through which every report prints. It is created only by the
// class factory, as "QDPrn3.QDPrinterEngine":
//
//   std::unique_ptr<printengine::QDPrinterEngine> prn = com::Fabbrica::Crea<printengine::QDPrinterEngine>();
//
// and used in one order:
//   1. FormParent(window), Orientamento(peVERTICALE | peORIZZONTALE);
//   2. optionally GeneraCSV(true), GeneraTXT(true), NomeFile("...");
//   3. MemorizzaFont();
//   4. the header block: InizioTestata(), its texts, lines and images, FineTestata(); then the
//      footer block likewise with InizioPiedePagina() and FinePiedePagina(); positions in
//      millimetres from the block's origin;
//   5. the columns: ImpostaColonna (print) and ImpostaColonnaCSV (separated values);
//   6. IniziaStampa(title, top, bottom, left, right margins in mm from the paper edges,
//      MaxContatore); when it returns false the report stops and drops the object;
//   7. optionally Contatore(n) as the work proceeds (progress against MaxContatore);
//   8. the rows: Font().Size / .Bold / .Name..., StampaTesto, StampaColonna, StampaColonnaCSV,
//      RigaSuccessiva, RigaSuccessivaCSV, StampaLinea, StampaImmagine, NuovaPagina; after every
//      row the report reads StampaInterrotta() and leaves its loop when it is true;
//   9. ChiudiStampa(), also after StampaInterrotta: it ends the last page and hands the spool to
//      the output chosen; for the preview it returns when the user has closed the preview.
// Positions are millimetres measured from the job's top and left margins (a row or column of
// 0: the current position on that axis); the engine works in twips from the top-left corner of
// the printer's printable area.
//
// No exception leaves the object: a member that fails (an error of the call: a text too long
// for the spool, an unknown named field, a column 0, an unreadable picture, RipristinaFont
// before any MemorizzaFont...) returns its empty result and sets LastError() to the number and
// the Italian description; the job stays open and the next call starts afresh. The engine
// yields to the event loop once per output call (that is how a cancel in the output window or
// the closing of the preview reaches StampaInterrotta); an output call made from inside that
// yield is refused, and so is a second job while one is open in the process.
#include "printengine/Enumerazioni.h"
#include "printengine/Stampante.h"

#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"
#include "platform/vb/Variante.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace printengine {

class LavoroStampa;
class PEAnteprima;

// Texts that print in one font: the texts of a report's row, with the font the row prints in.
struct TestiNelFont {
    FontStampante font;
    QStringList testi;
};

class QDPrinterEngine : public com::Oggetto {
  public:
    static constexpr const char* kClassId = com::IdClassi::kQDPrinterEngine;
    static constexpr const char* kOrigine = "QDPrn3.QDPrinterEngine";

    QDPrinterEngine();
    ~QDPrinterEngine() override;
    QDPrinterEngine(const QDPrinterEngine&) = delete;
    QDPrinterEngine& operator=(const QDPrinterEngine&) = delete;
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    // Members in the order of the interface's slots.

    // Output device (PEDeviceStampa); 2 or 3 while a header or footer block is being defined.
    // Only the devices of the enumeration can be set.
    int Device() const;
    void Device(int device);
    // The page being written: 0 after IniziaStampa, + 1 at every page start.
    long NumeroPagina() const;
    void NumeroPagina(long n);
    // The alignment StampaTesto uses when given peDEFAULT.
    int Allineamento() const;
    void Allineamento(int a);
    // The job is interrupted (cancelled, printer unusable, preview closed): stop writing.
    bool StampaInterrotta() const;
    void StampaInterrotta(bool v);
    // Set by every StampaTesto: a further row of the same height would not fit on the page.
    bool UltimaRiga() const;
    void UltimaRiga(bool v);
    // The current printer's own font object: a change holds for the texts that follow.
    FontStampante& Font();
    void Font(const FontStampante& f);
    // The report's window: disabled from IniziaStampa to the end of ChiudiStampa, parent of the
    // engine's windows.
    QWidget* FormParent() const;
    void FormParent(QWidget* finestra);
    long Contatore() const;
    void Contatore(long n);
    // Margins in mm from the edges of the printable area (set by IniziaStampa).
    long MargineSup() const;
    void MargineSup(long mm);
    long MargineInf() const;
    void MargineInf(long mm);
    long MargineSin() const;
    void MargineSin(long mm);
    long MargineDes() const;
    void MargineDes(long mm);
    bool Anteprima() const;
    void Anteprima(bool v);
    long NumeroCopie() const;
    void NumeroCopie(long n);
    bool FascicolaCopie() const;
    void FascicolaCopie(bool v);
    bool Stampato() const;
    void Stampato(bool v);
    bool PiedePaginaFisso() const;
    void PiedePaginaFisso(bool v);
    bool GeneraPDF() const;
    void GeneraPDF(bool v);
    bool GeneraCSV() const;
    void GeneraCSV(bool v);
    bool GeneraTXT() const;
    void GeneraTXT(bool v);
    QString NomeFile() const;
    void NomeFile(const QString& nome);

    // Opens the job: the options dialog, the margins (−999: the printer's own unprintable
    // margin on that side), a fresh spool, the preview or the output window. True when the job
    // is open. A title containing "*#" makes a PDF of NomeFile without the dialog ("*#1": the
    // file is not opened afterwards).
    bool IniziaStampa(const QString& pTitolo = QString(), long mmMargineSup = -999, long mmMargineInf = -999,
                      long mmMargineSin = -999, long mmMargineDes = -999, long MaxContatore = 0);
    // Places a text; true when its row is the last of its height that fits on the page.
    bool StampaTesto(const QString& pTesto, int pAllineamento = peDEFAULT, double pRiga = 0,
                     double pColonna = 0, bool pFineRiga = false);
    // Closes the job and outputs it; does nothing for a job that was never opened.
    void ChiudiStampa();
    // Page break: the next output starts a new page (no empty page comes of it).
    void NuovaPagina();
    void InizioTestata();
    void FineTestata();
    void InizioPiedePagina();
    void FinePiedePagina();
    // Replaces the text of the block row stored for the named field "(.NAME.)" (any case).
    void AggiornaCampo(const QString& pNomeCampo, const QString& pValore);
    // Ends the current row (printing the pending column lines first).
    void RigaSuccessiva();
    void MemorizzaFont();
    void RipristinaFont();
    void MemorizzaStile();
    void RipristinaStile();
    int Orientamento() const;
    void Orientamento(int orientamento);
    // Print columns (mm from the left margin) and separated-values columns, numbered from 1.
    void ImpostaColonna(int nColonna, long nPosizione, long nLarghezza, int pAllineamento = peDEFAULT);
    void ImpostaColonnaCSV(int nColonna, bool lAllineaDestra = false, long nLarghezza = 0,
                           int nTipoNumero = peTESTO);
    bool StampaColonna(int nColonna, const QString& pTesto, bool pFineRiga = false);
    // The lines of a text wrapped at a width (mm) in the current font, as a print column wraps
    // it; and the width (mm) of a text in the current font. For reports that lay out a row
    // themselves, so that nothing overlaps or runs past the printable area.
    QStringList RigheTesto(const QString& pTesto, long nLarghezza);
    double LarghezzaTesto(const QString& pTesto);
    // The width (mm) of the widest of the texts, each measured as LarghezzaTesto measures it in
    // the font given with it: for a report that places a column by its widest figure, its rows
    // in fonts of their own, before it prints them. The font in use is left as it was.
    double LarghezzaMassima(const QList<TestiNelFont>& testi);
    // The lines of a text wrapped at its blanks so that none is wider than nLarghezza (mm) as
    // LarghezzaTesto measures it, which is the width StampaTesto aligns a text by: a line
    // centred or right-aligned within nLarghezza stays within it. A text that fits is its one
    // line, as it is; a word wider than the width is cut between its characters.
    QStringList RigheAParole(const QString& pTesto, double nLarghezza);
    // A rule of underscores from column nDa to column nA (mm) in the current font, never more
    // than nMassimo of them (nor fewer than fit: nMassimo when the font has no width).
    QString Tratteggio(double nDa, double nA, int nMassimo);
    // Keeping an item whole on its page. The height (mm) of one line of text in the current font,
    // as the page advances by it; the number of lines a text takes in a print column, in the
    // current font. TieniInsieme: when the next nAltezza mm below the lowest text of the page
    // (where RigaSuccessiva continues, or the next row after a text that ended its row) do not
    // fit above the footer, the page ends now and the
    // next output starts a new one; nothing on a page without body text yet, nor for a height
    // that no page body holds. True when it ended the page. The rows of print columns keep
    // their lines together by themselves (StampaColonna).
    double AltezzaRiga();
    long RigheColonna(int nColonna, const QString& pTesto);
    bool TieniInsieme(double nAltezza);
    bool StampaColonnaCSV(int nColonna, const vb::Variante& pTesto);
    // A line, or a box with the two corners, in mm from the margins; widths in pixels.
    void StampaLinea(double nX0, double nY0, double nX1, double nY1, bool lBox = false, long nForeColor = 0,
                     int nDrawWidth = 1, int nDrawStyle = 0, int nFillStyle = 1, long nFillColor = 0);
    // A picture file, or a picture (saved as a spool picture), at (x, y) mm; 0 for the
    // picture's natural width or height.
    void StampaImmagine(long x, long y, const QString& xImage, long nWidth = 0, long nHeight = 0);
    void StampaImmagine(long x, long y, const QImage& xImage, long nWidth = 0, long nHeight = 0);
    // Start of the page body (the header's height) and of the footer, mm.
    long RigaInizioCorpo() const;
    void RigaInizioCorpo(long mmPosizione);
    long RigaInizioPieDiPagina() const;
    void RigaInizioPieDiPagina(long mmPosizione);
    long ColoreTesto() const;
    void ColoreTesto(long ncolore);
    // Writes the separated-values record built so far.
    void RigaSuccessivaCSV();

    // For the library's windows.
    // The preview of the job, while it is open.
    PEAnteprima* FinestraAnteprima() const;
    // The job is open (IniziaStampa succeeded, ChiudiStampa not yet called).
    bool Aperto() const;

  private:
    // Runs a member's work: LastError cleared, or set from the error raised (false is then
    // returned). An output call (uscita) yields to the event loop first and is refused while
    // another call of the engine is in progress.
    bool esegui(const std::function<void()>& lavoro, bool uscita);

    std::unique_ptr<LavoroStampa> l_;
    bool occupato_ = false;
};

}  // namespace printengine
