// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/Tclip.h"

#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <functional>

using platform::CanvasRect;

namespace {

const QColor kRed(255, 0, 0);
// Both squares are 50 by 50 and overlap from 40 to 60, a square of 20 by 20. The areas 400, 2500
// and 10000 are far enough apart to tell an intersection, one rectangle and no clip from one
// another.
const CanvasRect kA{10, 10, 60, 60};
const CanvasRect kB{40, 40, 90, 90}; // partly outside A

// Paints the whole image, so the clip alone decides where red appears. The null pen keeps an
// outline out of the pixel count, and the far corner at 101 lies beyond the 100 by 100 image, so
// the last row and column are filled as well.
void FillEverything(platform::DeviceContext& canvas) {
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 0, 0)});
    canvas.Rectangle(0, 0, 101, 101);
}

// The steps drawn straight on an image, and recorded into a metafile played onto one: both
// must clip alike.
std::vector<QImage> Drawn(const std::function<void(platform::DeviceContext&)>& steps) {
    QImage direct = testsupport::WhiteImage(100, 100);
    {
        // The inner block ends the canvas before the image is copied into the result. A painter
        // should not still be active on an image that is being copied.
        platform::PainterCanvas canvas(&direct);
        steps(canvas);
    }
    platform::EnhancedMetafile metafile;
    const platform::DeviceCapabilities screen = platform::ScreenCapabilities();
    // The frame is given in hundredths of a millimetre and has to match 100 screen pixels, or the
    // playback would be scaled. A screen 300 mm and 1000 pixels wide gives 100 * 300 * 100 / 1000
    // = 3000, or 30 mm.
    metafile.SetHundredthMmWidth(100 * screen.mmWidth * 100 / screen.pixelWidth);
    metafile.SetHundredthMmHeight(100 * screen.mmHeight * 100 / screen.pixelHeight);
    {
        platform::MetafileCanvas canvas(metafile, screen);
        steps(canvas);
    }
    // The order matters: the first test names index 0 "direct" and index 1 "played" in its
    // messages.
    return {direct, platform::RenderMetafile(metafile, 100, 100)};
}

} // namespace

TEST(Tclip, PopAndReapplyClipToTheTopRectangleAlone) {
    testsupport::QtTestApp();
    // The number of red pixels shows the size of the clip, and the two points show where it lies.
    // An outside point with a negative x means there is no clip and nothing to check outside.
    struct Case {
        const char* label;
        std::function<void(Tclip&, platform::DeviceContext&)> steps;
        int expectedRed;
        QPoint inside, outside;
    };
    const std::vector<Case> cases = {
        {"A then B: their intersection",
         [](Tclip& clip, platform::DeviceContext& canvas) {
             // Push returns the position of the new rectangle in the stack, counted from 0.
             EXPECT_EQ(clip.Push(&canvas, kA), 0);
             EXPECT_EQ(clip.Push(&canvas, kB), 1);
         },
         20 * 20,
         {50, 50},
         {30, 30}},
        {"A then B, popped: A",
         [](Tclip& clip, platform::DeviceContext& canvas) {
             clip.Push(&canvas, kA);
             clip.Push(&canvas, kB);
             // After the pop the clip must be widened to all of A. The point 30, 30 lies outside
             // B, so it would stay white if the intersection were left in place.
             clip.Pop();
         },
         50 * 50,
         {30, 30},
         {70, 70}},
        {"A then B, reapplied: B alone",
         [](Tclip& clip, platform::DeviceContext& canvas) {
             clip.Push(&canvas, kA);
             clip.Push(&canvas, kB);
             // Reapply starts from the top rectangle and not from the clip in force, so the part
             // of B outside A opens up and A no longer counts.
             clip.Reapply();
         },
         50 * 50,
         {70, 70},
         {30, 30}},
        {"a pop of the last rectangle, and of none: no clip",
         [](Tclip& clip, platform::DeviceContext& canvas) {
             clip.Push(&canvas, kA);
             clip.Pop();
             // Popping an empty stack must be harmless and leave the canvas unclipped.
             clip.Pop();
         },
         100 * 100,
         {95, 95},
         {-1, -1}},
        {"a path of the painter's own, then reapplied",
         [](Tclip& clip, platform::DeviceContext& canvas) {
             clip.Push(&canvas, kA);
             canvas.BeginPath();
             canvas.Ellipse(0, 0, 20, 20);
             canvas.EndPath();
             clip.ClipToPath(&canvas);
             // The ellipse reaches only to 20, so 55, 55 turns red only if Reapply has dropped the
             // path clip and restored A.
             clip.Reapply();
         },
         50 * 50,
         {55, 55},
         {65, 65}},
    };
    for (const Case& c : cases) {
        const std::vector<QImage> images = Drawn([&](platform::DeviceContext& canvas) {
            // The steps run twice, once for each route, so the Tclip is made anew here. Its stack
            // then starts empty, as the positions expected from Push require.
            Tclip clip;
            c.steps(clip, canvas);
            FillEverything(canvas);
        });
        for (size_t i = 0; i < images.size(); ++i) {
            const char* route = i == 0 ? "direct" : "played";
            // The tolerance of 200 pixels allows for a shift of one pixel along the four 50-pixel
            // sides.
            EXPECT_NEAR(testsupport::CountColour(images[i], kRed, 0, 0, 99, 99), c.expectedRed, 100 * 2)
                << c.label << ", " << route;
            EXPECT_EQ(images[i].pixelColor(c.inside), kRed) << c.label << ", " << route;
            if (c.outside.x() >= 0) {
                EXPECT_EQ(images[i].pixelColor(c.outside), QColor(Qt::white)) << c.label << ", " << route;
            }
        }
    }
}

TEST(Tclip, APathClipNarrowsTheRectangle) {
    testsupport::QtTestApp();
    const std::vector<QImage> images = Drawn([](platform::DeviceContext& canvas) {
        Tclip clip;
        clip.Push(&canvas, kA);
        canvas.BeginPath();
        canvas.Ellipse(0, 0, 40, 40);
        canvas.EndPath();
        clip.ClipToPath(&canvas);
        FillEverything(canvas);
    });
    for (const QImage& image : images) {
        // The ellipse has its centre at 20, 20 and a radius of 20. This point is within both
        // shapes; the next lies left of the rectangle's edge at 10, and the last is 30 away from
        // the centre.
        EXPECT_EQ(image.pixelColor(25, 25), kRed);
        EXPECT_EQ(image.pixelColor(5, 20), QColor(Qt::white)) << "inside the ellipse, outside the rectangle";
        EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::white)) << "inside the rectangle, outside the ellipse";
    }
}
