// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nScreenConfig.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Checks how the configuration number decides settings, projects and user layer folders, without
// building a menu. Preferences and section keys go into an ini file in a temporary folder, and the
// functions are then asked for their answers. Numbers 0 and 1001 to 1005 have built-in behaviour
// or follow ordinary preferences, whereas 1, 2 and 3 read the section with their number. The
// number is kept after its first use but keys are read afresh, so a test has to forget the number
// after changing it and may change keys at will.
class ScreenConfig : public ::testing::Test {
protected:
    void SetUp() override {
        // The values are saved before the first assignment, in the order config, base, temp.
        // TearDown restores them by index, so both places must change together.
        m_saved = {ConfigFolder, BaseFolder, TempFolder()};
        ConfigFolder = m_folder.path() + "config/";
        BaseFolder = m_folder.path() + "program/";
        fs::create_directories(ConfigFolder);
        fs::create_directories(BaseFolder);
        ConfigFileOverride.clear();
        SetTempFolder(m_folder.path());
        ForgetScreenConfiguration();
        // The current user layer and the start flag also outlive a test, so both are reset here.
        SetCurrentUserLayer("");
        SetStartedWithParameters(false);
    }
    void TearDown() override {
        ForgetScreenConfiguration();
        ConfigFolder = m_saved[0];
        BaseFolder = m_saved[1];
        SetTempFolder(m_saved[2]);
    }

    void Choose(int number) {
        WritePreference("Screen:Configuration", kPreferenceConfig, int64_t{number});
        ForgetScreenConfiguration();
    }
    // The number picks the section to write and need not be the chosen configuration; the listing
    // test fills two sections without choosing either.
    void Set(const std::string& key, const std::string& value, int number = 1) {
        platform::WritePrivateProfileString("Configuration " + std::to_string(number), key, value,
                                            PathOfConfigFile());
    }
    // Planning leaves out a file of type page, so the default, map, is what makes a file count as
    // a project here.
    void Project(const std::string& path, const std::string& title, const std::string& type = "map") {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "[Project]\ntype=" << type << "\ntitle=" << title << "\n";
    }

    testsupport::TempFolder m_folder;
    std::array<std::string, 3> m_saved;
};

TEST_F(ScreenConfig, WithoutThePreferenceTheFullMenuAppliesAndIsReadOncePerRun) {
    EXPECT_EQ(ScreenConfiguration(), 0);
    EXPECT_EQ(ConfigurationSection(), "Configuration 0");
    WritePreference("Screen:Configuration", kPreferenceConfig, int64_t{1004});
    // The file already says 1004, but the first call has kept 0. The change shows only after the
    // number is forgotten.
    EXPECT_EQ(ScreenConfiguration(), 0);
    ForgetScreenConfiguration();
    EXPECT_EQ(ScreenConfiguration(), 1004);
}

TEST_F(ScreenConfig, ReducedConfigurationsTakeTheirFixedSettings) {
    // With the layer manager preference off, only configuration 0 answers false; the reduced ones
    // answer true regardless. Tool icons follow their preference in every row.
    WritePreference("Screen:Show tool bar icons", kPreferenceBoolean, true);
    WritePreference("Screen:use on-screen layer manager", kPreferenceBoolean, false);
    struct Row {
        int number;
        bool noFastMenu, showMenuStrip, useLayerManager;
    };
    const Row rows[] = {
        {0, false, true, false},  {1001, false, true, true}, {1002, true, true, true},
        {1003, true, true, true}, {1004, true, false, true}, {1005, true, false, true},
    };
    for (const Row& row : rows) {
        Choose(row.number);
        Set("fast menu", "yes", row.number); // ignored outside user configurations
        EXPECT_EQ(NoFastMenu(), row.noFastMenu) << row.number;
        EXPECT_EQ(ShowMenuStrip(), row.showMenuStrip) << row.number;
        EXPECT_EQ(UseLayerManager(), row.useLayerManager) << row.number;
        EXPECT_TRUE(ShowToolIcons()) << row.number;
        EXPECT_FALSE(HideBorders()) << row.number;
        EXPECT_EQ(BannerTop(), 0) << row.number;
        EXPECT_EQ(ConfigurationDataFile(), "") << row.number;
    }
}

TEST_F(ScreenConfig, UserConfigurationReadsItsSectionWithTheTableDefaults) {
    Choose(3);
    // No key is set yet, so these are the defaults, and they differ: menu strip and layer manager
    // are on, tool icons are off. The banner position is -1 here but 0 outside user
    // configurations.
    EXPECT_FALSE(NoFastMenu());
    EXPECT_TRUE(ShowMenuStrip());
    EXPECT_TRUE(UseLayerManager());
    EXPECT_FALSE(ShowToolIcons());
    EXPECT_TRUE(ClearStartBanner());
    EXPECT_EQ(BannerTop(), -1);
    EXPECT_EQ(ConfigurationMenu(), kViewingConfiguration);
    // The key says whether there is a fast menu and the function says whether there is none, so no
    // turns into true.
    Set("fast menu", "no", 3);
    Set("show menu", "no", 3);
    Set("layer manager", "no", 3);
    Set("hide borders", "yes", 3);
    Set("no exit", "Yes", 3); // values are compared exactly
    Set("banner y", "40", 3);
    EXPECT_TRUE(NoFastMenu());
    EXPECT_FALSE(ShowMenuStrip());
    EXPECT_FALSE(UseLayerManager());
    EXPECT_TRUE(HideBorders());
    EXPECT_FALSE(NoExit());
    EXPECT_EQ(BannerTop(), 40);
}

TEST_F(ScreenConfig, MenuKeyIsComparedInLowerCase) {
    Choose(1);
    // OMBRIN matches although it is in capitals. A text that is no known name, such as anything,
    // falls back to the viewing menu instead of failing.
    const std::pair<const char*, int> rows[] = {{"Standard", kFullMenuConfiguration},
                                                {"OMBRIN", kEditingConfiguration},
                                                {"View and Print", kViewAndPrintConfiguration},
                                                {"anything", kViewingConfiguration}};
    for (const auto& [menu, expected] : rows) {
        Set("menu", menu);
        EXPECT_EQ(ConfigurationMenu(), expected) << menu;
    }
}

TEST_F(ScreenConfig, ValueWithCommasComesFromAnotherIniInTheProgramFolder) {
    Choose(1);
    std::ofstream(BaseFolder + "brand.ini") << "[look]\npicture=logo.jpg\n";
    Set("custom banner", "yes");
    // The three fields are an ini file in the program folder, a section and a key, so the value
    // read is logo.jpg. BannerFile then puts the program folder in front of that bare name.
    Set("banner", "brand.ini,look,picture");
    EXPECT_EQ(ConfigurationValue("banner"), "logo.jpg");
    EXPECT_EQ(BannerFile(), BaseFolder + "logo.jpg");
    // A value ending in a backslash names a folder and gives no picture, so BannerFile turns to
    // the start up preference. Of its three comma separated fields, the last is the path.
    Set("banner", "pictures\\");
    platform::WritePrivateProfileString("preferences", "Start up:Start up banner",
                                        "file,Pictures|*.jpg,/shared/banner.jpg", PathOfConfigFile());
    EXPECT_EQ(BannerFile(), "/shared/banner.jpg");
    // The word none means no file, so the answer is empty and not a path in the program folder.
    Set("data", "none");
    EXPECT_EQ(ConfigurationDataFile(), "");
}

TEST_F(ScreenConfig, ValuesExpandTheirTokensFromTheConfigurationSection) {
    Choose(1);
    Set("company", "Field Works");
    // company is found in the same section. The second token has no key there and becomes empty
    // text, which leaves only the parentheses around it.
    Set("user name", "<company> (<none>)");
    EXPECT_EQ(ConfigurationValue("user name"), "Field Works ()");
}

TEST_F(ScreenConfig, ListsTheUserConfigurationsByNumber) {
    // The count has a section of its own and says how many numbered sections to read, starting at
    // 1.
    platform::WritePrivateProfileString("configurations", "configurations", "2", PathOfConfigFile());
    Set("name", "Field crew", 1);
    Set("name", "Kiosk", 2);
    const auto list = ListConfigurations();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "Kiosk");
    EXPECT_EQ(list[1].number, 2);
}

TEST_F(ScreenConfig, OneProjectOpensAtStartAndThreeMakeAMenu) {
    const std::string projects = ConfigFolder + "Projects/";
    Project(projects + "b.geo", "Bravo");
    // Without a chosen configuration, projects come from the Projects folder below the config
    // folder. A single one becomes the start project and its list is hidden.
    auto plan = PlanProjectMenu(false);
    EXPECT_EQ(plan.startProject, projects + "b.geo");
    EXPECT_TRUE(plan.hideProjectList);

    // The title none is replaced by the base name of the file, a. Four files exist now, but the
    // page is left out, and b.geo comes second although it was written first.
    Project(projects + "a.geo", "none");
    Project(projects + "c.geo", "Charlie");
    Project(projects + "page.geo", "Page", "page");
    plan = PlanProjectMenu(false);
    ASSERT_EQ(plan.projects.size(), 3u);
    EXPECT_FALSE(plan.hideProjectList);
    EXPECT_EQ(plan.projects[0].title, "a");
    EXPECT_EQ(plan.projects[1].title, "Bravo");
    EXPECT_EQ(plan.startProject, projects + "a.geo");
    // Planning has also created the user layer folder, named after the project file without its
    // extension.
    EXPECT_TRUE(fs::is_directory(ConfigFolder + "user layers/c"));
    EXPECT_EQ(UserLayerFolder(projects + "c.geo"), ConfigFolder + "user layers/c/");
}

TEST_F(ScreenConfig, SubFoldersAreProjectsWhenNoProjectFileIsThere) {
    Choose(2);
    const std::string projects = m_folder.path() + "work/";
    Set("directory", projects, 2);
    Set("user layers", m_folder.path() + "layers", 2);
    // Capitals are accepted for this key, unlike for no exit, where Yes does not count.
    Set("load project", "YES", 2);
    // The work folder holds no project file itself, so its sub folders are the projects. north
    // leads to n.geo; south is empty but stays in the list with an empty file name.
    Project(projects + "north/n.geo", "North");
    fs::create_directories(projects + "south");
    const auto plan = PlanProjectMenu(false);
    ASSERT_EQ(plan.projects.size(), 2u);
    EXPECT_EQ(plan.projects[0].file, projects + "north/n.geo");
    EXPECT_EQ(plan.projects[1].file, "");
    // The layer folder is named after the sub folder, north, and not after the file n.geo.
    EXPECT_EQ(UserLayerFolder(projects + "north/n.geo"), m_folder.path() + "layers/north/");
    // An ofstream creates no directories, so this relies on the layer folder being there after
    // planning.
    std::ofstream(m_folder.path() + "layers/north/roads.dra") << "";
    EXPECT_EQ(UserLayerFiles(projects + "north/n.geo"),
              std::vector<std::string>{m_folder.path() + "layers/north/roads.dra"});
}

TEST_F(ScreenConfig, LoadProjectKeyDecidesBetweenStartProjectAndNoMenu) {
    Choose(1);
    Project(ConfigFolder + "Projects/a.geo", "A");
    Project(ConfigFolder + "Projects/b.geo", "B");
    // Both project files exist, so the empty plan comes from the missing key alone. Configuration
    // 0 lists projects without it.
    EXPECT_TRUE(PlanProjectMenu(false).projects.empty()); // "load project" missing
    Set("load project", "yes");
    // A bare name is taken from the program folder, and naming one project replaces the list. The
    // file does not exist here, as the plan only gives its path.
    Set("project", "start.geo");
    const auto plan = PlanProjectMenu(false);
    EXPECT_EQ(plan.startProject, BaseFolder + "start.geo");
    EXPECT_TRUE(plan.projects.empty());
}

TEST_F(ScreenConfig, UserLayerLabelQuotesTheCurrentLayer) {
    EXPECT_EQ(UserLayerLabel(), "My layer");
    // Folder and extension are dropped, so only roads remains between the quotes.
    SetCurrentUserLayer("/x/layers/roads.dra");
    EXPECT_EQ(UserLayerLabel(), "\"roads\"");
}

TEST_F(ScreenConfig, MenuCommandIsWrittenOneFieldPerLine) {
    EXPECT_EQ(WriteMenuCommand("none"), "");
    // Quotes protect a comma inside a field, so this splits into command=open and file=a,b.geo,
    // and the quotes themselves are dropped.
    const std::string file = WriteMenuCommand("command=open,\"file=a,b.geo\"");
    ASSERT_EQ(file, TempFolder() + "dde.ini");
    EXPECT_EQ(m_folder.read("dde.ini"), "[command]\ncommand=open\nfile=a,b.geo\n");
}

TEST_F(ScreenConfig, ParametersResetTheConfigurationAtClose) {
    Choose(1003);
    ResetConfigurationAtClose();
    // After an ordinary start, closing leaves the number alone. Only with the parameter flag set
    // does it go back to 0, the full menu.
    EXPECT_EQ(ReadPreference("Screen:Configuration"), "1003");
    SetStartedWithParameters(true);
    ResetConfigurationAtClose();
    EXPECT_EQ(ReadPreference("Screen:Configuration"), "0");
}

} // namespace
