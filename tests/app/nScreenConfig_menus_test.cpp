// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nScreenConfig.h"

#include "app/nMenu.h"
#include "platform/Profile.h"
#include "tests/app/AppFixture.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Checks the menus built from a screen configuration by working a real Qt menu bar and reading
// back captions, tags, hints and files. The tests choose configuration 1, write its keys, build or
// fill a menu and, where a click matters, trigger an item to see the callback, the ini file or the
// command recorded by the main form. The chosen number is kept between calls, so it must be
// forgotten whenever the preference changes. BaseFolder is global; it points into a temporary
// folder during a test and is put back afterwards.
class ScreenConfigMenus : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_savedBase = BaseFolder;
        BaseFolder = m_folder.path() + "program/";
        fs::create_directories(BaseFolder);
        ConfigFileOverride.clear();
        // A number kept from an earlier test in the same process would otherwise decide which
        // section is read here.
        ForgetScreenConfiguration();
        m_bar = std::make_unique<TOwnerDrawMenuBar>();
        // The order of the items matters to the tests: the project list takes the place of the
        // first, and a single project hides the first and the second.
        m_file = AddSubMenu(m_bar.get(), "File");
        AddMenuItem(m_file, "Open project");
        AddMenuItem(m_file, "Clear my layer");
        AddMenuItem(m_file, "Exit");
    }
    void TearDown() override {
        ForgetScreenConfiguration();
        m_bar.reset();
        BaseFolder = m_savedBase;
        AppTest::TearDown();
    }
    // Writes first and forgets second. The number is read once and then kept, so without the
    // second step a test could go on with the old one.
    void Choose(int number) {
        WritePreference("Screen:Configuration", kPreferenceConfig, int64_t{number});
        ForgetScreenConfiguration();
    }
    // Writes to the section of configuration 1 whatever number was chosen, so the keys count only
    // together with Choose(1).
    void Set(const std::string& key, const std::string& value) {
        platform::WritePrivateProfileString("Configuration 1", key, value, PathOfConfigFile());
    }
    // The parent folder is made first because an ofstream creates no directories. The stream is a
    // temporary that closes at the end of its statement, so the file is complete before the menu
    // code reads it.
    void Project(const std::string& path, const std::string& title) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "[Project]\ntype=map\ntitle=" << title << "\n";
    }
    std::vector<std::string> Captions(const QAction* item) {
        std::vector<std::string> captions;
        for (QAction* each : MenuChildren(item))
            captions.push_back(each->text().toStdString());
        return captions;
    }
    // Looks at top level items only and returns null for an unknown name, so callers assert before
    // using the result.
    QAction* BarItem(const std::string& name) {
        for (QAction* item : m_bar->actions())
            if (item->objectName().toStdString() == name)
                return item;
        return nullptr;
    }

    std::unique_ptr<TOwnerDrawMenuBar> m_bar;
    TOwnerDrawMenu* m_file = nullptr;
    std::string m_savedBase;
};

TEST_F(ScreenConfigMenus, ThreeProjectsBecomeTheListUnderTheFirstItem) {
    Choose(1);
    Set("directory", m_folder.path() + "projects");
    Set("load project", "yes");
    for (const char* name : {"alpha", "beta", "gamma"})
        Project(m_folder.path() + "projects/" + name + ".geo", std::string("Project ") + name);
    std::string start;
    std::vector<std::string> clicked;
    BuildProjectMenu(m_bar.get(), start, [&](QAction* item) { clicked.push_back(MenuHint(item)); });
    EXPECT_EQ(start, m_folder.path() + "projects/alpha.geo");
    QAction* list = m_file->actions().front();
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"Project alpha", "Project beta", "Project gamma"}));
    const std::vector<QAction*> items = MenuChildren(list);
    // Object names count from zero, so the third project, gamma, is proj2.
    EXPECT_EQ(items[2]->objectName(), "proj2");
    // The caption holds only the title; the hint carries the full path, which is what the callback
    // receives to work with.
    items[1]->trigger();
    EXPECT_EQ(clicked, (std::vector<std::string>{m_folder.path() + "projects/beta.geo"}));
    EXPECT_TRUE(list->isVisible());
}

TEST_F(ScreenConfigMenus, OneProjectOpensAndHidesTheListAndTheItemAfterIt) {
    Choose(1);
    Set("directory", m_folder.path() + "projects");
    Set("load project", "yes");
    Project(m_folder.path() + "projects/only.geo", "Only");
    std::string start;
    BuildProjectMenu(m_bar.get(), start, {});
    EXPECT_EQ(start, m_folder.path() + "projects/only.geo");
    // One project leaves nothing to pick, so the list and the item after it, Clear my layer,
    // disappear. Exit is third and stays.
    const QList<QAction*> items = m_file->actions();
    EXPECT_FALSE(items[0]->isVisible());
    EXPECT_FALSE(items[1]->isVisible());
    EXPECT_TRUE(items[2]->isVisible());
}

TEST_F(ScreenConfigMenus, CustomMenusFollowTheirKeysAndReplaceAnEarlierBuild) {
    Choose(1);
    Set("layer menu", "yes");
    Set("custom menu", "yes");
    Set("menus", "1");
    Set("menu 1", "My tools,extra");
    // Text before the first comma is the caption and the rest is the hint, later commas included:
    // this gives Go home and command=home,x=1.
    Set("menu 1-1", "Go home,command=home,x=1");
    Set("menu 1-2", "Redraw,command=redraw");
    // The numbers in a key give the place in the tree: 1-1-1 is the first entry below 1-1.
    Set("menu 1-1-1", "Deeper,command=deep");
    // There is no key menu 1-3, so this entry has no parent and must not appear.
    Set("menu 1-3-1", "Orphan,command=none");
    // The second round must remove what the first one added. The bar then still holds File, Layers
    // and My tools; adding without removing would leave five items.
    for (int round = 0; round < 2; ++round) {
        BuildCustomMenus(m_bar.get(), CustomMenuClick, {}, {});
        ASSERT_EQ(m_bar->actions().size(), 3) << "round " << round;
    }
    QAction* layers = BarItem("custommenu0");
    ASSERT_TRUE(layers);
    EXPECT_EQ(layers->text(), "Layers");
    EXPECT_EQ(MenuTag(layers), 999);
    QAction* mine = BarItem("custommenu1");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->text(), "My tools");
    EXPECT_EQ(Captions(mine), (std::vector<std::string>{"Go home", "Redraw"}));
    const std::vector<QAction*> commands = MenuChildren(mine);
    EXPECT_EQ(MenuHint(commands[0]), "command=home,x=1");
    EXPECT_EQ(MenuTag(commands[0]), 1);
    EXPECT_EQ(Captions(commands[0]), (std::vector<std::string>{"Deeper"}));

    // A click leaves its fields in dde.ini in the temporary folder, one per line, and also sends
    // command 1156 to the main form.
    commands[1]->trigger();
    std::ifstream written(TempFolder() + "dde.ini");
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[command]\ncommand=redraw\n");
    EXPECT_EQ(m_mainForm->Commands(InternalCommandMessage), (std::vector<intptr_t>{1156}));
}

TEST_F(ScreenConfigMenus, CommandsExpandTheirTokensFromTheConfigurationSection) {
    Choose(1);
    Set("custom menu", "yes");
    Set("menus", "1");
    Set("menu 1", "Tools");
    // Tokens in angle brackets are expanded in the hint: base becomes the program folder and site
    // the value of that key in the same section, so the path ends in maps/harbour.geo.
    Set("menu 1-1", "Open site,command=open,file=<base>maps/<site>.geo");
    Set("site", "harbour");
    BuildCustomMenus(m_bar.get(), CustomMenuClick, {}, {});
    QAction* tools = BarItem("custommenu1");
    ASSERT_TRUE(tools);
    const std::vector<QAction*> commands = MenuChildren(tools);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(MenuHint(commands[0]), "command=open,file=" + BaseFolder + "maps/harbour.geo");
}

TEST_F(ScreenConfigMenus, LayersMenuTicksShownLayersAndAClickFlipsOne) {
    Choose(1);
    Set("layer menu", "yes");
    BuildCustomMenus(m_bar.get(), CustomMenuClick, {}, {});
    // Roads has no hidden key and counts as shown, while Rivers is hidden, so both a missing and a
    // set key are covered.
    const std::string project = m_folder.write(
        "map.geo", "[Map]\nlayers=2\n[Map-layer 1]\nname=Roads\n[Map-layer 2]\nname=Rivers\nhidden=yes\n");
    FillLayersMenu(project);
    QAction* layers = LayersMenuItem();
    ASSERT_TRUE(layers);
    EXPECT_TRUE(layers->isEnabled());
    EXPECT_EQ(Captions(layers), (std::vector<std::string>{"Roads", "Rivers"}));
    const std::vector<QAction*> items = MenuChildren(layers);
    // The tag is 10000 plus the layer number, which counts from one.
    EXPECT_EQ(MenuTag(items[1]), 10002);
    EXPECT_EQ(items[1]->objectName(), "layer2");
    // Qt sends this signal just before a menu opens. The test emits it by hand, as no menu is
    // opened on screen, and reads the ticks afterwards.
    emit layers->menu()->aboutToShow();
    EXPECT_TRUE(MenuChecked(items[0]));
    EXPECT_FALSE(MenuChecked(items[1]));

    // A click writes the opposite state to the project file: Rivers goes from yes to no, and
    // Roads, which had no key, gets yes.
    items[1]->trigger();
    EXPECT_EQ(platform::GetPrivateProfileString("Map-layer 2", "hidden", "", project), "no");
    items[0]->trigger();
    EXPECT_EQ(platform::GetPrivateProfileString("Map-layer 1", "hidden", "", project), "yes");
    apptest::Drain();
    EXPECT_EQ(m_mainForm->Commands(InternalCommandMessage), (std::vector<intptr_t>{1108, 1108}));

    // A refill works on the same item: the old entries go, and without layers the item is
    // disabled.
    FillLayersMenu(m_folder.write("empty.geo", "[Map]\nlayers=0\n"));
    EXPECT_FALSE(layers->isEnabled());
    EXPECT_TRUE(MenuChildren(layers).empty());
}

TEST_F(ScreenConfigMenus, UserLayerMenuListsTheProjectsDrawings) {
    Choose(1);
    Set("user layers", m_folder.path() + "users");
    Set("directory", m_folder.path() + "projects");
    Set("load project", "yes");
    const std::string project = m_folder.path() + "projects/valley.geo";
    Project(project, "Valley");
    std::string start;
    BuildProjectMenu(m_bar.get(), start, {});
    QAction* openLayer = AddMenuItem(m_file, "Open layer");
    // An empty folder disables the item, and the second call below has to enable it again.
    FillUserLayerMenu(openLayer, project, {});
    EXPECT_FALSE(openLayer->isEnabled()) << "no user layers yet";
    const std::string folder = UserLayerFolder(project);
    // The write helper takes a path relative to the temporary folder, so that prefix is cut off.
    // wells is written before bridges, yet the menu lists them by name.
    m_folder.write(folder.substr(m_folder.path().size()) + "wells.dra", "x");
    m_folder.write(folder.substr(m_folder.path().size()) + "bridges.dra", "x");
    std::vector<std::string> opened;
    FillUserLayerMenu(openLayer, project, [&](QAction* item) { opened.push_back(MenuHint(item)); });
    EXPECT_TRUE(openLayer->isEnabled());
    EXPECT_EQ(Captions(openLayer), (std::vector<std::string>{"bridges", "wells"}));
    MenuChildren(openLayer)[1]->trigger();
    EXPECT_EQ(opened, (std::vector<std::string>{folder + "wells.dra"}));
}

TEST_F(ScreenConfigMenus, CountsBeyondWhatTheFilesHoldAreCut) {
    Choose(1);
    Set("layer menu", "yes");
    Set("custom menu", "yes");
    Set("menus", "2000000000");
    Set("menu 1", "Mine");
    BuildCustomMenus(m_bar.get(), CustomMenuClick, {}, {});
    // Set has written four keys to the section. One menu for each of them plus File and Layers
    // would make six items, so eight leaves some room, while a loop over the stated count would go
    // far beyond it.
    EXPECT_LE(m_bar->actions().size(), 8) << "no more menus than the section has keys";
    FillLayersMenu(m_folder.write("big.geo", "[Map]\nlayers=2000000000\n[Map-layer 1]\nname=Roads\n"));
    // Two entries remain, as many as the file has sections. The second has no section of its own
    // to name it, so its caption is empty.
    EXPECT_EQ(Captions(LayersMenuItem()), (std::vector<std::string>{"Roads", ""}));
}

} // namespace
