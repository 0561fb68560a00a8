#pragma once
// The program's help: topic pages shown in a help window of our own over the help folder
// that CHMFile names. CHMFile keeps the name the program gives it ("<folder>/Corvane.chm"):
// the topics are the pages of the folder "help" beside it (or of CHMFile itself when it is
// a folder). Topic names are plain relative names inside that folder: "..", absolute paths
// and schemes are refused. The registration, version and browser members of the original
// engine give fixed answers and write nothing.
#include "classlib/HTMLHelpViewer.h"
#include "classlib/QDTooltip.h"
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"
#include "platform/vb/Variante.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

enum PopupType { HH_CHM_POPUP = 1, HH_RESOURCE_POPUP = 2, HH_TEXT_POPUP = 4 };
enum HHVersion {
    HH_1_0 = 16,
    HH_1_1,
    HH_1_1A,
    HH_1_1B,
    HH_1_2,
    HH_1_21,
    HH_1_21A,
    HH_1_22,
    HH_1_3_WIN2K_BETA,
    HH_1_3_IE5_5_BETA,
    HH_1_3
};
enum IEVersion {
    IE_3_0 = 256,
    IE_3_0_OSR2,
    IE_3_01,
    IE_3_02,
    IE_4_0_PP2,
    IE_4_0,
    IE_4_01,
    IE_4_01_SP1,
    IE_4_01_SP2,
    IE_5_0_Beta1,
    IE_5_0_Beta2,
    IE_5_0,
    IE_5_0A,
    IE_5_0B,
    IE_5_0C,
    IE_5_0D,
    IE_5_Win2K_RC1,
    IE_5_Win2K_RC2,
    IE_5_01,
    IE_5_5_PLAT_PREV
};
enum HHWIN_NAVTAB_ { HHWIN_NAVTAB_TOP = 0, HHWIN_NAVTAB_LEFT = 1, HHWIN_NAVTAB_BOTTOM = 2 };

class HTMLHelp : public QObject, public com::Oggetto {
    Q_OBJECT
  public:
    static constexpr const char* kClassId = com::IdClassi::kHTMLHelp;
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    HTMLHelp();
    ~HTMLHelp() override;

    // Values kept for the caller only.
    QWidget* frm() const { return frm_; }
    void frm(QWidget* v) { frm_ = v; }
    long hwnd() const { return hwnd_; }
    void hwnd(long v) { hwnd_ = v; }
    long lpPrevWndFunc() const { return lpPrevWndFunc_; }
    void lpPrevWndFunc(long v) { lpPrevWndFunc_ = v; }

    void HHDeleteJumpURLSysMenu(long) {}
    void HHDisplayTopicURL(QWidget* CallingForm = nullptr);
    void HHDisplayTopicID(QWidget* CallingForm = nullptr);
    void HHDisplaySearch(QWidget* CallingForm = nullptr);
    void HHDisplayKeyword(QWidget* CallingForm = nullptr);
    void HHDisplayIndex(QWidget* CallingForm = nullptr);
    void HHDisplayContents(QWidget* CallingForm = nullptr);
    void HHDisplayALink(QWidget* CallingForm = nullptr);
    // No system-wide registration exists: these check the name and change nothing.
    void HHRegister(QString& FileToRegister);
    void HHUnRegister(QString& FileToUnRegister);
    vb::Variante HHCheckRegistry(QString& FileToCheck);
    void HHClose();
    void HHDisplayPopup(QWidget* CallingForm = nullptr);
    void HHInvokeWhatsThisHelp(QWidget* CallingForm = nullptr);
    bool HHVerifyMinConfig(int MinHHVersion, int MinIEVersion);
    bool EnsureFileExists(QString& FileToFind);
    QString HHSetHelpFile(int intSelHelpFile) const;

    QString HHWindow() const { return hhWindow_; }
    void HHWindow(const QString& v) { hhWindow_ = v; }
    QString HHTopicURL() const { return hhTopicURL_; }
    void HHTopicURL(const QString& v) { hhTopicURL_ = v; }
    long HHTopicID() const { return hhTopicID_; }
    void HHTopicID(long v) { hhTopicID_ = v; }
    QString HHMsgTitle() const { return hhMsgTitle_; }
    void HHMsgTitle(const QString& v) { hhMsgTitle_ = v; }
    QString HHMsgText() const { return hhMsgText_; }
    void HHMsgText(const QString& v) { hhMsgText_ = v; }
    QString HHKeyword() const { return hhKeyword_; }
    void HHKeyword(const QString& v) { hhKeyword_ = v; }
    QString HHDefaultURL() const { return hhDefaultURL_; }
    void HHDefaultURL(const QString& v) { hhDefaultURL_ = v; }
    QString HHALink() const { return hhALink_; }
    void HHALink(const QString& v) { hhALink_ = v; }
    QString CHMFile() const { return chmFile_; }
    void CHMFile(const QString& v) { chmFile_ = v; }
    bool HHShowOnTop() const { return showOnTop_; }
    void HHShowOnTop(bool v) { showOnTop_ = v; }

    QString HHRegFileName() const { return regFileName_; }
    QString HHRegFilePath() const { return regFilePath_; }
    bool HHRegFileExists() const { return regFileExists_; }

    void HHPopupFile(const QString& v) { popupFile_ = v; }
    void HHPopupID(long v) { popupID_ = v; }
    void HHPopupText(const QString& v) { popupText_ = v; }
    void HHPopupType(int v) { popupType_ = v; }
    void HHPopupTextColor(long v) { popupTextColor_ = v; }
    void HHPopupBackColor(long v) { popupBackColor_ = v; }
    void HHPopupCustomTextColor(long v) { popupCustomTextColor_ = v; }
    void HHPopupCustomBackColor(long v) { popupCustomBackColor_ = v; }
    bool HHPopupCustomColors() const { return popupCustomColors_; }
    void HHPopupCustomColors(bool v) { popupCustomColors_ = v; }
    void HHPopupTextFont(const QString& v) { popupFont_ = v; }
    void HHPopupTextSize(const QString& v) { popupSize_ = v; }
    void HHPopupTextBold(bool v) { popupBold_ = v; }
    void HHPopupTextItalic(bool v) { popupItalic_ = v; }
    void HHPopupTextUnderline(bool v) { popupUnderline_ = v; }

    bool HHInstalled() const { return true; }
    QString HHVersion() const;
    QString IEVersion() const;
    QString HHFriendlyName() const;
    QString IEFriendlyName() const;
    long HHWndHandle() const;

    // The help folder of CHMFile (absolute, ending with "/"), "" when there is none.
    QString CartellaGuida() const;
    // The help window (nullptr before the first display or after HHClose) and the pop-up.
    HTMLHelpViewer* Finestra() const { return finestra_; }
    QDTooltip* Popup() const { return popup_.get(); }
    // The topic name as a file of the help folder: "" when it is not a plain relative name.
    static QString TopicoValido(const QString& topic);

  private:
    bool nomeValido(const QString& nome, bool avvisa = true) const;
    HTMLHelpViewer* preparaFinestra(QWidget* chiamante);
    bool preparaFile();
    void mostraArgomento(HTMLHelpViewer* v, const QString& topic);
    void cercaParole(QWidget* chiamante, const QString& parole, bool collegamenti);
    void azzeraStilePopup();

    QPointer<QWidget> frm_;
    long hwnd_ = 0, lpPrevWndFunc_ = 0;
    QString hhWindow_, hhTopicURL_, hhMsgTitle_, hhMsgText_, hhKeyword_, hhDefaultURL_, hhALink_, chmFile_;
    long hhTopicID_ = 0;
    bool showOnTop_ = false;
    QString regFileName_, regFilePath_;
    bool regFileExists_ = false;
    QString popupFile_, popupText_;
    long popupID_ = 0;
    int popupType_ = 0;
    long popupTextColor_ = 0, popupBackColor_ = 0, popupCustomTextColor_ = 0, popupCustomBackColor_ = 0;
    bool popupCustomColors_ = false;
    QString popupFont_ = QStringLiteral("Arial"), popupSize_ = QStringLiteral("10");
    bool popupBold_ = false, popupItalic_ = false, popupUnderline_ = false;
    long wndHandle_ = 0;
    QPointer<HTMLHelpViewer> finestra_;
    std::unique_ptr<QDTooltip> popup_;
};
