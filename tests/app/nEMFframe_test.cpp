// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile viewer frame on pages recorded by the tests: placement, zooming, marks, page
// buttons, failures, a golden picture, and the outside reader's picture of the same page (Debian's
// emf2svg-conv, then rsvg-convert of librsvg2-bin; skipped without them):
//   emf2svg-conv -i page.emf -o page.svg
//   rsvg-convert -w <sheet width> -h <sheet height> -b white page.svg -o theirs.png
#include "app/nEMFframe.h"

#include "app/nMapBut.h"
#include "app/qZoom.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "styles/nEmf.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ImageCompare.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// The side in pixels of the square view the tests work in. Expected zooms and drags below are
// worked out from it, as in 500 / 50 = 10 for a box 50 pixels wide, so another value here changes
// those results too.
constexpr int kView = 500;

// A page of the size with a blue box in its upper left quarter and a red one in its lower right,
// and white dots in two corners so that its drawing covers the whole page.
bool WritePage(const std::string& path, double widthMm, double heightMm) {
    Temf page;
    page.SetWidthMm(widthMm);
    page.SetHeightMm(heightMm);
    platform::DeviceContext& canvas = page.Canvas();
    // The canvas is drawn in tenths of a millimetre with y running down from the top. An A4 page
    // is 2100 by 2970, which puts the blue box 21 to 105 mm across and 29.7 to 148.5 mm down, and
    // the red one 126 to 189 mm across and 178.2 to 267.3 mm down. Tests that pick a pixel by its
    // colour rely on these places.
    const int width = static_cast<int>(widthMm * 10), height = static_cast<int>(heightMm * 10);
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 0, platform::RgbColour(255, 255, 255)});
    const platform::CanvasPoint corners[2][2] = {{{0, 0}, {1, 0}}, {{width - 1, height}, {width, height}}};
    canvas.Polyline(corners[0], 2);
    canvas.Polyline(corners[1], 2);
    // With the null pen the boxes have no outline, so the brush colour is all they add to the
    // page.
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(0, 0, 200)});
    canvas.Rectangle(width / 10, height / 10, width / 2, height / 2);
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(200, 0, 0)});
    canvas.Rectangle(width * 6 / 10, height * 6 / 10, width * 9 / 10, height * 9 / 10);
    return page.SaveToFile(path);
}

// Gives each test a fresh frame and an A4 page on disk. The tests call the frame's mouse handlers
// directly with view pixels, which they get from page millimetres through At.
class EmfFrame : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        platform::ClearRecordedMessages();
        frame = std::make_unique<TemfFrame>(nullptr);
        const int row = ScaledItemHeight();
        // The scroll bars take one row at the right and one at the bottom, so the frame is made
        // that much larger to leave a view of exactly kView by kView.
        frame->resize(kView + row, kView + row);
        a4 = path("a4.emf");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a page that
        // was not written.
        ASSERT_TRUE(WritePage(a4, 210, 297));
    }
    void TearDown() override {
        // The frame has no parent widget to delete it, so it is released here, before the base
        // class takes down what it set up first.
        frame.reset();
        AppTest::TearDown();
    }
    // The view pixel of a page point.
    QPoint At(double xMm, double yMm) const {
        double column, row;
        PageToView(frame->Placement(), xMm, yMm, column, row);
        return QPoint(static_cast<int>(std::lround(column)), static_cast<int>(std::lround(row)));
    }
    // One press, one move and one release, with the release at the point of the move. Equal start
    // and end points make a click without movement.
    void Drag(int x1, int y1, int x2, int y2, Qt::MouseButton button = Qt::LeftButton) {
        frame->viewMouseDown(button, x1, y1);
        frame->viewMouseMove(x2, y2);
        frame->viewMouseUp(button, x2, y2);
    }
    std::string LastMessage() const {
        const auto& messages = platform::RecordedMessages();
        return messages.empty() ? std::string() : messages.back().request.text;
    }

    std::unique_ptr<TemfFrame> frame;
    std::string a4;
};

// The placement holds zoom, x offset, y offset and page height, the lengths in hundredths of a
// millimetre. Page y runs up from the bottom and view rows run down, so column = (100 x + offset
// x) * zoom and row = (height - 100 y + offset y) * zoom. In the third row, (1000 + 1000) * 0.5 =
// 1000 and (10000 - 2000 + 2000) * 0.5 = 5000.
TEST(EmfFramePlacement, PagePointsAndViewPixelsConvertBothWays) {
    struct Row {
        const char* label;
        TemfPlacement place;
        double xMm, yMm;
        double column, row;
    };
    const Row rows[] = {
        {"unit zoom, no offsets", {1, 0, 0, 10000}, 0, 0, 0, 10000},
        {"the top left corner", {0.5, 0, 0, 10000}, 0, 100, 0, 0},
        {"offsets move the page", {0.5, 1000, 2000, 10000}, 10, 20, 1000, 5000},
        {"negative offsets", {2, -500, -1500, 29700}, 50, 0, 9000, 56400},
    };
    for (const Row& row : rows) {
        double column, line;
        PageToView(row.place, row.xMm, row.yMm, column, line);
        EXPECT_DOUBLE_EQ(column, row.column) << row.label;
        EXPECT_DOUBLE_EQ(line, row.row) << row.label;
        double x, y;
        // Converting the result back must give the starting point, so a change to one function
        // without the matching change to the other fails here.
        ViewToPage(row.place, column, line, x, y);
        EXPECT_NEAR(x, row.xMm, 1e-9) << row.label;
        EXPECT_NEAR(y, row.yMm, 1e-9) << row.label;
    }
}

TEST_F(EmfFrame, TheWholeA4PageFitsTheViewCentredAcross) {
    frame->ShowFile(a4);
    ASSERT_EQ(frame->view->size(), QSize(kView, kView));
    ASSERT_TRUE(frame->HasPicture());
    EXPECT_EQ(frame->PageWidth(), 21000);
    EXPECT_EQ(frame->PageHeight(), 29700);
    // The fit leaves 1000 hundredths of a millimetre, or 10 mm, above and below the page: 500 /
    // 31700 is about 0.0158 pixels per hundredth, which makes the sheet about 331 pixels wide.
    EXPECT_DOUBLE_EQ(frame->Zoom(), 500.0 / (29700 + 2000));
    EXPECT_EQ(frame->OffsetY(), 1000);
    const QImage& back = frame->BackBitmap();
    int firstWhite = -1, lastWhite = -1;
    for (int x = 0; x < back.width(); ++x) {
        // This row lies 10 pixels below the top edge of the page, about 6 mm down and so above the
        // blue box, which starts at 29.7 mm. The white run on it is therefore the full width of
        // the sheet.
        if (back.pixelColor(x, 10 + At(0, 297).y()) == QColor(Qt::white)) {
            lastWhite = x;
            if (firstWhite < 0)
                firstWhite = x;
        }
    }
    EXPECT_NEAR(firstWhite, kView - 1 - lastWhite, 1) << "the sheet is centred across";
    EXPECT_EQ(back.pixelColor(At(-5, 150)), QColor(220, 220, 220)) << "grey round the page";
    EXPECT_EQ(back.pixelColor(At(212, 150)), QColor(128, 128, 128)) << "the shadow at the right";
    // Three tenths across and three tenths down from the top is inside the blue box. On a picture
    // turned upside down the same point would be white.
    EXPECT_EQ(back.pixelColor(At(210.0 / 10 * 3, 297 - 297.0 / 10 * 3)), QColor(0, 0, 200))
        << "the page upright: its blue box at the top left";
    EXPECT_FALSE(frame->Vscroll->isEnabled());
}

TEST_F(EmfFrame, ZoomBoxesZoomOutByTwoOrFillTheViewAndRightClicksGoBack) {
    frame->ShowFile(a4);
    const double whole = frame->Zoom();
    // Zooming in first gives the following box a zoom that can be halved and still differs from
    // the whole-page one.
    frame->ZoomBy(8);
    frame->ToolMode = ToolZoomBox;
    const double zoom = frame->Zoom();
    const int x = frame->OffsetX(), y = frame->OffsetY();
    Drag(100, 100, 105, 140);
    EXPECT_DOUBLE_EQ(frame->Zoom(), zoom / 2) << "a box 5 pixels wide zooms out";
    EXPECT_EQ(frame->OffsetX(), x);
    EXPECT_EQ(frame->OffsetY(), y);
    // The box is 50 by 30 pixels. The width gives 500 / 50 = 10 and the height would give about
    // 16.7, so the smaller factor is taken and the whole box stays in view.
    Drag(200, 200, 250, 230);
    EXPECT_DOUBLE_EQ(frame->Zoom(), zoom / 2 * 10) << "50 pixels of 500 zoom in ten times";

    for (uint8_t mode : {ToolClickCentres, ToolZoomBox, ToolPan}) {
        frame->ToolMode = mode;
        // Moves away from the whole-page zoom in each round, otherwise the right click would have
        // nothing to undo and the check would pass by itself.
        frame->ZoomBy(3);
        Drag(300, 300, 300, 300, Qt::RightButton);
        EXPECT_DOUBLE_EQ(frame->Zoom(), whole) << "mode " << int(mode);
    }
}

TEST_F(EmfFrame, WithABoxHandlerTheBoxIsReportedInMillimetresAndTheZoomStays) {
    frame->ShowFile(a4);
    frame->ToolMode = ToolZoomBox;
    int boxes = 0;
    double left = 0, top = 0, width = 0, height = 0;
    // Once a handler is set, the finished box goes to it instead of changing the zoom. The handler
    // reads the box from the frame through DragBox.
    frame->OnBoxDone = [&](TemfFrame& shown) {
        ++boxes;
        shown.DragBox(left, top, width, height);
    };
    const double zoom = frame->Zoom();
    const QPoint from = At(20, 250), to = At(120, 150);
    // Dragged from the upper right to the lower left, so the frame has to put the corners in
    // order: left is the smaller x, top the larger y, and width and height come out positive.
    Drag(to.x(), from.y(), from.x(), to.y());
    EXPECT_EQ(boxes, 1);
    EXPECT_DOUBLE_EQ(frame->Zoom(), zoom);
    const double pixel = 0.01 / zoom; // millimetres per view pixel
    EXPECT_NEAR(left, 20, pixel);
    EXPECT_NEAR(top, 250, pixel);
    // Both edges come from rounded pixels, so a length may be off by twice as much as a single
    // edge.
    EXPECT_NEAR(width, 100, 2 * pixel);
    EXPECT_NEAR(height, 100, 2 * pixel);
}

TEST_F(EmfFrame, PanningMovesThePageByTheDrag) {
    frame->ShowFile(a4);
    frame->ZoomBy(4);
    frame->ToolMode = ToolPan;
    const QPoint before = At(100, 100);
    // The page follows the pointer: 60 pixels to the right and 30 up, the same in view pixels at
    // any zoom.
    Drag(200, 200, 260, 170);
    EXPECT_NEAR(At(100, 100).x(), before.x() + 60, 1);
    EXPECT_NEAR(At(100, 100).y(), before.y() - 30, 1);
}

TEST_F(EmfFrame, ZoomingKeepsThePagePointAtTheViewCentre) {
    frame->ShowFile(a4);
    double x, y;
    // The centre is taken once, before the loop, so an error that builds up over the three zooms
    // would show as well as one made by a single step.
    ViewToPage(frame->Placement(), kView / 2.0, kView / 2.0, x, y);
    for (double factor : {2.0, 4.0, 0.5}) {
        frame->ZoomBy(factor);
        double afterX, afterY;
        ViewToPage(frame->Placement(), kView / 2.0, kView / 2.0, afterX, afterY);
        EXPECT_NEAR(afterX, x, 0.02) << factor;
        EXPECT_NEAR(afterY, y, 0.02) << factor;
    }
    // The button multiplies the zoom by the factor set in the control, here 2.
    frame->zoomControl->SetFactor(2);
    const double zoom = frame->Zoom();
    frame->zoomControl->upbut->click();
    EXPECT_DOUBLE_EQ(frame->Zoom(), zoom * 2) << "the zoom control's plus button";
}

TEST_F(EmfFrame, ClicksCentreThePointInTheFirstMode) {
    frame->ShowFile(a4);
    frame->ZoomBy(4);
    // At four times the whole-page zoom this point lies outside the view, near column -97 and row
    // 682. The handlers are called directly, so it can still be clicked.
    const QPoint target = At(50, 80);
    // The click itself carries no position. It uses the point of the press, so the press has to
    // come first.
    frame->viewMouseDown(Qt::LeftButton, target.x(), target.y());
    frame->viewClick();
    frame->viewMouseUp(Qt::LeftButton, target.x(), target.y());
    EXPECT_NEAR(At(50, 80).x(), kView / 2, 1);
    EXPECT_NEAR(At(50, 80).y(), kView / 2, 1);
}

TEST_F(EmfFrame, MarksOfTypeNoneOrHiddenAreNeitherDrawnNorHitAndEdgesDoNotCount) {
    frame->ShowFile(a4);
    // A mark is given by id, type, left, top, width and height in millimetres, with top measured
    // up from the bottom of the page. This one covers 10 to 60 mm across and 270 to 290 mm up, as
    // does the hidden one after it, and the point (30, 280) is inside both.
    frame->AddMark(10, 0, 10, 290, 50, 20);
    frame->AddMark(11, MarkDottedBox, 10, 290, 50, 20);
    frame->Marks.back().visible = false;
    frame->AddMark(12, MarkGreyBox, 100, 100, 50, 50);
    std::vector<int> clicked;
    frame->OnMarkClick = [&](TemfFrame& shown) { clicked.push_back(shown.HitMarkId); };

    const QImage none = frame->ViewPicture();
    // The blue box reaches up to 267.3 mm, so the page itself is white at 280 mm and any colour
    // here would come from a mark.
    EXPECT_EQ(none.pixelColor(At(30, 280)), QColor(Qt::white)) << "neither type 0 nor a hidden mark is drawn";
    frame->viewMouseMove(At(30, 280).x(), At(30, 280).y());
    EXPECT_FALSE(frame->HitMark(true));
    EXPECT_EQ(frame->HitMarkId, -1);

    // The pointer on the left edge of the grey box, then just inside.
    frame->MousePageX = 100;
    frame->MousePageY = 75;
    EXPECT_FALSE(frame->HitMark(true)) << "the edge is outside";
    frame->MousePageX = 100.01;
    EXPECT_TRUE(frame->HitMark(true));
    // The index counts all marks in the order they were added, including the type 0 and the hidden
    // one, so the third mark has index 2.
    EXPECT_EQ(frame->HitMarkIndex, 2);
    EXPECT_EQ(clicked, (std::vector<int>{12}));
    // The point is white without the mark: the red box starts at 126 mm across and the blue one
    // ends far above.
    EXPECT_EQ(frame->ViewPicture().pixelColor(At(120, 75)), QColor(220, 220, 220))
        << "the grey box darkens the white page";
}

TEST_F(EmfFrame, AMarkClickedWithTheMouseIsReportedOnceAndDoubleClicksToo) {
    frame->ShowFile(a4);
    // Covers 10 to 60 mm across and 10 to 25 mm up, so the line is expected at 10 mm and the
    // clicks at 17 mm fall inside.
    frame->AddMark(5, MarkBottomLine, 10, 25, 50, 15);
    int clicks = 0, doubles = 0;
    frame->OnMarkClick = [&](TemfFrame&) { ++clicks; };
    frame->OnMarkDblClick = [&](TemfFrame& shown) { doubles += shown.HitMarkId == 5; };
    frame->show();
    const QPoint inside = At(30, 17);
    // Qt sends real mouse events to the view here, so this also covers the way from the widget's
    // events to the handlers that other tests call directly.
    QTest::mouseClick(frame->view, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(clicks, 1);
    QTest::mouseDClick(frame->view, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(doubles, 1);
    const QImage picture = frame->ViewPicture();
    EXPECT_EQ(picture.pixelColor(At(30, 10)), QColor(255, 0, 0)) << "the red line along the bottom";
    EXPECT_EQ(picture.pixelColor(At(30, 24)), QColor(Qt::white)) << "no outline at the top";
}

TEST_F(EmfFrame, PageButtonsShowOnlyWithANextPageHandler) {
    frame->ShowFile(a4);
    EXPECT_TRUE(frame->BitBtn1->isHidden());
    EXPECT_TRUE(frame->BitBtn2->isHidden());
    int pages = 0;
    frame->OnNextPage = [&](TemfFrame&) { ++pages; };
    // The buttons are brought up to date when a file is shown, so after setting the handler the
    // file is shown again.
    frame->ShowFile(a4);
    EXPECT_FALSE(frame->BitBtn1->isHidden());
    EXPECT_FALSE(frame->BitBtn2->isHidden());
    EXPECT_TRUE(frame->BitBtn3->isHidden()) << "the owner shows the first-page button";
    EXPECT_EQ(frame->Vscroll->y(), ScaledItemHeight()) << "the scroll bar leaves room for the buttons";
    frame->BitBtn2->click();
    EXPECT_EQ(pages, 1);
}

TEST_F(EmfFrame, FittingTheFrameSizeFollowsThePageProportions) {
    struct Row {
        double widthMm, heightMm;
        QSize expected;
    };
    for (const Row& row : {Row{200, 100, QSize(300, 150)}, Row{100, 200, QSize(150, 300)}}) {
        const std::string page = path("page.emf");
        ASSERT_TRUE(WritePage(page, row.widthMm, row.heightMm));
        // The second argument limits the longer side of the frame. With 300 pixels for the view, a
        // 200 by 100 page gives 300 by 150 and a 100 by 200 page gives 150 by 300, each plus one
        // row for the scroll bars.
        frame->OpenMetafile(page, 300 + ScaledItemHeight(), false);
        EXPECT_EQ(frame->size(), row.expected + QSize(ScaledItemHeight(), ScaledItemHeight())) << row.widthMm;
        EXPECT_EQ(frame->PageWidth(), static_cast<int>(row.widthMm * 100)) << "each file brings its own size";
    }
    // A preset size wins over the file's own, so A4 is reported as 10000 by 5000 instead of 21000
    // by 29700.
    frame->SetPageSize(10000, 5000);
    frame->ShowFile(a4);
    EXPECT_EQ(frame->PageWidth(), 10000) << "a size the caller preset stays";
    EXPECT_EQ(frame->PageHeight(), 5000);
}

TEST_F(EmfFrame, ScrollingToAPercentIsClampedAndOnlyWhenThePageIsTaller) {
    frame->ShowFile(a4);
    frame->ScrollToPercent(50);
    EXPECT_EQ(frame->OffsetY(), 1000) << "the whole page shows: nothing to scroll";
    frame->ZoomBy(4);
    ASSERT_TRUE(frame->Vscroll->isEnabled());
    // The scrollable height is the page plus 2000 less what the view shows. At this zoom the view
    // shows 31700 / 4 = 7925, which leaves 23775, so 50 percent means an offset of about -11887.
    // Percentages below 0 or above 100 stop at the ends.
    const int range = frame->PageHeight() + 2000 - static_cast<int>(std::lround(kView / frame->Zoom()));
    for (const auto& [percent, expected] : {std::pair{-20.0, 0}, {150.0, -range}, {50.0, -range / 2}}) {
        frame->ScrollToPercent(percent);
        EXPECT_NEAR(frame->OffsetY(), expected, 1) << percent;
        EXPECT_EQ(frame->Vscroll->value(), -frame->OffsetY());
    }
}

TEST_F(EmfFrame, ThumbTrackingMovesOnlyAtItsEnd) {
    frame->ShowFile(a4);
    frame->ZoomBy(4);
    // Holding the slider down stands for a thumb being dragged. The offset follows the value at
    // once, while Scrolling stays true until the slider is let go.
    frame->Vscroll->setSliderDown(true);
    frame->Vscroll->setValue(3000);
    EXPECT_TRUE(frame->Scrolling());
    EXPECT_EQ(frame->OffsetY(), -3000);
    frame->Vscroll->setSliderDown(false);
    EXPECT_FALSE(frame->Scrolling());
}

TEST_F(EmfFrame, AFileThatCannotBeLoadedSaysSoAndLeavesTheFrameEmpty) {
    const std::string damaged = path("damaged.emf");
    {
        // The streams live in their own block so that the shortened copy is flushed and closed
        // before the frame opens it.
        std::ifstream in(a4, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(damaged, std::ios::binary);
        out << bytes.substr(0, bytes.size() / 2);
    }
    for (const std::string& file : {damaged, path("missing.emf")}) {
        // A good page is shown first in each round, so there is a picture and a file name for the
        // failed load to clear. The messages are emptied after it, which ties the last one to the
        // failure.
        frame->ShowFile(a4);
        platform::ClearRecordedMessages();
        frame->ShowFile(file);
        EXPECT_FALSE(frame->HasPicture()) << file;
        EXPECT_EQ(frame->FileName(), "") << file;
        const std::string text = LastMessage();
        // Finding the text from position 0 at position 0 means the message starts with it. The
        // numbers that follow vary and are not compared.
        EXPECT_EQ(text.rfind("Image loading failed\nImage size: ", 0), 0u) << text;
        EXPECT_NE(text.find(" Mb\nMemory: "), std::string::npos) << text;
        EXPECT_EQ(frame->BackBitmap().pixelColor(250, 250), QColor(220, 220, 220)) << "an empty frame";
    }
    // The missing file comes last in the list, so the last message is still the one about it.
    EXPECT_NE(LastMessage().find("Image size: 0.000 Mb"), std::string::npos) << "a missing file has no size";
}

TEST_F(EmfFrame, TheDeferredRefitNeedsAFileAndRawPicturesAreReleasedOnce) {
    frame->KeepHandle = false;
    frame->resize(300, 300);
    EXPECT_FALSE(frame->Timer1->isActive()) << "no file: no refit";
    frame->ShowFile(a4);
    EXPECT_TRUE(frame->HandleLoaded());
    // Showing a second file replaces a loaded handle, so the old one has to be released before the
    // new one is taken.
    frame->ShowFile(a4);
    EXPECT_TRUE(frame->HandleLoaded());
    frame->resize(400, 300);
    frame->ZoomBy(2);
    frame->ClearImage();
    EXPECT_FALSE(frame->HandleLoaded());
    const double zoom = frame->Zoom();
    // The timer's handler is called directly, as if a refit asked for by the resize came due after
    // ClearImage had taken the file away.
    frame->Timer1Timer();
    EXPECT_DOUBLE_EQ(frame->Zoom(), zoom) << "a refit after the file went does nothing";
    // Clearing an already empty frame and reloading without a file must both do nothing, since no
    // handle or file name is left to use.
    frame->ClearImage();
    frame->ReloadImage();
    EXPECT_FALSE(frame->HasPicture());
}

TEST_F(EmfFrame, AtDoubleResolutionTheBackBitmapIsShrunkOntoTheView) {
    frame->DoubleResolution = true;
    frame->ShowFile(a4);
    EXPECT_EQ(frame->BackBitmap().size(), QSize(2 * kView, 2 * kView));
    const QImage picture = frame->ViewPicture();
    ASSERT_EQ(picture.size(), QSize(kView, kView));
    // At still gives view pixels in this mode, so it fits ViewPicture and not the back bitmap,
    // which has twice as many each way.
    EXPECT_EQ(picture.pixelColor(At(60, 200)), QColor(0, 0, 200));
    EXPECT_EQ(picture.pixelColor(At(160, 200)), QColor(Qt::white));
}

TEST_F(EmfFrame, PageModeFitsTheWidthAndScrollsDown) {
    frame->PageMode = true;
    frame->ShowFile(a4);
    // The width alone sets the zoom. For a view 500 pixels wide the page is 29700 * 500 / 21000,
    // about 707 pixels tall, so the lower part has to be scrolled to.
    EXPECT_DOUBLE_EQ(frame->Zoom(), static_cast<double>(frame->view->width()) / 21000);
    EXPECT_EQ(frame->view->height(), frame->height());
    EXPECT_TRUE(frame->Hscroll->isHidden());
    EXPECT_TRUE(frame->zoomControl->isHidden());
    EXPECT_TRUE(frame->Vscroll->isEnabled());
    // There is no margin below the page in this mode, unlike the extra 2000 in the normal scroll
    // range.
    EXPECT_EQ(frame->Vscroll->maximum(), 29700 - frame->Vscroll->pageStep()) << "down to the page's bottom";
}

TEST_F(EmfFrame, ToolButtonsChooseTheToolAndShowAll) {
    frame->ShowFile(a4);
    const double whole = frame->Zoom();
    frame->AddToolButtons();
    ASSERT_NE(frame->zoomTool, nullptr);
    EXPECT_TRUE(frame->Button1->isHidden());
    frame->zoomTool->Press();
    EXPECT_EQ(frame->ToolMode, ToolZoomBox);
    frame->panTool->Press();
    EXPECT_EQ(frame->ToolMode, ToolPan);
    frame->ZoomBy(4);
    // Leads back to the whole-page zoom whatever zoom was reached before.
    frame->showAllBut->Fire();
    EXPECT_DOUBLE_EQ(frame->Zoom(), whole);
}

TEST_F(EmfFrame, TheReadoutShowsThePointerInPaperUnits) {
    frame->OpenMetafile(a4, 0, true);
    EXPECT_FALSE(frame->xyPanel->isHidden());
    // The horizontal scroll bar starts further right to make room for the readout.
    EXPECT_EQ(frame->Hscroll->x(), ScaledPixels(120));
    const QPoint at = At(100, 50);
    frame->viewMouseMove(at.x(), at.y());
    // The zoom is in pixels per hundredth of a millimetre, so one pixel is 1 / zoom hundredths.
    // The pointer sits on a whole pixel and its page position can differ from the asked one by
    // part of that.
    const double pixel = 0.01 / frame->Zoom(); // millimetres per view pixel
    EXPECT_NEAR(frame->MousePageX, 100, pixel);
    EXPECT_NEAR(frame->MousePageY, 50, pixel);
    EXPECT_EQ(frame->xyPanel->text().count(' '), 3) << frame->xyPanel->text().toStdString();
}

TEST_F(EmfFrame, ThePageWithMarksAndGuidesMatchesItsPicture) {
    const std::string page = path("small.emf");
    ASSERT_TRUE(WritePage(page, 80, 50));
    frame->MarginLeft = 5;
    frame->MarginTop = 5;
    frame->MarginRight = 10;
    frame->MarginBottom = 8;
    frame->ShowFile(page);
    // The three marks do not overlap. The first two lie on white paper and the line of the third
    // crosses the red box, so each type can be told apart in the picture.
    frame->AddMark(1, MarkGreyBox, 10, 20, 25, 10);
    frame->AddMark(2, MarkDottedBox, 45, 40, 25, 10);
    frame->AddMark(3, MarkBottomLine, 45, 20, 25, 10);
    const std::string mismatch =
        testsupport::GoldenMismatch(frame->ViewPicture(), std::string(KTX_APP_TEST_DATA) + "/emf_frame.png");
    EXPECT_EQ(mismatch, "");
}

TEST_F(EmfFrame, TheRenderedSheetMatchesTheOutsideReadersPicture) {
    const std::string converter = platform::ResolveProgram("emf2svg-conv");
    const std::string rasteriser = platform::ResolveProgram("rsvg-convert");
    if (converter.empty() || rasteriser.empty())
        GTEST_SKIP()
            << "emf2svg-conv or rsvg-convert is not installed (Debian packages emf2svg, librsvg2-bin)";
    const std::string page = path("oracle.emf");
    ASSERT_TRUE(WritePage(page, 120, 80));
    frame->ShowFile(page);
    const double zoom = frame->Zoom();
    const int left = static_cast<int>(std::lround(frame->OffsetX() * zoom));
    const int top = static_cast<int>(std::lround(frame->OffsetY() * zoom));
    const int width = static_cast<int>(std::lround(12000 * zoom));
    const int height = static_cast<int>(std::lround(8000 * zoom));
    // Cuts the sheet out of the grey surround, because the outside picture holds the page alone.
    // The offsets are page units and become pixels by the zoom.
    const QImage mine = frame->BackBitmap().copy(left, top, width, height);
    ASSERT_TRUE(platform::RunAndRead(converter, {"-i", page, "-o", path("page.svg")}, 20000));
    ASSERT_TRUE(platform::RunAndRead(rasteriser,
                                     {"-w", std::to_string(width), "-h", std::to_string(height), "-b",
                                      "white", path("page.svg"), "-o", path("theirs.png")},
                                     20000));
    // Both pictures need the same pixel format before they are compared.
    const QImage theirs = QImage(QString::fromStdString(path("theirs.png"))).convertToFormat(mine.format());
    ASSERT_EQ(theirs.size(), mine.size());
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(mine, theirs, 100, 2), 0.002);
    // Two blank sheets would also agree, so both boxes must really be there.
    EXPECT_GT(testsupport::CountColour(mine, QColor(0, 0, 200), 0, 0, width, height), 1000);
    EXPECT_GT(testsupport::CountColour(mine, QColor(200, 0, 0), 0, 0, width, height), 1000);
}

} // namespace
