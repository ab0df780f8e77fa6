// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapBut.h"
#include "base/nDefault_recent.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "platform/Screen.h"
#include "tests/app/MapFrameProject.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include <cmath>

namespace {

using apptest::ProjectTest;

// Opens projects and checks what the frame makes of them: the file is copied into a working copy,
// where its names and paths are rewritten, then the scale, limits, tool and style set are taken up
// and the controls are laid out around the map panel. A test writes a small project, calls
// OpenProject, and looks at the working copy, the frame's fields or the commands it posted. The
// layout tests share ExpectPlaces, which works out the rectangles from the frame's size and the
// row height, so the same table serves both scalings.
constexpr char kRoads[] = "[Project]\ntype=map\nfilename=c:\\old\\roads.geo\ntool=tape measure\n"
                          "[Map]\nlayers=1\nmetres per pixel=2.5\nx min limit=100\nx max limit=900\n"
                          "y min limit=200\ny max limit=800\ncentre x=500\ncentre y=500\n"
                          "[Map-layer 1]\nfile=<root>roads.dra\nfile 2=<root parent>data/rivers.dra\n";

TEST_F(ProjectTest, OpenCopiesTheProjectIntoTheWorkingCopyAndLeavesTheFileAlone) {
    const std::string project = Project("roads.geo", kRoads);
    m_frame->OpenProject(project, 1, 0);

    EXPECT_EQ(m_frame->workingCopy, Working());
    EXPECT_EQ(m_frame->projectFile, project);
    EXPECT_EQ(Bytes(project), kRoads);
    // The name written inside the project moves to "original filename", and "filename" takes the
    // path the project was opened from.
    EXPECT_EQ(Value(Working(), "Project", "original filename"), "c:\\old\\roads.geo");
    EXPECT_EQ(Value(Working(), "Project", "filename"), project);
    // <root> becomes the project's own folder, and <root parent> in the next line the folder above
    // it.
    EXPECT_EQ(Value(Working(), "Map-layer 1", "file"), Maps() + "roads.dra");
    EXPECT_EQ(Value(Working(), "Map-layer 1", "file 2"), m_folder.path() + "data/rivers.dra");
    EXPECT_DOUBLE_EQ(m_frame->metresPerPixel, 2.5);
    EXPECT_DOUBLE_EQ(m_frame->XMinLimit(), 100);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 500);
    EXPECT_TRUE(m_frame->zoomHistory.empty());
    EXPECT_FALSE(m_frame->furnitureMode);
    const auto posted = PostedCommands();
    ASSERT_GE(posted.size(), 2u);
    // Counted from the end, since the opening may post other commands before these. The last one
    // selects the tool: 5 answers the "tape measure" in kRoads.
    EXPECT_EQ(posted[posted.size() - 2], std::make_pair(intptr_t{1140}, intptr_t{5}));
    EXPECT_EQ(posted.back(), std::make_pair(intptr_t{5}, intptr_t{0}));
}

TEST_F(ProjectTest, OpeningTheWorkingCopyItselfCopiesNothing) {
    // Written straight to the working copy's own place, so OpenProject is given the very path it
    // would otherwise copy to.
    m_folder.write("KT1.geo", "[Project]\nfilename=" + Maps() + "kept.geo\n[Map]\nlayers=1\n");
    m_folder.write("KT1.stl", "the project's own styles");
    m_frame->OpenProject(Working(), 1, 0);
    EXPECT_EQ(Value(Working(), "Project", "filename"), Maps() + "kept.geo");
    // The key is written when a project is copied in, so its absence shows that the copying was
    // skipped.
    EXPECT_EQ(Value(Working(), "Project", "original filename"), "<missing>");
    EXPECT_EQ(Bytes(TempFolder() + "KT1.stl"), "the project's own styles");
}

TEST_F(ProjectTest, ProjectFromAnotherScreenIsRescaledWhenThePreferenceSaysSo) {
    const int width = platform::ScreenWidth();
    const int height = platform::ScreenHeight();
    // Three quarters of this screen's width at the same height. The table below repeats the
    // integer division, so both sides round alike.
    const std::string screen = std::to_string(width * 3 / 4) + "x" + std::to_string(height);
    const struct {
        const char* preference;
        double factor;
    } rows[] = {
        {"integer,1", (width * 3 / 4) / static_cast<double>(width)}, {"integer,0", 1}, {"integer,2", 1}};
    for (const auto& row : rows) {
        // Only the value 1 rescales. On a screen 1920 wide the project's screen is 1440, the
        // factor 0.75, and 2 metres per pixel become 1.5; with 0 or 2 they stay 2.
        Preference("Miscellaneous:When importing GEO", row.preference);
        const std::string project = Project("s.geo", "[Project]\nscreen=" + screen +
                                                         "\n[Map]\nlayers=1\n"
                                                         "metres per pixel=2\n");
        m_frame->OpenProject(project, 1, 0);
        EXPECT_DOUBLE_EQ(m_frame->metresPerPixel, 2 * row.factor) << row.preference;
    }
    // The same screen leaves the scale alone.
    Preference("Miscellaneous:When importing GEO", "integer,1");
    const std::string same = std::to_string(width) + "x" + std::to_string(height);
    m_frame->OpenProject(
        Project("t.geo", "[Project]\nscreen=" + same + "\n[Map]\nlayers=1\nmetres per pixel=2\n"), 1, 0);
    EXPECT_DOUBLE_EQ(m_frame->metresPerPixel, 2);
}

TEST_F(ProjectTest, PageProjectShowsTheWholeSheetInFurnitureMode) {
    m_frame->OpenProject(Project("page.geo", "[Project]\ntype=page\npaper width=297\npaper height=210\n"), 1,
                         0);
    EXPECT_DOUBLE_EQ(m_frame->XMinLimit(), 0);
    // Paper sizes are in millimetres and limits in metres, so 297 gives 0.297 and 210 gives 0.21.
    // The centre is half of each.
    EXPECT_DOUBLE_EQ(m_frame->XMaxLimit(), 0.297);
    EXPECT_DOUBLE_EQ(m_frame->YMinLimit(), 0);
    EXPECT_DOUBLE_EQ(m_frame->YMaxLimit(), 0.21);
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 0.1485);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 0.105);
    const TMapPanel* panel = m_frame->MapPanel();
    // The sheet and 0.05 m of margin must fit both ways, so the larger ratio wins. On a panel of
    // 624 by 464 pixels the width asks for about 0.000556 and the height for about 0.000560, so
    // the height decides.
    EXPECT_DOUBLE_EQ(m_frame->metresPerPixel,
                     std::max((0.297 + 0.05) / panel->width(), (0.21 + 0.05) / panel->height()));
    EXPECT_TRUE(m_frame->furnitureMode);
    // The project names no tool, yet a page ends on 9, the code that ToolCodeOfWord gives for
    // furniture.
    EXPECT_EQ(PostedCommands().back(), std::make_pair(intptr_t{9}, intptr_t{0}));
}

TEST_F(ProjectTest, ANewBlankPageOpensAsASheetOfThePreferredSize) {
    Preference("Page template:paper width (mms)", "double,297");
    const std::string page = Maps() + "blank.geo";
    CreateBlankProject(page, 4);
    m_frame->OpenProject(page, 1, 0);
    EXPECT_DOUBLE_EQ(m_frame->XMaxLimit(), 0.297);
    EXPECT_DOUBLE_EQ(m_frame->YMaxLimit(), 0.21) << "210 mm when the preference is not set";
}

TEST_F(ProjectTest, MapWithoutLayersAndNewBlankMapTakeTheBlankProjectScale) {
    m_frame->OpenProject(Project("empty.geo", "[Map]\nlayers=0\nmetres per pixel=7\n"), 1, 0);
    // The 7 in the file is passed over because the map has no layers. The blank project's 10000 /
    // 4000 = 2.5 is taken instead.
    EXPECT_DOUBLE_EQ(m_frame->metresPerPixel, 10000.0 / 4000);
    // An empty path opens a new blank map.
    m_frame->OpenProject("", 1, 0);
    EXPECT_DOUBLE_EQ(m_frame->metresPerPixel, 10000.0 / 4000);
    EXPECT_EQ(Value(Working(), "Project", "type"), "map");
}

TEST_F(ProjectTest, ToolWordsOfTheProjectAndTheToolNames) {
    // Several words share a code, among them the misspelt "aree measurer". The empty word and an
    // unknown one such as "hammer" give 13, the same as "none".
    const struct {
        const char* word;
        int32_t code;
    } rows[] = {{"aree measurer", 6},
                {"Area measurer", 6},
                {"zoom to box", 1},
                {"pan by dragging", 2},
                {"furniture", 9},
                {"Map furniture", 9},
                {"edit", 60},
                {"Edit object", 60},
                {"select", 66},
                {"data query", 3},
                {"note", 31},
                {"none", 13},
                {"", 13},
                {"hammer", 13}};
    for (const auto& row : rows)
        EXPECT_EQ(TMapFrame::ToolCodeOfWord(row.word), row.code) << row.word;
    // Opening takes the project's word through the same codes, so "Area measurer" ends as the
    // posted command 6.
    m_frame->OpenProject(Project("t.geo", "[Project]\ntool=Area measurer\n[Map]\nlayers=1\n"), 1, 0);
    EXPECT_EQ(PostedCommands().back(), std::make_pair(intptr_t{6}, intptr_t{0}));
}

TEST_F(ProjectTest, StyleSetComesFromBesideTheProjectUnlessSuppressed) {
    const std::string project = Project("roads.geo", "[Map]\nlayers=1\nstyle set=c:\\maps\\roads.stl\n");
    // The same base name in the same folder makes this the style set beside the project.
    Project("roads.stl", "project styles");
    m_frame->OpenProject(project, 1, 0);
    const std::string own = TempFolder() + "KT1.stl";
    // The content comes from roads.stl beside the project and not from the path in the "style set"
    // key. That path is kept as "original styles", and the key then names the working copy's own
    // set.
    EXPECT_EQ(Bytes(own), "project styles");
    EXPECT_EQ(Value(Working(), "Map", "style set"), own);
    EXPECT_EQ(Value(Working(), "map", "original styles"), "c:\\maps\\roads.stl");

    Preference("Editing:Suppress project style sets", "boolean,yes");
    m_frame->OpenProject(project, 1, 0);
    // roads.stl is still beside the project, but the preference makes the library's set win.
    EXPECT_EQ(Bytes(own), "library styles");
    Preference("Editing:Suppress project style sets", "boolean,no");
    // The preference is off again here, so the library's set can only come from the lack of a
    // bare.stl.
    m_frame->OpenProject(Project("bare.geo", "[Map]\nlayers=1\n"), 1, 0);
    EXPECT_EQ(Bytes(own), "library styles") << "no style set beside the project";
}

// The places of the frame's controls, in scaled pixels (s the row height).
void ExpectPlaces(TMapFrame& frame, int s) {
    // g is the height from the top of the zoom bar to the frame's bottom, w the width of the
    // status panel and z the height of the zoom bar. With s at 16, z is 112 - 48 = 64.
    const int g = ScaledPixels(112);
    const int w = ScaledPixels(200);
    const int cw = frame.width();
    const int ch = frame.height();
    const int z = g - 3 * s;
    // Places are counted from the right and bottom edges for controls that keep to them. In a
    // frame 640 wide with s at 16, command 2 starts at 640 - 48 = 592.
    const struct {
        int32_t command;
        int left;
        int top;
    } buttons[] = {
        {1, cw - 2 * s, ch - s},
        {2, cw - 3 * s, ch - s},
        {1111, cw - s, ch - s},
        {1112, w, ch - s},
        {1113, w + s, ch - s},
        {1114, cw - 5 * s, ch - s},
        {1115, cw - 4 * s, ch - s},
        {1001, cw - s, 0},
        {8624, cw - s, s},
        {1116, cw - s, 2 * s},
        {1117, cw - s, 3 * s},
        {1118, cw - s, ch - z - 6 * s},
        {1119, cw - s, ch - z - 5 * s},
    };
    for (const auto& place : buttons) {
        const TmapBut* button = frame.ToolButton(place.command);
        ASSERT_NE(button, nullptr) << place.command;
        EXPECT_EQ(button->geometry(), QRect(place.left, place.top, s, s)) << place.command;
        EXPECT_EQ(button->toolTip().toStdString(), TextOfId(place.command)) << place.command;
        // isVisibleTo tells whether the button would show once the frame does, so the layout tests
        // need not show the frame.
        EXPECT_TRUE(button->isVisibleTo(&frame)) << place.command;
    }
    EXPECT_EQ(frame.ToolButton(1)->mode, 1);
    EXPECT_EQ(frame.ToolButton(1112)->mode, 0);
    // This button is a child of the map panel, so its x counts from the panel's edge, and it stays
    // hidden in this arrangement.
    const TmapBut* about = frame.ToolButton(1127);
    EXPECT_EQ(about->parentWidget(), frame.MapPanel());
    EXPECT_EQ(about->size(), QSize(s + 2, s + 2));
    EXPECT_EQ(about->x(), 4);
    EXPECT_FALSE(about->isVisibleTo(&frame));

    const char* hints[] = {"Zoom in 2x", "Zoom out 2x", "Zoom to extent of map"};
    // The zoom buttons enclose the bar. In a frame 480 high with s at 16, zoom in is at 352, the
    // bar runs from 368 to 432, zoom out is at 432 and the extent button at 448.
    const int tops[] = {ch - g - s, ch - 3 * s, ch - 2 * s};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame.ZoomButton(i)->geometry(), QRect(cw - s, tops[i], s, s)) << hints[i];
        EXPECT_EQ(frame.ZoomButton(i)->toolTip().toStdString(), hints[i]);
    }
    EXPECT_EQ(frame.ZoomBar()->geometry(), QRect(cw - s, ch - g, s, z));
    EXPECT_EQ(frame.StatusPanel()->geometry(), QRect(0, ch - s, w, s));
    // The bar fills the gap between the two buttons after the status panel and the five at the
    // right. At 640 wide it starts at 232 and is 640 - 200 - 112 = 328 long, ending at 560, where
    // command 1114 begins.
    EXPECT_EQ(frame.HorizontalBar()->geometry(), QRect(w + 2 * s, ch - s, cw - w - 7 * s, s));
    // The bar starts one arrow length above the gap between buttons 1117 and 1118 and ends one
    // below it. The gap itself runs from 4 * s to ch - z - 6 * s.
    const int arrow = frame.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(frame.VerticalBar()->geometry(), QRect(cw - s, 4 * s - arrow, s, ch + 2 * arrow - z - 10 * s));
    EXPECT_EQ(frame.MapPanel()->geometry(), QRect(0, 0, cw - s, ch - s));
}

TEST_F(ProjectTest, ControlsSitAtTheirPlacesAtNormalScaling) {
    m_frame->OpenProject("", 1, 0);
    ASSERT_EQ(ScaledItemHeight(), 16);
    ExpectPlaces(*m_frame, 16);
    // A new size moves them with the frame's edges.
    m_frame->resize(800, 600);
    m_frame->ArrangeControls(0);
    ExpectPlaces(*m_frame, 16);
}

TEST_F(ProjectTest, NavigationButtonPostsTheNavigationCommand) {
    m_frame->OpenProject("", 1, 0);
    m_frame->show();
    // The click is sent to a window on screen, so the frame has to be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    // Called for its effect: it takes away the commands that the opening posted, so the list at
    // the end holds only what the click posted.
    PostedCommands();
    m_mainForm->received.clear();
    TmapBut* navigation = m_frame->ToolButton(1111);
    ASSERT_NE(navigation, nullptr);
    EXPECT_TRUE(navigation->isEnabled());
    QTest::mouseClick(navigation, Qt::LeftButton);
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{1111, 0}}));
}

TEST_F(ProjectTest, StatusPanelPaintsItsOwnBackground) {
    // The frame is made red, so a panel that left its background unpainted would show red in the
    // grab.
    QPalette frameColours = m_frame->palette();
    frameColours.setColor(QPalette::Window, QColor(255, 0, 0));
    m_frame->setPalette(frameColours);
    m_frame->setAutoFillBackground(true);
    m_frame->OpenProject("", 1, 0);
    const QLabel* panel = m_frame->StatusPanel();
    const QImage shot = m_frame->grab().toImage();
    // Near its right end, clear of the position text.
    const QPoint inside(panel->geometry().right() - 4, panel->geometry().center().y());
    EXPECT_EQ(shot.pixelColor(inside), panel->palette().color(QPalette::Button));
    EXPECT_NE(shot.pixelColor(inside), QColor(255, 0, 0)) << "the frame behind does not show through";
}

TEST_F(ProjectTest, ControlsSitAtTheirPlacesAtOneAndAHalfTimesScaling) {
    // Set before the opening, which lays out the controls. Rows of 16 pixels become 24, and 960 by
    // 720 is 640 by 480 times 1.5.
    ScreenScalingFactor = 1.5;
    m_frame->resize(960, 720);
    m_frame->OpenProject("", 1, 0);
    ASSERT_EQ(ScaledItemHeight(), 24);
    ExpectPlaces(*m_frame, 24);
}

TEST_F(ProjectTest, ConfigurationsShowAndHideTheBorderControls) {
    // Configuration 1004 shows button 1127, hides 1001 and moves the right-hand column up by two
    // rows: 1116 goes from 32 to 0 and 1117 from 48 to 16.
    m_frame->OpenProject("", 1, 1004);
    EXPECT_TRUE(m_frame->ToolButton(1127)->isVisibleTo(m_frame.get()));
    EXPECT_FALSE(m_frame->ToolButton(1001)->isVisibleTo(m_frame.get()));
    EXPECT_TRUE(m_frame->ToolButton(1112)->isVisibleTo(m_frame.get()));
    EXPECT_EQ(m_frame->ToolButton(1116)->y(), 0);
    EXPECT_EQ(m_frame->ToolButton(1117)->y(), 16);

    m_frame->ArrangeControls(1005);
    EXPECT_TRUE(m_frame->hideBorders);
    EXPECT_FALSE(m_frame->HorizontalBar()->isVisibleTo(m_frame.get()));
    EXPECT_FALSE(m_frame->ZoomButton(0)->isVisibleTo(m_frame.get()));
    EXPECT_FALSE(m_frame->statusVisible);
    // Without borders the panel takes the whole frame instead of giving up a row of 16 pixels at
    // the right and the bottom.
    EXPECT_EQ(m_frame->MapPanel()->geometry(), QRect(0, 0, 640, 480));

    // A user configuration with hidden borders.
    IniWriteText(PathOfConfigFile(), "Configuration 3", "hide borders", "yes");
    IniWriteText(PathOfConfigFile(), "Configuration 3", "layer manager", "no");
    // The section written above is read when the controls are arranged, so the keys have to be in
    // place before this call.
    m_frame->ArrangeControls(3);
    EXPECT_TRUE(m_frame->hideBorders);
    EXPECT_FALSE(m_frame->layerManagerOn);
    EXPECT_FALSE(m_frame->ToolButton(1001)->isVisibleTo(m_frame.get()));
    EXPECT_FALSE(m_frame->VerticalBar()->isVisibleTo(m_frame.get()));

    // Starts from hidden borders, so it shows that 1004 brings them and the status panel back.
    m_frame->ArrangeControls(1004);
    EXPECT_FALSE(m_frame->hideBorders);
    EXPECT_TRUE(m_frame->statusVisible);
}

} // namespace

namespace {

TEST_F(ProjectTest, ProjectThatCannotBeReadLeavesNoTraceOfThePreviousOne) {
    // Fills the working copy with layers first, so the "<missing>" below proves that they were
    // cleared.
    m_frame->OpenProject(Project("roads.geo", kRoads), 1, 0);
    m_frame->OpenProject(Maps() + "missing.geo", 1, 0);
    EXPECT_EQ(Value(Working(), "Map-layer 1", "file"), "<missing>");
    // The name of the unreadable project is recorded all the same.
    EXPECT_EQ(Value(Working(), "Project", "filename"), Maps() + "missing.geo");
}

} // namespace
