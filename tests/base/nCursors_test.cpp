// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nCursors.h"

#include "base/af_Base.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/WindowMessages.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QWidget>

#include <memory>

using testsupport::RecordingCanvas;

// Checks which cursor a tool number gets, how the cursor slots are filled, how a cursor is drawn
// and how key presses save a picture of a window. A tool number leads to a name and the name to a
// picture with a hot spot; loaders fill numbered slots, and a later loader replaces what an
// earlier one put there. The slots, CurrentToolNumber and the two command messages are shared, so
// what one test leaves behind can reach the next.
TEST(ToolCursors, NamesByToolNumber) {
    struct Row {
        int tool;
        const char* name;
    };
    const Row rows[] = {{1, "c_zoom"},  {3, "T703"},      {4, "T703"},      {12, "T710"},    {11, "c_draw"},
                        {83, "c_draw"}, {1138, "c_draw"}, {14, "T750"},     {26, "T750"},    {44, "c_dim"},
                        {60, "T751"},   {64, "C_SNAP"},   {66, "C_SELECT"}, {82, "c_dragp"}, {13, "T700"},
                        {15, "T700"},   {-5, "T700"}};
    // T700 is also the answer for a number that can't be a tool, such as -5, so a caller gets a
    // usable name for it.
    for (const Row& row : rows)
        EXPECT_EQ(CursorNameOfTool(row.tool), row.name) << row.tool;
}

TEST(ToolCursors, EveryNamedCursorIsDrawnAndFoundWithoutRegardToCase) {
    testsupport::QtTestApp();
    // The range takes in the numbers between the known tools as well as 1138, so a name that has
    // no picture behind it fails here.
    for (int tool = 0; tool < 1200; ++tool) {
        TCursorPicture picture;
        ASSERT_TRUE(CursorResource(CursorNameOfTool(tool), picture)) << tool;
        EXPECT_EQ(picture.image.size(), QSize(32, 32));
    }
    TCursorPicture upper;
    TCursorPicture lower;
    ASSERT_TRUE(CursorResource("C_ZOOM", upper));
    ASSERT_TRUE(CursorResource("zoomout", lower));
    EXPECT_FALSE(CursorResource("nonesuch", lower));
    // The pictures tell the tools apart.
    TCursorPicture zoomIn;
    TCursorPicture zoomOut;
    CursorResource("ZOOM", zoomIn);
    CursorResource("ZOOMOUT", zoomOut);
    EXPECT_NE(zoomIn.image, zoomOut.image);
}

TEST(ToolCursors, LoadersFillTheirSlotsAndTheLastOneOwnsOneToSeven) {
    testsupport::QtTestApp();
    // Loading the tool cursors registers the command messages in the runtime folder: this
    // test's own.
    testsupport::TempFolder runtime;
    // Declared after the folder, so it is destroyed first and the variable stops naming the folder
    // before the folder goes.
    testsupport::ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", runtime.path());
    // The program's start filled slots 1 to 4.
    EXPECT_FALSE(ScreenCursorName(1).empty());
    LoadStartCursors();
    EXPECT_EQ(ScreenCursorName(1), "ARROWCROSS");
    EXPECT_EQ(ScreenCursorName(4), "PANDRAG");

    // Both start at 0, so the values checked below can only come from LoadToolCursors.
    InternalCommandMessage = 0;
    OutsideCommandMessage = 0;
    LoadToolCursors();
    int count = 0;
    const int32_t* order = ToolCursorOrder(count);
    // Must hold before the order is read, because the first and last entries and the loop depend
    // on the count.
    ASSERT_EQ(count, 38);
    EXPECT_EQ(order[0], 13);
    EXPECT_EQ(order[count - 1], 83);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(ScreenCursorName(order[i]), CursorNameOfTool(order[i])) << order[i];
    EXPECT_EQ(ScreenCursorName(13), "T700");
    // The start cursors had ARROWCROSS in this slot, and loading the tool cursors has replaced it.
    EXPECT_EQ(ScreenCursorName(1), "c_zoom");
    // Tool 15 also has the name T700, but it isn't in the load order, so its slot stays empty
    // while slot 13 is filled.
    EXPECT_TRUE(ScreenCursorName(15).empty());
    // Registering a name a second time gives the same number, so the test can ask for the expected
    // value in this way.
    EXPECT_EQ(InternalCommandMessage, platform::RegisterWindowMessage("wm_kartolo"));
    EXPECT_EQ(OutsideCommandMessage, platform::RegisterWindowMessage("wm_kartolo_command"));
    EXPECT_NE(InternalCommandMessage, 0u);

    // The newer library's base, made after the tool cursors, owns slots 1 to 7 from then on.
    SharedBase();
    // The shared base may have been made by an earlier test and then loads nothing here, so this
    // one makes sure that the slots are filled now.
    Tbase second; // a base made again loads again
    EXPECT_EQ(ScreenCursorName(1), "ARROWCROSS");
    EXPECT_EQ(ScreenCursorName(6), "ZOOM");
    // Slot 8 lies beyond the seven that the base fills, so it keeps its tool cursor.
    EXPECT_EQ(ScreenCursorName(8), "T714");
}

TEST(ToolCursors, DrawsWithTheHotSpotThreePixelsIn) {
    testsupport::QtTestApp();
    RecordingCanvas canvas;
    CurrentToolNumber = 2;
    TCursorPicture hand;
    CursorResource("c_hand", hand);
    DrawToolCursor(canvas, 100, 50);
    auto images = canvas.OfKind("image");
    ASSERT_EQ(images.size(), 1u);
    // The picture's corner is the point less the hot spot, plus 3 each way. A hot spot at (16, 16)
    // would put the corner at (87, 37).
    EXPECT_EQ(images[0].points[0], (platform::CanvasPoint{100 - hand.hotX + 3, 50 - hand.hotY + 3}));

    // With this value the picture comes from the stock cursors and not from a tool's name, but it
    // is placed by the same rule.
    CurrentToolNumber = kStockHandPoint;
    canvas.calls.clear();
    DrawToolCursor(canvas, 100, 50);
    const TCursorPicture stock = StockCursorPicture(kStockHandPoint);
    images = canvas.OfKind("image");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].points[0], (platform::CanvasPoint{100 - stock.hotX + 3, 50 - stock.hotY + 3}));
}

namespace {

// Gives each test a visible 60 by 40 widget to grab and a cache folder of its own, so no grab from
// another test or from the user's real cache is in the way.
class ScreenGrab : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        // Has to be set before a test asks for the grab path, which is built from this variable.
        m_environment.set("XDG_CACHE_HOME", m_folder.path());
        m_owned = std::make_unique<QWidget>();
        m_owned->resize(60, 40);
        // A known plain colour, which the picture test looks up at one pixel.
        m_owned->setStyleSheet("background: rgb(0, 128, 0)");
        m_owned->show();
    }
    void TearDown() override {
        // The main form in one of the tests is a local that is already destroyed by now, so the
        // pointer to it must not stay behind.
        SetMainFormWidget(nullptr);
        m_owned.reset();
    }

    testsupport::TempFolder m_folder;
    testsupport::ScopedEnvironment m_environment;
    std::unique_ptr<QWidget> m_owned;
    QWidget& Control() { return *m_owned; }
};

} // namespace

TEST_F(ScreenGrab, CtrlAltSWritesABitmapIntoThePrivateCacheFolder) {
    const std::string file = GrabFilePath();
    // rfind with position 0 tests whether the path starts with the temporary folder. If it
    // doesn't, the test stops before it writes anywhere else.
    ASSERT_EQ(file.rfind(m_folder.path(), 0), 0u) << file;
    // Asking for the path doesn't create the folder; the first grab does.
    EXPECT_FALSE(platform::StatPath(GrabFolder()).exists);
    // Any value other than kStockHandPoint would do, so that the change made by the grab can be
    // seen.
    CurrentToolNumber = 5;
    ScreenGrabKey(&Control(), 'S', ssCtrl | ssAlt);
    EXPECT_EQ(CurrentToolNumber, kStockHandPoint);
    QImage grabbed(QString::fromStdString(file), "BMP");
    ASSERT_FALSE(grabbed.isNull());
    EXPECT_EQ(grabbed.size(), QSize(60, 40));
    const auto permissions = QFile::permissions(QString::fromStdString(GrabFolder()));
    // Neither the group nor other users may read the folder, since a picture of the screen can
    // show private work.
    EXPECT_FALSE(permissions & (QFileDevice::ReadOther | QFileDevice::ReadGroup));

    // A second grab replaces the first.
    Control().resize(30, 20);
    // Lower case works as well as upper case, and W saves the control just as S does.
    ScreenGrabKey(&Control(), 'w', ssCtrl | ssAlt | ssShift); // Shift is not looked at
    // The new size proves that the file was written again under the same name.
    EXPECT_EQ(QImage(QString::fromStdString(file), "BMP").size(), QSize(30, 20));
}

TEST_F(ScreenGrab, KeysWithoutBothCtrlAndAltDoNothing) {
    ScreenGrabKey(&Control(), 'S', ssCtrl);
    ScreenGrabKey(&Control(), 'S', ssAlt);
    // Both modifiers are held here, but X isn't one of the grab keys.
    ScreenGrabKey(&Control(), 'X', ssCtrl | ssAlt);
    // Ctrl+Alt+Z without a main form does nothing either.
    ScreenGrabKey(&Control(), 'Z', ssCtrl | ssAlt);
    EXPECT_FALSE(platform::StatPath(GrabFilePath()).exists);

    QWidget mainForm;
    mainForm.resize(80, 50);
    mainForm.show();
    SetMainFormWidget(&mainForm);
    ScreenGrabKey(&Control(), 'Z', ssCtrl | ssAlt);
    // The size is that of the main form and not the 60 by 40 of the control passed in, so Z takes
    // the whole form.
    EXPECT_EQ(QImage(QString::fromStdString(GrabFilePath()), "BMP").size(), QSize(80, 50));
}

TEST_F(ScreenGrab, PictureShowsTheControlAndTheCursorWhenAsked) {
    const QImage plain = GrabPicture(&Control(), false);
    EXPECT_EQ(plain.format(), QImage::Format_RGB888);
    EXPECT_EQ(plain.pixelColor(30, 20), QColor(0, 128, 0));
    // setPos takes screen coordinates, hence the mapping. The cursor has to lie over the control,
    // or the two pictures would be the same.
    QCursor::setPos(Control().mapToGlobal(QPoint(20, 10)));
    const QImage withCursor = GrabPicture(&Control(), true);
    EXPECT_NE(plain, withCursor);
}
