// The search for replies on the server, their reception and the history grid.
#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "maintenance/assistenza/RicezioneAssistenza.h"
#include "maintenance/assistenza/SessioneAssistenza.h"
#include "maintenance/assistenza/frmServizioAssistenza.h"
#include "platform/db/Database.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <climits>

namespace {

const QString kTitolo = QStringLiteral("Servizio Assistenza");

}  // namespace

// A failed read leaves the rows empty, so the grid is still refilled, with nothing in it, and the
// window stays in a consistent state after the message.
void frmServizioAssistenza::CaricaCronologia() {
    QVector<CronologiaAssistenza::Riga> righe;
    try {
        righe = CronologiaAssistenza::Leggi(&lRisposteAttese);
    } catch (const vb::Errore& e) {
        // The read was to set this flag and did not finish, so it is settled here: with false,
        // CercaRisposte stops at its first message instead of searching.
        lRisposteAttese = false;
        vb::MsgBox(QStringLiteral("Impossibile leggere la cronologia del Servizio Assistenza: %1")
                       .arg(e.Description()),
                   vb::vbExclamation, kTitolo, this);
    }
    // Painting is suspended while the rows are replaced and the view adjusted, so the grid is
    // redrawn once; the matching call below must be reached, or the grid stays frozen.
    grdCronologia->setUpdatesEnabled(false);
    cronologia_->Imposta(righe);
    CronologiaAssistenza::AggiornaVista(grdCronologia);
    grdCronologia->setUpdatesEnabled(true);
    cmdButton[1]->setEnabled(false);
    // Label and grid take each other's place according to whether there are rows. With another
    // card in front, their visibility is left as it is.
    if (qdExplorerBar1->SchedaInput() == 0) {
        etcLabel[11]->setVisible(righe.isEmpty());
        grdCronologia->setVisible(!righe.isEmpty());
    }
}

// Undone by fineRicerca, which CercaRisposte ties to a scope guard; a change made to the controls
// here needs its reverse there.
void frmServizioAssistenza::iniziaRicerca() {
    if (qdExplorerBar1->SchedaInput() > 0) qdExplorerBar1->SchedaInput(0);
    posizionaProgresso();
    // The height the grid gives up to the progress panel, less an overlap of 200 twips: a panel of
    // 60 pixels with an overlap of 13 takes 47. A panel lower than the overlap takes 0, not a
    // negative height. It is set before disponiCronologia lays the grid out.
    riduzioneGriglia_ = qMax(0, corProgress->height() - twips::APixelY(200));
    disponiCronologia();
    grdCronologia->setEnabled(false);
    corProgress->show();
    corProgress->raise();
    qdExplorerBar1->Enabled(false);
}

void frmServizioAssistenza::fineRicerca() {
    qdExplorerBar1->Enabled(true);
    corProgress->hide();
    barProgress->hide();
    etcUserInfo->clear();
    etcFTPInfo->clear();
    grdCronologia->setEnabled(true);
    riduzioneGriglia_ = 0;
    disponiCronologia();
}

void frmServizioAssistenza::CercaRisposte() {
    // The waits on the server can let the window handle other events, so a second request during a
    // search is dropped without a message.
    if (occupata_) return;
    if (!lRisposteAttese) {
        vb::MsgBox(
            QStringLiteral("Non sono attesi messaggi dal Servizio Assistenza: ") +
                (righeCronologia() == 0 ? QStringLiteral("non è stata inviata nessuna richiesta!")
                                        : QStringLiteral("tutte le richieste inviate hanno avuto risposta.")),
            vb::vbInformation, kTitolo, this);
        return;
    }
    if (vb::MsgBox(
            QStringLiteral("Si stanno per ricercare risposte alle richieste inviate al Servizio Assistenza: "
                           "accertarsi di essere connessi internet!\r\n\r\nSelezionare OK per continuare, "
                           "altrimenti ANNULLA per rinunciare."),
            vb::vbOKCancel | vb::vbInformation, kTitolo, this) != vb::vbOK)
        return;
    // Set only once the user has agreed, so the returns above have nothing to undo. The guards
    // from here on run in reverse order on every exit: database closed, controls restored,
    // dopoPasso last.
    occupata_ = true;
    const auto fine = qScopeGuard([this] { dopoPasso(); });
    iniziaRicerca();
    const auto ripristina = qScopeGuard([this] { fineRicerca(); });

    using namespace qdGestioneTabelle;
    const QString connessione = RicezioneAssistenza::kConnessione,
                  recordset = RicezioneAssistenza::kRecordset;
    try {
        if (!EsisteConnessione(connessione) &&
            !ApriDatabase(TabellaPercorsi::kSupporto, QStringLiteral("Supporto"), connessione))
            throw ErroreApertura();
        ApriRecordsetLegato(connessione, RicezioneAssistenza::kSqlLog, {}, db::adOpenDynamic,
                            db::adLockOptimistic, recordset);
    } catch (const vb::Errore& e) {
        // The guard that closes the database is not yet in place, so a connection left open by a
        // failed recordset is closed here. Errors in closing are ignored, so that the message
        // gives the first cause.
        vb::IgnoraErrori("closing what is open", [&] {
            if (EsisteConnessione(connessione)) ChiudiDatabase(connessione, false);
        });
        vb::MsgBox(QStringLiteral("Impossibile aprire la cronologia del Servizio Assistenza: %1")
                       .arg(e.Description()),
                   vb::vbExclamation, kTitolo, this);
        return;
    }
    // The recordset goes before the connection it is bound to, and each has its own error trap, so
    // a failure on the first does not keep the second open.
    const auto chiudi = qScopeGuard([&] {
        vb::IgnoraErrori("the recordset may be closed", [&] {
            if (EsisteRecordset(recordset)) ChiudiRecordset(recordset);
        });
        vb::IgnoraErrori("closing what is open", [&] { ChiudiDatabase(connessione, false); });
    });
    sessione_ = std::make_unique<SessioneAssistenza>(
        SessioneAssistenza::Vista{etcUserInfo, etcFTPInfo, barProgress, nullptr});
    // Given before connecting, so that a request to close the window can already be noticed during
    // the connection.
    sessione_->ImpostaFine([this] { return chiusuraRichiesta(); });
    sessione_->ConnettiServizio(QStringLiteral("RICEZIONE"));
    // Copied now because the session is destroyed before the last test that needs it.
    const bool ricevute = !sessione_->lFtpErrore;
    if (ricevute) riceviRisposte();
    // Reached after a failed connection too, and after every early return of riceviRisposte, which
    // therefore never disconnects by itself.
    sessione_->DisconnettiServizio();
    sessione_->ChiudiFtp();
    sessione_.reset();
    if (ricevute && !chiudere_) CaricaCronologia();
}

// Needs sessione_ connected and the log recordset open, both prepared by CercaRisposte.
void frmServizioAssistenza::riceviRisposte() {
    SessioneAssistenza& s = *sessione_;
    etcUserInfo->setText(QStringLiteral("Ricerca nuovi messaggi..."));
    const int elencato = s.AttendiFtp(s.objFtp()->EnumFiles());
    // Tested before the result, so that a wait cut short by closing the window shows no error.
    if (chiudere_) return;
    if (elencato != 0) {
        vb::MsgBox(QStringLiteral("Impossibile leggere i messaggi del Servizio Assistenza: %1, ritentare.")
                       .arg(s.objFtp()->DescrizioneUltimoEsito(elencato)),
                   vb::vbExclamation, kTitolo, this);
        return;
    }
    // There may be no list at all: n then stays 0, and the user is told there are no new messages.
    ftp::ElencoFile* elenco = s.objFtp()->Files();
    long n = 0;
    if (elenco) {
        // The count is read after the filter, so the question below speaks of the list as the
        // filter leaves it. The size returned becomes the length of the progress bar.
        s.nDimensioneTrasferimento = RicezioneAssistenza::FiltraRisposte(
            *elenco, qdGestioneTabelle::Recordset(RicezioneAssistenza::kRecordset));
        n = elenco->Count();
    }
    if (n == 0) {
        vb::MsgBox(QStringLiteral("Nessun messaggio nuovo!"), vb::vbInformation, kTitolo, this);
        return;
    }
    if (vb::MsgBox(QString::number(n) +
                       (n == 1 ? QStringLiteral(" nuovo messaggio") : QStringLiteral(" nuovi messaggi")) +
                       QStringLiteral(" dal Servizio Assistenza.\r\nSi desidera riceverl") +
                       (n == 1 ? QStringLiteral("o") : QStringLiteral("i")) + QStringLiteral(" adesso?"),
                   vb::vbYesNo | vb::vbInformation, kTitolo, this) != vb::vbYes)
        return;
    barProgress->setMinimum(0);
    // The bar counts in int: 3000000000 is cut to 2147483647. A total of 0 becomes 1, because Qt
    // shows a bar with equal minimum and maximum of 0 as a busy indicator.
    barProgress->setMaximum(int(qBound(qint64(1), s.nDimensioneTrasferimento, qint64(INT_MAX))));
    barProgress->setValue(0);
    barProgress->setProperty("Tag", QStringLiteral("0"));
    barProgress->show();
    const RicezioneAssistenza::Esito esito =
        RicezioneAssistenza::Ricevi(s, *elenco, barProgress, etcUserInfo);
    barProgress->hide();
    const QString messaggio = RicezioneAssistenza::MessaggioEsito(esito);
    // An empty text means the outcome has nothing to report.
    if (!messaggio.isEmpty() && !chiudere_) vb::MsgBox(messaggio, vb::vbExclamation, kTitolo, this);
}
