// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/au_styleLayer.h"

#include "tests/geometry/ShapeText.h"
#include "tests/styles/KeyValueFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

using kvtest::CountNear;
using kvtest::InkBox;
using platform::CanvasRect;

namespace {

// One object to write. Rows fill it by position, and the last three fields have defaults so that a
// row may stop after its caption: {Text, "20 20", "T1", "TALL", 0, 10, 90} gives base number 0,
// height 10 and rotation 90.
struct Source {
    int32_t kind;
    const char* chains;
    const char* id;
    const char* caption;
    int32_t base = 0;
    double textHeight = 0;
    double rotation = 0;
};

// Writes the objects in the order given. Tests rely on that order, since the layer hands the
// objects to its owner in the same one. Calling it again with the same path replaces the drawing,
// which the extent test uses.
void WriteDrawing(const std::string& path, std::initializer_list<Source> objects) {
    av_file::TvectorFile front;
    front.CreateOutput(path);
    for (const Source& source : objects) {
        // A new object for each source, so that chains or texts of one cannot carry over into the
        // next.
        TvecObject object;
        object.SetKind(source.kind);
        object.geometry.chains = geometrytest::Chains(source.chains);
        object.idText = source.id;
        object.SetCaption(source.caption);
        object.baseNumber = source.base;
        object.textHeight = source.textHeight;
        object.labelRotation = source.rotation;
        object.horizontalAlignment = VecAlign::Left;
        front.WriteObject(object);
    }
    // A failed assertion leaves only this helper: the test is marked as failed, but its body runs
    // on.
    ASSERT_TRUE(front.Close()) << path;
}

// Opaque fills of a colour word, so that pixels tell which style an object got.
std::string Solid(const std::string& colour) {
    return "generated=fill.colour=" + colour + ",fill.translucency=0,line.colour=" + colour;
}

// A view of 200 x 200 pixels over the ground square 0..100 (half a metre a pixel), y up.
class StyledLayerTest : public kvtest::KeyValueDrawingTest {
protected:
    void SetUp() override {
        KeyValueDrawingTest::SetUp();
        // The image comes before the canvas, which is given its address and paints into it.
        image = testsupport::WhiteImage(200, 200);
        canvas = std::make_unique<platform::PainterCanvas>(&image);
    }
    void TearDown() override {
        // The canvas lets go of the image before the base fixture is taken down.
        canvas.reset();
        KeyValueDrawingTest::TearDown();
    }
    // Draws at 4 pixels per millimetre and half a metre a pixel, with the ground origin at the
    // lower left corner. A ground point (x, y) lands on pixel (2x, 200 - 2y), so (10, 10) becomes
    // (20, 180).
    void DrawLayer(TstyleLayer& layer) { layer.Draw(*canvas, CanvasRect{0, 0, 200, 200}, 4, 0.5, 0, 0); }
    // Each object's style by the colour word its caption names, or grey.
    static void ColourByCaption(TstyleLayerObject& object, av_file::TvectorFile& file) {
        // The caption is read from the file, which stands on the object being drawn while the
        // callback runs. An empty caption also ends in grey.
        const std::string caption = file.CurrentObject().GetCaption();
        object.styleName =
            Solid(caption == "red" || caption == "blue" || caption == "green" ? caption : "gray");
    }

    testsupport::TempFolder folder;
    // Declared before the canvas, because members are destroyed in reverse order and the canvas
    // must go first.
    QImage image;
    std::unique_ptr<platform::PainterCanvas> canvas;
};

// The manager is shared by whoever draws, so a layer has to leave its settings as they were. The 7
// differs from the 4 that DrawLayer passes; a value left behind by the layer would show.
TEST_F(StyledLayerTest, LayerWithoutFilesDrawsNothingAndLeavesTheManager) {
    TstyleMan& manager = StyleMan();
    manager.pixelsPerMM = 7;
    manager.penWidthOverride = 3;
    const CanvasRect output = manager.outputRect;
    TstyleLayer layer;
    DrawLayer(layer);
    EXPECT_EQ(InkBox(image).Width(), 0);
    EXPECT_EQ(manager.pixelsPerMM, 7);
    EXPECT_EQ(manager.penWidthOverride, 3);
    EXPECT_EQ(manager.outputRect, output);
}

TEST_F(StyledLayerTest, OwnerNamesEachObjectsStyle) {
    const std::string path = folder.file("fields.dra");
    // The last number of a row is the base number, which has to come back as the object's
    // styleNumber.
    WriteDrawing(path, {{VecKind::Polygon, "10 10, 10 40, 40 40, 40 10, 10 10", "F1", "", 3},
                        {VecKind::Polygon, "60 60, 60 90, 90 90, 90 60, 60 60", "F2", "", 4}});
    TstyleLayer layer;
    layer.AddFile(path);
    std::vector<TstyleLayerObject> seen;
    layer.onObject = [&seen](TstyleLayerObject& object, av_file::TvectorFile&) {
        // The copy is taken before the style name is set, so it holds what the layer handed over
        // and not what the owner made of it.
        seen.push_back(object);
        object.styleName = Solid(object.idText == "F1" ? "red" : "blue");
    };
    // Unlike the 4 used for the drawing, so that the last check can tell a restored value from one
    // left behind.
    StyleMan().pixelsPerMM = 2;
    DrawLayer(layer);
    // Must stop the test on a wrong count, as the lines below index into the list.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].idText, "F1");
    EXPECT_EQ(seen[0].kind, VecKind::Polygon);
    EXPECT_EQ(seen[0].styleNumber, 3);
    EXPECT_EQ(seen[1].styleNumber, 4);
    // Ground (10, 10)-(40, 40) is pixels 20..80 across and 120..180 down.
    EXPECT_EQ(seen[0].partCounts, (std::vector<int>{5}));
    // The first corner, ground (10, 10): 10 / 0.5 = 20 across and 200 - 10 / 0.5 = 180 down. The
    // count of 5 above includes the closing point, which repeats this one.
    EXPECT_EQ(seen[0].points.front(), (platform::CanvasPoint{20, 180}));
    // The probes are ground (25, 25) in F1, (75, 75) in F2 and (75, 25) in neither, which must
    // stay white.
    EXPECT_EQ(image.pixelColor(50, 150), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(150, 50), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(150, 150), QColor(255, 255, 255));
    // The layer's pixels per millimetre held only while it drew.
    EXPECT_EQ(StyleMan().pixelsPerMM, 2);
}

TEST_F(StyledLayerTest, FileOutsideTheViewIsNotOpenedAgain) {
    const std::string near = folder.file("near.dra");
    const std::string far = folder.file("far.dra");
    WriteDrawing(near, {{VecKind::Polygon, "10 10, 10 40, 40 40, 40 10, 10 10", "N1", "red"}});
    WriteDrawing(far,
                 {{VecKind::Polygon, "5000 5000, 5000 5050, 5050 5050, 5050 5000, 5000 5000", "X1", "blue"}});
    TstyleLayer layer;
    layer.AddFile(near);
    layer.AddFile(far);
    layer.onObject = ColourByCaption;
    // Files are numbered in the order they were added, so 1 is the far one. Its extent is known
    // before any drawing because the file existed when it was added.
    ASSERT_TRUE(layer.FileExtent(1).has_value());
    // The layer's extent joins those of its files: the low edge comes from the near file, the high
    // one from the far file.
    EXPECT_NEAR(layer.Extent().minX, 10, 0.1);
    EXPECT_NEAR(layer.Extent().maxX, 5050, 0.1);
    DrawLayer(layer);
    // Off the caption, which sits at the object's middle.
    EXPECT_EQ(image.pixelColor(30, 170), QColor(255, 0, 0));

    // The far file now holds an object in the view: a layer that learned the old extent does
    // not open the file to find it; a new layer does.
    WriteDrawing(far, {{VecKind::Polygon, "60 60, 60 90, 90 90, 90 60, 60 60", "X2", "green"}});
    // Wiped so that only the second drawing is judged.
    image.fill(Qt::white);
    DrawLayer(layer);
    // Pixel (130, 70) is ground (65, 65), inside the new green square. White here shows that the
    // remembered extent around 5000 kept the file out of the drawing.
    EXPECT_EQ(image.pixelColor(130, 70), QColor(255, 255, 255));
    // This layer meets the file only after the rewrite and so learns the new extent. The same
    // pixel turning green proves that the drawing itself was good.
    TstyleLayer fresh;
    fresh.AddFile(far);
    fresh.onObject = ColourByCaption;
    DrawLayer(fresh);
    EXPECT_EQ(image.pixelColor(130, 70), QColor(0, 255, 0));
}

TEST_F(StyledLayerTest, ExtentsUnknownAtFirstAreLearnedByDrawing) {
    const std::string far = folder.file("late.dra");
    TstyleLayer layer;
    layer.AddFile(far); // not there yet: its extent is unknown
    EXPECT_FALSE(layer.FileExtent(0).has_value());
    WriteDrawing(far,
                 {{VecKind::Polygon, "5000 5000, 5000 5050, 5050 5050, 5050 5000, 5000 5000", "X1", "blue"}});
    layer.onObject = ColourByCaption;
    // With no extent known, the layer cannot rule the file out and has to read it. The object lies
    // far outside the view, yet its extent is learned from that reading.
    DrawLayer(layer);
    ASSERT_TRUE(layer.FileExtent(0).has_value());
    EXPECT_EQ(layer.FileExtent(0)->minX, 5000);
}

// Were captions drawn along with their objects, the blue square (pixels 60 to 140 both ways) would
// cover "Alpha", whose place is the middle of the larger polygon.
TEST_F(StyledLayerTest, CaptionsAreDrawnAfterEveryObject) {
    const std::string path = folder.file("captions.dra");
    // The first polygon's caption lies where the second polygon, which has none, is drawn.
    WriteDrawing(path, {{VecKind::Polygon, "10 10, 10 90, 90 90, 90 10, 10 10", "A", "Alpha"},
                        {VecKind::Polygon, "30 30, 30 70, 70 70, 70 30, 30 30", "B", ""}});
    TstyleLayer layer;
    layer.AddFile(path);
    layer.onObject = [](TstyleLayerObject& object, av_file::TvectorFile&) {
        object.styleName = Solid(object.idText == "A" ? "red" : "blue");
    };
    DrawLayer(layer);
    // The caption at the middle (pixel 100, 100), over the blue square.
    EXPECT_GT(CountNear(image, QColor(0, 0, 0), 60, 60, 80, 140, 120), 20);
    // Exact blue only. The square has about 6400 pixels, so 2000 leaves ample room for the letters
    // and their soft edges.
    EXPECT_GT(CountNear(image, QColor(0, 0, 255), 0, 60, 60, 140, 140), 2000);
}

TEST_F(StyledLayerTest, PointCaptionIsCentredOnThePoint) {
    const std::string path = folder.file("points.dra");
    WriteDrawing(path, {{VecKind::Point, "50 50", "W1", "Well"}});
    TstyleLayer layer;
    layer.AddFile(path);
    layer.onObject = [](TstyleLayerObject& object, av_file::TvectorFile&) {
        // The style names no symbol, so the ink measured below is the caption's alone.
        object.styleName = "generated=type=point";
    };
    DrawLayer(layer);
    const CanvasRect ink = InkBox(image);
    ASSERT_GT(ink.Width(), 0);
    // The middle of the ink is compared with pixel (100, 100), where ground (50, 50) falls.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 100, 3);
}

TEST_F(StyledLayerTest, TextObjectsAreWrittenAtTheirHeightAndRotation) {
    const std::string path = folder.file("texts.dra");
    // The second object, far out of the view, makes the file more than the drawing file front
    // reads as empty.
    WriteDrawing(path, {{VecKind::Text, "20 20", "T1", "TALL", 0, 10, 90},
                        {VecKind::Line, "900 900, 950 950", "L9", "far away"}});
    TstyleLayer layer;
    layer.AddFile(path);
    layer.onObject = [](TstyleLayerObject& object, av_file::TvectorFile&) {
        // No font size or rotation is given here, so both must come from the object in the file.
        object.styleName = "generated=type=text";
    };
    DrawLayer(layer);
    // Read after the drawing, when the painter still holds the settings of the text it painted.
    // The height of 10 in the file has become 13 in both fonts, a factor of 1.3.
    TstyleDraw2& painter = layer.Painter();
    EXPECT_DOUBLE_EQ(painter.caption.font.height, 13);
    EXPECT_DOUBLE_EQ(painter.textFont.height, 13);
    EXPECT_DOUBLE_EQ(painter.textFont.rotation, 90);
    EXPECT_EQ(painter.units, 0);
    // 13 m at half a metre a pixel: capitals about 19 pixels across the upward line, which
    // starts at pixel (40, 160) and runs up.
    const CanvasRect ink = InkBox(image);
    EXPECT_GT(ink.Height(), 2 * ink.Width());
    EXPECT_NEAR(ink.Width(), 19, 3);
    // Two pixels of play beyond the starting point (40, 160), for soft edges; the same goes for
    // the right side.
    EXPECT_LE(ink.bottom, 162);
    EXPECT_LE(ink.right, 42);
}

TEST_F(StyledLayerTest, LinesOfTwoPointsAreDrawn) {
    const std::string path = folder.file("lines.dra");
    WriteDrawing(path, {{VecKind::Line, "10 50, 90 50", "L1", ""}});
    TstyleLayer layer;
    layer.AddFile(path);
    layer.onObject = [](TstyleLayerObject& object, av_file::TvectorFile&) {
        object.styleName = "generated=type=line,line.colour=red,line.width=0.5";
    };
    DrawLayer(layer);
    // The line runs from pixel 20 to 180 at row 100, and 0.5 mm at 4 pixels per millimetre makes
    // it 2 pixels thick. More than 150 red pixels means that it was drawn over nearly its full
    // length at least.
    EXPECT_GT(CountNear(image, QColor(255, 0, 0), 30, 20, 98, 180, 102), 150);
}

TEST_F(StyledLayerTest, HitAreasOnePerDrawnObject) {
    const std::string path = folder.file("hits.dra");
    WriteDrawing(path, {{VecKind::Polygon, "10 10, 10 90, 90 90, 90 10, 10 10", "F1", "Field"},
                        {VecKind::Line, "20 50, 80 50", "R1", "Road"},
                        {VecKind::Point, "30 30", "W1", "Well"},
                        {VecKind::Text, "60 60", "T1", "Note", 0, 5},
                        {VecKind::Polygon, "900 900, 900 950, 950 950, 900 900", "X1", "Away"}});
    TstyleLayer layer;
    layer.AddFile(path);
    layer.onObject = ColourByCaption;
    DrawLayer(layer);
    EXPECT_EQ(layer.ScreenHit().Count(), 0) << "hits are off until the owner turns them on";

    layer.hits = true;
    DrawLayer(layer);
    // A reference to the layer's own list, so the later checks see what a new drawing and Clear do
    // to it.
    TscreenHit& hits = layer.ScreenHit();
    ASSERT_EQ(hits.Count(), 3) << "the point, the line and the polygon in view; no text";
    // The objects overlap on purpose. Pixel (60, 140) is the point at ground (30, 30) and (100,
    // 100) lies on the line, both of them inside the polygon, yet the smaller object must be
    // found. Only (150, 50) belongs to the polygon alone.
    const struct {
        int x, y;
        const char* id;
        const char* caption;
        int kind;
    } probes[] = {{60, 140, "W1", "Well", 1}, {100, 100, "R1", "Road", 2}, {150, 50, "F1", "Field", 6}};
    for (const auto& probe : probes) {
        const int index = hits.HitTest(probe.x, probe.y);
        // A miss gives a negative index, which must not reach Item.
        ASSERT_GE(index, 0) << probe.id;
        EXPECT_EQ(hits.Item(index).idText, probe.id);
        EXPECT_EQ(hits.Item(index).caption, probe.caption);
        EXPECT_EQ(hits.Item(index).kind, probe.kind);
    }
    DrawLayer(layer);
    EXPECT_EQ(hits.Count(), 3) << "each drawing starts afresh";
    layer.Clear();
    EXPECT_EQ(hits.Count(), 0);
}

TEST_F(StyledLayerTest, PointCaptionSitsBelowItsSymbol) {
    const std::string path = folder.file("symbol.dra");
    WriteDrawing(path, {{VecKind::Point, "50 50", "W1", "Well"}});
    TstyleLayer layer;
    layer.AddFile(path);
    layer.onObject = [](TstyleLayerObject& object, av_file::TvectorFile&) {
        object.styleName = "generated=type=point,symbol.type=solid square,symbol.size=10,symbol.colour=red,"
                           "symbol.coloured=yes";
    };
    DrawLayer(layer);
    // A 40-pixel square round the point (100, 100), crossed by the caption's pointer back to the
    // point; the caption centred 40 pixels lower.
    EXPECT_GT(testsupport::CountColour(image, QColor(255, 0, 0), 85, 85, 115, 115), 31 * 31 - 40);
    // The rows of the caption's letters: those with several dark pixels (the pointer has one).
    double rowSum = 0;
    int rows = 0;
    // Starts just below the symbol's lower edge at 120, so that its red does not count as dark.
    for (int y = 121; y < 200; ++y) {
        // A row is 200 pixels wide; whatever is not nearly white counts as dark.
        const int dark = 200 - CountNear(image, QColor(255, 255, 255), 100, 0, y, 199, y);
        if (dark > 3) {
            rowSum += y;
            ++rows;
        }
    }
    // Also keeps the division below from running on no rows.
    ASSERT_GT(rows, 4) << "the caption";
    EXPECT_NEAR(rowSum / rows, 140, 3);
}

} // namespace
