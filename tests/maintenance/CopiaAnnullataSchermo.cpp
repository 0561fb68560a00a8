// The backup on a real X server: while the companies are copied, and while the package is
// written, the program's wait window shows its bar and "Annulla"; a click there through the X
// server stops the backup, and nothing is left in the destination.
#include "formframe/frmAttesa.h"
#include "maintenance/copie/CopiaSicurezza.h"
#include "support/SchermoX.h"

#include "AmbienteCopia.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>

using namespace provacopia;

namespace {

// The program's wait window, each progress report of the package held a moment so that the
// writing lasts until the click reaches the window; the click is made, through the X server,
// at the first report after "Annulla" has come on the screen.
class AttesaLenta : public servizi::FinestraAttesa {
  public:
    void Msg(const QString& testo, bool alta, int dimensione) override {
        frmAttesa::Istanza()->Msg(testo, alta, dimensione);
    }
    void Mostra(QWidget* proprietario) override { frmAttesa::Istanza()->Show(proprietario); }
    void Scarica() override { frmAttesa::Scarica(); }
    std::function<bool(int)> Annullabile(QWidget* proprietario, const QString& messaggio) override {
        auto vera = frmAttesa::Annullabile(proprietario, messaggio);
        if (messaggio.isEmpty()) return vera;  // the copies before the package
        return [this, vera](int percento) {
            QThread::msleep(2);
            const bool avanti = vera(percento);
            frmAttesa* f = frmAttesa::Istanza();
            if (!cliccato && f->isVisible() && f->cmdAnnulla->isVisible()) {
                cliccato = true;
                barra = f->barProgress->value();
                EXPECT_TRUE(schermo::Clicca(f->cmdAnnulla));
            }
            ultimo = percento;
            return avanti;
        };
    }
    bool cliccato = false;
    int barra = -1, ultimo = -1;
};

TEST(Schermo, AnnullaDuranteLaScritturaDelPacchettoNonLasciaLaCopia) {
    SCHERMO_RICHIESTO();
    Ambiente amb;
    QByteArray grande(48 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(grande.data()), grande.size() / 4);
    amb.scriviDati("DIT/DEMO/Allegati/scansione.pdf", grande);
    const QString destinazione = amb.file("copie/");
    QDir().mkpath(destinazione);
    AttesaLenta attesa;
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
    // The window goes at once, its page with it: no event loop runs after the case.
    frmAttesa::Distruggi();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The program's wait window during the copies: the click is made, through the X server, at the
// first report after "Annulla" has come on the screen while the companies are copied.
class AttesaDelleCopie : public servizi::FinestraAttesa {
  public:
    void Msg(const QString& testo, bool alta, int dimensione) override {
        frmAttesa::Istanza()->Msg(testo, alta, dimensione);
    }
    void Mostra(QWidget* proprietario) override { frmAttesa::Istanza()->Show(proprietario); }
    void Scarica() override { frmAttesa::Scarica(); }
    std::function<bool(int)> Annullabile(QWidget* proprietario, const QString& messaggio) override {
        auto vera = frmAttesa::Annullabile(proprietario, messaggio);
        if (!messaggio.isEmpty()) return vera;  // the package, never reached
        return [this, vera](int percento) {
            const bool avanti = vera(percento);
            frmAttesa* f = frmAttesa::Istanza();
            if (!cliccato && f->isVisible() && f->cmdAnnulla->isVisible()) {
                cliccato = true;
                EXPECT_TRUE(schermo::Clicca(f->cmdAnnulla));
            }
            return avanti;
        };
    }
    bool cliccato = false;
};

TEST(Schermo, AnnullaDuranteLeCopieDelleAziendeNonLasciaLaCopia) {
    SCHERMO_RICHIESTO();
    Ambiente amb;
    QList<CopiaSicurezza::RigaAzienda> righe;
    for (int a = 1; a <= 8; ++a) {
        const QString codice = QStringLiteral("A%1").arg(a);
        for (int f = 0; f < 10; ++f)
            amb.scriviDati(QStringLiteral("DIT/%1/Allegati/%2.pdf").arg(codice).arg(f), "%PDF-1.4 allegato");
        righe.append({true, codice, QStringLiteral("Azienda ") + codice});
    }
    // The copies ahead held a moment each, so that the copies last until the click.
    CopiaSicurezza::ImpostaCopiaAvantiPerProve([](const QString&) { QThread::msleep(40); });
    const QString destinazione = amb.file("copie/");
    QDir().mkpath(destinazione);
    AttesaDelleCopie attesa;
    servizi::RegistraFinestraAttesa(&attesa);
    const bool scritta =
        CopiaSicurezza::EseguiCopiaSicurezza("prova", destinazione, QString(), true, false, righe, nullptr);
    servizi::RegistraFinestraAttesa(nullptr);
    CopiaSicurezza::ImpostaCopiaAvantiPerProve(nullptr);

    EXPECT_TRUE(attesa.cliccato) << "Annulla came on the screen while the companies were copied";
    EXPECT_FALSE(scritta);
    EXPECT_FALSE(frmAttesa::Istanza()->isVisible());
    ASSERT_EQ(amb.messaggi.size(), 1) << amb.messaggi.join('\n').toStdString();
    EXPECT_EQ(amb.messaggi[0], "Fine: Copia di sicurezza '" + destinazione +
                                   "Corvane.QDB' annullata: la copia non è stata scritta.\r\n\r\nCopia di "
                                   "sicurezza interrotta!");
    EXPECT_EQ(QDir(destinazione).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
    frmAttesa::Distruggi();
}

}  // namespace
