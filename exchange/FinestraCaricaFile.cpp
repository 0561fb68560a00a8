/*
 * Runs the card on which a user names a file, browses for it and confirms its load, leaving the
 * reader function and the load itself to the derived window. Browsing and confirming both pass
 * through leggi, which probes the path, runs lettura_ under a progress window and returns an empty
 * string or the message to show. While the reader runs leggendo_ is true, and a browse or a load
 * asked for then returns at once. The frame calls the event methods, and its confirmation is
 * cancelled whenever Carica returns false.
 */
#include "exchange/FinestraCaricaFile.h"

#include "company/SchedaAzienda.h"
#include "exchange/CampoNomeFile.h"
#include "exchange/CaricamentoXbrl.h"
#include "exchange/LetturaXbrl.h"
#include "exchange/VisualizzaXml.h"
#include "formframe/frmAttesa.h"
#include "platform/os/DomandaConLimite.h"
#include "platform/vb/DialogoFile.h"
#include "platform/vb/MsgBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
FinestraCaricaFile::Scelta& scelta() {
    static FinestraCaricaFile::Scelta s;
    return s;
}
}  // namespace

// The chooser is one static shared by all loading windows. Setting an empty function brings the
// ordinary file dialog back.
void FinestraCaricaFile::ImpostaSceltaPerProve(Scelta s) {
    scelta() = std::move(s);
}

FinestraCaricaFile::FinestraCaricaFile(const Aspetto& aspetto, QWidget* genitore)
    : QWidget(genitore), filtro_(aspetto.filtro), attesa_(aspetto.attesa), lettura_(aspetto.lettura) {
    setObjectName(aspetto.nome);
    setWindowTitle(aspetto.titolo);
    resize(640, aspetto.altezza);
    corInput = new QFrame(this);
    // The frame finds input card n by the name "corInput<n>": the one card is card 0.
    corInput->setObjectName(QStringLiteral("corInput0"));
    corInput->setWindowTitle(aspetto.titolo);
    etcLabel = SchedaAzienda::Etichetta(corInput, QStringLiteral("etcLabel"), aspetto.etichetta, 20, 20, 400);
    txtFileName = SchedaAzienda::Casella(corInput, QStringLiteral("txtFileName"), 20, 44, 420);
    txtFileName->setToolTip(QStringLiteral("Inserire il file Xbrl da caricare"));
    cmdSfoglia = new QPushButton(QStringLiteral("&Sfoglia"), corInput);
    cmdSfoglia->setObjectName(QStringLiteral("cmdSfoglia"));
    cmdSfoglia->setToolTip(aspetto.sfoglia);
    cmdSfoglia->setGeometry(450, 43, 90, 24);
    connect(cmdSfoglia, &QPushButton::clicked, this, [this] { cmdSfoglia_Click(); });
}

// Left to the derived constructor because virtual calls made while this base is being constructed
// would not reach the derived overrides. qdExplorerBar1 is null until then.
void FinestraCaricaFile::AvviaCornice() {
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void FinestraCaricaFile::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    nInput = 1;
}

// Index 0 is the one SchedaValidate looks up again, so the two must change together.
void FinestraCaricaFile::InizializzaInput(ArrayCampi& aDati) {
    SchedaAzienda::ImpostaCampo(aDati, 0, txtFileName,
                                {QStringLiteral("Nome file"), QdTextBoxNORMALE, 0, false, false});
}

void FinestraCaricaFile::SchedaModificata(ArrayCampi&, bool& lModificata) {
    lModificata = false;
}

void FinestraCaricaFile::MenuComando(long& nTipo, QString& cComando, int&, bool& AnnullaComando) {
    if (nTipo != 2 || cComando != QLatin1String("VisualizzaXML")) return;
    AnnullaComando = true;
    VisualizzaXml::Mostra(txtFileName->text());
}

QString FinestraCaricaFile::leggi(QString* testo) {
    // A file on a share that hangs is told, after a bounded wait, before its reading begins.
    const QString file = txtFileName->text();
    const os::Risposta<bool> raggiunto =
        os::ChiediConLimite(file, [file] { return QFileInfo::exists(file); });
    // Only the lack of an answer stops here: a file reported as missing still goes on to lettura_,
    // whose result decides.
    if (raggiunto.esito == os::EsitoDomanda::NonRisponde) return os::TestoNonRisponde(QFileInfo(file).path());
    if (raggiunto.esito == os::EsitoDomanda::Annullata) return LetturaXbrl::MessaggioAnnullato();
    // A long reading shows its progress and can be stopped; the window's commands wait.
    leggendo_ = true;
    cmdSfoglia->setEnabled(false);
    const QString errore = lettura_(txtFileName->text(), testo, frmAttesa::Annullabile(this, attesa_));
    frmAttesa::Scarica();
    cmdSfoglia->setEnabled(true);
    leggendo_ = false;
    return errore;
}

void FinestraCaricaFile::cmdSfoglia_Click() {
    if (leggendo_) return;
    const QString scelto = scelta()
                               ? scelta()(this, txtFileName->text())
                               : vb::ScegliFileDaAprire(this, windowTitle(), txtFileName->text(), filtro_);
    // An empty choice keeps the name already in the box, and that file is then read.
    if (!scelto.isEmpty()) txtFileName->setText(scelto);
    if (txtFileName->text().isEmpty()) return;
    // What was shown of the earlier file goes before the reading, so a failure does not leave it
    // beside the new name.
    MostraLetto(nullptr);
    const QString errore = leggi(&testo_);
    if (!errore.isEmpty()) {
        vb::MsgBox(errore, vb::vbCritical, windowTitle());
        return;
    }
    MostraLetto(&testo_);
}

bool FinestraCaricaFile::Carica() {
    if (leggendo_) return false;
    // What is checked is what is loaded: the file is read once, here.
    QString testo;
    const QString errore = leggi(&testo);
    if (!errore.isEmpty()) {
        vb::MsgBox(errore, vb::vbCritical, windowTitle());
        return false;
    }
    // leggi has enabled the button again and leggendo_ is false by now, while MostraAttesa runs
    // pending events: disabling it keeps a browse from starting during the load.
    cmdSfoglia->setEnabled(false);
    const bool caricato = CaricaTesto(testo);
    frmAttesa::Scarica();
    cmdSfoglia->setEnabled(true);
    if (!caricato) return false;
    vb::MsgBox(CaricamentoXbrl::MessaggioEseguita(), vb::vbInformation, windowTitle());
    txtFileName->clear();
    // The window lets go of the text before testo_, which MostraLetto was given by pointer, is
    // emptied.
    MostraLetto(nullptr);
    testo_.clear();
    return true;
}

bool FinestraCaricaFile::Chiedi(const QString& domanda) {
    return vb::MsgBox(domanda, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, windowTitle()) ==
           vb::vbYes;
}

void FinestraCaricaFile::MostraAttesa(const QString& messaggio) {
    frmAttesa* attesa = frmAttesa::Istanza();
    attesa->Msg(messaggio, false, 2);
    attesa->Show(this);
    // Lets the wait window paint before the caller's work occupies the thread.
    QCoreApplication::processEvents();
}

void FinestraCaricaFile::SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) {
    if (nControllo != 255) return;
    const QDControls* campo = SchedaAzienda::Campo(aDati, 0);
    if (!CampoNomeFile::Compilato(txtFileName, campo ? campo->Descrizione() : QString())) Annulla = true;
}

void FinestraCaricaFile::SchedaConferma(ArrayCampi&, long&, bool& Annulla) {
    if (!Carica()) Annulla = true;
}
