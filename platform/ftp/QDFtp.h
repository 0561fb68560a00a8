#pragma once
// QDFtp: the FTP client control of one connection, for the assistance service and for the
// updater library. Every operation returns at once and ends with its completion event on the
// thread of the object (the UI thread), delivered through the event loop, never from inside
// the call that started it; the transfers run on libcurl's multi interface, driven from the
// event loop by socket notifiers and a timer, so nothing here starts a thread.
//
// Use, in the order the callers follow:
//     ftp::QDFtp ftp;
//     ftp.RemoteHost("ftp.example.it"); ftp.UserName(u); ftp.Password(p); ftp.SessionMode(1);
//     const quint64 op = ftp.Connect();            // 0: refused, see UltimoErrore()
//     ... ftp::AttesaFtp::Attendi(ftp, op) ...   // or wait for OnConnect / Completata
//     ftp.SetCurrentDirectory("base/ASSISTENZA/INVIO"); UploadFile(...); RenameFile(...);
//     ftp.QuitSession(); ftp.CloseConnection();
//
// Members keep the names of the control they replace; what this one adds is marked below.
// - Each operation answers a token (a number never given twice by the object) and its
//   completion is the signal Completata(token, status) followed by the operation's own event
//   (OnConnect ... OnQuitSession) with the status: 0 success, otherwise a failure whose code
//   is libcurl's (CURLcode: 28 a time limit, 42 an Abort, 67 login refused...) or one of
//   kStato* below; DescrizioneStato gives it in Italian. EsitoOperazione(token) keeps the
//   status of recent operations, so that a wait started after the completion still sees it.
// - An operation started while Busy, or with a name that is not one plain name of the
//   current folder, is refused: the answer is 0 and UltimoErrore() says why.
// - Connect logs in (the connection is kept and reused; libcurl reconnects by itself when the
//   server has dropped it); SetCurrentDirectory changes the folder that every later operation
//   works in ("a/b" below the current one, "/a" from the server's root, ".." one level up),
//   checked by the server's CWD; DeleteFile, RenameFile run DELE and RNFR/RNTO there;
//   EnumFiles lists it by MLSD when the server's FEAT offers MLST, else by LIST.
// - DownloadFile writes the local file through a temporary name: a failed download leaves
//   the previous file as it was. It takes at most the bytes the caller expects; a listing
//   is held in memory up to 16 MB, a larger one fails with kStatoElencoTroppoGrande. UploadFile reports a
//   failure also when the bytes sent differ from the file's size (kStatoTrasferimentoIncompleto).
// - TLS is asked for (AUTH TLS) and required for the login: a server that refuses it gets
//   neither the user name nor the password (kStatoTlsRifiutato), unless the account allows
//   plain FTP (ConsentiInChiaro). The server's certificate and name are verified; a server
//   that offers TLS with a certificate that does not verify is refused, never used in clear.
//   Data connections are protected too where the server accepts PROT P. Credentials reach libcurl only as
//   user name and password, never in a URL.
// - Time limits: the connection and login within ImpostaTempiLimite's first value (30 s),
//   and no answer or no byte moving for its second (60 s): either ends the operation with
//   status 28.
// - Abort stops the running operation through the transfer callback; it always ends with a
//   failing completion (status 42).
// - SessionProtocolMessage gives every command sent (type 0), every answer (1, or 2 for an
//   answer of 400 and above) and libcurl's own notes (3); the argument of PASS reads "****"
//   and the password never appears in any message.
// - SessionState values and texts are the ones of TestoStato.
#include "platform/ftp/ElencoFile.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace ftp {

class QDFtp : public QObject {
    Q_OBJECT
  public:
    // Failure statuses of our own (libcurl's codes stay below 100).
    static constexpr int kStatoTrasferimentoIncompleto = 1001;  // bytes sent other than the file's
    static constexpr int kStatoFileLocale = 1002;               // the local file cannot be read or written
    static constexpr int kStatoChiuso = 1003;                   // the object was closed while it ran
    static constexpr int kStatoRifiutata = 1004;                // the operation was refused (token 0)
    static constexpr int kStatoTroppoGrande = 1005;             // a download beyond the size expected
    static constexpr int kStatoElencoTroppoGrande = 1006;       // a listing beyond any folder of ours
    static constexpr int kStatoTlsRifiutato = 1007;             // no TLS, and plain FTP not allowed

    enum class Operazione {
        Nessuna,
        Connect,
        SetCurrentDirectory,
        DeleteFile,
        RenameFile,
        DownloadFile,
        EnumFiles,
        UploadFile,
        QuitSession
    };

    explicit QDFtp(QObject* genitore = nullptr);
    ~QDFtp() override;

    // --- account, written before Connect -------------------------------------------------
    // The server, "name" or "name:port".
    QString RemoteHost() const { return host_; }
    void RemoteHost(const QString& host) { host_ = host; }
    QString UserName() const { return utente_; }
    void UserName(const QString& utente) { utente_ = utente; }
    void Password(const QString& password) { password_ = password; }
    // 1: passive data connections (EPSV, else PASV), the only mode there is; other values are
    // kept and read back but change nothing.
    int SessionMode() const { return modo_; }
    void SessionMode(int modo) { modo_ = modo; }
    // (Added.) Plain FTP allowed for this account: a server that refuses TLS then gets the
    // login in clear. Off by default: the login then ends with kStatoTlsRifiutato before the
    // user name is sent.
    bool InChiaroConsentito() const { return inChiaro_; }
    void ConsentiInChiaro(bool consenti) { inChiaro_ = consenti; }

    // --- operations: a token, 0 when refused ---------------------------------------------
    quint64 Connect();
    quint64 SetCurrentDirectory(const QString& cartella);
    quint64 DeleteFile(const QString& nome);
    quint64 RenameFile(const QString& vecchio, const QString& nuovo);
    // sovrascrivi: true replaces an existing local file (false refuses one that exists).
    // massimo: the most bytes the caller expects; a larger file ends the download
    // (kStatoTroppoGrande) and leaves the local file as it was.
    quint64 DownloadFile(const QString& remoto, const QString& locale, bool sovrascrivi, qint64 massimo);
    quint64 EnumFiles();
    // riprendi has no effect (an upload always writes the whole file).
    quint64 UploadFile(const QString& locale, const QString& remoto, bool riprendi);
    // Sends QUIT; the connection is then closed.
    quint64 QuitSession();
    // Stops the running operation (nothing when none runs).
    void Abort();
    // Ends the connection (without QUIT) and any operation still running; the last call.
    void CloseConnection();

    // --- state ----------------------------------------------------------------------------
    bool Busy() const;
    // The listing of the last successful EnumFiles; nullptr before one, and after one failed.
    ElencoFile* Files() const { return elenco_.get(); }
    // The folder the operations work in, as the URL path below the login folder.
    QString CurrentDirectory() const;
    // Bytes moved by the last download or upload.
    qint64 BytesTrasferiti() const { return trasferiti_; }
    // The running operation's token (0 when none) and kind.
    quint64 OperazioneInCorso() const;
    Operazione TipoOperazioneInCorso() const;
    // The status of a recent operation that has ended; nullopt while it runs or when unknown.
    std::optional<int> EsitoOperazione(quint64 operazione) const;
    // Why the last refused call was refused (number 0 when the last call was accepted).
    struct Errore {
        int numero = 0;
        QString descrizione;
    };
    const Errore& UltimoErrore() const { return errore_; }
    // The session state's text (SessionState 0 to 18; empty for any other value).
    static QString TestoStato(int stato);
    // A completion status in Italian, for messages and logs ("" for 0).
    static QString DescrizioneStato(int stato);
    // The status of the operation that ended last, as DescrizioneStato, with what it met: the
    // server (and the user of a refused login), the remote file or folder, the system's cause
    // ("il server ha rifiutato il collegamento", "spazio su disco esaurito" for the local file)
    // and the server's own refusal ("risposta del server: "552 ...""). For messages.
    QString DescrizioneUltimoEsito(int stato) const;

    // --- settings of this control ---------------------------------------------------------
    // Time limits in milliseconds: connection and login, and silence (no answer, no byte).
    // Values below 1000 count as 1000 (libcurl counts the silence in whole seconds).
    void ImpostaTempiLimite(int connessioneMs, int inattivitaMs);
    // A file of certificate authorities to verify TLS servers with (empty: the system's).
    void ImpostaCertificati(const QString& file) { certificati_ = file; }

  signals:
    void Completata(quint64 operazione, int AsyncResultStatus);
    void OnConnect(int AsyncResultStatus);
    void OnSetCurrentDirectory(int AsyncResultStatus);
    void OnDeleteFile(int AsyncResultStatus);
    void OnRenameFile(int AsyncResultStatus);
    void OnDownloadFile(int AsyncResultStatus);
    void OnEnumFiles(int AsyncResultStatus);
    void OnUploadFile(int AsyncResultStatus);
    void OnQuitSession(int AsyncResultStatus);
    void OnDataTransferProgress(qint64 lngBytesTransferred);
    void OnStateChange(int SessionState);
    void SessionProtocolMessage(const QString& strMessage, int MessageType);

  private:
    struct Stato;
    friend struct Stato;
    quint64 avvia(Operazione tipo, const QString& nome = {}, const QString& altro = {}, bool flag = false,
                  qint64 massimo = 0);
    bool rifiuta(int numero, const QString& descrizione);

    QString host_, utente_, password_, certificati_;
    int modo_ = 1;
    bool inChiaro_ = false;
    std::unique_ptr<ElencoFile> elenco_;
    qint64 trasferiti_ = 0;
    Errore errore_;
    QString dettaglio_;  // what the last operation that failed met
    std::unique_ptr<Stato> s_;
};

}  // namespace ftp
