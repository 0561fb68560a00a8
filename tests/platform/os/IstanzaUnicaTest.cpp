#include "platform/os/IstanzaUnica.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

namespace {
int avviaSeconda(int attesaMs = 0) {
    QProcess p;
    p.start(QStringLiteral(CORVANE_PROVA_ISTANZA), {QString::number(attesaMs)});
    // The event loop runs meanwhile, so the first instance can answer.
    while (!p.waitForFinished(20)) {
        if (p.state() == QProcess::NotRunning) break;
        QCoreApplication::processEvents();
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
}  // namespace

TEST(IstanzaUnica, LaSecondaAvvioChiamaLaPrimaETermina) {
    CartellaProva c;
    {
        os::IstanzaUnica prima;
        ASSERT_TRUE(prima.Acquisisci());
        EXPECT_EQ(prima.FileBlocco(), c.file("xdg_runtime_dir/corvane/QD-Corvane.EXEC"));
        EXPECT_TRUE(QFileInfo::exists(prima.FileBlocco()));
        QSignalSpy richieste(&prima, &os::IstanzaUnica::RichiestaAttivazione);
        EXPECT_EQ(avviaSeconda(), 3);
        EXPECT_TRUE(richieste.count() == 1 || richieste.wait(2000));
        os::IstanzaUnica stessoProcesso;  // the lock is also exclusive within a process
        EXPECT_FALSE(stessoProcesso.Acquisisci());
    }
    // Once the first has ended, a new start is the first again.
    EXPECT_EQ(avviaSeconda(), 0);
}

TEST(IstanzaUnica, IlBloccoDiUnProcessoFinitoNonFermaLAvvio) {
    CartellaProva c;
    QProcess p;
    p.start(QStringLiteral(CORVANE_PROVA_ISTANZA), {"60000"});
    ASSERT_TRUE(p.waitForStarted());
    QThread::msleep(300);
    {
        os::IstanzaUnica durante;
        EXPECT_FALSE(durante.Acquisisci());
    }
    p.kill();  // ends without releasing the lock
    p.waitForFinished();
    os::IstanzaUnica dopo;
    EXPECT_TRUE(dopo.Acquisisci());
}
