#include "platform/os/DomandaConLimite.h"
#include "platform/os/Fili.h"
#include "platform/os/Montaggi.h"

#include "support/CartellaProva.h"
#include "support/MontaggioFuse.h"
#include "support/StampaQString.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// The table as the kernel writes it: names with a space and a backslash, the kernel's own file
// systems, a folder mounted on twice, a share and a FUSE server.
const QByteArray kTabella =
    "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
    "23 1 0:22 / /sys rw - sysfs sysfs rw\n"
    "24 23 0:23 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "1 0 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
    "30 1 0:30 / /run rw - tmpfs tmpfs rw,size=100k\n"
    "31 1 0:31 / /mnt/rete rw - autofs systemd-1 rw\n"
    "32 31 0:32 / /mnt/rete rw shared:7 master:2 - nfs4 server:/esporta rw,vers=4.2\n"
    "40 1 8:17 /dati /media/chiave\\040usb rw - vfat /dev/sdb1 rw\n"
    "41 1 0:41 / /home/a\\134b rw - fuse.sshfs utente@host:/casa rw\n"
    "riga rovinata\n"
    "50 1 0:50 / /tronca rw - ext4\n"
    "42 1 0:42 / /srv/dati rw - cifs //server/dati rw\n";

TEST(Montaggi, LaTabellaSiLeggeSenzaChiedereAiMontaggi) {
    const QList<os::Montaggio> m = os::MontaggiDaTabella(kTabella);
    QStringList punti, tipi, sorgenti;
    for (const os::Montaggio& v : m) {
        punti << v.punto;
        tipi << QString::fromUtf8(v.tipo);
        sorgenti << QString::fromUtf8(v.sorgente);
    }
    EXPECT_EQ(punti, (QStringList{"/", "/run", "/mnt/rete", "/media/chiave usb", "/home/a\\b", "/srv/dati"}));
    EXPECT_EQ(tipi, (QStringList{"ext4", "tmpfs", "nfs4", "vfat", "fuse.sshfs", "cifs"}));
    EXPECT_EQ(sorgenti, (QStringList{"/dev/sda1", "tmpfs", "server:/esporta", "/dev/sdb1",
                                     "utente@host:/casa", "//server/dati"}));
    EXPECT_EQ(m[3].radice, "/dati");
    // With the kernel's own: proc, sysfs, cgroup2 and the automount's own entry, hidden by the
    // share mounted on it.
    EXPECT_EQ(os::MontaggiDaTabella(kTabella, true).size(), 9);
}

TEST(Montaggi, UnPercorsoStaNelMontaggioPiuLungoCheLoContiene) {
    const QList<os::Montaggio> m = os::MontaggiDaTabella(kTabella, true);
    const struct {
        const char* percorso;
        const char* punto;
    } casi[] = {
        {"/mnt/rete", "/mnt/rete"},
        {"/mnt/rete/a/b.txt", "/mnt/rete"},
        {"/mnt/retefalsa/x", "/"},  // a prefix of the name is not its folder
        {"/mnt/rete/../x", "/"},    // cleaned first
        {"/sys/fs/cgroup/x", "/sys/fs/cgroup"},
        {"/media/chiave usb/f", "/media/chiave usb"},
        {"/", "/"},
        {"/tmp/x", "/"},
    };
    for (const auto& c : casi) EXPECT_EQ(os::MontaggioDi(c.percorso, m).punto, c.punto) << c.percorso;
    // This process's own table holds at least its root.
    EXPECT_EQ(os::MontaggioDi("/").punto, "/");
}

// The window thread's events while it waits: the largest gap between two ticks of a 10 ms
// timer, as a person sees the window turn.
class Battito {
  public:
    Battito() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            buco_ = std::max(buco_, ultimo_.restart());
            ++colpi_;
        });
        timer_.start(10);
        ultimo_.start();
    }
    qint64 BucoMassimo() const { return std::max(buco_, ultimo_.elapsed()); }
    int Colpi() const { return colpi_; }

  private:
    QTimer timer_;
    QElapsedTimer ultimo_;
    qint64 buco_ = 0;
    int colpi_ = 0;
};

TEST(DomandaConLimite, LaRispostaOCioCheLaDomandaSolleva) {
    const os::Risposta<int> r = os::ChiediConLimite(QStringLiteral("/tmp"), [] { return 42; });
    EXPECT_EQ(r.esito, os::EsitoDomanda::Risposta);
    EXPECT_EQ(r.valore, 42);
    EXPECT_THROW(os::ChiediConLimite(QStringLiteral("/tmp"), []() -> int { throw std::runtime_error("no"); }),
                 std::runtime_error);
    // Without a thread the question is asked on the caller's, and still answered.
    for (const os::RifiutoFili rifiuto : {os::RifiutoFili::Sistema, os::RifiutoFili::Memoria}) {
        os::RifiutoFiliPerProve().store(rifiuto);
        const std::thread::id qui = std::this_thread::get_id();
        const auto s = os::ChiediConLimite(QStringLiteral("/tmp"), [] { return std::this_thread::get_id(); });
        os::RifiutoFiliPerProve().store(os::RifiutoFili::Nessuno);
        EXPECT_TRUE(s.Data());
        EXPECT_EQ(s.valore, qui);
    }
}

// A share that hangs: the question about it ends at its bound as not answering while the window
// thread turns; the next one on the same share is answered at once, with no new thread left
// waiting; a question elsewhere is answered; once the share answers, so do questions about it.
TEST(DomandaConLimite, UnaCondivisioneFermaCostaUnaSolaAttesaLimitata) {
    CartellaProva prova;
    QDir().mkpath(prova.file("condivisa"));
    prova.scrivi("condivisa/f.txt", "x");
    MontaggioFuse condivisione(prova.file("condivisa"), prova.file("montata"));
    if (!condivisione.Montata()) GTEST_SKIP() << condivisione.Perche().toStdString();
    // A listing, which the kernel keeps no copy of, always goes to the server.
    const QString file = condivisione.Punto() + "/f.txt";
    const auto esiste = [file] { return QDir(QFileInfo(file).path()).entryList().contains("f.txt"); };
    ASSERT_TRUE(os::ChiediConLimite(file, esiste).valore);

    condivisione.Ferma();
    Battito battito;
    QElapsedTimer orologio;
    orologio.start();
    const os::Risposta<bool> prima = os::ChiediConLimite(file, esiste, 600);
    const qint64 attesa = orologio.elapsed();
    EXPECT_EQ(prima.esito, os::EsitoDomanda::NonRisponde);
    EXPECT_GE(attesa, 600);
    EXPECT_LT(attesa, 1500) << "the wait ends at its bound";
    EXPECT_LT(battito.BucoMassimo(), 250) << "the window thread turns while it waits";
    EXPECT_GT(battito.Colpi(), 10);
    EXPECT_EQ(os::DomandeInSospeso(), 1);

    orologio.restart();
    EXPECT_EQ(os::ChiediConLimite(condivisione.Punto(), esiste).esito, os::EsitoDomanda::NonRisponde);
    EXPECT_LT(orologio.elapsed(), 100) << "a share known not to answer is not waited for again";
    EXPECT_EQ(os::DomandeInSospeso(), 1) << "nor is another thread left waiting on it";
    const QString altrove = prova.scrivi("locale.txt", "x");
    EXPECT_TRUE(os::ChiediConLimite(altrove, [altrove] { return QFileInfo::exists(altrove); }).valore);

    condivisione.Riprendi();
    EXPECT_TRUE(QTest::qWaitFor([] { return os::DomandeInSospeso() == 0; }, 5000))
        << "the question left waiting ends once the share answers";
    const os::Risposta<bool> dopo = os::ChiediConLimite(file, esiste);
    EXPECT_TRUE(dopo.Data() && dopo.valore);
}

// The wait window: asked for once the wait goes on, told the progress, taken away at the end;
// "Annulla" ends the wait at once.
TEST(DomandaConLimite, LAttesaSiMostraESiAnnulla) {
    struct Registrata {
        QString messaggio;
        int inizi = 0, avanzamenti = 0, fini = 0;
        int annullaDopo = -1;
    } r;
    os::RegistraAttesaDomande([&r](const QString& messaggio) {
        r.messaggio = messaggio;
        ++r.inizi;
        return os::AttesaMostrata{[&r](int percento) {
                                      EXPECT_GE(percento, 0);
                                      EXPECT_LE(percento, 100);
                                      return ++r.avanzamenti != r.annullaDopo;
                                  },
                                  [&r] { ++r.fini; }};
    });
    std::atomic<bool> lascia{false};
    // A question that lasts until it is let go, in a folder of its own (its mount is /tmp's).
    const auto lenta = [&lascia] {
        while (!lascia) QThread::msleep(5);
        return true;
    };
    r.annullaDopo = 5;
    QElapsedTimer orologio;
    orologio.start();
    EXPECT_EQ(os::ChiediConLimite(QStringLiteral("/cartella/lenta"), lenta, 5000).esito,
              os::EsitoDomanda::Annullata);
    EXPECT_LT(orologio.elapsed(), 1000);
    EXPECT_EQ(r.avanzamenti, 5);
    EXPECT_EQ(r.inizi, 1) << "one wait window for the whole wait";
    EXPECT_EQ(r.fini, 1);
    EXPECT_TRUE(r.messaggio.contains("/cartella/lenta")) << r.messaggio.toStdString();
    lascia = true;
    EXPECT_TRUE(QTest::qWaitFor([] { return os::DomandeInSospeso() == 0; }, 5000));

    // A question that lasts and then answers is shown to its end.
    r = {};
    lascia = false;
    QTimer::singleShot(100, [&lascia] { lascia = true; });
    EXPECT_TRUE(os::ChiediConLimite(QStringLiteral("/tmp"), lenta).Data());
    EXPECT_GT(r.avanzamenti, 0);
    EXPECT_EQ(r.inizi, 1);
    EXPECT_EQ(r.fini, 1);
    os::RegistraAttesaDomande({});
}

}  // namespace
