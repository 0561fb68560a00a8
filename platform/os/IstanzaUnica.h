#pragma once
// The program's single-instance guard. The first start holds the lock file "QD-Corvane.EXEC"
// in the private temporary folder for its whole life and listens on a local socket of the
// same folder (so only this user reaches it). A later start finds the lock held, tells the
// running instance to come to the front, and is told to end.
#include <QObject>
#include <QString>
#include <memory>

namespace os {

class IstanzaUnica : public QObject {
    Q_OBJECT
  public:
    // nome is the program's name: the lock file is "QD-" nome ".EXEC".
    explicit IstanzaUnica(const QString& nome = QStringLiteral("Corvane"), QObject* parent = nullptr);
    ~IstanzaUnica() override;

    // True when this process is now the program's one instance (the lock is held until the
    // object is destroyed). False when another instance holds it: that instance has been asked
    // to show itself (when it could be reached) and this start should end silently. False
    // also when no private temporary folder is available (errore tells why).
    bool Acquisisci(QString* errore = nullptr);
    bool Prima() const;

    // The path of the lock file and of the socket.
    QString FileBlocco() const;
    QString NomeServer() const;

  signals:
    // Another start asked this instance to show its main window.
    void RichiestaAttivazione();

  private:
    struct Stato;
    std::unique_ptr<Stato> s_;
};

}  // namespace os
