// Two users on one shared data folder, each with a home and settings of their own (the data
// folder in both): the program started by both at once on different companies and on the same
// one (each opening compacting its archives under the flag file), two workstations writing the
// same company's year while the program holds it open, and what the second user is told while
// another workstation's flag file marks an archive. A company one workstation has in line is
// neither loaded over, imported over, deleted nor compacted by the other, also through a second
// mount of the folder that does not pass locks on; a mark left by a workstation switched off is
// removed on the user's word; two machines with the same host name are told apart by their
// machine id; a balance saved on both keeps everyone's amounts. Every archive passes the
// sqlcipher shell's integrity check afterwards.
#include "carico/GeneraStudio.h"

#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "support/CartellaProva.h"
#include "support/MontaggioFuse.h"
#include "support/SegnoDiUso.h"
#include "support/ShellSqlcipher.h"
#include "support/StampaQString.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTest>
#include <QThread>
#include <memory>

namespace {

const QString kChiave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane");
const char* const kVariabili[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
                                  "HOME"};

// A user of the machine: the folders of the environment and the settings file.
struct Utente {
    QString radice;
    QProcessEnvironment ambiente;
    QString registro() const { return radice + QStringLiteral("xdg_config_home/Veltrano/registry.conf"); }
    // The company the next start puts in line, as a regular end records it.
    void inLinea(const QString& codice, const QString& anno) const {
        os::Registro r(registro());
        ASSERT_TRUE(r.ScriviValore(kChiave, QStringLiteral("DittaInLineaCodice"),
                                   os::ValoreRegistro::Stringa(codice + u' ')));
        ASSERT_TRUE(r.ScriviValore(kChiave, QStringLiteral("DittaInLineaEsercizio"),
                                   os::ValoreRegistro::Stringa(anno)));
    }
    QString valore(const QString& nome) const {
        os::Registro r(registro());
        os::ValoreRegistro v;
        return r.LeggiValore(kChiave, nome, &v) ? v.testo : QStringLiteral("<assente>");
    }
};

Utente nuovoUtente(const QString& radice, const QString& registroDa) {
    Utente u{radice, QProcessEnvironment::systemEnvironment()};
    for (const char* v : kVariabili) {
        const QString cartella = radice + QString::fromLatin1(v).toLower();
        QDir().mkpath(cartella);
        u.ambiente.insert(QString::fromLatin1(v), cartella);
    }
    QFile::setPermissions(radice + QStringLiteral("xdg_runtime_dir"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    u.ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir().mkpath(radice + QStringLiteral("xdg_config_home/Veltrano"));
    QFile::copy(registroDa, u.registro());
    return u;
}

// The lines of what the wait window showed about an archive held by another workstation.
QStringList attese(const QString& uscita) {
    return uscita.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("bloccato da altro utente"));
}

std::unique_ptr<QProcess> avvia(const Utente& u, const QString& programma, const QStringList& argomenti,
                                bool misura) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = u.ambiente;
    if (misura) e.insert(QStringLiteral("CORVANE_MISURA_AVVIO"), QStringLiteral("1"));
    p->setProcessEnvironment(e);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(programma, argomenti);
    return p;
}

// The program started as another machine on this one: its machine id and boot id files bound
// over the system's in a mount namespace of its own.
std::unique_ptr<QProcess> avviaComeMacchina(const Utente& u, const QString& fileMacchina,
                                            const QString& fileAvvio) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = u.ambiente;
    e.insert(QStringLiteral("CORVANE_MISURA_AVVIO"), QStringLiteral("1"));
    p->setProcessEnvironment(e);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral("unshare"),
             {"-m", "--propagation", "private", "sh", "-c",
              "mount --bind \"$1\" /etc/machine-id && mount --bind \"$2\" /proc/sys/kernel/random/boot_id && "
              "exec \"$3\"",
              "sh", fileMacchina, fileAvvio, QStringLiteral(CORVANE_PROGRAMMA)});
    return p;
}

// The program started as a container of the same image on this kernel: the same machine id and
// boot id, in a PID namespace of its own (with its own /proc), so that no process of the other
// workstation is seen from it; what it prints and writes on its error output, together.
std::unique_ptr<QProcess> avviaInContenitore(const Utente& u, const QString& programma,
                                             const QStringList& argomenti, bool misura) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = u.ambiente;
    if (misura) e.insert(QStringLiteral("CORVANE_MISURA_AVVIO"), QStringLiteral("1"));
    p->setProcessEnvironment(e);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QStringLiteral("unshare"),
             QStringList{"--pid", "--fork", "--mount-proc", programma} + argomenti);
    return p;
}

QString uscita(QProcess& p, int ms = 90000) {
    p.waitForFinished(ms);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every file below the folder with the hash of its bytes.
QMap<QString, QByteArray> Byte(const QString& cartella) {
    QMap<QString, QByteArray> r;
    QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            r[f.fileName().mid(cartella.size())] =
                QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    return r;
}

// The files whose bytes differ, or that are only on one side.
QString Cambiati(const QMap<QString, QByteArray>& prima, const QMap<QString, QByteArray>& dopo) {
    QStringList r;
    for (auto it = prima.cbegin(); it != prima.cend(); ++it)
        if (dopo.value(it.key()) != it.value()) r << it.key();
    for (auto it = dopo.cbegin(); it != dopo.cend(); ++it)
        if (!prima.contains(it.key())) r << it.key();
    return r.join(u' ');
}

// A line of a process's output, waited for.
bool Attendi(QProcess& p, QByteArray& letto, const QByteArray& riga, int ms = 60000) {
    return QTest::qWaitFor(
               [&] {
                   letto += p.readAllStandardOutput();
                   return letto.contains(riga) || p.state() == QProcess::NotRunning;
               },
               ms) &&
           letto.contains(riga);
}

// Each case on a data folder of its own: the cases delete, load over and compact its companies.
class Postazioni : public ::testing::Test {
  protected:
    void SetUp() override {
        prova_ = std::make_unique<CartellaProva>();
        studio_ = std::make_unique<carico::Studio>();
        QString errore;
        ASSERT_TRUE(carico::GeneraStudio(prova_->file("a/home/"), 1, studio_.get(), &errore))
            << errore.toStdString();
        const QString registroA =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Veltrano/registry.conf");
        a = nuovoUtente(prova_->file(QStringLiteral("ua/")), registroA);
        b = nuovoUtente(prova_->file(QStringLiteral("ub/")), registroA);
        ditta = studio_->dati + QStringLiteral("DIT/");
        anno = studio_->anno;
    }
    // The archives' automatic copies removed: the next opening of each compacts it.
    void CompattazioneDovuta() {
        QDirIterator it(ditta, {QStringLiteral("*.bak")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) QFile::remove(it.next());
    }
    QStringList flag() const {
        QStringList f;
        QDirIterator it(studio_->dati, {QStringLiteral("*.Flag")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) f << it.next();
        return f;
    }
    void ArchiviIntegri() {
        QDirIterator it(studio_->dati, {QStringLiteral("*.mdb")}, QDir::Files, QDirIterator::Subdirectories);
        int n = 0;
        while (it.hasNext()) {
            const QString archivio = it.next();
            // The count shows the key read the file; the check's answer follows it.
            const QStringList r = RigheSqlcipher(
                archivio, os::PasswordArchivi(),
                QStringLiteral("SELECT COUNT(*) > 0 FROM sqlite_master; PRAGMA integrity_check;"));
            EXPECT_EQ(r, (QStringList{"1", "ok"})) << archivio.toStdString();
            ++n;
        }
        EXPECT_GE(n, 9) << "the studio, DEMO's two and the company's six archives at least";
    }
    // Both programs started at once, each ending by itself once its start is over.
    void AvvioInsieme() {
        auto pa = avvia(a, QStringLiteral(CORVANE_PROGRAMMA), {}, true);
        auto pb = avvia(b, QStringLiteral(CORVANE_PROGRAMMA), {}, true);
        const QString ua = uscita(*pa), ub = uscita(*pb);
        EXPECT_TRUE(pa->exitStatus() == QProcess::NormalExit && pa->exitCode() == 0) << ua.toStdString();
        EXPECT_TRUE(pb->exitStatus() == QProcess::NormalExit && pb->exitCode() == 0) << ub.toStdString();
        EXPECT_TRUE(ua.contains("avvio-terminato")) << ua.toStdString();
        EXPECT_TRUE(ub.contains("avvio-terminato")) << ub.toStdString();
    }

    // The first user's workstation holding the company in line until it is told to end.
    std::unique_ptr<QProcess> Tieni(const QString& codice) {
        auto p = avvia(a, QStringLiteral(CORVANE_POSTAZIONE), {"tieni", codice, anno}, false);
        QByteArray letto;
        EXPECT_TRUE(Attendi(*p, letto, "aperta\n")) << letto.toStdString();
        return p;
    }
    static void Rilascia(QProcess& p) {
        p.write("\n");
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_TRUE(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) << "the workstation's end";
    }
    // What the second user's workstation says doing the operation, and how it ends.
    struct Detto {
        int esito = -1;
        QString testo;
    };
    Detto Postazione(const Utente& u, const QStringList& argomenti, const QString& risposte = {}) {
        Utente v = u;
        if (!risposte.isEmpty()) v.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_RISPOSTE"), risposte);
        auto p = avvia(v, QStringLiteral(CORVANE_POSTAZIONE), argomenti, false);
        const QString t = uscita(*p);
        return {p->exitCode(), t};
    }
    // The first user's restore of DEMO from a backup made now, waiting on its question until a line
    // of its input; what it printed so far in letto.
    std::unique_ptr<QProcess> RipristinoInAttesa(QByteArray& letto) {
        const QString copie = prova_->file(QStringLiteral("copie/"));
        QDir().mkpath(copie);
        EXPECT_EQ(Postazione(a, {"copia", "DEMO", anno, copie}).esito, 0);
        Utente primo = a;
        primo.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_ATTENDI"),
                              QStringLiteral("Sostituire i documenti"));
        primo.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_RISPOSTE"), QStringLiteral("6,6"));
        auto r = avvia(primo, QStringLiteral(CORVANE_POSTAZIONE),
                       {"ripristina", "DEMO", anno, copie + "Corvane.QDB"}, false);
        EXPECT_TRUE(Attendi(*r, letto, "Sostituire i documenti standard?")) << letto.toStdString();
        return r;
    }
    // The hidden names a restore makes in the data folder and the companies folder (its journal,
    // its rebuilt folders).
    QStringList NomiDelRipristino() const {
        return (QDir(studio_->dati)
                    .entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) +
                QDir(ditta).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            .filter(QRegularExpression("ripristino|Ripristino"));
    }
    // "postazione vm, utente root, dal " as the mark of this machine's workstation says it.
    static QString QuestaPostazione() {
        return QStringLiteral("(postazione %1, utente %2, dal ")
            .arg(QSysInfo::machineHostName(), qEnvironmentVariable("USER", QStringLiteral("root")));
    }

    std::unique_ptr<CartellaProva> prova_;
    std::unique_ptr<carico::Studio> studio_;
    Utente a, b;
    QString ditta, anno;
};

TEST_F(Postazioni, ProgrammiSuAziendeDiverseESullaStessa) {
    // Different companies, both compacting their archives at the opening.
    a.inLinea("DEMO", anno);
    b.inLinea("S0001", anno);
    CompattazioneDovuta();
    AvvioInsieme();
    EXPECT_TRUE(a.valore("File1").startsWith("DEMO/" + anno)) << a.valore("File1").toStdString();
    EXPECT_TRUE(b.valore("File1").startsWith("S0001/" + anno)) << b.valore("File1").toStdString();
    EXPECT_TRUE(QFile::exists(ditta + "DEMO/DatiGenerali.bak"));
    EXPECT_TRUE(QFile::exists(ditta + "S0001/Esercizio" + anno + ".bak"));
    EXPECT_EQ(flag(), QStringList());

    // The same company: one compacts under the flag, the other waits or finds it held.
    b.inLinea("DEMO", anno);
    CompattazioneDovuta();
    AvvioInsieme();
    EXPECT_TRUE(b.valore("File1").startsWith("DEMO/" + anno)) << b.valore("File1").toStdString();
    EXPECT_EQ(flag(), QStringList());
    ArchiviIntegri();
}

TEST_F(Postazioni, DueScrittureMentreIlProgrammaTieneLaDitta) {
    // The first user's program runs with the company in line: another user's start is not
    // held back by it (the single-instance lock is each user's own).
    a.inLinea("S0001", anno);
    auto programma = avvia(a, QStringLiteral(CORVANE_PROGRAMMA), {}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.valore("ChiusuraRegolare") == "False"; }, 60000));
    const QString archivio = ditta + "S0001/Esercizio" + anno + ".mdb";
    const QString conta =
        QStringLiteral("SELECT COUNT(*) FROM MacroDettagli WHERE Descrizione LIKE 'postazione %';");
    const QStringList prima = RigheSqlcipher(archivio, os::PasswordArchivi(), conta);

    // Two workstations write the same year in transactions of their own, side by side.
    auto sa = avvia(a, QStringLiteral(CORVANE_POSTAZIONE), {"scrivi", "S0001", anno, "150"}, false);
    auto sb = avvia(b, QStringLiteral(CORVANE_POSTAZIONE), {"scrivi", "S0001", anno, "150"}, false);
    const QString ua = uscita(*sa), ub = uscita(*sb);
    EXPECT_EQ(sa->exitCode(), 0) << ua.toStdString();
    EXPECT_EQ(sb->exitCode(), 0) << ub.toStdString();
    EXPECT_TRUE(ua.contains("scritte 150")) << ua.toStdString();
    EXPECT_TRUE(ub.contains("scritte 150")) << ub.toStdString();
    EXPECT_EQ(RigheSqlcipher(archivio, os::PasswordArchivi(), conta),
              QStringList{QString::number(prima.value(0).toInt() + 300)});
    EXPECT_EQ(programma->state(), QProcess::Running);
    programma->terminate();
    programma->waitForFinished(10000);
    if (programma->state() != QProcess::NotRunning) {
        programma->kill();
        programma->waitForFinished(10000);
    }
    EXPECT_EQ(flag(), QStringList());
    ArchiviIntegri();
}

TEST_F(Postazioni, IlSecondoUtenteAttendeIlFlagDiUnaCompattazione) {
    b.inLinea("DEMO", anno);
    const QString marcato = ditta + "DEMO/DatiGenerali.Flag";
    const QString primo = "attesa: Attendere prego, Archivio DatiGenerali bloccato da altro utente...";
    const auto scriviFlag = [&] {
        QFile f(marcato);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Flag\n");
    };

    // The first workstation compacts (its flag is there) and ends while the second waits.
    scriviFlag();
    auto p = avvia(b, QStringLiteral(CORVANE_POSTAZIONE), {"apri", "DEMO", anno, "20000"}, false);
    QString letto;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            letto += QString::fromUtf8(p->readAllStandardOutput());
            return letto.contains("(19s)");
        },
        30000))
        << letto.toStdString();
    QFile::remove(marcato);
    letto += uscita(*p);
    EXPECT_EQ(p->exitCode(), 0) << letto.toStdString();
    QStringList righe = attese(letto);
    ASSERT_GE(righe.size(), 2) << letto.toStdString();
    EXPECT_EQ(righe[0], primo);
    EXPECT_EQ(righe[1], "attesa: Attendere prego (20s), Archivio DatiGenerali bloccato da altro utente...");
    EXPECT_TRUE(letto.contains("\naperta\n")) << letto.toStdString();
    EXPECT_FALSE(letto.contains("(0s)")) << "the wait ends with the other's flag";

    // A flag left by a workstation that stopped while compacting: the second waits to the end,
    // counting down, then removes it and opens the company.
    scriviFlag();
    p = avvia(b, QStringLiteral(CORVANE_POSTAZIONE), {"apri", "DEMO", anno, "3000"}, false);
    letto = uscita(*p, 60000);
    EXPECT_EQ(p->exitCode(), 0) << letto.toStdString();
    righe = attese(letto);
    EXPECT_EQ(righe.value(0), primo);
    for (const char* s : {"(3s)", "(2s)", "(1s)", "(0s)"})
        EXPECT_TRUE(righe.contains(
            QStringLiteral("attesa: Attendere prego %1, Archivio DatiGenerali bloccato da altro utente...")
                .arg(s)))
            << s << "\n"
            << letto.toStdString();
    EXPECT_TRUE(letto.contains("\naperta\n")) << letto.toStdString();
    EXPECT_FALSE(QFile::exists(marcato));
    ArchiviIntegri();
}

// A company in line on one workstation is not deleted by another, which is told why; once that
// workstation is gone (killed, with no chance to tidy up) the deletion goes through.
TEST_F(Postazioni, UnAziendaInLineaAltroveNonVieneEliminata) {
    auto tiene = avvia(b, QStringLiteral(CORVANE_POSTAZIONE), {"tieni", "S0001", anno}, false);
    ASSERT_TRUE(tiene->waitForReadyRead(30000));
    QByteArray letto = tiene->readAllStandardOutput();
    while (!letto.contains("aperta") && tiene->waitForReadyRead(30000))
        letto += tiene->readAllStandardOutput();
    ASSERT_TRUE(letto.contains("aperta")) << letto.toStdString();

    auto elimina = avvia(a, QStringLiteral(CORVANE_POSTAZIONE), {"elimina", "S0001", "-"}, false);
    const QString detto = uscita(*elimina);
    EXPECT_EQ(elimina->exitCode(), 5) << detto.toStdString();
    EXPECT_TRUE(detto.contains("L'azienda S0001 è in linea su un'altra postazione")) << detto.toStdString();
    EXPECT_TRUE(QFile::exists(ditta + "S0001/DatiGenerali.mdb"));

    tiene->kill();
    tiene->waitForFinished(10000);
    auto ancora = avvia(a, QStringLiteral(CORVANE_POSTAZIONE), {"elimina", "S0001", "-"}, false);
    const QString poi = uscita(*ancora);
    EXPECT_EQ(ancora->exitCode(), 0) << poi.toStdString();
    EXPECT_FALSE(QFile::exists(ditta + "S0001"));
    EXPECT_TRUE(QFile::exists(ditta + "S0001.BAK/DatiGenerali.mdb"));
    ArchiviIntegri();
}

// A company in line on the first workstation: the second workstation's XBRL load, external XML
// load, import of the same code from the older program and start-time compaction each leave the
// company's folder byte for byte as it was, and the loads and the import name who holds it; once
// the first workstation has left the company, the next start compacts it.
TEST_F(Postazioni, UnAziendaInLineaAltroveNonVieneSostituitaNeCompattata) {
    const QString demo = ditta + "DEMO/";
    const QString radice = prova_->file(QStringLiteral("zub/"));
    QProcess zub;
    zub.start("/usr/bin/python3",
              {QStringLiteral(CORVANE_SOURCE_DIR "/tests/exchange/dbase/genera_zub.py"), radice, "DEMO"});
    ASSERT_TRUE(zub.waitForFinished(30000));
    ASSERT_EQ(zub.exitCode(), 0) << zub.readAllStandardError().toStdString();
    auto tiene = Tieni("DEMO");
    // Due again: the next opening anywhere would compact.
    CompattazioneDovuta();
    const auto prima = Byte(demo);
    ASSERT_TRUE(prima.contains("DatiGenerali.mdb"));

    struct Caso {
        const char* nome;
        QStringList argomenti;
        const char* rifiuto;
    };
    const Caso casi[] = {
        {"caricamento Xbrl", {"xbrl", "DEMO", anno}, ": il file Xbrl non viene caricato"},
        {"caricamento Xml", {"xml", "DEMO", anno}, ": i dati esterni non vengono caricati"},
        {"importazione", {"importa", "DEMO", radice}, ": l'importazione non viene eseguita"},
    };
    for (const Caso& c : casi) {
        const Detto d = Postazione(b, c.argomenti);
        EXPECT_EQ(d.esito, 5) << c.nome << "\n" << d.testo.toStdString();
        EXPECT_TRUE(d.testo.contains("messaggio: L'azienda DEMO è in linea su un'altra postazione " +
                                     QuestaPostazione()) &&
                    d.testo.contains(c.rifiuto) && d.testo.contains("Nessun archivio è stato modificato."))
            << c.nome << "\n"
            << d.testo.toStdString();
        EXPECT_EQ(Cambiati(prima, Byte(demo)), "") << c.nome;
    }

    // The program's start with the company in line and its compaction due.
    b.inLinea("DEMO", anno);
    auto programma = avvia(b, QStringLiteral(CORVANE_PROGRAMMA), {}, true);
    const QString avvio = uscita(*programma);
    EXPECT_TRUE(avvio.contains("avvio-terminato")) << avvio.toStdString();
    EXPECT_TRUE(programma->exitStatus() == QProcess::NormalExit && programma->exitCode() == 0)
        << avvio.toStdString();
    EXPECT_EQ(Cambiati(prima, Byte(demo)), "") << "compacted under the workstation that has it in line";

    Rilascia(*tiene);
    programma = avvia(b, QStringLiteral(CORVANE_PROGRAMMA), {}, true);
    const QString poi = uscita(*programma);
    EXPECT_TRUE(programma->exitStatus() == QProcess::NormalExit && programma->exitCode() == 0)
        << poi.toStdString();
    EXPECT_TRUE(QFile::exists(demo + "DatiGenerali.bak")) << "the compaction put off is done later";
    EXPECT_TRUE(QFile::exists(demo + "Esercizio" + anno + ".bak"));
    ArchiviIntegri();
}

// The data folder mounted a second time through FUSE (bindfs), whose byte-range locks stay on
// its side: the second workstation, working through that mount, does not see the first one's
// lock, and the mark file still refuses its deletion and its load.
TEST_F(Postazioni, IlSegnoRifiutaAncheDoveIlBloccoNonArriva) {
    MontaggioFuse seconda(studio_->dati, prova_->file(QStringLiteral("montata")));
    if (!seconda.Montata()) GTEST_SKIP() << seconda.Perche().toStdString();
    const QString montata = seconda.Punto();
    {
        os::Registro r(b.registro());
        ASSERT_TRUE(r.ScriviValore(kChiave, QStringLiteral("ArchiviPath"),
                                   os::ValoreRegistro::Stringa(montata + u'/')));
    }
    auto tiene = Tieni("DEMO");
    // Any lock on the general archive, seen through each path.
    const auto bloccato = [](const QString& percorso) {
        const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY);
        struct flock z {};
        z.l_type = F_WRLCK;
        z.l_whence = SEEK_SET;
        const bool visto = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &z) == 0 && z.l_type != F_UNLCK;
        if (fd >= 0) ::close(fd);
        return visto;
    };
    ASSERT_TRUE(bloccato(ditta + "DEMO/DatiGenerali.mdb"));
    ASSERT_FALSE(bloccato(montata + "/DIT/DEMO/DatiGenerali.mdb")) << "the mount passes locks on";

    const auto prima = Byte(ditta + "DEMO/");
    Detto d = Postazione(b, {"elimina", "DEMO", "-"});
    EXPECT_EQ(d.esito, 5) << d.testo.toStdString();
    EXPECT_TRUE(d.testo.contains("L'azienda DEMO è in linea su un'altra postazione " + QuestaPostazione()))
        << d.testo.toStdString();
    d = Postazione(b, {"xbrl", "DEMO", anno});
    EXPECT_EQ(d.esito, 5) << d.testo.toStdString();
    EXPECT_TRUE(d.testo.contains(": il file Xbrl non viene caricato")) << d.testo.toStdString();
    EXPECT_EQ(Cambiati(prima, Byte(ditta + "DEMO/")), "");
    Rilascia(*tiene);
    ArchiviIntegri();
}

// A mark left by a workstation of another machine that no longer renews it (switched off): the
// first look at it takes it as alive, whatever its file's time says (two hours ago); once this
// workstation has seen it unchanged for the lease (a few seconds here), the load asks whether to
// remove it; No (the default) refuses, Yes removes it and loads.
TEST_F(Postazioni, IlSegnoDiUnaPostazioneSpentaSiTogliConUnaDomanda) {
    const QString segno = ditta + "DEMO/DatiGenerali.mdb.InUso.PC-SPENTO.4242";
    {
        QFile f(segno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "InUso\npostazione=PC-SPENTO\nutente=mario\ndal=2025-03-12T09:15:00Z\nprocesso=4242\n"
            "avvio=1\nhost=PC-SPENTO\nboot=x\nmacchina=0123456789abcdef\nrinnovo=17\n");
    }
    const QDateTime due = QDateTime::currentDateTime().addSecs(-7200);
    {
        QFile f(segno);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(due, QFileDevice::FileModificationTime));
    }
    // A lease of two seconds: five renewals of 400 ms.
    b.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_RINNOVO"), QStringLiteral("400"));
    const auto prima = Byte(ditta + "DEMO/");
    Detto d = Postazione(b, {"xml", "DEMO", anno});
    EXPECT_EQ(d.esito, 5) << d.testo.toStdString();
    EXPECT_FALSE(d.testo.contains("Togliere il segno")) << "seen for the first time: alive";
    EXPECT_TRUE(d.testo.contains("è in linea su un'altra postazione (postazione PC-SPENTO, utente mario"))
        << d.testo.toStdString();
    QThread::sleep(3);
    d = Postazione(b, {"xml", "DEMO", anno});
    EXPECT_EQ(d.esito, 5) << d.testo.toStdString();
    EXPECT_TRUE(
        d.testo.contains("L'azienda DEMO risulta in linea sulla postazione PC-SPENTO, utente mario, dal ") &&
        d.testo.contains("Togliere il segno e continuare?"))
        << d.testo.toStdString();
    EXPECT_TRUE(QFile::exists(segno));
    EXPECT_EQ(Cambiati(prima, Byte(ditta + "DEMO/")), "");

    // Yes to the question, then to the load's own warning.
    d = Postazione(b, {"xml", "DEMO", anno}, "6,6");
    EXPECT_EQ(d.esito, 0) << d.testo.toStdString();
    EXPECT_TRUE(d.testo.contains("\ncaricato\n")) << d.testo.toStdString();
    EXPECT_FALSE(QFile::exists(segno));
    EXPECT_EQ(
        RigheSqlcipher(
            ditta + "DEMO/Esercizio" + anno + ".mdb", os::PasswordArchivi(),
            "SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE trim(codPianoContiCee) = 'AT.B.I.01';"),
        QStringList{"123"});
    ArchiviIntegri();
}

// Two machines on one folder through a second mount that keeps its locks local, told apart only
// by their machine id (the same host name, another boot): the first holds DEMO with its window
// thread waiting on its input for longer than the age rule; the second, through the mount, sees
// its mark alive at every look (renewed by its thread), refuses the deletion and never removes
// the mark. (Earlier the same host name and another boot made the mark "an earlier boot of this
// host", removed at once, and the company was deleted under the first.) Once the first is
// killed its mark stops, and after the age rule the second is asked whether to remove it.
TEST_F(Postazioni, DueMacchineConLoStessoNomeSiRiconosconoDallId) {
    MontaggioFuse seconda(studio_->dati, prova_->file(QStringLiteral("montata")));
    if (!seconda.Montata()) GTEST_SKIP() << seconda.Perche().toStdString();
    const QString montata = seconda.Punto();
    const auto macchina = [&](Utente& u, const QString& nome) {
        u.ambiente.insert(
            QStringLiteral("CORVANE_POSTAZIONE_MACCHINA"),
            prova_->scrivi("id-" + nome + "/machine-id", QByteArray(32, nome.toLatin1()[0]) + '\n'));
        u.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_AVVIO"),
                          prova_->scrivi("id-" + nome + "/boot_id", "avvio-" + nome.toUtf8() + '\n'));
        u.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_ETA"), QStringLiteral("3"));
        u.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_RINNOVO"), QStringLiteral("500"));
    };
    macchina(a, QStringLiteral("a"));
    macchina(b, QStringLiteral("b"));
    {
        os::Registro r(b.registro());
        ASSERT_TRUE(r.ScriviValore(kChiave, QStringLiteral("ArchiviPath"),
                                   os::ValoreRegistro::Stringa(montata + u'/')));
    }
    auto tiene = Tieni("DEMO");
    const QStringList segni = SegniDiUso(ditta + "DEMO/", QStringLiteral("DatiGenerali.mdb.InUso.*"));
    ASSERT_EQ(segni.size(), 1);
    EXPECT_TRUE(segni[0].startsWith("DatiGenerali.mdb.InUso." + QSysInfo::machineHostName() + '.'));
    const auto prima = Byte(ditta + "DEMO/");
    for (int volta = 0; volta < 3; ++volta) {
        SCOPED_TRACE(volta);
        const Detto d = Postazione(b, {"elimina", "DEMO", "-"});
        EXPECT_EQ(d.esito, 5) << d.testo.toStdString();
        EXPECT_TRUE(
            d.testo.contains("L'azienda DEMO è in linea su un'altra postazione " + QuestaPostazione()))
            << d.testo.toStdString();
        EXPECT_FALSE(d.testo.contains("Togliere il segno")) << d.testo.toStdString();
        EXPECT_TRUE(QFile::exists(ditta + "DEMO/" + segni[0])) << "a live mark is never removed";
        QThread::sleep(2);
    }
    EXPECT_EQ(Cambiati(prima, Byte(ditta + "DEMO/"))
                  .split(u' ', Qt::SkipEmptyParts)
                  .filter(QStringLiteral(".InUso.")),
              Cambiati(prima, Byte(ditta + "DEMO/")).split(u' ', Qt::SkipEmptyParts))
        << "only the renewed mark changed";

    // The first machine stops for good: its mark stops too, and goes in doubt.
    tiene->kill();
    tiene->waitForFinished(10000);
    Postazione(b, {"elimina", "DEMO", "-"});
    QThread::sleep(4);
    const Detto d = Postazione(b, {"elimina", "DEMO", "-"});
    EXPECT_EQ(d.esito, 5) << d.testo.toStdString();
    EXPECT_TRUE(d.testo.contains("Togliere il segno e continuare?")) << d.testo.toStdString();
    EXPECT_TRUE(QFile::exists(ditta + "DEMO/DatiGenerali.mdb"));
    ArchiviIntegri();
}

// The balance window on the first workstation and saves on the second: a schedule's row written
// by the second does not stop the first's save; amounts saved by the second make the first's
// save ask, and its default answer saves nothing and keeps the window's amounts on screen.
TEST_F(Postazioni, IlBilancioSalvatoSuDuePostazioniNonPerdeNulla) {
    const QString archivio = ditta + "DEMO/Esercizio" + anno + ".mdb";
    const auto importo = [&](const char* voce) {
        return RigheSqlcipher(archivio, os::PasswordArchivi(),
                              QStringLiteral("SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE "
                                             "trim(codPianoContiCee) = '%1';")
                                  .arg(QLatin1String(voce)))
            .value(0);
    };
    auto finestra = avvia(a, QStringLiteral(CORVANE_POSTAZIONE), {"bilancio", "DEMO", anno}, false);
    QByteArray letto;
    ASSERT_TRUE(Attendi(*finestra, letto, "pronta\n")) << letto.toStdString();
    const auto comando = [&](const QByteArray& riga, const QByteArray& risposta) {
        finestra->write(riga + '\n');
        return Attendi(*finestra, letto, risposta);
    };

    // The largest amount the grid takes (whole units, nine digits).
    ASSERT_TRUE(comando("digita AT.B.I.01 987654321", "digitato\n")) << letto.toStdString();
    ASSERT_TRUE(comando("leggi AT.B.I.01", "griglia AT.B.I.01 987.654.321\n")) << letto.toStdString();
    Detto d = Postazione(b, {"scrivi", "DEMO", anno, "1"});
    ASSERT_EQ(d.esito, 0) << d.testo.toStdString();
    letto.clear();
    ASSERT_TRUE(comando("conferma", "confermato, finestra chiusa\n")) << letto.toStdString();
    EXPECT_FALSE(letto.contains("messaggio:")) << letto.toStdString();
    EXPECT_EQ(importo("AT.B.I.01"), "987654321");

    ASSERT_TRUE(comando("apri", "pronta\n")) << letto.toStdString();
    ASSERT_TRUE(comando("digita AT.B.I.01 2222", "digitato\n")) << letto.toStdString();
    d = Postazione(b, {"importi", "DEMO", anno, "AT.B.I.01", "777,25"});
    ASSERT_EQ(d.esito, 0) << d.testo.toStdString();
    letto.clear();
    ASSERT_TRUE(comando("conferma", "confermato, finestra aperta\n")) << letto.toStdString();
    EXPECT_TRUE(letto.contains("messaggio: Gli importi di bilancio dell'esercizio sono stati modificati da "
                               "un'altra postazione") &&
                letto.contains("Annulla: non salvare ora"))
        << letto.toStdString();
    EXPECT_EQ(importo("AT.B.I.01"), "777.25") << "the other workstation's amount stays";
    letto.clear();
    EXPECT_TRUE(comando("leggi AT.B.I.01", "griglia AT.B.I.01 2.222\n")) << letto.toStdString();
    finestra->write("fine\n");
    finestra->closeWriteChannel();
    EXPECT_TRUE(finestra->waitForFinished(30000));
    ArchiviIntegri();
}

// A year of a company another workstation has in line is not deleted under it (that workstation
// may be working on it): the second user is told who holds the company and the archive stays as
// it was; once the first workstation has left the company, the year goes.
TEST_F(Postazioni, UnEsercizioDiUnAziendaInLineaAltroveNonVieneEliminato) {
    const QString vecchio = QString::number(anno.toInt() - 1);
    const QString archivio = ditta + "S0001/Esercizio" + vecchio + ".mdb";
    ASSERT_TRUE(QFile::exists(archivio));
    const auto impronta = [&] {
        QFile f(archivio);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    };
    const QByteArray prima = impronta();
    const auto documenti = Byte(ditta + "S0001/Documenti" + vecchio + "/");
    auto tiene = Tieni(QStringLiteral("S0001"));

    Detto d = Postazione(b, {"eliminaesercizio", "S0001", anno, vecchio});
    EXPECT_EQ(d.esito, 5) << d.testo.toStdString();
    EXPECT_TRUE(d.testo.contains("Eliminazione esercizio NON effettuata") &&
                d.testo.contains("L'azienda S0001 è in linea su un'altra postazione " + QuestaPostazione()))
        << d.testo.toStdString();
    Rilascia(*tiene);
    EXPECT_EQ(impronta(), prima);
    EXPECT_EQ(Cambiati(documenti, Byte(ditta + "S0001/Documenti" + vecchio + "/")), QString());

    d = Postazione(b, {"eliminaesercizio", "S0001", anno, vecchio});
    EXPECT_EQ(d.esito, 0) << d.testo.toStdString();
    EXPECT_TRUE(d.testo.contains("Esercizio " + vecchio + " eliminato con successo!"))
        << d.testo.toStdString();
    EXPECT_FALSE(QFile::exists(archivio));
    EXPECT_EQ(RigheSqlcipher(ditta + "S0001/DatiGenerali.mdb", os::PasswordArchivi(),
                             "SELECT COUNT(*) FROM ElencoEsercizi WHERE Codice || '' = '" + vecchio + "';"),
              QStringList{"0"});
}

// Two workstations restore one package at once: the first waits on its question; the second is
// refused at once, naming the workstation that restores, and touches nothing of the first, whose
// restore then ends as the user answers it. (Earlier both went on, each told its replaced data
// were in DEMO.BAK, and a second one refused still made the first fail on "__DOC".)
TEST_F(Postazioni, DueRipristiniInsiemeUnoSoloVaAvanti) {
    const QString copie = prova_->file(QStringLiteral("copie/"));
    QDir().mkpath(copie);
    Detto d = Postazione(a, {"copia", "DEMO", anno, copie});
    ASSERT_EQ(d.esito, 0) << d.testo.toStdString();
    const QString pacchetto = copie + "Corvane.QDB";
    ASSERT_TRUE(QFile::exists(pacchetto));
    // What changed after the backup, which the restore replaces.
    QFile dopo(studio_->dati + "DOC/dopo.rtf");
    ASSERT_TRUE(dopo.open(QIODevice::WriteOnly));
    dopo.write("{\\rtf1 dopo la copia}");
    dopo.close();

    Utente primo = a;
    primo.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_ATTENDI"),
                          QStringLiteral("Sostituire i documenti"));
    primo.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_RISPOSTE"), QStringLiteral("6,6"));
    auto ripristino =
        avvia(primo, QStringLiteral(CORVANE_POSTAZIONE), {"ripristina", "DEMO", anno, pacchetto}, false);
    QByteArray letto;
    ASSERT_TRUE(Attendi(*ripristino, letto, "Sostituire i documenti standard?")) << letto.toStdString();
    const auto datiPrima = Byte(studio_->dati);

    d = Postazione(b, {"ripristina", "DEMO", anno, pacchetto}, "6,6,6");
    EXPECT_EQ(d.esito, 0) << d.testo.toStdString();
    EXPECT_TRUE(
        d.testo.contains("messaggio: Un ripristino di copie di sicurezza della stessa cartella dei dati "
                         "è già in corso sulla postazione " +
                         QSysInfo::machineHostName() + " (utente "))
        << d.testo.toStdString();
    EXPECT_FALSE(d.testo.contains("Sostituire")) << d.testo.toStdString();
    EXPECT_EQ(Cambiati(datiPrima, Byte(studio_->dati))
                  .split(u' ', Qt::SkipEmptyParts)
                  .filter(QRegularExpression("^(?!.*\\.InUso\\.)")),
              QStringList{})
        << "nothing of the restore under way changed but the marks";

    ripristino->write("\n");
    ripristino->closeWriteChannel();
    ASSERT_TRUE(ripristino->waitForFinished(90000));
    letto += ripristino->readAllStandardOutput();
    EXPECT_EQ(ripristino->exitCode(), 0) << letto.toStdString();
    EXPECT_TRUE(letto.contains("ripristino finito")) << letto.toStdString();
    EXPECT_FALSE(letto.contains("Ripristino copie interrotto")) << letto.toStdString();
    EXPECT_FALSE(QFile::exists(studio_->dati + "DOC/dopo.rtf"));
    EXPECT_TRUE(QFile::exists(studio_->dati + "DOC.BAK/dopo.rtf"));
    EXPECT_TRUE(QFile::exists(ditta + "DEMO.BAK/DatiGenerali.mdb"));
    EXPECT_EQ(QDir(studio_->dati).entryList({".Ripristino.diario*"}, QDir::Files | QDir::Hidden),
              QStringList{});
    ArchiviIntegri();
}

// Two machines cloned from one image, with one machine id and two boots, on one folder through a
// second mount that keeps its locks local. The mark of the first, which keeps renewing, is never
// taken for the second's own from before a restart: the second's deletion is refused at every
// look and removes nothing (once it has seen the mark renewed it says, once in each run, that
// another machine has its id, naming the file); the second's start leaves the first's restore, waiting on its
// question, as it is, and the restore then ends as the first's user answers. (Earlier a mark of
// this machine's id and another boot was taken for a leftover of an earlier boot: removed at once,
// the company deleted under its holder, the running restore finished by the other's start.)
TEST_F(Postazioni, DueMacchineClonateNonSiTolgonoIlLavoro) {
    MontaggioFuse seconda(studio_->dati, prova_->file(QStringLiteral("montata")));
    if (!seconda.Montata()) GTEST_SKIP() << seconda.Perche().toStdString();
    const QString id = prova_->scrivi("clone/machine-id", "0123456789abcdef0123456789abcdef\n");
    const QString avvioA = prova_->scrivi("clone/boot-a", "avvio-a\n");
    const QString avvioB = prova_->scrivi("clone/boot-b", "avvio-b\n");
    for (Utente* u : {&a, &b}) {
        u->ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_MACCHINA"), id);
        u->ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_AVVIO"), u == &a ? avvioA : avvioB);
        u->ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_RINNOVO"), QStringLiteral("500"));
    }
    {
        os::Registro r(b.registro());
        ASSERT_TRUE(r.ScriviValore(kChiave, QStringLiteral("ArchiviPath"),
                                   os::ValoreRegistro::Stringa(seconda.Punto() + u'/')));
    }
    auto tiene = Tieni("DEMO");
    const QStringList segni = SegniDiUso(ditta + "DEMO/", QStringLiteral("DatiGenerali.mdb.InUso.*"));
    ASSERT_EQ(segni.size(), 1);
    const auto prima = Byte(ditta + "DEMO/");
    QString detto;
    for (int volta = 0; volta < 4; ++volta) {
        SCOPED_TRACE(volta);
        const Detto d = Postazione(b, {"elimina", "DEMO", "-"});
        detto += d.testo;
        EXPECT_EQ(d.esito, 5) << d.testo.toStdString();
        EXPECT_TRUE(d.testo.contains("messaggio: Errore durante l'eliminazione dell'azienda"))
            << d.testo.toStdString();
        EXPECT_FALSE(d.testo.contains("Togliere il segno")) << d.testo.toStdString();
        EXPECT_TRUE(QFile::exists(ditta + "DEMO/" + segni[0])) << "a live mark is never removed";
        // Told once in a run, from the first run that has seen the mark renewed.
        EXPECT_EQ(d.testo.count("lo stesso identificativo di questa (il file " + id + ")"),
                  volta == 0 ? 0 : 1)
            << d.testo.toStdString();
        QThread::msleep(1200);
    }
    EXPECT_TRUE(detto.contains("L'azienda DEMO è in linea su un'altra postazione " + QuestaPostazione()) &&
                detto.contains(": chiuderla anche là prima di eliminarla"))
        << detto.toStdString();
    EXPECT_EQ(Cambiati(prima, Byte(ditta + "DEMO/")).split(u' ', Qt::SkipEmptyParts).filter(".InUso."),
              Cambiati(prima, Byte(ditta + "DEMO/")).split(u' ', Qt::SkipEmptyParts))
        << "only the renewed mark changed";
    Rilascia(*tiene);

    // The first's restore waits on its question while the second starts.
    QByteArray letto;
    auto ripristino = RipristinoInAttesa(letto);
    const QStringList primaDellAvvio = NomiDelRipristino();
    ASSERT_TRUE(primaDellAvvio.contains(".Ripristino.diario")) << primaDellAvvio.join(' ').toStdString();
    b.inLinea("DEMO", anno);
    auto programma = avviaComeMacchina(b, id, avvioB);
    const QString avvio = uscita(*programma);
    EXPECT_TRUE(avvio.contains("avvio-terminato")) << avvio.toStdString();
    EXPECT_EQ(NomiDelRipristino(), primaDellAvvio) << "the restore's journal and rebuilt folders stay";
    ripristino->write("\n");
    ripristino->closeWriteChannel();
    ASSERT_TRUE(ripristino->waitForFinished(90000));
    letto += ripristino->readAllStandardOutput();
    EXPECT_TRUE(letto.contains("ripristino finito") && !letto.contains("interrotto")) << letto.toStdString();
    EXPECT_TRUE(QFile::exists(ditta + "DEMO.BAK/DatiGenerali.mdb"));
    ArchiviIntegri();
}

// A machine without a machine id gets one of its own, kept in its state folder: after a restart
// its mark of before is known as its own ("su questa postazione prima del suo ultimo riavvio",
// not renewed since it was first seen), and once seen unchanged for the lease it is offered for
// removal. (Earlier it was "another workstation", with its own name, for an hour.)
TEST_F(Postazioni, SenzaIdentificativoIlProprioSegnoDiPrimaDelRiavvio) {
    const QString senzaId = prova_->scrivi("senza-id/machine-id", "");
    a.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_MACCHINA"), senzaId);
    a.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_AVVIO"),
                      prova_->scrivi("senza-id/boot-1", "avvio-1\n"));
    a.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_RINNOVO"), QStringLiteral("400"));
    auto tiene = Tieni("DEMO");
    tiene->kill();
    tiene->waitForFinished(10000);
    const QStringList segni = SegniDiUso(ditta + "DEMO/", QStringLiteral("DatiGenerali.mdb.InUso.*"));
    ASSERT_EQ(segni.size(), 1);
    const QString proprio = a.radice + "xdg_state_home/Veltrano/Corvane.macchina";
    EXPECT_TRUE(QFile::exists(proprio));
    // Restarted.
    a.ambiente.insert(QStringLiteral("CORVANE_POSTAZIONE_AVVIO"),
                      prova_->scrivi("senza-id/boot-2", "avvio-2\n"));
    // At the first look it is not yet known whether its mark is renewed: this workstation before
    // its restart, or a machine cloned from it.
    Detto d = Postazione(a, {"xml", "DEMO", anno});
    EXPECT_EQ(d.esito, 5) << d.testo.toStdString();
    EXPECT_TRUE(
        d.testo.contains("L'azienda DEMO risulta in linea con l'identificativo di questa macchina da un "
                         "altro suo avvio") &&
        d.testo.contains("può essere questa postazione prima del suo ultimo riavvio o una macchina "
                         "clonata da questa") &&
        d.testo.contains("il suo segno non è stato ancora visto rinnovare") &&
        d.testo.contains("si potrà toglierlo"))
        << d.testo.toStdString();
    EXPECT_FALSE(d.testo.contains("un'altra postazione")) << d.testo.toStdString();
    // Unchanged for a renewal and a half: this workstation before its restart.
    QThread::msleep(1000);
    d = Postazione(a, {"xml", "DEMO", anno});
    EXPECT_EQ(d.esito, 5) << d.testo.toStdString();
    EXPECT_TRUE(d.testo.contains(
                    "L'azienda DEMO risulta in linea su questa postazione prima del suo ultimo riavvio") &&
                d.testo.contains("ma il suo segno non viene rinnovato dal") &&
                d.testo.contains("si potrà toglierlo"))
        << d.testo.toStdString();
    QThread::sleep(3);
    d = Postazione(a, {"xml", "DEMO", anno}, "6,6");
    EXPECT_EQ(d.esito, 0) << d.testo.toStdString();
    EXPECT_TRUE(
        d.testo.contains("L'azienda DEMO risulta in linea su questa postazione prima del suo ultimo riavvio, "
                         "ma quella postazione non ne dà più segno"))
        << d.testo.toStdString();
    EXPECT_FALSE(QFile::exists(ditta + "DEMO/" + segni[0]));
    ArchiviIntegri();
}

// Two workstations of one image on one kernel, as containers are: the same machine id and the
// same boot id, the second in a PID namespace of its own, which sees no process of the first,
// reaching the data folder through a second mount that keeps its locks local. The first, the
// program itself, holds DEMO: the second's deletion is refused at every look, removes nothing and
// says who holds it. Then the first's restore waits on its question while the second program
// starts: the restore's journal and rebuilt folders stay, the restore ends as its user answers,
// and the second says why DEMO is not put in line. (A process the second could not see was taken
// for ended: DEMO's mark was removed as a dead program's, DEMO "eliminata con successo" under its
// holder, and the running restore taken up by the second's start.)
TEST_F(Postazioni, DueContenitoriDellaStessaImmagineNonSiTolgonoIlLavoro) {
    {
        QProcess prova;
        prova.start(QStringLiteral("unshare"), {"--pid", "--fork", "--mount-proc", "true"});
        if (!prova.waitForFinished(10000) || prova.exitStatus() != QProcess::NormalExit ||
            prova.exitCode() != 0)
            GTEST_SKIP()
                << "no PID namespace can be made here (unshare --pid needs root or user namespaces): "
                << prova.readAllStandardError().toStdString();
    }
    MontaggioFuse seconda(studio_->dati, prova_->file(QStringLiteral("montata")));
    if (!seconda.Montata()) GTEST_SKIP() << seconda.Perche().toStdString();
    {
        os::Registro r(b.registro());
        ASSERT_TRUE(r.ScriviValore(kChiave, QStringLiteral("ArchiviPath"),
                                   os::ValoreRegistro::Stringa(seconda.Punto() + u'/')));
    }
    a.inLinea("DEMO", anno);
    auto programma = avvia(a, QStringLiteral(CORVANE_PROGRAMMA), {}, false);
    const auto segni = [&] {
        return SegniDiUso(ditta + "DEMO/", QStringLiteral("DatiGenerali.mdb.InUso.*"));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return segni().size() == 1; }, 60000)) << "the program holds DEMO";
    const QString segno = segni()[0];
    const auto prima = Byte(ditta + "DEMO/");
    for (int volta = 0; volta < 3; ++volta) {
        SCOPED_TRACE(volta);
        auto elimina =
            avviaInContenitore(b, QStringLiteral(CORVANE_POSTAZIONE), {"elimina", "DEMO", "-"}, false);
        const QString d = uscita(*elimina);
        EXPECT_EQ(elimina->exitCode(), 5) << d.toStdString();
        EXPECT_TRUE(d.contains("L'azienda DEMO è in linea su un'altra postazione " + QuestaPostazione()))
            << d.toStdString();
        EXPECT_FALSE(d.contains("Rimosso il segno") || d.contains("eliminata con successo"))
            << d.toStdString();
        // Its renewals (a minute apart) not yet seen from here: said so, with no advice to close it.
        EXPECT_TRUE(
            d.contains("il suo segno non è stato ancora visto rinnovare da questa postazione: se resta "
                       "fermo, dal ") &&
            d.contains(": l'azienda non viene eliminata"))
            << d.toStdString();
        EXPECT_TRUE(QFile::exists(ditta + "DEMO/" + segno)) << "a live mark is never removed";
        QThread::msleep(500);
    }
    EXPECT_EQ(Cambiati(prima, Byte(ditta + "DEMO/")).split(u' ', Qt::SkipEmptyParts).filter(".InUso."),
              Cambiati(prima, Byte(ditta + "DEMO/")).split(u' ', Qt::SkipEmptyParts))
        << "only the renewed mark changed";
    // Ended as a session ends it: by the signal, which the program does not catch.
    EXPECT_EQ(programma->state(), QProcess::Running) << "the holder was at work all along";
    programma->terminate();
    ASSERT_TRUE(programma->waitForFinished(30000));
    EXPECT_EQ(programma->exitStatus(), QProcess::CrashExit);

    // The first's restore waits on its question while the second starts.
    QByteArray letto;
    auto ripristino = RipristinoInAttesa(letto);
    const QStringList primaDellAvvio = NomiDelRipristino();
    ASSERT_TRUE(primaDellAvvio.contains(".Ripristino.diario")) << primaDellAvvio.join(' ').toStdString();
    b.inLinea("DEMO", anno);
    auto avvio = avviaInContenitore(b, QStringLiteral(CORVANE_PROGRAMMA), {}, true);
    const QString detto = uscita(*avvio);
    EXPECT_TRUE(avvio->exitStatus() == QProcess::NormalExit && avvio->exitCode() == 0) << detto.toStdString();
    EXPECT_TRUE(detto.contains("avvio-terminato")) << detto.toStdString();
    EXPECT_TRUE(detto.contains("Impossibile aprire la ditta con codice 'DEMO': sulla postazione " +
                               QSysInfo::machineHostName() + " è in corso il ripristino dell'azienda DEMO"))
        << detto.toStdString();
    EXPECT_EQ(NomiDelRipristino(), primaDellAvvio) << "the restore's journal and rebuilt folders stay";
    ripristino->write("\n");
    ripristino->closeWriteChannel();
    ASSERT_TRUE(ripristino->waitForFinished(90000));
    letto += ripristino->readAllStandardOutput();
    EXPECT_EQ(ripristino->exitCode(), 0) << letto.toStdString();
    EXPECT_TRUE(letto.contains("ripristino finito") && !letto.contains("interrotto")) << letto.toStdString();
    EXPECT_TRUE(QFile::exists(ditta + "DEMO.BAK/DatiGenerali.mdb"));
    ArchiviIntegri();
}

}  // namespace
