// The system's zone named in TZ: the name read from the link /etc/localtime only where it points
// into the zone database, and the name Qt and the C library then agree on.
#include "platform/os/FusoOrario.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

void file(const fs::path& p) {
    fs::create_directories(p.parent_path());
    QFile f(QString::fromStdString(p.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TZif");
}

}  // namespace

TEST(FusoOrario, IlNomeSoloDaUnCollegamentoNellaBancaDeiFusi) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path radice = dir.path().toStdString();
    const fs::path banca = radice / "usr/share/zoneinfo";
    for (const char* nome :
         {"Europe/Rome", "posix/Europe/Rome", "right/Europe/Rome", "Etc/GMT+1", "Bad Zone"})
        file(banca / nome);
    file(radice / "opt/altro/Europe/Rome");
    file(radice / "etc/copia");
    fs::create_directories(radice / "etc");

    struct Caso {
        const char* collegamento;  // "" for a plain file
        const char* destinazione;
        const char* atteso;
    };
    const std::string b = banca.string();
    const Caso casi[] = {
        {"assoluto", "", "Europe/Rome"},
        {"relativo", "../usr/share/zoneinfo/Europe/Rome", "Europe/Rome"},
        {"posix", "../usr/share/zoneinfo/posix/Europe/Rome", "Europe/Rome"},
        {"con-segno", "../usr/share/zoneinfo/Etc/GMT+1", "Etc/GMT+1"},
        {"secondi-intercalari", "../usr/share/zoneinfo/right/Europe/Rome", ""},
        {"fuori-dalla-banca", "../opt/altro/Europe/Rome", ""},
        {"interrotto", "../usr/share/zoneinfo/Europe/Nessuna", ""},
        {"spazio", "../usr/share/zoneinfo/Bad Zone", ""},
        {"cartella", "../usr/share/zoneinfo/Europe", ""},
    };
    for (const Caso& c : casi) {
        const fs::path link = radice / "etc" / c.collegamento;
        if (std::string(c.collegamento) == "assoluto")
            fs::create_symlink(banca / "Europe/Rome", link);
        else
            fs::create_symlink(c.destinazione, link);
        EXPECT_EQ(os::NomeFusoOrario(link), c.atteso) << c.collegamento;
    }
    EXPECT_EQ(os::NomeFusoOrario(radice / "etc/copia"), "") << "a copied file names no zone";
    EXPECT_EQ(os::NomeFusoOrario(radice / "etc/mancante"), "");
}

// The test programs set TZ first thing, as the program does: where this machine's /etc/localtime
// names a zone, TZ is that name, Qt's system zone is the same zone, and the C library's offset of
// a summer and a winter instant is the one Qt reads from the zone database.
TEST(FusoOrario, QtELaLibreriaCConcordanoSulFusoFissato) {
    const std::string nome = os::NomeFusoOrario();
    if (nome.empty()) GTEST_SKIP() << "/etc/localtime non è un collegamento alla banca dei fusi orari";
    ASSERT_NE(std::getenv("TZ"), nullptr);
    EXPECT_EQ(std::string(std::getenv("TZ")), nome);
    const QTimeZone sistema = QTimeZone::systemTimeZone();
    EXPECT_EQ(QTimeZone::systemTimeZoneId().toStdString(), nome);
    for (const std::time_t t : {std::time_t{1720000000}, std::time_t{1735000000}}) {
        std::tm locale{};
        ASSERT_NE(::localtime_r(&t, &locale), nullptr);
        EXPECT_EQ(locale.tm_gmtoff, sistema.offsetFromUtc(QDateTime::fromSecsSinceEpoch(t, Qt::UTC))) << t;
    }
}
