#pragma once
// The inside of a print job (QDPrinterEngine): its state and its algorithms, split by subject
// over LavoroStampa.cpp (opening and closing), Paginazione.cpp (texts and pages), Blocchi.cpp
// (header and footer), FontStili.cpp (font and style slots, rows), Colonne.cpp (print
// columns), LineeImmagini.cpp (lines, boxes, images) and ColonneCSV.cpp (separated values).
// Members raise vb::Errore; QDPrinterEngine turns every error into LastError. Not for use
// outside the library.
#include "printengine/CodificaSpool.h"
#include "printengine/Enumerazioni.h"
#include "printengine/PECacheInterna.h"
#include "printengine/Spool.h"
#include "printengine/Stampante.h"

#include "platform/vb/Errore.h"
#include "platform/vb/Variante.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace printengine {

class QDPrinterEngine;
class PEAnteprima;
class UscitaStampa;

// A stored row of the header or footer block.
struct RigaBlocco {
    bool grassetto = false;
    bool corsivo = false;
    QString faccia;
    float punti = 0;
    bool barrato = false;
    bool sottolineato = false;
    long colore = 0;
    long x = 0;  // twips from the block's origin
    long y = 0;
    QString testo;  // the text, or the encoded line, box or image
    int allineamento = peDEFAULT;
};

struct ColonnaStampa {
    long posizione = 0;  // mm from the left margin
    long larghezza = 0;  // mm
    int allineamento = peDEFAULT;
    QStringList righe;
    long colore = 0;
    FontStampante font;
    long altezzaRiga = 0;    // twips, of a line in the column's font
    bool nellaRiga = false;  // given a text since the last row printed
};

struct ColonnaCSV {
    long larghezza = 0;  // characters, 0 = no limit
    bool destra = false;
    QString valore;
    int tipo = peTESTO;
};

class LavoroStampa {
  public:
    explicit LavoroStampa(QDPrinterEngine& motore);
    ~LavoroStampa();
    LavoroStampa(const LavoroStampa&) = delete;
    LavoroStampa& operator=(const LavoroStampa&) = delete;

    Stampante& prn();

    // Public values of the job (QDPrinterEngine's properties).
    int device = peSTAMPANTE;
    long numeroPagina = 0;
    int allineamento = peDEFAULT;
    bool stampaInterrotta = false;
    bool ultimaRiga = false;
    QPointer<QWidget> formParent;
    long contatore = 0;
    long margineSup = 0;
    long margineInf = 0;
    long margineSin = 0;
    long margineDes = 0;
    bool anteprima = true;
    long numeroCopie = 1;
    bool fascicolaCopie = false;
    bool stampato = false;
    bool piedePaginaFisso = false;
    bool generaPDF = true;
    bool generaCSV = false;
    bool generaTXT = false;
    QString nomeFile;
    int orientamento = peVERTICALE;

    // Opening and closing (LavoroStampa.cpp).
    bool IniziaStampa(const QString& titolo, long sup, long inf, long sin, long des, long maxContatore);
    void ChiudiStampa();
    // Ends a job that the report dropped without closing it: no output, windows closed, the
    // report's window enabled again.
    void Abbandona();
    bool Aperto() const { return aperto_; }
    PEAnteprima* Anteprima() const;
    void Orientamento(int o);

    // Texts and pages (Paginazione.cpp).
    bool StampaTesto(QString testo, int allineamento, double riga, double colonna, bool fineRiga);
    void NuovaPagina();
    // The height of a line in the current font (twips, rounded as StampaTesto rounds it), and
    // the page ended before an item of that height that would not fit below the lowest text
    // (QDPrinterEngine::TieniInsieme).
    long AltezzaRiga();
    bool TieniInsieme(long altezza);

    // Blocks (Blocchi.cpp).
    void InizioTestata();
    void FineTestata();
    void InizioPiedePagina();
    void FinePiedePagina();
    void AggiornaCampo(const QString& nome, const QString& valore);
    long RigaInizioCorpo();
    void RigaInizioCorpo(long mm);
    long RigaInizioPieDiPagina();
    void RigaInizioPieDiPagina(long mm);

    // Fonts, styles, rows (FontStili.cpp).
    void MemorizzaFont();
    void RipristinaFont();
    void MemorizzaStile();
    void RipristinaStile();
    void RigaSuccessiva();

    // Print columns (Colonne.cpp).
    void ImpostaColonna(int n, long posizione, long larghezza, int allineamento);
    void StampaColonna(int n, const QString& testo, bool fineRiga);
    long RigheColonna(int n, const QString& testo);
    QStringList RigheTesto(const QString& testo, long larghezzaMm) {
        return righeColonna(testo, larghezzaMm);
    }

    // Lines, boxes, images (LineeImmagini.cpp).
    void StampaLinea(double x0, double y0, double x1, double y1, bool box, long colore, int spessore,
                     int stile, int riempimento, long coloreRiempimento);
    void StampaImmagine(double x, double y, const QString& percorso, double larghezza, double altezza);
    void StampaImmagine(double x, double y, const QImage& immagine, double larghezza, double altezza);

    // Separated values (ColonneCSV.cpp).
    void ImpostaColonnaCSV(int n, bool destra, long larghezza, int tipo);
    void StampaColonnaCSV(int n, const vb::Variante& valore);
    void RigaSuccessivaCSV();

    // A header or footer block is being defined.
    bool InBlocco() const { return device == kBloccoTestata || device == kBloccoPiede; }

    // The errors of the calls that several subjects raise: an output without an open job (91),
    // a print or separated-values column out of range (9).
    static vb::Errore LavoroNonAperto();
    [[noreturn]] static void ColonnaFuoriIntervallo(int n, const QString& tipo);
    static constexpr int kMassimoColonne = 255;

  private:
    // Paginazione.cpp
    long limiteCorpo();  // the lowest bottom a text of the body may reach
    bool tieniInsieme(long altezza, long da);
    void inizioPagina();
    void finePagina();
    bool versoUscita() const;  // printer, preview, PDF: texts are aligned and spooled
    void scriviSpool(const QString& font, const QString& dato, const RigaSpool* disegno);
    void annunciaPagina();
    // Blocchi.cpp
    void iniziaBlocco(int blocco);
    void aggiungiRigaBlocco(const QString& testo, long x, long y, int allineamento);
    void registraCampo(const QString& testo, QChar lista, int numero);
    void riproduciTestata();
    void stampaPiede(long piedeTop);
    // FontStili.cpp
    QString testoFontCorrente();
    void impostaFontDaTesto(const QString& testo);
    void rigaSuccessivaSenzaColonne();
    // Colonne.cpp
    void stampaRigheColonne();
    QStringList righeColonna(const QString& testo, long larghezzaMm);
    // LineeImmagini.cpp
    void immagineDaFile(double x, double y, const QString& percorso, double larghezza, double altezza);
    // ColonneCSV.cpp
    QString formattaCSV(const ColonnaCSV& c, const vb::Variante& valore) const;
    // LavoroStampa.cpp
    void calcolaMargini(long sup, long inf, long sin, long des);
    void chiudiFinestre();

    QDPrinterEngine& motore_;

    // Page state.
    long nPagineSpool_ = 0;
    bool lNuovaPagina_ = false;
    bool lPaginaChiusa_ = true;
    long nFondoRighe_ = 0;
    long nAltezzaRiga_ = 0;
    long nAltezzaTestata_ = 0;
    long nAltezzaPiede_ = 0;
    bool lStampaPiede_ = false;
    bool riproduzioneTestata_ = false;
    bool paginaFresca_ = false;  // no body text placed yet on the page

    // Blocks.
    int deviceSalvato_ = peSTAMPANTE;
    QList<RigaBlocco> testata_;
    QList<RigaBlocco> piede_;
    std::optional<QHash<QString, QString>> campi_;

    // Saved font and style (one slot each, shared with the page start and end and the lines).
    QString fontSalvato_;
    QString stileSalvato_;

    // Columns.
    std::vector<ColonnaStampa> colonne_;
    bool righeColonnePendenti_ = false;
    std::vector<ColonnaCSV> colonneCSV_;
    bool recordCSVPendente_ = false;
    bool recordCSVScritto_ = false;
    // Whether the desktop's spreadsheet program is one for ".ods" (FoglioElettronicoODS): asked
    // once a job, at its first text cell, since the answer reads the desktop's program files.
    mutable std::optional<bool> foglioODS_;

    // The open job.
    bool aperto_ = false;
    std::unique_ptr<Spool> spool_;
    QPointer<PEAnteprima> anteprima_;
    std::unique_ptr<UscitaStampa> uscita_;
    std::unique_ptr<PECacheInterna> cache_;
    QString titolo_;
    // The text font of the last text row spooled, so that a run of texts in one font formats
    // it once.
    codifica::FontTesto ultimoFont_;
    QString ultimoTestoFont_;
};

}  // namespace printengine
