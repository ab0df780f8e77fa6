// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"

#include "app/nMenu.h"
#include "app/nScreenConfig.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "platform/MessageService.h"
#include "tests/app/MapFrameCommands.h"

#include <QAction>
#include <QMenu>

#include <memory>
#include <string>
#include <vector>

namespace {

// Plays mouse events on the map panel of a shown frame and checks how the active tool changes the
// view and how a right press opens the pop-up menu. A tool is chosen with DoCommand, then the
// helpers send press, move and release and drain the posted messages after each, so one event is
// handled before the next arrives. Results are read from the frame's scale and centre and from
// m_draws, which counts redraws. The expected numbers start from 1 metre per pixel around 5000,
// 5000, where the panel's left edge is 4600 and its top 5300.
class MapFrameToolTest : public apptest::MapFrameCommandTest {
protected:
    void SetUp() override {
        MapFrameCommandTest::SetUp();
        Show();
    }
    TMapPanel* Panel() { return m_frame->MapPanel(); }
    // A left-button drag, the posted press and move handled before the release, as the event
    // loop does between the user's moves.
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Panel(), Qt::LeftButton, {}, from);
        apptest::Drain();
        QTest::mouseMove(Panel(), to);
        apptest::Drain();
        QTest::mouseRelease(Panel(), Qt::LeftButton, {}, to);
        apptest::Drain();
    }
    // Press and release are handled apart, because the zoom-to-box tool acts on the release while
    // the pop-up menu opens on the press.
    void RightClick(QPoint at) {
        QTest::mousePress(Panel(), Qt::RightButton, {}, at);
        apptest::Drain();
        QTest::mouseRelease(Panel(), Qt::RightButton, {}, at);
        apptest::Drain();
    }
};

TEST_F(MapFrameToolTest, ZoomToBoxPushesTheViewAndRightReleasePopsIt) {
    m_frame->DoCommand(kZoomToBoxTool, 0);
    // The band keeps the panel's shape: 400 columns wide, so 300 rows high.
    Drag({100, 100}, {500, 350});
    // The drag spans only 250 rows, but the band grows to 300, from row 100 to 400, with its
    // middle at pixel 300, 250. Its 400 columns are spread over the panel's 800, which halves the
    // scale.
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 0.5);
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 4600 + 300);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 5300 - 250);
    ASSERT_EQ(m_frame->zoomBoxStack.size(), 1u);
    // The stack keeps the view from before the zoom.
    EXPECT_EQ(m_frame->zoomBoxStack[0].metresPerPixel, 1);
    EXPECT_EQ(m_draws, 1);

    // The place of the click does not matter: the stored centre comes back, not the ground under
    // the pointer.
    RightClick({10, 10});
    EXPECT_EQ(m_frame->MetresPerPixel(), 1);
    EXPECT_EQ(m_frame->CentreX(), 5000);
    EXPECT_EQ(m_frame->CentreY(), 5000);
    EXPECT_DOUBLE_EQ(m_frame->viewLeft, 4600) << "the extent follows";
    EXPECT_TRUE(m_frame->zoomBoxStack.empty());
    EXPECT_EQ(m_draws, 2);
}

TEST_F(MapFrameToolTest, SnapshotToolTakesTheDraggedBoxToTheExtract) {
    // A map without layers or live objects has nothing to extract, and says so.
    platform::ClearRecordedMessages();
    m_frame->DoCommand(kSnapshotTool, 0);
    Drag({100, 100}, {300, 200});
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "No layers present");
    // Unlike a zoom box, the dragged box causes no redraw.
    EXPECT_EQ(m_draws, 0) << "the view stays";
}

TEST_F(MapFrameToolTest, RightReleaseWithAnEmptyStackDoublesMetresPerPixel) {
    m_frame->DoCommand(kZoomToBoxTool, 0);
    RightClick({200, 200});
    EXPECT_EQ(m_frame->MetresPerPixel(), 2);
    EXPECT_EQ(m_frame->CentreX(), 5000);
    EXPECT_EQ(m_draws, 1);
    // If the first click had pushed its view, this one would return to 1. Reaching 4 shows that
    // zooming out leaves the stack empty.
    RightClick({200, 200});
    EXPECT_EQ(m_frame->MetresPerPixel(), 4);
}

TEST_F(MapFrameToolTest, PanMovesTheViewOnlyFromNinePixels) {
    struct Row {
        int dx;
        int dy;
        bool moves;
    };
    // Each axis is tested by itself: 8, 8 is over 11 pixels long yet does not move the view, while
    // -3, 12 does because 12 reaches the limit on its own.
    const Row rows[] = {{8, 0, false}, {0, -8, false}, {8, 8, false},
                        {9, 0, true},  {0, -9, true},  {-3, 12, true}};
    m_frame->DoCommand(kPanTool, 0);
    for (const Row& row : rows) {
        // Every row starts from the same view. The count is reset afterwards, so a redraw caused
        // by setting the view is not charged to the drag.
        View(5000, 5000, 2);
        m_draws = 0;
        Drag({300, 300}, {300 + row.dx, 300 + row.dy});
        // The map follows the pointer, so the centre moves the other way: 9 pixels right at 2
        // metres per pixel gives 5000 - 18 = 4982. The sign is reversed for y because rows count
        // downwards.
        const double expectedX = row.moves ? 5000 - 2 * row.dx : 5000;
        const double expectedY = row.moves ? 5000 + 2 * row.dy : 5000;
        EXPECT_EQ(m_frame->CentreX(), expectedX) << row.dx << "," << row.dy;
        EXPECT_EQ(m_frame->CentreY(), expectedY) << row.dx << "," << row.dy;
        EXPECT_EQ(m_draws, row.moves ? 1 : 0) << row.dx << "," << row.dy;
    }
}

TEST_F(MapFrameToolTest, EveryEventSetsThePointerGroundPoint) {
    m_frame->DoCommand(kPanTool, 0);
    // No button is held: a plain move is enough to update the ground point.
    QTest::mouseMove(Panel(), {40, 60});
    apptest::Drain();
    EXPECT_EQ(m_frame->cursorX, 4600 + 40);
    EXPECT_EQ(m_frame->cursorY, 5300 - 60);
    EXPECT_FALSE(m_frame->StatusPanel()->text().isEmpty()) << "the position is shown";
}

// The panel's pop-up menu, made as the start window makes it from the Tools menu: four items
// that only the pop-up keeps, a separator, the tools.
class MapFramePopupTest : public MapFrameToolTest {
protected:
    void SetUp() override {
        MapFrameToolTest::SetUp();
        m_popup = std::make_unique<TOwnerDrawMenu>();
        // The order matters, as a test looks up the second and third items by index.
        for (const char* caption :
             {"Project manager", "Live layer actions", "Save live layer as..", "Navigation"})
            AddMenuItem(m_popup.get(), caption);
        AddMenuSeparator(m_popup.get());
        AddMenuItem(m_popup.get(), "Pointer");
        AddMenuItem(m_popup.get(), "Zoom to box");
        Panel()->popupMenu = m_popup.get();
    }
    void TearDown() override {
        m_popup->close();
        // The panel holds a plain pointer to the menu, so it is cleared before the menu is deleted
        // and the base fixture takes down the frame.
        Panel()->popupMenu = nullptr;
        m_popup.reset();
        // Keeps a screen configuration read in one test from reaching the next.
        ForgetScreenConfiguration();
        MapFrameToolTest::TearDown();
    }
    // Sends no release, so whatever follows is the effect of the press alone.
    void RightPress(QPoint at) {
        QTest::mousePress(Panel(), Qt::RightButton, {}, at);
        apptest::Drain();
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const QAction* item : m_popup->actions())
            captions.push_back(item->isSeparator() ? "-" : item->text().toStdString());
        return captions;
    }
    std::unique_ptr<TOwnerDrawMenu> m_popup;
};

TEST_F(MapFramePopupTest, RightPressOpensThePopUpMenuAtThePointer) {
    // A recent project left from an earlier press in another configuration goes.
    auto* stale = AddMenuItem(m_popup.get(), "1 Old project");
    // The tag is what marks an item as a recent project, so the next press can find and remove it.
    SetMenuTag(stale, kRecentItemTag);
    RightPress({100, 80});
    EXPECT_TRUE(m_popup->isVisible());
    // Allows the menu a few pixels of offset from the pointer.
    EXPECT_LE((m_popup->pos() - Panel()->mapToGlobal(QPoint(100, 80))).manhattanLength(), 4);
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"Project manager", "Live layer actions", "Save live layer as..",
                                        "Navigation", "-", "Pointer", "Zoom to box"}));
    EXPECT_EQ(m_frame->MetresPerPixel(), 1) << "the press changes no view";
}

TEST_F(MapFramePopupTest, OtherConfigurationsListRecentProjectsInThePopUp) {
    std::vector<std::string> opened;
    // Stands in for the real opening, so triggering the item only records the path.
    m_frame->openProjectFromMenu = [&](const std::string& file) { opened.push_back(file); };
    const std::string harbour = m_folder.write("harbour.geo", "[Project]\ntype=map\ntitle=Harbour\n");
    AddRecentProject(0, harbour);
    m_frame->SetScreenConfiguration(1001);
    // The second press must remove the item added by the first: seven fixed entries and one recent
    // project make eight.
    for (int press = 0; press < 2; ++press) {
        RightPress({50, 50});
        m_popup->close();
    }
    ASSERT_EQ(m_popup->actions().size(), 8) << "one recent project, however often the menu opens";
    QAction* recent = m_popup->actions().back();
    EXPECT_EQ(MenuTag(recent), kRecentItemTag);
    // The hint carries the full path, which is what the trigger below hands to the callback.
    EXPECT_EQ(MenuHint(recent), harbour);
    EXPECT_TRUE(MenuDrawHandler(recent)) << "drawn by the frame's layer item painter";
    EXPECT_FALSE(m_popup->actions()[1]->isEnabled());
    EXPECT_FALSE(m_popup->actions()[2]->isEnabled());
    recent->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{harbour});
}

TEST_F(MapFramePopupTest, WithoutTheFastMenuARightPressZoomsOutInTheZoomToBoxMode) {
    WritePreference("Screen:Configuration", kPreferenceConfig, int64_t{1002});
    // The configuration is remembered once read, so it is forgotten here for the new preference to
    // take effect.
    ForgetScreenConfiguration();
    ASSERT_TRUE(NoFastMenu());
    m_frame->DoCommand(kPanTool, 0);
    RightPress({50, 50});
    EXPECT_FALSE(m_popup->isVisible());
    EXPECT_EQ(m_frame->MetresPerPixel(), 1) << "only in the zoom-to-box mode";
    m_frame->DoCommand(kZoomToBoxTool, 0);
    RightPress({50, 50});
    EXPECT_FALSE(m_popup->isVisible());
    // The scale doubles on the press itself, as no release has been sent.
    EXPECT_EQ(m_frame->MetresPerPixel(), 2);
    EXPECT_EQ(m_draws, 1);
}

} // namespace
