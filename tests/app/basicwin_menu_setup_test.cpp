// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/MainMenuFixture.h"

#include "app/nCustom.h"
#include "layout/nPageTemplates.h"

namespace {

using menutest::MainMenuTest;

// Opens the set-up dialog and the projection editor from the main menu and checks what they leave
// in the configuration files and in the open map. Each dialog is modal and runs inside trigger(),
// so the callback that reads its caption and closes it is installed before the click. Globals that
// outlive a test, such as MapAspectRatio, are saved, set to a known value and put back at the end.
TEST_F(MainMenuTest, PreferencesOpenTheSetUpWhereOtherProgramsAreLetIn) {
    Preference("Miscellaneous:Accept commands from other programs", "boolean,no");
    QAction* item = Item("Preferences");
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());
    std::string caption;
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        // The box is found by its caption, which is also the name of the preference. It starts
        // unchecked because "no" was written above, so one click checks it and accept() has to
        // store "yes".
        for (QCheckBox* box : modal->findChildren<QCheckBox*>())
            if (box->text() == "Accept commands from other programs")
                box->click();
        static_cast<QDialog*>(modal)->accept();
    });
    item->trigger();
    EXPECT_EQ(caption, "Set up");
    EXPECT_EQ(ReadPreference("Miscellaneous:Accept commands from other programs"), "yes");
}

// Each System set up item opens "Set up" at its own page; the tool column page writes the
// default tool list when there is none yet.
TEST_F(MainMenuTest, SystemSetUpItemsOpenSetUpAtTheirPage) {
    const std::pair<const char*, const char*> rows[] = {{"UnitsAndScales", "Units and scales"},
                                                        {"ToolColumn", "Tool column"},
                                                        {"StylesLibrary", "Styles library"},
                                                        {"EditDefaultStyleSet", "Default style set"},
                                                        {"EditDefaultLegend", "Default legend"},
                                                        {"EditSymbolSets", "Symbols"},
                                                        {"EditDefaultProjection", "Default projection"}};
    std::ofstream(ConfigFolder + "projections.ini") << "[datums]\ndatums=1\n[datum 1]\nname=WGS84\nlocation=Global\n";
    for (const auto& row : rows) {
        QAction* item = Item(row.first);
        ASSERT_TRUE(item) << row.first;
        ASSERT_TRUE(item->isEnabled()) << row.first;
        std::string caption, tab;
        bool pageShown = false;
        testsupport::WhenModalShows([&](QWidget* modal) {
            caption = modal->windowTitle().toStdString();
            if (auto* tabs = modal->findChild<QTabBar*>("pages"))
                tab = tabs->tabText(tabs->currentIndex()).toStdString();
            // The right tab alone is not enough: at least one direct child of the container must
            // be visible too, so a page that stays blank fails its row.
            if (auto* container = modal->findChild<QWidget*>("container"))
                for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    pageShown |= child->isVisible();
            static_cast<QDialog*>(modal)->accept();
        });
        item->trigger();
        EXPECT_EQ(caption, "Set up") << row.first;
        EXPECT_EQ(tab, row.second) << row.first;
        EXPECT_TRUE(pageShown) << row.first;
    }
    // The default of 0 stands for a missing list, so a count above 0 proves that the list was
    // written during the loop.
    EXPECT_GT(IniDoubleOr(PathOfConfigFile(), "tools", "tools", 0), 0);
}

// After the set-up dialog a map without a style set of its own takes the default style set and
// the main configuration's datum and projection; the live editor and the selection manager take
// their preferences.
TEST_F(MainMenuTest, SetUpHandsTheNewDefaultsToAMapWithoutItsOwnStyleSet) {
    Preference("Editing:Live line options", "integer,1");
    Preference("Editing:Hide selection manager", "boolean,yes");
    std::ofstream(ConfigFolder + "ktx.stl") << "edited default styles\n";
    IniWriteText(PathOfConfigFile(), "projection", "name", "grid of the defaults");
    // Leaves the main configuration without a datum, so the map has to keep its own, while its
    // projection is replaced by the one written just above.
    IniDeleteKey(PathOfConfigFile(), "datum", "");
    const bool hiddenBefore = SelectionManagerHidden;
    // Set to the opposite of the preference written above, so that only the dialog's closing can
    // turn it on.
    SelectionManagerHidden = false;
    TMapFrame* frame = m_window->MapFrame();
    ASSERT_TRUE(frame);
    ASSERT_FALSE(frame->HasOwnStyleSet());
    IniWriteText(frame->workingCopy, "datum", "name", "the map's own datum");
    IniWriteText(frame->workingCopy, "custom box", "width", "57");
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
    Item("Preferences")->trigger();
    // The style set is found through the entry in the working copy. The first line of that file
    // must be the text written to ktx.stl above.
    const std::string own = platform::GetPrivateProfileString("Map", "style set", "", frame->workingCopy);
    std::ifstream copied(own);
    std::string line;
    std::getline(copied, line);
    EXPECT_EQ(line, "edited default styles");
    EXPECT_EQ(platform::GetPrivateProfileString("projection", "name", "", frame->workingCopy),
              "grid of the defaults");
    EXPECT_EQ(platform::GetPrivateProfileString("datum", "name", "", frame->workingCopy),
              "the map's own datum")
        << "a section the main configuration lacks stays the map's";
    ASSERT_TRUE(frame->EditingState());
    EXPECT_EQ(frame->EditingState()->lineOption, 1);
    EXPECT_TRUE(SelectionManagerHidden);
    SelectionManagerHidden = hiddenBefore;
    ASSERT_TRUE(frame->CustomBox());
    EXPECT_GE(frame->CustomBox()->width(), 57) << "the tool box is loaded again";
    EXPECT_EQ(frame->CustomBox()->height(), m_window->contentsRect().height());
}

// A screen template chosen in the set-up dialog shapes the map when it closes.
TEST_F(MainMenuTest, SetUpAppliesANewScreenTemplate) {
    std::filesystem::create_directories(PageTemplatesFolder());
    std::ofstream(PageTemplateFile("wide screen"))
        << "[project]\ntype=page\n[Map]\nboxes=1\n[Map-box 1]\ntype=map\nwidth mm=200\nheight mm=100\n";
    const double before = MapAspectRatio;
    // No template gives a ratio of 0, so whatever is found later was set while the dialog closed.
    // The template's map box is 200 by 100 mm, a width twice its height.
    MapAspectRatio = 0;
    testsupport::WhenModalShows([](QWidget* modal) {
        // The setting changes while the dialog is open, as a choice on its page would change it,
        // so it differs from what was there when the dialog came up.
        IniWriteText(PathOfConfigFile(), "default", "screen template", "wide screen");
        static_cast<QDialog*>(modal)->accept();
    });
    Item("Preferences")->trigger();
    EXPECT_GT(MapAspectRatio, 1.5);
    EXPECT_DOUBLE_EQ(MapAspectRatio, ScreenTemplateAspect());
    IniDeleteKey(PathOfConfigFile(), "default", "screen template");
    MapAspectRatio = before;
}

// Command 1170 shapes the map by the open project's template when it asks for one on the
// screen, and by the screen template otherwise.
TEST_F(MainMenuTest, CommandElevenSeventyAppliesTheScreenTemplate) {
    std::filesystem::create_directories(PageTemplatesFolder());
    std::ofstream(PageTemplateFile("tall screen"))
        << "[project]\ntype=page\n[Map]\nboxes=1\n[Map-box 1]\ntype=map\nwidth mm=100\nheight mm=200\n";
    TMapFrame* frame = m_window->MapFrame();
    ASSERT_TRUE(frame && !frame->workingCopy.empty());
    const double before = MapAspectRatio;
    IniWriteText(PathOfConfigFile(), "default", "screen template", "tall screen");
    MapAspectRatio = 0;
    // The command is sent, not posted, so it has been carried out when the call returns and the
    // ratio can be read at once: 100 mm / 200 mm = 0.5.
    platform::SendMessage(m_window->MessageHandle(), InternalCommandMessage, 1170, 0);
    EXPECT_DOUBLE_EQ(MapAspectRatio, 0.5);

    std::ofstream(PageTemplateFile("own page"))
        << "[project]\ntype=page\n[Map]\nboxes=1\n[Map-box 1]\ntype=map\nwidth mm=300\nheight mm=100\n";
    IniWriteText(frame->workingCopy, "Project", "template", "own page");
    IniWriteText(frame->workingCopy, "Project", "template active", "yes");
    // Now the project names a template, has it active and wants it on the screen. Its box of 300
    // by 100 mm gives 3.0, although the screen template in the main configuration would still give
    // 0.5.
    IniWriteText(frame->workingCopy, "Project", "screen for template", "yes");
    platform::SendMessage(m_window->MessageHandle(), InternalCommandMessage, 1170, 0);
    EXPECT_DOUBLE_EQ(MapAspectRatio, 3.0);

    IniDeleteKey(frame->workingCopy, "Project", "screen for template");
    IniDeleteKey(PathOfConfigFile(), "default", "screen template");
    MapAspectRatio = before;
}

// The latitude and longitude utilities open the projection editor on a new projection, which
// OK stores under the next number.
TEST_F(MainMenuTest, CreateProjectionOpensTheProjectionEditor) {
    const std::string settings = ConfigFolder + "projections.ini";
    // One projection is stored already, so the new one has to take number 2: the count goes from 1
    // to 2 and a section "projection 2" appears.
    std::ofstream(settings) << "[datums]\ndatums=1\n[datum 1]\nname=WGS84\nlocation=Global\n"
                               "[projections]\nprojections=1\n[projection 1]\nname=old\n";
    QAction* item = Item("CreateProjection");
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());
    std::string caption;
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    item->trigger();
    EXPECT_EQ(caption, "Edit projection");
    EXPECT_EQ(platform::GetPrivateProfileString("projections", "projections", "", settings), "2");
    EXPECT_TRUE(platform::ProfileSectionExists(settings, "projection 2"));
}

} // namespace
