// Two users on one shared data folder, each with a home and settings of their own (the data
// folder in both): the program started by both at once on different companies and on the same
// one (each opening compacting its archives under the flag file), two workstations writing the
// same company's year while the program holds it open, and what the second user is told while
// another workstation's flag file marks an archive. Every archive passes the sqlcipher shell's
// integrity check afterwards.
#include "carico/GeneraStudio.h"

#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "support/CartellaProva.h"
#include "support/ShellSqlcipher.h"
#include "support/StampaQString.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <memory>

namespace {

const QString kChiave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane");
const char* const kVariabili[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
                                  "HOME"};

// A user of the machine: the folders of the environment and the settings file.
struct Utente {
    QString radice;
    QProcessEnvironment ambiente;
    QString registro() const { return radice + QStringLiteral("xdg_config_home/Veltrano/registry.conf"); }
    // The company the next start puts in line, as a regular end records it.
    void inLinea(const QString& codice, const QString& anno) const {
        os::Registro r(registro());
        ASSERT_TRUE(r.ScriviValore(kChiave, QStringLiteral("DittaInLineaCodice"),
                                   os::ValoreRegistro::Stringa(codice + u' ')));
        ASSERT_TRUE(r.ScriviValore(kChiave, QStringLiteral("DittaInLineaEsercizio"),
                                   os::ValoreRegistro::Stringa(anno)));
    }
    QString valore(const QString& nome) const {
        os::Registro r(registro());
        os::ValoreRegistro v;
        return r.LeggiValore(kChiave, nome, &v) ? v.testo : QStringLiteral("<assente>");
    }
};

Utente nuovoUtente(const QString& radice, const QString& registroDa) {
    Utente u{radice, QProcessEnvironment::systemEnvironment()};
    for (const char* v : kVariabili) {
        const QString cartella = radice + QString::fromLatin1(v).toLower();
        QDir().mkpath(cartella);
        u.ambiente.insert(QString::fromLatin1(v), cartella);
    }
    QFile::setPermissions(radice + QStringLiteral("xdg_runtime_dir"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    u.ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir().mkpath(radice + QStringLiteral("xdg_config_home/Veltrano"));
    QFile::copy(registroDa, u.registro());
    return u;
}

// The lines of what the wait window showed about an archive held by another workstation.
QStringList attese(const QString& uscita) {
    return uscita.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("bloccato da altro utente"));
}

std::unique_ptr<QProcess> avvia(const Utente& u, const QString& programma, const QStringList& argomenti,
                                bool misura) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = u.ambiente;
    if (misura) e.insert(QStringLiteral("CORVANE_MISURA_AVVIO"), QStringLiteral("1"));
    p->setProcessEnvironment(e);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(programma, argomenti);
    return p;
}

QString uscita(QProcess& p, int ms = 90000) {
    p.waitForFinished(ms);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Postazioni : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        prova_ = new CartellaProva;
        studio_ = new carico::Studio;
        QString errore;
        ASSERT_TRUE(carico::GeneraStudio(prova_->file("a/home/"), 1, studio_, &errore))
            << errore.toStdString();
    }
    static void TearDownTestSuite() {
        delete studio_;
        delete prova_;
    }
    void SetUp() override {
        const QString registroA =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Veltrano/registry.conf");
        a = nuovoUtente(prova_->file(QStringLiteral("u%1a/").arg(++caso_)), registroA);
        b = nuovoUtente(prova_->file(QStringLiteral("u%1b/").arg(caso_)), registroA);
        ditta = studio_->dati + QStringLiteral("DIT/");
        anno = studio_->anno;
    }
    // The archives' automatic copies removed: the next opening of each compacts it.
    void CompattazioneDovuta() {
        QDirIterator it(ditta, {QStringLiteral("*.bak")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) QFile::remove(it.next());
    }
    QStringList flag() const {
        QStringList f;
        QDirIterator it(studio_->dati, {QStringLiteral("*.Flag")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) f << it.next();
        return f;
    }
    void ArchiviIntegri() {
        QDirIterator it(studio_->dati, {QStringLiteral("*.mdb")}, QDir::Files, QDirIterator::Subdirectories);
        int n = 0;
        while (it.hasNext()) {
            const QString archivio = it.next();
            // The count shows the key read the file; the check's answer follows it.
            const QStringList r = RigheSqlcipher(
                archivio, os::PasswordArchivi(),
                QStringLiteral("SELECT COUNT(*) > 0 FROM sqlite_master; PRAGMA integrity_check;"));
            EXPECT_EQ(r, (QStringList{"1", "ok"})) << archivio.toStdString();
            ++n;
        }
        EXPECT_GE(n, 9) << "the studio, DEMO's two and the company's six archives at least";
    }
    // Both programs started at once, each ending by itself once its start is over.
    void AvvioInsieme() {
        auto pa = avvia(a, QStringLiteral(CORVANE_PROGRAMMA), {}, true);
        auto pb = avvia(b, QStringLiteral(CORVANE_PROGRAMMA), {}, true);
        const QString ua = uscita(*pa), ub = uscita(*pb);
        EXPECT_EQ(pa->exitCode(), 0);
        EXPECT_EQ(pb->exitCode(), 0);
        EXPECT_TRUE(ua.contains("avvio-terminato")) << ua.toStdString();
        EXPECT_TRUE(ub.contains("avvio-terminato")) << ub.toStdString();
    }

    static inline CartellaProva* prova_ = nullptr;
    static inline carico::Studio* studio_ = nullptr;
    static inline int caso_ = 0;
    Utente a, b;
    QString ditta, anno;
};

TEST_F(Postazioni, ProgrammiSuAziendeDiverseESullaStessa) {
    // Different companies, both compacting their archives at the opening.
    a.inLinea("DEMO", anno);
    b.inLinea("S0001", anno);
    CompattazioneDovuta();
    AvvioInsieme();
    EXPECT_TRUE(a.valore("File1").startsWith("DEMO/" + anno)) << a.valore("File1").toStdString();
    EXPECT_TRUE(b.valore("File1").startsWith("S0001/" + anno)) << b.valore("File1").toStdString();
    EXPECT_TRUE(QFile::exists(ditta + "DEMO/DatiGenerali.bak"));
    EXPECT_TRUE(QFile::exists(ditta + "S0001/Esercizio" + anno + ".bak"));
    EXPECT_EQ(flag(), QStringList());

    // The same company: one compacts under the flag, the other waits or finds it held.
    b.inLinea("DEMO", anno);
    CompattazioneDovuta();
    AvvioInsieme();
    EXPECT_TRUE(b.valore("File1").startsWith("DEMO/" + anno)) << b.valore("File1").toStdString();
    EXPECT_EQ(flag(), QStringList());
    ArchiviIntegri();
}

TEST_F(Postazioni, DueScrittureMentreIlProgrammaTieneLaDitta) {
    // The first user's program runs with the company in line: another user's start is not
    // held back by it (the single-instance lock is each user's own).
    a.inLinea("S0001", anno);
    auto programma = avvia(a, QStringLiteral(CORVANE_PROGRAMMA), {}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.valore("ChiusuraRegolare") == "False"; }, 60000));
    const QString archivio = ditta + "S0001/Esercizio" + anno + ".mdb";
    const QString conta =
        QStringLiteral("SELECT COUNT(*) FROM MacroDettagli WHERE Descrizione LIKE 'postazione %';");
    const QStringList prima = RigheSqlcipher(archivio, os::PasswordArchivi(), conta);

    // Two workstations write the same year in transactions of their own, side by side.
    auto sa = avvia(a, QStringLiteral(CORVANE_POSTAZIONE), {"scrivi", "S0001", anno, "150"}, false);
    auto sb = avvia(b, QStringLiteral(CORVANE_POSTAZIONE), {"scrivi", "S0001", anno, "150"}, false);
    const QString ua = uscita(*sa), ub = uscita(*sb);
    EXPECT_EQ(sa->exitCode(), 0) << ua.toStdString();
    EXPECT_EQ(sb->exitCode(), 0) << ub.toStdString();
    EXPECT_TRUE(ua.contains("scritte 150")) << ua.toStdString();
    EXPECT_TRUE(ub.contains("scritte 150")) << ub.toStdString();
    EXPECT_EQ(RigheSqlcipher(archivio, os::PasswordArchivi(), conta),
              QStringList{QString::number(prima.value(0).toInt() + 300)});
    EXPECT_EQ(programma->state(), QProcess::Running);
    programma->terminate();
    programma->waitForFinished(10000);
    if (programma->state() != QProcess::NotRunning) {
        programma->kill();
        programma->waitForFinished(10000);
    }
    EXPECT_EQ(flag(), QStringList());
    ArchiviIntegri();
}

TEST_F(Postazioni, IlSecondoUtenteAttendeIlFlagDiUnaCompattazione) {
    b.inLinea("DEMO", anno);
    const QString marcato = ditta + "DEMO/DatiGenerali.Flag";
    const QString primo = "attesa: Attendere prego, Archivio DatiGenerali bloccato da altro utente...";
    const auto scriviFlag = [&] {
        QFile f(marcato);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Flag\n");
    };

    // The first workstation compacts (its flag is there) and ends while the second waits.
    scriviFlag();
    auto p = avvia(b, QStringLiteral(CORVANE_POSTAZIONE), {"apri", "DEMO", anno, "20000"}, false);
    QString letto;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            letto += QString::fromUtf8(p->readAllStandardOutput());
            return letto.contains("(19s)");
        },
        30000))
        << letto.toStdString();
    QFile::remove(marcato);
    letto += uscita(*p);
    EXPECT_EQ(p->exitCode(), 0) << letto.toStdString();
    QStringList righe = attese(letto);
    ASSERT_GE(righe.size(), 2) << letto.toStdString();
    EXPECT_EQ(righe[0], primo);
    EXPECT_EQ(righe[1], "attesa: Attendere prego (20s), Archivio DatiGenerali bloccato da altro utente...");
    EXPECT_TRUE(letto.contains("\naperta\n")) << letto.toStdString();
    EXPECT_FALSE(letto.contains("(0s)")) << "the wait ends with the other's flag";

    // A flag left by a workstation that stopped while compacting: the second waits to the end,
    // counting down, then removes it and opens the company.
    scriviFlag();
    p = avvia(b, QStringLiteral(CORVANE_POSTAZIONE), {"apri", "DEMO", anno, "3000"}, false);
    letto = uscita(*p, 60000);
    EXPECT_EQ(p->exitCode(), 0) << letto.toStdString();
    righe = attese(letto);
    EXPECT_EQ(righe.value(0), primo);
    for (const char* s : {"(3s)", "(2s)", "(1s)", "(0s)"})
        EXPECT_TRUE(righe.contains(
            QStringLiteral("attesa: Attendere prego %1, Archivio DatiGenerali bloccato da altro utente...")
                .arg(s)))
            << s << "\n"
            << letto.toStdString();
    EXPECT_TRUE(letto.contains("\naperta\n")) << letto.toStdString();
    EXPECT_FALSE(QFile::exists(marcato));
    ArchiviIntegri();
}

// A company in line on one workstation is not deleted by another, which is told why; once that
// workstation is gone (killed, with no chance to tidy up) the deletion goes through.
TEST_F(Postazioni, UnAziendaInLineaAltroveNonVieneEliminata) {
    auto tiene = avvia(b, QStringLiteral(CORVANE_POSTAZIONE), {"tieni", "S0001", anno}, false);
    ASSERT_TRUE(tiene->waitForReadyRead(30000));
    QByteArray letto = tiene->readAllStandardOutput();
    while (!letto.contains("aperta") && tiene->waitForReadyRead(30000))
        letto += tiene->readAllStandardOutput();
    ASSERT_TRUE(letto.contains("aperta")) << letto.toStdString();

    auto elimina = avvia(a, QStringLiteral(CORVANE_POSTAZIONE), {"elimina", "S0001", "-"}, false);
    const QString detto = uscita(*elimina);
    EXPECT_EQ(elimina->exitCode(), 5) << detto.toStdString();
    EXPECT_TRUE(detto.contains("L'azienda S0001 è in linea su un'altra postazione")) << detto.toStdString();
    EXPECT_TRUE(QFile::exists(ditta + "S0001/DatiGenerali.mdb"));

    tiene->kill();
    tiene->waitForFinished(10000);
    auto ancora = avvia(a, QStringLiteral(CORVANE_POSTAZIONE), {"elimina", "S0001", "-"}, false);
    const QString poi = uscita(*ancora);
    EXPECT_EQ(ancora->exitCode(), 0) << poi.toStdString();
    EXPECT_FALSE(QFile::exists(ditta + "S0001"));
    EXPECT_TRUE(QFile::exists(ditta + "S0001.BAK/DatiGenerali.mdb"));
    ArchiviIntegri();
}

}  // namespace
