// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nSymb.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nOS.h"
#include "base/nUtils.h"
#include "platform/EmfRecords.h"
#include "platform/MetafileCanvas.h"
#include "styles/nEmfTag.h"
#include "styles/nSymbGen.h"
#include "styles/nSymbSet.h"
#include "tests/styles/SymbolSetFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using platform::CanvasRect;

namespace {

constexpr platform::ColourRef kRed = platform::RgbColour(200, 0, 0);
constexpr platform::ColourRef kBlue = platform::RgbColour(0, 0, 200);

TStyleRec PointStyle(uint8_t code, long double sizeMm) {
    TStyleRec style;
    DefaultStyle(0, style);
    style.SetByte(StyleOffset::SymbolCode, code);
    style.SetSymbolSize(sizeMm);
    style.SetSymbolColour(kRed);
    return style;
}

// The symbol of the style drawn at pixel (x, y) of a white image (ground metres = pixels).
QImage Drawn(const TStyleRec& style, double angle = 0, int width = 200, int height = 200, double x = 100,
             double y = 100, double pixelsPerMm = 4) {
    QImage image = testsupport::WhiteImage(width, height);
    platform::PainterCanvas canvas(&image);
    DrawStyleSymbol(canvas, style, false, false, pixelsPerMm, 1, 0, 0, angle, y, x);
    return image;
}

int ColouredPixels(const QImage& image) {
    return image.width() * image.height() -
           testsupport::CountColour(image, Qt::white, 0, 0, image.width() - 1, image.height() - 1);
}

// A symbol metafile of the page size (hundredths of a millimetre) recorded by the drawing.
std::string SymbolMetafile(int width, int height, const std::function<void(platform::DeviceContext&)>& draw) {
    platform::EnhancedMetafile metafile;
    metafile.SetHundredthMmWidth(width);
    metafile.SetHundredthMmHeight(height);
    {
        platform::MetafileCanvas canvas(metafile, platform::DeviceCapabilities{});
        draw(canvas);
        canvas.Close();
    }
    const std::vector<uint8_t> bytes = metafile.FileBytes();
    return std::string(bytes.begin(), bytes.end());
}

// A picture 2 wide and 1 high: red in its top half, blue in its bottom half.
std::string TwoColourSymbol() {
    return SymbolMetafile(2000, 1000, [](platform::DeviceContext& canvas) {
        const platform::DeviceCapabilities device;
        const int width = static_cast<int>(std::lround(20.0 * device.pixelWidth / device.mmWidth));
        const int height = width / 2;
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, kRed});
        canvas.Rectangle(0, 0, width + 1, height / 2 + 1);
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, kBlue});
        canvas.Rectangle(0, height / 2, width + 1, height + 1);
    });
}

class SymbolPainterTest : public SymbolSetTest {
protected:
    void SetUp() override {
        SymbolSetTest::SetUp();
        testsupport::QtTestApp();
        m_savedSwitches = PreferenceSwitches;
        PreferenceSwitches.ditherSymbolsOnScreen = false;
        PreferenceSwitches.solidWhiteSymbols = false;
    }
    void TearDown() override {
        PreferenceSwitches = m_savedSwitches;
        DraftMode = false;
        SymbolSetTest::TearDown();
    }

    // Registers a set file of the symbols under set code 77 and answers a style taking `code`.
    // Registers a set file of the symbols under set code 77 and answers a style taking `code`
    // from it (which is also the built-in code of offset 59 when it is below 255).
    TStyleRec SetStyle(const std::vector<SymbolSetSymbol>& symbols, uint32_t code, long double sizeMm) {
        folder.write("config/own.syb", SymbolSetFile(77, symbols));
        IniWriteText(PathOfConfigFile(), "symbol sets", "77", "<configdir>own.syb");
        TStyleRec style = PointStyle(0, sizeMm);
        style.SetByte(StyleOffset::SymbolFlags, SymbolFromSet);
        style.SetSetSymbol(77, code);
        return style;
    }

private:
    TpreferenceSwitches m_savedSwitches;
};

} // namespace

TEST_F(SymbolPainterTest, SmallSymbolsAreNotDrawn) {
    struct Case {
        long double size;
        bool drawn;
    } cases[] = {{0, false}, {0.2L, false}, {0.2099L, false}, {0.21L, true}, {1, true}, {-10, true}};
    for (const Case& c : cases)
        EXPECT_EQ(ColouredPixels(Drawn(PointStyle(1, c.size), 0, 200, 200, 100, 100, 40)) > 0, c.drawn)
            << double(c.size);
    EXPECT_EQ(ColouredPixels(Drawn(PointStyle(kSymbolNone, 3))), 0) << "code 255 is just a label";
}

TEST_F(SymbolPainterTest, BoxFollowsTheSizeTheScaleAndTheAspect) {
    TStyleRec builtIn = PointStyle(1, 2);
    EXPECT_DOUBLE_EQ(SymbolHalfSize(builtIn, 4, 1), 2 * 4 * 1.4);
    builtIn.SetSymbolSize(-10); // 10 metres on the ground at 0.5 metres per pixel
    EXPECT_NEAR(SymbolHalfSize(builtIn, 4, 0.5), 28, 1e-9);

    // A set symbol twice as wide as high at 2 mm and 4 pixels per millimetre: 22.4 x 11.2.
    const TStyleRec style = SetStyle({{5, TwoColourSymbol()}}, 5, 2);
    CanvasRect box;
    auto metafile = StyleSymbolMetafile(style, box, false, 4, 1, 100, 100, 0, 0);
    ASSERT_TRUE(metafile);
    EXPECT_DOUBLE_EQ(SymbolState.aspect, 2);
    EXPECT_EQ(SymbolState.builtInCode, -1);
    EXPECT_EQ(box, (CanvasRect{89, 95, 111, 106})) << "88.8 to 111.2 across, 94.8 to 105.6 down";
    metafile = StyleSymbolMetafile(style, box, true, 4, 1, 100, 100, 0, 0);
    EXPECT_EQ(box, (CanvasRect{89, 106, 111, 95})) << "with y up the top is the larger y";

    // Built-in symbols are square, mirrored, and remember their code and colour.
    metafile = StyleSymbolMetafile(PointStyle(7, 2), box, false, 4, 2, 200, 300, 0, 100);
    ASSERT_TRUE(metafile);
    EXPECT_EQ(box, (CanvasRect{89, 89, 111, 111}));
    EXPECT_TRUE(SymbolState.mirrored);
    EXPECT_EQ(SymbolState.builtInCode, 7);
    EXPECT_EQ(SymbolState.builtInColour, kRed);
    EXPECT_FALSE(StyleSymbolMetafile(PointStyle(7, 2), box, false, 4, 0, 200, 300, 0, 100))
        << "no scale, no symbol";
}

TEST_F(SymbolPainterTest, MissingSetSymbolsFallBackToTheBuiltInCode) {
    const QImage builtIn = Drawn(PointStyle(3, 5));
    ASSERT_GT(ColouredPixels(builtIn), 100);
    // The set is not registered.
    TStyleRec unregistered = PointStyle(3, 5);
    unregistered.SetByte(StyleOffset::SymbolFlags, SymbolFromSet);
    unregistered.SetInt32(StyleOffset::SymbolSetCode, 4242);
    EXPECT_EQ(testsupport::DifferingPixelShare(Drawn(unregistered), builtIn, 0), 0);
    // The set is there but lacks the code.
    const TStyleRec lacking = SetStyle({{5, TwoColourSymbol()}}, 3, 5);
    EXPECT_EQ(testsupport::DifferingPixelShare(Drawn(lacking), builtIn, 0), 0);
    // A code above 254 sits in offset 172 with 255 in offset 59: no built-in symbol to fall to.
    const TStyleRec high = SetStyle({{5, TwoColourSymbol()}}, 300, 5);
    ASSERT_EQ(high.SymbolCode(), kSymbolNone);
    EXPECT_EQ(ColouredPixels(Drawn(high)), 0);
    // Found, it is drawn: red above blue.
    const QImage found = Drawn(SetStyle({{300, TwoColourSymbol()}}, 300, 5));
    EXPECT_EQ(found.pixelColor(100, 95), QColor(200, 0, 0));
    EXPECT_EQ(found.pixelColor(100, 105), QColor(0, 0, 200));
}

TEST_F(SymbolPainterTest, MirroredSetSymbolsDrawAsMadeAndBuiltInOnesUpright) {
    const QImage plain = Drawn(SetStyle({{5, TwoColourSymbol()}}, 5, 5));
    const QImage mirrored = Drawn(SetStyle({{5, TwoColourSymbol(), true}}, 5, 5));
    EXPECT_EQ(plain.pixelColor(100, 95), QColor(200, 0, 0));
    EXPECT_EQ(testsupport::DifferingPixelShare(plain, mirrored, 0), 0);
    // The arrow (code 100) points up: its head, the widest part, is in the upper half.
    const QImage arrow = Drawn(PointStyle(100, 10));
    const int box = static_cast<int>(10 * 4 * 1.4 * 0.4); // half the figure in pixels
    EXPECT_EQ(arrow.pixelColor(100 - box + 3, 100 - 2), QColor(200, 0, 0)) << "a wing of the head";
    EXPECT_EQ(arrow.pixelColor(100 - box + 3, 100 + box - 3), QColor(Qt::white)) << "beside the stem";
    EXPECT_EQ(arrow.pixelColor(100, 100 + box - 3), QColor(200, 0, 0)) << "the stem";
}

TEST_F(SymbolPainterTest, SymbolsTurnAboutTheirHotSpot) {
    // A red bar filling a picture twice as wide as high, drawn at 2.5 mm and 4 pixels per
    // millimetre: a box 28 pixels wide and 14 high round (100, 100).
    const std::string bar = SymbolMetafile(2000, 1000, [](platform::DeviceContext& canvas) {
        const platform::DeviceCapabilities device;
        const int width = static_cast<int>(std::lround(20.0 * device.pixelWidth / device.mmWidth));
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, kRed});
        canvas.Rectangle(0, 0, width + 1, width / 2 + 1);
    });
    struct Case {
        uint16_t hotX;
        int insideX, insideY;   // red after a quarter turn anticlockwise
        int outsideX, outsideY; // where the unturned bar lay
    } cases[] = {
        {0, 86, 80, 105, 100},     // about the middle of the left side (86, 100)
        {5000, 100, 90, 110, 100}, // about the centre
    };
    for (const Case& c : cases) {
        const TStyleRec style = SetStyle({{5, bar, false, c.hotX, 5000}}, 5, 2.5);
        const QImage unturned = Drawn(style);
        EXPECT_EQ(unturned.pixelColor(c.outsideX, c.outsideY), QColor(200, 0, 0)) << c.hotX;
        const QImage turned = Drawn(style, 90);
        EXPECT_EQ(turned.pixelColor(c.insideX, c.insideY), QColor(200, 0, 0)) << c.hotX;
        EXPECT_EQ(turned.pixelColor(c.outsideX, c.outsideY), QColor(Qt::white)) << c.hotX;
    }
}

TEST_F(SymbolPainterTest, DitheringSmoothsScreenSymbolsButNotRecordings) {
    const TStyleRec style = PointStyle(2, 4);
    const QImage plain = Drawn(style, 20);
    PreferenceSwitches.ditherSymbolsOnScreen = true;
    const QImage dithered = Drawn(style, 20);
    EXPECT_GT(testsupport::DifferingPixelShare(plain, dithered, 10), 0) << "edges are smoothed";
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(plain, dithered, 120, 1), 0.002)
        << "in the same place";
    // At 10 pixels per millimetre nothing is dithered, on a painter or in a recording.
    PreferenceSwitches.ditherSymbolsOnScreen = false;
    const QImage tenPlain = Drawn(style, 20, 200, 200, 100, 100, 10);
    PreferenceSwitches.ditherSymbolsOnScreen = true;
    EXPECT_EQ(testsupport::DifferingPixelShare(tenPlain, Drawn(style, 20, 200, 200, 100, 100, 10), 0), 0);
    // A recording cannot be read back: at other scales its symbols are drawn plainly too.
    for (const double pixelsPerMm : {10.0, 4.0}) {
        platform::EnhancedMetafile recording;
        {
            platform::MetafileCanvas canvas(recording, platform::DeviceCapabilities{});
            DrawStyleSymbol(canvas, style, false, false, pixelsPerMm, 1, 0, 0, 20, 100, 100);
            canvas.Close();
        }
        int bitmaps = 0, polygons = 0;
        for (const platform::EmfRecordView& record : recording.Records()) {
            bitmaps += record.type == platform::EmrStretchDIBits;
            polygons += record.type == platform::EmrPolygon16 || record.type == platform::EmrPolygon;
        }
        EXPECT_EQ(bitmaps, 0) << pixelsPerMm;
        EXPECT_EQ(polygons, 1) << pixelsPerMm;
    }
}

TEST_F(SymbolPainterTest, DraftModeDrawsASmallCircleWithTheCanvasPen) {
    DraftMode = true;
    platform::EnhancedMetafile recording;
    {
        platform::MetafileCanvas canvas(recording, platform::DeviceCapabilities{});
        DrawStyleSymbol(canvas, PointStyle(1, 4), false, false, 4, 2, 10, 20, 0, 210, 120);
        canvas.Close();
    }
    std::vector<CanvasRect> ellipses;
    int other = 0;
    for (const platform::EmfRecordView& record : recording.Records()) {
        if (record.type == platform::EmrEllipse)
            ellipses.push_back(platform::EmrBox::Read(record)->box);
        else if (record.type != platform::EmrHeader && record.type != platform::EmrEof)
            ++other;
    }
    EXPECT_EQ(ellipses, (std::vector<CanvasRect>{{46, 96, 54, 104}}));
    EXPECT_EQ(other, 0) << "no pen or brush of its own";
}

// Every built-in code at two sizes and two angles, against images we made with this painter and
// checked by eye. To make them again after a deliberate change, run the test with
// KTX_UPDATE_GOLDEN=1 and look at the new file before committing it.
TEST_F(SymbolPainterTest, BuiltInSymbolsMatchTheirGoldenImages) {
    std::vector<uint8_t> codes;
    for (int code = 0; code <= 35; ++code)
        codes.push_back(static_cast<uint8_t>(code));
    for (const int code : {45, 100, 101, 102, 103})
        codes.push_back(static_cast<uint8_t>(code));
    const int cell = 96;
    const double sizes[2] = {3, 6};
    const double angles[2] = {0, 30};
    QImage atlas = testsupport::WhiteImage(cell * static_cast<int>(codes.size()), cell * 4);
    {
        platform::PainterCanvas canvas(&atlas);
        for (size_t column = 0; column < codes.size(); ++column) {
            for (int row = 0; row < 4; ++row) {
                TStyleRec style = PointStyle(codes[column], sizes[row / 2]);
                style.SetSymbolColour(platform::RgbColour(20, 60, 160));
                DrawStyleSymbol(canvas, style, false, false, 8, 1, 0, 0, angles[row % 2],
                                cell * row + cell / 2.0, cell * static_cast<double>(column) + cell / 2.0);
            }
        }
    }
    const std::string goldenPath = std::string(KTX_STYLES_TEST_DATA) + "/builtin_symbols.png";
    if (std::getenv("KTX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(atlas.save(QString::fromStdString(goldenPath)));
        GTEST_SKIP() << "wrote " << goldenPath;
    }
    const QImage golden(QString::fromStdString(goldenPath));
    ASSERT_FALSE(golden.isNull()) << goldenPath;
    ASSERT_EQ(golden.size(), atlas.size());
    for (size_t column = 0; column < codes.size(); ++column) {
        for (int row = 0; row < 4; ++row) {
            const QRect area(cell * static_cast<int>(column), cell * row, cell, cell);
            EXPECT_LT(testsupport::DifferingPixelShareWithSlack(atlas.copy(area), golden.copy(area), 48, 1),
                      0.01)
                << "code " << int(codes[column]) << " size " << sizes[row / 2] << " angle "
                << angles[row % 2];
        }
    }
}

namespace {

// The environment's version code for the life of the object.
class VersionCodeScope {
public:
    explicit VersionCodeScope(int code) : m_saved(nOS::EnsureOS().VersionCode) {
        nOS::EnsureOS().VersionCode = code;
    }
    ~VersionCodeScope() { nOS::EnsureOS().VersionCode = m_saved; }

private:
    int m_saved;
};

platform::EnhancedMetafile TwoColourMetafile() {
    const std::string bytes = TwoColourSymbol();
    platform::EnhancedMetafile metafile;
    std::string message;
    EXPECT_TRUE(
        metafile.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "two", message))
        << message;
    return metafile;
}

void PlainSetSymbolState(double hotX = 50) {
    SymbolState = TSymbolState{};
    SymbolState.hotX = hotX;
}

} // namespace

TEST(PointSymbolsWithoutWorldTransforms, OnlyAnAngleBeyondSevenTenthsOfAHalfTurnTurnsThePicture) {
    testsupport::QtTestApp();
    const VersionCodeScope windows98(98);
    EXPECT_FALSE(DevicesTurnCoordinates());
    const platform::EnhancedMetafile metafile = TwoColourMetafile();
    const struct {
        double angle;
        bool turned;
    } rows[] = {{0, false}, {0.5, false}, {-2.0, false}, {2.3, true}, {-3.0, true}, {2 * M_PI + 0.1, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE("angle " + std::to_string(row.angle));
        PlainSetSymbolState();
        QImage image = testsupport::WhiteImage(140, 90);
        {
            platform::PainterCanvas canvas(&image);
            DrawSymbolMetafile(canvas, CanvasRect{20, 20, 120, 70}, metafile, false, row.angle);
        }
        const int topRed = testsupport::CountColour(image, QColor(200, 0, 0), 25, 22, 115, 40);
        const int topBlue = testsupport::CountColour(image, QColor(0, 0, 200), 25, 22, 115, 40);
        if (row.turned) {
            EXPECT_GT(topBlue, 1000);
            EXPECT_EQ(topRed, 0);
        } else {
            EXPECT_GT(topRed, 1000);
            EXPECT_EQ(topBlue, 0);
        }
    }
}

TEST(PointSymbolsWithoutWorldTransforms, ThePictureIsShiftedSoThatItsHotSpotLiesAtTheBoxCentre) {
    testsupport::QtTestApp();
    const VersionCodeScope windowsMe(99);
    const platform::EnhancedMetafile metafile = TwoColourMetafile();
    // A hot spot at the middle of the left edge moves the picture right by half the box.
    PlainSetSymbolState(0);
    QImage image = testsupport::WhiteImage(200, 90);
    {
        platform::PainterCanvas canvas(&image);
        DrawSymbolMetafile(canvas, CanvasRect{20, 20, 120, 70}, metafile, false, 0);
    }
    EXPECT_EQ(testsupport::CountColour(image, QColor(200, 0, 0), 20, 20, 65, 70), 0);
    EXPECT_GT(testsupport::CountColour(image, QColor(200, 0, 0), 75, 22, 165, 40), 1000);
}

TEST(PointSymbolsWithoutWorldTransforms, ABuiltInSymbolIsStampedInItsColourInsideTheSvgGroupTags) {
    testsupport::QtTestApp();
    const VersionCodeScope windows95(95);
    const int savedMode = DrawingOutputMode;
    DrawingOutputMode = 2;
    PlainSetSymbolState();
    SymbolState.builtInCode = 1; // a filled square
    SymbolState.builtInColour = kRed;
    platform::EnhancedMetafile recording;
    recording.SetHundredthMmWidth(2000);
    recording.SetHundredthMmHeight(2000);
    {
        platform::MetafileCanvas canvas(recording, platform::DeviceCapabilities{});
        PlaySymbolMetafile(canvas, CanvasRect{10, 20, 50, 60}, platform::EnhancedMetafile(), false);
    }
    DrawingOutputMode = savedMode;
    std::vector<std::string> tags;
    bool redBrush = false;
    for (const platform::EmfRecordView& record : recording.Records()) {
        if (const auto tag = ReadEmfTag(record)) {
            EXPECT_EQ(tag->id, kEmfTagGroup);
            tags.push_back(tag->text);
        }
        if (const auto brush = platform::EmrCreateBrushRecord::Read(record);
            record.type == platform::EmrCreateBrushIndirect && brush)
            redBrush = redBrush || brush->colour == kRed;
    }
    // Left 10 less half of 40, and minus the bottom 60 less half of 40.
    EXPECT_EQ(tags, (std::vector<std::string>{"<g transform=\"translate(-10,-80)\">", "</g>"}));
    EXPECT_TRUE(redBrush);
    QImage image = testsupport::WhiteImage(60, 80);
    {
        platform::PainterCanvas canvas(&image);
        PlaySymbolMetafile(canvas, CanvasRect{10, 20, 50, 60}, platform::EnhancedMetafile(), false);
    }
    EXPECT_GT(testsupport::CountColour(image, QColor(200, 0, 0), 10, 20, 50, 60), 100);
}
