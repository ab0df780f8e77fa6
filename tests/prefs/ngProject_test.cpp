// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/ngProject.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

// Exercises the rewriting of INI-style files: sections and key lines are sorted, path prefixes are
// turned into tokens, and the tokens are resolved again for a file opened elsewhere. Each fixture
// test writes its input into a temporary folder, runs one of the functions and compares the
// result, either as whole text or key by key through the profile reader. ConfigFolder is a global,
// so the fixture points it at the temporary folder before a test and puts the old value back
// afterwards.
class SortedIni : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedConfig = ConfigFolder;
        ConfigFolder = m_folder.path();
        ConfigFileOverride.clear();
    }
    void TearDown() override { ConfigFolder = m_savedConfig; }

    // The relative path has to end in a slash, because callers append file names to the result
    // directly. Missing parent folders are created too, and an existing folder is no error.
    std::string Folder(const std::string& relative) {
        const std::string path = m_folder.path() + relative;
        std::filesystem::create_directories(path);
        return path;
    }

    testsupport::TempFolder m_folder;
    std::string m_savedConfig;
};

TEST_F(SortedIni, WritesTheFirstSectionFirstAndTheOthersInOrderOfName) {
    // The section asked for is "project" while the file says "[Project]", so the match ignores
    // case and the header keeps its spelling. "Map" goes before "Map-box 1", the shorter name
    // first, and a blank line follows every section, the last included.
    const std::string source = m_folder.write("source.ini", "[Map-box 1]\na=1\n[Project]\ntitle=T\n[Map]\n"
                                                            "layers=0\n[Zoom]\nz=1\n[Alpha]\nq=2\n");
    const std::string target = m_folder.file("target.geo");
    ASSERT_TRUE(WriteSortedIni(source, target, "project", false));
    EXPECT_EQ(m_folder.read("target.geo"), "[Project]\ntitle=T\n\n[Alpha]\nq=2\n\n[Map]\nlayers=0\n\n"
                                           "[Map-box 1]\na=1\n\n[Zoom]\nz=1\n\n");
}

TEST_F(SortedIni, SortsKeyLinesAsTextWithoutRegardToCaseAndKeepsValues) {
    // Numbers in keys compare as characters, so "Layer 10" precedes "layer 2" because '1' is below
    // '2'. The comment line is dropped, as are the blanks after "=", but not the one inside
    // "Yellow Fruit". With an empty first-section name, order of name alone decides.
    const std::string source = m_folder.write("source.ini", "; a comment\n[b]\nlayer 2=Two\nLayer 10=Ten\n"
                                                            "Banana=  Yellow Fruit\napple=Red\n[A]\nx=1\n");
    ASSERT_TRUE(WriteSortedIni(source, m_folder.file("t.ini"), "", false));
    EXPECT_EQ(m_folder.read("t.ini"),
              "[A]\nx=1\n\n[b]\napple=Red\nBanana=Yellow Fruit\nLayer 10=Ten\nlayer 2=Two\n\n");
}

TEST_F(SortedIni, MissingSourceLeavesTheTargetAlone) {
    const std::string target = m_folder.write("t.geo", "[project]\nkeep=1\n");
    EXPECT_FALSE(WriteSortedIni(m_folder.file("missing.geo"), target, "project", false));
    EXPECT_EQ(m_folder.read("t.geo"), "[project]\nkeep=1\n");
}

TEST(RelativeValue, StoresPathsUnderTheRootAndItsParentWithTokens) {
    struct Row {
        const char* label;
        const char* value;
        const char* stored;
    };
    const std::string root = "/maps/projects/";
    const std::string parent = "/maps/";
    // A path under the root is also under its parent, so the root has to win. The slash ending
    // "/maps/projects/" keeps "/maps/projects2/a.dra" from matching it, which leaves the parent's
    // token. What follows a token is in lower case; a value without one is unchanged.
    const Row rows[] = {
        {"under the root", "/Maps/Projects/Roads.dra", "<root>roads.dra"},
        {"under the parent", "/Maps/Data/Rivers.dra", "<root parent>data/rivers.dra"},
        {"backslashes count as slashes", "\\maps\\projects\\x\\Y.dra", "<root>x/y.dra"},
        {"elsewhere keeps its case", "/Other/X.dra", "/Other/X.dra"},
        {"a folder sharing the root's start", "/maps/projects2/a.dra", "<root parent>projects2/a.dra"},
        {"no path at all", "Yes", "Yes"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RelativeValue(row.value, root, parent), row.stored) << row.label;
    // An empty parent is a prefix of every string, so it must count as no parent rather than as a
    // match.
    EXPECT_EQ(RelativeValue("/maps/x.dra", "/", ""), "<root>maps/x.dra") << "the top folder has no parent";
}

TEST_F(SortedIni, RelativePathsAreWrittenWithTokensAndResolvedAgainElsewhere) {
    const std::string projects = Folder("Maps/Projects/");
    const std::string data = Folder("Maps/Data/");
    m_folder.write("Maps/Projects/Roads.dra", "r");
    m_folder.write("Maps/Data/Rivers.dra", "w");
    const std::string source = m_folder.write(
        "work.geo", "[Map-layer 1]\nfile=" + projects + "Roads.dra\n[Map-layer 2]\nfile=" + data +
                        "Rivers.dra\n[Map-layer 3]\nfile=/Other/X.dra\n[project]\ntitle=Roads\n");
    // The target's folder serves as the root, not the source's: work.geo lies at the top of the
    // temporary folder, which would have given "<root>maps/projects/roads.dra".
    const std::string target = projects + "Roads.geo";
    ASSERT_TRUE(WriteSortedIni(source, target, "project", true));
    EXPECT_EQ(platform::GetPrivateProfileString("Map-layer 1", "file", "", target), "<root>roads.dra");
    EXPECT_EQ(platform::GetPrivateProfileString("Map-layer 2", "file", "", target),
              "<root parent>data/rivers.dra");
    EXPECT_EQ(platform::GetPrivateProfileString("Map-layer 3", "file", "", target), "/Other/X.dra");
    EXPECT_EQ(platform::GetPrivateProfileString("project", "title", "", target), "Roads")
        << "only paths change";

    // A copy of the whole tree opened from elsewhere finds its files there.
    const std::string copy = m_folder.path() + "Copy/";
    std::filesystem::copy(m_folder.path() + "Maps", copy, std::filesystem::copy_options::recursive);
    const std::string working = m_folder.file("KT1.geo");
    platform::CopyFileReplacing(copy + "Projects/Roads.geo", working);
    // The working file lies outside the copied tree, so the root has to be passed in. It comes
    // without a closing slash, yet the paths get exactly one; the parent token drops "Projects"
    // and yields the copy's top folder.
    ASSERT_TRUE(ResolveRootPaths(working, copy + "Projects"));
    const std::string first = platform::GetPrivateProfileString("Map-layer 1", "file", "", working);
    const std::string second = platform::GetPrivateProfileString("Map-layer 2", "file", "", working);
    EXPECT_EQ(first, copy + "Projects/roads.dra");
    EXPECT_EQ(second, copy + "data/rivers.dra");
    // The stored name is "roads.dra" but the file on disk is "Roads.dra", so NativePath has to
    // find the real spelling where the file system tells case apart.
    EXPECT_EQ(platform::ReadWholeFile(platform::NativePath(first)).value_or(""), "r");
    EXPECT_EQ(platform::ReadWholeFile(platform::NativePath(second)).value_or(""), "w");
    EXPECT_EQ(platform::GetPrivateProfileString("Map-layer 3", "file", "", working), "/Other/X.dra");
}

TEST_F(SortedIni, SaveProjectSortedFollowsTheRelativePathsPreference) {
    const std::string projects = Folder("p/");
    const std::string source = m_folder.write("work.geo", "[map]\nstyle set=" + projects + "A.stl\n");
    const std::string target = projects + "a.geo";
    ASSERT_TRUE(SaveProjectSorted(source, target, "project"));
    EXPECT_EQ(platform::GetPrivateProfileString("map", "style set", "", target), projects + "A.stl");
    // Source and target stay the same for both saves, so the changed value can only come from this
    // preference.
    WritePreference("Miscellaneous:Use relative paths in projects", kPreferenceBoolean, true);
    ASSERT_TRUE(SaveProjectSorted(source, target, "project"));
    EXPECT_EQ(platform::GetPrivateProfileString("map", "style set", "", target), "<root>a.stl");
}

TEST_F(SortedIni, ResolveKeepsLinesWithoutTokensAndTheLineEnds) {
    // The token in "c<root>d" does not start the value and therefore stays as text.
    const std::string file =
        m_folder.write("w.geo", "[a]\r\nx=<root>b.dra\r\ny=c<root>d\r\nz=<root parent>e\r\n");
    ASSERT_TRUE(ResolveRootPaths(file, "/Top/Sub"));
    EXPECT_EQ(m_folder.read("w.geo"), "[a]\r\nx=/Top/Sub/b.dra\r\ny=c<root>d\r\nz=/Top/e\r\n");
    const std::string top = m_folder.write("t.geo", "[a]\nz=<root parent>e\n");
    ASSERT_TRUE(ResolveRootPaths(top, "/"));
    EXPECT_EQ(m_folder.read("t.geo"), "[a]\nz=<root parent>e\n") << "the top folder has no parent";
    EXPECT_FALSE(ResolveRootPaths(m_folder.file("missing.geo"), "/x"));
}

// A write that cannot finish (here the file size limit stops the temporary file, which holds even
// for a privileged user) leaves the old target as it was.
TEST_F(SortedIni, FailedWriteLeavesTheOldTargetByteForByte) {
    // Each line takes at least 44 bytes, so 4000 of them exceed 176000 bytes, far beyond the limit
    // of 4096 set below.
    std::string big = "[project]\n";
    for (int i = 0; i < 4000; ++i)
        big += "key " + std::to_string(i) + "=a value long enough to pass the limit\n";
    const std::string source = m_folder.write("work.geo", big);
    const std::string old = "[project]\r\ntitle=Old one\r\n";
    const std::string target = m_folder.write("old.geo", old);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise a lowered hard
    // limit again.
    small.rlim_cur = 4096;
    // Passing the size limit raises SIGXFSZ, which by default ends the process. Once ignored, the
    // write merely fails and the function can report it.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the signal handler are restored; an
    // assertion returning early here would leave both in force for later tests.
    const bool written = WriteSortedIni(source, target, "project", false);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(m_folder.read("old.geo"), old);
    EXPECT_EQ(platform::FolderEntries(m_folder.path()).size(), 2u) << "no temporary file stays behind";
}

TEST_F(SortedIni, SortInPlaceRewritesTheFile) {
    // Source and target are the same file here, so its content must be read before it is replaced.
    const std::string file = m_folder.write("x.ini", "[z]\nb=1\na=2\n[y]\nc=3\n");
    ASSERT_TRUE(SortIniFileInPlace(file, ""));
    EXPECT_EQ(m_folder.read("x.ini"), "[y]\nc=3\n\n[z]\na=2\nb=1\n\n");
}

} // namespace
