// How the road tests' harness reads the end of the program it drives: a program that ends by a
// crash, an abort or a code other than 0 fails the test that started it, whether the test waits
// for the end, leaves it unread or leaves the program running; the program stands in as a shell
// that ends each way.
#include "ProgrammaEsterno.h"
#include "support/CartellaProva.h"
#include "support/EsitoBenchmark.h"
#include "support/FineProgramma.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <QThread>

namespace {

using schermo::ProgrammaSuSchermo;

struct Fine {
    const char* comando;
    const char* detto;  // what the failure says; empty when the end is regular
};

const Fine kFini[] = {
    {"exit 0", ""},
    {"exit 3", "ended by itself with code 3"},
    {"kill -ABRT $$", "ended by signal 6 (SIGABRT)"},
    {"kill -SEGV $$", "ended by signal 11 (SIGSEGV)"},
};

TEST(ProgrammaEsterno, LaFineLettaDalTestDiceComeEFinito) {
    CartellaProva prova;
    for (const Fine& f : kFini) {
        SCOPED_TRACE(f.comando);
        ProgrammaSuSchermo p(QStringLiteral("/bin/sh"), prova.percorso());
        ASSERT_TRUE(p.Avvia({QStringLiteral("-c"), QString::fromLatin1(f.comando)}));
        const testing::AssertionResult esito = p.AttendiFine(10000);
        EXPECT_EQ(bool(esito), *f.detto == '\0');
        EXPECT_NE(std::string(esito.message()).find(f.detto), std::string::npos) << esito.message();
    }
}

TEST(ProgrammaEsterno, LaFineNonLettaFallisceIlTest) {
    CartellaProva prova;
    for (const Fine& f : kFini) {
        SCOPED_TRACE(f.comando);
        const auto avvia = [&](ProgrammaSuSchermo& p) {
            ASSERT_TRUE(p.Avvia({QStringLiteral("-c"), QString::fromLatin1(f.comando)}));
            ASSERT_TRUE(schermo::AttendiChe([&] { return !p.InEsecuzione(); }, 10000));
        };
        // Judged when the test asks, when it starts the program again and when the harness goes.
        const std::function<void(ProgrammaSuSchermo&)> giudizi[] = {
            [](ProgrammaSuSchermo& p) { p.ControllaFine(); },
            [](ProgrammaSuSchermo& p) {
                p.Avvia({QStringLiteral("-c"), QStringLiteral("exit 0")});
            },
        };
        for (const auto& giudica : giudizi) {
            ProgrammaSuSchermo p(QStringLiteral("/bin/sh"), prova.percorso());
            avvia(p);
            if (*f.detto)
                EXPECT_NONFATAL_FAILURE(giudica(p), f.detto);
            else
                giudica(p);
            p.ControllaFine();  // said once
        }
        auto p = std::make_unique<ProgrammaSuSchermo>(QStringLiteral("/bin/sh"), prova.percorso());
        avvia(*p);
        if (*f.detto)
            EXPECT_NONFATAL_FAILURE(p.reset(), f.detto);
        else
            p.reset();
    }
}

// A program the test leaves running is killed without a failure; one that no longer runs when
// a test means to kill it is a failure.
TEST(ProgrammaEsterno, IlProgrammaLasciatoInEsecuzioneVieneUcciso) {
    CartellaProva prova;
    auto p = std::make_unique<ProgrammaSuSchermo>(QStringLiteral("/bin/sh"), prova.percorso());
    ASSERT_TRUE(p->Avvia({QStringLiteral("-c"), QStringLiteral("exec sleep 60")}));
    const testing::AssertionResult attesa = p->AttendiFine(200);
    EXPECT_FALSE(attesa);
    EXPECT_NE(std::string(attesa.message()).find("did not end within 200 ms"), std::string::npos)
        << attesa.message();
    p.reset();

    QProcess finito;
    finito.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
    ASSERT_TRUE(finito.waitForFinished(10000));
    const testing::AssertionResult ucciso = fine::Interrotto(finito);
    EXPECT_FALSE(ucciso);
    EXPECT_NE(
        std::string(ucciso.message()).find("should still have been running: ended by itself with code 0"),
        std::string::npos)
        << ucciso.message();

    QProcess ignora;
    ignora.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec sleep 60")});
    ASSERT_TRUE(ignora.waitForStarted(10000));
    QThread::msleep(200);  // its trap set
    const testing::AssertionResult resiste = fine::Interrotto(ignora, SIGTERM, 500);
    EXPECT_FALSE(resiste);
    EXPECT_NE(std::string(resiste.message()).find("did not end the program within 500 ms"), std::string::npos)
        << resiste.message();
    EXPECT_EQ(ignora.state(), QProcess::NotRunning) << "killed in the end";
}

// A benchmark program that starts the program reads its end the same way: a measure that ended
// with an error (SkipWithError, as when the program did not end by itself) fails the benchmark
// program's run.
TEST(EsitoBenchmark, UnaMisuraConErroreFallisceIlProgramma) {
    RapportoConErrori rapporto;
    benchmark::BenchmarkReporter::Run riuscita, fallita;
    riuscita.run_name.function_name = "Avvio/FinestraPrincipaleMostrata";
    fallita.run_name.function_name = "Avvio/AvvioTerminato";
    fallita.error_occurred = true;
    fallita.error_message = "il programma non si è chiuso da sé";
    testing::internal::CaptureStdout();  // the console report
    rapporto.ReportRuns({riuscita});
    EXPECT_FALSE(rapporto.Errori());
    rapporto.ReportRuns({fallita});
    EXPECT_TRUE(rapporto.Errori());
    rapporto.ReportRuns({riuscita});
    EXPECT_TRUE(rapporto.Errori()) << "an error stays to the end of the run";
    const std::string detto = testing::internal::GetCapturedStdout();
    EXPECT_NE(detto.find("il programma non si è chiuso da sé"), std::string::npos) << detto;
}

}  // namespace
