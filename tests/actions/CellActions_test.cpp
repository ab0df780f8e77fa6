// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/actions/ActionFixture.h"

#include "vector/btypes.h"
#include "vector/nVector.h"

namespace {

using actiontest::ActionTest;

// Runs the actions with codes 3214, 3215 and 3216 from one-step script files and checks the
// drawing each leaves on disk. Run wraps the keys of a step in a complete script and returns the
// action's result; Objects then reads the target back as pairs of kind and name. The three runs of
// the first test share one target, so the counts hold only if each run replaces what the former
// one wrote.
class CellActions : public ActionTest {
protected:
    int Run(const std::string& step) {
        return RunActionScript(Write("cells.act", "[script]\ntype=action\nno waiting=yes\nreport file=" +
                                                      Path("report.ini") + "\nsteps=1\n[step 1]\n" + step));
    }
    // The kind and name of each object of the file, in file order.
    std::vector<std::pair<int, std::string>> Objects(const std::string& file) {
        std::vector<std::pair<int, std::string>> objects;
        Tvector input;
        // A file that does not open gives an empty list, so a missing target shows up as a wrong
        // count.
        if (!input.Open(file))
            return objects;
        // One record is reused for each read, so kind and name are copied out before the next read
        // overwrites them.
        gobRecPtr object = NewObjectRecord();
        while (input.ReadObject(object.get()))
            objects.emplace_back(object->kind, GetObjectString(object->name));
        return objects;
    }
};

TEST_F(CellActions, EachActionWritesItsTarget) {
    const std::string target = Path("out/cells.dra");
    // Cells that overlap the edge still count: 100 / 30 needs 4 columns and 50 / 20 needs 3 rows.
    ASSERT_EQ(Run("code=3214\ntarget=" + target +
                  "\ntype=Rectangle\nwidth=30\nheight=20\nmin x=0\nmin y=0\nmax x=100\nmax y=50\n"),
              kActionDone);
    const auto rectangles = Objects(target);
    ASSERT_EQ(rectangles.size(), 12u); // 4 columns of 3 rows
    EXPECT_EQ(rectangles.front(), std::make_pair(int(ObjectPolygon), std::string("A0")));
    // The letter is the column and the digit the row from 0, so the last of 4 by 3 cells is D2.
    EXPECT_EQ(rectangles.back().second, "D2");

    ASSERT_EQ(Run("code=3215\ntarget=" + target + "\nedge=25\nmin x=0\nmin y=0\nmax x=100\nmax y=50\n"),
              kActionDone);
    EXPECT_EQ(Objects(target).size(), 5u + 3u) << "4 by 2 squares need 5 vertical and 3 horizontal lines";

    ASSERT_EQ(Run("code=3216\ntarget=" + target + "\nx=10\ny=10\nwidth=5\nradius=10\n"), kActionDone);
    const auto bands = Objects(target);
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands.back().second, "4");
}

TEST_F(CellActions, NothingWrittenIsAFailureAndKeepsTheOldTarget) {
    const std::string target = Write("out/cells.dra", "old");
    EXPECT_EQ(Run("code=3214\ntarget=" + target + "\ntype=hexagon\nmin x=0\nmin y=0\nmax x=100\nmax y=50\n"),
              kActionFailed);
    EXPECT_NE(MessageText.find("invalid parameters"), std::string::npos) << MessageText;
    EXPECT_EQ(m_folder.read("out/cells.dra"), "old");
    // This step names no target at all, which must fail as well.
    EXPECT_EQ(Run("code=3215\nedge=10\nmin x=0\nmin y=0\nmax x=10\nmax y=10\n"), kActionFailed);
}

} // namespace
