// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/SurfaceActionEntry.h"

#include "actions/ActionCatalogue.h"
#include "tests/actions/ActionFixture.h"

namespace {

using actiontest::ActionTest;

// Tests the path helper of the surface actions and the way registered action rows work beside the
// dispatcher. The fixture registers kRows before each of its tests and removes them afterwards. A
// run of 7203 goes through DispatchAction to RecordCall, which stores what it was given in the
// object behind Seen and returns the answer set there; the dispatcher turns that answer into a
// result code. Tests therefore set the answer before the dispatch and look at the record after it.
TEST(PrefixRelativePath, PutsTheFolderBeforeRelativePathsOnly) {
    struct Row {
        const char* path;
        const char* expected;
    };
    // A drive letter, a leading slash or a doubled separator keeps a path as it is, and an empty
    // path stays empty. A single leading backslash is dropped before the folder is put in front.
    const Row rows[] = {
        {"c:x", "c:x"},
        {"/x", "/x"}, // a path from this system's root
        {"", ""},
        {"x", "/maps/x"},
        {"data/hills.ter", "/maps/data/hills.ter"},
        {"\\hills.ter", "/maps/hills.ter"}, // a stored path from the root of its drive
        {"//host/hills.ter", "//host/hills.ter"},
        {"\\\\host\\hills.ter", "\\\\host\\hills.ter"},
    };
    for (const Row& row : rows) {
        // Old text must be replaced even where the expected result is empty.
        std::string result = "stale";
        PrefixRelativePath("/maps/", row.path, result);
        EXPECT_EQ(result, row.expected) << row.path;
        // The result still holds the text of the first call, so this also shows that the function
        // does not append to it.
        PrefixRelativePath("/maps", row.path, result);
        EXPECT_EQ(result, row.expected) << row.path << " (folder without its separator)";
    }
}

// What the test action saw of its call, and the answer it gives.
struct SeenCall {
    // The answer is set by a test and read by the action; the call, the run count and the values
    // read from the step go the other way.
    int runs = 0;
    TsurfaceCall call;
    std::string answer = "yes";
    double contourInterval = 0, minZ = 0;
    int32_t resolution = 0;
    std::string heightUnit, materials, vectorFile, unit;
};
// RecordCall receives nothing but the call, so it and the tests share their state through this
// single object.
SeenCall& Seen() {
    static SeenCall seen;
    return seen;
}

// Reads one or more keys through each kind of accessor. The second arguments are the defaults
// returned for absent keys, so a step without a contour interval records 10.
std::string RecordCall(TsurfaceCall& call) {
    SeenCall& seen = Seen();
    ++seen.runs;
    seen.call = call;
    seen.contourInterval = call.Real("contour interval", 10);
    seen.minZ = call.Real("min z", -1e8);
    seen.resolution = call.Integer("resolution", 5);
    seen.heightUnit = call.Lower("height unit", "metres");
    seen.materials = call.Text("materials", "");
    seen.vectorFile = call.File("vector file");
    return seen.answer;
}

// Only 7203 has something to run. The other two carry the titles that mean there is no action, an
// empty one and "no".
constexpr TsurfaceAction kRows[] = {
    {.code = 7203,
     .title = "Save terrain as contours",
     .updated = "22/3/2001",
     .parameterLines = "source=  !required\ntarget=  !required\ncontour interval=  !required",
     .run = RecordCall},
    {.code = 7204, .title = "", .updated = "30/12/2001"},
    {.code = 7205, .title = "no", .updated = "16/10/2002"},
};

// The entry with a test row of its own beside the dispatcher.
class SurfaceEntry : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        RegisterSurfaceActions(kRows);
        // The record outlives a test, so the run count, the answer and the values go back to their
        // defaults here.
        Seen() = {};
    }
    void TearDown() override {
        UnregisterSurfaceActions(kRows);
        ActionTest::TearDown();
    }
    // The step always says code=7203, even when a test dispatches another code with it: the code
    // passed to DispatchAction decides. The source dir is the folder for relative file names.
    std::string Script(const std::string& stepKeys) {
        return Write("surface.act", "[script]\ntype=action\nsource dir=" + Path("maps/") +
                                        "\n[step 1]\ncode=7203\n" + stepKeys);
    }
};

TEST_F(SurfaceEntry, AnswersBecomeTheDispatchResult) {
    // These queries need no script or step; each leaves its text in a global that is checked
    // before the next query.
    EXPECT_EQ(DispatchAction(7203, "", "", kActionTitle), kActionDone);
    EXPECT_EQ(TitleText, "Save terrain as contours");
    EXPECT_EQ(DispatchAction(7203, "", "", kActionDate), kActionDone);
    EXPECT_EQ(DateText, "22/3/2001");
    EXPECT_EQ(DispatchAction(7203, "", "", kActionAppliesTo), kActionDone);
    EXPECT_EQ(AppliesTo, "yes");
    EXPECT_EQ(DispatchAction(7203, "", "", kActionDialogue), kActionDone);
    // An empty title or "no" is no action.
    EXPECT_EQ(DispatchAction(7204, "", "", kActionTitle), kActionUnknown);
    EXPECT_EQ(DispatchAction(7205, "", "", kActionTitle), kActionUnknown);
    EXPECT_EQ(MessageText, "7205 is not a recognised action code");

    const std::string script = Script("source=" + Path("maps/hills.ter") + "\n");
    struct Row {
        const char* answer;
        int result;
    };
    // Of these answers only "yes" counts as success; a cancelled run is a failure like the others.
    for (const Row& row : {Row{"yes", kActionDone}, Row{"no", kActionFailed}, Row{"cancel", kActionFailed},
                           Row{"false", kActionFailed}}) {
        Seen().answer = row.answer;
        EXPECT_EQ(DispatchAction(7203, script, "step 1", kActionRun), row.result) << row.answer;
    }
    // One run for each answer in the loop, so the title, date, applies-to and dialogue queries did
    // not call the action.
    EXPECT_EQ(Seen().runs, 4);
}

TEST_F(SurfaceEntry, ACodeTheEntryDoesNotKnowAnswersNo) {
    EXPECT_EQ(DispatchAction(7150, "", "", kActionTitle), kActionUnknown);
    EXPECT_EQ(TitleText, "no");
    EXPECT_EQ(MessageText, "7150 is not a recognised action code");
    // Asking for the date of an unknown code still answers kActionDone, with "no" as the text,
    // whereas the title query answers kActionUnknown.
    EXPECT_EQ(DispatchAction(7150, "", "", kActionDate), kActionDone);
    EXPECT_EQ(DateText, "no");
    const std::string script = Script("");
    EXPECT_EQ(DispatchAction(7150, script, "step 1", kActionRun), kActionFailed);
    EXPECT_EQ(MessageText, "7150 is not a recognised action code");
    EXPECT_FALSE(WriteActionParameterList(7150, Path("list.txt")));
    EXPECT_FALSE(std::filesystem::exists(Path("list.txt")));
    // 7202 belongs to the dispatcher, not to the entry.
    const TsurfaceAction contours[] = {{.code = 7202, .title = "From the entry", .updated = "1/1/2001"}};
    RegisterSurfaceActions(contours);
    DispatchAction(7202, "", "", kActionTitle);
    EXPECT_NE(TitleText, "From the entry");
    // The rows are a local array, so they are taken out before it goes out of scope.
    UnregisterSurfaceActions(contours);
}

TEST_F(SurfaceEntry, RunReadsStraightKeysWithDefaultsAndTheNamedFilesThemselves) {
    // Gives the reference step 0:z a real value. Had the action followed it, the minimum would be
    // 55 and the materials text would be "55".
    Write("report.ini", "[step 0]\nz=55\n");
    const std::string terrain = Write("maps/hills.ter", "terrain");
    const std::string script = Script("source=" + terrain +
                                      "\nheight unit=Feet\nmin z=step 0:z\n"
                                      "materials=step 0:z\nvector file=roads.dra\n");
    // Set through the global because the script has no report file key; the dispatch has to write
    // this path into the script as well.
    ReportFile = Path("report.ini");
    ASSERT_EQ(DispatchAction(7203, script, "step 1", kActionRun), kActionDone);
    const SeenCall& seen = Seen();
    // Neither this nor the resolution is in the step, so both are the defaults RecordCall asked
    // for.
    EXPECT_EQ(seen.contourInterval, 10);
    EXPECT_EQ(seen.resolution, 5);
    EXPECT_EQ(seen.heightUnit, "feet");
    // A reference to an earlier step stays the text it is.
    EXPECT_NE(seen.minZ, 55);
    EXPECT_EQ(seen.materials, "step 0:z");
    // The bare file name was completed with the script's source dir.
    EXPECT_EQ(seen.vectorFile, Path("maps/roads.dra"));
    // A surface action reads and writes the named file itself, and learns the report file
    // from the script.
    EXPECT_EQ(seen.call.source, terrain);
    // The step names no target, so the source serves as both.
    EXPECT_EQ(seen.call.target, terrain);
    EXPECT_FALSE(std::filesystem::exists(Path("temp/source.ter")));
    EXPECT_EQ(seen.call.reportFile, Path("report.ini"));
    EXPECT_EQ(Read(script, "script", "report file"), Path("report.ini"));
    EXPECT_EQ(seen.call.sourceDir, Path("maps/"));
    // No target dir is given in the script, so the base folder is used.
    EXPECT_EQ(seen.call.targetDir, BaseFolder);
}

TEST_F(SurfaceEntry, ParameterListAndCatalogue) {
    ASSERT_TRUE(WriteActionParameterList(7203, Path("list.txt")));
    // The row's text is parted by plain line feeds and has none at its end; the written list turns
    // them into carriage return and line feed pairs and closes the last line too.
    EXPECT_EQ(m_folder.read("list.txt"),
              "Last updated: 22/3/2001\r\nsource=  !required\r\ntarget=  !required\r\n"
              "contour interval=  !required\r\n");
    ASSERT_TRUE(WriteActionCatalogue(Path("codes.txt")));
    const std::string catalogue = m_folder.read("codes.txt");
    // 7202 is the dispatcher's own action of the category.
    EXPECT_NE(
        catalogue.find("7200,Contours\r\n7202,yes,Save contours as polygons\r\n7203,yes,Save terrain as "
                       "contours\r\n"),
        std::string::npos);
    // A row with an empty title is left out of the catalogue.
    EXPECT_EQ(catalogue.find("7204,"), std::string::npos);
    const std::string codes = CatalogueIniPath();
    // The title is entered in the ini file, but the code stands in none of the four sections
    // below.
    EXPECT_EQ(Read(codes, "titles", "7203"), "Save terrain as contours");
    for (const char* section : {"live", "vector", "mono bitmap", "colour bitmap"})
        EXPECT_EQ(Read(codes, section, "7203"), "(missing)") << section;
}

} // namespace
