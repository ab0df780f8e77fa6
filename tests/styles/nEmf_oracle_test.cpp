// SPDX-License-Identifier: GPL-3.0-or-later
// Metafiles written by the recording and page metafiles, checked by an outside reader: Debian's
// emf2svg (package emf2svg) must read every record without complaint and list them in our
// order, and its picture, rasterised by rsvg-convert (package librsvg2-bin), must match our own
// playback. The commands, for a file written by a test:
//   emf2svg-conv -v -i page.emf -o page.svg
//   rsvg-convert -w <width> -h <height> page.svg -o page.png
// Without the tools the tests are skipped.
#include "styles/nEmf.h"
#include "styles/nEmfTag.h"
#include "styles/nMeta.h"

#include "platform/MetafilePlayer.h"
#include "platform/Process.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <regex>
#include <sstream>

namespace {

std::string Converter() {
    return platform::ResolveProgram("emf2svg-conv");
}

std::string Rasteriser() {
    return platform::ResolveProgram("rsvg-convert");
}

// Thin outlines and plain fills only: the outside reader draws pens one pixel wide whatever
// their width, fills hatches solid and keeps a picture's proportions in its box, so those are
// left to the record check.
void DrawShapes(platform::DeviceContext& canvas, int width, int height, bool yUp) {
    const int top = yUp ? height : 0;
    const int down = yUp ? -1 : 1;
    // White marks in two corners make the drawing's bounds the whole page, so that no shape
    // touches the edge of the reader's picture.
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 0, platform::RgbColour(255, 255, 255)});
    const platform::CanvasPoint corners[2][2] = {{{0, 0}, {1, 0}}, {{width - 1, height}, {width, height}}};
    canvas.Polyline(corners[0], 2);
    canvas.Polyline(corners[1], 2);
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 0, 0});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(0, 0, 200)});
    canvas.Rectangle(width / 20, top + down * height / 10, width / 3, top + down * height / 2);
    const platform::CanvasPoint triangle[3] = {{width * 4 / 10, top + down * height / 10},
                                               {width * 7 / 10, top + down * height / 10},
                                               {width * 11 / 20, top + down * height * 6 / 10}};
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(200, 0, 0)});
    canvas.Polygon(triangle, 3);
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(0, 150, 0)});
    canvas.Ellipse(width * 3 / 4, top + down * height / 10, width * 19 / 20, top + down * height * 7 / 10);
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(230, 150, 0)});
    canvas.Rectangle(width / 20, top + down * height * 6 / 10, width * 3 / 10, top + down * height * 9 / 10);
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 0, 0});
    canvas.MoveTo(0, top + down * height * 19 / 20);
    canvas.LineTo(width, top + down * height * 19 / 20);
}

// Every other kind the writers have: tags, text, hatches, wide and extended pens, paths,
// clipping, saved states and transforms.
void DrawEveryRecordKind(platform::DeviceContext& canvas) {
    WriteEmfTag(canvas, "id=7,box=10,10,90,60");
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Dash, 5, platform::RgbColour(0, 0, 255)});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Hatched, platform::RgbColour(0, 128, 0),
                                           platform::HatchStyle::DiagonalCross});
    canvas.Ellipse(100, 100, 300, 200);
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 10, 0, platform::PenCap::Flat,
                                       platform::PenJoin::Bevel});
    const platform::CanvasPoint rings[8] = {{10, 10}, {90, 10}, {90, 90}, {10, 90},
                                            {30, 30}, {70, 30}, {70, 70}, {30, 70}};
    const int counts[2] = {4, 4};
    canvas.PolyPolygon(rings, counts, 2);
    WriteEmfTag(canvas, "end");
    platform::FontSpec font;
    font.height = -40;
    font.face = "Arial";
    canvas.SelectFont(font);
    canvas.SetTextColour(platform::RgbColour(100, 0, 0));
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    canvas.SetTextAlign(platform::AlignLeft | platform::AlignBaseline);
    canvas.TextOut(320, 150, "Ortsname");
    canvas.SaveState();
    canvas.BeginPath();
    canvas.MoveTo(400, 50);
    canvas.LineTo(600, 50);
    canvas.LineTo(500, 250);
    canvas.CloseFigure();
    canvas.EndPath();
    canvas.SelectClipPath(platform::ClipCombine::Copy);
    canvas.IntersectClipRect(400, 50, 560, 250);
    canvas.SetGraphicsMode(platform::GraphicsMode::Advanced);
    canvas.ModifyWorldTransform(platform::WorldTransform{0.8f, 0.6f, -0.6f, 0.8f, 500, 150},
                                platform::TransformCombine::LeftMultiply);
    canvas.SetMixMode(platform::MixNot);
    canvas.Rectangle(-80, -40, 80, 40);
    canvas.SetMixMode(platform::MixCopyPen);
    canvas.RestoreState(-1);
    canvas.RemoveClip();
    canvas.BeginPath();
    canvas.Rectangle(620, 60, 700, 140);
    canvas.EndPath();
    canvas.StrokeAndFillPath();
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(QColor(250, 220, 0));
    canvas.StretchImage(720, 20, 790, 120, picture);
    canvas.SetBackgroundColour(platform::RgbColour(255, 255, 200));
    canvas.SetBackgroundMode(platform::BackgroundMode::Opaque);
}

struct Fixture {
    const char* name;
    std::function<bool(const std::string& path)> write;
};

std::vector<Fixture> Fixtures() {
    return {
        {"shapes on a recording metafile, y down",
         [](const std::string& path) {
             Temf metafile;
             metafile.SetWidthMm(80);
             metafile.SetHeightMm(50);
             DrawShapes(metafile.Canvas(), 800, 500, false);
             return metafile.SaveToFile(path);
         }},
        {"shapes on a recording metafile, y up",
         [](const std::string& path) {
             Temf metafile;
             metafile.YAxisUp = true;
             metafile.SetWidthMm(80);
             metafile.SetHeightMm(50);
             DrawShapes(metafile.Canvas(), 800, 500, true);
             return metafile.SaveToFile(path);
         }},
        {"shapes on a page, kind 0",
         [](const std::string& path) {
             auto page = Tmeta::CreateForPrinter();
             page->Scale = 10;
             page->Width = 60;
             page->Height = 40;
             page->MappingKind = 0;
             DrawShapes(page->PageCanvas(), 600, 400, true);
             return page->SavePage(path);
         }},
        {"shapes on a screen page, kind 2",
         [](const std::string& path) {
             auto page = Tmeta::CreateForScreen();
             page->Scale = 10;
             page->Width = 60;
             page->Height = 40;
             page->MappingKind = 2;
             DrawShapes(page->PageCanvas(), 600, 400, true);
             return page->SavePage(path);
         }},
        {"every record kind",
         [](const std::string& path) {
             Temf metafile;
             metafile.SetWidthMm(80);
             metafile.SetHeightMm(30);
             DrawEveryRecordKind(metafile.Canvas());
             return metafile.SaveToFile(path);
         }},
    };
}

// The record names the reader's dump lists, as our names ("U_EMR_COMMENT" is its comment).
std::vector<std::string> DumpedRecords(const std::string& dump) {
    std::vector<std::string> names;
    std::istringstream lines(dump);
    std::string line;
    const std::regex record(R"(^U_(EMR_[A-Z0-9_]+)\s+record:)");
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, record))
            names.push_back(match[1] == "EMR_COMMENT" ? std::string("EMR_GDICOMMENT")
                                                      : std::string(match[1]));
    }
    return names;
}

} // namespace

TEST(EmfOracle, TheOutsideReaderListsOurRecordsInOurOrderWithoutComplaint) {
    testsupport::QtTestApp();
    if (Converter().empty())
        GTEST_SKIP() << "emf2svg-conv is not installed (Debian package emf2svg)";
    testsupport::TempFolder folder;
    for (const Fixture& fixture : Fixtures()) {
        const std::string path = folder.file("page.emf");
        ASSERT_TRUE(fixture.write(path)) << fixture.name;
        Temf ours;
        ASSERT_TRUE(ours.LoadFromFile(path)) << ours.FileError();
        std::vector<std::string> expected;
        for (const platform::EmfRecordView& record : ours.Metafile().Records())
            expected.push_back(platform::EmfRecordName(record.type));
        const std::optional<std::string> dump =
            platform::RunAndRead(Converter(), {"-v", "-i", path, "-o", folder.file("page.svg")}, 20000);
        ASSERT_TRUE(dump) << fixture.name << ": emf2svg-conv failed";
        EXPECT_EQ(dump->find("corrupt"), std::string::npos) << fixture.name << "\n" << *dump;
        EXPECT_EQ(dump->find("ABORTING"), std::string::npos) << fixture.name;
        EXPECT_EQ(DumpedRecords(*dump), expected) << fixture.name;
    }
}

TEST(EmfOracle, TheOutsideReadersPictureMatchesOurPlayback) {
    testsupport::QtTestApp();
    if (Converter().empty() || Rasteriser().empty())
        GTEST_SKIP()
            << "emf2svg-conv or rsvg-convert is not installed (Debian packages emf2svg, librsvg2-bin)";
    testsupport::TempFolder folder;
    const platform::DeviceCapabilities screen = platform::ScreenCapabilities();
    for (const Fixture& fixture : Fixtures()) {
        if (std::string(fixture.name) == "every record kind")
            continue;
        const std::string path = folder.file("page.emf");
        ASSERT_TRUE(fixture.write(path)) << fixture.name;
        ASSERT_TRUE(platform::RunAndRead(Converter(), {"-i", path, "-o", folder.file("page.svg")}, 20000));
        Temf ours;
        ASSERT_TRUE(ours.LoadFromFile(path));
        // The reader's picture covers the drawing's bounds in pixels of the reference device.
        const platform::EmfHeader header = ours.Metafile().Header();
        const int width = header.bounds.right - header.bounds.left + 1;
        const int height = header.bounds.bottom - header.bounds.top + 1;
        ASSERT_TRUE(platform::RunAndRead(Rasteriser(),
                                         {"-w", std::to_string(width), "-h", std::to_string(height), "-b",
                                          "white", folder.file("page.svg"), "-o", folder.file("theirs.png")},
                                         20000));
        QImage theirs(QString::fromStdString(folder.file("theirs.png")));
        ASSERT_FALSE(theirs.isNull()) << fixture.name;
        const double framePixelsX = static_cast<double>(screen.pixelWidth) / screen.mmWidth / 100;
        const double framePixelsY = static_cast<double>(screen.pixelHeight) / screen.mmHeight / 100;
        QImage mine = testsupport::WhiteImage(width, height);
        {
            platform::PainterCanvas canvas(&mine);
            const platform::CanvasRect frame{
                -header.bounds.left, -header.bounds.top,
                -header.bounds.left + static_cast<int>(std::lround(header.frame.right * framePixelsX)),
                -header.bounds.top + static_cast<int>(std::lround(header.frame.bottom * framePixelsY))};
            ours.Play(canvas, frame);
        }
        // The reader smooths edges (a partly covered pixel counts as drawn), draws one-pixel lines
        // as two grey ones, and takes the right and bottom edges of boxes as inside: edges may
        // lie up to two pixels apart and lines may be half as dark (every fill differs from
        // white and from the others by more than the tolerance), nothing more.
        EXPECT_LT(testsupport::DifferingPixelShareWithSlack(mine, theirs, 130, 2), 0.002) << fixture.name;
        EXPECT_LT(testsupport::DifferingPixelShare(mine, theirs, 80), 0.06) << fixture.name;
        EXPECT_GT(testsupport::CountColour(mine, QColor(200, 0, 0), 0, 0, width, height), 100)
            << fixture.name;
    }
}
