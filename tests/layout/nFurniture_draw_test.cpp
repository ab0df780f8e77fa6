// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nFurniture.h"

#include "app/nMenuCommand.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/KeyState.h"
#include "platform/MessageService.h"
#include "platform/MetafilePlayer.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"
#include "styles/nEmf.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// The three channels differ, so a channel that is masked or kept can be told apart from the other
// two in the background cases.
constexpr QRgb kMapColour = qRgb(100, 150, 200);

// Boxes drawn onto pictures: a page of 100 x 60 mm at 4 pixels per millimetre.
class FurnitureDrawing : public ::testing::Test {
protected:
    // The furniture state, the recorded messages and the keys outlive a single test, so each
    // drawing test starts from a known point. The application comes first because Qt needs one
    // before text can be painted.
    void SetUp() override {
        testsupport::QtTestApp();
        platform::ClearRecordedMessages();
        platform::ReleaseAllKeys();
        // Tests overwrite fields such as currentFile and the view limits; TearDown puts this copy
        // back.
        m_saved = FurnitureState;
    }
    // Releasing the keys matters beyond tidiness: an Escape left down would leave every box of the
    // next test's page undrawn.
    void TearDown() override {
        platform::ReleaseAllKeys();
        FurnitureState = m_saved;
        platform::ClearRecordedMessages();
    }
    // Writes the page under one fixed name, so a second call in the same test would replace the
    // first page. The sections text follows directly on the [Map] keys: lines put before the first
    // box header still belong to [Map]. The boxes count has to match the box sections passed in.
    std::string Page(int boxes, const std::string& sections) {
        const std::string file = m_folder.write(
            "page.geo", "[project]\ntype=page\npaper width=100\npaper height=60\n[Map]\nboxes=" +
                            std::to_string(boxes) + "\ncentre x=0\ncentre y=0\n" + sections);
        // The file may have been read under the same name before; without the flush a later read
        // could answer from the cache.
        FlushIniCache();
        return file;
    }
    // Builds one box section measured from the top left corner, with distances in millimetres. The
    // keys come last and must end with a line break, or the header of the next box would run into
    // them.
    static std::string Box(int n, const std::string& keys, double left, double top, double width = 30,
                           double height = 20) {
        return "[Map-box " + std::to_string(n) + "]\nanchor=top left\nleft mm=" + std::to_string(left) +
               "\ntop mm=" + std::to_string(top) + "\nwidth mm=" + std::to_string(width) +
               "\nheight mm=" + std::to_string(height) + "\n" + keys;
    }
    // Draws the whole page at the given scale: 4 pixels per millimetre gives 400 x 240 pixels, 10
    // gives 1000 x 600. So a box at 5 mm starts at pixel 20 in the first and at pixel 50 in the
    // second.
    QImage DrawPage(const std::string& file, double pixelsPerMM, QRgb fill = qRgb(255, 255, 255)) {
        const int width = static_cast<int>(100 * pixelsPerMM), height = static_cast<int>(60 * pixelsPerMM);
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(fill);
        {
            // The inner scope ends the canvas before the picture it paints on is handed out.
            platform::PainterCanvas canvas(&picture);
            DrawPageFurniture(canvas, file, platform::CanvasRect{0, 0, width, height}, 1, pixelsPerMM, 1);
        }
        return picture;
    }
    // Counts the pixels of an area that satisfy a test. The area must lie inside the picture,
    // since QImage::pixel is defined only for valid positions.
    static int Count(const QImage& picture, const QRect& area, const std::function<bool(QRgb)>& wanted) {
        int count = 0;
        // QRect::bottom() and right() name the last row and column inside the rectangle, hence <=.
        // QRect(24, 24, 100, 60) covers x 24 to 123 and y 24 to 83, 6000 pixels.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += wanted(picture.pixel(x, y)) ? 1 : 0;
        return count;
    }
    // qGray weighs the channels 11:16:5, so pure red comes to 87 and counts as dark too.
    static bool Dark(QRgb p) { return qGray(p) < 100; }
    // The margins let through slightly blended red but not the half-white edge of a smoothed line:
    // 255, 127, 127 fails on green and blue.
    static bool Red(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
    // Saves a 30 x 20 mm metafile filled with solid red and returns its path, for boxes whose
    // content must be easy to find in a drawing.
    std::string RedPicture(const std::string& name) {
        Temf emf;
        emf.SetWidthMm(30);
        emf.SetHeightMm(20);
        TmyCanvas& canvas = emf.Canvas();
        // Without a pen the rectangle has no outline in another colour, so the picture is red up
        // to its edges.
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 0, 0)});
        canvas.Rectangle(0, 0, 300, 200);
        // The recording is closed before it is saved.
        emf.CloseCanvas();
        const std::string path = m_folder.file(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function returning a string.
        EXPECT_TRUE(emf.SaveToFile(path)) << emf.FileError();
        return path;
    }

    testsupport::TempFolder m_folder;
    TfurnitureState m_saved;
};

// A box whose picture cannot be read is reported with "* " and its file name; the boxes before
// and after it are drawn all the same. Escape held down leaves every box undrawn.
TEST_F(FurnitureDrawing, APageDrawsTheBoxesAroundOneThatFailsToLoad) {
    const std::string picture = RedPicture("red.emf");
    // It starts with the two letters of a bitmap file, but plain text follows where the header
    // should be.
    const std::string broken = m_folder.write("broken.bmp", "BM this is no picture");
    const std::string file = Page(3, Box(1, "type=emf\nfilename=" + picture + "\n", 5, 5) +
                                         Box(2, "type=bmp\nfilename=" + broken + "\n", 40, 5) +
                                         Box(3, "type=title\ntitle=WWW\nfont colour=0\n", 5, 35, 60, 20));
    const QImage drawn = DrawPage(file, 4);
    // Box 1 covers 120 x 80 pixels from 20, 20. The area starts 4 pixels inside it and holds 6000
    // pixels, so 5000 demands a nearly full red surface while leaving room for scaling at the
    // edges.
    EXPECT_GT(Count(drawn, QRect(24, 24, 100, 60), Red), 5000) << "box 1";
    // Box 2 spans x 160 to 279 and y 20 to 99. The area stays 4 pixels inside, which keeps a
    // border line out of the count.
    EXPECT_EQ(Count(drawn, QRect(164, 24, 112, 72), Dark), 0) << "box 2";
    EXPECT_GT(Count(drawn, QRect(24, 144, 232, 72), Dark), 200) << "box 3";
    // Stops here when nothing was recorded, since front() on an empty list is undefined.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const std::string& text = platform::RecordedMessages().front().request.text;
    // Searching backwards from position 0 can match at the very start alone, so this is a test for
    // the prefix.
    EXPECT_EQ(text.rfind("* ", 0), 0u) << text;
    EXPECT_NE(text.find("broken.bmp"), std::string::npos) << text;

    // Emptied so that the last check of the test speaks for the second drawing alone.
    platform::ClearRecordedMessages();
    platform::SetKeyDown(platform::KeyEscape, true);
    const QImage stopped = DrawPage(file, 4);
    // The same file drew red and dark pixels a moment ago, so a white picture here comes from the
    // key and not from the page.
    EXPECT_EQ(Count(stopped, stopped.rect(), [](QRgb p) { return p != qRgb(255, 255, 255); }), 0);
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

// On the screen page a box without a line shows a dotted grey guide and a button box its title;
// the printed page (10 pixels per millimetre) shows neither.
TEST_F(FurnitureDrawing, ButtonsAndGuidesAreLeftOutOfThePrintedPage) {
    const std::string file = Page(2, Box(1, "type=button\ntitle=Go\nborder style=no line\n", 5, 5) +
                                         Box(2, "type=title\ntitle=\nborder style=no line\n", 50, 5));
    // An exact match, unlike Dark and Red: the guide is looked for in its one shade of grey.
    const auto guide = [](QRgb p) { return p == qRgb(220, 220, 220); };
    const QImage screen = DrawPage(file, 4);
    // Box 2 starts at pixel 200, 20. The strip covers y 16 to 23 around its top edge, and the low
    // limit allows for the gaps between dots.
    EXPECT_GT(Count(screen, QRect(196, 16, 130, 8), guide), 10) << "the guide of box 2";
    EXPECT_GT(Count(screen, QRect(20, 20, 120, 40), Dark), 20) << "the button's title";
    // The file is unchanged; the scale of 10 is what makes this the printed page.
    const QImage printed = DrawPage(file, 10);
    EXPECT_EQ(Count(printed, printed.rect(), [](QRgb p) { return p != qRgb(255, 255, 255); }), 0);
}

// Range rings fill a bulls eye box; a map box with a frame type draws its frame round the map
// area, one without draws nothing of its own when no map could be rendered.
TEST_F(FurnitureDrawing, BullsEyesAndFramedMapBoxesDrawTheirContent) {
    // The project has limits, giving it a shape, but no layers. No main window is set in this test
    // to answer a request for its map.
    const std::string other =
        m_folder.write("other.geo", "[project]\ntype=map\n[Map]\nlayers=0\nx min limit=0\nx max limit=1000\n"
                                    "y min limit=0\ny max limit=1000\n");
    const std::string file =
        Page(3, Box(1, "type=bulls eye\nborder style=no line\n", 5, 5, 30, 30) +
                    Box(2, "type=map\nfilename=" + other + "\nframe-type=10\nborder style=no line\n", 40, 5,
                        50, 40) +
                    Box(3, "type=map\nfilename=" + other + "\nborder style=no line\n", 40, 50, 50, 8));
    // Drawn here and not through DrawPage, which passes 1 as the last argument where the rings are
    // drawn with 10000.
    QImage drawn(1000, 600, QImage::Format_RGB32);
    drawn.fill(qRgb(255, 255, 255));
    {
        platform::PainterCanvas canvas(&drawn);
        DrawPageFurniture(canvas, file, platform::CanvasRect{0, 0, 1000, 600}, 1, 10, 10000);
    }
    // At 10 pixels per millimetre the box at 5 mm, 30 mm wide and high, is this square of 300
    // pixels from 50, 50.
    EXPECT_GT(Count(drawn, QRect(50, 50, 300, 300), Dark), 100) << "the rings";
    EXPECT_GT(Count(drawn, QRect(50, 50, 300, 300), Red), 5) << "the ring labels";
    EXPECT_GT(Count(drawn, QRect(400, 50, 500, 400), Dark), 500) << "the frame";
    // Box 3 starts at 50 mm and is 8 mm high, so its whole surface, edges included, is rows 500 to
    // 579.
    EXPECT_EQ(Count(drawn, QRect(400, 500, 500, 80), [](QRgb p) { return p != qRgb(255, 255, 255); }), 0)
        << "an unframed map box with no map rendered";
}

// One way of filling a box over the map. The fill has red in its lowest byte, so 0x00FFFF is
// yellow, while expected is a QRgb with red in the higher byte.
struct BackgroundCase {
    const char* label;
    int background;
    int32_t fill;
    QRgb expected;
};

// GoogleTest finds this by the type of its argument and prints the label for a case in place of
// its raw bytes.
void PrintTo(const BackgroundCase& c, std::ostream* out) {
    *out << c.label;
}

class FurnitureBackground : public FurnitureDrawing, public ::testing::WithParamInterface<BackgroundCase> {};

// Translucent boxes mask the map with their colour; semitranslucent ones first lighten it
// with grey 190.
TEST_P(FurnitureBackground, MixesTheBoxColourWithTheMapBelow) {
    const BackgroundCase& c = GetParam();
    QImage map(100, 80, QImage::Format_RGB32);
    map.fill(kMapColour);
    // The fields are set by hand in place of a page file, so the case depends on the background
    // and fill colour alone.
    Tfurniture box;
    box.ready = true;
    box.kind = FurnitureTitle;
    box.background = c.background;
    box.fillColour = c.fill;
    // The box covers x 10 to 69 and y 10 to 49: the pixel at 40, 30 lies in its middle, the one at
    // 90, 70 well outside.
    box.setGeometry(10, 10, 60, 40);
    {
        platform::PainterCanvas canvas(&map);
        EXPECT_TRUE(box.Draw(canvas, true, 4));
    }
    EXPECT_EQ(map.pixel(40, 30), c.expected);
    EXPECT_EQ(map.pixel(90, 70), kMapColour) << "outside the box";
}

// Masking is a bitwise AND per channel: 100, 150, 200 with yellow 255, 255, 0 leaves 100, 150, 0,
// and white changes nothing. The lightening is a bitwise OR with 190: 100 and 200 both become 254,
// 150 becomes 190, and the white mask then keeps 254, 190, 254.
INSTANTIATE_TEST_SUITE_P(
    Backgrounds, FurnitureBackground,
    ::testing::Values(BackgroundCase{"translucent white", 1, 0xFFFFFF, kMapColour},
                      BackgroundCase{"translucent yellow", 1, 0x00FFFF, qRgb(100, 150, 0)},
                      BackgroundCase{"semitranslucent white", 2, 0xFFFFFF, qRgb(254, 190, 254)},
                      BackgroundCase{"opaque yellow", 3, 0x00FFFF, qRgb(255, 255, 0)},
                      BackgroundCase{"transparent", 0, 0x00FFFF, kMapColour}));

// The ink of a title played into its box: a short title is sized by the box height, a long
// one fills 85 % of the width.
TEST_F(FurnitureDrawing, TitlesAreSizedByTheBoxHeightOrWidth) {
    // Returns the smallest rectangle round the dark pixels of a title. The box of 100 x 20 mm is
    // rendered to 1000 x 200 pixels, so 10 pixels stand for a millimetre.
    const auto ink = [](const std::string& title) {
        Tfurniture box;
        box.kind = FurnitureTitle;
        box.title = title;
        box.fontName = "Arial";
        box.fontColour = 0;
        box.widthMM = 100;
        box.heightMM = 20;
        const std::unique_ptr<platform::EnhancedMetafile> content = box.MakeContentMetafile();
        EXPECT_TRUE(content);
        const QImage picture =
            platform::RenderMetafile(*content, 1000, 200).convertToFormat(QImage::Format_RGB32);
        // Starts as a null rectangle, which united() ignores; the first inked pixel therefore sets
        // the bounds and a blank picture returns an empty rectangle.
        QRect inked;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) < 128)
                    inked = inked.united(QRect(x, y, 1, 1));
        return inked;
    };
    const QRect shortTitle = ink("H");
    // The character height is 0.8 of 20 mm: the capital's ink about 70 % of that.
    EXPECT_NEAR(shortTitle.height(), 0.7 * 160, 20);
    EXPECT_LT(shortTitle.width(), 300);
    const QRect longTitle = ink("The long title of a map of many words");
    // 85 % of 1000 pixels is 850; the tolerance covers the blank space beside the outer letters
    // and differences between fonts.
    EXPECT_NEAR(longTitle.width(), 850, 60);
    EXPECT_LT(longTitle.height(), 120);
}

// A location map asks the main window to render its project once, through "process.ini";
// redraws replay the cached image. The view's rectangle is drawn in red over it.
TEST_F(FurnitureDrawing, AMapBoxRendersItsMapOnceThroughTheProcessFile) {
    testsupport::TempFolder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // The handler below compares against InternalCommandMessage, so the messages are registered
    // before any can arrive.
    RegisterCommandMessages();
    std::vector<std::vector<std::string>> requests;
    // Plays the main window: for each render command it notes the request and leaves an image at
    // the target, so the box finds something to replay.
    platform::MessageWindow mainForm(
        "", [&](uint32_t message, platform::MessageParam wParam, platform::MessageLong lParam) {
            if (message == InternalCommandMessage && static_cast<intptr_t>(wParam) == 1139 && lParam == 0) {
                // TempFolder() without a namespace is the program's function for its temporary
                // directory, not the test support class of the same name.
                const std::string process = TempFolder() + "process.ini";
                // Read while the command is being handled, since a later request would reuse the
                // file.
                requests.push_back(platform::GetPrivateProfileSection("process", process));
                // 38 x 28 mm is the inside of the box, 40 x 30 mm less a border of 1 mm on each
                // side.
                SaveBlankEmf(platform::GetPrivateProfileString("process", "target", "", process), 38, 28);
            }
            return platform::MessageLong(0);
        });
    SetMainFormWindow(mainForm.Handle());
    // A request left from an earlier run must not be taken for this one.
    DeleteFileIfThere(TempFolder() + "process.ini");
    const std::string area = m_folder.write(
        "area.geo", "[Map]\nx min limit=1000\ny min limit=2000\nx max limit=5000\ny max limit=5000\n");
    const std::string file =
        Page(1, Box(1, "type=location map\nfilename=" + area + "\nborder width mm=1\n", 5, 5, 40, 30));
    Tfurniture box;
    box.number = 1;
    FurnitureState.currentFile = file;
    ASSERT_TRUE(box.LoadFromSection(file, QRect(0, 0, 400, 240), 4));
    box.ready = true;
    // The view covers 1000 of the 4000 units across and 1000 of the 3000 upwards, so its outline
    // is about 38 x 37 pixels on the map.
    FurnitureState.viewXMin = 2000;
    FurnitureState.viewXMax = 3000;
    FurnitureState.viewYMin = 3000;
    FurnitureState.viewYMax = 4000;
    QImage picture(400, 240, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        platform::PainterCanvas canvas(&picture);
        EXPECT_TRUE(box.Draw(canvas, true, 4));
        EXPECT_TRUE(box.Draw(canvas, true, 4));
    }
    // Reset before the first ASSERT below: a failure there leaves the test, and the global handle
    // would then name a destroyed window.
    SetMainFormWindow(0);
    ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(requests.size(), 1u) << "the second redraw replays the cached image";
    // The comparison covers the order of the lines as well as their values. The size is the inside
    // of the box in pixels, 38 x 4 = 152 and 28 x 4 = 112, and the limits are those of area.geo.
    const std::vector<std::string> expected = {
        "width=152",    "height=112",     "source=" + area, "target=" + box.mapImage, "with labels=no",
        "res=4.000000", "x1=1000.000000", "x2=5000.000000", "y1=2000.000000",         "y2=5000.000000"};
    EXPECT_EQ(requests.front(), expected);
    EXPECT_TRUE(FileIsThere(box.mapImage));
    // The view is a quarter of the extent across, 38 pixels of the 152.
    EXPECT_GT(Count(picture, QRect(24, 24, 152, 112), Red), 60) << "the view rectangle";

    // Same number and same page file as the first box, so nothing in the settings tells the two
    // apart.
    Tfurniture other;
    other.number = 1;
    ASSERT_TRUE(other.LoadFromSection(file, QRect(0, 0, 400, 240), 4));
    other.ready = true;
    SetMainFormWindow(mainForm.Handle());
    {
        platform::PainterCanvas canvas(&picture);
        other.Draw(canvas, true, 4);
    }
    SetMainFormWindow(0);
    EXPECT_NE(other.mapImage, box.mapImage) << "two boxes never share a cached image";
    box.DropMapImage();
    other.DropMapImage();
}

// A page whose map box shows the page itself renders its nested copies only a few levels deep
// and finishes.
TEST_F(FurnitureDrawing, APageShowingItselfInAMapBoxFinishes) {
    testsupport::TempFolder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    RegisterCommandMessages();
    int renders = 0;
    // Answers each request by drawing the page again, whose map box sends the next request from
    // inside this call. The counter therefore includes the nested renders.
    platform::MessageWindow mainForm(
        "", [&](uint32_t message, platform::MessageParam wParam, platform::MessageLong) {
            if (message == InternalCommandMessage && wParam == 1139) {
                ++renders;
                DrawForOutsideProcess(0);
            }
            return platform::MessageLong(0);
        });
    SetMainFormWindow(mainForm.Handle());
    // The limits stand before the box header and so belong to [Map]. In metres, 0.1 x 0.06 is the
    // 100 x 60 mm sheet itself.
    const std::string file = Page(1, "x min limit=0\ny min limit=0\nx max limit=0.1\ny max limit=0.06\n" +
                                         Box(1, "type=geo\nfilename=self\n", 10, 10, 50, 30));
    DrawPage(file, 4);
    SetMainFormWindow(0);
    ::unsetenv("XDG_RUNTIME_DIR");
    // The lower bound proves that the box did ask for a render; without it, a box that never asked
    // would pass as well.
    EXPECT_GE(renders, 1);
    EXPECT_LE(renders, 3);
}

// The drawing of a page for an outside process (command 1139) carries the page's furniture.
TEST_F(FurnitureDrawing, ThePageMetafileOfTheRenderCommandCarriesTheBoxes) {
    const std::string picture = RedPicture("red.emf");
    const std::string file = Page(1, Box(1, "type=emf\nfilename=" + picture + "\n", 10, 10, 30, 20));
    const std::string process = TempFolder() + "process.ini";
    const std::string target = m_folder.file("page.emf");
    // Writes the request the way a map box does, with the same keys. The extent of 0.1 x 0.06 m at
    // 1000 x 600 pixels makes 10 pixels per millimetre, in step with res=10.
    platform::WritePrivateProfileSection("process",
                                         {"source=" + file, "target=" + target, "width=1000", "height=600",
                                          "with labels=no", "x1=0", "y1=0", "x2=0.1", "y2=0.06", "res=10"},
                                         process);
    // The process file has just been written past the cache, so the cache is dropped before the
    // command reads it.
    FlushIniCache();
    DrawForOutsideProcess(0);
    platform::EnhancedMetafile page;
    std::string message;
    ASSERT_TRUE(page.LoadFromFile(target, message)) << message;
    const QImage drawn = platform::RenderMetafile(page, 1000, 600).convertToFormat(QImage::Format_RGB32);
    // The box covers x 100 to 399 and y 100 to 299. The area is 10 pixels inside it and holds
    // 50400 pixels, of which about four fifths must be red.
    EXPECT_GT(Count(drawn, QRect(110, 110, 280, 180), Red), 40000) << "the box at 10 mm, 30 x 20 mm";
    // An area to the lower right of the box, so a picture stretched over the whole page fails.
    EXPECT_EQ(Count(drawn, QRect(500, 350, 400, 200), Red), 0);
}

} // namespace
