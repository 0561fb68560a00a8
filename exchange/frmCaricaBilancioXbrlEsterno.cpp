#include "exchange/frmCaricaBilancioXbrlEsterno.h"

#include "company/SchedaAzienda.h"
#include "exchange/CampoNomeFile.h"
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
frmCaricaBilancioXbrlEsterno::Scelta& scelta() {
    static frmCaricaBilancioXbrlEsterno::Scelta s;
    return s;
}
}  // namespace

void frmCaricaBilancioXbrlEsterno::ImpostaSceltaPerProve(Scelta s) {
    scelta() = std::move(s);
}

frmCaricaBilancioXbrlEsterno::frmCaricaBilancioXbrlEsterno(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmCaricaBilancioXbrlEsterno"));
    setWindowTitle(QStringLiteral("Carica File Xbrl Esterno"));
    resize(640, 360);
    corInput = new QFrame(this);
    // The frame finds input card n by the name "corInput<n>": the one card is card 0.
    corInput->setObjectName(QStringLiteral("corInput0"));
    corInput->setWindowTitle(QStringLiteral("Carica File Xbrl Esterno"));
    etcLabel =
        SchedaAzienda::Etichetta(corInput, QStringLiteral("etcLabel"),
                                 QStringLiteral("Seleziona File Bilancio Xbrl da importare:"), 20, 20, 400);
    txtFileName = SchedaAzienda::Casella(corInput, QStringLiteral("txtFileName"), 20, 44, 420);
    txtFileName->setToolTip(QStringLiteral("Inserire il file Xbrl da caricare"));
    cmdSfoglia = new QPushButton(QStringLiteral("&Sfoglia"), corInput);
    cmdSfoglia->setObjectName(QStringLiteral("cmdSfoglia"));
    cmdSfoglia->setToolTip(QStringLiteral("Ricerca il file Bilancio Xbrl esterno"));
    cmdSfoglia->setGeometry(450, 43, 90, 24);
    connect(cmdSfoglia, &QPushButton::clicked, this, [this] { cmdSfoglia_Click(); });
    etcXml = SchedaAzienda::Etichetta(corInput, QStringLiteral("etcXml"), QString(), 20, 80, 560, 120);
    etcXml->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void frmCaricaBilancioXbrlEsterno::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    nInput = 1;
}

void frmCaricaBilancioXbrlEsterno::InizializzaInput(ArrayCampi& aDati) {
    SchedaAzienda::ImpostaCampo(aDati, 0, txtFileName,
                                {QStringLiteral("Nome file"), QdTextBoxNORMALE, 0, false, false});
}

void frmCaricaBilancioXbrlEsterno::SchedaModificata(ArrayCampi&, bool& lModificata) {
    lModificata = false;
}

void frmCaricaBilancioXbrlEsterno::MenuComando(long& nTipo, QString& cComando, int&, bool& AnnullaComando) {
    if (nTipo != 2 || cComando != QLatin1String("VisualizzaXML")) return;
    AnnullaComando = true;
    VisualizzaXml::Mostra(txtFileName->text());
}

QString frmCaricaBilancioXbrlEsterno::leggi(QString* testo) {
    // A long reading shows its progress and can be stopped; the window's commands wait.
    leggendo_ = true;
    cmdSfoglia->setEnabled(false);
    const QString errore = CaricamentoXbrl::LeggiIstanza(
        txtFileName->text(), testo,
        frmAttesa::Annullabile(this, QStringLiteral("Attendere prego, lettura file Xbrl in corso...")));
    frmAttesa::Scarica();
    cmdSfoglia->setEnabled(true);
    leggendo_ = false;
    return errore;
}

void frmCaricaBilancioXbrlEsterno::cmdSfoglia_Click() {
    if (leggendo_) return;
    const QString scelto =
        scelta() ? scelta()(this, txtFileName->text())
                 : vb::ScegliFileDaAprire(this, windowTitle(), txtFileName->text(),
                                          QStringLiteral("File Xbrl (*.Xbrl *.xbrl);;Tutti i file (*)"));
    if (!scelto.isEmpty()) txtFileName->setText(scelto);
    if (txtFileName->text().isEmpty()) return;
    etcXml->clear();
    const QString errore = leggi(&testo_);
    if (!errore.isEmpty()) {
        vb::MsgBox(errore, vb::vbCritical, windowTitle());
        return;
    }
    etcXml->setText(CaricamentoXbrl::TestoRiepilogo(CaricamentoXbrl::LeggiRiepilogo(testo_)));
}

bool frmCaricaBilancioXbrlEsterno::Carica() {
    if (leggendo_) return false;
    // What is checked is what is loaded: the file is read once, here.
    QString testo;
    const QString errore = leggi(&testo);
    if (!errore.isEmpty()) {
        vb::MsgBox(errore, vb::vbCritical, windowTitle());
        return false;
    }
    cmdSfoglia->setEnabled(false);
    const CaricamentoXbrl::Esito esito = CaricamentoXbrl::CaricaInLinea(
        testo, windowTitle(),
        [&](const QString& anno) {
            return vb::MsgBox(CaricamentoXbrl::DomandaSovrascrivi(anno),
                              vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2,
                              windowTitle()) == vb::vbYes;
        },
        [&] {
            frmAttesa* attesa = frmAttesa::Istanza();
            attesa->Msg(QStringLiteral("Attendere prego, lettura file Xbrl in corso..."), false, 2);
            attesa->Show(this);
            QCoreApplication::processEvents();
        });
    frmAttesa::Scarica();
    cmdSfoglia->setEnabled(true);
    if (esito != CaricamentoXbrl::Esito::Caricato) return false;
    vb::MsgBox(CaricamentoXbrl::MessaggioEseguita(), vb::vbInformation, windowTitle());
    txtFileName->clear();
    etcXml->clear();
    testo_.clear();
    return true;
}

void frmCaricaBilancioXbrlEsterno::SchedaValidate(ArrayCampi& aDati, bool& Annulla, int nControllo) {
    if (nControllo != 255) return;
    const QDControls* campo = SchedaAzienda::Campo(aDati, 0);
    if (!CampoNomeFile::Compilato(txtFileName, campo ? campo->Descrizione() : QString())) Annulla = true;
}

void frmCaricaBilancioXbrlEsterno::SchedaConferma(ArrayCampi&, long&, bool& Annulla) {
    if (!Carica()) Annulla = true;
}
