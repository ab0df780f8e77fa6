// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCall.h"
#include "actions/ActionCatalogue.h"
#include "live/nFind.h"
#include "tests/actions/ActionFixture.h"
#include "tests/actions/DrawingText.h"

namespace {

using actiontest::ActionTest;
using actiontest::Ids;
using IdList = std::vector<std::string>;

// Runs action 3610, which picks objects from a drawing by criteria, and follows its finds to a
// target drawing or, without one, to the step's report section. SetUp writes three points and a
// square placed so that a search by id and a search by position overlap in one point. The tests
// cover how the two are combined, what happens when nothing is found, and the action's own
// catalogue entry.
class FindObjects : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        std::filesystem::create_directories(Path("maps"));
        m_points = Path("maps/points.dra");
        actiontest::WriteObjects(
            m_points, {{ObjectPoint, "A1", "1 1"}, {ObjectPoint, "B1", "5 5"}, {ObjectPoint, "A2", "9 9"}});
        m_box = Path("maps/box.dra");
        // The square from (0, 0) to (6, 6) holds A1 at (1, 1) and B1 at (5, 5) but not A2 at (9,
        // 9), while the pattern A* matches A1 and A2. Because the two sets differ, every way of
        // combining them gives its own result.
        actiontest::WriteObjects(m_box, {{ObjectPolygon, "R", "0 0, 0 6, 6 6, 6 0, 0 0"}});
    }
    std::string m_points, m_box;
};

TEST_F(FindObjects, FoundObjectsGoToTheTargetOrTheReport) {
    const std::string found = Path("maps/found.dra");
    ASSERT_EQ(Run({"code=3610\nsource=" + m_points + "\ntarget=" + found + "\ncriteria=id=A*\n"}),
              kActionDone);
    EXPECT_EQ(Ids(found), (IdList{"A1", "A2"}));

    // Without a target of its own the step lists the finds in its report section.
    ASSERT_EQ(Run({"code=3610\nsource=" + m_points + "\ncriteria=id=A*\n"}), kActionDone);
    const std::string report = Path("report.ini");
    EXPECT_EQ(Read(report, "step 1", "objects"), "2");
    EXPECT_EQ(Read(report, "step 1", "object 1"), "A1");
    EXPECT_EQ(Read(report, "step 1", "object 2"), "A2");
    // The test asks only that an address is given for the second find, not what it says.
    EXPECT_NE(Read(report, "step 1", "address 2"), "(missing)");
    EXPECT_EQ(Ids(m_points), (IdList{"A1", "B1", "A2"})) << "the source is unchanged";
}

TEST_F(FindObjects, CombinationAndReferenceFilesAreTheSteps) {
    struct Row {
        const char* combination;
        IdList expected;
    };
    // The id criterion gives A1 and A2, the square gives A1 and B1. "and" leaves A1, "or" gives
    // all three, and "xor" drops the shared A1 and keeps B1 and A2. The finds come in the order of
    // the source drawing, not in the order of the criteria.
    const Row rows[] = {
        {"", {"A1"}}, // "and" when missing
        {"AND", {"A1"}},
        {"or", {"A1", "B1", "A2"}},
        {"xor", {"B1", "A2"}},
    };
    for (const Row& row : rows) {
        const std::string found = Path("maps/found.dra");
        // The target of the round before is removed, so its finds cannot pass for those of this
        // round.
        std::filesystem::remove(found);
        // An empty word leaves the key out of the script altogether, which tests the default and
        // not an empty value.
        const std::string combination =
            *row.combination ? std::string("combination=") + row.combination + "\n" : "";
        ASSERT_EQ(Run({"code=3610\nsource=" + m_points + "\ntarget=" + found + "\ncriteria=id=A*, inside\n" +
                       combination + "files=1\nfile 1=" + m_box + "\n"}),
                  kActionDone)
            << row.combination;
        EXPECT_EQ(Ids(found), row.expected) << row.combination;
    }
}

TEST_F(FindObjects, NothingFoundTellsTheUserAndFails) {
    const std::string found = Path("maps/found.dra");
    // The target already holds an object, so a search that emptied or replaced the file before
    // knowing its result would be noticed.
    actiontest::WriteObjects(found, {{ObjectPoint, "OLD", "0 0"}});
    const std::string step = "code=3610\nsource=" + m_points + "\ntarget=" + found + "\ncriteria=id=Z*\n";
    ASSERT_EQ(Run({step}), kActionFailed);
    EXPECT_EQ(Ids(found), (IdList{"OLD"})) << "the target stays as it was";
    // The expected text is built from the script file and section, and must quote the criteria
    // that found nothing. Comparing the whole list of messages also shows that the user is told
    // once.
    const std::string expected = FailedFindText(Path("steps.act"), "step 1");
    EXPECT_NE(expected.find("id=Z*"), std::string::npos) << expected;
    EXPECT_EQ(Texts(), (IdList{expected}));
    // An unknown combination word finds nothing.
    platform::ClearRecordedMessages();
    EXPECT_EQ(
        Run({"code=3610\nsource=" + m_points + "\ntarget=" + found + "\ncriteria=id=A*\ncombination=nand\n"}),
        kActionFailed);
    EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(FindObjects, RunsThroughTheActionCodeAndHasItsCatalogueEntry) {
    const std::string found = Path("maps/found.dra");
    // The value id=B* holds an equals sign of its own, which must survive when the comma-separated
    // keys are taken apart.
    ASSERT_EQ(RunActionCode(3610, "source=" + m_points + ",target=" + found + ",criteria=id=B*"),
              kActionDone);
    EXPECT_EQ(Ids(found), (IdList{"B1"}));

    ASSERT_TRUE(WriteActionParameterList(3610, Path("list.txt")));
    EXPECT_EQ(m_folder.read("list.txt"),
              "Last updated: 18/2/2001\r\nsource=  !required\r\ntarget=  !optional\r\n"
              "criteria=  !required\r\ncombination=  !default=and\r\n"
              "files=1  !optional\r\nfile 1=  !optional\r\n");
    ASSERT_TRUE(WriteActionCatalogue(Path("codes.txt")));
    for (const char* section : {"titles", "live", "vector"})
        EXPECT_EQ(Read(CatalogueIniPath(), section, "3610"), "Find objects") << section;
    EXPECT_EQ(Read(CatalogueIniPath(), "mono bitmap", "3610"), "(missing)");
}

} // namespace
