/*
 * Reads the state of the network through Qt and words system error codes as error objects. Refresh
 * gathers everything into local values and then stores them in the members, which the inline
 * getters of the header return; until it is called they give false and an empty name, and
 * afterwards they show the moment of the last call. The dialling operations neither read nor
 * change that state. ProcessError and GetWinApiDesc are static and need no object.
 */
#include "updater/CWinInetConnection.h"

#include "platform/os/ErroreSistema.h"

#include <QNetworkInformation>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>

bool CWinInetConnection::SetGlobalOnline() {
    return false;
}
bool CWinInetConnection::SetGlobalOffline() {
    return false;
}
bool CWinInetConnection::GoOnline(const QString&, QWidget*) {
    return false;
}
bool CWinInetConnection::HangUp() {
    return false;
}
bool CWinInetConnection::Dial(QWidget*, const QString&, long, bool) {
    return false;
}
void CWinInetConnection::AutodialHangup() {}
bool CWinInetConnection::Autodial(QWidget*, long, bool) {
    return false;
}

void CWinInetConnection::Refresh() {
    // These defaults are stored when no network information is available, so a later Refresh
    // clears old values instead of keeping them.
    bool connesso = false, configurata = false, offline = false, lan = false, modem = false;
    QString nome;
    // The backend has to be loaded first, because instance() gives null until one is.
    if (QNetworkInformation::loadDefaultBackend()) {
        if (QNetworkInformation* info = QNetworkInformation::instance()) {
            const auto raggiungibile = info->reachability();
            connesso = raggiungibile == QNetworkInformation::Reachability::Online;
            // A network that reaches only the local machine or site counts as configured but not
            // as connected. With Unknown, connected, configured and offline are all false.
            configurata = raggiungibile != QNetworkInformation::Reachability::Unknown &&
                          raggiungibile != QNetworkInformation::Reachability::Disconnected;
            offline = raggiungibile == QNetworkInformation::Reachability::Disconnected;
            switch (info->transportMedium()) {
                case QNetworkInformation::TransportMedium::Ethernet:
                case QNetworkInformation::TransportMedium::WiFi:
                    lan = true;
                    break;
                case QNetworkInformation::TransportMedium::Cellular:
                    modem = true;
                    break;
                default:
                    break;
            }
            nome = info->backendName();
        }
    }
    // The proxy is asked for even without a network backend. The address only selects the rule for
    // https; the first entry is the preferred one, and NoProxy there means a direct connection.
    const QList<QNetworkProxy> proxy = QNetworkProxyFactory::systemProxyForQuery(
        QNetworkProxyQuery(QUrl(QStringLiteral("https://www.example.com/"))));
    proxy_ = !proxy.isEmpty() && proxy.first().type() != QNetworkProxy::NoProxy;
    connesso_ = connesso;
    configurata_ = configurata;
    offline_ = offline;
    lan_ = lan;
    modem_ = modem;
    nome_ = nome;
}

QString CWinInetConnection::GetWinApiDesc(long lErrNumber) {
    // The upper limit keeps the cast to int from changing the number where long has 64 bits.
    if (lErrNumber <= 0 || lErrNumber > 0x7fffffffL) return QString();
    return os::DescrizioneErroreSistema(int(lErrNumber));
}

com::ErroreOggetto CWinInetConnection::ProcessError(const QString& operazione, long codice) {
    if (codice < 1) return {};
    // 12000 itself still takes the Win32API prefix; 12001 is the first code with the other.
    const QString tipo =
        codice <= 12000 ? QStringLiteral("Win32API Error: ") : QStringLiteral("WinInet API Error: ");
    return {kPrimoErrore + codice, tipo + QString::number(codice) + u' ' + GetWinApiDesc(codice),
            QStringLiteral("CWinInetConnection.") + operazione};
}
