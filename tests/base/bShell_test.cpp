// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bShell.h"

#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using testsupport::FakeDesktop;

// Runs the registry lookups, the folder lookups and the shortcut writer against a FakeDesktop made
// anew in each test, whose root folder holds the files they read and write. The lookups return
// their result through the passed string and put "none" there when a registry value or shell
// folder isn't found.
TEST(RegistryAndShellHelpers, MachineValuesOrNone) {
    FakeDesktop desktop;
    std::string text = "old";
    // No registry file exists yet, and the string starts as "old", so "none" here proves that a
    // failed lookup overwrites it.
    ReadMachineRegistryText("Software\\Vendor", "path", text);
    EXPECT_EQ(text, "none");
    desktop.root().write("etc/Kartolo/machine-registry.ini", "[Software\\Vendor]\npath=/opt/vendor\n");
    ReadMachineRegistryText("Software\\Vendor", "path", text);
    EXPECT_EQ(text, "/opt/vendor");
    ReadMachineRegistryText("Software\\Vendor", "missing", text);
    EXPECT_EQ(text, "none");
    ReadMachineRegistryText("Software\\Missing", "path", text);
    EXPECT_EQ(text, "none");
}

TEST(RegistryAndShellHelpers, FoldersOfTheUser) {
    FakeDesktop desktop;
    std::string folder;
    AppDataFolder(folder);
    EXPECT_EQ(folder, desktop.root().path() + "home/data");
    std::string path = "old";
    ShellFolderPath("Desktop", path);
    EXPECT_EQ(path, desktop.root().path() + "home/Desktop");
    ShellFolderPath("No such folder", path);
    EXPECT_EQ(path, "none");
}

TEST(RegistryAndShellHelpers, ShortcutFileIsNamedAfterTheDescription) {
    FakeDesktop desktop;
    const std::string folder = desktop.root().path() + "home/Desktop";
    desktop.root().write("home/Desktop/.keep", "");
    ASSERT_TRUE(CreateShortcut("/opt/kartolo/ktx", "/opt/kartolo/ktx.png", "\"my maps/a b.geo\" -quiet",
                               "Kartolo 4: Maps & more!", folder, 0));
    // The file name loses ":", "&" and "!" but keeps the blanks on both sides of the "&", hence
    // the two in a row. The Name line keeps the description whole.
    const std::string text = desktop.root().read("home/Desktop/Kartolo 4 Maps  more.desktop");
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("\nName=Kartolo 4: Maps & more!\n"), std::string::npos);
    // Arguments are split at blanks outside quotes and then quoted one by one, so "my maps/a
    // b.geo" stays a single argument.
    EXPECT_NE(text.find("\nExec=\"/opt/kartolo/ktx\" \"my maps/a b.geo\" \"-quiet\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nIcon=/opt/kartolo/ktx.png\n"), std::string::npos);
    // A description made only of dropped characters leaves no file name, so the call fails.
    EXPECT_FALSE(CreateShortcut("/opt/kartolo/ktx", "", "", "!!!", folder, 0));
}
