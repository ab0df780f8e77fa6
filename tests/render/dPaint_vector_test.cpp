// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/dPaint.h"

#include "base/af_Base.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "render/nDrawText.h"
#include "styles/nEmf.h"
#include "styles/nEmfTag.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleWrite.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/vector/PointTables.h"
#include "vector/bReadDRA.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

// Draws vector layers through DrawVectorFile and checks what comes out: pixels, hit records,
// boundary files, line files and metafile tags. The fixture writes a style set and a drawing file
// of seven objects; Drawing() describes a view of them, Drawn() paints that description, and
// HitRecords() paints it with a record file attached. Other inputs travel through globals such as
// PaintFilteredIds, PaintLookUpFile, PaintLineFile and DrawingOutputMode, which TearDown puts
// back. PreferenceSwitches is saved and restored by the test that changes it.
constexpr int kWidth = 200;
constexpr int kHeight = 150;
const QColor kWhite(255, 255, 255);
constexpr platform::ColourRef kFieldGreen = platform::RgbColour(64, 192, 64);
constexpr platform::ColourRef kLakeBlue = platform::RgbColour(64, 128, 192);

// Writes the 180 bytes of the record over slot n of a set of 240-byte slots.
void PutStyle(const std::string& path, int number, const TStyleRec& style) {
    // Opening for both reading and writing keeps the other slots; writing alone would empty the
    // file. This mode does not create a file, so the set has to exist already.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // Slot 3, for example, starts at byte 3 x 240 = 720. The 60 bytes of a slot after the 180
    // written here keep what they held.
    file.seekp(number * kStyleRecordNamed);
    file.write(reinterpret_cast<const char*>(style.bytes.data()),
               static_cast<std::streamsize>(style.bytes.size()));
}

TStyleRec BaseStyle(int number) {
    TStyleRec style;
    DefaultStyle(number, style);
    // Set after DefaultStyle has filled the record, and to the same slot size that PutStyle steps
    // by.
    style.SetRecordSize(kStyleRecordNamed);
    return style;
}

void AddObject(draFileRec& output, uint8_t kind, const std::string& shape, const std::string& id,
               int32_t style, const TStyleRec* own = nullptr) {
    auto object = rendertest::ObjectOf(kind, shape);
    SetObjectString(object->id, id);
    SetObjectString(object->name, "name " + id);
    object->styleNumber = style;
    if (own != nullptr) {
        // The number 255 goes with an own style and replaces the one passed in, so the style
        // argument has no effect when own is given.
        object->styleNumber = 255;
        object->ownStyle = std::make_unique<StyleRecordBytes>(own->bytes);
    }
    // The drawing-file writer itself, as the front refuses polygons under 4 vertices.
    ASSERT_TRUE(WriteDrawingObject(&output, object.get())) << id;
}

// A record of the hit-record file made by hand: length byte, characters, zeros.
std::string HitRecord(const std::string& id, const std::string& style) {
    // Both fields start with a length byte: 1 + 24 for the id and 1 + 39 for the style make 65
    // bytes. Callers must pass texts already cut to 24 and 39 characters, as a longer id would run
    // into the style field.
    std::string record(kHitRecordBytes, '\0');
    record[0] = static_cast<char>(id.size());
    record.replace(1, id.size(), id);
    record[kHitRecordIdBytes] = static_cast<char>(style.size());
    record.replace(kHitRecordIdBytes + 1, style.size(), style);
    return record;
}

// The fixture layer in a view of 200 by 150 metres at 1 metre per pixel: a polygon with a hole,
// a polygon of two parts, a line of two parts leaving the view, a dashed line, a
// point symbol inside, one on the view's edge and one carrying its own style.
class VectorLayerTest : public ::testing::Test {
public:
    void SetUp() override {
        testsupport::QtTestApp();
        ASSERT_TRUE(WriteDefaultStyleSet(m_styles, 6));
        TStyleRec field = BaseStyle(1);
        field.SetFillType(FillOpaque);
        field.SetFillColour(kFieldGreen);
        field.SetLineWidth(0.3);
        PutStyle(m_styles, 1, field);
        TStyleRec lake = BaseStyle(2);
        lake.SetFillType(FillOpaque);
        lake.SetFillColour(kLakeBlue);
        PutStyle(m_styles, 2, lake);
        TStyleRec path = BaseStyle(3);
        path.SetLineColour(platform::RgbColour(220, 0, 0));
        path.SetLineWidth(0.5);
        PutStyle(m_styles, 3, path);
        TStyleRec track = BaseStyle(4);
        track.SetLineColour(platform::RgbColour(0, 120, 0));
        track.SetLineType(LineDashed);
        track.SetLineWidth(0.3);
        PutStyle(m_styles, 4, track);
        TStyleRec tower = BaseStyle(5);
        tower.SetByte(StyleOffset::SymbolCode, 5);
        tower.SetSymbolColour(platform::RgbColour(128, 0, 128));
        tower.SetSymbolSize(3);
        PutStyle(m_styles, 5, tower);
        // Comes after the last PutStyle, so that drawing reads the changed records and not ones
        // cached earlier.
        ResetStyleCache();

        // Differs from style 5 in symbol code, colour and size, so blue pixels can come from S3
        // and purple ones from the layer's symbols.
        TStyleRec own = BaseStyle(0);
        own.SetByte(StyleOffset::SymbolCode, 3);
        own.SetSymbolColour(platform::RgbColour(0, 0, 200));
        own.SetSymbolSize(2.5);

        draFileRecPtr output;
        ASSERT_TRUE(CreateDrawingFile(output, m_layer));
        // The bar separates the parts of a shape. Here the second ring lies inside the first and
        // becomes a hole; in P2 it lies beside the first and is filled as well.
        AddObject(*output, ObjectPolygon,
                  "10 10, 90 10, 90 70, 10 70, 10 10 | 30 30, 70 30, 70 50, 30 50, 30 30", "P1", 1);
        AddObject(*output, ObjectPolygon,
                  "110 10, 150 10, 150 40, 110 40, 110 10 | 160 50, 190 50, 190 80, 160 80, 160 50", "P2", 2);
        // The first part starts 40 metres left of the view, which gives the line file test
        // something to trim.
        AddObject(*output, ObjectLine, "-40 80, 100 140 | 20 40, 20 60, 60 60", "L1", 3);
        AddObject(*output, ObjectLine, "120 100, 190 140", "L2", 4);
        AddObject(*output, ObjectPoint, "150 120", "S1", 5);
        AddObject(*output, ObjectPoint, "0 60", "S2", 5);
        AddObject(*output, ObjectPoint, "100 100", "S3", 0, &own);
        CloseDrawingFile(output);
        PaintFilteredIds.clear();
        PaintLookUpFile.clear();
        PaintLineFile = nullptr;
    }
    // These globals outlive the fixture, and TearDown also runs when an ASSERT ends a test early.
    // Without it the next test could draw with a filter or look-up file left behind, or write to a
    // line file already destroyed.
    void TearDown() override {
        PaintFilteredIds.clear();
        PaintLookUpFile.clear();
        PaintLineFile = nullptr;
        DrawingOutputMode = 0;
    }

    TvectorFileDrawing Drawing(double metresPerPixel = 1, double pixelsPerMM = 4) const {
        TvectorFileDrawing drawing;
        drawing.file = m_layer;
        drawing.rect = platform::CanvasRect{0, 0, kWidth, kHeight};
        drawing.rightX = kWidth;
        drawing.topY = kHeight;
        drawing.metresPerPixel = metresPerPixel;
        drawing.pixelsPerMM = pixelsPerMM;
        drawing.rectHeight = kHeight;
        drawing.styleSet = m_styles;
        // With -1 an object is drawn in the style its own number names. Other tests put 2 here to
        // give the layer a single style, or -4 to use PaintLookUpFile.
        drawing.styleNumber = -1;
        return drawing;
    }

    // Draws onto a white image mapped y up from its bottom, as the layer painter maps it.
    QImage Drawn(const TvectorFileDrawing& drawing) const {
        QImage image = testsupport::WhiteImage(kWidth, kHeight);
        platform::PainterCanvas canvas(&image);
        // Has to come before the draw, as it sets the mapping under which ground y grows upwards
        // from the bottom row.
        SetUpDC(canvas, TRect{0, 0, kWidth, kHeight}, 1);
        DrawVectorFile(canvas, drawing);
        return image;
    }

    // The colour at a ground point.
    static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, kHeight - 1 - y); }

    // The description is taken by value, so the pointer to the local record file stays out of the
    // caller's copy.
    std::string HitRecords(TvectorFileDrawing drawing) {
        THitRecordFile hits;
        const std::string path = m_folder.file("layer1.dat");
        EXPECT_TRUE(hits.Create(path));
        drawing.hitRecords = &hits;
        Drawn(drawing);
        // The file must be closed before it is read, because the new records take the place of the
        // old ones at Close.
        EXPECT_TRUE(hits.Close());
        return m_folder.read("layer1.dat");
    }

    // Declared ahead of the two paths below, which are initialised from it.
    testsupport::TempFolder m_folder;
    std::string m_styles = m_folder.file("layer.stl");
    std::string m_layer = m_folder.file("layer.dra");
};

} // namespace

TEST_F(VectorLayerTest, DrawsPolygonsWithHolesAndPartsLinesAndSymbols) {
    // The fills are looked at where the labels would stand.
    TvectorFileDrawing drawing = Drawing();
    drawing.labelsVisible = false;
    const QImage image = Drawn(drawing);
    EXPECT_EQ(At(image, 20, 20), rendertest::ColourOf(kFieldGreen));
    EXPECT_EQ(At(image, 50, 40), kWhite) << "the hole";
    EXPECT_EQ(At(image, 130, 25), rendertest::ColourOf(kLakeBlue));
    EXPECT_EQ(At(image, 175, 65), rendertest::ColourOf(kLakeBlue)) << "second part";
    // Lines 0.5 mm wide at 4 pixels per millimetre; every part of a line is drawn.
    const QColor red(220, 0, 0);
    const auto redAcross = [&](int x, int y) {
        // Counts down one column of nine pixels centred on ground y. A line of 0.5 mm at 4 pixels
        // per millimetre is 2 pixels thick, the count expected below.
        return testsupport::CountColour(image, red, x, kHeight - 1 - y - 4, x, kHeight - 1 - y + 4);
    };
    // The part runs from (-40, 80) to (100, 140), rising 3 in 7. At x 30 it has risen 70 x 3 / 7 =
    // 30, which puts it at y 110.
    EXPECT_EQ(redAcross(30, 110), 2) << "L1, its part of two points";
    EXPECT_EQ(redAcross(40, 60), 2) << "L1, its part of three points";
    EXPECT_EQ(testsupport::CountColour(image, red, 16, kHeight - 1 - 50, 24, kHeight - 1 - 50), 2)
        << "L1, across the upright of its second part";
    // S1 stands at ground (150, 120), which is image row 29, so rows 20 to 40 enclose it. S3 at
    // ground y 100 is row 49 in the same way.
    EXPECT_GT(testsupport::CountColour(image, QColor(128, 0, 128), 140, 20, 160, 40), 10) << "symbol S1";
    EXPECT_GT(testsupport::CountColour(image, QColor(0, 0, 200), 90, 40, 110, 60), 10) << "own symbol S3";
}

TEST_F(VectorLayerTest, PointTableLayerTakesItsPointsIdsAndStylesFromTheLayersColumns) {
    // Other numbers stand before the coordinates, so that no column is found by chance.
    const std::string towns = m_folder.file("towns.dbf");
    ASSERT_TRUE(
        pointtables::MakeTable(towns,
                               {{"POP", 'N', 8, 0},
                                {"NAME", 'C', 10, 0},
                                {"EAST", 'N', 10, 2},
                                {"NORTH", 'N', 10, 2},
                                {"KIND", 'N', 4, 0}},
                               {{"900", "Mill", "50", "100", "5"}, {"300", "Ford", "150", "30", "0"}}));
    TvectorFileDrawing drawing = Drawing();
    drawing.file = towns;
    drawing.dataLayerXColumn = "EAST";
    drawing.dataLayerYColumn = "NORTH";
    drawing.dataLayerLink = "NAME";
    drawing.dataLayerStyleColumn = "KIND";
    // The ids come from the NAME column and the style numbers from KIND, in the order of the
    // table's rows.
    EXPECT_EQ(HitRecords(drawing), HitRecord("Mill", "style 5") + HitRecord("Ford", "style 0"));
    const QImage image = Drawn(drawing);
    // Mill takes style 5, the purple triangle of 3 mm; Ford the default square of style 0.
    EXPECT_GT(
        testsupport::CountColour(image, QColor(128, 0, 128), 40, kHeight - 1 - 110, 60, kHeight - 1 - 90), 10)
        << "Mill";
    EXPECT_EQ(
        testsupport::CountColour(image, QColor(128, 0, 128), 140, kHeight - 1 - 40, 160, kHeight - 1 - 20), 0)
        << "Ford keeps its own style";
    // The box has inclusive edges and so 21 by 21 pixels; fewer white ones than that means
    // something was drawn in it.
    EXPECT_LT(testsupport::CountColour(image, kWhite, 140, kHeight - 1 - 40, 160, kHeight - 1 - 20), 21 * 21)
        << "Ford is drawn";
}

// Three squares side by side, every corner a kept vertex, as the polygon builder writes them:
// B1 and B2 of style 1, B3 of style 2.
std::string BoundaryPolygons(const testsupport::TempFolder& folder) {
    const std::string path = folder.file("parcels.dra");
    draFileRecPtr output;
    EXPECT_TRUE(CreateDrawingFile(output, path));
    // Neighbours meet at x 60 and x 110 with identical corner coordinates but run along the common
    // edge in opposite directions, so the match must not depend on direction.
    const std::pair<const char*, int32_t> squares[] = {{"10 20, 10 70, 60 70, 60 20, 10 20", 1},
                                                       {"60 20, 60 70, 110 70, 110 20, 60 20", 1},
                                                       {"110 20, 110 70, 160 70, 160 20, 110 20", 2}};
    int n = 0;
    for (const auto& [shape, style] : squares) {
        auto object = rendertest::ObjectOf(ObjectPolygon, shape);
        for (gobNodeRec* vertex = object->first.get(); vertex; vertex = vertex->next.get())
            vertex->flag |= NodeKeep;
        SetObjectString(object->id, "B" + std::to_string(++n));
        object->styleNumber = style;
        EXPECT_TRUE(WriteDrawingObject(output.get(), object.get()));
    }
    CloseDrawingFile(output);
    return path;
}

TEST_F(VectorLayerTest, BoundaryFileHoldsTheEdgesWithTheIdsOnTheirSidesAndIsMadeAgainWhenOlder) {
    const std::string polygons = BoundaryPolygons(m_folder);
    const std::string boundaries = BoundaryFileOf(polygons);
    EXPECT_EQ(boundaries, m_folder.file("parcels.dr$"));
    ASSERT_TRUE(MakeBoundaryFile(polygons, boundaries));
    // A multiset, because a shared edge written once for each of its two squares would go
    // unnoticed in a plain set.
    std::multiset<std::string> ids;
    draFileRecPtr file;
    ASSERT_TRUE(OpenDrawingFile(file, boundaries));
    // One record is reused for the whole file, and the loop ends when the read returns false.
    for (auto line = NewObjectRecord(); ReadDrawingObject(file.get(), line.get());)
        ids.insert(GetObjectString(line->id));
    CloseDrawingFile(file);
    // Each square: its shared edges once, with both squares' ids; the rest with "-1" outside.
    EXPECT_EQ(ids.count("B2|B1") + ids.count("B1|B2"), 1u);
    EXPECT_EQ(ids.count("B3|B2") + ids.count("B2|B3"), 1u);
    size_t outer = 0;
    // The search is tied to position 0, so this counts the ids that begin with "-1|", adding 1 for
    // each.
    for (const std::string& id : ids)
        outer += id.rfind("-1|", 0) == 0;
    // The two shared edges are the sole exceptions; the remaining lines must have the outside on
    // their first side.
    EXPECT_EQ(outer, ids.size() - 2);

    // Newer than its polygons it stays; older it is made again.
    const auto made = std::filesystem::last_write_time(boundaries);
    ASSERT_TRUE(MakeBoundaryFile(polygons, boundaries));
    EXPECT_EQ(std::filesystem::last_write_time(boundaries), made);
    // Putting the time back by an hour makes the file older than its polygons without waiting for
    // the clock.
    std::filesystem::last_write_time(boundaries, made - std::chrono::hours(1));
    ASSERT_TRUE(MakeBoundaryFile(polygons, boundaries));
    EXPECT_GE(std::filesystem::last_write_time(boundaries), std::filesystem::last_write_time(polygons));
}

TEST_F(VectorLayerTest, BoundariesDrawTheOutlinesInTheBoundaryStylesByMode) {
    const std::string polygons = BoundaryPolygons(m_folder);
    // Boundary style 3 a red path; minor style 0 a black hairline.
    const QColor red(220, 0, 0), black(0, 0, 0), green = rendertest::ColourOf(kFieldGreen),
                                                 blue = rendertest::ColourOf(kLakeBlue);
    struct Row {
        const char* label;
        int32_t mode;
        int32_t minor;
        QColor sameStyles;  // the edge between B1 and B2
        QColor otherStyles; // the edge between B2 and B3
    };
    const Row rows[] = {
        {"mode 0: all in the boundary style", 0, 0, red, red},
        {"mode 1: inner edges minor", 1, 0, black, black},
        {"mode 2: minor between equal styles", 2, 0, black, red},
        {"minor style negative: inner edges left out", 1, -1, green, blue},
    };
    // The same squares are drawn for each row, with the edge at x 60 lying between equal styles
    // and the one at x 110 between styles 1 and 2.
    for (const Row& row : rows) {
        TvectorFileDrawing drawing = Drawing();
        drawing.file = polygons;
        drawing.boundaryMode = row.mode;
        drawing.boundaryStyle = 3;
        drawing.boundaryMinorStyle = row.minor;
        const QImage image = Drawn(drawing);
        // Looks at five pixels across an upright edge at y 45, halfway up the squares, which span
        // y 20 to 70.
        const auto across = [&](int x, const QColor& colour) {
            return testsupport::CountColour(image, colour, x - 2, kHeight - 1 - 45, x + 2, kHeight - 1 - 45);
        };
        // In the row with a negative minor style the expected colour is a fill, as the two squares
        // then meet without a line.
        EXPECT_GT(across(60, row.sameStyles), 0) << row.label;
        EXPECT_GT(across(110, row.otherStyles), 0) << row.label;
        // Outer edges take the boundary style in each of the rows, whatever the mode and the minor
        // style.
        EXPECT_GT(across(10, red), 0) << row.label << ": the outer edge";
        EXPECT_EQ(At(image, 35, 45), green) << row.label;
        if (row.minor < 0) {
            EXPECT_EQ(across(60, black) + across(60, red), 0) << row.label;
        }
    }
    // The polygons' own outline (0.3 mm black of style 1) is not drawn with boundaries.
    TvectorFileDrawing drawing = Drawing();
    drawing.file = polygons;
    drawing.boundaryMode = 0;
    // Both styles are negative while the mode is still 0, so no boundary is drawn and the
    // polygon's own outline stays away too. Mode -1 further down turns boundaries off and brings
    // the outline back.
    drawing.boundaryStyle = -1;
    drawing.boundaryMinorStyle = -1;
    const QImage bare = Drawn(drawing);
    EXPECT_EQ(testsupport::CountColour(bare, black, 8, kHeight - 1 - 45, 12, kHeight - 1 - 45), 0);
    drawing.boundaryMode = -1;
    const QImage outlined = Drawn(drawing);
    EXPECT_GT(testsupport::CountColour(outlined, black, 8, kHeight - 1 - 45, 12, kHeight - 1 - 45), 0)
        << "without boundaries the outline is the polygon's";
}

TEST_F(VectorLayerTest, FixtureLayerMatchesItsGoldenImage) {
    const QImage image = Drawn(Drawing());
    const std::string goldenPath = std::string(KTX_RENDER_TEST_DATA) + "/vector_layer.png";
    // With this variable set the run writes a new golden image and skips the comparison, so it
    // proves nothing about the drawing.
    if (std::getenv("KTX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image.save(QString::fromStdString(goldenPath)));
        GTEST_SKIP() << "wrote " << goldenPath;
    }
    const QImage golden(QString::fromStdString(goldenPath));
    ASSERT_FALSE(golden.isNull()) << goldenPath;
    // The loaded image is converted first so that both have the same pixel format. A share of
    // 0.005 of 200 by 150 pixels is 150 pixels.
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(image, golden.convertToFormat(image.format()), 48, 1),
              0.005);
}

TEST_F(VectorLayerTest, HitRecordsAreSixtyFiveBytesPerObjectInsideTheView) {
    const std::string records = HitRecords(Drawing());
    // Every object read is recorded; the point on the view's edge is not read. The style is the
    // one last read: S3 carries its own, so S1's stays.
    const std::string expected = HitRecord("P1", "style 1") + HitRecord("P2", "style 2") +
                                 HitRecord("L1", "style 3") + HitRecord("L2", "style 4") +
                                 HitRecord("S1", "style 5") + HitRecord("S3", "style 5");
    // Six of the seven objects, as S2 on the edge of the view is left out.
    EXPECT_EQ(records.size(), 6 * kHitRecordBytes);
    EXPECT_EQ(records, expected);
}

TEST(HitRecordFile, CutsLongTextsToTheirFields) {
    testsupport::TempFolder folder;
    THitRecordFile hits;
    ASSERT_TRUE(hits.Create(folder.file("layer2.dat")));
    const std::string id(30, 'i');
    // This text has 48 characters; the first 39 end after the word "name".
    const std::string style = "Bridleway with a rather long style name of fifty";
    ASSERT_TRUE(hits.Write(id, style));
    // The letter is stored as the single byte D6, so its length byte must say 1. The empty style
    // leaves that field zero throughout.
    ASSERT_TRUE(hits.Write("Ö", ""));
    ASSERT_TRUE(hits.Close());
    const std::string expected =
        HitRecord(id.substr(0, 24), style.substr(0, 39)) + HitRecord(std::string(1, '\xD6'), "");
    EXPECT_EQ(folder.read("layer2.dat"), expected);
}

TEST(HitRecordFile, OldRecordsStayUntilTheNewOnesAreClosed) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("layer3.dat", "old");
    THitRecordFile hits;
    ASSERT_TRUE(hits.Create(path));
    hits.Write("A", "b");
    // A record has been written by now, yet a reader still finds the old contents whole.
    EXPECT_EQ(folder.read("layer3.dat"), "old");
    ASSERT_TRUE(hits.Close());
    // Exactly one record, so the old text was replaced and not added to.
    EXPECT_EQ(folder.read("layer3.dat").size(), kHitRecordBytes);
}

TEST_F(VectorLayerTest, LookUpMinusOneHidesTheObjectButKeepsItsHitRecord) {
    PaintLookUpFile = m_folder.write("1.txt", "[look up]\nP1=-1\nP2=fill colour=255\nundefined=style=3\n");
    TvectorFileDrawing drawing = Drawing();
    // -4 makes the layer take its styles from PaintLookUpFile by object id.
    drawing.styleNumber = -4;
    const QImage image = Drawn(drawing);
    EXPECT_EQ(At(image, 20, 20), kWhite);
    // Red is the lowest byte of a colour number, so 255 is pure red.
    EXPECT_EQ(At(image, 130, 25), QColor(255, 0, 0)) << "style 0 with a red fill";
    const std::string records = HitRecords(drawing);
    ASSERT_GE(records.size(), kHitRecordBytes);
    // Compares just the id field, length byte included; the style text recorded for a hidden
    // object is left open.
    EXPECT_EQ(records.substr(0, kHitRecordIdBytes), HitRecord("P1", "").substr(0, kHitRecordIdBytes));
    EXPECT_EQ(records.size(), 6 * kHitRecordBytes);
}

TEST_F(VectorLayerTest, FilteredIdsDrawOnlyTheListedObjects) {
    // An empty list means no filter, which is how the other tests draw the whole layer.
    PaintFilteredIds = {"P2", "S1"};
    const std::string records = HitRecords(Drawing());
    // Objects missing from the list get no hit record, unlike those hidden by a look-up value of
    // -1, which keep theirs.
    EXPECT_EQ(records, HitRecord("P2", "style 2") + HitRecord("S1", "style 5"));
    const QImage image = Drawn(Drawing());
    EXPECT_EQ(At(image, 20, 20), kWhite);
    EXPECT_EQ(At(image, 130, 25), rendertest::ColourOf(kLakeBlue));
}

TEST_F(VectorLayerTest, LineFileTakesLinesAndPolygonsTrimmedToTheViewWithStyleZero) {
    // The whole structure is copied, as the test changes two of its switches, and it is put back
    // at the end.
    const TpreferenceSwitches saved = PreferenceSwitches;
    PreferenceSwitches.snapToVectorLines = true;
    for (const bool solidOnly : {true, false}) {
        PreferenceSwitches.snapAndFloodToSolidLinesOnly = solidOnly;
        const std::string linePath = m_folder.file(solidOnly ? "KTline1.dra" : "KTline2.dra");
        {
            auto lineFile = Tvector::CreateAppend(linePath);
            ASSERT_TRUE(lineFile->open);
            PaintLineFile = lineFile.get();
            Drawn(Drawing());
            // Cleared before the block ends, because the global is a plain pointer and lineFile
            // destroys its object there.
            PaintLineFile = nullptr;
            lineFile->Close();
        }
        Tvector reader;
        ASSERT_TRUE(reader.Open(linePath));
        auto object = NewObjectRecord();
        std::multiset<std::string> ids;
        while (reader.ReadObject(object.get())) {
            ids.insert(GetObjectString(object->id));
            // Copies carry style 0 and no own style, whatever the source object was drawn with.
            EXPECT_EQ(object->styleNumber, 0);
            EXPECT_FALSE(object->ownStyle);
            EXPECT_NE(object->kind, ObjectPoint);
            // L1 starts at x -40 in the layer, so its copy passes only when cut at the left edge
            // of the view. The small tolerance allows for rounding at the cut.
            EXPECT_GE(static_cast<double>(object->xmin), -1e-6) << GetObjectString(object->id);
        }
        EXPECT_EQ(ids.count("P1"), 1u);
        EXPECT_EQ(ids.count("P2"), 1u);
        // L1 has two parts but is copied as one object.
        EXPECT_EQ(ids.count("L1"), 1u);
        // L2 has style 4, which is dashed, so it is copied when the solid-lines switch is off.
        EXPECT_EQ(ids.count("L2"), solidOnly ? 0u : 1u) << "dashed lines only when asked";
        EXPECT_EQ(ids.count("S1"), 0u);
    }
    // Without the preference nothing is copied.
    PreferenceSwitches.snapToVectorLines = false;
    const std::string emptyPath = m_folder.file("KTline3.dra");
    {
        auto lineFile = Tvector::CreateAppend(emptyPath);
        PaintLineFile = lineFile.get();
        Drawn(Drawing());
        PaintLineFile = nullptr;
    }
    Tvector reader;
    ASSERT_TRUE(reader.Open(emptyPath));
    auto object = NewObjectRecord();
    // The line file was given to the painter as before, so the failed first read shows that the
    // preference alone stopped the copying.
    EXPECT_FALSE(reader.ReadObject(object.get()));
    PreferenceSwitches = saved;
}

// The layer recorded into a metafile in tenths of a millimetre (50 by 37.5 mm) carries the
// object and point tags and the group tags of the SVG page, and an outside reader reads it whole:
//   emf2svg-conv -v -i layer.emf -o layer.svg
TEST_F(VectorLayerTest, RecordedLayerCarriesTagsAndPassesAnOutsideReader) {
    Temf emf;
    emf.YAxisUp = true;
    emf.SetWidthMm(50);
    emf.SetHeightMm(37.5);
    // 500 by 375 pixels at 0.4 metres cover the same 200 by 150 metres, and at 10 pixels per
    // millimetre they fill the 50 by 37.5 mm page.
    TvectorFileDrawing drawing = Drawing(0.4, 10);
    drawing.rect = platform::CanvasRect{0, 0, 500, 375};
    drawing.rectHeight = 375;
    drawing.hitAble = true;
    // Set just around the draw, since the mode is global and would change later drawing too.
    DrawingOutputMode = 2;
    DrawVectorFile(emf.Canvas(), drawing);
    DrawingOutputMode = 0;
    // The recording must be closed before its records are read or saved.
    emf.CloseCanvas();

    std::vector<std::string> tags;
    for (const auto& record : emf.Metafile().Records()) {
        if (const auto tag = ReadEmfTag(record))
            tags.push_back(tag->text);
    }
    const auto has = [&tags](const std::string& start) {
        return std::any_of(tags.begin(), tags.end(),
                           [&](const std::string& t) { return t.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(has("<g ID=\"P1\" >"));
    EXPECT_TRUE(has("id=P1,box="));
    // S1 lies at ground (150, 120), and divided by 0.4 metres per pixel that is (375, 300).
    EXPECT_TRUE(has("point=S1,375,300"));
    EXPECT_TRUE(has("</g>"));

    const std::string path = m_folder.file("layer.emf");
    ASSERT_TRUE(emf.SaveToFile(path)) << emf.FileError();
    if (std::getenv("KTX_KEEP_EMF"))
        platform::CopyFileReplacing(path, std::getenv("KTX_KEEP_EMF"));
    const std::string converter = platform::ResolveProgram("emf2svg-conv");
    // The checks of the tags have run by now, so a machine without the converter misses just the
    // outside reading.
    if (converter.empty())
        GTEST_SKIP() << "emf2svg-conv is not installed";
    const auto dump =
        platform::RunAndRead(converter, {"-v", "-i", path, "-o", m_folder.file("layer.svg")}, 20000);
    ASSERT_TRUE(dump) << "emf2svg-conv failed";
    EXPECT_EQ(dump->find("corrupt"), std::string::npos) << *dump;
    EXPECT_EQ(dump->find("ABORTING"), std::string::npos);
    // This record closes a metafile, so finding it in the dump shows that the reader got to the
    // end.
    EXPECT_NE(dump->find("EMR_EOF"), std::string::npos);
    EXPECT_NE(m_folder.read("layer.svg").find("<path"), std::string::npos);
}

// Drawing files cannot hold them, but other formats can: a polygon of 3 vertices is not drawn.
TEST(DrawLayerObject, PolygonsUnderFourVerticesAreSkipped) {
    testsupport::QtTestApp();
    TStyleRec style;
    DefaultStyle(0, style);
    style.SetFillType(FillOpaque);
    style.SetFillColour(platform::RgbColour(200, 0, 0));
    // Both shapes are the same triangle. The first has three vertices; the second repeats its
    // start as a fourth, and that is enough for it to be drawn.
    for (const auto& [shape, drawn] :
         {std::pair{"10 10, 90 10, 50 80", false}, {"10 10, 90 10, 50 80, 10 10", true}}) {
        QImage image = testsupport::WhiteImage(100, 100);
        {
            platform::PainterCanvas canvas(&image);
            const auto object = rendertest::ObjectOf(ObjectPolygon, shape);
            DrawLayerObject(canvas, *object, style, LabelDisplay, 0, 0, 1, 4, true, {0, 0, 100, 100}, false);
        }
        EXPECT_EQ(testsupport::CountColour(image, QColor(200, 0, 0), 40, 30, 60, 40) > 0, drawn) << shape;
    }
}

// An object's own style is its alone: the objects after it start from the layer's style again.
TEST_F(VectorLayerTest, OwnStyleDoesNotReachTheNextObject) {
    TStyleRec red = BaseStyle(0);
    red.SetFillType(FillOpaque);
    red.SetFillColour(platform::RgbColour(230, 0, 0));
    {
        draFileRecPtr output;
        ASSERT_TRUE(CreateDrawingFile(output, m_layer));
        // The 1 has no effect, because AddObject stores 255 together with an own style.
        AddObject(*output, ObjectPolygon, "10 10, 60 10, 60 60, 10 60, 10 10", "OWN", 1, &red);
        AddObject(*output, ObjectPolygon, "110 10, 160 10, 160 60, 110 60, 110 10", "NEXT", 1);
        CloseDrawingFile(output);
    }
    TvectorFileDrawing drawing = Drawing();
    // The layer's style takes precedence over the number 1 in NEXT, so NEXT must come out blue.
    // Green would mean its own number was used, and red that the style of OWN leaked into it.
    drawing.styleNumber = 2;
    drawing.rect.reset(); // the view's own size
    drawing.labelsVisible = false;
    const QImage image = Drawn(drawing);
    EXPECT_EQ(At(image, 30, 30), QColor(230, 0, 0));
    EXPECT_EQ(At(image, 130, 30), rendertest::ColourOf(kLakeBlue));
}

// The file's share of the layers' progress: from 40 to 60 percent, the last object read near 60.
TEST_F(VectorLayerTest, ProgressMovesWithinTheFilesShare) {
    TmyProgressBar strip;
    strip.resize(200, 16);
    strip.show();
    strip.Start("Drawing");
    SetMyProgressBar(&strip);
    TvectorFileDrawing drawing = Drawing();
    drawing.showProgress = true;
    drawing.progressFrom = 40;
    drawing.progressTo = 60;
    Drawn(drawing);
    // The global pointer must be cleared before strip goes out of scope at the end of the test.
    SetMyProgressBar(nullptr);
    // 50 is halfway through the share from 40 to 60, so the bar must have moved well past its
    // start without running over its end.
    EXPECT_GE(strip.LastPosition(), 50);
    EXPECT_LE(strip.LastPosition(), 60);
}

TEST_F(VectorLayerTest, ZeroScaleOrAMissingFileDrawsNothing) {
    // With 0 metres per pixel nothing can be scaled; the draw has to return and leave all 30000
    // pixels white.
    TvectorFileDrawing drawing = Drawing(0);
    EXPECT_EQ(testsupport::CountColour(Drawn(drawing), kWhite, 0, 0, kWidth - 1, kHeight - 1),
              kWidth * kHeight);
    drawing = Drawing();
    drawing.file = m_folder.file("missing.dra");
    EXPECT_EQ(testsupport::CountColour(Drawn(drawing), kWhite, 0, 0, kWidth - 1, kHeight - 1),
              kWidth * kHeight);
}

// Without its style set every object keeps its own style and the others take the default style.
TEST_F(VectorLayerTest, MissingStyleSetDrawsDefaultStyles) {
    TvectorFileDrawing drawing = Drawing();
    drawing.styleSet = "embed";
    const QImage image = Drawn(drawing);
    EXPECT_NE(At(image, 20, 20), rendertest::ColourOf(kFieldGreen));
    // The own style is stored with the object in the drawing file, so S3 stays blue although the
    // set cannot be read.
    EXPECT_GT(testsupport::CountColour(image, QColor(0, 0, 200), 90, 40, 110, 60), 10) << "own symbol S3";
}

// Texts, arrows and dimensions reach their painters; a text object reads on the layer's canvas
// (y up) as it reads drawn on its own on a canvas whose y grows downwards.
TEST_F(VectorLayerTest, TextsArrowsAndDimensionsHaveTheirPainters) {
    TStyleRec labels = BaseStyle(0);
    labels.SetFontName("Liberation Sans");
    labels.SetLabelColour(platform::RgbColour(0, 0, 160));
    labels.SetLineColour(platform::RgbColour(160, 0, 0));
    labels.SetByte(StyleOffset::TextOption, TextSolid);
    labels.SetByte(StyleOffset::Arrow, 2);
    // Writes a drawing file holding a single object with the shared label style as its own, so the
    // three kinds of object differ in shape, text and parameters but not in style.
    const auto write = [&](const std::string& path, uint8_t kind, const std::string& shape,
                           const std::string& name, uint8_t placement, double height, int16_t angle) {
        draFileRecPtr output;
        ASSERT_TRUE(CreateDrawingFile(output, path));
        auto object = rendertest::ObjectOf(kind, shape);
        SetObjectString(object->id, "T1");
        SetObjectString(object->name, name);
        object->placement = placement;
        object->angle = angle;
        // The height takes the first six bytes of the parameters as a Real48, which is why the
        // angle follows at byte 6.
        Real48(height).ToBytes(object->params.data());
        platform::WriteI16LE(object->params.data() + 6, angle);
        if (kind == ObjectDataLabel)
            object->params[0] = 0;
        object->styleNumber = 255;
        object->ownStyle = std::make_unique<StyleRecordBytes>(labels.bytes);
        ASSERT_TRUE(WriteDrawingObject(output.get(), object.get()));
        CloseDrawingFile(output);
    };
    const std::string textFile = m_folder.file("text.dra");
    write(textFile, ObjectText, "30 60", "Hello", 0, 30, 300);
    TvectorFileDrawing drawing = Drawing();
    drawing.file = textFile;
    const QImage layer = Drawn(drawing);

    QImage alone = testsupport::WhiteImage(kWidth, kHeight);
    {
        platform::PainterCanvas canvas(&alone);
        auto object = rendertest::ObjectOf(ObjectText, "30 60");
        SetObjectString(object->name, "Hello");
        Real48(30).ToBytes(object->params.data());
        platform::WriteI16LE(object->params.data() + 6, 300);
        object->placement = 0;
        // No SetUpDC here, so y grows downwards on this canvas. The object has the same point,
        // text, height and angle as the one in the file.
        DrawTextObject(&canvas, *object, &labels, 0, 0, 1, kHeight, nullptr);
    }
    // Checked first, because two blank images would also pass the comparison that follows.
    EXPECT_GT(testsupport::CountColour(layer, QColor(0, 0, 160), 0, 0, kWidth - 1, kHeight - 1), 100);
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(layer, alone, 48, 1), 0.002);

    // An arrow: its leader in the line colour, its head at the tip; a dimension: its line.
    const std::string arrowFile = m_folder.file("arrow.dra");
    write(arrowFile, ObjectArrow, "20 20, 150 100", "Gate", 0, 0, 0);
    drawing.file = arrowFile;
    const QImage arrow = Drawn(drawing);
    // The first point of the shape, (20, 20), is the tip and the second, (150, 100), the anchor of
    // the text. The box here surrounds the tip.
    EXPECT_GT(testsupport::CountColour(arrow, QColor(160, 0, 0), 15, kHeight - 1 - 30, 35, kHeight - 1 - 15),
              20)
        << "the filled head at the tip";
    EXPECT_GT(
        testsupport::CountColour(arrow, QColor(0, 0, 160), 150, kHeight - 1 - 115, 199, kHeight - 1 - 95), 20)
        << "the text right of the anchor";

    const std::string dimensionFile = m_folder.file("dimension.dra");
    write(dimensionFile, ObjectDataLabel, "20 30, 180 30", "30300,Liberation Sans,no,no,0,3,255", 0, 0, 0);
    drawing.file = dimensionFile;
    const QImage dimension = Drawn(drawing);
    // Counted by hue: the lines and glyphs are smoothed.
    const auto count = [&](bool red, int left, int bottom, int right, int top) {
        int found = 0;
        for (int y = bottom; y <= top; ++y)
            for (int x = left; x <= right; ++x) {
                // The bounds are ground coordinates, and At turns y into an image row, so bottom
                // is the smaller value.
                const QColor colour = At(dimension, x, y);
                found += red ? colour.red() > 200 && colour.green() < 80 && colour.blue() < 80
                             : colour.red() < 100 && colour.green() < 100 && colour.blue() < 100;
            }
        return found;
    };
    // The line lies at y 30 between x 20 and 180; the box leaves out its ends and counts the
    // middle.
    EXPECT_GT(count(true, 40, 28, 160, 32), 100) << "the measured line";
    EXPECT_GT(count(false, 60, 33, 140, 50), 20) << "the length above it";
    // Together with the count above it, this shows that the text stands on the upper side of the
    // line although the canvas has y up.
    EXPECT_EQ(count(false, 60, 10, 140, 27), 0) << "and nothing below it";
}
