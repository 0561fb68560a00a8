// Work stopped by a kill -9 at each of its steps (a child process of the test, killed where
// the work's step begins, or in the middle of its writes into an archive): new company, new
// year, deletion of a company and of a year, backup, restore, balance save, XBRL load; then a
// new start of the program on the same data folder: no leftover blocks a code or a year,
// nothing hidden is left (temporary names with the engine's journals beside them are swept,
// half-done deletions finished or undone), the data are wholly old or wholly new, the user is
// told what became of a work that was stopped, and every archive of the data folder passes
// its integrity check.
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/BalanceGrid.h"
#include "balance/SalvataggioBilancio.h"
#include "company/OperazioneAnnullabile.h"
#include "company/mCatalogoAziende.h"
#include "company/mCopiaAzienda.h"
#include "company/mEliminazione.h"
#include "company/mNuovaAzienda.h"
#include "company/mNuovoEsercizio.h"
#include "exchange/CaricamentoXbrl.h"
#include "exchange/ImportazioneDbase.h"
#include "exchange/IstanzaXbrl.h"
#include "exchange/LetturaXbrl.h"
#include "maintenance/copie/ArchivioCompresso.h"
#include "maintenance/copie/CopiaSicurezza.h"
#include "maintenance/copie/RipristinoCopia.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Proprietario.h"
#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"
#include "shell/CatalogoAziende.h"
#include "shell/MainModulo.h"
#include "support/CartellaProva.h"
#include "support/ChiamateFile.h"
#include "support/ScrittureSorvegliate.h"
#include "support/ShellSqlcipher.h"
#include "support/StampaQString.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <functional>

namespace {

struct AmbienteSenzaDialogo : MainModulo::AmbienteAvvio {};

// Runs the work in a child process killed (SIGKILL) where its n-th step begins, the step's
// name in *nome. False when the work ended before it: it has fewer steps.
bool uccisoAlPasso(int n, const std::function<void()>& lavoro, QString* nome = nullptr) {
    int tubo[2];
    if (::pipe(tubo) != 0) return false;
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        ::close(tubo[0]);
        int conteggio = 0;
        OperazioneAnnullabile::ImpostaGuastoPerProve([&](const QString& passo) {
            if (conteggio++ != n) return;
            const QByteArray b = passo.toUtf8();
            [[maybe_unused]] const auto scritti = ::write(tubo[1], b.constData(), size_t(b.size()));
            ::kill(::getpid(), SIGKILL);
        });
        lavoro();
        ::_exit(0);
    }
    ::close(tubo[1]);
    QByteArray letto;
    char buf[512];
    for (ssize_t r; (r = ::read(tubo[0], buf, sizeof buf)) > 0;) letto.append(buf, r);
    ::close(tubo[0]);
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    if (nome) *nome = QString::fromUtf8(letto);
    return WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL;
}

// Runs the work in a child process killed (SIGKILL) at its n-th write into an archive whose
// name holds bersaglio (in the middle of a transaction). False when the work ended before it.
bool uccisoAllaScrittura(int n, const QByteArray& bersaglio, const std::function<void()>& lavoro) {
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        int conteggio = 0;
        sorvegliate::Sorveglia(bersaglio, [&](const char*, sqlite3_int64, int) {
            if (++conteggio > n) ::kill(::getpid(), SIGKILL);
            return SQLITE_OK;
        });
        lavoro();
        ::_exit(0);
    }
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    return WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL;
}

// The amounts of the year archive, row by row: the same text for the same data.
QString importi(const QString& archivio) {
    const db::ConnessionePtr c = db::Connessione::Apri(archivio, os::PasswordArchivi());
    if (!c) return QStringLiteral("<non si apre>");
    return mStruttureMDB::LeggiTesti(*c,
                                     "SELECT codPianoContiCee || '=' || Coalesce(ImportoAnnoAttuale, '') || "
                                     "'/' || Coalesce(ImportoAnnoPrecedente, '') FROM BilancioUfficiale "
                                     "ORDER BY 1")
        .join(u' ');
}

void esegui(const QString& archivio, const QString& sql) {
    const db::ConnessionePtr c = db::Connessione::Apri(archivio, os::PasswordArchivi());
    ASSERT_TRUE(c);
    c->EseguiNativo(sql);
}

// The older deleted or replaced copy is still there, under its name or its date
// ("<name>-<yyyyMMdd-hhmmss>.BAK"): the file of it that the test wrote.
bool copiaPrecedenteConservata(const QString& cartella, const QString& nome, const QString& file) {
    if (QFileInfo::exists(cartella + nome + ".BAK/" + file)) return true;
    for (const QString& d : QDir(cartella).entryList({nome + "-*.BAK"}, QDir::Dirs))
        if (QFileInfo::exists(cartella + d + "/" + file)) return true;
    return false;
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
            // The settings too (a deletion records no company in line).
            QFile::remove(os::Registro::PercorsoPredefinito());
            ASSERT_TRUE(QFile::copy(prova_->file("registry.conf"), os::Registro::PercorsoPredefinito()));
        }
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        MainModulo::RegistraAmbiente(&ambiente_);
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& testo, int stile, const QString&) {
            messaggi << testo;
            return (stile & 7) == vb::vbYesNo && siATutto_ ? int(vb::vbYes) : int(vb::vbOK);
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

  public:
    static QString DatiPerProve() { return dati(); }

  protected:
    // The next start comes later: what the killed work left is an hour old or more.
    static void piuTardi() {
        const time_t t = std::time(nullptr) - 2 * 3600;
        const utimbuf prima{t, t};
        QDirIterator it(dati(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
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

    // The older program's data of DEMO (the dBase files the import reads), made once; empty when
    // they cannot be made (the failure said).
    static QString programmaPrecedente() {
        const QString radice = prova_->file("zub/");
        if (QFileInfo::exists(radice)) return radice;
        QProcess zub;
        zub.start("/usr/bin/python3",
                  {QStringLiteral(CORVANE_SOURCE_DIR "/tests/exchange/dbase/genera_zub.py"), radice, "DEMO"});
        const bool fatto = zub.waitForFinished(30000) && zub.exitCode() == 0;
        EXPECT_TRUE(fatto) << zub.readAllStandardError().toStdString();
        return fatto ? radice : QString();
    }

    static QString esercizioDemo() {
        return dati() + "DIT/DEMO/Esercizio" + servizi::AnnoDittaDemo() + ".mdb";
    }

    static CartellaProva* prova_;
    bool siATutto_ = false;  // the questions before a replacement answered Yes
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

// A new year killed at each step, its journal's creation among them: after the start the year
// is listed with its archive, or there is no archive of it at all (nor the flag and copies its
// first opening makes), the user told once its journal was in place; the code is free again.
TEST_F(Interruzioni, NuovoEsercizioUccisoAOgniPasso) {
    const int anno = servizi::AnnoDittaDemo().toInt() + 1;
    const QDate inizio(anno, 1, 1), fine(anno, 12, 31);
    const QString demo = dati() + "DIT/DEMO/";
    int passi = 0, annullati = 0;
    for (;; ++passi) {
        SCOPED_TRACE(passi);
        avvia(true);
        ASSERT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
        QString passo;
        const bool ucciso = uccisoAlPasso(
            passi, [&] { mNuovoEsercizio::Crea(inizio, fine, "Nuovo esercizio"); }, &passo);
        chiudi();
        if (!ucciso) break;
        SCOPED_TRACE(passo.toStdString());
        messaggi.clear();
        avvia(false);
        EXPECT_EQ(nascosti().join(u' ').toStdString(), "");
        ASSERT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
        const bool elencato = !mStruttureMDB::LeggiTesti(*qdGestioneTabelle::Connessione("dbDatiGenerali"),
                                                         "SELECT Codice FROM ElencoEsercizi WHERE Codice = ?",
                                                         {QString::number(anno)})
                                   .isEmpty();
        const QString base = demo + "Esercizio" + QString::number(anno);
        EXPECT_EQ(QFileInfo::exists(base + ".mdb"), elencato) << "the archive goes with its row";
        if (!elencato) {
            for (const char* accanto : {".Flag", ".bak", ".bak.tmp~"})
                EXPECT_FALSE(QFileInfo::exists(base + accanto)) << accanto;
            EXPECT_FALSE(QFileInfo::exists(demo + "Documenti" + QString::number(anno)));
            if (passo != "diario" && passo != "diario: scritto") {
                ++annullati;
                EXPECT_TRUE(messaggi.join('\n').contains("La creazione dell'esercizio " +
                                                         QString::number(anno) +
                                                         " dell'azienda DEMO non era stata completata"))
                    << messaggi.join('\n').toStdString();
            }
        }
        // The year keeps its code: a half-made one is done again.
        if (!elencato) {
            EXPECT_EQ(mNuovoEsercizio::Crea(inizio, fine, "Nuovo esercizio"), QString::number(anno))
                << messaggi.join('\n').toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(dati() + "DIT/DEMO/Esercizio" + QString::number(anno) + "A.mdb"));
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    EXPECT_GE(passi, 4);
    EXPECT_GE(annullati, 3);
}

// The journals of the engine: a new year killed in the middle of its writes into the archive it
// builds (the copy of the latest year, the emptying, the reference tables) leaves that archive
// with its rollback journal beside it; the next start, an hour later, sweeps both, and the
// year is made again under its code.
TEST_F(Interruzioni, NuovoEsercizioUccisoNelleScrittureNonLasciaGiornali) {
    const int anno = servizi::AnnoDittaDemo().toInt() + 1;
    const QDate inizio(anno, 1, 1), fine(anno, 12, 31);
    int giornali = 0, uccisioni = 0;
    for (int n = 1;; n *= 4) {
        SCOPED_TRACE(n);
        avvia(true);
        const bool ucciso =
            uccisoAllaScrittura(n, ".nuovo-", [&] { mNuovoEsercizio::Crea(inizio, fine, "x"); });
        chiudi();
        if (!ucciso) break;
        ++uccisioni;
        giornali += int(nascosti().filter(QRegularExpression("-journal$|-mj[0-9A-F]+$")).size());
        piuTardi();
        messaggi.clear();
        avvia(false);
        EXPECT_EQ(nascosti().join(u' ').toStdString(), "");
        EXPECT_EQ(mNuovoEsercizio::Crea(inizio, fine, "x"), QString::number(anno))
            << messaggi.join('\n').toStdString();
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    EXPECT_GE(uccisioni, 4);
    EXPECT_GT(giornali, 0) << "a kill in the middle of a write leaves the engine's journal";
}

// The deletion of DEMO, whose older deleted copy DEMO.BAK it puts under its date, killed at each
// step (its journal's creation among them) and started again at once: the company is wholly there
// (it opens with its data, the older copy back as DEMO.BAK) or wholly deleted (its row gone,
// DEMO.BAK its data, the older copy kept under its date), never in the catalogue without its
// folder; nothing hidden is left, and the user is told.
TEST_F(Interruzioni, EliminazioneDellAziendaUccisaAOgniPasso) {
    int passi = 0, rimesse = 0, completate = 0;
    for (;; ++passi) {
        SCOPED_TRACE(passi);
        avvia(true);
        ASSERT_TRUE(provashell::CopiaCartella(dati() + "DIT/DEMO/", dati() + "DIT/DEMO.BAK/"));
        QFile vecchia(dati() + "DIT/DEMO.BAK/vecchia.txt");
        ASSERT_TRUE(vecchia.open(QIODevice::WriteOnly));
        vecchia.close();
        const QString prima = importi(esercizioDemo());
        // The company in line holds its mark as another workstation would: the child deletes it
        // closed, as the deletion itself closes it first.
        mDittaInLinea::ChiudiDitta(false);
        QString passo;
        const bool ucciso = uccisoAlPasso(
            passi, [] { mEliminazione::EliminaAzienda("DEMO", "DITTA DEMO", "Elimina azienda"); }, &passo);
        chiudi();
        if (!ucciso) {
            EXPECT_FALSE(QFileInfo::exists(dati() + "DIT/DEMO"));
            EXPECT_FALSE(QFileInfo::exists(dati() + "DIT/DEMO.BAK/vecchia.txt"));
            EXPECT_TRUE(copiaPrecedenteConservata(dati() + "DIT/", "DEMO", "vecchia.txt"));
            break;
        }
        SCOPED_TRACE(passo.toStdString());
        messaggi.clear();
        avvia(false);
        EXPECT_EQ(nascosti().join(u' ').toStdString(), "");
        const bool elencata = catalogo().contains("DEMO");
        EXPECT_EQ(QFileInfo::exists(dati() + "DIT/DEMO"), elencata);
        const QString detto = messaggi.join('\n');
        // The deletion had closed the company and recorded none in line: the user opens it.
        EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "");
        if (elencata) {
            ++rimesse;
            QString codice = "DEMO", esercizio = servizi::AnnoDittaDemo();
            mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
            EXPECT_TRUE(mDittaInLinea::ApriDitta(false)) << detto.toStdString();
            EXPECT_EQ(importi(esercizioDemo()), prima);
            EXPECT_TRUE(QFileInfo::exists(dati() + "DIT/DEMO.BAK/vecchia.txt"));
        } else {
            ++completate;
            EXPECT_EQ(importi(dati() + "DIT/DEMO.BAK/Esercizio" + servizi::AnnoDittaDemo() + ".mdb"), prima);
            EXPECT_FALSE(QFileInfo::exists(dati() + "DIT/DEMO.BAK/vecchia.txt"));
        }
        EXPECT_TRUE(copiaPrecedenteConservata(dati() + "DIT/", "DEMO", "vecchia.txt"))
            << "the older copy is never dropped";
        // From its journal on (once it is in place), the deletion stopped is told.
        if (passo != "diario" && passo != "diario: scritto") {
            EXPECT_TRUE(detto.contains(elencata
                                           ? "L'eliminazione dell'azienda DEMO non era stata completata"
                                           : "L'eliminazione dell'azienda DEMO si era interrotta dopo la "
                                             "conferma ed è stata completata"))
                << detto.toStdString();
        }
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    EXPECT_GE(passi, 5);
    EXPECT_GE(rimesse, 3);
    EXPECT_GE(completate, 1);
}

// A deletion killed between its rename into ".BAK" and its catalogue's commit ends one way,
// whoever takes it up: on this machine at once (its process gone), or as another machine's once
// its journal has stayed unchanged for the lease, also after the catalogue was rebuilt meanwhile
// (which drops a company whose folder went to ".BAK"): nothing is deleted, the company is back
// with its catalogue row. (Taken up as another machine's after such a rebuild, it was
// "completata ... dopo la conferma".)
TEST_F(Interruzioni, EliminazioneInterrottaHaUnSoloEsitoSuOgniMacchina) {
    for (const bool altraMacchina : {false, true}) {
        SCOPED_TRACE(altraMacchina ? "altra macchina" : "questa macchina");
        avvia(true);
        mDittaInLinea::ChiudiDitta(false);
        QString passo;
        int n = 0;
        // Killed at the step after the catalogue row's removal, before the commit.
        while (
            uccisoAlPasso(
                n, [] { mEliminazione::EliminaAzienda("DEMO", "DITTA DEMO", "Elimina azienda"); }, &passo) &&
            passo != "conferma") {
            ++n;
            chiudi();
            avvia(true);
            mDittaInLinea::ChiudiDitta(false);
        }
        ASSERT_EQ(passo, "conferma");
        chiudi();
        const QString diario = dati() + "DIT/.DEMO.eliminazione";
        ASSERT_TRUE(QFile::exists(diario));
        ASSERT_TRUE(QFileInfo::exists(dati() + "DIT/DEMO.BAK"));
        qint64 ora = QDateTime::currentSecsSinceEpoch();
        os::ImpostaOrologioPerProve([&ora] { return ora; });
        if (altraMacchina) {
            // The journal as another machine wrote it, which the start leaves while the lease
            // runs; the catalogue is rebuilt meanwhile.
            QFile f(diario);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray t = f.readAll();
            t.replace(
                QRegularExpression("\nmacchina=[^\n]*").match(QString::fromUtf8(t)).captured(0).toUtf8(),
                "\nmacchina=0123456789abcdef0123456789abcdef");
            t.replace(QRegularExpression("\nboot=[^\n]*").match(QString::fromUtf8(t)).captured(0).toUtf8(),
                      "\nboot=avvio-di-un-altra-macchina");
            f.resize(0);
            f.write(t);
            f.close();
            avvia(false);
            EXPECT_TRUE(QFile::exists(diario)) << "another machine's journal, seen for the first time";
            MainModulo::RicostruisciCatalogo(false);
            MainModulo::ApriArchiviStudio();
            EXPECT_FALSE(catalogo().contains("DEMO"));
            chiudi();
            ora += 6 * 60;
        }
        messaggi.clear();
        avvia(false);
        const QString detto = messaggi.join('\n');
        EXPECT_FALSE(QFile::exists(diario));
        EXPECT_TRUE(detto.contains("L'eliminazione dell'azienda DEMO non era stata completata"))
            << detto.toStdString();
        EXPECT_TRUE(QFileInfo::exists(dati() + "DIT/DEMO/DatiGenerali.mdb"));
        EXPECT_TRUE(catalogo().contains("DEMO")) << catalogo().join(' ').toStdString();
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
        os::ImpostaOrologioPerProve({});
    }
}

// The deletion of a year (its documents folder with an older deleted copy beside it) killed at
// each step: after a start the year is wholly there (listed, its archive opening, its documents
// in place) or wholly deleted, nothing hidden left.
TEST_F(Interruzioni, EliminazioneDellEsercizioUccisaAOgniPasso) {
    const QString anno = servizi::AnnoDittaDemo();
    const QString nuovo = QString::number(anno.toInt() + 1);
    const QString demo = dati() + "DIT/DEMO/";
    const auto elencato = [&] {
        return !mStruttureMDB::LeggiTesti(*mCatalogoAziende::ApriDatiGenerali(demo),
                                          "SELECT Codice FROM ElencoEsercizi WHERE Codice = ?", {nuovo})
                    .isEmpty();
    };
    const auto scrivi = [](const QString& f) {
        QDir().mkpath(QFileInfo(f).absolutePath());
        QFile file(f);
        return file.open(QIODevice::WriteOnly) && file.write("{\\rtf1}") > 0;
    };
    int passi = 0, rimessi = 0, completati = 0;
    for (;; ++passi) {
        SCOPED_TRACE(passi);
        avvia(true);
        ASSERT_EQ(mNuovoEsercizio::Crea(QDate(nuovo.toInt(), 1, 1), QDate(nuovo.toInt(), 12, 31), "x"), nuovo)
            << messaggi.join('\n').toStdString();
        QString codice = "DEMO", esercizio = anno;
        mDittaInLinea::ChiudiDitta(false);
        mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
        ASSERT_TRUE(mDittaInLinea::ApriDitta(false));
        ASSERT_TRUE(scrivi(demo + "Documenti" + nuovo + "/verbale.rtf"));
        ASSERT_TRUE(scrivi(demo + "Documenti" + nuovo + ".BAK/vecchio.rtf"));
        QString passo;
        const bool ucciso = uccisoAlPasso(
            passi, [&] { mEliminazione::EliminaEsercizio(nuovo, "Elimina esercizio"); }, &passo);
        chiudi();
        if (!ucciso) {
            EXPECT_FALSE(QFileInfo::exists(demo + "Esercizio" + nuovo + ".mdb"));
            break;
        }
        SCOPED_TRACE(passo.toStdString());
        messaggi.clear();
        avvia(false);
        EXPECT_EQ(nascosti().join(u' ').toStdString(), "");
        EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
        const QString detto = messaggi.join('\n');
        if (elencato()) {
            ++rimessi;
            EXPECT_TRUE(db::Connessione::Apri(demo + "Esercizio" + nuovo + ".mdb", os::PasswordArchivi()));
            EXPECT_TRUE(QFileInfo::exists(demo + "Documenti" + nuovo + "/verbale.rtf"));
            EXPECT_TRUE(QFileInfo::exists(demo + "Documenti" + nuovo + ".BAK/vecchio.rtf"));
        } else {
            ++completati;
            EXPECT_FALSE(QFileInfo::exists(demo + "Esercizio" + nuovo + ".mdb"));
            EXPECT_TRUE(QFileInfo::exists(demo + "Documenti" + nuovo + ".BAK/verbale.rtf"));
            EXPECT_FALSE(QFileInfo::exists(demo + "Documenti" + nuovo + ".BAK/vecchio.rtf"));
        }
        EXPECT_TRUE(copiaPrecedenteConservata(demo, "Documenti" + nuovo, "vecchio.rtf"));
        if (passo != "diario" && passo != "diario: scritto") {
            EXPECT_TRUE(detto.contains("L'eliminazione dell'esercizio " + nuovo + " dell'azienda DEMO"))
                << detto.toStdString();
        }
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    EXPECT_GE(passi, 6);
    EXPECT_GE(rimessi, 3);
    EXPECT_GE(completati, 1);
}

// A backup killed at each step: the next start finds every archive sound and nothing hidden
// left; the destination holds no package but a whole one (the package is written under a
// temporary name and renamed at its end), and a new backup there goes through.
TEST_F(Interruzioni, CopiaDiSicurezzaUccisaAOgniPasso) {
    const QString copie = prova_->file("copie/");
    const QList<CopiaSicurezza::RigaAzienda> righe{{true, "DEMO", "DITTA DEMO"}};
    const auto copia = [&] {
        return CopiaSicurezza::EseguiCopiaSicurezza("prova", copie, QString(), true, true, righe, nullptr);
    };
    // A package that passes the restore's check is the whole one: the documents and DEMO.
    const auto pacchetti = [&] {
        QStringList r;
        for (const QFileInfo& f : QDir(copie).entryInfoList(QDir::Files | QDir::Hidden)) {
            ArchivioCompresso::Descrizione d;
            QString errore;
            if (ArchivioCompresso::Verifica(f.filePath(), "Corvane", &d, &errore))
                r << f.fileName() + ":" + QString::number(d.Elementi.size());
        }
        return r;
    };
    int passi = 0;
    for (;; ++passi) {
        SCOPED_TRACE(passi);
        avvia(true);
        QDir(copie).removeRecursively();
        QDir().mkpath(copie);
        QString passo;
        const bool ucciso = uccisoAlPasso(
            passi, [&] { copia(); }, &passo);
        chiudi();
        if (!ucciso) {
            EXPECT_EQ(pacchetti(), QStringList{"Corvane.QDB:2"});
            break;
        }
        SCOPED_TRACE(passo.toStdString());
        // At most the package under its temporary name, which the restore never offers, and the
        // backup's staging folder, with the mark of the backup's work that names them; what
        // passes the restore's check is whole.
        QStringList lasciati = QDir(copie).entryList(QDir::Files | QDir::Hidden);
        const QStringList segni = lasciati.filter(QRegularExpression("^Corvane\\.QDB\\.InUso\\."));
        EXPECT_LE(segni.size(), 1) << lasciati.join(' ').toStdString();
        for (const QString& m : segni) lasciati.removeAll(m);
        EXPECT_TRUE(lasciati.isEmpty() || (lasciati.size() == 1 && lasciati[0].startsWith("Corvane.QDB.") &&
                                           lasciati[0].endsWith(".tmp")))
            << lasciati.join(' ').toStdString();
        const QStringList preparazioni =
            QDir(copie).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_LE(preparazioni.size(), 1) << preparazioni.join(' ').toStdString();
        for (const QString& p : preparazioni)
            EXPECT_TRUE(
                QRegularExpression("^Corvane\\.QDB\\.[0-9a-f]{8}\\.preparazione$").match(p).hasMatch())
                << p.toStdString();
        for (const QString& p : pacchetti()) EXPECT_TRUE(p.endsWith(".tmp:2")) << p.toStdString();
        // What the killed backup's mark names goes at the next backup, with the zip library's
        // half file of its package (a kill while it wrote); a file of the user stays.
        piuTardi();
        QStringList vecchi = lasciati + preparazioni;
        QStringList altri{"Corvane.QDB.note.tmp"};
        if (!lasciati.isEmpty()) altri << lasciati[0] + ".Ab12Cd";
        for (const QString& altro : altri) {
            QFile f(copie + altro);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("PK\x03\x04 a metà");
            vecchi << altro;
        }
        for (const QString& f : vecchi) {
            const time_t t = std::time(nullptr) - 2 * 3600;
            const utimbuf prima{t, t};
            utime(QFile::encodeName(copie + f).constData(), &prima);
        }
        messaggi.clear();
        avvia(false);
        EXPECT_EQ(nascosti().join(u' ').toStdString(), "");
        EXPECT_EQ(catalogo(), QStringList{"DEMO"});
        EXPECT_EQ(archiviGuasti(), "");
        EXPECT_TRUE(copia()) << messaggi.join('\n').toStdString();
        EXPECT_EQ(QDir(copie).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"Corvane.QDB", "Corvane.QDB.note.tmp"}));
        EXPECT_EQ(pacchetti(), QStringList{"Corvane.QDB:2"});
        chiudi();
    }
    EXPECT_GE(passi, 4);
}

// A restore over DEMO and the standard documents killed at each step, then a start: the
// company opens with its data wholly as they were or wholly as restored, never neither; a
// kill between the two renames of a swap is finished at the start, the replaced data kept as
// ".BAK" as a finished restore keeps them; every archive sound, nothing left over.
TEST_F(Interruzioni, RipristinoUccisoAOgniPasso) {
    const QString copie = prova_->file("copie-ripristino/");
    QDir().mkpath(copie);
    avvia(true);
    const QString restaurati = importi(esercizioDemo());
    ASSERT_TRUE(CopiaSicurezza::EseguiCopiaSicurezza("prova", copie, QString(), true, true,
                                                     {{true, "DEMO", "DITTA DEMO"}}, nullptr))
        << messaggi.join('\n').toStdString();
    chiudi();
    ArchivioCompresso::ImpostaSceltaPacchetto(
        [&](QWidget*, const QString&) { return copie + "Corvane.QDB"; });
    ArchivioCompresso::ImpostaSceltaElementi([](QWidget*, const ArchivioCompresso::Descrizione&,
                                                QList<ArchivioCompresso::Elemento>&) { return true; });
    siATutto_ = true;
    QString dopoLaCopia;
    int passi = 0;
    bool scambioDitta = false, scambioDocumenti = false, parziali = false, dopoLaFine = false;
    int detti = 0;
    for (;; ++passi) {
        SCOPED_TRACE(passi);
        avvia(true);
        // What changed after the backup, which the restore replaces.
        esegui(esercizioDemo(), "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = ImportoAnnoAttuale + 1");
        QFile dopo(dati() + "DOC/dopo.rtf");
        ASSERT_TRUE(dopo.open(QIODevice::WriteOnly));
        dopo.write("{\\rtf1 dopo la copia}");
        dopo.close();
        dopoLaCopia = importi(esercizioDemo());
        ASSERT_NE(dopoLaCopia, restaurati);
        // An earlier restore's copy of the company, which this one keeps under its date.
        QDir().mkpath(dati() + "DIT/DEMO.BAK");
        QFile vecchia(dati() + "DIT/DEMO.BAK/vecchia.txt");
        ASSERT_TRUE(vecchia.open(QIODevice::WriteOnly));
        vecchia.close();
        // The company in line holds its lock as another workstation would: the child restores
        // it closed, as the restore itself closes it first.
        mDittaInLinea::ChiudiDitta(false);
        QString passo;
        const bool ucciso = uccisoAlPasso(
            passi, [] { RipristinoCopia::RipristinaCopia(); }, &passo);
        chiudi();
        if (!ucciso) {
            EXPECT_EQ(importi(esercizioDemo()), restaurati) << messaggi.join('\n').toStdString();
            EXPECT_TRUE(copiaPrecedenteConservata(dati() + "DIT/", "DEMO", "vecchia.txt"));
            break;
        }
        SCOPED_TRACE(passo.toStdString());
        piuTardi();
        messaggi.clear();
        avvia(false);
        EXPECT_EQ(nascosti().join(u' ').toStdString(), "");
        EXPECT_EQ(QDir(dati() + "DIT/").entryList({"__*"}, QDir::Dirs), QStringList{});
        EXPECT_EQ(QDir(dati()).entryList({"__*", ".DOC.ripristino-*"}, QDir::Dirs | QDir::Hidden),
                  QStringList{});
        EXPECT_EQ(catalogo(), QStringList{"DEMO"});
        EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
        EXPECT_TRUE(qdGestioneTabelle::EsisteConnessione("dbEsercizio")) << messaggi.join('\n').toStdString();
        const QString ora = importi(esercizioDemo());
        EXPECT_TRUE(ora == restaurati || ora == dopoLaCopia) << ora.left(200).toStdString();
        EXPECT_TRUE(QFileInfo::exists(dati() + "DOC/Catalogo.mdb"));
        // A restore stopped once it began to replace the data in use is told, with what was
        // restored and what stayed as it was; before that nothing had changed (after its end,
        // the company is being opened again).
        dopoLaFine = dopoLaFine || passo == "fine del ripristino";
        const bool ditta = ora == restaurati, documenti = !QFileInfo::exists(dati() + "DOC/dopo.rtf");
        const QString detto = messaggi.join('\n');
        if (detto.contains("Il ripristino della copia di sicurezza '" + copie +
                           "Corvane.QDB' iniziato il ")) {
            ++detti;
            const QString fatti = detto.section("\nRipristinati: ", 1).section('\n', 0, 0);
            const QString rimasti =
                detto.section("\nNon ripristinati, rimasti come prima: ", 1).section('\n', 0, 0);
            EXPECT_EQ(fatti.contains("l'azienda DEMO"), ditta) << detto.toStdString();
            EXPECT_EQ(fatti.contains("i documenti standard"), documenti) << detto.toStdString();
            EXPECT_EQ(rimasti.contains("l'azienda DEMO"), !ditta) << detto.toStdString();
            EXPECT_EQ(rimasti.contains("i documenti standard"), !documenti) << detto.toStdString();
        } else if (!dopoLaFine) {
            EXPECT_FALSE(ditta || documenti) << detto.toStdString();
        }
        if (ditta != documenti) parziali = true;
        if (passo.startsWith("rinomina .DEMO.ripristino-")) {
            scambioDitta = true;
            EXPECT_EQ(ora, restaurati);
            EXPECT_EQ(importi(dati() + "DIT/DEMO.BAK/Esercizio" + servizi::AnnoDittaDemo() + ".mdb"),
                      dopoLaCopia);
        }
        EXPECT_TRUE(copiaPrecedenteConservata(dati() + "DIT/", "DEMO", "vecchia.txt"))
            << "the older copy is never dropped";
        if (passo.startsWith("rinomina .DOC.ripristino-")) {
            scambioDocumenti = true;
            EXPECT_FALSE(QFileInfo::exists(dati() + "DOC/dopo.rtf"));
            EXPECT_TRUE(QFileInfo::exists(dati() + "DOC.BAK/dopo.rtf"));
        }
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    siATutto_ = false;
    ArchivioCompresso::ImpostaSceltaPacchetto({});
    ArchivioCompresso::ImpostaSceltaElementi({});
    EXPECT_TRUE(scambioDitta);
    EXPECT_TRUE(scambioDocumenti);
    EXPECT_TRUE(parziali) << "a kill between the documents and the company";
    EXPECT_GE(detti, 4);
    EXPECT_GE(passi, 8);
}

// The balance amounts saved with a kill at each step: after the start they are wholly the
// old ones or wholly the new ones, and the archive is sound.
TEST_F(Interruzioni, SalvataggioDelBilancioUccisoAOgniPasso) {
    const auto salva = [] {
        std::optional<BalanceGrid> griglia = BalanceGrid::CaricaBilancio(false);
        if (!griglia) return false;
        for (RigaBilancio& r : griglia->righe)
            if (!r.Totale()) r.AnnoAttuale = r.AnnoAttuale + vb::Valuta::daIntero(7);
        SalvataggioBilancio::Opzioni o;
        o.formatoAbbreviato = mDittaInLinea::BilancioAbbreviatoInLinea;
        o.dataAttuale = "31/12/" + servizi::AnnoDittaDemo();
        o.dataPrecedente = "31/12/" + QString::number(servizi::AnnoDittaDemo().toInt() - 1);
        o.improntaLetta = SalvataggioBilancio::Impronta();
        return !SalvataggioBilancio::Salva(*griglia, o).has_value();
    };
    avvia(true);
    const QString prima = importi(esercizioDemo());
    ASSERT_TRUE(salva());
    const QString salvati = importi(esercizioDemo());
    ASSERT_NE(prima, salvati);
    chiudi();
    int passi = 0;
    for (;; ++passi) {
        SCOPED_TRACE(passi);
        avvia(true);
        QString passo;
        const bool ucciso = uccisoAlPasso(
            passi, [&] { salva(); }, &passo);
        chiudi();
        if (!ucciso) {
            EXPECT_EQ(importi(esercizioDemo()), salvati);
            break;
        }
        SCOPED_TRACE(passo.toStdString());
        piuTardi();
        avvia(false);
        const QString ora = importi(esercizioDemo());
        EXPECT_TRUE(ora == prima || ora == salvati) << ora.left(200).toStdString();
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    EXPECT_GE(passi, 4);
}

// The load of an XBRL instance over the year in line killed at each step: after the start
// the year opens with its amounts wholly as they were or wholly as loaded, nothing hidden
// left, every archive sound.
TEST_F(Interruzioni, CaricamentoXbrlUccisoAOgniPasso) {
    avvia(true);
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    ASSERT_EQ(LetturaXbrl::ControllaIstanza(istanza), QString());
    chiudi();
    const auto carica = [&] {
        return CaricamentoXbrl::CaricaInLinea(istanza, "t", [](const QString&) { return true; });
    };
    const auto cambia = [] {
        esegui(esercizioDemo(), "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = ImportoAnnoAttuale + 3");
    };
    avvia(true);
    cambia();
    const QString prima = importi(esercizioDemo());
    ASSERT_EQ(carica(), CaricamentoXbrl::Esito::Caricato) << messaggi.join('\n').toStdString();
    const QString caricati = importi(esercizioDemo());
    ASSERT_NE(prima, caricati);
    chiudi();
    int passi = 0, completati = 0, annullati = 0;
    for (;; ++passi) {
        SCOPED_TRACE(passi);
        avvia(true);
        cambia();
        QString passo;
        const bool ucciso = uccisoAlPasso(
            passi, [&] { carica(); }, &passo);
        chiudi();
        if (!ucciso) {
            EXPECT_EQ(importi(esercizioDemo()), caricati);
            break;
        }
        SCOPED_TRACE(passo.toStdString());
        piuTardi();
        messaggi.clear();
        avvia(false);
        // Its journal (the one journalled replace) finishes the load confirmed with its year list,
        // and undoes it otherwise: the year holds the loaded data or the data of before, nothing
        // hidden is left, and from its journal on the user is told which.
        EXPECT_EQ(nascosti().join(u' ').toStdString(), "");
        EXPECT_EQ(QDir(dati() + "DIT/DEMO/").entryList({"*.sostituito-*"}, QDir::Files | QDir::Hidden),
                  QStringList{});
        EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
        EXPECT_EQ(mDittaInLinea::EsercizioInLinea.trimmed(), servizi::AnnoDittaDemo())
            << messaggi.join('\n').toStdString();
        const QString ora = importi(esercizioDemo());
        EXPECT_TRUE(ora == prima || ora == caricati) << ora.left(200).toStdString();
        const QString detto = messaggi.join('\n');
        const QString di = "dell'esercizio " + servizi::AnnoDittaDemo() + " dell'azienda DEMO";
        if (detto.contains("Il caricamento dei dati " + di + " si era interrotto dopo la conferma")) {
            ++completati;
            EXPECT_EQ(ora, caricati);
        } else if (detto.contains("Il caricamento dei dati " + di + " non era stato completato")) {
            ++annullati;
            EXPECT_EQ(ora, prima);
        } else {
            EXPECT_EQ(ora, prima) << "killed before its journal: nothing changed";
        }
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    EXPECT_GE(passi, 5);
    EXPECT_GT(completati, 0);
    EXPECT_GT(annullati, 0);
}

// The load of an XBRL instance killed in the middle of its writes into the copy it loads: the
// copy and its journal are swept at the next start, the year wholly as it was.
TEST_F(Interruzioni, CaricamentoXbrlUccisoNelleScrittureNonLasciaGiornali) {
    avvia(true);
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    chiudi();
    int giornali = 0, uccisioni = 0;
    for (int n = 1;; n *= 4) {
        SCOPED_TRACE(n);
        avvia(true);
        esegui(esercizioDemo(), "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = ImportoAnnoAttuale + 3");
        const QString prima = importi(esercizioDemo());
        const bool ucciso = uccisoAllaScrittura(n, ".caricamento-", [&] {
            CaricamentoXbrl::CaricaInLinea(istanza, "t", [](const QString&) { return true; });
        });
        chiudi();
        if (!ucciso) break;
        ++uccisioni;
        giornali += int(nascosti().filter(QRegularExpression("-journal$")).size());
        piuTardi();
        messaggi.clear();
        avvia(false);
        EXPECT_EQ(nascosti().join(u' ').toStdString(), "");
        EXPECT_EQ(importi(esercizioDemo()), prima);
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    EXPECT_GE(uccisioni, 3);
    EXPECT_GT(giornali, 0) << "a kill in the middle of a write leaves the engine's journal";
}

// The daily compactions of a start killed at each step (each archive's flag written, its copy,
// its VACUUM, its flag about to go): the next start does not wait for the dead compaction's
// flag (it is recognised and removed at once), leaves none behind, and every archive is sound
// with its data.
TEST_F(Interruzioni, CompattazioneGiornalieraUccisaAOgniPasso) {
    // The day's copies from yesterday: every opening compacts.
    const auto daCompattare = [] {
        const time_t t = std::time(nullptr) - 26 * 3600;
        const utimbuf ieri{t, t};
        int n = 0;
        QDirIterator it(dati(), {"*.bak"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) n += utime(QFile::encodeName(it.next()).constData(), &ieri) == 0;
        return n;
    };
    const auto flag = [] {
        QStringList r;
        QDirIterator it(dati(), {"*.Flag"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) r << it.next();
        return r;
    };
    static QStringList registro;
    const QtMessageHandler precedente = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& testo) { registro << testo; });
    // A flag waited for instead of recognised ends the wait soon, without the removal's line.
    qdGestioneTabelle::ImpostaAttesaFlagPerProve(1500, 50);
    int passi = 0;
    int flagLasciati = 0;
    for (;; ++passi) {
        SCOPED_TRACE(passi);
        avvia(true);
        const QString prima = importi(esercizioDemo());
        chiudi();
        ASSERT_GE(daCompattare(), 3);
        QString passo;
        const bool ucciso = uccisoAlPasso(
            passi, [&] { avvia(false); }, &passo);
        if (!ucciso) break;
        SCOPED_TRACE(passo.toStdString());
        const QStringList lasciati = flag();
        flagLasciati += int(lasciati.size());
        registro.clear();
        avvia(false);
        // After a start that did not end, the company is not put back in line by itself: the
        // user opens it.
        if (mDittaInLinea::CodiceDittaInLinea.isEmpty()) {
            QString codice = "DEMO", anno = servizi::AnnoDittaDemo();
            mDittaInLinea::ImpostaDittaInLinea(codice, anno);
            EXPECT_TRUE(mDittaInLinea::ApriDitta(false)) << messaggi.join('\n').toStdString();
        }
        for (const QString& f : lasciati)
            EXPECT_TRUE(registro.filter("Rimosso il flag " + f).size() == 1)
                << registro.join('\n').toStdString();
        EXPECT_EQ(flag(), QStringList{});
        EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea, "DEMO");
        EXPECT_EQ(importi(esercizioDemo()), prima);
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    qdGestioneTabelle::ImpostaAttesaFlagPerProve(0, 0);
    qInstallMessageHandler(precedente);
    EXPECT_GE(passi, 8);
    EXPECT_GT(flagLasciati, 0);
}

// The owner lines of a process of this machine that has ended, as a killed work left them.
QByteArray proprietarioFinito() {
    const pid_t p = ::fork();
    if (p == 0) ::_exit(0);
    ::waitpid(p, nullptr, 0);
    QByteArray t = os::TestoProprietario();
    t.replace("processo=" + QByteArray::number(::getpid()), "processo=" + QByteArray::number(p));
    return t;
}

void scriviFile(const QString& percorso, const QByteArray& testo) {
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

// The state a restore killed between the renames of its swap leaves, made by hand with its
// journal: this version's (the whole plan written, the older copy already under its date and the
// company already ".BAK") and an earlier version's (no plan, the company ".BAK"). The start
// finishes the swap the user had confirmed, the replaced data kept as ".BAK" and the older copy
// under its date, and tells what was restored.
TEST_F(Interruzioni, ScambioInterrottoRipresoAllAvvio) {
    const QString anno = servizi::AnnoDittaDemo();
    const QString ditte = dati() + "DIT/";
    const auto ragione = [&](const QString& cartella) {
        const db::ConnessionePtr a =
            db::Connessione::Apri(ditte + cartella + "/Esercizio" + anno + ".mdb", os::PasswordArchivi());
        return a ? mStruttureMDB::LeggiTesti(*a, "SELECT RagioneSociale FROM DatiDitta").value(0) : QString();
    };
    const QByteArray testa =
        "rinnovo=0000000007\noperazione=ripristino\npacchetto=/copie/Corvane.QDB\n"
        "inizio=01/02/2025 10:00\n";
    for (const bool conPiano : {true, false}) {
        SCOPED_TRACE(conPiano ? "diario con il piano" : "diario di una versione precedente");
        avvia(true);
        chiudi();
        provashell::CopiaCartella(ditte + "DEMO/", ditte + "__DEMO/");
        esegui(ditte + "__DEMO/Esercizio" + anno + ".mdb",
               "UPDATE DatiDitta SET RagioneSociale = 'ripristinata'");
        esegui(ditte + "DEMO/Esercizio" + anno + ".mdb",
               "UPDATE DatiDitta SET RagioneSociale = 'sostituita'");
        QByteArray diario = testa + "voce\tDitta\tDEMO\nscambio\tDitta\tDEMO\n";
        if (conPiano) {
            scriviFile(ditte + "DEMO-20250101-000000.BAK/vecchia.txt", "del ripristino precedente");
            diario +=
                "conserva\tDIT/DEMO.BAK\tDIT/DEMO-20250101-000000.BAK\nsposta\tDIT/DEMO\tDIT/DEMO.BAK\n"
                "sposta\tDIT/__DEMO\tDIT/DEMO\n";
        }
        scriviFile(dati() + ".Ripristino.diario-123456", diario + proprietarioFinito());
        ASSERT_TRUE(QDir().rename(ditte + "DEMO", ditte + "DEMO.BAK"));
        messaggi.clear();
        avvia(false);
        EXPECT_EQ(ragione("DEMO"), "ripristinata");
        EXPECT_EQ(ragione("DEMO.BAK"), "sostituita");
        if (conPiano) {
            EXPECT_TRUE(QFileInfo::exists(ditte + "DEMO-20250101-000000.BAK/vecchia.txt"));
        }
        EXPECT_FALSE(QFileInfo::exists(ditte + "__DEMO"));
        EXPECT_FALSE(QFileInfo::exists(dati() + ".Ripristino.diario-123456"));
        const QString detto = messaggi.join('\n');
        EXPECT_TRUE(
            detto.contains("Il ripristino della copia di sicurezza '/copie/Corvane.QDB' iniziato il "
                           "01/02/2025 10:00 non è arrivato alla fine (il programma si è interrotto).\n"
                           "Ripristinati: l'azienda DEMO."))
            << detto.toStdString();
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    // The standard documents the same way, before the start fills a missing folder with the
    // shipped ones.
    avvia(true);
    chiudi();
    provashell::CopiaCartella(dati() + "DOC/", dati() + "__DOC/");
    scriviFile(dati() + "__DOC/ripristinato.rtf", "{\\rtf1 dalla copia}");
    scriviFile(dati() + ".Ripristino.diario-654321",
               testa + "voce\tDocumenti\t\nscambio\tDocumenti\t\nsposta\tDOC\tDOC.BAK\nsposta\t__DOC\tDOC\n" +
                   proprietarioFinito());
    ASSERT_TRUE(QDir().rename(dati() + "DOC", dati() + "DOC.BAK"));
    messaggi.clear();
    avvia(false);
    EXPECT_TRUE(QFileInfo::exists(dati() + "DOC/ripristinato.rtf"));
    EXPECT_TRUE(QFileInfo::exists(dati() + "DOC.BAK/Catalogo.mdb"));
    EXPECT_TRUE(messaggi.join('\n').contains("Ripristinati: i documenti standard."))
        << messaggi.join('\n').toStdString();
    EXPECT_EQ(archiviGuasti(), "");
    chiudi();
}

// A restore whose swap of the company failed (every folder put back and the plan struck out of its
// journal), killed while it asks what to do about it: the next start does not redo the swap the
// user saw fail. The company in use stays in place with its data, none goes to DEMO.BAK, and the
// user is told it was not restored.
TEST_F(Interruzioni, ScambioFallitoNonSiRifaAllAvvio) {
    const QString copie = prova_->file("copie-scambio/");
    QDir().mkpath(copie);
    avvia(true);
    ASSERT_TRUE(CopiaSicurezza::EseguiCopiaSicurezza("prova", copie, QString(), true, true,
                                                     {{true, "DEMO", "DITTA DEMO"}}, nullptr))
        << messaggi.join('\n').toStdString();
    esegui(esercizioDemo(), "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = ImportoAnnoAttuale + 1");
    const QString inUso = importi(esercizioDemo());
    mDittaInLinea::ChiudiDitta(false);
    ArchivioCompresso::ImpostaSceltaPacchetto(
        [&](QWidget*, const QString&) { return copie + "Corvane.QDB"; });
    ArchivioCompresso::ImpostaSceltaElementi([](QWidget*, const ArchivioCompresso::Descrizione&,
                                                QList<ArchivioCompresso::Elemento>&) { return true; });
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        // The rename of the rebuilt company into place (the swap's rename that is neither the
        // older copy's nor the company's to ".BAK") fails as a rename refused by the disk.
        OperazioneAnnullabile::ImpostaGuastoPerProve([](const QString& passo) {
            if (!passo.startsWith("rinomina ") || !passo.contains("DEMO") || passo.endsWith(" in .BAK") ||
                passo.contains("copia precedente"))
                return;
            errno = EACCES;
            throw vb::Errore(75, "rinomina rifiutata (prova)");
        });
        vb::ImpostaIntercettaMsgBox([](const QString& testo, int stile, const QString&) {
            if (testo.contains("Impossibile mettere la cartella ripristinata")) ::kill(::getpid(), SIGKILL);
            return (stile & 7) == vb::vbYesNo ? int(vb::vbYes) : int(vb::vbOK);
        });
        RipristinoCopia::RipristinaCopia();
        ::_exit(0);
    }
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    chiudi();
    ArchivioCompresso::ImpostaSceltaPacchetto({});
    ArchivioCompresso::ImpostaSceltaElementi({});
    ASSERT_TRUE(WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL) << "the failed swap was asked about";
    piuTardi();
    messaggi.clear();
    avvia(false);
    EXPECT_EQ(importi(esercizioDemo()), inUso);
    EXPECT_FALSE(QFileInfo::exists(dati() + "DIT/DEMO.BAK"));
    const QString detto = messaggi.join('\n');
    EXPECT_TRUE(detto.contains("Non ripristinati, rimasti come prima: l'azienda DEMO"))
        << detto.toStdString();
    EXPECT_FALSE(detto.contains("Ripristinati: l'azienda DEMO")) << detto.toStdString();
    EXPECT_EQ(catalogo(), QStringList{"DEMO"});
    EXPECT_EQ(archiviGuasti(), "");
    chiudi();
}

// Journals with nothing in them (an earlier version, which wrote its journal in place, killed
// right after creating it) mean nothing was done: the start removes them without a word, and
// the company is deleted as any other.
// An empty journal is the place a share without the no-replace rename makes for a journal about
// to be renamed there, another workstation's claim on the company: it stays while it may be that
// (the age rule), and goes silently after.
TEST_F(Interruzioni, DiariVuotiSiTolgonoSenzaDireNulla) {
    avvia(true);
    chiudi();
    scriviFile(dati() + "DIT/.DEMO.eliminazione", "");
    scriviFile(dati() + ".Ripristino.diario", "");
    avvia(false);
    EXPECT_TRUE(QFileInfo::exists(dati() + "DIT/.DEMO.eliminazione")) << "a claim being made stays";
    EXPECT_TRUE(QFileInfo::exists(dati() + ".Ripristino.diario"));
    chiudi();
    scriviFile(dati() + "DIT/DEMO/.Esercizio2099.mdb.eliminazione", "esercizio=2099\n");
    scriviFile(dati() + ".Ripristino.diario-123456", "");
    piuTardi();
    const time_t t = std::time(nullptr) - 2 * 3600;
    const utimbuf prima{t, t};
    for (const char* f : {".Ripristino.diario", ".Ripristino.diario-123456"})
        utime(QFile::encodeName(dati() + f).constData(), &prima);
    messaggi.clear();
    avvia(false);
    EXPECT_EQ(messaggi, QStringList{});
    EXPECT_EQ(nascosti().join(u' ').toStdString(), "");
    EXPECT_FALSE(QFileInfo::exists(dati() + ".Ripristino.diario-123456"));
    EXPECT_FALSE(QFileInfo::exists(dati() + ".Ripristino.diario"));
    EXPECT_TRUE(mEliminazione::EliminaAzienda("DEMO", "DITTA DEMO", "Elimina azienda"))
        << messaggi.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(dati() + "DIT/DEMO"));
    chiudi();
}

// A deletion and an opening of the same company that meet, each in a process of its own: the
// deletion's journal claims the company before the deletion looks for marks, and the opening
// marks the company before it looks for journals. Opened while the deletion is under way, the
// company is refused, naming the deletion, and the deletion goes through; opened first, it
// refuses the deletion. No folder of the company is made again outside the catalogue.
TEST_F(Interruzioni, EliminazioneEAperturaNonSiIncrociano) {
    struct Caso {
        const char* caso;
        const char* fermata;  // the deletion's step where it waits for the opening
        bool apertaPrima;     // the opening comes before the deletion's journal
    };
    for (const Caso c : {Caso{"apertura durante l'eliminazione", "spostamento in .BAK", false},
                         Caso{"apertura prima del diario", "diario", true}}) {
        SCOPED_TRACE(c.caso);
        avvia(true);
        mDittaInLinea::ChiudiDitta(false);
        int fermo[2], via[2], esito[2];
        ASSERT_EQ(::pipe(fermo), 0);
        ASSERT_EQ(::pipe(via), 0);
        ASSERT_EQ(::pipe(esito), 0);
        const pid_t figlio = ::fork();
        if (figlio == 0) {
            OperazioneAnnullabile::ImpostaGuastoPerProve([&](const QString& passo) {
                if (passo != QLatin1String(c.fermata)) return;
                char b = 'x';
                [[maybe_unused]] auto n = ::write(fermo[1], &b, 1);
                n = ::read(via[0], &b, 1);
            });
            vb::ImpostaIntercettaMsgBox([](const QString&, int, const QString&) { return int(vb::vbOK); });
            const bool eliminata = mEliminazione::EliminaAzienda("DEMO", "DITTA DEMO", "Elimina azienda");
            [[maybe_unused]] auto n = ::write(esito[1], eliminata ? "1" : "0", 1);
            ::_exit(0);
        }
        char b = 0;
        ASSERT_EQ(::read(fermo[0], &b, 1), 1);
        QString codice = "DEMO", esercizio = servizi::AnnoDittaDemo();
        mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
        messaggi.clear();
        const bool aperta = mDittaInLinea::ApriDitta(true);
        ASSERT_EQ(::write(via[1], "x", 1), 1);
        ASSERT_EQ(::read(esito[0], &b, 1), 1);
        ::waitpid(figlio, nullptr, 0);
        const bool eliminata = b == '1';
        EXPECT_NE(aperta, eliminata) << "one of the two is refused";
        EXPECT_EQ(aperta, c.apertaPrima);
        if (!aperta) {
            EXPECT_TRUE(messaggi.join('\n').contains(
                "Impossibile aprire la ditta con codice 'DEMO': sulla "
                "postazione " +
                QSysInfo::machineHostName() + " è in corso l'eliminazione dell'azienda DEMO."))
                << messaggi.join('\n').toStdString();
        }
        mDittaInLinea::ChiudiDitta(true);
        EXPECT_EQ(QFileInfo::exists(dati() + "DIT/DEMO"), !eliminata) << "no folder made again";
        EXPECT_EQ(catalogo().contains("DEMO"), !eliminata);
        for (int* t : {fermo, via, esito}) {
            ::close(t[0]);
            ::close(t[1]);
        }
        chiudi();
    }
}

// The import from the older program over DEMO, an older DEMO.BAK beside it, killed at each step,
// its journal's creation among them: after the start DEMO opens with its years wholly as they
// were or wholly imported (the one year 2005), the older copy kept, nothing hidden left, and the
// user told of an import stopped once its journal was in place.
TEST_F(Interruzioni, ImportazioneUccisaAOgniPasso) {
    const QString radice = programmaPrecedente();
    ASSERT_FALSE(radice.isEmpty());
    siATutto_ = true;
    int passi = 0, annullate = 0, completate = 0, dette = 0;
    for (;; ++passi) {
        SCOPED_TRACE(passi);
        avvia(true);
        scriviFile(dati() + "DIT/DEMO.BAK/vecchia.txt", "di un'eliminazione precedente");
        const QString prima = importi(esercizioDemo());
        mDittaInLinea::ChiudiDitta(false);
        QString passo;
        const bool ucciso = uccisoAlPasso(
            passi, [&] { ImportazioneDbase::ImportaDittaDbase("DEMO", radice, "Importata dal DOS"); },
            &passo);
        chiudi();
        if (!ucciso) {
            EXPECT_TRUE(QFileInfo::exists(dati() + "DIT/DEMO/Esercizio2005.mdb"));
            EXPECT_TRUE(copiaPrecedenteConservata(dati() + "DIT/", "DEMO", "vecchia.txt"));
            break;
        }
        SCOPED_TRACE(passo.toStdString());
        messaggi.clear();
        avvia(false);
        EXPECT_EQ(nascosti().join(u' ').toStdString(), "");
        const bool importata = QFileInfo::exists(dati() + "DIT/DEMO/Esercizio2005.mdb");
        EXPECT_NE(importata, QFileInfo::exists(esercizioDemo())) << "wholly old or wholly imported";
        QString codice = "DEMO", esercizio = importata ? QStringLiteral("2005") : servizi::AnnoDittaDemo();
        mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
        EXPECT_TRUE(mDittaInLinea::ApriDitta(false)) << messaggi.join('\n').toStdString();
        if (!importata) {
            EXPECT_EQ(importi(esercizioDemo()), prima);
        }
        (importata ? completate : annullate) += 1;
        EXPECT_TRUE(copiaPrecedenteConservata(dati() + "DIT/", "DEMO", "vecchia.txt"))
            << "the older copy stays";
        const QString detto = messaggi.join('\n');
        if (detto.contains("L'importazione dal programma precedente dell'azienda DEMO")) {
            ++dette;
            EXPECT_TRUE(detto.contains(importata ? "è stata completata" : "non è stato cambiato nulla"))
                << detto.toStdString();
        }
        EXPECT_EQ(archiviGuasti(), "");
        chiudi();
    }
    siATutto_ = false;
    EXPECT_GE(passi, 12);
    EXPECT_GE(annullate, 6);
    EXPECT_GE(completate, 1);
    EXPECT_GE(dette, 4);
}

// The engine's side files of a temporary archive that no work's mark names (an earlier version's)
// go with it once the start has seen them unchanged for the age rule, or alone when the archive
// has gone; beside an archive that changed meanwhile (still being built) they stay.
TEST_F(Interruzioni, GiornaliLasciatiVannoConIlLoroArchivio) {
    qint64 ora = QDateTime::currentSecsSinceEpoch();
    os::ImpostaOrologioPerProve([&ora] { return ora; });
    avvia(true);
    chiudi();
    const QString demo = dati() + "DIT/DEMO/";
    const QStringList vecchi{".Esercizio2090.mdb.nuovo-123456", ".Esercizio2090.mdb.nuovo-123456-journal",
                             ".Esercizio2090.mdb.nuovo-123456-mj0A1B2C912",
                             ".Esercizio2091.mdb.caricamento-654321-journal"};
    const QStringList giovani{".Esercizio2092.mdb.nuovo-111111", ".Esercizio2092.mdb.nuovo-111111-journal"};
    for (const QString& f : vecchi + giovani) scriviFile(demo + f, "x");
    avvia(false);
    chiudi();
    EXPECT_EQ(QDir(demo).entryList({".Esercizio209*"}, QDir::Files | QDir::Hidden).size(), 6)
        << "seen for the first time: nothing goes";
    ora += 61 * 60;
    scriviFile(demo + giovani[0], "scritto ancora");
    avvia(false);
    EXPECT_EQ(QDir(demo).entryList({".Esercizio209*"}, QDir::Files | QDir::Hidden), giovani);
    chiudi();
    os::ImpostaOrologioPerProve({});
}

// What a kill leaves beside a company's archives that no work's mark names, by the age rule:
// a mark's file written whole under its temporary name, a compaction's copy with its engine
// journal, an engine journal without its header beside its archive; all stay while new and go
// once the start has seen them unchanged for an hour, but for a hot journal (its header there),
// which the next opening of its archive rolls back. Data put aside by a journal stay. (They
// stayed for ever.)
TEST_F(Interruzioni, LasciatiSenzaNomeDiLavoroVannoConLEta) {
    qint64 ora = QDateTime::currentSecsSinceEpoch();
    os::ImpostaOrologioPerProve([&ora] { return ora; });
    avvia(true);
    chiudi();
    const QString demo = dati() + "DIT/DEMO/";
    const QString anno = "Esercizio" + servizi::AnnoDittaDemo();
    const QStringList via{"DatiGenerali.mdb.InUso.pc.12-0f0f0f0f.1a2b3c4d.part~", anno + ".bak.tmp~",
                          anno + ".bak.tmp~-journal", anno + ".mdb-journal"};
    // Beside an archive no one opens here.
    scriviFile(demo + "Esercizio2090.mdb", "x");
    const QString caldo = "Esercizio2090.mdb-journal";
    const QString accantonato = "." + anno + ".mdb.accantonato-123456";
    for (const QString& f : via) scriviFile(demo + f, "");
    {
        QFile f(demo + caldo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, '\0'));
    }
    scriviFile(demo + accantonato, "x");
    const auto presenti = [&] {
        QStringList r;
        for (const QString& f : via + QStringList{caldo, accantonato})
            if (QFileInfo::exists(demo + f)) r << f;
        return r;
    };
    avvia(false);
    chiudi();
    EXPECT_EQ(presenti(), (via + QStringList{caldo, accantonato})) << "seen for the first time: nothing goes";
    ora += 61 * 60;
    avvia(false);
    chiudi();
    EXPECT_EQ(presenti(), (QStringList{caldo, accantonato}));
    os::ImpostaOrologioPerProve({});
}

// What a restore stopped before its swap leaves (the company rebuilt as "__" + code beside its
// folder) is no company of the catalogue, and goes once no live work's mark names it and the
// start has seen it unchanged for the age rule; a live restore's mark keeps it however long. Data
// another operation put aside under a hidden name stay, whatever their age.
TEST_F(Interruzioni, RipristinoInterrottoEDatiMessiDaParte) {
    qint64 ora = QDateTime::currentSecsSinceEpoch();
    os::ImpostaOrologioPerProve([&ora] { return ora; });
    avvia(true);
    chiudi();
    provashell::CopiaCartella(dati() + "DIT/DEMO/", dati() + "DIT/__DEMO/");
    provashell::CopiaCartella(dati() + "DIT/DEMO/", dati() + "DIT/.BETA.vecchia-123456/");
    avvia(false);
    EXPECT_TRUE(QFileInfo::exists(dati() + "DIT/__DEMO")) << "seen for the first time";
    chiudi();
    ora += 61 * 60;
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
    // A restore under way (its work's mark names its rebuilt folder), waiting on a question for
    // hours: another start leaves the folder.
    {
        os::Lavoro ripristino(dati() + "DatiStudio.mdb");
        ASSERT_TRUE(ripristino.Messo() && ripristino.Annota(dati() + "DIT/__DEMO"));
        ora += 3 * 3600;
        avvia(false);
        EXPECT_TRUE(QFileInfo::exists(dati() + "DIT/__DEMO/DatiGenerali.mdb"));
        chiudi();
    }
    os::ImpostaOrologioPerProve({});
}

// ---- Works killed at every call that changes a file ----

// Runs the work in a child process killed (SIGKILL) before its n-th call that changes a file of
// the share (chiamatefile). False when the work ended before it, the calls it made in *contate and
// their kinds in *tipi.
bool uccisoAllaChiamata(long n, const std::function<void()>& lavoro, long* contate,
                        QByteArray* tipi = nullptr) {
    int tubo[2];
    if (::pipe(tubo) != 0) return false;
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        ::close(tubo[0]);
        chiamatefile::Conta(n, qEnvironmentVariableIntValue("CORVANE_OGNI_CHIAMATA") != 0);
        lavoro();
        const long fatte = chiamatefile::Contate();
        const QByteArray quali = chiamatefile::Tipi();
        [[maybe_unused]] auto scritti = ::write(tubo[1], &fatte, sizeof fatte);
        for (qsizetype da = 0; da<quali.size(); da += scritti> 0 ? scritti : quali.size())
            scritti = ::write(tubo[1], quali.constData() + da, size_t(quali.size() - da));
        ::_exit(0);
    }
    ::close(tubo[1]);
    long fatte = -1;
    [[maybe_unused]] const auto letti = ::read(tubo[0], &fatte, sizeof fatte);
    QByteArray quali;
    char buf[4096];
    for (ssize_t r; (r = ::read(tubo[0], buf, sizeof buf)) > 0;) quali.append(buf, r);
    ::close(tubo[0]);
    if (tipi) *tipi = quali;
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    if (contate) *contate = fatte;
    return WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL;
}

// The amounts of a year archive read by the sqlcipher shell, as someone checking from outside.
QString importiDaFuori(const QString& archivio) {
    if (!QFileInfo::exists(archivio)) return QStringLiteral("<manca>");
    return RigheSqlcipher(archivio, os::PasswordArchivi(),
                          "SELECT codPianoContiCee || '=' || Coalesce(ImportoAnnoAttuale, '') FROM "
                          "BilancioUfficiale ORDER BY 1")
        .join(u' ');
}

}  // namespace

// A work stopped before each of its calls that change a file, on each of the three ways a share
// answers (chiamatefile::Disco), then two starts of the program on the data folder: every item
// the work changes holds wholly its data of before or wholly the new ones (read from outside:
// the sqlcipher shell, the files' bytes), a start that tells of the work says which, the second
// start finds nothing more to do, nothing hidden is left, and every archive passes the shell's
// integrity check. CORVANE_OGNI_CHIAMATA=1 walks every call on all three shares; CI, for its
// time, a dozen on each: on the shares without the no-replace rename the calls that end a
// fallback's halfway state first, then a seeded sample.
class InterruzioniAOgniChiamata : public Interruzioni {
  protected:
    struct Lavoro {
        std::function<void()> prepara;  // on the fresh data folder, in the test process
        std::function<void()> lavoro;   // in the child
        // What the work changes, item by item, each of them old or new as a whole.
        std::function<QStringList()> stato;
        QString completato, annullato;  // words of the start's message for each end
        // After the first start, what the user can do next, by how the work ended.
        std::function<void(bool nuovi)> poi = {};
    };
    // How many calls of each kind: "12 r, 3 l, ...".
    static QByteArray conteggioTipi(const QByteArray& tipi) {
        QByteArray r;
        for (const char t : QByteArray("rludcws")) {
            const qsizetype n = tipi.count(t);
            if (n > 0) r += (r.isEmpty() ? "" : ", ") + QByteArray::number(n) + ' ' + t;
        }
        return r;
    }
    struct Esiti {
        long chiamate = 0;
        int provate = 0, rimessi = 0, completati = 0, parziali = 0;
    };

    // Every archive of the data folder passes the sqlcipher shell's integrity check; the bytes of
    // an archive found sound once are not checked again.
    static QString integritaDaFuori() {
        static QSet<QByteArray> sani;
        QStringList guasti;
        QDirIterator it(dati(), {"*.mdb"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            QFile file(f);
            const QByteArray impronta =
                file.open(QIODevice::ReadOnly)
                    ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                    : QByteArray();
            if (sani.contains(impronta)) continue;
            const QStringList esito = RigheSqlcipher(f, os::PasswordArchivi(), "PRAGMA integrity_check");
            if (esito == QStringList{"ok"})
                sani.insert(impronta);
            else
                guasti << f + ": " + esito.join(' ');
        }
        return guasti.join('\n');
    }

    // The calls to stop at on this share: with CORVANE_OGNI_CHIAMATA every one. Else the few CI has
    // time for (kCI): on the shares without the no-replace rename, first the calls that end a
    // fallback's halfway state (the unlink after a link, the rename over a place made by a mkdir or
    // an exclusive open), spread over the work; then a seeded sample of the others.
    static constexpr int kCI = 12;
    static QList<long> daProvare(const QByteArray& tipi, chiamatefile::Disco disco, const char* nome) {
        QList<long> tutte, aMeta, altre;
        for (long n = 0; n < tipi.size(); ++n) {
            tutte << n;
            const char prima = n > 0 ? tipi.at(qsizetype(n - 1)) : 0, tipo = tipi.at(qsizetype(n));
            const bool finisceAMeta =
                disco != chiamatefile::Disco::Locale &&
                ((tipo == 'u' && prima == 'l') || (tipo == 'r' && (prima == 'm' || prima == 'c')));
            (finisceAMeta ? aMeta : altre) << n;
        }
        if (qEnvironmentVariableIntValue("CORVANE_OGNI_CHIAMATA") != 0) return tutte;
        QList<long> scelte;
        const qsizetype metaScelte = std::min<qsizetype>(aMeta.size(), kCI * 2 / 3);
        for (qsizetype i = 0; i < metaScelte; ++i)
            scelte << aMeta[i * aMeta.size() / std::max<qsizetype>(metaScelte, 1)];
        QRandomGenerator caso(qHash(QByteArray(nome) + char('0' + int(disco)), 66u));
        while (scelte.size() < kCI && !altre.isEmpty())
            scelte << altre.takeAt(caso.bounded(int(altre.size())));
        std::sort(scelte.begin(), scelte.end());
        return scelte;
    }

    // The share: the folder of the data folder (the data and the backups beside them); the test's
    // own copies of the fixture are made on the local disk, before the share answers so.
    static QByteArray condivisione() { return QFile::encodeName(prova_->file("home/ARCHIVI.QD/")); }

    Esiti percorri(const char* nome, const Lavoro& l, chiamatefile::Disco disco) {
        Esiti e;
        // Before and after the whole work.
        chiamatefile::ImpostaDisco(condivisione(), chiamatefile::Disco::Locale);
        avvia(true);
        l.prepara();
        const QStringList prima = l.stato();
        chiamatefile::ImpostaDisco(condivisione(), disco);
        QByteArray tipi;
        const bool finito = !uccisoAllaChiamata(-1, l.lavoro, &e.chiamate, &tipi);
        chiudi();
        EXPECT_TRUE(finito && e.chiamate > 0) << nome;
        std::printf("[ogni chiamata] %s | %s | %ld chiamate in tutto: %s\n", nome,
                    chiamatefile::NomeDisco(disco), e.chiamate, conteggioTipi(tipi).constData());
        std::fflush(stdout);
        avvia(false);
        const QStringList dopo = l.stato();
        chiudi();
        EXPECT_NE(prima, dopo) << nome;
        for (const long n : daProvare(tipi, disco, nome)) {
            const char tipo = tipi.at(qsizetype(n));
            SCOPED_TRACE(std::string(nome) + ", " + chiamatefile::NomeDisco(disco) + ", chiamata " +
                         std::to_string(n) + " (" + tipo + ")");
            ++e.provate;
            chiamatefile::ImpostaDisco(condivisione(), chiamatefile::Disco::Locale);
            avvia(true);
            l.prepara();
            chiamatefile::ImpostaDisco(condivisione(), disco);
            long contate = 0;
            const bool ucciso = uccisoAllaChiamata(n, l.lavoro, &contate);
            chiudi();
            if (!ucciso) {
                ADD_FAILURE() << "the work ended after " << contate << " calls";
                continue;
            }
            piuTardi();
            messaggi.clear();
            avvia(false);
            const QStringList ora = l.stato();
            const QString detto = messaggi.join('\n');
            bool vecchi = true, nuovi = true;
            for (qsizetype i = 0; i < ora.size(); ++i) {
                EXPECT_TRUE(ora[i] == prima.value(i) || ora[i] == dopo.value(i))
                    << "item " << i << ": " << ora[i].left(300).toStdString() << "\n"
                    << detto.toStdString();
                vecchi = vecchi && ora[i] == prima.value(i);
                nuovi = nuovi && ora[i] == dopo.value(i);
            }
            (vecchi ? e.rimessi : nuovi ? e.completati : e.parziali) += 1;
            if (!l.completato.isEmpty() && detto.contains(l.completato)) {
                EXPECT_TRUE(nuovi) << detto.toStdString();
            }
            if (!l.annullato.isEmpty() && detto.contains(l.annullato)) {
                EXPECT_TRUE(vecchi) << detto.toStdString();
            }
            EXPECT_EQ(nascosti().join(u' ').toStdString(), "");
            if (l.poi) l.poi(nuovi);
            chiudi();
            // A second start finds nothing left to do.
            messaggi.clear();
            avvia(false);
            EXPECT_EQ(l.stato(), ora);
            if (!l.completato.isEmpty()) {
                EXPECT_FALSE(messaggi.join('\n').contains(l.completato)) << messaggi.join('\n').toStdString();
            }
            if (!l.annullato.isEmpty()) {
                EXPECT_FALSE(messaggi.join('\n').contains(l.annullato)) << messaggi.join('\n').toStdString();
            }
            chiudi();
            EXPECT_EQ(integritaDaFuori(), "");
        }
        chiamatefile::ImpostaDisco({}, chiamatefile::Disco::Locale);
        return e;
    }

    // The work walked on each share; each line of the outcomes printed for the notes.
    void percorriOgniDisco(const char* nome, const Lavoro& l) {
        for (const chiamatefile::Disco disco :
             {chiamatefile::Disco::Locale, chiamatefile::Disco::SenzaNoReplace,
              chiamatefile::Disco::SenzaLegami}) {
            const Esiti e = percorri(nome, l, disco);
            std::printf(
                "[ogni chiamata] %s | %s | %ld chiamate, %d provate | rimessi %d, completati %d, "
                "parziali %d\n",
                nome, chiamatefile::NomeDisco(disco), e.chiamate, e.provate, e.rimessi, e.completati,
                e.parziali);
            std::fflush(stdout);
        }
    }
};

TEST_F(InterruzioniAOgniChiamata, CaricamentoXbrl) {
    avvia(true);
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    chiudi();
    percorriOgniDisco(
        "caricamento XBRL nell'esercizio",
        {[] {
             esegui(esercizioDemo(),
                    "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = ImportoAnnoAttuale + 3");
         },
         [&] { CaricamentoXbrl::CaricaInLinea(istanza, "t", [](const QString&) { return true; }); },
         [] { return QStringList{importiDaFuori(esercizioDemo())}; }, "ed è stato completato",
         "non è stato cambiato nulla"});
}

namespace {

// The rows of a query on an archive, read by the sqlcipher shell; "<manca>" without the archive.
QString righeDaFuori(const QString& archivio, const QString& sql) {
    if (!QFileInfo::exists(archivio)) return QStringLiteral("<manca>");
    return RigheSqlcipher(archivio, os::PasswordArchivi(), sql).join(u' ');
}

QString aziendeDaFuori() {
    return righeDaFuori(Interruzioni::DatiPerProve() + "DatiStudio.mdb",
                        "SELECT Trim(Codice) FROM ElencoAziende ORDER BY 1");
}

QString eserciziDaFuori(const QString& ditta) {
    return righeDaFuori(Interruzioni::DatiPerProve() + "DIT/" + ditta + "/DatiGenerali.mdb",
                        "SELECT Codice FROM ElencoEsercizi ORDER BY 1");
}

// The names of a folder, sorted; "<manca>" without it.
QString nomiIn(const QString& cartella, const QStringList& filtri = {}) {
    if (!QFileInfo(cartella).isDir()) return QStringLiteral("<manca>");
    QStringList n = QDir(cartella).entryList(filtri, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    return n.join(u' ');
}

}  // namespace

TEST_F(InterruzioniAOgniChiamata, ImportazioneSopraUnAzienda) {
    const QString radice = programmaPrecedente();
    ASSERT_FALSE(radice.isEmpty());
    siATutto_ = true;
    percorriOgniDisco(
        "importazione sopra l'azienda",
        {[] { mDittaInLinea::ChiudiDitta(false); },
         [&] { ImportazioneDbase::ImportaDittaDbase("DEMO", radice, "Importata"); },
         [] {
             return QStringList{nomiIn(dati() + "DIT/DEMO/", {"*.mdb"}) + " | " + eserciziDaFuori("DEMO")};
         },
         "è stata completata", "non è stato cambiato nulla"});
    siATutto_ = false;
}

TEST_F(InterruzioniAOgniChiamata, RipristinoDiAziendaEDocumenti) {
    const QString copie = prova_->file("copie-ogni-chiamata/");
    QDir().mkpath(copie);
    avvia(true);
    ASSERT_TRUE(CopiaSicurezza::EseguiCopiaSicurezza("prova", copie, QString(), true, true,
                                                     {{true, "DEMO", "DITTA DEMO"}}, nullptr));
    chiudi();
    ArchivioCompresso::ImpostaSceltaPacchetto(
        [&](QWidget*, const QString&) { return copie + "Corvane.QDB"; });
    ArchivioCompresso::ImpostaSceltaElementi([](QWidget*, const ArchivioCompresso::Descrizione&,
                                                QList<ArchivioCompresso::Elemento>&) { return true; });
    siATutto_ = true;
    percorriOgniDisco("ripristino di un'azienda e dei documenti",
                      {[] {
                           esegui(esercizioDemo(),
                                  "UPDATE BilancioUfficiale SET ImportoAnnoAttuale = ImportoAnnoAttuale + 1");
                           scriviFile(dati() + "DOC/dopo.rtf", "{\\rtf1 dopo la copia}");
                           mDittaInLinea::ChiudiDitta(false);
                       },
                       [] { RipristinoCopia::RipristinaCopia(); },
                       [] {
                           return QStringList{importiDaFuori(esercizioDemo()),
                                              QFileInfo::exists(dati() + "DOC/dopo.rtf") ? "dopo" : "copia"};
                       },
                       {},
                       {}});
    siATutto_ = false;
    ArchivioCompresso::ImpostaSceltaPacchetto({});
    ArchivioCompresso::ImpostaSceltaElementi({});
}

TEST_F(InterruzioniAOgniChiamata, EliminazioneDiUnAzienda) {
    percorriOgniDisco("eliminazione dell'azienda",
                      {[] { mDittaInLinea::ChiudiDitta(false); },
                       [] { mEliminazione::EliminaAzienda("DEMO", "DITTA DEMO", "Elimina azienda"); },
                       [] { return QStringList{importiDaFuori(esercizioDemo()) + " | " + aziendeDaFuori()}; },
                       "L'eliminazione dell'azienda DEMO si era interrotta dopo la conferma",
                       "non è stato eliminato nulla"});
}

TEST_F(InterruzioniAOgniChiamata, EliminazioneDiUnEsercizio) {
    const QString nuovo = QString::number(servizi::AnnoDittaDemo().toInt() + 1);
    percorriOgniDisco(
        "eliminazione dell'esercizio",
        {[&] {
             ASSERT_EQ(mNuovoEsercizio::Crea(QDate(nuovo.toInt(), 1, 1), QDate(nuovo.toInt(), 12, 31), "x"),
                       nuovo);
             QString codice = "DEMO", esercizio = servizi::AnnoDittaDemo();
             mDittaInLinea::ChiudiDitta(false);
             mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
             ASSERT_TRUE(mDittaInLinea::ApriDitta(false));
             scriviFile(dati() + "DIT/DEMO/Documenti" + nuovo + "/verbale.rtf", "{\\rtf1}");
         },
         [&] { mEliminazione::EliminaEsercizio(nuovo, "Elimina esercizio"); },
         [&] {
             const QString demo = dati() + "DIT/DEMO/";
             return QStringList{eserciziDaFuori("DEMO") + " | " +
                                importiDaFuori(demo + "Esercizio" + nuovo + ".mdb") + " | " +
                                nomiIn(demo + "Documenti" + nuovo)};
         },
         "L'eliminazione dell'esercizio " + nuovo + " dell'azienda DEMO si era interrotta dopo",
         "non è stato eliminato nulla"});
}

TEST_F(InterruzioniAOgniChiamata, NuovoEsercizio) {
    const int anno = servizi::AnnoDittaDemo().toInt() + 1;
    percorriOgniDisco(
        "nuovo esercizio",
        {[] {}, [&] { mNuovoEsercizio::Crea(QDate(anno, 1, 1), QDate(anno, 12, 31), "Nuovo esercizio"); },
         [&] {
             return QStringList{
                 eserciziDaFuori("DEMO") + " | " +
                 (QFileInfo::exists(dati() + "DIT/DEMO/Esercizio" + QString::number(anno) + ".mdb")
                      ? "archivio"
                      : "-")};
         },
         "La creazione dell'esercizio " + QString::number(anno) + " dell'azienda DEMO si era",
         "l'esercizio non è stato creato"});
}

// Wherever the copy stopped, the code is free for a new copy, or taken by a whole one.
TEST_F(InterruzioniAOgniChiamata, CopiaDiUnAzienda) {
    percorriOgniDisco("copia dell'azienda",
                      {[] {},
                       [] { mCopiaAzienda::Copia("COPIA1", "Copia azienda"); },
                       [] {
                           return QStringList{aziendeDaFuori() + " | " +
                                              importiDaFuori(dati() + "DIT/COPIA1/Esercizio" +
                                                             servizi::AnnoDittaDemo() + ".mdb")};
                       },
                       {},
                       "la copia incompleta è stata rimossa",
                       [](bool nuovi) {
                           EXPECT_EQ(mCopiaAzienda::Controlla("COPIA1").isEmpty(), !nuovi)
                               << mCopiaAzienda::Controlla("COPIA1").toStdString();
                       }});
}

TEST_F(InterruzioniAOgniChiamata, CopiaDiSicurezza) {
    const QString copie = prova_->file("home/ARCHIVI.QD/copie-sicurezza/");
    percorriOgniDisco("copia di sicurezza",
                      {[&] {
                           QDir(copie).removeRecursively();
                           QDir().mkpath(copie);
                       },
                       [&] {
                           CopiaSicurezza::EseguiCopiaSicurezza("prova", copie, QString(), true, true,
                                                                {{true, "DEMO", "DITTA DEMO"}}, nullptr);
                       },
                       [&] {
                           // What the restore would take: a package that passes its check, whole.
                           ArchivioCompresso::Descrizione d;
                           QString errore;
                           const bool buono =
                               ArchivioCompresso::Verifica(copie + "Corvane.QDB", "Corvane", &d, &errore);
                           return QStringList{buono ? QString::number(d.Elementi.size()) + " elementi"
                                                    : QStringLiteral("nessuna")};
                       },
                       {},
                       {}});
}

namespace {}  // namespace
