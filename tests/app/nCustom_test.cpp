// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nCustom.h"

#include "app/dMouse.h"
#include "app/nMapBut.h"
#include "app/nMapFrame.h"
#include "app/nScreenConfig.h"
#include "base/nDefault.h"
#include "platform/Profile.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ImageCompare.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <string>
#include <vector>

namespace {

// Tests the custom box beside the map, from the tool list in the configuration file to the
// finished widget. ToolColumnOf turns a list into modes and gaps, PlaceToolColumn gives the
// buttons their heights, and TCustom loads a project file to lay out title, scroll box, items and
// buttons. The tests write the files and preferences first and load the box afterwards, since a
// load works from what is stored at that moment. The last test lets a map frame run the box.
constexpr int32_t kGap = TtoolColumnEntry::kToolGap;

// Keeps the order and leaves the gaps in as kGap, so a single comparison checks the buttons, their
// order and the spacing.
std::vector<int32_t> Modes(const std::vector<TtoolColumnEntry>& column) {
    std::vector<int32_t> modes;
    for (const TtoolColumnEntry& entry : column)
        modes.push_back(entry.mode);
    return modes;
}

class CustomBoxTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ConfigFileOverride.clear();
        // The configuration in use is remembered between calls. It is forgotten here and again in
        // TearDown, so no test sees the one chosen by another.
        ForgetScreenConfiguration();
        // The tests of this class never write this file, so no quit lock is set and the corner
        // press further down can close the program at once.
        SetQuitLockFileForTests(path("quitlock.ini"));
        // Loading a box changes this global width, so it is saved here and restored in TearDown.
        m_savedWidth = CustomBoxWidth;
    }
    void TearDown() override {
        CustomBoxWidth = m_savedWidth;
        SetQuitLockFileForTests("");
        ForgetScreenConfiguration();
        AppTest::TearDown();
    }
    std::string MainIni() { return PathOfConfigFile(); }
    void Icons(bool shown) { WritePreference("Screen:Show tool bar icons", kPreferenceBoolean, shown); }
    void Configuration(int number) {
        WritePreference("Screen:Configuration", kPreferenceConfig, int64_t{number});
        // The number just written takes effect only once the remembered configuration is dropped.
        ForgetScreenConfiguration();
    }
    // A working copy with a [custom box] of the width and further lines.
    std::string Project(int width, const std::string& more = "") {
        // Further lines continue the [custom box] section until they open one of their own:
        // "icons=1" becomes a key of the box, while "[Map]" starts a new section.
        return m_folder.write("KT1.geo", "[Project]\ntype=map\n[custom box]\nwidth=" + std::to_string(width) +
                                             "\ntitle=Survey\n" + more);
    }
    int m_savedWidth = 0;
};

TEST_F(CustomBoxTest, AMissingToolListGetsTheDefaultListWrittenFirst) {
    const std::vector<int32_t> expected = {2, 1, 5, 6, 3, kGap, 21, 20, 22, 25, 31, 60, 66, kGap, 61, 62, 64};
    EXPECT_EQ(Modes(ToolColumnOf(MainIni(), 0)), expected);
    // These entries exist only because ToolColumnOf ran first and wrote them. The count of 17
    // includes the two gaps, each stored as "-", so tool 6 is the first gap.
    EXPECT_EQ(platform::GetPrivateProfileString("tools", "tools", "", MainIni()), "17");
    EXPECT_EQ(platform::GetPrivateProfileString("tools", "tool 1", "", MainIni()), "Pan by dragging");
    EXPECT_EQ(platform::GetPrivateProfileString("tools", "tool 6", "", MainIni()), "-");
    EXPECT_EQ(platform::GetPrivateProfileString("tools", "tool 17", "", MainIni()), "Snap");
    // A list of its own is kept as it is.
    m_folder.write("ktd.ini", "[tools]\ntools=2\ntool 1=Line\ntool 2=Text\n");
    EXPECT_EQ(Modes(ToolColumnOf(MainIni(), 0)), (std::vector<int32_t>{20, 23}));
}

// An unknown caption gives the no-tool button; gaps in a row add up; a gap at the start moves
// the first button down.
TEST_F(CustomBoxTest, ColumnPlacesButtonsWithTheirGaps) {
    m_folder.write("ktd.ini", "[tools]\ntools=6\ntool 1=-\ntool 2=Pan by dragging\ntool 3=-\ntool 4=-\n"
                              "tool 5=Zoom to box\ntool 6=Digging tool\n");
    // The column starts at 0 with buttons 28 high and gaps of 5. The leading gap puts the first
    // button at 5; it ends at 33, two gaps bring the next to 43, and the last follows directly at
    // 71.
    const std::vector<TtoolButtonPlace> places = PlaceToolColumn(ToolColumnOf(MainIni(), 0), 0, 28);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].mode, 2);
    EXPECT_EQ(places[0].top, 5);
    EXPECT_EQ(places[1].mode, 1);
    EXPECT_EQ(places[1].top, 5 + 28 + 10);
    EXPECT_EQ(places[2].mode, 13);
    EXPECT_EQ(places[2].top, 5 + 28 + 10 + 28);
}

TEST_F(CustomBoxTest, EachConfigurationHasItsColumn) {
    platform::WritePrivateProfileString("Configuration 5", "tools", "1", MainIni());
    platform::WritePrivateProfileString("Configuration 5", "tool 1", "Note", MainIni());
    // Configurations 5 and 6 get the same list of one button. Only this key differs, so it alone
    // accounts for the empty column of 6.
    platform::WritePrivateProfileString("Configuration 5", "custom tools", "Yes", MainIni());
    platform::WritePrivateProfileString("Configuration 6", "tools", "1", MainIni());
    platform::WritePrivateProfileString("Configuration 6", "tool 1", "Note", MainIni());
    struct Row {
        int configuration;
        std::vector<int32_t> modes;
    };
    const Row rows[] = {
        {5, {31}},
        {6, {}}, // its list is not switched on, and a user configuration has no default column
        {1001, {2, 1, kGap, 5, 6, kGap, 3, kGap, 21, 20, 22, 25, 31, kGap, 60}},
        {1002, {2, 1, kGap, 5, 6, kGap, 3, kGap}},
        {1003, {}},
        {1005, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Modes(ToolColumnOf(MainIni(), row.configuration)), row.modes) << row.configuration;
    // Entries with visibility 1 are the editing tools. Of the eleven buttons of 1001, five are
    // also in 1002's column, which leaves six.
    int editingTools = 0;
    for (const TtoolColumnEntry& entry : ToolColumnOf(MainIni(), 1001))
        editingTools += entry.visibility == 1 ? 1 : 0;
    EXPECT_EQ(editingTools, 6);
}

// A width of 0 hides the box even with icons; otherwise the icons add a column of buttons at
// the right, and the title and scroll box take the rest.
TEST_F(CustomBoxTest, WidthDecidesWhetherTheBoxShowsAndWhereItsPartsLie) {
    QWidget owner;
    owner.resize(400, 500);
    TCustom box(&owner);
    box.resize(0, 500);
    Icons(true);
    box.Load(Project(0));
    EXPECT_FALSE(box.isVisibleTo(&owner));
    EXPECT_EQ(CustomBoxWidth, 0);

    box.Load(Project(60));
    EXPECT_TRUE(box.isVisibleTo(&owner));
    // The column of buttons adds 38 to the project's 60. The title and the scroll box keep the 60,
    // and the buttons start at x 60.
    EXPECT_EQ(box.width(), 98);
    EXPECT_EQ(CustomBoxWidth, 98);
    EXPECT_EQ(box.TitlePanel->width(), 60);
    EXPECT_EQ(box.TitlePanel->text().toStdString(), "Survey");
    EXPECT_EQ(box.Scroll->width(), 60);
    // The default list has 17 entries, two of them gaps, so 15 buttons remain. Button 5 is the
    // first one after a gap: five buttons of 28 and a gap of 5 put it at 145.
    ASSERT_EQ(box.ToolButtons().size(), 15u);
    EXPECT_EQ(box.ToolButtons()[0]->x(), 60);
    EXPECT_EQ(box.ToolButtons()[0]->command, 2);
    EXPECT_EQ(box.ToolButtons()[0]->caption, "Pan");
    EXPECT_EQ(box.ToolButtons()[5]->y(), 5 * 28 + 5) << "the first gap";

    Icons(false);
    box.Load(Project(60));
    EXPECT_EQ(box.width(), 60);
    EXPECT_EQ(box.Scroll->width(), 60);
    EXPECT_TRUE(box.ToolButtons().empty());

    // A negative width counts as 0 and hides the box.
    box.SetWidth(-5);
    EXPECT_EQ(box.width(), 0);
    EXPECT_FALSE(box.isVisibleTo(&owner));
}

TEST_F(CustomBoxTest, IconsOfOneOrMoreLeaveOutTheToolButtons) {
    Icons(true);
    QWidget owner;
    TCustom box(&owner);
    box.Load(Project(40, "icons=1\n"));
    EXPECT_TRUE(box.ToolButtons().empty());
    // The width still includes the 38 of the button column, 40 + 38, although no buttons were
    // made.
    EXPECT_EQ(box.width(), 78);
}

// A tool button posts its mode, then 1140 so that the menus check the tool; highlighting a
// mode presses its button only.
TEST_F(CustomBoxTest, ToolButtonsPostTheirModeAndFollowTheTool) {
    Icons(true);
    QWidget owner;
    TCustom box(&owner);
    box.Load(Project(10));
    TmapBut* line = nullptr;
    // The button is looked up by its command and not by its position, so the test does not depend
    // on the order of the default list.
    for (TmapBut* button : box.ToolButtons())
        if (button->command == 20)
            line = button;
    ASSERT_TRUE(line);
    QTest::mouseClick(line, Qt::LeftButton);
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{20, 0}, {1140, 20}}));

    box.HighlightTool(2);
    for (TmapBut* button : box.ToolButtons())
        EXPECT_EQ(button->pressedOffset, button->command == 2 ? 1 : 0) << button->command;
    // No button has mode 99, so this releases the button pressed before and presses none.
    box.HighlightTool(99);
    for (TmapBut* button : box.ToolButtons())
        EXPECT_EQ(button->pressedOffset, 0) << button->command;
}

TEST_F(CustomBoxTest, ConfigurationsShowTheButtonsOfTheirClass) {
    Icons(true);
    // The configuration has to be set before the load, which chooses the column: 1001 gives 11
    // buttons and not the 15 of the default list.
    Configuration(1001);
    QWidget owner;
    TCustom box(&owner);
    box.Load(Project(10));
    ASSERT_EQ(box.ToolButtons().size(), 11u);
    const auto shown = [&] {
        int count = 0;
        // The owner is never shown, so isVisible would be false for every button. isVisibleTo
        // tells whether a button would show once the box does.
        for (TmapBut* button : box.ToolButtons())
            count += button->isVisibleTo(&box) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(shown(), 11);
    // Changing the configuration hides or shows buttons without loading again. All eleven stay in
    // ToolButtons, so the count can return to 11.
    box.SetConfiguration(1002);
    EXPECT_EQ(shown(), 5) << "the editing tools are the editing configuration's";
    box.SetConfiguration(0);
    EXPECT_EQ(shown(), 11);
}

// On the clean screen of the viewing configurations the box carries the minimise and exit
// buttons above its tools.
TEST_F(CustomBoxTest, CleanScreenViewingPutsMinimiseAndExitAboveTheTools) {
    Icons(true);
    Configuration(1002);
    QWidget owner;
    TCustom box(&owner);
    box.Load(Project(10));
    EXPECT_FALSE(box.MinimiseButton()->isVisibleTo(&box));
    EXPECT_EQ(box.ToolButtons()[0]->y(), 0);
    box.SetCleanScreen(true);
    // The box is loaded again after the switch to the clean screen. The tools then start at 19
    // instead of 0, below the minimise and exit buttons.
    box.Load(Project(10));
    EXPECT_TRUE(box.MinimiseButton()->isVisibleTo(&box));
    EXPECT_TRUE(box.ExitButton()->isVisibleTo(&box));
    EXPECT_EQ(box.ExitButton()->command, 1001);
    EXPECT_EQ(box.MinimiseButton()->command, 8624);
    EXPECT_EQ(box.ToolButtons()[0]->y(), 19);
}

TEST_F(CustomBoxTest, PositionTextsAreSplitIntoEastAndNorth) {
    QWidget owner;
    TCustom box(&owner);
    using Texts = std::vector<std::pair<int, std::string>>;
    // Reduces the strip's texts to pairs of position and text, which can be compared as a whole.
    const auto texts = [&] {
        Texts all;
        for (const TCustom::TstripText& text : box.StripTexts())
            all.emplace_back(text.x, text.text);
        return all;
    };
    // The comma splits the position: each part is trimmed, gets its direction and has its own
    // place, with the scale third. A position without a comma stays whole at 5, and each call
    // replaces the texts of the one before.
    box.ShowPosition("4512.5,  67890.0 ", "1: 2,500");
    EXPECT_EQ(texts(), (Texts{{0, "4512.5 East"}, {12, "67890.0 North"}, {24, "1: 2,500"}}));
    box.ShowPosition("51.5N 0.1W", "");
    EXPECT_EQ(texts(), (Texts{{5, "51.5N 0.1W"}}));
    box.ShowText("Scale:  1: 500");
    EXPECT_EQ(texts(), (Texts{{12, "Scale:  1: 500"}}));
}

TEST_F(CustomBoxTest, ProjectItemsFillTheScrollBox) {
    m_folder.write("notes.txt", "Gauge readings\nevery hour");
    QWidget owner;
    owner.resize(300, 400);
    TCustom box(&owner);
    box.resize(100, 400);
    // The item types are written as "Button", "TEXT" and "text" to show that their case does not
    // matter.
    box.Load(Project(100, "items=3\n[custom box-item 1]\ntype=Button\ncaption=Survey points\n"
                          "[custom box-item 2]\ntype=TEXT\nfilename=notes.txt\n"
                          "[custom box-item 3]\ntype=text\nfilename=notes.txt\n"));
    QWidget* content = box.Scroll->widget();
    ASSERT_TRUE(content);
    const QList<QPushButton*> buttons = content->findChildren<QPushButton*>();
    const QList<QTextEdit*> texts = content->findChildren<QTextEdit*>();
    ASSERT_EQ(buttons.size(), 1);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(buttons[0]->text().toStdString(), "Survey points");
    EXPECT_EQ(buttons[0]->geometry(), QRect(0, 0, 100, 24));
    EXPECT_EQ(texts[0]->toPlainText().toStdString(), "Gauge readings\nevery hour");
    // Items are stacked with 2 pixels between them: the button takes 0 to 24, the first text
    // starts at 26 and is 98 high, and the second starts at 126.
    EXPECT_EQ(texts[0]->geometry(), QRect(0, 26, 100, 98));
    EXPECT_EQ(texts[1]->y(), 126);
    EXPECT_GE(texts[1]->height(), 98);
    EXPECT_EQ(texts[1]->y() + texts[1]->height(), box.Scroll->height()) << "the last fills the rest";
}

TEST_F(CustomBoxTest, ARichTextItemShowsItsFormatting) {
    m_folder.write("notes.rtf", "{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}\\pard {\\b Gauge} readings\\par "
                                "\\pard\\qc every hour\\par}");
    QWidget owner;
    owner.resize(300, 400);
    TCustom box(&owner);
    box.resize(100, 400);
    box.Load(Project(100, "items=1\n[custom box-item 1]\ntype=text\nfilename=notes.rtf\n"));
    const QList<QTextEdit*> texts = box.Scroll->widget()->findChildren<QTextEdit*>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0]->toPlainText().toStdString(), "Gauge readings\nevery hour");
    QTextCursor cursor(texts[0]->document());
    // A cursor reports the format of the character before it. Position 1 therefore reads the bold
    // "G", and position 8 the "e" of "readings", which is past the bold word.
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(8);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Normal);
    // The mask keeps only the horizontal part of the alignment, so a vertical flag cannot upset
    // the comparison.
    EXPECT_EQ(texts[0]->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
}

// The bottom-left corner is the quit lock's: without a lock set it closes the program.
TEST_F(CustomBoxTest, APressInTheBottomLeftCornerGoesThroughTheQuitLock) {
    QWidget owner;
    owner.resize(200, 300);
    TCustom box(&owner);
    box.resize(50, 300);
    box.Load(Project(50));
    // The size is set once more after the load, so that the corner below is reckoned from a known
    // height of 300.
    box.resize(50, 300);
    // A press in the middle posts nothing, which shows that the place of the press decides and not
    // the press alone.
    QTest::mousePress(box.Scroll->viewport(), Qt::LeftButton, {}, QPoint(20, 150));
    EXPECT_TRUE(PostedCommands().empty());
    // The corner is given in the box's coordinates, 3 from the left and 4 above the bottom edge,
    // and mapped because the viewport receives the press.
    const QPoint corner = box.Scroll->viewport()->mapFrom(&box, QPoint(3, 296));
    QTest::mousePress(box.Scroll->viewport(), Qt::LeftButton, {}, corner);
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{1001, 0}}));
}

TEST_F(CustomBoxTest, BoxLooksAsBefore) {
    Icons(true);
    QWidget owner;
    owner.resize(120, 560);
    TCustom box(&owner);
    box.resize(0, 560);
    box.Load(Project(60, "items=1\n[custom box-item 1]\ntype=button\ncaption=Gauges\n"));
    // The width that the load worked out is kept, and only the height is fixed to that of the
    // golden picture.
    box.resize(box.width(), 560);
    box.HighlightTool(21);
    box.ShowPosition("4512.5, 67890.0", "");
    owner.show();
    QApplication::processEvents();
    EXPECT_EQ(
        testsupport::GoldenMismatch(box.grab().toImage(), std::string(KTX_APP_TEST_DATA) + "/custom_box.png"),
        "");
}

// The map frame makes the box beside itself, loads it with each project, moves right of it,
// tells it the tool and, on the viewing screens, gives it the position and scale.
TEST_F(CustomBoxTest, TheMapFrameKeepsItsBoxBesideIt) {
    Icons(true);
    QWidget owner;
    owner.resize(640, 480);
    TMapFrame frame(&owner);
    TCustom* box = frame.CustomBox();
    ASSERT_TRUE(box);
    // The box is a child of the frame's owner and not of the frame, so the two can lie side by
    // side.
    EXPECT_EQ(box->parentWidget(), &owner);
    frame.OpenProject(Project(60, "[Map]\nlayers=0\n"), 1, 0);
    owner.show();
    QApplication::processEvents();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->geometry(), QRect(0, 0, 98, 480));
    // Box and map share the owner's width without overlap: 98 for the box and 542 for the map make
    // 640.
    EXPECT_EQ(frame.x(), 98);
    EXPECT_EQ(frame.width(), 640 - 98);

    frame.DoCommand(21, 0);
    for (TmapBut* button : box->ToolButtons())
        EXPECT_EQ(button->pressedOffset, button->command == 21 ? 1 : 0) << button->command;

    // The position reaches the box only on a viewing screen, so the configuration is changed
    // before the cursor is set and shown.
    frame.SetScreenConfiguration(1002);
    frame.cursorX = 4512.5;
    frame.cursorY = 67890;
    frame.ShowCursorPosition();
    // At least two texts must exist before the first two are looked at by index.
    ASSERT_GE(box->StripTexts().size(), 2u);
    EXPECT_NE(box->StripTexts()[0].text.find(" East"), std::string::npos);
    EXPECT_NE(box->StripTexts()[1].text.find(" North"), std::string::npos);

    // A project without a box of its own gives the map the whole width.
    frame.OpenProject(m_folder.write("plain.geo", "[Project]\ntype=map\n[Map]\nlayers=0\n"), 1, 0);
    QApplication::processEvents();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(frame.x(), 0);
    EXPECT_EQ(frame.width(), 640);
}

} // namespace
