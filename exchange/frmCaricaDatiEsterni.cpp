#include "exchange/frmCaricaDatiEsterni.h"

#include "company/SchedaAzienda.h"
#include "exchange/CampoNomeFile.h"
#include "exchange/CaricamentoDatiEsterni.h"
#include "exchange/CaricamentoXbrl.h"
#include "exchange/VisualizzaXml.h"
#include "formframe/frmAttesa.h"
#include "platform/vb/DialogoFile.h"
#include "platform/vb/MsgBox.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
frmCaricaDatiEsterni::Scelta& scelta() {
    static frmCaricaDatiEsterni::Scelta s;
    return s;
}
}  // namespace

void frmCaricaDatiEsterni::ImpostaSceltaPerProve(Scelta s) {
    scelta() = std::move(s);
}

frmCaricaDatiEsterni::frmCaricaDatiEsterni(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmCaricaDatiEsterni"));
    setWindowTitle(QStringLiteral("Carica dati esterni"));
    resize(640, 300);
    corInput = new QFrame(this);
    // The frame finds input card n by the name "corInput<n>": the one card is card 0.
    corInput->setObjectName(QStringLiteral("corInput0"));
    corInput->setWindowTitle(QStringLiteral("Carica dati esterni"));
    etcLabel = SchedaAzienda::Etichetta(corInput, QStringLiteral("etcLabel"),
                                        QStringLiteral("Seleziona File da importare:"), 20, 20, 400);
    txtFileName = SchedaAzienda::Casella(corInput, QStringLiteral("txtFileName"), 20, 44, 420);
    txtFileName->setToolTip(QStringLiteral("Inserire il file Xbrl da caricare"));
    cmdSfoglia = new QPushButton(QStringLiteral("&Sfoglia"), corInput);
    cmdSfoglia->setObjectName(QStringLiteral("cmdSfoglia"));
    cmdSfoglia->setToolTip(QStringLiteral("Ricerca il file esterno"));
    cmdSfoglia->setGeometry(450, 43, 90, 24);
    connect(cmdSfoglia, &QPushButton::clicked, this, [this] { cmdSfoglia_Click(); });
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void frmCaricaDatiEsterni::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    nInput = 1;
}

void frmCaricaDatiEsterni::InizializzaInput(ArrayCampi& aDati) {
    SchedaAzienda::ImpostaCampo(aDati, 0, txtFileName,
                                {QStringLiteral("Nome file"), QdTextBoxNORMALE, 0, false, false});
}

void frmCaricaDatiEsterni::SchedaModificata(ArrayCampi&, bool& lModificata) {
    lModificata = false;
}

void frmCaricaDatiEsterni::MenuComando(long& nTipo, QString& cComando, int&, bool& AnnullaComando) {
    if (nTipo != 2 || cComando != QLatin1String("VisualizzaXML")) return;
    AnnullaComando = true;
    VisualizzaXml::Mostra(txtFileName->text());
}

QString frmCaricaDatiEsterni::leggi(QString* testo) {
    // A long reading shows its progress and can be stopped; the window's commands wait.
    leggendo_ = true;
    cmdSfoglia->setEnabled(false);
    const QString errore = CaricamentoDatiEsterni::LeggiDatiEsterni(
        txtFileName->text(), testo,
        frmAttesa::Annullabile(this, QStringLiteral("Attendere prego, lettura file in corso...")));
    frmAttesa::Scarica();
    cmdSfoglia->setEnabled(true);
    leggendo_ = false;
    return errore;
}

void frmCaricaDatiEsterni::cmdSfoglia_Click() {
    if (leggendo_) return;
    const QString scelto = scelta() ? scelta()(this, txtFileName->text())
                                    : vb::ScegliFileDaAprire(this, windowTitle(), txtFileName->text(),
                                                             QStringLiteral("File Xml (*.Xml *.xml)"));
    if (!scelto.isEmpty()) txtFileName->setText(scelto);
    if (txtFileName->text().isEmpty()) return;
    const QString errore = leggi(&testo_);
    if (!errore.isEmpty()) vb::MsgBox(errore, vb::vbCritical, windowTitle());
}

bool frmCaricaDatiEsterni::Carica() {
    if (leggendo_) return false;
    // What is checked is what is loaded: the file is read once, here.
    QString testo;
    const QString errore = leggi(&testo);
    if (!errore.isEmpty()) {
        vb::MsgBox(errore, vb::vbCritical, windowTitle());
        return false;
    }
    cmdSfoglia->setEnabled(false);
    const bool fatto = CaricamentoDatiEsterni::CaricaInLinea(testo, windowTitle(), [&] {
        if (vb::MsgBox(CaricamentoDatiEsterni::Avvertenza(),
                       vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, windowTitle()) != vb::vbYes)
            return false;
        frmAttesa* attesa = frmAttesa::Istanza();
        attesa->Msg(QStringLiteral("Attendere prego, caricamento dati in corso..."), false, 2);
        attesa->Show(this);
        QCoreApplication::processEvents();
        return true;
    });
    frmAttesa::Scarica();
    cmdSfoglia->setEnabled(true);
    if (!fatto) return false;
    vb::MsgBox(CaricamentoXbrl::MessaggioEseguita(), vb::vbInformation, windowTitle());
    txtFileName->clear();
    testo_.clear();
    return true;
}

void frmCaricaDatiEsterni::SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) {
    if (nControllo != 255) return;
    const QDControls* campo = SchedaAzienda::Campo(aDati, 0);
    if (!CampoNomeFile::Compilato(txtFileName, campo ? campo->Descrizione() : QString())) Annulla = true;
}

void frmCaricaDatiEsterni::SchedaConferma(ArrayCampi&, long&, bool& Annulla) {
    if (!Carica()) Annulla = true;
}
