// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgFlist.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nZip.h"
#include "platform/FileSystem.h"
#include "tests/project/ArchiveFixture.h"
#include "tests/project/ProjectFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace archivetest;

namespace {

// Checks the way of a project into an archive and back: listing the files it names, gathering them
// with their companions, packing them under bare names and unpacking them into a folder. The
// fixture builds a project whose files are spread over folders and spelled differently from the
// disk, and each stage is compared with a known list. A second group unpacks hand-made archives
// whose entries point outside the target or clash with links there, and compares whole folder
// trees before and after. ArchiveErrorText supplies the reason when a call fails.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a replacement that contains the searched text
    // is not replaced again. The searched text must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string ReadText(const std::string& path) {
    // Binary mode keeps line ends as they are, which the byte comparisons rely on. A file that
    // cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string Value(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

// A project whose files lie in sub-folders, in another folder and in Windows spellings, with a
// surface, strata, navigation files, a box naming a project that names this one again, a button,
// a page template and links. Stored names differ in case from the files on disk in places.
constexpr char kRoads[] =
    "[Project]\r\ntitle=Roads\r\nfilename={folder}roads.geo\r\nstrata=1\r\n"
    "[Map]\r\nlayers=3\r\nboxes=2\r\nstyle set=styles\\roads.stl\r\n"
    "original styles=c:\\old\\orig.stl\r\n"
    "[Map-layer 1]\r\nname=roads\r\nfile type=DRA\r\ndirectory=Data\r\nfiles=2\r\n"
    "file 1=Roads.DRA\r\nfile 2=missing.dra\r\nstyles=default\r\n"
    "Database=data\\roads.dbf\r\nFilter=none\r\nmask file=data/mask.dra\r\n"
    "[Map-layer 2]\r\nfile type=TIF\r\ndirectory=images\r\nfiles=1\r\nfile 1=photo.tif\r\n"
    "[Map-layer 3]\r\nfile type=SHP\r\ndirectory={other}\r\nfiles=1\r\n"
    "file 1=rivers.shp\r\nstyles=embed\r\nLook up=rivers.lup\r\n"
    "[Surface]\r\nfiles=1\r\ndirectory=terrain\r\nfile 1=hills.ter\r\nlayers=1\r\n"
    "[layer 1]\r\ndirectory=terrain\r\nfiles=1\r\nfile 1=roads3d.dra\r\n"
    "database=data/roads.dbf\r\n"
    "[strata 1]\r\nfiles=1\r\nfile 1={folder}terrain/hills.ter\r\n"
    "[Navigate]\r\nguide map=guide.bmp\r\ngazetteers=2\r\ngazetteer 1=places.dbf\r\n"
    "gazetteer 2=gone.dbf\r\n"
    "[Map-box 1]\r\nfilename=inset.geo\r\nbuttons=2\r\nbutton 1-command=help.htm\r\n"
    "button 2-command=none\r\n"
    "[Map-box 2]\r\nfilename=none\r\n"
    "[Printer]\r\npage template=a4.ptp\r\n"
    "[links]\r\nLink-doc=notes.txt\r\nlink-web=http://example.org/x.htm\r\n";

// Its box names roads.geo, whose own box names this project, so the two form a ring that the
// listing has to break.
constexpr char kInset[] =
    "[Map]\r\nlayers=1\r\nboxes=1\r\n"
    "[Map-layer 1]\r\nfile type=DRA\r\ndirectory=data\r\nfiles=1\r\nfile 1=inset.dra\r\n"
    "styles=none\r\n"
    "[Map-box 1]\r\nfilename=roads.geo\r\n";

class ArchiveTest : public projecttest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // The base folder is a global, so the old value is kept and TearDown puts it back.
        // Pointing it at an empty folder lets a test supply its own "templates/".
        m_savedBase = BaseFolder;
        BaseFolder = m_program.path();
    }
    void TearDown() override {
        BaseFolder = m_savedBase;
        ProjectTest::TearDown();
    }

    // The project above with all its files; answers the project's path.
    std::string MakeRoads() {
        // The temporary folders are known at run time only, so the text carries placeholders that
        // are filled in here.
        const std::string text =
            Replaced(Replaced(std::string(kRoads), "{folder}", m_work.path()), "{other}", m_other.path());
        // The names on disk are lower case, while the project says "Data" and "Roads.DRA".
        // missing.dra and gone.dbf are named by the project but left out here, and photo.tfw lies
        // beside photo.tif without being named.
        for (const char* name :
             {"styles/roads.stl", "data/roads.dra", "data/mask.dra", "data/roads.dbf", "images/photo.tif",
              "images/photo.tfw", "rivers.lup", "terrain/hills.ter", "terrain/roads3d.dra", "guide.bmp",
              "places.dbf", "data/inset.dra", "help.htm", "a4.ptp", "notes.txt"})
            m_work.write(name, std::string("bytes of ") + name);
        // This one file lies in the other folder, which the project gives as a full path.
        m_other.write("rivers.shp", "bytes of rivers.shp");
        m_work.write("inset.geo", kInset);
        return m_work.write("roads.geo", text);
    }

    std::vector<std::string> ComponentTexts(const std::string& project) {
        std::vector<std::string> texts;
        // Each entry becomes one line of section, key and path, divided by commas.
        for (const TcomponentEntry& entry : ProjectComponents(project))
            texts.push_back(ComponentEntryText(entry));
        return texts;
    }

    testsupport::TempFolder m_work;
    testsupport::TempFolder m_other;
    testsupport::TempFolder m_program;
    testsupport::TempFolder m_out;
    std::string m_savedBase;
};

std::vector<std::string> GoldenLines(const std::string& folder, const std::string& other) {
    std::vector<std::string> lines;
    std::istringstream golden(ReadText(std::string(KTX_PROJECT_TEST_DATA) + "/roads_components.txt"));
    // The stored list uses the same placeholders as the project text, so it fits any temporary
    // folder. Empty lines are skipped.
    for (std::string line; std::getline(golden, line);)
        if (!line.empty())
            lines.push_back(Replaced(Replaced(line, "{folder}", folder), "{other}", other));
    return lines;
}

} // namespace

TEST_F(ArchiveTest, ComponentsOfAProjectMatchTheGoldenList) {
    const std::string project = MakeRoads();
    // Tree and text are taken before the listing, since they are what shows that it changed
    // nothing.
    const Strings before = FolderTree(m_work.path());
    const std::string text = ReadText(project);
    EXPECT_EQ(ComponentTexts(project), GoldenLines(m_work.path(), m_other.path()));
    // Listing writes nothing.
    EXPECT_EQ(FolderTree(m_work.path()), before);
    EXPECT_EQ(ReadText(project), text);
}

TEST_F(ArchiveTest, DamagedCountsAndSelfReferencesEndTheListing) {
    // A count far beyond the file, a box naming the project itself and a project naming a
    // project that names it: each is listed once and the listing ends.
    m_work.write("a.dra", "a");
    m_work.write("b.geo", "[Map]\nboxes=1\n[Map-box 1]\nfilename=c.geo\n");
    m_work.write("c.geo", "[Map]\nboxes=2\n[Map-box 1]\nfilename=b.geo\n[Map-box 2]\nfilename=c.geo\n");
    // "Map-layer 1" is the sole layer section behind a count of 2000000000, so the listing must
    // stop long before the count does.
    const std::string project =
        m_work.write("loop.geo", "[Map]\nlayers=2000000000\nboxes=3\n[Map-layer 1]\nfiles=1\nfile 1=a.dra\n"
                                 "[Map-box 1]\nfilename=loop.geo\n[Map-box 2]\nfilename=b.geo\n"
                                 "[Map-box 3]\nfilename=B.GEO\n");
    // Box 1 names the project itself and yields no line. Box 2 lists b.geo and then c.geo from
    // inside it, where the boxes leading back to b.geo and c.geo are dropped. Box 3 says B.GEO,
    // which is found as b.geo and listed again with its c.geo, so what stops the descent is the
    // chain of open projects and not a list of all files seen.
    const std::vector<std::string> expected = {
        "Map-layer 1,file 1," + m_work.file("a.dra"), "Map-box 2,filename," + m_work.file("b.geo"),
        "Map-box 1,filename," + m_work.file("c.geo"), "Map-box 3,filename," + m_work.file("b.geo"),
        "Map-box 1,filename," + m_work.file("c.geo"),
    };
    EXPECT_EQ(ComponentTexts(project), expected);
    EXPECT_TRUE(ComponentTexts(m_work.file("missing.geo")).empty());
}

TEST_F(ArchiveTest, MembersAreSortedOnceEachWithThePageTemplateAndItsFiles) {
    // An old-style template is a name whose ".geo" lies in the program's "templates/"; it is
    // copied to ".ptp" and brings its own files.
    m_program.write("templates/logo.bmp", "logo");
    m_program.write("templates/page1.geo", "[Project]\ntype=page\n[Map]\nboxes=1\n[Map-box 1]\nfilename=" +
                                               m_program.file("templates/") + "logo.bmp\n");
    const std::string project = MakeRoads();
    // The template is given by bare name, without folder or extension, so it has to be looked up
    // below the base folder.
    IniWriteText(project, "Project", "template", "page1");
    const std::vector<std::string> members = ArchiveMembers(project);
    // Gathering the members leaves the ".ptp" copy in the program's folder, so this call, unlike
    // the listing, does write a file.
    EXPECT_TRUE(FileIsThere(m_program.file("templates/page1.ptp")));
    std::vector<std::string> expected;
    for (const std::string& line : GoldenLines(m_work.path(), m_other.path())) {
        // The path is what follows the last comma of the line. A file may be named by several
        // keys, as data/roads.dbf is, but belongs in the archive once.
        const std::string path = line.substr(line.rfind(',') + 1);
        if (std::find(expected.begin(), expected.end(), path) == expected.end())
            expected.push_back(path);
    }
    expected.push_back(m_program.file("templates/page1.ptp"));
    expected.push_back(m_program.file("templates/logo.bmp"));
    // Members are ordered without regard to case, so the expected paths need the same comparison.
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return LowerText(a) < LowerText(b); });
    EXPECT_EQ(members, expected);
    // The inset's files are the roads project's already, but the inset names the roads project.
    expected.push_back(project);
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return LowerText(a) < LowerText(b); });
    EXPECT_EQ(BuildArchiveLists({project, m_work.file("inset.geo")}), expected);
}

TEST_F(ArchiveTest, TheArchiveHoldsBareNamesAndUnpacksIntoAWorkingProject) {
    m_program.write("templates/page1.geo",
                    "[Project]\ntype=page\nfilename=" + m_program.file("templates/page1.geo") + "\n");
    // The folder help_files goes with help.htm. An archive of bare names cannot hold a folder, so
    // it travels as help_files.zip.
    m_work.write("help_files/pic.png", "picture");
    m_work.write("help_files/sub/b.png", "deeper picture");
    // Without the inset, whose project would make two projects of the archive; the web page is a
    // linked document instead.
    const std::string project = MakeRoads();
    IniWriteText(project, "Project", "template", "page1");
    // A count of 0 hides both boxes, though their sections are still in the file. So inset.geo and
    // its inset.dra are missing from the expected names.
    IniWriteText(project, "Map", "boxes", "0");
    IniWriteText(project, "links", "link-page", "help.htm");
    const std::string archive = m_out.file("roads.zip");
    ASSERT_TRUE(ArchiveProject(project, archive)) << ArchiveErrorText();
    EXPECT_FALSE(FileIsThere(TempFolder() + "error.txt"));
    for (const std::string& name : FolderTree(TempFolder())) {
        EXPECT_NE(name.rfind("zip-", 0), 0u) << "the staging folder is gone";
    }

    // Files from several folders stand side by side here, without any folder part.
    const Strings expected = {"a4.ptp",     "guide.bmp",  "help.htm",   "help_files.zip", "hills.ter",
                              "mask.dra",   "notes.txt",  "page1.ptp",  "photo.tfw",      "photo.tif",
                              "places.dbf", "rivers.lup", "rivers.shp", "roads.dbf",      "roads.dra",
                              "roads.geo",  "roads.stl",  "roads3d.dra"};
    // Other programs read the archive too, so that it is not judged by the project's own unpacker
    // alone. A tool that could not be run is passed over here, and the test is marked as skipped
    // further down.
    const ToolRun listing = RunTool("zipinfo", {"-1", QString::fromStdString(archive)});
    if (listing.ran) {
        EXPECT_EQ(listing.exitCode, 0);
        EXPECT_EQ(SortedLines(listing.output), expected);
    }
    const ToolRun test = RunTool("unzip", {"-t", "-q", QString::fromStdString(archive)});
    if (test.ran) {
        EXPECT_EQ(test.exitCode, 0) << test.output;
    }
    const ToolRun python =
        RunTool("python3", {"-c",
                            "import sys, zipfile\n"
                            "z = zipfile.ZipFile(sys.argv[1])\n"
                            "assert z.testzip() is None\n"
                            "z.extractall(sys.argv[2])\n",
                            QString::fromStdString(archive), QString::fromStdString(m_out.file("python/"))});
    if (python.ran) {
        ASSERT_EQ(python.exitCode, 0);
        EXPECT_EQ(m_out.read("python/roads.dra"), "bytes of data/roads.dra");
        EXPECT_EQ(m_out.read("python/rivers.shp"), "bytes of rivers.shp");
        EXPECT_EQ(m_out.read("python/photo.tfw"), "bytes of images/photo.tfw");
    }
    // The checks up to here have already counted. What follows reads the files that python3
    // extracted, so it cannot go on without them.
    if (!listing.ran || !test.ran || !python.ran)
        GTEST_SKIP() << "zipinfo, unzip or python3 is not installed";

    // The staged copy names its files by bare name and keeps no layer folder.
    const std::string staged = m_out.file("python/roads.geo");
    EXPECT_EQ(Value(staged, "Project", "filename"), "roads.geo");
    EXPECT_EQ(Value(staged, "Map", "style set"), "roads.stl");
    // The name is shortened even though orig.stl is not among the packed files. The Windows path
    // c:\old\orig.stl is cut at its last backslash.
    EXPECT_EQ(Value(staged, "Map", "original styles"), "orig.stl");
    EXPECT_EQ(Value(staged, "Project", "template"), "page1.ptp");
    for (const char* layer : {"Map-layer 1", "Map-layer 2", "Map-layer 3"}) {
        // The key is there with an empty value. IniText answers "none" for a key that is absent,
        // so the two cases differ.
        EXPECT_EQ(Value(staged, layer, "directory"), "") << layer;
    }
    EXPECT_EQ(Value(m_out.file("python/page1.ptp"), "Project", "filename"), "page1.geo");
    // The original is as it was.
    EXPECT_EQ(Value(project, "Map-layer 1", "directory"), "Data");

    // Unpacked elsewhere, the project finds its files beside it and the page's pictures come
    // back as their folder.
    std::string unpacked;
    // The target is given without a closing slash, and the folder does not exist yet.
    ASSERT_TRUE(UnpackArchive(archive, m_out.file("elsewhere"), unpacked)) << ArchiveErrorText();
    EXPECT_EQ(unpacked, m_out.file("elsewhere/roads.geo"));
    // The nested archive is unpacked into a folder of its own name and then deleted, which brings
    // back the sub-folder as well.
    EXPECT_EQ(m_out.read("elsewhere/help_files/sub/b.png"), "deeper picture");
    EXPECT_FALSE(FileIsThere(m_out.file("elsewhere/help_files.zip")));
    for (const TcomponentEntry& entry : ProjectComponents(unpacked)) {
        // The check is limited to layers and navigation files, whose entries must now lie directly
        // in the target.
        if (entry.section.rfind("Map-layer", 0) == 0 || entry.section == "Navigate") {
            EXPECT_EQ(FolderPart(entry.path), m_out.file("elsewhere/")) << ComponentEntryText(entry);
        }
    }
    const auto tree = FolderTree(m_out.file("elsewhere/"));
    EXPECT_TRUE(std::none_of(tree.begin(), tree.end(), [](const std::string& name) {
        return name[0] == '.';
    })) << "no staging folder is left";
}

TEST_F(ArchiveTest, TwoFilesOfOneNameStopTheArchiveAndAreListed) {
    m_work.write("a/roads.dra", "a");
    m_work.write("b/ROADS.dra", "b");
    m_work.write("c/rivers.dra", "c");
    // Layers 1 and 2 name two files that differ in folder and in case alone, which makes a clash
    // under bare names. Layer 3 names one file in two spellings; both lead to c/rivers.dra, so it
    // is not reported.
    const std::string project = m_work.write(
        "clash.geo", "[Map]\nlayers=3\n[Map-layer 1]\nfiles=1\ndirectory=a\nfile 1=roads.dra\n"
                     "[Map-layer 2]\nfiles=1\ndirectory=b\nfile 1=ROADS.dra\n"
                     "[Map-layer 3]\nfiles=2\ndirectory=c\nfile 1=rivers.dra\nfile 2=RIVERS.DRA\n");
    // An archive of that name is already there, to show that a refused run leaves it alone.
    const std::string archive = m_out.write("clash.zip", "the old archive");
    EXPECT_FALSE(ArchiveProject(project, archive));
    EXPECT_NE(ArchiveErrorText().find("error.txt"), std::string::npos) << ArchiveErrorText();
    EXPECT_EQ(ReadText(TempFolder() + "error.txt"), "duplicate file name: ROADS.dra\n");
    EXPECT_EQ(m_out.read("clash.zip"), "the old archive");

    // Without the clash the error file goes.
    EXPECT_TRUE(CheckDuplicateNames({m_work.file("a/roads.dra"), m_work.file("c/rivers.dra")},
                                    TempFolder() + "error.txt"));
    EXPECT_FALSE(FileIsThere(TempFolder() + "error.txt"));
}

// One archive to unpack and what must come of it.
struct UnpackCase {
    const char* label;
    std::vector<ZipEntry> entries;
    bool unpacks;
    const char* project; // relative to the target, "" for none
    Strings tree;        // of the target afterwards ("keep.txt" and "roads.dra" lay there before)
    // The expected content of roads.dra afterwards. Rows in which the file is not replaced leave
    // this default.
    const char* roads = "old roads";
};

// Rows print as their label, so that test names stay the same from build to build.
void PrintTo(const UnpackCase& row, std::ostream* out) { *out << row.label; }

// Adds the rows to the archive fixture, so each case gets fresh folders.
class UnpackArchiveTest : public ArchiveTest, public ::testing::WithParamInterface<UnpackCase> {};

TEST_P(UnpackArchiveTest, UnpacksOnlyBelowTheTargetAndDeletesNothingItDidNotMake) {
    const UnpackCase& c = GetParam();
    const std::string target = m_out.file("target/");
    m_out.write("target/keep.txt", "the user's own file");
    m_out.write("target/roads.dra", "old roads");
    m_out.write("outside.txt", "outside");
    const std::string archive = m_work.file("in.zip");
    WriteZip(archive, c.entries);
    // The old value must be replaced by every outcome: by the path when one project was found, and
    // by an empty string otherwise, also after a failure.
    std::string project = "stale";
    EXPECT_EQ(UnpackArchive(archive, target, project), c.unpacks) << ArchiveErrorText();
    EXPECT_EQ(project, *c.project ? target + c.project : std::string());
    EXPECT_EQ(FolderTree(target), c.tree);
    EXPECT_EQ(m_out.read("target/keep.txt"), "the user's own file");
    EXPECT_EQ(m_out.read("target/roads.dra"), c.roads);
    EXPECT_EQ(m_out.read("outside.txt"), "outside");
    // The outer folder holds the target itself and outside.txt besides the target's content, hence
    // the 2. A file that landed next to the target would raise the count.
    EXPECT_EQ(FolderTree(m_out.path()).size(), c.tree.size() + 2) << "nothing beside the target";
    if (!c.unpacks) {
        EXPECT_FALSE(ArchiveErrorText().empty());
    }
}

// The first three rows unpack, but a project is named just when there is exactly one, and without
// any the folder is left as it was. In the refused rows a good entry comes before the bad one, and
// roads.geo is still absent from the tree, so nothing is put in place until the whole archive has
// been checked. The third field of an entry makes it a link. The labels become test names, so they
// must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Archives, UnpackArchiveTest,
    ::testing::Values(
        UnpackCase{"OneProject",
                   {{"roads.geo", "[Project]\n"}, {"roads.dra", "new roads"}, {"maps/x.dra", "x"}},
                   true,
                   "roads.geo",
                   {"keep.txt", "maps", "maps/x.dra", "roads.dra", "roads.geo"},
                   "new roads"},
        UnpackCase{"TwoProjectsNameNone",
                   {{"a.geo", "[Project]\n"}, {"b.geo", "[Project]\n"}},
                   true,
                   "",
                   {"a.geo", "b.geo", "keep.txt", "roads.dra"}},
        UnpackCase{"NoProjectLeavesTheFolderAsItWas",
                   {{"roads.dra", "new roads"}, {"notes.txt", "n"}},
                   true,
                   "",
                   {"keep.txt", "roads.dra"}},
        UnpackCase{"ClimbingOutIsRefused",
                   {{"roads.geo", "[Project]\n"}, {"../outside.txt", "overwritten"}},
                   false,
                   "",
                   {"keep.txt", "roads.dra"}},
        UnpackCase{"AbsoluteNamesAreRefused",
                   {{"roads.geo", "[Project]\n"}, {"/tmp/evil.txt", "evil"}},
                   false,
                   "",
                   {"keep.txt", "roads.dra"}},
        UnpackCase{"DrivesAreRefused",
                   {{"roads.geo", "[Project]\n"}, {"c:\\evil.txt", "evil"}},
                   false,
                   "",
                   {"keep.txt", "roads.dra"}},
        UnpackCase{"LinksAreRefused",
                   {{"roads.geo", "[Project]\n"}, {"link", "/etc/passwd", true}},
                   false,
                   "",
                   {"keep.txt", "roads.dra"}}),
    [](const ::testing::TestParamInfo<UnpackCase>& info) { return std::string(info.param.label); });

TEST_F(ArchiveTest, UnpackedFilesReplaceLinksInsteadOfWritingThroughThem) {
    const std::string target = m_out.file("target/");
    const std::string victim = m_out.write("victim.txt", "the victim");
    // The target is made by hand because the links have to lie in it before the archive is
    // unpacked.
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(victim.c_str(), m_out.file("target/roads.dra").c_str()), 0);
    ASSERT_EQ(::symlink(m_other.path().c_str(), m_out.file("target/maps").c_str()), 0);
    const std::string archive = m_work.file("in.zip");
    WriteZip(archive, {{"roads.geo", "[Project]\n"}, {"roads.dra", "new roads"}});
    std::string project;
    ASSERT_TRUE(UnpackArchive(archive, target, project)) << ArchiveErrorText();
    // Writing through the link would have changed this file. It keeps its text, and the target now
    // has a plain file where the link was.
    EXPECT_EQ(m_out.read("victim.txt"), "the victim");
    EXPECT_EQ(m_out.read("target/roads.dra"), "new roads");
    EXPECT_FALSE(platform::StatPath(m_out.file("target/roads.dra"), false).isSymlink);

    // A folder of the archive where a link to a folder lies is refused, not followed.
    WriteZip(archive, {{"roads.geo", "[Project]\n"}, {"maps/x.dra", "x"}});
    // The link "maps" did not matter to the first archive, which has no such folder. Here
    // following it would put x.dra into the other folder, which must stay empty.
    EXPECT_FALSE(UnpackArchive(archive, target, project));
    EXPECT_EQ(FolderTree(m_other.path()), Strings{});
}

TEST_F(ArchiveTest, ANestedArchiveThatClimbsOutStaysPacked) {
    const std::string inner = m_work.file("x_files.zip");
    // Counted from target/x_files/, the second name leads to evil.txt beside the target. The first
    // name is harmless, but it is not unpacked either.
    WriteZip(inner, {{"pic.png", "p"}, {"../../evil.txt", "evil"}});
    const std::string archive = m_work.file("in.zip");
    WriteZip(archive, {{"x.geo", "[Project]\n"}, {"x_files.zip", ReadText(inner)}});
    std::string project;
    // The outer archive still counts as unpacked: the nested one is simply left as the file
    // x_files.zip, and the project is found as usual.
    ASSERT_TRUE(UnpackArchive(archive, m_out.file("target"), project)) << ArchiveErrorText();
    EXPECT_EQ(project, m_out.file("target/x.geo"));
    EXPECT_EQ(FolderTree(m_out.path()), (Strings{"target", "target/x.geo", "target/x_files.zip"}));
    EXPECT_EQ(FolderTree(m_work.path()), (Strings{"in.zip", "x_files.zip"}));
}
