// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nZip.h"

#include "base/bbase.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <zip.h>

#include <algorithm>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Scratch = testsupport::TempFolder;
using Strings = std::vector<std::string>;

namespace {

bool Exists(const std::string& path) {
    return platform::StatPath(path, false).exists;
}

// The last two members have defaults, so most fixtures give just a name and content. For a
// symbolic link the content is the path the link points to, which is how zip archives store links.
struct FixtureEntry {
    std::string name;
    std::string content;
    uint16_t encryption = ZIP_EM_NONE;
    bool symlink = false;
};

// Writes an archive with libzip as other programs would, hostile names included.
void WriteFixture(const std::string& path, const std::vector<FixtureEntry>& entries,
                  const std::string& password = std::string()) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // The ASSERT macros return from the function they stand in, which is why this helper returns
    // void. A failure here ends the helper but not the test that called it.
    ASSERT_NE(archive, nullptr);
    for (const auto& entry : entries) {
        // The final 0 tells libzip not to free the buffer. It does not copy the bytes either, so
        // the entries must outlive zip_close, which reads them. They do, because they belong to
        // the caller for the whole call.
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        // libzip stores the name as given, with parent steps, backslashes or a leading slash
        // intact. That is what lets the tests build names a normal packer would avoid.
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.name;
        if (entry.encryption != ZIP_EM_NONE) {
            ASSERT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), entry.encryption,
                                              password.c_str()),
                      0);
        }
        // Unix file modes sit in the upper 16 bits of the external attributes. Octal 0120777 is
        // the symbolic link type 0120000 plus the permissions 0777, and without it the entry would
        // be an ordinary file.
        if (entry.symlink) {
            ASSERT_EQ(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                                       ZIP_OPSYS_UNIX, (0120777u << 16)),
                      0);
        }
    }
    // The archive reaches the disk here, and the encryption is done here too, so a failure in
    // either shows up at this call. An existing file at the path is replaced, which lets a test
    // reuse one archive name.
    ASSERT_EQ(zip_close(archive), 0);
}

struct ArchiveEntry {
    std::string name;
    uint16_t encryption = ZIP_EM_NONE;
};

// Lists names and encryption methods in archive order. No password is needed, because both stand
// unencrypted in the central directory. An archive that cannot be opened gives an empty list, so a
// test that loops over the result should also check its size or contents elsewhere.
std::vector<ArchiveEntry> EntriesOf(const std::string& path) {
    std::vector<ArchiveEntry> entries;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        entries.push_back({stat.name, stat.encryption_method});
    }
    // Closes the archive without writing anything back, so that looking at it cannot change it.
    zip_discard(archive);
    return entries;
}

Strings NamesOf(const std::string& path) {
    Strings names;
    for (const auto& entry : EntriesOf(path))
        names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the paths of files and folders below the folder, relative to it. The folder must end with
// a slash, because names are appended to it directly. The prefix carries the path walked so far,
// so a file two levels down comes out as maps/old/rivers.dra.
Strings FolderTree(const std::string& folder, const std::string& prefix = std::string()) {
    Strings names;
    for (const auto& name : platform::FolderEntries(folder)) {
        names.push_back(prefix + name);
        if (platform::StatPath(folder + name, false).isFolder)
            for (const auto& inner : FolderTree(folder + name + "/", prefix + name + "/"))
                names.push_back(inner);
    }
    // Sorting makes the result independent of the order in which the file system lists names, so
    // it can be compared with a fixed list. The outermost call sorts the complete list once more.
    std::sort(names.begin(), names.end());
    return names;
}

// Three files that belong in an archive, at depths zero, one and two, and one dot file. The tests
// expect exactly the three, so a file added here changes the counts and lists they compare with.
void MakeProjectFolder(const Scratch& folder) {
    folder.write("project.geo", "[Project]\ntitle=Roads\n");
    folder.write("maps/roads.dra", std::string(5000, 'r'));
    folder.write("maps/old/rivers.dra", "rivers");
    folder.write(".hidden", "secret");
}

} // namespace

TEST(ZipFolders, AZippedFolderListsWithItsRelativeNames) {
    const QString zipinfo = QStandardPaths::findExecutable("zipinfo");
    if (zipinfo.isEmpty())
        GTEST_SKIP() << "zipinfo (package unzip) is not installed";
    Scratch folder;
    MakeProjectFolder(folder);
    const std::string archive = folder.file("project.zip"); // inside the folder it packs
    // The target already exists inside the folder when packing starts, so a walk over the folder
    // could meet it. The list expected below has neither this name nor the dot file.
    folder.write("project.zip", "an older archive");
    ASSERT_TRUE(ZipFolderPlain(folder.path(), archive)) << ZipErrorText();
    QProcess process;
    process.start(zipinfo, {"-1", QString::fromStdString(archive)});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    // zipinfo with -1 prints one name per line. A separate program does the reading, so a mistake
    // shared by our own packing and unpacking code would still show. The list has no entries for
    // the folders themselves.
    QStringList names = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    names.sort();
    EXPECT_EQ(names, (QStringList{"maps/old/rivers.dra", "maps/roads.dra", "project.geo"}));
}

TEST(ZipFolders, RoundTripIntoAFolderThatIsMadeOnTheWay) {
    Scratch folder;
    MakeProjectFolder(folder);
    Scratch work;
    const std::string archive = work.file("project.zip");
    // Cuts the closing slash off the path, so both spellings of a folder are covered: the test
    // above passes it with the slash. The empty password must give unencrypted entries.
    ASSERT_TRUE(ZipFolder(folder.path().substr(0, folder.path().size() - 1), archive, ""));
    for (const auto& entry : EntriesOf(archive))
        EXPECT_EQ(entry.encryption, ZIP_EM_NONE) << entry.name;
    // None of a, b and c exists yet, so unpacking has to create the whole chain, and then maps and
    // maps/old below it.
    ASSERT_TRUE(UnzipAll(archive, work.file("a/b/c"))) << ZipErrorText();
    EXPECT_EQ(FolderTree(work.file("a/b/c/")),
              (Strings{"maps", "maps/old", "maps/old/rivers.dra", "maps/roads.dra", "project.geo"}));
    EXPECT_EQ(work.read("a/b/c/maps/roads.dra"), std::string(5000, 'r'));
    EXPECT_EQ(work.read("a/b/c/project.geo"), "[Project]\ntitle=Roads\n");
    // A source folder that does not exist must fail with an error text and leave no archive
    // behind, not even an empty one.
    EXPECT_FALSE(ZipFolderPlain(folder.file("missing"), work.file("none.zip")));
    EXPECT_FALSE(ZipErrorText().empty());
    EXPECT_FALSE(Exists(work.file("none.zip")));
}

TEST(ZipPasswords, NewArchivesUseAes256AndOpenOnlyWithThePassword) {
    const std::string password = "Tr0ub4dor&3 long pass";
    Scratch folder;
    MakeProjectFolder(folder);
    Scratch work;
    const std::string archive = work.file("secret.zip");
    ASSERT_TRUE(ZipFolder(folder.path(), archive, password)) << ZipErrorText();
    const auto entries = EntriesOf(archive);
    // Guards the loop below, which would pass without checking anything if the list were empty.
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& entry : entries)
        EXPECT_EQ(entry.encryption, ZIP_EM_AES_256) << entry.name;

    // Drops messages recorded earlier, so that the check at the end of the test looks at those
    // from the unpacking calls below.
    platform::ClearRecordedMessages();
    // The label also serves as the name of the target folder, so each attempt unpacks into a place
    // of its own and cannot be confused by what another one left.
    struct Row {
        const char* label;
        std::string password;
    } wrong[] = {{"no password", ""}, {"wrong password", "not the password"}};
    for (const auto& row : wrong) {
        EXPECT_FALSE(UnzipAllWithPassword(archive, work.file(row.label), row.password)) << row.label;
        // The error has to name the archive so that the user knows which one failed, but it must
        // not contain the real password. The recorded messages are held to the same rule at the
        // end.
        EXPECT_NE(ZipErrorText().find("secret.zip"), std::string::npos) << ZipErrorText();
        EXPECT_EQ(ZipErrorText().find(password), std::string::npos);
        EXPECT_FALSE(Exists(work.file(std::string(row.label) + "/project.geo"))) << row.label;
    }
    ASSERT_TRUE(UnzipAllWithPassword(archive, work.file("open"), password)) << ZipErrorText();
    EXPECT_EQ(work.read("open/maps/old/rivers.dra"), "rivers");
    for (const auto& message : platform::RecordedMessages())
        EXPECT_EQ(message.request.text.find(password), std::string::npos);
}

TEST(ZipPasswords, OldTraditionalEncryptionStillReads) {
    Scratch work;
    const std::string archive = work.file("old.zip");
    WriteFixture(archive, {{"notes.txt", "written long ago", ZIP_EM_TRAD_PKWARE}}, "oldpass");
    ASSERT_EQ(EntriesOf(archive)[0].encryption, ZIP_EM_TRAD_PKWARE);
    // Traditional zip encryption checks a password against very little header data, so a wrong one
    // can pass that check by chance and show up later as a bad check sum. The call must fail and
    // leave no file in either case.
    EXPECT_FALSE(UnzipAllWithPassword(archive, work.file("wrong"), "badpass1"));
    EXPECT_FALSE(Exists(work.file("wrong/notes.txt")));
    ASSERT_TRUE(UnzipAllWithPassword(archive, work.file("out"), "oldpass")) << ZipErrorText();
    EXPECT_EQ(work.read("out/notes.txt"), "written long ago");
}

TEST(ZipSafety, ArchivesThatReachOutsideTheTargetAreRefusedWhole) {
    // Each row is one entry name or type that would lead out of the target folder. Members of the
    // entry that a row leaves out keep their defaults, so just the last row is a link.
    struct Row {
        const char* label;
        FixtureEntry bad;
    } rows[] = {
        {"parent folder", {"../evil.txt", "x"}},
        {"parent folder deeper down", {"maps/../../evil.txt", "x"}},
        {"parent folder with backslashes", {"maps\\..\\..\\evil.txt", "x"}},
        {"absolute name", {"/tmp/evil.txt", "x"}},
        {"absolute name with a backslash", {"\\evil.txt", "x"}},
        {"drive letter", {"c:\\evil.txt", "x"}},
        {"symbolic link", {"link", "../../outside", ZIP_EM_NONE, true}},
    };
    for (const auto& row : rows) {
        Scratch work;
        const std::string archive = work.file("bad.zip");
        // The harmless entry comes first on purpose. Code that checked each entry just before
        // writing it would already have written good.txt when it met the bad one.
        WriteFixture(archive, {{"good.txt", "fine"}, row.bad});
        ::mkdir(work.file("sandbox").c_str(), 0755);
        ::mkdir(work.file("sandbox/target").c_str(), 0755);
        EXPECT_FALSE(UnzipAll(archive, work.file("sandbox/target/"))) << row.label;
        EXPECT_NE(ZipErrorText().find("bad.zip"), std::string::npos) << row.label;
        EXPECT_EQ(FolderTree(work.file("sandbox/")), (Strings{"target"})) << row.label;
        EXPECT_FALSE(Exists("/tmp/evil.txt"));
    }
}

TEST(ZipSafety, NothingIsWrittenThroughALinkInTheTarget) {
    Scratch work;
    Scratch outside;
    const std::string archive = work.file("a.zip");
    WriteFixture(archive, {{"maps/roads.dra", "roads"}});
    ::mkdir(work.file("target").c_str(), 0755);
    // The entry name maps/roads.dra is harmless in itself. What leads outside is the folder link
    // already on disk, so checking names alone would not catch this case.
    ASSERT_EQ(::symlink(outside.path().c_str(), work.file("target/maps").c_str()), 0);
    EXPECT_FALSE(UnzipAll(archive, work.file("target")));
    EXPECT_TRUE(platform::FolderEntries(outside.path()).empty());

    // A link in the place of the file itself.
    WriteFixture(archive, {{"roads.dra", "roads"}});
    outside.write("victim.dra", "keep");
    ::mkdir(work.file("second").c_str(), 0755);
    ASSERT_EQ(::symlink(outside.file("victim.dra").c_str(), work.file("second/roads.dra").c_str()), 0);
    // The call must report failure, not just leave the file alone. Skipping a newer file counts as
    // success, as the update test below shows, so an unchanged victim would not prove that the
    // link was refused.
    EXPECT_FALSE(UnzipAll(archive, work.file("second")));
    EXPECT_EQ(outside.read("victim.dra"), "keep");
}

TEST(ZipUpdate, AnEntryIsWrittenOnlyOverAnOlderFile) {
    Scratch work;
    const std::string archive = work.file("a.zip");
    // A name that ends with a slash stands for a folder, which has to be created even though no
    // file lies in it.
    WriteFixture(archive, {{"a.txt", "from archive"}, {"folder/", ""}});
    ASSERT_TRUE(UnzipAll(archive, work.file("out")));
    EXPECT_TRUE(IsFolder(work.file("out/folder")));
    // The time of the freshly unpacked file, cut from nanoseconds to whole seconds, is the
    // reference for the two cases below. The hour added or taken away is far larger than the
    // two-second steps of classic zip times, so rounding cannot change the outcome.
    const auto entryTime = platform::StatPath(work.file("out/a.txt")).modifiedNanoseconds / 1000000000LL;

    work.write("out/a.txt", "edited later");
    // The time is set after the write because writing sets it to the present. The file is now an
    // hour newer than the entry, and unpacking must succeed while keeping the edited text.
    ASSERT_TRUE(platform::SetModifiedTime(work.file("out/a.txt"), entryTime + 3600));
    ASSERT_TRUE(UnzipAll(archive, work.file("out")));
    EXPECT_EQ(work.read("out/a.txt"), "edited later");

    // The file still holds the edited text but now counts as an hour older than the entry, so the
    // same call has to replace it.
    ASSERT_TRUE(platform::SetModifiedTime(work.file("out/a.txt"), entryTime - 3600));
    ASSERT_TRUE(UnzipAll(archive, work.file("out")));
    EXPECT_EQ(work.read("out/a.txt"), "from archive");
    // No temporary files stay behind.
    EXPECT_EQ(FolderTree(work.file("out/")), (Strings{"a.txt", "folder"}));
}

TEST(ZipUpdate, WhatAKilledExtractionLeftIsRemovedByTheNext) {
    Scratch work;
    const std::string archive = work.file("a.zip");
    WriteFixture(archive, {{"a.txt", std::string(200000, 'a')}});
    ASSERT_TRUE(CreateFolderPath(work.file("out")));
    // The writer runs in a child process, so it can be killed for real while the test itself goes
    // on.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed in the middle of writing the entry's file.
        platform::StagedFile staged;
        // SIGKILL cannot be caught, so no destructor runs and the half-written file stays on disk.
        // If opening or writing fails, the child exits without being killed, and the count of one
        // file below is what detects a file that was never made.
        if (staged.Open(work.file("out/a.txt")) && platform::WriteHandle(staged.Handle(), "aaa", 3))
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // Waits until the child is gone, so the folder is looked at after the kill and the next
    // extraction does not meet a writer that is still alive.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(platform::FolderEntries(work.file("out")).size(), 1u) << "the killed writer's file is there";
    ASSERT_TRUE(UnzipAll(archive, work.file("out")));
    // Exactly one name may remain: the leftover has gone and the complete file has taken its
    // place.
    EXPECT_EQ(platform::FolderEntries(work.file("out")), Strings{"a.txt"});
    EXPECT_EQ(work.read("out/a.txt"), std::string(200000, 'a'));
}

TEST(ZipUpdate, DamagedAndMissingArchivesFail) {
    Scratch work;
    EXPECT_FALSE(UnzipAll(work.file("missing.zip"), work.file("out")));
    EXPECT_NE(ZipErrorText().find("missing.zip"), std::string::npos);
    const std::string archive = work.file("a.zip");
    WriteFixture(archive, {{"a.txt", std::string(1000, 'a')}});
    std::string bytes = work.read("a.zip");
    // The local header takes 30 bytes and the name a.txt another 5, so with no extra field the
    // data starts at 35 and byte 40 lies within it. XOR with a value other than zero is certain to
    // change the byte.
    bytes[40] = static_cast<char>(bytes[40] ^ 0x55); // inside the stored data: the check sum fails
    work.write("damaged.zip", bytes);
    EXPECT_FALSE(UnzipAll(work.file("damaged.zip"), work.file("out")));
    EXPECT_FALSE(Exists(work.file("out/a.txt")));
    EXPECT_EQ(FolderTree(work.file("out/")), Strings{});
}

// Sets the uncompressed size that the local and the central header of every entry declare.
std::string WithDeclaredSizes(std::string bytes, uint32_t size) {
    // Zip numbers are stored with the lowest byte first: 1000, or 0x3E8, becomes E8 03 00 00.
    const auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    // Finds headers by their signature in the raw bytes, so the packed data must not happen to
    // contain one. The uncompressed size is at offset 22 of a local header and 24 of a central
    // one. Both copies are changed to agree, while the check sum and compressed size stay as they
    // were.
    for (size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4))
        put(at + 22);
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4))
        put(at + 24);
    return bytes;
}

TEST(ZipSafety, AnEntryThatInflatesPastItsDeclaredSizeIsStoppedAndRemoved) {
    Scratch work;
    // Deflate shrinks data at most about 1032 to 1, so 300000 zeros need some 300 bytes. A
    // declared size of 1000 is believable for that many, so the lie comes out only while the entry
    // is being inflated.
    WriteFixture(work.file("a.zip"), {{"zeros.bin", std::string(300000, '\0')}});
    work.write("bomb.zip", WithDeclaredSizes(work.read("a.zip"), 1000));
    EXPECT_FALSE(UnzipAll(work.file("bomb.zip"), work.file("out")));
    EXPECT_NE(ZipErrorText().find("zeros.bin: inflates past its declared size of 1000 bytes"),
              std::string::npos)
        << ZipErrorText();
    EXPECT_EQ(FolderTree(work.file("out/")), Strings{}) << "nothing of the archive is written";
}

TEST(ZipMemory, OneEntryIsReadIntoMemoryWithinItsBounds) {
    Scratch work;
    // The first entry has a name that would make unpacking to a folder refuse the archive. Reading
    // a different entry into memory has to work all the same, since no path is built from the
    // names.
    WriteFixture(work.file("page.zip"), {{"../escape.bin", "outside"}, {"temppage.bin", "the page"}});
    const std::string bytes = work.read("page.zip");
    const std::vector<uint8_t> archive(bytes.begin(), bytes.end());
    std::vector<uint8_t> content;
    ASSERT_TRUE(UnzipEntryToMemory(archive, "temppage.bin", 1000, content)) << ZipErrorText();
    EXPECT_EQ(std::string(content.begin(), content.end()), "the page");
    EXPECT_EQ(FolderTree(work.path()), Strings{"page.zip"}) << "nothing is written to disk";
    EXPECT_FALSE(UnzipEntryToMemory(archive, "missing.bin", 1000, content));
    EXPECT_NE(ZipErrorText().find("no entry missing.bin"), std::string::npos) << ZipErrorText();
    // The page has 8 bytes and the limit is 4. The vector still held the page after the first
    // call, so finding it empty afterwards shows that a failed read does not leave old content for
    // the caller to use.
    EXPECT_FALSE(UnzipEntryToMemory(archive, "temppage.bin", 4, content)) << "larger than allowed";
    EXPECT_TRUE(content.empty());

    WriteFixture(work.file("a.zip"), {{"temppage.bin", std::string(300000, '\0')}});
    const std::string bomb = WithDeclaredSizes(work.read("a.zip"), 1000);
    // The limit of 1048576 bytes is well above the real 300000, so it cannot be what stops the
    // read. The declared 1000 has to be enforced separately.
    EXPECT_FALSE(UnzipEntryToMemory(std::vector<uint8_t>(bomb.begin(), bomb.end()), "temppage.bin", 1 << 20, content));
    EXPECT_NE(ZipErrorText().find("inflates past"), std::string::npos) << ZipErrorText();
    // Starts with the letters of a zip signature but has no directory, so looking at the first two
    // bytes is not enough to accept it.
    const std::string junk = "PK not an archive";
    EXPECT_FALSE(UnzipEntryToMemory(std::vector<uint8_t>(junk.begin(), junk.end()), "temppage.bin", 1000, content));
}

TEST(ZipSafety, AnArchiveLargerThanTheFreeSpaceIsRefusedBeforeWriting) {
    Scratch work;
    // The folder does not exist yet, so the query has to answer for a path that is still to be
    // made.
    const auto free = platform::FreeSpaceAt(work.file("out/"));
    ASSERT_TRUE(free.has_value());
    // Entries that declare nearly 4 GiB each (all ones would point to a 64-bit field), enough of them to pass
    // the space there is.
    std::vector<FixtureEntry> entries;
    // Adds one entry more than fits whole into the free space. With 10 GiB free, 10737418240
    // bytes, the loop runs for 0, 4294967294 and 8589934588, and the three entries declare
    // 12884901882 bytes together. Even with no space left there is one entry.
    for (uint64_t declared = 0; declared <= *free; declared += 0xFFFFFFFEull)
        entries.push_back({"part" + std::to_string(entries.size()) + ".bin", std::string(1000, 'x')});
    WriteFixture(work.file("a.zip"), entries);
    work.write("huge.zip", WithDeclaredSizes(work.read("a.zip"), 0xFFFFFFFEu));
    EXPECT_FALSE(UnzipAll(work.file("huge.zip"), work.file("out")));
    // Sizes this large are also far beyond what the few packed bytes could yield. The test expects
    // the message about space, so that check has to come before the one on ratios.
    EXPECT_NE(ZipErrorText().find("huge.zip: the entries need"), std::string::npos) << ZipErrorText();
    EXPECT_EQ(FolderTree(work.file("out/")), Strings{});
}

// One entry's central header repeated under other names, each pointing at the same local header
// and stream: an archive of a few hundred bytes whose entries all unpack the one stream.
std::string WithSharedStream(const std::string& bytes, int copies) {
    const size_t central = bytes.find("PK\x01\x02");
    const size_t end = bytes.find("PK\x05\x06");
    // Takes everything between the first central header and the end record. The archive must
    // therefore have a single entry, or the copies would repeat several headers.
    const std::string header = bytes.substr(central, end - central);
    // A central header has 46 fixed bytes before the name. Replacing one letter keeps the name's
    // length, so the length field in the header stays right.
    const size_t nameAt = 46;
    std::string directory;
    for (int copy = 0; copy < copies; ++copy) {
        std::string renamed = header;
        renamed[nameAt] = static_cast<char>('a' + copy); // "zeros.bin" becomes "aeros.bin", "beros.bin", ...
        directory += renamed;
    }
    // The end record is 22 bytes when it has no comment. Offsets 8 and 10 hold the entry counts
    // and 12 the directory size. The directory's start, at offset 16, needs no change because the
    // new directory begins where the old one did.
    std::string record = bytes.substr(end, 22);
    const auto put = [&](size_t at, uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            record[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(8, static_cast<uint32_t>(copies), 2);
    put(10, static_cast<uint32_t>(copies), 2);
    put(12, static_cast<uint32_t>(directory.size()), 4);
    return bytes.substr(0, central) + directory + record;
}

// Entries that share one stream are refused however small each declares itself, and so are
// declared sizes no compression the archives use can reach; nothing is written.
TEST(ZipSafety, SharedStreamsAndImpossibleRatiosAreRefusedBeforeWriting) {
    Scratch work;
    WriteFixture(work.file("a.zip"), {{"zeros.bin", std::string(100000, '\0')}});
    const std::string plain = work.read("a.zip");
    // The third member is a piece of the error text the row must produce, so a row that is refused
    // for some other reason fails the test.
    const struct {
        const char* label;
        std::string bytes;
        const char* fault;
    } rows[] = {
        {"ten names for one stream", WithSharedStream(plain, 10), "share their data"},
        {"two names for one stream", WithSharedStream(plain, 2), "the entries aeros.bin and beros.bin share"},
        {"100 MB declared by a few hundred bytes", WithDeclaredSizes(plain, 100000000),
         "would unpack to 100000000"},
    };
    // The rows share one archive name and one target folder, which works because each has to leave
    // the folder empty. The last row declares 100000000 bytes, for which deflate would need about
    // 97000 bytes of packed data.
    for (const auto& row : rows) {
        work.write("bomb.zip", row.bytes);
        EXPECT_FALSE(UnzipAll(work.file("bomb.zip"), work.file("out"))) << row.label;
        EXPECT_NE(ZipErrorText().find(row.fault), std::string::npos) << row.label << ": " << ZipErrorText();
        EXPECT_EQ(FolderTree(work.file("out/")), Strings{}) << row.label;
    }
    // The counterpart to the rows above: one renamed header with the stream to itself unpacks
    // normally. So the refusals come from sharing, not from the way the helper rebuilds the
    // directory.
    work.write("one.zip", WithSharedStream(plain, 1));
    EXPECT_TRUE(UnzipAll(work.file("one.zip"), work.file("out"))) << ZipErrorText();
    EXPECT_EQ(work.read("out/aeros.bin"), std::string(100000, '\0'));
}

TEST(ZipFiles, FilesArePackedUnderTheirNamesAlone) {
    Scratch work;
    work.write("one/a.dra", "a");
    work.write("two/b.dra", "b");
    work.write("two/c.shp", "c");
    work.write("two/a.dra", "second a");
    const std::string archive = work.write("files.zip", "old archive");
    // The pattern uses a backslash and matches a.dra and b.dra in the second folder. That a.dra
    // clashes with the one already taken from the first folder, so three names remain out of four
    // files.
    ASSERT_TRUE(ZipFiles({work.file("one/a.dra"), work.file("two\\*.dra"), work.file("two/c.shp")}, archive))
        << ZipErrorText();
    EXPECT_EQ(NamesOf(archive), (Strings{"a.dra", "b.dra", "c.shp"}));
    ASSERT_TRUE(UnzipAll(archive, work.file("out")));
    EXPECT_EQ(work.read("out/a.dra"), "a"); // the first of two files with one name

    ASSERT_TRUE(ZipFilesWithPassword({work.file("two/c.shp")}, archive, "pw"));
    EXPECT_EQ(EntriesOf(archive)[0].encryption, ZIP_EM_AES_256);
    // The encrypted archive at this path is replaced, not added to: afterwards it lists just
    // b.dra, without encryption.
    ASSERT_TRUE(ZipOneFile(work.file("two/b.dra"), archive));
    EXPECT_EQ(NamesOf(archive), (Strings{"b.dra"}));
    EXPECT_EQ(EntriesOf(archive)[0].encryption, ZIP_EM_NONE);

    // A missing file fails and the old archive stays whole.
    EXPECT_FALSE(ZipFiles({work.file("one/a.dra"), work.file("missing.dra")}, archive));
    EXPECT_EQ(NamesOf(archive), (Strings{"b.dra"}));
}

namespace {
std::string WithTrailer(const std::string& before, const std::string& text, int length) {
    // The text ends 23 bytes before the end; the last two bytes hold its length plus one.
    std::string bytes = before + text + std::string(21, 'E');
    bytes += static_cast<char>(length & 0xFF);
    bytes += static_cast<char>((length >> 8) & 0xFF);
    return bytes;
}
} // namespace

TEST(ZipComment, TheTextAtTheEndOfAPackage) {
    Scratch work;
    // The text has 36 characters, so the stored length is 37, written as the bytes 25 00. The
    // package is 300 + 36 + 23 = 359 bytes long, and the text starts at 359 - 23 - 36 = 300.
    const std::string text = "[PMF]\ntitle=Roads\nproject=roads.geo\n";
    const std::string package =
        work.write("p.pmf", WithTrailer(std::string(300, 'Z'), text, static_cast<int>(text.size()) + 1));
    ASSERT_TRUE(ZipCommentToFile(package, work.file("tempzip.ini")));
    EXPECT_EQ(work.read("tempzip.ini"), text);

    work.write("back.ini", "left alone");
    // A stored length of 0 means there is no text. The call must report that and leave an existing
    // output file as it was, so the output may not be emptied beforehand.
    const std::string none = work.write("none.pmf", WithTrailer(std::string(300, 'Z'), "", 0));
    EXPECT_FALSE(ZipCommentToFile(none, work.file("back.ini")));
    EXPECT_EQ(work.read("back.ini"), "left alone");

    // A length larger than the file: what the file holds is written.
    const std::string shortFile = work.write("short.pmf", WithTrailer("", "abc", 200));
    EXPECT_TRUE(ZipCommentToFile(shortFile, work.file("short.ini")));
    // The file is 26 bytes long while the length field says 200. Just the first three characters
    // are compared, so what follows them is left open.
    EXPECT_EQ(work.read("short.ini").substr(0, 3), "abc");
    // One byte is too short even for the length field, and the missing package on the next line
    // cannot be read at all. Both have to return false.
    EXPECT_FALSE(ZipCommentToFile(work.write("tiny.pmf", "x"), work.file("tiny.ini")));
    EXPECT_FALSE(ZipCommentToFile(work.file("missing.pmf"), work.file("missing.ini")));
}
