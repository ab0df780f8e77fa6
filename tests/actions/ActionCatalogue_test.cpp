// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCatalogue.h"

#include "actions/ActionCall.h"
#include "base/nFileUtils.h"
#include "platform/FileSystem.h"
#include "tests/actions/ActionFixture.h"

#include <filesystem>
#include <sstream>

namespace {

using actiontest::ActionTest;

// Checks the catalogue of actions: the text list of categories and codes, the codes.ini written
// with it, the names and parameter lists of single codes, and the titles a user may change. The
// fixture registers four sample entries that appear among the built-in actions, so the tests can
// look for known lines. ConversionDialogue is the dialogue routine of sample 3199, and what it
// writes is found again in the "Action 3199" section of codes.ini. The last tests reach the same
// writers through action codes 998 and 999.
void ConversionDialogue() {
    WriteDialogueSpecLine("Remove polygons smaller than,min,R,0");
    WriteDialogueSpecLine("Export object type,type,L,0,polygon,line,point");
    WriteCatalogueKey("import filter", "shp,dxf");
}

// A small table beside the built-in actions: layer letters, dialogue lines, a custom action.
constexpr TactionEntry kSample[] = {
    {.code = 3201,
     .title = "Sample join",
     .updated = "1/3/2001",
     .appliesTo = "lv",
     .parameterLines = "source=    !required\ntolerance=   !optional, default=0"},
    {.code = 3199, .title = "Sample conversion", .dialogue = ConversionDialogue},
    {.code = 4101, .title = "Sample bitmap conversion", .appliesTo = "mc"},
    {.code = 10001, .title = "Sample custom", .appliesTo = "v"},
};

// Splits a written file at its line ends and expects CR LF on each line, the last included. A line
// without CR fails the test but is still kept, so the comparisons that follow show the whole
// content.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << "lines end with CR LF: " << line;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class Catalogue : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        Register(kSample);
        m_codes = ConfigFolder + "codes.ini";
    }
    std::string m_codes;
};

TEST_F(Catalogue, TextListOfCategoriesAndActions) {
    Write("config/codes.ini", "[titles]\n1=stale\n");
    ASSERT_TRUE(WriteActionCatalogue(Path("codes.txt")));
    const std::vector<std::string> lines = Lines(m_folder.read("codes.txt"));
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "1000,Basics") << "no code below 1000 is listed";
    EXPECT_EQ(lines[1], "1100,Communications");
    EXPECT_EQ(lines[2], "1101,yes,Send command to Kartolo");
    EXPECT_EQ(lines[3], "1102,yes,Redraw Kartolo screen");
    EXPECT_EQ(lines[4], "1103,yes,Set report file");
    EXPECT_EQ(lines[5], "1104,yes,Run script");
    EXPECT_EQ(lines[6], "1105,yes,Action parameters dialogue");
    EXPECT_EQ(lines[7], "1106,yes,Register custom action");
    EXPECT_EQ(lines[8], "1107,yes,De-register custom action");
    EXPECT_EQ(lines[9], "1110,yes,Connect to internet");
    // Places are checked as well as words: 1110 stands at 9 and 1113 at 12, which leaves room for
    // exactly two lines between them.
    EXPECT_EQ(lines[12], "1113,yes,Upload file by FTP");
    EXPECT_EQ(lines[13], "1120,yes,Open HTTP server");
    EXPECT_EQ(lines[16], "1123,yes,HTTP download");
    EXPECT_EQ(lines[17], "1130,yes,Open DDE conversation");
    // Finds a line's place in the list. A difference of 1 between two places means that the action
    // stands directly below its category; if both lines were missing the difference would be 0 and
    // the check would fail.
    const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };
    EXPECT_NE(at("1500,Styles"), lines.end());
    EXPECT_EQ(at("1501,yes,Create style file") - at("1500,Styles"), 1);
    EXPECT_EQ(at("3201,yes,Sample join") - at("3200,Basic vector operations"), 1);
    EXPECT_EQ(at("4101,yes,Sample bitmap conversion") - at("4100,Import and export"), 1);
    EXPECT_EQ(at("8401,yes,Generate data file") - at("8400,Queries"), 1);
    // Custom actions close the list, so with one of them registered the category is the last line
    // but one.
    EXPECT_EQ(lines[lines.size() - 2], "10000,Custom actions");
    EXPECT_EQ(lines.back(), "10001,yes,Sample custom");
    EXPECT_EQ(at("999,yes,Get library functions"), lines.end());
}

TEST_F(Catalogue, IniSectionsByLayerTypeAndDialogueLines) {
    ASSERT_TRUE(WriteActionCatalogue(Path("codes.txt")));
    EXPECT_EQ(Read(m_codes, "titles", "1"), "(missing)") << "codes.ini is written afresh";
    EXPECT_EQ(Read(m_codes, "titles", "3201"), "Sample join");
    // The letters in appliesTo choose the sections: "lv" puts 3201 under live and vector, "mc"
    // puts 4101 under mono bitmap and colour bitmap, and "v" puts 10001 under vector.
    EXPECT_EQ(Read(m_codes, "live", "3201"), "Sample join");
    EXPECT_EQ(Read(m_codes, "vector", "3201"), "Sample join");
    EXPECT_EQ(Read(m_codes, "mono bitmap", "3201"), "(missing)");
    EXPECT_EQ(Read(m_codes, "mono bitmap", "4101"), "Sample bitmap conversion");
    EXPECT_EQ(Read(m_codes, "colour bitmap", "4101"), "Sample bitmap conversion");
    EXPECT_EQ(Read(m_codes, "vector", "10001"), "Sample custom");
    EXPECT_EQ(Read(m_codes, "titles", "3199"), "Sample conversion");
    // Sample 3199 has no letters, so it has a title but stands in none of the four layer sections.
    for (const char* section : {"live", "vector", "mono bitmap", "colour bitmap"})
        EXPECT_EQ(Read(m_codes, section, "3199"), "(missing)") << section;
    // The count covers the dialogue lines only, numbered from 1; the import filter is a key of its
    // own and is not counted.
    EXPECT_EQ(Read(m_codes, "Action 3199", "params"), "2");
    EXPECT_EQ(Read(m_codes, "Action 3199", "param 1"), "Remove polygons smaller than,min,R,0");
    EXPECT_EQ(Read(m_codes, "Action 3199", "param 2"), "Export object type,type,L,0,polygon,line,point");
    EXPECT_EQ(Read(m_codes, "Action 3199", "import filter"), "shp,dxf");
    // Parameter lines alone give no "params" key: 3201 has two of them but no dialogue routine.
    EXPECT_EQ(Read(m_codes, "Action 3201", "params"), "(missing)");
}

TEST_F(Catalogue, CategoryNames) {
    struct Row {
        int32_t code;
        const char* name;
    };
    // Two categories may share a name, as 4100 and 7100 do. The rows with nullptr are codes that
    // name no category, whatever lies near them.
    const Row rows[] = {{1500, "Styles"},
                        {4100, "Import and export"},
                        {7100, "Import and export"},
                        {4300, "Transformations"},
                        {7600, "Bitmaps"},
                        {10000, "Custom actions"},
                        {1400, nullptr},
                        {3350, nullptr},
                        {0, nullptr}};
    for (const Row& row : rows) {
        EXPECT_EQ(ActionCategoryName(row.code), row.name != nullptr) << row.code;
        // A code without a category must empty TitleText. The row of 1400 shows it, as the row
        // before has just left "Custom actions" there.
        EXPECT_EQ(TitleText, row.name ? row.name : "") << row.code;
    }
}

TEST_F(Catalogue, ParameterListOfOneAction) {
    struct Row {
        int32_t code;
        std::vector<std::string> lines;
    };
    // The list opens with the entry's date, followed by its parameter lines split at each line
    // feed with their inner spaces kept: the two lines of 3201 make a file of three.
    const Row rows[] = {
        {1104, {"Last updated: 5/2/2001", "source=  !required"}},
        {3201, {"Last updated: 1/3/2001", "source=    !required", "tolerance=   !optional, default=0"}},
        {1502,
         {"Last updated: 5/2/2001", "source=    !required", "styles=   !required", "start=    !required"}},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteActionParameterList(row.code, Path("list.txt"))) << row.code;
        EXPECT_EQ(Lines(m_folder.read("list.txt")), row.lines) << row.code;
    }
    // Where no list can be given the answer is false and no file, not even an empty one, is left
    // behind.
    EXPECT_FALSE(WriteActionParameterList(7300, Path("surface.txt")));
    EXPECT_FALSE(std::filesystem::exists(Path("surface.txt")));
}

TEST_F(Catalogue, UserTitlesAreWrittenOnceAndKept) {
    const std::string titles = ConfigFolder + "actions.ini";
    std::string title;
    // The first question for a known code stores its built-in title in actions.ini, where the user
    // can change it.
    UserActionTitle(3201, title);
    EXPECT_EQ(title, "Sample join");
    EXPECT_EQ(Read(titles, "Titles", "Action 3201"), "Sample join");
    // Plays the part of the user's edit. The next question must answer this text and leave it in
    // TitleText, not go back to "Sample join".
    IniWriteText(titles, "Titles", "Action 3201", "Join my parcels");
    UserActionTitle(3201, title);
    EXPECT_EQ(title, "Join my parcels");
    EXPECT_EQ(TitleText, "Join my parcels");
    UserActionTitle(3350, title);
    EXPECT_EQ(Read(titles, "Titles", "Action 3350"), "(missing)") << "an unknown code leaves no title";
}

TEST_F(Catalogue, TheCatalogueAndParameterActionsRunByCode) {
    EXPECT_EQ(RunActionCode(999, "target=" + Path("out/codes.txt")), kActionDone);
    EXPECT_EQ(Lines(m_folder.read("out/codes.txt")).front(), "1000,Basics");
    // For 998 the key "id" names the action to describe, while the code itself is that of the
    // describing action.
    EXPECT_EQ(RunActionCode(998, "id=1104,target=" + Path("out/1104.txt")), kActionDone);
    EXPECT_EQ(Lines(m_folder.read("out/1104.txt")).back(), "source=  !required");
    // A folder already bearing the target's name cannot be opened as a file, which makes the write
    // fail.
    std::filesystem::create_directories(Path("folder.txt"));
    EXPECT_EQ(RunActionCode(999, "target=" + Path("folder.txt")), kActionFailed);
    EXPECT_NE(MessageText.find("cannot be written"), std::string::npos);
}

// A rebuilt catalogue is this program's: it carries the version line the next start compares.
TEST_F(Catalogue, TheCatalogueActionWritesTheProgramsVersionLine) {
    ASSERT_EQ(RunActionCode(999, "target=" + Path("out/codes.txt")), kActionDone);
    const std::string version = Read(CatalogueIniPath(), "version", "version");
    EXPECT_EQ(version, FileDateText(platform::ProgramFilePath()));
    EXPECT_NE(version, "(missing)");
}

// "none" is no file: a step that writes its target fails without one and writes nothing.
TEST_F(Catalogue, StepsThatWriteTheirTargetFailWithoutOne) {
    // "none" wrongly taken as a file name would be relative to the working folder. The test moves
    // that folder to where Path("none") looks, so such a file would be found.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(Path(""));
    // A missing target and the word "none" must be treated alike by both codes.
    for (const std::string& keys : {std::string("id=1104"), std::string("id=1104,target=none")}) {
        for (const int code : {998, 999}) {
            SCOPED_TRACE(std::to_string(code) + " " + keys);
            // Cleared on each pass, so the text found below belongs to this run and not to the one
            // before.
            MessageText.clear();
            EXPECT_EQ(RunActionCode(code, keys), kActionFailed);
            EXPECT_NE(MessageText.find("no target"), std::string::npos) << MessageText;
            EXPECT_FALSE(std::filesystem::exists(Path("none")));
        }
    }
    // The working folder belongs to the whole process, so later tests would inherit it. The checks
    // in the loop are EXPECTs, which do not leave the test on failure, and this line is still
    // reached.
    std::filesystem::current_path(saved);
}

} // namespace
