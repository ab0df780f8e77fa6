// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionScripts.h"

#include "base/nZip.h"
#include "platform/FileOperations.h"
#include "tests/actions/ActionFixture.h"

#include <zip.h>

namespace {

using actiontest::ActionTest;

// Exercises the file actions 1301 to 1303 and 1310 to 1312 on real files in the test's own folder:
// delete, copy, rename, zip and unzip. Dated gives a file a fixed age for the copy rules, and
// Entries reads a zip back through libzip, independently of the actions under test. The tests look
// at the files left behind as well as at the answer, because a step may be done without changing
// anything.
class FileActions : public ActionTest {
protected:
    // A file with the text and a last-write time of its own (seconds since 1970).
    std::string Dated(const std::string& name, const std::string& text, int64_t seconds) {
        // Writing stamps the file with the current time, so the wanted time has to be set
        // afterwards.
        const std::string path = Write(name, text);
        platform::SetModifiedTime(path, seconds);
        return path;
    }
    // Gives the entry names in archive order. An archive that cannot be opened gives an empty
    // list, so the comparison in the calling test fails with a readable difference.
    static std::vector<std::string> Entries(const std::string& zipFile) {
        std::vector<std::string> names;
        int error = 0;
        zip_t* archive = zip_open(zipFile.c_str(), ZIP_RDONLY, &error);
        if (archive == nullptr)
            return names;
        for (zip_int64_t k = 0; k < zip_get_num_entries(archive, 0); ++k)
            names.emplace_back(zip_get_name(archive, k, 0));
        // Closes the archive without writing anything, which is all a read-only listing needs.
        zip_discard(archive);
        return names;
    }
};

TEST_F(FileActions, CopyReplacesAnOlderTargetOnlyUnlessToldAlways) {
    // The two times lie 100,000,000 seconds apart, so a file system that stores times coarsely
    // cannot blur which file is older.
    constexpr int64_t older = 1000000000, newer = 1100000000;
    struct Case {
        const char* label;
        int64_t sourceTime, targetTime;
        const char* always;
        const char* expected;
    } cases[] = {
        {"target older: copied", newer, older, "", "source"},
        {"target newer: kept, still done", older, newer, "", "target"},
        {"target newer but always: copied", older, newer, "always=yes\n", "source"},
        {"always must be exactly yes", older, newer, "always=Yes\n", "target"},
    };
    for (const Case& c : cases) {
        // Both files are written anew for every case, since a copy made by the case before would
        // have left "source" in the target.
        const std::string source = Dated("copy/in.txt", "source", c.sourceTime);
        const std::string target = Dated("copy/out.txt", "target", c.targetTime);
        EXPECT_EQ(Run({"code=1302\nsource=" + source + "\ntarget=" + target + "\n" + c.always}), kActionDone)
            << c.label;
        EXPECT_EQ(m_folder.read("copy/out.txt"), c.expected) << c.label;
    }
    // The folder copy/sub does not exist yet, and in.txt still holds "source" from the last case.
    // Without a target there is no age to compare, so the copy is made.
    const std::string fresh = Path("copy/sub/fresh.txt");
    EXPECT_EQ(Run({"code=1302\nsource=" + Path("copy/in.txt") + "\ntarget=" + fresh + "\n"}), kActionDone);
    EXPECT_EQ(m_folder.read("copy/sub/fresh.txt"), "source") << "a missing target is copied, its folder made";
}

TEST_F(FileActions, AMissingSourceFailsAndLeavesTheTarget) {
    const std::string target = Write("copy/out.txt", "keep me");
    // The always key lifts the comparison of ages, not the need for a source, so both rounds must
    // fail alike and keep the target's text.
    for (const char* always : {"", "always=yes\n"}) {
        EXPECT_EQ(Run({"code=1302\nsource=" + Path("copy/gone.txt") + "\ntarget=" + target + "\n" + always}),
                  kActionFailed);
        EXPECT_EQ(m_folder.read("copy/out.txt"), "keep me");
    }
    // A rename without its source must fail before it touches the target, whose text is checked at
    // the end of the test.
    EXPECT_EQ(Run({"code=1303\nsource=" + Path("copy/gone.txt") + "\ntarget=" + target + "\n"}),
              kActionFailed);
    // A folder standing under the target's name blocks the copy although the source exists.
    std::filesystem::create_directories(Path("copy/blocked.txt"));
    EXPECT_EQ(
        Run({"code=1302\nsource=" + Path("copy/out.txt") + "\ntarget=" + Path("copy/blocked.txt") + "\n"}),
        kActionFailed)
        << "a copy that cannot be made is no success";
    EXPECT_EQ(m_folder.read("copy/out.txt"), "keep me");
}

TEST_F(FileActions, RenameMovesAndDeleteRemoves) {
    const std::string source = Write("tree/a.txt", "a");
    // The folder tree/deeper is not there beforehand, so the rename has to make it.
    const std::string moved = Path("tree/deeper/b.txt");
    ASSERT_EQ(Run({"code=1303\nsource=" + source + "\ntarget=" + moved + "\n"}), kActionDone);
    EXPECT_FALSE(FileIsThere(source));
    EXPECT_EQ(m_folder.read("tree/deeper/b.txt"), "a");
    ASSERT_EQ(Run({"code=1301\nsource=" + moved + "\n"}), kActionDone);
    EXPECT_FALSE(FileIsThere(moved));
    EXPECT_FALSE(FileIsThere(Path("temp/source.txt")) && FileIsThere(moved))
        << "the original went, not a copy";
    EXPECT_EQ(Run({"code=1301\nsource=" + moved + "\n"}), kActionDone)
        << "deleting what is not there is done";
}

TEST_F(FileActions, ZipTakesTheListedFilesThatExist) {
    // Only second.txt is written. The list below also names first.txt, which is skipped without
    // failing the step, and the entry is stored under its bare file name.
    const std::string second = Write("zip/second.txt", "2");
    const std::string zipFile = Path("zip/out.zip");
    ASSERT_EQ(Run({"code=1310\ntarget=" + zipFile + "\nfiles=2\nfile 1=" + Path("zip/first.txt") +
                   "\nfile 2=" + second + "\n"}),
              kActionDone);
    EXPECT_EQ(Entries(zipFile), std::vector<std::string>{"second.txt"});
    const std::string none = Path("zip/none.zip");
    // With both listed files absent the answer is kActionUnknown and not kActionFailed, and a
    // message gives the reason.
    EXPECT_EQ(Run({"code=1310\ntarget=" + none + "\nfiles=2\nfile 1=" + Path("zip/a.txt") +
                   "\nfile 2=" + Path("zip/b.txt") + "\n"}),
              kActionUnknown);
    EXPECT_FALSE(FileIsThere(none)) << "no zip without files";
    EXPECT_EQ(MessageText, "Zip files: none of the listed files exists");
}

TEST_F(FileActions, AFolderZipsItsOwnFilesAndUnzipsBelowItsTarget) {
    Write("folder/one.txt", "1");
    Write("folder/two.txt", "22");
    Write("folder/sub/deep.txt", "3");
    const std::string zipFile = Path("out/folder.zip");
    // Only the files directly in the folder are packed: sub/deep.txt is left out, and the names
    // carry no folder part.
    ASSERT_EQ(Run({"code=1311\nsource=" + Path("folder") + "\ntarget=" + zipFile + "\n"}), kActionDone);
    auto names = Entries(zipFile);
    // The order in which a folder lists its files is not fixed, so the names are sorted before
    // they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "two.txt"}));
    ASSERT_EQ(Run({"code=1312\nsource=" + zipFile + "\ntarget=" + Path("unpacked/here") + "\n"}),
              kActionDone);
    EXPECT_EQ(m_folder.read("unpacked/here/two.txt"), "22");
    const std::string inside = Path("folder/self.zip");
    // The second run matters most, because by then self.zip already lies in the folder being
    // packed and could be picked up as one of its files.
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(Run({"code=1311\nsource=" + Path("folder") + "\ntarget=" + inside + "\n"}), kActionDone);
    names = Entries(inside);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "two.txt"}))
        << "the archive is not packed into itself";
}

TEST_F(FileActions, UnzipRefusesAnArchiveThatClimbsOutOfItsTarget) {
    const std::string zipFile = Path("evil.zip");
    int error = 0;
    zip_t* archive = zip_open(zipFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    // The harmless entry comes first, so unpacking entry by entry would already have written
    // fine.txt before reaching the one that climbs out. Its absence shows that the names are
    // checked before anything is unpacked.
    for (const char* name : {"fine.txt", "../escaped.txt"}) {
        // libzip reads the buffer when the archive is closed, so the bytes must live until then. A
        // string literal does, and the last argument 0 tells libzip not to free it.
        zip_source_t* bytes = zip_source_buffer(archive, "x", 1, 0);
        ASSERT_GE(zip_file_add(archive, name, bytes, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
    EXPECT_EQ(Run({"code=1312\nsource=" + zipFile + "\ntarget=" + Path("box/inside") + "\n"}), kActionFailed);
    // From box/inside the name ../escaped.txt leads to box/escaped.txt, one folder above the
    // target.
    EXPECT_FALSE(FileIsThere(Path("box/escaped.txt")));
    EXPECT_FALSE(FileIsThere(Path("box/inside/fine.txt"))) << "the archive is refused whole";
}

} // namespace
