// Company work stopped by a kill -9 at each of its steps (a child process of the test, killed
// where the work's step begins), then a new start of the program on the same data folder:
// no leftover blocks a code or a year, the temporary names are swept, and every archive of
// the data folder passes its integrity check.
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "company/OperazioneAnnullabile.h"
#include "company/mNuovaAzienda.h"
#include "company/mNuovoEsercizio.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"
#include "shell/CatalogoAziende.h"
#include "shell/MainModulo.h"
#include "support/CartellaProva.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <ctime>
#include <functional>

namespace {

struct AmbienteSenzaDialogo : MainModulo::AmbienteAvvio {};

// Runs the work in a child process killed (SIGKILL) where its n-th step begins. False when the
// work ended before it: it has fewer steps.
bool uccisoAlPasso(int n, const std::function<void()>& lavoro) {
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        int conteggio = 0;
        OperazioneAnnullabile::ImpostaGuastoPerProve([&](const QString&) {
            if (conteggio++ == n) ::kill(::getpid(), SIGKILL);
        });
        lavoro();
        ::_exit(0);
    }
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    return WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL;
}

class Interruzioni : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        prova_ = new CartellaProva();
        ASSERT_TRUE(provashell::PreparaCartellaDati(prova_->file("home/")));
        provashell::CopiaCartella(prova_->file("home/ARCHIVI.QD/"), prova_->file("intatta/"));
        ASSERT_TRUE(QFile::copy(os::Registro::PercorsoPredefinito(), prova_->file("registry.conf")));
    }
    static void TearDownTestSuite() {
        delete prova_;
        prova_ = nullptr;
    }
    // A start of the program; daCapo: on the data folder of the first start.
    void avvia(bool daCapo) {
        if (daCapo) {
            QDir(prova_->file("home/ARCHIVI.QD/")).removeRecursively();
            provashell::CopiaCartella(prova_->file("intatta/"), prova_->file("home/ARCHIVI.QD/"));
        }
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        MainModulo::RegistraAmbiente(&ambiente_);
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString&) {
            messaggi << testo;
            return int(vb::vbOK);
        });
        ASSERT_EQ(MainModulo::Main({}), MainModulo::EsitoAvvio::Avviato);
    }
    void chiudi() {
        OperazioneAnnullabile::ImpostaGuastoPerProve({});
        provashell::ChiudiAvvio();
        vb::ImpostaIntercettaMsgBox(precedente_);
        os::ImpostaCartellaCondivisa(QString());
    }
    static QString dati() { return prova_->file("home/ARCHIVI.QD/Corvane/"); }
    // The next start comes later: what the killed work left is an hour old or more.
    static void piuTardi() {
        const time_t t = std::time(nullptr) - 2 * 3600;
        const utimbuf prima{t, t};
        QDirIterator it(dati() + "DIT/", QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) utime(QFile::encodeName(it.next()).constData(), &prima);
    }
    static QStringList nascosti() {
        QStringList r;
        QDirIterator it(dati() + "DIT/", QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (it.next(), it.fileName().startsWith('.')) r << it.filePath();
        return r;
    }
    // Every archive of the data folder opens and passes its integrity check.
    static QString archiviGuasti() {
        QStringList guasti;
        QDirIterator it(dati(), {"*.mdb"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            vb::Errore e(0, {});
            const db::ConnessionePtr c = db::Connessione::Apri(f, os::PasswordArchivi(), &e);
            if (!c) {
                guasti << f + ": " + e.Description();
                continue;
            }
            const QStringList esito = mStruttureMDB::LeggiTesti(*c, "PRAGMA integrity_check");
            if (esito != QStringList{"ok"}) guasti << f + ": " + esito.join(' ');
        }
        return guasti.join('\n');
    }
    static QStringList catalogo() {
        return mStruttureMDB::LeggiTesti(*qdGestioneTabelle::Connessione("dbDatiStudio"),
                                         "SELECT Trim(Codice) FROM ElencoAziende ORDER BY 1");
    }

    static CartellaProva* prova_;
    AmbienteSenzaDialogo ambiente_;
    QStringList messaggi;
    vb::IntercettaMsgBox precedente_;
};
CartellaProva* Interruzioni::prova_ = nullptr;

TEST_F(Interruzioni, NuovaAziendaUccisaAOgniPasso) {
    const int anno = servizi::AnnoDittaDemo().toInt();
    const mNuovaAzienda::DatiAzienda alfa{"ALFA", "ALFA S.R.L.", QDate(anno, 1, 1), QDate(anno, 12, 31),
                                          false};
    int passi = 0;
    for (;; ++passi) {
        SCOPED_TRACE(passi);
        avvia(true);
        const bool ucciso = uccisoAlPasso(passi, [&] { mNuovaAzienda::Crea(alfa, "Nuova azienda"); });
        chiudi();
        if (!ucciso) break;
        piuTardi();
        messaggi.clear();
        avvia(false);
        EXPECT_EQ(nascosti(), QStringList{}) << "the temporary names are swept";
        // The folder that took the code is a company of the catalogue; else the code is free.
        const bool cartella = QFileInfo::exists(dati() + "DIT/ALFA");
        EXPECT_EQ(catalogo().contains("ALFA"), cartella) << catalogo().join(' ').toStdString();
        if (!cartella) {
            EXPECT_TRUE(mNuovaAzienda::Crea(alfa, "Nuova azienda")) << messaggi.join('\n').toStdString();
            EXPECT_TRUE(catalogo().contains("ALFA"));
        }
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    EXPECT_GE(passi, 6);
}

TEST_F(Interruzioni, NuovoEsercizioUccisoAOgniPasso) {
    const int anno = servizi::AnnoDittaDemo().toInt() + 1;
    const QDate inizio(anno, 1, 1), fine(anno, 12, 31);
    int passi = 0;
    for (;; ++passi) {
        SCOPED_TRACE(passi);
        avvia(true);
        ASSERT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
        const bool ucciso =
            uccisoAlPasso(passi, [&] { mNuovoEsercizio::Crea(inizio, fine, "Nuovo esercizio"); });
        chiudi();
        if (!ucciso) break;
        piuTardi();
        messaggi.clear();
        avvia(false);
        EXPECT_EQ(nascosti(), QStringList{});
        ASSERT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
        // The year keeps its code: a half-made one is done again.
        const bool elencato = !mStruttureMDB::LeggiTesti(*qdGestioneTabelle::Connessione("dbDatiGenerali"),
                                                         "SELECT Codice FROM ElencoEsercizi WHERE Codice = ?",
                                                         {QString::number(anno)})
                                   .isEmpty();
        if (!elencato) {
            EXPECT_EQ(mNuovoEsercizio::Crea(inizio, fine, "Nuovo esercizio"), QString::number(anno))
                << messaggi.join('\n').toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(dati() + "DIT/DEMO/Esercizio" + QString::number(anno) + "A.mdb"));
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    EXPECT_GE(passi, 4);
}

// What a restore stopped before its swap leaves (the company rebuilt as "__" + code beside its
// folder) is no company of the catalogue and goes at the next start; data another operation
// put aside under a hidden name stay, whatever their age.
TEST_F(Interruzioni, RipristinoInterrottoEDatiMessiDaParte) {
    avvia(true);
    chiudi();
    provashell::CopiaCartella(dati() + "DIT/DEMO/", dati() + "DIT/__DEMO/");
    provashell::CopiaCartella(dati() + "DIT/DEMO/", dati() + "DIT/.BETA.vecchia-123456/");
    piuTardi();
    avvia(false);
    EXPECT_FALSE(QFileInfo::exists(dati() + "DIT/__DEMO"));
    EXPECT_TRUE(QFileInfo::exists(dati() + "DIT/.BETA.vecchia-123456/DatiGenerali.mdb"));
    EXPECT_EQ(catalogo(), QStringList{"DEMO"});
    // The rebuild of the catalogue takes neither for a company.
    provashell::CopiaCartella(dati() + "DIT/DEMO/", dati() + "DIT/__DEMO/");
    MainModulo::RicostruisciCatalogo(false);
    MainModulo::ApriArchiviStudio();
    EXPECT_EQ(catalogo(), QStringList{"DEMO"});
    EXPECT_EQ(archiviGuasti(), "");
    chiudi();
}

}  // namespace
