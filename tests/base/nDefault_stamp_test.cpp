// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nDefault.h"

#include "base/bbase.h"
#include "tests/support/TempFolder.h"
#include "vector/btypes.h"

#include <gtest/gtest.h>

namespace {

class StampNewObjectTest : public ::testing::Test {
protected:
    // IDs come from the counter in the configuration file and from two process-wide switches. An
    // empty temporary folder, no hold and no name handler make the first ID Object 1 in each test.
    void SetUp() override {
        m_savedConfigFolder = ConfigFolder;
        ConfigFolder = m_folder.path();
        ConfigFileOverride.clear();
        HoldObjectSerial = false;
        GlobalDefault.OnNewName = nullptr;
    }
    void TearDown() override { ConfigFolder = m_savedConfigFolder; }

    // A line of three vertices; the middle one ends a part when `twoParts` is set.
    gobRecPtr Line(bool twoParts) {
        // The returned pointer owns the record, so a test has to keep it for as long as it looks
        // at the raw node pointers.
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        AddObjectNode(line.get(), 0, 0);
        AddObjectNodeFlagged(line.get(), twoParts ? NodePenUp : 0, 10, 0);
        AddObjectNode(line.get(), 10, 10);
        return line;
    }
    testsupport::TempFolder m_folder;
    std::string m_savedConfigFolder;
};

} // namespace

TEST_F(StampNewObjectTest, GivesTheNextIdAsIdAndNameAndMarksTheEnds) {
    gobRecPtr line = Line(false);
    // The flag is set although the line has a single part, so the later check shows that it is
    // left alone when the second argument is false.
    line->flags = ObjectSeveralParts;
    StampNewObject(line.get(), false, false);
    EXPECT_EQ(GetObjectString(line->id), "Object 1");
    EXPECT_EQ(GetObjectString(line->name), "Object 1");
    EXPECT_TRUE(line->first->flag & NodeKeep);
    EXPECT_FALSE(line->first->next->flag & NodeKeep);
    EXPECT_TRUE(line->last->flag & NodeKeep);
    EXPECT_EQ(line->flags, ObjectSeveralParts) << "parts are left alone unless asked";
    // Stamping the same object again takes a fresh number; an existing ID is not kept.
    StampNewObject(line.get(), false, false);
    EXPECT_EQ(GetObjectString(line->id), "Object 2");
}

// The flag is worked out from the vertices in both directions: a stale one is cleared on a line
// without part ends, and a missing one is set when the middle vertex carries NodePenUp.
TEST_F(StampNewObjectTest, MarksSeveralPartsExactlyWhenSomeVertexEndsAPart) {
    gobRecPtr single = Line(false);
    single->flags = ObjectSeveralParts;
    StampNewObject(single.get(), true, false);
    EXPECT_EQ(single->flags & ObjectSeveralParts, 0);
    gobRecPtr split = Line(true);
    StampNewObject(split.get(), true, false);
    EXPECT_EQ(split->flags & ObjectSeveralParts, ObjectSeveralParts);
}

TEST_F(StampNewObjectTest, NameByRuleTakesTheStoredNameOrTheIdForTheWordId) {
    m_folder.write("ktd.ini", "[New object]\nname equals ID=no\nname=Field\n");
    gobRecPtr named = Line(false);
    StampNewObject(named.get(), false, true);
    EXPECT_EQ(GetObjectString(named->name), "Field");
    EXPECT_EQ(GetObjectString(named->id), "Object 1");
    // The stored name ID is a keyword here, so the object is named after its ID, Object 5, and not
    // with the letters ID.
    m_folder.write("ktd.ini", "[New object]\nname equals ID=no\nname=ID\nNext serial number=5\n");
    gobRecPtr byId = Line(false);
    StampNewObject(byId.get(), false, true);
    EXPECT_EQ(GetObjectString(byId->name), "Object 5");
    StampNewObject(nullptr, true, true); // a nil object is left alone
}
