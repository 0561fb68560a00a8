#include "printengine/mDialogHook.h"

#include "printengine/GCommonDialog.h"

#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPointer>

namespace printengine::mDialogHook {

namespace {

// The owner of the dialog being hooked; dialogs are modal, so one suffices. Not owned: the
// wrapper sets it and clears it around its one dialog.
GCommonDialog* g_proprietario = nullptr;

qintptr inoltra(QWidget* finestra, long messaggio, qintptr p1, qintptr p2) {
    GCommonDialog* proprietario = HookOwner();
    if (!proprietario) return 0;
    const vb::Variante r = proprietario->DialogHook(finestra, messaggio, p1, p2);
    return r.IsEmpty() || r.IsNull() ? 0 : qintptr(r.CLng());
}

// Turns the dialog's first showing into WM_INITDIALOG.
class Inizio : public QObject {
  public:
    Inizio(QDialog* dialogo, ProceduraAggancio procedura) : QObject(dialogo), procedura_(procedura) {
        dialogo->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        if (evento->type() == QEvent::Show && !fatto_) {
            fatto_ = true;
            procedura_(static_cast<QWidget*>(oggetto), kWmInitDialog, 0, 0);
        }
        return false;
    }

  private:
    ProceduraAggancio procedura_;
    bool fatto_ = false;
};

}  // namespace

void SetHookOwner(GCommonDialog* owner) {
    g_proprietario = owner;
}

void ClearHookOwner() {
    g_proprietario = nullptr;
}

GCommonDialog* HookOwner() {
    return g_proprietario;
}

qintptr FileDialogHookProc(QWidget* finestra, long messaggio, qintptr p1, qintptr p2) {
    return inoltra(finestra, messaggio, p1, p2);
}
qintptr ColorHookProc(QWidget* finestra, long messaggio, qintptr p1, qintptr p2) {
    return inoltra(finestra, messaggio, p1, p2);
}
qintptr FontHookProc(QWidget* finestra, long messaggio, qintptr p1, qintptr p2) {
    return inoltra(finestra, messaggio, p1, p2);
}
qintptr PrintHookProc(QWidget* finestra, long messaggio, qintptr p1, qintptr p2) {
    return inoltra(finestra, messaggio, p1, p2);
}
qintptr SetupHookProc(QWidget* finestra, long messaggio, qintptr p1, qintptr p2) {
    return inoltra(finestra, messaggio, p1, p2);
}
qintptr PageSetupHookProc(QWidget* finestra, long messaggio, qintptr p1, qintptr p2) {
    return inoltra(finestra, messaggio, p1, p2);
}

void Aggancia(QDialog* dialogo, ProceduraAggancio procedura) {
    if (!dialogo || !procedura) return;
    new Inizio(dialogo, procedura);
    QObject::connect(dialogo, &QDialog::finished, dialogo,
                     [dialogo, procedura] { procedura(dialogo, kWmDestroy, 0, 0); });
    auto* file = qobject_cast<QFileDialog*>(dialogo);
    if (!file) return;
    const auto notifica = [file, procedura](qintptr codice) { procedura(file, kWmNotify, 0, codice); };
    QObject::connect(file, &QFileDialog::currentChanged, file, [notifica] { notifica(kCdnSelChange); });
    QObject::connect(file, &QFileDialog::filterSelected, file, [notifica] { notifica(kCdnTypeChange); });
    // Every way to another folder (a double click, a typed folder, the side bar, "up") shows a
    // new root in the dialog's own model; the folder it opens with is not a change.
    if (auto* modello = file->findChild<QFileSystemModel*>())
        QObject::connect(modello, &QFileSystemModel::rootPathChanged, file,
                         [notifica] { notifica(kCdnFolderChange); });
}

bool ConfermaFile(QDialog* dialogo, ProceduraAggancio procedura) {
    return !procedura || procedura(dialogo, kWmNotify, 0, kCdnFileOk) == 0;
}

}  // namespace printengine::mDialogHook
