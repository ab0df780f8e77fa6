// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Shell.h"

#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::FakeDesktop;

// Checks folder lookups, desktop entry files, file copies and read-only queries against temporary
// folders. The lookups go through a FakeDesktop, whose environment and user-dirs.dirs file steer
// the answers; the other tests work on a plain TempFolder and examine what is on disk. Lookups by
// code give paths with a trailing slash, lookups by name give them without.
TEST(Shell, SpecialFoldersFollowTheDesktopSession) {
    FakeDesktop desktop;
    const std::string home = desktop.root().path() + "home";
    desktop.root().write("home/config/user-dirs.dirs",
                         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    // Documents comes from the environment and Desktop from the file above; Pictures is set in
    // neither, so its row expects the default under home.
    desktop.environment().set("XDG_DOCUMENTS_DIR", home + "/Papers/");
    struct Row {
        int code;
        std::string folder;
    } rows[] = {
        {platform::FolderDesktop, home + "/Schreibtisch/"},
        {platform::FolderDocuments, home + "/Papers/"},
        {platform::FolderPictures, home + "/Pictures/"},
        {platform::FolderApplicationData, home + "/data/"},
        {platform::FolderStartup, home + "/config/autostart/"},
        {platform::FolderPrograms, home + "/data/applications/"},
        {platform::FolderProfile, home + "/"},
        {platform::FolderProgramFiles, "/opt/"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::ShellSpecialFolder(row.code).value_or("?"), row.folder) << row.code;
    EXPECT_FALSE(platform::ShellSpecialFolder(1234));
}

TEST(Shell, ShellFolderValuesAreNamedWithoutCaseAndHaveNoTrailingSlash) {
    FakeDesktop desktop;
    EXPECT_EQ(platform::ShellFolderValue("DESKTOP").value_or("?"), desktop.root().path() + "home/Desktop");
    EXPECT_EQ(platform::ShellFolderValue("Personal").value_or("?"), desktop.root().path() + "home/Documents");
    EXPECT_FALSE(platform::ShellFolderValue("Cookies"));
}

TEST(Shell, DesktopEntryQuotesEveryArgumentSoNothingIsExpanded) {
    testsupport::TempFolder folder;
    platform::DesktopEntry entry;
    entry.name = "Kartolo 4";
    entry.program = "/opt/kartolo/ktx";
    entry.arguments = {"my map.geo", "100%", "$HOME", "a\"b", "c:\\x"};
    entry.icon = "/opt/kartolo/ktx.png";
    ASSERT_TRUE(platform::WriteDesktopEntry(folder.file("Kartolo 4.desktop"), entry));
    const std::string text = folder.read("Kartolo 4.desktop");
    // A backward search from position 0 can match only there, so the header must be the very first
    // line.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nName=Kartolo 4\n"), std::string::npos);
    EXPECT_NE(text.find("\nIcon=/opt/kartolo/ktx.png\n"), std::string::npos);
    // Arguments are escaped twice: quoting puts a backslash before a dollar sign, quote or
    // backslash, then the file's string rule doubles every backslash. One backslash in c:\x thus
    // becomes four, and $HOME gets two in front. The percent sign is doubled because a single one
    // would start a field code.
    EXPECT_NE(text.find("\nExec=\"/opt/kartolo/ktx\" \"my map.geo\" \"100%%\" \"\\\\$HOME\" \"a\\\\\"b\" "
                        "\"c:\\\\\\\\x\"\n"),
              std::string::npos)
        << text;
    struct stat st {};
    ASSERT_EQ(::stat(folder.file("Kartolo 4.desktop").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
}

TEST(Shell, ShellCopyReplacesQuietlyButNeedsASource) {
    testsupport::TempFolder folder;
    folder.write("a.txt", "new");
    folder.write("b.txt", "old");
    EXPECT_TRUE(platform::ShellCopyFile(folder.file("a.txt"), folder.file("b.txt")));
    EXPECT_EQ(folder.read("b.txt"), "new");
    EXPECT_FALSE(platform::ShellCopyFile(folder.file("missing.txt"), folder.file("c.txt")));
    EXPECT_FALSE(platform::ShellCopyFile(folder.path(), folder.file("c.txt")));
}

TEST(Shell, ReadOnlyFilesAreThoseTheUserMayNotWrite) {
    testsupport::TempFolder folder;
    const std::string file = folder.write("r.txt", "x");
    EXPECT_FALSE(platform::IsReadOnlyFile(file));
    ::chmod(file.c_str(), 0444);
    EXPECT_TRUE(platform::IsReadOnlyFile(file));
    // A missing file counts as not read-only, so false does not prove that the path exists.
    EXPECT_FALSE(platform::IsReadOnlyFile(folder.file("missing")));
    EXPECT_FALSE(platform::IsReadOnlyFolder(folder.path()));
}
