// SPDX-License-Identifier: GPL-3.0-or-later
// Vector layers whose style set is a key=value style set.
#include "render/dPaint.h"

#include "base/af_Base.h"
#include "styles/au_styleSet2.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;
const QColor kWhite(255, 255, 255);

// A drawing of a holed field, a road of two parts (one of two points) and a lone point, in a
// view of 200 by 150 metres at a metre a pixel; the key=value style set names a field style and
// a road style.
class KeyValueLayerTest : public ::testing::Test {
public:
    void SetUp() override {
        testsupport::QtTestApp();
        m_styles =
            m_folder.write("layer.uxl", "[styles]\n"
                                        "fields=fill.colour=red,fill.translucency=0,line.colour=black\n"
                                        "roads=type=line,line.colour=blue,line.width=1\n");
        draFileRecPtr output;
        ASSERT_TRUE(CreateDrawingFile(output, m_layer));
        Add(*output, ObjectPolygon, "10 10, 90 10, 90 70, 10 70, 10 10 | 30 30, 70 30, 70 50, 30 50, 30 30",
            "P1");
        Add(*output, ObjectLine, "110 20, 190 20 | 110 100, 150 130, 190 100", "R1");
        Add(*output, ObjectPoint, "150 60", "S1");
        CloseDrawingFile(output);
    }

    static void Add(draFileRec& output, uint8_t kind, const std::string& shape, const std::string& id) {
        auto object = rendertest::ObjectOf(kind, shape);
        SetObjectString(object->id, id);
        ASSERT_TRUE(WriteDrawingObject(&output, object.get())) << id;
    }

    TvectorFileDrawing Drawing(int32_t styleNumber) const {
        TvectorFileDrawing drawing;
        drawing.file = m_layer;
        drawing.rect = platform::CanvasRect{0, 0, kWidth, kHeight};
        drawing.rightX = kWidth;
        drawing.topY = kHeight;
        drawing.metresPerPixel = 1;
        drawing.pixelsPerMM = 4;
        drawing.rectHeight = kHeight;
        drawing.styleSet = m_styles;
        drawing.styleNumber = styleNumber;
        return drawing;
    }

    // Onto a white image mapped y up from its bottom, as the layer painter maps it.
    QImage Drawn(const TvectorFileDrawing& drawing) const {
        QImage image = testsupport::WhiteImage(kWidth, kHeight);
        platform::PainterCanvas canvas(&image);
        SetUpDC(canvas, TRect{0, 0, kWidth, kHeight}, 1);
        const platform::CanvasMapping before = canvas.MappingState();
        DrawVectorFile(canvas, drawing);
        EXPECT_EQ(canvas.MappingState(), before);
        EXPECT_EQ(canvas.WorldTransformNow(), platform::WorldTransform{});
        return image;
    }

    // The colour at a ground point.
    static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, kHeight - 1 - y); }

    testsupport::TempFolder m_folder;
    std::string m_styles;
    std::string m_layer = m_folder.file("layer.dra");
};

TEST_F(KeyValueLayerTest, ObjectsTakeTheStyleAtTheLayersStyleNumber) {
    // The set's styles: default, fields, roads, singleedit.
    const QImage fields = Drawn(Drawing(1));
    EXPECT_EQ(At(fields, 20, 20), QColor(255, 0, 0));
    EXPECT_EQ(At(fields, 50, 40), kWhite) << "the hole";
    EXPECT_EQ(At(fields, 10, 40), QColor(0, 0, 0)) << "outline";

    const QImage roads = Drawn(Drawing(2));
    // Both parts of the road, the part of two points too.
    EXPECT_GT(
        testsupport::CountColour(roads, QColor(0, 0, 255), 120, kHeight - 1 - 22, 180, kHeight - 1 - 18), 50);
    EXPECT_GT(
        testsupport::CountColour(roads, QColor(0, 0, 255), 140, kHeight - 1 - 128, 160, kHeight - 1 - 118),
        5);
    // Not joined across the parts.
    EXPECT_EQ(
        testsupport::CountColour(roads, QColor(0, 0, 255), 150, kHeight - 1 - 90, 152, kHeight - 1 - 30), 0);
}

TEST_F(KeyValueLayerTest, StyleNumberOutOfRangeTakesTheFirstStyle) {
    for (const int32_t number : {-1, 4, 1000}) {
        const QImage image = Drawn(Drawing(number));
        // "default": a compound style, the default grey fill at 60 %.
        const QColor inside = At(image, 20, 20);
        EXPECT_NEAR(inside.red(), 234, 2) << number;
        EXPECT_EQ(inside.red(), inside.blue()) << number;
    }
}

TEST_F(KeyValueLayerTest, ManagerScaleIsTheLayersOnlyWhileItDraws) {
    StyleMan().pixelsPerMM = 9;
    TvectorFileDrawing drawing = Drawing(2);
    drawing.pixelsPerMM = 2;
    const QImage image = Drawn(drawing);
    EXPECT_EQ(StyleMan().pixelsPerMM, 9);
    // The road's 1 mm at 2 pixels per millimetre: two pixels wide.
    int wide = 0;
    for (int y = kHeight - 1 - 25; y <= kHeight - 1 - 15; ++y)
        wide += image.pixelColor(150, y) == QColor(0, 0, 255);
    EXPECT_EQ(wide, 2);
}

TEST_F(KeyValueLayerTest, OtherStyleSetsAreNotKeyValueSets) {
    EXPECT_TRUE(TkeyValueLayerStyle::IsKeyValueSet("a/b/roads.uxl"));
    EXPECT_TRUE(TkeyValueLayerStyle::IsKeyValueSet("ROADS.UXL"));
    EXPECT_FALSE(TkeyValueLayerStyle::IsKeyValueSet("roads.stl"));
    EXPECT_FALSE(TkeyValueLayerStyle::IsKeyValueSet(""));
    EXPECT_FALSE(TkeyValueLayerStyle::IsKeyValueSet("embed"));
}

} // namespace
