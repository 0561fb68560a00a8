// cUnzip: listing splits folder and name, selection drives the extraction, the result is
// true on success, broken archives and hostile entries give false.
#include "classlib/cUnzip.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace classlib;

namespace {

// An archive made by the standard zip program: "a/b/c.txt", "top.txt" and the folder "dir/".
QString archivioZip(const CartellaProva& dir) {
    dir.scrivi("src/a/b/c.txt", "c");
    dir.scrivi("src/top.txt", "top");
    QDir().mkpath(dir.file("src/dir"));
    QProcess p;
    p.setWorkingDirectory(dir.file("src"));
    // The folder entry "dir/" goes in because it is named itself; zip is run without -r, so "a/"
    // and "a/b/" get no entries of their own. The archive therefore holds three entries.
    p.start("zip", {"-q", dir.file("f.zip"), "a/b/c.txt", "top.txt", "dir/"});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0);
    return dir.file("f.zip");
}

QStringList fileSotto(const QString& cartella) {
    QStringList r;
    QDir d(cartella);
    // One level only, sorted by name. Folders get a closing "/", so an expected list can tell a
    // folder from a file of the same name.
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        r << fi.fileName() + (fi.isDir() ? "/" : "");
    return r;
}

struct Messaggi : cUnzipEventi {
    QStringList testi;
    int password = 0;
    void Progress(long, const QString& s) override { testi << s; }
    // The string and the flag are left untouched, so the request is counted but stays without an
    // answer.
    void PasswordRequest(QString&, bool&) override { ++password; }
};

TEST(cUnzip, DirectorySplitsFolderAndNameAndAppends) {
    CartellaProva dir;
    cUnzip u;
    u.setZipFile(archivioZip(dir));
    EXPECT_EQ(u.Directory(), 0);
    // Three entries in the archive, but "dir/" is not listed, so the count is 2. Positions start
    // from 1.
    ASSERT_EQ(u.FileCount(), 2);
    EXPECT_EQ(u.FileDirectory(1), "a/b");
    EXPECT_EQ(u.FileName(1), "c.txt");
    EXPECT_EQ(u.FileDirectory(2), "");
    EXPECT_EQ(u.FileName(2), "top.txt");
    EXPECT_EQ(u.FileSize(2), 3);
    EXPECT_TRUE(u.FileSelected(2));
    EXPECT_FALSE(u.FileEncrypted(2));

    // A second call adds to the list instead of replacing it: 2 + 2 = 4. Setting the archive name
    // empties the list, even when the name is the same.
    u.Directory();
    EXPECT_EQ(u.FileCount(), 4);
    u.setZipFile(u.ZipFile());
    EXPECT_EQ(u.FileCount(), 0);

    // The list is empty here, so position 1 is out of range: the answer is an empty string and the
    // error is left in LastError, with nothing thrown.
    EXPECT_EQ(u.FileName(1), "");
    EXPECT_EQ(u.LastError().Number, 9);
}

TEST(cUnzip, SelectionDecidesWhatIsExtracted) {
    CartellaProva dir;
    const QString zip = archivioZip(dir);
    // With a listing, the booleans go to positions 1 (a/b/c.txt) and 2 (top.txt). {false, true}
    // extracts top.txt alone, and not even "dir/" is made. {false, false} counts as no selection
    // and extracts everything, as if Directory had not been called.
    const struct {
        const char* nome;
        QList<bool> selezione;  // empty: no Directory
        QStringList attesi;
    } casi[] = {
        {"nessuna lista", {}, {"a/", "dir/", "top.txt"}},
        {"solo top", {false, true}, {"top.txt"}},
        {"tutte", {true, true}, {"a/", "dir/", "top.txt"}},
        {"nessuna", {false, false}, {"a/", "dir/", "top.txt"}},
    };
    for (const auto& c : casi) {
        // A new object for each case, so that no list or selection passes from one to the next.
        cUnzip u;
        u.setZipFile(zip);
        u.setUseFolderNames(true);
        u.setUnzipFolder(dir.file(c.nome));
        if (!c.selezione.isEmpty()) {
            u.Directory();
            for (int i = 0; i < c.selezione.size(); ++i) u.setFileSelected(i + 1, c.selezione[i]);
        }
        EXPECT_TRUE(u.Unzip()) << c.nome;
        EXPECT_EQ(fileSotto(dir.file(c.nome)), c.attesi) << c.nome;
    }
}

TEST(cUnzip, WithoutFolderNamesEverythingLandsInTheFolder) {
    CartellaProva dir;
    cUnzip u;
    u.setZipFile(archivioZip(dir));
    u.setUnzipFolder(dir.file("piatta"));
    ASSERT_TRUE(u.Unzip());
    // "a/b/c.txt" loses its folders and the entry "dir/" makes nothing on the disk.
    EXPECT_EQ(fileSotto(dir.file("piatta")), (QStringList{"c.txt", "top.txt"}));
}

TEST(cUnzip, ExistingFilesAreReplacedOnlyWhenAsked) {
    CartellaProva dir;
    const QString zip = archivioZip(dir);
    dir.scrivi("dest/top.txt", "mio");
    auto contenuto = [&] {
        QFile f(dir.file("dest/top.txt"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    cUnzip u;
    u.setZipFile(zip);
    u.setUnzipFolder(dir.file("dest"));
    u.Unzip();
    // No overwrite option has been set yet: the file already there keeps its content.
    EXPECT_EQ(contenuto(), "mio");

    struct Risposta : cUnzipEventi {
        QStringList chiesti;
        void OverwritePrompt(const QString& f, EUZOverWriteResponse& r) override {
            // The answer arrives already set to not overwriting, so it takes an explicit change by
            // the handler to replace the file.
            EXPECT_EQ(r, euzDoNotOverwrite);
            chiesti << f;
            r = euzOverwriteThisFile;
        }
    } h;
    u.SetHandler(&h);
    u.setPromptToOverwrite(true);
    u.Unzip();
    EXPECT_TRUE(h.chiesti.contains(dir.file("dest/top.txt")));
    EXPECT_EQ(contenuto(), "top");

    // The previous run left "top" in the file; without putting "mio" back, the last check would
    // pass even if nothing were extracted.
    dir.scrivi("dest/top.txt", "mio");
    u.setPromptToOverwrite(false);
    u.setOverwriteExisting(true);
    EXPECT_TRUE(u.Unzip());
    EXPECT_EQ(contenuto(), "top");
}

TEST(cUnzip, EmptyMissingAndTruncatedArchives) {
    CartellaProva dir;
    cUnzip u;
    u.setUnzipFolder(dir.file("dest"));
    // No archive has been named: the run fails before the destination folder is created.
    EXPECT_FALSE(u.Unzip());
    EXPECT_FALSE(QFile::exists(dir.file("dest")));

    QFile f(archivioZip(dir));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray intero = f.readAll();
    // A zip keeps its central directory at the end, so the first half of the file has entry data
    // but no index to list it.
    const QString troncato = dir.scrivi("troncato.zip", intero.left(intero.size() / 2));

    Messaggi m;
    u.SetHandler(&m);
    u.setZipFile(troncato);
    // Directory answers 0 for a broken archive too; here the failure shows in the empty list, in
    // the false of Unzip and in the messages sent to the handler.
    EXPECT_EQ(u.Directory(), 0);
    EXPECT_EQ(u.FileCount(), 0);
    EXPECT_FALSE(u.Unzip());
    EXPECT_FALSE(m.testi.isEmpty());
    EXPECT_TRUE(fileSotto(dir.file("dest")).isEmpty());

    u.setZipFile(dir.file("mancante.zip"));
    EXPECT_FALSE(u.Unzip());
}

TEST(cUnzip, TestZipChecksWithoutWriting) {
    CartellaProva dir;
    dir.scrivi("src/dati.txt", QByteArray(1000, 'a') + "fine");
    QProcess p;
    p.setWorkingDirectory(dir.file("src"));
    p.start("zip", {"-q", "-0", dir.file("t.zip"), "dati.txt"});  // stored, so a byte can be spoiled
    p.waitForFinished(30000);
    ASSERT_EQ(p.exitCode(), 0);

    cUnzip u;
    u.setZipFile(dir.file("t.zip"));
    u.setUnzipFolder(dir.file("out"));
    u.setTestZip(true);
    EXPECT_TRUE(u.Unzip());
    EXPECT_TRUE(fileSotto(dir.file("out")).isEmpty());

    QFile f(dir.file("t.zip"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray dati = f.readAll();
    // The content is stored as it is, so its last word can be found in the archive's bytes. The
    // check also excludes -1, which would make the next write go out of range.
    const qsizetype i = dati.indexOf("fine");
    ASSERT_GT(i, 0);
    // One letter changes and the length does not, so the sizes and offsets in the archive still
    // hold and only the CRC-32 of the content disagrees.
    dati[i] = 'F';
    f.seek(0);
    f.write(dati);
    // Closing writes out the buffered bytes; Unzip must read the spoiled archive from the disk.
    f.close();
    EXPECT_FALSE(u.Unzip());
}

TEST(cUnzip, HostileEntryIsRefusedAndTheRunAnswersFalse) {
    CartellaProva dir;
    QProcess p;
    p.start("python3", {"-c",
                        "import zipfile,sys\n"
                        "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                        "z.writestr('buono.txt','ok')\n"
                        "z.writestr('../evil.txt','male')\n"
                        "z.close()",
                        dir.file("h.zip")});
    p.waitForFinished(30000);
    ASSERT_EQ(p.exitCode(), 0);

    Messaggi m;
    cUnzip u;
    u.SetHandler(&m);
    u.setZipFile(dir.file("h.zip"));
    // The destination is one level down, so "../evil.txt" would land in "out", still inside the
    // test folder, where the check on "out" would see it.
    u.setUnzipFolder(dir.file("out/dentro"));
    u.setUseFolderNames(true);
    // The refused entry does not stop the run: buono.txt is still extracted, but the result is
    // false.
    EXPECT_FALSE(u.Unzip());
    EXPECT_EQ(fileSotto(dir.file("out")), QStringList{"dentro/"});
    EXPECT_EQ(fileSotto(dir.file("out/dentro")), QStringList{"buono.txt"});
    EXPECT_TRUE(m.testi.contains("Voce rifiutata: ../evil.txt")) << m.testi.join('|').toStdString();
}

TEST(cUnzip, EncryptedEntryWithoutPasswordIsSkippedAndAskedOnce) {
    CartellaProva dir;
    dir.scrivi("src/a.txt", "a");
    dir.scrivi("src/b.txt", "b");
    QProcess p;
    p.setWorkingDirectory(dir.file("src"));
    p.start("zip", {"-q", "-P", "pw", dir.file("c.zip"), "a.txt", "b.txt"});
    p.waitForFinished(30000);
    ASSERT_EQ(p.exitCode(), 0);

    Messaggi m;
    cUnzip u;
    u.SetHandler(&m);
    u.setZipFile(dir.file("c.zip"));
    u.setUnzipFolder(dir.file("out"));
    EXPECT_FALSE(u.Unzip());
    // Both entries are encrypted, yet there is one request: left unanswered for the first, it is
    // not repeated for the second.
    EXPECT_EQ(m.password, 1);
    EXPECT_TRUE(fileSotto(dir.file("out")).isEmpty());
}

TEST(cUnzip, Selecting1024EntriesRaisesError9) {
    CartellaProva dir;
    const QString zip = dir.file("molti.zip");
    {
        cUnzip u;
        for (int i = 0; i < 1030; ++i) dir.scrivi(QString("src/f%1.txt").arg(i), "x");
        QProcess p;
        p.setWorkingDirectory(dir.file("src"));
        p.start("zip", {"-q", "-r", zip, "."});
        p.waitForFinished(60000);
        ASSERT_EQ(p.exitCode(), 0);
    }
    cUnzip u;
    u.setZipFile(zip);
    u.setUnzipFolder(dir.file("out"));
    u.Directory();
    ASSERT_EQ(u.FileCount(), 1030);
    // Directory leaves the entries selected. Taking away the six from 1025 to 1030 leaves 1030 - 6
    // = 1024, the count that is refused.
    for (long i = 1025; i <= 1030; ++i) u.setFileSelected(i, false);
    EXPECT_FALSE(u.Unzip());
    EXPECT_EQ(u.LastError().Number, 9);
    // The limit is checked before anything is written, so not even the destination folder exists.
    EXPECT_FALSE(QFile::exists(dir.file("out")));
}

}  // namespace
