// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DeadRunLeftovers.h"

#include "platform/FileSystem.h"
#include "platform/Workbook.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::TempFolder;

// The id of a process that has ended: a child that exits at once, waited for.
uint64_t DeadProcessId() {
    // The child leaves through _exit, which skips exit handlers and does not flush the stream
    // buffers it inherited from the test process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, an ended child remains a zombie whose id still counts as existing,
    // so the wait is what makes the id dead.
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<uint64_t>(child);
}

// Folder listings come in no fixed order, so both sides of a comparison are sorted.
std::vector<std::string> SortedEntries(const std::string& folder) {
    auto entries = platform::FolderEntries(folder);
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(DeadRunLeftovers, OnlyWhatDeadRunsLeftGoes) {
    TempFolder folder;
    const std::string dead = std::to_string(DeadProcessId());
    const std::string living = std::to_string(::getpid());
    // Only this first name meets every condition: the prefix, the id of an ended process, then the
    // accepted ending. Each name after it breaks exactly one of them.
    folder.write(".t.dbf." + dead + ".work.dbf", "left by a killed export");
    folder.write(".t.dbf." + living + ".work.dbf", "this run's");
    folder.write(".t.dbf." + dead + ".work.dbf.keep", "another ending");
    folder.write(".t.dbf.backup.work.dbf", "no id");
    folder.write(".u.dbf." + dead + ".work.dbf", "another target's");
    // The predicate sees what follows the id. For the ".keep" file that is ".work.dbf.keep", which
    // it turns down although the process is dead.
    const int removed = platform::RemoveLeftoversOfDeadRuns(
        folder.path(), ".t.dbf.", [](std::string_view rest) { return rest == ".work.dbf"; });
    EXPECT_EQ(removed, 1);
    std::vector<std::string> kept{".t.dbf." + dead + ".work.dbf.keep", ".t.dbf." + living + ".work.dbf",
                                  ".t.dbf.backup.work.dbf", ".u.dbf." + dead + ".work.dbf"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(SortedEntries(folder.path()), kept);
}

TEST(DeadRunLeftovers, AWorkbookSaveClearsTheScratchOfKilledSaves) {
    TempFolder folder;
    const char* saved = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the text getenv pointed to. Afterwards the
    // pointer serves only to tell an unset variable from an empty one.
    const std::string savedValue = saved ? saved : "";
    ::setenv("TMPDIR", folder.path().c_str(), 1);
    const std::string dead = "ktx-workbook-" + std::to_string(DeadProcessId()) + "-Ab12Cd";
    // The leftover is a folder with nested content, so clearing it takes a recursive removal.
    std::filesystem::create_directories(folder.file(dead + "/xl/worksheets"));
    folder.write(dead + "/xl/worksheets/sheet1.xml", "torn");
    const std::string own = platform::WorkbookScratchPrefix() + "Xy34Zw";
    folder.write(own, "a save of this run");

    platform::Workbook book;
    book.sheets.emplace_back();
    book.sheets.back().name = "S";
    std::string error;
    const std::string target = folder.file("out.xlsx");
    const bool written = platform::SaveWorkbookAs(book, target, error);
    // Restored before the assertion, because a failing ASSERT_TRUE returns from the test at once
    // and would leave TMPDIR changed for later tests.
    if (saved)
        ::setenv("TMPDIR", savedValue.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_TRUE(written) << error;
    // Exactly two entries also means that the save left no scratch of its own behind.
    EXPECT_EQ(SortedEntries(folder.path()), (std::vector<std::string>{own, "out.xlsx"}));
}

} // namespace
