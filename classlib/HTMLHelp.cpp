/*
 * Shows a program's help pages in a window of its own, finds and registers help files, and pops up
 * short texts. A call that opens the help window first goes through preparaFile, which completes
 * and checks chmFile_, then through preparaFinestra, which creates or reuses the viewer and loads
 * the folder, and only then picks a page or tab. CartellaGuida reads chmFile_, so the file checks
 * swap a candidate path into it and put the old one back. Registry lookups leave their answer in
 * the regFile fields.
 */
#include "classlib/HTMLHelp.h"

#include "classlib/Classi.h"
#include "classlib/cRegistry.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PosizioneFinestra.h"

#include <dlfcn.h>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWhatsThis>

CORVANE_REGISTRA_CLASSE(HTMLHelp)

namespace {

const QString kTitolo = QStringLiteral("HTML Help Class");

// Display members report bad names and missing files themselves and pass over any other failure.
constexpr const char* kGuastoPassato = "a help display passes over the help window's failures";

// Every help window of the process, for HHClose.
QList<QPointer<HTMLHelpViewer>>& finestreAperte() {
    // Weak pointers: a window the user closes deletes itself and leaves a null entry, which
    // preparaFinestra prunes and HHClose skips.
    static QList<QPointer<HTMLHelpViewer>> f;
    return f;
}

// The folder of this library (lib/ of the install tree).
QString cartellaLibreria() {
    Dl_info info{};
    // dladdr names the loaded module that holds a given address, so the address of a variable
    // defined here leads to the library's path, not the program's.
    static int segnaposto = 0;
    if (dladdr(&segnaposto, &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

// Where a bare help-file name is looked for: the shipped data beside the library
// (share/corvane/ of the install tree), the Linux place of "the library's folder".
QString cartellaDatiLibreria() {
    return QDir::cleanPath(cartellaLibreria() + QStringLiteral("/../share/corvane"));
}

// Names typed or stored on Windows use "\\".
QString separatori(QString nome) {
    return nome.replace(u'\\', u'/');
}

void avviso(const QString& testo) {
    vb::MsgBox(testo, vb::vbOKOnly | vb::vbExclamation, kTitolo);
}

}  // namespace

HTMLHelp::HTMLHelp() = default;

// The help window is not destroyed here, as finestra_ does not own it: it lives until it is
// closed, its owner goes or some object calls HHClose. The pop-up goes with this object.
HTMLHelp::~HTMLHelp() = default;

// --- names and files ----------------------------------------------------------------------

bool HTMLHelp::nomeValido(const QString& nome, bool avvisa) const {
    // The ending is compared without a dot and in either case; an existing folder passes whatever
    // its name. Whether a file exists is left to EnsureFileExists.
    if (nome.endsWith(QLatin1String("chm"), Qt::CaseInsensitive) || QFileInfo(nome).isDir()) return true;
    if (avvisa) avviso(nome + QStringLiteral(" is not a valid HTML Help file."));
    return false;
}

// The .chm file itself need not exist, only the folder "help" beside it: "/opt/app/Corvane.chm"
// gives "/opt/app/help/". Callers append file names directly, so the closing slash is part of the
// result.
QString HTMLHelp::CartellaGuida() const {
    if (chmFile_.isEmpty()) return {};
    const QString nome = separatori(chmFile_);
    const QFileInfo fi(nome);
    if (fi.isDir()) return QDir(fi.absoluteFilePath()).absolutePath() + u'/';
    const QString accanto = HTMLHelpViewer::TrovaFile(fi.absolutePath(), QStringLiteral("help"));
    // TrovaFile also answers for a plain file called "help", hence the isDir test.
    if (!accanto.isEmpty() && QFileInfo(fi.absolutePath() + u'/' + accanto).isDir())
        return fi.absolutePath() + u'/' + accanto + u'/';
    return {};
}

// Completes FileToFind in place and tells whether it can be used. A name without separators takes
// its registered folder if that entry is usable, otherwise the library's data folder. The caller's
// string keeps the completed path even when the answer is false, and the lookup overwrites the
// regFile fields.
bool HTMLHelp::EnsureFileExists(QString& FileToFind) {
    bool trovato = false;
    vb::IgnoraErrori("a path that cannot be completed counts as a missing file", [&] {
        if (!FileToFind.contains(u'\\') && !FileToFind.contains(u'/')) {
            QString nome = FileToFind;
            HHCheckRegistry(nome);
            if (regFileExists_)
                FileToFind = regFilePath_ + u'/' + regFileName_;
            else
                FileToFind = cartellaDatiLibreria() + u'/' + FileToFind;
        }
        FileToFind = separatori(FileToFind);
        // CartellaGuida looks only at chmFile_, so the candidate is placed there for the test. A
        // help folder alone is enough, since the pages are read from it and not from the .chm
        // file.
        const QString conservato = chmFile_;
        chmFile_ = FileToFind;
        const bool cartella = !CartellaGuida().isEmpty();
        chmFile_ = conservato;
        if (QFileInfo::exists(FileToFind) || cartella) {
            trovato = true;
            return;
        }
        avviso(QStringLiteral("The file ") + FileToFind + QStringLiteral(" does not exist.") + u'\n' +
               QStringLiteral("Please make sure the correct path and file name have been specified."));
    });
    return trovato;
}

// Reduces a topic to a relative path without its anchor: "cap1\.\Fatture.htm#iva" gives
// "cap1/Fatture.htm". An empty result means blank or refused, so callers that accept a blank topic
// test for it separately. One ".." refuses the whole name, even in "a/../b.htm", which would stay
// inside the folder.
QString HTMLHelp::TopicoValido(const QString& topic) {
    QString t = separatori(topic.trimmed());
    const int cancelletto = t.indexOf(u'#');
    if (cancelletto >= 0) t.truncate(cancelletto);
    // A scheme ("http:", "file:"), a drive, an absolute path or a way up is not a topic.
    if (t.isEmpty() || t.contains(u':') || t.startsWith(u'/') || t.startsWith(u'~')) return {};
    QStringList parti;
    for (const QString& p : t.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String("..")) return {};
        if (p == QLatin1String(".")) continue;
        for (QChar c : p)
            if (c.unicode() < 32) return {};
        parti << p;
    }
    return parti.join(u'/');
}

// Passing chmFile_ by reference stores the completed path in it, so a bare name becomes a full one
// at the first display. The last test covers a .chm file without a help folder: the display call
// then ends with neither window nor message.
bool HTMLHelp::preparaFile() {
    if (!nomeValido(chmFile_)) return false;
    if (!EnsureFileExists(chmFile_)) return false;
    return !CartellaGuida().isEmpty();
}

// Returns the visible window with the pages of chmFile_ loaded; preparaFile has to succeed first
// so that there is a folder to load. An open window is reused and only moved to another owner when
// that changed; after a close finestra_ is null and a new one is made.
HTMLHelpViewer* HTMLHelp::preparaFinestra(QWidget* chiamante) {
    // On top: owned by the calling window and kept in front of it; otherwise owned by none.
    QWidget* proprietario = showOnTop_ && chiamante ? chiamante->window() : nullptr;
    // A window of dialog kind is what window managers keep in front of its owner.
    const Qt::WindowFlags tipo =
        proprietario ? Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint : Qt::Window;
    if (!finestra_) {
        finestra_ = new HTMLHelpViewer(proprietario);
        finestra_->setWindowFlags(tipo);
        // Closing destroys the window and so clears the QPointers to it; without this a closed
        // window would stay in memory, hidden.
        finestra_->setAttribute(Qt::WA_DeleteOnClose);
        // It opens over the middle of the window asking (of the screen without one).
        vb::CentraSulProprietario(finestra_, chiamante);
        finestreAperte().removeAll(nullptr);
        finestreAperte() << finestra_;
    } else if (finestra_->parentWidget() != proprietario) {
        // setParent hides the window, so its state is read beforehand.
        const bool visibile = finestra_->isVisible();
        finestra_->setParent(proprietario, tipo);
        if (visibile) finestra_->show();
    }
    finestra_->ImpostaCartella(CartellaGuida());
    finestra_->show();
    finestra_->raise();
    finestra_->activateWindow();
    wndHandle_ = long(finestra_->winId());
    // HHWndHandle takes 0 to mean that no window was shown, so an id of 0 is stored as 1.
    if (wndHandle_ == 0) wndHandle_ = 1;
    return finestra_;
}

// The anchor is cut from the topic as given, because TopicoValido drops it. A missing page puts a
// message in the window, so that the previous topic is not mistaken for the answer.
void HTMLHelp::mostraArgomento(HTMLHelpViewer* v, const QString& topic) {
    const QString nome = TopicoValido(topic);
    const int cancelletto = topic.indexOf(u'#');
    const QString ancora = cancelletto >= 0 ? topic.mid(cancelletto + 1) : QString();
    const QString file = HTMLHelpViewer::TrovaFile(v->Cartella(), nome);
    if (file.isEmpty() || !v->MostraArgomento(file, ancora))
        v->MostraTesto(QStringLiteral("Argomento non trovato"),
                       QStringLiteral("La pagina \"%1\" non è presente nella guida.").arg(nome));
}

// --- display members ----------------------------------------------------------------------

void HTMLHelp::HHDisplayTopicURL(QWidget* CallingForm) {
    vb::IgnoraErrori(kGuastoPassato, [&] {
        // Checked before the window is prepared, so a refused topic opens nothing. A blank topic
        // is no error and leads to the first page below.
        if (!hhTopicURL_.trimmed().isEmpty() && TopicoValido(hhTopicURL_).isEmpty()) {
            avviso(QStringLiteral("L'argomento della guida \"%1\" non è valido.").arg(hhTopicURL_));
            return;
        }
        if (!preparaFile()) return;
        HTMLHelpViewer* v = preparaFinestra(CallingForm);
        if (hhTopicURL_.trimmed().isEmpty()) {
            // No topic: the help's first page.
            const QString primo = HTMLHelpViewer::TrovaFile(v->Cartella(), QStringLiteral("index.HTM"));
            if (!primo.isEmpty()) v->MostraArgomento(primo);
            return;
        }
        mostraArgomento(v, hhTopicURL_);
    });
}

void HTMLHelp::HHDisplayTopicID(QWidget* CallingForm) {
    vb::IgnoraErrori(kGuastoPassato, [&] {
        if (!preparaFile()) return;
        HTMLHelpViewer* v = preparaFinestra(CallingForm);
        // 0 marks a page without a context number, so asking for 0 finds none. Where pages share a
        // number, the first in Pagine() is shown.
        for (const auto& p : v->Pagine())
            if (p.contesto != 0 && p.contesto == hhTopicID_) {
                v->MostraArgomento(p.file);
                return;
            }
        v->MostraTesto(
            QStringLiteral("Argomento non trovato"),
            QStringLiteral("Nessun argomento della guida ha il numero di contesto %1.").arg(hhTopicID_));
    });
}

void HTMLHelp::HHDisplaySearch(QWidget* CallingForm) {
    vb::IgnoraErrori(kGuastoPassato, [&] {
        if (!preparaFile()) return;
        preparaFinestra(CallingForm)->MostraRicerca();
    });
}

void HTMLHelp::HHDisplayIndex(QWidget* CallingForm) {
    vb::IgnoraErrori(kGuastoPassato, [&] {
        if (!preparaFile()) return;
        preparaFinestra(CallingForm)->MostraIndice();
    });
}

void HTMLHelp::HHDisplayContents(QWidget* CallingForm) {
    vb::IgnoraErrori(kGuastoPassato, [&] {
        if (!preparaFile()) return;
        HTMLHelpViewer* v = preparaFinestra(CallingForm);
        v->MostraSommario();
        // A topic already on show stays; a new window, or one showing a message, gets the first
        // page.
        if (v->ArgomentoCorrente().isEmpty()) {
            const QString primo = HTMLHelpViewer::TrovaFile(v->Cartella(), QStringLiteral("index.HTM"));
            if (!primo.isEmpty()) v->MostraArgomento(primo);
        }
    });
}

// Looks up words separated by ";" among the pages' keywords, or among their link names when
// collegamenti is true. Whole entries are compared, ignoring case. The order of the words decides
// before the order of the pages: with "iva; stampa", a page for "stampa" opens only if no page has
// "iva". Without a match the default topic is tried, then the caller's message; with neither, the
// window stays as it is.
void HTMLHelp::cercaParole(QWidget* chiamante, const QString& parole, bool collegamenti) {
    if (!preparaFile()) return;
    HTMLHelpViewer* v = preparaFinestra(chiamante);
    if (v->ArgomentoCorrente().isEmpty()) {  // the help opens on its first page, then looks up
        const QString primo = HTMLHelpViewer::TrovaFile(v->Cartella(), QStringLiteral("index.HTM"));
        if (!primo.isEmpty()) v->MostraArgomento(primo);
    }
    const QStringList cercate = parole.split(u';', Qt::SkipEmptyParts);
    for (const QString& cercata : cercate) {
        const QString c = cercata.trimmed();
        for (const auto& p : v->Pagine()) {
            const QStringList& voci = collegamenti ? p.collegamenti : p.parole;
            bool trovata = false;
            for (const QString& voce : voci)
                if (voce.compare(c, Qt::CaseInsensitive) == 0) trovata = true;
            if (trovata) {
                if (!collegamenti) v->MostraIndice(c);
                v->MostraArgomento(p.file);
                return;
            }
        }
    }
    // Nothing found: the default topic, or the caller's message.
    if (!hhDefaultURL_.isEmpty() && !TopicoValido(hhDefaultURL_).isEmpty()) {
        mostraArgomento(v, hhDefaultURL_);
    } else if (!hhMsgText_.isEmpty()) {
        vb::MsgBox(hhMsgText_, vb::vbOKOnly | vb::vbInformation,
                   hhMsgTitle_.isEmpty() ? kTitolo : hhMsgTitle_);
    }
}

void HTMLHelp::HHDisplayKeyword(QWidget* CallingForm) {
    vb::IgnoraErrori(kGuastoPassato, [&] { cercaParole(CallingForm, hhKeyword_, false); });
}

void HTMLHelp::HHDisplayALink(QWidget* CallingForm) {
    vb::IgnoraErrori(kGuastoPassato, [&] { cercaParole(CallingForm, hhALink_, true); });
}

// Closes the help windows of every HTMLHelp object in the process, but hides only this object's
// pop-up. The null test also matters during the loop: a help window owned by another one is
// destroyed along with it.
void HTMLHelp::HHClose() {
    for (const auto& f : finestreAperte())
        if (f) delete f.data();
    finestreAperte().clear();
    if (popup_) popup_->Hide();
}

// --- registration: help files and their folders, per user ---------------------------------

namespace {

// The original's key under HKEY_LOCAL_MACHINE, kept per user: nothing is written system-wide.
const QString kSezioneGuide = QStringLiteral("Software\\Microsoft\\Windows\\HTML Help");

classlib::cRegistry registroGuide() {
    classlib::cRegistry r;  // the library's own class, used inside the library
    r.setClassKey(classlib::HKEY_CURRENT_USER);
    r.setSectionKey(kSezioneGuide);
    return r;
}

// The file name of a path written with either separator.
QString soloNome(const QString& percorso) {
    const QString p = separatori(percorso);
    return p.mid(p.lastIndexOf(u'/') + 1);
}

}  // namespace

// The return value does not carry the outcome: it is empty for an empty name and false otherwise.
// regFileName_ is filled when an entry exists, regFileExists_ is true only when its folder also
// holds the file or a help folder. An entry whose file has gone therefore gives a name together
// with false.
vb::Variante HTMLHelp::HHCheckRegistry(QString& FileToCheck) {
    if (FileToCheck.isEmpty()) return {};
    regFileExists_ = false;
    if (!nomeValido(FileToCheck)) return vb::Variante(false);
    const QString nome = soloNome(FileToCheck);
    regFileName_.clear();
    regFilePath_.clear();
    classlib::cRegistry r = registroGuide();
    QStringList valori;
    long quanti = 0;
    r.EnumerateValues(valori, quanti);
    for (const QString& valore : valori) {
        if (valore.compare(nome, Qt::CaseInsensitive) != 0) continue;
        r.setValueKey(valore);
        const vb::Variante letto = r.Value();  // an expandable text comes expanded
        if (r.LastError() || (r.ValueType() != classlib::REG_SZ && r.ValueType() != classlib::REG_EXPAND_SZ))
            continue;
        // Keeps the spelling of the stored entry, which is the name HHUnRegister has to delete.
        regFileName_ = valore;
        regFilePath_ = separatori(letto.testo());
        break;
    }
    if (!regFileName_.isEmpty()) {
        QString cartella = regFilePath_;
        if (!cartella.endsWith(u'/')) cartella += u'/';
        const QString conservato = chmFile_;
        chmFile_ = cartella + regFileName_;
        regFileExists_ = QFileInfo::exists(chmFile_) || !CartellaGuida().isEmpty();
        chmFile_ = conservato;
    }
    return vb::Variante(false);
}

// Stores the folder under the bare file name: "/opt/app/Corvane.chm" becomes the value
// "Corvane.chm" holding "/opt/app/". FileToRegister comes back cut to that name. An entry whose
// file has gone does not count as registered, so it can be written again. The closing lookup
// brings the regFile fields up to date.
void HTMLHelp::HHRegister(QString& FileToRegister) {
    if (FileToRegister.isEmpty() || !nomeValido(FileToRegister)) return;
    HHCheckRegistry(FileToRegister);
    if (regFileExists_) {
        vb::MsgBox(QStringLiteral("The file ") + FileToRegister +
                       QStringLiteral(" is already registered.  ") +
                       QStringLiteral("HHRegister will not be run as no action need be taken."),
                   vb::vbOKOnly | vb::vbInformation, kTitolo);
        return;
    }
    if (!EnsureFileExists(FileToRegister)) return;
    const QString percorso = separatori(FileToRegister);
    const int barra = percorso.lastIndexOf(u'/');
    if (barra < 0) {
        avviso(QStringLiteral("Cannot register ") + FileToRegister +
               QStringLiteral(" without having a supplied path.") + u'"');
        return;
    }
    const QString cartella = percorso.left(barra + 1);
    FileToRegister = percorso.mid(barra + 1);
    classlib::cRegistry r = registroGuide();
    if (!r.CreateKey()) {
        avviso(QStringLiteral("HTML Help Class: HHRegister Error"));
        return;
    }
    r.setValueKey(FileToRegister);
    r.setValueType(classlib::REG_SZ);
    r.setValue(vb::Variante(cartella));
    if (r.LastError()) avviso(QStringLiteral("HTML Help Class: HHRegister Error"));
    HHCheckRegistry(FileToRegister);
}

void HTMLHelp::HHUnRegister(QString& FileToUnRegister) {
    if (FileToUnRegister.isEmpty() || !nomeValido(FileToUnRegister)) return;
    HHCheckRegistry(FileToUnRegister);
    // Tests the name and not regFileExists_, so that an entry whose file has disappeared can still
    // be removed.
    if (regFileName_.isEmpty()) {
        vb::MsgBox(QStringLiteral("The file ") + FileToUnRegister + QStringLiteral(" is not registered.  ") +
                       QStringLiteral("HHUnRegister will not be run as no action need be taken."),
                   vb::vbOKOnly | vb::vbInformation, kTitolo);
        return;
    }
    FileToUnRegister = soloNome(FileToUnRegister);
    classlib::cRegistry r = registroGuide();
    r.setValueKey(regFileName_);
    r.DeleteValue();
    HHCheckRegistry(FileToUnRegister);
}

// --- pop-ups ------------------------------------------------------------------------------

void HTMLHelp::azzeraStilePopup() {
    // Colours, font and effects serve one pop-up and then return to these values; type, text,
    // number, file and popupCustomColors_ stay as set.
    popupTextColor_ = popupBackColor_ = popupCustomTextColor_ = popupCustomBackColor_ = 0;
    popupFont_ = QStringLiteral("Arial");
    popupSize_ = QStringLiteral("10");
    popupBold_ = popupItalic_ = popupUnderline_ = false;
}

// Finds the text for popupType_ and shows it in a new QDTooltip that replaces the last one. An
// empty text shows nothing but still resets the style, whereas a refused file or an unknown type
// returns before the reset.
void HTMLHelp::HHDisplayPopup(QWidget* CallingForm) {
    Q_UNUSED(CallingForm);
    vb::IgnoraErrori(kGuastoPassato, [&] {
        QString testo;
        switch (popupType_) {
            case HH_TEXT_POPUP:
                testo = popupText_;
                break;
            case HH_RESOURCE_POPUP:
                // The library carries no string table.
                impostaErrore(326, QStringLiteral("Risorsa con identificativo %1 non trovata").arg(popupID_),
                              QStringLiteral("QDClass.HTMLHelp"));
                azzeraStilePopup();
                return;
            case HH_CHM_POPUP: {
                if (!nomeValido(chmFile_) || !EnsureFileExists(chmFile_)) return;
                if (!popupFile_.endsWith(QLatin1String("txt"), Qt::CaseInsensitive)) {
                    avviso(QStringLiteral("The file specified as the text popup source, '") + popupFile_ +
                           QStringLiteral("', is not a valid popup file."));
                    return;
                }
                // A text file of the help folder: ".topic <number>" starts each text.
                const QString nome = TopicoValido(popupFile_);
                const QString file =
                    nome.isEmpty() ? QString() : HTMLHelpViewer::TrovaFile(CartellaGuida(), nome);
                QFile f(CartellaGuida() + file);
                if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) break;
                // Collects the lines between the heading with popupID_ and the next heading. For
                // popupID_ 12, ".topic 12" leaves " 12" after its six characters and matches;
                // ".topic 13" then ends the text. Trimming also drops the "\r" of Windows line
                // ends.
                bool dentro = false;
                QStringList righe;
                for (const QString& riga : QString::fromUtf8(f.readAll()).split(u'\n')) {
                    const QString r = riga.trimmed();
                    if (r.startsWith(QLatin1String(".topic"), Qt::CaseInsensitive)) {
                        if (dentro) break;
                        dentro = r.mid(6).trimmed().toLong() == popupID_;
                        continue;
                    }
                    if (dentro) righe << r;
                }
                testo = righe.join(u'\n').trimmed();
                break;
            }
            default:
                return;
        }
        if (!testo.isEmpty()) {
            popup_ = std::make_unique<QDTooltip>();
            popup_->Style(TTStandard);
            popup_->TipText(testo);
            popup_->ForeColor(popupCustomColors_ ? popupCustomTextColor_ : popupTextColor_);
            popup_->BackColor(popupCustomColors_ ? popupCustomBackColor_ : popupBackColor_);
            popup_->Create(nullptr);
            if (QWidget* w = popup_->Finestra()) {
                QFont font(popupFont_.isEmpty() ? QStringLiteral("Arial") : popupFont_);
                // QFont accepts only sizes above 0; a text that is not a number reads as 0 and
                // becomes 1.
                font.setPointSize(
                    qMax(1, (popupSize_.isEmpty() ? QStringLiteral("10") : popupSize_).toInt()));
                font.setBold(popupBold_);
                font.setItalic(popupItalic_);
                font.setUnderline(popupUnderline_);
                w->setFont(font);
            }
            popup_->TipText(testo);
            popup_->Show();
        }
        azzeraStilePopup();
    });
}

void HTMLHelp::HHInvokeWhatsThisHelp(QWidget* CallingForm) {
    Q_UNUSED(CallingForm);
    QWhatsThis::enterWhatsThisMode();
}

// --- versions: fixed answers --------------------------------------------------------------

QString HTMLHelp::HHVersion() const {
    return QStringLiteral("4.74.8702.00");
}

QString HTMLHelp::IEVersion() const {
    return QStringLiteral("5.50.3825.1300");
}

QString HTMLHelp::HHFriendlyName() const {
    return QStringLiteral("1.3");
}

QString HTMLHelp::IEFriendlyName() const {
    return QStringLiteral("5.5 Platform Preview");
}

// Accepts the full ranges of the two enums, ends included: 16 to 26 for HH and 256 to 275 for IE.
// They do not overlap, so swapped arguments give false.
bool HTMLHelp::HHVerifyMinConfig(int MinHHVersion, int MinIEVersion) {
    return MinHHVersion >= HH_1_0 && MinHHVersion <= HH_1_3 && MinIEVersion >= IE_3_0 &&
           MinIEVersion <= IE_5_5_PLAT_PREV;
}

QString HTMLHelp::HHSetHelpFile(int intSelHelpFile) const {
    switch (intSelHelpFile) {
        case 1:
            return cartellaLibreria() + QStringLiteral("/Library.chm");
        case 2:
            return QStringLiteral("Library.txt");
        default:
            return {};
    }
}

long HTMLHelp::HHWndHandle() const {
    // preparaFinestra fills wndHandle_, so a display call has to come first.
    if (wndHandle_ == 0) {
        avviso(QStringLiteral("No HTML Help window handle to retrieve."));
        return 0;
    }
    return wndHandle_;
}
