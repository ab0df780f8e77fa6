// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCatalogue.h"
#include "actions/SurfaceActionEntry.h"
#include "surface/nsTer.h"
#include "base/nFilePick2.h"
#include "surface/nsTransform.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/ModalScript.h"
#include "tests/vector/ObjectText.h"
#include "vector/bReadDRA.h"

namespace {

using actiontest::ActionTest;

// Runs the actions that create, trim, merge, combine and shift surfaces, and reads the resulting
// grids back. Terrain writes a source whose heights tell which column and row they came from, the
// action runs from a script or through its dialogue, and Load opens the result for comparison.
// Some tests write their own script because the action needs a source dir in the script's head.
class SurfaceEditActions : public ActionTest {
protected:
    // A ".ter" of columns x rows points, cell apart, from (x, y), heights c + 1000 r.
    std::string Terrain(const std::string& name, double x, double y, double cell, int columns, int rows,
                        double offset = 0) {
        // Names may contain folders, such as "tiles/west.ter", so the parent folder is made first.
        // The null value -999 can't be mistaken for a height, as these start at 0 or at the
        // offset. With fewer than 1000 columns each height is unique: 2003 can only be column 3 of
        // row 2.
        const std::string path = Path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        nsTer::Tter grid;
        EXPECT_TRUE(grid.Create(path, x, y, cell, columns, rows, -999));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                grid.WriteCell(c, r, offset + c + 1000 * r);
        EXPECT_TRUE(grid.Close());
        return path;
    }
    // A result grid with its main header values copied out. The file stays open inside it, as at()
    // reads cells on demand.
    struct Grid {
        int columns = 0, rows = 0;
        double xMin = 0, yMin = 0, cell = 0, nullValue = 0;
        double at(int c, int r) {
            double value = 0;
            file.ReadCell(value, c, r);
            return value;
        }
        nsTer::Tter file;
    };
    // Fills a Grid passed in instead of returning one, because ASSERT_TRUE needs a void function.
    // A failed open ends only Load; the calling test goes on with the zeros of an unfilled Grid.
    static void Load(Grid& grid, const std::string& path) {
        ASSERT_TRUE(grid.file.Open(path)) << path;
        grid.columns = grid.file.Columns();
        grid.rows = grid.file.Rows();
        grid.xMin = grid.file.XMin();
        grid.yMin = grid.file.YMin();
        grid.cell = grid.file.Header().cellWidth;
        grid.nullValue = grid.file.NullValue();
    }
};

// Only the target is given, so the grid is trimmed in place. The 120 x 80 source is larger than 50
// x 50 both ways, so the size shows the default window, while the cell of 20 and the null value
// are taken from the grid itself.
TEST_F(SurfaceEditActions, TrimWithoutWindowKeysCuts50By50FromTheOriginAtItsOwnCell) {
    const std::string target = Terrain("maps/big.ter", 0, 0, 20, 120, 80);
    ASSERT_EQ(Run({"code=7502\ntarget=" + target + "\n"}), kActionDone);
    Grid grid;
    Load(grid, target);
    EXPECT_EQ(grid.columns, 50);
    EXPECT_EQ(grid.rows, 50);
    EXPECT_EQ(grid.xMin, 0);
    EXPECT_EQ(grid.cell, 20);
    EXPECT_EQ(grid.nullValue, -999);
    // Column 49 of row 49 still has its own height, which shows that the cut starts at the first
    // column and row.
    EXPECT_EQ(grid.at(49, 49), 49 + 49000);
}

// West covers x from 0 to 100 and east from 100 to 200, sharing the column at 100. East's heights
// are raised by 500, so a merged cell shows which file it came from.
TEST_F(SurfaceEditActions, MergeTakesTheListedFilesInTheSourceFolder) {
    Terrain("tiles/west.ter", 0, 0, 10, 11, 3);
    Terrain("tiles/east.ter", 100, 0, 10, 11, 3, 500);
    const std::string target = Path("out/merged.ter");
    std::filesystem::create_directories(Path("out"));
    // The files are listed by bare name and looked up in the source dir of the script's head.
    const std::string script = Write("merge.act", "[script]\ntype=action\nsource dir=" + Path("tiles/") +
                                                      "\n[step 1]\ncode=7501\ntarget=" + target +
                                                      "\nfiles=2\nfile 1=east.ter\nfile 2=west.ter\nstep=10\n"
                                                      "cols=25\nrows=3\nnull value=-5\n");
    ASSERT_EQ(DispatchAction(7501, script, "step 1", kActionRun), kActionDone);
    Grid grid;
    Load(grid, target);
    EXPECT_EQ(grid.columns, 25);
    EXPECT_EQ(grid.at(3, 1), 3 + 1000);
    // East gives 500 + 0 + 2000 = 2500 here, where west would give 10 + 2000 = 2010.
    EXPECT_EQ(grid.at(10, 2), 500 + 2000); // x = 100 lies on both: east is listed first
    // Column 24 is at x = 240, beyond both tiles, and takes the null value of the step, not the
    // -999 of the sources.
    EXPECT_EQ(grid.at(24, 0), -5);
}

TEST_F(SurfaceEditActions, CombineAnswersNoAndLeavesTheTargetForAnInvalidEquation) {
    const std::string a = Terrain("maps/a.ter", 0, 0, 50, 3, 3);
    // Plain text instead of a grid, so that any write to the target would show.
    const std::string target = Write("maps/out.ter", "previous grid");
    const std::string steps = "files=3\nfile 1=" + a + "\nfile 2=" + a + "\nfile 3=" + a + "\ncols=3\nrows=3\n";
    // Rewrites the script with another equation for each call; all other keys stay the same.
    const auto run = [&](const std::string& equation) {
        const std::string script = Write("combine.act", "[script]\ntype=action\n[step 1]\ncode=7503\ntarget=" +
                                                            target + "\n" + steps + "equation=" + equation + "\n");
        return DispatchAction(7503, script, "step 1", kActionRun);
    };
    // Three files are listed, so the letter D has no file to stand for.
    EXPECT_EQ(run("D"), kActionFailed);
    EXPECT_EQ(m_folder.read("maps/out.ter"), "previous grid");
    ASSERT_EQ(run("(A+B)/2"), kActionDone);
    Grid grid;
    Load(grid, target);
    EXPECT_EQ(grid.columns, 3);
    // A and B are the same file, so their mean is the height itself: (1002 + 1002) / 2 = 1002.
    EXPECT_EQ(grid.at(2, 1), 2 + 1000);
}

// Three actions in turn. The blank grid shows the defaults for keys left out, a cell of 50 among
// them; the other two start from one hills grid of 101 x 101 points.
TEST_F(SurfaceEditActions, BlankShiftAndTrimToVector) {
    const std::string blank = Path("maps/blank.ter");
    std::filesystem::create_directories(Path("maps"));
    ASSERT_EQ(Run({"code=7304\ntarget=" + blank + "\ncols=4\nrows=2\nnull value=-7\nmin x=10\n"}), kActionDone);
    {
        Grid grid;
        Load(grid, blank);
        EXPECT_EQ(grid.columns, 4);
        EXPECT_EQ(grid.rows, 2);
        EXPECT_EQ(grid.cell, 50);
        EXPECT_EQ(grid.xMin, 10);
        EXPECT_EQ(grid.nullValue, -7);
        // A blank surface is filled with height 0, not with its null value -7.
        EXPECT_EQ(grid.at(3, 1), 0);
    }
    const std::string source = Terrain("maps/hills.ter", 0, 0, 50, 101, 101);
    const std::string moved = Path("maps/moved.ter");
    ASSERT_EQ(Run({"code=7510\nsource=" + source + "\ntarget=" + moved +
                   "\nshift x=100\nhorizontal multiply=2\nvertical multiply=-1\n"}),
              kActionDone);
    {
        Grid grid;
        Load(grid, moved);
        // The origin 0 moves to 100 and not to 200: the shift isn't doubled by the horizontal
        // multiply. The cell grows from 50 to 100, and the height 1002 is only turned to -1002.
        EXPECT_EQ(grid.xMin, 100);
        EXPECT_EQ(grid.cell, 100);
        EXPECT_EQ(grid.at(2, 1), -1002);
    }
    draFileRecPtr file;
    ASSERT_TRUE(CreateDrawingFile(file, Path("maps/area.dra")));
    // Neither end lies on a grid line of the source, which has one every 50, so the trim has to
    // round.
    auto line = ObjectFromText(1, "1012.3 1012.3, 1987.6 1987.6");
    ASSERT_TRUE(WriteDrawingObject(file.get(), line.get()));
    // The drawing is closed before the trim step reads it.
    CloseDrawingFile(file);
    const std::string trimmed = Path("maps/trimmed.ter");
    const std::string script = Write("trim.act", "[script]\ntype=action\nsource dir=" + Path("maps/") +
                                                     "\n[step 1]\ncode=7531\nsource=" + source +
                                                     "\ntarget=" + trimmed + "\nvector file=area.dra\n");
    ASSERT_EQ(DispatchAction(7531, script, "step 1", kActionRun), kActionDone);
    Grid grid;
    Load(grid, trimmed);
    // The left end of the line, 1012.3, goes down to the grid line at 1000.
    EXPECT_EQ(grid.xMin, 1000);
    EXPECT_EQ(grid.columns, 20);
}

TEST_F(SurfaceEditActions, TheShiftDialogueActionOpensOnTheSource) {
    const std::string source = Terrain("maps/hills.ter", 0, 0, 10, 5, 5);
    // The picker's answer below is a bare file name; the remembered folder is what puts it into
    // maps.
    RememberLocation(kGeneralPickSlot, Path("maps"));
    std::string title;
    // Two modal windows are answered in order: OK in the shift dialogue leads to the file picker
    // for the target. The title is captured by reference, so it is declared before the script.
    testsupport::ModalScript script({[&](QWidget* modal) {
                                         title = modal->windowTitle().toStdString();
                                         auto* frame = testsupport::HostedFrameOf<TsTransform>(modal);
                                         ASSERT_NE(frame, nullptr);
                                         frame->UpEdit->setText("7");
                                         static_cast<TKTdlg*>(modal)->OKBut->click();
                                     },
                                     testsupport::TypeIntoPicker("raised.ter")});
    ASSERT_EQ(Run({"code=7528\nsource=" + source + "\n"}), kActionDone);
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_EQ(title, "Shift and multiply surface");
    Grid grid;
    Load(grid, Path("maps/raised.ter"));
    // Only the rise was filled in, so column 2 of row 3 goes from 3002 to 3009 and is not moved or
    // multiplied.
    EXPECT_EQ(grid.at(2, 3), 7 + 2 + 3000);
}

// Some titles occur twice, such as "Trim surface" for 7502 and 7531, so the catalogue is searched
// for code and title together.
TEST_F(SurfaceEditActions, TheRowsAreInTheCatalogue) {
    const struct {
        int32_t code;
        const char* title;
        const char* date;
    } rows[] = {
        {7304, "Create blank surface", "5/11/2002"},  {7501, "Merge and trim surfaces", "29/7/2002"},
        {7502, "Trim surface", "29/7/2002"},          {7503, "Combine data surfaces", "29/7/2002"},
        {7510, "Shift and/or multiply surface", "16/10/2002"}, {7531, "Trim surface", "16/5/2003"},
        {7521, "Combine surfaces dialogue", "29/7/2002"},      {7528, "Shift and/or multiply surface", "16/10/2002"},
        {7312, "Create blank surface dialogue", "15/9/2002"},  {7520, "Merge and trim surfaces", "29/7/2002"},
    };
    ASSERT_TRUE(WriteActionCatalogue(Path("codes.txt")));
    const std::string catalogue = m_folder.read("codes.txt");
    for (const auto& row : rows) {
        // Adds the code to each failure message, as the checks in this loop don't name it
        // themselves.
        SCOPED_TRACE(row.code);
        EXPECT_EQ(DispatchAction(row.code, "", "", kActionTitle), kActionDone);
        EXPECT_EQ(TitleText, row.title);
        EXPECT_EQ(DispatchAction(row.code, "", "", kActionDate), kActionDone);
        EXPECT_EQ(DateText, row.date);
        EXPECT_NE(catalogue.find(std::to_string(row.code) + ",yes," + row.title + "\r\n"), std::string::npos);
    }
    ASSERT_TRUE(WriteActionParameterList(7531, Path("list.txt")));
    EXPECT_EQ(m_folder.read("list.txt"),
              "Last updated: 16/5/2003\r\nsource=  !required\r\ntarget=  !required\r\nvector file=  !required\r\n");
}

} // namespace
