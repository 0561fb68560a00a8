// cZip: options as the interface stores them, a folder tree with Italian names that the
// standard unzip accepts, cancellation, the password asked twice, the limits of a run.
#include "classlib/cUnzip.h"
#include "classlib/cZip.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace classlib;

namespace {

// Records what cZip sends and plays the user's part: annullaSu chooses the message at which to
// cancel, and password holds the replies to the requests. Both are set by the test before the run.
struct Registratore : cZipEventi {
    QStringList progress, cancel;
    QString annullaSu;
    QStringList password;  // answers, in order
    QList<bool> conferme;
    void Progress(long lCount, const QString& sMsg) override {
        EXPECT_EQ(lCount, 1);
        progress << sMsg;
    }
    void Cancel(const QString& sMsg, bool& bCancel) override {
        cancel << sMsg;
        // The empty text must be excluded first: every string contains it, so a handler with no
        // annullaSu would cancel at the first message.
        if (!annullaSu.isEmpty() && sMsg.contains(annullaSu)) bCancel = true;
    }
    void PasswordRequest(QString& sPassword, long, bool bConfirm, bool&) override {
        conferme << bConfirm;
        // Each request uses up one answer; once they are finished the reply is an empty password.
        sPassword = password.isEmpty() ? QString() : password.takeFirst();
    }
};

// Runs the system's unzip, so that the archives are judged by a program that shares no code with
// cZip. Returns its standard output; the exit code is given only if the caller passes a pointer.
QString unzip(const QStringList& argomenti, int* codice = nullptr) {
    QProcess p;
    p.start("unzip", argomenti);
    p.waitForFinished(30000);
    if (codice) *codice = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

void albero(const CartellaProva& dir) {
    // The apostrophe, the accents and the CR LF are there on purpose: a wrong name encoding or a
    // conversion of line ends would show in the comparisons.
    dir.scrivi("src/Bilancio d'esercizio.txt", "attività e passività\r\n");
    dir.scrivi("src/Società/Perché/note.txt", "più");
    // The length is given because the content starts with a zero byte; read as a C string it would
    // be empty.
    dir.scrivi("src/Società/vuota.bin", QByteArray("\0\1\2", 3));
}

TEST(cZip, NewObjectAndFlags) {
    cZip z;
    EXPECT_FALSE(z.StoreDirectories());
    EXPECT_FALSE(z.StoreFolderNames());
    EXPECT_FALSE(z.RecurseSubDirs());
    EXPECT_FALSE(z.AddComment());
    EXPECT_EQ(z.MessageLevel(), ezpNoMessages);
    // The option is the negative of the property: StoreDirectories false is stored as
    // fNoDirEntries 1, and true as 0.
    EXPECT_EQ(z.Opzioni().fNoDirEntries, 1);
    EXPECT_EQ(z.Opzioni().fJunkDir, 1);

    z.setStoreDirectories(true);
    EXPECT_TRUE(z.StoreDirectories());
    EXPECT_EQ(z.Opzioni().fNoDirEntries, 0);
    z.setRecurseSubDirs(true);
    // Recursion is stored as 2, not as 1.
    EXPECT_EQ(z.Opzioni().fRecurse, 2);
    z.setUpdateOnlyIfNewer(false);
    z.setFreshenFiles(true);
    EXPECT_EQ(z.Opzioni().fFreshen, 1);
    EXPECT_EQ(z.Opzioni().fUpdate, 0);

    // The level is not kept as a number but as two flags: all messages set fVerbose, partial ones
    // fQuiet, none leaves both at 0. MessageLevel must read the same level back from them.
    const struct {
        int livello, verbose, quiet;
        EZPMsgLevel letto;
    } livelli[] = {{ezpAllMessages, 1, 0, ezpAllMessages},
                   {ezpPartialMessages, 0, 1, ezpPartialMessages},
                   {ezpNoMessages, 0, 0, ezpNoMessages}};
    for (const auto& l : livelli) {
        z.setMessageLevel(l.livello);
        EXPECT_EQ(z.Opzioni().fVerbose, l.verbose);
        EXPECT_EQ(z.Opzioni().fQuiet, l.quiet);
        EXPECT_EQ(z.MessageLevel(), l.letto);
    }
    z.setMessageLevel(7);  // ignored
    EXPECT_EQ(z.MessageLevel(), ezpNoMessages);

    EXPECT_EQ(z.AddFileSpec("a"), 0);
    z.AddFileSpec("b");
    EXPECT_EQ(z.FileSpecCount(), 2);
    EXPECT_EQ(z.FileSpec(2).toString(), "b");
    // Positions start from 1, so 3 is past the end of two specifications: an invalid QVariant
    // comes back and error 9 is left in LastError.
    EXPECT_FALSE(z.FileSpec(3).isValid());
    EXPECT_EQ(z.LastError().Number, 9);
    z.ClearFileSpecs();
    EXPECT_EQ(z.FileSpecCount(), 0);
}

TEST(cZip, TreeWithItalianNamesRoundTripsAndPassesUnzipTest) {
    CartellaProva dir;
    albero(dir);
    cZip z;
    Registratore r;
    z.SetHandler(&r);
    z.setBasePath(dir.file("src"));
    z.setZipFile(dir.file("archivio.zip"));
    z.setStoreFolderNames(true);
    z.setStoreDirectories(true);
    z.setRecurseSubDirs(true);
    z.AddFileSpec("*");
    z.Zip();
    ASSERT_TRUE(z.Success()) << z.LastResult();
    // The message keeps the program's two leading spaces, and the name has its folders because
    // StoreFolderNames is on.
    EXPECT_TRUE(r.progress.contains("  adding: Società/Perché/note.txt"))
        << r.progress.join('|').toStdString();
    {
        // More specifications than the library takes: error 9, and no success of the last run.
        cZip troppe;
        // This object writes to the same archive, so the checks with unzip further down read a
        // file that a second run has updated.
        troppe.setZipFile(dir.file("archivio.zip"));
        troppe.AddFileSpec("*");
        troppe.setBasePath(dir.file("src"));
        troppe.Zip();
        // A success is needed first: only then does the false below show that the refused run
        // cleared it.
        ASSERT_TRUE(troppe.Success());
        // With the "*" already there the total is 1 + 1022 = 1023 specifications.
        for (int i = 0; i < 1022; ++i) troppe.AddFileSpec(QStringLiteral("f%1").arg(i));
        troppe.Zip();
        EXPECT_EQ(troppe.LastError().Number, 9);
        EXPECT_FALSE(troppe.Success());
    }

    int codice = -1;
    const QString verifica = unzip({"-t", dir.file("archivio.zip")}, &codice);
    EXPECT_EQ(codice, 0) << verifica.toStdString();
    const QString elenco = unzip({"-l", dir.file("archivio.zip")});
    EXPECT_TRUE(elenco.contains("Società/Perché/note.txt")) << elenco.toStdString();

    cUnzip u;
    u.setZipFile(dir.file("archivio.zip"));
    u.setUnzipFolder(dir.file("fuori"));
    u.setUseFolderNames(true);
    ASSERT_TRUE(u.Unzip());
    // The files are compared byte by byte, across names with an apostrophe, nested accented
    // folders and binary content.
    for (const char* f : {"Bilancio d'esercizio.txt", "Società/Perché/note.txt", "Società/vuota.bin"}) {
        QFile a(dir.file(QString("src/") + QString::fromUtf8(f))),
            b(dir.file(QString("fuori/") + QString::fromUtf8(f)));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << f;
        EXPECT_EQ(a.readAll(), b.readAll()) << f;
    }
}

TEST(cZip, JunkedNamesUpdateAndDelete) {
    CartellaProva dir;
    albero(dir);
    cZip z;
    // StoreFolderNames stays off in this test, so the entries lose their folders although the
    // specifications have them.
    z.setBasePath(dir.file("src"));
    z.setZipFile("junk.zip");  // relative to the base folder
    z.AddFileSpec("Società/Perché/note.txt");
    z.AddFileSpec("Società\\vuota.bin");  // Windows separators are accepted
    z.Zip();
    ASSERT_TRUE(z.Success());
    int codice = -1;
    unzip({"-t", dir.file("src/junk.zip")}, &codice);
    EXPECT_EQ(codice, 0);
    // -Z1 prints one entry name per line. The comparison is also on the order, which is that of
    // the specifications.
    EXPECT_TRUE(unzip({"-Z1", dir.file("src/junk.zip")}).split('\n', Qt::SkipEmptyParts) ==
                (QStringList{"note.txt", "vuota.bin"}));

    // A second run adds to the archive; the entries already there are kept.
    z.ClearFileSpecs();
    z.AddFileSpec("Bilancio d'esercizio.txt");
    z.Zip();
    ASSERT_TRUE(z.Success());
    EXPECT_EQ(unzip({"-Z1", dir.file("src/junk.zip")}).split('\n', Qt::SkipEmptyParts).size(), 3);

    // Delete removes the named entries and leaves Success as it was, even when it fails.
    z.ClearFileSpecs();
    // The pattern is matched against the entries of the archive: the base folder has no .bin at
    // its top level. Of three entries vuota.bin goes and two are left.
    z.AddFileSpec("*.bin");
    z.Delete();
    EXPECT_EQ(unzip({"-Z1", dir.file("src/junk.zip")}).split('\n', Qt::SkipEmptyParts).size(), 2);
    z.setZipFile("mancante.zip");
    z.Delete();
    EXPECT_TRUE(z.Success());

    // A specification that matches nothing is a failure, not an empty archive.
    z.setZipFile("vuoto.zip");
    z.ClearFileSpecs();
    z.AddFileSpec("niente.*");
    z.Zip();
    EXPECT_FALSE(z.Success());
    EXPECT_FALSE(QFile::exists(dir.file("src/vuoto.zip")));
}

TEST(cZip, CancelStopsTheRunAndKeepsTheArchive) {
    CartellaProva dir;
    albero(dir);
    cZip z;
    z.setBasePath(dir.file("src"));
    z.setZipFile(dir.file("a.zip"));
    z.AddFileSpec("Bilancio d'esercizio.txt");
    z.Zip();
    ASSERT_TRUE(z.Success());
    // The bytes are taken in a lambda called at once, so the file is closed again before the next
    // run works on the archive.
    const QByteArray prima = [&] {
        QFile f(dir.file("a.zip"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    Registratore r;
    r.annullaSu = "note.txt";
    z.SetHandler(&r);
    // Recursion is what brings "*.txt" down to Società/Perché/note.txt, the file at which the
    // handler cancels.
    z.setRecurseSubDirs(true);
    z.ClearFileSpecs();
    z.AddFileSpec("*.txt");
    z.Zip();
    EXPECT_FALSE(z.Success());
    // Cancel receives the name as it is stored, without folders: contains on a list wants the
    // whole string, so a full path would not match.
    EXPECT_TRUE(r.cancel.contains("note.txt"));
    QFile f(dir.file("a.zip"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), prima);
}

TEST(cZip, EncryptAsksThePasswordTwiceAndABlankOneCancels) {
    CartellaProva dir;
    albero(dir);
    cZip z;
    Registratore r;
    z.SetHandler(&r);
    z.setBasePath(dir.file("src"));
    z.setZipFile(dir.file("cifrato.zip"));
    z.setEncrypt(true);
    z.AddFileSpec("Società/Perché/note.txt");

    // Two spaces count as no password: the run ends without success and no archive is made.
    r.password = {"  "};
    z.Zip();
    EXPECT_FALSE(z.Success());
    EXPECT_FALSE(QFile::exists(dir.file("cifrato.zip")));

    // The cancelled run has already recorded its request; without clearing, the list checked below
    // would hold that one too.
    r.conferme.clear();
    r.password = {"segreta", "segreta"};
    z.Zip();
    ASSERT_TRUE(z.Success());
    // The first request has bConfirm false, the second true; the run goes on here because the two
    // answers are equal.
    EXPECT_EQ(r.conferme, (QList<bool>{false, true}));

    struct Password : cUnzipEventi {
        void PasswordRequest(QString& s, bool&) override { s = "segreta"; }
    } pu;
    cUnzip u;
    u.SetHandler(&pu);
    u.setZipFile(dir.file("cifrato.zip"));
    u.setUnzipFolder(dir.file("out"));
    u.Directory();
    ASSERT_EQ(u.FileCount(), 1);
    EXPECT_TRUE(u.FileEncrypted(1));
    ASSERT_TRUE(u.Unzip());
    // The entry was stored without its folders, so the file is directly in the destination.
    QFile f(dir.file("out/note.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("più"));
}

TEST(cZip, NoArchiveAndTooManySpecifications) {
    CartellaProva dir;
    cZip z;
    z.AddFileSpec("x");
    z.Zip();  // no archive named
    EXPECT_FALSE(z.Success());
    // A missing archive name is not an error: Success is false but LastError stays empty, unlike
    // the run with too many specifications below.
    EXPECT_FALSE(z.LastError());
    z.ClearFileSpecs();
    z.setZipFile(dir.file("troppi.zip"));
    // 1023 specifications are refused before the archive is created, so no file is left behind.
    for (int i = 0; i < 1023; ++i) z.AddFileSpec(QString("f%1").arg(i));
    z.Zip();
    EXPECT_EQ(z.LastError().Number, 9);
    EXPECT_EQ(z.LastError().Source, "QDClass.cZip");
    EXPECT_FALSE(QFile::exists(dir.file("troppi.zip")));
}

}  // namespace
