#pragma once
// A CUPS scheduler of the tests' own: cupsd started by the test from a private folder
// (configuration, spool, logs, a local socket), with one queue on the cups-pdf backend, and the
// process's CUPS_SERVER pointed at it. Only where cupsd, lpadmin and cups-pdf are installed and
// the test runs as root (the backend runs as root); else Avvia gives nothing and the reason.
// One scheduler per test program (CUPS keeps the server it was first given); it is stopped,
// by its own process id, when the program ends.
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

namespace prova {

class CodaCups {
  public:
    static constexpr const char* kCoda = "CorvanePDF";
    static constexpr const char* kLuogo = "Ufficio amministrativo";

    // The scheduler of this program, started at the first call; nullptr when it cannot run.
    static CodaCups* Avvia(QString* motivo) {
        static std::unique_ptr<CodaCups> coda;
        static QString perche;
        static bool provato = false;
        if (!provato) {
            provato = true;
            auto c = std::unique_ptr<CodaCups>(new CodaCups);
            if (c->avvia(&perche)) coda = std::move(c);
        }
        if (motivo) *motivo = perche;
        return coda.get();
    }

    ~CodaCups() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            cupsd_.waitForFinished(5000);
        }
    }

    // The PDF that cups-pdf made of the job titled titolo, once the job is done; empty when it
    // does not come within the time. The file is moved into the folder given.
    QString AttendiPdf(const QString& titolo, const QString& cartella, int millisecondi = 120000) {
        QString trovato;
        const bool fatto = QTest::qWaitFor(
            [&] {
                const QStringList f =
                    QDir(uscita_).entryList({titolo + QStringLiteral("*.pdf")}, QDir::Files);
                if (f.isEmpty() || lavoriInCorso()) return false;
                trovato = uscita_ + u'/' + f.first();
                return true;
            },
            millisecondi);
        if (!fatto) return {};
        const QString destinazione = cartella + u'/' + titolo + QStringLiteral(".pdf");
        QFile::remove(destinazione);
        if (!QFile::copy(trovato, destinazione)) return {};
        QFile::remove(trovato);
        return destinazione;
    }

    // The copies the scheduler handed to the queue's filters for the job titled titolo (0 when
    // the log does not tell).
    int CopieDelLavoro(const QString& titolo) const {
        QFile log(cartella_.filePath(QStringLiteral("log/error_log")));
        if (!log.open(QIODevice::ReadOnly)) return 0;
        const QString testo = QString::fromUtf8(log.readAll());
        // "[Job 3] argv[3]="titolo"" then "[Job 3] argv[4]="2"".
        const QRegularExpression nome(QStringLiteral("\\[Job (\\d+)\\] argv\\[3\\]=\"") +
                                      QRegularExpression::escape(titolo) + u'"');
        const QRegularExpressionMatch m = nome.match(testo);
        if (!m.hasMatch()) return 0;
        const QRegularExpression copie(QStringLiteral("\\[Job ") + m.captured(1) +
                                       QStringLiteral("\\] argv\\[4\\]=\"(\\d+)\""));
        const QRegularExpressionMatch c = copie.match(testo);
        return c.hasMatch() ? c.captured(1).toInt() : 0;
    }

  private:
    CodaCups() = default;

    static QString programma(const char* nome) {
        QString p = QStandardPaths::findExecutable(QString::fromLatin1(nome));
        if (p.isEmpty())
            p = QStandardPaths::findExecutable(QString::fromLatin1(nome),
                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        return p;
    }

    bool esegui(const QString& p, const QStringList& argomenti, QString* uscita = nullptr) {
        QProcess q;
        q.setProcessChannelMode(QProcess::MergedChannels);
        q.start(p, argomenti);
        const bool ok =
            q.waitForFinished(30000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
        if (uscita) *uscita = QString::fromUtf8(q.readAll());
        return ok;
    }

    bool lavoriInCorso() {
        QString elenco;
        esegui(lpstat_, {QStringLiteral("-o"), QString::fromLatin1(kCoda)}, &elenco);
        return !elenco.trimmed().isEmpty();
    }

    bool avvia(QString* motivo) {
        const QString cupsd = programma("cupsd"), lpadmin = programma("lpadmin");
        lpstat_ = programma("lpstat");
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        if (cupsd.isEmpty() || lpadmin.isEmpty() || lpstat_.isEmpty() || !QFile::exists(ppd) ||
            !QFile::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf"))) {
            *motivo = QStringLiteral("cupsd, lpadmin o cups-pdf non sono installati");
            return false;
        }
        if (geteuid() != 0) {
            *motivo = QStringLiteral("cups-pdf stampa solo con lo scheduler di root");
            return false;
        }
        if (!cartella_.isValid()) return false;
        const QString d = cartella_.path();
        for (const char* sotto : {"etc", "spool", "cache", "state", "log", "tmp"})
            QDir(d).mkpath(QString::fromLatin1(sotto));
        QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
        // The filters run as the scheduler's user and need its temporary folder.
        esegui(QStringLiteral("chown"), {QStringLiteral("root:lp"), d + QStringLiteral("/tmp")});
        esegui(QStringLiteral("chmod"), {QStringLiteral("1770"), d + QStringLiteral("/tmp")});
        socket_ = d + QStringLiteral("/cups.sock");
        scrivi(d + QStringLiteral("/etc/cupsd.conf"),
               QStringLiteral(
                   "Listen %1\nLogLevel debug\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
                   "</Policy>\n")
                   .arg(socket_));
        scrivi(
            d + QStringLiteral("/etc/cups-files.conf"),
            QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                           "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                           "PageLog %1/log/page_log\n")
                .arg(d));
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        // The scheduler ends with the test program, however that ends.
        cupsd_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        cupsd_.start(cupsd,
                     {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/etc/cupsd.conf"),
                      QStringLiteral("-s"), d + QStringLiteral("/etc/cups-files.conf")});
        qputenv("CUPS_SERVER", socket_.toUtf8());
        if (cupsd_.waitForStarted(10000)) pid_ = cupsd_.processId();
        const auto pronto = [&] {
            QString stato;
            esegui(lpstat_, {QStringLiteral("-r")}, &stato);
            return QFileInfo::exists(socket_) && stato.contains(QLatin1String("scheduler is running"));
        };
        if (pid_ <= 0 || !QTest::qWaitFor(pronto, 20000)) {
            *motivo = QStringLiteral("lo scheduler non risponde: ") + QString::fromUtf8(cupsd_.readAll());
            return false;
        }
        QString uscita;
        if (!esegui(lpadmin,
                    {QStringLiteral("-p"), QString::fromLatin1(kCoda), QStringLiteral("-E"),
                     QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), ppd,
                     QStringLiteral("-L"), QString::fromUtf8(kLuogo)},
                    &uscita)) {
            *motivo = QStringLiteral("lpadmin: ") + uscita;
            return false;
        }
        uscita_ = cartellaUscita();
        return !uscita_.isEmpty();
    }

    // cups-pdf's "Out" folder for this user ("${HOME}/PDF" by default).
    static QString cartellaUscita() {
        QString modello = QStringLiteral("${HOME}/PDF");
        QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
        if (conf.open(QIODevice::ReadOnly))
            for (const QByteArray& riga : conf.readAll().split('\n'))
                if (riga.trimmed().startsWith("Out "))
                    modello = QString::fromUtf8(riga.trimmed().mid(4)).trimmed();
        const passwd* utente = getpwuid(geteuid());
        if (!utente) return {};
        modello.replace(QStringLiteral("${HOME}"), QString::fromUtf8(utente->pw_dir));
        modello.replace(QStringLiteral("${USER}"), QString::fromUtf8(utente->pw_name));
        return modello;
    }

    static void scrivi(const QString& percorso, const QString& testo) {
        QFile f(percorso);
        if (f.open(QIODevice::WriteOnly)) f.write(testo.toUtf8());
    }

    QTemporaryDir cartella_{QDir::tempPath() + QStringLiteral("/corvane-cups-XXXXXX")};
    QProcess cupsd_;
    qint64 pid_ = 0;
    QString socket_;
    QString lpstat_;
    QString uscita_;
};

}  // namespace prova
