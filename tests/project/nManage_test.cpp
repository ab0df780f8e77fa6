// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nManage.h"

#include "app/nScreenConfig.h"
#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nScale.h"
#include "base/nTypes_colours.h"
#include "platform/Profile.h"
#include "tests/project/ProjectFixture.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <functional>

namespace {

using projecttest::ProjectTest;

// Tests the on-screen layer manager: its layout, the menus of its buttons, and the actions that
// edit the project file and post commands. Most tests write the three-layer project (roads, photo,
// rivers), hand it to the manager and then check two results, the file through the helpers here
// and the recorded commands through Posted. Layers are numbered from 1 while the list of buttons
// starts at 0, so layer 3 is button 2. The menu tests send mouse and key events directly, with
// positions converted to the button's own coordinates.
std::string Key(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

// Trusts the count in the "Map" section and reads that many layers. The count has to be present
// and numeric, since std::stoi throws otherwise. Sections beyond the count are not noticed here,
// which is why LayerSectionCount looks at the file separately.
std::vector<std::string> Names(const std::string& file) {
    std::vector<std::string> names;
    const int count = std::stoi(Key(file, "Map", "layers"));
    for (int n = 1; n <= count; ++n)
        names.push_back(Key(file, "Map-layer " + std::to_string(n), "name"));
    return names;
}

// Counts by prefix, so "Map" itself is left out. A section left behind by a removal shows up here
// even if the stored count is right.
int LayerSectionCount(const std::string& file) {
    int count = 0;
    for (const auto& name : platform::GetPrivateProfileSectionNames(file))
        count += name.rfind("Map-layer", 0) == 0;
    return count;
}

// Reduces a menu to its codes, so that a comparison covers which rows there are and their order
// but not captions or check marks.
std::vector<int> Codes(const std::vector<Tlaymenuitem>& items) {
    std::vector<int> codes;
    for (const auto& item : items)
        codes.push_back(item.code);
    return codes;
}

class ManagerTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        m_frame = std::make_unique<QWidget>();
        m_frame->resize(400, 600);
        // The standard screen configuration with the on-screen layer manager switched on.
        WritePreference("Screen:use on-screen layer manager", kPreferenceBoolean, true);
        // The preference is written before this because the constructor already reads whether the
        // manager is in use. The frame is the parent and owns the manager, so the pointer is not
        // deleted on its own.
        m_manager = new Tmanager(m_frame.get());
        m_manager->setGeometry(0, 0, 17, 600);
    }
    void TearDown() override {
        // Destroys the manager and its buttons with the frame, before the base fixture is torn
        // down. m_manager must not be used after this.
        m_frame.reset();
        ProjectTest::TearDown();
    }
    std::unique_ptr<QWidget> m_frame;
    Tmanager* m_manager = nullptr;
};

// One action with its expected outcome: the layer names in file order afterwards, and the posted
// commands as "command:parameter", such as "1131:2" for the set-up of layer 2.
struct ActionCase {
    const char* label;
    int layer;
    int code;
    std::vector<std::string> names;
    std::vector<std::string> posted;
};

TEST_F(ManagerTest, IsInUseAsTheScreenConfigurationSays) {
    ForgetScreenConfiguration();
    WritePreference("Screen:Configuration", kPreferenceConfig, int64_t{0});
    for (const bool use : {false, true}) {
        WritePreference("Screen:use on-screen layer manager", kPreferenceBoolean, use);
        // A fresh manager for each value, since the preference is read on construction. It leaves
        // the frame's children again when it goes out of scope.
        const Tmanager manager(m_frame.get());
        EXPECT_EQ(manager.notInUse, !use) << use;
        EXPECT_EQ(manager.IsShown(), use) << use;
    }
    // A reduced configuration uses it whatever the preference says.
    ForgetScreenConfiguration();
    WritePreference("Screen:Configuration", kPreferenceConfig, int64_t{1002});
    WritePreference("Screen:use on-screen layer manager", kPreferenceBoolean, false);
    // Set to the wrong value first, so that the check below shows that ReadInUse really changed
    // it.
    m_manager->notInUse = true;
    m_manager->ReadInUse();
    EXPECT_FALSE(m_manager->notInUse);
    // The reduced configuration is dropped again so that it does not carry over into later tests.
    ForgetScreenConfiguration();
}

TEST_F(ManagerTest, LayerActionsWriteTheSectionsAndPostTheCommands) {
    // Clearing layer 2 moves rivers down into its number, so no gap is left in the numbering.
    // Moving up swaps a layer with the next higher number, moving down with the next lower one.
    // Set-up, style set and copy only post a command and leave the file's order alone, and an
    // unknown code does nothing at all.
    const std::vector<ActionCase> cases = {
        {"clear", 2, LayerActionClear, {"roads", "rivers"}, {"1041:0", "8689:1", "1108:0"}},
        {"move up", 1, LayerActionMoveUp, {"photo", "roads", "rivers"}, {"1041:0", "1108:0"}},
        {"move down", 3, LayerActionMoveDown, {"roads", "rivers", "photo"}, {"1041:0", "1108:0"}},
        {"set up", 2, LayerActionSetUp, {"roads", "photo", "rivers"}, {"1131:2"}},
        {"style set", 2, LayerActionStyleSet, {"roads", "photo", "rivers"}, {"1134:2"}},
        {"copy to live", 1, LayerActionCopyToLive, {"roads", "photo", "rivers"}, {"8690:1"}},
        {"unknown code", 1, -5, {"roads", "photo", "rivers"}, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        m_posted.clear();
        // Every row starts from a newly written project and an empty list of commands, as the
        // actions before it have changed both.
        const std::string project = Project(projecttest::ThreeLayers());
        m_manager->SetProject(project);
        m_manager->LayerAction(row.layer, row.code);
        EXPECT_EQ(Names(project), row.names);
        // The renumbering must not leave the old last section behind: after clearing one of three
        // layers, two sections remain.
        EXPECT_EQ(LayerSectionCount(project), static_cast<int>(row.names.size()));
        EXPECT_EQ(Posted(), row.posted);
        EXPECT_EQ(m_manager->LayerCount(), static_cast<int>(row.names.size()));
    }
}

TEST_F(ManagerTest, HideAndHitableToggleOnEachCall) {
    const std::string project = Project(projecttest::ThreeLayers());
    m_manager->SetProject(project);
    m_manager->LayerAction(1, LayerActionHide);
    EXPECT_EQ(Key(project, "Map-layer 1", "hidden"), "yes");
    m_manager->LayerAction(1, LayerActionHide);
    EXPECT_EQ(Key(project, "Map-layer 1", "hidden"), "no");
    m_manager->LayerAction(3, LayerActionHitable);
    // The layer counts as hit-able at the start, so the first call switches it off.
    EXPECT_EQ(Key(project, "Map-layer 3", "hit-able"), "no");
    // A toggle called directly posts no "1108:0". In the menu tests that command follows when the
    // menu closes, so several toggles can share one redraw.
    EXPECT_EQ(Posted(),
              (std::vector<std::string>{"1041:0", "8689:1", "1041:0", "8689:1", "1041:0", "8689:3"}));
}

TEST_F(ManagerTest, RemoveAllLeavesNoLayers) {
    const std::string project = Project(projecttest::ThreeLayers());
    m_manager->SetProject(project);
    // The action concerns all layers, so the layer number is given as 0.
    m_manager->LayerAction(0, LayerActionRemoveAll);
    EXPECT_EQ(Key(project, "Map", "layers"), "0");
    EXPECT_EQ(LayerSectionCount(project), 0);
    EXPECT_EQ(m_manager->LayerCount(), 0);
    EXPECT_EQ(Posted(), (std::vector<std::string>{"1041:0", "1108:0"}));
}

TEST_F(ManagerTest, RebuildFillsTheSharedNamesAndFindLayerIsCaseSensitive) {
    const std::string project = Project(projecttest::ThreeLayers());
    m_manager->SetProject(project);
    EXPECT_EQ(UiSharedTexts, (std::vector<std::string>{"roads", "photo", "rivers"}));
    // The result is the layer number counted from 1, and -1 means not found.
    EXPECT_EQ(m_manager->FindLayer("rivers"), 3);
    EXPECT_EQ(m_manager->FindLayer("Rivers"), -1);
    EXPECT_EQ(m_manager->FirstMetafileLayer(), -1);
    // A manager that is not in use has no buttons to search, so FindLayer fails even for a name
    // that is in the project. The shared names still hold all three layers, as they do not depend
    // on the buttons.
    m_manager->notInUse = true;
    m_manager->Rebuild();
    EXPECT_EQ(m_manager->FindLayer("rivers"), -1);
    EXPECT_TRUE(m_manager->Buttons().empty());
    EXPECT_EQ(UiSharedTexts.size(), 3u);
}

TEST_F(ManagerTest, ButtonsStackFromTheBottomWithTextHeights) {
    const std::string project = Project(projecttest::ThreeLayers());
    m_manager->SetProject(project);
    const auto& buttons = m_manager->Buttons();
    // Three layer buttons and the file button, which comes last in the list.
    ASSERT_EQ(buttons.size(), 4u);
    const QFontMetrics metrics(ManagerCaptionFont());
    // Walks up from the lower edge of the panel: layer 1 stands at the bottom, and each button has
    // to end exactly where the one below it begins.
    int bottom = m_manager->height();
    for (int i = 0; i < 3; ++i) {
        // The caption runs along the button's height, so the height is the width of the text in
        // the caption font plus a scaled margin of 20.
        const int expected =
            ScaledPixels(20) + metrics.horizontalAdvance(QString::fromStdString(buttons[i]->Caption()));
        EXPECT_EQ(buttons[i]->height(), expected);
        EXPECT_EQ(buttons[i]->y() + buttons[i]->height(), bottom);
        EXPECT_EQ(buttons[i]->width(), ScaledItemHeight() - 1);
        bottom = buttons[i]->y();
    }
    EXPECT_EQ(buttons[3]->section, "file");
    EXPECT_LT(buttons[3]->y(), bottom);
    EXPECT_TRUE(m_manager->ProjectHasLayers());
    // Anchored to the bottom: a taller panel moves the stack down with its edge, also when the
    // panel was hidden while it grew.
    const int firstTop = buttons[0]->y();
    m_manager->resize(m_manager->width(), m_manager->height() + 50);
    m_frame->show();
    EXPECT_EQ(buttons[0]->y(), firstTop + 50);
    m_manager->resize(m_manager->width(), m_manager->height() - 20);
    // Grown by 50 and then shrunk by 20, the stack is 30 below its first place. This second change
    // happens while the panel is visible.
    EXPECT_EQ(buttons[0]->y(), firstTop + 30);
}

TEST(ManagerMenus, LayerEntriesAreRemovedFromTheMainWindowMenus) {
    testsupport::QtTestApp();
    QMenu current;
    for (const char* caption : {"Open", "Save", "roads", "photo", "rivers", "Close", "Exit"})
        current.addAction(caption);
    Tmanager::ClearMenuLayerItems(&current);
    // Seven entries less the three layer names leave four, and "Close" moves up to index 2. The
    // program's own entries before and after the layers have to stay.
    ASSERT_EQ(current.actions().size(), 4);
    EXPECT_EQ(current.actions().at(2)->text(), "Close");
    QMenu popup;
    for (const char* caption : {"a", "b", "c", "d", "roads", "photo"})
        popup.addAction(caption);
    popup.addSeparator();
    popup.addAction("Properties");
    Tmanager::ClearPopupLayerItems(&popup);
    // Eight entries including the separator lose the two layer names, so the separator moves from
    // index 6 to index 4.
    ASSERT_EQ(popup.actions().size(), 6);
    EXPECT_TRUE(popup.actions().at(4)->isSeparator());
}

TEST(ManagerLayout, ManyButtonsShrinkEvenlyAndStayClosed) {
    int runningTop = 0;
    // Three buttons of 50 in a panel of 200 leave 50 at the top, more than the 30 wanted, so they
    // keep their height and the first one starts at 200 - 50 = 150.
    auto places = StackLayerButtons({50, 50, 50}, 200, 30, runningTop);
    EXPECT_EQ(runningTop, 50);
    EXPECT_EQ(places[0].top, 150);
    places = StackLayerButtons({50, 50, 50}, 120, 30, runningTop);
    // 30 pixels short at the top and 30 wanted: each button loses 20.
    EXPECT_EQ(runningTop, 30);
    // The shrunk buttons are three times 30, from 120 up to 30, without a gap or an overlap
    // between them.
    int bottom = 120;
    for (const auto& place : places) {
        EXPECT_EQ(place.height, 30);
        EXPECT_EQ(place.top + place.height, bottom);
        bottom = place.top;
    }
}

// The codes are written out as numbers, so a changed constant is noticed as well as a changed
// order. Of the two move rows, -6 is missing for the top layer and -7 for the bottom one; the
// layer between them has both.
TEST_F(ManagerTest, MenuRowsFollowTheLayerKindAndPosition) {
    const std::string project = Project(projecttest::ThreeLayers());
    // Layer 1, a drawing: no "move layer down".
    EXPECT_EQ(Codes(LayerMenuItems(project, 1, 3)),
              (std::vector<int>{MenuKindTitle, -12, -8, -10, MenuKindSeparator, -6, -2, -3}));
    // Layer 2, an image: no "hit-able".
    EXPECT_EQ(Codes(LayerMenuItems(project, 2, 3)),
              (std::vector<int>{MenuKindTitle, -12, MenuKindSeparator, -6, -7, -2, -3}));
    // Layer 3, the top: no "move layer up"; its checks come from the file.
    const auto top = LayerMenuItems(project, 3, 3);
    EXPECT_EQ(Codes(top), (std::vector<int>{MenuKindTitle, -12, -8, -10, MenuKindSeparator, -7, -2, -3}));
    EXPECT_EQ(top[0].caption, "rivers");
    // Row 2 has the code -8 and row 6 the code -2, which is the hide row. Both show the state
    // stored for layer 3.
    EXPECT_TRUE(top[2].checked);
    EXPECT_TRUE(top[6].checked);
    EXPECT_EQ(Codes(FileMenuItems(false)),
              (std::vector<int>{MenuKindTitle, 1000, 1003, 1134, MenuKindSeparator, 10050}));
    // The flag adds one row, 1108, between 1003 and 1134; everything else keeps its place.
    EXPECT_EQ(Codes(FileMenuItems(true)),
              (std::vector<int>{MenuKindTitle, 1000, 1003, 1108, 1134, MenuKindSeparator, 10050}));
}

// Being hit-able changes the icon of types 1 and 90 from 0 to 4. For type 4 the depth decides: 1
// gives icon 2 and 24 gives icon 1. A result of -1 means that the button has no icon.
TEST(ManagerLogic, ButtonIconsByKind) {
    struct Row {
        int32_t type;
        bool hitable;
        int depth;
        int icon;
    };
    for (const Row& row : std::vector<Row>{{1, false, 0, 0},
                                           {1, true, 0, 4},
                                           {90, true, 0, 4},
                                           {15, false, 0, 0},
                                           {4, false, 1, 2},
                                           {4, false, 24, 1},
                                           {131, false, 1, 2},
                                           {18, true, 0, -1},
                                           {100, false, 1, -1}}) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(LayerButtonIcon(row.type, row.hitable, row.depth), row.icon);
    }
}

TEST_F(ManagerTest, TitlesAndInformationLines) {
    // Each letter is put in upper case with a space in front of it, so the text also begins with a
    // space.
    EXPECT_EQ(SpacedTitle("Roads"), " R O A D S");
    const std::string project = Project(projecttest::ThreeLayers());
    EXPECT_EQ(ManagerTitle(project, false, false), "Roads");
    IniWriteText(project, "project", "filename", "/maps/big.geo");
    // The first flag asks for the file name without its extension and the second for the full file
    // name; both go before a stored title. With neither flag set the title is used, and the file
    // name only steps in once the title is gone.
    EXPECT_EQ(ManagerTitle(project, false, true), "big.geo");
    EXPECT_EQ(ManagerTitle(project, true, false), "big");
    IniDeleteKey(project, "project", "title");
    EXPECT_EQ(ManagerTitle(project, false, false), "big.geo");

    // Exactly 1234 bytes, so that the size in the information lines can be checked. The folder is
    // joined to the name without a separator, so its path has to end in one.
    m_folder.write("roads.dra", std::string(1234, 'x'));
    IniWriteText(project, "Map-layer 1", "directory", m_folder.path());
    const auto lines = LayerInfoLines(project, 1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "layer title: roads");
    EXPECT_EQ(lines[1], "file type: DRA");
    EXPECT_EQ(lines[2], "file: " + m_folder.path() + "roads.dra");
    EXPECT_EQ(lines[3], "size: 1234 bytes");
    IniWriteText(project, "Map-layer 1", "files", "2");
    IniWriteText(project, "Map-layer 1", "file 2", "gone.dra");
    const auto two = LayerInfoLines(project, 1);
    // With more than one file the directory gets a line of its own and each file a line with its
    // size: title, type, directory and two files make five.
    ASSERT_EQ(two.size(), 5u);
    EXPECT_EQ(two[2], "directory: " + m_folder.path());
    EXPECT_EQ(two[3], "file 1: roads.dra  1234 bytes");
    // A file that is not there is still listed, with the size -1.
    EXPECT_EQ(two[4], "file 2: gone.dra  -1 bytes");
    // A damaged count lists no more than the file keys the section holds.
    IniWriteText(project, "Map-layer 1", "files", "2000000000");
    // The section holds keys for two files, so the list stays at five lines and the stored number
    // does not decide how long the loop runs.
    EXPECT_EQ(LayerInfoLines(project, 1).size(), 5u);
}

TEST(ManagerIcons, TheUsedIconsHavePictures) {
    testsupport::QtTestApp();
    const auto icons = MakeLayerKindIcons();
    ASSERT_EQ(icons.size(), 5u);
    // Icon 3 is left out on purpose here: the button icon cases above never ask for it.
    for (const int index : {0, 1, 2, 4}) {
        SCOPED_TRACE(index);
        const QImage image = icons[index].toImage();
        bool painted = false;
        // One pixel that is not fully transparent is enough, and both loops stop at the first one
        // found.
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) != 0;
        EXPECT_TRUE(painted);
    }
    // These two tell a layer that is not hit-able from one that is, so they must not look alike.
    EXPECT_NE(icons[0].toImage(), icons[4].toImage());
}

TEST_F(ManagerTest, MenuItemIconsComeFromTheTaggedLayer) {
    const std::string project = Project(projecttest::ThreeLayers());
    m_manager->SetProject(project);
    // The tag carries the layer number times 65536, and the low part has to be 0 to mean a layer.
    // So 3 * 65536 gives the icons of layer 3, while adding 1 to it gives none, and neither do
    // layer 0 or layer 9 in a project of three.
    auto icons = LayerMenuItemIcons(3 * 65536, *m_manager);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].index, 0);
    EXPECT_EQ(icons[1].index, 4);
    // The second icon stands beside the first, 15 pixels from the left.
    EXPECT_EQ(icons[1].left, 15);
    icons = LayerMenuItemIcons(2 * 65536, *m_manager);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].index, 2);
    EXPECT_TRUE(LayerMenuItemIcons(3 * 65536 + 1, *m_manager).empty());
    EXPECT_TRUE(LayerMenuItemIcons(0, *m_manager).empty());
    EXPECT_TRUE(LayerMenuItemIcons(9 * 65536, *m_manager).empty());
}

// Sends the event straight to the widget, also for points outside it, as happens while a widget
// holds the mouse. A move counts as a drag with the left button down, and on release no button is
// reported as held any more.
void Mouse(QWidget* widget, QEvent::Type type, QPoint point) {
    QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

TEST_F(ManagerTest, HideFromTheMenuWritesAtOnceAndRedrawsWhenThePointerLeaves) {
    const std::string project = Project(projecttest::ThreeLayers());
    m_manager->SetProject(project);
    m_frame->show();
    Tlaybutton* button = m_manager->Buttons()[0];
    Mouse(button, QEvent::MouseButtonPress, {5, 5});
    ASSERT_TRUE(button->IsOpen());
    Tlaymenu* menu = button->Menu();
    ASSERT_TRUE(menu->isVisible());
    // The menu is a child of the frame and not of the button, so it can reach beyond the narrow
    // panel, and its position is in frame coordinates.
    EXPECT_EQ(menu->parentWidget(), m_frame.get());
    EXPECT_EQ(menu->x(), button->x() + button->width());
    int hideRow = -1;
    for (size_t r = 0; r < menu->Items().size(); ++r)
        if (menu->Items()[r].code == LayerActionHide)
            hideRow = static_cast<int>(r);
    ASSERT_GE(hideRow, 0);
    // A point inside the row: 3 pixels down to the first row, one item height for each row above
    // it, and 8 more to land within the row itself.
    const QPoint inFrame(menu->x() + 10, menu->y() + 3 + hideRow * ScaledItemHeight() + 8);
    // The button receives the mouse events while its menu is open, so the point is converted from
    // frame to button coordinates.
    const QPoint overRow = inFrame - button->mapTo(m_frame.get(), QPoint(0, 0));
    EXPECT_EQ(button->MenuRowAt(overRow.x(), overRow.y()), hideRow);
    Mouse(button, QEvent::MouseMove, overRow);
    Mouse(button, QEvent::MouseMove, overRow);
    EXPECT_EQ(menu->HotRow(), hideRow);
    Mouse(button, QEvent::MouseButtonRelease, overRow);
    // The key is written on release, with the menu still open. The redraw command waits until the
    // pointer has left.
    EXPECT_EQ(Key(project, "Map-layer 1", "hidden"), "yes");
    EXPECT_EQ(Posted(), (std::vector<std::string>{"1041:0", "8689:1"}));
    EXPECT_TRUE(button->IsOpen());
    // Near the lower right corner of the 400 by 600 frame, clear of both the button and its menu.
    const QPoint outside = QPoint(390, 590) - button->mapTo(m_frame.get(), QPoint(0, 0));
    Mouse(button, QEvent::MouseMove, outside);
    Mouse(button, QEvent::MouseMove, outside);
    EXPECT_FALSE(button->IsOpen());
    EXPECT_EQ(Posted(), (std::vector<std::string>{"1041:0", "8689:1", "1108:0"}));
}

// The frame is passed along for the cases that press at a point in it; the others need only the
// button.
struct ClosingCase {
    const char* label;
    std::function<void(Tlaybutton*, QWidget* frame)> close;
};

// However the user leaves the open menu, it closes, gives the mouse back and draws the map
// without the layer hidden from it.
TEST_F(ManagerTest, EveryWayOutOfTheMenuClosesItAndDrawsAHiddenLayer) {
    // Takes a point in the frame but sends it to the button, which is where a press anywhere in
    // the window arrives while the button holds the mouse.
    const auto pressAt = [](Tlaybutton* button, QWidget* frame, QPoint inFrame) {
        const QPoint point = inFrame - button->mapTo(frame, QPoint(0, 0));
        Mouse(button, QEvent::MouseButtonPress, point);
        Mouse(button, QEvent::MouseButtonRelease, point);
    };
    const ClosingCase cases[] = {
        {"Escape",
         [](Tlaybutton* button, QWidget*) {
             // Sent to the window and not to the button, so this covers that an open menu reacts
             // to keys its window receives.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(button->window(), &escape);
         }},
        {"a press on the map",
         [&](Tlaybutton* button, QWidget* frame) {
             pressAt(button, frame, {300, 300});
         }},
        {"a press on the button itself",
         [](Tlaybutton* button, QWidget*) {
             Mouse(button, QEvent::MouseButtonPress, {5, 5});
         }},
        {"a dialog over the window",
         [](Tlaybutton* button, QWidget*) {
             // Qt sends this event to a window when a modal dialog blocks it. Sending it by hand
             // covers the case without opening a dialog.
             QEvent blocked(QEvent::WindowBlocked);
             QCoreApplication::sendEvent(button->window(), &blocked);
         }},
    };
    for (const ClosingCase& each : cases) {
        SCOPED_TRACE(each.label);
        m_posted.clear();
        const std::string project = Project(projecttest::ThreeLayers());
        m_manager->SetProject(project);
        m_frame->show();
        Tlaybutton* button = m_manager->Buttons()[0];
        Mouse(button, QEvent::MouseButtonPress, {5, 5});
        ASSERT_TRUE(button->IsOpen());
        // While the menu is open the button holds the mouse, which lets it notice presses outside
        // itself. A grab kept after closing would withhold the mouse from the rest of the window,
        // so its release is checked below.
        EXPECT_EQ(QWidget::mouseGrabber(), button);
        Tlaymenu* menu = button->Menu();
        button->Menu()->SetHotItem(static_cast<int>(menu->Items().size()) - 2); // "hide layer"
        // The row is addressed by its place from the end, so this stops the test if the order of
        // the menu changes.
        ASSERT_EQ(menu->Items()[menu->HotRow()].code, LayerActionHide);
        // The release is on the button itself and not over the menu, and still carries out the row
        // marked above.
        Mouse(button, QEvent::MouseButtonRelease, {5, 5});
        ASSERT_TRUE(button->IsOpen()) << "a check row leaves the menu open";
        EXPECT_EQ(Key(project, "Map-layer 1", "hidden"), "yes");

        each.close(button, m_frame.get());
        EXPECT_FALSE(button->IsOpen());
        EXPECT_FALSE(menu->isVisible());
        EXPECT_NE(QWidget::mouseGrabber(), button);
        // However the menu was closed, the redraw comes once and after the two commands of the
        // toggle.
        EXPECT_EQ(Posted(), (std::vector<std::string>{"1041:0", "8689:1", "1108:0"}));
        // The next press opens it again: nothing of the last one is left over.
        Mouse(button, QEvent::MouseButtonPress, {5, 5});
        EXPECT_TRUE(button->IsOpen());
        button->SetOpen(false);
        EXPECT_EQ(Posted().size(), 3u) << "no second redraw without a change";
    }
}

TEST_F(ManagerTest, TitleRowShowsTheInformationBox) {
    const std::string project = Project(projecttest::ThreeLayers());
    m_manager->SetProject(project);
    m_frame->show();
    Tlaybutton* button = m_manager->Buttons()[2];
    button->SetOpen(true);
    Tlaymenu* menu = button->Menu();
    // Row 0 is the title. Marking it opens the information box to the right of the menu, and
    // marking another row hides the box again.
    menu->SetHotItem(0);
    ASSERT_NE(menu->Info(), nullptr);
    EXPECT_TRUE(menu->Info()->isVisible());
    EXPECT_EQ(menu->Info()->Lines().front().toStdString(), "layer title: rivers");
    EXPECT_EQ(menu->Info()->x(), menu->x() + menu->width());
    menu->SetHotItem(1);
    EXPECT_FALSE(menu->Info()->isVisible());
    // Rows below the last item are no rows.
    menu->SetHotItem(static_cast<int>(menu->Items().size()));
    EXPECT_EQ(menu->HotRow(), -1);
    button->SetOpen(false);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ManagerTest, ProjectWithoutLayersHasOnlyTheFileButton) {
    // There is no "Map" section at all, so a missing layer count has to be read as no layers.
    const std::string project = Project("[project]\r\ntitle=x\r\n");
    m_manager->SetProject(project);
    ASSERT_EQ(m_manager->Buttons().size(), 1u);
    EXPECT_EQ(m_manager->LayerCount(), 0);
    EXPECT_FALSE(m_manager->ProjectHasLayers());
    m_manager->Buttons()[0]->SetOpen(true);
    // Without layers the file menu is the shorter one, which lacks the row 1108.
    EXPECT_EQ(Codes(m_manager->Buttons()[0]->Menu()->Items()), Codes(FileMenuItems(false)));
}

} // namespace
