// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/af_OS.h"

#include "platform/MessageService.h"
#include "platform/Registry.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::FakeDesktop;
using testsupport::TempFolder;

// Runs the installation environment and its file, text and number routines against a fake desktop
// or a temporary folder, so that folders, registry entries and message boxes can be inspected.
// Constructing a Tos does the work: it derives the program folder from the program path, makes the
// per-user folders and writes the registry entry, falling back to the program folder where a
// folder can't be made. One Tos is shared by the whole process through EnsureNamedOS and OS until
// FreeOS drops it, so tests that touch it free it before and after.
TEST(InstallationEnvironment, NamedInstallationMakesItsPerUserFolders) {
    FakeDesktop desktop;
    const std::string program = desktop.root().path() + "prog/ktx";
    const af_OS::Tos os("Verdane", program);
    const std::string base = desktop.root().path() + "home/data/Kartolo/Verdane/";
    EXPECT_EQ(os.ProgramFolder, desktop.root().path() + "prog/");
    EXPECT_EQ(os.TempDataFolder, base + "Temporary data/");
    EXPECT_EQ(os.ConfigFolder, base + "Configuration/");
    EXPECT_TRUE(FolderExists(os.TempDataFolder));
    EXPECT_TRUE(FolderExists(os.ConfigFolder));
    EXPECT_EQ(os.AppDataFolder, desktop.root().path() + "home/data/");
    EXPECT_EQ(os.RegistryKey(), "Software\\Kartolo\\Verdane");
    // The "?" stands in for a missing entry, so that its absence fails the comparison instead of
    // reading an empty optional.
    EXPECT_EQ(platform::ReadUserRegistryText("Software\\Kartolo\\Verdane", "base directory").value_or("?"),
              os.ProgramFolder);
    EXPECT_EQ(os.VersionCode, 90);
}

TEST(InstallationEnvironment, WithoutANameEverythingStaysInTheProgramFolder) {
    FakeDesktop desktop;
    // An empty name switches off the per-user folders and the registry key alike; both data
    // folders then equal the program folder.
    const af_OS::Tos os("", desktop.root().path() + "prog/ktx");
    EXPECT_EQ(os.TempDataFolder, os.ProgramFolder);
    EXPECT_EQ(os.ConfigFolder, os.ProgramFolder);
    EXPECT_EQ(os.RegistryKey(), "");
    EXPECT_FALSE(FolderExists(desktop.root().path() + "home/data/Kartolo"));
    EXPECT_FALSE(platform::OpenUserRegistryKey("Software\\Kartolo", false));
}

TEST(InstallationEnvironment, FoldersThatCannotBeMadeFallBackToTheProgramFolder) {
    FakeDesktop desktop;
    // A file where the application-data folder should be: nothing can be made below it.
    desktop.root().write("blocked", "not a folder");
    desktop.environment().set("XDG_DATA_HOME", desktop.root().path() + "blocked");
    const af_OS::Tos os("Verdane", desktop.root().path() + "prog/ktx");
    EXPECT_EQ(os.TempDataFolder, os.ProgramFolder);
    EXPECT_EQ(os.ConfigFolder, os.ProgramFolder);
    // The registry entry doesn't depend on the folders: it is written even when neither could be
    // made.
    EXPECT_EQ(platform::ReadUserRegistryText("Software\\Kartolo\\Verdane", "base directory").value_or("?"),
              os.ProgramFolder);
}

TEST(InstallationEnvironment, AnUnwritableApplicationDataFolderFallsBackToo) {
    // Permission bits don't stop the superuser, so the folder made read-only below would still
    // accept new folders.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write into any folder";
    FakeDesktop desktop;
    const std::string data = desktop.root().path() + "home/data";
    // Mode 0555 lets the folder be entered and listed but not added to. It only has to hold while
    // the constructor runs, so it is lifted before the results are checked.
    ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
    const af_OS::Tos os("Verdane", desktop.root().path() + "prog/ktx");
    ::chmod(data.c_str(), 0755);
    EXPECT_EQ(os.TempDataFolder, os.ProgramFolder);
    EXPECT_EQ(os.ConfigFolder, os.ProgramFolder);
}

TEST(InstallationEnvironment, OnlyTheFirstEnsureCounts) {
    FakeDesktop desktop;
    // An environment left by an earlier test would be returned by the first Ensure call, and its
    // program folder would be the wrong one.
    af_OS::FreeOS();
    af_OS::Tos& first = af_OS::EnsureNamedOS("Verdane", desktop.root().path() + "prog/ktx");
    // Both arguments are ignored here, since an environment exists already: the same object comes
    // back and no folder named "Other" is made.
    af_OS::Tos& second = af_OS::EnsureNamedOS("Other", "/elsewhere/ktx");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(af_OS::OS().ProgramFolder, desktop.root().path() + "prog/");
    EXPECT_FALSE(FolderExists(desktop.root().path() + "home/data/Kartolo/Other"));
    af_OS::FreeOS();
}

TEST(InstallationEnvironment, VersionCodeTable) {
    EXPECT_EQ(af_OS::Tos::VersionCodeOf(4, 0, false), 95);
    EXPECT_EQ(af_OS::Tos::VersionCodeOf(4, 0, true), 96);
    EXPECT_EQ(af_OS::Tos::VersionCodeOf(4, 10, false), 98);
    EXPECT_EQ(af_OS::Tos::VersionCodeOf(4, 90, false), 99);
    EXPECT_EQ(af_OS::Tos::VersionCodeOf(5, 0, true), 2000);
    EXPECT_EQ(af_OS::Tos::VersionCodeOf(5, 1, true), 2001);
    // Versions without a row of their own get 90. Here that includes 6.1, which the separate table
    // behind the free function VersionCodeOf maps to 2009.
    EXPECT_EQ(af_OS::Tos::VersionCodeOf(6, 1, true), 90);
    EXPECT_EQ(af_OS::Tos::VersionCodeOf(6, 2, true), 90);
}

TEST(InstallationRoutines, CopyOverwritesBelowVersion2000) {
    TempFolder folder;
    af_OS::FreeOS();
    const std::string source = folder.write("a.txt", "new");
    const std::string target = folder.write("b.txt", "old");
    ASSERT_TRUE(OsCopyFile(source, target));
    EXPECT_EQ(folder.read("b.txt"), "new");
    // The target differs from the source only in case, and the copy is refused even where the file
    // system would keep the two names apart.
    EXPECT_FALSE(OsCopyFile(source, folder.file("A.TXT")));
    EXPECT_FALSE(OsCopyFile(folder.file("missing"), folder.file("c.txt")));
    // Emptied first, so that the check for no messages speaks of the next copy alone.
    platform::ClearRecordedMessages();
    EXPECT_FALSE(OsCopyFile(source, folder.file("nowhere/c.txt")));
    EXPECT_TRUE(platform::RecordedMessages().empty()); // refused before any copy was tried
    af_OS::FreeOS();
}

TEST(InstallationRoutines, DeletingAMissingFileIsSuccess) {
    TempFolder folder;
    const std::string file = folder.write("x.txt", "x");
    ::chmod(file.c_str(), 0444);
    // The file was made read-only above, which doesn't prevent its deletion. The second delete
    // below finds nothing and still reports success.
    EXPECT_TRUE(OsDeleteFileIfThere(file));
    EXPECT_FALSE(OsFileIsThere(file));
    EXPECT_TRUE(OsDeleteFile(file));
}

TEST(InstallationRoutines, MakeFolderPathMakesEveryLevelOneLetterNamesIncluded) {
    TempFolder folder;
    EXPECT_TRUE(MakeFolderPath(folder.path() + "a/b/c"));
    EXPECT_TRUE(FolderExists(folder.path() + "a/b/c"));
    // A path that exists already counts as made, with or without the closing slash.
    EXPECT_TRUE(MakeFolderPath(folder.path() + "a/b/c/"));
    folder.write("file", "x");
    // A plain file stands where a folder is needed, so no level can be made below it.
    EXPECT_FALSE(MakeFolderPath(folder.path() + "file/x"));
    EXPECT_FALSE(MakeFolderPath(""));
}

TEST(InstallationRoutines, UsablePathsAndShellCopy) {
    TempFolder folder;
    folder.write("sub/f.txt", "abc");
    EXPECT_TRUE(OsPathIsUsable(folder.file("sub/f.txt")));
    // The file itself need not exist; its folder must. A bare name without a folder part is
    // refused further down.
    EXPECT_TRUE(OsPathIsUsable(folder.file("sub/new.txt")));
    EXPECT_FALSE(OsPathIsUsable(folder.file("none/new.txt")));
    EXPECT_FALSE(OsPathIsUsable("bare"));
    EXPECT_FALSE(OsPathIsUsable(""));
    EXPECT_TRUE(OsShellCopy(folder.file("sub/f.txt"), folder.file("g.txt")));
    EXPECT_EQ(folder.read("g.txt"), "abc");
    EXPECT_FALSE(OsShellCopy(folder.file("missing"), folder.file("h.txt")));
    EXPECT_TRUE(OsDriveReady('c'));
    // A negative amount of needed space counts as available.
    EXPECT_TRUE(OsEnoughDiskSpace('c', -5));
}

TEST(InstallationRoutines, SplitAtCharIgnoresQuotesWhenCutting) {
    struct Case {
        std::string line;
        std::string field;
        std::string rest;
    } cases[] = {
        // The cut falls inside the quotes; the field '"a' then loses its first and last characters.
        {"\"a, b\",c", "", "b\",c"},
        {" one , two", "one", "two"},
        {"\"x\"", "x", ""},
        {"", "", ""},
        {",", "", ""},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        std::string field;
        // The line is both input and output: the field takes what stands before the first comma
        // and the line keeps the rest, each without outer blanks. From " one , two" come "one" and
        // "two"; with no comma the whole line becomes the field and the rest is empty.
        SplitCommaField(line, field);
        EXPECT_EQ(field, c.field) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
    std::string line = "k=v";
    std::string field;
    SplitAtChar(line, '=', field);
    EXPECT_EQ(field, "k");
    EXPECT_EQ(line, "v");
}

TEST(InstallationRoutines, NumbersAndTheirBox) {
    EXPECT_EQ(OsRealText(2, 3.14159), "3.14");
    // The first argument is the upper limit of decimals: 2.5 needs just one of the four allowed.
    EXPECT_EQ(OsDecimalsNeeded(4, 2.5), 1);
    EXPECT_EQ(OsShortRealText(0.1), "0.1");
    EXPECT_EQ(OsShortRealText(-3), "-3");
    EXPECT_DOUBLE_EQ(MaxReal(1, 2), 2);
    EXPECT_DOUBLE_EQ(MinReal(1, 2), 1);
    // Bits count from the lowest, and 0x81 is 1000 0001 in binary, so bit 0 is set.
    EXPECT_TRUE(BitIsSet(0x81, 0));
    EXPECT_EQ(OsTrimBlanks("  a  "), "a");
    platform::ClearRecordedMessages();
    ShowFourNumbers(1, 2.5, -0.125, 1e6);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const auto& box = platform::RecordedMessages()[0].request;
    // Each number appears in its short form, without trailing zeros and without an exponent: 1e6
    // becomes 1000000.
    EXPECT_EQ(box.text, "1, 2.5, -0.125, 1000000");
    EXPECT_EQ(box.caption, "Kartolo");
    EXPECT_EQ(box.icon, platform::MessageIcon::Question);
    platform::ClearRecordedMessages();
}

TEST(InstallationRoutines, SpecialFolders) {
    FakeDesktop desktop;
    EXPECT_EQ(OsSpecialFolder(26), desktop.root().path() + "home/data/");
    EXPECT_EQ(OsSpecialFolder(38), "/opt/");
    EXPECT_EQ(OsSpecialFolder(99).back(), '/');
    // Two numbers without a folder of their own share one answer, which still ends in a slash.
    EXPECT_EQ(OsSpecialFolder(777), OsSpecialFolder(99));
}

TEST(InstallationRoutines, OpeningNeedsARegisteredProgram) {
    FakeDesktop desktop;
    // The extension is made up, so no program can be registered for it and opening must report
    // failure.
    const std::string file = desktop.root().write("doc.ktxnothing", "x");
    EXPECT_FALSE(OsOpenWithProgram(file));
    EXPECT_EQ(OsProgramForExtension("ktxnothing"), "");
}
