// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nOS.h"

#include "base/bbase.h"
#include "platform/MessageService.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>

using testsupport::FakeDesktop;

namespace {

// Keeps bbase's folder variables as they were.
class SavedBaseFolders {
public:
    // Puts both globals back when the test's scope ends, also when a failed ASSERT has left the
    // test early. ReadFolderOverrides can write them, and without this the folders of a deleted
    // temporary directory would stay set for the tests that run later in the same process.
    ~SavedBaseFolders() {
        TempDataFolder = m_temp;
        ConfigFolder = m_config;
    }

private:
    // The initialisers read the globals while the object is being built, so it has to be declared
    // before the first call that can change them.
    std::string m_temp = TempDataFolder;
    std::string m_config = ConfigFolder;
};

} // namespace

// The constructor cuts the program's name after its last slash, so root + "prog/ktx" gives root +
// "prog/". The temporary and configuration folders start as copies of that folder. FakeDesktop has
// to exist before the object, because the data, documents and autostart folders are expected under
// its root.
TEST(MainEnvironment, FoldersOfANewObject) {
    FakeDesktop desktop;
    const nOS::Tos os(desktop.root().path() + "prog/ktx");
    EXPECT_EQ(os.ProgramFolder, desktop.root().path() + "prog/");
    EXPECT_EQ(os.TempDataFolder, os.ProgramFolder);
    EXPECT_EQ(os.ConfigFolder, os.ProgramFolder);
    EXPECT_EQ(os.AppDataFolder, desktop.root().path() + "home/data/");
    EXPECT_EQ(os.DocumentsFolder, desktop.root().path() + "home/Documents/");
    EXPECT_EQ(os.StartupFolder, desktop.root().path() + "home/config/autostart/");
    EXPECT_EQ(os.ProgramFilesFolder, "/opt/");
    EXPECT_FALSE(os.SystemTempFolder.empty());
    EXPECT_EQ(os.SystemTempFolder.back(), '/');
    EXPECT_EQ(os.SymbolsBaseFolder, "");
    EXPECT_FALSE(os.OemText);
    EXPECT_EQ(os.VersionCode, 90);
    // A bare drive has no slash to cut at, so it is kept whole and a slash is added.
    EXPECT_EQ(nOS::Tos("d:").ProgramFolder, "d:/");
    // A code the shell has no folder for falls back to the temporary folder.
    EXPECT_EQ(os.SpecialFolder(1234), os.SystemTempFolder);
}

// The flag matters as well as the two numbers: 4.0 gives 95 without it and 96 with it. The codes
// do not grow with the version, since 6.2 gives 104 but 10.0 gives 90, so comparing two codes does
// not tell which system is newer.
TEST(MainEnvironment, VersionCodeTable) {
    EXPECT_EQ(nOS::Tos::VersionCodeOf(4, 0, false), 95);
    EXPECT_EQ(nOS::Tos::VersionCodeOf(4, 0, true), 96);
    EXPECT_EQ(nOS::Tos::VersionCodeOf(4, 10, false), 98);
    EXPECT_EQ(nOS::Tos::VersionCodeOf(4, 90, false), 99);
    EXPECT_EQ(nOS::Tos::VersionCodeOf(5, 0, true), 100);
    EXPECT_EQ(nOS::Tos::VersionCodeOf(5, 1, true), 101);
    EXPECT_EQ(nOS::Tos::VersionCodeOf(6, 0, true), 102);
    EXPECT_EQ(nOS::Tos::VersionCodeOf(6, 1, true), 103);
    EXPECT_EQ(nOS::Tos::VersionCodeOf(6, 2, true), 104);
    EXPECT_EQ(nOS::Tos::VersionCodeOf(10, 0, true), 90);
}

TEST(MainEnvironment, EnsureMakesTheObjectOnce) {
    // Drops an object that an earlier test may have left behind. With one still alive, EnsureOS
    // would return it and ignore "/first/ktx".
    nOS::FreeOS();
    nOS::Tos& first = nOS::EnsureOS("/first/ktx");
    // The second path has no effect, because the object exists already. A new path counts only
    // after FreeOS, as the last EnsureOS call shows.
    nOS::Tos& second = nOS::EnsureOS("/second/ktx");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(nOS::OS().ProgramFolder, "/first/");
    nOS::FreeOS();
    EXPECT_EQ(nOS::EnsureOS("/second/ktx").ProgramFolder, "/second/");
    // Leaves no shared object behind, so that the next user of EnsureOS starts with its own path.
    nOS::FreeOS();
}

// Macro names match in capitals or small letters. An unknown name stays in the text, but in
// capitals, and an empty pair of brackets stays as it is. An opening bracket that is never closed
// drops the text from there on, so the "keep" row ends after "x ". A closing bracket alone is
// ordinary text.
TEST(MainEnvironment, PathMacros) {
    FakeDesktop desktop;
    nOS::Tos os(desktop.root().path() + "prog/ktx");
    // A new object has the same temporary and program folder. Giving the temporary one its own
    // value makes a mix-up of the two macros show.
    os.TempDataFolder = desktop.root().path() + "work/";
    struct Case {
        std::string text;
        std::string expanded;
    } cases[] = {
        {"<BASE>data/", os.ProgramFolder + "data/"},
        {"<base>x", os.ProgramFolder + "x"},
        {"<TempDir>a.txt", os.TempDataFolder + "a.txt"},
        {"<appdata>k", os.AppDataFolder + "k"},
        {"a<unknown>b", "a<UNKNOWN>b"},
        {"a<>b", "a<>b"},
        {"keep <BASE>x <never closed", "keep " + os.ProgramFolder + "x "},
        {"<<BASE>", os.ProgramFolder},
        {"plain > text", "plain > text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os.ExpandPathMacros(c.text), c.expanded) << c.text;
    // The folder token of bbase reads "tempdir" as the system temporary folder instead.
    EXPECT_EQ(ExpandFolderMacro("<tempdir>a.txt"), os.SystemTempFolder + "a.txt");
}

TEST(MainEnvironment, ProgramTokensExpandToTheRegisteredProgram) {
    // The lookup goes through three files written here: mimeapps.list ties text/html to a desktop
    // entry, the entry's Exec line names the program, and the program itself is an executable
    // file. The desktop has to be in place before the first lookup.
    FakeDesktop desktop;
    const auto& root = desktop.root();
    const std::string program = root.write("home/bin/browser", "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    // The Exec line ends in %u, the placeholder for the address to open. The expected result is
    // the bare path, so the arguments have to be cut off.
    root.write("home/data/applications/ktxtest-browser.desktop",
               "[Desktop Entry]\nType=Application\nName=B\nExec=" + program + " %u\n");
    root.write("home/config/mimeapps.list", "[Default Applications]\ntext/html=ktxtest-browser.desktop\n");
    const nOS::Tos os(root.path() + "prog/ktx");
    // An empty answer excuses the test only where xdg-mime is missing. If the tool is there, the
    // test goes on and fails in the checks below.
    if (os.ProgramForExtension("htm").empty() && ::access("/usr/bin/xdg-mime", X_OK) != 0)
        GTEST_SKIP() << "xdg-mime is not installed";
    EXPECT_EQ(os.ProgramForExtension("htm"), program);
    // The text after the last dot decides, so "htm", "page.htm" and "x.y.htm" ask for the same
    // program.
    EXPECT_EQ(os.ProgramForExtension("page.htm"), program);
    EXPECT_EQ(os.ProgramForExtension("x.y.htm"), program);
    // The program's full path is put in place of the token as it is, without quotes or a
    // separator, even when a folder stands in front of it.
    EXPECT_EQ(os.ExpandPathMacros("<BASE>data/<WWW>"), os.ProgramFolder + "data/" + program);
    EXPECT_EQ(os.ExpandPathMacros("<.HTM> file"), program + " file");
    // Words that are no plain extension never reach the outside tools.
    for (const char* bad : {"", ".", "ht m", "htm;rm", "x/htm", "abcdefghijklmnopq"})
        EXPECT_EQ(ProgramForExtension(bad), "") << bad;
}

TEST(MainEnvironment, FolderOverridesFromTempdirTxtNeedExistingFolders) {
    SavedBaseFolders saved;
    testsupport::TempFolder folder;
    // Writing a small file creates the folder around it. The folders must exist, because an
    // override that names a missing one is not taken.
    folder.write("prog/temp here/.keep", "");
    folder.write("elsewhere/config/.keep", "");
    // This is just a path. No ini file is written in this test, so the reader has to turn to
    // tempdir.txt beside the program.
    const std::string ini = folder.file("prog/ktd.ini");

    nOS::Tos os(folder.file("prog/ktx"));
    // The first line is the temporary folder and the second the configuration folder. A relative
    // name counts from the program folder, so "temp here" becomes "prog/temp here/". The carriage
    // returns are removed and the final slash is added.
    folder.write("prog/tempdir.txt", "temp here\r\n" + folder.path() + "elsewhere/config\r\n");
    ASSERT_TRUE(nOS::ReadFolderOverrides(ini, os));
    EXPECT_EQ(os.TempDataFolder, folder.path() + "prog/temp here/");
    EXPECT_EQ(os.ConfigFolder, folder.path() + "elsewhere/config/");
    // Both folders were found, so bbase's globals receive the same values as the object.
    EXPECT_EQ(TempDataFolder, os.TempDataFolder);
    EXPECT_EQ(ConfigFolder, os.ConfigFolder);

    // A missing folder is not taken; the one that exists still goes into the object only.
    TempDataFolder = "unchanged/";
    // A marker that no folder in this test could produce, so any write to the globals would be
    // seen.
    ConfigFolder = "unchanged/";
    nOS::Tos second(folder.file("prog/ktx"));
    folder.write("prog/tempdir.txt", "no such folder\n" + folder.path() + "elsewhere/config\n");
    // False does not mean that nothing changed. The configuration folder has been stored in the
    // object, while the temporary folder keeps its value from the constructor.
    EXPECT_FALSE(nOS::ReadFolderOverrides(ini, second));
    EXPECT_EQ(second.TempDataFolder, second.ProgramFolder);
    EXPECT_EQ(second.ConfigFolder, folder.path() + "elsewhere/config/");
    EXPECT_EQ(TempDataFolder, "unchanged/");
    EXPECT_EQ(ConfigFolder, "unchanged/");
}

TEST(MainEnvironment, FolderOverridesFromTheIniFileComeFirst) {
    SavedBaseFolders saved;
    testsupport::TempFolder folder;
    folder.write("c/.keep", "");
    folder.write("t/.keep", "");
    nOS::Tos os(folder.file("prog/ktx"));
    // The ini file names both folders, which makes it sufficient on its own. Its values also come
    // without a final slash and get one.
    const std::string ini = folder.write("ktd.ini", "[directories]\nconfiguration=" + folder.path() +
                                                        "c\ntemporary=" + folder.path() + "t\n");
    // These are the same two folders as in the ini file, so the globals cannot tell which source
    // was used. The object can: reading tempdir.txt would have changed os.ConfigFolder, as it does
    // further down.
    folder.write("prog/tempdir.txt", folder.path() + "t\n" + folder.path() + "c\n");
    ASSERT_TRUE(nOS::ReadFolderOverrides(ini, os));
    EXPECT_EQ(ConfigFolder, folder.path() + "c/");
    EXPECT_EQ(TempDataFolder, folder.path() + "t/");
    EXPECT_EQ(os.ConfigFolder, os.ProgramFolder); // the object is left alone

    // With just one of the two keys the ini file is not enough. The changed os.ConfigFolder shows
    // that tempdir.txt was read in its place.
    const std::string partial =
        folder.write("partial.ini", "[directories]\nconfiguration=" + folder.path() + "c\n");
    ASSERT_TRUE(nOS::ReadFolderOverrides(partial, os)); // falls through to tempdir.txt
    EXPECT_EQ(os.ConfigFolder, folder.path() + "c/");
    // Now neither source gives both folders, so the result is false although the one folder named
    // in partial.ini exists.
    std::remove(folder.file("prog/tempdir.txt").c_str());
    EXPECT_FALSE(nOS::ReadFolderOverrides(partial, os));
}

TEST(MainEnvironment, NumberTexts) {
    nOS::Tos os("/opt/kartolo/ktx");
    os.DecimalSeparator = ',';
    // Set so that grouping would show if it happened. It does not: 1e6 is written as "1000000,0".
    os.ThousandsSeparator = '.';
    struct Case {
        // A negative count divides by a power of ten and does not multiply back: -2 with 1234
        // gives 12.34 and then "12".
        int decimals;
        // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, and in the same way 25 and
        // 35 with -1 decimals give 2 and 4. A value that rounds to zero loses its sign, so -0.4
        // gives "0".
        double x;
        std::string text;
        // The text from RealToTextPoint, which uses a point whatever DecimalSeparator says.
        std::string point;
    } cases[] = {
        {2, 3.14159, "3,14", "3.14"},
        {3, -0.5, "-0,500", "-0.500"},
        {0, 2.5, "2", "2"},
        {0, 3.5, "4", "4"},
        {0, -0.4, "0", "0"},
        {-2, 1234, "12", "12"},
        {-1, 25, "2", "2"},
        {-1, 35, "4", "4"},
        {1, 1e6, "1000000,0", "1000000.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os.RealToText(c.decimals, c.x), c.text) << c.decimals << " " << c.x;
        EXPECT_EQ(os.RealToTextPoint(c.decimals, c.x), c.point) << c.decimals << " " << c.x;
    }
    struct ShortCase {
        // An upper limit, not a fixed count, because zeros at the end are cut. With 2, 1.001 first
        // becomes 1.00 and then "1", without a separator.
        int maxDecimals;
        double x;
        std::string text;
        // The decimals that remain after rounding and cutting: 0.125 needs 3 under a limit of 4,
        // but 2 under a limit of 2, where it is written "0,12".
        int decimals;
    } shortCases[] = {
        {4, 2.5, "2,5", 1}, {4, 3.0, "3", 0}, {4, 0.125, "0,125", 3}, {2, 0.125, "0,12", 2},
        {2, 1.001, "1", 0}, {0, 2.5, "2", 0}, {0, 3.5, "4", 0},       {4, -1.25, "-1,25", 2},
    };
    for (const auto& c : shortCases) {
        EXPECT_EQ(os.RealToShortText(c.maxDecimals, c.x), c.text) << c.maxDecimals << " " << c.x;
        EXPECT_EQ(os.DecimalsNeeded(c.maxDecimals, c.x), c.decimals) << c.maxDecimals << " " << c.x;
    }
    EXPECT_EQ(os.RealToShortTextPoint(4, 2.5), "2.5");
}

TEST(MainEnvironment, ReadingNumbersWithTheLocalesSeparators) {
    nOS::Tos os("/opt/kartolo/ktx");
    os.DecimalSeparator = '.';
    os.ThousandsSeparator = ',';
    double x = -1;
    EXPECT_TRUE(os.TryTextToReal("1,234.5", x));
    EXPECT_DOUBLE_EQ(x, 1234.5);
    // The marker shows that a failed read leaves the caller's variable alone.
    x = -1;
    EXPECT_FALSE(os.TryTextToReal("12abc", x));
    EXPECT_FALSE(os.TryTextToReal("", x));
    EXPECT_DOUBLE_EQ(x, -1);
    // Text that is no number gives 0 here, the same as a real zero. A caller who has to tell them
    // apart needs TryTextToReal.
    EXPECT_DOUBLE_EQ(os.TextToReal("nonsense"), 0);
    os.DecimalSeparator = ',';
    os.ThousandsSeparator = '.';
    EXPECT_DOUBLE_EQ(os.TextToReal("1.234,5"), 1234.5);
    // A fraction is accepted and rounded with ties to even, so 2,5 gives 2, 3,5 gives 4 and -2,5
    // gives -2.
    EXPECT_EQ(os.TextToInt("2,5"), 2);
    EXPECT_EQ(os.TextToInt("3,5"), 4);
    EXPECT_EQ(os.TextToInt("-2,5"), -2);
    EXPECT_EQ(os.TextToInt("x"), 0);
    // The number does not fit in 32 bits and gives 0, as unreadable text does, not a wrapped
    // value.
    EXPECT_EQ(os.TextToInt("99999999999"), 0);
}

// SplitField moves the first field out of the line and leaves the remainder in it. In the first
// row the blanks before the quote are skipped, the comma inside the quotes belongs to the field,
// and the blank and comma after them are consumed, which leaves "c". Unquoted fields lose the
// blanks on both sides.
TEST(MainEnvironment, SplittingFields) {
    struct Case {
        std::string line;
        char separator;
        std::string field;
        std::string rest;
    } cases[] = {
        {"  \"a, b\" ,c", ',', "a, b", "c"},
        {"\"a\",", ',', "a", ","},
        {"", ',', "", ""},
        {" one , two , three", ',', "one", "two , three"},
        {",two", ',', "", "two"},
        {"one,", ',', "one", ""},
        {"alone", ',', "alone", ""},
        {"\"quoted to the end\"", ',', "quoted to the end", ""},
        {"\"never closed, really", ',', "never closed, reall", ""},
        {"a;b", ';', "a", "b"},
    };
    for (const auto& c : cases) {
        // SplitField shortens the line it is given, so it works on a copy and c.line can still
        // label a failure.
        std::string line = c.line;
        // Old content shows that the field is overwritten even when the line is empty or begins
        // with the separator.
        std::string field = "old";
        nOS::Tos::SplitField(line, c.separator, field);
        EXPECT_EQ(field, c.field) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
    std::string line = "x,y";
    std::string field;
    nOS::Tos::SplitCommaField(line, field);
    EXPECT_EQ(field, "x");
    EXPECT_EQ(line, "y");
}

TEST(MainEnvironment, TextsAndBits) {
    for (const char* yes : {"yes", "TRUE", "1", "Y", "T"})
        EXPECT_TRUE(nOS::Tos::TextIsTrue(yes)) << yes;
    // The text has to match as a whole. "on" is not among the accepted words, and the blank at the
    // end of "yes " is not trimmed away.
    for (const char* no : {"on", "no", "", "2", "yes "})
        EXPECT_FALSE(nOS::Tos::TextIsTrue(no)) << no;
    EXPECT_EQ(nOS::Tos::YesNoText(true), "yes");
    // Spaces are removed but tabs are not. Trimming stops at the first tab from either side.
    EXPECT_EQ(nOS::Tos::TrimBlanks("  \ta b\t "), "\ta b\t");
    uint8_t byte = 0;
    // Bit 0 is the lowest. The byte goes from 0 to 0x80, then to 0x81, and clearing bit 0 brings
    // it back to 0x80 without touching bit 7.
    nOS::Tos::SetBit(byte, 7, true);
    nOS::Tos::SetBit(byte, 0, true);
    nOS::Tos::SetBit(byte, 0, false);
    EXPECT_EQ(byte, 0x80);
    EXPECT_TRUE(nOS::Tos::BitIsSet(byte, 7));
    EXPECT_FALSE(nOS::Tos::BitIsSet(byte, 6));
}

TEST(MainEnvironment, CopyNeverReplacesAnExistingTarget) {
    testsupport::TempFolder folder;
    nOS::Tos os("/opt/kartolo/ktx");
    const std::string source = folder.write("a.dra", "source");
    const std::string target = folder.write("b.dra", "target");
    EXPECT_FALSE(os.CopyFile(source, target));
    EXPECT_EQ(folder.read("a.dra"), "source");
    EXPECT_EQ(folder.read("b.dra"), "target");
    // This name differs from the source only in its capitals and is refused, even on a file system
    // that would keep the two apart.
    EXPECT_FALSE(os.CopyFile(source, folder.file("A.DRA")));
    EXPECT_FALSE(os.CopyFile(folder.file("missing"), folder.file("c.dra")));
    // CopyFile does not create the folders on the way to its target.
    EXPECT_FALSE(os.CopyFile(source, folder.file("no/such/folder/c.dra")));
    ::chmod(source.c_str(), 0444);
    // The source has just been made read-only, so a copy that took over its permissions would fail
    // the check below.
    ASSERT_TRUE(os.CopyFile(source, folder.file("c.dra")));
    EXPECT_EQ(folder.read("c.dra"), "source");
    EXPECT_FALSE(os.IsReadOnly(folder.file("c.dra"))); // the copy is writable again
    EXPECT_TRUE(os.IsReadOnly(source));
}

TEST(MainEnvironment, DeletingAndSizes) {
    testsupport::TempFolder folder;
    nOS::Tos os("/opt/kartolo/ktx");
    const std::string file = folder.write("x.txt", "12345");
    EXPECT_EQ(os.FileSizeOfName(file), 5);
    // A missing file has size 0, so the size alone cannot tell it from an empty file.
    EXPECT_EQ(os.FileSizeOfName(folder.file("missing")), 0);
    EXPECT_TRUE(os.DeleteFile(file));
    EXPECT_FALSE(os.FileExists(file));
    EXPECT_FALSE(os.DeleteFile(file));
    EXPECT_FALSE(os.FileExists(""));
    EXPECT_FALSE(os.FileExists("none"));
}

TEST(MainEnvironment, DiskSpace) {
    testsupport::TempFolder folder;
    nOS::Tos os("/opt/kartolo/ktx");
    // The recorded messages are shared by the whole process, and the counts below hold only from
    // an empty list.
    platform::ClearRecordedMessages();
    EXPECT_TRUE(os.EnoughDiskSpace('c', -1));
    EXPECT_TRUE(os.EnoughDiskSpace(folder.path(), 1));
    // The answer follows the whole 64-bit free count: on a disk with more than 4 GB free a
    // 32-bit count would wrap and refuse here.
    const int64_t free = FreeSpaceOnDrive(folder.path());
    // With nothing free, half of it would be 0 and the next check would prove little.
    ASSERT_GT(free, 0);
    // Half leaves a wide margin, because other processes may use up space between the two
    // readings.
    EXPECT_TRUE(os.EnoughDiskSpace(folder.path(), free / 2));
    EXPECT_TRUE(platform::RecordedMessages().empty());
    // No disk can have this much free, so the refusal is certain. It adds exactly one message,
    // while the successful calls above added none.
    EXPECT_FALSE(os.EnoughDiskSpace(folder.path(), std::numeric_limits<int64_t>::max()));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Insufficent disk space");
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "New disk");
    EXPECT_EQ(platform::RecordedMessages()[0].request.owner, 0u);
    platform::ClearRecordedMessages();
}

TEST(MainEnvironment, PathsAndFolders) {
    testsupport::TempFolder folder;
    nOS::Tos os("/opt/kartolo/ktx");
    folder.write("sub/file.txt", "x");
    EXPECT_TRUE(os.PathExists(folder.file("sub/file.txt")));
    // The file does not exist but its folder does, and that is enough for PathExists. A name
    // without a folder part is refused.
    EXPECT_TRUE(os.PathExists(folder.file("sub/new.txt")));
    EXPECT_FALSE(os.PathExists(folder.file("nosub/new.txt")));
    EXPECT_FALSE(os.PathExists("file.txt"));
    EXPECT_FALSE(os.PathExists(""));
    EXPECT_TRUE(os.FolderExists(folder.path() + "sub"));
    EXPECT_FALSE(os.FolderExists(folder.file("sub/file.txt")));
    EXPECT_FALSE(os.FolderExists(""));
    EXPECT_TRUE(os.DriveReady('c'));
    // All missing levels are created in one call, and the slash at the end does no harm.
    EXPECT_TRUE(os.MakeFolderPath(folder.path() + "a/b/cc/d/"));
    EXPECT_TRUE(os.FolderExists(folder.path() + "a/b/cc/d"));
    // A file stands where a folder would be needed, so the path cannot be made.
    EXPECT_FALSE(os.MakeFolderPath(folder.file("sub/file.txt/below")));
    EXPECT_FALSE(os.MakeFolderPath(""));
    std::string name = "folder";
    nOS::Tos::AddBackslash(name);
    EXPECT_EQ(name, "folder/");
    // A text that ends in a backslash counts as closed already. A slash is added only to a name
    // like "folder" that ends in neither.
    std::string stored = "c:\\data\\";
    nOS::Tos::AddBackslash(stored);
    EXPECT_EQ(stored, "c:\\data\\");
}

TEST(MainEnvironment, Listings) {
    testsupport::TempFolder folder;
    nOS::Tos os("/opt/kartolo/ktx");
    // The names are written out of order and with mixed capitals, to test sorting and the
    // comparison of extensions.
    for (const char* name : {"b.dra", "a.DRA", "c.geo", "noext", ".hidden.dra", "d.txt"})
        folder.write(name, "x");
    folder.write("z.dra/inside", "x"); // a folder named like a drawing
    folder.write("sub/x", "x");
    // The old entry has to vanish, because the listing replaces what the list held.
    std::vector<std::string> list{"stale"};
    ASSERT_TRUE(os.ListFileNames(folder.path(), "dra,geo", list));
    // "a.DRA" matches although the extension was asked for in small letters. The hidden file and
    // the folder z.dra are left out.
    EXPECT_EQ(list, (std::vector<std::string>{"a.DRA", "b.dra", "c.geo"}));
    // The last argument chooses the form of the result: false gives full paths, true gives bare
    // names.
    ASSERT_TRUE(os.ListFiles(folder.path(), "b*", "dra", list, false));
    EXPECT_EQ(list, (std::vector<std::string>{folder.path() + "b.dra"}));
    // An empty extension list means files that have no extension, not files of any kind.
    ASSERT_TRUE(os.ListFiles(folder.path(), "*", "", list, true));
    EXPECT_EQ(list, (std::vector<std::string>{"noext"}));
    // Finding nothing gives false and an empty list, not the result of the call before.
    EXPECT_FALSE(os.ListFileNames(folder.path(), "shp", list));
    EXPECT_TRUE(list.empty());
    ASSERT_TRUE(os.ListFolderNames(folder.path(), list));
    EXPECT_EQ(list, (std::vector<std::string>{"sub", "z.dra"}));
    // Here true asks for full paths, the opposite of the last argument of ListFiles.
    ASSERT_TRUE(os.ListFolders(folder.path(), list, true));
    EXPECT_EQ(list[0], folder.path() + "sub");
}

TEST(MainEnvironment, FileDatesAsText) {
    testsupport::TempFolder folder;
    nOS::Tos os("/opt/kartolo/ktx");
    const std::string file = folder.write("dated.txt", "x");
    // 5 January 2024, 15:07 local time.
    struct tm local {};
    // Years count from 1900 and months from 0, so 124 and 0 stand for January 2024.
    local.tm_year = 124;
    local.tm_mon = 0;
    local.tm_mday = 5;
    local.tm_hour = 15;
    local.tm_min = 7;
    // Lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    const time_t stamp = ::mktime(&local);
    struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    std::string text = "old";
    // The second argument picks the form: 0 is the time with the short date, 1 the short date
    // alone and 2 the date with the full month name. The hour 15 is written as 3 pm.
    os.FileDateText(file, 0, text);
    EXPECT_EQ(text, "3:07 pm 5 Jan 2024");
    os.FileDateText(file, 1, text);
    EXPECT_EQ(text, "5 Jan 2024");
    os.FileDateText(file, 2, text);
    EXPECT_EQ(text, "5 January 2024");
    // A missing file leaves the caller's text as it was.
    text = "kept";
    os.FileTimeText(folder.file("missing"), text);
    EXPECT_EQ(text, "kept");
    // Dates count in days from 30 December 1899, which makes 5 January 2024 day 45296. The time is
    // a fraction of a day: 15:07 is 907 of 1440 minutes, about 0.63.
    EXPECT_NEAR(os.FileDateTime(file), 45296.0 + (15 * 60 + 7) / 1440.0, 1e-6);
}

TEST(MainEnvironment, FileHandles) {
    testsupport::TempFolder folder;
    nOS::Tos os("/opt/kartolo/ktx");
    int handle = -1;
    ASSERT_TRUE(os.CreateNew(handle, folder.file("h.bin")));
    EXPECT_TRUE(os.WriteBytes(handle, "abcdef", 6));
    EXPECT_EQ(os.FilePosition(handle), 6);
    EXPECT_TRUE(os.Seek(handle, 2));
    // Asking for the size must not move the position, which the next line confirms is still 2.
    EXPECT_EQ(os.FileSize(handle), 6);
    EXPECT_EQ(os.FilePosition(handle), 2);
    char buffer[8] = {};
    // From position 2 four of the six bytes are left, so a request for 8 returns 4 and not an
    // error.
    EXPECT_EQ(os.ReadBytes(handle, buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_FALSE(os.Seek(handle, -1));
    EXPECT_TRUE(os.CloseFile(handle));
    EXPECT_FALSE(os.OpenRead(handle, folder.file("missing")));
    // A failed open leaves -1 in the handle, so that the number of the closed file is not used
    // again by mistake.
    EXPECT_EQ(handle, -1);
    char* start = buffer;
    EXPECT_EQ(nOS::Tos::OffsetPointer(start, 3), buffer + 3);
}
