// Reading a large XBRL instance as the user meets it, on a real X server: the browse of the
// loading window starts the reading, the wait window comes with its bar and "Annulla", a press
// of the pointer on it stops the reading, the window says so and keeps nothing of the file. The
// instance comes slowly, as from a slow share (a named pipe that another program fills a
// megabyte at a time), so that the reading lasts for the pointer whatever the machine's speed.
#include "IstanzaGonfiata.h"

#include "exchange/IstanzaXbrl.h"
#include "exchange/LetturaXbrl.h"
#include "exchange/frmCaricaBilancioXbrlEsterno.h"
#include "formframe/frmAttesa.h"
#include "notes/EsercizioProva.h"
#include "platform/vb/MsgBox.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <sys/stat.h>

namespace {

TEST(LetturaSchermo, UnaLetturaLungaSiFermaConAnnulla) {
    SCHERMO_RICHIESTO();
    prova::EsercizioProva anno{true};
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    const QString grande = IstanzaGonfiata(istanza, 15 * 1000 * 1000);
    const QString sorgente = anno.documenti() + "grande.xbrl";
    QFile f(sorgente);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_GT(f.write(grande.toUtf8()), 0);
    f.close();
    const QString file = anno.documenti() + "lenta.xbrl";
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    QProcess scrittore;
    scrittore.start("python3", {"-c",
                                "import sys, time\n"
                                "d = open(sys.argv[2], 'rb').read()\n"
                                "with open(sys.argv[1], 'wb') as f:\n"
                                "    for i in range(0, len(d), 1 << 20):\n"
                                "        f.write(d[i:i + (1 << 20)]); f.flush(); time.sleep(0.25)\n",
                                file, sorgente});
    ASSERT_TRUE(scrittore.waitForStarted());

    QStringList messaggi;
    vb::ImpostaIntercettaMsgBox([&](const QString& m, int, const QString&) {
        messaggi << m;
        return int(vb::vbOK);
    });
    frmCaricaBilancioXbrlEsterno finestra;
    finestra.resize(640, 360);
    ASSERT_TRUE(schermo::Mostra(&finestra));
    frmCaricaBilancioXbrlEsterno::ImpostaSceltaPerProve([&](QWidget*, const QString&) { return file; });
    // While the reading runs, the wait window's Annulla is pressed once it is on the screen.
    bool premuto = false, barraVista = false;
    QTimer guarda;
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        if (premuto || !frmAttesa::Caricata()) return;
        frmAttesa* attesa = frmAttesa::Istanza();
        // Pressed once the window manager has put it on the screen, where a pointer reaches it.
        if (!attesa->isVisible() || !attesa->cmdAnnulla->isVisible() || !attesa->windowHandle() ||
            !attesa->windowHandle()->isExposed())
            return;
        barraVista = attesa->barProgress->isVisible() && attesa->barProgress->maximum() == 100;
        premuto = true;
        schermo::Clicca(attesa->cmdAnnulla);
    });
    guarda.start(30);
    schermo::Clicca(finestra.cmdSfoglia);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messaggi.isEmpty(); }, 30000));
    guarda.stop();
    frmCaricaBilancioXbrlEsterno::ImpostaSceltaPerProve({});
    vb::ImpostaIntercettaMsgBox(nullptr);

    EXPECT_TRUE(premuto) << "the wait window with Annulla came";
    EXPECT_TRUE(barraVista) << "with a bar that counts";
    EXPECT_EQ(messaggi, QStringList{LetturaXbrl::MessaggioAnnullato()});
    EXPECT_TRUE(finestra.etcXml->text().isEmpty()) << "no summary of a file not read";
    EXPECT_FALSE(frmAttesa::Istanza()->isVisible());
    EXPECT_TRUE(finestra.cmdSfoglia->isEnabled());
    frmAttesa::Distruggi();
    scrittore.kill();
    scrittore.waitForFinished();
}

}  // namespace
