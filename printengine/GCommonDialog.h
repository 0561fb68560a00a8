#pragma once
// GCommonDialog: the print engine's wrapper of the common dialogs, one function per dialog
// (open and save a file, colour, font, printer) that runs the Qt dialog from plain arguments
// and copies the results back into them. Only cCommonDialog uses it. Qt's dialogs end with a
// choice or without one: APIReturn is 1 or 0 and ExtendedError always 0. The hook routing of
// the Windows dialogs has no counterpart (the hook flag is accepted and ignored).
#include "printengine/Stampante.h"

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace printengine {

class GCommonDialog {
  public:
    long APIReturn() const { return apiReturn_; }
    long ExtendedError() const { return extendedError_; }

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
    };
    bool VBGetOpenFileName2(ArgomentiFile& a, QWidget* proprietario);
    bool VBGetSaveFileName2(ArgomentiFile& a, QWidget* proprietario);

    // Colour: a Windows colour value in and out (-1 after a cancel).
    bool VBChooseColor(long& colore, bool qualsiasi, bool completo, bool senzaCompleto,
                       QWidget* proprietario);
    // The 16 custom colours: -1 outside 0 to 15; a colour set outside is ignored.
    long CustomColor(int indice) const;
    void CustomColor(int indice, long colore);

    // Font: the font and its colour in and out; the flags gain the font dialog's bits.
    bool VBChooseFont(FontStampante& font, long& colore, long minimo, long massimo, long& flags,
                      QWidget* proprietario);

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
        bool suFile = false;     // in and out
        bool fascicola = false;  // in and out
        long flags = 0;
    };
    bool VBPrintDlg(ArgomentiStampa& a, QPrinter* oggetto, QWidget* proprietario);
    // Of the printer chosen in the last printer dialog that ended with a choice.
    QString Driver() const { return driver_; }
    QString Device() const { return device_; }
    QString Port() const { return porta_; }

  private:
    void avvia();
    bool fine(bool scelto);

    long apiReturn_ = 0;
    long extendedError_ = 0;
    bool coloriPronti_ = false;
    long coloriPersonali_[16] = {};
    QString driver_;
    QString device_;
    QString porta_;
};

// The pairs "description", "pattern" of a filter text, whose parts are separated by "|" or ":".
QList<std::pair<QString, QString>> VociFiltro(const QString& filtro);

}  // namespace printengine
