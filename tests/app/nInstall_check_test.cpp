// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nInstall.h"

#include "actions/ActionDispatch.h"
#include "base/nDefault_recent.h"
#include "base/nFileUtils.h"
#include "base/nZip.h"
#include "tests/app/InstallFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using installtest::InstallTest;

// Runs the whole start-up check against a made-up installation and looks at what it leaves behind:
// files, ini values, the folder globals and the start-up parameter. Each test first writes the
// shipped files into the program folder, then calls the fixture's Check, which gives back the path
// of the main configuration file in use. A second Check in the same test stands for the next start
// of the program, so what the first one left on disk is part of the input to the second. Archives
// are built here from plain text files, so the unpacking works on real zip data.
class InstallCheck : public InstallTest {
protected:
    // A zip archive in the program folder holding the named files with the given text.
    void Archive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
        // A staging folder for each archive name keeps the sources of two archives in one test
        // apart.
        const std::string staging = m_folder.path() + "staging-" + name + "/";
        std::vector<std::string> paths;
        for (const auto& [file, text] : files)
            paths.push_back(write(staging + file, text));
        // A fatal assertion in a helper leaves only the helper: the test itself runs on and fails
        // again at its own checks.
        ASSERT_TRUE(ZipFiles(paths, program(name))) << ZipErrorText();
    }
};

TEST_F(InstallCheck, FreshUserGetsItsFoldersTheDefaultsAndTheFirstRunInstructions) {
    // Some files ship under a changed last letter and get their working name in the user's folder:
    // ktd.in_ becomes ktd.ini and ktx.st_ becomes ktx.stl.
    write(program("ktd.in_"), "[preferences]\nScreen:No exit=boolean,no\n[defaults]\nlanguage=1\n");
    write(program("ktx.st_"), "styles");
    write(program("actions.ini"), "[actions]\n");
    write(program("notes.txt"), "notes");
    write(program("plain.geo"), "[Project]\ntype=map\n");
    write(program("roads.sty"), "roads");
    write(program("a4.geo"), "[Project]\ntype=page\n");
    Archive("demo.zip", {{"demo.geo", "[Project]\ntype=map\n"}});
    // Every section gives a count and then numbered keys. A move entry is a file and its
    // destination, a project entry is a folder title and its source; <configdir> stands for the
    // user's configuration folder.
    write(program("install.ini"),
          "[move]\nfiles=2\nfile 1=notes.txt,<configdir>Map\nfile 2=../ktd.in_,<configdir>\n"
          "[projects]\nprojects=2\nproject 1=Demo,demo.zip\nproject 2=Plain,plain.geo\n"
          "[Style library]\nfiles=1\nfile 1=roads.sty\n"
          "[Templates]\nfiles=1\nfile 1=a4.geo\n");

    const std::string mainIni = Check();
    EXPECT_EQ(mainIni, userConfig() + "ktd.ini");
    // The check also sets these two globals, which the rest of the program builds its paths from.
    EXPECT_EQ(ConfigFolder, userConfig());
    EXPECT_EQ(TempDataFolder, userTemporary());
    EXPECT_EQ(Read(mainIni, "preferences", "Screen:No exit"), "boolean,no");
    for (const std::string& folder :
         {program("Manual"), program("Library"), userConfig() + "Map", userConfig() + "Projects",
          userConfig() + "Templates", userConfig() + "Style library", userTemporary()})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_TRUE(Exists(userConfig() + "ktx.stl"));
    EXPECT_TRUE(Exists(userConfig() + "actions.ini"));
    EXPECT_TRUE(Exists(userConfig() + "Map/notes.txt"));
    EXPECT_FALSE(Exists(userConfig() + "ktd.in_")) << "a name that climbs out is passed over";
    // The archive is unpacked, the plain project copied; both leave the program folder.
    EXPECT_TRUE(Exists(userConfig() + "Demo/demo.geo"));
    // The project's title, not its file name, gives the folder: "Plain" holds plain.geo.
    EXPECT_TRUE(Exists(userConfig() + "Plain/plain.geo"));
    EXPECT_FALSE(Exists(program("demo.zip")));
    EXPECT_FALSE(Exists(program("plain.geo")));
    EXPECT_TRUE(Exists(userConfig() + "Style library/roads.sty"));
    EXPECT_TRUE(Exists(userConfig() + "Templates/a4.geo"));

    // The next start merges, keeps the user's own lists and does not run the instructions again.
    platform::WritePrivateProfileString("defaults", "language", "2", mainIni);
    // Neither version text matches this program, so the catalogue has to be built anew. Title 1104
    // below is in neither file and can only come from that rebuild.
    write(userConfig() + "codes.ini", "[version]\nversion=mine\n");
    write(program("codes.ini"), "[version]\nversion=shipped\n");
    // The new defaults bring a section the user lacks and still say language=1. The merge must add
    // the first and leave the user's 2 alone.
    write(program("ktd.in_"),
          "[preferences]\nScreen:No exit=boolean,no\n[defaults]\nlanguage=1\n[added]\nkey=1\n");
    // With the file gone, finding it again below would mean that the move instructions had run a
    // second time.
    fs::remove(userConfig() + "Map/notes.txt");
    Check();
    EXPECT_EQ(Read(mainIni, "defaults", "language"), "2");
    EXPECT_EQ(Read(mainIni, "added", "key"), "1");
    EXPECT_EQ(Read(userConfig() + "codes.ini", "titles", "1104"), "Run script")
        << "the user's catalogue is rebuilt for this program, never replaced by the shipped one";
    EXPECT_FALSE(Exists(userConfig() + "Map/notes.txt"));
}

TEST_F(InstallCheck, ActionCatalogueIsRebuiltWhenTheProgramChanged) {
    write(program("ktd.in_"), "[preferences]\n");
    // The date of this file serves as the version of the catalogue, so it has to exist before the
    // check runs.
    const std::string programFile = write(program("ktx"), "program");
    const std::string codes = userConfig() + "codes.ini";
    const std::string list = userConfig() + "codes.txt";
    // Emptied first, so that a name found afterwards could only have been left by the rebuild.
    ReportFile.clear();
    Check();
    ASSERT_TRUE(Exists(list));
    EXPECT_EQ(ReportFile, "") << "the rebuild leaves no report file for the scripts of the run";
    // The reader takes a path relative to the temporary folder, hence the cut. The first line is
    // 13 characters long with its CR and LF.
    EXPECT_EQ(m_folder.read(list.substr(m_folder.path().size())).substr(0, 13), "1000,Basics\r\n");
    EXPECT_EQ(Read(codes, "version", "version"), FileDateText(programFile));
    EXPECT_EQ(Read(codes, "titles", "1501"), "Create style file");
    for (const auto& entry : fs::directory_iterator(userTemporary()))
        EXPECT_EQ(entry.path().filename().string().find("catalogue-"), std::string::npos)
            << "the work folder of the rebuild is gone";

    // The same program: nothing is rebuilt, the caches stay.
    fs::remove(list);
    // Stands in for a cache made from the catalogue; its survival or loss tells whether a rebuild
    // took place.
    write(userConfig() + "liveaction.txt", "cached");
    Check();
    // The list was deleted above, so its absence shows that the matching version skipped the
    // rebuild.
    EXPECT_FALSE(Exists(list));
    EXPECT_TRUE(Exists(userConfig() + "liveaction.txt"));

    // Another program: rebuilt, and the caches of the old catalogue go.
    platform::WritePrivateProfileString("version", "version", "an older build", codes);
    // The stored version no longer equals the program's date, which is enough to set off the
    // rebuild; the program file itself is untouched.
    Check();
    EXPECT_TRUE(Exists(list));
    EXPECT_FALSE(Exists(userConfig() + "liveaction.txt"));
    EXPECT_EQ(Read(codes, "version", "version"), FileDateText(programFile));
}

TEST_F(InstallCheck, FoldersLeftInTheProgramFolderMoveToTheUserFolders) {
    write(program("ktd.in_"), "[preferences]\n");
    // Language 7 stands only in this left-over file. Reading it back through the returned path
    // shows that the file was taken over and not made afresh from ktd.in_.
    write(program("Configuration/ktd.ini"), "[defaults]\nlanguage=7\n");
    write(program("Temporary data/work.txt"), "x");
    const std::string mainIni = Check();
    EXPECT_EQ(Read(mainIni, "defaults", "language"), "7");
    EXPECT_TRUE(Exists(userTemporary() + "work.txt"));
    EXPECT_FALSE(Exists(program("Configuration")));
    EXPECT_FALSE(Exists(program("Temporary data")));
}

// The two folders are settled as a pair. When the main ini names a configuration folder but the
// pair is not usable, both fall back to the user's own folders, even if tempdir.txt is there; that
// file is consulted when the configuration entry is "none".
TEST_F(InstallCheck, DirectoriesOfTheMainIniComeBeforeTempDirFile) {
    const std::string own = m_folder.path() + "own/";
    // The folders must exist before the check, since naming one that is missing makes the pair
    // unusable. "own/missing" is left out for that reason.
    fs::create_directories(own + "config");
    fs::create_directories(own + "temp");
    fs::create_directories(program("scratch"));
    fs::create_directories(program("user"));
    struct Row {
        const char* label;
        std::string directories; // [directories] of the program folder's "ktd.ini"
        bool tempDirFile;
        std::string config;
        std::string temporary;
    };
    const Row rows[] = {
        {"both named and there", "configuration=" + own + "config\ntemporary=" + own + "temp\n", true,
         own + "config/", own + "temp/"},
        {"relative to the program folder", "configuration=user\ntemporary=scratch\n", false, program("user/"),
         program("scratch/")},
        {"no temporary: tempdir.txt is not read", "configuration=" + own + "config\ntemporary=none\n", true,
         userConfig(), userTemporary()},
        {"a folder that is not there", "configuration=" + own + "missing\ntemporary=" + own + "temp\n", false,
         userConfig(), userTemporary()},
        {"configuration none: tempdir.txt", "configuration=none\n", true, program("user/"),
         program("scratch/")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        af_OS::FreeOS();
        write(program("ktd.ini"), "[directories]\n" + row.directories);
        // Clears what the row before may have left; removing a file that is not there is no error.
        fs::remove(program("tempdir.txt"));
        if (row.tempDirFile)
            write(program("tempdir.txt"), "scratch\nuser\n");
        // In tempdir.txt the first line is the temporary folder and the second the configuration
        // folder, both counted from the program folder here. The last row therefore gives scratch/
        // and user/.
        Check();
        EXPECT_EQ(ConfigFolder, row.config);
        EXPECT_EQ(TempDataFolder, row.temporary);
    }
}

TEST_F(InstallCheck, ReadOnlyInstallationStartsTheUserCopyAfreshAndTakesItsStartUpParameter) {
    // The file is empty: its presence alone makes the installation read-only.
    write(program("readonly.txt"), "");
    write(program("ktd.in_"), "[preferences]\nScreen:No exit=boolean,no\n");
    // The shipped file says yes where ktd.in_ says no, so the value read later tells which of the
    // two became the user's copy.
    write(program("ktd.ini"),
          "[preferences]\nScreen:No exit=boolean,yes\n[application]\nstart up parameter=none\n");
    Archive("extra.zzz", {{"extra.txt", "x"}});

    std::string parameter;
    // The parameter goes in by reference and may come back changed. "none" in the file counts as
    // no parameter, so it stays empty.
    const std::string mainIni = Check(parameter);
    EXPECT_EQ(ConfigFolder, userConfig());
    EXPECT_EQ(parameter, "");
    // The shipped main configuration file, not the defaults, is the user's copy.
    EXPECT_EQ(Read(mainIni, "preferences", "Screen:No exit"), "boolean,yes");
    EXPECT_TRUE(Exists(program("extra.txt")));
    EXPECT_TRUE(Exists(program("extra.zzz"))) << "first-run archives stay on a read-only installation";
    // A read-only installation registers no file types and gets no new folders in the program
    // folder.
    EXPECT_FALSE(Exists(m_folder.path() + "xdg-data/applications/ktx.desktop"));
    EXPECT_FALSE(Exists(program("Manual")));

    // What the user changed is replaced at the next start; an empty parameter is taken from the
    // user's copy as it was.
    platform::WritePrivateProfileString("preferences", "Screen:No exit", "boolean,no", mainIni);
    platform::WritePrivateProfileString("application", "start up parameter", "veskal", mainIni);
    // The parameter is still empty from the start before, so it is filled from the user's copy. It
    // must be read before that copy is replaced, because the shipped file says "none".
    Check(parameter);
    EXPECT_EQ(parameter, "veskal");
    EXPECT_EQ(Read(mainIni, "preferences", "Screen:No exit"), "boolean,yes");
    // The parameter taken from the file is acted on like one from the command line: "veskal"
    // selects configuration 1002.
    EXPECT_EQ(ReadPreference("Screen:Configuration"), "1002");

    // A parameter given on the command line is not replaced.
    parameter = "standard";
    // The last start replaced the user's copy, so the entry has to be written into it again.
    platform::WritePrivateProfileString("application", "start up parameter", "veskal", mainIni);
    Check(parameter);
    EXPECT_EQ(parameter, "standard");
}

TEST_F(InstallCheck, ReadOnlyWithTempDirNamingMissingFoldersKeepsBothInTheProgramFolder) {
    write(program("readonly.txt"), "");
    // Both names are missing folders. On a read-only installation this leads to the program folder
    // for both, not to the user's folders as elsewhere.
    write(program("tempdir.txt"), "no such scratch\nno such config\n");
    write(program("ktd.ini"), "[defaults]\nlanguage=5\n");
    const std::string mainIni = Check();
    EXPECT_EQ(ConfigFolder, BaseFolder);
    EXPECT_EQ(TempDataFolder, BaseFolder);
    EXPECT_EQ(mainIni, program("ktd.ini"));
    // Starting the user's copy afresh must not delete the shipped file it is the copy of.
    EXPECT_EQ(Read(mainIni, "defaults", "language"), "5");
}

// A parameter that names an ini file is used up by the check: a copy in the program folder becomes
// the main configuration for the run, and the user's own copy is made from that under the same
// name.
TEST_F(InstallCheck, IniParameterNamesTheMainConfigurationForTheRun) {
    write(program("ktd.in_"), "[preferences]\n");
    const std::string elsewhere = write(m_folder.path() + "elsewhere/site.ini", "[defaults]\nlanguage=3\n");
    struct Row {
        const char* label;
        std::string parameter;
        std::string inProgramFolder; // "": none there before; "folder": a folder of that name
        // "override" is a keyword only after a member function's declarator, so it may name a
        // field.
        std::string override;
        std::string language;
    };
    // Each row has its own language number, which shows whose content won. Where the copy asks to
    // be preserved, its 9 beats the 3 of the file elsewhere.
    const Row rows[] = {
        {"a file elsewhere is copied in", elsewhere, "", program("site.ini"), "3"},
        {"the copy there is replaced", elsewhere, "[defaults]\nlanguage=1\n", program("site.ini"), "3"},
        {"a copy that asks to be kept", elsewhere,
         "[installation]\npreserve user version=yes\n[defaults]\nlanguage=9\n", program("site.ini"), "9"},
        {"a name counts from the program folder", "site.ini", "[defaults]\nlanguage=4\n", program("site.ini"),
         "4"},
        {"no copy can be made: the file itself", elsewhere, "folder", elsewhere, "3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The row before may have left a folder of this name, so it is removed whole. The user's
        // folder goes too, since each row needs a fresh user.
        fs::remove_all(program("site.ini"));
        fs::remove_all(userConfig());
        ConfigFileOverride.clear();
        if (row.inProgramFolder == "folder")
            fs::create_directories(program("site.ini"));
        else if (!row.inProgramFolder.empty())
            write(program("site.ini"), row.inProgramFolder);
        // Check empties the parameter it is given, so the row's text is copied first.
        std::string parameter = row.parameter;
        const std::string mainIni = Check(parameter);
        EXPECT_EQ(parameter, "");
        EXPECT_EQ(ConfigFileOverride, row.override);
        EXPECT_EQ(PathOfConfigFile(), row.override);
        EXPECT_EQ(Read(row.override, "defaults", "language"), row.language);
        // The user's copy is made from it, and "ktd.in_" is not copied for it.
        EXPECT_EQ(mainIni, userConfig() + "site.ini");
        EXPECT_EQ(Read(mainIni, "defaults", "language"), row.language);
        EXPECT_FALSE(Exists(userConfig() + "ktd.ini"));
    }
}

TEST_F(InstallCheck, UnpackWithoutProjectsAppliesOnlyTheLibraryAndUpdates) {
    write(program("ktd.in_"), "[preferences]\n[unpack]\nprojects=0\nlibrary=library.zip\n");
    // The entries of this file are laid over the main configuration at the start, so they show up
    // in the user's copy.
    write(program("update.ini"), "[screen]\nmaximized=no\n[defaults]\nlanguage=6\n");
    Archive("library.zip", {{"maps.txt", "maps"}});
    Archive("Field.zip", {{"Field.geo", "[Project]\n"}});
    // Written with a capital here and without one in the next test: the word counts in either
    // case.
    std::string parameter = "Unpack";
    const std::string mainIni = Check(parameter);
    EXPECT_TRUE(Exists(userConfig() + "Library/maps.txt"));
    EXPECT_EQ(Read(mainIni, "screen", "maximized"), "no");
    EXPECT_EQ(Read(mainIni, "defaults", "language"), "6");
    // is_empty throws on a missing path, so this also requires that the folder was made.
    EXPECT_TRUE(fs::is_empty(userConfig() + "Projects"));
    EXPECT_TRUE(Exists(program("Field.zip")));
    EXPECT_EQ(ReadPreference("Screen:Configuration"), "") << "no configuration is looked up";
}

TEST_F(InstallCheck, UnpackPutsEachProjectInItsFolderAndAmongTheRecentProjects) {
    // The second entry climbs out of the folder and is passed over without stopping the first.
    write(program("ktd.in_"),
          "[preferences]\n[unpack]\nprojects=2\nproject 1=Field.geo\nproject 2=../up.geo\nlibrary=none\n");
    Archive("Field.zip", {{"Field.geo", "[Project]\ntype=map\n"}});
    std::string parameter = "unpack";
    Check(parameter);
    // The project file's name without its ending gives both the archive, Field.zip, and the folder
    // it lands in.
    const std::string project = userConfig() + "Projects/Field/Field.geo";
    EXPECT_TRUE(Exists(project));
    EXPECT_FALSE(Exists(program("Field.zip")));
    EXPECT_FALSE(Exists(userConfig() + "up"));
    std::vector<std::string> recent;
    ReadRecentProjects(0, recent);
    ASSERT_EQ(recent.size(), 1u);
    // A recent entry may hold more than the path, so it is searched for the path and not compared
    // whole.
    EXPECT_NE(recent[0].find(project), std::string::npos) << recent[0];
}

// The ending chooses the target: .zzz goes to the program folder itself and .zzd to its Library.
// An archive is deleted only after it was unpacked.
TEST_F(InstallCheck, ProgramArchivesAreUnpackedIntoTheProgramFolderAndItsLibrary) {
    write(program("ktd.in_"), "[preferences]\n");
    Archive("update.zzz", {{"new.txt", "new"}});
    Archive("maps.zzd", {{"world.dra", "w"}});
    write(program("broken.zzz"), "not an archive");
    Check();
    EXPECT_TRUE(Exists(program("new.txt")));
    EXPECT_TRUE(Exists(program("Library/world.dra")));
    EXPECT_FALSE(Exists(program("update.zzz")));
    EXPECT_FALSE(Exists(program("maps.zzd")));
    EXPECT_TRUE(Exists(program("broken.zzz"))) << "an archive that could not be unpacked stays";
}

TEST_F(InstallCheck, HugeCountsStopAtTheKeysTheSectionHolds) {
    // 2147483647 is the largest 32-bit int, with just one key behind it.
    write(program("ktd.in_"), "[preferences]\n[unpack]\nprojects=2147483647\nproject 1=Field.geo\n");
    write(program("notes.txt"), "notes");
    // The template count has no keys at all behind it, the other extreme of the same rule.
    write(program("install.ini"), "[move]\nfiles=2147483647\nfile 1=notes.txt,<configdir>\n"
                                  "[Templates]\nfiles=99999999\n");
    Archive("Field.zip", {{"Field.geo", "[Project]\ntype=map\n"}});
    std::string parameter = "unpack";
    // A loop run to the stated counts would take hours: the suite's time limit stops it, so
    // the test need not time the check itself (a clock here fails on a busy machine).
    Check(parameter);
    EXPECT_TRUE(Exists(userConfig() + "notes.txt"));
    EXPECT_TRUE(Exists(userConfig() + "Projects/Field/Field.geo"));
}

} // namespace
