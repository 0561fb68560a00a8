#pragma once
// cCommonDialog: the print engine's common-dialog object. The caller sets properties, calls a
// dialog method (ShowOpen, ShowSave, ShowColor, ShowFont, ShowPrinter) and reads the results
// from the same properties; each method runs the matching function of GCommonDialog (Qt's file,
// colour, font and printer dialogs). Properties are pairs, CancelError() / CancelError(true).
//
// An open, save, colour or font dialog ended without a choice raises vb::Errore 20001 "User
// selected cancel." (source "QDPrn3.cCommonDialog") when CancelError is set, and otherwise
// returns with the cancel results: after open Filename, FileTitle and Filter empty,
// FilterIndex -1 and flags 0; after save the same with FilterIndex 0. The printer dialog never
// raises: a cancel leaves PrinterName as it was. ShowPrinter writes the printer, copies,
// orientation and paper chosen into the QPrinter given as Object (the current printer).
//
// With HookDialog set, the dialog's hook messages (mDialogHook) reach the hook members (Hook(),
// the event sink), which raise the events, the Qt signals of the same names, with the dialog
// itself as hDlg: InitDialog as any dialog is about to show, DialogClose when it has ended,
// and for the open and save dialogs FileChange (the selection in the list), FolderChange (the
// folder shown), TypeChange (the type chosen) and ConfirmOK (the user's OK: a handler that sets
// bCancel keeps the dialog open). WMCommand is declared but never raised: Qt's dialogs send no
// command messages. The signals are delivered directly, inside the dialog's own loop.
//
// CentreDialog and GetDialogSize work on the window of hDlg. Kept as members but doing nothing
// on this platform: ShowHelp and SetHelpPosition (there is no WinHelp), cdLoadLibrary (no
// library holds dialog templates; hInstance is stored only) and cdFreeLibrary.
#include "printengine/GCommonDialog.h"
#include "printengine/Stampante.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;

namespace printengine {

class cCommonDialog : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kOrigine = "QDPrn3.cCommonDialog";
    static constexpr long kErroreAnnullato = 20001;

    cCommonDialog();
    ~cCommonDialog() override;

    bool CancelError() const { return cancelError_; }
    void CancelError(bool v) { cancelError_ = v; }
    QString Filename() const { return argFile_.nomeFile; }
    void Filename(const QString& v) { argFile_.nomeFile = v; }
    QString Filter() const { return argFile_.filtro; }
    void Filter(const QString& v) { argFile_.filtro = v; }
    long FilterIndex() const { return argFile_.indiceFiltro; }
    void FilterIndex(long v) { argFile_.indiceFiltro = v; }
    long Color() const { return colore_; }
    void Color(long v) { colore_ = v; }
    long Copies() const { return copie_; }
    void Copies(long v) { copie_ = v; }
    QString DefaultExt() const { return argFile_.estensione; }
    void DefaultExt(const QString& v) { argFile_.estensione = v; }
    QString DialogTitle() const { return argFile_.titolo; }
    void DialogTitle(const QString& v) { argFile_.titolo = v; }
    long flags() const { return flags_; }
    void flags(long v) { flags_ = v; }
    FontStampante& Font() { return font_; }
    void Font(const FontStampante& f) { font_ = f; }
    bool FontBold() const { return font_.Bold; }
    void FontBold(bool v) { font_.Bold = v; }
    bool FontItalic() const { return font_.Italic; }
    void FontItalic(bool v) { font_.Italic = v; }
    QString FontName() const { return font_.Name; }
    void FontName(const QString& v) { font_.Name = v; }
    // Read back rounded to a whole number, halves to the even neighbour.
    long FontSize() const;
    void FontSize(long v) { font_.Size = float(v); }
    bool FontStrikethru() const { return font_.Strikethrough; }
    void FontStrikethru(bool v) { font_.Strikethrough = v; }
    bool FontUnderline() const { return font_.Underline; }
    void FontUnderline(bool v) { font_.Underline = v; }
    long FontColor() const { return coloreFont_; }
    void FontColor(long v) { coloreFont_ = v; }
    long FromPage() const { return daPagina_; }
    void FromPage(long v) { daPagina_ = v; }
    long ToPage() const { return aPagina_; }
    void ToPage(long v) { aPagina_ = v; }
    // The owner window of every dialog.
    QWidget* hwnd() const { return proprietario_; }
    void hwnd(QWidget* finestra) { proprietario_ = finestra; }
    long HelpCommand() const { return helpCommand_; }
    void HelpCommand(long v) { helpCommand_ = v; }
    QString HelpFile() const { return helpFile_; }
    void HelpFile(const QString& v) { helpFile_ = v; }
    QString HelpContext() const { return helpContext_; }
    void HelpContext(const QString& v) { helpContext_ = v; }
    QString HelpKey() const { return helpKey_; }
    void HelpKey(const QString& v) { helpKey_ = v; }
    QString InitDir() const { return argFile_.cartella; }
    void InitDir(const QString& v) { argFile_.cartella = v; }
    long Min() const { return minimo_; }
    void Min(long v) { minimo_ = v; }
    long Max() const { return massimo_; }
    void Max(long v) { massimo_ = v; }
    long MaxFileSize() const { return maxFileSize_; }
    void MaxFileSize(long v) { maxFileSize_ = v; }
    // The printer that receives the printer dialog's choices.
    QPrinter* Object() const { return oggetto_; }
    void Object(QPrinter* printer) { oggetto_ = printer; }
    int PrinterDefault() const { return printerDefault_; }
    void PrinterDefault(int v) { printerDefault_ = v; }
    QString PrinterName() const { return g().Device(); }
    QString PrinterDriver() const { return g().Driver(); }
    QString PrinterOutputPort() const { return g().Port(); }
    QString FileTitle() const { return argFile_.titoloFile; }
    void FileTitle(const QString& v) { argFile_.titoloFile = v; }
    long CustomColor(int indice) const { return g().CustomColor(indice); }
    void CustomColor(int indice, long colore) { g().CustomColor(indice, colore); }
    bool HookDialog() const { return hookDialog_; }
    void HookDialog(bool v) { hookDialog_ = v; }
    long hInstance() const { return argFile_.istanza; }
    void hInstance(long v) { argFile_.istanza = v; }
    long TemplateName() const { return argFile_.modello; }
    void TemplateName(long v) { argFile_.modello = v; }

    void ShowOpen();
    void ShowSave();
    void ShowColor();
    void ShowFont();
    void ShowPrinter();
    void ShowHelp() {}

    // Centres the window of hDlg over the window of oCentreTo, or over the screen's work area
    // when none is given; its size stays.
    void CentreDialog(QWidget* hDlg, QWidget* oCentreTo);
    // Left, top, width and height of the window of hDlg on the screen, in pixels (zeros without one).
    void GetDialogSize(QWidget* hDlg, long& lL, long& lT, long& lW, long& lH);
    void SetHelpPosition(long, long, long, long, long) {}
    // After a multi-select open: the folder and the names of Filename; a single path splits at
    // its last "/" or "\".
    void ParseMultiFileName(QString& cartella, QStringList& nomi, long& conteggio) const;
    void cdLoadLibrary(const QString&) {}
    void cdFreeLibrary() {}

    // The hook members, which the dialogs' hook calls by name and which raise the events.
    RicevitoreAggancio& Hook() { return aggancio_; }

  signals:
    void InitDialog(QWidget* hDlg);
    void FileChange(QWidget* hDlg);
    void FolderChange(QWidget* hDlg);
    // bCancel is false on entry; a handler that sets it keeps the dialog open.
    void ConfirmOK(bool& bCancel);
    void TypeChange(QWidget* hDlg);
    void DialogClose();
    void WMCommand(QWidget* hDlg, long& wParam, long& lParam);

  private:
    class Aggancio : public RicevitoreAggancio {
      public:
        explicit Aggancio(cCommonDialog& d) : d_(d) {}
        long InitDialog(QWidget* hDlg) override;
        long FileChange(QWidget* hDlg) override;
        long FolderChange(QWidget* hDlg) override;
        long TypeChange(QWidget* hDlg) override;
        bool ConfirmOK() override;
        void DialogClose() override;
        void WMCommand(QWidget* hDlg, long& wParam, long& lParam) override;

      private:
        cCommonDialog& d_;
    };

    GCommonDialog& g() const;
    void senzaScelta();
    RicevitoreAggancio* ricevitore() { return hookDialog_ ? &aggancio_ : nullptr; }

    mutable std::unique_ptr<GCommonDialog> g_;
    GCommonDialog::ArgomentiFile argFile_;
    bool cancelError_ = false;
    long colore_ = 0;
    long copie_ = 0;
    long flags_ = 0;
    FontStampante font_;
    long coloreFont_ = 0;
    long daPagina_ = 0;
    long aPagina_ = 0;
    QPointer<QWidget> proprietario_;
    long helpCommand_ = 0;
    QString helpFile_;
    QString helpContext_;
    QString helpKey_;
    long minimo_ = 0;
    long massimo_ = 0;
    long maxFileSize_ = 0;
    QPrinter* oggetto_ = nullptr;
    int printerDefault_ = 0;
    bool hookDialog_ = false;
    Aggancio aggancio_{*this};
};

}  // namespace printengine
