// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nEmfRotate.h"

#include "platform/EmfRecords.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"
#include "platform/Screen.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using platform::CanvasPoint;

// A metafile of the screen's pixels, width x height of them, drawn in pixels as given.
platform::EnhancedMetafile PixelMetafile(int width, int height,
                                         const std::function<void(platform::DeviceContext&)>& draw) {
    const platform::DeviceCapabilities screen = platform::ScreenCapabilities();
    platform::EnhancedMetafile metafile;
    // Turns pixels into hundredths of a millimetre by the screen's own scale. On a screen of 1920
    // pixels and 508 mm, for example, 100 pixels are 100 * 100 * 508 / 1920 = 2645.8, rounded to
    // 2646.
    metafile.SetHundredthMmWidth(
        static_cast<int>(std::nearbyint(width * 100.0 * screen.mmWidth / screen.pixelWidth)));
    metafile.SetHundredthMmHeight(
        static_cast<int>(std::nearbyint(height * 100.0 * screen.mmHeight / screen.pixelHeight)));
    {
        // The canvas has a block of its own so that its life ends before the pixel size is set and
        // the metafile is handed out.
        platform::MetafileCanvas canvas(metafile, screen);
        draw(canvas);
    }
    metafile.SetPixelWidth(width);
    metafile.SetPixelHeight(height);
    return metafile;
}

std::vector<std::vector<CanvasPoint>> PolylinePoints(const platform::EnhancedMetafile& metafile) {
    std::vector<std::vector<CanvasPoint>> lines;
    for (const platform::EmfRecordView& record : metafile.Records()) {
        // Either width of the record is accepted, so the tests do not depend on which one the
        // canvas chooses.
        if (record.type == platform::EmrPolyline16 || record.type == platform::EmrPolyline)
            lines.push_back(platform::EmrPoly::Read(record)->points);
    }
    return lines;
}

// An arrow pointing right with a square above its tail, within the middle square of the picture:
// every turn keeps them inside. With the ellipse flag a small ellipse below the tail too.
void DrawArrow(platform::DeviceContext& canvas, int width, int height, bool ellipse) {
    // The outermost corner, that of the square at (-28, -28) from the centre, is 39.6 pixels away,
    // just under the 40 that are half the height of the lowest picture used (120 x 80). A larger
    // shape could be cut off by the turn and spoil the comparison.
    const int cx = width / 2, cy = height / 2;
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(0, 0, 200)});
    const CanvasPoint arrow[7] = {{cx - 30, cy - 8}, {cx + 5, cy - 8}, {cx + 5, cy - 25}, {cx + 30, cy},
                                  {cx + 5, cy + 25}, {cx + 5, cy + 8}, {cx - 30, cy + 8}};
    canvas.Polygon(arrow, 7);
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(0, 150, 0)});
    // A Rectangle record holds only an upright box, yet the row with an eighth of a turn needs
    // this square tilted, so the rotation cannot merely move the corners of the box.
    canvas.Rectangle(cx - 28, cy - 28, cx - 12, cy - 12);
    if (ellipse)
        canvas.Ellipse(cx - 30, cy + 12, cx - 6, cy + 24);
}

QImage Render(const platform::EnhancedMetafile& metafile, int width, int height) {
    return platform::RenderMetafile(metafile, width, height);
}

// The picture turned by the angle about its centre, a point right of the centre moving down.
QImage TurnedReference(const QImage& picture, double angle) {
    QImage turned = testsupport::WhiteImage(picture.width(), picture.height());
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Painter steps act on a point in reverse order: the centre goes to the origin, then comes the
    // turn, then the way back. A quarter turn makes a 120 x 80 picture 80 wide, so strips of 20
    // pixels at the left and right stay white.
    painter.translate(picture.width() / 2.0, picture.height() / 2.0);
    painter.rotate(angle * 180 / std::numbers::pi);
    painter.translate(-picture.width() / 2.0, -picture.height() / 2.0);
    painter.drawImage(0, 0, picture);
    return turned;
}

} // namespace

TEST(RotateMetafile, TurnsTheSymbolHalfAroundItsCentre) {
    testsupport::QtTestApp();
    platform::EnhancedMetafile metafile = PixelMetafile(100, 100, [](platform::DeviceContext& canvas) {
        // A half turn about (50, 50) takes (x, y) to (100 - x, 100 - y): (10, 20) becomes (90, 80)
        // and (30, 45) becomes (70, 55).
        const CanvasPoint line[2] = {{10, 20}, {30, 45}};
        canvas.Polyline(line, 2);
    });
    RotateMetafile(metafile, 50, 50, std::numbers::pi);
    const auto lines = PolylinePoints(metafile);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<CanvasPoint>{{90, 80}, {70, 55}}));
}

TEST(RotateMetafile, TurnsByTheAngleAskedWhateverTheWidth) {
    testsupport::QtTestApp();
    struct Row {
        const char* label;
        int width, height;
        double angle;
        bool ellipse; // ellipses turn by whole quarter turns only
    };
    const Row rows[] = {
        {"100 pixels wide, a quarter turn", 100, 100, std::numbers::pi / 2, true},
        {"120 pixels wide, a quarter turn", 120, 80, std::numbers::pi / 2, true},
        {"120 pixels wide, a quarter turn back", 120, 80, -std::numbers::pi / 2, true},
        {"90 pixels wide, an eighth of a turn", 90, 110, std::numbers::pi / 4, false},
        {"120 pixels wide, a half turn", 120, 80, std::numbers::pi, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        platform::EnhancedMetafile metafile =
            PixelMetafile(row.width, row.height, [&](platform::DeviceContext& canvas) {
                DrawArrow(canvas, row.width, row.height, row.ellipse);
            });
        const QImage before = Render(metafile, row.width, row.height);
        // The centre is in per cent of the picture's size, not in pixels: in the 120 x 80 picture
        // 50, 50 means the pixel (60, 40), the point TurnedReference turns about.
        RotateMetafile(metafile, 50, 50, row.angle);
        const QImage after = Render(metafile, row.width, row.height);
        // Corners rounded to whole units leave a few edge pixels apart.
        EXPECT_LT(testsupport::DifferingPixelShareWithSlack(after, TurnedReference(before, row.angle), 48, 1),
                  0.03);
        // A mirror in both directions is a half turn, not the turn asked for.
        if (std::fabs(std::fabs(row.angle) - std::numbers::pi) > 0.1) {
            // The arrow and the square have no symmetry that would hide a mirrored result. The
            // half-turn row does not get here, its angle being pi itself, because there the
            // mirrored picture is the right one.
            EXPECT_GT(testsupport::DifferingPixelShare(after, before.mirrored(true, true), 48), 0.05);
        }
    }
}

TEST(RotateMetafile, TurnsAboutACentreOtherThanTheMiddle) {
    testsupport::QtTestApp();
    platform::EnhancedMetafile metafile = PixelMetafile(100, 100, [](platform::DeviceContext& canvas) {
        canvas.MoveTo(10, 0);
        canvas.LineTo(10, 30);
    });
    // About the top-left corner a half turn takes (10, 30) to (-10, -30).
    RotateMetafile(metafile, 0, 0, std::numbers::pi);
    // Start and end of the line are separate records, MoveToEx and LineTo, and both must be
    // turned. The expected points are negative: nothing is clamped to the picture.
    std::vector<CanvasPoint> points;
    for (const platform::EmfRecordView& record : metafile.Records()) {
        if (record.type == platform::EmrMoveToEx || record.type == platform::EmrLineTo) {
            const auto pair = platform::EmrPair::Read(record);
            points.push_back({pair->x, pair->y});
        }
    }
    EXPECT_EQ(points, (std::vector<CanvasPoint>{{-10, 0}, {-10, -30}}));
}

TEST(RotateMetafile, KeepsTextAndPicturesWhereTheyAre) {
    testsupport::QtTestApp();
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    platform::EnhancedMetafile metafile = PixelMetafile(100, 100, [&](platform::DeviceContext& canvas) {
        canvas.TextOut(12, 15, "N");
        canvas.StretchImage(60, 70, 80, 90, picture);
    });
    RotateMetafile(metafile, 50, 50, std::numbers::pi);
    // The checks in the loop run only when such a record turns up, so the flags catch a rotation
    // that dropped one. Turned like the shapes, the text would land on (88, 85) and the picture's
    // corner on (40, 30).
    bool sawText = false, sawPicture = false;
    for (const platform::EmfRecordView& record : metafile.Records()) {
        if (record.type == platform::EmrExtTextOutW) {
            sawText = true;
            EXPECT_EQ(platform::EmrTextRecord::Read(record)->reference, (CanvasPoint{12, 15}));
        }
        if (record.type == platform::EmrStretchDIBits) {
            sawPicture = true;
            EXPECT_EQ(platform::EmrStretchDIBitsRecord::Read(record)->destination, (CanvasPoint{60, 70}));
        }
    }
    EXPECT_TRUE(sawText);
    EXPECT_TRUE(sawPicture);
}

TEST(RotateMetafile, LeavesAMetafileWithoutSizeAlone) {
    testsupport::QtTestApp();
    platform::EnhancedMetafile metafile;
    // Without a size, per cent gives no centre to turn about; the call has to return without
    // adding anything to the metafile.
    RotateMetafile(metafile, 50, 50, 1);
    EXPECT_TRUE(metafile.Empty());
}
