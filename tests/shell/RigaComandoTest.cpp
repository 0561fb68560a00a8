// The command line: only code + "}" + "{" + four digits is a start from the accounting
// product; "/LOG" is taken out first wherever it stands.
#include "shell/RigaComando.h"

#include <gtest/gtest.h>

namespace {

// One command line and what must be read from it. The code and the year are expected empty
// whenever the line is rejected.
struct Caso {
    QStringList argomenti;
    bool log, daLirana, rifiutata;
    const char* codice;
    const char* esercizio;
};

TEST(RigaComando, SoloCodiceEAnnoContano) {
    // In AL/LOGFA}{2011 the switch is cut out of the middle of the code, which leaves ALFA}{2011,
    // a valid start with the log on. An empty code, "..", a code with a slash or backslash and one
    // of eleven characters are all refused, even with a correct year.
    const Caso casi[] = {
        {{}, false, false, false, "", ""},
        {{"ALFA}{2011"}, false, true, false, "ALFA", "2011"},
        {{"123}{2011", "/log"}, true, true, false, "123", "2011"},
        {{"/LoG"}, true, false, false, "", ""},
        {{"AL/LOGFA}{2011"}, true, true, false, "ALFA", "2011"},
        {{"ALFA}{11"}, false, false, true, "", ""},
        {{"ALFA}{2011A"}, false, false, true, "", ""},
        {{"ALFA{}2011"}, false, false, true, "", ""},
        {{"..}{2011"}, false, false, true, "", ""},
        {{"A/B}{2011"}, false, false, true, "", ""},
        {{"A\\B}{2011"}, false, false, true, "", ""},
        {{"}{2011"}, false, false, true, "", ""},
        {{"ABCDEFGHIJK}{2011"}, false, false, true, "", ""},
        {{"garbage", "--x"}, false, false, true, "", ""},
    };
    for (const Caso& c : casi) {
        const MainModulo::RigaComando r = MainModulo::AnalizzaRigaComando(c.argomenti);
        // The joined arguments name the failing row; the row without arguments shows as an empty
        // text.
        const std::string riga = c.argomenti.join(' ').toStdString();
        EXPECT_EQ(r.log, c.log) << riga;
        EXPECT_EQ(r.daLirana, c.daLirana) << riga;
        EXPECT_EQ(r.rifiutata, c.rifiutata) << riga;
        EXPECT_EQ(r.codice, QString::fromUtf8(c.codice)) << riga;
        EXPECT_EQ(r.esercizio, QString::fromUtf8(c.esercizio)) << riga;
    }
}

}  // namespace
