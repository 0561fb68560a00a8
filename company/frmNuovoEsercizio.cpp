/*
 * Builds the card that adds a fiscal year and proposes its dates from the years already recorded.
 * Clearing the card reads the general archive of the company in line, lists its years in a label
 * and fills in the two dates. Validation ties the dates together by giving each field a limit
 * taken from the other. On confirmation mNuovoEsercizio::Crea does the work, and its returned code
 * tells whether a year was made.
 */
#include "company/frmNuovoEsercizio.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "company/SchedaAzienda.h"
#include "company/mCatalogoAziende.h"
#include "company/mNuovoEsercizio.h"
#include "platform/os/File.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtDebug>

namespace {

// The label text is rebuilt from this heading each time and never appended to what is shown, so
// clearing the card twice does not list the years twice.
const QString kIntestazioneElenco = QStringLiteral("Attualmente sono presenti i seguenti esercizi:");

}  // namespace

frmNuovoEsercizio::frmNuovoEsercizio(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmNuovoEsercizio"));
    setWindowTitle(QStringLiteral("Nuovo esercizio"));
    resize(640, 400);
    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    using SchedaAzienda::Etichetta;
    Etichetta(corInput0, QStringLiteral("etcLabel0"), QStringLiteral("Esercizio "), 20, 24, 120);
    Etichetta(corInput0, QStringLiteral("etcLabel1"), QStringLiteral("Data inizio"), 40, 52, 100);
    txtInizioEsercizio = new QLineEdit(corInput0);
    txtInizioEsercizio->setObjectName(QStringLiteral("txtInizioEsercizio"));
    txtInizioEsercizio->setGeometry(150, 50, 90, 22);
    Etichetta(corInput0, QStringLiteral("etcLabel3"), QStringLiteral("Data fine"), 260, 52, 70);
    txtFineEsercizio = new QLineEdit(corInput0);
    txtFineEsercizio->setObjectName(QStringLiteral("txtFineEsercizio"));
    txtFineEsercizio->setGeometry(340, 50, 90, 22);
    etcLabel2 = Etichetta(corInput0, QStringLiteral("etcLabel2"), kIntestazioneElenco, 20, 96, 420, 200);
    etcLabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    etcLabel2->setWordWrap(true);
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

// No archive is named: SchedaAzzera opens and closes the one it reads by itself.
void frmNuovoEsercizio::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    nInput = 2;
}

void frmNuovoEsercizio::InizializzaInput(ArrayCampi& aDati) {
    using SchedaAzienda::ImpostaCampo;
    ImpostaCampo(aDati, 0, txtInizioEsercizio,
                 {QStringLiteral("Inizio esercizio"), QdTextBoxDATA, 0, true, false});
    ImpostaCampo(aDati, 1, txtFineEsercizio,
                 {QStringLiteral("Fine esercizio"), QdTextBoxDATA, 0, true, false});
    if (QDControls* fine = SchedaAzienda::Campo(aDati, 1)) fine->ObjFuocoInvio(qdExplorerBar1->ButtonOK());
    // Shows the heading alone until SchedaAzzera has read the years.
    etcLabel2->setText(kIntestazioneElenco);
    SchedaAzienda::ControllaAllUscita(aDati, qdExplorerBar1, {0, 1});
}

// The remembered code is emptied before anything can return or fail, so that it cannot survive
// from an earlier company. File names are joined directly to the folder, which must therefore end
// with a separator.
void frmNuovoEsercizio::SchedaAzzera(ArrayCampi& aDati, QString&) {
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea);
    QString testo = kIntestazioneElenco;
    ultimoEsercizio_.clear();
    if (mDittaInLinea::CodiceDittaInLinea.isEmpty() ||
        os::PercorsoReale(cartella + QStringLiteral("DatiGenerali.mdb")).isEmpty()) {
        // Without a company in line, or without a path for its general archive, the card stays
        // usable: heading only, and no dates proposed.
        etcLabel2->setText(testo);
        return;
    }
    try {
        // A company only recorded (chosen in the company list) has its archives closed: the
        // structure of its general archive is made sure first.
        if (!qdGestioneTabelle::EsisteConnessione(QStringLiteral("dbDatiGenerali")))
            mStruttureMDB::CreaArchivioDatiGenerali(mDittaInLinea::CodiceDittaInLinea,
                                                    QStringLiteral("DatiGenerali"), true, false);
        db::ConnessionePtr generale = mCatalogoAziende::ApriDatiGenerali(cartella);
        // Adds one line for each year, such as "dal 01/01/2023 al 31/12/2023". In this VB style
        // pattern mm after dd is the month, unlike Qt's own date patterns, where the month is MM.
        for (const auto& e : mCatalogoAziende::Esercizi(*generale))
            testo += QStringLiteral("\ndal ") + vb::Format(e.inizio, QStringLiteral("dd/mm/yyyy")) +
                     QStringLiteral(" al ") + vb::Format(e.fine, QStringLiteral("dd/mm/yyyy"));
        // A company without years skips this block: no dates are proposed and the remembered code
        // stays empty.
        if (const auto ultimo = mCatalogoAziende::UltimoEsercizio(*generale)) {
            ultimoEsercizio_ = ultimo->codice;
            // The proposal starts from the end date of the latest year, not from today's date.
            const auto proposta = mNuovoEsercizio::ProponiDate(ultimo->fine);
            aDati[0]->Valore(vb::Variante(vb::Format(proposta.inizio, QStringLiteral("dd/mm/yyyy"))));
            aDati[1]->Valore(vb::Variante(vb::Format(proposta.fine, QStringLiteral("dd/mm/yyyy"))));
        }
        generale->Close();
    } catch (const vb::Errore& e) {
        // A failed read is logged and does not stop the card. The text is declared outside the try
        // block, so the label still shows the years read before the error.
        qWarning().noquote() << "Elenco degli esercizi non letto:" << e.Number() << e.Description();
    }
    etcLabel2->setText(testo);
}

// Cancels nothing itself; it only moves the limits that the field objects hold. With a start of
// 01/01/2024, the end date gets that day as its minimum; leaving the end date sets the maximum of
// the start. The value 255, for the whole card, refreshes both.
void frmNuovoEsercizio::SchedaValidate(ArrayCampi& aDati, bool&, int nControllo) {
    if (nControllo == 0 || nControllo == 255)
        if (QDControls* fine = SchedaAzienda::Campo(aDati, 1)) fine->ValoreMinimo(aDati[0]->Valore());
    if (nControllo == 1 || nControllo == 255)
        if (QDControls* inizio = SchedaAzienda::Campo(aDati, 0)) inizio->ValoreMassimo(aDati[1]->Valore());
}

void frmNuovoEsercizio::SchedaConferma(ArrayCampi& aDati, long&, bool& Annulla) {
    const QString codice =
        mNuovoEsercizio::Crea(SchedaAzienda::Data(aDati, 0), SchedaAzienda::Data(aDati, 1), windowTitle());
    // An empty code is the sign that no year was made; the card is then kept from closing the
    // operation as confirmed.
    if (codice.isEmpty()) {
        Annulla = true;
        return;
    }
    // The company display is brought up to date before the message, which would otherwise hold it
    // back until the user answers.
    mDittaInLinea::MostraDittaInLinea();
    vb::MsgBox(mNuovoEsercizio::MessaggioCreato(codice), vb::vbInformation, windowTitle());
}
