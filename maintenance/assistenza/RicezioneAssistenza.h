#pragma once
// The replies of the assistance service: which remote names are replies to requests of the
// log, their reception one by one, and the status of a practice.
//
// A reply counts only when its name has the service's form (ProtocolloAssistenza::
// NomeRisposta) and its protocol is in the log. Each one is downloaded to a fixed local name,
// checked (every entry a plain name that stays inside its folder, "RICHIESTA.TMP" present)
// and unpacked into its own folder, temporary folder + "Corvane/<protocol>/", so that the
// attachments of every reply stay; it is then logged in a transaction of its own, and only
// after the commit is it marked on the server (renamed "__" + name, a test reply deleted). A
// reply that fails any step gets no row and stays on the server as it was; the caller is told
// which and why.
#include "platform/ftp/ElencoFile.h"

#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;
class SessioneAssistenza;

namespace db {
class Recordset;
}

namespace RicezioneAssistenza {

// The log, its connection and the recordsets the reception and the status use.
inline const QString kConnessione = QStringLiteral("dbSupporto");
inline const QString kRecordset = QStringLiteral("rsSupporto");
inline const QString kSqlLog = QStringLiteral("SELECT * FROM ServizioAssistenza WHERE Programma = 'Corvane'");

// The folder of a reply's files: temporary folder + "Corvane/" + protocol + "/".
QString CartellaRisposta(const QString& protocollo);

// Moves the log to the first row of the protocol (compared as the archives compare texts);
// false (at EOF) when there is none.
bool TrovaProtocollo(db::Recordset& log, const QString& protocollo);

// Keeps in the listing only the replies to requests of the log, from the last item to the
// first as the original does, and answers the sum of their sizes.
qint64 FiltraRisposte(ftp::ElencoFile& elenco, db::Recordset& log);

struct Esito {
    int ricevute = 0;
    QStringList scartate;    // "name: cause" of each reply left on the server
    QStringList nonSegnate;  // replies logged that could not be marked on the server
};
// Receives the replies of the listing (the session connected to "RICEZIONE", the log open as
// kRecordset on kConnessione). The bar's tag grows by each reply's size.
Esito Ricevi(SessioneAssistenza& sessione, ftp::ElencoFile& elenco, QProgressBar* barra, QLabel* etcUserInfo);
// The message for what was left on the server; empty when everything went through.
QString MessaggioEsito(const Esito& esito);

// Every log row of the protocol gets the latest DataOra of the protocol as DataUltimoMsg and
// the state. Needs kConnessione open. Raises the archive's errors.
void AggiornaStatoPratica(const QString& protocollo, const QString& stato);

}  // namespace RicezioneAssistenza
