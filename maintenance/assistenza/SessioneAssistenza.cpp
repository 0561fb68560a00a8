/*
 * Holds one FTP conversation with the assistance server on a control that ConnettiServizio creates
 * and ChiudiFtp destroys. The operations start on the control and AttendiFtp waits for them,
 * leaving the outcome in lFtpErrore and the first cause in causa_. An upload goes out under a
 * temporary name and gets its final one by a rename. Interrompi may arrive while a wait runs: its
 * flag is what the upload's wait and the later steps look at.
 */
#include "maintenance/assistenza/SessioneAssistenza.h"

#include "maintenance/assistenza/ProgressoAssistenza.h"
#include "maintenance/assistenza/ProtocolloAssistenza.h"
#include "platform/ftp/AccountFtp.h"
#include "platform/ftp/AttesaFtp.h"
#include "platform/vb/MsgBox.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace {

// Shared by all sessions and read when ConnettiServizio builds a control, so a change does not
// touch a connection already made.
int connessioneMs = 0, inattivitaMs = 0;
QString certificati;

const QString kTitolo = QStringLiteral("Servizio Assistenza");
// The goodbye is not awaited; the closing gives it this long to go out.
constexpr int kAttesaCongedoMs = 1000;

}  // namespace

SessioneAssistenza::SessioneAssistenza(const Vista& vista, QObject* genitore)
    : QObject(genitore), vista_(vista) {}

// Closes without waiting for the goodbye; ftp_ is empty when no control was made or ChiudiFtp has
// already run.
SessioneAssistenza::~SessioneAssistenza() {
    if (ftp_) ftp_->CloseConnection();
}

void SessioneAssistenza::ImpostaTempiLimite(int connessione, int inattivita) {
    connessioneMs = connessione;
    inattivitaMs = inattivita;
}

void SessioneAssistenza::ImpostaCertificati(const QString& file) {
    certificati = file;
}

void SessioneAssistenza::mostra(QLabel* etichetta, const QString& testo) {
    if (etichetta) etichetta->setText(testo);
}

void SessioneAssistenza::avanza(int passo) {
    // The step stops at the bar's end: with a maximum of 5000 and a value of 4500, a step of 1000
    // gives 5000. A hidden bar is left alone.
    if (QProgressBar* b = vista_.barProgress; b && b->isVisible())
        b->setValue(qMin(b->maximum(), b->value() + passo));
}

void SessioneAssistenza::AvviaOrologio() {
    orologio_.start();
    pausaMs_ = 0;
    pausa_.invalidate();
}

void SessioneAssistenza::SospendiOrologio() {
    // A second suspension keeps the first start, so the time already paused is not lost.
    if (!pausa_.isValid()) pausa_.start();
}

void SessioneAssistenza::RiprendiOrologio() {
    if (pausa_.isValid()) pausaMs_ += pausa_.elapsed();
    pausa_.invalidate();
}

double SessioneAssistenza::Secondi() const {
    if (!orologio_.isValid()) return 0;
    // A pause still open counts too: 10 s since the start, 3 s of ended pauses and 2 s of the
    // running one give 5 s.
    const qint64 fermo = pausaMs_ + (pausa_.isValid() ? pausa_.elapsed() : 0);
    return double(orologio_.elapsed() - fermo) / 1000.0;
}

void SessioneAssistenza::progresso(qint64 byte) {
    QProgressBar* b = vista_.barProgress;
    if (!b || !b->isVisible()) return;
    const auto p = ProgressoAssistenza::Calcola(byte, b->maximum(),
                                                b->property("Tag").toString().toLongLong(), Secondi());
    // Clamped while still 64 bits wide, so that a large byte count cannot overflow the int of the
    // bar.
    b->setValue(int(qBound(qint64(b->minimum()), p.valore, qint64(b->maximum()))));
    mostra(vista_.etcFTPInfo, p.testo);
}

void SessioneAssistenza::ConnettiServizio(const QString& cCartella) {
    mostra(vista_.etcUserInfo, QStringLiteral("Connessione al server del Servizio assistenza..."));
    lFtpErrore = false;
    lFtpAnnullato = false;
    // Emptied because AttendiFtp keeps the first cause it finds: one left from an earlier attempt
    // would hide the new one.
    causa_.clear();
    if (const QStringList mancanti = ftp::ParoleMancanti(); !mancanti.isEmpty()) {
        // Nothing to connect to: said as such, not as a failed connection.
        lFtpErrore = true;
        causa_ = ftp::MessaggioNonConfigurato(mancanti);
        vb::MsgBox(causa_, vb::vbExclamation, kTitolo);
        return;
    }
    ftp_ = std::make_unique<ftp::QDFtp>();
    connect(ftp_.get(), &ftp::QDFtp::OnDataTransferProgress, this, &SessioneAssistenza::progresso);
    connect(ftp_.get(), &ftp::QDFtp::OnStateChange, this,
            [this](int stato) { mostra(vista_.etcFTPInfo, ftp::QDFtp::TestoStato(stato)); });
    // Limits, certificates, account and mode are all set before Connect is started below. A limit
    // of 0 leaves the control's own.
    if (connessioneMs > 0) ftp_->ImpostaTempiLimite(connessioneMs, inattivitaMs);
    if (!certificati.isEmpty()) ftp_->ImpostaCertificati(certificati);
    // The words of the account, unscrambled only now.
    ftp_->RemoteHost(ftp::ParolaAccount(ftp::kFtpServer));
    ftp_->UserName(ftp::ParolaAccount(ftp::kFtpUtente));
    ftp_->Password(ftp::ParolaAccount(ftp::kFtpPassword));
    ftp_->SessionMode(1);
    ftp_->ConsentiInChiaro(ftp::InChiaroConsentito());
    const int connesso = AttendiFtp(ftp_->Connect());
    avanza(1000);
    // When the folder step is skipped, the outcome of the connection stands for both.
    int entrato = connesso;
    if (!lFtpAnnullato && !(fine_ && fine_())) {
        entrato = AttendiFtp(ftp_->SetCurrentDirectory(ftp::ParolaAccount(ftp::kFtpCartella) +
                                                       QStringLiteral("ASSISTENZA/") + cCartella));
        avanza(1000);
    }
    // Both statuses are needed: the second wait overwrites lFtpErrore, so a failed connection is
    // remembered only in connesso.
    if (connesso == 0 && entrato == 0) return;
    lFtpErrore = true;
    if (!lFtpAnnullato && !(fine_ && fine_()))
        vb::MsgBox(ftp::MessaggioCollegamento(causa_), vb::vbExclamation, kTitolo);
}

int SessioneAssistenza::AttendiFtp(quint64 operazione) {
    if (!ftp_) {
        lFtpErrore = true;
        return ftp::QDFtp::kStatoChiuso;
    }
    const int stato = ftp::AttesaFtp::Attendi(ftp_.get(), operazione, fine_);
    lFtpErrore = stato != 0;
    // Only the first cause is kept. Operation 0 was never started, so its cause is the control's
    // last error and not the outcome of an operation.
    if (stato != 0 && causa_.isEmpty())
        causa_ = operazione == 0 ? ftp_->UltimoErrore().descrizione : ftp_->DescrizioneUltimoEsito(stato);
    return stato;
}

void SessioneAssistenza::InviaPacchetto(const QString& cFile) {
    if (lFtpErrore || !ftp_) return;
    if (vista_.cmdInterrompi) {
        vista_.cmdInterrompi->show();
        vista_.cmdInterrompi->raise();
    }
    mostra(vista_.etcUserInfo, QStringLiteral("Invio archivi al Servizio Assistenza in corso..."));
    AvviaOrologio();
    const QString temporaneo = ProtocolloAssistenza::NomeTemporaneo(cProtocollo);
    const quint64 invio = ftp_->UploadFile(cFile, temporaneo, false);
    // The wait ends with the upload, or at once when the user interrupts.
    const auto fineUtente = fine_;
    fine_ = [this, fineUtente] { return lFtpAnnullato || (fineUtente && fineUtente()); };
    int stato = AttendiFtp(invio);
    // Put back before the clean-up below: with the upload's condition still in place,
    // lFtpAnnullato would end the waits for the abort and the deletion at once.
    fine_ = fineUtente;
    avanza(1000);
    if (vista_.cmdInterrompi) vista_.cmdInterrompi->hide();
    // Complete only when it ended well with every byte of the file.
    const bool completo = invio != 0 && stato == 0 && ftp_->BytesTrasferiti() == QFileInfo(cFile).size();
    if (!completo && causa_.isEmpty())
        causa_ = ftp::QDFtp::DescrizioneStato(ftp::QDFtp::kStatoTrasferimentoIncompleto);
    if (completo && !lFtpAnnullato) {
        // Through AttendiFtp, so the outcome of the rename becomes the outcome of the whole send
        // in lFtpErrore.
        AttendiFtp(ftp_->RenameFile(temporaneo, ProtocolloAssistenza::NomePacchetto(cProtocollo)));
        avanza(1000);
        return;
    }
    lFtpErrore = true;
    // With no upload started there is no temporary name to delete, and a closing window does not
    // wait for the deletion.
    if (invio == 0 || (fine_ && fine_())) return;
    // The interrupted or failed upload ends first (an Abort lands within a moment), then the
    // temporary name goes: a later success of the deletion does not make the send a success.
    if (ftp_->OperazioneInCorso() == invio) ftp::AttesaFtp::Attendi(ftp_.get(), invio, fine_);
    ftp::AttesaFtp::Attendi(ftp_.get(), ftp_->DeleteFile(temporaneo), fine_);
    lFtpErrore = true;
    if (QProgressBar* b = vista_.barProgress; b && b->isVisible())
        b->setValue(int(qMin<qint64>(b->maximum(), nDimensioneTrasferimento + 3000)));
}

void SessioneAssistenza::DisconnettiServizio() {
    mostra(vista_.etcUserInfo, QStringLiteral("Disconnessione dal server del Servizio assistenza..."));
    // Only started here, and only when the control is idle; ChiudiFtp later gives it its moment.
    if (ftp_ && !ftp_->Busy()) ftp_->QuitSession();
    avanza(1000);
}

void SessioneAssistenza::ChiudiFtp() {
    if (!ftp_) return;
    // The goodbye gets a moment to go out.
    if (const quint64 congedo = ftp_->OperazioneInCorso();
        congedo && ftp_->TipoOperazioneInCorso() == ftp::QDFtp::Operazione::QuitSession)
        ftp::AttesaFtp::Attendi(ftp_.get(), congedo, fine_, kAttesaCongedoMs);
    ftp_->CloseConnection();
    ftp_.reset();
}

void SessioneAssistenza::Interrompi() {
    if (ftp_ && ftp_->Busy()) ftp_->Abort();
    // Set even when no operation is running, so that an interruption between two steps still stops
    // the next one that checks it.
    lFtpAnnullato = true;
}
