// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MimeLookup.h"

#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A desktop whose only application opens web pages: its desktop entry, its program and the
// default-application list, all inside the temporary folder.
std::string InstallViewer(testsupport::FakeDesktop& desktop) {
    const auto& root = desktop.root();
    // The tests compare the lookup's answer with this path, so it is kept for the Exec line and
    // then returned. The file must be executable to count as a program.
    const std::string program = root.write("home/bin/viewer", "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    root.write("home/data/applications/ktxtest-viewer.desktop",
               "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + program + " %f\n");
    // Only text/html has a default here, so "htm" and "HTML" can reach the viewer only through
    // that one type.
    root.write("home/config/mimeapps.list", "[Default Applications]\ntext/html=ktxtest-viewer.desktop\n");
    return program;
}

} // namespace

TEST(MimeLookup, FindsTheDefaultProgramOfTheExtensionsType) {
    testsupport::FakeDesktop desktop;
    const std::string program = InstallViewer(desktop);
    // Both conditions are needed to skip: an empty answer on a machine that has an executable
    // /usr/bin/xdg-mime goes on and fails below.
    if (platform::ProgramForMimeExtension("htm").empty() && ::access("/usr/bin/xdg-mime", X_OK) != 0)
        GTEST_SKIP() << "xdg-mime is not installed";
    EXPECT_EQ(platform::ProgramForMimeExtension("htm"), program);
    EXPECT_EQ(platform::ProgramForMimeExtension("HTML"), program);
    EXPECT_EQ(platform::ProgramForMimeExtension("no-such-extension"), "");
    EXPECT_EQ(platform::ProgramForMimeExtension(""), "");
}

TEST(MimeLookup, AnEntryWhoseProgramIsMissingGivesNothing) {
    testsupport::FakeDesktop desktop;
    InstallViewer(desktop);
    // This overwrites the entry from InstallViewer. The default list still names it, so the
    // missing program is the only thing left to stop the lookup.
    desktop.root().write("home/data/applications/ktxtest-viewer.desktop",
                         "[Desktop Entry]\nType=Application\nName=Viewer\nExec=ktx-no-such-program %f\n");
    EXPECT_EQ(platform::ProgramForMimeExtension("htm"), "");
}
