/*
 * Runs a Python FTP server as a child process and talks to it only through its command line and
 * its two output channels. The constructor turns the options into arguments, then blocks until the
 * child prints a line "PORTA <number>"; that number is what Host() and Avviato() rest on. A failed
 * start throws nothing: the port stays 0, so a test has to ask Avviato() first.
 */
#include "ServerFtp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Debian's interpreter, which has python3-pyftpdlib, before any other on PATH.
QString interprete() {
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

}  // namespace

ServerFtp::ServerFtp(const Opzioni& o) : processo_(std::make_unique<QProcess>()) {
    QStringList argomenti{QStringLiteral(CORVANE_SOURCE_DIR "/tests/support/server-ftp.py")};
    if (o.muto) {
        argomenti << QStringLiteral("--muto");
    } else {
        argomenti << QStringLiteral("--radice") << o.radice << QStringLiteral("--utente") << o.utente
                  << QStringLiteral("--password") << o.password;
        if (o.senzaMlsd) argomenti << QStringLiteral("--senza-mlsd");
        if (!o.certificato.isEmpty()) argomenti << QStringLiteral("--certificato") << o.certificato;
        if (o.lento > 0) argomenti << QStringLiteral("--lento") << QString::number(o.lento);
        // Zero is a real value here and is passed on; only a negative one leaves the option out,
        // unlike lento and elencoEnorme, where 0 does.
        if (o.fermaDopo >= 0) argomenti << QStringLiteral("--ferma-dopo") << QString::number(o.fermaDopo);
        if (o.comandi) argomenti << QStringLiteral("--comandi");
        if (o.pieno) argomenti << QStringLiteral("--pieno");
        if (o.soloAuthTls) argomenti << QStringLiteral("--solo-auth-tls");
        if (o.elencoEnorme > 0)
            argomenti << QStringLiteral("--elenco-enorme") << QString::number(o.elencoEnorme);
    }
    processo_->start(interprete(), argomenti);
    if (!processo_->waitForStarted(10000)) return;
    QDeadlineTimer limite(15000);
    QByteArray uscita;
    // The line may come in pieces, so they are gathered under one 15 s limit for the whole wait,
    // not per read.
    while (!limite.hasExpired() && !uscita.contains('\n')) {
        if (!processo_->waitForReadyRead(int(qMax<qint64>(1, limite.remainingTime())))) break;
        uscita += processo_->readAllStandardOutput();
    }
    // With "PORTA 2121" the port becomes 2121; without a newline, left(-1) keeps all that came,
    // and any other text leaves 0.
    const QByteArray riga = uscita.left(uscita.indexOf('\n')).trimmed();
    if (riga.startsWith("PORTA ")) porta_ = riga.mid(6).toInt();
}

ServerFtp::~ServerFtp() {
    Uccidi();
}

QString ServerFtp::Host() const {
    return QStringLiteral("127.0.0.1:%1").arg(porta_);
}

void ServerFtp::Uccidi() {
    // Lets the destructor follow an explicit Uccidi(). The port is kept, so Avviato() stays true
    // after the kill.
    if (processo_->state() == QProcess::NotRunning) return;
    processo_->kill();
    processo_->waitForFinished(5000);
}

QString ServerFtp::Registro() {
    // Each read empties the channel, so the pieces add up in registro_ and every call answers the
    // whole log so far.
    registro_ += QString::fromUtf8(processo_->readAllStandardError());
    return registro_;
}

QString ServerFtp::CreaCertificato(const QString& cartella) {
    const QString chiave = QDir(cartella).filePath(QStringLiteral("chiave.pem"));
    const QString certificato = QDir(cartella).filePath(QStringLiteral("certificato.pem"));
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
             "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", chiave, "-out", certificato});
    // Also false when openssl could not be started.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    QFile c(certificato), k(chiave), pem(QDir(cartella).filePath(QStringLiteral("server.pem")));
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly) || !pem.open(QIODevice::WriteOnly))
        return QString();
    pem.write(c.readAll() + k.readAll());
    return pem.fileName();
}
