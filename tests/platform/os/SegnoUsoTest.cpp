// Who is alive, decided one way: the mark of a file at work as another workstation sees it (the
// lock and the mark file of another open file or process, this process's own mark left out), a
// workstation known by its machine id and boot, never by its host name; freshness judged by the
// renewals the reader sees, on its own clock, never by the times another machine wrote; a holder
// whose window thread is busy renewing its mark all the same; the leftovers of work going with
// the work's mark, by the one age rule; a mark that cannot be written told to the user.
#include "platform/os/Proprietario.h"
#include "platform/vb/MsgBox.h"
#include "support/CartellaProva.h"
#include "tests/maintenance/DiscoPieno.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QTimeZone>
#include <csignal>

namespace {

void scrivi(const QString& percorso, const QByteArray& testo,
            const QDateTime& ora = QDateTime::currentDateTime()) {
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(ora, QFileDevice::FileModificationTime));
}

QStringList segni(const QString& cartella) {
    return QDir(cartella).entryList({QStringLiteral("*.InUso.*")}, QDir::Files);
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

// The owner lines of a mark, as a program of that machine and boot writes them.
QByteArray segnoDi(const QByteArray& macchina, const QByteArray& avvio, qint64 pid, const QByteArray& inizio,
                   quint64 rinnovo = 0) {
    return "InUso\npostazione=" + QSysInfo::machineHostName().toUtf8() +
           "\nutente=anna\ndal=2025-03-12T09:15:00Z\n" + "processo=" + QByteArray::number(pid) +
           "\navvio=" + inizio + "\nhost=" + QSysInfo::machineHostName().toUtf8() + "\nboot=" + avvio +
           (macchina.isEmpty() ? QByteArray() : "\nmacchina=" + macchina) +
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
            prova.scrivi("id/" + QString::fromLatin1(macchina) + "-machine-id", macchina + '\n');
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
    // name holds this machine's id beside the process (two cloned machines never share it).
    os::SegnoUso proprio;
    ASSERT_TRUE(proprio.Metti(archivio));
    const QString host = QSysInfo::machineHostName();
    const QStringList messi = segni(prova.percorso());
    ASSERT_EQ(messi.size(), 1);
    EXPECT_EQ(messi[0], QStringLiteral("DatiGenerali.mdb.InUso.%1.%2-m1").arg(host).arg(::getpid()));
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
    EXPECT_EQ(segni(prova.percorso()), QStringList{});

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

// Marks that all name this very host: what identifies their workstation is the machine id and
// the boot. A mark is removed only when its owner surely ended on this machine; a mark of a
// machine cloned from the same image (another id, another boot) stays and counts.
TEST_F(Presenza, UnaPostazioneSiRiconosceDallaMacchinaNonDalNome) {
    const pid_t finito = processoFinito();
    struct Caso {
        const char* caso;
        QByteArray testo;
        bool tolto;
    };
    const Caso casi[] = {
        {"macchina clonata: stesso nome, altro id, altro avvio", segnoDi("m2", "b2", 4242, "9"), false},
        {"questa macchina, un avvio precedente", segnoDi("m1", "b0", 4242, "9"), true},
        {"versione precedente, stesso nome, altro avvio", segnoDi({}, "b0", 4242, "9"), false},
        {"versione precedente, questo avvio, processo finito", segnoDi({}, "b1", finito, "1"), true},
        {"questa macchina, processo finito", segnoDi("m1", "b1", finito, "1"), true},
        {"questa macchina, processo in corso", segnoDi("m1", "b1", ::getpid(), avvioDi(::getpid())), false},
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
        }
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

// Another machine's mark is alive while this reader sees it change, and in doubt once it has
// seen the same bytes for the age rule (an hour, on the reader's own clock), whatever the time
// its file says: a mark dated in the future goes in doubt when it stops, one written by a clock
// six minutes behind stays alive while it is renewed.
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
        {"datato nel futuro, fermo da 61 minuti", adesso.addDays(1), 61, false, false},
        {"datato nel futuro, rinnovato", adesso.addDays(1), 61, true, true},
        {"orologio indietro di 6 minuti, rinnovato", adesso.addSecs(-6 * 60), 5, true, true},
        {"fermo da 50 minuti", adesso, 50, false, true},
        {"fermo da 61 minuti", adesso, 61, false, false},
        {"datato due ore fa, visto per la prima volta", adesso.addSecs(-7200), 0, false, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.caso);
        const QString segno = archivio + ".InUso.pc2.77";
        scrivi(segno, segnoDi("m2", "b2", 77, "5", 1), c.dataFile);
        const QDateTime primaVolta = QDateTime::fromSecsSinceEpoch(ora_).toLocalTime();
        ASSERT_TRUE(os::UsoAltrove(archivio));
        for (int m = 0; m < c.minuti; m += 5) {
            Avanti(std::min(5, c.minuti - m));
            if (!c.rinnovato) continue;
            scrivi(segno, segnoDi("m2", "b2", 77, "5", quint64(m + 2)), c.dataFile);
            ASSERT_TRUE(os::UsoAltrove(archivio));
        }
        const auto uso = os::UsoAltrove(archivio);
        ASSERT_TRUE(uso);
        EXPECT_EQ(uso->certo, c.certo);
        EXPECT_TRUE(QFile::exists(segno)) << "a mark of another machine is never removed without a question";
        if (!c.rinnovato) {
            EXPECT_EQ(uso->ultimoSegno, primaVolta) << "since when this reader has seen it unchanged";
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
    os::ImpostaTempiPerProve(2, 200);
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
            const QStringList s = segni(prova.percorso());
            if (tempiFermi && s.size() == 1) {
                QFile f(prova.file(s[0]));
                if (f.open(QIODevice::ReadWrite))
                    f.setFileTime(QDateTime(QDate(2025, 3, 12), QTime(9, 15)),
                                  QFileDevice::FileModificationTime);
            }
            return os::UsoAltrove(archivio);
        };
        // Ten looks, 400 ms apart: twice the age rule at least.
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
        for (const QString& s : segni(prova.percorso())) {
            QFile::remove(prova.file(s));
            os::Dimentica(prova.file(s));
        }
    }
}

// The leftover age rule: what the work's mark names goes with the work. Another machine's work
// seen unchanged for less than an hour keeps its leftovers, for longer loses them; the work of a
// process of this machine that ended loses them at once, a live one never. A leftover no mark
// names goes once seen unchanged for the age rule.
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
        {"altra postazione, 50 minuti", segnoDi("m2", "b2", 9, "1") + nomina, 50, false},
        {"altra postazione, 61 minuti", segnoDi("m2", "b2", 9, "1") + nomina, 61, true},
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

// A mark that cannot be written on a full disk is said by its object, and a renewal that fails
// later is told to the user, once.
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
    os::ImpostaTempiPerProve(0, 100);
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
    segno.Togli();
}

}  // namespace
