#pragma once
// GCommonDialog: the print engine's wrapper of the common dialogs, one function per dialog
// (open and save a file, a file's title, colour, font, printer, page setup) that runs the Qt
// dialog from plain arguments and copies the results back into them. Only cCommonDialog uses
// it. Qt's dialogs end with a choice or without one: APIReturn is 1 or 0 and ExtendedError
// always 0 (the page setup records neither).
//
// With the hook flag a dialog's messages go, through mDialogHook, to DialogHook and from there
// to the event sink by name (RicevitoreAggancio): what Qt's dialogs let through, as mDialogHook
// tells.
#include "printengine/Stampante.h"

#include "platform/vb/Variante.h"

#include <QString>
#include <QStringList>

class QDialog;
class QPrinter;
class QWidget;

namespace printengine {

// The object that receives a hooked dialog's messages by name: cCommonDialog's hook members,
// which raise its events. hDlg is the dialog itself.
class RicevitoreAggancio {
  public:
    virtual ~RicevitoreAggancio() = default;
    virtual long InitDialog(QWidget* hDlg) = 0;
    virtual long FileChange(QWidget* hDlg) = 0;
    virtual long FolderChange(QWidget* hDlg) = 0;
    virtual long TypeChange(QWidget* hDlg) = 0;
    // False keeps the file dialog open.
    virtual bool ConfirmOK() = 0;
    virtual void DialogClose() = 0;
    virtual void WMCommand(QWidget* hDlg, long& wParam, long& lParam) = 0;
};

class GCommonDialog {
  public:
    long APIReturn() const { return apiReturn_; }
    long ExtendedError() const { return extendedError_; }

    // A message of the hooked dialog, from the hook procedures of mDialogHook: the sink's
    // member for it, by the rules of the Windows dialogs (an empty value for most messages, and
    // without a sink).
    vb::Variante DialogHook(QWidget* finestra, long messaggio, qintptr p1, qintptr p2);
    // The dialog's message result of the last confirmation (1: kept open, 0: let through).
    long RisultatoMessaggio() const { return risultatoMessaggio_; }

    // The arguments of the open and save dialogs, given and returned.
    struct ArgomentiFile {
        QString nomeFile;    // in and out (multi-select: folder, names, each ended by NUL, and one NUL more)
        QString titoloFile;  // out: the file's name without its folder
        bool esistente = false;    // the file must exist (open)
        bool multipla = false;     // several files (open)
        bool solaLettura = false;  // in and out
        bool nascondiSolaLettura = false;
        bool sovrascrivi = false;  // ask before replacing (save)
        QString filtro;         // "description|pattern|..." in; "description" NUL "pattern" of the choice out
        long indiceFiltro = 1;  // in and out, from 1
        QString cartella;
        QString titolo;
        QString estensione;
        long flags = 0;  // in and out
        long istanza = 0;
        long modello = 0;
        bool aggancio = false;  // the hook: the dialog's messages go to the sink
        RicevitoreAggancio* ricevitore = nullptr;
    };
    bool VBGetOpenFileName2(ArgomentiFile& a, QWidget* proprietario);
    bool VBGetSaveFileName2(ArgomentiFile& a, QWidget* proprietario);
    // As the two above without a dialog template: the template bit of the flags (hex 40) is
    // cleared first, and the template's instance and name take no part.
    bool VBGetOpenFileName(ArgomentiFile& a, QWidget* proprietario);
    bool VBGetSaveFileName(ArgomentiFile& a, QWidget* proprietario);
    // The title of the file the path names: its name without the folder (either separator);
    // empty when there is none or it is longer than 259 characters.
    static QString VBGetFileTitle(const QString& percorso);

    // Colour: a Windows colour value in and out (-1 after a cancel). The dialog runs with the
    // flags FlagsColore gives: full open shows the part that defines custom colours at once;
    // without it that part comes with the button "Definisci colori personalizzati >>", which
    // prevent-full-open disables. Any colour and solid colour show the same dialog: every
    // colour of a screen of today is solid.
    bool VBChooseColor(long& colore, bool qualsiasi, bool completo, bool senzaCompleto, QWidget* proprietario,
                       bool aggancio = false, RicevitoreAggancio* ricevitore = nullptr);
    // The flag word of the colour dialog from its switches: any colour hex 100 (else solid
    // colour hex 80), RGB initialise 1, full open 2, prevent full open 4, and enable hook hex 10
    // with the hook.
    static long FlagsColore(bool qualsiasi, bool completo, bool senzaCompleto, bool aggancio);
    // A Windows colour value as its RGB: a system colour code (hex 80000000 and the index of the
    // desktop's element, 0 to 30) becomes the colour the desktop's palette gives that element, a
    // plain RGB value (high byte 0) and a palette-relative one (high byte 2) their RGB; anything
    // else cannot be turned and gives -1.
    static long TraduciColore(long colore);
    // The 16 custom colours: -1 outside 0 to 15; a colour set outside is ignored.
    long CustomColor(int indice) const;
    void CustomColor(int indice, long colore);

    // Font: the font and its colour in and out; the flags gain the font dialog's bits.
    bool VBChooseFont(FontStampante& font, long& colore, long minimo, long massimo, long& flags,
                      QWidget* proprietario, bool aggancio = false, RicevitoreAggancio* ricevitore = nullptr);

    // Printer: the dialog on the printer object given (a printer of its own when none), which
    // receives the printer, copies, orientation and paper chosen.
    struct ArgomentiStampa {
        int intervallo = 0;  // 0 all pages, 1 pages, 2 selection; in and out
        bool senzaNumeriPagina = false;
        long daPagina = 0;  // in and out
        long aPagina = 0;
        bool senzaSelezione = false;
        long copie = 0;  // out
        bool mostraSuFile = false;
        bool senzaSuFile = false;
        bool suFile = false;       // in and out
        bool fascicola = false;    // in and out
        bool senzaAvviso = false;  // no warning without a default printer
        long flags = 0;
        bool aggancio = false;
        RicevitoreAggancio* ricevitore = nullptr;
    };
    // The dialog follows the flag word FlagsStampa gives: with print setup (hex 40) it offers the
    // printer and its paper only; otherwise the page range unless no page numbers (8), the
    // selection unless no selection (4), the output to a file unless it is hidden (hex 100000) or
    // disabled (hex 80000); page numbers (2) or selection (1) start it on that range and collate
    // (hex 10) with collated copies. No warning (hex 80) has nothing to silence: Qt's dialog
    // starts on the system's printer or on the PDF file.
    bool VBPrintDlg(ArgomentiStampa& a, QPrinter* oggetto, QWidget* proprietario);
    // The flag word of the printer dialog: the caller's flags with the bits of the switches, use
    // device copies and collate (hex 40000) and return device context (hex 100) always, the page
    // numbers or selection bit of the print range, the hook and template bits cleared and the
    // hook's own (print hex 1000, print setup hex 2000) set with the hook.
    static long FlagsStampa(const ArgomentiStampa& a);
    // The flag word the last colour or printer dialog ran with.
    long FlagsDialogo() const { return flagsDialogo_; }
    // Of the printer chosen in the last printer dialog that ended with a choice.
    QString Driver() const { return driver_; }
    QString Device() const { return device_; }
    QString Port() const { return porta_; }

    // Page setup: the margins (in millimetres with the metric flag, else in inches) in and out,
    // the dialog starting from them; out the paper (the Windows paper code: 9 A4), the
    // orientation (1 portrait, 2 landscape) and the print quality (dots per inch). The printer
    // object given (a printer of its own when none) receives paper, orientation and margins.
    // The four switches disable the dialog's parts; Qt's page setup has no printer to choose,
    // so the last one has nothing to disable. The flag word takes no part.
    template <class Margine>
    struct Pagina {
        bool senzaMargini = false, senzaOrientamento = false, senzaCarta = false, senzaStampante = false;
        Margine sinistro = 0, sinistroMinimo = 0, destro = 0, destroMinimo = 0;
        Margine alto = 0, altoMinimo = 0, basso = 0, bassoMinimo = 0;
        long formatoCarta = 0, orientamento = 0, qualita = 0;
        bool metrico = false;
        long flags = 0;
        bool aggancio = false;
        RicevitoreAggancio* ricevitore = nullptr;
    };
    using ArgomentiPagina = Pagina<float>;
    using ArgomentiPaginaInteri = Pagina<long>;
    bool VBPageSetupDlg2(ArgomentiPagina& a, QPrinter* oggetto, QWidget* proprietario);
    // As VBPageSetupDlg2 with whole margins (rounded, halves to even).
    bool VBPageSetupDlg(ArgomentiPaginaInteri& a, QPrinter* oggetto, QWidget* proprietario);

  private:
    void avvia();
    bool fine(bool scelto);
    // The file dialog asked by the flags given, with the template and hook bits of the
    // arguments' flags added.
    bool file(ArgomentiFile& a, QWidget* proprietario, bool salva, long flags);
    // The dialog of the template's functions run without the template (see VBGetOpenFileName).
    bool senzaModello(ArgomentiFile& a, QWidget* proprietario,
                      bool (GCommonDialog::*dialogo)(ArgomentiFile&, QWidget*));
    // Runs the dialog, hooked when asked: this wrapper is the hook's owner and the sink gets the
    // messages until the dialog has ended.
    int esegui(QDialog& dialogo, bool aggancio, RicevitoreAggancio* ricevitore,
               qintptr (*procedura)(QWidget*, long, qintptr, qintptr));

    long apiReturn_ = 0;
    long extendedError_ = 0;
    long risultatoMessaggio_ = 0;
    long flagsDialogo_ = 0;
    RicevitoreAggancio* ricevitore_ = nullptr;
    bool coloriPronti_ = false;
    long coloriPersonali_[16] = {};
    QString driver_;
    QString device_;
    QString porta_;
};

// The pairs "description", "pattern" of a filter text, whose parts are separated by "|" or ":".
QList<std::pair<QString, QString>> VociFiltro(const QString& filtro);

}  // namespace printengine
