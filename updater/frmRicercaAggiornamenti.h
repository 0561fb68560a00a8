#pragma once
// The search window of the updater ("Aggiornamento automatico", objectName "frmRicerca", a
// class of its own name beside the program's function search): one search over the
// internet. At its first showing it connects to the update server with the words of the
// assistance account (folder word followed by "Update"), fetches "Update.lst", offers a
// newer version, downloads "<nomeaggiornamento>update.exe" with its signature
// "<nomeaggiornamento>update.exe.sig", checks the size and the signature, keeps a copy under
// "Aggiornamenti/" and puts the installer in place (Installatore.h); then it hides itself.
//
// "&Annulla" works in every step; every FTP step is bounded by the control's time limits; a
// cancel installs nothing.
#include "platform/com/Oggetto.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ftp {
class QDFtp;
}

class frmRicercaAggiornamenti : public QDialog {
    Q_OBJECT
  public:
    explicit frmRicercaAggiornamenti(QWidget* genitore = nullptr);
    ~frmRicercaAggiornamenti() override;

    // An installer was put in place by this search.
    bool EseguiAggiornamento = false;
    // The error the class passes on to its caller (a listed version that is no version).
    com::ErroreOggetto Errore;

    // The routines, in the order of a search.
    void EseguiRicerca();
    void Collegati();
    void ScaricaElenco();
    void ConfrontaVersioni();
    void ScaricaAggiornamento();
    void InterrompiRicerca();
    void ChiudiSessione();
    void Disconnetti();

  protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    // Esc while the search runs is a cancel.
    void reject() override;

  private:
    // Waits for the operation's completion; its status (0 success), lErrore follows it.
    int attendi(quint64 operazione);
    void erroreDownload(const QString& causa);

    QLabel* etcInfo_ = nullptr;
    QLabel* etcServer_ = nullptr;
    QLabel* etcFTP_ = nullptr;
    QProgressBar* barProgress_ = nullptr;
    QPushButton* cmdButton_ = nullptr;

    std::unique_ptr<ftp::QDFtp> objFtp_;
    bool avviata_ = false;
    bool lErrore_ = false;
    bool lInterrotto_ = false;
    qint64 nDimensione_ = 0;
    QString cUltimoMessaggio_;
    QString host_;
    QString cartella_;
};
