// The one mode rule of the files the program writes: owner only, or the group's in a folder
// shared by a group (set-group-ID and group-writable); a file written whole replaces the old
// one only once it is complete, whatever the old one's mode was, and a failure leaves the old
// file and no temporary one.
#include "platform/os/CopiaFile.h"
#include "platform/os/PermessiDati.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>

namespace {

mode_t modo(const QString& percorso) {
    struct stat st {};
    ::lstat(QFile::encodeName(percorso).constData(), &st);
    return st.st_mode & 07777;
}

QByteArray leggi(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
}

}  // namespace

TEST(PermessiDati, OgniFileScrittoSegueLaRegolaDellaSuaCartella) {
    CartellaProva prova;
    QDir().mkpath(prova.file("propria"));
    QDir().mkpath(prova.file("gruppo/sotto"));
    ASSERT_EQ(::chmod(QFile::encodeName(prova.file("gruppo")).constData(), 02770), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(prova.file("gruppo/sotto")).constData(), 02770), 0);
    const mode_t precedente = ::umask(022);
    const struct {
        const char* file;
        bool esistente;  // an old file of mode 0644 is there
        mode_t atteso;
    } casi[] = {
        {"propria/nuovo.xbrl", false, 0600},
        {"propria/vecchio.rtf", true, 0600},
        {"gruppo/nuovo.pdf", false, 0660},
        {"gruppo/sotto/vecchio.csv", true, 0660},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.file);
        const QString percorso = prova.file(c.file);
        if (c.esistente) {
            prova.scrivi(c.file, "vecchio");
            ASSERT_EQ(::chmod(QFile::encodeName(percorso).constData(), 0644), 0);
        }
        EXPECT_EQ(os::ScriviFileDati(percorso, "nuovo contenuto"), 0);
        EXPECT_EQ(leggi(percorso), "nuovo contenuto");
        EXPECT_EQ(modo(percorso), c.atteso);
        // A file made to be written in pieces takes the same mode.
        const QString pezzi = percorso + ".txt";
        const int fd = os::CreaFileDati(pezzi);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_EQ(modo(pezzi), c.atteso);
    }
    ::umask(precedente);

    // Failures: a folder that is not there, a folder in the file's place. The old content stays
    // and no temporary file is left beside it.
    EXPECT_EQ(os::ScriviFileDati(prova.file("manca/file.rtf"), "x"), ENOENT);
    QDir().mkpath(prova.file("propria/cartella.pdf/dentro"));
    const int numero = os::ScriviFileDati(prova.file("propria/cartella.pdf"), "x");
    EXPECT_TRUE(numero == EISDIR || numero == ENOTEMPTY || numero == EEXIST) << numero;
    EXPECT_FALSE(os::DescrizioneErroreSistema(numero).isEmpty());
    EXPECT_TRUE(QFileInfo(prova.file("propria/cartella.pdf/dentro")).isDir());
    EXPECT_EQ(QDir(prova.file("propria")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"nuovo.xbrl", "nuovo.xbrl.txt", "vecchio.rtf", "vecchio.rtf.txt"}));
}
