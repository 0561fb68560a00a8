// The mark of a file at work, as another workstation sees it: the lock and the mark file of
// another open file or process, this process's own mark left out, the mark of a process of this
// host that has ended removed, a mark of another host alive while it is renewed and in doubt
// once it is not, and the lock of an earlier program (the first byte of the range) still seen.
#include "platform/os/Proprietario.h"
#include "support/CartellaProva.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTimeZone>

namespace {

void scrivi(const QString& percorso, const QByteArray& testo, const QDateTime& ora) {
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(ora, QFileDevice::FileModificationTime));
}

QStringList segni(const QString& cartella) {
    return QDir(cartella).entryList({QStringLiteral("*.InUso.*")}, QDir::Files);
}

TEST(SegnoUso, ChiLavoraSulFile) {
    CartellaProva prova;
    const QString archivio = prova.file(QStringLiteral("DatiGenerali.mdb"));
    scrivi(archivio, "archivio", QDateTime::currentDateTime());
    EXPECT_FALSE(os::UsoAltrove(archivio));

    // This process's mark: its lock and its mark file, which names the workstation.
    os::SegnoUso proprio;
    ASSERT_TRUE(proprio.Metti(archivio));
    const QString host = QSysInfo::machineHostName();
    const QStringList messi = segni(prova.percorso());
    ASSERT_EQ(messi.size(), 1);
    EXPECT_TRUE(messi[0].startsWith("DatiGenerali.mdb.InUso.") &&
                messi[0].endsWith(QStringLiteral(".%1").arg(::getpid())))
        << messi[0].toStdString();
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
    }
    EXPECT_FALSE(os::UsoAltrove(archivio, &proprio)) << "the other mark went with its object";
    proprio.Togli();
    EXPECT_EQ(segni(prova.percorso()), QStringList{});

    // A mark of a process of this host that has ended: removed without a question.
    const pid_t finito = ::fork();
    if (finito == 0) ::_exit(0);
    ::waitpid(finito, nullptr, 0);
    const QString morto = archivio + QStringLiteral(".InUso.questo.%1").arg(finito);
    scrivi(morto,
           "InUso\npostazione=" + host.toUtf8() + "\nprocesso=" + QByteArray::number(finito) +
               "\navvio=1\nhost=" + host.toUtf8() + '\n',
           QDateTime::currentDateTime());
    EXPECT_FALSE(os::UsoAltrove(archivio));
    EXPECT_FALSE(QFile::exists(morto));

    // A mark of another host: alive while renewed, in doubt when not renewed for long.
    const QString altra = archivio + QStringLiteral(".InUso.PC-2.77");
    const QByteArray testo =
        "InUso\npostazione=PC-2\nutente=anna\ndal=2025-03-12T09:15:00Z\nprocesso=77\navvio=5\nhost=PC-"
        "2\nboot=b\n";
    struct Caso {
        int eta;  // seconds since the last renewal
        bool certo;
    };
    for (const Caso c : {Caso{0, true}, Caso{os::kDurataSegnoSecondi - 30, true},
                         Caso{os::kDurataSegnoSecondi + 30, false}, Caso{7200, false}}) {
        scrivi(altra, testo, QDateTime::currentDateTime().addSecs(-c.eta));
        uso = os::UsoAltrove(archivio);
        ASSERT_TRUE(uso) << c.eta;
        EXPECT_EQ(uso->certo, c.certo) << c.eta;
        EXPECT_EQ(uso->segno, altra);
        EXPECT_EQ(uso->Descrizione(), "postazione PC-2, utente anna, dal " +
                                          QDateTime(QDate(2025, 3, 12), QTime(9, 15), QTimeZone::utc())
                                              .toLocalTime()
                                              .toString("dd/MM/yyyy hh:mm"))
            << c.eta;
    }
    // A mark in doubt is sure while its workstation's lock is seen.
    ASSERT_TRUE(proprio.Metti(archivio));
    uso = os::UsoAltrove(archivio);
    ASSERT_TRUE(uso);
    EXPECT_TRUE(uso->certo);
    proprio.Togli();
    QFile::remove(altra);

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

}  // namespace
