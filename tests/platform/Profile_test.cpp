// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Profile.h"

#include "platform/FileSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>

using namespace platform;
using testsupport::TempFolder;

namespace {

// Checks reading and writing of INI files through functions modelled on the Windows profile calls,
// comparing both the values read back and the raw text on disk. Reads are served by a cache of
// parsed files, so several tests change a file by a direct write or from a forked process and ask
// what the next read gives. ReadCase is the row of the table-driven tests: text, section and key
// go in, and the expected value comes out.
struct ReadCase {
    const char* label;
    const char* content;
    const char* section;
    const char* key;
    // nullopt means that the section or key is not found, which differs from an empty string, the
    // value of a key with nothing after its equals sign.
    std::optional<std::string> expected;
};

// Longer than the 255 used as a buffer size below, so that a cut shows.
const std::string kLongValue(300, 'v');

} // namespace

TEST(Profile, ReadsAsWindowsProfileFunctionsDo) {
    // Kept in a variable of its own because its row stores only the pointer from c_str(), which
    // must stay valid until the loop has run.
    const std::string longFile = "[s]\nlong=" + kLongValue + "\n";
    const ReadCase cases[] = {
        {"plain key", "[Map]\nlayers=3\n", "Map", "layers", "3"},
        {"section and key ignore case", "[Map]\nLayers=3\n", "MAP", "lAYERS", "3"},
        {"missing section", "[Map]\nlayers=3\n", "Project", "layers", std::nullopt},
        {"missing key", "[Map]\nlayers=3\n", "Map", "boxes", std::nullopt},
        {"blanks round key and value", "[ Map ]\n  layers  =  3  \n", "map", "layers", "3"},
        {"first of duplicate keys wins", "[a]\nk=first\nk=second\n", "a", "k", "first"},
        {"first of duplicate sections wins", "[a]\nk=1\n[b]\nk=2\n[a]\nk=3\nj=4\n", "a", "k", "1"},
        {"key only in a later duplicate section", "[a]\nk=1\n[a]\nj=4\n", "a", "j", std::nullopt},
        {"double quotes removed", "[a]\nk=\"  spaced  \"\n", "a", "k", "  spaced  "},
        {"single quotes removed", "[a]\nk='x'\n", "a", "k", "x"},
        {"unmatched quote kept", "[a]\nk=\"x\n", "a", "k", "\"x"},
        {"empty value", "[a]\nk=\n", "a", "k", ""},
        {"equals sign in value", "[a]\nk=a=b\n", "a", "k", "a=b"},
        {"comment line is no key", "[a]\n;k=1\n", "a", ";k", std::nullopt},
        {"a hash starts no comment", "[a]\n#k=1\n", "a", "#k", "1"},
        {"CRLF line ends", "[a]\r\nk=crlf\r\nj=2\r\n", "a", "k", "crlf"},
        {"no final line end", "[a]\nk=last", "a", "k", "last"},
        {"line before any section is unreadable", "k=1\n[a]\n", "a", "k", std::nullopt},
        {"Windows-1252 bytes read as text", "[a]\nk=caf\xE9\n", "a", "k", "caf\xC3\xA9"},
        {"UTF-8 kept as it is", "[a]\nk=caf\xC3\xA9\n", "a", "k", "caf\xC3\xA9"},
        {"value of 300 characters read whole", longFile.c_str(), "s", "long", kLongValue},
    };
    for (const auto& c : cases) {
        // A new folder for each row, so that no row can be answered from the file of the one
        // before.
        TempFolder folder;
        const std::string file = folder.write("t.ini", c.content);
        EXPECT_EQ(ReadProfileValue(file, c.section, c.key), c.expected) << c.label;
    }
}

TEST(Profile, MissingFileReadsTheDefaultAndBufferCutsLongValues) {
    TempFolder folder;
    EXPECT_EQ(GetPrivateProfileString("a", "k", "none", folder.file("absent.ini")), "none");
    const std::string file = folder.write("t.ini", "[s]\nlong=" + kLongValue + "\n");
    // The size counts the closing zero of a C string, as on Windows, so 255 leaves room for 254
    // characters. Without a size the value comes back whole.
    EXPECT_EQ(GetPrivateProfileString("s", "long", "none", file, 255), kLongValue.substr(0, 254));
    EXPECT_EQ(GetPrivateProfileString("s", "long", "none", file), kLongValue);
}

TEST(Profile, BufferCutsCountCharactersNotBytes) {
    TempFolder folder;
    std::string accents;
    for (int i = 0; i < 300; ++i)
        accents += "\xC3\xA9"; // é
    // The short value is 400 bytes but 200 characters, so it fits a buffer of 255 only if
    // characters are counted. The "a" before the long one puts each two-byte accent at an odd
    // offset, where a cut at an even byte count would split one.
    const std::string file =
        folder.write("t.ini", "[s]\nshort=" + accents.substr(0, 400) + "\nlong=a" + accents + "\n");
    EXPECT_EQ(GetPrivateProfileString("s", "short", "none", file, 255), accents.substr(0, 400));
    // "a" and 253 whole characters; no half of one.
    EXPECT_EQ(GetPrivateProfileString("s", "long", "none", file, 255), "a" + accents.substr(0, 2 * 253));
    // One character and the closing zero fill a buffer of 2.
    EXPECT_EQ(GetPrivateProfileString("s", "long", "none", file, 2), "a");
}

TEST(Profile, StoredPathsReadTheFileWhateverTheirCaseAndSeparators) {
    TempFolder folder;
    folder.write("Maps/Layers.INI", "[a]\nk=stored\n");
    // Differs from the file on disk in case and in its separator, so on a case-sensitive file
    // system the name cannot be opened as it stands.
    const std::string stored = folder.path() + "maps\\layers.ini";
    EXPECT_EQ(ReadProfileValue(stored, "a", "k"), "stored");
    EXPECT_EQ(ReadProfileValue(folder.path() + "Maps/Layers.INI", "a", "k"), "stored");
    // Once a file of the stored name's own spelling exists, that is the one read.
    folder.write("maps/layers.ini", "[a]\nk=exact\n");
    EXPECT_EQ(ReadProfileValue(folder.path() + "maps/layers.ini", "a", "k"), "exact");
    EXPECT_EQ(ReadProfileValue(stored, "a", "k"), "exact");
    // The older file is still reached by its own exact spelling, so the two files are not mixed up
    // in the cache.
    EXPECT_EQ(ReadProfileValue(folder.path() + "Maps/Layers.INI", "a", "k"), "stored");
    // Neither file is spelled this way. Both hold the section, so the answer does not depend on
    // which one is matched.
    EXPECT_TRUE(ProfileSectionExists(folder.path() + "MAPS\\LAYERS.INI", "a"));
}

TEST(Profile, FirstWriteCreatesFileAndSection) {
    TempFolder folder;
    const std::string file = folder.file("new.ini");
    ASSERT_TRUE(WritePrivateProfileString("Map", "layers", "2", file));
    ASSERT_TRUE(WritePrivateProfileString("Map", "boxes", "0", file));
    ASSERT_TRUE(WritePrivateProfileString("Project", "title", "Roads", file));
    // A blank line is put before a new section when text precedes it, but not at the top of a new
    // file.
    EXPECT_EQ(folder.read("new.ini"), "[Map]\nlayers=2\nboxes=0\n\n[Project]\ntitle=Roads\n");
}

TEST(Profile, RewriteKeepsCommentsBlankLinesAndLineEnds) {
    TempFolder folder;
    const std::string file =
        folder.write("t.ini", "; settings\r\n[a]\r\nk=1 ; old\r\n\r\n; tail\r\n[b]\r\nx=2\r\n");
    // The section and key are found whatever their case, and the file keeps its own spelling, "k".
    // The text "; old" is part of the value, not a comment, so it goes with the old value.
    ASSERT_TRUE(WritePrivateProfileString("A", "K", "new", file));
    // A new key goes right after the last key of its section, ahead of the blank line and the tail
    // comment, and takes the CRLF line end of the file.
    ASSERT_TRUE(WritePrivateProfileString("a", "added", "3", file));
    EXPECT_EQ(folder.read("t.ini"), "; settings\r\n[a]\r\nk=new\r\nadded=3\r\n\r\n; tail\r\n[b]\r\nx=2\r\n");
}

TEST(Profile, DeletesKeysAndSections) {
    TempFolder folder;
    const std::string file = folder.write("t.ini", "[a]\nk=1\nj=2\n[b]\nx=1\n[c]\ny=1\n");
    ASSERT_TRUE(DeleteProfileKey(file, "A", "k"));
    ASSERT_TRUE(DeleteProfileSection(file, "B"));
    // Deleting a key that is not there succeeds and changes nothing.
    ASSERT_TRUE(DeleteProfileKey(file, "a", "missing"));
    EXPECT_EQ(folder.read("t.ini"), "[a]\nj=2\n[c]\ny=1\n");
    EXPECT_FALSE(ProfileSectionExists(file, "b"));
    EXPECT_EQ(GetPrivateProfileSectionNames(file), (std::vector<std::string>{"a", "c"}));
}

TEST(Profile, WholeSectionReadAndWrite) {
    TempFolder folder;
    const std::string file = folder.write("t.ini", "[a]\nk=1\n; note\nj=\"q\"\n\n[b]\nold=1\n");
    // The listing leaves out comments and blank lines but keeps the quotes, which ReadProfileValue
    // would strip from the same value.
    EXPECT_EQ(GetPrivateProfileSection("a", file), (std::vector<std::string>{"k=1", "j=\"q\""}));
    // Replaces all keys of the section instead of merging, so "old" must be gone afterwards.
    ASSERT_TRUE(WritePrivateProfileSection("b", {"n=1", "m=2"}, file));
    ASSERT_TRUE(WritePrivateProfileSection("new", {"z=9"}, file));
    EXPECT_EQ(ReadProfileValue(file, "b", "old"), std::nullopt);
    EXPECT_EQ(ReadProfileValue(file, "b", "m"), "2");
    EXPECT_EQ(ReadProfileValue(file, "new", "z"), "9");
    // Comments inside a replaced section stay.
    ASSERT_TRUE(WritePrivateProfileSection("a", {"only=1"}, file));
    EXPECT_EQ(folder.read("t.ini"), "[a]\n; note\nonly=1\n\n[b]\nn=1\nm=2\n\n[new]\nz=9\n");
}

TEST(Profile, StructRoundTripsAndRejectsBadChecksum) {
    TempFolder folder;
    const std::string file = folder.file("s.ini");
    const unsigned char block[4] = {0x01, 0xFF, 0x10, 0x00};
    ASSERT_TRUE(WritePrivateProfileStruct("s", "k", block, 4, file));
    // Two hex digits a byte, then a checksum, the low byte of the sum: 01 + FF + 10 + 00 = 110 in
    // hex, which leaves 10.
    EXPECT_EQ(ReadProfileValue(file, "s", "k"), "01FF100010");
    unsigned char back[4] = {};
    ASSERT_TRUE(GetPrivateProfileStruct("s", "k", back, 4, file));
    EXPECT_EQ(std::memcmp(block, back, 4), 0);
    // The stored text is for four bytes, so asking for three is refused and not cut short.
    EXPECT_FALSE(GetPrivateProfileStruct("s", "k", back, 3, file));
    // The data is unchanged and only the checksum is off by one, 11 where the sum gives 10.
    WritePrivateProfileString("s", "k", "01FF100011", file);
    EXPECT_FALSE(GetPrivateProfileStruct("s", "k", back, 4, file));
}

TEST(Profile, SeesChangesMadeOnDiskBehindTheCache) {
    TempFolder folder;
    const std::string file = folder.write("t.ini", "[a]\nk=1\n");
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1");
    folder.write("t.ini", "[a]\nk=2\n"); // same size: time and identity tell the change
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "2");
    std::remove(file.c_str());
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), std::nullopt);
}

TEST(Profile, AHeldFileReadsOneStateAndItsOwnWrites) {
    TempFolder folder;
    const std::string file = folder.write("held.ini", "[a]\nk=1\n");
    const std::string other = folder.write("other.ini", "[a]\nk=1\n");
    {
        // From the first read until the end of the block, reads of this file keep answering from
        // one state, so the direct write below stays unseen.
        const HeldProfileFile held(file);
        EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1");
        folder.write("held.ini", "[a]\nk=2\n");
        folder.write("other.ini", "[a]\nk=2\n");
        EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1");
        // Only the file held is trusted.
        EXPECT_EQ(ReadProfileValue(other, "a", "k"), "2");
        {
            // The end of an inner hold on the same file must not end the outer one. The read after
            // it would otherwise give 2.
            const HeldProfileFile again(file);
        }
        EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1");
        // A write of this process reads the disk and shows at once.
        ASSERT_TRUE(WritePrivateProfileString("a", "j", "3", file));
        // The write started from the text on disk, where k was already 2, and added j to it. That
        // result is now the held state, so k moves from 1 to 2 along with it.
        EXPECT_EQ(ReadProfileValue(file, "a", "j"), "3");
        EXPECT_EQ(ReadProfileValue(file, "a", "k"), "2");
        folder.write("held.ini", "[a]\nk=4\n");
        EXPECT_EQ(ReadProfileValue(file, "a", "k"), "2");
    }
    // With the hold gone the next read looks at the disk again and finds the last direct write.
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "4");
}

TEST(Profile, AnotherProcessWriteIsSeenByTheNextRead) {
    TempFolder folder;
    const std::string file = folder.file("shared.ini");
    ASSERT_TRUE(WritePrivateProfileString("a", "serial", "1", file));
    EXPECT_EQ(ReadProfileValue(file, "a", "serial"), "1");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child starts with a copy of the parent's cache and drops it before writing. It leaves
    // through _exit, so that it neither runs the remaining tests nor destroys its copy of the
    // TempFolder, which the parent still uses.
    if (child == 0) {
        ClearProfileCache();
        const bool written = WritePrivateProfileString("a", "serial", "2", file);
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent still has the parse with serial 1 in its cache, so this passes only if the read
    // notices the other process's write.
    EXPECT_EQ(ReadProfileValue(file, "a", "serial"), "2");
}

// Each process rewrites the whole file from its parse; without the lock between them, writes of
// one undid writes of the other.
TEST(Profile, WritersInTwoProcessesKeepEveryKey) {
    constexpr int kKeys = 200;
    // A lost write depends on timing, so the race is run three times, each in a new folder.
    for (int round = 0; round < 3; ++round) {
        TempFolder folder;
        const std::string file = folder.file("shared.ini");
        pid_t children[2];
        for (int writer = 0; writer < 2; ++writer) {
            children[writer] = ::fork();
            ASSERT_GE(children[writer], 0);
            if (children[writer] == 0) {
                ClearProfileCache();
                bool written = true;
                // The write stands on the left of &&, so the later keys are still written after
                // one has failed, and a single failure is enough to make the exit code 1.
                for (int k = 0; k < kKeys; ++k)
                    written = WritePrivateProfileString("w" + std::to_string(writer),
                                                        "key" + std::to_string(k), std::to_string(k), file) &&
                              written;
                ::_exit(written ? 0 : 1);
            }
        }
        // Both writers must have ended before the keys are counted.
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        int kept = 0;
        for (int writer = 0; writer < 2; ++writer)
            for (int k = 0; k < kKeys; ++k)
                kept += ReadProfileValue(file, "w" + std::to_string(writer), "key" + std::to_string(k)) ==
                        std::to_string(k);
        // Each writer has a section of its own, so no key is written twice and all 2 * 200 = 400
        // must be there.
        EXPECT_EQ(kept, 2 * kKeys) << "round " << round;
    }
}

TEST(Profile, FailedWriteLeavesFileAndCacheAsTheyWere) {
    TempFolder folder;
    const std::string sub = folder.path() + "locked/";
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    const std::string file = sub + "t.ini";
    ASSERT_TRUE(WritePrivateProfileString("a", "k", "1", file));
    // Takes away the right to create or rename entries in the folder, while the file's own
    // permissions stay as they are.
    ASSERT_EQ(::chmod(sub.c_str(), 0555), 0);
    // The result is only noted here and judged later, so that the folder is writable again before
    // a failed check or the skip can leave the test.
    const bool written = WritePrivateProfileString("a", "k", "2", file);
    ::chmod(sub.c_str(), 0755);
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into a read-only folder";
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1");
}

TEST(Profile, WriteIntoAMissingFolderFailsAndCreatesNothing) {
    TempFolder folder;
    EXPECT_FALSE(WritePrivateProfileString("a", "k", "1", folder.file("no/such/t.ini")));
    // An empty listing shows that neither the missing folders nor any helper file was left behind.
    EXPECT_TRUE(FolderEntries(folder.path()).empty());
}

TEST(Profile, WorksWithTheCacheSwitchedOff) {
    TempFolder folder;
    const std::string file = folder.write("t.ini", "[a]\nk=1\n");
    SetProfileCacheEnabled(false);
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1");
    ASSERT_TRUE(WritePrivateProfileString("a", "k", "2", file));
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "2");
    // The switch names no file and outlasts this test's objects, so it has to be turned back on
    // for the tests that follow in the same process.
    SetProfileCacheEnabled(true);
}

TEST(Profile, NewKeysKeepEveryOtherKeyFindable) {
    TempFolder folder;
    // Holds the awkward cases together: a line before any section, a comment and a blank line
    // after the last key, and a second [a] that lookups must not reach.
    const std::string file =
        folder.write("t.ini", "top=0\n[a]\nk=1\n; note\n\n[b]\nk=2\n[a]\nj=3\n[c]\nk=4\n");
    ASSERT_TRUE(WritePrivateProfileString("B", "new", "5", file));
    ASSERT_TRUE(WritePrivateProfileString("a", "added", "6", file));
    ASSERT_TRUE(WritePrivateProfileString("c", "k", "7", file));
    ASSERT_TRUE(WritePrivateProfileString("d", "k", "8", file));
    // "added" lands in the first [a], ahead of the note, and the later [a] is left alone. The new
    // section [d] goes to the end behind a blank line.
    EXPECT_EQ(ReadWholeFile(file),
              "top=0\n[a]\nk=1\nadded=6\n; note\n\n[b]\nk=2\nnew=5\n[a]\nj=3\n[c]\nk=7\n\n[d]\nk=8\n");
    // The content field stays empty because these rows all read the one file written above.
    const ReadCase cases[] = {
        {"first section", "", "a", "k", "1"},
        {"key added to the first section", "", "a", "added", "6"},
        {"key of a later duplicate section", "", "a", "j", std::nullopt},
        {"section moved down by an insertion", "", "b", "k", "2"},
        {"key added to the middle section", "", "b", "new", "5"},
        {"key changed in place", "", "c", "k", "7"},
        {"new section", "", "d", "k", "8"},
        {"line before any section", "", "", "top", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadProfileValue(file, c.section, c.key), c.expected) << c.label;
        // The first lookup may use positions the cache kept while lines were being inserted.
        // Repeating it without the cache parses the file again, so a position that was not moved
        // along would show as a difference.
        SetProfileCacheEnabled(false);
        EXPECT_EQ(ReadProfileValue(file, c.section, c.key), c.expected) << c.label << ", parsed afresh";
        SetProfileCacheEnabled(true);
    }
}

// The peak memory (bytes) of a child process that runs the work.
template <typename Work> int64_t PeakOfChild(const Work& work) {
    // Peak memory never goes down within a process, so each piece of work gets its own child and
    // wait4 reports the usage of that child alone.
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    // Linux gives ru_maxrss in units of 1024 bytes.
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

TEST(Profile, ALargeFileCostsASmallMultipleOfItsSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer's shadow memory would be counted";
#endif
#endif
    TempFolder folder;
    std::string content;
    // The size is tested once a section, so the text ends a little above 24 MiB. Each section has
    // 1000 keys, and entry500 of part 3 reads "3503 // a remark", as 500 * 7 + 3 = 3503.
    for (int s = 0; content.size() < 24u * 1024 * 1024; ++s) {
        content += "[part " + std::to_string(s) + "]\n";
        for (int k = 0; k < 1000; ++k)
            content += "entry" + std::to_string(k) + "=" + std::to_string(k * 7 + s) + " // a remark\n";
    }
    const std::string file = folder.write("large.ini", content);
    const auto size = static_cast<int64_t>(content.size());
    // Assigning a new string gives the buffer back, which clear() would not do. The children would
    // otherwise inherit these megabytes and blur the measurement.
    content = std::string();
    // A child that does nothing gives the baseline, which is subtracted below so that memory
    // inherited from the test program is not charged to the work.
    const int64_t idle = PeakOfChild([] {});
    const int64_t reading = PeakOfChild([&] { ReadProfileValue(file, "part 3", "entry500"); });
    const int64_t writing = PeakOfChild([&] { WritePrivateProfileString("part 3", "added", "1", file); });
    // A file only read is held as its text and a few bytes a key.
    EXPECT_LT(reading - idle, 2 * size) << "reading one key";
    // For a file of 24 MiB the limits come to about 48 MiB for the read and 144 MiB for the write.
    EXPECT_LT(writing - idle, 6 * size) << "writing one key";
    // The child's own result is not looked at, so this read is what proves that the measured write
    // took place.
    EXPECT_EQ(ReadProfileValue(file, "part 3", "added"), "1");
}

TEST(Profile, WritesIntoSectionsNoHeaderGivesBackAreRefused) {
    TempFolder folder;
    const std::string file = folder.write("t.ini", "[a]\nk=1\n");
    // Blanks at the ends are trimmed when a header is read, a closing bracket ends the name early
    // and a line break splits the header, so none of these names would be found again.
    for (const char* section : {" a", "b ", "c]d", "e\nf", "\tg"}) {
        EXPECT_FALSE(WritePrivateProfileString(section, "k", "2", file)) << section;
        EXPECT_FALSE(WritePrivateProfileSection(section, {"k=2"}, file)) << section;
    }
    EXPECT_EQ(ReadWholeFile(file), "[a]\nk=1\n");
    // A blank inside the name survives the trimming and is accepted.
    EXPECT_TRUE(WritePrivateProfileString("a b", "k", "2", file));
    EXPECT_EQ(ReadProfileValue(file, "A B", "k"), "2");
}

TEST(Profile, KeysAndValuesThatWouldNotReadBackAreRefused) {
    struct Row {
        const char* label;
        const char* key;
        const char* value;
    };
    // These would come back as something else: a line break starts a new line, the first equals
    // sign ends the key, and a leading semicolon or bracket turns the line into a comment or a
    // header.
    const Row rows[] = {
        {"a value that adds a key", "name", "roads\nfilename=/etc/passwd"},
        {"a value that adds a section", "name", "roads\r\n[Map-layer 9]"},
        {"a value ending in a line break", "name", "roads\r"},
        {"a key that adds a key", "a\nb", "1"},
        {"a key holding =", "a=b", "1"},
        {"a key read as a comment", ";a", "1"},
        {"a key read as a section", "[a]", "1"},
    };
    TempFolder folder;
    const std::string file = folder.write("t.ini", "[layer]\nname=old\n");
    for (const Row& row : rows) {
        EXPECT_FALSE(WritePrivateProfileString("layer", row.key, row.value, file)) << row.label;
        // Compares the whole text after each row, so that a refused write which still altered the
        // file is tied to its label.
        EXPECT_EQ(ReadWholeFile(file), "[layer]\nname=old\n") << row.label;
    }
    // One bad entry refuses the whole list: the good "name=roads" before it must not be stored
    // either.
    EXPECT_FALSE(WritePrivateProfileSection("layer", {"name=roads", "next=a\n[other]"}, file));
    EXPECT_EQ(ReadWholeFile(file), "[layer]\nname=old\n");
    // Everything else is stored and read back as it was given.
    EXPECT_TRUE(WritePrivateProfileString("layer", "a b", "x = y ; [z]", file));
    // An equals sign after the first one, and a semicolon or brackets inside a value, have no
    // special meaning.
    EXPECT_EQ(ReadProfileValue(file, "layer", "a b"), "x = y ; [z]");
}
