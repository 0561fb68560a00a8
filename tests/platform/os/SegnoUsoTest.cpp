// Who is alive, decided one way: the mark of a file at work as another workstation sees it (the
// lock and the mark file of another open file or process, this process's own mark left out), a
// workstation known by its machine id (written as a digest, never the id; a machine without one
// gets its own) and boot, never by its host name; another boot of this machine's id judged by its
// renewals, a clone found by them; freshness judged by the renewals the reader sees, on its own
// clock, over a lease of a few renewals, never by the times another machine wrote; a holder whose
// window thread is busy renewing its mark all the same; the renewals of each folder apart, a hung
// share stopping only its own and never the window thread, and told at half the lease; the
// leftovers of work going with the work's mark, those no mark names by the age rule; a mark that
// cannot be written told to the user; no mark left where its renewal cannot run.
#include "platform/os/Cartelle.h"
#include "platform/os/Fili.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/MsgBox.h"
#include "support/CartellaProva.h"
#include "support/IdentitaDiProva.h"
#include "support/MontaggioFuse.h"
#include "support/RinnovoTrattenuto.h"
#include "support/SegnoDiUso.h"
#include "tests/maintenance/DiscoPieno.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <condition_variable>
#include <csignal>
#include <mutex>

namespace {

void scrivi(const QString& percorso, const QByteArray& testo,
            const QDateTime& ora = QDateTime::currentDateTime()) {
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(ora, QFileDevice::FileModificationTime));
}

QByteArray avvioDi(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray stat = f.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(19);
}

// A process of this machine that has ended.
pid_t processoFinito() {
    const pid_t p = ::fork();
    if (p == 0) ::_exit(0);
    ::waitpid(p, nullptr, 0);
    return p;
}

// The owner lines of a mark, as a program of that machine (named by a word), boot and PID
// namespace writes them (the machine as the digest of its id; an earlier version wrote neither
// the machine nor the namespace).
QByteArray segnoDi(const QByteArray& macchina, const QByteArray& avvio, qint64 pid, const QByteArray& inizio,
                   quint64 rinnovo = 0, const QByteArray& spazio = SpazioDiQuestoProcesso()) {
    return "InUso\npostazione=" + QSysInfo::machineHostName().toUtf8() +
           "\nutente=anna\ndal=2025-03-12T09:15:00Z\n" + "processo=" + QByteArray::number(pid) +
           "\navvio=" + inizio + "\nhost=" + QSysInfo::machineHostName().toUtf8() + "\nboot=" + avvio +
           (macchina.isEmpty() ? QByteArray() : "\nmacchina=" + DigestDi(IdDiProva(macchina))) +
           (macchina.isEmpty() || spazio.isEmpty() ? QByteArray() : "\nprocessi=" + spazio) +
           "\nrinnovo=" + QByteArray::number(rinnovo) + '\n';
}

class Presenza : public ::testing::Test {
  protected:
    void SetUp() override {
        // This machine, for the program: machine id M1, boot B1 (the real host name).
        ImpostaMacchina("m1", "b1");
        os::ImpostaOrologioPerProve([this] { return ora_; });
        archivio = prova.scrivi(QStringLiteral("DatiGenerali.mdb"), "archivio");
    }
    void TearDown() override {
        os::ImpostaIdentitaPerProve({}, {});
        os::ImpostaOrologioPerProve({});
        os::ImpostaTempiPerProve(0, 0);
    }
    void ImpostaMacchina(const QByteArray& macchina, const QByteArray& avvio) {
        const QString m =
            prova.scrivi("id/" + QString::fromLatin1(macchina) + "-machine-id", IdDiProva(macchina) + '\n');
        const QString a = prova.scrivi("id/" + QString::fromLatin1(avvio) + "-boot-id", avvio + '\n');
        os::ImpostaIdentitaPerProve(m, a);
    }
    void Avanti(int minuti) { ora_ += qint64(minuti) * 60; }

    CartellaProva prova;
    QString archivio;
    qint64 ora_ = 1'700'000'000;
};

TEST_F(Presenza, ChiLavoraSulFile) {
    EXPECT_FALSE(os::UsoAltrove(archivio));

    // This process's mark: its lock and its mark file, which names the workstation, and whose
    // name holds a piece of this machine's digest beside the process (two cloned machines never
    // share it); the id itself is written nowhere.
    os::SegnoUso proprio;
    ASSERT_TRUE(proprio.Metti(archivio));
    const QString host = QSysInfo::machineHostName();
    const QStringList messi = SegniDiUso(prova.percorso());
    ASSERT_EQ(messi.size(), 1);
    const QString nome = QStringLiteral("DatiGenerali.mdb.InUso.%1.%2-%3-")
                             .arg(host)
                             .arg(::getpid())
                             .arg(QString::fromLatin1(DigestDi(IdDiProva("m1")).left(8)));
    EXPECT_TRUE(messi[0].startsWith(nome) && messi[0].size() == nome.size() + 8) << messi[0].toStdString();
    {
        QFile f(prova.file(messi[0]));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray t = f.readAll();
        EXPECT_TRUE(t.contains("\nmacchina=" + DigestDi(IdDiProva("m1")) + '\n')) << t.toStdString();
        EXPECT_TRUE(t.contains("\nprocessi=" + SpazioDiQuestoProcesso() + '\n')) << t.toStdString();
        EXPECT_FALSE(t.contains(IdDiProva("m1"))) << t.toStdString();
    }
    EXPECT_FALSE(os::UsoAltrove(archivio, &proprio)) << "one's own mark does not count";
    auto uso = os::UsoAltrove(archivio);
    ASSERT_TRUE(uso);
    EXPECT_TRUE(uso->certo);
    EXPECT_EQ(uso->postazione, host);
    EXPECT_TRUE(uso->Descrizione().startsWith(QStringLiteral("postazione %1, utente ").arg(host)))
        << uso->Descrizione().toStdString();

    // Another part of this process marks it too (an open file of its own).
    {
        os::SegnoUso altro;
        ASSERT_TRUE(altro.Metti(archivio));
        EXPECT_TRUE(os::UsoAltrove(archivio, &proprio));
        EXPECT_FALSE(os::UsoAltrove(archivio, QList<const os::SegnoUso*>{&proprio, &altro}));
    }
    EXPECT_FALSE(os::UsoAltrove(archivio, &proprio)) << "the other mark went with its object";
    proprio.Togli();
    EXPECT_EQ(SegniDiUso(prova.percorso()), QStringList{});

    // The lock an earlier program held on the first byte of the range, without a mark file.
    const int fd = ::open(QFile::encodeName(archivio).constData(), O_RDONLY);
    struct flock z {};
    z.l_type = F_RDLCK;
    z.l_whence = SEEK_SET;
    z.l_start = off_t(0x7FFF0000) * 16;
    z.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &z), 0);
    uso = os::UsoAltrove(archivio, &proprio);
    ASSERT_TRUE(uso);
    EXPECT_TRUE(uso->certo);
    EXPECT_EQ(uso->Descrizione(), QString());
    ::close(fd);
    EXPECT_FALSE(os::UsoAltrove(archivio));
}

// Marks that all name this very host: what identifies their workstation is the machine id, the
// boot and the PID namespace. A mark is removed only when its owner is seen to have ended on this
// machine, boot and namespace; a mark of a machine cloned from the same image (another id, another
// boot) stays and counts, and so does one of this machine's id and another boot (this machine
// before a restart, or a clone with the same id: judged by its renewals, at the first look not
// yet known as either), one of another PID namespace (a container of the same image), and one of
// an earlier version, which named no namespace: a process not seen is no proof of death.
TEST_F(Presenza, UnaPostazioneSiRiconosceDallaMacchinaNonDalNome) {
    const pid_t finito = processoFinito();
    struct Caso {
        const char* caso;
        QByteArray testo;
        bool tolto;
        bool altroAvvio;
    };
    // An earlier version wrote the id itself, and no namespace.
    QByteArray inChiaro = segnoDi("m1", "b1", finito, "1", 0, {});
    inChiaro.replace("macchina=" + DigestDi(IdDiProva("m1")), "macchina=" + IdDiProva("m1"));
    const Caso casi[] = {
        {"macchina clonata: stesso nome, altro id, altro avvio", segnoDi("m2", "b2", 4242, "9"), false,
         false},
        {"questa macchina, un avvio precedente", segnoDi("m1", "b0", 4242, "9"), false, true},
        {"versione precedente, stesso nome, altro avvio", segnoDi({}, "b0", 4242, "9"), false, false},
        {"versione precedente, questo avvio, processo finito", segnoDi({}, "b1", finito, "1"), false, false},
        {"versione precedente con l'id in chiaro, processo finito", inChiaro, false, false},
        {"questa macchina e questo avvio, un altro spazio dei processi",
         segnoDi("m1", "b1", finito, "1", 0, "4:4026532999"), false, false},
        {"questa macchina, processo finito", segnoDi("m1", "b1", finito, "1"), true, false},
        {"questa macchina, processo in corso", segnoDi("m1", "b1", ::getpid(), avvioDi(::getpid())), false,
         false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.caso);
        const QString segno = archivio + ".InUso.altro.1";
        scrivi(segno, c.testo);
        const auto uso = os::UsoAltrove(archivio);
        EXPECT_EQ(QFile::exists(segno), !c.tolto);
        EXPECT_EQ(uso.has_value(), !c.tolto);
        if (uso) {
            EXPECT_TRUE(uso->certo) << "seen for the first time: alive";
            EXPECT_EQ(uso->altroAvvio, c.altroAvvio);
            EXPECT_FALSE(uso->primaDelRiavvio) << "at the first look nothing is known of its renewals";
        }
        QFile::remove(segno);
        os::Dimentica(segno);
    }
    // A running process of this namespace is alive however long its mark stays unchanged.
    {
        const QString segno = archivio + ".InUso.vivo.1";
        scrivi(segno, segnoDi("m1", "b1", ::getpid(), avvioDi(::getpid())));
        ASSERT_TRUE(os::UsoAltrove(archivio));
        Avanti(10);
        const auto uso = os::UsoAltrove(archivio);
        ASSERT_TRUE(uso);
        EXPECT_TRUE(uso->certo && uso->rinnovato && uso->vistoRinnovare) << "judged by its process";
        QFile::remove(segno);
        os::Dimentica(segno);
    }
    // A mark whose lock is seen is never removed, whatever its owner lines say.
    os::SegnoUso tenuto;
    ASSERT_TRUE(tenuto.Metti(archivio));
    QFile f(tenuto.FileSegno());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray testo = f.readAll();
    f.close();
    testo.replace("processo=" + QByteArray::number(::getpid()), "processo=" + QByteArray::number(finito));
    const QString copia = archivio + ".InUso.copia.1";
    scrivi(copia, testo);
    const auto uso = os::UsoAltrove(archivio, &tenuto);
    ASSERT_TRUE(uso);
    EXPECT_TRUE(uso->certo);
    EXPECT_TRUE(QFile::exists(copia));
}

// The machine id is written only as the program's digest of it, the one systemd gives for the
// program's id; a machine without an id gets one of its own in the program's state folder, kept
// from one run to the next, so that after a restart its earlier marks are known as its own.
TEST_F(Presenza, LIdentificativoDellaMacchinaEIlSuoDigest) {
    os::ImpostaIdentitaPerProve({}, {});
    const QByteArray sistema = [] {
        QFile f("/etc/machine-id");
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }();
    if (!sistema.isEmpty()) {
        QProcess p;
        p.start("systemd-id128", {"machine-id", "--app-specific=4c2a9e1d7b3f46b08e5d21c9a6f0b317"});
        if (p.waitForFinished(10000) && p.exitCode() == 0) {
            const QByteArray atteso = p.readAllStandardOutput().trimmed();
            EXPECT_TRUE(os::TestoProprietario().contains("\nmacchina=" + atteso + '\n'))
                << os::TestoProprietario().toStdString();
        }
        EXPECT_FALSE(os::TestoProprietario().contains(sistema));
    }
    // No machine id: one of the program's own, the same at the next reading.
    const QString vuoto = prova.scrivi("id/vuoto-machine-id", "");
    const QString avvio = prova.scrivi("id/b1-boot-id", "b1\n");
    os::ImpostaIdentitaPerProve(vuoto, avvio);
    const QString proprio = os::CartellaWindows() + "Corvane.macchina";
    QFile::remove(proprio);
    const QByteArray prima = os::TestoProprietario();
    QFile f(proprio);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << proprio.toStdString();
    const QByteArray id = f.readAll().trimmed();
    EXPECT_EQ(id.size(), 32);
    EXPECT_TRUE(prima.contains("\nmacchina=" + DigestDi(id) + '\n')) << prima.toStdString();
    os::ImpostaIdentitaPerProve(vuoto, avvio);
    EXPECT_EQ(os::TestoProprietario(), prima);
    // Its mark, after a restart: this machine's from before it, judged by its renewals.
    os::SegnoUso segno;
    ASSERT_TRUE(segno.Metti(archivio, false));
    QFile m(segno.FileSegno());
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    const QByteArray testo = m.readAll();
    m.close();
    segno.Togli();
    const QString lasciato = archivio + ".InUso.vecchio.1";
    scrivi(lasciato, testo);
    os::ImpostaIdentitaPerProve(vuoto, prova.scrivi("id/b2-boot-id", "b2\n"));
    auto uso = os::UsoAltrove(archivio);
    ASSERT_TRUE(uso);
    EXPECT_TRUE(uso->certo && uso->altroAvvio && !uso->primaDelRiavvio);
    Avanti(2);
    uso = os::UsoAltrove(archivio);
    ASSERT_TRUE(uso);
    EXPECT_TRUE(uso->certo && uso->primaDelRiavvio) << "not renewed while this boot runs";
    Avanti(4);
    uso = os::UsoAltrove(archivio);
    ASSERT_TRUE(uso);
    EXPECT_FALSE(uso->certo) << "unchanged for the lease: offered for removal";
    EXPECT_TRUE(uso->primaDelRiavvio);
    EXPECT_TRUE(QFile::exists(lasciato));
}

// A mark of this machine's id and another boot that keeps renewing while this boot runs is a
// clone's: said once, naming the id's file, and judged from then on as another workstation's;
// it is never removed while it renews, and goes in doubt once it stops for the lease.
TEST_F(Presenza, UnaMacchinaClonataSiRiconosceDaiRinnovi) {
    QStringList detti;
    const auto prima = vb::ImpostaIntercettaMsgBox([&](const QString& testo, int, const QString&) {
        detti << testo;
        return int(vb::vbOK);
    });
    const auto scorri = [] {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    };
    const QString segno = archivio + ".InUso.clone.9";
    quint64 rinnovo = 1;
    scrivi(segno, segnoDi("m1", "b9", 9, "3", rinnovo));
    auto uso = os::UsoAltrove(archivio);
    ASSERT_TRUE(uso);
    EXPECT_TRUE(uso->certo && uso->altroAvvio && !uso->primaDelRiavvio && !uso->vistoRinnovare)
        << "before a renewal: not yet known as this machine's from before its restart or a clone's";
    for (int volta = 0; volta < 3; ++volta) {
        Avanti(1);
        scrivi(segno, segnoDi("m1", "b9", 9, "3", ++rinnovo));
        uso = os::UsoAltrove(archivio);
        scorri();
        ASSERT_TRUE(uso);
        EXPECT_TRUE(uso->certo && uso->rinnovato && uso->vistoRinnovare);
        EXPECT_FALSE(uso->primaDelRiavvio) << volta;
    }
    ASSERT_EQ(detti.size(), 1) << detti.join('\n').toStdString();
    EXPECT_TRUE(detti[0].contains("con lo stesso identificativo di questa (il file " +
                                  prova.file("id/m1-machine-id") + ")"))
        << detti[0].toStdString();
    // It stops: in doubt after the lease, and still there.
    Avanti(6);
    uso = os::UsoAltrove(archivio);
    ASSERT_TRUE(uso);
    EXPECT_FALSE(uso->certo);
    EXPECT_TRUE(QFile::exists(segno));
    vb::ImpostaIntercettaMsgBox(prima);
}

// Another machine's mark is alive while this reader sees it change, and in doubt once it has
// seen the same bytes for the lease (five renewals, on the reader's own clock), whatever the time
// its file says: a mark dated in the future goes in doubt when it stops, one written by a clock
// six minutes behind stays alive while it is renewed. While the lease runs, a mark that missed a
// renewal says since when it is unchanged and from when it will be offered for removal.
TEST_F(Presenza, LaFreschezzaSiGiudicaDalRinnovo) {
    const QDateTime adesso = QDateTime::currentDateTime();
    struct Caso {
        const char* caso;
        QDateTime dataFile;
        int minuti;
        bool rinnovato;
        bool certo;
    };
    const Caso casi[] = {
        {"datato nel futuro, fermo da 6 minuti", adesso.addDays(1), 6, false, false},
        {"datato nel futuro, rinnovato", adesso.addDays(1), 61, true, true},
        {"orologio indietro di 6 minuti, rinnovato", adesso.addSecs(-6 * 60), 5, true, true},
        {"fermo da 4 minuti", adesso, 4, false, true},
        {"fermo da 6 minuti", adesso, 6, false, false},
        {"datato due ore fa, visto per la prima volta", adesso.addSecs(-7200), 0, false, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.caso);
        const QString segno = archivio + ".InUso.pc2.77";
        scrivi(segno, segnoDi("m2", "b2", 77, "5", 1), c.dataFile);
        const QDateTime primaVolta = QDateTime::fromSecsSinceEpoch(ora_).toLocalTime();
        ASSERT_TRUE(os::UsoAltrove(archivio));
        for (int m = 0; m < c.minuti; ++m) {
            Avanti(1);
            if (!c.rinnovato) continue;
            scrivi(segno, segnoDi("m2", "b2", 77, "5", quint64(m + 2)), c.dataFile);
            ASSERT_TRUE(os::UsoAltrove(archivio));
        }
        const auto uso = os::UsoAltrove(archivio);
        ASSERT_TRUE(uso);
        EXPECT_EQ(uso->certo, c.certo);
        EXPECT_EQ(uso->rinnovato, c.rinnovato || c.minuti == 0);
        EXPECT_TRUE(QFile::exists(segno)) << "a mark of another machine is never removed without a question";
        if (!c.rinnovato) {
            EXPECT_EQ(uso->ultimoSegno, primaVolta) << "since when this reader has seen it unchanged";
            EXPECT_EQ(uso->libera, primaVolta.addSecs(5 * 60)) << "offered for removal a lease after";
        }
        QFile::remove(segno);
        os::Dimentica(segno);
    }
}

// A workstation whose window thread is busy for longer than the age rule: its renewal thread
// goes on renewing the mark, so that it never looks stopped; once the process is killed, the
// mark stops and goes in doubt after the age rule. Also on a share whose file times do not move
// (set back here before each look): each renewal changes the mark's bytes.
TEST_F(Presenza, UnProprietarioOccupatoRestaVivo) {
    os::ImpostaOrologioPerProve({});
    // A renewal every 400 ms, a lease of two seconds: a renewal thread held back a second by a
    // loaded machine is still alive, one that stopped goes in doubt well within the wait below.
    os::ImpostaTempiPerProve(2, 400);
    for (const bool tempiFermi : {false, true}) {
        SCOPED_TRACE(tempiFermi ? "file times that do not move" : "file times that move");
        int tubo[2];
        ASSERT_EQ(::pipe(tubo), 0);
        const pid_t figlio = ::fork();
        if (figlio == 0) {
            ::close(tubo[0]);
            ImpostaMacchina("m2", "b2");
            os::SegnoUso segno;
            // Through a share whose locks stay on each client: the mark file alone tells.
            const bool messo = segno.Metti(archivio, false);
            [[maybe_unused]] const auto n = ::write(tubo[1], messo ? "1" : "0", 1);
            ::sleep(30);  // busy: no event loop runs
            ::_exit(0);
        }
        ::close(tubo[1]);
        char messo = 0;
        ASSERT_EQ(::read(tubo[0], &messo, 1), 1);
        ::close(tubo[0]);
        ASSERT_EQ(messo, '1');
        const auto guarda = [&] {
            const QStringList s = SegniDiUso(prova.percorso());
            if (tempiFermi && s.size() == 1) {
                QFile f(prova.file(s[0]));
                if (f.open(QIODevice::ReadWrite))
                    f.setFileTime(QDateTime(QDate(2025, 3, 12), QTime(9, 15)),
                                  QFileDevice::FileModificationTime);
            }
            return os::UsoAltrove(archivio);
        };
        // Ten looks, 400 ms apart: twice the lease at least.
        QElapsedTimer orologio;
        orologio.start();
        for (int vista = 0; vista < 10; ++vista) {
            const auto uso = guarda();
            ASSERT_TRUE(uso);
            EXPECT_TRUE(uso->certo) << orologio.elapsed() << " ms";
            QThread::msleep(400);
        }
        ::kill(figlio, SIGKILL);
        ::waitpid(figlio, nullptr, 0);
        bool inDubbio = false;
        orologio.restart();
        while (!inDubbio && orologio.elapsed() < 10000) {
            const auto uso = guarda();
            ASSERT_TRUE(uso) << "the mark of another machine stays";
            inDubbio = !uso->certo;
            QThread::msleep(300);
        }
        EXPECT_TRUE(inDubbio) << "a mark that stopped goes in doubt after the age rule";
        for (const QString& s : SegniDiUso(prova.percorso())) {
            QFile::remove(prova.file(s));
            os::Dimentica(prova.file(s));
        }
    }
}

// The leftover age rule: what the work's mark names goes with the work. Another machine's work
// seen unchanged for less than the lease keeps its leftovers, for longer loses them; the work of
// a process of this machine that ended loses them at once, a live one never. A leftover no mark
// names goes once seen unchanged for the age rule (an hour).
TEST_F(Presenza, LasciatiTabellaDelleEta) {
    const QString studio = prova.scrivi("dati/DatiStudio.mdb", "studio");
    const QString lasciato = prova.scrivi("dati/DIT/.ALFA.nuova-123456/DatiGenerali.mdb", "x");
    const QString cartellaLasciata = prova.file("dati/DIT/.ALFA.nuova-123456");
    const QString giornale = prova.scrivi("dati/DIT/.ALFA.nuova-123456-journal", "j");
    const QString segno = studio + ".InUso.pc2.9";
    const QByteArray nomina = "lasciato=DIT/.ALFA.nuova-123456\n";
    const pid_t finito = processoFinito();
    struct Caso {
        const char* caso;
        QByteArray testo;
        int minuti;  // since this reader first saw the mark as it is
        bool via;
    };
    const Caso casi[] = {
        {"altra postazione, 0 minuti", segnoDi("m2", "b2", 9, "1") + nomina, 0, false},
        {"altra postazione, 4 minuti", segnoDi("m2", "b2", 9, "1") + nomina, 4, false},
        {"altra postazione, 6 minuti", segnoDi("m2", "b2", 9, "1") + nomina, 6, true},
        {"altra postazione, 120 minuti", segnoDi("m2", "b2", 9, "1") + nomina, 120, true},
        {"questa postazione, programma finito", segnoDi("m1", "b1", finito, "1") + nomina, 0, true},
        {"questa postazione, programma in corso",
         segnoDi("m1", "b1", ::getpid(), avvioDi(::getpid())) + nomina, 120, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.caso);
        scrivi(segno, c.testo);
        os::Lasciati(studio).DaRimuovere(cartellaLasciata);
        Avanti(c.minuti);
        os::Lasciati lasciati(studio);
        EXPECT_EQ(lasciati.DaRimuovere(cartellaLasciata), c.via);
        EXPECT_EQ(lasciati.DaRimuovere(giornale), c.via) << "the engine's journal goes with its archive";
        lasciati.TogliSegniFiniti();
        EXPECT_EQ(QFile::exists(segno), !c.via) << "the mark of work that is gone goes after its leftovers";
        QFile::remove(segno);
        os::Dimentica(segno);
    }
    ASSERT_TRUE(QFile::exists(lasciato));
    // Named by no mark: by its own changes.
    EXPECT_FALSE(os::Lasciati(studio).DaRimuovere(cartellaLasciata));
    Avanti(50);
    EXPECT_FALSE(os::Lasciati(studio).DaRimuovere(cartellaLasciata));
    prova.scrivi("dati/DIT/.ALFA.nuova-123456/Esercizio2024.mdb", "scritto ora");
    Avanti(30);
    EXPECT_FALSE(os::Lasciati(studio).DaRimuovere(cartellaLasciata)) << "it changed since the last look";
    Avanti(61);
    EXPECT_TRUE(os::Lasciati(studio).DaRimuovere(cartellaLasciata));
}

// A mark that cannot be written on a full disk is said by its object, and renewals that fail
// later for half the lease are told to the user, once, with the cause and what it risks.
TEST_F(Presenza, UnSegnoNonScrittoSiDice) {
    const QString cartella = prova.file("piccolo/");
    provacopia::DiscoPieno disco(cartella, 64 * 1024);
    if (!disco.Montato()) GTEST_SKIP() << "no file system can be mounted here";
    const QString file = cartella + "DatiGenerali.mdb";
    scrivi(file, "archivio");
    const auto riempi = [&] {
        QFile f(cartella + "pieno");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray blocco(4096, 'x');
        while (f.write(blocco) == blocco.size() && f.flush()) {
        }
    };
    riempi();
    os::SegnoUso segno;
    EXPECT_FALSE(segno.Metti(file));
    EXPECT_TRUE(segno.Errore().contains("spazio su disco esaurito")) << segno.Errore().toStdString();
    segno.Togli();
    QFile::remove(cartella + "pieno");

    QStringList detti;
    const auto prima = vb::ImpostaIntercettaMsgBox([&](const QString& testo, int, const QString&) {
        detti << testo;
        return int(vb::vbOK);
    });
    os::ImpostaTempiPerProve(0, 400);
    ASSERT_TRUE(segno.Metti(file));
    EXPECT_EQ(segno.Errore(), QString());
    riempi();
    QElapsedTimer orologio;
    orologio.start();
    while (detti.isEmpty() && orologio.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(30);
    }
    vb::ImpostaIntercettaMsgBox(prima);
    ASSERT_EQ(detti.size(), 1) << detti.join('\n').toStdString();
    EXPECT_TRUE(detti[0].startsWith("Impossibile rinnovare il segno '" + segno.FileSegno() + "'") &&
                detti[0].contains("spazio su disco esaurito"))
        << detti[0].toStdString();
    EXPECT_TRUE(detti[0].contains("le altre postazioni potranno crederla spenta")) << detti[0].toStdString();
    segno.Togli();
}

// The renewal counter of a mark file, as it is on the disk.
quint64 rinnovoDi(const QString& segno) {
    QFile f(segno);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& r : f.readAll().split('\n'))
        if (r.startsWith("rinnovo=")) return r.mid(8).toULongLong();
    return 0;
}

// A share that hangs (its FUSE server stopped) under one mark: every other mark of the process
// keeps renewing; the window thread puts and takes off marks elsewhere, and takes off the hung
// one, without waiting for it; the hung one is told at half the lease, the folder as not
// answering. (All marks were renewed in turn under one lock: one hung share stopped them all,
// and the window thread waited on it.)
TEST_F(Presenza, UnaCondivisioneFermaFermaSoloIlSuoSegno) {
    os::ImpostaOrologioPerProve({});
    os::ImpostaTempiPerProve(0, 200);
    QDir().mkpath(prova.file("condivisa"));
    MontaggioFuse condivisione(prova.file("condivisa"), prova.file("montata"));
    if (!condivisione.Montata()) GTEST_SKIP() << condivisione.Perche().toStdString();
    QStringList detti;
    const auto prima = vb::ImpostaIntercettaMsgBox([&](const QString& testo, int, const QString&) {
        detti << testo;
        return int(vb::vbOK);
    });
    const QString locale = prova.scrivi("locale/DatiGenerali.mdb", "archivio");
    const QString remoto = condivisione.Punto() + "/DatiStudio.mdb";
    os::SegnoUso qui, la;
    ASSERT_TRUE(qui.Metti(locale, false));
    ASSERT_TRUE(la.Metti(remoto, false));
    const QString segnoLa = prova.file("condivisa/") + QFileInfo(la.FileSegno()).fileName();
    condivisione.Ferma();
    const quint64 inizio = rinnovoDi(qui.FileSegno());
    QElapsedTimer orologio;
    orologio.start();
    qint64 piuLungo = 0;
    while (orologio.elapsed() < 2500) {
        QElapsedTimer passo;
        passo.start();
        os::SegnoUso altro;
        EXPECT_TRUE(altro.Metti(prova.scrivi("altra/DatiGenerali.mdb", "x"), false));
        altro.Togli();
        piuLungo = std::max(piuLungo, passo.elapsed());
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    EXPECT_GE(rinnovoDi(qui.FileSegno()), inizio + 6) << "the local mark goes on renewing";
    // A wait for the hung renewal would last until the share is resumed, after the loop: a step
    // of more than two seconds is that wait, not a loaded machine.
    EXPECT_LT(piuLungo, 2000) << "the window thread never waits for the hung renewal";
    orologio.restart();
    la.Togli();
    EXPECT_LT(orologio.elapsed(), 2000) << "taking off the hung mark does not wait for it either";
    ASSERT_EQ(detti.size(), 1) << detti.join('\n').toStdString();
    EXPECT_TRUE(detti[0].startsWith("Impossibile rinnovare il segno '" + remoto) &&
                detti[0].contains("la cartella non risponde"))
        << detti[0].toStdString();
    condivisione.Riprendi();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(segnoLa); }, 5000))
        << "the hung renewal removes the mark taken off once it ends";
    qui.Togli();
    vb::ImpostaIntercettaMsgBox(prima);
}

// Where no thread can be had for a folder's renewals (the system refuses it, or the memory for
// its state), no mark is left that no one would renew: the mark says why, and once threads can be
// had again the folder is marked as usual. (The thread was made after the renewals were counted as
// started: the backup and the restore ended with SIGABRT.)
TEST_F(Presenza, SenzaFiliNessunSegnoSenzaRinnovo) {
    for (const os::RifiutoFili rifiuto : {os::RifiutoFili::Sistema, os::RifiutoFili::Memoria}) {
        SCOPED_TRACE(int(rifiuto));
        const QString file = prova.scrivi(QStringLiteral("nuova%1/DatiGenerali.mdb").arg(int(rifiuto)), "x");
        os::RifiutoFiliPerProve().store(rifiuto);
        os::SegnoUso segno;
        EXPECT_FALSE(segno.Metti(file));
        EXPECT_TRUE(segno.SenzaRinnovo());
        EXPECT_TRUE(segno.Errore().contains("il sistema non concede un nuovo thread"))
            << segno.Errore().toStdString();
        EXPECT_EQ(SegniDiUso(QFileInfo(file).path()), QStringList{});
        EXPECT_FALSE(os::UsoAltrove(file)) << "neither its mark file nor its lock stays";
        {
            os::Lavoro lavoro(QFileInfo(file).path() + "/DatiStudio.mdb");
            EXPECT_FALSE(lavoro.Messo());
            EXPECT_TRUE(lavoro.Errore().contains("thread")) << lavoro.Errore().toStdString();
        }
        os::RifiutoFiliPerProve().store(os::RifiutoFili::Nessuno);
        EXPECT_TRUE(segno.Metti(file));
        EXPECT_EQ(SegniDiUso(QFileInfo(file).path()).size(), 1);
        segno.Togli();
    }
}

// A renewal held on a latch while the program takes its mark off and puts it again on the same
// file (every change of year re-marks the general archive): once let go, the old renewal removes
// only its own file, and the new mark's file is there all along. (Both marks had one name: the old
// renewal removed the new mark's file, and the other workstations saw no one at work.)
TEST_F(Presenza, UnSegnoRimessoTieneIlSuoFile) {
    os::ImpostaOrologioPerProve({});
    os::ImpostaTempiPerProve(0, 100);
    RinnovoTrattenuto rinnovo;
    os::SegnoUso segno;
    ASSERT_TRUE(segno.Metti(archivio));
    const QString primo = segno.FileSegno();
    ASSERT_TRUE(rinnovo.Tenuto(std::chrono::seconds(10)));
    segno.Togli();
    ASSERT_TRUE(segno.Metti(archivio));
    const QString secondo = segno.FileSegno();
    EXPECT_TRUE(QFile::exists(secondo));
    // The new mark's own renewal not before the look below: what the old one does is what is seen.
    os::ImpostaTempiPerProve(0, 60000);
    rinnovo.Lascia();
    // The held renewal ends: the first mark's file goes with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(primo) || primo == secondo; }, 5000));
    QThread::msleep(500);
    EXPECT_TRUE(QFile::exists(secondo)) << "the new mark keeps its file";
    EXPECT_EQ(SegniDiUso(prova.percorso()).size(), 1);
    const auto uso = os::UsoAltrove(archivio);
    EXPECT_TRUE(uso && uso->segno == secondo) << "the other workstations see who is at work";
    segno.Togli();
}

// A renewal that hangs (held on a latch) is told once half the lease has gone by on this boot's
// clock without one succeeding: not just before, and not only at the whole lease.
TEST_F(Presenza, UnRinnovoFermoSiDiceAMetaLocazione) {
    qint64 ms = 10'000'000;
    std::atomic<qint64> adesso{ms};
    os::ImpostaOrologioPerProve([this] { return ora_; }, [&adesso] { return adesso.load(); });
    os::ImpostaTempiPerProve(0, 200);  // a lease of one second
    ASSERT_EQ(os::LocazioneSecondi(), 1);
    QStringList detti;
    const auto prima = vb::ImpostaIntercettaMsgBox([&](const QString& testo, int, const QString&) {
        detti << testo;
        return int(vb::vbOK);
    });
    const std::shared_ptr<void> allaFine(nullptr, [&](void*) { vb::ImpostaIntercettaMsgBox(prima); });
    RinnovoTrattenuto rinnovo;
    os::SegnoUso segno;
    ASSERT_TRUE(segno.Metti(archivio));
    ASSERT_TRUE(rinnovo.Tenuto(std::chrono::seconds(10)));
    const auto scorri = [](int volte) {
        for (int i = 0; i < volte; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
    };
    adesso = ms + 490;
    scorri(25);
    EXPECT_EQ(detti, QStringList{}) << "before half the lease";
    adesso = ms + 510;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !detti.isEmpty(); }, 5000)) << "at half the lease";
    scorri(10);
    ASSERT_EQ(detti.size(), 1) << detti.join('\n').toStdString();
    EXPECT_TRUE(detti[0].contains("la cartella non risponde")) << detti[0].toStdString();
    segno.Togli();
}

// A mark of this machine's id and another boot that changed between a look of an earlier boot of
// this reader and a look of this one was renewed before the restart, not by a clone: nothing is
// told and the looks start again. A change seen within this boot is a clone's, told once.
TEST_F(Presenza, UnCloneSiVedeSoloDentroQuestoAvvio) {
    QStringList detti;
    const auto prima = vb::ImpostaIntercettaMsgBox([&](const QString& testo, int, const QString&) {
        detti << testo;
        return int(vb::vbOK);
    });
    const QString segno = archivio + ".InUso.pc.9";
    ImpostaMacchina("m1", "b0");
    scrivi(segno, segnoDi("m1", "bx", 9, "3", 1));
    ASSERT_TRUE(os::UsoAltrove(archivio));
    Avanti(1);
    scrivi(segno, segnoDi("m1", "bx", 9, "3", 2));
    // Restarted.
    ImpostaMacchina("m1", "b1");
    auto uso = os::UsoAltrove(archivio);
    QCoreApplication::processEvents();
    ASSERT_TRUE(uso);
    EXPECT_TRUE(uso->altroAvvio && !uso->vistoRinnovare) << "a change across the restart is not seen";
    EXPECT_EQ(detti, QStringList{});
    Avanti(1);
    scrivi(segno, segnoDi("m1", "bx", 9, "3", 3));
    uso = os::UsoAltrove(archivio);
    QCoreApplication::processEvents();
    ASSERT_TRUE(uso);
    EXPECT_TRUE(uso->vistoRinnovare);
    EXPECT_EQ(detti.size(), 1) << "renewed within this boot: a clone";
    vb::ImpostaIntercettaMsgBox(prima);
}

// Marks and machine-id files of any shape. A mark empty, cut short, of another kind or that cannot
// be read is judged as another workstation's, named with its fault and its file, and stays however
// long it is seen unchanged (it is only offered for removal); a machine-id file empty, cut short,
// "uninitialized" (a first boot under way) or missing is no id: the program's own is used, and an
// own id of another shape is made anew.
TEST_F(Presenza, SegniEIdentificativiDiOgniForma) {
    QByteArray troncato = segnoDi("m2", "b2", 77, "5", 1);
    troncato.truncate(troncato.indexOf("\nboot="));
    const struct {
        const char* caso;
        QByteArray testo;
        const char* difetto;
    } segni[] = {
        {"vuoto", "", "è vuoto"},
        {"troncato", troncato, "è troncato"},
        {"di un'altra versione", "Segno 3\npostazione=pc-9\n",
         "non è nella forma che questa versione conosce"},
        {"illeggibile", {}, "non è leggibile"},
    };
    for (const auto& c : segni) {
        SCOPED_TRACE(c.caso);
        const QString segno = archivio + ".InUso.strano.1";
        if (QByteArray(c.caso) == "illeggibile")
            ASSERT_TRUE(QFile::link(prova.file("non-c-e"), segno));
        else
            scrivi(segno, c.testo);
        auto uso = os::UsoAltrove(archivio);
        ASSERT_TRUE(uso);
        EXPECT_TRUE(uso->certo);
        EXPECT_TRUE(uso->difetto.contains(segno) && uso->difetto.contains(QString::fromUtf8(c.difetto)))
            << uso->difetto.toStdString();
        EXPECT_TRUE(uso->Descrizione().endsWith(uso->difetto)) << uso->Descrizione().toStdString();
        Avanti(6);
        uso = os::UsoAltrove(archivio);
        ASSERT_TRUE(uso);
        EXPECT_FALSE(uso->certo) << "offered for removal";
        EXPECT_TRUE(QFileInfo(segno).isSymLink() || QFile::exists(segno)) << "never removed on a guess";
        QFile::remove(segno);
        os::Dimentica(segno);
    }
    const QString proprio = os::CartellaWindows() + "Corvane.macchina";
    const QString avvio = prova.scrivi("id/b1-boot-id", "b1\n");
    // The owner lines name the program's own id, as its file holds it.
    const auto conIdProprio = [&](const QByteArray& t) {
        QFile f(proprio);
        const QByteArray id = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
        EXPECT_EQ(id.size(), 32);
        EXPECT_TRUE(t.contains("\nmacchina=" + DigestDi(id) + '\n')) << t.toStdString();
    };
    for (const QByteArray& forma : {QByteArray(""), QByteArray("3d1219c7c4c5"), QByteArray("uninitialized"),
                                    QByteArray("00000000000000000000000000000000")}) {
        SCOPED_TRACE(forma.toStdString());
        QFile::remove(proprio);
        os::ImpostaIdentitaPerProve(prova.scrivi("id/strano-machine-id", forma + '\n'), avvio);
        conIdProprio(os::TestoProprietario());
    }
    // The program's own id file cut short: made anew, and kept from then on.
    QFile::remove(proprio);
    QFile::copy(prova.scrivi("id/proprio-corto", "ab12\n"), proprio);
    os::ImpostaIdentitaPerProve(prova.file("id/non-c-e"), avvio);
    const QByteArray t = os::TestoProprietario();
    conIdProprio(t);
    os::ImpostaIdentitaPerProve(prova.file("id/non-c-e"), avvio);
    EXPECT_EQ(os::TestoProprietario(), t);
}

// A mark written by a clock ahead of this reader's: its time is shown as it is, and said to lie
// ahead; a time already past here is shown alone.
TEST_F(Presenza, UnOrarioAvantiSiDiceTale) {
    const QString segno = archivio + ".InUso.pc2.77";
    for (const bool avanti : {true, false}) {
        SCOPED_TRACE(avanti ? "avanti" : "passato");
        QByteArray t = segnoDi("m2", "b2", 77, "5", 1);
        t.replace("dal=2025-03-12T09:15:00Z",
                  avanti ? "dal=2027-12-26T09:15:00Z" : "dal=2023-01-02T09:15:00Z");
        scrivi(segno, t);
        const auto uso = os::UsoAltrove(archivio);
        ASSERT_TRUE(uso);
        const QString d = uso->Descrizione();
        EXPECT_TRUE(d.contains(avanti ? ", dal 26/12/2027 " : ", dal 02/01/2023 ")) << d.toStdString();
        EXPECT_EQ(d.contains("un'ora che per l'orologio di questa postazione deve ancora venire"), avanti)
            << d.toStdString();
        QFile::remove(segno);
        os::Dimentica(segno);
    }
}

}  // namespace
