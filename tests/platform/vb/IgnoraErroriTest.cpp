#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Every kind of error stops the step where it is raised, and none reaches the caller.
TEST(IgnoraErrori, FermaIlPassoSenzaPropagare) {
    int passi = 0;
    EXPECT_TRUE(vb::IgnoraErrori("a step that runs to its end", [&] { ++passi; }));
    EXPECT_FALSE(vb::IgnoraErrori("a program error",
                                  [&] { throw vb::Errore(3021, QStringLiteral("Nessun record corrente")); }));
    EXPECT_FALSE(vb::IgnoraErrori("a library error", [] { throw std::runtime_error("x"); }));
    EXPECT_FALSE(vb::IgnoraErrori("a non-standard error", [] { throw 42; }));
    EXPECT_EQ(passi, 1);
}
