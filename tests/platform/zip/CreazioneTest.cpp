// Writing archives: what does not shrink is stored and the rest deflated, as the library's own
// reading and the zip tools see it; many files deflated on several cores come back, in their
// order, byte for byte; the entries keep their files' modes; the writing reports its progress
// and stops when asked, leaving nothing.
#include "platform/os/LavoroAvanti.h"
#include "platform/zip/Zip.h"

#include "support/CartellaProva.h"
#include "support/ShellSqlcipher.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>

namespace {

struct Uscita {
    int codice = -1;
    QByteArray testo;
};

Uscita esegui(const QString& programma, const QStringList& argomenti) {
    QProcess p;
    p.start(programma, argomenti);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput() + p.readAllStandardError()};
}

// The method, size and packed size of an entry, as the library reads them back.
struct Come {
    zip_uint16_t metodo = 0xffff;
    qint64 dimensione = -1, compressa = -1;
};

Come come(const QString& archivio, const char* nome) {
    Come c;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archivio).constData(), ZIP_RDONLY, &err);
    if (!z) return c;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, nome, 0, &st) == 0) c = {st.comp_method, qint64(st.size), qint64(st.comp_size)};
    zip_discard(z);
    return c;
}

QByteArray testoRtf(int byte, quint32 seme) {
    static const char* const parole[] = {"bilancio", "esercizio", "nota", "integrativa", "crediti", "\\par"};
    QRandomGenerator caso(seme);
    QByteArray d = "{\\rtf1\\ansi ";
    while (d.size() < byte - 1) d += QByteArray(parole[caso.bounded(6)]) + ' ';
    return d.left(byte - 1) + "}";
}

TEST(Crea, StoresAnEncryptedArchiveAndDeflatesAnRtf) {
    CartellaProva dir;
    const QString archivio = dir.file("sorgente/Esercizio2024.mdb");
    QDir().mkpath(dir.file("sorgente"));
    const QStringList fatto =
        RigheSqlcipher(archivio, "chiave di prova",
                       "CREATE TABLE t (a BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < 200) "
                       "INSERT INTO t SELECT zeroblob(1000) FROM n; SELECT count(*) FROM t");
    ASSERT_EQ(fatto, QStringList{"200"});
    const QByteArray rtf = testoRtf(200 * 1024, 7);
    const QString nota = dir.scrivi("sorgente/Nota.rtf", rtf);

    zipx::OpzioniCreazione o;
    o.cartellaBase = dir.file("sorgente");
    o.memorizzati = {".MDB", ".pdf"};
    const QString zip = dir.file("copia.zip");
    const zipx::EsitoCreazione e = zipx::Crea(zip, {"Esercizio2024.mdb", "Nota.rtf"}, o);
    ASSERT_EQ(e.codice, zipx::kOk) << e.errore.toStdString();

    // The archive holds pages of zeros, encrypted: stored as it is, whatever the case of its
    // ending; the text deflated.
    const Come a = come(zip, "Esercizio2024.mdb");
    EXPECT_EQ(a.metodo, ZIP_CM_STORE);
    EXPECT_EQ(a.dimensione, QFileInfo(archivio).size());
    EXPECT_EQ(a.compressa, a.dimensione);
    const Come r = come(zip, "Nota.rtf");
    EXPECT_EQ(r.metodo, ZIP_CM_DEFLATE);
    EXPECT_EQ(r.dimensione, rtf.size());
    EXPECT_LT(r.compressa, r.dimensione / 3);

    const Uscita t = esegui("unzip", {"-t", zip});
    EXPECT_EQ(t.codice, 0) << t.testo.toStdString();
    QFile f(archivio);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(esegui("unzip", {"-p", zip, "Esercizio2024.mdb"}).testo, f.readAll());
    EXPECT_EQ(esegui("unzip", {"-p", zip, "Nota.rtf"}).testo, rtf);
}

// Files of every size the backup meets (empty, a few bytes, documents, pictures that do not
// shrink, a large one) deflated ahead on the cores: the archive lists them in the order given,
// each with its own bytes as Python's zipfile reads them, and the zip tools test it.
TEST(Crea, ManyFilesDeflatedAheadComeBackInOrderByteForByte) {
    CartellaProva dir;
    QStringList nomi;
    QStringList attese;
    QRandomGenerator caso(41);
    for (int i = 0; i < 240; ++i) {
        QByteArray dati;
        switch (i % 6) {
            case 0:
                dati = QByteArray();
                break;
            case 1:
                dati = QByteArray::number(i);
                break;
            case 2:
                dati = testoRtf(24 * 1024 + i, quint32(i));
                break;
            case 3: {
                dati.resize(96 * 1024);
                caso.fillRange(reinterpret_cast<quint32*>(dati.data()), dati.size() / 4);
                break;
            }
            case 4:
                dati = testoRtf(i % 48 == 4 ? 3 * 1024 * 1024 + i : 60 * 1024 + i, quint32(i));
                break;
            default:
                dati = QByteArray(5000 + i, char('a' + i % 26));
                break;
        }
        const QString nome = QString("{DITTA}{S%1}voce %2.rtf").arg(i / 6, 4, 10, QChar('0')).arg(i);
        dir.scrivi("sorgente/" + nome, dati);
        nomi << nome;
        attese << nome + ' ' + QCryptographicHash::hash(dati, QCryptographicHash::Md5).toHex();
    }
    zipx::OpzioniCreazione o;
    o.cartellaBase = dir.file("sorgente");
    o.letterali = true;
    const QString zip = dir.file("molti.zip");
    const zipx::EsitoCreazione e = zipx::Crea(zip, nomi, o);
    ASSERT_EQ(e.codice, zipx::kOk) << e.errore.toStdString();
    EXPECT_EQ(e.aggiunti, nomi);

    const Uscita t = esegui("unzip", {"-tq", zip});
    EXPECT_EQ(t.codice, 0) << t.testo.toStdString();
    const Uscita letti = esegui("python3", {"-c",
                                            "import sys, zipfile, hashlib\n"
                                            "z = zipfile.ZipFile(sys.argv[1])\n"
                                            "for i in z.infolist():\n"
                                            "    print(i.filename, hashlib.md5(z.read(i)).hexdigest())\n",
                                            zip});
    ASSERT_EQ(letti.codice, 0) << letti.testo.toStdString();
    EXPECT_EQ(QString::fromUtf8(letti.testo).split('\n', Qt::SkipEmptyParts), attese);
    // A large document is deflated as well as a small one.
    const Come grande = come(zip, "{DITTA}{S0000}voce 4.rtf");
    EXPECT_EQ(grande.metodo, ZIP_CM_DEFLATE);
    EXPECT_LT(grande.compressa, grande.dimensione / 3);
}

// Where the system gives no thread to deflate ahead on, every entry is deflated on the writer's
// own thread and the archive is whole (the writing once waited there for itself for ever).
TEST(Crea, WithoutThreadsTheWriterDeflatesEachEntryItself) {
    CartellaProva dir;
    QStringList nomi;
    for (int i = 0; i < 12; ++i) {
        const QString nome = QString("voce %1.rtf").arg(i);
        dir.scrivi("sorgente/" + nome, testoRtf(20 * 1024 + i, quint32(i)));
        nomi << nome;
    }
    zipx::OpzioniCreazione o;
    o.cartellaBase = dir.file("sorgente");
    o.letterali = true;
    const QString zip = dir.file("senza fili.zip");
    os::LavoroAvanti::SenzaFiliPerProve(true);
    auto scrittura = std::async(std::launch::async, [&] { return zipx::Crea(zip, nomi, o); });
    const bool finita = scrittura.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    os::LavoroAvanti::SenzaFiliPerProve(false);
    if (!finita) {
        ADD_FAILURE() << "the writing without threads never ended";
        std::_Exit(1);  // its thread cannot be joined
    }
    const zipx::EsitoCreazione e = scrittura.get();
    ASSERT_EQ(e.codice, zipx::kOk) << e.errore.toStdString();
    EXPECT_EQ(e.aggiunti, nomi);
    const Uscita t = esegui("unzip", {"-tq", zip});
    EXPECT_EQ(t.codice, 0) << t.testo.toStdString();
}

// The modes unzip gives the files it makes: each file's own, as zip stores them (an archive of
// the studio for its owner only stays so), or those asked for.
TEST(Crea, EntriesKeepTheirFilesModesOrTheModeAskedFor) {
    const struct {
        const char* caso;
        QFile::Permissions file;
        std::optional<int> modo;
        const char* zipinfo;
    } casi[] = {
        {"for the owner only", QFile::ReadOwner | QFile::WriteOwner, std::nullopt, "-rw-------"},
        {"read by the group", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup, std::nullopt,
         "-rw-r-----"},
        {"the mode asked for", QFile::ReadOwner | QFile::WriteOwner, 0660, "-rw-rw----"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        CartellaProva dir;
        const QString file = dir.scrivi("sorgente/Esercizio2024.mdb", "dati dello studio");
        ASSERT_TRUE(QFile::setPermissions(file, c.file));
        zipx::OpzioniCreazione o;
        o.cartellaBase = dir.file("sorgente");
        o.modo = c.modo;
        const QString zip = dir.file("copia.zip");
        ASSERT_EQ(zipx::Crea(zip, {"Esercizio2024.mdb"}, o).codice, zipx::kOk);
        const Uscita elenco = esegui("zipinfo", {zip, "Esercizio2024.mdb"});
        EXPECT_TRUE(elenco.testo.startsWith(c.zipinfo)) << elenco.testo.toStdString();
    }
}

// A large archive being written tells how far it has got, in order up to the whole; asked to
// stop midway, it stops there and leaves no archive and no half file of the library's.
TEST(Crea, ReportsItsProgressAndStopsWhenAskedLeavingNothing) {
    CartellaProva dir;
    QStringList nomi;
    QByteArray dati(4 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < 6; ++i) {
        QRandomGenerator(quint32(i)).fillRange(reinterpret_cast<quint32*>(dati.data()), dati.size() / 4);
        nomi << QString("allegato%1.pdf").arg(i);
        dir.scrivi("sorgente/" + nomi.last(), dati);
    }
    zipx::OpzioniCreazione o;
    o.cartellaBase = dir.file("sorgente");
    o.memorizzati = {".pdf"};
    QList<double> riferite;
    o.avanzamento = [&](double f) {
        if (riferite.isEmpty() || riferite.last() != f) riferite << f;
        return true;
    };
    const QString intero = dir.file("intero.zip");
    ASSERT_EQ(zipx::Crea(intero, nomi, o).codice, zipx::kOk);
    ASSERT_GE(riferite.size(), 6);
    EXPECT_TRUE(std::is_sorted(riferite.begin(), riferite.end()));
    EXPECT_LT(riferite[1], 0.5) << "reported as it goes, not only at the end";
    EXPECT_EQ(riferite.last(), 1.0);

    o.avanzamento = [](double f) { return f < 0.4; };
    const QString fermato = dir.file("fermato.zip");
    const zipx::EsitoCreazione e = zipx::Crea(fermato, nomi, o);
    EXPECT_EQ(e.codice, zipx::kAnnullato);
    EXPECT_TRUE(e.aggiunti.isEmpty());
    EXPECT_EQ(QDir(dir.percorso()).entryList(QDir::Files | QDir::Hidden), QStringList{"intero.zip"});
}

}  // namespace
