// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bbase.h"

#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using Scratch = testsupport::TempFolder;

namespace {

// Checks reading by lines, byte access through handles, file and folder tests, copying, disk
// space, searching and the program's own folders, for the most part on real files in a temporary
// folder. An open call fills in an integer handle, the read, write and seek calls take it, and
// CloseFileHandle ends its use. Some failures are also recorded as messages, so tests that count
// messages clear the record first. The reader here returns no lines for a file that can't be
// opened, which looks the same as an empty file.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    int handle = -1;
    if (!OpenToRead(handle, path))
        return lines;
    std::string line;
    while (ReadTextLine(handle, line))
        lines.push_back(line);
    EXPECT_TRUE(AtEndOfTextFile(handle));
    CloseFileHandle(handle);
    return lines;
}

using Strings = std::vector<std::string>;

} // namespace

// A line end closes a line and doesn't begin another, so "one\ntwo\n" has two lines and an empty
// file has none. Text after the last line end still counts as a line.
TEST(TextLines, LineEndsAndEndOfFileCharacter) {
    Scratch folder;
    struct Row {
        const char* label;
        std::string bytes;
        Strings lines;
    } rows[] = {
        {"CRLF, last line without end", "one\r\ntwo", {"one", "two"}},
        {"LF only", "one\ntwo\n", {"one", "two"}},
        {"empty file", "", {}},
        {"empty lines kept", "a\n\nb\n", {"a", "", "b"}},
        {"end-of-file character dropped", std::string("a\nb\x1A", 4), {"a", "b"}},
        {"lone carriage returns dropped", "a\rb\n", {"ab"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Lines(folder.write("f.txt", row.bytes)), row.lines) << row.label;
}

TEST(TextLines, FileLargerThanTheBuffer) {
    Scratch folder;
    std::string bytes;
    Strings expected;
    // The length changes from line to line, by 0 to 36 extra characters, so line ends fall at
    // shifting places in the read buffer, some of them likely across its edge. The number in each
    // line makes a lost or doubled one show up.
    for (int i = 0; bytes.size() < 200000; ++i) {
        expected.push_back("line " + std::to_string(i) + std::string(static_cast<size_t>(i % 37), '#'));
        bytes += expected.back() + "\r\n";
    }
    EXPECT_EQ(Lines(folder.write("big.txt", bytes)), expected);
}

TEST(TextLines, TwoFilesCanBeReadByLinesAtOnce) {
    Scratch folder;
    int a = -1, b = -1;
    ASSERT_TRUE(OpenToRead(a, folder.write("a.txt", "a1\na2\n")));
    ASSERT_TRUE(OpenToRead(b, folder.write("b.txt", "b1\nb2\n")));
    std::string line;
    // The reads alternate on purpose. Text already buffered for the first file must survive a read
    // from the second, or the third read wouldn't give "a2".
    ASSERT_TRUE(ReadTextLine(a, line));
    EXPECT_EQ(line, "a1");
    ASSERT_TRUE(ReadTextLine(b, line));
    EXPECT_EQ(line, "b1");
    ASSERT_TRUE(ReadTextLine(a, line));
    EXPECT_EQ(line, "a2");
    CloseFileHandle(a);
    CloseFileHandle(b);
}

TEST(FileHandles, OpenWriteSeekAndAppend) {
    Scratch folder;
    int target = -1;
    ASSERT_TRUE(OpenToWrite(target, folder.file("t.bin"))); // created when missing
    ASSERT_TRUE(WriteBytes(target, "head", 4));
    int source = -1;
    ASSERT_TRUE(OpenToRead(source, folder.write("s.bin", "0123456789")));
    // The last two arguments are the start in the source and the number of bytes: 5 bytes from 2
    // are "23456". From 8 only "89" is left, however many are asked for, and a count of 0 adds
    // nothing.
    AppendBytesFrom(source, target, 2, 5);
    AppendBytesFrom(source, target, 8, 100); // only what the source holds
    AppendBytesFrom(source, target, 0, 0);
    EXPECT_EQ(FileLengthOf(target), 4 + 5 + 2);
    // A handle opened for writing can be read too. Position 1 of "head2345689" is the "e", so
    // three bytes give "ead".
    ASSERT_TRUE(SeekTo(target, 1));
    EXPECT_EQ(PositionOf(target), 1);
    char buffer[3] = {};
    EXPECT_EQ(ReadBytes(target, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "ead");
    CloseFileHandle(source);
    CloseFileHandle(target);
    EXPECT_EQ(folder.read("t.bin"), "head2345689");
    // Starts at 0 so that the check below proves a failed open sets the handle to -1, and a caller
    // can't go on with an old number.
    int none = 0;
    EXPECT_FALSE(OpenToRead(none, folder.file("missing")));
    EXPECT_EQ(none, -1);
}

TEST(Files, TestsAndFolderCreation) {
    Scratch folder;
    const std::string file = folder.write("sub/a.dra", "x");
    EXPECT_TRUE(FileIsThere(file));
    // A folder doesn't count as a file, though the path exists.
    EXPECT_FALSE(FileIsThere(folder.path() + "sub"));
    EXPECT_FALSE(FileIsThere("none"));
    EXPECT_FALSE(FileIsThere(""));
    EXPECT_TRUE(IsFolder(folder.path() + "sub"));
    EXPECT_FALSE(IsFolder(""));
    // The file itself may be missing: what counts is that the folder it would go into exists.
    EXPECT_TRUE(PathIsUsable(folder.path() + "sub/new.dra"));
    EXPECT_FALSE(PathIsUsable(folder.path() + "nosuch/new.dra"));
    EXPECT_FALSE(PathIsUsable(""));
    // True for a missing file as long as its folder exists, so this can't be used to learn whether
    // the file itself is there. A bare name without a folder gives false.
    EXPECT_TRUE(FileOrFolderThere(folder.path() + "sub/new.dra"));
    EXPECT_FALSE(FileOrFolderThere("bare-name.dra"));

    // All missing levels are made in one call, and the closing separator is optional.
    EXPECT_TRUE(CreateFolderPath(folder.path() + "x/y/z/"));
    EXPECT_TRUE(IsFolder(folder.path() + "x/y/z"));
    EXPECT_TRUE(CreateFolderPath(folder.path() + "x/y/z")); // already there
    EXPECT_FALSE(CreateFolderPath(file + "/below"));        // a file is in the way
    EXPECT_FALSE(CreateFolderPath(""));

    EXPECT_TRUE(DeleteFileIfThere(file));
    // The result tells whether a file was deleted, so a second call on the same path gives false.
    EXPECT_FALSE(DeleteFileIfThere(file));
}

TEST(Files, CopyRefusesWhatItMustAndReportsFailures) {
    Scratch folder;
    platform::ClearRecordedMessages();
    const std::string source = folder.write("Source.dra", "payload");
    // These three refusals give only a false result: source missing, target folder missing, and
    // target equal to the source apart from case. The check for an empty record below proves that
    // no message was raised.
    EXPECT_FALSE(CopyFileChecked(folder.file("missing.dra"), folder.file("t.dra")));
    EXPECT_FALSE(CopyFileChecked(source, folder.file("no/such/t.dra")));
    EXPECT_FALSE(CopyFileChecked(source, folder.file("source.DRA"))); // same name in another case
    EXPECT_TRUE(platform::RecordedMessages().empty());
    EXPECT_TRUE(CopyFileChecked(source, folder.file("copy.dra")));
    EXPECT_EQ(folder.read("copy.dra"), "payload");

    // A target that exists as a folder cannot be replaced: the failure is reported.
    folder.write("blocked.dra/inside", "");
    EXPECT_FALSE(CopyFileChecked(source, folder.file("blocked.dra")));
    // Exactly one message shows that the refusals above added nothing, and the check must stop the
    // test before the first entry is read.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const auto& box = platform::RecordedMessages()[0].request;
    EXPECT_EQ(box.text, "Copy file failed: " + source + " -> " + folder.file("blocked.dra"));
    EXPECT_EQ(box.caption, "Kartolo");
    EXPECT_EQ(box.icon, platform::MessageIcon::Information);
}

TEST(Files, DiskSpace) {
    Scratch folder;
    platform::ClearRecordedMessages();
    const int64_t free = FreeSpaceOnDrive(folder.path());
    ASSERT_GT(free, 0);
    EXPECT_TRUE(DriveHasRoom(folder.path(), 200));
    EXPECT_TRUE(platform::RecordedMessages().empty());
    // Free space can change between the two calls while other programs write, so the request goes
    // 2^40 beyond the measured amount.
    EXPECT_FALSE(DriveHasRoom(folder.path(), free + (int64_t{1} << 40)));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    // A lack of room is reported to the user as well as returned, so a caller needs no message of
    // its own.
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Insufficent disk space");
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "New disk");
    EXPECT_TRUE(DriveReady(folder.path()));
}

TEST(Files, SearchListsMatchingEntriesWithoutCase) {
    Scratch folder;
    folder.write("b.DRA", "12");
    folder.write("a.dra", "1");
    folder.write("c.txt", "");
    TSearchRec search;
    std::vector<std::string> names;
    // A result of 0 means that an entry was found and is in the search record. The record carries
    // the search from one call to the next and is closed once the loop ends.
    for (int found = FindFirstAny(folder.path() + "*.dra", search); found == 0; found = FindNextAny(search))
        names.push_back(search.Name);
    FindCloseAny(search);
    // Names are expected in alphabetical order, although b.DRA was written first, and the pattern
    // matches either case.
    EXPECT_EQ(names, (std::vector<std::string>{"a.dra", "b.DRA"}));
    EXPECT_EQ(FindFirstAny(folder.path() + "*.*", search), 0);
    EXPECT_EQ(FindFirstAny(folder.path() + "*.shp", search), kNoMoreFiles);
}

TEST(Folders, TempFolderFallsBackToTheSystemFolderUntilSet) {
    // An empty name means that no folder is set, which brings the system's folder back. The test
    // ends the same way, so later tests don't get the made-up path.
    SetTempFolder("");
    EXPECT_EQ(TempFolder(), platform::SystemTempFolder());
    EXPECT_EQ(TempFolder().back(), '/');
    SetTempFolder("/some/where/");
    EXPECT_EQ(TempFolder(), "/some/where/");
    SetTempFolder("");
}

TEST(Folders, ToolWorkFolderIsMadeInsideTheTemporaryFolder) {
    Scratch folder;
    SetTempFolder(folder.path());
    EXPECT_EQ(ToolWorkFolder("tidy"), folder.path() + "tidy/");
    EXPECT_TRUE(IsFolder(folder.path() + "tidy"));
    EXPECT_EQ(ToolWorkFolder("tidy"), folder.path() + "tidy/"); // an existing one is taken as it is
    folder.write("lines", "a file in the way");
    // An empty result tells the caller that there is no folder to work in, here because a plain
    // file has the name.
    EXPECT_EQ(ToolWorkFolder("lines"), "");
    EXPECT_EQ(ToolWorkFolder(""), "");
    SetTempFolder("");
}

TEST(Folders, ProgramFolderFromTheProgramFile) {
    const std::string saved = BaseFolder;
    InitBaseFolders("/opt/ktx/bin/ktx");
    // The file name is cut off and all three folders start out as the program's own folder.
    EXPECT_EQ(BaseFolder, "/opt/ktx/bin/");
    EXPECT_EQ(ConfigFolder, "/opt/ktx/bin/");
    EXPECT_EQ(TempDataFolder, "/opt/ktx/bin/");
    // The three folders are set again from the saved one. InitBaseFolders expects a program file
    // and drops its name, so one has to be added here.
    InitBaseFolders(saved + "ktx");
}
