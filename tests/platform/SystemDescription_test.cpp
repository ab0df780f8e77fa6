// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemDescription.h"

#include "platform/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the machine description in two ways: the processor name reader against a fixed text and
// the running machine, and the kernel, user rights and free space answers against uname, id and
// real or made-up mount paths.
TEST(SystemDescription, ProcessorNamesComeFromTheModelNameLines) {
    const std::string cpuinfo = "processor\t: 0\nvendor_id\t: SomeVendor\nmodel name\t: Test CPU @ 2.00GHz \n\n"
                                "processor\t: 1\nmodel name\t:   Test CPU @ 2.00GHz\r\nmodel\t\t: 85\n"
                                "model name without colon\n";
    // The padding and carriage return around a name are dropped, while the "model" line and the
    // line without a colon add nothing, so two processors give two equal names.
    EXPECT_EQ(platform::ProcessorNamesIn(cpuinfo),
              (std::vector<std::string>{"Test CPU @ 2.00GHz", "Test CPU @ 2.00GHz"}));
    EXPECT_TRUE(platform::ProcessorNamesIn("").empty());
    EXPECT_FALSE(platform::ProcessorNames().empty());
}

TEST(SystemDescription, KernelRightsAndFreeSpaceAgreeWithTheSystemsTools) {
    const std::optional<std::string> release = platform::RunAndRead("uname", {"-r"});
    ASSERT_TRUE(release);
    // uname ends its output with a newline, so the release is cut there before the search.
    EXPECT_NE(platform::KernelDescription().find(release->substr(0, release->find('\n'))), std::string::npos);
    const std::optional<std::string> user = platform::RunAndRead("id", {"-u"});
    ASSERT_TRUE(user);
    EXPECT_EQ(platform::RunningAsAdministrator(), std::stoi(*user) == 0);
    EXPECT_TRUE(platform::FreeSpaceOfMount("/").has_value());
    EXPECT_FALSE(platform::FreeSpaceOfMount("/no/such/mount/point").has_value());
    EXPECT_FALSE(platform::FreeSpaceOfMount("").has_value());
}

} // namespace
