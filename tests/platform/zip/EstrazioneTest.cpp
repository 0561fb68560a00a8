// Extraction safety: hostile entry names and links never write outside the target folder,
// the refused entries are reported, and the cap on the extracted bytes holds; with the caps
// lifted, a large entry comes out whole and an entry that lies about its size is still stopped.
#include "platform/zip/Zip.h"

#include "support/ArchivioRovinato.h"
#include "support/CartellaProva.h"
#include "support/StampaQString.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <functional>
#include <limits>

namespace {

// Builds an archive entry by entry, with names exactly as given (no normalisation).
class ArchivioGrezzo {
  public:
    // Opens with ZIP_TRUNCATE, so anything already at the path is dropped and the archive starts
    // with no entries. libzip gathers the entries in memory and writes the file in chiudi().
    explicit ArchivioGrezzo(const QString& percorso) {
        int err = 0;
        z_ = zip_open(QFile::encodeName(percorso).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    }
    // Returns the new entry's index, which collegamento() needs to set attributes on it. The flags
    // reach libzip unchanged and tell it which encoding the name is in.
    zip_int64_t aggiungi(const QByteArray& nome, const QByteArray& dati, zip_flags_t flags = 0) {
        // libzip reads the data only when the archive is closed, after a caller's temporary array
        // is gone, so the entry needs its own copy. It comes from malloc because the last argument
        // of zip_source_buffer hands it to libzip, which releases it with free. At least one byte
        // is asked for, as malloc(0) may return null and an empty entry is allowed.
        void* copia = malloc(size_t(std::max<qsizetype>(dati.size(), 1)));
        memcpy(copia, dati.constData(), size_t(dati.size()));
        zip_source_t* s = zip_source_buffer(z_, copia, zip_uint64_t(dati.size()), 1);
        return zip_file_add(z_, nome.constData(), s, flags);
    }
    // A link in a zip is an ordinary entry whose data is the target's path; only its attributes
    // tell it apart. The Unix mode sits in the upper 16 bits, so S_IFLNK | 0777 (0xA1FF) becomes
    // 0xA1FF0000, and the Unix system value makes a reader take those bits as a mode.
    void collegamento(const QByteArray& nome, const QByteArray& bersaglio) {
        const zip_int64_t i = aggiungi(nome, bersaglio);
        zip_file_set_external_attributes(z_, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // Writes the whole archive and, on success, frees the handle, so no entry can be added
    // afterwards. Tests call it before they hand the path to the library.
    bool chiudi() { return zip_close(z_) == 0; }

  private:
    zip_t* z_ = nullptr;
};

// Relative paths of what lies under a folder at any depth, leaving out the folders themselves.
// Hidden and System make it list dot files and links whose target is missing too, so a stray link
// left by an extraction shows up. Linked folders are not entered.
QStringList fileSotto(const QString& cartella) {
    QStringList r;
    QDirIterator it(cartella, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) r << QDir(cartella).relativeFilePath(it.next());
    // The iterator promises no order; sorting lets the tests compare with a fixed list.
    r.sort();
    return r;
}

// Backslashes separate folders just as slashes do, and single dots and doubled separators drop
// out: "./a//b.txt" gives "a/b.txt". The climbing cases include one that first goes down,
// "a/../../x.txt", one level down and two up. A colon is refused even past the first folder, as in
// "a/b:c".
TEST(PercorsoSicuro, NormalisesOrRefusesEntryNames) {
    const struct {
        const char* nome;
        const char* atteso;
    } casi[] = {
        {"a/b/c.txt", "a/b/c.txt"},
        {"a\\b.txt", "a/b.txt"},
        {"./a//b.txt", "a/b.txt"},
        {"../x.txt", ""},
        {"a/../../x.txt", ""},
        {"a\\..\\..\\x.txt", ""},
        {"/etc/passwd", ""},
        {"\\x.txt", ""},
        {"C:\\x.txt", ""},
        {"c:x.txt", ""},
        {"a/b:c", ""},
        {"..", ""},
    };
    for (const auto& c : casi) EXPECT_EQ(zipx::PercorsoSicuro(QString::fromUtf8(c.nome)), c.atteso) << c.nome;
}

TEST(Estrai, HostileEntriesAreRefusedAndNothingLandsOutside) {
    CartellaProva dir;
    const QString zip = dir.file("ostile.zip");
    {
        ArchivioGrezzo a(zip);
        // One good entry among the bad ones shows that refusal is per entry and does not end the
        // run.
        a.aggiungi("buono/ok.txt", "ok");
        a.aggiungi("../fuori.txt", "x");
        a.aggiungi("buono/../../fuori2.txt", "x");
        a.aggiungi("..\\fuori3.txt", "x");
        // An absolute path inside the test's own folder: were it obeyed, the file would land where
        // the last listing below finds it.
        a.aggiungi(QFile::encodeName(dir.file("assoluto.txt")), "x");
        a.aggiungi("C:\\windows.txt", "x");
        a.collegamento("link", "/etc/passwd");
        a.collegamento("buono/link2", "../../fuori");
        ASSERT_TRUE(a.chiudi());
    }
    // Two levels deep on purpose: an entry climbing one level out of the target would land in
    // "dest", still under the test folder, and be caught by the listing.
    const QString dest = dir.file("dest/interna");
    QStringList messaggi;
    zipx::OpzioniEstrazione o;
    o.messaggio = [&](const QString& t) { messaggi << t; };
    const zipx::EsitoEstrazione e = zipx::Estrai(zip, dest, o);

    EXPECT_EQ(e.codice, zipx::kAvviso);
    EXPECT_EQ(fileSotto(dest), QStringList{"buono/ok.txt"});
    // Eight entries went in and one is good: five bad paths and two links make seven.
    EXPECT_EQ(e.rifiutati.size(), 7) << e.rifiutati.join(", ").toStdString();
    // Looks at the whole test folder, not just the target: the good file and the archive itself
    // are all that may be there.
    EXPECT_EQ(fileSotto(dir.percorso()), (QStringList{"dest/interna/buono/ok.txt", "ostile.zip"}));
    EXPECT_TRUE(messaggi.contains("Voce rifiutata: ../fuori.txt"));
}

// Both ways of writing: saved files (synced, then renamed) and temporary files (made anew).
TEST(Estrai, DoesNotFollowALinkAlreadyInTheTarget) {
    for (const bool temporanei : {false, true}) {
        SCOPED_TRACE(temporanei ? "temporanei" : "salvati");
        CartellaProva dir;
        QDir().mkpath(dir.file("fuori"));
        QDir().mkpath(dir.file("dest"));
        ASSERT_TRUE(QFile::link(dir.file("fuori"), dir.file("dest/sub")));
        // The target of this link does not exist. Opening "file.txt" for writing through the link
        // would create it, which the check on "bersaglio.txt" would reveal.
        ASSERT_TRUE(QFile::link(dir.file("fuori/bersaglio.txt"), dir.file("dest/file.txt")));
        // Longer than the new "breve", so a write that failed to cut the old file short would
        // leave its tail behind.
        dir.scrivi("dest/vecchio.txt", "una riga lunga che il nuovo contenuto non copre tutta");
        const QString zip = dir.file("a.zip");
        {
            ArchivioGrezzo a(zip);
            a.aggiungi("sub/x.txt", "x");
            a.aggiungi("file.txt", "nuovo");
            a.aggiungi("vecchio.txt", "breve");
            ASSERT_TRUE(a.chiudi());
        }
        zipx::OpzioniEstrazione o;
        // "file.txt" and "vecchio.txt" are already there, and the run must replace them for the
        // checks on their content to mean anything.
        o.sovrascrivi = true;
        o.temporanei = temporanei;
        const zipx::EsitoEstrazione e = zipx::Estrai(zip, dir.file("dest"), o);
        // A link in the middle of the path gets the entry refused, whereas a link at the very end
        // is replaced, so "file.txt" is not in this list.
        EXPECT_EQ(e.rifiutati, QStringList{"sub/x.txt"});
        EXPECT_TRUE(QDir(dir.file("fuori")).isEmpty());
        // The link itself is replaced by the file; its target is never written.
        EXPECT_FALSE(QFileInfo(dir.file("dest/file.txt")).isSymLink());
        EXPECT_FALSE(QFile::exists(dir.file("fuori/bersaglio.txt")));
        QFile f(dir.file("dest/file.txt")), v(dir.file("dest/vecchio.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly) && v.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "nuovo");
        EXPECT_EQ(v.readAll(), "breve");
    }
}

// The file written takes the entry's time, however it is written: a saved file, a temporary
// one, and a temporary one whose writing to disk is begun as it is closed. The archive is the
// standard zip program's, of a file touch dated.
TEST(Estrai, TheFileKeepsTheEntrysTimeInEveryWayOfWriting) {
    CartellaProva dir;
    dir.scrivi("src/dati.txt", "contenuto della voce");
    const auto esegui = [&](const QString& programma, const QStringList& argomenti) {
        QProcess p;
        // Run from inside "src", zip stores the bare name "dati.txt", which is the path looked for
        // in each output folder.
        p.setWorkingDirectory(dir.file("src"));
        p.start(programma, argomenti);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    ASSERT_TRUE(esegui("touch", {"-d", "2021-03-04 05:06:08", "dati.txt"}));
    // With -X zip leaves out the extra time fields, so the entry has just the DOS time, which
    // counts in steps of two seconds. The 8 seconds chosen are even and come through exact.
    ASSERT_TRUE(esegui("zip", {"-q", "-X", dir.file("t.zip"), "dati.txt"}));
    // Local time, like the time touch was given and the DOS time, which carries no zone.
    const QDateTime atteso(QDate(2021, 3, 4), QTime(5, 6, 8));
    const struct {
        const char* caso;
        bool temporanei, avviaScrittura;
    } casi[] = {{"salvato", false, false}, {"temporaneo", true, false}, {"temporaneo avviato", true, true}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        // Each case extracts to a folder of its own, "out-temporaneo-avviato" for the last, so no
        // case meets a file left by another.
        const QString dest =
            dir.file(QStringLiteral("out-") + QString::fromLatin1(c.caso).replace(u' ', u'-'));
        zipx::OpzioniEstrazione o;
        o.temporanei = c.temporanei;
        o.avviaScrittura = c.avviaScrittura;
        const zipx::EsitoEstrazione e = zipx::Estrai(dir.file("t.zip"), dest, o);
        ASSERT_EQ(e.codice, zipx::kOk) << e.errore.toStdString();
        QFile f(dest + "/dati.txt");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "contenuto della voce");
        EXPECT_EQ(QFileInfo(f).lastModified(), atteso);
    }
}

TEST(Estrai, RefusesTooLargeEntriesRunsAndZipBombsBeforeWritingAnything) {
    QByteArray casuale(700 * 1024, '\0');
    // The unsigned product wraps around by the language's rules, so the bytes depend on the index
    // alone and every run of the test builds the same data.
    for (int i = 0; i < casuale.size(); ++i) casuale[i] = char((i * 2654435761u) >> 13);
    const struct {
        const char* caso;
        QList<QPair<QByteArray, QByteArray>> voci;
        // Chosen so that each case trips one rule. 716,800 bytes exceed the entry cap of 524,288;
        // two such entries stay under 1,048,576 each but total 1,433,600; the 8 MiB of zeros fit
        // both caps of 1 GiB, leaving the ratio to refuse them.
        qint64 limiteVoce, limiteTotale;
        const char* detto;
    } casi[] = {
        {"one entry over its cap",
         {{"piccolo.txt", "x"}, {"grande.bin", casuale}},
         512 * 1024,
         1 << 30,
         "grande.bin"},
        {"a run over its cap", {{"uno.bin", casuale}, {"due.bin", casuale}}, 1 << 20, 1 << 20, "al massimo"},
        // 8 MiB that pack into a few kilobytes.
        {"far larger than its package",
         {{"a.txt", "x"}, {"zeri.bin", QByteArray(8 << 20, '\0')}},
         1 << 30,
         1 << 30,
         "compressi in"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        CartellaProva dir;
        const QString zip = dir.file("bomba.zip");
        {
            ArchivioGrezzo a(zip);
            for (const auto& [nome, dati] : c.voci) a.aggiungi(nome, dati);
            ASSERT_TRUE(a.chiudi());
        }
        zipx::OpzioniEstrazione o;
        o.limiteVoce = c.limiteVoce;
        o.limiteTotale = c.limiteTotale;
        const zipx::EsitoEstrazione e = zipx::Estrai(zip, dir.file("dest"), o);
        EXPECT_EQ(e.codice, zipx::kLimiteSuperato);
        EXPECT_TRUE(e.errore.contains(QString::fromUtf8(c.detto))) << e.errore.toStdString();
        EXPECT_TRUE(e.errore.contains(zip)) << e.errore.toStdString();
        // Even the small first entry was not extracted and the target folder was not made: the run
        // is judged before anything is written.
        EXPECT_FALSE(QFileInfo::exists(dir.file("dest")));
    }
}

TEST(ElencaVoci, NamesWithoutTheUtf8FlagAreReadAsCp437) {
    CartellaProva dir;
    const QString zip = dir.file("dos.zip");
    {
        ArchivioGrezzo a(zip);
        a.aggiungi("citt\x85.txt", "x", ZIP_FL_ENC_CP437);  // 0x85 is "à" in CP437
        a.aggiungi(QString("perché.txt").toUtf8(), "x", ZIP_FL_ENC_UTF_8);
        ASSERT_TRUE(a.chiudi());
    }
    QList<zipx::Voce> voci;
    ASSERT_TRUE(zipx::ElencaVoci(zip, &voci));
    ASSERT_EQ(voci.size(), 2);
    EXPECT_EQ(voci[0].nome, QString("città.txt"));
    EXPECT_EQ(voci[1].nome, QString("perché.txt"));
}

// Gives the first entry of a one-entry archive another unpacked size, in its local header and
// in the central directory, as a forged archive declares it.
bool dichiara(const QString& zip, quint32 dimensione) {
    QFile f(zip);
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray b = f.readAll();
    // Zip numbers are little-endian: 1000 (0x3E8) is written as E8 03 00 00, whatever the byte
    // order of the machine.
    const auto scrivi32 = [&](qsizetype dove, quint32 v) {
        for (int i = 0; i < 4; ++i) b[dove + i] = char((v >> (8 * i)) & 0xff);
    };
    const auto leggi32 = [&](qsizetype dove) {
        quint32 v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | uchar(b[dove + i]);
        return v;
    };
    // Searched from the back, as the closing record sits at the end and the same bytes could occur
    // in packed data. Its field at 16 says where the central directory starts.
    const qsizetype fine = b.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (!b.startsWith(QByteArray("PK\x03\x04", 4)) || fine < 0) return false;
    const qsizetype centrale = qsizetype(leggi32(fine + 16));
    // Offset 22 counts from the start of the file, because the check above made sure that the
    // first local header is there. The packed size, the checksum and the data stay as they were.
    scrivi32(22, dimensione);
    scrivi32(centrale + 24, dimensione);
    f.seek(0);
    return f.write(b) == b.size();
}

// Without caps or the ratio rule (an archive the program wrote itself): an entry far over the
// usual cap that shrank a thousandfold comes out whole; one that declares 1,000 bytes and
// inflates to megabytes is stopped before it has written much more, and leaves no file.
TEST(Estrai, WithoutCapsTheDeclaredSizeStillBoundsEachEntry) {
    CartellaProva dir;
    const QString zip = dir.file("grande.zip");
    const QByteArray zeri(12 << 20, '\0');
    {
        ArchivioGrezzo a(zip);
        a.aggiungi("zeri.txt", zeri);
        ASSERT_TRUE(a.chiudi());
    }
    // Makes sure the archive is the extreme case wanted: 12,582,912 bytes must pack into fewer
    // than 25,165.
    ASSERT_LT(QFileInfo(zip).size(), zeri.size() / 500);
    zipx::OpzioniEstrazione o;
    o.limiteVoce = o.limiteTotale = 8 << 20;
    EXPECT_EQ(zipx::Estrai(zip, dir.file("limitata"), o).codice, zipx::kLimiteSuperato);
    // Exactly the entry's size: a cap is the largest size allowed, so reaching it is no breach.
    o.limiteVoce = o.limiteTotale = zeri.size();
    o.rapportoMassimo = 0;
    const zipx::EsitoEstrazione intera = zipx::Estrai(zip, dir.file("intera"), o);
    EXPECT_EQ(intera.codice, zipx::kOk) << intera.errore.toStdString();
    EXPECT_EQ(QFileInfo(dir.file("intera/zeri.txt")).size(), zeri.size());

    // Rewrites the archive in place, so it must follow the whole extraction above. With the caps
    // now at their highest, just the declared 1,000 bytes can stop the entry.
    ASSERT_TRUE(dichiara(zip, 1000));
    o.limiteVoce = o.limiteTotale = std::numeric_limits<qint64>::max();
    const zipx::EsitoEstrazione bomba = zipx::Estrai(zip, dir.file("bomba"), o);
    EXPECT_NE(bomba.codice, zipx::kOk);
    EXPECT_TRUE(bomba.errore.contains("zeri.txt")) << bomba.errore.toStdString();
    EXPECT_EQ(fileSotto(dir.file("bomba")), QStringList{});
}

}  // namespace

// The overwrite question for files already there: asked once per file, until an answer for all
// ("Tutti") or for none ("Nessuno") holds for the rest of the run.
TEST(Estrai, AnAnswerForAllOrNoneHoldsForTheRestOfTheRun) {
    using zipx::Sovrascrittura;
    struct Caso {
        const char* nome;
        QList<Sovrascrittura> risposte;
        // How many questions the run should ask, fewer than the three files once an answer covers
        // the rest.
        int chieste;
        QByteArray attesi;  // per file, 'n' new content, 'v' the old one kept
    };
    // In the third case "1.txt" is kept, "Tutti" at "2.txt" replaces it, and "3.txt" is replaced
    // unasked: two questions and "vnn".
    const Caso casi[] = {
        {"no to each", {Sovrascrittura::No, Sovrascrittura::No, Sovrascrittura::No}, 3, "vvv"},
        {"yes and no", {Sovrascrittura::Si, Sovrascrittura::No, Sovrascrittura::Si}, 3, "nvn"},
        {"all at the second", {Sovrascrittura::No, Sovrascrittura::Tutti}, 2, "vnn"},
        {"none at the first", {Sovrascrittura::Nessuno}, 1, "vvv"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        CartellaProva dir;
        const QString zip = dir.file("a.zip");
        {
            ArchivioGrezzo a(zip);
            for (const char* n : {"1.txt", "2.txt", "3.txt"}) a.aggiungi(n, "nuovo");
            ASSERT_TRUE(a.chiudi());
        }
        for (const char* n : {"1.txt", "2.txt", "3.txt"}) dir.scrivi(QStringLiteral("dest/") + n, "vecchio");
        int chieste = 0;
        zipx::OpzioniEstrazione o;
        o.chiediSovrascrittura = [&](const QString&) {
            // A question beyond the prepared answers gets a No but is still counted, so one too
            // many fails the comparison below instead of reading past the list.
            return chieste < c.risposte.size() ? c.risposte[chieste++] : (++chieste, Sovrascrittura::No);
        };
        const zipx::EsitoEstrazione e = zipx::Estrai(zip, dir.file("dest"), o);
        // Files kept by choice are no warning: the run still ends with kOk and lists them in
        // saltati.
        EXPECT_EQ(e.codice, zipx::kOk);
        EXPECT_EQ(chieste, c.chieste);
        QByteArray trovati;
        for (const char* n : {"1.txt", "2.txt", "3.txt"}) {
            QFile f(dir.file(QStringLiteral("dest/") + n));
            trovati += f.open(QIODevice::ReadOnly) && f.readAll() == "nuovo" ? 'n' : 'v';
        }
        EXPECT_EQ(trovati, c.attesi);
        EXPECT_EQ(e.saltati.size(), c.attesi.count('v'));
    }
}

// A folder that cannot be written and a file that cannot be read: the run's error and its
// messages name what failed with the system's cause, when extracting and when creating.
TEST(Estrai, FoldersAndFilesTheSystemRefusesTellItsCause) {
    CartellaProva dir;
    const QString zip = dir.file("a.zip");
    {
        ArchivioGrezzo a(zip);
        a.aggiungi("x.txt", "x");
        a.aggiungi("sub/y.txt", "y");
        ASSERT_TRUE(a.chiudi());
    }
    const QString chiusa = dir.file("chiusa");
    QDir().mkpath(chiusa);
    // It can be listed and entered, but nothing can be created in it.
    ASSERT_TRUE(QFile::setPermissions(chiusa, QFile::ReadOwner | QFile::ExeOwner));
    const QString illeggibile = dir.scrivi("illeggibile.txt", "riga\r\n");
    ASSERT_TRUE(QFile::setPermissions(illeggibile, QFile::WriteOwner));
    struct Esito {
        QString errore;
        QStringList messaggi;
        // Filled by crea() alone; results from estrai() keep the zero.
        int erroreSistema = 0;
    };
    // An empty list of names, as in the first case, sets no choice of entries; the other cases
    // each name one, so a single failure sets the run's error.
    const auto estrai = [&](const QString& cartella, const QStringList& nomi) {
        Esito r;
        zipx::OpzioniEstrazione o;
        o.nomi = nomi;
        o.messaggio = [&r](const QString& m) { r.messaggi << m; };
        r.errore = zipx::Estrai(zip, cartella, o).errore;
        return r;
    };
    // The same unreadable file with and without line-ending conversion: both must give the same
    // error. Each has its own archive name.
    const auto crea = [&](bool converti) {
        Esito r;
        zipx::OpzioniCreazione o;
        o.letterali = true;
        o.crlfInLf = converti;
        o.messaggio = [&r](const QString& m) { r.messaggi << m; };
        const zipx::EsitoCreazione e = zipx::Crea(dir.file(converti ? "c1.zip" : "c2.zip"), {illeggibile}, o);
        r.errore = e.errore;
        r.erroreSistema = e.erroreSistema;
        return r;
    };
    const struct {
        const char* caso;
        // Held as a function and not run while the table is built, so that the call happens inside
        // the guarded block below.
        std::function<Esito()> esegui;
        QString errore;     // the run's error
        QString messaggio;  // among its messages; empty: none asked
    } casi[] = {
        {"destinazione sotto una cartella chiusa", [&] { return estrai(chiusa + "/dest", {}); },
         "Impossibile creare la cartella " + chiusa + "/dest: accesso negato",
         "Impossibile creare la cartella " + chiusa + "/dest: accesso negato"},
        {"cartella di una voce", [&] { return estrai(chiusa, {"sub/y.txt"}); },
         "impossibile creare la cartella '" + chiusa + "/sub' (accesso negato)",
         "Voce rifiutata: sub/y.txt (impossibile creare la cartella '" + chiusa + "/sub' (accesso negato))"},
        {"file in una cartella chiusa", [&] { return estrai(chiusa, {"x.txt"}); },
         "impossibile scrivere il file '" + chiusa + "/x.txt' (accesso negato)",
         "Impossibile scrivere " + chiusa + "/x.txt: accesso negato"},
        {"file illeggibile da convertire",
         [&] { return crea(true); },
         "Impossibile leggere " + illeggibile + ": accesso negato",
         {}},
        {"file illeggibile",
         [&] { return crea(false); },
         "Impossibile leggere " + illeggibile + ": accesso negato",
         {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        Esito e;
        {
            // Permission bits do not hold back root, so the refusals expected here need the run to
            // go without that privilege. The guard covers just this block; the result is declared
            // outside to outlive it.
            rovina::SenzaPrivilegiSuiFile comeUnUtente;
            e = c.esegui();
        }
        EXPECT_EQ(e.errore, c.errore);
        // The creation cases ask for no message and are checked by the system's error number
        // instead.
        if (c.messaggio.isEmpty()) {
            EXPECT_EQ(e.erroreSistema, EACCES);
        } else {
            EXPECT_TRUE(e.messaggi.contains(c.messaggio)) << e.messaggi.join('\n').toStdString();
        }
    }
    EXPECT_TRUE(QDir(chiusa).isEmpty());
    // Reached even when a case has failed, since the loop uses only EXPECT checks, which do not
    // leave the test. It comes after the emptiness check, which has to see the folder as the runs
    // left it.
    QFile::setPermissions(chiusa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
