#include "platform/os/IstanzaUnica.h"

#include "platform/os/Cartelle.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace os {

namespace {
const QByteArray kRichiesta = QByteArrayLiteral("ATTIVA\n");
}

struct IstanzaUnica::Stato {
    QString nome;
    QString cartella;
    std::unique_ptr<QLockFile> blocco;
    std::unique_ptr<QLocalServer> server;
};

IstanzaUnica::IstanzaUnica(const QString& nome, QObject* parent)
    : QObject(parent), s_(std::make_unique<Stato>()) {
    s_->nome = nome;
}

IstanzaUnica::~IstanzaUnica() {
    if (s_->server) s_->server->close();
    if (s_->blocco) s_->blocco->unlock();
}

QString IstanzaUnica::FileBlocco() const {
    const QString cartella = s_->cartella.isEmpty() ? CartellaTemporaneaAbituale() : s_->cartella;
    return cartella.isEmpty() ? QString() : cartella + QStringLiteral("QD-%1.EXEC").arg(s_->nome);
}

QString IstanzaUnica::NomeServer() const {
    const QString cartella = s_->cartella.isEmpty() ? CartellaTemporaneaAbituale() : s_->cartella;
    return cartella.isEmpty() ? QString() : cartella + QStringLiteral("%1.socket").arg(s_->nome);
}

bool IstanzaUnica::Prima() const {
    return s_->blocco && s_->blocco->isLocked();
}

bool IstanzaUnica::Acquisisci(QString* errore) {
    if (Prima()) return true;
    // Every run must find the lock in the same place: the usual private temporary folder, or,
    // when another user holds that name, the user's own state folder (never a fresh folder of
    // this run, which no other run would look at).
    s_->cartella = CartellaTemporaneaAbituale();
    if (s_->cartella.isEmpty()) s_->cartella = CartellaWindows();
    auto blocco = std::make_unique<QLockFile>(FileBlocco());
    // Only a lock whose process has ended is stale: a long-running first instance keeps it.
    blocco->setStaleLockTime(0);
    if (blocco->tryLock(0)) {
        s_->blocco = std::move(blocco);
        // Holding the lock, any socket left by a crashed instance can go.
        QLocalServer::removeServer(NomeServer());
        s_->server = std::make_unique<QLocalServer>();
        s_->server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(s_->server.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* c = s_->server->nextPendingConnection()) {
                connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
                connect(c, &QLocalSocket::readyRead, this, [this, c] {
                    if (c->readAll().contains(kRichiesta)) emit RichiestaAttivazione();
                });
            }
        });
        if (!s_->server->listen(NomeServer()) && errore)
            *errore = QStringLiteral("Impossibile attendere le richieste delle altre istanze: %1")
                          .arg(s_->server->errorString());
        return true;
    }
    // Another instance runs: ask it to come to the front, then this start ends.
    QLocalSocket socket;
    socket.connectToServer(NomeServer());
    if (socket.waitForConnected(2000)) {
        socket.write(kRichiesta);
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
    }
    if (errore) *errore = QStringLiteral("Il programma è già in esecuzione");
    return false;
}

}  // namespace os
