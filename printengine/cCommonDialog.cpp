/*
 * Turns the object's properties and flag bits into arguments for the dialogs of GCommonDialog,
 * runs one and takes the outcome back into its members. A file, colour or font dialog without a
 * choice ends in senzaScelta, which throws or returns quietly; the printer dialog bypasses it. The
 * nested Aggancio turns the dialogs' hook calls into signals of this object and is handed over
 * only while HookDialog is set.
 */
#include "printengine/cCommonDialog.h"

#include "printengine/Unita.h"

#include "platform/vb/Errore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace printengine {

cCommonDialog::cCommonDialog() {
    argFile_.indiceFiltro = 1;
}

cCommonDialog::~cCommonDialog() = default;

GCommonDialog& cCommonDialog::g() const {
    // Created at first use, which may come from a const getter such as PrinterName; hence the
    // mutable member.
    if (!g_) g_ = std::make_unique<GCommonDialog>();
    return *g_;
}

long cCommonDialog::FontSize() const {
    // 10.5 reads back as 10 and 11.5 as 12, while the stored size keeps its fraction.
    return unita::ArrotondaPari(font_.Size);
}

void cCommonDialog::senzaScelta() {
    // A failure of the dialog is raised whatever CancelError says; only a plain cancel depends on
    // that property.
    if (g().APIReturn() != 0)
        throw vb::Errore(g().ExtendedError() | 13450, QStringLiteral("Errore della finestra di dialogo."),
                         QString::fromLatin1(kOrigine));
    if (cancelError_)
        throw vb::Errore(kErroreAnnullato, QStringLiteral("User selected cancel."),
                         QString::fromLatin1(kOrigine));
}

void cCommonDialog::ShowOpen() {
    // Each bit is tested by itself, so flags of 0x1200 set both esistente and multipla. The whole
    // word is passed along as well.
    argFile_.esistente = flags_ & 0x1000;
    argFile_.multipla = flags_ & 0x200;
    argFile_.solaLettura = flags_ & 0x1;
    argFile_.nascondiSolaLettura = flags_ & 0x4;
    // Bit 0x40 is passed on only with an instance of at least 1.
    if ((flags_ & 0x40) && argFile_.istanza < 1) flags_ &= ~0x40L;
    if (argFile_.indiceFiltro == 0) argFile_.indiceFiltro = 1;
    argFile_.flags = flags_;
    argFile_.aggancio = hookDialog_;
    argFile_.ricevitore = ricevitore();
    const bool scelto = g().VBGetOpenFileName2(argFile_, proprietario_);
    // Copied back before senzaScelta can throw, so the caller reads the dialog's flags even after
    // an error.
    flags_ = argFile_.flags;
    if (!scelto) senzaScelta();
}

void cCommonDialog::ShowSave() {
    argFile_.sovrascrivi = flags_ & 0x2;
    if ((flags_ & 0x40) && argFile_.istanza < 1) flags_ &= ~0x40L;
    argFile_.flags = flags_;
    argFile_.aggancio = hookDialog_;
    argFile_.ricevitore = ricevitore();
    const bool scelto = g().VBGetSaveFileName2(argFile_, proprietario_);
    flags_ = argFile_.flags;
    if (!scelto) senzaScelta();
}

void cCommonDialog::ShowColor() {
    // The dialog works on a local copy, so a cancel leaves colore_ as it was.
    long c = GCommonDialog::TraduciColore(colore_);
    const bool scelto = g().VBChooseColor(c, flags_ & 0x100, flags_ & 0x2, flags_ & 0x4, proprietario_,
                                          hookDialog_, ricevitore());
    if (scelto)
        colore_ = c;
    else
        senzaScelta();
}

void cCommonDialog::ShowFont() {
    const bool scelto = g().VBChooseFont(font_, coloreFont_, minimo_, massimo_, flags_, proprietario_,
                                         hookDialog_, ricevitore());
    if (!scelto) senzaScelta();
}

void cCommonDialog::ShowPrinter() {
    GCommonDialog::ArgomentiStampa a;
    // Some arguments are the opposite of their bit: flags of 0 turn on senzaNumeriPagina and
    // mostraSuFile.
    a.senzaNumeriPagina = !(flags_ & 0x2);
    a.senzaSelezione = flags_ & 0x4;
    a.mostraSuFile = !(flags_ & 0x100000);
    a.senzaSuFile = flags_ & 0x80000;
    a.suFile = flags_ & 0x20;
    a.fascicola = flags_ & 0x10;
    a.senzaAvviso = flags_ & 0x80;
    a.daPagina = daPagina_;
    a.aPagina = aPagina_;
    a.flags = flags_;
    a.aggancio = hookDialog_;
    a.ricevitore = ricevitore();
    // Returns before anything is copied back, so the copies and page range keep their earlier
    // values.
    if (!g().VBPrintDlg(a, oggetto_, proprietario_)) return;
    copie_ = a.copie;
    daPagina_ = a.daPagina;
    aPagina_ = a.aPagina;
}

void cCommonDialog::CentreDialog(QWidget* hDlg, QWidget* oCentreTo) {
    QWidget* finestra = hDlg ? hDlg->window() : nullptr;
    if (!finestra) return;
    QRect bersaglio = oCentreTo ? oCentreTo->window()->frameGeometry() : QRect();
    if (bersaglio.isNull()) {
        const QScreen* schermo = finestra->screen() ? finestra->screen() : QGuiApplication::primaryScreen();
        if (schermo) bersaglio = schermo->availableGeometry();
    }
    // Only a target that reaches into the screen's positive quarter moves the window.
    if (bersaglio.right() < 1 || bersaglio.bottom() < 1) return;
    const QRect propria = finestra->frameGeometry();
    // Half the difference in size goes on each side: a window 400 wide over a target 1000 wide at
    // left 100 lands at 100 + 300 = 400. A window larger than its target sticks out equally on
    // both sides.
    finestra->move(bersaglio.left() + (bersaglio.width() - propria.width()) / 2,
                   bersaglio.top() + (bersaglio.height() - propria.height()) / 2);
}

void cCommonDialog::GetDialogSize(QWidget* hDlg, long& lL, long& lT, long& lW, long& lH) {
    const QRect r = hDlg ? hDlg->window()->frameGeometry() : QRect();
    lL = r.left();
    lT = r.top();
    lW = r.width();
    lH = r.height();
}

long cCommonDialog::Aggancio::InitDialog(QWidget* hDlg) {
    emit d_.InitDialog(hDlg);
    return 0;
}
long cCommonDialog::Aggancio::FileChange(QWidget* hDlg) {
    emit d_.FileChange(hDlg);
    return 0;
}
long cCommonDialog::Aggancio::FolderChange(QWidget* hDlg) {
    emit d_.FolderChange(hDlg);
    return 0;
}
long cCommonDialog::Aggancio::TypeChange(QWidget* hDlg) {
    emit d_.TypeChange(hDlg);
    return 0;
}
bool cCommonDialog::Aggancio::ConfirmOK() {
    // Stays false when no handler is connected, so the OK is then accepted. The result is the
    // opposite of the signal's argument.
    bool annulla = false;
    emit d_.ConfirmOK(annulla);
    return !annulla;
}
void cCommonDialog::Aggancio::DialogClose() {
    emit d_.DialogClose();
}
void cCommonDialog::Aggancio::WMCommand(QWidget* hDlg, long& wParam, long& lParam) {
    emit d_.WMCommand(hDlg, wParam, lParam);
}

void cCommonDialog::ParseMultiFileName(QString& cartella, QStringList& nomi, long& conteggio) const {
    const QString& f = argFile_.nomeFile;
    const QString doppio(2, QChar(0));
    // Two null characters in a row close a multiple selection; without them the text is taken as a
    // single path.
    const qsizetype fine = f.indexOf(doppio);
    if (fine >= 0) {
        for (const QString& pezzo : f.left(fine).split(QChar(0))) {
            // The folder is the first piece only if cartella comes in empty, and names and count
            // are added to what the caller passes, so start with all three empty or zero. "/a",
            // "x" and "y" then give folder "/a", two names and a count of 2.
            if (cartella.isEmpty()) {
                cartella = pezzo;
            } else {
                nomi << pezzo;
                ++conteggio;
            }
        }
        return;
    }
    // Whichever separator comes last decides: "/a/b.txt" splits into "/a" and "b.txt".
    const qsizetype barra = qMax(f.lastIndexOf(u'/'), f.lastIndexOf(u'\\'));
    if (barra <= 0) {
        cartella.clear();
        nomi << f;
    } else {
        cartella = f.left(barra);
        nomi << f.mid(barra + 1);
    }
    conteggio = 1;
}

}  // namespace printengine
