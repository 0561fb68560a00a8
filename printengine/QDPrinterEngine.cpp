/*
 * Presents the print job to reports as a set of properties and calls, with the work done by the
 * LavoroStampa it owns. Calls that print, measure or define go through esegui, which refuses
 * nested calls and turns exceptions into a stored error, so callers get a neutral result and not
 * an exception. Plain properties bypass it and touch the job directly, which lets the options
 * dialog or a cancel button change them while a call is running. Lengths are exchanged in
 * millimetres and converted to or from twips on the way.
 */
#include "printengine/QDPrinterEngine.h"

#include "printengine/LavoroStampa.h"
#include "printengine/Unita.h"

#include "platform/vb/Errore.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QString>
#include <QWidget>
#include <algorithm>

namespace printengine {

QDPrinterEngine::QDPrinterEngine() : l_(std::make_unique<LavoroStampa>(*this)) {}

// Defined here because the unique_ptr needs the complete LavoroStampa type to delete it.
QDPrinterEngine::~QDPrinterEngine() = default;

// Runs one call on the job and returns false if it was refused or threw. With uscita true, pending
// window events are handled first, which keeps the interface alive during long jobs.
bool QDPrinterEngine::esegui(const std::function<void()>& lavoro, bool uscita) {
    const QString origine = QString::fromLatin1(kOrigine);
    // Event handling inside a call can bring the program back here, for instance through a click
    // that prints. Such a nested call is refused, since the job is in the middle of a change.
    if (occupato_) {
        impostaErrore(
            5,
            QStringLiteral("Il motore di stampa sta eseguendo un'altra chiamata: la chiamata è rifiutata."),
            origine);
        return false;
    }
    occupato_ = true;
    // Releases the engine on every way out, exceptions included; otherwise one failure would leave
    // later calls refused.
    struct Libera {
        bool& b;
        ~Libera() { b = false; }
    } libera{occupato_};
    // The earlier error is dropped only once the call is accepted, so after each accepted call the
    // stored error belongs to that call.
    ClearError();
    try {
        // The event loop runs once per output call, so that a cancel reaches StampaInterrotta.
        if (uscita) QCoreApplication::processEvents();
        lavoro();
        return true;
    } catch (const vb::Errore& e) {
        // Number and description are kept as thrown, while the origin becomes the engine's.
        impostaErrore(e.Number(), e.Description(), origine);
    } catch (const std::exception& e) {
        impostaErrore(
            51, QStringLiteral("Errore interno del motore di stampa: %1").arg(QString::fromUtf8(e.what())),
            origine);
    } catch (...) {
        impostaErrore(51, QStringLiteral("Errore interno del motore di stampa."), origine);
    }
    return false;
}

int QDPrinterEngine::Device() const {
    return l_->device;
}

// Accepts only the five real outputs. Another value stores an error and leaves the device as it
// was.
void QDPrinterEngine::Device(int device) {
    // Set by the options dialog while IniziaStampa runs, so outside the guard of the calls.
    if (device != peSTAMPANTE && device != peVIDEO && device != peTXT && device != peCSV && device != pePDF) {
        impostaErrore(
            380,
            QStringLiteral("Valore di proprietà non valido: %1 non è un dispositivo di stampa.").arg(device),
            QString::fromLatin1(kOrigine));
        return;
    }
    l_->device = device;
}

// This and the simple properties below do not pass through esegui: they neither clear the stored
// error nor get refused while a call is running.
long QDPrinterEngine::NumeroPagina() const {
    return l_->numeroPagina;
}
void QDPrinterEngine::NumeroPagina(long n) {
    l_->numeroPagina = n;
}
int QDPrinterEngine::Allineamento() const {
    return l_->allineamento;
}
void QDPrinterEngine::Allineamento(int a) {
    l_->allineamento = a;
}
bool QDPrinterEngine::StampaInterrotta() const {
    return l_->stampaInterrotta;
}
// Usually set while esegui handles events or by the dialog. StampaTesto tests it before printing
// and then returns false, so a cancel takes effect at the next text.
void QDPrinterEngine::StampaInterrotta(bool v) {
    l_->stampaInterrotta = v;
}
bool QDPrinterEngine::UltimaRiga() const {
    return l_->ultimaRiga;
}
void QDPrinterEngine::UltimaRiga(bool v) {
    l_->ultimaRiga = v;
}
// Returns the printer's font by reference: changing a field acts on the next text without calling
// the setter.
FontStampante& QDPrinterEngine::Font() {
    return l_->prn().Font();
}
void QDPrinterEngine::Font(const FontStampante& f) {
    l_->prn().Font(f);
}
QWidget* QDPrinterEngine::FormParent() const {
    return l_->formParent.data();
}
void QDPrinterEngine::FormParent(QWidget* finestra) {
    l_->formParent = finestra;
}
long QDPrinterEngine::Contatore() const {
    return l_->contatore;
}
void QDPrinterEngine::Contatore(long n) {
    l_->contatore = n;
}
// Margins are whole millimetres. StampaTesto reads them for each text, so a change made in
// mid-page moves the texts that follow.
long QDPrinterEngine::MargineSup() const {
    return l_->margineSup;
}
void QDPrinterEngine::MargineSup(long mm) {
    l_->margineSup = mm;
}
long QDPrinterEngine::MargineInf() const {
    return l_->margineInf;
}
void QDPrinterEngine::MargineInf(long mm) {
    l_->margineInf = mm;
}
long QDPrinterEngine::MargineSin() const {
    return l_->margineSin;
}
void QDPrinterEngine::MargineSin(long mm) {
    l_->margineSin = mm;
}
long QDPrinterEngine::MargineDes() const {
    return l_->margineDes;
}
void QDPrinterEngine::MargineDes(long mm) {
    l_->margineDes = mm;
}
bool QDPrinterEngine::Anteprima() const {
    return l_->anteprima;
}
void QDPrinterEngine::Anteprima(bool v) {
    l_->anteprima = v;
}
long QDPrinterEngine::NumeroCopie() const {
    return l_->numeroCopie;
}
void QDPrinterEngine::NumeroCopie(long n) {
    l_->numeroCopie = n;
}
bool QDPrinterEngine::FascicolaCopie() const {
    return l_->fascicolaCopie;
}
void QDPrinterEngine::FascicolaCopie(bool v) {
    l_->fascicolaCopie = v;
}
bool QDPrinterEngine::Stampato() const {
    return l_->stampato;
}
void QDPrinterEngine::Stampato(bool v) {
    l_->stampato = v;
}
bool QDPrinterEngine::PiedePaginaFisso() const {
    return l_->piedePaginaFisso;
}
void QDPrinterEngine::PiedePaginaFisso(bool v) {
    l_->piedePaginaFisso = v;
}
bool QDPrinterEngine::GeneraPDF() const {
    return l_->generaPDF;
}
void QDPrinterEngine::GeneraPDF(bool v) {
    l_->generaPDF = v;
}
bool QDPrinterEngine::GeneraCSV() const {
    return l_->generaCSV;
}
void QDPrinterEngine::GeneraCSV(bool v) {
    l_->generaCSV = v;
}
bool QDPrinterEngine::GeneraTXT() const {
    return l_->generaTXT;
}
void QDPrinterEngine::GeneraTXT(bool v) {
    l_->generaTXT = v;
}
QString QDPrinterEngine::NomeFile() const {
    return l_->nomeFile;
}
void QDPrinterEngine::NomeFile(const QString& nome) {
    l_->nomeFile = nome;
}

bool QDPrinterEngine::IniziaStampa(const QString& pTitolo, long mmMargineSup, long mmMargineInf,
                                   long mmMargineSin, long mmMargineDes, long MaxContatore) {
    // Stays false if the call is refused or throws, so true means the job itself reported success.
    bool aperto = false;
    esegui(
        [&] {
            aperto = l_->IniziaStampa(pTitolo, mmMargineSup, mmMargineInf, mmMargineSin, mmMargineDes,
                                      MaxContatore);
        },
        false);
    return aperto;
}

// Returns true when the text took the last row that fits. False also covers an interrupted job and
// a failed call, which the stored error tells apart.
bool QDPrinterEngine::StampaTesto(const QString& pTesto, int pAllineamento, double pRiga, double pColonna,
                                  bool pFineRiga) {
    bool ultima = false;
    esegui([&] { ultima = l_->StampaTesto(pTesto, pAllineamento, pRiga, pColonna, pFineRiga); }, true);
    return ultima;
}

void QDPrinterEngine::ChiudiStampa() {
    esegui([&] { l_->ChiudiStampa(); }, false);
}

void QDPrinterEngine::NuovaPagina() {
    esegui([&] { l_->NuovaPagina(); }, false);
}

void QDPrinterEngine::InizioTestata() {
    esegui([&] { l_->InizioTestata(); }, false);
}

void QDPrinterEngine::FineTestata() {
    esegui([&] { l_->FineTestata(); }, false);
}

void QDPrinterEngine::InizioPiedePagina() {
    esegui([&] { l_->InizioPiedePagina(); }, false);
}

void QDPrinterEngine::FinePiedePagina() {
    esegui([&] { l_->FinePiedePagina(); }, false);
}

void QDPrinterEngine::AggiornaCampo(const QString& pNomeCampo, const QString& pValore) {
    esegui([&] { l_->AggiornaCampo(pNomeCampo, pValore); }, false);
}

void QDPrinterEngine::RigaSuccessiva() {
    esegui([&] { l_->RigaSuccessiva(); }, true);
}

void QDPrinterEngine::MemorizzaFont() {
    esegui([&] { l_->MemorizzaFont(); }, false);
}

void QDPrinterEngine::RipristinaFont() {
    esegui([&] { l_->RipristinaFont(); }, false);
}

void QDPrinterEngine::MemorizzaStile() {
    esegui([&] { l_->MemorizzaStile(); }, false);
}

void QDPrinterEngine::RipristinaStile() {
    esegui([&] { l_->RipristinaStile(); }, false);
}

int QDPrinterEngine::Orientamento() const {
    return l_->orientamento;
}

// Unlike the getter, the setter hands work to the job, so it goes through esegui and can be
// refused or fail.
void QDPrinterEngine::Orientamento(int orientamento) {
    esegui([&] { l_->Orientamento(orientamento); }, false);
}

void QDPrinterEngine::ImpostaColonna(int nColonna, long nPosizione, long nLarghezza, int pAllineamento) {
    esegui([&] { l_->ImpostaColonna(nColonna, nPosizione, nLarghezza, pAllineamento); }, false);
}

void QDPrinterEngine::ImpostaColonnaCSV(int nColonna, bool lAllineaDestra, long nLarghezza, int nTipoNumero) {
    esegui([&] { l_->ImpostaColonnaCSV(nColonna, lAllineaDestra, nLarghezza, nTipoNumero); }, false);
}

// The result is always false and carries no information. Events are handled only with the column
// that ends the row, so a row of five columns costs one pass of the event loop, not five.
bool QDPrinterEngine::StampaColonna(int nColonna, const QString& pTesto, bool pFineRiga) {
    esegui([&] { l_->StampaColonna(nColonna, pTesto, pFineRiga); }, pFineRiga);
    return false;
}

QStringList QDPrinterEngine::RigheTesto(const QString& pTesto, long nLarghezza) {
    QStringList righe;
    esegui([&] { righe = l_->RigheTesto(pTesto, nLarghezza); }, false);
    return righe;
}

// Measures in the font now set on the printer, so set the font before asking; a failure gives 0.
double QDPrinterEngine::LarghezzaTesto(const QString& pTesto) {
    double larghezza = 0;
    esegui([&] { larghezza = unita::TwipsAMm(l_->prn().TextWidth(pTesto)); }, false);
    return larghezza;
}

// Finds the widest of several texts, each measured in the font of its group, in millimetres. An
// empty list gives 0.
double QDPrinterEngine::LarghezzaMassima(const QList<TestiNelFont>& testi) {
    double larghezza = 0;
    esegui(
        [&] {
            Stampante& p = l_->prn();
            // Copied, not referenced, because the loop replaces the printer's font. The guard puts
            // it back even if measuring throws.
            const FontStampante inUso = p.Font();
            const auto rimetti = qScopeGuard([&] { p.Font(inUso); });
            for (const TestiNelFont& t : testi) {
                p.Font(t.font);
                for (const QString& testo : t.testi)
                    larghezza = std::max(larghezza, unita::TwipsAMm(p.TextWidth(testo)));
            }
        },
        false);
    return larghezza;
}

// Breaks a text into lines no wider than nLarghezza, at the blanks between words. If five equal
// characters fit, "aa bb cccc" gives "aa bb" and "cccc".
QStringList QDPrinterEngine::RigheAParole(const QString& pTesto, double nLarghezza) {
    QStringList righe;
    esegui(
        [&] {
            const auto entra = [&](const QString& t) {
                return unita::TwipsAMm(l_->prn().TextWidth(t)) <= nLarghezza;
            };
            // A text that fits is its one line as it is, blanks included; else the text is broken
            // at the blanks before a word, which the new line leaves out.
            if (entra(pTesto)) {
                righe << pTesto;
                return;
            }
            QString riga;
            const auto aggiungi = [&](const QString& spazi, const QString& parola) {
                // Adds a word to the open line, or closes that line and starts the next one with
                // the word. Blanks at the start of the text are kept on the first line; those
                // before a word that opens a later line are dropped.
                if (riga.isEmpty() || entra(riga + spazi + parola)) {
                    riga += (riga.isEmpty() && !righe.isEmpty() ? QString() : spazi) + parola;
                    return;
                }
                righe << riga;
                riga = parola;
            };
            // Each match is a run of blanks with the word after it. Blanks after the last word
            // match nothing, so they are lost once the text has to be broken.
            static const QRegularExpression parole(QStringLiteral("( *)([^ ]+)"));
            for (auto m = parole.globalMatch(pTesto); m.hasNext();) {
                const QRegularExpressionMatch p = m.next();
                const QString spazi = p.captured(1), parola = p.captured(2);
                if (entra(parola)) {
                    aggiungi(spazi, parola);
                    continue;
                }
                // A word wider than the line: as many of its characters on each line as fit.
                QString pezzo;
                for (const QChar c : parola) {
                    // If three characters fit, "abcdefg" gives "abc" and "def", and "g" stays on
                    // the open line for the next word to join. The test for an empty piece puts at
                    // least one character on a line even when it is too wide by itself, so the
                    // loop never closes an empty line.
                    if (!pezzo.isEmpty() && !entra(pezzo + c)) {
                        aggiungi(spazi, pezzo);
                        righe << riga;
                        riga.clear();
                        pezzo.clear();
                    }
                    pezzo += c;
                }
                aggiungi(spazi, pezzo);
            }
            // Closes the last open line. A text of blanks too wide to fit has no words and yields
            // a single empty line.
            righe << riga;
        },
        false);
    return righe;
}

QString QDPrinterEngine::Tratteggio(double nDa, double nA, int nMassimo) {
    // Counted on the width the page draws, not the layout device's rounded one: the rule must
    // end at its column on paper and in the PDF.
    double tratto = 0;
    esegui([&] { tratto = unita::TwipsAMm(l_->prn().TextWidthDisegnata(QStringLiteral("_"))); }, false);
    // From 10 to 60 mm with strokes of 2 mm there are 25 underscores, or 20 if nMassimo is 20. The
    // division is truncated so the rule does not pass its column, and a reversed span gives none.
    // If the width could not be measured, nMassimo is used; it must not be negative, since clamp
    // needs its bounds in order.
    return QString(tratto > 0 ? std::clamp(int((nA - nDa) / tratto), 0, nMassimo) : nMassimo, u'_');
}

// Height in millimetres of a row in the current font, measured on a capital X; it is 0 if the call
// fails.
double QDPrinterEngine::AltezzaRiga() {
    double altezza = 0;
    esegui([&] { altezza = unita::TwipsAMm(double(l_->AltezzaRiga())); }, false);
    return altezza;
}

long QDPrinterEngine::RigheColonna(int nColonna, const QString& pTesto) {
    long righe = 0;
    esegui([&] { righe = l_->RigheColonna(nColonna, pTesto); }, false);
    return righe;
}

// Call it before printing an item that must not be split, with its height in millimetres. True
// means the page was ended and the item will open the next one; false means nothing moved, which
// includes an item too tall for a whole page.
bool QDPrinterEngine::TieniInsieme(double nAltezza) {
    bool interrotta = false;
    esegui([&] { interrotta = l_->TieniInsieme(unita::Twips(nAltezza)); }, false);
    return interrotta;
}

// As with StampaColonna, the false returned says nothing about success; look at the stored error.
// Events are not handled here, so this call gives a cancel no chance to arrive.
bool QDPrinterEngine::StampaColonnaCSV(int nColonna, const vb::Variante& pTesto) {
    esegui([&] { l_->StampaColonnaCSV(nColonna, pTesto); }, false);
    return false;
}

// Counts as output, so pending events are handled before the line is drawn, as they are for texts
// and images.
void QDPrinterEngine::StampaLinea(double nX0, double nY0, double nX1, double nY1, bool lBox, long nForeColor,
                                  int nDrawWidth, int nDrawStyle, int nFillStyle, long nFillColor) {
    esegui(
        [&] {
            l_->StampaLinea(nX0, nY0, nX1, nY1, lBox, nForeColor, nDrawWidth, nDrawStyle, nFillStyle,
                            nFillColor);
        },
        true);
}

void QDPrinterEngine::StampaImmagine(long x, long y, const QString& xImage, long nWidth, long nHeight) {
    esegui([&] { l_->StampaImmagine(double(x), double(y), xImage, double(nWidth), double(nHeight)); }, true);
}

void QDPrinterEngine::StampaImmagine(long x, long y, const QImage& xImage, long nWidth, long nHeight) {
    esegui([&] { l_->StampaImmagine(double(x), double(y), xImage, double(nWidth), double(nHeight)); }, true);
}

long QDPrinterEngine::RigaInizioCorpo() const {
    return l_->RigaInizioCorpo();
}

void QDPrinterEngine::RigaInizioCorpo(long mmPosizione) {
    l_->RigaInizioCorpo(mmPosizione);
}

long QDPrinterEngine::RigaInizioPieDiPagina() const {
    return l_->RigaInizioPieDiPagina();
}

void QDPrinterEngine::RigaInizioPieDiPagina(long mmPosizione) {
    l_->RigaInizioPieDiPagina(mmPosizione);
}

long QDPrinterEngine::ColoreTesto() const {
    return l_->prn().ForeColor();
}

// Acts on the printer at once; StampaTesto reads the colour together with the font for each text,
// so it holds for the texts that follow.
void QDPrinterEngine::ColoreTesto(long ncolore) {
    l_->prn().ForeColor(ncolore);
}

void QDPrinterEngine::RigaSuccessivaCSV() {
    esegui([&] { l_->RigaSuccessivaCSV(); }, false);
}

PEAnteprima* QDPrinterEngine::FinestraAnteprima() const {
    return l_->Anteprima();
}

bool QDPrinterEngine::Aperto() const {
    return l_->Aperto();
}

}  // namespace printengine
