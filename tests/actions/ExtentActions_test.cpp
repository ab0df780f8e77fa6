// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCall.h"
#include "actions/ActionCatalogue.h"
#include "tests/actions/ActionFixture.h"
#include "tests/actions/DrawingText.h"

namespace {

using actiontest::ActionTest;

// Runs action 3310 as script steps and reads the result back from the report. The box goes into
// the section named after the step, so step 1 and step 2 of one script do not share keys, and a
// step that fails adds no box. The second test checks how the same action describes itself: its
// parameter list, its title and its line in the catalogue.
TEST_F(ActionTest, BoundingBoxGoesToTheStepsReportSection) {
    const std::string source = Path("maps/roads.dra");
    std::filesystem::create_directories(Path("maps"));
    actiontest::WriteObjects(source, {{ObjectLine, "R1", "1 3, 2 7"}, {ObjectPoint, "P1", "5 2"}});
    // The line spans x 1 to 2 and y 3 to 7 and the point lies at (5, 2), so the joint box is (1,
    // 2) to (5, 7). Max x and min y come from the point, which shows that both objects are
    // counted.
    ASSERT_EQ(Run({"code=3310\nsource=" + source + "\n"}), kActionDone);
    const std::string report = Path("report.ini");
    EXPECT_EQ(Read(report, "step 1", "min x"), "1.000000");
    EXPECT_EQ(Read(report, "step 1", "min y"), "2.000000");
    EXPECT_EQ(Read(report, "step 1", "max x"), "5.000000");
    EXPECT_EQ(Read(report, "step 1", "max y"), "7.000000");
    // A source that cannot be read fails its step, which writes no box.
    ASSERT_EQ(
        Run({"code=3310\nsource=" + source + "\n", "code=3310\nsource=" + Path("maps/none.dra") + "\n"}),
        kActionFailed);
    EXPECT_NE(MessageText.find("none.dra"), std::string::npos) << MessageText;
    EXPECT_EQ(Read(report, "step 2", "min x"), "(missing)");
}

TEST_F(ActionTest, BoundingBoxCatalogueEntry) {
    ASSERT_TRUE(WriteActionParameterList(3310, Path("list.txt")));
    EXPECT_EQ(m_folder.read("list.txt"), "Last updated: 24/3/2001\r\nsource=  !required\r\n");
    ASSERT_EQ(DispatchAction(3310, "", "", kActionTitle), kActionDone);
    EXPECT_EQ(TitleText, "Get bounding box");
    ASSERT_TRUE(WriteActionCatalogue(Path("codes.txt")));
    EXPECT_NE(m_folder.read("codes.txt").find("\r\n3310,yes,Get bounding box\r\n"), std::string::npos);
    // The action is in the general code list, yet it must stay out of these two sections.
    for (const char* section : {"live", "vector"})
        EXPECT_EQ(Read(CatalogueIniPath(), section, "3310"), "(missing)") << section;
}

} // namespace
