/*
 * Checks that TestoVersione turns a dotted version into text that sorts in version order, its
 * first three parts zero-padded to four digits and joined. The string goes in by reference, and an
 * empty one is filled in.
 */
#include "archive/qdVersioni.h"
#include "platform/vb/Errore.h"

#include <gtest/gtest.h>

using qdVersioni::TestoVersione;

TEST(Versioni, TestoVersione) {
    // A minus sign stays outside the padding (-1 gives -0001), x passes unpadded and 12345 keeps
    // its five digits.
    struct Caso {
        const char* versione;
        const char* atteso;
    } casi[] = {
        {"3.0.12", "000300000012"},     {"4.8.9", "000400080009"}, {"0.0.0", "000000000000"},
        {"3.-1.2", "0003-00010002"},    {"3.x.2", "0003x0002"},    {"1.2.3.4", "000100020003"},
        {"12345.0.0", "1234500000000"},
    };
    for (const auto& c : casi) {
        QString v = QString::fromUtf8(c.versione);
        EXPECT_EQ(TestoVersione(v), QString::fromUtf8(c.atteso)) << c.versione;
        EXPECT_EQ(v, QString::fromUtf8(c.versione));
    }
    // Unpadded, 3.0.9 would sort after 3.0.10; padded, 0009 comes before 0010.
    QString a = "3.0.9", b = "3.0.10";
    EXPECT_LT(TestoVersione(a), TestoVersione(b));
}

TEST(Versioni, VuotaDiventaLaVersioneDelProgramma) {
    QString v;
    EXPECT_EQ(TestoVersione(v), "000300000012");
    EXPECT_EQ(v, "3.0.12");
}

TEST(Versioni, MenoDiTrePartiSollevaErrore) {
    QString v = "3.0";
    try {
        TestoVersione(v);
        FAIL() << "nessun errore";
    } catch (const vb::Errore& e) {
        EXPECT_EQ(e.Number(), vb::Errore::kIndiceFuoriIntervallo);
    }
}
