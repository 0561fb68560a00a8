#pragma once
// A real FTP server for one test: Debian's pyftpdlib run by tests/support/server-ftp.py on
// 127.0.0.1, on a free port, with the shape the test asks for (MLSD off, TLS required, slow or
// stopping transfers, a mute server, every command logged). The server is stopped when the object goes;
// Uccidi kills it at once, as a crash would.
#include <QProcess>
#include <QString>
#include <memory>

class ServerFtp {
  public:
    struct Opzioni {
        QString radice;  // the user's folder
        QString utente = QStringLiteral("corvane");
        QString password = QStringLiteral("Segreta-2718");
        bool senzaMlsd = false;
        QString certificato;  // a PEM with the certificate and its key: TLS required
        int lento = 0;        // bytes per second of a transfer
        qint64 fermaDopo = -1;
        bool muto = false;
        bool comandi = false;      // every command received in the log ("<- USER corvane")
        qint64 elencoEnorme = 0;   // every folder listed as that many bytes of made-up files
        bool pieno = false;        // every upload refused with 552 (the user's quota used up)
        bool soloAuthTls = false;  // with TLS: "AUTH SSL" answered 504, "AUTH TLS" taken
    };
    explicit ServerFtp(const Opzioni& opzioni);
    ~ServerFtp();

    bool Avviato() const { return porta_ > 0; }
    int Porta() const { return porta_; }
    // "127.0.0.1:<port>"
    QString Host() const;
    void Uccidi();
    // What the server wrote on its error channel (its log).
    QString Registro();

    // A self-signed certificate for 127.0.0.1 with its key, written into the folder by the
    // openssl program; the PEM's path, empty when it could not be made.
    static QString CreaCertificato(const QString& cartella);

  private:
    std::unique_ptr<QProcess> processo_;
    int porta_ = 0;
    QString registro_;
};
