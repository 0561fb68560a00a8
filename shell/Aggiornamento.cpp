/*
 * Checks at startup whether a newer installer package is waiting and, if so, starts the separate
 * launcher that installs it. VerificaAggiornamento leads: it records the program's identity in the
 * registry, runs the updater library's automatic update, finds the launcher, reads the package's
 * description through EstraiInfoAggiornamento, compares versions, checks the signature and only
 * then starts the launcher. Each step that fails ends the check with false. The log text, its
 * folder and its switch are shared by the whole namespace, and so is the launcher replacement used
 * by tests.
 */
#include "shell/Aggiornamento.h"

#include "archive/RegistroProgramma.h"
#include "archive/TabellaPercorsi.h"
#include "archive/qdSistema.h"
#include "archive/qdVersioni.h"
#include "classlib/cInifile.h"
#include "platform/com/Fabbrica.h"
#include "platform/com/IdClassi.h"
#include "platform/os/File.h"
#include "platform/os/PacchettoAggiornamento.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Registro.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QProcess>
#include <QVariant>

namespace mAggiornamento {

namespace {

// The updater class cQDUpdate of the library QDUpdate2, reached late-bound.
const QString kClasseAggiornamento = QString::fromLatin1(com::IdClassi::kcQDUpdate);

// Set from the command line at the start of VerificaAggiornamento and kept afterwards; until then
// log() writes nothing. ScriviLog called directly does not look at it.
bool g_log = false;
QString g_testoLog;
QString g_cartellaLog;
QString g_avvioProve;
std::function<bool(const QString&, const QStringList&)> g_avvia;

// Lets a registry error through, so callers that must go on wrap it in IgnoraErrori.
void scrivi(const QString& valore, const QString& testo) {
    RegistroProgramma::ScriviRegistro(valore, vb::Variante(testo));
}

QString leggi(const QString& valore) {
    QString testo;
    vb::IgnoraErrori("the log shows an unreadable value as empty",
                     [&] { testo = RegistroProgramma::LeggiRegistro(valore).testo(); });
    return testo;
}

// The steps of the check log through here, so that without the log option no file is written.
void log(const QString& testo, bool separatore = false) {
    if (g_log) ScriviLog(testo, separatore);
}

// The version text of the updater: the three groups of digits without points between them,
// so that it compares with the texts the updater makes of listed versions.
QString versioneProgramma() {
    QString v = qdVersioni::VersioneProgramma();
    return qdVersioni::TestoVersione(v).remove(u'.');
}

// The updater library's object, reached late-bound through its properties and members.
struct Aggiornatore {
    // Owns the library's object; q is only a second view of it and is valid as long as this member
    // lives.
    std::unique_ptr<com::Oggetto> oggetto;
    QObject* q = nullptr;
    explicit Aggiornatore(const QString& edizione) {
        oggetto = com::Fabbrica::CreaOggetto(kClasseAggiornamento);
        // Null when the object could not be made or is not a QObject. The properties are then
        // skipped and esegui answers false, so callers need no check of their own.
        q = dynamic_cast<QObject*>(oggetto.get());
        if (!q) return;
        q->setProperty("NomeProgramma", QStringLiteral("Corvane"));
        q->setProperty("NomeAggiornamento", QStringLiteral("Corvane") + edizione);
        q->setProperty("PathUpdate", TabellaPercorsi::Voce(TabellaPercorsi::kAggiornamenti));
        q->setProperty("PathArchivi", TabellaPercorsi::Voce(TabellaPercorsi::kDati));
        q->setProperty("VersioneProgramma", versioneProgramma());
    }
    // The direct connection runs the member on this thread before returning, which is what lets
    // its result be collected. False can mean no object, no such member, or a member that itself
    // answered false.
    bool esegui(const char* membro) {
        if (!q) return false;
        bool risultato = false;
        if (!QMetaObject::invokeMethod(q, membro, Qt::DirectConnection, Q_RETURN_ARG(bool, risultato)))
            return false;
        return risultato;
    }
};

}  // namespace

// Forgets the text and the folder but leaves the file on disk alone; the next ScriviLog replaces
// its content with the new text.
void AzzeraLog() {
    g_testoLog.clear();
    g_cartellaLog.clear();
}

QString TestoLog() {
    return g_testoLog;
}

// Both values hold until the next call. An empty programma brings back the installed launcher, and
// an empty avvia brings back the real process start.
void ImpostaAvvioPerProve(const QString& programma,
                          std::function<bool(const QString&, const QStringList&)> avvia) {
    g_avvioProve = programma;
    g_avvia = std::move(avvia);
}

// Keeps one message on one line: a line feed becomes a backslash and "n", the escape character
// 0x1b becomes \x1b, and U+2028 becomes \x2028, since two digits is only the minimum width. Other
// characters pass unchanged.
QString RigaLog(const QString& testo) {
    QString r;
    r.reserve(testo.size());
    for (const QChar c : testo) {
        switch (c.unicode()) {
            case '\r':
                r += QLatin1String("\\r");
                break;
            case '\n':
                r += QLatin1String("\\n");
                break;
            case '\t':
                r += QLatin1String("\\t");
                break;
            default:
                if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator ||
                    c == QChar::ParagraphSeparator || c == QChar(0x85))
                    r += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
                else
                    r += c;
        }
    }
    return r;
}

// The file is rewritten whole from g_testoLog at each call, so it holds just the messages since
// the last AzzeraLog.
void ScriviLog(const QString& messaggio, bool separatore, const QString& cartella) {
    // A folder given once stays for later calls, with the Windows folder as the fallback. The file
    // name is appended directly, so the folder must end with a separator.
    if (!cartella.isEmpty()) g_cartellaLog = cartella;
    if (g_cartellaLog.isEmpty()) g_cartellaLog = qdSistema::CartellaWindows();
    // Values from outside (the command line, a package's description) cannot forge lines.
    g_testoLog += RigaLog(messaggio) + QStringLiteral("\r\n");
    if (separatore) g_testoLog += QStringLiteral("--------------------------\r\n");
    os::ScriviFileDati(g_cartellaLog + QStringLiteral("Corvane.LOG"), g_testoLog.toUtf8());
}

// A path set for tests is returned unchecked. Otherwise the launcher is looked for beside the
// program's own folder: from /opt/x/bin it is /opt/x/libexec/corvane/corvane-aggiorna. Empty when
// that is not an executable file.
QString ProgrammaAvvioAggiornamento() {
    if (!g_avvioProve.isEmpty()) return g_avvioProve;
    const QString programma =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../libexec/corvane/corvane-aggiorna");
    const QFileInfo info(programma);
    return info.isFile() && info.isExecutable() ? info.canonicalFilePath() : QString();
}

// The parameter goes both ways: it comes in as the package and, only on success, goes out as the
// path of the written UPDATE.INF. On false it is unchanged.
bool EstraiInfoAggiornamento(QString& file) {
    log(QStringLiteral("Verifica esistenza aggiornamento ") + file);
    const QString reale = os::PercorsoReale(file);
    if (reale.isEmpty()) return false;
    log(QStringLiteral("Lettura file ") + file);
    const std::optional<QByteArray> blocco = os::DescrizionePacchetto(reale);
    // Latin-1 maps each byte to one character and back, so the description reaches UPDATE.INF with
    // its bytes unaltered.
    const QString testo = blocco ? QString::fromLatin1(*blocco) : QString();
    if (!blocco) {
        // The log shows the end of a file without a description.
        QFile f(reale);
        // At most the last 200 bytes; for a file of 150 the offset would be -50, and qMax makes it
        // 0.
        if (g_log && f.open(QIODevice::ReadOnly) && f.seek(qMax<qint64>(0, f.size() - 200)))
            log(QString::fromLatin1(f.readAll()), true);
        return false;
    }
    log(testo, true);
    log(QStringLiteral("Creazione file ") + qdSistema::CartellaTemporanea() + QStringLiteral("UPDATE.INF"),
        true);
    const QString scritto =
        os::ScriviFileTemporaneo(QStringLiteral("UPDATE.INF"), (testo + QStringLiteral("\r\n")).toLatin1());
    if (scritto.isEmpty()) return false;
    file = scritto;
    return true;
}

// The result of AutoUpdate is dropped: the check of the local package goes on either way.
void AggiornamentoAutomatico(const QString& edizione, bool beta) {
    Aggiornatore a(edizione);
    if (a.q) a.q->setProperty("VersioneBeta", beta);
    a.esegui("AutoUpdate");
}

// The result alone cannot tell a missing library from a Configura that answered false;
// disponibile, which may be null, makes that difference.
bool ConfiguraAggiornamento(const QString& edizione, bool* disponibile) {
    Aggiornatore a(edizione);
    if (a.oggetto) a.oggetto->ClearError();
    const bool risultato = a.esegui("Configura");
    if (disponibile) *disponibile = a.q != nullptr;
    return risultato;
}

// True means only that the launcher was started, not that the update was installed. An empty
// percorsoArchivi is filled with the default data folder, and the caller sees the new value.
bool VerificaAggiornamento(const QString& nomeProgramma, QString& percorsoArchivi, const QString& edizione,
                           bool beta) {
    g_log = MainModulo::RigaComandoCorrente().log;
    if (percorsoArchivi.isEmpty()) percorsoArchivi = TabellaPercorsi::Voce(TabellaPercorsi::kDati);
    if (percorsoArchivi.isEmpty()) return false;
    // The identity of the program for the launcher: paths as they are on disk.
    const QString cartella = QCoreApplication::applicationDirPath() + u'/';
    QString versione = qdVersioni::VersioneProgramma();
    const QString testoVersione = qdVersioni::TestoVersione(versione).remove(u'.');
    // The block is guarded as one, so a write that fails also skips those after it. The log below
    // reads four of the values back and thus shows what was really stored.
    vb::IgnoraErrori("the update check goes on when the program's values cannot be written", [&] {
        scrivi(QStringLiteral("ProgrammaPath"), cartella);
        scrivi(QStringLiteral("ProgrammaExe"), QCoreApplication::applicationFilePath());
        scrivi(QStringLiteral("ProgrammaNome"), QStringLiteral("Corvane NX"));
        scrivi(QStringLiteral("ProgrammaDescrizione"), QStringLiteral("Corvane e nota integrativa"));
        scrivi(QStringLiteral("ProgrammaVersione"), testoVersione);
        scrivi(QStringLiteral("ArchiviPath"), percorsoArchivi);
    });
    AggiornamentoAutomatico(edizione, beta);
    log(QStringLiteral("LOG Verifica nuovo aggiornamento ") + nomeProgramma, true);
    log(QStringLiteral("Scrittura chiavi di registro: ") + os::Registro::PercorsoPredefinito() +
        QStringLiteral(" [HKEY_CURRENT_USER\\") + RegistroProgramma::ChiaveProgramma() + u']');
    log(QStringLiteral("ProgrammaPath=") + cartella);
    for (const char* nome : {"ProgrammaExe", "ProgrammaNome", "ProgrammaDescrizione", "ProgrammaVersione"})
        log(QLatin1String(nome) + u'=' + leggi(QLatin1String(nome)));
    log(QStringLiteral("ArchiviPath=") + percorsoArchivi, true);

    // The launcher is the one of the install tree; nothing is copied or run from the data
    // folder or the temporary folder.
    const QString avvio = ProgrammaAvvioAggiornamento();
    log(QStringLiteral("Verifica esistenza ") +
        (avvio.isEmpty() ? QStringLiteral("programma di aggiornamento") : avvio));
    if (avvio.isEmpty()) return false;
    log(QString(), true);

    // The folder from TabellaPercorsi must end with a separator, as none is added: the name
    // "Corvane" gives "Corvane.MSI" in it.
    const QString pacchetto =
        TabellaPercorsi::Voce(TabellaPercorsi::kAggiornamenti) + nomeProgramma + QStringLiteral(".MSI");
    // A copy, because EstraiInfoAggiornamento overwrites its argument while the package path is
    // still needed for the signature and the launcher.
    QString info = pacchetto;
    if (!EstraiInfoAggiornamento(info)) return false;
    auto ini = com::Fabbrica::Crea<classlib::cInifile>();
    if (!ini) {
        log(QStringLiteral(
            "Libreria delle classi non disponibile: informazioni dell'aggiornamento non lette"));
        return false;
    }
    ini->setPath(info);
    ini->setSection(QStringLiteral("Informazioni"));
    ini->setKey(QStringLiteral("Versione"));
    QString letta = ini->Value().trimmed();
    // A package that is there but is not installed is told, not only logged.
    const auto rifiuta = [&](const QString& riga, const QString& causa) {
        // Answers false so that a refusal can be returned in one statement; riga goes to the log,
        // causa to the user.
        log(riga);
        vb::MsgBox(QStringLiteral("L'aggiornamento ") + os::PercorsoReale(pacchetto) +
                       QStringLiteral(" non è stato installato: ") + causa + u'.',
                   vb::vbExclamation, QStringLiteral("Aggiornamento"));
        return false;
    };
    // Checked before the comparison, so that a malformed text never counts as a newer version.
    if (!os::VersioneAggiornamentoValida(letta))
        return rifiuta(QStringLiteral("Versione dell'aggiornamento non valida: ") + letta,
                       QStringLiteral("la versione dell'aggiornamento (") + letta +
                           QStringLiteral(") non è valida: deve essere di ") +
                           os::RegolaVersioneAggiornamento());
    QString corrente = qdVersioni::VersioneProgramma();
    const QString a = qdVersioni::TestoVersione(letta);
    const QString b = qdVersioni::TestoVersione(corrente);
    const bool piuRecente = a > b;
    log(QStringLiteral("A) Versione ") + info + QStringLiteral(": ") + a);
    log(QStringLiteral("B) Versione programma in esecuzione: ") + b);
    log(QStringLiteral("Risultato confronto versione A > B: ") +
        (piuRecente ? QStringLiteral("True") : QStringLiteral("False")));
    // An equal or older package is an ordinary case, so it ends without a message to the user.
    if (!piuRecente) return false;

    // The installer is handed over only when its signature checks.
    const QString realePacchetto = os::PercorsoReale(pacchetto);
    // The signature is expected beside the package under its full name plus ".sig", as in
    // "Corvane.MSI.sig".
    if (!os::FileFirmato(pacchetto, pacchetto + QStringLiteral(".sig"), os::ChiaveAggiornamenti()))
        return rifiuta(QStringLiteral("Firma dell'aggiornamento non verificata: aggiornamento non eseguito"),
                       os::MotivoFirmaNonVerificata());
    // Two separate arguments, so a path with spaces needs no quotes; the joined form in the log is
    // only for reading.
    const QStringList argomenti{QStringLiteral("/UPDATE:") + nomeProgramma + u';', realePacchetto};
    log(QStringLiteral("Esecuzione ") + avvio + u' ' + argomenti.join(u' '));
    // Detached, so the launcher goes on running after this program closes.
    const bool avviato = g_avvia ? g_avvia(avvio, argomenti) : QProcess::startDetached(avvio, argomenti);
    return avviato;
}

}  // namespace mAggiornamento
