// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nDefault_paths.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// A project that was made in "D:\old\place\" and then copied, with its files, into
// "copy/top/proj/" of the temporary folder.
class ProjectPaths : public ::testing::Test {
protected:
    // Path resolution reads process-wide globals, so each test points ConfigFolder and BaseFolder
    // into its own temporary folder and keeps the old values for TearDown. The override and both
    // moved roots start empty, because a value left over from another test would change where a
    // stored path leads.
    void SetUp() override {
        m_savedConfig = ConfigFolder;
        m_savedBase = BaseFolder;
        ConfigFolder = m_folder.path();
        BaseFolder = m_folder.path() + "base/";
        ConfigFileOverride.clear();
        MovedOldRoot.clear();
        MovedNewRoot.clear();
        // The configuration supplies the gisdata token, whose value is an absolute folder outside
        // the project tree. A token path that resolves into shared/ therefore came from ktd.ini
        // and not from the project file.
        m_folder.write("ktd.ini", "[tokens]\ngisdata=" + m_folder.path() + "shared/\n");
        // These files have to exist on disk, because several expected results depend on a file
        // being found in one place and not in another. For example, rivers.shp lies in proj/data/
        // but not directly in proj/.
        for (const char* name : {"copy/top/proj/roads.shp", "copy/top/proj/data/rivers.shp",
                                 "copy/top/proj/town.stl", "copy/top/layers/parks.shp", "copy/g.shp",
                                 "copy/top/own/lakes.shp", "shared/wells.shp", "shared/styles.stl"})
            Make(name);
        // The stored filename names a place that does not exist here, so the project file's own
        // folder is the one that counts. The mydata entry in the same section doubles as the token
        // <mydata>.
        m_project = m_folder.write("copy/top/proj/town.geo", "[project]\n"
                                                             "filename=D:\\old\\place\\town.geo\n"
                                                             "mydata=" +
                                                                 m_folder.path() + "copy/top/own/\n");
    }
    // The moved roots are emptied here as well as in SetUp, so that later tests outside this
    // fixture do not inherit them.
    void TearDown() override {
        ConfigFolder = m_savedConfig;
        BaseFolder = m_savedBase;
        MovedOldRoot.clear();
        MovedNewRoot.clear();
    }
    void Make(const std::string& name) {
        CreateFolderPath(FolderPart(m_folder.file(name)));
        m_folder.write(name, "x");
    }
    // Adds lines to a section of the project file.
    void Project(const std::string& lines) {
        // The file is written again as its old text plus the new lines, so repeated calls add up.
        // The added text should start with a section header, otherwise its keys fall into
        // whichever section came last.
        m_project = m_folder.write("copy/top/proj/town.geo", Read() + lines);
    }
    std::string Read() const { return m_folder.read("copy/top/proj/town.geo"); }
    // The temporary folder's path ends in a slash, so a name can be appended directly.
    std::string In(const std::string& name) const { return m_folder.path() + name; }

    testsupport::TempFolder m_folder;
    std::string m_project;
    std::string m_savedConfig;
    std::string m_savedBase;
};

} // namespace

// Resolution is checked as a table: one stored text, one expected path, all against the same
// copied project.
TEST_F(ProjectPaths, StoredPathsResolveInTheCopiedProject) {
    struct Row {
        const char* label;
        std::string stored;
        std::string expected;
    };
    // An old absolute path is looked for by its bare file name directly in the project folder.
    // D:\old\place\roads.shp is found as proj/roads.shp, but c:\old\place\data\rivers.shp is not,
    // since proj/rivers.shp does not exist. What is not found comes back without its drive letter
    // and with forward slashes, as /old/place/data/rivers.shp. Web and ftp addresses pass through
    // unchanged, and a folder result gains a closing slash.
    const std::vector<Row> rows = {
        {"none is the project folder", "none", In("copy/top/proj/")},
        {"empty is the project folder", "", In("copy/top/proj/")},
        {"bare name", "roads.shp", In("copy/top/proj/roads.shp")},
        {"relative with backslashes", "data\\rivers.shp", In("copy/top/proj/data/rivers.shp")},
        {"parent token", "<parent>\\layers\\parks.shp", In("copy/top/layers/parks.shp")},
        {"parent token in capitals", "<PARENT>\\layers\\parks.shp", In("copy/top/layers/parks.shp")},
        {"grandparent token", "<grandparent>\\g.shp", In("copy/g.shp")},
        {"parent folder without a dot", "<parent>\\layers", In("copy/top/layers/")},
        {"token of the project", "<mydata>\\lakes.shp", In("copy/top/own/lakes.shp")},
        {"token of the configuration", "<gisdata>\\wells.shp", In("shared/wells.shp")},
        {"token without a separator stays a name", "<gisdata>wells.shp",
         In("copy/top/proj/<gisdata>wells.shp")},
        {"web address", "http://example.org/tiles/a.png", "http://example.org/tiles/a.png"},
        {"ftp address", "FTP://example.org/x.dat", "FTP://example.org/x.dat"},
        {"old absolute place", "D:\\old\\place\\roads.shp", In("copy/top/proj/roads.shp")},
        {"old place, file only in a sub-folder", "c:\\old\\place\\data\\rivers.shp",
         "/old/place/data/rivers.shp"},
        {"existing absolute path", In("shared/wells.shp"), In("shared/wells.shp")},
        {"missing file in an existing folder", In("shared/gone.shp"), In("shared/gone.shp")},
        {"missing everywhere", "D:\\old\\place\\gone.shp", "/old/place/gone.shp"},
    };
    // The label is printed on a mismatch, because the paths alone do not tell which rule a row
    // stands for.
    for (const auto& row : rows)
        EXPECT_EQ(ResolveProjectPath(row.stored, m_project), row.expected) << row.label;
    // A relative path counts from the location given, never from the working folder.
    EXPECT_EQ(ResolveProjectPath("data\\rivers.shp", In("copy/top/own/x.geo")),
              In("copy/top/own/data/rivers.shp"));
}

// The location is the project file itself as long as the file named by its filename entry is
// absent. Once that file exists, it becomes the location and moves the base for relative paths
// with it.
TEST_F(ProjectPaths, LocationIsTheProjectFileUntilItsFilenameExists) {
    EXPECT_EQ(ProjectLocation(m_project), m_project);
    // Creating the named file is what switches the result. The same entry would give other.geo
    // itself if this step came after the call.
    Make("old/place/town.geo");
    m_folder.write("copy/top/proj/other.geo", "[project]\nfilename=" + In("old/place/town.geo") + "\n");
    EXPECT_EQ(ProjectLocation(In("copy/top/proj/other.geo")), In("old/place/town.geo"));
    // Paths then count from the named file's folder.
    Make("old/place/roads.shp");
    // other.geo lies in proj/, which has a roads.shp of its own, so the expected path shows that
    // the named file's folder wins over the folder of the file being read.
    m_folder.write("copy/top/proj/other.geo",
                   "[project]\nfilename=" + In("old/place/town.geo") + "\n[layer 1]\nfile=roads.shp\n");
    EXPECT_EQ(ReadProjectPath(In("copy/top/proj/other.geo"), "layer 1", "file"), In("old/place/roads.shp"));
}

// Both functions resolve the same stored text. The file variant answers with an empty string when
// the result is a folder, so a caller can tell a usable file from a mere location.
TEST_F(ProjectPaths, ReadProjectPathAndFile) {
    Project("[layer 1]\nfile=<parent>\\layers\\parks.shp\nfolder=<parent>\\layers\n");
    EXPECT_EQ(ReadProjectPath(m_project, "layer 1", "file"), In("copy/top/layers/parks.shp"));
    EXPECT_EQ(ReadProjectFile(m_project, "layer 1", "file"), In("copy/top/layers/parks.shp"));
    EXPECT_EQ(ReadProjectPath(m_project, "layer 1", "folder"), In("copy/top/layers/"));
    EXPECT_EQ(ReadProjectFile(m_project, "layer 1", "folder"), "");
    // A missing key resolves to the project folder, which is no file.
    EXPECT_EQ(ReadProjectPath(m_project, "layer 1", "missing"), In("copy/top/proj/"));
    EXPECT_EQ(ReadProjectFile(m_project, "layer 1", "missing"), "");
}

// The moved root replaces a leading old folder by a new one before the usual search.
TEST_F(ProjectPaths, MovedRootIsTriedFirst) {
    MovedOldRoot = "c:\\maps\\";
    MovedNewRoot = In("copy/top/");
    // Case and the kind of slash do not matter in the comparison. C:/Maps\proj\roads.shp starts
    // with c:\maps\, and the rest, proj\roads.shp, is put behind copy/top/. A path outside the old
    // root, or shorter than it, gives an empty string.
    EXPECT_EQ(MovedRootPath("C:/Maps\\proj\\roads.shp"), In("copy/top/proj/roads.shp"));
    EXPECT_EQ(MovedRootPath("C:\\other\\roads.shp"), "");
    EXPECT_EQ(MovedRootPath("c:\\"), "");
    // The location lies in a folder without any files, so this result can come from the moved root
    // alone.
    EXPECT_EQ(ResolveProjectPath("C:\\Maps\\proj\\roads.shp", In("elsewhere/x.geo")),
              In("copy/top/proj/roads.shp"));
    // A moved path whose file is missing goes through the usual resolution.
    EXPECT_EQ(ResolveProjectPath("C:\\Maps\\lost\\roads.shp", m_project), In("copy/top/proj/roads.shp"));

    Project("[layer 1]\nfolder=c:\\maps\\layers\\\n[data]\ndatabase=c:\\maps\\db\\town.mdb\n");
    EXPECT_EQ(ReadProjectPath(m_project, "layer 1", "folder"), In("copy/top/layers/"));
    // The database is taken where the moved root puts it, without a test.
    EXPECT_EQ(ProjectDatabase(m_project, "data"), In("copy/top/db/town.mdb"));
    // No town.mdb exists in the fixture, so without the moved root the lookup ends empty.
    MovedOldRoot.clear();
    EXPECT_EQ(ProjectDatabase(m_project, "data"), "");
}

// File 2 does not exist and still gets a path beside the project, so a caller must test for the
// file itself. The shared section shows <configdir> followed directly by a folder name, and the
// own section has no directory entry, so its file counts from the project folder.
TEST_F(ProjectPaths, ListFilesAreLookedForBesideTheProject) {
    Project("[files]\ndirectory=D:\\old\\place\\\nfile 1=roads.shp\nfile 2=gone.shp\n"
            "[shared]\ndirectory=<configdir>shared\nfile 1=wells.shp\n"
            "[own]\nfile 1=data\\rivers.shp\n");
    EXPECT_EQ(ProjectListFile(m_project, "files", 1), In("copy/top/proj/roads.shp"));
    EXPECT_EQ(ProjectListFile(m_project, "files", 2), In("copy/top/proj/gone.shp"));
    EXPECT_EQ(ProjectListFile(m_project, "shared", 1), In("shared/wells.shp"));
    EXPECT_EQ(ProjectListFile(m_project, "own", 1), In("copy/top/proj/data/rivers.shp"));
}

// The old folder of the database path is dropped and its name is looked for in the folder of the
// project's filename entry. Unlike a list file, a database that is missing there, or has no entry,
// gives an empty string.
TEST_F(ProjectPaths, DatabaseInTheFolderOfTheProjectFilename) {
    Make("copy/top/proj/town.mdb");
    m_folder.write("copy/top/proj/here.geo", "[project]\nfilename=" + In("copy/top/proj/here.geo") +
                                                 "\n[data]\ndatabase=D:\\old\\place\\town.mdb\n"
                                                 "[gone]\ndatabase=D:\\old\\place\\gone.mdb\n");
    const std::string here = In("copy/top/proj/here.geo");
    EXPECT_EQ(ProjectDatabase(here, "data"), In("copy/top/proj/town.mdb"));
    EXPECT_EQ(ProjectDatabase(here, "gone"), "");
    EXPECT_EQ(ProjectDatabase(here, "missing"), "");
}

TEST_F(ProjectPaths, StyleSets) {
    // This file is not created by the fixture. The fallback is a path to use, not a promise that
    // the file is there.
    const std::string fallback = ConfigFolder + "default.stl";
    Project("[map]\nstyle set=town.stl\noriginal styles=c:\\maps\\proj\\original.stl\n"
            "[layer 1]\nstyles=default\n[layer 2]\nstyles=D:\\old\\place\\missing.stl\n"
            "[layer 3]\nstyles=<configdir>shared\\styles.stl\n[layer 4]\n");
    // A layer that says default and a layer without a styles entry both take the project's style
    // set. A layer whose own file is missing goes to the fallback instead of the project's set.
    EXPECT_EQ(LayerStyleSet(m_project, "layer 1"), In("copy/top/proj/town.stl"));
    EXPECT_EQ(LayerStyleSet(m_project, "layer 2"), fallback);
    EXPECT_EQ(LayerStyleSet(m_project, "layer 3"), In("shared/styles.stl"));
    EXPECT_EQ(LayerStyleSet(m_project, "layer 4"), In("copy/top/proj/town.stl"));
    // With a moved root, c:\maps\proj\original.stl maps to copy/top/proj/original.stl and takes
    // precedence for a default layer, although no such file was made. The project's own style set
    // stays town.stl.
    MovedOldRoot = "c:\\maps\\";
    MovedNewRoot = In("copy/top/");
    EXPECT_EQ(LayerStyleSet(m_project, "layer 1"), In("copy/top/proj/original.stl"));

    EXPECT_EQ(StyleSetOfProject(m_project), In("copy/top/proj/town.stl"));
}

TEST_F(ProjectPaths, StyleLibraryIsCopiedFromTheProgramFolder) {
    // With no source in the program folder nothing is copied, yet the library path is still
    // returned.
    EXPECT_EQ(StyleSetOfProject("none"), In("ktx.stl"));
    EXPECT_FALSE(FileIsThere(In("ktx.stl")));
    // The library ships under the name ktx.st_, and asking for the style set copies it to ktx.stl
    // in the configuration folder. An empty project name is treated like none here.
    m_folder.write("base/ktx.st_", "styles");
    EXPECT_EQ(StyleSetOfProject(""), In("ktx.stl"));
    EXPECT_EQ(m_folder.read("ktx.stl"), "styles");
    // A project without a style set, or with a missing one, uses the library.
    EXPECT_EQ(StyleSetOfProject(m_project), In("ktx.stl"));
    Project("[Map]\nstyle set=D:\\old\\place\\gone.stl\n");
    EXPECT_EQ(StyleSetOfProject(m_project), In("ktx.stl"));
    EXPECT_EQ(LibraryFolder(), In("base/library/"));
}

// The function works on the text alone and accepts both separators, keeping the one it finds. A
// root is its own parent, so code that climbs upwards has to stop when the result no longer
// changes.
TEST(ParentFolder, GoesOneLevelUp) {
    EXPECT_EQ(ParentFolder("/a/b/"), "/a/");
    EXPECT_EQ(ParentFolder("/a/"), "/");
    EXPECT_EQ(ParentFolder("/"), "/");
    EXPECT_EQ(ParentFolder("C:\\maps\\town\\"), "C:\\maps\\");
    EXPECT_EQ(ParentFolder("C:\\"), "C:\\");
}
