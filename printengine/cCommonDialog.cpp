#include "printengine/cCommonDialog.h"

#include "printengine/Unita.h"

#include "platform/vb/Errore.h"

#include <QWidget>

namespace printengine {

cCommonDialog::cCommonDialog() {
    argFile_.indiceFiltro = 1;
}

cCommonDialog::~cCommonDialog() = default;

GCommonDialog& cCommonDialog::g() const {
    if (!g_) g_ = std::make_unique<GCommonDialog>();
    return *g_;
}

long cCommonDialog::FontSize() const {
    return unita::ArrotondaPari(font_.Size);
}

void cCommonDialog::senzaScelta() {
    if (g().APIReturn() != 0)
        throw vb::Errore(g().ExtendedError() | 13450, QStringLiteral("Errore della finestra di dialogo."),
                         QString::fromLatin1(kOrigine));
    if (cancelError_)
        throw vb::Errore(kErroreAnnullato, QStringLiteral("User selected cancel."),
                         QString::fromLatin1(kOrigine));
}

void cCommonDialog::ShowOpen() {
    argFile_.esistente = flags_ & 0x1000;
    argFile_.multipla = flags_ & 0x200;
    argFile_.solaLettura = flags_ & 0x1;
    argFile_.nascondiSolaLettura = flags_ & 0x4;
    if ((flags_ & 0x40) && argFile_.istanza < 1) flags_ &= ~0x40L;
    if (argFile_.indiceFiltro == 0) argFile_.indiceFiltro = 1;
    argFile_.flags = flags_;
    const bool scelto = g().VBGetOpenFileName2(argFile_, proprietario_);
    flags_ = argFile_.flags;
    if (!scelto) senzaScelta();
}

void cCommonDialog::ShowSave() {
    argFile_.sovrascrivi = flags_ & 0x2;
    if ((flags_ & 0x40) && argFile_.istanza < 1) flags_ &= ~0x40L;
    argFile_.flags = flags_;
    const bool scelto = g().VBGetSaveFileName2(argFile_, proprietario_);
    flags_ = argFile_.flags;
    if (!scelto) senzaScelta();
}

void cCommonDialog::ShowColor() {
    // A system colour code (the high bit set) has no RGB value here.
    long c = (colore_ & 0x80000000L) ? -1 : colore_;
    const bool scelto = g().VBChooseColor(c, flags_ & 0x100, flags_ & 0x2, flags_ & 0x4, proprietario_);
    if (scelto)
        colore_ = c;
    else
        senzaScelta();
}

void cCommonDialog::ShowFont() {
    const bool scelto = g().VBChooseFont(font_, coloreFont_, minimo_, massimo_, flags_, proprietario_);
    if (!scelto) senzaScelta();
}

void cCommonDialog::ShowPrinter() {
    GCommonDialog::ArgomentiStampa a;
    a.senzaNumeriPagina = !(flags_ & 0x2);
    a.senzaSelezione = flags_ & 0x4;
    a.mostraSuFile = !(flags_ & 0x100000);
    a.senzaSuFile = flags_ & 0x80000;
    a.suFile = flags_ & 0x20;
    a.fascicola = flags_ & 0x10;
    a.daPagina = daPagina_;
    a.aPagina = aPagina_;
    a.flags = flags_;
    if (!g().VBPrintDlg(a, oggetto_, proprietario_)) return;
    copie_ = a.copie;
    daPagina_ = a.daPagina;
    aPagina_ = a.aPagina;
}

void cCommonDialog::ParseMultiFileName(QString& cartella, QStringList& nomi, long& conteggio) const {
    const QString& f = argFile_.nomeFile;
    const QString doppio(2, QChar(0));
    const qsizetype fine = f.indexOf(doppio);
    if (fine >= 0) {
        for (const QString& pezzo : f.left(fine).split(QChar(0))) {
            if (cartella.isEmpty()) {
                cartella = pezzo;
            } else {
                nomi << pezzo;
                ++conteggio;
            }
        }
        return;
    }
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
