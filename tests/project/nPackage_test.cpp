// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nPackage.h"

#include "app/nMenu.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/project/ArchiveFixture.h"
#include "tests/project/ProjectFixture.h"

#include <gtest/gtest.h>

#include <QMenuBar>

#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace archivetest;

namespace {

// Builds small zip packages with a settings block as their archive comment, unpacks them and
// checks the files that appear in the temporary folder. A good package gives a folder with its
// files and a viewing project, which shows the packaged project as a locked background instead of
// copying its layers. The refusal tests compare the folder trees and contents before and after,
// since a failed unpacking must change nothing. The menu test needs an unpacked package first,
// because the menu takes its title and its About text from the package that the viewing project
// names.
std::string Value(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

// Binary mode keeps the line ends as they are, so contents can be compared byte for byte.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The settings block as packages carry it: the text and one byte more, then 22 bytes whose last
// two hold the block's length. Kept as the archive's comment, so that the file stays a zip that
// any zip tool reads.
std::string SettingsTrailer(const std::string& text) {
    // The length counts the zero byte too and is stored low byte first. The settings of City have
    // 58 characters, so the length is 59 and the last two bytes are 59 and 0.
    const size_t length = text.size() + 1;
    std::string trailer = text + std::string(1, '\0') + std::string(20, ' ');
    trailer += static_cast<char>(length & 0xFF);
    trailer += static_cast<char>((length >> 8) & 0xFF);
    return trailer;
}

// The empty title makes the viewing project fall back on the package's file name. The box with
// "self" refers to the project it stands in, so it has to be redirected in the viewing project,
// while "legend.emf" can stay as it is.
constexpr char kPackagedProject[] =
    "[Project]\r\ntitle=\r\n[Map]\r\nlayers=2\r\nboxes=2\r\n"
    "[Map-layer 1]\r\nfile 1=roads.dra\r\n[Map-layer 2]\r\nfile 1=rivers.dra\r\n"
    "[Map-box 1]\r\nfilename=self\r\n[Map-box 2]\r\nfilename=legend.emf\r\n";

// Packages are made in m_work, apart from the temporary folder they are unpacked to, so each side
// can be checked by itself.
class PackageTest : public projecttest::ProjectTest {
protected:
    // Empty settings give a plain zip without a comment, which is how a package without a block is
    // made.
    std::string Package(const std::string& name, const std::vector<ZipEntry>& entries,
                        const std::string& settings) {
        const std::string path = m_work.file(name);
        WriteZip(path, entries, settings.empty() ? std::string() : SettingsTrailer(settings));
        return path;
    }
    // The settings name the project with a backslash and the archive with a slash, so unpacking
    // has to treat the two as the same path. The file rivers.dra is named by a layer but not
    // packed, which does not stop the unpacking.
    std::string City() {
        return Package(
            "city.pmf",
            {{"maps/city.geo", kPackagedProject}, {"maps/roads.dra", "roads"}, {"maps/legend.emf", "l"}},
            "[PMF]\r\nproject=maps\\city.geo\r\ntitle=City map\r\nauthor=Ann\r\n");
    }
    // The folder that PackageTargetFile lies in, and the one replaced when another package is
    // unpacked.
    std::string Folder() const { return TempFolder() + "back1/"; }

    testsupport::TempFolder m_work;
};

} // namespace

TEST_F(PackageTest, TheSettingsBlockSitsWhereToolsFindIt) {
    const std::string settings = "[PMF]\r\nproject=maps\\city.geo\r\ntitle=City map\r\nauthor=Ann\r\n";
    const std::string package = City();
    // Python reads the length from the last two bytes and the block from N + 22 bytes before the
    // end, and the package is a zip archive all the same.
    const ToolRun python = RunTool("python3", {"-c",
                                               "import struct, sys, zipfile\n"
                                               "data = open(sys.argv[1], 'rb').read()\n"
                                               "n = struct.unpack('<H', data[-2:])[0]\n"
                                               "block = data[len(data) - n - 22:len(data) - 22]\n"
                                               "assert len(block) == n\n"
                                               "sys.stdout.write(block[:n - 1].decode())\n"
                                               "assert zipfile.ZipFile(sys.argv[1]).testzip() is None\n",
                                               QString::fromStdString(package)});
    const ToolRun test = RunTool("unzip", {"-t", "-q", QString::fromStdString(package)});
    // Both tools are run before this check, and the test is skipped if either is absent, as that
    // says nothing about the package.
    if (!python.ran || !test.ran)
        GTEST_SKIP() << "python3 or unzip is not installed";
    EXPECT_EQ(python.exitCode, 0);
    EXPECT_EQ(python.output, settings);
    EXPECT_EQ(test.exitCode, 0);

    ASSERT_TRUE(UnpackPackage(package, PackageTargetFile())) << PackageErrorText();
    // Unpacking leaves the block as "back.ini" without its zero byte, so it equals the text Python
    // cut out.
    EXPECT_EQ(ReadText(Folder() + "back.ini"), python.output);
}

TEST_F(PackageTest, UnpackingWritesALockedViewOfThePackagedProject) {
    const std::string package = City();
    ASSERT_TRUE(UnpackPackage(package, PackageTargetFile())) << PackageErrorText();
    const std::string packaged = Folder() + "maps/city.geo";
    const std::string viewer = PackageTargetFile();
    // The packaged project gets its own full path as "filename", as it now lies in a new place.
    EXPECT_EQ(Value(packaged, "project", "filename"), packaged);
    EXPECT_EQ(Value(viewer, "project", "filename"), packaged);
    EXPECT_EQ(Value(viewer, "project", "pmf"), package);
    // The packaged title is empty, so the file name of the package stands in for it, and not the
    // "City map" of the settings.
    EXPECT_EQ(Value(viewer, "project", "title"), "city.pmf");
    // The layers are dropped and the whole packaged project comes in as one background, so it is
    // drawn without being open to editing layer by layer.
    EXPECT_EQ(Value(viewer, "map", "layers"), "0");
    EXPECT_EQ(Value(viewer, "map", "backgrounds"), "1");
    EXPECT_EQ(Value(viewer, "map-background 1", "filename"), packaged);
    EXPECT_FALSE(platform::ProfileSectionExists(viewer, "map-layer 1"));
    EXPECT_FALSE(platform::ProfileSectionExists(viewer, "map-layer 2"));
    // Left as "self", the box would refer to the viewing project, which has no layers of its own.
    EXPECT_EQ(Value(viewer, "map-box 1", "filename"), packaged);
    EXPECT_EQ(Value(viewer, "map-box 1", "locked"), "yes");
    EXPECT_EQ(Value(viewer, "map-box 2", "filename"), "legend.emf");
    EXPECT_EQ(Value(viewer, "map-box 2", "locked"), "yes");
    // The packaged project keeps its layers.
    EXPECT_EQ(Value(packaged, "Map-layer 2", "file 1"), "rivers.dra");
    EXPECT_EQ(PackageTitle(package), "City map");
    // The temporary archive files must be gone after a success too.
    for (const std::string& name : FolderTree(TempFolder()))
        EXPECT_EQ(name.rfind("tempzip", 0), std::string::npos) << name;

    // A project with a title keeps it; a second package replaces the whole folder.
    const std::string second =
        Package("second.pmf",
                {{"second.geo", "[Project]\r\ntitle=Harbour\r\n[Map]\r\nlayers=1\r\n"}, {"harbour.dra", "h"}},
                "[PMF]\r\nproject=second.geo\r\ntitle=Harbour\r\n");
    ASSERT_TRUE(UnpackPackage(second, PackageTargetFile())) << PackageErrorText();
    EXPECT_EQ(Value(viewer, "project", "title"), "Harbour");
    EXPECT_EQ(Value(viewer, "map-background 1", "filename"), Folder() + "second.geo");
    // The first package had a "maps" folder and the second has none, so its absence shows that the
    // old folder was replaced and not merged.
    EXPECT_FALSE(platform::StatPath(Folder() + "maps", false).exists);
    for (const std::string& name : FolderTree(TempFolder()))
        EXPECT_EQ(name.find("back-"), std::string::npos) << "no work folder is left: " << name;
}

TEST_F(PackageTest, AnEntryOfTheSettingsNameReplacesTheBlock) {
    const std::string package = Package(
        "p.pmf",
        {{"a.geo", "[Project]\r\n"}, {"b.geo", "[Project]\r\n"}, {"back.ini", "[PMF]\r\nproject=b.geo\r\n"}},
        "[PMF]\r\nproject=a.geo\r\n");
    // Both projects are packed, so either name would unpack. That b.geo is shown proves that the
    // packed back.ini won over the block, which names a.geo.
    ASSERT_TRUE(UnpackPackage(package, PackageTargetFile())) << PackageErrorText();
    EXPECT_EQ(Value(PackageTargetFile(), "map-background 1", "filename"), Folder() + "b.geo");
}

// One package to refuse. An empty settings text means no block, and fault is compared as a part of
// the error text, so the rest of the wording may change.
struct BadPackage {
    const char* label;
    std::vector<ZipEntry> entries;
    const char* settings;
    const char* fault; // a part of the message
};

// Rows print as their label, so that test names stay the same from build to build.
void PrintTo(const BadPackage& row, std::ostream* out) { *out << row.label; }

// Joins the package helpers with the table of rows, so each row runs as a test with fresh folders.
class BadPackageTest : public PackageTest, public ::testing::WithParamInterface<BadPackage> {};

TEST_P(BadPackageTest, IsRefusedAndLeavesTheOpenPackageAsItWas) {
    const BadPackage& c = GetParam();
    // A good package is opened first, so that there is something a refused one could damage.
    ASSERT_TRUE(UnpackPackage(City(), PackageTargetFile())) << PackageErrorText();
    const Strings before = FolderTree(Folder());
    const std::string viewer = ReadText(PackageTargetFile());
    // A file outside the temporary folder serves as a witness that nothing out there is
    // overwritten.
    m_work.write("outside.txt", "outside");

    const std::string package = Package("bad.pmf", c.entries, c.settings);
    EXPECT_FALSE(UnpackPackage(package, PackageTargetFile()));
    EXPECT_NE(PackageErrorText().find(c.fault), std::string::npos) << PackageErrorText();
    EXPECT_EQ(FolderTree(Folder()), before);
    EXPECT_EQ(ReadText(PackageTargetFile()), viewer);
    EXPECT_EQ(m_work.read("outside.txt"), "outside");
    // The whole temporary folder is compared, not just back1, so a half unpacked work folder
    // beside it would show up.
    Strings expected = {"back1"};
    for (const std::string& name : before)
        expected.push_back("back1/" + name);
    EXPECT_EQ(FolderTree(TempFolder()), expected) << "no work folder is left";
}

// The rows cover the project path in the settings first, then the entries of the archive. A
// project named back.geo is refused because the viewing project is written under that name, and
// the true in the last row makes the entry a symbolic link with its text as the target. The label
// also becomes the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Packages, BadPackageTest,
    ::testing::Values(
        BadPackage{"NoSettings", {{"a.geo", "[Project]\r\n"}}, "", "names no project"},
        BadPackage{"NoProject", {{"a.geo", "[Project]\r\n"}}, "[PMF]\r\ntitle=x\r\n", "names no project"},
        BadPackage{"ProjectClimbsOut",
                   {{"a.geo", "[Project]\r\n"}},
                   "[PMF]\r\nproject=..\\..\\a.geo\r\n",
                   "outside the package"},
        BadPackage{"ProjectFromTheRoot",
                   {{"a.geo", "[Project]\r\n"}},
                   "[PMF]\r\nproject=/etc/hosts\r\n",
                   "outside the package"},
        BadPackage{"ProjectOnADrive",
                   {{"a.geo", "[Project]\r\n"}},
                   "[PMF]\r\nproject=c:\\a.geo\r\n",
                   "outside the package"},
        BadPackage{"ProjectNotPacked",
                   {{"a.geo", "[Project]\r\n"}},
                   "[PMF]\r\nproject=b.geo\r\n",
                   "not among its files"},
        BadPackage{"ProjectIsAFolder",
                   {{"maps/a.geo", "[Project]\r\n"}},
                   "[PMF]\r\nproject=maps\r\n",
                   "not among its files"},
        BadPackage{"ProjectTakesTheViewersName",
                   {{"back.geo", "[Project]\r\n"}},
                   "[PMF]\r\nproject=back.geo\r\n",
                   "name of the viewing project"},
        BadPackage{"EntryClimbsOut",
                   {{"a.geo", "[Project]\r\n"}, {"../../outside.txt", "over"}},
                   "[PMF]\r\nproject=a.geo\r\n",
                   "outside the target folder"},
        BadPackage{"EntryIsALink",
                   {{"a.geo", "[Project]\r\n"}, {"x", "/etc/passwd", true}},
                   "[PMF]\r\nproject=a.geo\r\n",
                   "symbolic link"}),
    [](const ::testing::TestParamInfo<BadPackage>& info) { return std::string(info.param.label); });

TEST_F(PackageTest, OnlyAFolderOfTheTemporaryFolderIsEverReplaced) {
    const std::string package = City();
    m_work.write("mine/keep.txt", "the user's own file");
    // Unpacking replaces the target's folder as a whole, so a target in a user's folder would cost
    // the user the files in it. The next two targets are the temporary folder itself and a path
    // that starts in it but climbs out through "..".
    EXPECT_FALSE(UnpackPackage(package, m_work.file("mine/back.geo")));
    EXPECT_FALSE(UnpackPackage(package, TempFolder() + "back.geo")) << "not the temporary folder itself";
    EXPECT_FALSE(UnpackPackage(package, TempFolder() + "../escape/back.geo"));
    EXPECT_EQ(FolderTree(m_work.file("mine/")), Strings{"keep.txt"});
    // The refusals come before any file is written, as the temporary folder is still empty.
    EXPECT_EQ(FolderTree(TempFolder()), Strings{});
    // A link in the temporary folder is no folder of the program's own.
    ASSERT_EQ(::symlink(m_work.file("mine").c_str(), (TempFolder() + "back1").c_str()), 0);
    EXPECT_FALSE(UnpackPackage(package, PackageTargetFile()));
    EXPECT_EQ(FolderTree(m_work.file("mine/")), Strings{"keep.txt"});
}

TEST_F(PackageTest, TitlesOfPackagesWithAndWithoutSettings) {
    EXPECT_EQ(PackageTitle(City()), "City map");
    EXPECT_EQ(PackageTitle(Package("plain.pmf", {{"a.geo", "[Project]\r\n"}}, "")), "none");
    EXPECT_EQ(PackageTitle(m_work.file("missing.pmf")), "none");
    // Reading a title must not unpack anything, as the temporary folder stays empty.
    EXPECT_EQ(FolderTree(TempFolder()), Strings{});
}

TEST_F(PackageTest, ThePackageMenuIsReplacedNotAddedAndGoesWithThePackage) {
    QMenuBar bar;
    // A menu that is no package menu goes in first, to show later that it is left alone.
    AddSubMenu(&bar, "File");
    int clicks = 0;
    // The handler passes on the tag of the item, as the About item is known by its tag 0.
    const TMenuClickHandler click = [&clicks](QAction* item) {
        ++clicks;
        PackageAboutClick(MenuTag(item));
    };
    // The drawing and measuring handlers can be empty, since the test looks only at whether they
    // are attached.
    const TMenuDrawHandler paint = [](QAction*, QPainter&, const QRect&, uint32_t) {};
    const TMenuMeasureHandler measure = [](QAction*, QPainter&, int&, int&) {};

    ASSERT_TRUE(UnpackPackage(City(), PackageTargetFile()));
    AddPackageMenu(PackageTargetFile(), &bar, click, paint, measure);
    ASSERT_EQ(bar.actions().size(), 2);
    QAction* menu = bar.actions().back();
    EXPECT_EQ(menu->objectName(), "pmfmenu");
    EXPECT_EQ(menu->text(), "City map");
    EXPECT_EQ(MenuTag(menu), -11);
    ASSERT_EQ(MenuChildren(menu).size(), 1u);
    QAction* about = MenuChildren(menu).front();
    EXPECT_EQ(about->text(), "About");
    EXPECT_EQ(MenuTag(about), 0);
    EXPECT_TRUE(MenuDrawHandler(about) && MenuMeasureHandler(menu));
    about->trigger();
    EXPECT_EQ(clicks, 1);
    // The click runs through the menu's handler to PackageAboutClick, which shows title and author
    // from the settings of the open package.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "City map\nAnn");
    PackageAboutClick(3);
    EXPECT_EQ(platform::RecordedMessages().size(), 1u) << "other tags do nothing";

    // A second package: one menu, the new title.
    const std::string second = Package("second.pmf", {{"second.geo", "[Project]\r\ntitle=Harbour\r\n"}},
                                       "[PMF]\r\nproject=second.geo\r\ntitle=Harbour\r\nauthor=Bob\r\n");
    // The new package has to be unpacked before the menu is added again, or the title would still
    // be the old one.
    ASSERT_TRUE(UnpackPackage(second, PackageTargetFile()));
    AddPackageMenu(PackageTargetFile(), &bar, click, paint, measure);
    // Still two menus: the old package menu was removed before the new one was added.
    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_EQ(bar.actions().back()->text(), "Harbour");

    // A project of its own takes the menu away.
    const std::string plain = m_work.write("plain.geo", "[Project]\r\ntitle=Plain\r\n");
    // This project has no "pmf" key, so there is no package to show a menu for.
    AddPackageMenu(plain, &bar, click, paint, measure);
    ASSERT_EQ(bar.actions().size(), 1);
    EXPECT_EQ(bar.actions().back()->text(), "File");
    // File is now the last menu, so removing the last one without checking what it is would fail
    // here.
    AddPackageMenu(plain, &bar, click, paint, measure);
    EXPECT_EQ(bar.actions().size(), 1) << "the File menu is no package menu";
}
