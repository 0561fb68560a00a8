// The backup on a real X server: while the companies are copied, and while the package is
// written, the program's wait window shows its bar and "Annulla"; a click there through the X
// server stops the backup, and nothing is left in the destination.
#include "formframe/frmAttesa.h"
#include "maintenance/copie/CopiaSicurezza.h"
#include "support/SchermoX.h"

#include "AmbienteCopia.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>

using namespace provacopia;

namespace {

// The program's wait window in one phase of the backup, the copies of the companies or the
// writing of the package. The work stands at the phase's first report, reporting again and again
// (5 s at most), until "Annulla" has come on the screen; the click is made there, through the X
// server, and the work goes on reporting at the same point until the report answers the stop
// (5 s at most): the work lasts until the click has reached the window, however fast it is.
class AttesaAnnullata : public servizi::FinestraAttesa {
  public:
    explicit AttesaAnnullata(bool pacchetto) : pacchetto_(pacchetto) {}
    void Msg(const QString& testo, bool alta, int dimensione) override {
        frmAttesa::Istanza()->Msg(testo, alta, dimensione);
    }
    void Mostra(QWidget* proprietario) override { frmAttesa::Istanza()->Show(proprietario); }
    void Scarica() override { frmAttesa::Scarica(); }
    std::function<bool(int)> Annullabile(QWidget* proprietario, const QString& messaggio) override {
        auto vera = frmAttesa::Annullabile(proprietario, messaggio);
        // The copies report without a message of their own, the package with its message.
        if (messaggio.isEmpty() == pacchetto_) return vera;
        return [this, vera](int percento) {
            bool avanti = vera(percento);
            if (!primo_) {
                ultimo = percento;
                return avanti;
            }
            primo_ = false;
            frmAttesa* f = frmAttesa::Istanza();
            const auto annullaInVista = [f] { return f->isVisible() && f->cmdAnnulla->isVisible(); };
            const auto riporta = [&](const std::function<bool()>& fine) {
                QElapsedTimer t;
                t.start();
                while (avanti && !fine() && t.elapsed() < 5000) {
                    QThread::msleep(5);
                    avanti = vera(percento);
                }
            };
            riporta(annullaInVista);
            if (annullaInVista()) {
                cliccato = true;
                barra = f->barProgress->value();
                EXPECT_TRUE(schermo::Clicca(f->cmdAnnulla));
                riporta([] { return false; });
                EXPECT_FALSE(avanti) << "the click on Annulla reached the window within 5 s";
            }
            ultimo = percento;
            return avanti;
        };
    }
    bool cliccato = false;
    int barra = -1, ultimo = -1;

  private:
    const bool pacchetto_;
    bool primo_ = true;
};

// The wait window goes with its case, its page with it, also when the case stops at a failed
// check: no event loop runs after the last case.
class Schermo : public ::testing::Test {
  protected:
    void TearDown() override {
        frmAttesa::Distruggi();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(Schermo, AnnullaDuranteLaScritturaDelPacchettoNonLasciaLaCopia) {
    SCHERMO_RICHIESTO();
    Ambiente amb;
    QByteArray grande(48 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(grande.data()), grande.size() / 4);
    amb.scriviDati("DIT/DEMO/Allegati/scansione.pdf", grande);
    const QString destinazione = amb.file("copie/");
    QDir().mkpath(destinazione);
    AttesaAnnullata attesa(true);
    servizi::RegistraFinestraAttesa(&attesa);
    const bool scritta =
        CopiaSicurezza::EseguiCopiaSicurezza("prova", destinazione, QString(), true, false,
                                             {{true, "DEMO", "DITTA DIMOSTRATIVA S.R.L."}}, nullptr);
    servizi::RegistraFinestraAttesa(nullptr);

    EXPECT_TRUE(attesa.cliccato) << "Annulla came on the screen while the package was written";
    EXPECT_FALSE(scritta);
    EXPECT_GE(attesa.barra, 0);
    EXPECT_LT(attesa.ultimo, 100) << "stopped before the end";
    EXPECT_FALSE(frmAttesa::Istanza()->isVisible());
    ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_TRUE(
        amb.messaggi[0].endsWith("annullata: la copia non è stata scritta.\r\n\r\nCopia di sicurezza "
                                 "interrotta!"))
        << amb.messaggi[0].toStdString();
    EXPECT_EQ(QDir(destinazione).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

TEST_F(Schermo, AnnullaDuranteLeCopieDelleAziendeNonLasciaLaCopia) {
    SCHERMO_RICHIESTO();
    Ambiente amb;
    QList<CopiaSicurezza::RigaAzienda> righe;
    for (int a = 1; a <= 8; ++a) {
        const QString codice = QStringLiteral("A%1").arg(a);
        for (int f = 0; f < 10; ++f)
            amb.scriviDati(QStringLiteral("DIT/%1/Allegati/%2.pdf").arg(codice).arg(f), "%PDF-1.4 allegato");
        righe.append({true, codice, QStringLiteral("Azienda ") + codice});
    }
    const QString destinazione = amb.file("copie/");
    QDir().mkpath(destinazione);
    AttesaAnnullata attesa(false);
    servizi::RegistraFinestraAttesa(&attesa);
    const bool scritta =
        CopiaSicurezza::EseguiCopiaSicurezza("prova", destinazione, QString(), true, false, righe, nullptr);
    servizi::RegistraFinestraAttesa(nullptr);

    EXPECT_TRUE(attesa.cliccato) << "Annulla came on the screen while the companies were copied";
    EXPECT_FALSE(scritta);
    EXPECT_FALSE(frmAttesa::Istanza()->isVisible());
    ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_EQ(amb.messaggi[0], "Fine: Copia di sicurezza '" + destinazione +
                                   "Corvane.QDB' annullata: la copia non è stata scritta.\r\n\r\nCopia di "
                                   "sicurezza interrotta!");
    EXPECT_EQ(QDir(destinazione).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

}  // namespace
