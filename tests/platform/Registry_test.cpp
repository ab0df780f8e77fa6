// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Registry.h"

#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using testsupport::FakeDesktop;

// Exercises a registry kept in text files: one file per user that can be written, and machine
// files looked up in shared configuration folders. Each test builds a FakeDesktop before its first
// platform call, so the paths involved lie under that desktop's root. User values are written and
// read back through the platform calls, while the machine file is written by hand as text.
TEST(Registry, UserFileLivesInTheConfigurationFolder) {
    FakeDesktop desktop;
    EXPECT_EQ(platform::UserRegistryFile(), desktop.root().path() + "home/config/Kartolo/registry.ini");
}

TEST(Registry, UserValuesRoundTripWithBlanksQuotesAndEitherSeparator) {
    FakeDesktop desktop;
    EXPECT_FALSE(platform::OpenUserRegistryKey("Software\\Kartolo\\Verdane", false));
    ASSERT_TRUE(
        platform::WriteUserRegistryText("Software\\Kartolo\\Verdane", "base directory", " /opt/k t/ "));
    ASSERT_TRUE(platform::WriteUserRegistryText("Software\\Kartolo\\Verdane", "quoted", "\"a\" b"));
    // Key paths match whatever their case, slash direction, or extra leading, doubled and trailing
    // separators, so this call and the next reach the key written above.
    EXPECT_TRUE(platform::OpenUserRegistryKey("software/kartolo/verdane/", false));
    EXPECT_EQ(
        platform::ReadUserRegistryText("\\SOFTWARE\\Kartolo\\\\Verdane", "Base Directory").value_or("?"),
        " /opt/k t/ ");
    EXPECT_EQ(platform::ReadUserRegistryText("Software\\Kartolo\\Verdane", "quoted").value_or("?"),
              "\"a\" b");
    EXPECT_FALSE(platform::ReadUserRegistryText("Software\\Kartolo\\Verdane", "missing"));
    EXPECT_FALSE(platform::ReadUserRegistryText("Software\\Other", "base directory"));
}

TEST(Registry, OpeningWithCreateMakesAnEmptyKey) {
    FakeDesktop desktop;
    EXPECT_TRUE(platform::OpenUserRegistryKey("Software\\Kartolo\\Empty", true));
    EXPECT_TRUE(platform::OpenUserRegistryKey("Software\\Kartolo\\Empty", false));
}

TEST(Registry, RefusesValuesTheFileCannotHold) {
    FakeDesktop desktop;
    // In a file of name=value lines, a line break would end the value early and an equals sign
    // would end the name early, so both writes must fail.
    EXPECT_FALSE(platform::WriteUserRegistryText("Software\\Kartolo", "lines", "one\ntwo"));
    EXPECT_FALSE(platform::WriteUserRegistryText("Software\\Kartolo", "a=b", "x"));
    EXPECT_FALSE(platform::ReadUserRegistryText("Software\\Kartolo", "lines"));
}

TEST(Registry, MachineKeysAreReadFromTheFirstSharedFolderThatHasThem) {
    FakeDesktop desktop;
    EXPECT_EQ(platform::MachineRegistryFile(), "");
    EXPECT_FALSE(platform::ReadMachineRegistryText("Software\\Vendor", "path"));
    desktop.root().write("second/Kartolo/machine-registry.ini", "[Software\\Vendor]\npath=/opt/vendor\n");
    // The list names a folder without the file, a relative entry, and last the folder that has it;
    // the search must get past the first two.
    desktop.environment().set("XDG_CONFIG_DIRS",
                              desktop.root().path() + "first:relative:" + desktop.root().path() + "second");
    EXPECT_EQ(platform::MachineRegistryFile(), desktop.root().path() + "second/Kartolo/machine-registry.ini");
    EXPECT_EQ(platform::ReadMachineRegistryText("software\\vendor", "PATH").value_or("?"), "/opt/vendor");
    EXPECT_TRUE(platform::MachineRegistryKeyExists("Software\\Vendor"));
    EXPECT_TRUE(platform::MachineRegistryKeyExists(""));
    EXPECT_FALSE(platform::MachineRegistryKeyExists("Software\\Nobody"));
}
