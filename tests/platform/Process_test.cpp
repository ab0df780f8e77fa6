// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Process.h"

#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

// Checks how command lines are split, how program names are resolved and how programs are run,
// with small shell scripts as the programs. WriteScript puts the interpreter line before the body,
// marks the file executable, without which it could not be started, and returns the full path that
// the tests pass on. The scripts show what reached them through their output, exit code or files
// they leave, and the tests compare that with what was passed in.
std::string WriteScript(const testsupport::TempFolder& folder, const std::string& name,
                        const std::string& body) {
    const std::string path = folder.write(name, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

} // namespace

TEST(Process, SplitsCommandLinesWithQuotes) {
    struct Row {
        const char* line;
        std::vector<std::string> words;
    };
    // Blanks split words outside quotes, an empty pair of quotes still makes a word, and a doubled
    // quote inside quotes gives one quote. Backslashes and semicolons are ordinary characters.
    const Row rows[] = {
        {"", {}},
        {"  viewer  a.geo ", {"viewer", "a.geo"}},
        {"\"c:\\Program Files\\viewer.exe\" \"my map.geo\"", {"c:\\Program Files\\viewer.exe", "my map.geo"}},
        {"\"prog\" \"a b\" c", {"prog", "a b", "c"}},
        {"prog \"\"", {"prog", ""}},
        {"prog \"say \"\"hi\"\"\"", {"prog", "say \"hi\""}},
        {"prog; rm -rf x", {"prog;", "rm", "-rf", "x"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::SplitCommandLine(row.line), row.words) << row.line;
}

TEST(Process, ResolvesBareNamesAlongAbsolutePathEntriesOnly) {
    testsupport::TempFolder folder;
    testsupport::ScopedEnvironment environment;
    const std::string tool = WriteScript(folder, "bin/ktx-tool", "exit 0\n");
    folder.write("bin/not-executable", "data");
    // The three entries are a relative one, an empty one, which by custom means the current
    // folder, and an absolute one. The tool lies in the last, so the first two must be passed over
    // without ending the search.
    environment.set("PATH", "relative/bin::" + folder.path() + "bin");
    EXPECT_EQ(platform::ResolveProgram("ktx-tool"), tool);
    EXPECT_EQ(platform::ResolveProgram("not-executable"), "");
    EXPECT_EQ(platform::ResolveProgram(tool), tool);
    // A folder usually carries execute bits too, so the permission alone does not make a path a
    // program.
    EXPECT_EQ(platform::ResolveProgram(folder.path() + "bin"), "");
    EXPECT_EQ(platform::ResolveProgram(""), "");
}

TEST(Process, ArgumentsReachTheProgramUntouchedByAnyShell) {
    testsupport::TempFolder folder;
    // The brackets show where each argument begins and ends, so "a b" arriving as two words would
    // print as [a][b].
    const std::string echo = WriteScript(folder, "args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    const auto output = platform::RunAndRead(echo, {"a b", "$(touch " + folder.path() + "hit)", ";", "*"});
    ASSERT_TRUE(output);
    EXPECT_EQ(*output, "[a b][$(touch " + folder.path() + "hit)][;][*]");
    struct stat st {};
    // Had a shell expanded the second argument, its touch would have created this file.
    EXPECT_NE(::stat(folder.file("hit").c_str(), &st), 0);
}

TEST(Process, FailingOrMissingProgramsGiveNothing) {
    testsupport::TempFolder folder;
    // The script prints before it fails, which shows that output already read is dropped when the
    // exit code is not zero.
    const std::string failing = WriteScript(folder, "fail", "echo partial; exit 3\n");
    EXPECT_FALSE(platform::RunAndRead(failing, {}));
    EXPECT_FALSE(platform::RunAndRead(folder.file("missing"), {}));
    EXPECT_FALSE(platform::StartDetached(folder.file("missing"), {}));
    EXPECT_FALSE(platform::StartDetached("", {}));
}

TEST(Process, StartDetachedDoesNotWaitForTheProgram) {
    testsupport::TempFolder folder;
    const std::string marker = folder.file("started");
    // The one second of sleep is the window in which the marker must still be missing after the
    // call returns.
    const std::string script = WriteScript(folder, "mark", "sleep 1; touch \"$1\"\n");
    ASSERT_TRUE(platform::StartDetached(script, {marker}));
    struct stat st {};
    EXPECT_NE(::stat(marker.c_str(), &st), 0); // not there yet: the call came back at once
    // Polls for at most 100 * 50 ms = 5 s, and stops as soon as the marker appears.
    for (int i = 0; i < 100 && ::stat(marker.c_str(), &st) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(::stat(marker.c_str(), &st), 0);
}

TEST(Process, RunToEndGivesTheExitCodeOfAProgramGivenByAbsolutePath) {
    testsupport::TempFolder folder;
    // A quote or a semicolon in an argument reaches the program as it stands.
    const std::string script = WriteScript(folder, "tool", "printf '%s' \"$1\" > \"$2\"\nexit 3\n");
    const std::string out = folder.path() + "out \"x\";.txt";
    EXPECT_EQ(platform::RunToEnd(script, {"a \"b\"; c", out}, 5000), 3);
    EXPECT_EQ(folder.read("out \"x\";.txt"), "a \"b\"; c");
    EXPECT_EQ(platform::RunToEnd("tool", {}, 5000), std::nullopt) << "a bare name is never searched";
    EXPECT_EQ(platform::RunToEnd(folder.path() + "missing", {}, 5000), std::nullopt);
    const std::string slow = WriteScript(folder, "slow", "sleep 5\n");
    const auto start = std::chrono::steady_clock::now();
    // The script needs 5 s and is allowed 200 ms, so the call gives no exit code. The 3 s bound
    // below proves it did not wait for the script's end, with slack for a busy machine.
    EXPECT_EQ(platform::RunToEnd(slow, {}, 200), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
