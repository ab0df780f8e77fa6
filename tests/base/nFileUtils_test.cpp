// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFileUtils.h"

#include "base/bbase.h"
#include "platform/FileLocks.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "platform/Mounts.h"
#include "tests/support/NtfFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using Scratch = testsupport::TempFolder;
using Strings = std::vector<std::string>;

namespace {

bool Exists(const std::string& path) {
    return platform::StatPath(path, false).exists;
}

void MakeLink(const std::string& target, const std::string& link) {
    // A failed ASSERT leaves just this helper and not the test that called it, so the link's name
    // is printed to explain the checks that fail afterwards.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

// The program, configuration and home folders moved into scratch folders for one test, so that
// a fault in the emptying guards can only hit scratch files.
class GuardedFolders {
public:
    // The old folders are saved in the initialiser list, and the scratch members exist before the
    // body runs, so their paths can be used in it. HOME may be unset, in which case m_home stays
    // empty.
    GuardedFolders() : m_base(BaseFolder), m_config(ConfigFolder) {
        if (const char* home = std::getenv("HOME"))
            m_home = home;
        BaseFolder = m_program.path();
        ConfigFolder = m_configuration.path();
        ::setenv("HOME", m_homeFolder.path().c_str(), 1);
    }
    // This body runs before the scratch members are destroyed, so the program's folders point back
    // to their old places before the scratch folders are gone. It also runs when a failed ASSERT
    // leaves the test early. An empty m_home leads to removing HOME instead of setting it to an
    // empty text.
    ~GuardedFolders() {
        BaseFolder = m_base;
        ConfigFolder = m_config;
        if (m_home.empty())
            ::unsetenv("HOME");
        else
            ::setenv("HOME", m_home.c_str(), 1);
    }
    const Scratch& program() const { return m_program; }
    const Scratch& configuration() const { return m_configuration; }
    const Scratch& home() const { return m_homeFolder; }

private:
    std::string m_base, m_config, m_home;
    Scratch m_program, m_configuration, m_homeFolder;
};

TDateTime LocalTime(int year, int month, int day, int hour, int minute) {
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, 0);
}

void Stamp(const std::string& path, TDateTime when) {
    // A TDateTime is a fraction of a day in floating point, so a whole second can come out
    // slightly below its value. Rounding keeps it from being cut down to the second before.
    ASSERT_TRUE(platform::SetModifiedTime(path, static_cast<int64_t>(std::llround(ToUnixSeconds(when)))));
}

} // namespace

TEST(FileTests, InUseWhenLockedAndTheFileStaysUnchanged) {
    Scratch folder;
    const std::string path = folder.write("roads.shp", "shape bytes");
    EXPECT_FALSE(FileIsInUse(path));
    {
        // The lock lives as long as this block. The same check before, inside and after it shows
        // that the answer follows the lock and not the file.
        platform::FileLock lock(path, platform::FileLock::TryExistingFile);
        ASSERT_TRUE(lock.held());
        EXPECT_TRUE(FileIsInUse(path));
    }
    EXPECT_FALSE(FileIsInUse(path));
    EXPECT_EQ(folder.read("roads.shp"), "shape bytes");
    // Without write permission (the superuser has it always).
    if (::geteuid() != 0) {
        ::chmod(path.c_str(), 0444);
        EXPECT_TRUE(FileIsInUse(path));
        ::chmod(path.c_str(), 0644);
    }
    // A file that is not there yet is free to be written.
    EXPECT_FALSE(FileIsInUse(folder.file("new.shp")));
    // Even a missing folder does not count as in use: the question is whether somebody holds the
    // file, not whether writing it would succeed.
    EXPECT_FALSE(FileIsInUse(folder.file("no folder/new.shp")));
}

TEST(FileTests, ReadOnlyFilesAndSizes) {
    Scratch folder;
    const std::string path = folder.write("a.dra", "12345");
    EXPECT_FALSE(FileIsReadOnly(path));
    ::chmod(path.c_str(), 0444);
    EXPECT_TRUE(FileIsReadOnly(path));
    ClearReadOnly(path);
    EXPECT_FALSE(FileIsReadOnly(path));
    EXPECT_FALSE(FileIsReadOnly(folder.file("missing.dra")));
    EXPECT_EQ(SizeOfFile(path), 5);
    EXPECT_EQ(SizeOfFile(folder.file("missing.dra")), 0);
    // A folder exists but has no size as a file, so it gives 0 just like a missing file. A caller
    // cannot tell the two apart by the size.
    EXPECT_EQ(SizeOfFile(folder.path()), 0);
}

TEST(FileTests, FolderOnADiscOrUnwritableIsReadOnly) {
    Scratch folder;
    EXPECT_FALSE(FolderIsReadOnly(folder.path()));
    EXPECT_TRUE(FolderIsReadOnly(folder.file("missing")));
    platform::MountedVolume root;
    root.mountPoint = "/";
    root.type = platform::DriveType::Fixed;
    platform::MountedVolume disc;
    // The folder is really made and can be written to, so its entry as a CD-ROM in the mount table
    // is the one thing that can make it read-only.
    disc.mountPoint = folder.file("disc");
    disc.type = platform::DriveType::CdRom;
    ::mkdir(disc.mountPoint.c_str(), 0755);
    platform::SetMountedVolumesForTests(std::vector<platform::MountedVolume>{root, disc});
    // The answers are fetched while the made-up table is in force and checked after it is taken
    // back, so no other test sees it.
    const bool onDisc = FolderIsReadOnly(folder.file("disc/"));
    const bool beside = FolderIsReadOnly(folder.path());
    platform::SetMountedVolumesForTests(std::nullopt);
    EXPECT_TRUE(onDisc);
    EXPECT_FALSE(beside);
}

TEST(Drives, DriveListEntriesFromMountedFileSystems) {
    auto volume = [](const char* point, const char* device, const char* system, const char* label,
                     platform::DriveType type) {
        platform::MountedVolume v;
        v.mountPoint = point;
        v.device = device;
        v.fileSystem = system;
        v.label = label;
        v.type = type;
        return v;
    };
    platform::SetMountedVolumesForTests(std::vector<platform::MountedVolume>{
        volume("/", "/dev/sda1", "ext4", "System", platform::DriveType::Fixed),
        volume("/media/stick", "/dev/sdb1", "vfat", "Stick", platform::DriveType::Removable),
        volume("/mnt/net", "server:/export", "nfs4", "", platform::DriveType::Remote),
        volume("/media/disc", "/dev/sr0", "iso9660", "Maps 2004", platform::DriveType::CdRom),
        volume("/scratch", "tmpfs", "tmpfs", "", platform::DriveType::RamDisk),
        volume("/proc", "proc", "proc", "", platform::DriveType::Unknown),
    });
    // The stale entry shows that DriveList replaces the list instead of adding to it.
    TTaggedList drives = {{"stale", 1}};
    DriveList(drives);
    TTaggedList discs;
    CdDriveList(discs);
    // VolumeFileSystemName takes no argument: it answers for the volume of the latest
    // VolumeLabelText call, so each pair must stay together in this order. A lower-case drive
    // letter gives the label in lower case, an upper-case one in upper case.
    const std::string lowerLabel = VolumeLabelText("c");
    const std::string lowerSystem = VolumeFileSystemName();
    const std::string upperLabel = VolumeLabelText("C:\\");
    // The path lies below the mount point, so the volume has to be found from the start of the
    // path.
    const std::string discLabel = VolumeLabelText("/media/disc/maps");
    const std::string discSystem = VolumeFileSystemName();
    const std::string network = NetworkDriveName("/mnt/net/projects");
    const std::string notNetwork = NetworkDriveName("c:");
    // Comes before the ASSERTs, because a failing one would leave the test with the made-up table
    // still in place for the tests after it.
    platform::SetMountedVolumesForTests(std::nullopt);

    // Six volumes go in and five come out: "/proc" has an unknown type and is left out. The text
    // after the mount point depends on the type: the label in brackets for fixed drives, discs and
    // RAM discs, the device in capitals for a network drive, and "floppy" for the removable one,
    // whose label is not shown.
    ASSERT_EQ(drives.size(), 5u);
    struct Row {
        const char* text;
        int tag;
    } rows[] = {
        {"/: [SYSTEM]", 3},
        {"/media/stick: floppy", 2},
        {"/mnt/net: SERVER:/EXPORT", 4},
        {"/media/disc: [MAPS 2004]", 5},
        {"/scratch: []", 6},
    };
    for (size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].text, rows[i].text);
        EXPECT_EQ(drives[i].tag, rows[i].tag) << rows[i].text;
    }
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(discs[0].text, "/media/disc: [MAPS 2004]");
    EXPECT_EQ(lowerLabel, "[system]");
    EXPECT_EQ(lowerSystem, "ext4");
    EXPECT_EQ(upperLabel, "[SYSTEM]");
    EXPECT_EQ(discLabel, "[MAPS 2004]");
    EXPECT_EQ(discSystem, "iso9660");
    EXPECT_EQ(network, "SERVER:/EXPORT");
    // For a drive that is not on the network the function gives the same text as the volume label.
    EXPECT_EQ(notNetwork, "[system]");
}

TEST(Drives, TheRootFileSystemIsInTheDriveList) {
    TTaggedList drives;
    DriveList(drives);
    bool rootListed = false;
    for (const auto& drive : drives)
        rootListed = rootListed || drive.text.rfind("/: ", 0) == 0;
    EXPECT_TRUE(rootListed);
}

TEST(Listings, FilesOfTypesAreGroupedByExtensionWithoutHiddenFilesOrFolders) {
    Scratch folder;
    for (const char* name : {"b.shp", "a.shp", "z.dra", "Roads.DRA", ".hidden.dra", "notes.txt"})
        folder.write(name, "x");
    ::mkdir(folder.file("folder.dra").c_str(), 0755);
    ::mkfifo(folder.file("pipe.dra").c_str(), 0600);
    Strings list = {"stale"};
    EXPECT_TRUE(ListFileNames(folder.path(), "dra,shp", list));
    // The groups follow the order of the types in the filter, so dra comes before shp, and names
    // are sorted within a group. Extensions match in either case. The pipe and the folder carry
    // the right extension but are no regular files.
    EXPECT_EQ(list, (Strings{"Roads.DRA", "z.dra", "a.shp", "b.shp"}));
    // The folder without its trailing separator; full paths.
    EXPECT_TRUE(ListFilePaths(folder.path().substr(0, folder.path().size() - 1), "shp", list));
    EXPECT_EQ(list, (Strings{folder.file("a.shp"), folder.file("b.shp")}));
    EXPECT_TRUE(ListFileNames(folder.path(), "*", list));
    // With "*" there is one group in plain character order, where capitals come before small
    // letters: "Roads.DRA" stands before "a.shp".
    EXPECT_EQ(list, (Strings{"Roads.DRA", "a.shp", "b.shp", "notes.txt", "z.dra"}));
    // The name pattern ignores case too, as "r*" finds "Roads.DRA".
    EXPECT_TRUE(ListFilesOfTypes(folder.path(), "r*", "dra", true, list));
    EXPECT_EQ(list, (Strings{"Roads.DRA"}));
    // False means that nothing was found, and the list is emptied all the same, so no names of an
    // earlier call are left in it.
    EXPECT_FALSE(ListFileNames(folder.path(), "mif", list));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(ListFileNames(folder.file("missing/"), "*", list));
}

TEST(Listings, FirstFileOfTypeAndSubfolders) {
    Scratch folder;
    folder.write("b.geo", "x");
    folder.write("a.GEO", "x");
    folder.write("maps/x.dra", "x");
    folder.write(".cache/x", "x");
    Scratch outside;
    MakeLink(outside.path(), folder.file("linked"));
    // The result keeps the spelling on the disk, "a.GEO", although small letters were asked for;
    // on a file system that tells case apart another spelling would not open.
    EXPECT_EQ(FirstFileOfType(folder.path(), "geo"), folder.file("a.GEO"));
    EXPECT_EQ(FirstFileOfType(folder.path(), "ter"), "");
    Strings list;
    EXPECT_TRUE(SubfolderNames(folder.path(), list));
    // The hidden folder is left out, but a link to a folder is listed like a folder. Emptying and
    // copying treat such links differently, as the tests further down show.
    EXPECT_EQ(list, (Strings{"linked", "maps"}));
    EXPECT_TRUE(SubfolderPaths(folder.path(), list));
    EXPECT_EQ(list, (Strings{folder.file("linked"), folder.file("maps")}));
    EXPECT_FALSE(SubfolderNames(folder.file("maps/"), list));
    EXPECT_TRUE(list.empty());
}

namespace {
// A product reader for the tests that decides by the first byte of the file: L, C and D give 3, 14
// and 9, anything else 0. A file that cannot be opened gives 0 as well, and so does an empty one,
// since the byte starts as 0.
int ProductFromContent(const std::string& path) {
    int handle = -1;
    if (!OpenToRead(handle, path))
        return 0;
    char digit = 0;
    ReadBytes(handle, &digit, 1);
    CloseFileHandle(handle);
    return digit == 'L' ? 3 : digit == 'C' ? 14 : digit == 'D' ? 9 : 0;
}
} // namespace

TEST(Listings, FileTypesPresentInAFolder) {
    Scratch folder;
    for (const char* name :
         {"roads.dra", "rivers.DRA", "towns.shp", "notes.unknownext", "README", ".profile"})
        folder.write(name, "x");
    folder.write("a.ntf", "L");
    TTaggedList types = {{"stale", 0}};
    ListFileTypesInFolder(folder.path(), types);
    // Seven files give three types. The two dra files count once whatever their case, "README" has
    // no extension, ".profile" is hidden and "unknownext" is no known type. The types come sorted
    // by their text, which the fixed positions below rely on.
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].text, "dra");
    EXPECT_EQ(types[0].tag, 1);
    EXPECT_EQ(types[1].text, "ntf");
    EXPECT_EQ(types[1].tag, 9); // not NTF data: the product recognition gives 0
    EXPECT_EQ(types[2].text, "shp");
    EXPECT_EQ(types[2].tag, 6);

    SetNtfProductReader(ProductFromContent);
    struct Row {
        const char* content;
        int code;
    } rows[] = {{"L", 28}, {"C", 29}, {"D", 30}, {"?", 9}};
    // The reader's number is turned into a type code: 3 gives 28, 14 gives 29 and 9 gives 30. With
    // 0 the plain code 9 stays, so the 9 of the reader and the 9 of the type list are different
    // things.
    for (const auto& row : rows) {
        folder.write("a.ntf", row.content);
        ListFileTypesInFolder(folder.path(), types);
        ASSERT_EQ(types.size(), 3u);
        EXPECT_EQ(types[1].tag, row.code) << row.content;
    }
    // The reader is shared by the whole program, and the next test relies on the program's own
    // recognition, so this one must not stay set.
    SetNtfProductReader(nullptr);
}

TEST(Listings, NtfFilesAreRefinedByTheirRecognisedProduct) {
    Scratch folder;
    struct Row {
        const char* database;
        int code;
    } rows[] = {{"LAND-LINE.93", 28},      {"OS_LANDRANGER_CONT", 29}, {"L-F_PROFILE_CON", 29},
                {"OS_LANDRANGER_DTM", 30}, {"L-F_PROFILE_DTM", 30},    {"OSCAR_ASSET", 9}};
    for (const auto& row : rows) {
        // The same file name is written again for each row, so the folder holds one file and the
        // list one entry. Contour and profile products share the code 29, the two height models
        // share 30, and a database without a code of its own keeps the general 9.
        testsupport::NtfFileBuilder file;
        file.Volume().Database(row.database).Section(415000, 125000);
        folder.write("sheet.ntf", file.End().Bytes());
        TTaggedList types;
        ListFileTypesInFolder(folder.path(), types);
        ASSERT_EQ(types.size(), 1u);
        EXPECT_EQ(types[0].tag, row.code) << row.database;
    }
}

TEST(Emptying, FilesGoHiddenOnesStayAndLinksAreNeverFollowed) {
    GuardedFolders guard;
    Scratch folder;
    Scratch outside;
    outside.write("keep.dra", "outside");
    outside.write("deep/keep.dra", "outside");
    folder.write("a.dra", "x");
    folder.write(".lock", "x");
    folder.write("sub/b.dra", "x");
    folder.write("sub/deeper/c.dra", "x");
    folder.write("held/.hidden", "x");
    folder.write("held/d.dra", "x");
    MakeLink(outside.path(), folder.file("linked folder"));
    MakeLink(outside.file("keep.dra"), folder.file("linked.dra"));
    MakeLink(outside.file("gone"), folder.file("dangling"));

    // Without the tree, just the files directly in the folder go. Links to files go as well,
    // including the one whose target does not exist, but "sub" and what it holds stay.
    EmptyFolder(folder.path(), false);
    EXPECT_FALSE(Exists(folder.file("a.dra")));
    EXPECT_FALSE(Exists(folder.file("linked.dra")));
    EXPECT_FALSE(Exists(folder.file("dangling")));
    EXPECT_TRUE(Exists(folder.file(".lock")));
    EXPECT_TRUE(Exists(folder.file("sub/b.dra")));

    // A subfolder is removed once nothing is left in it: "sub" goes with everything below it,
    // while "held" loses "d.dra" but stays because of its hidden file. The link to a folder is
    // removed as a link.
    EmptyFolderTree(folder.path());
    EXPECT_FALSE(Exists(folder.file("sub")));
    EXPECT_FALSE(Exists(folder.file("linked folder")));
    EXPECT_TRUE(Exists(folder.file("held/.hidden")));
    EXPECT_FALSE(Exists(folder.file("held/d.dra")));
    EXPECT_TRUE(Exists(folder.file(".lock")));
    // Had a link been followed, these two files would be gone: one lies directly in the linked
    // folder, the other a level below.
    EXPECT_EQ(outside.read("keep.dra"), "outside");
    EXPECT_EQ(outside.read("deep/keep.dra"), "outside");
}

TEST(Emptying, ProtectedFoldersLinkedFoldersAndMissingFoldersAreLeftAlone) {
    GuardedFolders guard;
    Scratch linkHolder;
    Scratch target;
    target.write("keep.dra", "x");
    MakeLink(target.path(), linkHolder.file("link"));
    for (const Scratch* protectedFolder : {&guard.program(), &guard.configuration(), &guard.home()})
        protectedFolder->write("keep.ini", "x");
    guard.configuration().write("sub/keep.ini", "x");

    struct Row {
        const char* label;
        std::string folder;
    } rows[] = {
        {"program folder", guard.program().path()},
        {"configuration folder", guard.configuration().path()},
        {"configuration folder without separator",
         guard.configuration().path().substr(0, guard.configuration().path().size() - 1)},
        {"home folder", guard.home().path()},
        {"configuration folder through a link", ""},
        {"a link to a folder", linkHolder.file("link")},
        {"missing folder", linkHolder.file("missing/")},
    };
    MakeLink(guard.configuration().path(), linkHolder.file("config link"));
    // The link can be made in the scratch folder only after the table above is set up, so its path
    // is filled in here. The index must stay that of the "through a link" row; a row put in before
    // it means changing this number.
    rows[4].folder = linkHolder.file("config link");
    for (const auto& row : rows)
        EmptyFolderTree(row.folder);
    // One loop after all the calls, because the rows reach the same folders by different spellings
    // and links, and none of them may have removed a file.
    for (const Scratch* protectedFolder : {&guard.program(), &guard.configuration(), &guard.home()})
        EXPECT_TRUE(Exists(protectedFolder->file("keep.ini"))) << protectedFolder->path();
    EXPECT_TRUE(Exists(guard.configuration().file("sub/keep.ini")));
    EXPECT_TRUE(Exists(target.file("keep.dra")));
}

TEST(Emptying, AFolderHoldingTheConfigurationFolderIsNotEmptiedAsATree) {
    Scratch parent;
    parent.write("config/keep.ini", "x");
    parent.write("loose.txt", "x");
    const std::string savedConfig = ConfigFolder;
    // Set by hand, since here the configuration folder has to lie inside the folder to be emptied,
    // which GuardedFolders does not offer.
    ConfigFolder = parent.file("config/");
    EmptyFolderTree(parent.path());
    // The whole call is refused, not just the part below the configuration folder, so "loose.txt"
    // must still be there too.
    const bool treeKept = Exists(parent.file("config/keep.ini")) && Exists(parent.file("loose.txt"));
    EmptyFolder(parent.path(), false); // only its own files go
    // The results are kept in variables so that ConfigFolder is back at its old value before
    // anything is checked.
    const bool looseGone = !Exists(parent.file("loose.txt"));
    const bool configKept = Exists(parent.file("config/keep.ini"));
    ConfigFolder = savedConfig;
    EXPECT_TRUE(treeKept);
    EXPECT_TRUE(looseGone);
    EXPECT_TRUE(configKept);
}

TEST(Copying, FolderTreeCopiesWhatIsMissing) {
    Scratch source;
    Scratch target;
    Scratch outside;
    outside.write("o.dra", "outside");
    source.write("a.dra", "new a");
    source.write("b.dra", "new b");
    source.write(".hidden", "x");
    source.write("sub/c.dra", "c");
    source.write("sub/deeper/d.dra", "d");
    MakeLink(outside.path(), source.file("linked"));
    MakeLink(outside.file("o.dra"), source.file("linked.dra"));
    target.write("a.dra", "old a");

    // The target folder "copy" does not exist yet and has to be made on the way. The second call
    // copies into a folder that already holds files and "copy" itself.
    CopyFolderTree(source.path(), target.file("copy/"));
    CopyFolderTree(source.path(), target.path());
    // An existing file is kept even though the source has another content; just what is missing is
    // added.
    EXPECT_EQ(target.read("a.dra"), "old a");
    EXPECT_EQ(target.read("b.dra"), "new b");
    EXPECT_EQ(target.read("sub/deeper/d.dra"), "d");
    EXPECT_EQ(target.read("copy/sub/c.dra"), "c");
    // A link to a file is copied as the file's content, while a link to a folder is left out, so
    // the copy does not pull in a tree from elsewhere.
    EXPECT_EQ(target.read("linked.dra"), "outside");
    EXPECT_FALSE(Exists(target.file(".hidden")));
    EXPECT_FALSE(Exists(target.file("linked")));
}

TEST(Copying, FolderTreeIntoItsOwnSubfolderEnds) {
    Scratch source;
    source.write("a.dra", "a");
    source.write("sub/b.dra", "b");
    // The target lies inside the source, so the copy would meet its own output while going through
    // "sub". It has to skip that folder: "sub/backup/sub" receives "b.dra" but no further
    // "backup", otherwise the copying would go deeper without end.
    CopyFolderTree(source.path(), source.file("sub/backup"));
    EXPECT_EQ(source.read("sub/backup/a.dra"), "a");
    EXPECT_EQ(source.read("sub/backup/sub/b.dra"), "b");
    EXPECT_FALSE(Exists(source.file("sub/backup/sub/backup")));
}

TEST(Copying, CopyIfNewerComparesLastWriteTimes) {
    Scratch folder;
    const std::string source = folder.write("source.geo", "new");
    const std::string target = folder.write("target.geo", "old");
    // The source is a month older than the target, so nothing is copied. The new stamp of July
    // below turns the comparison round.
    Stamp(source, LocalTime(2024, 5, 1, 10, 0));
    Stamp(target, LocalTime(2024, 6, 1, 10, 0));
    EXPECT_FALSE(CopyIfNewer(source, target));
    EXPECT_EQ(folder.read("target.geo"), "old");

    Stamp(source, LocalTime(2024, 7, 1, 10, 0));
    ::chmod(source.c_str(), 0444);
    EXPECT_TRUE(CopyIfNewer(source, target));
    EXPECT_EQ(folder.read("target.geo"), "new");
    // The source was made read-only just before. The copy must not take that over, or the next
    // newer version could not be written over it.
    EXPECT_FALSE(FileIsReadOnly(target));
    // The copy takes the date of its source, to within a second (1 / 86400 of a day). That is why
    // the next call finds both the same age and does nothing.
    EXPECT_NEAR(FileDate(target), FileDate(source), 1.0 / 86400);
    EXPECT_FALSE(CopyIfNewer(source, target)); // now the same age

    EXPECT_TRUE(CopyIfNewer(source, folder.file("made/on/the/way.geo")));
    EXPECT_EQ(folder.read("made/on/the/way.geo"), "new");
    EXPECT_FALSE(CopyIfNewer(folder.file("missing.geo"), target));
    // The names differ by case alone and count as the same file. On a file system that tells them
    // apart this target does not exist, and a missing target would otherwise be copied to.
    EXPECT_FALSE(CopyIfNewer(source, folder.file("SOURCE.GEO")));
    EXPECT_FALSE(CopyIfNewer(source, source));
}

TEST(Copying, CopyIfNewerTakesRelativePathsFromTheProgramFolder) {
    GuardedFolders guard;
    guard.program().write("templates/default.geo", "template");
    Scratch target;
    // Backslashes are taken as separators, and a path that does not start at the root counts from
    // the program folder, not from the working folder of the process.
    EXPECT_TRUE(CopyIfNewer("templates\\default.geo", target.file("projects/default.geo")));
    EXPECT_EQ(target.read("projects/default.geo"), "template");
    EXPECT_TRUE(CopyIfNewer("<base>templates/default.geo", "<configdir>default.geo"));
    EXPECT_EQ(guard.configuration().read("default.geo"), "template");
    // The relative path is now the target, so the rule holds for both arguments. "copies" has to
    // be made first.
    EXPECT_TRUE(CopyIfNewer("<configdir>default.geo", "copies/default.geo"));
    EXPECT_EQ(guard.program().read("copies/default.geo"), "template");
}

TEST(Dates, FileDateTextsInTheirThreeForms) {
    Scratch folder;
    const std::string path = folder.write("a.dra", "x");
    struct Row {
        TDateTime when;
        const char* form0;
        const char* form1;
        const char* form2;
    } rows[] = {
        {LocalTime(2025, 3, 3, 13, 5), "1:05 pm 3 Mar 2025", "3 Mar 2025", "3 March 2025"},
        {LocalTime(2024, 12, 24, 0, 7), "12:07 am 24 Dec 2024", "24 Dec 2024", "24 December 2024"},
        {LocalTime(2023, 9, 30, 12, 0), "12:00 pm 30 Sep 2023", "30 Sep 2023", "30 September 2023"},
        {LocalTime(2023, 1, 1, 9, 59), "9:59 am 1 Jan 2023", "1 Jan 2023", "1 January 2023"},
    };
    for (const auto& row : rows) {
        Stamp(path, row.when);
        EXPECT_NEAR(FileDate(path), row.when, 1.0 / 86400);
        EXPECT_EQ(FileDateText(path), row.form0);
        EXPECT_EQ(FileDateShortText(path), row.form1);
        EXPECT_EQ(FileDateLongText(path), row.form2);
    }
    std::string text = "unchanged";
    // For a missing file the text passed in is left as it was, so a caller has to set it
    // beforehand. The functions that return a text give an empty one, and the date is 0.
    FileDateTextIn(folder.file("missing.dra"), 1, text);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(FileDateText(folder.file("missing.dra")), "");
    EXPECT_EQ(FileDate(folder.file("missing.dra")), 0);
}

namespace {

// Appends the lowest width bytes of the value, the lowest first: 40 with width 4 gives 28 00 00 00
// in hex. The width must not exceed 4, since a 32-bit value cannot be shifted by 32 or more.
void PutLe(std::string& bytes, uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An icon file with one square 32-bit image per size, each filled with its colour (BGRA).
std::string IconFile(const std::vector<std::pair<int, uint32_t>>& images) {
    // Directory entries and image data are gathered apart, because all the entries stand before
    // the first image in the file.
    std::string header, data;
    PutLe(header, 0, 2);
    PutLe(header, 1, 2);
    PutLe(header, static_cast<uint32_t>(images.size()), 2);
    // The first image starts behind the 6 bytes of the file header and 16 for each entry. With two
    // images that is 38.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const auto& [size, colour] : images) {
        std::string image;
        PutLe(image, 40, 4);
        PutLe(image, static_cast<uint32_t>(size), 4);
        PutLe(image, static_cast<uint32_t>(size * 2), 4); // colour rows and mask rows
        PutLe(image, 1, 2);
        PutLe(image, 32, 2);
        // These six zero fields fill the bitmap header up to the 40 bytes it states as its own
        // length: 16 bytes are written above and 24 here.
        for (int i = 0; i < 6; ++i)
            PutLe(image, 0, 4);
        for (int i = 0; i < size * size; ++i)
            PutLe(image, colour, 4);
        // The mask has one bit for a pixel and its rows are padded to 4 bytes, so 16 and 32 pixels
        // both take 4 bytes a row. The zero bits mask nothing out.
        const int maskRow = ((size + 31) / 32) * 4;
        image += std::string(static_cast<size_t>(maskRow * size), '\0');
        header += static_cast<char>(size);
        header += static_cast<char>(size);
        PutLe(header, 0, 2);
        PutLe(header, 1, 2);
        PutLe(header, 32, 2);
        // The entry needs the image's full length, so it is written after the image is built. A
        // 32-pixel image has 40 + 4096 + 128 = 4264 bytes, which puts a second one at 38 + 4264 =
        // 4302.
        PutLe(header, static_cast<uint32_t>(image.size()), 4);
        PutLe(header, offset, 4);
        offset += static_cast<uint32_t>(image.size());
        data += image;
    }
    return header + data;
}

} // namespace

TEST(Icons, TheSmallIconOfAnIconFile) {
    Scratch folder;
    // The large image is blue and the small one red, and the small one comes second. The red pixel
    // checked below therefore proves that the image was chosen by its size and not by its place in
    // the file.
    const std::string both = folder.write("both.ico", IconFile({{32, 0xFF0000FF}, {16, 0xFFFF0000}}));
    const std::string large = folder.write("large.ico", IconFile({{32, 0xFF00FF00}}));
    const QImage small = FileIcon(both, 0);
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(small.size(), QSize(16, 16));
    EXPECT_EQ(QColor(small.pixel(8, 8)), QColor(255, 0, 0));
    // This file has no 16-pixel image, so the large one has to be scaled down; its green shows
    // that the image really came from the file.
    const QImage scaled = FileIcon(large, 0);
    ASSERT_FALSE(scaled.isNull());
    EXPECT_EQ(scaled.size(), QSize(16, 16));
    EXPECT_EQ(QColor(scaled.pixel(8, 8)), QColor(0, 255, 0));
    // The number counts icons and not the sizes within one: the file holds two images but has no
    // icon 1.
    EXPECT_TRUE(FileIcon(both, 1).isNull());
    EXPECT_TRUE(FileIcon(folder.write("program.exe", "MZ"), 0).isNull());
    EXPECT_TRUE(FileIcon(folder.write("broken.ico", "not an icon"), 0).isNull());
}
