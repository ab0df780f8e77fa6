// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nScript.h"
#include "layout/nPrintBase2.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "data/nIniFile.h"
#include "platform/ByteOrder.h"
#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "platform/MessageService.h"
#include "platform/MetafilePlayer.h"
#include "platform/Process.h"
#include "raster/ImageCalibration.h"
#include "raster/ab_Tiff2.h"
#include "raster/ab_jpeg.h"
#include "render/ProjectFile.h"
#include "styles/nEmfTag.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/render/ProjectFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/vector/PointTables.h"
#include "vector/bReadDRA.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

using namespace rendertest;

namespace {

const QColor kWhite(255, 255, 255);

// Turns ground y, counted up from the bottom, into an image row: y 20 is row 150 - 20 = 130. This
// holds because the fixture's maps show one metre to a pixel from origin 0, 0. y must be at least
// 1, since 0 would name the row below the last.
QColor At(const QImage& image, int x, int y) {
    return image.pixelColor(x, kViewHeight - y);
}

class ScriptDrawTest : public ::testing::Test {
public:
    void SetUp() override {
        testsupport::QtTestApp();
        platform::ClearRecordedMessages();
        // Field F1 covers 10 to 70 both ways in style 1, and F2 lies clear of it from 120, 20 in
        // style 2. The yellow square of the roads layer overlaps F1 at 30 to 50, which lets the
        // tests see which layer was drawn last.
        m_fields = m_fixture.Drawing("fields.dra", {ProjectFixture::Square(10, 10, 60, "F1", 1),
                                                    ProjectFixture::Square(120, 20, 50, "F2", 2)});
        m_roads =
            m_fixture.Drawing("roads.dra", {{ObjectLine, "0 100, 200 100", "R1", 3},
                                            {ObjectPolygon, "30 30, 50 30, 50 50, 30 50, 30 30", "S1", 4}});
    }

    std::string TwoLayerProject(const std::string& more = "") {
        return m_fixture.write("fixture.geo", m_fixture.MapSection(2, more) + m_fixture.Layer(1, m_fields) +
                                                  m_fixture.Layer(2, m_roads));
    }

    // Draws a project onto a fresh white image. With direct false the drawing goes by way of a
    // recorded metafile, so the two settings let a test compare both routes on the same input.
    QImage Drawn(const std::string& project, bool direct, const std::string& lineFile = "",
                 const TafterLayer& afterLayer = nullptr) {
        QImage image = testsupport::WhiteImage(kViewWidth, kViewHeight);
        platform::PainterCanvas canvas(&image);
        ScriptDraw(&canvas, 0, 0, kViewWidth, kViewHeight, project, 0, lineFile, direct, afterLayer);
        return image;
    }

    ProjectFixture m_fixture;
    std::string m_fields, m_roads;
};

} // namespace

TEST_F(ScriptDrawTest, DrawsTheLayersInOrderDirectAndThroughTheMetafile) {
    const std::string project = TwoLayerProject();
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "through the metafile");
        const QImage image = Drawn(project, direct);
        EXPECT_EQ(At(image, 20, 20), ColourOf(kFieldGreen));
        EXPECT_EQ(At(image, 140, 40), ColourOf(kLakeBlue));
        EXPECT_EQ(At(image, 40, 40), ColourOf(kSandYellow)) << "layer 2 lies over layer 1";
        EXPECT_EQ(At(image, 100, 120), kWhite);
        EXPECT_GT(testsupport::CountColour(image, ColourOf(kRoadRed), 90, 45, 110, 55), 20) << "the road";
    }
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(ScriptDrawTest, DirectAndMetafileDrawingsAgree) {
    const std::string project = TwoLayerProject();
    const QImage direct = Drawn(project, true);
    const QImage recorded = Drawn(project, false);
    if (std::getenv("KTX_KEEP_IMAGES")) {
        direct.save(QString::fromStdString(std::string(std::getenv("KTX_KEEP_IMAGES")) + "/direct.png"));
        recorded.save(QString::fromStdString(std::string(std::getenv("KTX_KEEP_IMAGES")) + "/recorded.png"));
    }
    // The view has 200 x 150 = 30000 pixels, so fewer than 60 may differ. That leaves room for
    // edge pixels rounded differently on the way through the metafile.
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(direct, recorded, 48, 1), 0.002);
}

TEST_F(ScriptDrawTest, MatchesItsGoldenImage) {
    const QImage image = Drawn(TwoLayerProject(), true);
    const std::string goldenPath = std::string(KTX_RENDER_TEST_DATA) + "/script_draw.png";
    // With KTX_UPDATE_GOLDEN set, the run writes the new reference and then skips, so that it does
    // not count as a passed comparison.
    if (std::getenv("KTX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image.save(QString::fromStdString(goldenPath)));
        GTEST_SKIP() << "wrote " << goldenPath;
    }
    const QImage golden(QString::fromStdString(goldenPath));
    ASSERT_FALSE(golden.isNull()) << goldenPath;
    // The loaded PNG may come in another pixel format, so it is brought to that of the drawn image
    // before comparing. The share of 0.005 allows fewer than 150 of the 30000 pixels to differ.
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(image, golden.convertToFormat(image.format()), 48, 1),
              0.005);
}

TEST_F(ScriptDrawTest, LeavesHitRecordsOfEachLayer) {
    Drawn(TwoLayerProject(), true);
    // The drawing leaves one file per layer, named by the layer's number, with a record of fixed
    // length for each object drawn. Both layers hold two objects.
    EXPECT_EQ(m_fixture.read("layer1.dat").size(), 2 * kHitRecordBytes);
    const std::string second = m_fixture.read("layer2.dat");
    ASSERT_EQ(second.size(), 2 * kHitRecordBytes);
    // The record opens with a counted string, a length byte of 2 and then the id. In the literal
    // the hex escape ends at R, which is no hex digit.
    EXPECT_EQ(second.substr(0, 3), std::string("\x02R1"));
}

TEST_F(ScriptDrawTest, LineFileIsMadeAfreshAndEndsWithTheViewBox) {
    // The switches are a global. They are put back before the first ASSERT, because a failing
    // ASSERT leaves the function at once and would leave the switch on for later tests.
    const TpreferenceSwitches saved = PreferenceSwitches;
    PreferenceSwitches.snapToVectorLines = true;
    const std::string lineFile = m_fixture.file("KTline1.dra");
    const std::string project = TwoLayerProject();
    Drawn(project, true, lineFile);
    Drawn(project, true, lineFile); // a second drawing replaces the first's line work
    PreferenceSwitches = saved;

    Tvector reader;
    ASSERT_TRUE(reader.Open(lineFile));
    auto object = NewObjectRecord();
    std::vector<std::string> ids;
    std::vector<PointXYF> last;
    uint8_t lastKind = 0;
    // One record is filled again for each object read, so vertices and kind are copied out in each
    // round. After the loop they describe the last object in the file. Had the second drawing
    // appended to the first, there would be ten ids, not five.
    while (reader.ReadObject(object.get())) {
        ids.push_back(GetObjectString(object->id));
        last = VerticesOf(*object);
        lastKind = object->kind;
    }
    ASSERT_EQ(ids.size(), 5u) << "two fields, a road, a square and the box";
    EXPECT_EQ(lastKind, ObjectLine);
    ASSERT_EQ(last.size(), 5u);
    // The view as a closed ring from the lower left, counterclockwise, with its first corner
    // repeated at the end.
    const double expected[5][2] = {{0, 0}, {200, 0}, {200, 150}, {0, 150}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(static_cast<double>(last[i].x), expected[i][0], 1e-6) << i;
        EXPECT_NEAR(static_cast<double>(last[i].y), expected[i][1], 1e-6) << i;
    }
}

TEST_F(ScriptDrawTest, BackgroundsAreDrawnFirstWithoutTheirFurniture) {
    const std::string sand = m_fixture.Drawing("sand.dra", {ProjectFixture::Square(0, 0, 200, "B1", 4)});
    const std::string background =
        m_fixture.write("background.geo", m_fixture.MapSection(1) + m_fixture.Layer(1, sand));
    const std::string project =
        TwoLayerProject("backgrounds=1\n[map-background 1]\nfilename=" + background + "\n");
    const QImage image = Drawn(project, true);
    EXPECT_EQ(At(image, 100, 120), ColourOf(kSandYellow))
        << "the background shows where the project has nothing";
    EXPECT_EQ(At(image, 20, 20), ColourOf(kFieldGreen)) << "the project lies over it";
}

TEST_F(ScriptDrawTest, MissingMetresPerPixelIsReportedAndNothingIsDrawn) {
    const std::string project =
        m_fixture.write("nompp.geo", "[Project]\ntype=map\n[Map]\nlayers=1\n" + m_fixture.Layer(1, m_fields));
    const QImage image = Drawn(project, true);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "ScriptDraw: " + project + "\rnone");
    EXPECT_EQ(testsupport::CountColour(image, kWhite, 0, 0, kViewWidth - 1, kViewHeight - 1),
              kViewWidth * kViewHeight);
}

TEST_F(ScriptDrawTest, ADrawingOfTheSameCanvasAskedMeanwhileIsQueued) {
    const std::string project = TwoLayerProject();
    QImage image = testsupport::WhiteImage(kViewWidth, kViewHeight);
    platform::PainterCanvas canvas(&image);
    int layersDrawn = 0;
    bool askedAgain = false;
    const TafterLayer afterLayer = [&]() {
        ++layersDrawn;
        if (!askedAgain) {
            askedAgain = true;
            // Not drawn inside this drawing: the count goes on from 1 to 2 before it starts.
            ScriptDraw(&canvas, 0, 0, kViewWidth, kViewHeight, project, 0, "", true,
                       [&]() { layersDrawn += 10; });
            // Drawn at once, the inner request would have added 10 for each of its two layers, and
            // the count would be 21 here.
            EXPECT_EQ(layersDrawn, 1);
        }
    };
    // The queued drawing runs before this call returns, which also keeps it within the lifetime of
    // the canvas and of the locals its callback refers to. The count goes 1, 2, 12, 22.
    ScriptDraw(&canvas, 0, 0, kViewWidth, kViewHeight, project, 0, "", true, afterLayer);
    EXPECT_EQ(layersDrawn, 22) << "the first drawing's two layers, then the queued drawing's two";
}

namespace {

// The calibration tags of a metafile file, and its page size in hundredths of a millimetre.
struct SavedMetafile {
    // Stays false when the file cannot be read as a metafile. A test also uses this to show that a
    // raster name did not get a metafile.
    bool loaded = false;
    int hundredthMmWidth = 0;
    int hundredthMmHeight = 0;
    std::vector<std::string> calibrations;
};

SavedMetafile ReadSaved(const std::string& path) {
    SavedMetafile saved;
    platform::EnhancedMetafile metafile;
    std::string message;
    if (!metafile.LoadFromFile(path, message))
        return saved;
    saved.loaded = true;
    saved.hundredthMmWidth = metafile.HundredthMmWidth();
    saved.hundredthMmHeight = metafile.HundredthMmHeight();
    for (const auto& record : metafile.Records()) {
        if (const auto tag = ReadEmfTag(record); tag && tag->text.rfind("calibration=", 0) == 0)
            saved.calibrations.push_back(tag->text);
    }
    return saved;
}

class DrawingEntriesTest : public ScriptDrawTest {
public:
    // A project whose [map] "image" names the file; drawn without a canvas.
    SavedMetafile DrawnToImage(const std::string& image, const std::string& mapKeys) {
        const std::string project = m_fixture.write(
            "imaged.geo", m_fixture.MapSection(1, "image=" + m_fixture.file(image) + "\n" + mapKeys) +
                              m_fixture.Layer(1, m_fields));
        // Without a canvas, ScriptDraw writes its picture to the file of the "image" key.
        // ReadSaved then finds a metafile, or answers with loaded false for a raster file.
        ScriptDraw(nullptr, 0, 0, kViewWidth, kViewHeight, project, 0, "", false, nullptr);
        return ReadSaved(m_fixture.file(image));
    }
};

} // namespace

TEST_F(DrawingEntriesTest, DegreeMapsAtTenPixelsPerMillimetreDivideTheMetresPerPixel) {
    // The fixture's "pixels per mm=4" comes first in [Map]; these rows put their own before it.
    const auto at = [&](const std::string& ppmm, const std::string& codeKeys = "projection code=100\n") {
        // No layers are needed, since the calibration tag follows from the map keys: it gives the
        // view's lower left corner and the ground size of a pixel. Each call rewrites the same
        // project and image.
        const std::string project = m_fixture.write(
            "degrees.geo", "[Project]\ntype=map\n[projection]\n" + codeKeys + "[Map]\npixels per mm=" + ppmm +
                               "\nimage=" + m_fixture.file("degrees.emf") +
                               "\nlayers=0\nmetres per pixel=111.333\ncentre x=0\ncentre y=0\n");
        ScriptDraw(nullptr, 0, 0, kViewWidth, kViewHeight, project, 0, "", false, nullptr);
        return ReadSaved(m_fixture.file("degrees.emf"));
    };
    // At 111.333 metres per pixel a view of 200 x 150 pixels about 0, 0 has its left edge at -100
    // * 111.333 = -11133.30. Divided for degrees the pixel becomes 0.001, a factor of 111333, and
    // the left edge -100 * 0.001 = -0.10.
    const SavedMetafile ten = at("10");
    ASSERT_EQ(ten.calibrations.size(), 1u);
    EXPECT_EQ(ten.calibrations[0], "calibration=-0.10,-0.07,0.00100000") << "scale 10";
    // The key the program's writers use comes first; "code" only stands in when it is missing.
    struct Row {
        const char* label;
        const char* keys;
        const char* calibration;
    };
    // The middle row holds both keys in conflict with the newer one at 0, and its undivided values
    // show that "code" was not consulted. The last row turns the conflict round.
    const Row rows[] = {
        {"older key alone", "code=100\n", "calibration=-0.10,-0.07,0.00100000"},
        {"written key wins", "code=100\nprojection code=0\n", "calibration=-11133.30,-8349.98,111.33300000"},
        {"written key over an older grid", "code=0\nprojection code=100\n",
         "calibration=-0.10,-0.07,0.00100000"},
    };
    for (const Row& row : rows) {
        const SavedMetafile drawn = at("10", row.keys);
        ASSERT_EQ(drawn.calibrations.size(), 1u) << row.label;
        EXPECT_EQ(drawn.calibrations[0], row.calibration) << row.label;
    }
    // The division is tied to 10 pixels per millimetre itself. 10.5 must not be cut to 10, so the
    // calibration stays in metres.
    const SavedMetafile tenAndAHalf = at("10.5");
    ASSERT_EQ(tenAndAHalf.calibrations.size(), 1u);
    EXPECT_EQ(tenAndAHalf.calibrations[0], "calibration=-11133.30,-8349.98,111.33300000");
    const SavedMetafile zero = at("0");
    ASSERT_EQ(zero.calibrations.size(), 1u);
    EXPECT_EQ(zero.calibrations[0], "calibration=-11133.30,-8349.98,111.33300000") << "0 is drawn at 3.5";
}

TEST_F(ScriptDrawTest, FileInfoRequestWritesTheExtentAndAnswersFalse) {
    const std::string processIni = m_fixture.file("process.ini");
    IniWriteText(processIni, "process", "type", "8");
    IniWriteText(processIni, "process", "file name", m_roads);
    IniWriteText(processIni, "process", "extent", "left from an earlier request");
    // False is the expected answer although the work is done, so the result is to be read from the
    // ini file. The extent gives xmin, ymin, xmax, ymax of the roads drawing: the line spans x 0
    // to 200 at y 100, and the square reaches down to y 30.
    EXPECT_FALSE(RunFileInfoRequest(processIni));
    std::string extent;
    IniText(processIni, "process", "extent", extent);
    EXPECT_EQ(extent, "0.000000000,30.000000000,200.000000000,100.000000000");
}

TEST_F(DrawingEntriesTest, ImageNamesPickTheOutputByTheLastKindTheyHold) {
    const SavedMetafile page = DrawnToImage("map.bmp.emf", "");
    ASSERT_TRUE(page.loaded) << "a later match wins";
    EXPECT_EQ(page.hundredthMmWidth, 2000) << "(left + width) / 10 millimetres";
    EXPECT_EQ(page.hundredthMmHeight, 1500);
    EXPECT_EQ(page.calibrations, std::vector<std::string>{"calibration=0.00,0.00,1.00000000"});
    // The name ends in .bmp and still gets a metafile, because the kinds are sought anywhere in
    // the name.
    EXPECT_TRUE(DrawnToImage("map.emf.bmp", "").loaded) << "\".emf\" is tested last";
    // Raster names get the picture in their own format.
    EXPECT_FALSE(DrawnToImage("map.bmp", "").loaded);
    const QImage bitmap(QString::fromStdString(m_fixture.file("map.bmp")));
    ASSERT_EQ(bitmap.size(), QSize(kViewWidth, kViewHeight));
    EXPECT_EQ(At(bitmap, 20, 20), ColourOf(kFieldGreen));
    EXPECT_EQ(At(bitmap, 100, 120), kWhite);
    // Each with a calibration trailer of the view drawn.
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    ASSERT_TRUE(
        ReadImageCalibration(m_fixture.file("map.bmp"), xmin, ymin, xmax, ymax, kViewWidth, kViewHeight));
    // ImageCalibrationSource is a global set by the read before it, so it must be checked before
    // another image is read.
    EXPECT_EQ(ImageCalibrationSource, CalibrationTrailer);
    EXPECT_NEAR(xmin, 0, 1e-6);
    EXPECT_NEAR(ymax, kViewHeight, 1e-6);
    DrawnToImage("map.tif", "");
    ab_Tiff2::TreadTiff tiff;
    tiff.Open(m_fixture.file("map.tif"));
    ASSERT_EQ(tiff.Width(), kViewWidth);
    // Lines count from the top, so 130 is the row of y 20. The three bytes of a pixel stand in the
    // order blue, green, red, which puts the red of column 20 at offset 62.
    const auto row = tiff.ReadLine(kViewHeight - 20);
    EXPECT_EQ(QColor(row[3 * 20 + 2], row[3 * 20 + 1], row[3 * 20]), ColourOf(kFieldGreen));
    DrawnToImage("map.jpg", "");
    ab_jpeg::Tjpeg jpeg;
    ASSERT_TRUE(jpeg.Open(m_fixture.file("map.jpg"))) << jpeg.ErrorText();
    EXPECT_EQ(jpeg.Height(), kViewHeight);
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(DrawingEntriesTest, GeoToEmfTakesItsHeightFromTheBox) {
    const std::string project = TwoLayerProject();
    // Height 0 asks for one that suits the box: 1000 * 100 / 200 = 500. Ten units make a
    // millimetre, so the page is 100 x 50 mm, and a unit covers 200 / 1000 = 0.2 metres.
    GeoToEMF(project, m_fixture.file("box.emf"), 1000, 0, true, 0, 0, 200, 100, 4);
    const SavedMetafile saved = ReadSaved(m_fixture.file("box.emf"));
    ASSERT_TRUE(saved.loaded);
    EXPECT_EQ(saved.hundredthMmWidth, 10000);
    EXPECT_EQ(saved.hundredthMmHeight, 5000) << "height 500";
    EXPECT_EQ(saved.calibrations, std::vector<std::string>{"calibration=0.00,0.00,0.20000000"});
    EXPECT_TRUE(platform::RecordedMessages().empty());
    EXPECT_FALSE(PaintNoLabels);
}

TEST_F(DrawingEntriesTest, WithCompositionPrintingOnThePageIsDrawnIntoTheCompositionBitmap) {
    // The resolution is a global that turns the composition bitmap on. It is set back to 0
    // straight after the call, ahead of the ASSERTs, so that a failure cannot carry it into other
    // tests.
    CompositionResolution = 2;
    GeoToEMF(TwoLayerProject(), m_fixture.file("box.emf"), 1000, 0, true, 0, 0, 200, 100, 4);
    CompositionResolution = 0;
    ASSERT_TRUE(CompositionBitmap);
    EXPECT_EQ(CompositionBitmap->size(), QSize(200, 100)); // 100 x 50 mm at 2 px/mm
    EXPECT_GT(testsupport::CountColour(*CompositionBitmap, ColourOf(kFieldGreen), 0, 0, 199, 99), 100);
    ASSERT_TRUE(CompositionPreview);
    EXPECT_EQ(CompositionPreview->size(), QSize(800, 400));
    // The metafile is still written at the page's size.
    const SavedMetafile saved = ReadSaved(m_fixture.file("box.emf"));
    ASSERT_TRUE(saved.loaded);
    EXPECT_EQ(saved.hundredthMmWidth, 10000);
    // The bitmaps outlive the call that made them and have to be released. A further call at
    // resolution 0 then shows that no new one is made.
    FreeCompositionBitmaps();
    GeoToEMF(TwoLayerProject(), m_fixture.file("box.emf"), 1000, 0, true, 0, 0, 200, 100, 4);
    EXPECT_FALSE(CompositionBitmap);
}

TEST_F(DrawingEntriesTest, GeoToEmfOfAPageTakesThePaperSize) {
    const std::string page = m_fixture.write(
        "a4.geo", "[Project]\ntype=page\npaper width=297\npaper height=210\n[Map]\nlayers=0\n");
    // The width of 500 and the box 0, 0, 1, 1 have no bearing on a page: the 297 x 210 mm of paper
    // decide the size.
    GeoToEMF(page, m_fixture.file("a4.emf"), 500, 0, false, 0, 0, 1, 1, 4);
    const SavedMetafile saved = ReadSaved(m_fixture.file("a4.emf"));
    ASSERT_TRUE(saved.loaded);
    EXPECT_EQ(saved.hundredthMmWidth, 29700);
    EXPECT_EQ(saved.hundredthMmHeight, 21000);
    ASSERT_EQ(saved.calibrations.size(), 1u);
    // Starting at 1 makes the checks fail if sscanf finds no numbers. Comparing as numbers also
    // accepts a zero written with a minus sign.
    double left = 1, bottom = 1;
    std::sscanf(saved.calibrations[0].c_str(), "calibration=%lf,%lf", &left, &bottom);
    EXPECT_NEAR(left, 0, 0.005);
    EXPECT_NEAR(bottom, 0, 0.005);
    EXPECT_TRUE(saved.calibrations[0].ends_with(",0.00010000")) << saved.calibrations[0];
}

TEST_F(DrawingEntriesTest, GeoToEmfReportsABoxWithoutWidthOrHeight) {
    const std::string project = TwoLayerProject();
    const std::string target = m_fixture.write("flat.emf", "old");
    // Both y values are 50, so the box has no height from which to derive the picture's. The call
    // must stop before it touches the target, which keeps its old content.
    GeoToEMF(project, target, 1000, 0, true, 0, 50, 200, 50, 4);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "nScript GeoToEMF error: b");
    EXPECT_EQ(m_fixture.read("flat.emf"), "old");
}

TEST_F(DrawingEntriesTest, PreviewFillsTheLastEmptyGeoBox) {
    const std::string map =
        m_fixture.write("map.geo", "[Map]\ncentre x=1200.5\ncentre y=3400\nscale=25000\n");
    // Boxes 1 and 3 are both of type GEO without a file, and the later one is to be taken. Box 2
    // has another type, and box 4 already names a file.
    const std::string copy = m_fixture.write(
        "copy.ptp", "[Project]\ntype=page\n[Map]\nboxes=4\n[Map-box 1]\ntype=GEO\n[Map-box 2]\ntype=text\n"
                    "[Map-box 3]\ntype=GEO\nfilename=\n[Map-box 4]\ntype=geo\nfilename=other.geo\n");
    EXPECT_EQ(SetPreviewMapBox(copy, map, 12500), 3);
    const TmyIniFile written(copy);
    EXPECT_EQ(ProjectText(written, "Map-box 3", "frame-preview x"), "1200.5");
    EXPECT_EQ(ProjectText(written, "Map-box 3", "frame-preview y"), "3400");
    EXPECT_EQ(ProjectText(written, "Map-box 3", "frame-preview scale"), "12500.000000");
    EXPECT_EQ(ProjectText(written, "Map-box 3", "filename"), map);
    EXPECT_EQ(ProjectText(written, "Map-box 1", "filename"), "none");

    const std::string bare = m_fixture.write("bare.ptp", "[Map]\nboxes=1\n[Map-box 1]\ntype=text\n");
    // With no box to fill, the answer is 0 and the keys go into a section numbered 0.
    EXPECT_EQ(SetPreviewMapBox(bare, map, 1), 0);
    EXPECT_EQ(ProjectText(TmyIniFile(bare), "Map-box 0", "filename"), map);
}

TEST_F(DrawingEntriesTest, PreviewRendersThePageAndRemovesItsWorkingCopy) {
    const std::string map = TwoLayerProject();
    const std::string page = m_fixture.write(
        "page.ptp", "[Project]\ntype=page\npaper width=210\npaper height=148\n[Map]\nboxes=1\nlayers=0\n"
                    "[Map-box 1]\ntype=geo\n");
    // The preview keys have to be in a project file before the page is drawn, so they go into a
    // working copy, tempgeo.geo, and not into the page given. The copy must be gone once the call
    // returns.
    PreviewPageEmf(map, page, m_fixture.file("preview.emf"), 5000);
    const SavedMetafile saved = ReadSaved(m_fixture.file("preview.emf"));
    ASSERT_TRUE(saved.loaded);
    EXPECT_EQ(saved.hundredthMmWidth, 21000);
    EXPECT_EQ(saved.hundredthMmHeight, 14800);
    EXPECT_FALSE(FileIsThere(m_fixture.file("tempgeo.geo")));
    EXPECT_EQ(m_fixture.read("page.ptp").find("frame-preview"), std::string::npos)
        << "the template is untouched";
}

TEST_F(DrawingEntriesTest, RenderProjectToImageWritesMetafilesAndRefusesOtherTargets) {
    const std::string project = TwoLayerProject();
    const std::string target = m_fixture.write("view.emf", "old picture");
    // The numbers after the target are width 200, centre 100, 75, metres per pixel 1 and height
    // 150. The lower left corner is therefore 100 - 200 / 2 = 0 and 75 - 150 / 2 = 0.
    EXPECT_TRUE(RenderProjectToImage(project, target, 200, 100, 75, 1, 150, 4, true, "none"));
    const SavedMetafile saved = ReadSaved(target);
    ASSERT_TRUE(saved.loaded);
    EXPECT_EQ(saved.calibrations, std::vector<std::string>{"calibration=0.00,0.00,1.00000000"});

    EXPECT_FALSE(
        RenderProjectToImage(project, m_fixture.file("view.xyz"), 200, 100, 75, 1, 150, 4, true, "none"));
    EXPECT_FALSE(FileIsThere(m_fixture.file("view.xyz")));
    // A render that fails leaves the old file, and an earlier render's scratch file is not taken
    // for this one's.
    const std::string kept = m_fixture.write("kept.emf", "old picture");
    // The height of 0 makes this render fail. The target may be replaced just when a render has
    // succeeded.
    EXPECT_FALSE(RenderProjectToImage(project, kept, 200, 100, 75, 1, 0, 4, true, "none"));
    EXPECT_EQ(m_fixture.read("kept.emf"), "old picture");
}

TEST_F(DrawingEntriesTest, RenderProjectToImageWritesRasterTargets) {
    const std::string project = TwoLayerProject();
    const std::string bitmapFile = m_fixture.write("view.bmp", "old picture");
    ASSERT_TRUE(RenderProjectToImage(project, bitmapFile, 200, 100, 75, 1, 150, 4, true, "none"));
    const QImage bitmap(QString::fromStdString(bitmapFile));
    ASSERT_EQ(bitmap.size(), QSize(200, 150));
    EXPECT_EQ(At(bitmap, 20, 20), ColourOf(kFieldGreen));
    EXPECT_EQ(At(bitmap, 40, 40), ColourOf(kSandYellow));

    // A TIFF with calibration "geotiff" carries the view's lower left corner and pixel size.
    const std::string tiffFile = m_fixture.file("view.tif");
    ASSERT_TRUE(RenderProjectToImage(project, tiffFile, 200, 100, 75, 2, 150, 4, true, "GeoTIFF"));
    ab_Tiff2::TreadTiff tiff;
    tiff.Open(tiffFile);
    ASSERT_TRUE(tiff.IsGeoTiff()) << tiff.ErrorText();
    // At 2 metres per pixel the view of 200 x 150 pixels spans 400 x 300 metres about 100, 75. Its
    // corner is 100 - 200 = -100 and 75 - 150 = -75. The mixed case of "GeoTIFF" is accepted.
    EXPECT_DOUBLE_EQ(tiff.LeftX(), -100);
    EXPECT_DOUBLE_EQ(tiff.LowerY(), -75);
    EXPECT_DOUBLE_EQ(tiff.PixelSize(), 2);
    ASSERT_TRUE(RenderProjectToImage(project, tiffFile, 200, 100, 75, 2, 150, 4, true, "none"));
    tiff.Open(tiffFile);
    EXPECT_FALSE(tiff.IsGeoTiff());

    ASSERT_TRUE(
        RenderProjectToImage(project, m_fixture.file("view.jpg"), 200, 100, 75, 1, 150, 4, true, "geotiff"));
    ab_jpeg::Tjpeg jpeg;
    ASSERT_TRUE(jpeg.Open(m_fixture.file("view.jpg")));
    EXPECT_EQ(jpeg.Width(), 200);
    EXPECT_EQ(jpeg.Height(), 150);
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    EXPECT_FALSE(ReadImageCalibration(m_fixture.file("view.jpg"), xmin, ymin, xmax, ymax, 200, 150))
        << "a JPEG has no GeoTIFF position";

    // "world" puts a world file beside the image, "mm" a calibration trailer into it.
    const struct {
        const char* name;
        const char* calibration;
        int32_t source;
    } placed[] = {{"world.bmp", "world", CalibrationWorldFile},
                  {"trailer.jpg", "mm", CalibrationTrailer},
                  {"trailer.tif", "MM", CalibrationTrailer}};
    // The view is the same as in the GeoTIFF above, so the corners must be -100, -75 and 300, 225
    // whichever way they are stored.
    for (const auto& test : placed) {
        SCOPED_TRACE(test.name);
        const std::string file = m_fixture.file(test.name);
        ASSERT_TRUE(RenderProjectToImage(project, file, 200, 100, 75, 2, 150, 4, true, test.calibration));
        ASSERT_TRUE(ReadImageCalibration(file, xmin, ymin, xmax, ymax, 200, 150));
        EXPECT_EQ(ImageCalibrationSource, test.source);
        EXPECT_NEAR(xmin, -100, 1e-6);
        EXPECT_NEAR(ymax, 225, 1e-6);
        EXPECT_NEAR(xmax, 300, 1e-6);
        EXPECT_NEAR(ymin, -75, 1e-6);
    }
    EXPECT_TRUE(FileIsThere(m_fixture.file("world.bpw")));
}

// The metafile of a render is read whole by an outside reader, and its picture there matches our
// own playback:
//   emf2svg-conv -v -i fixture.emf -o fixture.svg
//   rsvg-convert -w 400 -h 300 -b white fixture.svg -o fixture.png
TEST_F(DrawingEntriesTest, RenderedMetafilePassesAnOutsideReaderAndLooksTheSameThere) {
    const std::string emf = m_fixture.file("fixture.emf");
    GeoToEMF(TwoLayerProject(), emf, 400, 300, true, 0, 0, 200, 150, 4);
    platform::EnhancedMetafile metafile;
    std::string message;
    ASSERT_TRUE(metafile.LoadFromFile(emf, message)) << message;
    // The box of 200 metres fills 400 pixels, 2 to the metre, so the field at 20, 20 is found at
    // column 40 and row 300 - 40 = 260.
    const QImage ours = platform::RenderMetafile(metafile, 400, 300);
    EXPECT_EQ(ours.pixelColor(40, 300 - 40), ColourOf(kFieldGreen));

    const std::string converter = platform::ResolveProgram("emf2svg-conv");
    const std::string rasteriser = platform::ResolveProgram("rsvg-convert");
    if (converter.empty() || rasteriser.empty())
        GTEST_SKIP() << "emf2svg-conv or rsvg-convert is not installed";
    const std::string svg = m_fixture.file("fixture.svg");
    const auto dump = platform::RunAndRead(converter, {"-v", "-i", emf, "-o", svg}, 20000);
    ASSERT_TRUE(dump) << "emf2svg-conv failed";
    EXPECT_EQ(dump->find("corrupt"), std::string::npos) << *dump;
    EXPECT_EQ(dump->find("ABORTING"), std::string::npos);
    // EMR_EOF closes a metafile, so its presence in the verbose listing shows that the converter
    // read through to the end.
    EXPECT_NE(dump->find("EMR_EOF"), std::string::npos);
    // The converter draws in device pixels of the recording's reference, the picture cut to the
    // header's bounds: rasterised at our pixels per device pixel and put back at the bounds.
    const platform::EmfHeader header = metafile.Header();
    // Both terms are pixels per hundredth of a millimetre: ours, from 400 pixels over the frame's
    // width, and the reference device's, from its pixels over its millimetres times 100. Their
    // quotient is our pixels per device pixel. With a frame of 4000 the first term is 0.1.
    const double zoom = (400.0 / header.frame.right) /
                        (static_cast<double>(header.device.width) / (header.millimetres.width * 100.0));
    const std::string png = m_fixture.file("fixture.png");
    ASSERT_TRUE(
        platform::RunAndRead(rasteriser, {"-z", std::to_string(zoom), "-b", "white", svg, "-o", png}, 20000));
    const QImage drawn(QString::fromStdString(png));
    ASSERT_FALSE(drawn.isNull());
    // The rasterised picture covers the bounds alone, so it is laid on a white sheet of full size
    // at the scaled corner of the bounds. Without that shift the two images would not line up.
    QImage theirs = testsupport::WhiteImage(400, 300);
    {
        QPainter painter(&theirs);
        painter.drawImage(QPointF(header.bounds.left * zoom, header.bounds.top * zoom), drawn);
    }
    if (std::getenv("KTX_KEEP_IMAGES")) {
        ours.save(QString::fromStdString(std::string(std::getenv("KTX_KEEP_IMAGES")) + "/ours.png"));
        theirs.save(QString::fromStdString(std::string(std::getenv("KTX_KEEP_IMAGES")) + "/theirs.png"));
    }
    if (std::getenv("KTX_KEEP_IMAGES"))
        platform::CopyFileReplacing(emf, std::string(std::getenv("KTX_KEEP_IMAGES")) + "/fixture.emf");
    // Another program rasterises the shapes with its own edge smoothing, so the limits are wider
    // than between our own two routes: below 1200 of 120000 pixels.
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(ours, theirs, 64, 2), 0.01);
}

namespace {

// The demo project of the samples, written by its maker into a fresh folder that also serves as
// the temporary folder, and drawn at 4 pixels per millimetre: 800 by 600 pixels of 2.5 metres,
// the ground origin at the lower left.
class DemoProjectTest : public ::testing::Test {
public:
    void SetUp() override {
        testsupport::QtTestApp();
        platform::ClearRecordedMessages();
        m_savedTemp = TempFolder();
        SetTempFolder(m_folder.path());
        ResetStyleCache();
        const auto written = platform::RunAndRead(KTX_DEMO_MAKER, {m_folder.path()}, 20000);
        ASSERT_TRUE(written) << "the demo maker failed";
        m_project = m_folder.file("demo.geo");
        // Written after the maker has run, since the maker creates the file. The sizes expected in
        // pixels below rest on this value.
        IniWriteText(m_project, "Map", "pixels per mm", "4");
    }
    void TearDown() override { SetTempFolder(m_savedTemp); }

    QImage Drawn() const {
        QImage image = testsupport::WhiteImage(kWidth, kHeight);
        platform::PainterCanvas canvas(&image);
        ScriptDraw(&canvas, 0, 0, kWidth, kHeight, m_project, 0, "", true, nullptr);
        return image;
    }
    // Ground metres become pixels through 2.5: 950, 700 is column 380 and row 600 - 280 = 320. The
    // casts cut off fractions, and y must be at least 2.5 to stay inside the image.
    static QColor At(const QImage& image, double x, double y) {
        return image.pixelColor(static_cast<int>(x / kMetres), kHeight - static_cast<int>(y / kMetres));
    }
    QColor Fill(int style) const {
        TStyleRec record;
        ReadStyle(record, m_folder.file("demo.stl"), style);
        return ColourOf(record.FillColour());
    }
    // Pixels of the colour in the column of ground x, over the rows of ground y1 to y2.
    static int ColumnCount(const QImage& image, const QColor& colour, double x, double y1, double y2) {
        // Rows run down, so the upper ground value y2 gives the first row. For y 1100 to 1300 the
        // rows are 600 - 520 = 80 to 600 - 440 = 160.
        const int column = static_cast<int>(x / kMetres);
        return testsupport::CountColour(image, colour, column, kHeight - static_cast<int>(y2 / kMetres),
                                        column, kHeight - static_cast<int>(y1 / kMetres));
    }

    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    static constexpr double kMetres = 2.5;
    testsupport::TempFolder m_folder;
    std::string m_savedTemp;
    std::string m_project;
};

} // namespace

// The layers are titled by their names and take the project's style set, so that editing that
// set restyles them; the maker leaves no lock file of the ini writer behind.
TEST_F(DemoProjectTest, LayersAreNamedAndUseTheProjectsStyleSet) {
    const char* const names[] = {"Land", "Ways", "Places"};
    for (int n = 1; n <= 3; ++n) {
        const std::string section = "Map-layer " + std::to_string(n);
        std::string name, styles;
        IniText(m_project, section, "name", name);
        IniText(m_project, section, "styles", styles);
        EXPECT_EQ(name, names[n - 1]);
        EXPECT_EQ(styles, "default") << section;
    }
    // SetUp has itself written to demo.geo in the first folder. A second folder, touched by the
    // maker alone, shows what the maker leaves behind.
    testsupport::TempFolder fresh;
    ASSERT_TRUE(platform::RunAndRead(KTX_DEMO_MAKER, {fresh.path()}, 20000));
    EXPECT_TRUE(FileIsThere(fresh.file("demo.geo")));
    EXPECT_FALSE(FileIsThere(fresh.file("demo.geo.lock")));
}

TEST_F(DemoProjectTest, LandShowsTheColoursOfItsStylesWithWoodsOverTheMeadowGreen) {
    const QImage image = Drawn();
    const QColor meadow = Fill(0);
    const QColor lake = Fill(1);
    const QColor woods = Fill(2);
    EXPECT_EQ(At(image, 950, 700), woods) << "W1 on its island, away from its label";
    EXPECT_EQ(At(image, 800, 600), lake);
    EXPECT_EQ(At(image, 400, 800), meadow);
    // W2 lies on the meadow, its clearing a hole: opaque fills show their own colour.
    EXPECT_EQ(At(image, 1500, 250), woods) << "the holed woods";
    EXPECT_EQ(At(image, 1625, 375), meadow) << "the clearing";
    // Outlines in their styles' line colours, not mixed with the fill below.
    TStyleRec woodsStyle;
    ReadStyle(woodsStyle, m_folder.file("demo.stl"), 2);
    const QColor woodsLine = ColourOf(woodsStyle.LineColour());
    EXPECT_GT(ColumnCount(image, woodsLine, 1650, 150, 250), 0) << "W2's lower edge";
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(DemoProjectTest, LinesAndSymbolsTakeTheirSizesOnPaper) {
    const QImage image = Drawn();
    // Roads 1.2 mm and the river 0.8 mm at 4 pixels per millimetre; both run nearly level.
    EXPECT_EQ(ColumnCount(image, QColor(200, 30, 30), 1000, 1100, 1300), 5) << "the road";
    // The column crosses the line almost at a right angle, so the pixels counted are its width:
    // 0.8 * 4 = 3.2 gives 3, as 1.2 * 4 = 4.8 gives 5 for the road.
    EXPECT_EQ(ColumnCount(image, QColor(40, 90, 200), 1450, 700, 850), 3) << "the river";
    // Eastfield's solid circle of 3 mm (12 pixels) in the symbol colour.
    const int drawn = testsupport::CountColour(image, QColor(30, 30, 30), 620, 80, 660, 120);
    // A disc 12 pixels across covers about 3.14 * 6 * 6 = 113 pixels. The limits leave room for
    // edge pixels lost to smoothing and are still close enough to notice a wrong size.
    EXPECT_GT(drawn, 90) << "the town's symbol";
    EXPECT_LT(drawn, 160);
}

// Texts, arrows, dimensions and labels come out alike drawn directly and played back from the
// metafile the drawing records.
TEST_F(ScriptDrawTest, TextsArrowsAndDimensionsAgreeDirectAndThroughTheMetafile) {
    const std::string path = m_fixture.file("annotations.dra");
    {
        draFileRecPtr output;
        ASSERT_TRUE(CreateDrawingFile(output, path));
        const auto add = [&](uint8_t kind, const std::string& shape, const std::string& name, double height,
                             uint8_t placement = 0) {
            auto object = ObjectOf(kind, shape);
            SetObjectString(object->id, "A");
            SetObjectString(object->name, name);
            // The height is stored as a six-byte Real48 at the start of params, so the 16-bit
            // value that follows it sits at offset 6, low byte first.
            Real48(height).ToBytes(object->params.data());
            platform::WriteI16LE(object->params.data() + 6, 200);
            object->placement = placement;
            object->styleNumber = 3;
            EXPECT_TRUE(WriteDrawingObject(output.get(), object.get()));
        };
        add(ObjectText, "20 120", "Upper Field", 14);
        add(ObjectText, "20 20, 100 60, 180 20", "along the curve", 12, 6);
        add(ObjectArrow, "150 130, 100 100", "Gate", 0);
        add(ObjectDataLabel, "20 80, 180 80", "30300,Liberation Sans,no,no,0,3,255", 0);
        CloseDrawingFile(output);
    }
    const std::string project = m_fixture.write(
        "annotations.geo", m_fixture.MapSection(2) + m_fixture.Layer(1, m_fields) + m_fixture.Layer(2, path));
    const QImage direct = Drawn(project, true);
    const QImage recorded = Drawn(project, false);
    if (std::getenv("KTX_KEEP_IMAGES")) {
        direct.save(QString::fromStdString(std::string(std::getenv("KTX_KEEP_IMAGES")) + "/annotations.png"));
        recorded.save(
            QString::fromStdString(std::string(std::getenv("KTX_KEEP_IMAGES")) + "/annotations-emf.png"));
    }
    EXPECT_GT(testsupport::CountColour(direct, kWhite, 0, 0, kViewWidth - 1, kViewHeight - 1),
              kViewWidth * kViewHeight / 2);
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(direct, recorded, 48, 1), 0.002);
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

// A data layer takes its styles from its table at every drawing: F1 is styled 2 (blue) by its
// record, F2 hides (style -1); after the table changes, the next drawing shows the change.
TEST_F(ScriptDrawTest, DataLayersArePreparedFromTheirTablesAtEveryDrawing) {
    const std::string table = m_fixture.file("fields.dbf");
    ASSERT_TRUE(pointtables::MakeTable(table, {{"FID", 'C', 4, 0}, {"KIND", 'N', 4, 0}},
                                       {{"F1", "2"}, {"F2", "-1"}}));
    const std::string project = m_fixture.write(
        "data.geo", m_fixture.MapSection(1) + m_fixture.Layer(1, m_fields,
                                                              "database=" + table +
                                                                  "\ntable=default\nlink column=FID\ndata column=KIND\n",
                                                              "data"));
    // The styles stored with the objects, 1 for F1 and 2 for F2, would give green and blue. The
    // table overrides both, with its rows matched to the objects by FID.
    const QImage image = Drawn(project, true);
    EXPECT_EQ(At(image, 20, 20), ColourOf(kLakeBlue));
    EXPECT_EQ(At(image, 140, 40), kWhite) << "style -1 hides F2";
    EXPECT_TRUE(platform::RecordedMessages().empty());

    ASSERT_TRUE(pointtables::MakeTable(table, {{"FID", 'C', 4, 0}, {"KIND", 'N', 4, 0}}, {{"F1", "4"}}));
    // The project file is unchanged, so styles kept from the first drawing would still show blue
    // here.
    EXPECT_EQ(At(Drawn(project, true), 20, 20), ColourOf(kSandYellow));
}

// A frame metafile carries the plain border of its style round the inner area, at 10 units per
// millimetre: two lines for "double".
TEST_F(DrawingEntriesTest, FrameMetafileDrawsTheBorderOfItsStyle) {
    const std::string definition = m_fixture.write("sheet.fra", "[Frame]\nframe-type=0\n");
    for (const auto& [style, rectangles] : {std::pair{"double", 2}, std::pair{"thin", 1}, std::pair{"none", 0}}) {
        const std::string target = m_fixture.file(std::string(style) + ".emf");
        FrameToEmf(definition, target, style, 210, 148, 10, 0, 0, 10000, 0.5);
        platform::EnhancedMetafile metafile;
        std::string message;
        ASSERT_TRUE(metafile.LoadFromFile(target, message)) << style << ": " << message;
        testsupport::RecordingCanvas canvas;
        // A sheet of 210 x 148 mm played into 2100 x 1480 units gives ten to the millimetre. The
        // margin of 10 mm then puts the border's left side at 100 and its right side at 2100 - 100
        // = 2000.
        platform::PlayMetafile(canvas, metafile, {0, 0, 2100, 1480});
        const auto drawn = canvas.OfKind("rectangle");
        EXPECT_EQ(static_cast<int>(drawn.size()), rectangles) << style;
        // The style "none" records no rectangle, and indexing the empty list would be undefined.
        if (!drawn.empty()) {
            EXPECT_EQ(drawn[0].points[0].x, 100) << style << ": the border at the margin";
            EXPECT_EQ(drawn[0].points[1].x, 2000) << style;
        }
    }
}
