// The program as its own process: a second start brings the first forward and ends, and a
// killed run makes the next start open no company.
#include "platform/os/Registro.h"
#include "support/CartellaProva.h"
#include "support/FineProgramma.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

const QString kChiave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane");

QString valore(const QString& nome) {
    os::Registro r;
    os::ValoreRegistro v;
    return r.LeggiValore(kChiave, nome, &v) ? v.testo : QStringLiteral("<assente>");
}

QString programma() {
    return QStringLiteral(CORVANE_BUILD_LIB "/../bin/corvane");
}

// Starts the program; with misura it ends by itself once the main window is shown.
std::unique_ptr<QProcess> avvia(bool misura) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = provashell::AmbienteProgramma();
    if (misura) e.insert(QStringLiteral("CORVANE_MISURA_AVVIO"), QStringLiteral("1"));
    p->setProcessEnvironment(e);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(programma(), {});
    return p;
}

bool attendi(const std::function<bool()>& condizione, int millisecondi) {
    QElapsedTimer t;
    t.start();
    while (!condizione()) {
        if (t.elapsed() > millisecondi) return false;
        QThread::msleep(50);
    }
    return true;
}

TEST(Processo, SecondaIstanzaEFineIrregolare) {
    ASSERT_TRUE(QFileInfo(programma()).isExecutable());
    CartellaProva prova;
    ASSERT_TRUE(provashell::PreparaCartellaDati(prova.file("home/")));
    ASSERT_EQ(valore("ChiusuraRegolare"), "True");

    // The first instance runs until it is killed.
    auto primo = avvia(false);
    ASSERT_TRUE(primo->waitForStarted(10000));
    ASSERT_TRUE(attendi([] { return valore("ChiusuraRegolare") == "False"; }, 60000));
    QThread::msleep(500);

    auto secondo = avvia(false);
    ASSERT_TRUE(fine::FinitoDaSe(*secondo, 30000)) << "a second start ends by itself";

    // The first still runs, until this kill.
    EXPECT_TRUE(fine::Interrotto(*primo));
    EXPECT_EQ(valore("ChiusuraRegolare"), "False");

    // After the irregular end no company is put in line: none reaches the recently used list.
    auto terzo = avvia(true);
    ASSERT_TRUE(fine::FinitoDaSe(*terzo, 60000));
    EXPECT_EQ(valore("ChiusuraRegolare"), "True");
    EXPECT_EQ(valore("File1"), "<assente>");

    // The next start after that regular end puts the company back in line.
    auto quarto = avvia(true);
    ASSERT_TRUE(fine::FinitoDaSe(*quarto, 60000));
    EXPECT_TRUE(valore("File1").startsWith("DEMO/")) << valore("File1").toStdString();
}

}  // namespace
