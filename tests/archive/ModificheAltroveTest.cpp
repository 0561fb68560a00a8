// What a refusal after another workstation's save adds to its message: the data both changed
// before those the other workstation alone changed, and a long list cut after ten with the count
// of the rest, so that a whole balance changed elsewhere does not fill the question.
#include "archive/ModificheAltrove.h"

#include <gtest/gtest.h>

namespace {

QStringList voci(int n) {
    QStringList r;
    for (int i = 1; i <= n; ++i) r << QStringLiteral("V%1").arg(i);
    return r;
}

TEST(ModificheAltrove, ElencoDelleDifferenze) {
    const QString altrove = "\n\nDati modificati dall'altra postazione:";
    const QString entrambe = "\n\nDati modificati sia in questa finestra sia dall'altra postazione:";
    struct Caso {
        const char* nome;
        QStringList entrambe, altrove;
        QString atteso;
    };
    const Caso casi[] = {
        {"nothing differs", {}, {}, ""},
        {"only elsewhere", {}, {"A", "B"}, altrove + "\n- A\n- B"},
        {"both sides first", {"A"}, {"B"}, entrambe + "\n- A"},
        {"ten in full",
         {},
         voci(10),
         altrove + "\n- V1\n- V2\n- V3\n- V4\n- V5\n- V6\n- V7\n- V8\n- V9\n- V10"},
        {"the rest counted",
         voci(12),
         {},
         entrambe + "\n- V1\n- V2\n- V3\n- V4\n- V5\n- V6\n- V7\n- V8\n- V9\n- V10\n- e altri 2"},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(ModificheAltrove::ElencoDifferenze(c.entrambe, c.altrove), c.atteso) << c.nome;
}

}  // namespace
