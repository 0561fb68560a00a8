#pragma once
// The FTP session of the assistance window: connecting to the service's folder, the waits for
// each operation of the FTP control, the upload of a request under a temporary name and its
// rename once complete, the interruption, the goodbye and the closing, with the progress
// shown on the window's progress frame.
//
// Every wait belongs to the operation it started and is bounded (the control's time limits,
// and the end the window asks for when it closes). A request is complete on the server only
// when its upload ended well with every byte of the file: otherwise the temporary name is
// deleted and no ".QDB" name is ever made.
#include "platform/ftp/QDFtp.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QWidget;

class SessioneAssistenza : public QObject {
    Q_OBJECT
  public:
    // What the session shows, on the window's progress frame (any of them may be missing).
    struct Vista {
        QLabel* etcUserInfo = nullptr;
        QLabel* etcFTPInfo = nullptr;
        QProgressBar* barProgress = nullptr;
        QWidget* cmdInterrompi = nullptr;
    };
    explicit SessioneAssistenza(const Vista& vista, QObject* genitore = nullptr);
    ~SessioneAssistenza() override;

    // The window's state the session shares.
    bool lFtpErrore = false;     // the last operation failed
    bool lFtpAnnullato = false;  // the user interrupted
    qint64 nDimensioneTrasferimento = 0;
    QString cProtocollo;

    // Connects and enters base folder + "ASSISTENZA/" + cCartella; lFtpErrore on failure,
    // with the connection message unless the user interrupted.
    void ConnettiServizio(const QString& cCartella);
    // Waits for the operation; lFtpErrore becomes whether it failed. The status.
    int AttendiFtp(quint64 operazione);
    // Uploads the package for cProtocollo (nothing when lFtpErrore is set).
    void InviaPacchetto(const QString& cFile);
    void DisconnettiServizio();
    void ChiudiFtp();
    // The user's interruption: the running operation is aborted.
    void Interrompi();

    ftp::QDFtp* objFtp() const { return ftp_.get(); }
    // The cause of the last failure, in Italian (empty when none).
    const QString& CausaErrore() const { return causa_; }
    // The transfer clock, for the rate: started, and paused while no transfer runs.
    void AvviaOrologio();
    void SospendiOrologio();
    void RiprendiOrologio();
    double Secondi() const;

    // The wait ends, as failed, when this answers true (the window is closing).
    void ImpostaFine(std::function<bool()> fine) { fine_ = std::move(fine); }

    // Tests: the time limits and the certificate authorities of the next connections
    // (0 and empty restore the defaults).
    static void ImpostaTempiLimite(int connessioneMs, int inattivitaMs);
    static void ImpostaCertificati(const QString& file);

  private:
    void progresso(qint64 byte);
    void avanza(int passo);
    void mostra(QLabel* etichetta, const QString& testo);

    Vista vista_;
    std::unique_ptr<ftp::QDFtp> ftp_;
    std::function<bool()> fine_;
    QString causa_;
    QElapsedTimer orologio_;
    qint64 pausaMs_ = 0;
    QElapsedTimer pausa_;
};
