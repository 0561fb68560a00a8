#pragma once
// The names of the assistance service: the protocol that names a request (and its practice),
// the names its package takes on the server, and the names of the replies the service
// writes back, the only remote names the reception takes.
#include <QDateTime>
#include <QString>

namespace ProtocolloAssistenza {

// "yyyymmdd-" and the whole hundredths of a second since midnight, digits only
// ("20240131-4512300").
QString NuovoProtocollo(const QDateTime& adesso = QDateTime::currentDateTime());
// A protocol of test mode: it holds "PROVA" (exact case).
bool DiProva(const QString& protocollo);
// "Corvane-" + protocol + ".QDB": a complete request or reply on the server.
QString NomePacchetto(const QString& protocollo);
// "_Corvane-" + protocol + ".TMP": a request while it is being uploaded.
QString NomeTemporaneo(const QString& protocollo);
// "__" + the name: a reply already received.
QString NomeRicevuto(const QString& nome);
// A reply's name as the service writes it, in any case:
// ^CORVANE-[0-9]{8}-[0-9.,]{1,8}(PROVA)?\.QDB$
bool NomeRisposta(const QString& nome);
// The protocol of a reply's name: the name in capitals without "CORVANE-" and ".QDB".
QString ProtocolloRisposta(const QString& nome);

}  // namespace ProtocolloAssistenza
