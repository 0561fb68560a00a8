/*
 * Lets the user name an XBRL file, generates it and shows a copy of it. The card is filled by
 * caricaScheda; confirming runs Genera and printing runs StampaCopia, both with the name as it
 * stands in txtFile. The two share inCorso_ and the bar's buttons: each sets the flag and disables
 * the buttons before its work, then restores both before its closing messages. The files
 * themselves are made by GenerazioneXbrl.
 */
#include "exchange/frmGenerazioneXBRL.h"

#include "archive/mDittaInLinea.h"
#include "company/SchedaAzienda.h"
#include "exchange/GenerazioneXbrl.h"
#include "formframe/frmAttesa.h"
#include "platform/os/Cartelle.h"
#include "platform/os/FileProdotto.h"
#include "platform/vb/MsgBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmGenerazioneXBRL::frmGenerazioneXBRL(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmGenerazioneXBRL"));
    setWindowTitle(QStringLiteral("Generazione file XBRL"));
    resize(640, 360);
    corInput = new QFrame(this);
    // The frame finds input card n by the name "corInput<n>": the one card is card 0.
    corInput->setObjectName(QStringLiteral("corInput0"));
    using SchedaAzienda::Etichetta;
    etcLabel[0] = Etichetta(corInput, QStringLiteral("etcLabel0"), QStringLiteral("Nome file"), 20, 26, 90);
    txtFile = SchedaAzienda::Casella(corInput, QStringLiteral("txtFile"), 120, 24, 300);
    txtFile->setMaxLength(200);
    // The characters a file name cannot hold are dropped as they are typed or pasted.
    connect(txtFile, &QLineEdit::textEdited, this, [this](const QString& testo) {
        // Setting the text moves the cursor to the end, so it is put back, less the characters
        // dropped: with the cursor at 5 and one character removed it goes to 4. The floor of 0
        // covers more characters dropped than stood before the cursor. setText does not emit
        // textEdited, so this handler does not call itself.
        const QString filtrato = GenerazioneXbrl::FiltraNomeFile(testo);
        if (filtrato != testo) {
            const int cursore = txtFile->cursorPosition() - int(testo.size() - filtrato.size());
            txtFile->setText(filtrato);
            txtFile->setCursorPosition(qMax(0, cursore));
        }
    });
    etcLabel[1] =
        Etichetta(corInput, QStringLiteral("etcLabel1"), QStringLiteral("nella cartella: "), 20, 60, 560);
    etcLabel[2] =
        Etichetta(corInput, QStringLiteral("etcLabel2"), QStringLiteral("Bilancio in formato "), 20, 90, 400);
    etcLabel[3] =
        Etichetta(corInput, QStringLiteral("etcLabel3"),
                  QStringLiteral("(per modificare il formato: Modifica->Azienda Dati Cee) "), 20, 114, 560);
    qdExplorerBar1 = new qdExplorerBar(this, this);
}

void frmGenerazioneXBRL::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    nInput = 1;
}

void frmGenerazioneXBRL::InizializzaInput(ArrayCampi& aDati) {
    SchedaAzienda::ImpostaCampo(aDati, 0, txtFile,
                                {QStringLiteral("Nome file"), QdTextBoxNORMALE, 200, true, false});
}

// Serves both loading and clearing of the card, so either one replaces a typed name with the
// proposed one and reads the folder and format afresh.
void frmGenerazioneXBRL::caricaScheda() {
    etcLabel[1]->setText(QStringLiteral("nella cartella: ") + GenerazioneXbrl::CartellaDestinazione());
    txtFile->setText(GenerazioneXbrl::NomeProposto());
    etcLabel[2]->setText(QStringLiteral("Bilancio in formato ") + (mDittaInLinea::BilancioAbbreviatoInLinea
                                                                       ? QStringLiteral("abbreviato")
                                                                       : QStringLiteral("esteso")));
}

void frmGenerazioneXBRL::SchedaCarica(ArrayCampi&, long&, QString&, int&) {
    caricaScheda();
}

void frmGenerazioneXBRL::SchedaAzzera(ArrayCampi&, QString&) {
    caricaScheda();
}

// A typed file name is not a record to save, so the card never reports a change.
void frmGenerazioneXBRL::SchedaModificata(ArrayCampi&, bool& lModificata) {
    lModificata = false;
}

void frmGenerazioneXBRL::MenuComando(long& nTipo, QString& cComando, int&, bool& AnnullaComando) {
    if (nTipo != 2 || cComando != QLatin1String("Infocamere")) return;
    // Set before the site is opened, so the command counts as handled even when opening fails;
    // other commands leave the flag untouched.
    AnnullaComando = true;
    QString errore;
    if (!GenerazioneXbrl::ApriSitoDeposito(&errore)) vb::MsgBox(errore, vb::vbCritical, windowTitle());
}

void frmGenerazioneXBRL::pulsanti(bool abilitati) {
    qdExplorerBar1->ButtonOK()->setEnabled(abilitati);
    qdExplorerBar1->ButtonANNULLA()->setEnabled(abilitati);
}

// False covers a run already on, a refused name, a declined warning and a failure. Once the file
// is written the answer is true, whatever becomes of the viewing copy.
bool frmGenerazioneXBRL::Genera(const QString& nome) {
    if (inCorso_) return false;
    const QString motivo = GenerazioneXbrl::ControllaNomeFile(nome);
    if (!motivo.isEmpty()) {
        vb::MsgBox(motivo, vb::vbCritical, windowTitle());
        return false;
    }
    inCorso_ = true;
    frmAttesa* attesa = frmAttesa::Istanza();
    attesa->Msg(QStringLiteral("Attendere prego, generazione file XBRL in corso..."), false, 2);
    attesa->Show(this);
    pulsanti(false);
    // Lets the wait window and the disabled buttons be painted before the generation holds the
    // thread. Events delivered here could ask for another run, which inCorso_ turns away.
    QCoreApplication::processEvents();
    QString percorso, errore;
    // A balance that gives an inconsistent instance is told before the file is written; No
    // goes back with nothing written.
    const bool fatto = GenerazioneXbrl::Genera(nome, &percorso, &errore, [this](const QString& avviso) {
        // The wait window is taken down first so that it does not stand over the question. No is
        // the default button, so Enter alone does not accept the warning.
        frmAttesa::Scarica();
        return vb::MsgBox(avviso, vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2, windowTitle()) ==
               vb::vbYes;
    });
    frmAttesa::Scarica();
    pulsanti(true);
    inCorso_ = false;
    // Failure without an error text is the user's No to the warning, which needs no further
    // message.
    if (!fatto && errore.isEmpty()) return false;
    if (!fatto) {
        vb::MsgBox(QStringLiteral("Errore nella generazione del file!\r\n(") + errore + u')', vb::vbCritical,
                   windowTitle());
        return false;
    }
    const QString domanda = QStringLiteral("File generato con successo in \r\n") +
                            GenerazioneXbrl::CartellaDestinazione() +
                            QStringLiteral("\r\nVuoi visualizzarlo?");
    if (vb::MsgBox(domanda, vb::vbYesNo | vb::vbQuestion, windowTitle()) != vb::vbYes) return true;
    QString copia;
    // The file already exists at this point, so a copy that cannot be made is only a warning and
    // does not change the result.
    if (!GenerazioneXbrl::CopiaVisualizzazione(nome, false, &copia, &errore))
        vb::MsgBox(errore, vb::vbExclamation, windowTitle());
    else
        os::MostraFileProdotto(copia, os::CartellaTemporanea(), windowTitle(), this);
    return true;
}

bool frmGenerazioneXBRL::StampaCopia(const QString& nome) {
    if (inCorso_) return false;
    inCorso_ = true;
    pulsanti(false);
    QCoreApplication::processEvents();
    QString copia, errore;
    // The true asks for the rendered copy, where Genera passes false for its plain view.
    const bool fatto = GenerazioneXbrl::CopiaVisualizzazione(nome, true, &copia, &errore);
    pulsanti(true);
    inCorso_ = false;
    if (!fatto) {
        vb::MsgBox(QStringLiteral("Errore nella generazione del file!\r\n(") + errore + u')', vb::vbCritical,
                   windowTitle());
        return false;
    }
    os::MostraFileProdotto(copia, os::CartellaTemporanea(), windowTitle(), this);
    return true;
}

void frmGenerazioneXBRL::SchedaConferma(ArrayCampi&, long&, bool& Annulla) {
    // Annulla is only ever raised here, never cleared, so a cancellation set by the caller
    // survives a successful run.
    if (!Genera(txtFile->text())) Annulla = true;
}

void frmGenerazioneXBRL::Stampa(int& nScheda) {
    if (nScheda == 0) StampaCopia(txtFile->text());
}
