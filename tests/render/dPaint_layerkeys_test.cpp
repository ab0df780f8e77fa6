// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/dPaint.h"

#include "base/bPolyIni.h"
#include "base/nDefault_paths.h"
#include "data/nIniFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Writes small project files and checks what is read from a layer's keys: whether the layer and
// its labels show at a scale, which alternate holds, which style number applies and where its
// files are found. Some answers also depend on globals set by an earlier call, namely the key
// prefix of the alternate, the moved root pair and the label separator, so the selecting or
// mapping call comes before the reading one. The fixture resets these after each test.
const std::string kLayer = "map-layer 1";

// The keys are put below a [Map-layer 1] heading, so each row must hold whole lines ending in a
// newline.
struct ScaleRow {
    const char* label;
    const char* keys;
    double scale;
    bool shown;
};

// Each test gets its own object and with it a fresh folder, whereas the globals outlive it.
class LayerKeysTest : public ::testing::Test {
public:
    // Runs after a failed ASSERT as well, which a reset at the end of a test body would not.
    void TearDown() override {
        ClearAlternate();
        MovedOldRoot.clear();
        MovedNewRoot.clear();
        PaintLabelSeparator = '\r';
    }
    // Overwrites the same file on each call and returns its path, so a row needs a new TmyIniFile
    // after calling it.
    std::string Project(const std::string& text) { return m_folder.write("keys.geo", text); }
    testsupport::TempFolder m_folder;
};

} // namespace

// Both bounds are excluded: with 1000 to 50000, a scale of 1000.5 shows and 1000 does not. A drop
// out of 0 stands for 1e9 and not for "hidden at once".
TEST_F(LayerKeysTest, LayerShowsStrictlyBetweenItsDropInAndDropOut) {
    const ScaleRow rows[] = {
        {"just above drop in", "drop in=1000\ndrop out=50000\n", 1000.5, true},
        {"just below drop out", "drop in=1000\ndrop out=50000\n", 49999, true},
        {"at drop in", "drop in=1000\ndrop out=50000\n", 1000, false},
        {"at drop out", "drop in=1000\ndrop out=50000\n", 50000, false},
        {"drop out 0 is 1e9", "drop out=0\n", 9e8, true},
        {"drop out 0 is 1e9, bound excluded", "drop out=0\n", 1e9, false},
        {"no keys", "", 123456, true},
        {"hidden", "hidden=Yes\n", 5000, false},
    };
    for (const auto& row : rows) {
        const TmyIniFile project(Project("[Map-layer 1]\n" + std::string(row.keys)));
        EXPECT_EQ(LayerVisibleAtScale(project, kLayer, row.scale), row.shown) << row.label;
    }
}

// The label bounds are excluded too, but here a drop out of 0 stands for 1e8, a tenth of the
// layer's own limit.
TEST_F(LayerKeysTest, LabelsShowBetweenTheirScalesUnlessNoLabel) {
    const ScaleRow rows[] = {
        {"label drop out 0 is 1e8", "label drop out scale=0\n", 9.9e7, true},
        {"at 1e8", "label drop out scale=0\n", 1e8, false},
        {"below label drop in", "label drop in scale=2000\n", 2000, false},
        {"no label", "label=No Label\n", 5000, false},
        {"a missing label key is no \"no label\"", "", 5000, true},
    };
    for (const auto& row : rows) {
        const TmyIniFile project(Project("[Map-layer 1]\n" + std::string(row.keys)));
        EXPECT_EQ(LabelsVisibleAtScale(project, kLayer, row.scale), row.shown) << row.label;
    }
}

// Here the bound is included: 20000 already selects alternate 2, 10000 reaches only alternate 1,
// and 4000 reaches neither and reads the plain keys.
TEST_F(LayerKeysTest, AlternateIsTheHighestWhoseScaleIsReached) {
    const std::string file =
        Project("[Map-layer 1]\nalternates=2\nalternate 1=5000\nalternate 2=20000\nstyles=plain.stl\n"
                "1-styles=one.stl\n2-styles=two.stl\n");
    const TmyIniFile project(file);
    const struct {
        double scale;
        const char* prefix;
        const char* styles;
    } rows[] = {
        {30000, "2", "two.stl"}, {10000, "1", "one.stl"}, {4000, "", "plain.stl"}, {20000, "2", "two.stl"}};
    for (const auto& row : rows) {
        // The rows go down in scale and up again, so each call has to replace the prefix left by
        // the one before, including back to none.
        SelectAlternate(project, kLayer, row.scale);
        EXPECT_EQ(IniKeyPrefix(), row.prefix) << row.scale;
        std::string styles;
        // The plain key is asked for; the prefix in force turns it into "2-styles" or "1-styles"
        // inside the read.
        IniText(file, "Map-layer 1", "styles", styles);
        EXPECT_EQ(styles, row.styles) << row.scale;
    }
    ClearAlternate();
    EXPECT_EQ(IniKeyPrefix(), "");
}

TEST_F(LayerKeysTest, StyleChoiceGivesTheStyleNumber) {
    m_folder.write("data.dbf", "x");
    // A style choice that is recognised wins over "mode=-2", and an unknown word falls back to it;
    // "spots=no" turns that mode into -1. "data" needs its table to exist. "data point" adds its
    // number to 2000, using four digits at most: 12 gives 2012, and 123456 is cut to 1234 and
    // gives 3234.
    const struct {
        std::string keys;
        int32_t style;
    } rows[] = {
        {"style choice=7\n", 7},
        {"style choice=Internal\n", -1},
        {"", -1},
        {"style choice=whatever\n", -1},
        {"mode=-2\n", -2},
        {"mode=-2\nstyle choice=whatever\n", -2},
        {"mode=-2\nspots=no\n", -1},
        {"mode=-2\nstyle choice=3\n", 3},
        {"mode=-2\nstyle choice=internal\n", -1},
        {"style choice=look up\n", -4},
        {"style choice=data\ndatabase=" + m_folder.file("data.dbf") + "\n", -4},
        {"style choice=data\ndatabase=" + m_folder.file("missing.dbf") + "\n", -1},
        {"style choice=data bands\n", 1000},
        {"style choice=data point 12\n", 2012},
        {"style choice=data point 123456\n", 3234},
    };
    for (const auto& row : rows) {
        const std::string file = Project("[Map-layer 1]\n" + std::string(row.keys));
        const TmyIniFile project(file);
        EXPECT_EQ(LayerStyleNumber(project, file, kLayer), row.style) << row.keys;
    }
}

// The order of the rows matters: a word that is not known leaves the separator in force, so
// "unknown" keeps the carriage return of "Line", and "other" keeps the slash.
TEST_F(LayerKeysTest, LabelSeparatorWords) {
    const struct {
        const char* word;
        const char* joined;
    } rows[] = {{"slash", "a/b/c"}, {"comma", "a,b,c"}, {"dash", "a-b-c"},   {"colon", "a:b:c"},
                {"stop", "a.b.c"},  {"space", "a b c"}, {"Line", "a\rb\rc"}, {"unknown", "a\rb\rc"},
                {"slash", "a/b/c"}, {"other", "a/b/c"}};
    for (const auto& row : rows) {
        SelectLabelSeparator(row.word);
        EXPECT_EQ(SeparatedDataValues("a|b|c"), row.joined) << row.word;
    }
}

TEST_F(LayerKeysTest, MovedRootMapsLayerPathsToTheNewRoot) {
    const std::string newRoot = m_folder.path() + "maps/";
    m_folder.write("maps/roads.dra", "");
    // Below the old root the project was survey\keys.geo, and the new file name ends the same way.
    // Taking that ending off leaves the new root. Case and the direction of slashes differ on
    // purpose and must not matter.
    const std::string file =
        Project("[Project]\nroot=C:\\Old\\\noriginal filename=c:\\old\\survey\\keys.geo\n"
                "filename=" +
                newRoot +
                "survey/keys.geo\n[Map-layer 1]\nmask file=C:\\OLD\\roads.dra\n"
                "look up=elsewhere/look.txt\n");
    const TmyIniFile project(file);
    // Fills the two globals that LayerPath uses below, so it has to run first.
    ASSERT_TRUE(SetMovedRootMapping(project));
    EXPECT_EQ(MovedOldRoot, "C:\\Old\\");
    EXPECT_EQ(MovedNewRoot, newRoot);
    EXPECT_EQ(LayerPath(project, file, kLayer, "mask file"), newRoot + "roads.dra");
    // Outside the old root the path is resolved against the project's location.
    EXPECT_EQ(LayerPath(project, file, kLayer, "look up"), m_folder.path() + "elsewhere/look.txt");

    // This project's original name does not lie under its root, so there is nothing to map. The
    // earlier pair must be emptied, or it would redirect this project's paths.
    const TmyIniFile unmoved(Project("[Project]\nroot=c:\\other\\\noriginal filename=c:\\old\\a.geo\n"));
    EXPECT_FALSE(SetMovedRootMapping(unmoved));
    EXPECT_TRUE(MovedOldRoot.empty());
}

TEST_F(LayerKeysTest, LayerFileNameFallsBackInItsOrder) {
    m_folder.write("data/a.dra", "");
    m_folder.write("moved/b.dra", "");
    m_folder.write("home/c.dra", "");
    const std::string home = m_folder.path() + "home/";
    // The common ending p\keys.geo makes "moved/" the new root. Layer 2 is stored under c:\old, so
    // b.dra is looked for in "moved/", where it exists, while gone.dra exists nowhere.
    const std::string file = Project("[Project]\nroot=c:\\old\\\noriginal filename=c:\\old\\p\\keys.geo\n"
                                     "filename=" +
                                     m_folder.path() +
                                     "moved/p/keys.geo\n"
                                     "[Map-layer 1]\ndirectory=" +
                                     m_folder.path() +
                                     "data\nfile 1=a.dra\nfile 2=c.dra\n"
                                     "[Map-layer 2]\ndirectory=c:\\old\nfile 1=b.dra\nfile 2=gone.dra\n");
    const TmyIniFile project(file);
    SetMovedRootMapping(project);
    // The directory key and the file name are joined with a backslash, and the file is still
    // found.
    EXPECT_EQ(LayerFileName(project, file, kLayer, 1), m_folder.path() + "data\\a.dra")
        << "where it is stored";
    EXPECT_EQ(LayerFileName(project, file, "map-layer 2", 1), m_folder.path() + "moved/b.dra")
        << "moved root";
    // Not in the directory and not under the moved root: the drive letter goes, the path
    // counts from the root of this system.
    EXPECT_EQ(LayerFileName(project, file, "map-layer 2", 2), "\\old\\gone.dra");

    // Has no root key, so the mapping falls away. The project file itself lies outside "home", so
    // c.dra can be found there only through the filename key.
    const std::string plain = Project("[Project]\nfilename=" + home +
                                      "keys.geo\n[Map-layer 1]\ndirectory=c:\\nowhere\nfile 1=c.dra\n");
    const TmyIniFile plainProject(plain);
    SetMovedRootMapping(plainProject);
    EXPECT_EQ(LayerFileName(plainProject, plain, kLayer, 1), home + "c.dra") << "beside [project] filename";
}

// The project's folder kept for a drawing follows the alternate in force: "2-filename" moves the
// location while alternate 2 holds, and a relative file name follows it, as without the keeping.
TEST_F(LayerKeysTest, KeptProjectFolderFollowsTheAlternateInForce) {
    // Both folders hold a c.dra, so the lookup succeeds either way and the folder in the result
    // shows which location was used.
    m_folder.write("home/keys.geo", "");
    m_folder.write("home/c.dra", "");
    m_folder.write("second/keys.geo", "");
    m_folder.write("second/c.dra", "");
    const std::string file =
        Project("[Project]\nfilename=" + m_folder.path() + "home/keys.geo\n2-filename=" + m_folder.path() +
                "second/keys.geo\n[Map-layer 1]\nfile 1=c.dra\n");
    const TmyIniFile project(file);
    // Built once, before any prefix is set, and used for the whole loop, so it has to notice each
    // later change of prefix by itself.
    TprojectFolder kept(project, file);
    // Goes to alternate 2, back, and there again, to catch a folder kept too long in either
    // direction. There is no "3-filename", so prefix 3 uses the plain key and gives "home".
    for (const char* prefix : {"", "2", "", "3", "2"}) {
        SetIniKeyPrefix(prefix);
        bool found = false, foundKept = false;
        const std::string plain = LayerFileName(project, file, kLayer, 1, found);
        EXPECT_EQ(LayerFileName(project, file, kLayer, 1, foundKept, kept), plain) << "prefix " << prefix;
        EXPECT_TRUE(found && foundKept);
        EXPECT_EQ(plain, m_folder.path() + (std::string(prefix) == "2" ? "second/c.dra" : "home/c.dra"));
    }
}
