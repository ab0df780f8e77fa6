// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nInstall.h"

#include "platform/Registry.h"
#include "tests/app/InstallFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using installtest::InstallTest;

// Checks how a waiting program named in the user's registry is started, and how manuals and an
// add-on installer are handled on the way. The tests put a path into the "Run" value, call
// RunPendingProgram or InstallerHandOff, then look at the value, the files and a marker. The
// programs are shell scripts that touch the marker file, so its presence proves that one really
// ran.
const char* const kProgramKey = "\\SOFTWARE\\Kartolo\\3.0";

class HandOff : public InstallTest {
protected:
    // A program that leaves the marker file when it runs.
    std::string MarkerProgram(const std::string& name) {
        const std::string path =
            write(m_folder.path() + "bin/" + name, "#!/bin/sh\ntouch '" + marker() + "'\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    std::string marker() const { return m_folder.path() + "ran"; }
    // The started program runs on its own, so the marker is polled: 100 waits of 50 ms give it
    // about 5 seconds, and the loop ends as soon as the file is there.
    bool MarkerAppears() const {
        for (int i = 0; i < 100 && !Exists(marker()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Exists(marker());
    }
    static void SetRun(const std::string& value) {
        ASSERT_TRUE(platform::WriteUserRegistryText(kProgramKey, "Run", value));
    }
    static std::string Run() {
        return platform::ReadUserRegistryText(kProgramKey, "Run").value_or("(missing)");
    }
};

TEST_F(HandOff, PendingProgramRunsOnceAndOnlyWhenItIsAnExistingProgramFile) {
    EXPECT_FALSE(RunPendingProgram()) << "no key";
    EXPECT_FALSE(platform::OpenUserRegistryKey(kProgramKey, false)) << "the key is not made";

    const std::string document = write(m_folder.path() + "bin/readme.txt", "text");
    fs::permissions(document, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(m_folder.path() + "bin/folder");
    // One value for each kind of refusal: no such file, a folder, a file without execute
    // permission, a bare command name, and a quoted path with shell text after it. The last names
    // a script that exists, so it shows that the value is taken as one path and not as a command
    // line.
    const std::string refused[] = {m_folder.path() + "bin/missing", m_folder.path() + "bin/folder", document,
                                   "sh", "\"" + MarkerProgram("quoted") + "\" ; rm -rf /"};
    for (const std::string& value : refused) {
        SCOPED_TRACE(value);
        SetRun(value);
        EXPECT_FALSE(RunPendingProgram());
        EXPECT_EQ(Run(), value) << "a value not run stays";
    }

    SetRun(MarkerProgram("installer"));
    EXPECT_TRUE(RunPendingProgram());
    // Starting the program removes the value, which is why the second call below returns false.
    EXPECT_EQ(Run(), "(missing)");
    EXPECT_TRUE(MarkerAppears());
    EXPECT_FALSE(RunPendingProgram());
}

TEST_F(HandOff, ParameterWithEqualsCopiesManualsAndEndsOnlyWhenAPendingProgramStarted) {
    const std::string source = m_folder.path() + "cd/";
    write(source + "Manual/ktxhelp.lfn", "book");
    write(source + "Manual/chapter.htm", "chapter");
    write(program("Manual/old.htm"), "kept");

    std::string parameter = "setup=" + source;
    // False although the manuals are copied: the result tells only whether a pending program
    // started, and "Run" is not set yet.
    EXPECT_FALSE(InstallerHandOff(parameter));
    EXPECT_EQ(parameter, "");
    EXPECT_TRUE(Exists(program("Manual/ktxhelp.lfn")));
    EXPECT_TRUE(Exists(program("Manual/chapter.htm")));
    EXPECT_TRUE(Exists(program("Manual/old.htm")));

    SetRun(MarkerProgram("pending"));
    // Neither the word before "=" nor a source folder that does not exist keeps the pending
    // program from starting.
    parameter = "x=" + m_folder.path() + "nowhere";
    EXPECT_TRUE(InstallerHandOff(parameter));
    EXPECT_TRUE(MarkerAppears());

    parameter = "map.geo";
    EXPECT_FALSE(InstallerHandOff(parameter));
    EXPECT_EQ(parameter, "map.geo") << "without \"=\" the parameter stays";
}

TEST_F(HandOff, ManualsAreCopiedWhenMissingOrOlder) {
    const std::string source = m_folder.path() + "new/";
    write(source + "a.htm", "new a");
    write(source + "b.htm", "new b");
    write(program("Manual/b.htm"), "newer b");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(source + "b.htm", now - std::chrono::hours(1));
    fs::last_write_time(program("Manual/b.htm"), now);
    CopyManualsFrom(source);
    EXPECT_EQ(m_folder.read("program/Manual/a.htm"), "new a");
    EXPECT_EQ(m_folder.read("program/Manual/b.htm"), "newer b");
}

TEST_F(HandOff, AddOnInstallerStartsOnlyBesideItsControlFile) {
    const std::string installer = MarkerProgram("installer");
    // The marker's path is written into the script's text, so the copy touches the same marker.
    fs::copy_file(installer, program("ktxaddon"));
    fs::permissions(program("ktxaddon"), fs::perms::owner_all);
    std::string parameter = "a=b";
    InstallerHandOff(parameter);
    // Absence cannot be polled for, so a fixed wait gives a wrongly started script time to leave
    // its marker.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(Exists(marker()));

    write(program("ktxaddon.ini"), "[addon]\n");
    parameter = "a=b";
    InstallerHandOff(parameter);
    EXPECT_TRUE(MarkerAppears());
}

} // namespace
