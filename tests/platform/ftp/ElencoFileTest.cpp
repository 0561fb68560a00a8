// Listings of a remote folder read from the answers of MLSD and of LIST.
#include "platform/ftp/ElencoFile.h"

#include <gtest/gtest.h>

namespace {

// Feeds literal server answers to ftp::ElencoFile and checks which lines become files, with their
// name, size and time. Times are compared as UTC text, so the result does not depend on the zone
// of the machine, and a null item gives a text that matches no expected date.
QString utc(const ftp::FileFtp* f) {
    return f ? f->DateTime.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
             : QStringLiteral("(nessuno)");
}

// Of the six lines only the two of type file are kept. Fact names and values match in any case,
// and the name starts after the first space, so the later "; " belongs to it. Items count from 1,
// with null outside the range, and removing one moves the next into its place.
TEST(ElencoFile, Mlsd) {
    const QByteArray risposta =
        "type=cdir;modify=20240101000000; .\r\n"
        "type=dir;modify=20240101000000; RICEZIONE\r\n"
        "type=file;size=1234;modify=20240131123456.789;perm=r; Corvane-20240131-4512300.QDB\r\n"
        "Type=File;Size=7;Modify=20231231235959; nome con spazi; e punto e virgola.txt\r\n"
        "type=OS.unix=symlink;size=3; collegamento\r\n"
        "riga senza fatti\r\n";
    ftp::ElencoFile e = ftp::ElencoFile::DaMlsd(risposta);
    ASSERT_EQ(e.Count(), 2);
    EXPECT_EQ(e.Item(1)->Name, "Corvane-20240131-4512300.QDB");
    EXPECT_EQ(e.Item(1)->Size, 1234);
    EXPECT_EQ(utc(e.Item(1)), "2024-01-31 12:34:56");
    EXPECT_EQ(e.Item(2)->Name, "nome con spazi; e punto e virgola.txt");
    EXPECT_EQ(utc(e.Item(2)), "2023-12-31 23:59:59");
    EXPECT_EQ(e.Item(0), nullptr);
    EXPECT_EQ(e.Item(3), nullptr);
    EXPECT_TRUE(e.Remove(1));
    EXPECT_FALSE(e.Remove(5));
    EXPECT_EQ(e.Count(), 1);
    EXPECT_EQ(e.Item(1)->Name, "nome con spazi; e punto e virgola.txt");
}

TEST(ElencoFile, List) {
    // A fixed present makes the guessed year repeatable: Dec 25 lies after 11 March 2024 and so
    // becomes 2023, while Jan 31 stays in 2024.
    const QDateTime adesso(QDate(2024, 3, 10), QTime(9, 0), Qt::UTC);
    const struct {
        const char* riga;
        const char* nome;
        qint64 dimensione;
        const char* data;
    } casi[] = {
        {"-rw-r--r--   1 owner    group        1234 Jan 31 12:34 Corvane-1.QDB", "Corvane-1.QDB", 1234,
         "2024-01-31 12:34:00"},
        // A date without a year after today's (plus a day) is of the year before.
        {"-rw-r--r--   1 owner    group          10 Dec 25 08:00 natale.txt", "natale.txt", 10,
         "2023-12-25 08:00:00"},
        {"-rw-r--r--   1 owner    group          11 Jun  5  2022 vecchio file.txt", "vecchio file.txt", 11,
         "2022-06-05 00:00:00"},
        {"-rw-r--r--   1 ftp         99 Feb  1  9:05 senza-gruppo", "senza-gruppo", 99,
         "2024-02-01 09:05:00"},
        {"drwxr-xr-x   2 owner    group        4096 Jan 31 12:34 cartella", nullptr, 0, nullptr},
        {"lrwxrwxrwx   1 owner    group           4 Jan 31 12:34 link -> dest", nullptr, 0, nullptr},
        {"01-31-24  12:34PM                 5678 dos.QDB", "dos.QDB", 5678, "2024-01-31 12:34:00"},
        {"02-01-2024  12:05AM                 1 mezzanotte.txt", "mezzanotte.txt", 1, "2024-02-01 00:05:00"},
        {"01-31-24  12:34PM       <DIR>          Cartella DOS", nullptr, 0, nullptr},
        {"total 12", nullptr, 0, nullptr},
    };
    for (const auto& c : casi) {
        // Each line is parsed as a listing of its own, so no case can lean on the format of
        // another. A null name in the table means the line must yield no file.
        const ftp::ElencoFile e = ftp::ElencoFile::DaList(QByteArray(c.riga) + "\r\n", adesso);
        if (!c.nome) {
            EXPECT_EQ(e.Count(), 0) << c.riga;
            continue;
        }
        ASSERT_EQ(e.Count(), 1) << c.riga;
        EXPECT_EQ(e.Item(1)->Name, c.nome) << c.riga;
        EXPECT_EQ(e.Item(1)->Size, c.dimensione) << c.riga;
        EXPECT_EQ(utc(e.Item(1)), c.data) << c.riga;
    }
}

}  // namespace
