// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nInstall.h"

#include "app/ProgramIcon.h"
#include "app/nScreenConfig.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "geodesy/ngLL.h"
#include "geodesy/ngStatePlane.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Tests the single steps of the installation check one by one, and at the end the check as a
// whole. The fixture points the configuration and program folders at a temporary place, so each
// test builds its own small installation from files it writes. Results are read back from the ini
// files, from the recorded messages, or from the folders themselves. Two tests instead look at the
// real program folder of the build, to see that the shipped files got there.
class Install : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = {ConfigFolder, BaseFolder};
        ConfigFolder = m_folder.path() + "config/";
        BaseFolder = m_folder.path() + "program/";
        fs::create_directories(ConfigFolder);
        fs::create_directories(BaseFolder);
        // An override left by an earlier test would make PathOfConfigFile name that test's file.
        ConfigFileOverride.clear();
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        ConfigFolder = m_saved[0];
        BaseFolder = m_saved[1];
        ForgetScreenConfiguration();
    }
    std::string Read(const std::string& section, const std::string& key, const std::string& file) {
        // The default text tells an absent key from one that is there with an empty value.
        return platform::GetPrivateProfileString(section, key, "(missing)", file);
    }

    testsupport::TempFolder m_folder;
    // The configuration folder first, then the program folder; SetUp and TearDown rely on this
    // order.
    std::array<std::string, 2> m_saved;
};

TEST_F(Install, MissingRequiredFilesAreListedAndStopTheStart) {
    // An empty file is enough, since only its presence is checked. Two of the five required files
    // exist here, so the message has to name the other three, one to a line.
    std::ofstream(BaseFolder + "ktd.in_") << "";
    std::ofstream(BaseFolder + "credits.txt") << "";
    EXPECT_FALSE(CheckRequiredFiles());
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "Kartolo - failed start");
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "These files are missing:\nktx.st_\nktxterms.txt\nktxbanner.jpg");
}

TEST_F(Install, PresentRequiredFilesRecordTheProgramFolder) {
    testsupport::ScopedEnvironment environment;
    // Sends what the program records for the user into the temporary folder, away from the real
    // settings of whoever runs the test.
    environment.set("XDG_CONFIG_HOME", m_folder.path() + "xdg");
    for (const char* name : {"ktd.in_", "ktx.st_", "ktxterms.txt", "credits.txt", "ktxbanner.jpg"})
        std::ofstream(BaseFolder + name) << "";
    EXPECT_TRUE(CheckRequiredFiles());
    EXPECT_TRUE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::ReadUserRegistryText("\\SOFTWARE\\Kartolo\\3.0", "InstallDir").value_or(""),
              BaseFolder);
}

TEST_F(Install, BuildPutsEveryRequiredFileInTheProgramFolder) {
    testsupport::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", m_folder.path() + "xdg");
    // The folder the build itself fills. TearDown puts the saved one back.
    BaseFolder = KTX_PROGRAM_FOLDER;
    EXPECT_TRUE(CheckRequiredFiles());
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(Install, BuildPutsTheStatePlaneZonesBesideTheProgram) {
    BaseFolder = KTX_PROGRAM_FOLDER;
    TgLL converter;
    const TstatePlane zones(converter);
    // A rough lower bound rather than the exact number; on failure the message shows which path
    // was read.
    EXPECT_GT(zones.Zones().size(), 100u) << StatePlaneTablePath();
    EXPECT_GE(zones.IndexOfZone(zones.Zones().front()), 0);
}

// In [preferences] the shipped file decides which keys exist and the user decides their values; a
// key unknown to the shipped file goes. In other sections, what is missing is added and what the
// user has stays.
TEST_F(Install, MergeAddsSectionsAndDefaultsAndDropsStalePreferencesButKeepsUserValues) {
    const std::string shipped =
        m_folder.write("ktd.in_", "[preferences]\nScreen:No exit=boolean,no\n"
                                  "Map:Grid=boolean,yes\nNew:Key=integer,4\n"
                                  "[directories]\nuser=none\n[defaults]\nlanguage=en\n");
    // One key for each case: a changed value that must stay, an empty one that counts as not set
    // and takes the shipped yes, and a stale one that must go.
    const std::string user =
        m_folder.write("ktd.ini", "[preferences]\nScreen:No exit=boolean,yes\nMap:Grid=\n"
                                  "Old:Gone=string,x\n[defaults]\nlanguage=de\n");
    MergeDefaultConfiguration(shipped, user);
    EXPECT_EQ(Read("preferences", "Screen:No exit", user), "boolean,yes");
    EXPECT_EQ(Read("preferences", "Map:Grid", user), "boolean,yes");
    EXPECT_EQ(Read("preferences", "New:Key", user), "integer,4");
    EXPECT_EQ(Read("preferences", "Old:Gone", user), "(missing)");
    EXPECT_EQ(Read("directories", "user", user), "none");
    EXPECT_EQ(Read("defaults", "language", user), "de");
}

TEST_F(Install, ParameterFormsSelectTheirConfiguration) {
    const std::string ini = PathOfConfigFile();
    platform::WritePrivateProfileString("configurations", "configurations", "3", ini);
    platform::WritePrivateProfileString("Configuration 1", "name", "Kiosk", ini);
    platform::WritePrivateProfileString("Configuration 2", "name", "Field", ini);
    // The same name as configuration 1 but for its case. "KIOSK" gives 3, so case is ignored and
    // the later match wins.
    platform::WritePrivateProfileString("Configuration 3", "name", "kiosk", ini);
    // The rows depend on their order: "nothing" and "map.geo" match no configuration and leave the
    // 2 chosen by "field" before them.
    const std::pair<const char*, const char*> rows[] = {
        {"standard", "0"}, {"ombrin", "1001"}, {"veskal", "1002"}, {"veskal and print", "1003"},
        {"KIOSK", "3"},    {"field", "2"},     {"nothing", "2"},   {"map.geo", "2"},
    };
    for (const auto& [parameter, expected] : rows) {
        ApplyConfigurationParameter(parameter);
        EXPECT_EQ(ReadPreference("Screen:Configuration"), expected) << parameter;
    }
}

TEST_F(Install, NewConfigurationIsAddedSelectedAndItsFileDeleted) {
    const std::string ini = PathOfConfigFile();
    // Only the count is written, without sections for the two. The new one takes the next number,
    // 3.
    platform::WritePrivateProfileString("configurations", "configurations", "2", ini);
    std::ofstream(BaseFolder + "newconfig.ini") << "[configuration]\nname=Walk-in\nmenu=standard\n";
    AddNewConfiguration();
    EXPECT_EQ(Read("configurations", "configurations", ini), "3");
    EXPECT_EQ(Read("Configuration 3", "name", ini), "Walk-in");
    EXPECT_EQ(ReadPreference("Screen:Configuration"), "3");
    // Left in place, the file would be there to be added again at the next start.
    EXPECT_FALSE(fs::exists(BaseFolder + "newconfig.ini"));
}

TEST_F(Install, FileTypesAreRegisteredOncePerUserAndNeverReadOnly) {
    // The registration is read back through this tool, so without it there is nothing to test
    // against.
    if (platform::ResolveProgram("xdg-mime").empty())
        GTEST_SKIP() << "xdg-mime is not installed";
    testsupport::ScopedEnvironment environment;
    // The desktop entry, the icon and the mime database all go to the user's folders, which these
    // variables move into the temporary one.
    environment.set("XDG_CONFIG_HOME", m_folder.path() + "xdg-config");
    environment.set("XDG_DATA_HOME", m_folder.path() + "xdg-data");
    // An empty name keeps the desktop of the test machine from steering how xdg-mime works.
    environment.set("XDG_CURRENT_DESKTOP", "");
    const std::string program = BaseFolder + "ktx";
    // The installed icon is compared with this file byte for byte further down.
    ASSERT_TRUE(ProgramIconImage(kProgramIconSize)
                    .save(QString::fromStdString(BaseFolder + kProgramIconFile), "PNG"));

    // The second argument marks a read-only installation. This refusal must not count as the one
    // registration for the user, or the next call would fail.
    EXPECT_FALSE(AssociateFileTypes(program, true, true));
    EXPECT_FALSE(fs::exists(m_folder.path() + "xdg-data/applications/ktx.desktop"));

    ASSERT_TRUE(AssociateFileTypes(program, false, true));
    for (const char* type : {"application/x-kartolo-project", "application/x-kartolo-drawing"}) {
        // The tool ends its answer with a line feed, which belongs to the expected text.
        const auto answer = platform::RunAndRead("xdg-mime", {"query", "default", type});
        EXPECT_EQ(answer.value_or(""), "ktx.desktop\n") << type;
    }
    // The user's mime database was rebuilt with the two globs.
    const std::string globs = m_folder.read("xdg-data/mime/globs2");
    EXPECT_NE(globs.find("application/x-kartolo-project:*.geo"), std::string::npos) << globs;
    EXPECT_NE(globs.find("application/x-kartolo-drawing:*.dra"), std::string::npos) << globs;
    const std::string entry = m_folder.read("xdg-data/applications/ktx.desktop");
    EXPECT_NE(entry.find("Exec=\"" + program + "\" %f"), std::string::npos) << entry;
    // The program's icon, in the user's icon folder where the desktop looks for it.
    const std::string icon = m_folder.path() + "xdg-data/icons/hicolor/48x48/apps/ktx.png";
    // The line breaks around it make sure the whole line matches, not just part of a longer path.
    EXPECT_NE(entry.find("\nIcon=" + icon + "\n"), std::string::npos) << entry;
    EXPECT_EQ(m_folder.read("xdg-data/icons/hicolor/48x48/apps/ktx.png"), m_folder.read("program/ktx.png"));

    fs::remove(m_folder.path() + "xdg-data/applications/ktx.desktop");
    // Registration is remembered apart from the entry: with the entry deleted, the second call
    // still declines and does not bring it back.
    EXPECT_FALSE(AssociateFileTypes(program, false, true));
    EXPECT_FALSE(fs::exists(m_folder.path() + "xdg-data/applications/ktx.desktop"));
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(Install, ReadOnlyMarkerMakesTheInstallationReadOnly) {
    EXPECT_FALSE(InstallationIsReadOnly());
    std::ofstream(BaseFolder + "readonly.txt") << "";
    EXPECT_TRUE(InstallationIsReadOnly());
}

TEST_F(Install, TempDirFileGivesBothFoldersOnlyWhenBothExist) {
    // A marker text that shows whether a failed call touched its output.
    std::string temporary = "unchanged";
    std::string config = "unchanged";
    EXPECT_FALSE(FoldersFromTempDirFile(temporary, config));
    const std::string elsewhere = m_folder.path() + "elsewhere/";
    fs::create_directories(BaseFolder + "scratch");
    // The first name counts from the program folder, the second is a full path. The CR before each
    // line feed must not end up in the folder names.
    std::ofstream(BaseFolder + "tempdir.txt") << "scratch\r\n" << elsewhere << "\r\n";
    // The scratch folder exists but the other one does not yet, and one missing folder turns down
    // both.
    EXPECT_FALSE(FoldersFromTempDirFile(temporary, config));
    EXPECT_EQ(temporary, "unchanged");
    fs::create_directories(elsewhere);
    ASSERT_TRUE(FoldersFromTempDirFile(temporary, config));
    // The slash at the end is added by the call, so that file names can be appended directly.
    EXPECT_EQ(temporary, BaseFolder + "scratch/");
    EXPECT_EQ(config, elsewhere);
}

TEST_F(Install, CheckInstallationCopiesForAFreshUserMergesLaterAndRestoresOnRequest) {
    testsupport::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", m_folder.path() + "xdg-config");
    environment.set("XDG_DATA_HOME", m_folder.path() + "xdg-data");
    // The check changes this global too, and the fixture saves only the other two.
    const std::string savedTemporary = TempDataFolder;
    const std::string user = m_folder.path() + "user/";
    fs::create_directories(BaseFolder + "scratch");
    fs::create_directories(user);
    std::ofstream(BaseFolder + "tempdir.txt") << "scratch\n" << user << "\n";
    std::ofstream(BaseFolder + "ktd.in_") << "[preferences]\nScreen:No exit=boolean,no\n";
    std::ofstream(BaseFolder + "ktx.st_") << "styles";

    // Goes in as the file in the program folder and comes back as the user's copy.
    std::string mainIni = BaseFolder + "ktd.ini";
    std::string parameter;
    CheckInstallation(mainIni, parameter, BaseFolder + "ktx", false);
    EXPECT_EQ(mainIni, user + "ktd.ini");
    EXPECT_EQ(TempDataFolder, BaseFolder + "scratch/");
    EXPECT_EQ(Read("preferences", "Screen:No exit", mainIni), "boolean,no");
    EXPECT_TRUE(fs::exists(user + "ktx.stl"));

    // A later run merges: the user's value stays, a new default joins.
    platform::WritePrivateProfileString("preferences", "Screen:No exit", "boolean,yes", mainIni);
    // Opening the stream empties the old file, so these are the complete new defaults, with one
    // key more than before.
    std::ofstream(BaseFolder + "ktd.in_")
        << "[preferences]\nScreen:No exit=boolean,no\nScreen:clean screen=boolean,no\n";
    CheckInstallation(mainIni, parameter, BaseFolder + "ktx", false);
    EXPECT_EQ(Read("preferences", "Screen:No exit", mainIni), "boolean,yes");
    EXPECT_EQ(Read("preferences", "Screen:clean screen", mainIni), "boolean,no");

    // "Restore" in any case starts the user's copy afresh and empties the temporary folder.
    std::ofstream(BaseFolder + "scratch/left over.txt") << "x";
    parameter = "Restore";
    CheckInstallation(mainIni, parameter, BaseFolder + "ktx", false);
    // The shipped no is back in place of the user's yes, which the merge had kept.
    EXPECT_EQ(Read("preferences", "Screen:No exit", mainIni), "boolean,no");
    EXPECT_FALSE(fs::exists(BaseFolder + "scratch/left over.txt"));
    TempDataFolder = savedTemporary;
}

} // namespace
