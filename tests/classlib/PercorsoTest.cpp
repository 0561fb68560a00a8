// ClassePercorso: paths taken apart (Windows and Linux forms), the find-first-file test,
// dates, sizes and attributes, folder creation, drive types.
#include "classlib/ClassePercorso.h"

#include "platform/os/DomandaConLimite.h"
#include "support/CartellaProva.h"
#include "support/MontaggioFuse.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QStorageInfo>

using namespace classlib;

namespace {

TEST(ClassePercorso, TakesPathsApart) {
    // The path itself comes back as it was given, while folder, file, name and extension come back
    // in upper case. The name ends at the last dot, so "documento.tar.gz" gives "DOCUMENTO.TAR"
    // and "GZ", and ".profile" is all extension. Only the path with a server has a root other than
    // "/", and that root keeps its case.
    const struct {
        const char *percorso, *cartella, *file, *nome, *estensione, *radice;
    } casi[] = {
        {"c:\\Dati\\Anno\\archivio.MDB", "\\DATI\\ANNO\\", "ARCHIVIO.MDB", "ARCHIVIO", "MDB", "/"},
        {"/home/anna/Dati/archivio.mdb", "/HOME/ANNA/DATI/", "ARCHIVIO.MDB", "ARCHIVIO", "MDB", "/"},
        {"\\\\server\\quota\\x.txt", "\\\\SERVER\\QUOTA\\", "X.TXT", "X", "TXT", "//server/quota/"},
        {"relativo/documento.tar.gz", "RELATIVO/", "DOCUMENTO.TAR.GZ", "DOCUMENTO.TAR", "GZ", "/"},
        {".profile", "", ".PROFILE", "", "PROFILE", "/"},
        {"/cartella/", "/CARTELLA/", "", "", "", "/"},
        {"senzapunto", "", "SENZAPUNTO", "SENZAPUNTO", "", "/"},
    };
    // One object serves all the cases, so nothing of the previous path may remain: "senzapunto"
    // must give an empty folder right after "/cartella/".
    ClassePercorso p;
    for (const auto& c : casi) {
        p.setPercorso(QString::fromUtf8(c.percorso));
        EXPECT_EQ(p.Percorso(), c.percorso);
        EXPECT_EQ(p.Drive(), "") << c.percorso;
        EXPECT_EQ(p.Directory(), c.cartella) << c.percorso;
        EXPECT_EQ(p.file(), c.file) << c.percorso;
        EXPECT_EQ(p.NomeFile(), c.nome) << c.percorso;
        EXPECT_EQ(p.Estensione(), c.estensione) << c.percorso;
        EXPECT_EQ(p.Root(), c.radice) << c.percorso;
    }
}

TEST(ClassePercorso, ExistsFollowsTheFindFirstFileRules) {
    CartellaProva dir;
    dir.scrivi("Dati/Archivio.MDB", "12345");
    dir.scrivi("Dati/.nascosto", "");
    ClassePercorso p;
    // The last part of the path must be a name or a pattern to search for. A folder is found as
    // "Dati" but not as "Dati/", and for the same reason "/" and the empty path are not found.
    const struct {
        QString percorso;
        bool esiste;
    } casi[] = {
        {dir.file("Dati"), true},
        {dir.file("Dati/"), false},
        {dir.file("Dati\\Archivio.MDB"), true},
        {dir.file("dati/archivio.mdb"), true},  // data folders come from Windows in any case
        {dir.file("Dati/*.mdb"), true},
        {dir.file("Dati/*.txt"), false},
        {dir.file("Dati/manca.mdb"), false},
        {"/", false},
        {"", false},
    };
    for (const auto& c : casi) EXPECT_EQ(p.Esiste(c.percorso), c.esiste) << c.percorso.toStdString();

    // A successful search stays in the object, and the calls without a path describe the file it
    // found. The size is the 5 bytes of "12345", and the path comes back in the case asked for,
    // not the one on disk.
    EXPECT_TRUE(p.Esiste(dir.file("dati/ARCHIVIO.mdb")));
    EXPECT_EQ(p.Dimensione(), 5);
    EXPECT_EQ(p.PercorsoDos(), dir.file("dati/ARCHIVIO.mdb"));
    EXPECT_EQ(p.UltimaModifica().timeSpec(), Qt::UTC);
    EXPECT_EQ(p.UltimaModifica().time().msec(), 0);
    EXPECT_LE(qAbs(p.UltimaModifica().secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_TRUE(p.Normale());
    EXPECT_FALSE(p.Nascosto());
    // Passing a path moves the object to that file, so the next call without one speaks of
    // ".nascosto" and no longer of the archive.
    EXPECT_TRUE(p.Nascosto(dir.file("Dati/.nascosto")));
    EXPECT_FALSE(p.Normale());

    QFile::setPermissions(dir.file("Dati/Archivio.MDB"), QFileDevice::ReadOwner);
    if (!QFileInfo(dir.file("Dati/Archivio.MDB")).isWritable()) {  // root may still write it
        EXPECT_TRUE(p.SolaLettura(dir.file("Dati/Archivio.MDB")));
    }

    // A failed search clears what the previous one left: empty path, size 0, and the date 1
    // January 1601, which is where Windows file times start.
    EXPECT_FALSE(p.Esiste(dir.file("Dati/manca.mdb")));
    EXPECT_EQ(p.PercorsoDos(), "");
    EXPECT_EQ(p.Dimensione(), 0);
    EXPECT_EQ(p.Creazione(), QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST(ClassePercorso, SizeBeyond32Bits) {
    CartellaProva dir;
    QFile f(dir.file("grande.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 5 << 30 is 5368709120, above the 4294967296 that 32 bits can count; a size cut to 32 bits
    // would read 1073741824. The file is only extended, not written, so it need not take that
    // space on disk.
    if (!f.resize(qint64(5) << 30)) GTEST_SKIP() << "no sparse files here";
    f.close();
    ClassePercorso p;
    EXPECT_EQ(p.Dimensione(dir.file("grande.bin")), qint64(5) << 30);
}

TEST(ClassePercorso, CreaDirectoryIsTrueOnlyWhenTheFolderExists) {
    CartellaProva dir;
    QDir().mkpath(dir.file("a"));
    dir.scrivi("file", "x");
    ClassePercorso p;
    // Backslashes separate folders here too, and both missing levels, b and c, are made in one
    // call. A folder that already exists also gives true, but nothing can be made below a regular
    // file.
    EXPECT_TRUE(p.CreaDirectory(dir.file("a\\b\\c")));
    EXPECT_TRUE(QFileInfo(dir.file("a/b/c")).isDir());
    EXPECT_TRUE(p.CreaDirectory(dir.file("a/b/c/")));
    EXPECT_FALSE(p.CreaDirectory(dir.file("file/sotto")));
    EXPECT_FALSE(p.CreaDirectory("C:\\A\\B"));
    EXPECT_FALSE(p.CreaDirectory(""));
}

TEST(ClassePercorso, DriveTypesAndLists) {
    CartellaProva dir;
    ClassePercorso p;
    EXPECT_EQ(p.TipoDrive(dir.file("non/esiste")), ClassePercorso::kNessunaRadice);
    EXPECT_EQ(p.TipoDrive("E:\\"), ClassePercorso::kNessunaRadice);
    // The type of the temporary folder depends on the machine running the test, so any of the
    // known ones is accepted.
    const QStringList noti = {ClassePercorso::kFisso, ClassePercorso::kRimovibile, ClassePercorso::kRete,
                              ClassePercorso::kCdRom, ClassePercorso::kRamDisk,    ClassePercorso::kFloppy};
    EXPECT_TRUE(noti.contains(p.TipoDrive(dir.percorso())));
    if (QStorageInfo("/dev/shm").fileSystemType() == "tmpfs") {
        EXPECT_EQ(p.TipoDrive("/dev/shm"), "RAM disk");
    }

    QListWidget elenco;
    // The old row must disappear: the list is emptied before it is filled, or the count would be
    // one more than the roots.
    elenco.addItem("vecchio");
    const QStringList radici = p.ListaDrives(false, false, false, &elenco);
    ASSERT_FALSE(radici.isEmpty());
    ASSERT_EQ(elenco.count(), radici.size());
    EXPECT_TRUE(elenco.item(0)->text().startsWith(radici[0] + " ["));
    EXPECT_TRUE(elenco.item(0)->text().endsWith("]"));
    for (const QString& r : radici) EXPECT_TRUE(r.endsWith('/'));
    for (const QString& r : p.ListaDrives(false, false, true))
        EXPECT_NE(p.TipoDrive(r), ClassePercorso::kRete);

    const QStringList condivise = p.ListaCondivisioni(false, &elenco, true);
    // The set drops repeated names, so equal sizes mean that no share is listed twice.
    EXPECT_EQ(condivise.size(), QSet<QString>(condivise.begin(), condivise.end()).size());
}

}  // namespace

namespace {

// A share that hangs (its FUSE server stopped): the drives and the shares are listed from the
// table of mounts, at once and with it among them, and the type of a folder on it is told after
// a bounded wait. (Every mount was asked its size: the listing waited as long as the share hung.)
TEST(ClassePercorso, UnaCondivisioneFermaNonFermaIDrive) {
    CartellaProva dir;
    QDir().mkpath(dir.file("condivisa"));
    MontaggioFuse condivisione(dir.file("condivisa"), dir.file("montata"));
    if (!condivisione.Montata()) GTEST_SKIP() << condivisione.Perche().toStdString();
    // The server is stopped only after the mount has succeeded; from here on, a question put to
    // the mounted folder gets no answer.
    condivisione.Ferma();
    ClassePercorso p;
    QElapsedTimer orologio;
    orologio.start();
    const QStringList radici = p.ListaDrives(false, false, false);
    p.ListaCondivisioni(false);
    EXPECT_LT(orologio.elapsed(), 1000);
    EXPECT_TRUE(radici.contains(condivisione.Punto() + "/")) << radici.join(' ').toStdString();
    orologio.restart();
    // When no answer comes in time the type falls back to the fixed one, not to "no root", which
    // is what a folder known to be missing gives.
    EXPECT_EQ(p.TipoDrive(condivisione.Punto() + "/sotto"), ClassePercorso::kFisso);
    EXPECT_LT(orologio.elapsed(), os::kLimiteDomandaMs + 1000);
    // Resumed before the end of the test, because the mount is destroyed before the folder that
    // holds it, and work on a stopped mount could wait.
    condivisione.Riprendi();
}

// A network share as the table of mounts calls it (a FUSE mount of type "fuse.sshfs"): listed
// among the shares with or without the folder it is mounted on, left out of the drives without
// the network ones, and of the network type.
TEST(ClassePercorso, UnaCondivisioneDiReteSiElencaConLaSuaCartella) {
    CartellaProva dir;
    QDir().mkpath(dir.file("remota"));
    MontaggioFuse rete(dir.file("remota"), dir.file("rete"), {"-o", "subtype=sshfs"});
    if (!rete.Montata()) GTEST_SKIP() << rete.Perche().toStdString();
    ClassePercorso p;
    // Listed roots end with a slash, so the mount point needs one too before it is searched for.
    const QString punto = rete.Punto() + "/";
    QListWidget elenco;
    // The first argument decides whether the folder is left out: with false the row ends with the
    // mount point in brackets, with true no row has a bracket.
    p.ListaCondivisioni(false, &elenco);
    QStringList voci;
    for (int i = 0; i < elenco.count(); ++i) voci << elenco.item(i)->text();
    EXPECT_EQ(voci.filter(" [" + punto + "]").size(), 1) << voci.join('|').toStdString();
    p.ListaCondivisioni(true, &elenco);
    voci.clear();
    for (int i = 0; i < elenco.count(); ++i) voci << elenco.item(i)->text();
    EXPECT_TRUE(voci.filter("[").isEmpty()) << voci.join('|').toStdString();
    EXPECT_TRUE(p.ListaDrives(false, false, false).contains(punto));
    EXPECT_FALSE(p.ListaDrives(false, false, true).contains(punto));
    EXPECT_EQ(p.TipoDrive(punto), ClassePercorso::kRete);
}

}  // namespace
