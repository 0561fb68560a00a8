#pragma once
// mDialogHook: the hook glue of the common dialogs. While one dialog function of GCommonDialog
// runs a hooked dialog, the module holds that wrapper (without owning it); the six hook
// procedures hand each message of the dialog to its DialogHook, which calls the event sink by
// name (cCommonDialog, which raises its events).
//
// Qt's dialogs have no window procedure to hook: Aggancia turns what a Qt dialog tells into
// the messages the Windows dialogs send their hook, with the dialog itself as the window:
//   - the dialog about to show: WM_INITDIALOG (272);
//   - the dialog ended (accepted or not): WM_DESTROY (2);
//   - file dialogs only, WM_NOTIFY (78) with the notification code itself as the second
//     parameter (there is no header to point at): the selection changed in the list (-602,
//     CDN_SELCHANGE), the folder shown changed (-603, CDN_FOLDERCHANGE), the user chose another
//     type (-607, CDN_TYPECHANGE), the user confirmed a file (-606, CDN_FILEOK: a non-zero
//     answer keeps the dialog open).
// Qt's dialogs send no command messages (WM_COMMAND, 273): that one never comes.
#include <QtGlobal>

class QDialog;
class QWidget;

namespace printengine {

class GCommonDialog;

namespace mDialogHook {

// Messages and notifications as the Windows dialogs send them.
constexpr long kWmDestroy = 2;
constexpr long kWmNotify = 78;
constexpr long kWmInitDialog = 272;
constexpr long kWmCommand = 273;
constexpr qintptr kCdnSelChange = -602;
constexpr qintptr kCdnFolderChange = -603;
constexpr qintptr kCdnFileOk = -606;
constexpr qintptr kCdnTypeChange = -607;

void SetHookOwner(GCommonDialog* owner);
void ClearHookOwner();
// The wrapper whose dialog is hooked now, nullptr when none.
GCommonDialog* HookOwner();

// The hook procedures, one per dialog, all alike: the owner's DialogHook of the same window,
// message and parameters, as a whole number (0 for an empty answer and without an owner).
using ProceduraAggancio = qintptr (*)(QWidget* finestra, long messaggio, qintptr p1, qintptr p2);
qintptr FileDialogHookProc(QWidget* finestra, long messaggio, qintptr p1, qintptr p2);
qintptr ColorHookProc(QWidget* finestra, long messaggio, qintptr p1, qintptr p2);
qintptr FontHookProc(QWidget* finestra, long messaggio, qintptr p1, qintptr p2);
qintptr PrintHookProc(QWidget* finestra, long messaggio, qintptr p1, qintptr p2);
qintptr SetupHookProc(QWidget* finestra, long messaggio, qintptr p1, qintptr p2);
qintptr PageSetupHookProc(QWidget* finestra, long messaggio, qintptr p1, qintptr p2);

// Hands the dialog's messages (above) to the procedure for as long as the dialog lives. A file
// dialog's confirmation reaches the procedure only through ConfermaFile, which the wrapper's
// file dialog calls.
void Aggancia(QDialog* dialogo, ProceduraAggancio procedura);
// What a hooked file dialog answers to the user's OK: false keeps it open.
bool ConfermaFile(QDialog* dialogo, ProceduraAggancio procedura);

}  // namespace mDialogHook
}  // namespace printengine
