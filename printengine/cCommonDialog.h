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
// Kept as members but doing nothing on this platform: the hook events (HookDialog is stored
// only), CentreDialog, GetDialogSize (zeros), ShowHelp, SetHelpPosition, cdLoadLibrary (loads
// nothing) and cdFreeLibrary.
#include "printengine/GCommonDialog.h"
#include "printengine/Stampante.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;

namespace printengine {

class cCommonDialog {
  public:
    static constexpr const char* kOrigine = "QDPrn3.cCommonDialog";
    static constexpr long kErroreAnnullato = 20001;

    cCommonDialog();
    ~cCommonDialog();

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

    void CentreDialog(QWidget*, QWidget*) {}
    void GetDialogSize(QWidget*, long& lL, long& lT, long& lW, long& lH) { lL = lT = lW = lH = 0; }
    void SetHelpPosition(long, long, long, long, long) {}
    // After a multi-select open: the folder and the names of Filename; a single path splits at
    // its last "/" or "\".
    void ParseMultiFileName(QString& cartella, QStringList& nomi, long& conteggio) const;
    void cdLoadLibrary(const QString&) {}
    void cdFreeLibrary() {}

  private:
    GCommonDialog& g() const;
    void senzaScelta();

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
};

}  // namespace printengine
