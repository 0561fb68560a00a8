// A share that hangs (its FUSE server stopped), on a real X server: every window that touches the
// file system opens within two seconds while the share hangs elsewhere, and with its own folder
// on it tells the user, naming the folder, and can be left; all the while the window thread
// never goes more than a quarter of a second without turning. One row per window; the table of
// the largest gaps is printed.
#include "archive/TabellaPercorsi.h"
#include "archive/qdSistema.h"
#include "exchange/frmCaricaDatiEsterni.h"
#include "exchange/frmWizardImporta.h"
#include "maintenance/copie/frmWizardBackup.h"
#include "platform/vb/DialogoFile.h"
#include "platform/vb/MsgBox.h"
#include "shell/frmLocalizzazioneArchivi.h"
#include "support/CartellaProva.h"
#include "support/MontaggioFuse.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// How long a window may hold the thread before the share is let go, so that a window that
// waits on it ends the case (its gap then tells how long it waited).
constexpr int kSorveglianzaMs = 8000;

// The window thread's largest gap between two ticks of a 10 ms timer; the timer ticks in every
// loop the thread runs (a modal dialog's, a wait's) and only there.
class Battito {
  public:
    Battito() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { buco_ = std::max(buco_, ultimo_.restart()); });
        timer_.start(10);
        ultimo_.start();
    }
    qint64 BucoMassimo() const { return std::max(buco_, ultimo_.elapsed()); }

  private:
    QTimer timer_;
    QElapsedTimer ultimo_;
    qint64 buco_ = 0;
};

// Closes the modal dialogs that come up (a file dialog): each once it has been on the screen a
// moment, as a person who looks and leaves. Counts those it closed.
class ChiudiDialoghi {
  public:
    ChiudiDialoghi() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) {
                visto_ = nullptr;
                return;
            }
            if (d != visto_) {
                visto_ = d;
                da_.start();
            } else if (da_.elapsed() >= 150) {
                ++chiusi_;
                if (auto* f = qobject_cast<QFileDialog*>(d))
                    cartelle_ << QDir::cleanPath(f->directory().path());
                d->reject();
                visto_ = nullptr;
            }
        });
        timer_.start(20);
    }
    int Chiusi() const { return chiusi_; }
    // The folders the file dialogs closed were showing.
    const QStringList& Cartelle() const { return cartelle_; }

  private:
    QStringList cartelle_;
    QTimer timer_;
    QPointer<QDialog> visto_;
    QElapsedTimer da_;
    int chiusi_ = 0;
};

// Lets the share go after kSorveglianzaMs unless told the case is over.
class Sorveglianza {
  public:
    explicit Sorveglianza(MontaggioFuse& m)
        : filo_([this, &m] {
              std::unique_lock<std::mutex> l(mutex_);
              if (!fine_cv_.wait_for(l, std::chrono::milliseconds(kSorveglianzaMs),
                                     [this] { return fine_; })) {
                  scaduta_ = true;
                  m.Riprendi();
              }
          }) {}
    ~Sorveglianza() {
        {
            std::lock_guard<std::mutex> l(mutex_);
            fine_ = true;
        }
        fine_cv_.notify_all();
        filo_.join();
    }
    bool Scaduta() const { return scaduta_; }

  private:
    std::mutex mutex_;
    std::condition_variable fine_cv_;
    bool fine_ = false;
    std::atomic<bool> scaduta_{false};
    std::thread filo_;
};

struct Riga {
    const char* finestra;
    // Opens the window on its folder and does what opens its folder; answers what the window
    // shows of it (the texts of messages are gathered apart), or "ERRORE: " and what it did
    // that it should not have.
    std::function<QString(const QString& cartella)> apri;
};

QString premiAvanti(QPushButton* b) {
    b->click();
    return {};
}

const Riga kRighe[] = {
    {"Importazione dati guidata",
     [](const QString& cartella) {
         frmWizardImporta w;
         schermo::Mostra(&w);
         w.ImpostaRadici({cartella});
         // While the search waits for a folder the wizard can be left, not moved on.
         QString errore;
         QTimer durante;
         QObject::connect(&durante, &QTimer::timeout, [&] {
             if (w.aniRicerca->isVisible() && (w.cmdNav[3]->isEnabled() || !w.cmdNav[1]->isEnabled()))
                 errore = QStringLiteral("ERRORE: pulsanti della ricerca");
         });
         durante.start(100);
         premiAvanti(w.cmdNav[3]);
         return errore;
     }},
    {"Apri file (e ripristino)",
     [](const QString& cartella) {
         vb::ScegliFileDaAprire(nullptr, "Selezionare la copia di sicurezza da ripristinare", cartella,
                                "Copie di sicurezza (*.QDB *.qdb)");
         return QString();
     }},
    {"Salva file",
     [](const QString& cartella) {
         vb::ScegliFileDaSalvare(nullptr, "Salva", cartella + "/Bilancio.pdf", "PDF (*.pdf)");
         return QString();
     }},
    {"Sfoglia cartelle",
     [](const QString& cartella) {
         qdSistema::SfogliaCartella(nullptr, cartella, "Selezionare la cartella destinazione");
         return QString();
     }},
    {"Localizzazione Archivi",
     [](const QString& cartella) {
         frmLocalizzazioneArchivi d;
         d.cPercorsoPrecedente = cartella + "/";
         d.cDatabase = "DatiStudio.mdb";
         d.SchedaAzzera();
         schermo::Mostra(&d);
         return d.etcLabel(5)->text();
     }},
    {"Copia di sicurezza (apertura, destinazione)",
     [](const QString& cartella) {
         TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDocumenti, cartella + "/");
         frmWizardBackup w;
         schermo::Mostra(&w);
         w.MostraPasso(3);
         w.txtTarget->setText(cartella);
         premiAvanti(w.cmdNav[3]);
         // A destination that does not answer keeps the wizard on its page.
         return w.PassoCorrente() == 3 || QFileInfo(cartella).isDir()
                    ? QString()
                    : QStringLiteral("ERRORE: oltre la destinazione");
     }},
    {"Carica dati esterni (XML)",
     [](const QString& cartella) {
         frmCaricaDatiEsterni f;
         schermo::Mostra(&f);
         f.txtFileName->setText(cartella + "/dati.xml");
         f.Carica();
         return QString();
     }},
};

class CondivisioneFerma : public ::testing::Test {
  protected:
    void SetUp() override {
        SCHERMO_RICHIESTO();
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& t, int, const QString&) {
            messaggi << t;
            return int(vb::vbOK);
        });
    }
    void TearDown() override {
        vb::ImpostaIntercettaMsgBox(precedente_);
        TabellaPercorsi::Svuota();
    }
    QStringList messaggi;
    vb::IntercettaMsgBox precedente_;
};

TEST_F(CondivisioneFerma, OgniFinestraSiApreEDiceDellaSuaCartella) {
    CartellaProva prova;
    QDir().mkpath(prova.file("condivisa"));
    QDir().mkpath(prova.file("locale"));
    MontaggioFuse condivisione(prova.file("condivisa"), prova.file("montata"));
    if (!condivisione.Montata()) GTEST_SKIP() << condivisione.Perche().toStdString();
    const QString locale = QDir::cleanPath(prova.file("locale"));
    const QString ferma = condivisione.Punto();
    {
        // Each window's first opening in the process loads what every later one finds ready
        // (styles, icons, the folders' model): not a wait on any share, so not in the table.
        ChiudiDialoghi chiudi;
        for (const Riga& r : kRighe) r.apri(locale);
        messaggi.clear();
    }
    std::fprintf(stderr, "%-45s %22s %30s\n", "finestra", "altrove: buco / aperta",
                 "sua cartella: buco / aperta / detto");
    for (const Riga& r : kRighe) {
        SCOPED_TRACE(r.finestra);
        struct Misura {
            qint64 buco = 0, durata = 0;
            bool scaduta = false;
            QString detto;
            QStringList cartelle;
        } m[2];
        for (int caso = 0; caso < 2; ++caso) {
            const QString cartella = caso == 0 ? locale : ferma + "/sotto";
            condivisione.Ferma();
            messaggi.clear();
            {
                ChiudiDialoghi chiudi;
                Battito battito;
                Sorveglianza sorveglianza(condivisione);
                QElapsedTimer orologio;
                orologio.start();
                const QString mostrato = r.apri(cartella);
                m[caso].durata = orologio.elapsed();
                m[caso].buco = battito.BucoMassimo();
                m[caso].scaduta = sorveglianza.Scaduta();
                m[caso].detto = (QStringList{mostrato} + messaggi).join(u'\n');
                m[caso].cartelle = chiudi.Cartelle();
            }
            condivisione.Riprendi();
            // The questions left waiting on the share end once it answers.
            QTest::qWait(300);
        }
        std::fprintf(stderr, "%-45s %11lld / %6lld ms %11lld / %6lld ms / %s\n", r.finestra, m[0].buco,
                     m[0].durata, m[1].buco, m[1].durata, m[1].detto.contains(ferma) ? "sì" : "no");
        EXPECT_FALSE(m[0].scaduta || m[1].scaduta) << "the window waited on the share until it was let go";
        EXPECT_LT(m[0].durata, 2000) << "the share hanging elsewhere";
        EXPECT_LT(m[0].buco, 250) << "the share hanging elsewhere";
        EXPECT_FALSE(m[0].detto.contains(ferma) || m[0].detto.contains("non risponde"))
            << m[0].detto.toStdString();
        EXPECT_LT(m[1].buco, 250) << "its own folder on the share";
        // A file dialog shows its own folder, or the home folder in place of one that does not answer.
        for (const QString& c : m[0].cartelle) EXPECT_EQ(c, locale);
        for (const QString& c : m[1].cartelle) EXPECT_EQ(c, QDir::cleanPath(QDir::homePath()));
        EXPECT_FALSE(m[0].detto.contains("ERRORE: ") || m[1].detto.contains("ERRORE: "))
            << m[0].detto.toStdString() << '\n'
            << m[1].detto.toStdString();
        EXPECT_TRUE(m[1].detto.contains(ferma) && m[1].detto.contains("non risponde"))
            << "its own folder on the share is told, named: " << m[1].detto.toStdString();
    }
}

}  // namespace
