// cMRUFileList: order and maximum, moving an item to the top, captions, and the list kept in
// the settings file through a cRegistry object.
#include "classlib/cMRUFileList.h"
#include "classlib/cRegistry.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>

using namespace classlib;

namespace {

// Items are numbered from 1, as in the class, so a comparison with the returned list checks both
// the order and the count.
QStringList voci(cMRUFileList& m) {
    QStringList r;
    for (long i = 1; i <= m.FileCount(); ++i) r << m.file(i);
    return r;
}

TEST(cMRUFileList, AddFileKeepsTheNewestFirst) {
    // With a maximum of 4, adding "E" to A B C D pushes out "D", the oldest. Adding "c" finds "C"
    // without regard to case: the item moves to the top in its new spelling, and nothing is added
    // or dropped.
    const struct {
        QStringList prima;
        QString nuova;
        QStringList dopo;
    } casi[] = {
        {{"A", "B", "C", "D"}, "E", {"E", "A", "B", "C"}},
        {{"A", "B", "C"}, "c", {"c", "A", "B"}},
        {{"A", "B"}, "A", {"A", "B"}},
        {{"A", "B", "C", "D"}, "d", {"d", "A", "B", "C"}},
        {{}, "A", {"A"}},
    };
    for (const auto& c : casi) {
        cMRUFileList m;
        m.setMaxFileCount(4);
        // Added from last to first, because each new item goes on top: D, C, B, A leaves A B C D.
        // The check that follows proves the starting list before the step under test.
        for (auto it = c.prima.rbegin(); it != c.prima.rend(); ++it) m.AddFile(*it);
        ASSERT_EQ(voci(m), c.prima);
        m.AddFile(c.nuova);
        EXPECT_EQ(voci(m), c.dopo) << c.nuova.toStdString();
    }
}

TEST(cMRUFileList, RemoveFileMovesTheLaterOnesUp) {
    cMRUFileList m;
    m.setMaxFileCount(4);
    for (const char* v : {"D", "C", "B", "A"}) m.AddFile(QString::fromLatin1(v));
    m.RemoveFile(2);
    EXPECT_EQ(voci(m), (QStringList{"A", "C", "D"}));
    // The count falls from 4 to 3, so the last place is empty although still within the maximum.
    EXPECT_FALSE(m.FileExists(4));
    m.RemoveFile(4);  // no item there: nothing changes
    EXPECT_EQ(voci(m), (QStringList{"A", "C", "D"}));
    m.RemoveFile(5);  // outside the list: error 9
    EXPECT_EQ(m.LastError().Number, 9);
    m.AddFile("E");
    EXPECT_EQ(voci(m), (QStringList{"E", "A", "C", "D"}));
}

TEST(cMRUFileList, MaximumAndIndexes) {
    cMRUFileList m;
    // A new object has no room at all: until a maximum is set, adding a file sets error 9 and
    // leaves the list empty.
    EXPECT_EQ(m.MaxFileCount(), 0);
    m.AddFile("A");
    EXPECT_EQ(m.LastError().Number, 9);
    EXPECT_EQ(m.FileCount(), 0);

    m.setMaxFileCount(6);
    for (const char* v : {"1", "2", "3", "4", "5", "6"}) m.AddFile(v);
    // Lowering the maximum from 6 to 4 drops the oldest items, "2" and "1". Raising it to 5 later
    // does not bring them back: place 5 exists but is empty, while 6 is outside the list.
    m.setMaxFileCount(4);
    EXPECT_EQ(voci(m), (QStringList{"6", "5", "4", "3"}));
    m.setMaxFileCount(0);
    EXPECT_EQ(m.LastError().Number, 9);
    EXPECT_EQ(m.MaxFileCount(), 4);
    m.setMaxFileCount(5);
    EXPECT_EQ(m.FileCount(), 4);
    EXPECT_TRUE(m.FileExists(4));
    EXPECT_FALSE(m.FileExists(5));
    EXPECT_EQ(m.file(6), "");
    EXPECT_EQ(m.LastError().Number, 9);
}

TEST(cMRUFileList, MenuCaption) {
    const QString lungo(50, u'n');
    // A long path keeps its last folder and its file name, even when the name alone has 50
    // characters. Text without a backslash stays whole, and an ampersand already doubled is not
    // doubled again.
    const struct {
        QString voce, didascalia;
    } casi[] = {
        {"C:\\Documenti e impostazioni\\Utente\\Archivi\\Anno corrente\\archivio.mdb",
         "&1)  ...\\Anno corrente\\archivio.mdb"},
        {"C:\\Dati\\" + lungo, "&1)  ...\\Dati\\" + lungo},
        {"00012/2024 - Rossi && Figli", "&1)  00012/2024 - Rossi && Figli"},
        {QString(40, u'x'), "&1)  " + QString(40, u'x')},
    };
    for (const auto& c : casi) {
        cMRUFileList m;
        m.setMaxFileCount(4);
        m.AddFile(c.voce);
        EXPECT_EQ(m.MenuCaption(1), c.didascalia);
    }
}

TEST(cMRUFileList, SaveAndLoadThroughTheRegistry) {
    CartellaProva dir;
    auto punta = [](cRegistry& r) {
        r.setClassKey(HKEY_CURRENT_USER);
        r.setSectionKey("Software\\Veltrano\\Corvane\\MRU");
    };
    cRegistry r;
    punta(r);
    {
        cMRUFileList vuota;
        EXPECT_TRUE(vuota.Load(&r));  // no key yet: nothing changes
        EXPECT_EQ(vuota.MaxFileCount(), 0);
    }
    cMRUFileList m;
    m.setMaxFileCount(4);
    for (const char* v : {"D", "C", "B", "Società \"Rossi\" = sì"}) m.AddFile(QString::fromUtf8(v));
    ASSERT_TRUE(m.Save(&r));

    // Saving two items over four rewrites File1 and File2 and leaves File3 as "C", the third of
    // the longer list. The load must therefore stop at the saved count.
    cMRUFileList corta;
    corta.setMaxFileCount(4);
    corta.AddFile("Y");
    corta.AddFile("X");
    ASSERT_TRUE(corta.Save(&r));

    cRegistry nuovo;  // as after a restart
    punta(nuovo);
    cMRUFileList letta;
    ASSERT_TRUE(letta.Load(&nuovo));
    EXPECT_EQ(letta.MaxFileCount(), 4);
    EXPECT_EQ(voci(letta), (QStringList{"X", "Y"}));
    nuovo.setValueKey("File3");  // left from the longer list, not read
    EXPECT_EQ(nuovo.Value().testo(), "C");

    // The longer list is saved again to check that quotes, an equals sign and accented letters
    // come back unchanged.
    m.Save(&r);
    ASSERT_TRUE(letta.Load(&nuovo));
    EXPECT_EQ(letta.file(1), QString("Società \"Rossi\" = sì"));

    // A stored maximum below 1 while the list has one is an error of the load.
    nuovo.setValueKey("MaxCount");
    nuovo.setValueType(REG_DWORD);
    nuovo.setValue(0);
    EXPECT_FALSE(letta.Load(&nuovo));
    EXPECT_EQ(letta.MaxFileCount(), 4);
}

}  // namespace

// With C linkage the linker matches the name alone, so this declaration must be kept equal to the
// definition by hand.
extern "C" com::Oggetto* CorvaneCreaOggetto(const char* classId);

namespace {

TEST(QDClass, CreatesTheStorageClassesByIdentifier) {
    const char* identificatori[] = {
        "{21A4DB13-7C0B-4FF9-9B1A-22F0FDF552B1}", "{4e6b1669-2b09-4b0e-801d-1b41e0665ba3}",
        "{B34D289C-93BC-4C93-8A80-1DAF74825D7C}", "{D5EB80D4-1858-4EF0-81C3-AA9DE5BB43B7}",
        "{0167A33D-2D8E-43C7-A35C-0E4F74036293}", "{FDB60BF0-767D-4787-8449-9F68DDB3A9E7}",
    };
    for (const char* id : identificatori) {
        // The caller owns the object returned, so it is held at once. One identifier is written in
        // lower case: the lookup must accept it, and the comparison ignores case.
        std::unique_ptr<com::Oggetto> o(CorvaneCreaOggetto(id));
        ASSERT_TRUE(o) << id;
        EXPECT_EQ(o->ClassId().toUpper(), QString(id).toUpper());
    }
    EXPECT_TRUE(dynamic_cast<cMRUFileList*>(
        std::unique_ptr<com::Oggetto>(CorvaneCreaOggetto(cMRUFileList::kClassId)).get()));
}

}  // namespace
