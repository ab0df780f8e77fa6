// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FileDescription.h"

#include "base/ProcessRequest.h"
#include "base/bPolyIni.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafileCanvas.h"
#include "raster/ab_Tiff2.h"
#include "tests/support/NtfFixture.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<double, double>>;

// Each object gets its own record, filled node by node and written before the next begins, so the
// file keeps the order of the list. A failed ASSERT returns from this helper alone; the calling
// test carries on with an incomplete file.
void WriteDrawing(const std::string& path, const std::vector<std::pair<uint8_t, Points>>& objects) {
    Tvector out;
    ASSERT_TRUE(out.CreateFile(path));
    for (const auto& [kind, points] : objects) {
        gobRecPtr object = NewObjectRecord();
        object->kind = kind;
        for (const auto& [x, y] : points)
            AddObjectNode(object.get(), x, y);
        // Extents are computed from the nodes, so this has to follow the last node and come before
        // the write.
        RecalcObjectExtents(object.get());
        ASSERT_TRUE(out.WriteObject(object.get()));
    }
    // Closed before returning, because the tests go on to ask for the file by name.
    out.Close();
}

// Each test has its own folder and request file. Within one test the request file is reused, so
// keys set for one request still stand for the next, and what a details request stores there is
// available to a later preview.
class FileDescription : public ::testing::Test {
protected:
    void SetUp() override { testsupport::QtTestApp(); }

    // The lines a details request writes for the file.
    std::vector<std::string> Details(const std::string& name, const std::string& readable = "no") {
        // Type 1 asks for details. The key keeps this value afterwards, so a test that wants a
        // preview has to set type 2 again after calling this.
        IniWriteText(m_request, "process", "type", "1");
        IniWriteText(m_request, "process", "file name", m_folder.file(name));
        IniWriteText(m_request, "process", "results", m_folder.file("result.txt"));
        IniWriteText(m_request, "process", "readable", readable);
        // EXPECT rather than ASSERT, since a fatal check cannot be used in a function that returns
        // a value. After a failure the result file is still read.
        EXPECT_TRUE(ProcessRequest(m_request));
        std::vector<std::string> lines;
        // A result file that cannot be opened gives an empty list, which is why tests check the
        // size before they index into it.
        std::ifstream in(m_folder.file("result.txt"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Has to be declared before m_request: members are initialised in order of declaration, and
    // the path of the request file comes from this folder.
    testsupport::TempFolder m_folder;
    std::string m_request = m_folder.file("request.ini");
};

// Exact match: a dark grey or blended pixel does not count as black.
bool IsBlack(const QImage& picture, int x, int y) {
    return picture.pixelColor(x, y) == QColor(0, 0, 0);
}

// Counts over a square of 7 by 7 pixels, so a mark may be slightly off its centre and still be
// found. The centre should be at least 3 pixels from the edges to keep the reads inside the
// picture.
int BlackAround(const QImage& picture, int cx, int cy) {
    int count = 0;
    for (int y = cy - 3; y <= cy + 3; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x)
            count += IsBlack(picture, x, y) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(FileDescription, DrawingFileCountsObjectsAndGivesItsExtent) {
    // The polygon spans 100 to 300 by 200 to 400 and the first line reaches (500, 600), so
    // together they give 100, 200, 500, 600. The short line and the point lie inside and must not
    // change that.
    WriteDrawing(m_folder.file("roads.dra"),
                 {{ObjectPolygon, {{100, 200}, {300, 200}, {300, 400}, {100, 200}}},
                  {ObjectLine, {{150, 250}, {500, 600}}},
                  {ObjectLine, {{160, 260}, {170, 270}}},
                  {ObjectPoint, {{120.5, 210.25}}}});
    EXPECT_EQ(
        Details("roads.dra"),
        (std::vector<std::string>{"polygons: 1", "lines: 2", "points: 1", "*Calibration", "Min X: 100.00",
                                  "Min Y: 200.00", "Max X: 500.00", "Max Y: 600.00", "+"}));
    // The details request also stores the extent in the request file, under the bare file name and
    // with six decimals where the listing has two. The preview depends on this entry.
    std::string extent;
    IniText(m_request, "extent", "roads.dra", extent);
    EXPECT_EQ(extent, "100.000000,200.000000,500.000000,600.000000");
    // Readable details head the calibration with an empty line instead of opening a branch.
    const std::vector<std::string> readable = Details("roads.dra", "yes");
    // The three object counts come first, so the calibration starts at index 3.
    ASSERT_GE(readable.size(), 5u);
    EXPECT_EQ(readable[3], "");
    EXPECT_EQ(readable[4], "Calibration");
}

TEST_F(FileDescription, ImagesGiveSizeDepthAndCalibration) {
    // A full table of 256 greys at one byte per pixel is what the "colours: 256" line reflects;
    // fill takes an index into that table, not a colour.
    QImage grey(20, 10, QImage::Format_Indexed8);
    grey.setColorCount(256);
    for (int i = 0; i < 256; ++i)
        grey.setColor(i, qRgb(i, i, i));
    grey.fill(7);
    ASSERT_TRUE(grey.save(QString::fromStdString(m_folder.file("plain.bmp")), "BMP"));
    EXPECT_EQ(Details("plain.bmp"), (std::vector<std::string>{"width: 20 pixels", "height: 10 pixels",
                                                              "colours: 256", "not calibrated", "+"}));

    // The same picture under a second name, so that the world file written next belongs to this
    // one and plain.bmp stays without.
    ASSERT_TRUE(grey.save(QString::fromStdString(m_folder.file("placed.bmp")), "BMP"));
    // Pixel size, two zero rotations, negative row step, then the top left position. Width 20 *
    // 2.5 = 50 gives 1000 to 1050; height 10 * 2.5 = 25 gives 2025 down to 2000. The position
    // counts as the outer corner of the picture, not the centre of its first pixel.
    m_folder.write("placed.bpw", "2.5\n0\n0\n-2.5\n1000\n2025\n");
    const std::vector<std::string> placed = Details("placed.bmp");
    EXPECT_EQ(placed, (std::vector<std::string>{
                          "width: 20 pixels", "height: 10 pixels", "colours: 256", "*Calibration",
                          "Min X: 1000.00", "Min Y: 2000.00", "Max X: 1050.00", "Max Y: 2025.00",
                          "metres per pixel: 2.5000", "world file: " + m_folder.file("placed.bpw"), "+"}));
}

TEST_F(FileDescription, ProjectFilesGiveTheirTitleAndNoPreview) {
    // The whole list is compared, so the absence of a final "+" is checked too, unlike the
    // drawings and images above.
    m_folder.write("town.geo", "[project]\ntype=survey\ntitle=Old town\nauthor=R. Smith\n");
    EXPECT_EQ(Details("town.geo"),
              (std::vector<std::string>{"Project type: survey", "Title: Old town", "Author: R. Smith"}));
}

TEST_F(FileDescription, PreviewPutsObjectsAtTheirPicturePixels) {
    // The diagonal sets the extent 0..100 both ways: a 100-pixel square is one unit per pixel.
    WriteDrawing(m_folder.file("marks.dra"), {{ObjectLine, {{0, 0}, {100, 100}}}, {ObjectPoint, {{30, 70}}}});
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    IniWriteText(m_request, "process", "type", "2");
    IniWriteText(m_request, "process", "file name", m_folder.file("marks.dra"));
    IniWriteText(m_request, "process", "width", "100");
    // Before the file's details there is no extent, so nothing is drawn.
    EXPECT_FALSE(ProcessRequest(m_request, &picture));
    // The middle lies on the diagonal, so it would be black if the line had been drawn.
    EXPECT_EQ(BlackAround(picture, 50, 50), 0);

    Details("marks.dra");
    // Details has set the type to 1; the width from the first attempt is still in the file.
    IniWriteText(m_request, "process", "type", "2");
    ASSERT_TRUE(ProcessRequest(m_request, &picture));
    // Ground y runs up, picture rows down: (30, 70) on the ground is pixel (30, 30).
    EXPECT_TRUE(IsBlack(picture, 30, 70));
    // Both pixels lie on the diagonal: ground (30, 30) falls in row 100 - 30 = 70, and the middle
    // maps to itself.
    EXPECT_TRUE(IsBlack(picture, 50, 50));
    EXPECT_FALSE(IsBlack(picture, 30, 30)); // the point: a grey disc in a black ring
    EXPECT_GT(BlackAround(picture, 30, 30), 0);
    // If rows ran the same way as ground y, the diagonal would pass through here.
    EXPECT_EQ(BlackAround(picture, 70, 70), 0);
}

TEST_F(FileDescription, TiffImagesAndMetafilesFillTheirPreview) {
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ab_Tiff2::TwriteTiff tiff;
    ASSERT_TRUE(tiff.SaveBitmap(m_folder.file("red.tif"), red));
    const std::vector<std::string> tiffLines = Details("red.tif");
    ASSERT_GE(tiffLines.size(), 5u);
    EXPECT_EQ(tiffLines[0], "width: 40 pixels");
    EXPECT_EQ(tiffLines[1], "height: 20 pixels");
    // rfind with position 0 tests for a prefix, which leaves the name of the compression open.
    EXPECT_EQ(tiffLines[3].rfind("compression: ", 0), 0u);
    EXPECT_EQ(tiffLines[tiffLines.size() - 2], "not calibrated");

    // 4000 by 2000 hundredths of a millimetre is a page of 40 by 20 mm, the same two to one shape
    // as the TIFF.
    platform::EnhancedMetafile metafile;
    metafile.SetHundredthMmWidth(4000);
    metafile.SetHundredthMmHeight(2000);
    {
        // The canvas records into the metafile, so it is closed and gone before the metafile is
        // saved.
        platform::MetafileCanvas canvas(metafile, platform::ScreenCapabilities());
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(0, 0, 255)});
        canvas.Rectangle(0, 0, metafile.PixelWidth(), metafile.PixelHeight());
        canvas.Close();
    }
    std::string message;
    ASSERT_TRUE(metafile.SaveToFile(m_folder.file("page.emf"), message)) << message;
    const std::vector<std::string> pageLines = Details("page.emf");
    ASSERT_EQ(pageLines.size(), 4u);
    EXPECT_EQ(pageLines[0].rfind("Width: ", 0), 0u);
    EXPECT_EQ(pageLines[2], "not calibrated");

    // Both are twice as wide as high: they fill the middle band of the square.
    const std::pair<const char*, QColor> pictures[] = {{"red.tif", QColor(255, 0, 0)},
                                                       {"page.emf", QColor(0, 0, 255)}};
    for (const auto& [name, colour] : pictures) {
        // A fresh white picture for each file, so colour left by the first cannot pass for the
        // second.
        QImage picture(100, 100, QImage::Format_RGB32);
        picture.fill(Qt::white);
        IniWriteText(m_request, "process", "type", "2");
        IniWriteText(m_request, "process", "file name", m_folder.file(name));
        IniWriteText(m_request, "process", "width", "100");
        ASSERT_TRUE(ProcessRequest(m_request, &picture)) << name;
        // At width 100 a two to one picture is 50 high and, centred, covers about rows 25 to 75.
        // Rows 50 and 40 are inside it; rows 10 and 90 must stay white.
        EXPECT_EQ(picture.pixelColor(50, 50), colour) << name;
        EXPECT_EQ(picture.pixelColor(10, 40), colour) << name;
        EXPECT_EQ(picture.pixelColor(50, 10), QColor(Qt::white)) << name;
        EXPECT_EQ(picture.pixelColor(50, 90), QColor(Qt::white)) << name;
    }
}

TEST_F(FileDescription, NtfFilesNameTheirProductAndOnlySomeArePictured) {
    m_folder.write("sheet.ntf", testsupport::LandLineSample());
    m_folder.write("bounds.ntf", testsupport::BoundaryLine(2003));
    const std::vector<std::string> sheet = Details("sheet.ntf");
    // front and back are undefined on an empty list, so the test stops here if there are no lines.
    ASSERT_FALSE(sheet.empty());
    EXPECT_EQ(sheet.front().rfind("Ordnance Survey data: ", 0), 0u);
    EXPECT_EQ(sheet.back(), "+");
    const std::vector<std::string> bounds = Details("bounds.ntf");
    ASSERT_FALSE(bounds.empty());
    EXPECT_EQ(bounds.front().rfind("Ordnance Survey data: ", 0), 0u);
    // The missing "+" sets this product apart from the sheet, which is the one drawn below.
    EXPECT_NE(bounds.back(), "+");

    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    IniWriteText(m_request, "process", "type", "2");
    IniWriteText(m_request, "process", "file name", m_folder.file("sheet.ntf"));
    IniWriteText(m_request, "process", "width", "100");
    ASSERT_TRUE(ProcessRequest(m_request, &picture));
    // Where the lines fall depends on the sample data, so the whole picture is searched and a
    // single black pixel is enough.
    int black = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            black += IsBlack(picture, x, y) ? 1 : 0;
    EXPECT_GT(black, 0);
}
