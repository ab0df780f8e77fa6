// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCall.h"
#include "base/nKTdlg.h"
#include "base/npWait.h"
#include "render/nDrawText.h"
#include "styles/nStyleWrite.h"
#include "tests/actions/ActionFixture.h"
#include "tests/actions/DrawingText.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/OgrTool.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"
#include "vectortools/TSplit.h"

#include <QLabel>
#include <QPushButton>

#include <filesystem>

namespace {

// One object read back: kind, style, text (name), the vertices with their flags, text height.
struct Seen {
    int kind = 0;
    int style = 0;
    std::string name;
    std::vector<std::tuple<double, double, int>> vertices;
    // Height and angle are read for text objects only and stay 0 for the other kinds.
    double height = 0;
    int angle = 0;
};

// Reads a drawing into plain values, in file order, so that tests can compare them after the file
// is closed. A drawing that cannot be opened gives an empty list, which the size checks of the
// tests then report.
std::vector<Seen> ReadBack(const std::string& path) {
    std::vector<Seen> objects;
    Tvector in;
    if (!in.Open(path))
        return objects;
    // One record is filled again for each object, so everything a test needs is copied into Seen
    // before the next read. The loop ends when ReadObject has no further object to give.
    for (gobRecPtr object = NewObjectRecord(); in.ReadObject(object.get());) {
        Seen each{object->kind, object->styleNumber, GetObjectString(object->name), {}, 0, 0};
        // The vertices form a linked list starting in the record itself and ending at a null next
        // pointer.
        for (const gobNodeRec* v = object->first.get(); v; v = v->next.get())
            each.vertices.emplace_back(v->x.ToDouble(), v->y.ToDouble(), v->flag);
        if (object->kind == ObjectText) {
            each.height = TextObjectHeight(*object);
            each.angle = TextObjectAngle(*object);
        }
        objects.push_back(std::move(each));
    }
    return objects;
}

class FrontEndActions : public actiontest::ActionTest {
protected:
    void TearDown() override {
        // Progress windows may still be open when a test ends. They are closed until none is left,
        // before the base class tears down, so that they do not carry over into the next test.
        while (ProgressWindow())
            ProgressClose();
        ActionTest::TearDown();
    }
    // A drawing of lines with the given styles, each a short line; ids "o1", "o2" ...
    std::string Drawing(const std::string& name, const std::vector<int>& styles,
                        const std::string& coordinates = "0 0, 10 20") {
        const std::string path = Path(name);
        // Names such as in/one.dra contain a folder, which must exist before the drawing can be
        // created in it.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        Tvector out;
        EXPECT_TRUE(out.CreateFile(path));
        int number = 0;
        for (const int style : styles) {
            gobRecPtr object = ObjectFromText(ObjectLine, coordinates);
            object->styleNumber = style;
            // The ids count up in the order of the styles, so styles 3, 12, 3 give o1, o2 and o3.
            // Tests use the ids to tell objects of the same style apart.
            SetObjectString(object->id, "o" + std::to_string(++number));
            // The bounding box has to follow from the vertices before the object is written, since
            // the record is stored as it stands.
            RecalcObjectExtents(object.get());
            EXPECT_TRUE(out.WriteObject(object.get()));
        }
        out.Close();
        return path;
    }
    // Builds the key list for action 3220. The target is the same file on every call, so a test
    // that runs the action again reads the newest grid, not a sum of the runs.
    std::string Duplicates(const std::string& source, const std::string& keys) {
        return "source=" + source + ",target=" + Path("out/grid.dra") + "," + keys;
    }
};

TEST_F(FrontEndActions, DuplicatesAreWrittenColumnByColumnAtTheSpacing) {
    const std::string source = Drawing("in/one.dra", {7});
    ASSERT_EQ(RunActionCode(3220, Duplicates(source, "columns=3,rows=2,column spacing=100,row spacing=100")),
              kActionDone);
    const std::vector<Seen> copies = ReadBack(Path("out/grid.dra"));
    ASSERT_EQ(copies.size(), 6u) << "no lines or labels were asked for";
    // The row changes fastest: copy k stands in column k / 2 and row k % 2. Copy 3 is in column 1
    // and row 1, hence at (100, 100), and copy 4 starts the third column at (200, 0).
    const std::pair<double, double> offsets[] = {{0, 0},     {0, 100}, {100, 0},
                                                 {100, 100}, {200, 0}, {200, 100}};
    for (size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(copies[k].kind, ObjectLine);
        EXPECT_EQ(copies[k].style, 7);
        ASSERT_EQ(copies[k].vertices.size(), 2u);
        // The source line starts at (0, 0), so its first vertex shows the offset itself. The
        // second starts from (10, 20) and shows that the copy is shifted without being stretched.
        EXPECT_DOUBLE_EQ(std::get<0>(copies[k].vertices[0]), offsets[k].first);
        EXPECT_DOUBLE_EQ(std::get<1>(copies[k].vertices[0]), offsets[k].second);
        EXPECT_DOUBLE_EQ(std::get<0>(copies[k].vertices[1]), 10 + offsets[k].first);
        EXPECT_DOUBLE_EQ(std::get<1>(copies[k].vertices[1]), 20 + offsets[k].second);
    }
}

TEST_F(FrontEndActions, GridLinesNeedTwoCellsAndKeepTheirInnerVertices) {
    // The source's centre is (5, 10): the grid starts there.
    const std::string source = Drawing("in/one.dra", {1});
    // The two spellings show that the case of the word does not matter for these keys.
    const std::string lines = ",with horizontal lines=yes,with vertical lines=YES";
    ASSERT_EQ(
        RunActionCode(3220, Duplicates(source, "columns=3,rows=1,column spacing=50,row spacing=50" + lines)),
        kActionDone);
    // The drawing file marks the two ends of every line itself; the inner vertices are marked
    // as kept points by the grid.
    std::vector<Seen> objects = ReadBack(Path("out/grid.dra"));
    // The grid line is written before the three copies, so it is objects[0]. It joins the column
    // centres at x 5, 55 and 105, all at y 10.
    ASSERT_EQ(objects.size(), 1u + 3u) << "one horizontal line, no vertical line with a single row";
    ASSERT_EQ(objects[0].kind, ObjectLine);
    ASSERT_EQ(objects[0].vertices.size(), 3u);
    // The inner vertex lies one column spacing from the start, 5 + 50 = 55, and 16 is the flag of
    // a kept point.
    EXPECT_EQ(objects[0].vertices[1], std::make_tuple(55.0, 10.0, 16));
    EXPECT_EQ(std::get<0>(objects[0].vertices[0]), 5);
    EXPECT_EQ(std::get<0>(objects[0].vertices[2]), 105);

    ASSERT_EQ(
        RunActionCode(3220, Duplicates(source, "columns=1,rows=2,column spacing=50,row spacing=50" + lines)),
        kActionDone);
    objects = ReadBack(Path("out/grid.dra"));
    // With one column and two rows the line runs upwards from y 10 to y 10 + 50 = 60. It has just
    // its two ends, so there is no inner vertex to mark.
    ASSERT_EQ(objects.size(), 1u + 2u) << "one vertical line, no horizontal line with a single column";
    ASSERT_EQ(objects[0].vertices.size(), 2u);
    EXPECT_EQ(std::get<1>(objects[0].vertices[0]), 10);
    EXPECT_EQ(std::get<1>(objects[0].vertices[1]), 60);
}

TEST_F(FrontEndActions, LabelsGiveTheOffsetsInTheUnit) {
    // A source centred on (3000, 1000) metres.
    const std::string source = Drawing("in/one.dra", {1}, "2990 990, 3010 1010");
    struct Case {
        const char* label;
        std::string keys;
        std::vector<std::string> texts;
        double height;
    };
    // The column labels come first, then the row labels. In the first case the centre at 3000 m
    // gives 3, 4 and 5 Km, while the row label reads 1.0 Km because its spacing of 0.5 needs a
    // decimal. In yards 3000 / 0.914401828 is 3280.8, shown as 3281. A label frequency of 2 keeps
    // columns 0, 2 and 4 and rows 0 and 2. Without a label height key the height is 10, while a
    // height of 0 has it derived from the spacings.
    const Case cases[] = {
        {"kilometres from the centre",
         "columns=3,rows=1,column spacing=1,row spacing=0.5,units=kilometres",
         {"3 Km", "4 Km", "5 Km", "1.0 Km"},
         10},
        {"zero based metres, height from the spacings",
         "columns=2,rows=2,column spacing=120,row spacing=60,zero-based labels=yes,label height=0",
         {"0 m", "120 m", "0 m", "60 m"},
         5},
        {"yards",
         "columns=1,rows=1,column spacing=10,row spacing=10,units=yards",
         {"3281 yds", "1094 yds"},
         10},
        {"every second column and row",
         "columns=5,rows=3,column spacing=1,row spacing=1,zero-based labels=yes,"
         "label frequency=2,units=feet",
         {"0 ft", "2 ft", "4 ft", "0 ft", "2 ft"},
         10},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        ASSERT_EQ(RunActionCode(3220, Duplicates(source, each.keys + ",with labels=yes")), kActionDone);
        std::vector<std::string> texts;
        double height = 0;
        // Grid copies are lines and are passed over, so the texts compared are the labels alone,
        // in file order.
        for (const Seen& object : ReadBack(Path("out/grid.dra"))) {
            if (object.kind != ObjectText)
                continue;
            texts.push_back(object.name);
            // The height left after the loop is that of the last label, which stands for the
            // others.
            height = object.height;
        }
        EXPECT_EQ(texts, each.texts);
        EXPECT_NEAR(height, each.height, 1e-6);
    }
}

TEST_F(FrontEndActions, YardLabelsUseTheProgramsYard) {
    // 1 yard = 0.914401828 m: a centre at 914.401828 m is 1000 yards.
    const std::string source = Drawing("in/one.dra", {1}, "904.401828 0, 924.401828 0");
    ASSERT_EQ(RunActionCode(3220, Duplicates(source, "columns=2,rows=1,column spacing=0.5,row spacing=1,"
                                                     "units=yards,with labels=yes")),
              kActionDone);
    std::vector<Seen> objects = ReadBack(Path("out/grid.dra"));
    // Two copies come first, then two column labels and one row label, so objects 2 and 3 are the
    // labels of the two columns.
    ASSERT_EQ(objects.size(), 2u + 2u + 1u);
    const Seen& first = objects[2];
    const Seen& second = objects[3];
    EXPECT_EQ(first.name, "1000.0 yds");
    EXPECT_EQ(second.name, "1000.5 yds");
    // Half a yard is 0.457200914 m. The international yard of 0.9144 m would give 0.4572, a
    // difference of about 9e-7 that still falls within this tolerance, so it is the label text
    // above that pins the yard down.
    EXPECT_NEAR(std::get<0>(second.vertices[0]) - std::get<0>(first.vertices[0]), 0.5 * 0.914401828, 1e-6);
}

TEST_F(FrontEndActions, SeparatingStylesWritesOneFilePerStyleSortedAsText) {
    const std::string source = Drawing("in/mixed.dra", {3, 12, 3});
    // The slash at the end marks the target as a folder. A target that names a drawing opens the
    // dialogue instead, as a later test shows.
    ASSERT_EQ(RunActionCode(3223, "source=" + source + ",target=" + Path("parts/")), kActionDone);
    EXPECT_EQ(ReadBack(Path("parts/12.dra")).size(), 1u);
    EXPECT_EQ(ReadBack(Path("parts/3.dra")).size(), 2u);
    EXPECT_EQ(actiontest::Ids(Path("parts/3.dra")), (std::vector<std::string>{"o1", "o3"}));
    // Counting the folder's entries makes sure that no file beyond those two styles is left there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("parts")), {}), 2);
}

TEST_F(FrontEndActions, StyleNamesNeverLeaveTheChosenFolder) {
    // The position in the list gives the style number, starting at 0: roads is 0, ../escape is 1,
    // a/b is 2 and a_b is 3. The second and third hold characters that would lead into another
    // folder if used in a file name as they are.
    const std::string list = Write("sets/names.txt", "roads, 0, 0, 0\n../escape, 0, 0, 0\na/b, 0, 0, 0\n"
                                                     "a_b, 0, 0, 0\n");
    const std::string styles = Path("sets/names.stl");
    ASSERT_TRUE(ImportStyleList(list, styles));
    const std::string source = Drawing("in/named.dra", {0, 1, 2, 3, 0});
    ASSERT_EQ(RunActionCode(3223, "source=" + source + ",target=" + Path("parts/") + ",styles=" + styles),
              kActionDone);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Path("parts")))
        files.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted for the comparison.
    std::sort(files.begin(), files.end());
    // Dots and slashes in a style name become underscores, which turns ../escape into ___escape
    // and a/b into a_b. The style really called a_b then meets a name already taken and gets a
    // number, so the objects of two styles do not end up in one file.
    EXPECT_EQ(files, (std::vector<std::string>{"___escape.dra", "a_b.dra", "a_b_2.dra", "roads.dra"}));
    EXPECT_EQ(ReadBack(Path("parts/roads.dra")).size(), 2u);
    // From the folder parts the name ../escape would lead here.
    EXPECT_FALSE(std::filesystem::exists(Path("escape.dra")));
}

TEST_F(FrontEndActions, SeparatingIntoAnotherFormatGivesThatFormat) {
    // The files are read back with the ogrinfo tool and not with the program's own readers, so a
    // mistake shared by writer and reader would still show.
    REQUIRE_OGR_TOOL("ogrinfo");
    const std::string source = Drawing("in/mixed.dra", {3, 12, 3});
    for (const std::string format : {"shp", "mif"}) {
        SCOPED_TRACE(format);
        // Each format gets a folder of its own, so files of the first round cannot be taken for
        // results of the second.
        const std::string folder = Path(format + "/");
        ASSERT_EQ(RunActionCode(3223, "source=" + source + ",target=" + folder + ",format=" + format),
                  kActionDone);
        // The reference reader sees the objects of each style as lines.
        for (const auto& [style, count] : {std::pair<const char*, size_t>{"3", 2}, {"12", 1}}) {
            // The file name is made of the style number and the format's extension, such as 3.shp
            // with two objects and 12.shp with one.
            const std::vector<testsupport::OgrFeature> features =
                testsupport::OgrFeatures(folder + style + "." + format);
            ASSERT_EQ(features.size(), count) << style;
            for (const auto& feature : features)
                EXPECT_EQ(feature.wkt.rfind("LINESTRING", 0), 0u) << feature.wkt;
        }
    }
}

TEST_F(FrontEndActions, ADrawingAsTargetOpensTheDialogue) {
    const std::string source = Drawing("in/mixed.dra", {3, 12, 3});
    std::string caption;
    // The handler must be set before the action runs, because the dialogue blocks the call until
    // it is closed. The lambda runs within that call, so it may hold the local variables by
    // reference.
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        caption = shell->windowTitle().toStdString();
        auto* frame = dynamic_cast<TSplit*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->Label1->text().toStdString(), source);
        EXPECT_FALSE(shell->OKBut->isEnabled()) << "no folder yet";
        frame->SetFolder(Path("chosen/"));
        // The folder is set from code and not by the user, so the OK button is brought up to date
        // before it is checked and clicked.
        frame->UpdateOk();
        EXPECT_TRUE(shell->OKBut->isEnabled());
        shell->OKBut->click();
    });
    ASSERT_EQ(RunActionCode(3223, "source=" + source + ",target=" + Path("out/whole.dra")), kActionDone);
    EXPECT_EQ(caption, "Divide DRA file");
    // The objects go to the folder chosen in the dialogue. The drawing named as target served to
    // open the dialogue and is not written.
    EXPECT_EQ(ReadBack(Path("chosen/3.dra")).size(), 2u);
    EXPECT_FALSE(FileIsThere(Path("out/whole.dra")));

    // Leaving the target out opens the dialogue as well, and cancelling it counts as a failure of
    // the action.
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_EQ(RunActionCode(3223, "source=" + source), kActionFailed);
}

TEST_F(FrontEndActions, AFolderThatCannotBeMadeIsAnIllegalDirectory) {
    const std::string source = Drawing("in/mixed.dra", {3});
    // A plain file holds the name blocked, so no folder can be made below it.
    Write("blocked", "a file where the folder should be");
    EXPECT_EQ(RunActionCode(3223, "source=" + source + ",target=" + Path("blocked/sub/")), kActionFailed);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"illegal directory"}));
}

} // namespace
