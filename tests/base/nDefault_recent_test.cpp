// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nDefault_recent.h"

#include "base/DateTime.h"
#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nUnits.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>

namespace {

// Splits a list file so that a closing line break adds no empty last line: "a\nb\n" and "a\nb"
// both give two lines, and an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // When no line break is left, end is npos and the length is larger than the remaining
        // text. substr cuts it down to the rest of the text, so the last line is still taken
        // whole.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Cuts at the first comma, so commas within the path are kept. Without a comma, npos + 1 wraps
// round to 0 and the whole line is returned.
std::string PathOf(const std::string& line) {
    return line.substr(line.find(',') + 1);
}

// The text before the first comma may carry leading blanks, as ages do. A failed parse is reported
// together with the line, and 0 is returned so that the test can go on.
double NumberOf(const std::string& line) {
    double x = 0;
    EXPECT_TRUE(ParseReal(line.substr(0, line.find(',')), x)) << line;
    return x;
}

// A time `age` days back, as a list line writes it.
std::string Added(double age, const std::string& path) {
    // Times count in days, so the eighth decimal is a little under a millisecond. Now() is read on
    // each call, so two calls with the same age can give different text.
    return FormatFixed(Now() - age, 8) + "," + path + "\n";
}

// Keeps the recent lists and the folders of project kinds in one temporary folder, by pointing
// both globals at it. A test writes a list file by hand, calls the function, and then checks the
// caller's entries as well as the file that the call left behind.
class RecentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedConfig = ConfigFolder;
        m_savedRoot = ProjectKindsRoot;
        ConfigFolder = m_folder.path();
        ProjectKindsRoot = m_folder.path();
        ConfigFileOverride.clear();
    }
    void TearDown() override {
        ConfigFolder = m_savedConfig;
        ProjectKindsRoot = m_savedRoot;
    }
    // Returns the full path, which is the form that list lines hold. Calling it again with the
    // same name replaces the content, and some tests rely on that to start over.
    std::string File(const std::string& name, const std::string& content = "x") {
        CreateFolderPath(FolderPart(m_folder.file(name)));
        return m_folder.write(name, content);
    }
    // The placeholder separates an absent key from one stored with an empty value, a difference
    // some of the tests below depend on.
    std::string Stored(const std::string& file, const std::string& section, const std::string& key) {
        return platform::ReadProfileValue(file, section, key).value_or("<missing>");
    }
    testsupport::TempFolder m_folder;
    std::string m_savedConfig;
    std::string m_savedRoot;
};

} // namespace

// The limit is exclusive: 199.9999 days stays and 200 days goes. A file that no longer exists is
// dropped whatever its age, here after only one day.
TEST_F(RecentFiles, EntriesOf200DaysOrMoreAreDroppedFromListAndFile) {
    const std::string kept = File("kept.dra");
    const std::string old = File("old.dra");
    const std::string justKept = File("just-kept.dra");
    // One unit of the last decimal past 200 days, so rounding the time to 8 decimals cannot
    // bring the age under the limit.
    File("layer.txt", Added(199.9, kept) + Added(200 + 1e-8, old) + Added(1, m_folder.file("missing.dra")) +
                          Added(199.9999, justKept));
    std::vector<std::string> entries;
    ReadRecentLayers(entries);
    // The size is asserted before entries are indexed, since going on with a shorter list would
    // read past its end.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(PathOf(entries[1]), justKept);
    // The age right-aligned in 12 characters with 8 decimals, a comma and the path.
    EXPECT_TRUE(std::regex_match(entries[0], std::regex("199\\.\\d{8},.*"))) << entries[0];
    // The entry holds an age while the file holds a time, and both move on between writing and
    // reading. The tolerance of 0.001 days is about 86 seconds.
    EXPECT_NEAR(NumberOf(entries[0]), 199.9, 1e-3);
    EXPECT_EQ(PathOf(entries[0]), kept);
    // Reading also rewrites the file. The two dropped lines are gone, and the kept ones still hold
    // the time itself, a five-digit day number, rather than the age shown in the list.
    const auto lines = Lines(m_folder.read("layer.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(PathOf(lines[1]), justKept);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("\\d{5}\\.\\d{8},.*"))) << lines[0];
    EXPECT_NEAR(NumberOf(lines[0]), Now() - 199.9, 1e-3);
    EXPECT_EQ(PathOf(lines[0]), kept);
}

TEST_F(RecentFiles, AgesAreRightAlignedInTwelveCharacters) {
    const std::string file = File("a.dra");
    File("live.txt", Added(2.5, file));
    std::vector<std::string> entries;
    ReadRecentLiveFiles(entries);
    ASSERT_EQ(entries.size(), 1u);
    // 2.50000000 has 10 characters, so two blanks bring it to 12. The padding is what makes
    // sorting the entries as text agree with sorting them by age.
    EXPECT_TRUE(std::regex_match(entries[0], std::regex("  2\\.\\d{8},.*"))) << entries[0];
}

// A line that is just a path has no time of its own, so the file's modification time stands in.
// After the read the list file holds that time too, and the line has the usual form from then on.
TEST_F(RecentFiles, BarePathTakesTheFileDate) {
    const std::string file = File("bare.dra");
    // The date is set back by 240 hours, which must show up as an age of 10 days.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::hours(24 * 10));
    File("layer.txt", file + "\n");
    std::vector<std::string> entries;
    ReadRecentLayers(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NEAR(NumberOf(entries[0]), 10, 1e-3);
    const auto lines = Lines(m_folder.read("layer.txt"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(NumberOf(lines[0]), Now() - 10, 1e-3);
    EXPECT_EQ(PathOf(lines[0]), file);
}

TEST_F(RecentFiles, FileKeepsTheSixteenNewestWhateverTheListOrder) {
    // 20 files in a shuffled order of age; new entries are appended, so the file is unsorted.
    std::string content;
    for (int i = 0; i < 20; ++i) {
        // 7 and 20 have no common factor, so the 20 steps give each age from 1 to 20 exactly once.
        // The order starts 1, 8, 15, 2.
        const int age = (i * 7) % 20 + 1;
        content += Added(age, File("f" + std::to_string(age) + ".dra"));
    }
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted list" : "list in file order");
        // The list file is written afresh for each pass, because the first read has already cut it
        // down to 16 lines.
        File("layer.txt", content);
        std::vector<std::string> entries;
        ReadRecentList(-1, m_folder.file("layer.txt"), entries, sorted);
        // The cut to 16 applies to the file alone. The caller still receives all 20 entries.
        ASSERT_EQ(entries.size(), 20u);
        if (sorted) {
            // Comparing as text works here because ages are padded to equal width, so the blank in
            // front of 2.0 sorts before the 1 of 10.0.
            EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
            EXPECT_EQ(PathOf(entries.front()), m_folder.file("f1.dra"));
        } else {
            // Without sorting, the file's order shows through: the first two lines were written
            // with ages 1 and 8.
            EXPECT_EQ(PathOf(entries.front()), m_folder.file("f1.dra"));
            EXPECT_EQ(PathOf(entries[1]), m_folder.file("f8.dra"));
        }
        const auto lines = Lines(m_folder.read("layer.txt"));
        ASSERT_EQ(lines.size(), 16u);
        // Ages 17 to 20 are left out and the rest keep the order in which they stood in the file.
        // This holds for the sorted pass as well, so sorting the list does not reorder the file.
        std::vector<std::string> expected;
        for (int i = 0; i < 20; ++i) {
            const int age = (i * 7) % 20 + 1;
            if (age <= 16)
                expected.push_back(m_folder.file("f" + std::to_string(age) + ".dra"));
        }
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(PathOf(lines[i]), expected[i]) << i;
    }
}

TEST_F(RecentFiles, EqualEntriesAppearOnce) {
    const std::string file = File("twice.dra");
    // One string is used twice because two calls of Added could differ in the last decimals, and
    // then the lines would not be equal.
    const std::string line = Added(3, file);
    File("layer.txt", line + line);
    // The list is not empty at the start, which shows that reading appends to the caller's entries
    // and does not clear them.
    std::vector<std::string> entries{"earlier item"};
    ReadRecentLayers(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], "earlier item");
    EXPECT_EQ(Lines(m_folder.read("layer.txt")).size(), 1u);
}

// The third line is valid but comes after the unreadable one, so it is not delivered. Since the
// read stopped early, the file stays exactly as it was; writing back the entries read so far would
// lose the lines behind the bad one.
TEST_F(RecentFiles, UnreadableLineEndsTheReadAndKeepsTheFile) {
    const std::string a = File("a.dra");
    const std::string b = File("b.dra");
    const std::string content = Added(1, a) + "yesterday," + b + "\n" + Added(2, b);
    File("layer.txt", content);
    std::vector<std::string> entries;
    ReadRecentLayers(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(PathOf(entries[0]), a);
    EXPECT_EQ(m_folder.read("layer.txt"), content);
}

TEST_F(RecentFiles, AddingMovesThePathToTheEndWithTheNewTime) {
    const std::string list = m_folder.file("live.txt");
    // Neither path exists on disk. Adding accepts them as they are, while reading a list is what
    // drops missing files.
    AddRecentLiveFile("/data/One.dra");
    AddRecentLiveFile("/data/two.dra");
    auto lines = Lines(m_folder.read("live.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("\\d{5}\\.\\d{8},/data/One\\.dra"))) << lines[0];
    EXPECT_NEAR(NumberOf(lines[0]), Now(), 1e-3);

    // The list is rebuilt with an old fixed time, a lower-case spelling and a bare path, so that
    // the next call has to match by path without regard to case.
    File("live.txt", "45000.00000000,/data/one.dra\n" + lines[1] + "\n" + "/data/bare.dra\n");
    // The old line for /data/one.dra is removed and a new one goes to the end, with the current
    // time and the new spelling. The other two lines keep their order, and the bare one gains no
    // time.
    AddToRecentList(list, "/DATA/ONE.dra");
    lines = Lines(m_folder.read("live.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(PathOf(lines[0]), "/data/two.dra");
    EXPECT_EQ(lines[1], "/data/bare.dra");
    EXPECT_EQ(PathOf(lines[2]), "/DATA/ONE.dra");
    EXPECT_NEAR(NumberOf(lines[2]), Now(), 1e-3);

    // Removal ignores case too and also matches a line without a time.
    RemoveFromRecentList(list, "/data/bare.DRA");
    lines = Lines(m_folder.read("live.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(PathOf(lines[0]), "/data/two.dra");
    // Removing from a list that does not exist must not create an empty one.
    RemoveFromRecentList(m_folder.file("none.txt"), "/data/two.dra");
    EXPECT_FALSE(FileIsThere(m_folder.file("none.txt")));
}

// Adding does not check a project's type; reading does, by looking into the project file. The list
// of kind 1 is handed a map and a terrain project, and the entries returned hold the terrain one.
TEST_F(RecentFiles, RecentProjectsAreFilteredByKind) {
    const std::string map = File("p/map.geo", "[Project]\ntype=Map\n");
    const std::string terrain = File("p/hills.geo", "[Project]\ntype=TERRAIN\n");
    AddRecentProject(1, map);
    AddRecentProject(1, terrain);
    EXPECT_TRUE(FileIsThere(m_folder.file("terrain/recent.txt")));
    std::vector<std::string> entries;
    ReadRecentProjects(1, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(PathOf(entries[0]), terrain);
    RemoveRecentProject(1, terrain);
    // Only the terrain project was removed by name, yet the file is empty. The map's line is
    // therefore gone as well, and no longer waits in the wrong list.
    EXPECT_EQ(m_folder.read("terrain/recent.txt"), "");
}

// The type word is matched without regard to case, and its kind is a number from 0 to 6.
TEST_F(RecentFiles, ProjectKinds) {
    struct Row {
        const char* type;
        int kind;
    };
    const Row rows[] = {{"map", 0},  {"Terrain", 1},     {"illustration", 2}, {"MONTAGE", 3},
                        {"page", 4}, {"perspective", 5}, {"section", 6}};
    for (const auto& row : rows)
        EXPECT_EQ(ProjectKind(File(std::string(row.type) + ".geo",
                                   std::string("[Project]\ntype=") + row.type + "\n")),
                  row.kind)
            << row.type;
    // An unknown type counts as kind 0, and the project file is corrected to say Map, so this
    // query can write. For a missing project the answer is also 0, but no file may appear.
    const std::string odd = File("odd.geo", "[Project]\ntype=globe\n");
    EXPECT_EQ(ProjectKind(odd), 0);
    EXPECT_EQ(Stored(odd, "Project", "type"), "Map");
    EXPECT_EQ(ProjectKind(m_folder.file("missing.geo")), 0);
    EXPECT_FALSE(FileIsThere(m_folder.file("missing.geo")));
}

// Asking for a folder also creates it. Kinds 5 and 6 have no folder of their own and share the one
// of kind 0.
TEST_F(RecentFiles, FoldersOfKindsAreMadeWhenMissing) {
    const std::string root = m_folder.path();
    EXPECT_EQ(ProjectFolderOfKind(0), root + "map/");
    EXPECT_EQ(ProjectFolderOfKind(1), root + "terrain/");
    EXPECT_EQ(ProjectFolderOfKind(2), root + "illustrate/");
    EXPECT_EQ(ProjectFolderOfKind(3), root + "montage/");
    EXPECT_EQ(ProjectFolderOfKind(4), root + "templates/");
    EXPECT_EQ(ProjectFolderOfKind(5), root + "map/");
    EXPECT_EQ(ProjectFolderOfKind(6), root + "map/");
    for (const char* name : {"map", "terrain", "illustrate", "montage", "templates"})
        EXPECT_TRUE(IsFolder(root + name)) << name;
    // The configured folder is nested and has no closing slash. Both levels are created and the
    // slash is added, so callers can append a file name directly.
    File("ktd.ini", "[directories]\npage templates=" + root + "pages/deep\n");
    EXPECT_EQ(ProjectFolderOfKind(4), root + "pages/deep/");
    EXPECT_TRUE(IsFolder(root + "pages/deep"));
}

TEST_F(RecentFiles, TemplatesStartWithTheDefaultProject) {
    File("illustrate/b.geo");
    File("illustrate/a.GEO");
    File("illustrate/notes.txt");
    std::vector<std::string> list;
    // The folder holds no default.geo yet, so listing creates one with a type and a title and puts
    // it first. The extension is matched without regard to case, which lets a.GEO in, while
    // notes.txt is left out.
    ListProjectTemplates(2, list);
    const std::string folder = m_folder.path() + "illustrate/";
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], folder + "default.geo");
    EXPECT_EQ(Stored(list[0], "Project", "type"), "Illustration");
    EXPECT_EQ(Stored(list[0], "Project", "title"), "Blank project");
    // The order in which a folder yields its files is not fixed, so the part behind the default
    // project is sorted before it is compared.
    std::sort(list.begin() + 1, list.end());
    EXPECT_EQ(list[1], folder + "a.GEO");
    EXPECT_EQ(list[2], folder + "b.geo");

    list.clear();
    ListProjectTemplates(4, list);
    ASSERT_EQ(list.size(), 1u);
    // For kind 4 the default project is listed as well, but no type is stored in it.
    EXPECT_EQ(Stored(list[0], "Project", "type"), "<missing>");
}

// The project's type chooses the folder, so a montage goes to montage/default.geo and replaces
// what was there.
TEST_F(RecentFiles, SaveAsDefaultReplacesTheTemplate) {
    File("montage/default.geo", "[Project]\ntype=Montage\ntitle=old\n");
    const std::string project =
        File("work/poster.geo",
             "[Project]\ntype=montage\ntitle=Poster\nfilename=" + m_folder.file("work/poster.geo") + "\n");
    SaveAsDefaultProject(project);
    const std::string target = m_folder.file("montage/default.geo");
    EXPECT_EQ(Stored(target, "Project", "title"), "Poster");
    // The key must be present and empty, not absent. The template then does not point back at
    // poster.geo, while the project it was made from keeps its own entry.
    EXPECT_EQ(Stored(target, "project", "filename"), "");
    EXPECT_EQ(Stored(project, "project", "filename"), m_folder.file("work/poster.geo"));
}

namespace {

// The unit settings are process-wide; a blank project loads them from the configuration.
struct SavedUnits {
    // The values are captured when the object is made, so it has to be declared before the first
    // call that loads units. The destructor restores them even when a failed assertion leaves the
    // test early.
    int paper = PaperUnit, paperSize = PaperSizeUnit, linear = LinearUnit, linearDecimals = LinearDecimals,
        area = AreaUnit, areaDecimals = AreaDecimals, latLong = LatLongFormat, projection = ProjectionCode,
        ellipsoid = Ellipsoid;
    ~SavedUnits() {
        PaperUnit = paper;
        PaperSizeUnit = paperSize;
        LinearUnit = linear;
        LinearDecimals = linearDecimals;
        AreaUnit = area;
        AreaDecimals = areaDecimals;
        LatLongFormat = latLong;
        ProjectionCode = projection;
        Ellipsoid = ellipsoid;
    }
};

// Compares stored numbers by value, so a test does not depend on how many decimals were written. A
// missing key yields a placeholder that does not parse and is reported.
double RealOf(const std::string& text) {
    double x = 0;
    EXPECT_TRUE(ParseReal(text, x)) << text;
    return x;
}

} // namespace

// A blank project is put together from the preferences, the counter in [defaults] and the sections
// of the configuration that are copied over, with built-in values filling what is absent.
TEST_F(RecentFiles, BlankMapProject) {
    const SavedUnits units;
    File("screen.ini", "[screen]\npixels per mm=4\n");
    File("ktd.ini", "[preferences]\n"
                    "Blank project:Author=string,Ann\n"
                    "Blank project:Organization=string,Survey\n"
                    "Blank project:Scale=string,25,000\n"
                    "[defaults]\nproject number=6\n"
                    "[units]\nlinear unit=3\n"
                    "[legend]\ntitle=Key\n");
    const std::string config = m_folder.file("ktd.ini");
    // The file already exists with a section of its own, to show that creating a blank project
    // replaces the content instead of merging into it.
    const std::string project = File("new.geo", "[Old]\nstale=yes\n");
    CreateBlankProject(project, 0);
    EXPECT_EQ(Stored(project, "Old", "stale"), "<missing>");
    EXPECT_EQ(Stored(project, "Project", "type"), "map");
    EXPECT_EQ(Stored(project, "Map", "background colour"), "16777215");
    // The counter stood at 6. The title uses the next number and that number is stored back, so
    // the next project gets 8.
    EXPECT_EQ(Stored(project, "Project", "title"), "Project 7");
    EXPECT_EQ(Stored(config, "defaults", "project number"), "7");
    EXPECT_EQ(Stored(project, "Project", "author"), "Ann");
    EXPECT_EQ(Stored(project, "Project", "organization"), "Survey");
    // The comma in 25,000 is skipped. With 4 pixels per mm there are 4000 pixels to a metre, so a
    // pixel covers 25000 / 4000 = 6.25 metres.
    EXPECT_DOUBLE_EQ(RealOf(Stored(project, "Map", "metres per pixel")), 25000.0 / 4000);
    EXPECT_EQ(Stored(project, "Map", "style set"), m_folder.file("ktx.stl"));
    EXPECT_EQ(Stored(project, "Printer", "scale"), "1000");
    EXPECT_EQ(Stored(project, "units", "linear unit"), "3");
    // The map defaults go into the configuration first, then into the project.
    EXPECT_EQ(Stored(config, "datum", "name"), "WGS84");
    EXPECT_EQ(Stored(config, "projection", "projection code"), "0");
    EXPECT_EQ(Stored(project, "datum", "ellipsoid"), "WGS 1984");
    EXPECT_EQ(Stored(project, "datum", "dz"), "0");
    EXPECT_EQ(Stored(project, "projection", "projection code"), "0");
    EXPECT_EQ(Stored(project, "legend", "title"), "Key");

    // The same file is created again as kind 1. The counter moves on to 8, and the datum is not
    // copied even though the configuration holds one by now.
    CreateBlankProject(project, 1);
    EXPECT_EQ(Stored(project, "Project", "title"), "Project 8");
    EXPECT_EQ(Stored(project, "datum", "name"), "<missing>");
}

TEST_F(RecentFiles, BlankPageProject) {
    const SavedUnits units;
    File("screen.ini", "[screen]\npixels per mm=4\n");
    // The height of 297 is taken as given, while a width of -3 is unusable and gives way to 210.
    // There is no Blank project:Scale entry either, so the built-in 10000 applies and a pixel
    // covers 10000 / 4000 = 2.5 metres.
    File("ktd.ini", "[preferences]\n"
                    "Page template:paper height (mms)=double,297\n"
                    "Page template:paper width (mms)=double,-3\n"
                    "Blank project:Default title as=list,0,time,number\n"
                    "scale=integer,2500\n");
    const std::string project = m_folder.file("page.geo");
    CreateBlankProject(project, 4);
    EXPECT_EQ(Stored(project, "Project", "type"), "page");
    EXPECT_EQ(Stored(project, "Map", "background colour"), "<missing>");
    // Millimetres, as the page's readers take them.
    EXPECT_DOUBLE_EQ(RealOf(Stored(project, "Project", "paper width")), 210);
    EXPECT_DOUBLE_EQ(RealOf(Stored(project, "Project", "paper height")), 297);
    const std::string title = Stored(project, "Project", "title");
    // The title is a time and a date such as 9:05 am 3 Mar, because the preference selects choice
    // 0. No number is used for it, so the counter is not even created.
    EXPECT_TRUE(std::regex_match(title, std::regex("\\d{1,2}:\\d\\d [ap]m \\d{1,2} [A-Z][a-z]{2}"))) << title;
    EXPECT_EQ(Stored(m_folder.file("ktd.ini"), "defaults", "project number"), "<missing>");
    EXPECT_DOUBLE_EQ(RealOf(Stored(project, "Map", "metres per pixel")), 10000.0 / 4000);
    EXPECT_EQ(Stored(project, "Printer", "scale"), "2500");
    EXPECT_EQ(Stored(project, "projection", "projection code"), "<missing>");
}

namespace {

// The denominator is built from the digits and points alone, with other characters skipped rather
// than ending the number. 2.5e3 thus becomes 2.53 and not 2500, and abc leaves nothing, so 10000
// is used.
TEST_F(RecentFiles, BlankProjectScaleUsesOnlyDigitsAndPointsOfThePreference) {
    File("screen.ini", "[screen]\npixels per mm=4\n");
    const struct {
        const char* preference;
        double denominator;
    } rows[] = {{"Blank project:Scale=string,25,000 m\n", 25000}, {"Blank project:Scale=string,abc\n", 10000},
                {"", 10000}, {"Blank project:Scale=string,2.5e3\n", 2.53}};
    for (const auto& row : rows) {
        File("ktd.ini", std::string("[preferences]\n") + row.preference);
        EXPECT_DOUBLE_EQ(BlankProjectScale(), row.denominator / 4000) << row.preference;
    }
}

} // namespace
