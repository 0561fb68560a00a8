/*
 * Turns an asynchronous operation of the control into a blocking call by running a nested event
 * loop until that operation ends. The control's signals, a silence timer restarted by each sign of
 * activity and a regular poll of the caller's condition can each end the wait through termina.
 */
#include "platform/ftp/AttesaFtp.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace ftp {

namespace {

int inCorso = 0;
constexpr int kControlloMs = 50;
constexpr int kAbortato = 42;  // libcurl's "aborted by callback"
constexpr int kScaduto = 28;   // libcurl's "operation timed out"

}  // namespace

int AttesaFtp::InCorso() {
    return inCorso;
}

int AttesaFtp::Attendi(QDFtp* ftp, quint64 operazione, const std::function<bool()>& fine, int silenzioMs) {
    if (!ftp) return QDFtp::kStatoChiuso;
    if (operazione == 0) return QDFtp::kStatoRifiutata;
    if (const auto esito = ftp->EsitoOperazione(operazione)) return *esito;
    QPointer<QDFtp> io(ftp);
    QEventLoop ciclo;
    int risultato = QDFtp::kStatoChiuso;
    bool finito = false;
    // Only the first outcome counts: an Abort makes the control report the operation once more,
    // and that must not replace the status already chosen.
    const auto termina = [&](int stato) {
        if (finito) return;
        finito = true;
        risultato = stato;
        ciclo.quit();
    };
    QTimer silenzio;
    silenzio.setSingleShot(true);
    const auto attivita = [&] { silenzio.start(silenzioMs); };
    QObject::connect(ftp, &QDFtp::Completata, &ciclo, [&](quint64 op, int stato) {
        if (op == operazione) termina(stato);
    });
    QObject::connect(ftp, &QObject::destroyed, &ciclo, [&] { termina(QDFtp::kStatoChiuso); });
    QObject::connect(ftp, &QDFtp::OnDataTransferProgress, &ciclo, attivita);
    QObject::connect(ftp, &QDFtp::OnStateChange, &ciclo, attivita);
    QObject::connect(ftp, &QDFtp::SessionProtocolMessage, &ciclo, attivita);
    QObject::connect(&silenzio, &QTimer::timeout, &ciclo, [&] {
        if (io) io->Abort();
        termina(kScaduto);
    });
    QTimer controllo;
    QObject::connect(&controllo, &QTimer::timeout, &ciclo, [&] {
        if (fine && fine()) {
            if (io) io->Abort();
            termina(kAbortato);
        }
    });
    attivita();
    controllo.start(kControlloMs);
    ++inCorso;
    // The completion may have been delivered while the connections were being made.
    if (const auto esito = ftp->EsitoOperazione(operazione)) termina(*esito);
    // quit() does nothing to a loop that is not running yet, so exec() must be skipped once the
    // outcome is known, or the wait would not end.
    if (!finito) ciclo.exec();
    --inCorso;
    return risultato;
}

}  // namespace ftp
