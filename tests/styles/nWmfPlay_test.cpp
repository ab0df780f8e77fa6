// SPDX-License-Identifier: GPL-3.0-or-later
// The old symbols' metafile player, on metafiles the tests write byte by byte
// (tests/styles/WmfFixture.h). An outside renderer, wmf2gd (Debian package libwmf-bin), draws
// the same files for comparison:
//   wmf2gd -t png --maxwidth=<w> --maxheight=<h> --maxpect -o symbol.png symbol.wmf
// Without it that test is skipped.
#include "styles/nWmfPlay.h"

#include "platform/EmfRecords.h"
#include "platform/MetafileCanvas.h"
#include "platform/Process.h"
#include "tests/styles/WmfFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>

namespace {

using platform::CanvasPoint;
using platform::CanvasRect;
using wmffixture::TwmfWriter;

constexpr uint32_t kRed = 0x0000C8;
constexpr uint32_t kBlue = 0xC80000;

// Plays the metafile into a recording and answers its records.
platform::EnhancedMetafile Recorded(const std::vector<uint8_t>& wmf, const TwmfPlaying& playing,
                                    bool* whole = nullptr) {
    platform::EnhancedMetafile recording;
    recording.SetHundredthMmWidth(5000);
    recording.SetHundredthMmHeight(5000);
    {
        platform::MetafileCanvas canvas(recording, platform::DeviceCapabilities{});
        const bool played = PlayOldMetafile(canvas, wmf.data(), wmf.size(), playing);
        if (whole)
            *whole = played;
    }
    return recording;
}

std::vector<std::vector<CanvasPoint>> PolylinePoints(const platform::EnhancedMetafile& metafile) {
    std::vector<std::vector<CanvasPoint>> lines;
    for (const platform::EmfRecordView& record : metafile.Records())
        if (record.type == platform::EmrPolyline16 || record.type == platform::EmrPolyline)
            lines.push_back(platform::EmrPoly::Read(record)->points);
    return lines;
}

QImage Played(const std::vector<uint8_t>& wmf, const TwmfPlaying& playing, int width, int height) {
    QImage image = testsupport::WhiteImage(width, height);
    platform::PainterCanvas canvas(&image);
    PlayOldMetafile(canvas, wmf.data(), wmf.size(), playing);
    return image;
}

} // namespace

TEST(OldMetafilePlayer, PlacesPointsScaledUpsideDownAndTurned) {
    testsupport::QtTestApp();
    // A picture 100 x 50 from (0, 0) in a box 200 x 100: the scale is 2.
    TwmfWriter wmf;
    wmf.Polyline({{10, 10}, {75, 25}});
    const std::vector<uint8_t> bytes = wmf.Bytes(0, 0, 100, 50);
    struct Row {
        const char* label;
        bool upsideDown;
        double angle;
        std::vector<CanvasPoint> expected;
    } rows[] = {
        {"as drawn", false, 0, {{20, 20}, {150, 50}}},
        {"upside down", true, 0, {{20, 80}, {150, 50}}},
        // A point right of the centre (100, 50) moves up for a positive angle.
        {"a quarter turn", false, 90, {{70, 130}, {100, 0}}},
    };
    for (const Row& row : rows) {
        TwmfPlaying playing;
        playing.box = CanvasRect{0, 0, 200, 100};
        playing.upsideDown = row.upsideDown;
        playing.angle = row.angle;
        const auto lines = PolylinePoints(Recorded(bytes, playing));
        ASSERT_EQ(lines.size(), 1u) << row.label;
        EXPECT_EQ(lines[0], row.expected) << row.label;
    }
}

TEST(OldMetafilePlayer, FitsThePictureByTheTighterSide) {
    testsupport::QtTestApp();
    TwmfWriter wmf;
    wmf.Polyline({{100, 100}, {300, 200}});
    const std::vector<uint8_t> bytes = wmf.Bytes(100, 100, 300, 200);
    TwmfPlaying playing;
    // The box is taller than the picture's proportions: the widths give the scale (0.5).
    playing.box = CanvasRect{10, 10, 110, 110};
    EXPECT_EQ(PolylinePoints(Recorded(bytes, playing))[0], (std::vector<CanvasPoint>{{10, 10}, {110, 60}}));
    // Wider than the proportions: the heights give it (0.25).
    playing.box = CanvasRect{0, 0, 400, 25};
    EXPECT_EQ(PolylinePoints(Recorded(bytes, playing))[0], (std::vector<CanvasPoint>{{0, 0}, {50, 25}}));
}

TEST(OldMetafilePlayer, FontsAreScaledAtLeastFiveHighAndTurnedWithThePicture) {
    testsupport::QtTestApp();
    TwmfWriter wmf;
    wmf.Font(2, 100, "Arial");
    wmf.Select(0);
    wmf.Raw(0x0521, {1}, {'A', 0, 10, 0, 10, 0}); // text out: "A" at (10, 10)
    const std::vector<uint8_t> bytes = wmf.Bytes(0, 0, 100, 100);
    TwmfPlaying playing;
    playing.box = CanvasRect{0, 0, 100, 100};
    playing.angle = 30;
    bool sawFont = false;
    const platform::EnhancedMetafile recording = Recorded(bytes, playing);
    for (const platform::EmfRecordView& record : recording.Records()) {
        if (const auto font = platform::EmrCreateFontRecord::Read(record);
            record.type == platform::EmrExtCreateFontIndirectW && font && font->font.face == "Arial") {
            sawFont = true;
            EXPECT_EQ(font->font.height, 5);
            EXPECT_EQ(font->font.escapement, 400);
        }
    }
    EXPECT_TRUE(sawFont);
}

TEST(OldMetafilePlayer, KeepsObjectsPastTwentyAtTheirOwnPlaces) {
    testsupport::QtTestApp();
    TwmfWriter wmf;
    // 25 pens, all alive; the 23rd (place 22) is red, the others blue.
    for (int i = 0; i < 25; ++i)
        wmf.Pen(0, 4, i == 22 ? kRed : kBlue);
    wmf.Select(22);
    wmf.Polyline({{10, 50}, {90, 50}});
    // Deleting a place frees it for the next object, which takes the lowest free place.
    wmf.Delete(3);
    wmf.Pen(0, 4, kRed);
    wmf.Select(3);
    wmf.Polyline({{10, 80}, {90, 80}});
    const QImage image = Played(wmf.Bytes(0, 0, 100, 100), TwmfPlaying{CanvasRect{0, 0, 100, 100}}, 100, 100);
    EXPECT_GT(testsupport::CountColour(image, QColor(200, 0, 0), 10, 48, 90, 52), 100);
    EXPECT_GT(testsupport::CountColour(image, QColor(200, 0, 0), 10, 78, 90, 82), 100);
    EXPECT_EQ(testsupport::CountColour(image, QColor(0, 0, 200), 0, 0, 99, 99), 0);
}

TEST(OldMetafilePlayer, TheOverrideColourReplacesPensBrushesAndTextButNotTheRest) {
    testsupport::QtTestApp();
    TwmfWriter wmf;
    wmf.Pen(5, 0, 0); // a null pen
    wmf.Brush(0, kRed);
    wmf.Select(0);
    wmf.Select(1);
    wmf.Rectangle(10, 10, 90, 90);
    const std::vector<uint8_t> bytes = wmf.Bytes(0, 0, 100, 100);
    TwmfPlaying playing{CanvasRect{0, 0, 100, 100}};
    EXPECT_GT(testsupport::CountColour(Played(bytes, playing, 100, 100), QColor(200, 0, 0), 0, 0, 99, 99),
              5000);
    playing.colour = 0x00C800;
    const QImage green = Played(bytes, playing, 100, 100);
    EXPECT_GT(testsupport::CountColour(green, QColor(0, 200, 0), 0, 0, 99, 99), 5000);
    EXPECT_EQ(testsupport::CountColour(green, QColor(200, 0, 0), 0, 0, 99, 99), 0);
}

TEST(OldMetafilePlayer, PatternBrushesTileAndBlockTransfersPaintByTheirOperation) {
    testsupport::QtTestApp();
    QImage checker(2, 2, QImage::Format_RGB32);
    checker.setPixel(0, 0, qRgb(200, 0, 0));
    checker.setPixel(1, 1, qRgb(200, 0, 0));
    checker.setPixel(1, 0, qRgb(0, 0, 200));
    checker.setPixel(0, 1, qRgb(0, 0, 200));
    TwmfWriter wmf;
    wmf.PatternBrush(checker);
    wmf.Select(0);
    wmf.PatBlt(0, 0, 50, 100, 0x00F00021);  // pattern copy on the left half
    wmf.PatBlt(60, 0, 40, 100, 0x00000042); // blackness on the right
    wmf.PatBlt(60, 50, 40, 50, 0x00550009); // and its lower half inverted back to white
    const QImage image = Played(wmf.Bytes(0, 0, 100, 100), TwmfPlaying{CanvasRect{0, 0, 100, 100}}, 100, 100);
    const int red = testsupport::CountColour(image, QColor(200, 0, 0), 2, 2, 47, 97);
    const int blue = testsupport::CountColour(image, QColor(0, 0, 200), 2, 2, 47, 97);
    EXPECT_GT(red, 1800);
    EXPECT_GT(blue, 1800);
    EXPECT_EQ(testsupport::CountColour(image, QColor(0, 0, 0), 62, 2, 97, 47), 36 * 46);
    EXPECT_EQ(testsupport::CountColour(image, QColor(255, 255, 255), 62, 52, 97, 97), 36 * 46);
}

TEST(OldMetafilePlayer, StopsAtARecordThatDoesNotFitAndKeepsWhatWasDrawn) {
    testsupport::QtTestApp();
    const auto playedWith = [](const std::function<void(std::vector<uint8_t>&)>& damage, size_t& lines) {
        TwmfWriter wmf;
        wmf.Polyline({{0, 0}, {50, 50}});
        wmf.Polyline({{50, 50}, {100, 0}});
        std::vector<uint8_t> bytes = wmf.Bytes(0, 0, 100, 100);
        damage(bytes);
        bool whole = true;
        lines = PolylinePoints(Recorded(bytes, TwmfPlaying{CanvasRect{0, 0, 100, 100}}, &whole)).size();
        return whole;
    };
    constexpr size_t kSecond = kWmfRecordsStart + 2 * 8; // behind the first polyline of 8 words
    size_t lines = 0;
    EXPECT_TRUE(playedWith([](std::vector<uint8_t>&) {}, lines));
    EXPECT_EQ(lines, 2u);
    // The second record's size runs past the data.
    EXPECT_FALSE(playedWith(
        [&](std::vector<uint8_t>& b) {
            b[kSecond] = 0xFF;
            b[kSecond + 1] = 0xFF;
        },
        lines));
    EXPECT_EQ(lines, 1u);
    // Its point count claims more points than the record holds.
    EXPECT_FALSE(playedWith([&](std::vector<uint8_t>& b) { b[kSecond + 6] = 40; }, lines));
    EXPECT_EQ(lines, 1u);
    // Cut short inside the headers: nothing is played.
    EXPECT_FALSE(playedWith([](std::vector<uint8_t>& b) { b.resize(30); }, lines));
    EXPECT_EQ(lines, 0u);
}

TEST(OldMetafilePlayer, MatchesAnOutsideRenderer) {
    testsupport::QtTestApp();
    const std::string renderer = platform::ResolveProgram("wmf2gd");
    if (renderer.empty())
        GTEST_SKIP() << "wmf2gd is not installed (Debian package libwmf-bin)";
    // The outside renderer fits what is drawn into its picture, so a white square marks the
    // whole bounding box first.
    TwmfWriter wmf;
    wmf.Pen(5, 0, 0);
    wmf.Brush(0, 0xFFFFFF);
    wmf.Select(0);
    wmf.Select(1);
    wmf.Rectangle(0, 0, 2000, 2000);
    wmf.Pen(0, 20, 0x000000);
    wmf.Brush(0, kRed);
    wmf.Select(2);
    wmf.Select(3);
    wmf.Polygon({{200, 200}, {1800, 200}, {1000, 1600}});
    wmf.Brush(0, 0x00B400);
    wmf.Select(4);
    wmf.Rectangle(100, 1300, 700, 1900);
    wmf.Polyline({{100, 100}, {1900, 100}, {1900, 1950}});
    const std::vector<uint8_t> bytes = wmf.Bytes(0, 0, 2000, 2000);
    testsupport::TempFolder folder;
    {
        std::ofstream out(folder.file("symbol.wmf"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_TRUE(platform::RunAndRead(renderer, {"-t", "png", "--maxwidth=200", "--maxheight=200", "--maxpect",
                                                "-o", folder.file("symbol.png"), folder.file("symbol.wmf")}));
    const QImage theirs =
        QImage(QString::fromStdString(folder.file("symbol.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(theirs.isNull());
    const QImage ours = Played(bytes, TwmfPlaying{CanvasRect{0, 0, theirs.width(), theirs.height()}},
                               theirs.width(), theirs.height());
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(ours, theirs, 60, 2), 0.03);
}
