#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "archive/qdVersioni.h"
#include "platform/db/Database.h"
#include "platform/db/TipiJet.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/MsgBox.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <utime.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <ctime>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace g = qdGestioneTabelle;

namespace {

const QString kChiave = QStringLiteral("segreta-di-prova");

class AttesaFinta : public servizi::FinestraAttesa {
  public:
    void Msg(const QString& testo, bool alta, int dimensione) override {
        messaggi << testo;
        EXPECT_FALSE(alta);
        EXPECT_EQ(dimensione, 2);
    }
    void Mostra(QWidget*) override { ++mostrata; }
    void Scarica() override { ++scaricata; }
    QStringList messaggi;
    int mostrata = 0;
    int scaricata = 0;
};

struct ChiamataAggiornamento {
    QString connessione, versione, cartella, archivio;
};

class GestioneTabelle : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir().mkpath(cartella.file("share"));
        cartella.scrivi("share/default-settings.conf", "PasswordArchivi=" + kChiave.toUtf8() + "\n");
        os::ImpostaCartellaCondivisa(cartella.file("share"));
        TabellaPercorsi::Svuota();
        QDir().mkpath(cartella.file("prog"));
        QDir().mkpath(cartella.file("dati"));
        TabellaPercorsi::ImpostaCartellaProgramma(cartella.file("prog"));
        TabellaPercorsi::ImpostaCartellaDati(cartella.file("dati"));
        dati = TabellaPercorsi::Voce(TabellaPercorsi::kDati);
        servizi::RegistraFinestraAttesa(&attesa);
        vb::ImpostaIntercettaMsgBox([this](const QString& m, int, const QString&) {
            messaggi << m;
            return int(vb::vbOK);
        });
        g::ImpostaAggiornamentoVersione(
            [this](const QString& c, const QString& v, const QString& f, const QString& n) {
                aggiornamenti.push_back({c, v, f, n});
            });
        g::ImpostaAttesaFlagPerProve(1500, 20);
    }
    void TearDown() override {
        for (const QString& n : g::RecordsetAperti().Nomi()) g::ChiudiRecordset(n);
        for (const QString& n : g::ConnessioniAperte().Nomi()) g::ChiudiDatabase(n);
        g::ImpostaAggiornamentoVersione({});
        g::ImpostaAttesaFlagPerProve(0, 0);
        vb::ImpostaIntercettaMsgBox({});
        servizi::RegistraFinestraAttesa(nullptr);
        os::ImpostaCartellaCondivisa(QString());
        TabellaPercorsi::Svuota();
    }
    // An archive of the data folder made by the engine directly, with an optional version table.
    db::ConnessionePtr archivio(const QString& nome, const QString& chiave = kChiave) {
        const QString p = dati + nome + ".mdb";
        EXPECT_TRUE(db::Connessione::CreaArchivio(p, chiave));
        return db::Connessione::Apri(p, chiave);
    }
    static QString versione(const QString& connessione) {
        db::Recordset rs;
        rs.Open("SELECT Versione FROM QDVersione", g::Connessione(connessione));
        EXPECT_EQ(rs.RecordCount(), 1);
        return rs.Eof() ? QString() : rs.Value(0).testo();
    }
    bool apri(const QString& nome, bool crea = false, bool* compatta = nullptr,
              const QString& connessione = {}) {
        bool c = crea;
        return g::ApriDatabase(TabellaPercorsi::kDati, nome, connessione, QString(), &c, nullptr, compatta);
    }

    CartellaProva cartella;
    QString dati;
    AttesaFinta attesa;
    QStringList messaggi;
    std::vector<ChiamataAggiornamento> aggiornamenti;
};

QString versioneProgramma() {
    return qdVersioni::VersioneProgramma();
}
QString versioneMenoUno() {
    QStringList p = versioneProgramma().split('.');
    p[2] = QString::number(p[2].toInt() - 1);
    return p.join('.');
}

}  // namespace

TEST_F(GestioneTabelle, RigaDellaVersione) {
    // Missing table; empty table; a later version; a new archive.
    archivio("SenzaTabella")->Close();
    auto vuota = archivio("TabellaVuota");
    vuota->EseguiNativo("CREATE TABLE QDVersione (Versione TEXT(20))");
    vuota->Close();
    auto futura = archivio("Futura");
    futura->EseguiNativo("CREATE TABLE QDVersione (Versione TEXT(20))");
    futura->Execute("INSERT INTO QDVersione VALUES ('9.0.0')");
    futura->Close();
    struct Caso {
        const char* archivio;
        bool crea;
        QString lettaAllApertura;
        QString finale;
    } casi[] = {
        {"SenzaTabella", false, "0.0.0", versioneProgramma()},
        {"TabellaVuota", false, versioneMenoUno(), versioneProgramma()},
        {"Futura", false, "9.0.0", "9.0.0"},
        {"Nuovo", true, "0.0.0", versioneProgramma()},
    };
    for (const auto& c : casi) {
        aggiornamenti.clear();
        bool crea = c.crea;
        ASSERT_TRUE(g::ApriDatabase(TabellaPercorsi::kDati, c.archivio, {}, {}, &crea)) << c.archivio;
        EXPECT_FALSE(crea) << c.archivio;
        EXPECT_EQ(g::ConnessioneCorrente(), QString(c.archivio));
        ASSERT_EQ(aggiornamenti.size(), 1u) << c.archivio;
        EXPECT_EQ(aggiornamenti[0].connessione, QString(c.archivio));
        EXPECT_EQ(aggiornamenti[0].versione, c.lettaAllApertura) << c.archivio;
        EXPECT_EQ(aggiornamenti[0].cartella, dati);
        EXPECT_EQ(aggiornamenti[0].archivio, QString(c.archivio));
        EXPECT_EQ(versione(c.archivio), c.finale) << c.archivio;
    }
    EXPECT_TRUE(messaggi.isEmpty());
    // The new archive is keyed.
    EXPECT_FALSE(db::Connessione::Apri(dati + "Nuovo.mdb", QString()));
}

TEST_F(GestioneTabelle, NomeGiaApertoENomiDegliArchivi) {
    ASSERT_TRUE(apri("Primo", true, nullptr, "dbProva"));
    aggiornamenti.clear();
    g::ConnessioneCorrente().clear();
    // An open name answers at once, whatever archive is named: nothing is created or checked.
    ASSERT_TRUE(apri("Altro", true, nullptr, "DBPROVA"));
    EXPECT_EQ(g::ConnessioneCorrente(), QString("DBPROVA"));
    EXPECT_TRUE(aggiornamenti.empty());
    EXPECT_FALSE(QFile::exists(dati + "Altro.mdb"));

    // Missing, without creation: false, no file, no message.
    EXPECT_FALSE(apri("Manca"));
    EXPECT_FALSE(QFile::exists(dati + "Manca.mdb"));
    // ".USR" in any case: the name is taken whole.
    ASSERT_TRUE(apri("Utente.usr", true));
    EXPECT_TRUE(QFile::exists(dati + "Utente.usr"));
    EXPECT_FALSE(QFile::exists(dati + "Utente.usr.mdb"));
    // A name found in another case on disk.
    archivio("Maiuscolo")->Close();
    QFile::rename(dati + "Maiuscolo.mdb", dati + "MAIUSCOLO.MDB");
    EXPECT_TRUE(apri("Maiuscolo"));
    EXPECT_FALSE(QFile::exists(dati + "Maiuscolo.mdb"));

    // An archive of another key cannot be opened, and creation never replaces it: the cause
    // is kept for the caller, naming the file and the key.
    archivio("AltraChiave", "non-questa")->Close();
    const qint64 dimensione = QFileInfo(dati + "AltraChiave.mdb").size();
    EXPECT_FALSE(apri("AltraChiave", true));
    EXPECT_TRUE(messaggi.isEmpty());
    const vb::Errore causa = g::ErroreApertura();
    EXPECT_EQ(causa.Number(), 3343);
    EXPECT_TRUE(causa.Description().contains(dati + "AltraChiave.mdb"));
    EXPECT_TRUE(causa.Description().contains("password"));
    EXPECT_FALSE(causa.Description().contains(kChiave));
    EXPECT_EQ(QFileInfo(dati + "AltraChiave.mdb").size(), dimensione);
    EXPECT_FALSE(g::EsisteConnessione("AltraChiave"));
}

// Run by the test below in a second process: holds the flag file for a while.
TEST(AiutanteFlag, TieneIlFlag) {
    const QString flag = qEnvironmentVariable("CORVANE_PROVA_FLAG");
    if (flag.isEmpty()) GTEST_SKIP() << "solo come processo ausiliario";
    QFile f(flag);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    f.write("Flag\n" + os::TestoProprietario());  // as the daily compaction writes it
    f.close();
    std::printf("pronto\n");
    std::fflush(stdout);
    QThread::msleep(qEnvironmentVariableIntValue("CORVANE_PROVA_FLAG_MS"));
    QFile::remove(flag);
}

namespace {

// Starts the helper above in the process p, holding the flag for ms; true once it holds it.
bool TieniFlag(QProcess& p, const QString& flag, int ms) {
    auto ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("CORVANE_PROVA_FLAG", flag);
    ambiente.insert("CORVANE_PROVA_FLAG_MS", QString::number(ms));
    p.setProcessEnvironment(ambiente);
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=AiutanteFlag.TieneIlFlag"});
    if (!p.waitForStarted()) return false;
    QByteArray uscita;
    while (!uscita.contains("pronto") && p.waitForReadyRead(10000)) uscita += p.readAllStandardOutput();
    return uscita.contains("pronto");
}

}  // namespace

TEST_F(GestioneTabelle, AttesaDelFlagDiUnAltroProcesso) {
    archivio("Condiviso")->Close();
    g::ImpostaAttesaFlagPerProve(5000, 20);
    QProcess altro;
    ASSERT_TRUE(TieniFlag(altro, dati + "Condiviso.Flag", 1300));

    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(apri("Condiviso"));
    EXPECT_LT(t.elapsed(), 4500);  // it went on as soon as the flag was gone
    EXPECT_GE(t.elapsed(), 500);
    ASSERT_GE(attesa.messaggi.size(), 3);
    EXPECT_EQ(attesa.messaggi[0], QString("Attendere prego, Archivio Condiviso bloccato da altro utente..."));
    // The seconds left count down from the longest wait.
    EXPECT_EQ(attesa.messaggi[1],
              QString("Attendere prego (5s), Archivio Condiviso bloccato da altro utente..."));
    EXPECT_TRUE(
        attesa.messaggi.contains("Attendere prego (4s), Archivio Condiviso bloccato da altro utente..."));
    EXPECT_EQ(attesa.mostrata, 1);
    EXPECT_EQ(attesa.scaricata, 1);
    altro.waitForFinished(10000);
}

// A flag whose owner is gone is removed at once, without a wait; one whose owner may still be
// at work (this host's live process, another boot of this machine's id, which a machine cloned
// from it may be running, another host, no owner written) is waited for.
TEST_F(GestioneTabelle, FlagDiUnProprietarioScomparso) {
    archivio("Condiviso")->Close();
    // The helper holds the flag as a compaction does, and is killed in the middle.
    QProcess ucciso;
    ASSERT_TRUE(TieniFlag(ucciso, dati + "Condiviso.Flag", 60000));
    ucciso.kill();
    ASSERT_TRUE(ucciso.waitForFinished(10000));
    QFile lasciato(dati + "Condiviso.Flag");
    ASSERT_TRUE(lasciato.open(QIODevice::ReadOnly));
    const QByteArray dalMorto = lasciato.readAll();
    lasciato.close();
    ASSERT_TRUE(dalMorto.startsWith("Flag\nprocesso=")) << dalMorto.toStdString();

    const QByteArray io = os::TestoProprietario();
    auto conCampo = [&](const QByteArray& campo, const QByteArray& valore) {
        QList<QByteArray> righe = io.trimmed().split('\n');
        for (QByteArray& r : righe)
            if (r.startsWith(campo + '=')) r = campo + '=' + valore;
        return "Flag\n" + righe.join('\n') + '\n';
    };
    const struct {
        const char* caso;
        QByteArray flag;
        bool atteso;
    } casi[] = {
        {"processo ucciso", dalMorto, false},
        {"altro avvio della macchina", conCampo("boot", "un-altro-avvio"), true},
        {"numero ora di un altro processo", conCampo("avvio", "1"), false},
        {"processo vivo", "Flag\n" + io, true},
        {"altra macchina", conCampo("host", "un-altro-host"), true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        attesa.messaggi.clear();
        cartella.scrivi("dati/Condiviso.Flag", c.flag);
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(apri("Condiviso"));
        g::ChiudiDatabase("Condiviso");
        EXPECT_FALSE(QFile::exists(dati + "Condiviso.Flag"));
        if (c.atteso) {
            EXPECT_GE(t.elapsed(), 1500);
            EXPECT_FALSE(attesa.messaggi.isEmpty());
        } else {
            EXPECT_LT(t.elapsed(), 1000);
            EXPECT_TRUE(attesa.messaggi.isEmpty()) << "no \"bloccato da altro utente\" for a dead owner";
        }
    }
}

TEST_F(GestioneTabelle, FlagAbbandonatoRimossoDopoLAttesa) {
    archivio("Condiviso")->Close();
    cartella.scrivi("dati/Condiviso.Flag", "Flag\n");
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(apri("Condiviso"));
    EXPECT_GE(t.elapsed(), 1500);
    EXPECT_FALSE(QFile::exists(dati + "Condiviso.Flag"));
    EXPECT_EQ(attesa.messaggi.value(1),
              QString("Attendere prego (1s), Archivio Condiviso bloccato da altro utente..."));
    EXPECT_EQ(attesa.messaggi.last(),
              QString("Attendere prego (0s), Archivio Condiviso bloccato da altro utente..."));
    EXPECT_EQ(attesa.scaricata, 1);
}

TEST_F(GestioneTabelle, CompattazioneGiornaliera) {
    auto a = archivio("Ditta");
    a->EseguiNativo("CREATE TABLE Voci (" + db::DefinizioneCampo("Codice", db::dbText, 10, false) + ")");
    a->Execute("INSERT INTO Voci VALUES ('uno')");
    a->Close();
    const QString bak = dati + "Ditta.bak";

    bool compatta = true;
    ASSERT_TRUE(apri("Ditta", false, &compatta));
    EXPECT_TRUE(compatta);  // no ".bak" yet
    EXPECT_TRUE(QFile::exists(bak));
    EXPECT_FALSE(QFile::exists(dati + "Ditta.Flag"));
    auto copia = db::Connessione::Apri(bak, kChiave);
    ASSERT_TRUE(copia);
    EXPECT_TRUE(copia->EsisteTabella("Voci"));
    copia->Close();
    g::ChiudiDatabase("Ditta");

    // Archive and copy last changed on the same day, whatever day: not due.
    const QDateTime passato(QDate(2020, 3, 1), QTime(10, 0));
    for (const QString& f : {dati + "Ditta.mdb", bak}) {
        QFile x(f);
        ASSERT_TRUE(x.open(QIODevice::ReadWrite));
        x.setFileTime(passato, QFileDevice::FileModificationTime);
    }
    compatta = true;
    ASSERT_TRUE(apri("Ditta", false, &compatta));
    EXPECT_FALSE(compatta);
    g::ChiudiDatabase("Ditta");

    // Closing with compaction keeps the copy under the full name followed by ".bak".
    ASSERT_TRUE(apri("Ditta"));
    g::ChiudiDatabase("Ditta", true);
    EXPECT_EQ(g::ConnessioneCorrente(), QString());
    auto chiusura = db::Connessione::Apri(dati + "Ditta.mdb.bak", kChiave);
    ASSERT_TRUE(chiusura);
    EXPECT_TRUE(chiusura->EsisteTabella("Voci"));
}

TEST_F(GestioneTabelle, LaCopiaGiornalieraDiUnArchivioSvuotatoChiedePrimaDiSostituire) {
    auto a = archivio("Ditta");
    a->EseguiNativo("CREATE TABLE Voci (" + db::DefinizioneCampo("Codice", db::dbMemo, 0, false) + ")");
    a->BeginTrans();
    for (int i = 0; i < 300; ++i) a->Execute("INSERT INTO Voci VALUES (?)", {QString(400, 'v')});
    a->CommitTrans();
    a->Close();
    bool compatta = true;
    ASSERT_TRUE(apri("Ditta", false, &compatta));
    g::Connessione("Ditta")->Execute("DELETE FROM Voci");
    g::ChiudiDatabase("Ditta");
    const QString bak = dati + "Ditta.bak";
    QFile copia(bak);
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    const QByteArray prima = copia.readAll();
    copia.close();
    const utimbuf ieri{std::time(nullptr) - 2 * 86400, std::time(nullptr) - 2 * 86400};
    ASSERT_EQ(utime(QFile::encodeName(bak).constData(), &ieri), 0);

    // The user is asked, naming the archive; without a yes the copy stays as it was.
    compatta = true;
    ASSERT_TRUE(apri("Ditta", false, &compatta));
    EXPECT_TRUE(compatta);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith("L'archivio '" + dati +
                                       "Ditta.mdb' contiene molti meno dati della sua "
                                       "copia di sicurezza"))
        << messaggi[0].toStdString();
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), prima);
}

TEST_F(GestioneTabelle, CompattazioneFallitaLasciaLArchivioIntatto) {
    auto a = archivio("Ditta");
    a->EseguiNativo("CREATE TABLE Voci (" + db::DefinizioneCampo("Codice", db::dbText, 10, false) + ")");
    a->Execute("INSERT INTO Voci VALUES ('uno')");
    // Already at the program's version: the opening only reads while the other holds the lock.
    a->EseguiNativo("CREATE TABLE QDVersione (" + db::DefinizioneCampo("Versione", db::dbText, 20, false) +
                    ")");
    a->Execute("INSERT INTO QDVersione VALUES (?)", {versioneProgramma()});

    // Another connection holds the archive in a transaction.
    a->BeginTrans();
    a->Execute("INSERT INTO Voci VALUES ('due')");
    bool compatta = true;
    ASSERT_TRUE(apri("Ditta", false, &compatta));
    EXPECT_TRUE(compatta);
    EXPECT_FALSE(QFile::exists(dati + "Ditta.bak"));
    EXPECT_FALSE(QFile::exists(dati + "Ditta.Flag"));
    a->CommitTrans();
    a->Close();
    g::ChiudiDatabase("Ditta");

    // The ".bak" name cannot be written (a folder of another day holds it).
    QDir().mkpath(dati + "Ditta.bak");
    const utimbuf ieri{std::time(nullptr) - 2 * 86400, std::time(nullptr) - 2 * 86400};
    ASSERT_EQ(utime(QFile::encodeName(dati + "Ditta.bak").constData(), &ieri), 0);
    compatta = true;
    ASSERT_TRUE(apri("Ditta", false, &compatta));
    EXPECT_TRUE(compatta);
    db::Recordset rs;
    rs.Open("SELECT Codice FROM Voci ORDER BY Codice", g::Connessione("Ditta"));
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(versione("Ditta"), versioneProgramma());
    g::Connessione("Ditta")->Execute("INSERT INTO Voci VALUES ('tre')");
    EXPECT_TRUE(QFileInfo(dati + "Ditta.bak").isDir());
    EXPECT_FALSE(QFile::exists(dati + "Ditta.Flag"));
}

TEST_F(GestioneTabelle, RecordsetConNomeERecordETransazioni) {
    ASSERT_TRUE(apri("Ditta", true, nullptr, "dbDitta"));
    auto c = g::Connessione("dbDitta");
    c->EseguiNativo("CREATE TABLE Voci (" + db::DefinizioneCampo("ID", db::dbLong, 0, false, true) + ", " +
                    db::DefinizioneCampo("Codice", db::dbText, 10, false) + ")");
    c->Execute("INSERT INTO Voci (Codice) VALUES ('a')");

    ASSERT_TRUE(
        g::ApriRecordset("dbDitta", "SELECT * FROM Voci", db::adOpenDynamic, db::adLockOptimistic, "rsVoci"));
    c->Execute("INSERT INTO Voci (Codice) VALUES ('b')");
    // An open name returns the old rows, even for another SQL text.
    g::RecordsetCorrente().clear();
    ASSERT_TRUE(g::ApriRecordset("dbDitta", "SELECT * FROM Voci WHERE ID > 100", db::adOpenStatic,
                                 db::adLockBatchOptimistic, "RSVOCI"));
    EXPECT_EQ(g::RecordsetCorrente(), QString("RSVOCI"));
    EXPECT_EQ(g::Recordset("rsVoci").RecordCount(), 1);

    QString nome;
    g::NuovoRecord(nome);
    EXPECT_EQ(nome, QString("RSVOCI"));
    g::Recordset(nome).SetValue("Codice", QString("c"));
    g::AggiornaRecord(nome);
    EXPECT_TRUE(g::CercaRecord("Codice = 'C'", nome));
    EXPECT_EQ(g::Recordset(nome).Value("ID").CLng(), 3);
    EXPECT_FALSE(g::CercaRecord("Codice = 'b'", nome));  // not among the rows read

    // Transactions on the current connection.
    QString conn;
    g::IniziaTransazione(conn);
    EXPECT_EQ(conn, QString("dbDitta"));
    c->Execute("DELETE * FROM Voci");
    g::AnnullaTransazione(conn);
    db::Recordset conta;
    conta.Open("SELECT Count(*) FROM Voci", c);
    EXPECT_EQ(conta.Value(0).CLng(), 3);
    // Nested transactions: the inner one's cancellation undoes only its own work, its
    // confirmation leaves the outcome to the outer one.
    const auto righe = [&] {
        db::Recordset r;
        r.Open("SELECT Count(*) FROM Voci", c);
        return r.Value(0).CLng();
    };
    g::IniziaTransazione(conn);
    c->Execute("INSERT INTO Voci (Codice) VALUES ('d')");
    g::IniziaTransazione(conn);
    c->Execute("INSERT INTO Voci (Codice) VALUES ('e')");
    g::AnnullaTransazione(conn);
    EXPECT_EQ(righe(), 4);
    g::IniziaTransazione(conn);
    c->Execute("INSERT INTO Voci (Codice) VALUES ('f')");
    g::ConfermaTransazione(conn);
    g::AnnullaTransazione(conn);
    EXPECT_EQ(righe(), 3);
    g::IniziaTransazione(conn);
    g::IniziaTransazione(conn);
    c->Execute("DELETE * FROM Voci WHERE Codice = 'a'");
    g::ConfermaTransazione(conn);
    g::ConfermaTransazione(conn);
    EXPECT_EQ(righe(), 2);
    EXPECT_FALSE(c->InTransazione());
    try {
        g::ConfermaTransazione(conn);
        ADD_FAILURE() << "una conferma senza transazione deve fallire";
    } catch (const vb::Errore& e) {
        EXPECT_EQ(e.Number(), 3034);
    }

    g::ChiudiRecordset("rsvoci");
    EXPECT_EQ(g::RecordsetCorrente(), QString());
    EXPECT_FALSE(g::EsisteRecordset("rsVoci"));
    EXPECT_THROW(g::ChiudiRecordset("rsVoci"), vb::Errore);
    EXPECT_THROW(g::AggiornaRecord("rsVoci"), vb::Errore);
    // A missing table without recovery: false, no message.
    EXPECT_FALSE(g::ApriRecordset("dbDitta", "SELECT * FROM Soci"));
    EXPECT_FALSE(g::ApriRecordset("dbNessuna", "SELECT * FROM Voci"));
    EXPECT_TRUE(messaggi.isEmpty());
}

// The work in one transaction on a named connection: kept when it ends, undone when it raises,
// the error passed on as it came. Inside another transaction of the name (begun by it or by
// IniziaTransazione) it undoes its own work only, and the transactions of the name nest as
// before afterwards.
TEST_F(GestioneTabelle, LavoroInUnaTransazioneAnnidataSulNome) {
    ASSERT_TRUE(apri("Ditta", true, nullptr, "dbDitta"));
    auto c = g::Connessione("dbDitta");
    c->EseguiNativo("CREATE TABLE Voci (" + db::DefinizioneCampo("Codice", db::dbText, 10, false) + ")");
    const auto codici = [&] {
        QStringList r;
        db::Recordset rs;
        for (rs.Open("SELECT Codice FROM Voci ORDER BY Codice", c); !rs.Eof(); rs.MoveNext())
            r << rs.Value(0).testo();
        return r.join(',');
    };
    const auto aggiungi = [&](const char* codice) {
        c->Execute("INSERT INTO Voci VALUES (?)", {QString(codice)});
    };
    const auto fallisce = [&](const char* codice) {
        try {
            g::EseguiInTransazione("dbDitta", [&] {
                aggiungi(codice);
                throw vb::Errore(17, "fermato");
            });
            ADD_FAILURE() << "il lavoro fallito deve raggiungere il chiamante";
        } catch (const vb::Errore& e) {
            EXPECT_EQ(e.Number(), 17) << codice;
            EXPECT_EQ(e.Description(), "fermato") << codice;
        }
    };
    g::EseguiInTransazione("dbDitta", [&] { aggiungi("a"); });
    EXPECT_FALSE(c->InTransazione());
    fallisce("b");
    EXPECT_FALSE(c->InTransazione());
    EXPECT_EQ(codici(), "a");
    // Inside the name's own transaction, twice over, then a savepoint of IniziaTransazione's.
    g::IniziaTransazione("dbDitta");
    g::EseguiInTransazione("dbDitta", [&] {
        aggiungi("c");
        g::EseguiInTransazione("dbDitta", [&] { aggiungi("d"); });
        fallisce("e");
        EXPECT_EQ(codici(), "a,c,d");
    });
    fallisce("f");
    g::IniziaTransazione("dbDitta");
    aggiungi("g");
    g::AnnullaTransazione("dbDitta");
    EXPECT_TRUE(c->InTransazione());
    EXPECT_EQ(codici(), "a,c,d");
    g::ConfermaTransazione("dbDitta");
    EXPECT_FALSE(c->InTransazione());
    EXPECT_EQ(codici(), "a,c,d");
    // An outer work that raises undoes what its inner ones kept.
    try {
        g::EseguiInTransazione("dbDitta", [&] {
            g::EseguiInTransazione("dbDitta", [&] { aggiungi("h"); });
            throw vb::Errore(18, "esterno");
        });
    } catch (const vb::Errore& e) {
        EXPECT_EQ(e.Number(), 18);
    }
    EXPECT_FALSE(c->InTransazione());
    EXPECT_EQ(codici(), "a,c,d");
}

TEST_F(GestioneTabelle, RecuperoDiUnaTabellaMancante) {
    // The reference archive of the program folder holds the table's definition.
    const QString rif = TabellaPercorsi::Voce(TabellaPercorsi::kProgrammaRecupero) + "Tabelle.mdb";
    ASSERT_TRUE(db::Connessione::CreaArchivio(rif, kChiave));
    {
        auto r = db::Connessione::Apri(rif, kChiave);
        r->EseguiNativo("CREATE TABLE Soci (" + db::DefinizioneCampo("ID", db::dbLong, 0, false, true) +
                        ", " + db::DefinizioneCampo("NumeroOrdine", db::dbInteger, 0, false) + ", " +
                        db::DefinizioneCampo("Nome", db::dbText, 5, false) + ")");
        r->EseguiNativo("CREATE UNIQUE INDEX idxNumeroOrdine ON Soci (NumeroOrdine)");
        r->Execute("INSERT INTO Soci (NumeroOrdine, Nome) VALUES (1, 'rif')");
    }
    ASSERT_TRUE(apri("Ditta", true));
    ASSERT_TRUE(g::ApriRecordset("Ditta", "SELECT * FROM Soci ORDER BY NumeroOrdine", db::adOpenDynamic,
                                 db::adLockOptimistic, "rsSoci", true));
    db::Recordset& rs = g::Recordset("rsSoci");
    EXPECT_EQ(rs.RecordCount(), 0);  // the layout, not the rows
    rs.AddNew();
    rs.SetValue("NumeroOrdine", 1);
    EXPECT_THROW(rs.SetValue("Nome", QString("troppo")), vb::Errore);
    rs.Update();
    EXPECT_EQ(rs.Value("ID").CLng(), 1);
    rs.AddNew();
    rs.SetValue("NumeroOrdine", 1);
    try {
        rs.Update();
        ADD_FAILURE() << "l'indice univoco deve rifiutare il doppione";
    } catch (const vb::Errore& e) {
        EXPECT_EQ(e.Number(), 3022);
    }
    rs.CancelUpdate();
    EXPECT_TRUE(messaggi.isEmpty());

    // A table the reference archive does not hold.
    EXPECT_FALSE(
        g::ApriRecordset("Ditta", "SELECT * FROM Manca", db::adOpenDynamic, db::adLockOptimistic, {}, true));
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(
        messaggi[0].startsWith("Errore nella creazione della tabella 'SELECT * FROM Manca'\nErrore "));
    EXPECT_FALSE(g::Connessione("Ditta")->EsisteTabella("Manca"));
}

TEST_F(GestioneTabelle, AggiornamentoDelModuloDegliArchivi) {
    // Without a registered function the archive layer's own upgrade runs: an archive that is
    // not a year archive only gets the version stamp.
    g::ImpostaAggiornamentoVersione({});
    archivio("Studio")->Close();
    ASSERT_TRUE(apri("Studio", false, nullptr, "dbDatiStudio"));
    EXPECT_EQ(versione("dbDatiStudio"), versioneProgramma());
    EXPECT_TRUE(aggiornamenti.empty());
}

TEST_F(GestioneTabelle, CopiaTemporaneaAvanzata) {
    // Beside a live archive a leftover copy of an old compaction is removed; without the
    // archive it may be the only copy of the data, and it stays.
    archivio("Vivo")->Close();
    cartella.scrivi("dati/Vivo.mdb_", "copia");
    cartella.scrivi("dati/Perso.mdb_", "unica copia");
    EXPECT_TRUE(apri("Vivo"));
    EXPECT_FALSE(QFile::exists(dati + "Vivo.mdb_"));
    EXPECT_FALSE(apri("Perso"));
    EXPECT_TRUE(QFile::exists(dati + "Perso.mdb_"));
}
