#include "printengine/GCommonDialog.h"

#include "printengine/Unita.h"
#include "printengine/mDialogHook.h"

#include "platform/vb/DialogoFile.h"

#include <QApplication>
#include <QBoxLayout>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QPageSetupDialog>
#include <QPalette>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <cmath>
#include <functional>
#include <memory>

namespace printengine {

namespace {

QColor qcolore(long c) {
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

long colore(const QColor& c) {
    return long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16);
}

// The desktop's elements by their Windows index (scroll bar, desktop, active and inactive title,
// menu, window, frame, menu text, window text, title text, borders, application background,
// highlight and its text, button face and its shadow, grey text, button text, inactive title
// text, button highlight, 3D dark shadow and light, tooltip text and background, index 25 not
// used, hot-track, the title gradients, menu highlight, menu bar), from the palette.
struct ElementoSistema {
    QPalette::ColorGroup gruppo;
    QPalette::ColorRole ruolo;
};
constexpr int kElementiSistema = 31;
constexpr int kElementoNonUsato = 25;
const ElementoSistema kElementi[kElementiSistema] = {
    {QPalette::Active, QPalette::Button},
    {QPalette::Active, QPalette::Window},
    {QPalette::Active, QPalette::Highlight},
    {QPalette::Active, QPalette::Mid},
    {QPalette::Active, QPalette::Base},
    {QPalette::Active, QPalette::Base},
    {QPalette::Active, QPalette::Shadow},
    {QPalette::Active, QPalette::Text},
    {QPalette::Active, QPalette::WindowText},
    {QPalette::Active, QPalette::HighlightedText},
    {QPalette::Active, QPalette::Mid},
    {QPalette::Active, QPalette::Mid},
    {QPalette::Active, QPalette::Dark},
    {QPalette::Active, QPalette::Highlight},
    {QPalette::Active, QPalette::HighlightedText},
    {QPalette::Active, QPalette::Button},
    {QPalette::Active, QPalette::Dark},
    {QPalette::Disabled, QPalette::Text},
    {QPalette::Active, QPalette::ButtonText},
    {QPalette::Disabled, QPalette::WindowText},
    {QPalette::Active, QPalette::Light},
    {QPalette::Active, QPalette::Shadow},
    {QPalette::Active, QPalette::Midlight},
    {QPalette::Active, QPalette::ToolTipText},
    {QPalette::Active, QPalette::ToolTipBase},
    {QPalette::Active, QPalette::NoRole},
    {QPalette::Active, QPalette::Link},
    {QPalette::Active, QPalette::Highlight},
    {QPalette::Active, QPalette::Mid},
    {QPalette::Active, QPalette::Highlight},
    {QPalette::Active, QPalette::Window},
};

long coloreSistema(int indice) {
    const ElementoSistema& e = kElementi[indice];
    return colore(QApplication::palette().color(e.gruppo, e.ruolo));
}

// A filter entry as the Qt dialog takes it: the description and its patterns in brackets
// (once, when the description already ends with them, as "Documento PDF (*.PDF)" does).
QString nomeFiltro(const std::pair<QString, QString>& voce) {
    const QString modelli = QStringLiteral("(") + QString(voce.second).replace(u';', u' ') + u')';
    if (voce.first.trimmed().endsWith(modelli)) return voce.first.trimmed();
    return voce.first + u' ' + modelli;
}

// The file dialog whose confirmation a hook may refuse: the dialog then stays open.
class DialogoFile : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;
    mDialogHook::ProceduraAggancio aggancio = nullptr;

  protected:
    void done(int esito) override {
        if (esito == Accepted && aggancio && !mDialogHook::ConfermaFile(this, aggancio)) return;
        QFileDialog::done(esito);
    }
};

// The printer object given, else one of the dialog's own, held by proprio.
QPrinter* stampanteOPropria(QPrinter* oggetto, std::unique_ptr<QPrinter>& proprio) {
    if (oggetto) return oggetto;
    proprio = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return proprio.get();
}

using Esecuzione = std::function<int(QDialog&)>;

bool dialogoFile(GCommonDialog::ArgomentiFile& a, QWidget* proprietario, bool salva,
                 const Esecuzione& esegui) {
    DialogoFile d(proprietario, a.titolo, vb::CartellaDelDialogo(proprietario, a.cartella));
    if (a.aggancio) d.aggancio = mDialogHook::FileDialogHookProc;
    vb::InItaliano(d);
    d.setAcceptMode(salva ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(salva ? QFileDialog::AnyFile
                        : (a.multipla ? QFileDialog::ExistingFiles
                                      : (a.esistente ? QFileDialog::ExistingFile : QFileDialog::AnyFile)));
    if (salva && !a.sovrascrivi) d.setOption(QFileDialog::DontConfirmOverwrite);
    if (!a.estensione.isEmpty()) d.setDefaultSuffix(a.estensione);
    const auto voci = VociFiltro(a.filtro);
    QStringList nomi;
    for (const auto& v : voci) nomi << nomeFiltro(v);
    if (!nomi.isEmpty()) {
        d.setNameFilters(nomi);
        d.selectNameFilter(nomi.value(int(qBound(1L, a.indiceFiltro, long(nomi.size()))) - 1));
    }
    if (!a.nomeFile.isEmpty()) d.selectFile(a.nomeFile);
    if (esegui(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) {
        a.nomeFile.clear();
        a.titoloFile.clear();
        a.flags = 0;
        a.indiceFiltro = salva ? 0 : -1;
        a.filtro.clear();
        return false;
    }
    const QStringList scelti = d.selectedFiles();
    if (a.multipla) {
        QString buffer = QFileInfo(scelti.first()).absolutePath() + QChar(0);
        for (const QString& f : scelti) buffer += QFileInfo(f).fileName() + QChar(0);
        a.nomeFile = buffer + QChar(0);
    } else {
        a.nomeFile = scelti.first();
    }
    a.titoloFile = QFileInfo(scelti.first()).fileName();
    const qsizetype scelta = nomi.indexOf(d.selectedNameFilter());
    if (scelta >= 0) {
        a.indiceFiltro = long(scelta) + 1;
        a.filtro = voci.at(scelta).first + QChar(0) + voci.at(scelta).second;
    }
    return true;
}

}  // namespace

QList<std::pair<QString, QString>> VociFiltro(const QString& filtro) {
    QString t = filtro;
    t.replace(u':', u'|');
    const QStringList parti = t.split(u'|');
    QList<std::pair<QString, QString>> voci;
    for (qsizetype i = 0; i + 1 < parti.size(); i += 2) voci.append({parti.at(i), parti.at(i + 1)});
    return voci;
}

void GCommonDialog::avvia() {
    apiReturn_ = 0;
    extendedError_ = 0;
}

int GCommonDialog::esegui(QDialog& dialogo, bool aggancio, RicevitoreAggancio* ricevitore,
                          mDialogHook::ProceduraAggancio procedura) {
    if (aggancio) {
        mDialogHook::SetHookOwner(this);
        ricevitore_ = ricevitore;
        mDialogHook::Aggancia(&dialogo, procedura);
    }
    const int esito = dialogo.exec();
    ricevitore_ = nullptr;
    mDialogHook::ClearHookOwner();
    return esito;
}

vb::Variante GCommonDialog::DialogHook(QWidget* finestra, long messaggio, qintptr p1, qintptr p2) {
    using namespace mDialogHook;
    if (!ricevitore_) return {};
    switch (messaggio) {
        case kWmInitDialog:
            return vb::Variante(int(ricevitore_->InitDialog(finestra)));
        case kWmDestroy:
            ricevitore_->DialogClose();
            return {};
        case kWmNotify:
            switch (p2) {
                case kCdnTypeChange:
                    return vb::Variante(int(ricevitore_->TypeChange(finestra)));
                case kCdnFileOk:
                    if (!ricevitore_->ConfirmOK()) {
                        risultatoMessaggio_ = 1;
                        return vb::Variante(1);
                    }
                    risultatoMessaggio_ = 0;
                    return {};
                case kCdnFolderChange:
                    return vb::Variante(int(ricevitore_->FolderChange(finestra)));
                case kCdnSelChange:
                    return vb::Variante(int(ricevitore_->FileChange(finestra)));
                default:
                    return {};
            }
        case kWmCommand: {
            long w = long(p1), l = long(p2);
            ricevitore_->WMCommand(finestra, w, l);
            return {};
        }
        default:
            return {};
    }
}

QString GCommonDialog::VBGetFileTitle(const QString& percorso) {
    const qsizetype barra = qMax(percorso.lastIndexOf(u'/'), percorso.lastIndexOf(u'\\'));
    const QString titolo = percorso.mid(barra + 1);
    return titolo.size() < 260 ? titolo : QString();
}

bool GCommonDialog::senzaModello(ArgomentiFile& a, QWidget* proprietario,
                                 bool (GCommonDialog::*dialogo)(ArgomentiFile&, QWidget*)) {
    ArgomentiFile senza = a;
    senza.flags &= ~0x40L;
    senza.istanza = 0;
    senza.modello = 0;
    const bool scelto = (this->*dialogo)(senza, proprietario);
    senza.istanza = a.istanza;
    senza.modello = a.modello;
    a = senza;
    return scelto;
}

bool GCommonDialog::VBGetOpenFileName(ArgomentiFile& a, QWidget* proprietario) {
    return senzaModello(a, proprietario, &GCommonDialog::VBGetOpenFileName2);
}

bool GCommonDialog::VBGetSaveFileName(ArgomentiFile& a, QWidget* proprietario) {
    return senzaModello(a, proprietario, &GCommonDialog::VBGetSaveFileName2);
}

bool GCommonDialog::fine(bool scelto) {
    apiReturn_ = scelto ? 1 : 0;
    return scelto;
}

bool GCommonDialog::file(ArgomentiFile& a, QWidget* proprietario, bool salva, long flags) {
    if ((a.flags & 0x40) && a.istanza > 0) flags |= 0x40;
    if (a.aggancio) flags |= 0x80020;  // explorer style and the hook
    a.flags = flags;
    return fine(dialogoFile(a, proprietario, salva, [&](QDialog& d) {
        return esegui(d, a.aggancio, a.ricevitore, mDialogHook::FileDialogHookProc);
    }));
}

bool GCommonDialog::VBGetOpenFileName2(ArgomentiFile& a, QWidget* proprietario) {
    avvia();
    return file(a, proprietario, false,
                (a.solaLettura ? 0x1 : 0) | (a.nascondiSolaLettura ? 0x4 : 0) | (a.esistente ? 0x1000 : 0) |
                    (a.multipla ? 0x80200 : 0));
}

bool GCommonDialog::VBGetSaveFileName2(ArgomentiFile& a, QWidget* proprietario) {
    avvia();
    a.multipla = false;
    return file(a, proprietario, true, (a.sovrascrivi ? 0x2 : 0) | 0x4);
}

long GCommonDialog::CustomColor(int indice) const {
    if (indice < 0 || indice > 15) return -1;
    if (!coloriPronti_) return coloreSistema(indice);
    return coloriPersonali_[indice];
}

void GCommonDialog::CustomColor(int indice, long c) {
    if (indice < 0 || indice > 15) return;
    if (!coloriPronti_) {
        for (int i = 0; i < 16; ++i) coloriPersonali_[i] = coloreSistema(i);
        coloriPronti_ = true;
    }
    coloriPersonali_[indice] = c;
}

long GCommonDialog::TraduciColore(long c) {
    const unsigned long valore = static_cast<unsigned long>(c) & 0xFFFFFFFFUL;
    switch (valore >> 24) {
        case 0x00:
        case 0x02:
            return long(valore & 0xFFFFFF);
        case 0x80: {
            const unsigned long indice = valore & 0xFFFFFF;
            if (indice >= kElementiSistema || indice == kElementoNonUsato) return -1;
            return coloreSistema(int(indice));
        }
        default:
            return -1;
    }
}

long GCommonDialog::FlagsColore(bool qualsiasi, bool completo, bool senzaCompleto, bool aggancio) {
    long flags = (qualsiasi ? 0x100 : 0x80) | 0x1 | (completo ? 0x2 : 0) | (senzaCompleto ? 0x4 : 0);
    flags &= ~0x30L;
    if (aggancio) flags |= 0x10;
    return flags;
}

namespace {

// The part of Qt's colour dialog that defines a colour (the spectrum, the luminance and the
// values' boxes) with its "Add to custom colours", as the Windows dialog's full-open part.
QList<QWidget*> parteCompleta(QColorDialog& d) {
    QList<QWidget*> parte;
    const QString aggiungi = QColorDialog::tr("&Add to Custom Colors");
    for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QByteArray classe = w->metaObject()->className();
        auto* pulsante = qobject_cast<QPushButton*>(w);
        if (classe.endsWith("QColorPicker") || classe.endsWith("QColorLuminancePicker") ||
            classe.endsWith("QColorShower") || (pulsante && pulsante->text() == aggiungi))
            parte << w;
    }
    return parte;
}

// Full open shows the defining part; otherwise it comes with the button, which prevent-full-open
// disables.
void apriParteCompleta(QColorDialog& d, bool completo, bool senzaCompleto) {
    const QList<QWidget*> parte = parteCompleta(d);
    auto* definisci = new QPushButton(QStringLiteral("&Definisci colori personalizzati >>"), &d);
    definisci->setObjectName(QStringLiteral("cmdDefinisci"));
    definisci->setAutoDefault(false);
    if (auto* colonna = qobject_cast<QBoxLayout*>(d.layout()))
        colonna->insertWidget(colonna->count() - 1, definisci, 0, Qt::AlignLeft);
    definisci->setEnabled(!completo && !senzaCompleto);
    if (completo) return;
    for (QWidget* w : parte) w->hide();
    QObject::connect(definisci, &QPushButton::clicked, &d, [&d, parte, definisci] {
        for (QWidget* w : parte) w->show();
        definisci->setEnabled(false);
        d.adjustSize();
    });
    d.adjustSize();
}

}  // namespace

bool GCommonDialog::VBChooseColor(long& c, bool qualsiasi, bool completo, bool senzaCompleto,
                                  QWidget* proprietario, bool aggancio, RicevitoreAggancio* ricevitore) {
    avvia();
    flagsDialogo_ = FlagsColore(qualsiasi, completo, senzaCompleto, aggancio);
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, qcolore(CustomColor(i)));
    QColorDialog d(c >= 0 ? qcolore(c) : QColor(Qt::black), proprietario);
    d.setOption(QColorDialog::DontUseNativeDialog);
    apriParteCompleta(d, flagsDialogo_ & 0x2, flagsDialogo_ & 0x4);
    const bool scelto = esegui(d, aggancio, ricevitore, mDialogHook::ColorHookProc) == QDialog::Accepted;
    for (int i = 0; i < 16; ++i) CustomColor(i, colore(QColorDialog::customColor(i)));
    c = scelto ? colore(d.selectedColor()) : -1;
    return fine(scelto);
}

bool GCommonDialog::VBChooseFont(FontStampante& font, long& c, long minimo, long massimo, long& flags,
                                 QWidget* proprietario, bool aggancio, RicevitoreAggancio* ricevitore) {
    avvia();
    // The flags of the Windows dialog: screen fonts, effects with a colour, limited sizes,
    // initialised from the font.
    if (!(flags & 0x2)) flags |= 0x1;
    if (c != 0) flags |= 0x100;
    if (minimo != 0 || massimo != 0) flags |= 0x2000;
    flags = (flags & ~0x218L) | 0x40;
    QFont iniziale(font.Name);
    iniziale.setPointSizeF(font.Size > 0 ? font.Size : 10);
    iniziale.setBold(font.Bold);
    iniziale.setItalic(font.Italic);
    iniziale.setStrikeOut(font.Strikethrough);
    iniziale.setUnderline(font.Underline);
    QFontDialog d(iniziale, proprietario);
    d.setOption(QFontDialog::DontUseNativeDialog);
    if (esegui(d, aggancio, ricevitore, mDialogHook::FontHookProc) != QDialog::Accepted) return fine(false);
    const QFont f = d.selectedFont();
    font.Name = f.family();
    double punti = f.pointSizeF();
    if (minimo > 0 && punti < minimo) punti = double(minimo);
    if (massimo > 0 && punti > massimo) punti = double(massimo);
    font.Size = float(punti);
    font.Bold = f.bold();
    font.Italic = f.italic();
    font.Strikethrough = f.strikeOut();
    font.Underline = f.underline();
    return fine(true);
}

long GCommonDialog::FlagsStampa(const ArgomentiStampa& a) {
    long flags = a.flags;
    if (a.senzaNumeriPagina) flags |= 0x8;
    if (a.senzaSuFile) flags |= 0x80000;
    if (a.senzaSelezione) flags |= 0x4;
    if (a.suFile) flags |= 0x20;
    if (!a.mostraSuFile) flags |= 0x100000;
    if (a.senzaAvviso) flags |= 0x80;
    if (a.fascicola) flags |= 0x10;
    flags |= 0x40000 | 0x100;
    if (a.intervallo == 1) flags |= 0x2;
    if (a.intervallo == 2) flags |= 0x1;
    for (long bit : {0x1000L, 0x4000L, 0x2000L, 0x8000L}) flags &= ~bit;
    if (a.aggancio) flags |= (flags & 0x40) ? 0x2000 : 0x1000;
    return flags;
}

bool GCommonDialog::VBPrintDlg(ArgomentiStampa& a, QPrinter* oggetto, QWidget* proprietario) {
    avvia();
    const long flags = FlagsStampa(a);
    flagsDialogo_ = flags;
    const bool impostazione = flags & 0x40;
    std::unique_ptr<QPrinter> proprio;
    QPrinter* printer = stampanteOPropria(oggetto, proprio);
    QPrintDialog d(printer, proprietario);
    QAbstractPrintDialog::PrintDialogOptions opzioni = QAbstractPrintDialog::PrintShowPageSize;
    if (!impostazione) {
        opzioni |= QAbstractPrintDialog::PrintCollateCopies;
        if (!(flags & 0x8)) opzioni |= QAbstractPrintDialog::PrintPageRange;
        if (!(flags & 0x4)) opzioni |= QAbstractPrintDialog::PrintSelection;
        if (!(flags & 0x180000)) opzioni |= QAbstractPrintDialog::PrintToFile;
    }
    d.setOptions(opzioni);
    if (a.daPagina > 0 && a.aPagina >= a.daPagina) d.setFromTo(int(a.daPagina), int(a.aPagina));
    if (!impostazione) {
        if ((flags & 0x2) && (opzioni & QAbstractPrintDialog::PrintPageRange))
            d.setPrintRange(QAbstractPrintDialog::PageRange);
        else if ((flags & 0x1) && (opzioni & QAbstractPrintDialog::PrintSelection))
            d.setPrintRange(QAbstractPrintDialog::Selection);
        if (flags & 0x10) printer->setCollateCopies(true);
    }
    // The print setup (flags with hex 40) and the print dialog have hook procedures of their own.
    const auto procedura = impostazione ? mDialogHook::SetupHookProc : mDialogHook::PrintHookProc;
    if (esegui(d, a.aggancio, a.ricevitore, procedura) != QDialog::Accepted) return fine(false);
    a.intervallo = d.printRange() == QAbstractPrintDialog::PageRange
                       ? 1
                       : (d.printRange() == QAbstractPrintDialog::Selection ? 2 : 0);
    a.daPagina = printer->fromPage();
    a.aPagina = printer->toPage();
    a.suFile = !printer->outputFileName().isEmpty();
    a.fascicola = printer->collateCopies();
    a.copie = printer->copyCount();
    const QPrinterInfo info(*printer);
    device_ = printer->printerName();
    driver_ = info.makeAndModel();
    porta_ = info.location();
    return fine(true);
}

namespace {

// A margin in the dialog's unit, kept to the precision of the Windows structure: hundredths of
// a millimetre, thousandths of an inch.
double AllaPrecisione(double margine, bool metrico) {
    const double fattore = metrico ? 100.0 : 1000.0;
    return std::round(margine * fattore) / fattore;
}

}  // namespace

bool GCommonDialog::VBPageSetupDlg2(ArgomentiPagina& a, QPrinter* oggetto, QWidget* proprietario) {
    avvia();
    std::unique_ptr<QPrinter> proprio;
    QPrinter* printer = stampanteOPropria(oggetto, proprio);
    const QPageLayout::Unit unita = a.metrico ? QPageLayout::Millimeter : QPageLayout::Inch;
    // The dialog starts from the caller's margins: started from its own, a change of paper alone
    // would have replaced them.
    printer->setPageMargins(QMarginsF(a.sinistro, a.alto, a.destro, a.basso), unita);
    QPageSetupDialog d(printer, proprietario);
    // Qt's page setup form: its paper, orientation and margin groups.
    const struct {
        const char* gruppo;
        bool senza;
    } parti[] = {
        {"groupBox_2", a.senzaCarta}, {"groupBox_3", a.senzaOrientamento}, {"groupBox", a.senzaMargini}};
    for (const auto& p : parti)
        if (auto* g = d.findChild<QGroupBox*>(QString::fromLatin1(p.gruppo)); g && p.senza)
            g->setEnabled(false);
    if (esegui(d, a.aggancio, a.ricevitore, mDialogHook::PageSetupHookProc) == 0) return false;
    const QPageLayout pagina = printer->pageLayout();
    const QMarginsF margini = pagina.margins(unita);
    a.sinistro = float(AllaPrecisione(margini.left(), a.metrico));
    a.alto = float(AllaPrecisione(margini.top(), a.metrico));
    a.destro = float(AllaPrecisione(margini.right(), a.metrico));
    a.basso = float(AllaPrecisione(margini.bottom(), a.metrico));
    for (float* m : {&a.sinistroMinimo, &a.altoMinimo, &a.destroMinimo, &a.bassoMinimo})
        *m = float(AllaPrecisione(*m, a.metrico));
    a.formatoCarta = pagina.pageSize().windowsId();
    a.orientamento = pagina.orientation() == QPageLayout::Landscape ? 2 : 1;
    a.qualita = printer->resolution();
    return true;
}

bool GCommonDialog::VBPageSetupDlg(ArgomentiPaginaInteri& a, QPrinter* oggetto, QWidget* proprietario) {
    ArgomentiPagina f;
    f.senzaMargini = a.senzaMargini;
    f.senzaOrientamento = a.senzaOrientamento;
    f.senzaCarta = a.senzaCarta;
    f.senzaStampante = a.senzaStampante;
    long* interi[] = {&a.sinistro, &a.sinistroMinimo, &a.destro, &a.destroMinimo,
                      &a.alto,     &a.altoMinimo,     &a.basso,  &a.bassoMinimo};
    float* decimali[] = {&f.sinistro, &f.sinistroMinimo, &f.destro, &f.destroMinimo,
                         &f.alto,     &f.altoMinimo,     &f.basso,  &f.bassoMinimo};
    for (int i = 0; i < 8; ++i) *decimali[i] = float(*interi[i]);
    f.metrico = a.metrico;
    f.flags = a.flags;
    f.aggancio = a.aggancio;
    f.ricevitore = a.ricevitore;
    if (!VBPageSetupDlg2(f, oggetto, proprietario)) return false;
    for (int i = 0; i < 8; ++i) *interi[i] = unita::ArrotondaPari(*decimali[i]);
    a.formatoCarta = f.formatoCarta;
    a.orientamento = f.orientamento;
    a.qualita = f.qualita;
    return true;
}

}  // namespace printengine
