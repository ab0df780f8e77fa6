// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMenu.h"
#include "app/nMenu_parts.h"

#include "platform/Canvas.h"
#include "platform/Screen.h"
#include "tests/app/nMenuFixture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

// Checks how menu items are measured and painted, by calling MeasureMenuItem and DrawMenuItem on
// items whose tag, hint, group or state selects a variant. Paint returns the item as an image,
// which the tests probe at single pixels or through InkOf, the box around all pixels of one kind
// of colour. Measure returns a size that is compared with sums of font widths and item heights.
// EveryPaintedCaptionFitsTheMeasuredItem joins the two by painting each item at exactly its
// measured size. The colours here are the expected values shared by the tests.
const QColor kBlack(0, 0, 0);
const QColor kMidGrey(128, 128, 128);
const QColor kLight(220, 220, 220);

// The default image is taller than a one-line item, 40 pixels against 15, so that a second text
// line starting at row 17 is still visible.
class MenuPainting : public menutest::MenuFixture {
protected:
    static constexpr int kWidth = 220;
    static constexpr int kHeight = 40;

    // The item painted into a fresh image (text without smoothing, so colours are exact).
    QImage Paint(QAction& item, uint32_t state = 0, int mode = MenuModeMain, int height = kHeight) {
        QImage image(kWidth, height, QImage::Format_RGB32);
        // Magenta matches neither the face colour nor any of the ink tests below, so an area the
        // item fails to paint shows up in background checks and is not mistaken for text.
        image.fill(Qt::magenta);
        QPainter canvas(&image);
        canvas.setRenderHint(QPainter::TextAntialiasing, false);
        DrawMenuItem(&item, canvas, QRect(0, 0, kWidth, height), mode, state);
        return image;
    }
    // The painter is there for measuring alone, so one pixel is enough. Note that MeasureMenuItem
    // takes the mode between the width and the height.
    void Measure(QAction& item, int& width, int& height, int mode = MenuModeMain) {
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter canvas(&scratch);
        MeasureMenuItem(&item, canvas, width, mode, height);
    }
    static QColor Face() { return platform::QColorOf(platform::ButtonFaceColour()); }
    // 1.4 * 11 is 15.4, so 15 pixels.
    static int ItemHeight() { return static_cast<int>(std::lround(1.4 * 11)); }
    // Uses the font of an item without tag, hint or group, so expected widths hold for items that
    // are written in that same font.
    static QFontMetrics Metrics() {
        const QAction plain;
        return QFontMetrics(nmenu::MenuFontOf(&plain).font);
    }
    // The width a measured text takes: the text as one string, or as painted character by
    // character, whichever is wider.
    static int TextWidth(const QString& text) {
        int painted = 0;
        for (const QChar each : text)
            painted += Metrics().horizontalAdvance(QString(each));
        return std::max(Metrics().horizontalAdvance(text), painted);
    }

    // The leftmost and rightmost columns and the rows where the colour is found.
    struct Ink {
        // The box starts inside out, so the first matching pixel sets all four sides. If none
        // matches, right stays -1, which found() tests, and left stays 1 << 20.
        int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
        bool found() const { return right >= 0; }
    };
    // fromY is included and toY is not, and both are cut to the image. Two calls that share a
    // limit therefore divide the rows without overlap.
    static Ink InkOf(const QImage& image, const std::function<bool(QColor)>& wanted, int fromY = 0,
                     int toY = 1 << 20) {
        Ink ink;
        for (int y = std::max(fromY, 0); y < std::min(toY, image.height()); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (wanted(image.pixelColor(x, y))) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    }
    static std::function<bool(QColor)> Is(const QColor& colour) {
        return [colour](QColor each) { return each == colour; };
    }
    // Text is smoothed, so its colours are told apart by kind: the cores of black strokes, of
    // blue ones, of dark red ones and of mid-grey ones.
    static bool Neutral(QColor c) {
        // The three channels may differ slightly, by less than 12, and still count as grey.
        return std::abs(c.red() - c.blue()) < 12 && std::abs(c.green() - c.blue()) < 12;
    }
    // The limit of 100 separates black text from mid grey at 128, so a shortcut or a disabled
    // caption is not taken for black.
    static bool Dark(QColor c) { return Neutral(c) && c.red() < 100; }
    static bool Bluish(QColor c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }
    static bool Reddish(QColor c) { return c.red() > 90 && c.green() < 60 && c.blue() < 60; }
    // Takes in mid grey at 128 but not the light copy at 220.
    static bool Greyish(QColor c) { return Neutral(c) && c.red() >= 100 && c.red() <= 160; }
    // Grey is left out on purpose: this finds captions that are black, blue or dark red, and
    // passes over shortcuts and grey frame lines.
    static bool AnyInk(QColor c) { return Dark(c) || Bluish(c) || Reddish(c); }
};

// A menu font that is not smoothed needs the preference off: the item height is 1.4 x 11.
TEST_F(MenuPainting, ACaptionWithAKeyHintAndANoteIsOneMeasuredLineAndTwoPaintedOnes) {
    // The letter in brackets is the key hint and the text after the bar is the note, which is
    // painted on a line of its own.
    QAction item("Word [K]|note");
    int width = 0, height = 0;
    Measure(item, width, height);
    // The room behind the caption: 0.75 * 15 is 11.25, so 11 pixels.
    const int a = static_cast<int>(std::lround(0.75 * ItemHeight()));
    EXPECT_EQ(height, ItemHeight());
    // The brackets and the bar count; the caption starts 12 pixels in.
    EXPECT_EQ(width, 12 + Metrics().horizontalAdvance("Word [K]|note") + a);

    const QImage image = Paint(item);
    const int firstLineTop = 1;
    // The second line starts at row 17. As InkOf leaves out its end row, the first two searches
    // below cover rows 0 to 16 and the third starts at 17.
    const int secondLineTop = 1 + 16;
    const Ink word = InkOf(image, Dark, 0, secondLineTop);
    const Ink key = InkOf(image, Bluish, 0, secondLineTop);
    const Ink note = InkOf(image, Bluish, secondLineTop);
    ASSERT_TRUE(word.found() && key.found() && note.found());
    // The word in black from 12 pixels in, the key letter in blue right after "Word " (the
    // bracket takes no room), the note in blue 16 pixels lower and 5 pixels further right.
    EXPECT_GE(word.left, 12);
    EXPECT_LE(word.right, 12 + Metrics().horizontalAdvance("Word"));
    EXPECT_GE(key.left, 12 + Metrics().horizontalAdvance("Word "));
    EXPECT_LE(key.right, 12 + Metrics().horizontalAdvance("Word K"));
    EXPECT_GE(word.top, firstLineTop);
    EXPECT_GE(note.top, secondLineTop);
    // "W" and "n" start at about the same distance from their origins.
    EXPECT_NEAR(note.left - word.left, 5, 1);
    // No black below the first line: the word is not repeated there and the note is entirely blue.
    EXPECT_FALSE(InkOf(image, Dark, secondLineTop).found());
}

TEST_F(MenuPainting, ADisabledAcceleratorIsGreyOverALightCopyWithoutUnderline) {
    QAction withKey("&File");
    QAction without("File");
    const QImage grey = Paint(withKey, OwnerDrawGrayed | OwnerDrawDisabled);
    // Equal images mean that a disabled item drops both the ampersand and the underline it would
    // give.
    EXPECT_EQ(grey, Paint(without, OwnerDrawGrayed | OwnerDrawDisabled));
    EXPECT_FALSE(InkOf(grey, Dark).found());
    EXPECT_TRUE(InkOf(grey, Greyish).found());
    // The same text by hand: the light copy one pixel right and down, mid grey over it.
    QImage expected(kWidth, kHeight, QImage::Format_RGB32);
    expected.fill(Face());
    {
        // The block ends the painter before the image is compared.
        QPainter canvas(&expected);
        canvas.setRenderHint(QPainter::TextAntialiasing, false);
        canvas.setFont(nmenu::MenuFontOf(&without).font);
        // The light copy must come first; in the other order it would cover parts of the grey
        // text.
        for (const auto& [offset, colour] : {std::pair{1, kLight}, std::pair{0, kMidGrey}}) {
            canvas.setPen(colour);
            int x = 12 + offset;
            // Placed one character at a time, as the item does it. Drawing the string in one go
            // could apply kerning and shift the letters by a pixel, and the comparison is exact.
            for (const QChar each : QString("File")) {
                // drawText expects the baseline, hence the ascent added to the top row of 1.
                canvas.drawText(x, 1 + offset + Metrics().ascent(), QString(each));
                x += Metrics().horizontalAdvance(QString(each));
            }
        }
    }
    EXPECT_EQ(grey, expected);

    // Enabled, the accelerator adds an underline below the "F" alone.
    const QImage normal = Paint(withKey);
    // The two images differ in the accelerator alone, so the box around the differing pixels is
    // the box of the underline.
    const QImage plain = Paint(without);
    Ink changed;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (normal.pixel(x, y) != plain.pixel(x, y)) {
                changed.left = std::min(changed.left, x);
                changed.right = std::max(changed.right, x);
                changed.top = std::min(changed.top, y);
                changed.bottom = std::max(changed.bottom, y);
            }
    ASSERT_TRUE(changed.found());
    EXPECT_GT(changed.bottom, 1 + Metrics().ascent());
    EXPECT_GE(changed.left, 12);
    EXPECT_LE(changed.right, 12 + Metrics().horizontalAdvance("F"));
    // The underline reaches these rows, as changed.bottom is at least the ascent plus 2. Finding
    // no dark pixel there means that it is painted in a lighter colour than the text.
    EXPECT_FALSE(InkOf(normal, Dark, 1 + Metrics().ascent() + 1).found());
}

// One separator tag with a few sample points, which are enough to tell the shapes apart without
// comparing whole images.
struct SeparatorCase {
    const char* label;
    int32_t tag;
    // Points (x, y) in an 8-pixel-high item and the colour each must have; c is 3 there.
    std::vector<std::pair<QPoint, QColor>> points;
};

TEST_F(MenuPainting, SeparatorsTakeTheirShapeFromTheTag) {
    const QColor face = Face();
    const int right = kWidth - 1;
    // The line lies in rows 3 and 4. Tag 1 keeps the grey row and runs side lines down from it,
    // grey on the left and light on the right; tag 2 keeps the light row and has its side lines
    // above. Tag 0 has both rows and no sides.
    const SeparatorCase cases[] = {
        {"etched line", 0, {{{50, 3}, kMidGrey}, {{50, 4}, kLight}, {{0, 6}, face}, {{right, 6}, face}}},
        {"opens a group",
         1,
         {{{50, 3}, kMidGrey},
          {{0, 7}, kMidGrey},
          {{right, 7}, kLight},
          {{right, 2}, face},
          {{50, 4}, face}}},
        {"closes a group",
         2,
         {{{50, 4}, kLight},
          {{right, 0}, kLight},
          {{0, 0}, kMidGrey},
          {{0, 4}, kMidGrey},
          {{0, 6}, face},
          {{50, 3}, face}}},
        {"other tags", 5, {{{50, 3}, face}, {{50, 4}, face}, {{0, 6}, face}}},
    };
    for (const SeparatorCase& each : cases) {
        QAction item("-");
        SetMenuTag(&item, each.tag);
        // Eight pixels is more than the height of 4 that a separator is measured to, and leaves
        // rows above and below the line in which to look for the sides.
        const QImage image = Paint(item, 0, MenuModeMain, 8);
        for (const auto& [point, colour] : each.points)
            EXPECT_EQ(image.pixelColor(point), colour)
                << each.label << " at " << point.x() << "," << point.y();
    }
}

TEST_F(MenuPainting, ACheckedItemShowsATickBlackOrGreyWhenDisabled) {
    QAction item("Option");
    // Points of the two strokes (4, 9) - (6, 11) - (10, 4), once more one pixel higher.
    const QPoint tick[] = {{4, 9}, {4, 8}, {5, 10}, {5, 9}, {10, 4}, {10, 3}, {8, 7}};
    const QImage plain = Paint(item);
    const QImage checked = Paint(item, OwnerDrawChecked);
    const QImage disabled = Paint(item, OwnerDrawChecked | OwnerDrawGrayed);
    for (const QPoint point : tick) {
        // The plain item shows the background at every point of the tick, so a change there comes
        // from the tick and not from the caption, which starts further right at 12.
        EXPECT_EQ(plain.pixelColor(point), Face()) << point.x() << "," << point.y();
        EXPECT_EQ(checked.pixelColor(point), kBlack) << point.x() << "," << point.y();
        EXPECT_EQ(disabled.pixelColor(point), kMidGrey) << point.x() << "," << point.y();
    }
    // Points just left of the first stroke and just below the corner stay clear, so the strokes
    // are no thicker than stated.
    EXPECT_EQ(checked.pixelColor(3, 9), Face());
    EXPECT_EQ(checked.pixelColor(6, 12), Face());
    // Items of the "menu.ini" menus never show a tick.
    SetMenuGroupIndex(&item, kMenuFileGroup);
    EXPECT_EQ(Paint(item, OwnerDrawChecked).pixelColor(10, 4), Face());
}

TEST_F(MenuPainting, BackgroundsFollowTheTagAndTheState) {
    QAction item("Entry");
    // The point (215, 5) is right of the short caption and inside the edges, so it shows the
    // background and neither text nor frame.
    EXPECT_EQ(Paint(item).pixelColor(kWidth - 5, 5), Face());
    EXPECT_EQ(Paint(item, OwnerDrawSelected).pixelColor(kWidth - 5, 5), QColor(172, 200, 234));
    // A grayed item loses its selected state.
    EXPECT_EQ(Paint(item, OwnerDrawSelected | OwnerDrawGrayed).pixelColor(kWidth - 5, 5), Face());
    SetMenuTag(&item, kRecentItemTag);
    EXPECT_EQ(Paint(item).pixelColor(kWidth - 5, 5), QColor(220, 220, 220));
    // Selected: a sunken frame, grey at the top and left, light at the bottom and right.
    const QImage selected = Paint(item, OwnerDrawSelected);
    EXPECT_EQ(selected.pixelColor(kWidth / 2, 0), kMidGrey);
    EXPECT_EQ(selected.pixelColor(0, kHeight / 2), kMidGrey);
    EXPECT_EQ(selected.pixelColor(kWidth / 2, kHeight - 1), kLight);
    EXPECT_EQ(selected.pixelColor(kWidth - 1, kHeight / 2), kLight);
}

TEST_F(MenuPainting, FramedTagsGetTheirSideLines) {
    // Tags with a grey left and a light right side, tested at half height to stay clear of the
    // corners.
    for (const int32_t tag : {-12, -13, -25, -26}) {
        QAction item("Framed");
        SetMenuTag(&item, tag);
        const QImage image = Paint(item);
        EXPECT_EQ(image.pixelColor(0, kHeight / 2), kMidGrey) << tag;
        EXPECT_EQ(image.pixelColor(kWidth - 1, kHeight / 2), kLight) << tag;
    }
}

TEST_F(MenuPainting, CaptionsStartWhereTheirKindOfItemStarts) {
    const auto leftOfInk = [&](QAction& item, uint32_t state = 0, int mode = MenuModeMain) {
        return InkOf(Paint(item, state, mode), AnyInk).left;
    };
    QAction plain("I");
    // The empty columns between the start of the letter "I" and its first ink depend on the font.
    // They are measured once on a plain item, known to start at 12, and added to each expected
    // position below.
    const int bearing = leftOfInk(plain) - 12;
    QAction custom("I");
    SetMenuTag(&custom, kCustomMenuTag);
    // A custom menu starts its caption at 6 instead of 12 and writes it in dark red, as the next
    // two checks show.
    EXPECT_EQ(leftOfInk(custom), 6 + bearing);
    EXPECT_TRUE(InkOf(Paint(custom), Reddish).found());
    EXPECT_FALSE(InkOf(Paint(custom), Dark).found());
    EXPECT_EQ(leftOfInk(plain, 0, MenuModeLayerPopup), 28 + bearing);
    QAction radio("I");
    SetMenuRadioItem(&radio, true);
    // A radio item leaves one item height, 15 pixels, in front of its caption.
    EXPECT_EQ(leftOfInk(radio), ItemHeight() + bearing);
    // A layer-menu item with a sub-menu and 0 in the low word of its Tag leaves room for the icon.
    TOwnerDrawMenu layers;
    TOwnerDrawMenu* layer = AddSubMenu(&layers, "I");
    AddMenuItem(layer, "child");
    // The low word of 0x30000 is 0, so the caption moves to 28; 0x30001 has 1 there and stays at
    // 12. The sub-menu matters too: the measuring test expects a start of 12 for low word 0
    // without one.
    SetMenuTag(layer->menuAction(), 0x30000);
    EXPECT_EQ(leftOfInk(*layer->menuAction(), 0, MenuModeLayerMenu), 28 + bearing);
    SetMenuTag(layer->menuAction(), 0x30001);
    EXPECT_EQ(leftOfInk(*layer->menuAction(), 0, MenuModeLayerMenu), 12 + bearing);
    // Tag -1 paints the background alone; a hot caption is blue.
    QAction background("I");
    SetMenuTag(&background, -1);
    // No ink at all: this is the value with which InkOf starts.
    EXPECT_EQ(leftOfInk(background), 1 << 20);
    EXPECT_TRUE(InkOf(Paint(plain, OwnerDrawHot), Bluish).found());
    EXPECT_FALSE(InkOf(Paint(plain, OwnerDrawHot), Dark).found());
}

TEST_F(MenuPainting, HelpBookItemsShowTheProgramsIconAndMoveTheirText) {
    QAction plain("I");
    const int bearing = InkOf(Paint(plain), AnyInk).left - 12;
    QAction book("I");
    // The extension in capitals shows that ".lfn" is recognised whatever its case.
    SetMenuHint(&book, "C:\\Help\\Getting Started.LFN");
    const QImage image = Paint(book);
    // The icon at (left + 2, top) at its own size, its dark outline two pixels into it.
    EXPECT_EQ(image.pixelColor(2 + 2, 1), QColor(40, 40, 40));
    EXPECT_EQ(image.pixelColor(2 + 13, 14), QColor(40, 40, 40));
    // Cutting off the first 20 columns keeps the dark outline of the icon from counting as text;
    // adding 20 again gives the position in the item. The caption starts at 24 instead of 12.
    EXPECT_EQ(InkOf(image.copy(20, 0, kWidth - 20, kHeight), AnyInk).left + 20, 24 + bearing);
}

TEST_F(MenuPainting, TheFirstCustomMenuOfTheBarHasADarkRedEdge) {
    TOwnerDrawMenuBar bar;
    // A menu with no custom tag comes first, to show that the edge goes to the first custom menu
    // and not to the first menu of the bar.
    AddSubMenu(&bar, "File");
    QAction* first = AddSubMenu(&bar, "Mine")->menuAction();
    QAction* second = AddSubMenu(&bar, "Also mine")->menuAction();
    SetMenuTag(first, kCustomMenuTag);
    SetMenuTag(second, kCustomMenuTag);
    EXPECT_EQ(Paint(*first).pixelColor(0, kHeight / 2), QColor(128, 0, 0));
    EXPECT_EQ(Paint(*second).pixelColor(0, kHeight / 2), Face());
}

TEST_F(MenuPainting, TheShortcutIsRightAlignedInGrey) {
    QAction item("Open");
    item.setShortcut(QKeySequence("Ctrl+O"));
    // Right of the caption only the shortcut is written, in grey.
    const int from = 12 + Metrics().horizontalAdvance("Open") + 2;
    const QImage image = Paint(item).copy(from, 0, kWidth - from, kHeight);
    const Ink shortcut = InkOf(image, Greyish);
    ASSERT_TRUE(shortcut.found());
    EXPECT_FALSE(InkOf(image, Dark).found());
    // The last grey column must lie in 215 to 218. The range leaves room for the empty columns
    // that a font puts beside its last letter.
    EXPECT_LE(from + shortcut.right, kWidth - 2);
    EXPECT_GE(from + shortcut.right, kWidth - 5);
}

TEST_F(MenuPainting, CheckBoxItemsGetAFrame) {
    QAction item("Box");
    // The hint "box" is what turns the item into a check box here.
    SetMenuHint(&item, "box");
    const QImage image = Paint(item);
    // d is 11, so the frame spans 1 to 11 both ways. Its sides are tested halfway, at 1 + 5 = 6:
    // grey at the left and top, light at the right and bottom.
    const int d = static_cast<int>(std::lround(0.75 * ItemHeight()));
    EXPECT_EQ(image.pixelColor(1, 1 + d / 2), kMidGrey);
    EXPECT_EQ(image.pixelColor(1 + d / 2, 1), kMidGrey);
    EXPECT_EQ(image.pixelColor(d, 1 + d / 2), kLight);
    EXPECT_EQ(image.pixelColor(1 + d / 2, d), kLight);
}

// The expected width is start plus the width of "Caption" plus extraWidth. A negative height marks
// the row of the menu file group, which has its own formula in the loop.
struct MeasureCase {
    const char* label;
    std::function<void(QAction&, TOwnerDrawMenu&)> setUp;
    int mode;
    int start;      // where the caption starts in the item
    int extraWidth; // beyond the caption's width (in item heights h and a = 0.75 h)
    int height;     // 0: the item height
};

// The quick-style items end with a white square holding a sample of the current quick style of
// their kind; other items have none.
TEST_F(MenuPainting, QuickStyleItemsShowASampleOfTheirStyle) {
    // Counts pixels in the square that ends 24 pixels before the right edge and is as wide as the
    // item is high: columns 156 to 195 in an image of 220 by 40. Face pixels are in neither count.
    const auto square = [](const QImage& image) {
        int white = 0, other = 0;
        const int side = image.height();
        for (int y = 0; y < side; ++y)
            for (int x = image.width() - 24 - side; x < image.width() - 24; ++x) {
                const QColor colour = image.pixelColor(x, y);
                if (colour == QColor(Qt::white))
                    ++white;
                else if (colour != Face())
                    ++other;
            }
        return std::make_pair(white, other);
    };
    for (int32_t tag : {-400, -401, -402, -403}) {
        QAction item("Settings");
        SetMenuTag(&item, tag);
        const auto [white, other] = square(Paint(item));
        EXPECT_GT(white, 0) << tag;
        EXPECT_GT(other, 0) << tag << ": the sample is drawn in the square";
    }
    QAction plain("Settings");
    // Without a quick-style tag there is no white in that area, so the white found above belongs
    // to the sample.
    EXPECT_EQ(square(Paint(plain)).first, 0);
}

TEST_F(MenuPainting, MeasuringAddsRoomForWhatTheItemShows) {
    const int h = ItemHeight();
    const int a = static_cast<int>(std::lround(0.75 * h));
    // With h = 15 and a = 11, each recognised kind of file in the hint adds a: "run.exe x.lfn" has
    // two and gives 3 * a with the usual margin. A web address ending in ".htm" matches twice but
    // counts once. "a.lfm" moves the caption to 24 yet adds no width.
    const MeasureCase cases[] = {
        {"plain", [](QAction&, TOwnerDrawMenu&) {}, MenuModeMain, 12, a, 0},
        {"radio", [](QAction& i, TOwnerDrawMenu&) { SetMenuRadioItem(&i, true); }, MenuModeMain, h, a + 4, 0},
        {"group 253", [](QAction& i, TOwnerDrawMenu&) { SetMenuGroupIndex(&i, kCheckBoxGroup); },
         MenuModeMain, h, a + 4, 0},
        {"sub-items",
         [](QAction& i, TOwnerDrawMenu& m) {
             AddMenuItem(&m, "child");
             i.setMenu(&m);
         },
         MenuModeMain, 12, 2 * a, 0},
        {"layer pop-up", [](QAction&, TOwnerDrawMenu&) {}, MenuModeLayerPopup, 28, a + h, 0},
        {"layer menu, low word 0", [](QAction& i, TOwnerDrawMenu&) { SetMenuTag(&i, 0x50000); },
         MenuModeLayerMenu, 12, a + h, 0},
        {"layer menu, low word set", [](QAction& i, TOwnerDrawMenu&) { SetMenuTag(&i, 0x50002); },
         MenuModeLayerMenu, 12, a, 0},
        {"quick style", [](QAction& i, TOwnerDrawMenu&) { SetMenuTag(&i, -401); }, MenuModeMain, 12, a + 64,
         h + 24},
        {"pdf", [](QAction& i, TOwnerDrawMenu&) { SetMenuHint(&i, "c:\\Docs\\Guide.PDF"); }, MenuModeMain, 24,
         2 * a, 0},
        {"web page counted once", [](QAction& i, TOwnerDrawMenu&) { SetMenuHint(&i, "http://x.org/a.htm"); },
         MenuModeMain, 24, 2 * a, 0},
        {"page alone", [](QAction& i, TOwnerDrawMenu&) { SetMenuHint(&i, "a.htm"); }, MenuModeMain, 24, 2 * a,
         0},
        {"lfm has an icon but no room", [](QAction& i, TOwnerDrawMenu&) { SetMenuHint(&i, "a.lfm"); },
         MenuModeMain, 24, a, 0},
        {"program and help book", [](QAction& i, TOwnerDrawMenu&) { SetMenuHint(&i, "run.exe x.lfn"); },
         MenuModeMain, 24, 3 * a, 0},
        {"menu file caption only",
         [](QAction& i, TOwnerDrawMenu&) {
             // The radio mark and the layer pop-up mode are set as well, to show that this group
             // overrides both: neither adds to the width.
             SetMenuGroupIndex(&i, kMenuFileGroup);
             SetMenuRadioItem(&i, true);
         },
         MenuModeLayerPopup, 0, 0, -1},
    };
    for (const MeasureCase& each : cases) {
        // The ampersand is not part of the expected width, which is taken from "Caption" alone.
        QAction item("&Caption");
        TOwnerDrawMenu subMenu;
        each.setUp(item, subMenu);
        int width = 0, height = 0;
        Measure(item, width, height, each.mode);
        if (each.height < 0) {
            // QFontInfo gives the pixel size in use; QFont itself reports -1 when the font was set
            // in points.
            const int menuFont = std::abs(QFontInfo(QApplication::font("QMenu")).pixelSize());
            QFont font = QApplication::font("QMenu");
            font.setPixelSize(menuFont);
            EXPECT_EQ(height, static_cast<int>(std::lround(1.35 * menuFont))) << each.label;
            // The caption alone, with the room before it (where a check-box item starts it) after
            // it too.
            int painted = 0;
            for (const QChar character : QString("Caption"))
                painted += QFontMetrics(font).horizontalAdvance(QString(character));
            // A 12-pixel font gives 1.35 * 12 = 16.2, so 16, and a width of the caption plus 32.
            const int menuItemHeight = static_cast<int>(std::lround(1.35 * menuFont));
            EXPECT_EQ(width,
                      std::max(QFontMetrics(font).horizontalAdvance("Caption"), painted) + 2 * menuItemHeight)
                << each.label;
            continue;
        }
        EXPECT_EQ(width, each.start + TextWidth("Caption") + each.extraWidth) << each.label;
        EXPECT_EQ(height, each.height == 0 ? h : each.height) << each.label;
        // subMenu is declared after item and so is destroyed first; the item must let go of it
        // before that.
        item.setMenu(nullptr);
    }
}

TEST_F(MenuPainting, MeasuringSeparatorsShortcutsAndTwoLineItems) {
    const int a = static_cast<int>(std::lround(0.75 * ItemHeight()));
    int width = 0, height = 0;
    QAction separator("-");
    Measure(separator, width, height);
    EXPECT_EQ(height, 4);
    QAction open("Open");
    open.setShortcut(QKeySequence("Ctrl+O"));
    Measure(open, width, height);
    // Two spaces keep the shortcut apart from the caption and count in the width.
    const QString keys = "  " + QKeySequence("Ctrl+O").toString(QKeySequence::NativeText);
    EXPECT_EQ(width, 12 +
                         std::max(Metrics().horizontalAdvance("Open" + keys),
                                  TextWidth("Open") + Metrics().horizontalAdvance(keys)) +
                         a);
    // Tag -26 measures the wider of its two lines with "XXXX" for the paper size.
    QAction page("Print &page|with a much longer second line");
    SetMenuTag(&page, -26);
    Measure(page, width, height);
    // The second line is the wider one here and is measured with its bar; the ampersand of the
    // first line plays no part. In the next item the first line wins and gets the same "XXXX".
    EXPECT_EQ(width, 12 + Metrics().horizontalAdvance("|with a much longer second lineXXXX") + a);
    QAction wide("A long first line here|short");
    SetMenuTag(&wide, -26);
    Measure(wide, width, height);
    EXPECT_EQ(width, 12 + Metrics().horizontalAdvance("A long first line hereXXXX") + a);
}

// make builds the item in the bar or the menu it is passed, and the returned pointer is used while
// these still exist. caption serves the failure message alone.
struct FitCase {
    const char* label;
    const char* caption;
    std::function<QAction*(TOwnerDrawMenuBar&, TOwnerDrawMenu&)> make;
    int mode;
};

// Whatever the kind of item, the caption as painted ends inside the width the item was measured
// to, with a margin, and a shortcut is written right of it, not over it.
TEST_F(MenuPainting, EveryPaintedCaptionFitsTheMeasuredItem) {
    // The rows below capture this lambda by reference, so they can be used within this test but
    // not kept beyond it.
    const auto inMenu = [](TOwnerDrawMenu& menu, const char* caption) { return AddMenuItem(&menu, caption); };
    const FitCase cases[] = {
        {"menu-bar item", "Utilities",
         [](TOwnerDrawMenuBar& bar, TOwnerDrawMenu&) {
             // The bar's own menus are of group 98, measured by their caption alone.
             QAction* item = AddSubMenu(&bar, "Utilities")->menuAction();
             AddMenuItem(item->menu(), "child");
             SetMenuGroupIndex(item, kMenuFileGroup);
             return item;
         },
         MenuModeMain},
        {"plain item", "Save vector polygons as DRA file",
         [&](TOwnerDrawMenuBar&, TOwnerDrawMenu& m) { return inMenu(m, "Save vector polygons as DRA file"); },
         MenuModeMain},
        {"item with a shortcut", "Refresh project",
         [&](TOwnerDrawMenuBar&, TOwnerDrawMenu& m) {
             QAction* item = inMenu(m, "Refresh project");
             item->setShortcut(QKeySequence("Ctrl+Alt+R"));
             return item;
         },
         MenuModeMain},
        {"radio item", "Star tape measure",
         [&](TOwnerDrawMenuBar&, TOwnerDrawMenu& m) {
             QAction* item = inMenu(m, "Star tape measure");
             SetMenuRadioItem(item, true);
             return item;
         },
         MenuModeMain},
        {"help book", "Getting started",
         [&](TOwnerDrawMenuBar&, TOwnerDrawMenu& m) {
             QAction* item = inMenu(m, "Getting started");
             SetMenuHint(item, "manual/getting started.lfn");
             return item;
         },
         MenuModeMain},
        {"layer pop-up item", "Move layer up",
         [&](TOwnerDrawMenuBar&, TOwnerDrawMenu& m) { return inMenu(m, "Move layer up"); },
         MenuModeLayerPopup},
    };
    for (const FitCase& each : cases) {
        // A new bar and menu for each row, so that no item is affected by its neighbours from
        // another row.
        TOwnerDrawMenuBar bar;
        TOwnerDrawMenu menu;
        QAction* item = each.make(bar, menu);
        int width = 0, height = 0;
        Measure(*item, width, height, each.mode);
        // The image is exactly as large as measured, so a caption that is too long runs into the
        // right edge, where the check below finds it.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        {
            QPainter canvas(&image);
            DrawMenuItem(item, canvas, QRect(0, 0, width, height), each.mode, 0);
        }
        const Ink caption = InkOf(image, Dark);
        // Needed before the next check: with no ink, right is -1 and would pass as fitting.
        ASSERT_TRUE(caption.found()) << each.label;
        // The last black column is at most width - 4, which leaves at least three clear columns.
        EXPECT_LT(caption.right, width - 3) << each.label << ": " << each.caption;
        if (!item->shortcut().isEmpty()) {
            // The copy starts right after the caption, so shortcut.left is the gap between the
            // two; above 2 means at least three columns without grey.
            const Ink shortcut =
                InkOf(image.copy(caption.right + 1, 0, width - caption.right - 1, height), Greyish);
            ASSERT_TRUE(shortcut.found()) << each.label;
            EXPECT_GT(shortcut.left, 2) << each.label;
        }
    }
}

TEST_F(MenuPainting, LargeMenuTextGivesTwentyPixelItems) {
    // A global setting that other tests read as well, so it is put back below, before the checks.
    // The font has to be fetched while it is still on.
    LargeMenuText = true;
    QAction item("Entry");
    int width = 0, height = 0;
    Measure(item, width, height);
    const QFont font = nmenu::MenuFontOf(&item).font;
    LargeMenuText = false;
    EXPECT_EQ(height, 20);
    // The height of the font by its metrics, four pixels less than the item.
    EXPECT_EQ(QFontMetrics(font).height(), 16);
}

} // namespace
