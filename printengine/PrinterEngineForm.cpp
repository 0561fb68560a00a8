/*
 * Builds the modal print dialog and turns what the user does in it into settings of the bound
 * engine. SetPrnObject must come before Mostra, since handlers write through prn_ and skip the
 * engine while it is null. Copies and collation reach the engine as the fields change or lose
 * focus, while the output device is written just before the dialog closes. Cancelling sets
 * StampaInterrotta instead, so the caller reads the outcome from the engine and not from a return
 * value.
 */
#include "printengine/PrinterEngineForm.h"

#include "printengine/Enumerazioni.h"
#include "printengine/Immagini.h"
#include "printengine/QDPrinterEngine.h"
#include "printengine/Servizi.h"
#include "printengine/Stampante.h"
#include "printengine/StampanteQt.h"
#include "printengine/Unita.h"
#include "printengine/cCommonDialog.h"
#include "printengine/mPrinterEngine.h"

#include "platform/vb/ProprietarioFinestra.h"
#include "platform/vb/Variante.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace printengine {

namespace {

// These values index cmdButton_ and also end up in the object names, so the order of the captions
// and tooltips in creaControlli must match them.
enum { kImposta = 0, kAnteprima = 1, kOK = 2, kAnnulla = 3 };

QLabel* figura(QWidget* genitore, const char* nome, const QPixmap& immagine, const QString& suggerimento) {
    auto* l = new QLabel(genitore);
    l->setObjectName(QString::fromLatin1(nome));
    l->setPixmap(immagine);
    l->setToolTip(suggerimento);
    return l;
}

}  // namespace

PrinterEngineForm::PrinterEngineForm()
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("PrinterEngineForm"));
    setWindowTitle(QStringLiteral("Stampa"));
    creaControlli();
    // 1. Load: the printer's commands only when printers are installed.
    installate_ = Servizi().StampantiInstallate();
    // Cancel is left out of the loop, so the dialog can be dismissed even when no printer is
    // installed.
    for (int i : {kImposta, kAnteprima, kOK}) cmdButton_[i]->setEnabled(installate_);
    txtCopie_->setEnabled(installate_);
    mostraStampante();
}

PrinterEngineForm::~PrinterEngineForm() = default;

// Creates the controls, connects them and lays them out. Each has the dialog or a group box as
// parent, so Qt deletes them and the member pointers own nothing.
void PrinterEngineForm::creaControlli() {
    for (int i = 0; i < 2; ++i) {
        corOpzioni_[i] =
            new QGroupBox(i == 0 ? QStringLiteral("Stampante") : QStringLiteral("Opzioni"), this);
        corOpzioni_[i]->setObjectName(QStringLiteral("corOpzioni%1").arg(i));
    }
    const char* testi[4] = {"&Imposta ...", "&Anteprima", "OK", "Annulla"};
    const char* suggerimenti[4] = {"Richiama la finestra di impostazione della stampante",
                                   "Visualizza l'anteprima della stampa sullo schermo", "Esegue la stampa",
                                   "Annulla la stampa"};
    for (int i = 0; i < 4; ++i) {
        cmdButton_[i] = new QPushButton(QString::fromUtf8(testi[i]),
                                        i == kImposta ? static_cast<QWidget*>(corOpzioni_[0]) : this);
        cmdButton_[i]->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        cmdButton_[i]->setToolTip(QString::fromUtf8(suggerimenti[i]));
        // Without this, Qt would let a focused button take the Enter key; with it, Enter stays
        // with OK, the default button.
        cmdButton_[i]->setAutoDefault(false);
        // The index is captured by value, since the loop variable is gone by the time a button is
        // clicked.
        connect(cmdButton_[i], &QPushButton::clicked, this, [this, i] { pulsante(i); });
    }
    cmdButton_[kOK]->setDefault(true);
    const char* etichette[3] = {"Nome:", "Porta:", "Numero di copie da stampare:"};
    for (int i = 0; i < 3; ++i) {
        etcLabel_[i] = new QLabel(QString::fromUtf8(etichette[i]), corOpzioni_[i < 2 ? 0 : 1]);
        etcLabel_[i]->setObjectName(QStringLiteral("etcLabel%1").arg(i));
    }
    // Starts at 1, so txtLabel_[0] stays null and must not be used.
    for (int i = 1; i < 3; ++i) {
        txtLabel_[i] = new QLabel(
            i == 1 ? QStringLiteral("Nome della stampante") : QStringLiteral("Porta della stampante"),
            corOpzioni_[0]);
        txtLabel_[i]->setObjectName(QStringLiteral("txtLabel%1").arg(i));
        QFont f = txtLabel_[i]->font();
        f.setBold(true);
        txtLabel_[i]->setFont(f);
    }
    txtCopie_ = new QLineEdit(QStringLiteral("1"), corOpzioni_[1]);
    txtCopie_->setObjectName(QStringLiteral("txtCopie"));
    // Two characters limit the copies to 99; the selection made in eventFilter relies on the same
    // length.
    txtCopie_->setMaxLength(2);
    txtCopie_->setToolTip(QStringLiteral("Indicare il numero di copie da stampare"));
    txtCopie_->setFixedWidth(txtCopie_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    txtCopie_->installEventFilter(this);
    // Connected after the initial "1" is set, because copieCambiate uses chkFascicola_ and the two
    // pictures, which do not exist yet at this point.
    connect(txtCopie_, &QLineEdit::textChanged, this, [this] { copieCambiate(); });
    chkFascicola_ = new QCheckBox(QStringLiteral("Fascicola:"), corOpzioni_[1]);
    chkFascicola_->setObjectName(QStringLiteral("chkFascicola"));
    chkFascicola_->setLayoutDirection(Qt::RightToLeft);  // the caption on the left of the box
    chkFascicola_->setEnabled(false);
    connect(chkFascicola_, &QCheckBox::toggled, this, [this] { regolaFascicola(); });
    for (int i = 0; i < 2; ++i) {
        imgFascicola_[i] = figura(corOpzioni_[1], i == 0 ? "imgFascicola0" : "imgFascicola1",
                                  immagini::DiFascicolazione(i == 1), QString());
        // Their place stays when they are hidden: the dialog keeps its size as the copies change.
        QSizePolicy politica = imgFascicola_[i]->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        imgFascicola_[i]->setSizePolicy(politica);
        imgFascicola_[i]->hide();
    }
    imgPDF_ = figura(this, "imgPDF", immagini::DiDocumento(immagini::Documento::PDF),
                     QStringLiteral("Genera documento PDF"));
    imgCSV_ = figura(this, "imgCSV", immagini::DiDocumento(immagini::Documento::CSV),
                     QStringLiteral("Genera documento da importare in foglio elettronico"));
    imgTXT_ = figura(this, "imgTXT", immagini::DiDocumento(immagini::Documento::TXT),
                     QStringLiteral("Genera documento TXT da importare in elaboratore testi"));
    for (QLabel* l : {imgPDF_, imgCSV_, imgTXT_}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }

    auto* stampante = new QGridLayout(corOpzioni_[0]);
    stampante->addWidget(etcLabel_[0], 0, 0);
    stampante->addWidget(txtLabel_[1], 0, 1);
    stampante->addWidget(etcLabel_[1], 1, 0);
    stampante->addWidget(txtLabel_[2], 1, 1);
    stampante->addWidget(cmdButton_[kImposta], 0, 2, 2, 1, Qt::AlignVCenter);
    stampante->setColumnStretch(1, 1);
    auto* opzioni = new QGridLayout(corOpzioni_[1]);
    opzioni->addWidget(etcLabel_[2], 0, 0);
    opzioni->addWidget(txtCopie_, 0, 1);
    opzioni->addWidget(chkFascicola_, 1, 0, 1, 2, Qt::AlignLeft);
    // Both pictures share one grid cell; regolaFascicola shows one and hides the other.
    opzioni->addWidget(imgFascicola_[0], 0, 2, 2, 1);
    opzioni->addWidget(imgFascicola_[1], 0, 2, 2, 1);
    opzioni->setColumnStretch(3, 1);
    auto* uscite = new QHBoxLayout;
    uscite->addWidget(imgPDF_);
    uscite->addWidget(imgCSV_);
    uscite->addWidget(imgTXT_);
    uscite->addStretch(1);
    uscite->addWidget(cmdButton_[kOK]);
    uscite->addWidget(cmdButton_[kAnteprima]);
    uscite->addWidget(cmdButton_[kAnnulla]);
    auto* tutto = new QVBoxLayout(this);
    tutto->addWidget(corOpzioni_[0]);
    tutto->addWidget(corOpzioni_[1]);
    tutto->addLayout(uscite);

    setTabOrder(cmdButton_[kOK], cmdButton_[kImposta]);
    setTabOrder(cmdButton_[kImposta], txtCopie_);
    setTabOrder(txtCopie_, chkFascicola_);
    setTabOrder(chkFascicola_, cmdButton_[kAnteprima]);
    setTabOrder(cmdButton_[kAnteprima], cmdButton_[kAnnulla]);
}

// Refreshes the name and location of the current printer. A printer that reports zero copies gets
// its copies field disabled.
void PrinterEngineForm::mostraStampante() {
    if (installate_) {
        const std::shared_ptr<Stampante> corrente = StampanteCorrente();
        txtLabel_[1]->setText(corrente->DeviceName());
        txtLabel_[2]->setText(QPrinterInfo::printerInfo(corrente->DeviceName()).location());
        const bool copie = corrente->Copies() != 0;
        etcLabel_[2]->setEnabled(copie);
        txtCopie_->setEnabled(copie);
    } else {
        txtLabel_[1]->clear();
        txtLabel_[2]->setText(QStringLiteral("Nessuna stampante installata"));
    }
}

void PrinterEngineForm::SetPrnObject(const QString& titolo, QDPrinterEngine& prn) {
    if (!titolo.isEmpty()) setWindowTitle(QStringLiteral("Stampa: ") + titolo);
    // Bound before the copies field is filled, because the change signals raised below already
    // write to the engine.
    prn_ = &prn;
    cmdButton_[kAnteprima]->setEnabled(prn.Anteprima());
    imgPDF_->setVisible(prn.GeneraPDF());
    imgCSV_->setVisible(prn.GeneraCSV());
    imgTXT_->setVisible(prn.GeneraTXT());
    const long numero = prn.NumeroCopie();
    // Must be read before setText: a changed number runs copieCambiate, which writes the state of
    // the still unchecked box into the engine. For 3 collated copies the engine briefly holds
    // false, until setChecked puts true back.
    const bool fascicola = prn.FascicolaCopie();
    txtCopie_->setText(QString::number(numero));
    if (numero > 1) {
        if (fascicola) chkFascicola_->setChecked(true);
        // Called explicitly because setChecked signals only a real change; with an uncollated job
        // the box does not toggle, yet the picture must still appear.
        regolaFascicola();
    }
}

// Shows the dialog and blocks in exec until it closes.
void PrinterEngineForm::Mostra(QWidget* proprietario) {
    setWindowModality(Qt::ApplicationModal);
    // Creates the native window now, so that there is one to give an owner to before it is shown.
    create();
    if (proprietario) vb::ImpostaProprietario(this, proprietario);
    adjustSize();
    setFixedSize(sizeHint());
    // Puts the middle of the dialog on the middle of the usable screen area; this needs the final
    // size, so it follows setFixedSize.
    if (QScreen* schermo = screen()) move(schermo->availableGeometry().center() - rect().center());
    cmdButton_[kOK]->setFocus();
    exec();
}

double PrinterEngineForm::copie() const {
    return vb::Val(txtCopie_->text());
}

// Collation makes sense only from two copies up, so at one or fewer the box is cleared and
// disabled and both pictures disappear.
void PrinterEngineForm::copieCambiate() {
    const double n = copie();
    chkFascicola_->setEnabled(n > 1);
    regolaFascicola();
    if (n <= 1) {
        chkFascicola_->setChecked(false);
        // Comes after setChecked, whose toggled signal runs regolaFascicola and would show this
        // picture again.
        imgFascicola_[0]->hide();
    }
}

// Settles the copies when the field is left: anything below 1 becomes "1", then the rounded number
// goes to the engine. While the user is still typing, the engine keeps its former number.
void PrinterEngineForm::copieLasciate() {
    if (copie() < 1) txtCopie_->setText(QStringLiteral("1"));
    if (prn_) prn_->NumeroCopie(unita::ArrotondaPari(copie()));
}

void PrinterEngineForm::regolaFascicola() {
    const bool fascicola = chkFascicola_->isChecked();
    imgFascicola_[0]->setVisible(!fascicola);
    imgFascicola_[1]->setVisible(fascicola);
    if (prn_) prn_->FascicolaCopie(fascicola);
}

// Watches the copies field for focus changes and the output pictures for clicks, as labels have no
// clicked signal. Events are passed on to QDialog and not consumed here.
bool PrinterEngineForm::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == txtCopie_) {
        // The filter runs before the field handles the event itself, so the selection is put off
        // to the next turn of the event loop, where the field's own handling cannot undo it.
        if (evento->type() == QEvent::FocusIn)
            QTimer::singleShot(0, txtCopie_, [this] { txtCopie_->setSelection(0, 2); });
        else if (evento->type() == QEvent::FocusOut)
            copieLasciate();
    } else if (evento->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        // The first argument is the file type for PreparaFileOutput, the second the engine's
        // device; the two numberings are separate.
        if (oggetto == imgPDF_) uscitaFile(0, pePDF);
        if (oggetto == imgCSV_) uscitaFile(2, peCSV);
        if (oggetto == imgTXT_) uscitaFile(1, peTXT);
    }
    return QDialog::eventFilter(oggetto, evento);
}

// Preview and OK set the device before closing, so that the engine already holds the choice when
// Mostra returns.
void PrinterEngineForm::pulsante(int indice) {
    switch (indice) {
        case kImposta:
            impostaStampante();
            break;
        case kAnteprima:
            if (prn_) prn_->Device(peVIDEO);
            done(QDialog::Accepted);
            break;
        case kOK:
            // Enter presses OK while the copies field may still hold the focus.
            copieLasciate();
            if (prn_) prn_->Device(peSTAMPANTE);
            done(QDialog::Accepted);
            break;
        default:
            reject();
            break;
    }
}

// Qt calls this for Esc and for the close box too, so setting the flag here covers each way of
// cancelling.
void PrinterEngineForm::reject() {
    if (prn_) prn_->StampaInterrotta(true);
    QDialog::reject();
}

// Runs the printer selection and shows the result. If the current printer is a StampanteQt, the
// dialog works directly on its QPrinter; otherwise a new one is made, which becomes the current
// printer if a listed name is chosen.
void PrinterEngineForm::impostaStampante() {
    cCommonDialog dialogo;
    dialogo.DialogTitle(QStringLiteral("Selezione stampante"));
    dialogo.hwnd(this);
    dialogo.PrinterDefault(1);
    const std::shared_ptr<Stampante> corrente = StampanteCorrente();
    auto* qt = dynamic_cast<StampanteQt*>(corrente.get());
    std::unique_ptr<QPrinter> nuova;
    if (!qt) nuova = std::make_unique<QPrinter>(QPrinter::HighResolution);
    dialogo.Object(qt ? &qt->Printer() : nuova.get());
    dialogo.flags(64);
    dialogo.ShowPrinter();
    const QString nome = dialogo.PrinterName();
    // With an empty name, or one not among the available printers, the current printer is left in
    // place.
    if (!nome.isEmpty()) {
        for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
            if (info.printerName() != nome) continue;
            // The printer the dialog was run on already is that printer, with the settings
            // chosen; another becomes current with them.
            if (!(qt && qt->DeviceName() == nome))
                ImpostaStampanteCorrente(nuova ? std::make_shared<StampanteQt>(std::move(nuova))
                                               : std::make_shared<StampanteQt>(info));
            break;
        }
    }
    mostraStampante();
}

// Chooses a file output. An empty path leaves the dialog open with name and device unchanged;
// otherwise both are stored before it closes.
void PrinterEngineForm::uscitaFile(int tipo, int device) {
    if (!prn_) return;
    QString nome = prn_->NomeFile();
    const QString percorso = PreparaFileOutput(tipo, nome);
    if (percorso.isEmpty()) return;
    prn_->NomeFile(percorso);
    prn_->Device(device);
    done(QDialog::Accepted);
}

}  // namespace printengine
