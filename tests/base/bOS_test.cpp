// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bOS.h"

#include <gtest/gtest.h>

// Checks the two-step mapping from version numbers to a code and from that code to a name. The nt
// flag matters: 4.0 gives 95 without it and 96 with it. Combinations outside the table, such as
// 5.2, fall to 90.
TEST(VersionCode, TableOfReportedVersions) {
    struct Row {
        int major, minor;
        bool nt;
        int code;
        const char* name;
    } rows[] = {
        {4, 0, false, 95, "Windows 95"},   {4, 0, true, 96, "Windows NT4"},   {4, 10, false, 98, "Windows 98"},
        {4, 90, false, 99, "Windows ME"},  {5, 0, true, 2000, "Windows 2000"}, {5, 1, true, 2001, "Windows XP"},
        {6, 0, true, 2002, "Windows Vista"}, {6, 1, true, 2009, "Windows 7"},
        {5, 2, true, 90, "Unknown version of Windows"}, {6, 2, true, 90, "Unknown version of Windows"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(VersionCodeOf(row.major, row.minor, row.nt), row.code) << row.major << "." << row.minor;
        EXPECT_EQ(VersionNameOf(row.code), row.name);
    }
}

TEST(VersionCode, ThisSystemIsAnyOtherVersionOnEveryCall) {
    EXPECT_EQ(WindowsVersionCode(), 90);
    // Asked a second time, since the answer must not change between calls.
    EXPECT_EQ(WindowsVersionCode(), 90);
    EXPECT_EQ(WindowsVersionName(), "Unknown version of Windows");
}
