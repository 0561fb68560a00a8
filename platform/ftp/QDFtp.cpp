/*
 * Drives FTP through libcurl's multi interface inside the Qt event loop, one operation at a time.
 * The public operations go through avvia, which checks the arguments, sets up the single easy
 * handle and adds it to the multi handle; socket events, a timer and a regular pulse then move it
 * on until leggiMessaggi or togli hands the result to termina. There the effects are applied, the
 * status is recorded and the signals are queued, so that slots run outside libcurl's callbacks.
 * Connection, current folder and recent outcomes live in Stato and last from one operation to the
 * next.
 */
#include "platform/ftp/QDFtp.h"

#include "platform/os/CopiaFile.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <deque>
#include <map>
#include <set>

namespace ftp {

namespace {

// Numbers that rifiuta stores in errore_ when an operation cannot start. They are apart from the
// statuses that Completata carries, since a refused operation has no completion.
constexpr int kNumeroOccupato = 1004;
constexpr int kNumeroArgomento = 5;
constexpr int kNumeroFileNonTrovato = 53;
constexpr int kNumeroAccesso = 75;
// A listing larger than this is not a folder of this service.
constexpr qsizetype kMassimoElenco = 16 * 1024 * 1024;
// The AUTH commands libcurl sends before it gives up TLS ("AUTH SSL", then "AUTH TLS").
constexpr int kTentativiAuth = 2;
// How long an Abort waits for the transfer callback before the transfer is taken off.
constexpr int kAttesaAbortMs = 250;
// While an operation runs its state machine is also run at this pace: libcurl 7.88 can wait
// for a step without a socket to watch or a timer (a passive reply read at once leaves the
// data connection unopened until something else moves).
constexpr int kPolsoMs = 200;

void inizializzaCurl() {
    // The static local makes the global initialisation run once in the process, however many
    // controls are created.
    static const bool fatto = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)fatto;
}

// One plain name of the current folder: what DELE, RNFR, RNTO, RETR and STOR may name.
bool nomeSemplice(const QString& nome) {
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String("..")) return false;
    // The name goes into a command line or a URL: a separator would lead out of the current
    // folder, and a line break would end the FTP command and begin another.
    for (const QChar c : nome)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

// The host is put into the URL without escaping, so the characters that would give the URL another
// meaning ("/", "@", "?", "#") must be kept out here. A port of up to five digits may follow, as
// in "server:2121".
bool hostValido(const QString& host) {
    static const QRegularExpression ammesso(
        QStringLiteral(R"(^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.-]+)(:\d{1,5})?$)"));
    return ammesso.match(host).hasMatch();
}

}  // namespace

// Everything that belongs to libcurl, with the state of the running operation. Its static
// callbacks receive the object as their data pointer, so it must stay at one address and outlive
// both handles. The fields of an operation are set by avvia, filled by the callbacks and evaluated
// by termina.
struct QDFtp::Stato {
    struct Notificatori {
        QSocketNotifier* lettura = nullptr;
        QSocketNotifier* scrittura = nullptr;
    };

    QDFtp* q;
    // Both handles exist or neither does: crea makes them on demand and chiudi clears them. They
    // are kept between operations because the multi handle holds the open connection, which lets
    // the next operation go on without a new login.
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    QTimer timer;
    QTimer timerAbort;
    QTimer polso;
    // The sockets libcurl wants watched at the moment, each with its read and write notifier. The
    // set below holds the sockets that are open, watched or not.
    std::map<curl_socket_t, Notificatori> notificatori;
    std::set<curl_socket_t> socket;
    quint64 contatore = 0;
    quint64 corrente = 0;
    Operazione tipo = Operazione::Nessuna;
    // True exactly while the easy handle is inside the multi handle; it must be cleared whenever
    // the handle is taken out.
    bool attiva = false;
    bool abortRichiesto = false;
    // Token and status of the latest operations, oldest first, for a caller that asks after the
    // completion was signalled.
    std::deque<std::pair<quint64, int>> esiti;
    // Folders: the current one and the one a SetCurrentDirectory asks for (URL segments).
    QStringList cartella, cartellaRichiesta;
    bool mlsd = false;
    QByteArrayList risposteConnessione;
    // The running transfer.
    std::unique_ptr<QSaveFile> scrittura;
    std::unique_ptr<QFile> lettura;
    qint64 dimensioneLocale = 0;
    QByteArray elenco;
    qint64 massimoScaricato = 0;
    // Why the callbacks stopped a transfer, when it was this object's own check.
    int fermato = 0;
    // What the running operation met, for the cause of its failure: the name it works on
    // (remote file or folder), the server's last refusal (a reply of 400 or more), and the
    // system's cause of a local file that could not be read or written.
    QString nomeRemoto;
    bool cartellaRemota = false;
    QString rifiutoServer;
    int erroreLocale = 0;
    QString fileLocale;
    // The login: an AUTH sent and its answer awaited, and how many were sent.
    bool attesaAuth = false;
    int authInviati = 0;
    qint64 ultimoProgresso = -1;
    curl_slist* comandiPrima = nullptr;
    curl_slist* comandiDopo = nullptr;
    int connessioneMs = 30000, inattivitaMs = 60000;

    // The slots capture this object, which is owned by q. The timers are its members and stop with
    // it, so no timeout can reach it after its end.
    explicit Stato(QDFtp* padre) : q(padre) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, q, [this] { azione(CURL_SOCKET_TIMEOUT, 0); });
        timerAbort.setSingleShot(true);
        QObject::connect(&timerAbort, &QTimer::timeout, q, [this] { togli(CURLE_ABORTED_BY_CALLBACK); });
        polso.setInterval(kPolsoMs);
        QObject::connect(&polso, &QTimer::timeout, q, [this] { pulsa(); });
    }

    // Runs the operation's state machine once whatever its sockets say.
    void pulsa() {
        // A timeout already under way may still arrive after the operation has ended or the
        // handles are gone.
        if (!attiva || !multi) return;
        int inCorso = 0;
        curl_multi_perform(multi, &inCorso);
        leggiMessaggi();
    }
    ~Stato() { chiudi(); }

    // --- the multi interface ---------------------------------------------------------------
    bool crea() {
        if (multi) return true;
        inizializzaCurl();
        multi = curl_multi_init();
        easy = curl_easy_init();
        // chiudi also copes with only one of the two handles made, so a failed attempt leaves both
        // null and the next operation tries again.
        if (!multi || !easy) {
            chiudi();
            return false;
        }
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Stato::suSocket);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Stato::suTimer);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        return true;
    }

    // Takes everything down. The sockets are shut first, so that libcurl's goodbye to a
    // server that no longer answers fails at once instead of waiting for it.
    void chiudi() {
        // The order matters: the timers stop first so that nothing drives a handle being freed,
        // the easy handle leaves the multi handle before either is cleaned up, and the notifiers
        // go last because libcurl may still call suSocket and chiudiSocket during the cleanup.
        // With the pointers set to null, a second call finds nothing left to free.
        timer.stop();
        timerAbort.stop();
        polso.stop();
        if (attiva && multi && easy) curl_multi_remove_handle(multi, easy);
        attiva = false;
        for (const curl_socket_t s : socket) ::shutdown(s, SHUT_RDWR);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        easy = nullptr;
        multi = nullptr;
        for (auto& [s, n] : notificatori) {
            delete n.lettura;
            delete n.scrittura;
        }
        notificatori.clear();
        liberaTrasferimento();
    }

    void liberaTrasferimento() {
        // Leaves nothing of the transfer behind, whether it ended, failed or did not start. A
        // QSaveFile still held here was not committed, so its data is thrown away. The command
        // lists can be freed only now because libcurl uses them in place while the transfer runs.
        fermato = 0;
        if (scrittura) scrittura->cancelWriting();
        scrittura.reset();
        lettura.reset();
        elenco.clear();
        curl_slist_free_all(comandiPrima);
        curl_slist_free_all(comandiDopo);
        comandiPrima = comandiDopo = nullptr;
    }

    void azione(curl_socket_t s, int maschera) {
        // A timer or notifier event can come after chiudi has dropped the handles.
        if (!multi) return;
        int inCorso = 0;
        curl_multi_socket_action(multi, s, maschera, &inCorso);
        leggiMessaggi();
    }

    void leggiMessaggi() {
        int rimasti = 0;
        while (multi) {
            CURLMsg* m = curl_multi_info_read(multi, &rimasti);
            if (!m) break;
            if (m->msg != CURLMSG_DONE || m->easy_handle != easy) continue;
            // The result is copied before the handle is removed, because the message belongs to
            // libcurl and does not survive that call. Taking the handle out of the multi handle is
            // also what allows it to be set up and added again for the next operation.
            const CURLcode esito = m->data.result;
            curl_multi_remove_handle(multi, easy);
            attiva = false;
            termina(esito);
        }
    }

    // The running transfer taken off by force (an Abort the callback did not see in time).
    void togli(int stato) {
        // If the operation has ended in the meantime there is nothing to take off, and termina
        // must not run twice for one token.
        if (!attiva || !multi) return;
        curl_multi_remove_handle(multi, easy);
        attiva = false;
        termina(stato);
    }

    // --- events, delivered through the event loop --------------------------------------------
    template <typename F>
    void posta(F&& f) {
        // Signals are queued and not emitted directly: libcurl's callbacks are often on the stack
        // here, and a slot that started, aborted or closed something would re-enter libcurl from
        // inside its own call.
        QMetaObject::invokeMethod(q, std::forward<F>(f), Qt::QueuedConnection);
    }
    void stato(int n) {
        QPointer<QDFtp> io(q);
        posta([io, n] {
            if (io) emit io->OnStateChange(n);
        });
    }
    void messaggio(QString testo, int tipoMessaggio) {
        // Covers a password that turns up in some other line, beyond the PASS command that traccia
        // has already replaced.
        if (q->password_.size() >= 4) testo.replace(q->password_, QStringLiteral("****"));
        QPointer<QDFtp> io(q);
        posta([io, testo, tipoMessaggio] {
            if (io) emit io->SessionProtocolMessage(testo, tipoMessaggio);
        });
    }

    // --- end of an operation -------------------------------------------------------------------
    void termina(int risultato) {
        timerAbort.stop();
        polso.stop();
        // An abort asked for by the caller wins over everything, even over a transfer that
        // finished just before it was noticed. Next comes the reason this object had for stopping:
        // scrivi returning 0 reaches this point as libcurl's write error, and fermato puts the
        // real cause in its place.
        int esito = abortRichiesto ? int(CURLE_ABORTED_BY_CALLBACK) : fermato != 0 ? fermato : risultato;
        // libcurl's refusal of an announced size and the check in scrivi on the bytes received are
        // reported as the same status.
        if (esito == CURLE_FILESIZE_EXCEEDED) esito = kStatoTroppoGrande;
        const Operazione t = tipo;
        curl_off_t byte = 0;
        switch (t) {
            case Operazione::Connect:
                if (esito == 0)
                    for (const QByteArray& r : risposteConnessione) {
                        // The lines gathered during the login include the answer to FEAT, where a
                        // feature stands on an indented line such as " MLST type*;size*;";
                        // trimming and upper case make it comparable. Without a match EnumFiles
                        // uses LIST.
                        const QByteArray parola = r.trimmed().toUpper();
                        if (parola.startsWith("MLST") || parola.startsWith("MLSD")) mlsd = true;
                    }
                break;
            case Operazione::SetCurrentDirectory:
                // The folder changes only after the server has accepted it; a failed change leaves
                // the previous one in force.
                if (esito == 0) cartella = cartellaRichiesta;
                break;
            case Operazione::DownloadFile:
                if (easy) curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &byte);
                q->trasferiti_ = byte;
                // errno is cleared so that erroreLocale can hold only what commit() itself met.
                errno = 0;
                // commit() puts the temporary file in the place of the target, and only for a
                // successful download. An uncommitted QSaveFile discards its data when it is
                // destroyed, so a failed download leaves an existing target untouched.
                if (esito == 0 && scrittura && !scrittura->commit()) {
                    esito = kStatoFileLocale;
                    erroreLocale = errno;
                }
                if (scrittura) fileLocale = scrittura->fileName();
                scrittura.reset();
                break;
            case Operazione::UploadFile:
                if (lettura) fileLocale = lettura->fileName();
                if (easy) curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &byte);
                q->trasferiti_ = byte;
                // The size was taken when the operation started; if a different number of bytes
                // went out, the remote file is not the one that was announced.
                if (esito == 0 && byte != dimensioneLocale) esito = kStatoTrasferimentoIncompleto;
                break;
            case Operazione::EnumFiles:
                // The old list goes even when the new listing fails, so the items of another
                // folder cannot be mistaken for the answer.
                q->elenco_.reset();
                if (esito == 0)
                    q->elenco_ = std::make_unique<ElencoFile>(mlsd ? ElencoFile::DaMlsd(elenco)
                                                                   : ElencoFile::DaList(elenco));
                break;
            case Operazione::QuitSession:
                // The server closes after QUIT: the connection is not used again.
                for (const curl_socket_t s : socket) ::shutdown(s, SHUT_RDWR);
                break;
            default:
                break;
        }
        long erroreRete = 0;
        // The system error belongs to this transfer and must be read before the next operation
        // reuses the handle.
        if (esito != 0 && easy) curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &erroreRete);
        q->dettaglio_ = esito == 0 ? QString() : dettaglio(esito, int(erroreRete));
        liberaTrasferimento();
        // The token is saved and the fields cleared before the signals are queued. With attiva
        // already false, a slot of Completata can start the next operation at once.
        const quint64 operazione = corrente;
        corrente = 0;
        tipo = Operazione::Nessuna;
        abortRichiesto = false;
        // At most 64 outcomes are kept; the token of an older one is then answered like an unknown
        // one.
        esiti.emplace_back(operazione, esito);
        while (esiti.size() > 64) esiti.pop_front();
        if (esito == 0) {
            if (t == Operazione::EnumFiles) stato(14);
            if (t == Operazione::DownloadFile) stato(16);
            if (t == Operazione::UploadFile) stato(18);
        }
        // After a QUIT or a failed login the control connection counts as closed (1); any other
        // end, failures included, returns to ready (0).
        stato(t == Operazione::QuitSession || (t == Operazione::Connect && esito != 0) ? 1 : 0);
        QPointer<QDFtp> io(q);
        // The values are captured because the fields may already describe a new operation when
        // this runs. Completata comes first and the signal of the single operation after it; the
        // pointer is tested again in between because a slot may have deleted the control.
        posta([io, operazione, esito, t] {
            if (!io) return;
            emit io->Completata(operazione, esito);
            if (!io) return;
            switch (t) {
                case Operazione::Connect:
                    emit io->OnConnect(esito);
                    break;
                case Operazione::SetCurrentDirectory:
                    emit io->OnSetCurrentDirectory(esito);
                    break;
                case Operazione::DeleteFile:
                    emit io->OnDeleteFile(esito);
                    break;
                case Operazione::RenameFile:
                    emit io->OnRenameFile(esito);
                    break;
                case Operazione::DownloadFile:
                    emit io->OnDownloadFile(esito);
                    break;
                case Operazione::EnumFiles:
                    emit io->OnEnumFiles(esito);
                    break;
                case Operazione::UploadFile:
                    emit io->OnUploadFile(esito);
                    break;
                case Operazione::QuitSession:
                    emit io->OnQuitSession(esito);
                    break;
                case Operazione::Nessuna:
                    break;
            }
        });
    }

    // What a failure met, after its status: the server (and the account, for a refused
    // login), the remote file or folder, the system's cause, the server's own refusal.
    QString dettaglio(int esito, int erroreRete) const {
        // These statuses come from the caller's own side, so naming the server or a file would
        // explain nothing.
        if (esito == CURLE_ABORTED_BY_CALLBACK || esito == kStatoChiuso || esito == kStatoRifiutata)
            return {};
        QStringList parti{esito == CURLE_LOGIN_DENIED
                              ? QStringLiteral("server %1, utente %2").arg(q->host_, q->utente_)
                              : QStringLiteral("server %1").arg(q->host_)};
        if (!nomeRemoto.isEmpty())
            parti << (cartellaRemota ? QStringLiteral("cartella remota '%1'")
                                     : QStringLiteral("file remoto '%1'"))
                         .arg(nomeRemoto);
        // For a local file the cause is the file's own error; the network's error number is left
        // out there, since it would point to the wrong place.
        const bool locale =
            esito == kStatoFileLocale || esito == CURLE_WRITE_ERROR || esito == CURLE_READ_ERROR;
        if (locale && !fileLocale.isEmpty()) {
            QString f = QStringLiteral("file locale '%1'").arg(fileLocale);
            if (erroreLocale != 0) f += QStringLiteral(": ") + os::DescrizioneErroreSistema(erroreLocale);
            parti << f;
        } else if (!locale && erroreRete != 0) {
            parti << os::DescrizioneErroreSistema(erroreRete);
        }
        if (!rifiutoServer.isEmpty()) {
            // The reply starts with its three-digit code, so "552 Quota exceeded" gives 552 and
            // the note on the space used up.
            const int codice = rifiutoServer.left(3).toInt();
            QString r = QStringLiteral("risposta del server: \"%1\"").arg(rifiutoServer);
            if (codice == 552 || codice == 452)
                r += QStringLiteral(", spazio esaurito sul server");
            else if (codice == 550)
                r += QStringLiteral(", file o cartella non disponibile sul server");
            parti << r;
        }
        return QStringLiteral(" (") + parti.join(QStringLiteral("; ")) + u')';
    }

    // --- URLs ------------------------------------------------------------------------------
    QByteArray url(const QStringList& segmenti, const QString& file = QString()) const {
        // The segment "/" stands for the server's root and is written "%2F", because the plain
        // slash after the host only separates it from a path relative to the login folder.
        // Segments "/" and "pub" with the file "a b" give "%2F/pub/a%20b" after the host. The
        // slash after each folder tells libcurl that it is a folder.
        QByteArray u = "ftp://" + q->host_.toUtf8() + '/';
        for (const QString& s : segmenti)
            u += (s == QLatin1String("/") ? QByteArray("%2F") : QUrl::toPercentEncoding(s)) + '/';
        if (!file.isEmpty()) u += QUrl::toPercentEncoding(file);
        return u;
    }

    // --- libcurl's callbacks ---------------------------------------------------------------
    static int suSocket(CURL*, curl_socket_t s, int cosa, void* dati, void*) {
        auto* st = static_cast<Stato*>(dati);
        // The entry is created the first time libcurl mentions a socket. The reference is used
        // until the end of the call, except after the removal, which erases the entry and returns
        // at once.
        auto& n = st->notificatori[s];
        const auto prepara = [st, s](QSocketNotifier*& notificatore, QSocketNotifier::Type tipoNot,
                                     int maschera) {
            if (!notificatore) {
                // Each notifier is made once and later only switched on or off, and its slot
                // reports the one direction it was created for.
                notificatore = new QSocketNotifier(s, tipoNot, st->q);
                QObject::connect(notificatore, &QSocketNotifier::activated, st->q,
                                 [st, s, maschera] { st->azione(s, maschera); });
            }
        };
        if (cosa == CURL_POLL_REMOVE) {
            // It may be the notifier being served now: disabled here, deleted later.
            for (QSocketNotifier* x : {n.lettura, n.scrittura})
                if (x) {
                    x->setEnabled(false);
                    x->deleteLater();
                }
            st->notificatori.erase(s);
            return 0;
        }
        prepara(n.lettura, QSocketNotifier::Read, CURL_CSELECT_IN);
        prepara(n.scrittura, QSocketNotifier::Write, CURL_CSELECT_OUT);
        n.lettura->setEnabled(cosa == CURL_POLL_IN || cosa == CURL_POLL_INOUT);
        n.scrittura->setEnabled(cosa == CURL_POLL_OUT || cosa == CURL_POLL_INOUT);
        return 0;
    }

    static int suTimer(CURLM*, long ms, void* dati) {
        auto* st = static_cast<Stato*>(dati);
        // A negative time means that no timer is wanted. The timer is started even for 0, so the
        // action runs from the event loop and not inside this callback, where libcurl must not be
        // called again. The cap keeps a long value within int.
        if (ms < 0)
            st->timer.stop();
        else
            st->timer.start(int(qMin<long>(ms, 1 << 30)));
        return 0;
    }

    static curl_socket_t apriSocket(void* dati, curlsocktype, curl_sockaddr* indirizzo) {
        const curl_socket_t s = ::socket(indirizzo->family, indirizzo->socktype, indirizzo->protocol);
        // Remembered so that chiudi and the end of a QUIT can shut the connection down; shutdown
        // leaves the descriptor open, and libcurl still closes it through chiudiSocket.
        if (s != CURL_SOCKET_BAD) static_cast<Stato*>(dati)->socket.insert(s);
        return s;
    }

    static int chiudiSocket(void* dati, curl_socket_t s) {
        // The number must leave the set before the socket is closed, since the system may give it
        // to another file at once.
        static_cast<Stato*>(dati)->socket.erase(s);
        return ::close(s);
    }

    static int progresso(void* dati, curl_off_t, curl_off_t giu, curl_off_t, curl_off_t su) {
        auto* st = static_cast<Stato*>(dati);
        // Any value other than 0 makes libcurl end the transfer; this is the ordinary way for an
        // Abort to take effect.
        if (st->abortRichiesto) return 1;
        qint64 byte = -1;
        if (st->tipo == Operazione::DownloadFile) byte = giu;
        if (st->tipo == Operazione::UploadFile) byte = su;
        // Only a changed count is signalled, as libcurl also calls this when nothing has moved.
        // The start value -1 lets a first count of 0 through.
        if (byte >= 0 && byte != st->ultimoProgresso) {
            st->ultimoProgresso = byte;
            QPointer<QDFtp> io(st->q);
            st->posta([io, byte] {
                if (io) emit io->OnDataTransferProgress(byte);
            });
        }
        return 0;
    }

    static size_t scrivi(char* dati, size_t dimensione, size_t quanti, void* utente) {
        auto* st = static_cast<Stato*>(utente);
        const size_t n = dimensione * quanti;
        if (st->tipo == Operazione::DownloadFile) {
            // Checked on the real bytes, because a server may announce no size or a wrong one.
            // With a limit of 1000 and 900 bytes written, a block of 200 would reach 1100: it is
            // refused whole, before anything of it is written.
            if (st->scrittura && st->scrittura->pos() + qint64(n) > st->massimoScaricato) {
                st->fermato = kStatoTroppoGrande;
                return 0;
            }
            errno = 0;
            // Returning anything but n makes libcurl stop with a write error, and errno, cleared
            // just before, then tells why the disk refused.
            if (!st->scrittura || st->scrittura->write(dati, qint64(n)) != qint64(n)) {
                st->erroreLocale = errno;
                return 0;
            }
        } else if (st->tipo == Operazione::EnumFiles) {
            if (st->elenco.size() + qsizetype(n) > kMassimoElenco) {
                st->fermato = kStatoElencoTroppoGrande;
                return 0;
            }
            st->elenco.append(dati, qsizetype(n));
        }
        // Operations that expect no data report the bytes as taken and drop them; any other answer
        // would make them fail.
        return n;
    }

    static size_t leggi(char* dati, size_t dimensione, size_t quanti, void* utente) {
        auto* st = static_cast<Stato*>(utente);
        if (!st->lettura) return CURL_READFUNC_ABORT;
        errno = 0;
        const qint64 letti = st->lettura->read(dati, qint64(dimensione * quanti));
        if (letti < 0) st->erroreLocale = errno;
        // A count of 0 tells libcurl that the file has ended, so a failed read needs the separate
        // abort value and cannot be passed on as 0.
        return letti < 0 ? size_t(CURL_READFUNC_ABORT) : size_t(letti);
    }

    static size_t intestazione(char* dati, size_t dimensione, size_t quanti, void* utente) {
        auto* st = static_cast<Stato*>(utente);
        const size_t n = dimensione * quanti;
        // Kept for termina, which searches these lines for the listing command; the limit of 500
        // bounds what a talkative server can pile up.
        if (st->tipo == Operazione::Connect && st->risposteConnessione.size() < 500)
            st->risposteConnessione << QByteArray(dati, qsizetype(n));
        // The answer to AUTH comes before libcurl sends the user name: a server that refuses
        // TLS gets neither the user nor the password, unless the account allows plain FTP.
        // (libcurl hands every answer line here before it acts on it.) libcurl asks "AUTH SSL"
        // first and, refused, "AUTH TLS": only a refusal of the second is the server's no.
        const QByteArray riga(dati, qsizetype(n));
        // A blank in fourth place marks the last line of a reply; lines such as "234-..." are
        // passed over and the wait goes on. attesaAuth was set by traccia when the command went
        // out.
        if (st->attesaAuth && riga.size() >= 4 && riga[3] == ' ') {
            st->attesaAuth = false;
            const bool accettato = riga.startsWith("234") || riga.startsWith("334");
            if (!accettato && st->authInviati >= kTentativiAuth && !st->q->inChiaro_) {
                // Returning 0 stops libcurl on this line, before its next command, and fermato
                // gives termina the status to report in place of a write error.
                st->fermato = kStatoTlsRifiutato;
                return 0;
            }
        }
        return n;
    }

    static int traccia(CURL*, curl_infotype tipoInfo, char* dati, size_t dimensione, void* utente) {
        auto* st = static_cast<Stato*>(utente);
        // The kinds passed on are 0 for a command sent, 1 for a reply, 2 for a reply that refuses
        // and 3 for libcurl's own notes. Transferred data and TLS records keep -1 and are ignored.
        int tipoMessaggio = -1;
        if (tipoInfo == CURLINFO_TEXT) tipoMessaggio = 3;
        if (tipoInfo == CURLINFO_HEADER_IN) tipoMessaggio = 1;
        if (tipoInfo == CURLINFO_HEADER_OUT) tipoMessaggio = 0;
        if (tipoMessaggio < 0) return 0;
        const QString testo = QString::fromUtf8(dati, qsizetype(dimensione));
        for (QString riga : testo.split(u'\n', Qt::SkipEmptyParts)) {
            riga = riga.trimmed();
            if (riga.isEmpty()) continue;
            int t = tipoMessaggio;
            if (t == 0 && riga.startsWith(QLatin1String("PASS"), Qt::CaseInsensitive))
                riga = QStringLiteral("PASS ****");
            if (t == 0 && riga.startsWith(QLatin1String("USER "), Qt::CaseInsensitive)) st->stato(4);
            if (t == 0 && riga.startsWith(QLatin1String("AUTH "), Qt::CaseInsensitive)) {
                st->attesaAuth = true;
                ++st->authInviati;
            }
            if (t == 1) {
                // A line that does not start with a number gives 0 and matches none of the tests
                // below.
                const int codice = riga.left(3).toInt();
                if (codice >= 400) {
                    t = 2;
                    st->rifiutoServer = riga.left(200);
                }
                if (codice == 230) st->stato(5);
                // Both codes open a transfer; the general state 12 is followed by the one that
                // fits the running operation.
                if (codice == 125 || codice == 150) {
                    st->stato(12);
                    if (st->tipo == Operazione::EnumFiles) st->stato(13);
                    if (st->tipo == Operazione::DownloadFile) st->stato(15);
                    if (st->tipo == Operazione::UploadFile) st->stato(17);
                }
            }
            if (t == 3 && riga.startsWith(QLatin1String("Connected to"))) st->stato(3);
            st->messaggio(riga, t);
        }
        return 0;
    }

    // The options every operation has.
    void impostaComuni(const QByteArray& indirizzo) {
        // The reset clears the options of the previous operation, such as upload mode or a command
        // list already freed, but leaves the live connection alone. Everything an operation relies
        // on must therefore be set again here or in avvia.
        curl_easy_reset(easy);
        curl_easy_setopt(easy, CURLOPT_URL, indirizzo.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
        // libcurl copies string options, so the temporary byte arrays may end with the statement.
        curl_easy_setopt(easy, CURLOPT_USERNAME, q->utente_.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, q->password_.toUtf8().constData());
        // TLS asked for always; whether a refusal ends the login is decided on the answer to
        // AUTH (intestazione), so that data connections are still protected where the server
        // allows it (PROT P).
        curl_easy_setopt(easy, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_DEFAULT));
        attesaAuth = false;
        authInviati = 0;
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!q->certificati_.isEmpty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, q->certificati_.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, 1L);
        // The data connection goes to the host of the control connection, whatever address a
        // passive reply names; a server behind address translation may name one that cannot be
        // reached.
        curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(connessioneMs));
        // libcurl counts these limits in whole seconds: 60000 ms gives 60, 1500 ms gives 1, and
        // the minimum of 1 avoids 0, which would switch the setting's meaning to libcurl's default
        // or to no limit.
        const long silenzio = qMax(1L, long(inattivitaMs / 1000));
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, silenzio);
        // Less than one byte a second on average for that time ends the transfer, so a slow
        // transfer goes on and a stalled one does not.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, silenzio);
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Stato::apriSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Stato::chiudiSocket);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
        // The progress callback is off by default, and without it an Abort would be seen only by
        // the timer that takes the transfer off.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Stato::progresso);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Stato::scrivi);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Stato::intestazione);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        // Needed for more than the messages: traccia runs only in verbose mode, and it records the
        // AUTH commands that intestazione judges, the server's last refusal and the login states.
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Stato::traccia);
        curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    }

    static curl_slist* comandi(const QStringList& testi) {
        curl_slist* l = nullptr;
        // curl_slist_append copies the text. The list itself passes to the caller, which keeps it
        // in comandiPrima or comandiDopo until liberaTrasferimento frees it.
        for (const QString& t : testi) l = curl_slist_append(l, t.toUtf8().constData());
        return l;
    }
};

QDFtp::QDFtp(QObject* genitore) : QObject(genitore), s_(std::make_unique<Stato>(this)) {}

// Defined here because the unique_ptr needs the complete Stato to destroy it.
QDFtp::~QDFtp() = default;

bool QDFtp::rifiuta(int numero, const QString& descrizione) {
    errore_ = {numero, descrizione};
    // In the functions that return a token this false becomes 0, a value that avvia does not hand
    // out for a started operation.
    return false;
}

void QDFtp::ImpostaTempiLimite(int connessioneMs, int inattivitaMs) {
    // Limits below one second are raised to it. They are read when an operation is set up, so a
    // running one keeps its old limits.
    s_->connessioneMs = qMax(1000, connessioneMs);
    s_->inattivitaMs = qMax(1000, inattivitaMs);
}

bool QDFtp::Busy() const {
    return s_->attiva;
}

quint64 QDFtp::OperazioneInCorso() const {
    return s_->attiva ? s_->corrente : 0;
}

QDFtp::Operazione QDFtp::TipoOperazioneInCorso() const {
    return s_->attiva ? s_->tipo : Operazione::Nessuna;
}

std::optional<int> QDFtp::EsitoOperazione(quint64 operazione) const {
    // A token that is still running, was never given out or has left the short history is not
    // found, and the caller gets nullopt.
    for (const auto& [token, esito] : s_->esiti)
        if (token == operazione) return esito;
    return std::nullopt;
}

QString QDFtp::CurrentDirectory() const {
    QStringList parti = s_->cartella;
    // The segment "/" at the front marks an absolute path and must not be joined like a name: "/",
    // "pub" and "in" give "/pub/in", while "pub" alone gives "pub" and no segment gives an empty
    // text.
    const bool assoluta = !parti.isEmpty() && parti.first() == QLatin1String("/");
    if (assoluta) parti.removeFirst();
    return (assoluta ? QStringLiteral("/") : QString()) + parti.join(u'/');
}

quint64 QDFtp::Connect() {
    return avvia(Operazione::Connect);
}

quint64 QDFtp::SetCurrentDirectory(const QString& cartella) {
    return avvia(Operazione::SetCurrentDirectory, cartella);
}

quint64 QDFtp::DeleteFile(const QString& nome) {
    return avvia(Operazione::DeleteFile, nome);
}

quint64 QDFtp::RenameFile(const QString& vecchio, const QString& nuovo) {
    return avvia(Operazione::RenameFile, vecchio, nuovo);
}

quint64 QDFtp::DownloadFile(const QString& remoto, const QString& locale, bool sovrascrivi, qint64 massimo) {
    if (massimo < 0)
        return rifiuta(kNumeroArgomento, QStringLiteral("Dimensione massima dello scaricamento non valida."));
    return avvia(Operazione::DownloadFile, remoto, locale, sovrascrivi, massimo);
}

quint64 QDFtp::EnumFiles() {
    return avvia(Operazione::EnumFiles);
}

quint64 QDFtp::UploadFile(const QString& locale, const QString& remoto, bool) {
    // avvia takes the remote name first and the local path second, the reverse of this method's
    // own order.
    return avvia(Operazione::UploadFile, remoto, locale);
}

quint64 QDFtp::QuitSession() {
    return avvia(Operazione::QuitSession);
}

quint64 QDFtp::avvia(Operazione tipo, const QString& nome, const QString& altro, bool flag, qint64 massimo) {
    // Cleared at each start, so that errore_ speaks only of the latest attempt.
    errore_ = {};
    Stato& st = *s_;
    if (st.attiva)
        return rifiuta(kNumeroOccupato,
                       QStringLiteral("Operazione rifiutata: il collegamento FTP sta già eseguendo "
                                      "un'altra operazione."));
    if (!hostValido(host_))
        return rifiuta(kNumeroArgomento, QStringLiteral("Nome del server FTP non valido."));
    // These operations name a file of the current folder; the name is checked before anything is
    // created or opened. A rename has a second remote name, while altro is a local path for the
    // transfers.
    const bool conNome = tipo == Operazione::DeleteFile || tipo == Operazione::RenameFile ||
                         tipo == Operazione::DownloadFile || tipo == Operazione::UploadFile;
    if ((conNome && !nomeSemplice(nome)) || (tipo == Operazione::RenameFile && !nomeSemplice(altro)))
        return rifiuta(kNumeroArgomento,
                       QStringLiteral("Nome di file remoto non valido: deve essere un solo nome "
                                      "della cartella corrente."));
    if (!st.crea())
        return rifiuta(kNumeroAccesso, QStringLiteral("Impossibile preparare il collegamento FTP."));

    // The folder a SetCurrentDirectory asks for.
    QStringList cartella = st.cartella;
    // The path is resolved here, segment by segment, against the current folder: from "/a", the
    // path "../b" drops "a" and adds "b", giving "/b". A leading slash starts again from the root,
    // and doubled slashes count as one.
    if (tipo == Operazione::SetCurrentDirectory) {
        QString percorso = nome;
        if (percorso.startsWith(u'/')) cartella = {QStringLiteral("/")};
        for (const QString& parte : percorso.split(u'/', Qt::SkipEmptyParts)) {
            if (parte == QLatin1String(".")) continue;
            if (parte == QLatin1String("..")) {
                // At the root, or with no segment left, ".." changes nothing.
                if (!cartella.isEmpty() && cartella.last() != QLatin1String("/")) cartella.removeLast();
                continue;
            }
            if (!nomeSemplice(parte))
                return rifiuta(kNumeroArgomento, QStringLiteral("Nome di cartella remota non valido."));
            cartella << parte;
        }
    }

    // The local file of a transfer.
    std::unique_ptr<QSaveFile> scrittura;
    std::unique_ptr<QFile> lettura;
    if (tipo == Operazione::DownloadFile) {
        // A file already there is refused before any connection is used. With permission to
        // overwrite, QSaveFile still writes beside the target and leaves it alone until termina
        // commits.
        if (!flag && QFile::exists(altro))
            return rifiuta(kNumeroAccesso, QStringLiteral("Il file locale \"%1\" esiste già.").arg(altro));
        scrittura = std::make_unique<QSaveFile>(altro);
        if (!scrittura->open(QIODevice::WriteOnly))
            return rifiuta(kNumeroAccesso, QStringLiteral("Impossibile scrivere il file locale \"%1\": %2")
                                               .arg(altro, scrittura->errorString()));
    } else if (tipo == Operazione::UploadFile) {
        lettura = std::make_unique<QFile>(altro);
        if (!lettura->exists())
            return rifiuta(kNumeroFileNonTrovato,
                           QStringLiteral("Il file locale \"%1\" non esiste.").arg(altro));
        if (!lettura->open(QIODevice::ReadOnly))
            return rifiuta(kNumeroAccesso, QStringLiteral("Impossibile leggere il file locale \"%1\": %2")
                                               .arg(altro, lettura->errorString()));
    }

    const bool conFile = tipo == Operazione::DownloadFile || tipo == Operazione::UploadFile;
    // The folder travels in the URL of each operation, and libcurl changes to it on the server
    // when needed. The login uses none, so it does not depend on a folder left from before.
    st.impostaComuni(tipo == Operazione::Connect ? st.url({}) : st.url(cartella, conFile ? nome : QString()));
    switch (tipo) {
        case Operazione::Connect:
            // What was learned from the previous server no longer holds: the listing command, the
            // gathered replies and the folder start afresh.
            st.mlsd = false;
            st.risposteConnessione.clear();
            st.cartella.clear();
            curl_easy_setopt(st.easy, CURLOPT_NOBODY, 1L);
            // What the server offers (MLST for MLSD); a server without FEAT still logs in.
            st.comandiPrima = Stato::comandi({QStringLiteral("*FEAT")});
            curl_easy_setopt(st.easy, CURLOPT_QUOTE, st.comandiPrima);
            break;
        case Operazione::SetCurrentDirectory:
            // With no body asked for, libcurl only enters the folder of the URL, and its result
            // tells whether the folder exists. termina adopts the path on success.
            st.cartellaRichiesta = cartella;
            curl_easy_setopt(st.easy, CURLOPT_NOBODY, 1L);
            break;
        case Operazione::DeleteFile:
            curl_easy_setopt(st.easy, CURLOPT_NOBODY, 1L);
            // Commands given as POSTQUOTE run after libcurl has entered the folder of the URL, so
            // the plain name is found there; as QUOTE they would run before the change of folder.
            st.comandiDopo = Stato::comandi({QStringLiteral("DELE ") + nome});
            curl_easy_setopt(st.easy, CURLOPT_POSTQUOTE, st.comandiDopo);
            break;
        case Operazione::RenameFile:
            curl_easy_setopt(st.easy, CURLOPT_NOBODY, 1L);
            // The two commands must follow each other in this order, and without a leading "*" a
            // refused RNFR ends the operation before RNTO is sent.
            st.comandiDopo =
                Stato::comandi({QStringLiteral("RNFR ") + nome, QStringLiteral("RNTO ") + altro});
            curl_easy_setopt(st.easy, CURLOPT_POSTQUOTE, st.comandiDopo);
            break;
        case Operazione::QuitSession:
            curl_easy_setopt(st.easy, CURLOPT_NOBODY, 1L);
            st.comandiDopo = Stato::comandi({QStringLiteral("QUIT")});
            curl_easy_setopt(st.easy, CURLOPT_POSTQUOTE, st.comandiDopo);
            break;
        case Operazione::EnumFiles:
            // The command must match the parser that termina picks from the same flag.
            curl_easy_setopt(st.easy, CURLOPT_CUSTOMREQUEST, st.mlsd ? "MLSD" : "LIST");
            break;
        case Operazione::DownloadFile:
            st.scrittura = std::move(scrittura);
            st.massimoScaricato = massimo;
            // Refused at once when the server announces a larger size.
            curl_easy_setopt(st.easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(massimo));
            break;
        case Operazione::UploadFile:
            // The size is read before the file is handed over; it is announced to libcurl here and
            // compared with the bytes sent at the end.
            st.dimensioneLocale = lettura->size();
            st.lettura = std::move(lettura);
            curl_easy_setopt(st.easy, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(st.easy, CURLOPT_READFUNCTION, &Stato::leggi);
            curl_easy_setopt(st.easy, CURLOPT_READDATA, &st);
            curl_easy_setopt(st.easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(st.dimensioneLocale));
            break;
        case Operazione::Nessuna:
            break;
    }
    st.nomeRemoto = tipo == Operazione::SetCurrentDirectory ? nome : conNome ? nome : QString();
    st.cartellaRemota = tipo == Operazione::SetCurrentDirectory;
    st.rifiutoServer.clear();
    st.erroreLocale = 0;
    st.fileLocale.clear();
    // The counter is raised before use, so the first token is 1 and 0 stays free to mean a
    // refusal.
    st.corrente = ++st.contatore;
    st.tipo = tipo;
    st.abortRichiesto = false;
    st.ultimoProgresso = -1;
    if (tipo == Operazione::DownloadFile || tipo == Operazione::UploadFile) trasferiti_ = 0;
    // Indexed by the number of the operation, so the entries must follow the order in which the
    // Operazione values are declared; 0 means that no opening state is signalled.
    static const int iniziale[] = {0, 2, 6, 7, 10, 11, 11, 11, 0};
    if (const int n = iniziale[int(tipo)]; n != 0) st.stato(n);
    // Adding the handle only makes libcurl ask for its timer; the work starts from the event loop,
    // so the caller holds the token before the completion can be signalled.
    if (curl_multi_add_handle(st.multi, st.easy) != CURLM_OK) {
        // Nothing will call termina for this attempt, so the local file and the command lists are
        // released here and no operation is left marked as current.
        st.liberaTrasferimento();
        st.corrente = 0;
        st.tipo = Operazione::Nessuna;
        return rifiuta(kNumeroAccesso, QStringLiteral("Impossibile avviare l'operazione FTP."));
    }
    st.attiva = true;
    st.polso.start();
    return st.contatore;
}

void QDFtp::Abort() {
    Stato& st = *s_;
    if (!st.attiva) return;
    // Abort returns at once and the end still comes through Completata, with status 42. progresso
    // normally sees the flag first; the timer calls togli if it does not, and a repeated Abort
    // does not push that moment back.
    st.abortRichiesto = true;
    if (!st.timerAbort.isActive()) st.timerAbort.start(kAttesaAbortMs);
}

void QDFtp::CloseConnection() {
    Stato& st = *s_;
    // The running operation is ended first, so that its token receives an outcome and its
    // Completata before the handles go. The next operation makes new handles through crea.
    if (st.attiva) st.togli(kStatoChiuso);
    st.chiudi();
    st.cartella.clear();
    st.stato(1);
}

QString QDFtp::TestoStato(int stato) {
    static const char* testi[] = {"Ready",
                                  "The control connection is closed",
                                  "Connecting to the server...",
                                  "Connected",
                                  "Authentication in progress...",
                                  "User has been logged in successfully",
                                  "Changing current directory...",
                                  "Deleting file...",
                                  "Removing directory...",
                                  "Creating directory...",
                                  "Renaming file...",
                                  "Establishing data connection...",
                                  "Data connection established",
                                  "Retrieving directory info...",
                                  "Directory info retrieved",
                                  "Download in progress...",
                                  "Download complete",
                                  "Upload in progress...",
                                  "Upload complete"};
    // The states run from 0 to 18, one for each text of the table; a text added there needs this
    // bound raised with it.
    return stato >= 0 && stato <= 18 ? QString::fromLatin1(testi[stato]) : QString();
}

QString QDFtp::DescrizioneUltimoEsito(int stato) const {
    // dettaglio_ belongs to the operation that ended last, so the full sentence is right only for
    // that operation's status.
    return DescrizioneStato(stato) + (stato != 0 ? dettaglio_ : QString());
}

QString QDFtp::DescrizioneStato(int stato) {
    // The control's own statuses and libcurl's codes share one range of numbers, so a new kStato
    // value must differ from the CURLE codes used here.
    switch (stato) {
        case 0:
            return QString();
        case kStatoTrasferimentoIncompleto:
            return QStringLiteral("il trasferimento non è arrivato alla fine del file");
        case kStatoFileLocale:
            return QStringLiteral("impossibile leggere o scrivere il file locale");
        case kStatoChiuso:
            return QStringLiteral("il collegamento è stato chiuso");
        case kStatoRifiutata:
            return QStringLiteral("operazione rifiutata");
        case kStatoTroppoGrande:
            return QStringLiteral("il file remoto è più grande di quanto atteso: scaricamento interrotto");
        case kStatoElencoTroppoGrande:
            return QStringLiteral(
                       "l'elenco dei file della cartella remota supera %1 MB: non è una cartella "
                       "di questo servizio")
                .arg(kMassimoElenco / (1024 * 1024));
        case kStatoTlsRifiutato:
            return QStringLiteral(
                "il server non accetta il collegamento cifrato (TLS): utente e password non "
                "sono stati inviati");
        case CURLE_USE_SSL_FAILED:
            return QStringLiteral("il server non accetta il collegamento cifrato (TLS)");
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("server non trovato");
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral("impossibile collegarsi al server");
        case CURLE_OPERATION_TIMEDOUT:
            return QStringLiteral("il server non ha risposto in tempo");
        case CURLE_ABORTED_BY_CALLBACK:
            return QStringLiteral("operazione interrotta");
        case CURLE_LOGIN_DENIED:
            return QStringLiteral("accesso rifiutato dal server (utente o password)");
        case CURLE_REMOTE_ACCESS_DENIED:
            return QStringLiteral("cartella o file remoto non accessibile");
        case CURLE_REMOTE_FILE_NOT_FOUND:
            return QStringLiteral("file remoto inesistente");
        case CURLE_QUOTE_ERROR:
            return QStringLiteral("il server ha rifiutato il comando");
        case CURLE_PARTIAL_FILE:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return QStringLiteral("collegamento interrotto durante il trasferimento");
        case CURLE_UPLOAD_FAILED:
            return QStringLiteral("il server ha rifiutato il file");
        case CURLE_WRITE_ERROR:
            return QStringLiteral("impossibile scrivere il file locale");
        case CURLE_READ_ERROR:
            return QStringLiteral("impossibile leggere il file locale");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
            return QStringLiteral("collegamento cifrato non verificato");
        default:
            // Codes without a text of their own show their number and libcurl's English
            // description. The range test keeps numbers that are not libcurl codes away from
            // curl_easy_strerror.
            return QStringLiteral("errore FTP %1 (%2)")
                .arg(stato)
                .arg(QString::fromUtf8(stato > 0 && stato < CURL_LAST ? curl_easy_strerror(CURLcode(stato))
                                                                      : "sconosciuto"));
    }
}

}  // namespace ftp
