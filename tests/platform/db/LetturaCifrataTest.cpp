// The plain reading of an archive's encrypted file (what the backup packs without a key), against
// the state another process left the file in: at rest, a writer at work in its transaction, a
// writer killed in the middle of one (its journal hot, pages of the transaction already in the
// file), a write-ahead log. Only a file whose committed state is what its bytes hold is read as
// it is; the others go through the engine.
#include "ArchivioProva.h"
#include "platform/db/LetturaCifrata.h"
#include "support/ShellSqlcipher.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>

namespace {

// The sqlcipher shell as the other process, its statements run and their end awaited; it stays
// at work (its transaction open) until it is stopped.
class AltroProcesso {
  public:
    AltroProcesso(const QString& archivio, const QByteArray& istruzioni) {
        p_.start("sqlcipher", {"-batch", archivio});
        EXPECT_TRUE(p_.waitForStarted(10000));
        p_.write("PRAGMA key = '" + kChiaveProva.toUtf8() + "';\n" + istruzioni + "\nSELECT 'pronto';\n");
        QByteArray letto;
        while (!letto.contains("pronto") && p_.waitForReadyRead(20000)) letto += p_.readAllStandardOutput();
        EXPECT_TRUE(letto.contains("pronto")) << letto.constData() << p_.readAllStandardError().constData();
    }
    ~AltroProcesso() { Uccidi(); }
    void Uccidi() {
        if (p_.state() == QProcess::NotRunning) return;
        ::kill(pid_t(p_.processId()), SIGKILL);
        p_.waitForFinished(10000);
    }

  private:
    QProcess p_;
};

QByteArray leggiTutto(db::LetturaCifrata& l) {
    QByteArray dati(int(l.Dimensione()), '\0');
    return l.Leggi(dati.data(), int(dati.size()), 0) ? dati : QByteArray("<non letto>");
}

QByteArray file(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(LetturaCifrata, SoloUnoStatoConfermatoSiLeggeComeSta) {
    // Rows enough to spread over many pages, so that a transaction that changes them all spills
    // pages into the file before its end when the writer's cache is small.
    const QByteArray righe =
        "CREATE TABLE t (a INTEGER, b TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO t SELECT i, hex(randomblob(60)) FROM n;";
    // A writer that changes a row keeps its pages in its cache (its journal written beside); one
    // that changes them all with a small cache spills them into the file, under its exclusive lock.
    const QByteArray cambiaUna = "BEGIN IMMEDIATE; UPDATE t SET b = 'nuovo' WHERE a = 1;";
    const QByteArray cambiaTutto =
        "PRAGMA cache_size = 2; BEGIN IMMEDIATE; UPDATE t SET b = hex(randomblob(60));";
    const struct {
        const char* caso;
        QByteArray altro;  // what the other process does ("" none)
        bool uccidi;       // the other process killed before the reading
        bool wal;
        db::LetturaCifrata::Esito atteso;
    } casi[] = {
        {"a riposo", "", false, false, db::LetturaCifrata::Esito::Aperta},
        {"uno scrittore al lavoro nella sua transazione", cambiaUna, false, false,
         db::LetturaCifrata::Esito::Aperta},
        {"uno scrittore ucciso a metà della transazione", cambiaTutto, true, false,
         db::LetturaCifrata::Esito::DaMotore},
        {"un registro write-ahead", "", false, true, db::LetturaCifrata::Esito::DaMotore},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.caso);
        CartellaProva c;
        const QString archivio = c.file("Prova.mdb");
        ASSERT_TRUE(CreaArchivioProva(c));
        ASSERT_EQ(RigheSqlcipher(archivio, kChiaveProva, QString::fromLatin1(righe)), QStringList{});
        const QByteArray confermato = file(archivio);
        std::unique_ptr<AltroProcesso> altro;
        if (!k.altro.isEmpty()) altro = std::make_unique<AltroProcesso>(archivio, k.altro);
        if (!k.altro.isEmpty() && !k.uccidi) {
            ASSERT_GT(QFileInfo(archivio + "-journal").size(), 0) << "the writer's own journal is there";
        }
        if (k.uccidi) {
            altro->Uccidi();
            // The condition the case is about: a hot journal, and the file no longer its committed bytes.
            ASSERT_GT(QFileInfo(archivio + "-journal").size(), 0);
            ASSERT_NE(file(archivio), confermato);
        }
        if (k.wal) QFile(archivio + "-wal").open(QIODevice::WriteOnly);
        db::LetturaCifrata lettura(archivio);
        EXPECT_EQ(int(lettura.Apri()), int(k.atteso));
        if (k.atteso == db::LetturaCifrata::Esito::Aperta) {
            // Under the lock the writer cannot commit: what is read is the committed state.
            EXPECT_TRUE(leggiTutto(lettura) == confermato);
        }
    }
}
