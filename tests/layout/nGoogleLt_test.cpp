// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nGoogleLt.h"

#include "base/bbase.h"
#include "geodesy/ngLL.h"
#include "raster/ab_File.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <regex>

namespace {

// findExecutable searches the PATH and gives an empty string when the tool is not there, which the
// callers test before they run anything.
std::string ToolPath(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

// Waits at most 30 seconds and returns the standard output alone, so a tool's error messages are
// not part of the text the tests search.
std::string RunTool(const std::string& tool, const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromStdString(tool), arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput().toStdString();
}

// Reads the number inside the first element of that name. The pattern takes only digits, a minus
// and a point. A missing tag gives -9999, which is no latitude or longitude, so the EXPECT_NEAR
// that asked for it fails.
double Tagged(const std::string& text, const std::string& tag) {
    const std::regex pattern("<" + tag + ">([-0-9.]+)</" + tag + ">");
    std::smatch match;
    if (!std::regex_search(text, match, pattern))
        return -9999;
    return std::stod(match[1]);
}

// Gives each test its own folder for pictures and overlays, and points the program's global
// temporary folder into it for as long as the test runs.
class GroundOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        // The old setting has to be read before SetTempFolder replaces it, as TearDown puts it
        // back for the tests that follow.
        m_savedTemp = TempFolder();
        std::filesystem::create_directories(m_folder.path() + "temp");
        SetTempFolder(m_folder.path() + "temp/");
    }
    void TearDown() override { SetTempFolder(m_savedTemp); }
    // A 100 x 50 GeoTIFF picture at the pixel size with its bottom-left corner at (left, bottom).
    std::string Image(const std::string& name, double pixelSize, double bottom, double left) {
        QImage picture(100, 50, QImage::Format_RGB32);
        picture.fill(Qt::red);
        TbitmapFile front;
        const std::string path = m_folder.file(name);
        // An EXPECT and not an ASSERT: the fatal kind returns without a value, which does not
        // compile in a function returning a string.
        EXPECT_TRUE(front.SaveImage(path, picture, TbitmapFile::GeoTiffMode, pixelSize, bottom, left));
        return path;
    }

    testsupport::TempFolder m_folder;
    std::string m_savedTemp;
};

TEST_F(GroundOverlay, OpacityGivesTheColourAlpha) {
    // The first byte is the alpha, the opacity scaled from 100 to 255 and rounded: 65 gives
    // 165.75, so 166 or a6, and 45 gives 114.75, so 115 or 73. Cutting off the fraction would give
    // a5 and 72.
    const std::pair<int, const char*> rows[] = {
        {65, "a6ffffff"}, {45, "73ffffff"}, {100, "ffffffff"}, {0, "00ffffff"}};
    for (const auto& [opacity, colour] : rows)
        EXPECT_EQ(OverlayColour(opacity), colour) << opacity;
}

// An image in degrees is placed as it stands; the overlay links the copy beside it by its path.
TEST_F(GroundOverlay, KmlTargetLinksACopyOfALatLongImage) {
    TgoogleLt overlay;
    // 100 x 50 pixels of 0.01 degrees span 1 by 0.5 degrees, so from the corner at 51 north and 1
    // west the box reaches north 51.5 and east 0.
    overlay.SetImage(Image("google.tif", 0.01, 51, -1));
    ASSERT_TRUE(overlay.WriteOverlay(m_folder.file("map.kml"), "Map & more", 65)) << overlay.Error();
    const std::string kml = m_folder.read("map.kml");
    EXPECT_NE(kml.find("<color>a6ffffff</color>"), std::string::npos) << kml;
    EXPECT_NE(kml.find("<name>Map &amp; more</name>"), std::string::npos);
    EXPECT_NE(kml.find("<href>" + m_folder.file("map_Google.tif") + "</href>"), std::string::npos) << kml;
    // Compared as text to pin the fourteen decimals as well; the other sides are compared as
    // numbers.
    EXPECT_NE(kml.find("<north>51.50000000000000</north>"), std::string::npos) << kml;
    EXPECT_NEAR(Tagged(kml, "south"), 51, 1e-12);
    EXPECT_NEAR(Tagged(kml, "east"), 0, 1e-12);
    EXPECT_NEAR(Tagged(kml, "west"), -1, 1e-12);
    EXPECT_TRUE(std::filesystem::exists(m_folder.file("map_Google.tif")));

    // An extra check by an independent reader, made only where ogrinfo is installed. The rest of
    // the test does not depend on it.
    if (const std::string ogrinfo = ToolPath("ogrinfo"); !ogrinfo.empty()) {
        const std::string report =
            RunTool(ogrinfo, {"-ro", QString::fromStdString(m_folder.file("map.kml"))});
        EXPECT_NE(report.find("using driver"), std::string::npos) << report;
    }
}

TEST_F(GroundOverlay, AnExistingImageCopyIsKept) {
    // This takes the very name the overlay would give its image copy, so the write below meets a
    // file that is already there.
    const std::string old = m_folder.write("map_Google.tif", "the user's own file");
    TgoogleLt overlay;
    overlay.SetImage(Image("google.tif", 0.01, 51, -1));
    ASSERT_TRUE(overlay.WriteOverlay(m_folder.file("map.kml"), "Map", 65));
    EXPECT_EQ(m_folder.read("map_Google.tif"), "the user's own file");
    // Nor does an archive of that name remove or replace it.
    ASSERT_TRUE(overlay.WriteOverlay(m_folder.file("map.kmz"), "Map", 65)) << overlay.Error();
    EXPECT_EQ(m_folder.read("map_Google.tif"), "the user's own file");
}

// A grid image's box is converted at the middles of its sides.
TEST_F(GroundOverlay, GridImageIsConvertedToDegrees) {
    // The section name in brackets is the key that SetUp is given below.
    const std::string projection =
        m_folder.write("projection.ini", "[utm,32]\nprojection=UTM 32\nprojection code=7\n");
    TgLL converter;
    ASSERT_TRUE(converter.SetUp(projection, "utm,32"));
    TgoogleLt overlay;
    overlay.Converter = &converter;
    // 100 x 50 pixels of 100 m cover eastings 495000 to 505000 and northings 5700000 to 5705000.
    // The middle easting is 500000, the central meridian of the zone, so east and west lie evenly
    // about 9 degrees.
    overlay.SetImage(Image("grid.tif", 100, 5700000, 495000));
    ASSERT_TRUE(overlay.WriteOverlay(m_folder.file("grid.kml"), "Grid", 45)) << overlay.Error();
    const std::string kml = m_folder.read("grid.kml");
    // cs2cs -f %.10f EPSG:32632 EPSG:4326 of (500000 5705000), (500000 5700000),
    // (505000 5702500) and (495000 5702500); the converter's Transverse Mercator series agree
    // with these to about 2 cm (2e-7 degrees of longitude) at 5 km from the central meridian.
    EXPECT_NEAR(Tagged(kml, "north"), 51.4961410479, 1e-8) << kml;
    // The latitudes are held to about a millimetre; the longitudes get 3e-7 degrees, about 2 cm
    // here, to leave room for the difference between the series.
    EXPECT_NEAR(Tagged(kml, "south"), 51.4511822057, 1e-8);
    EXPECT_NEAR(Tagged(kml, "east"), 9.0719913667, 3e-7);
    EXPECT_NEAR(Tagged(kml, "west"), 8.9280086333, 3e-7);

    // Uses the picture already saved above, but with no converter set, so its metres cannot become
    // degrees and the write must report failure.
    TgoogleLt without;
    without.SetImage(m_folder.file("grid.tif"));
    EXPECT_FALSE(without.WriteOverlay(m_folder.file("other.kml"), "Grid", 45)) << "no converter, no box";
}

TEST_F(GroundOverlay, KmzHoldsTheOverlayAndImageAndLeavesNothingBeside) {
    TgoogleLt overlay;
    overlay.SetImage(Image("google.tif", 0.01, 51, -1));
    ASSERT_TRUE(overlay.WriteOverlay(m_folder.file("map.kmz"), "Map", 65)) << overlay.Error();
    // Neither the overlay nor the image copy may stay in the folder once both are in the archive.
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("map.kml")));
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("map_Google.tif")));
    EXPECT_FALSE(overlay.WriteOverlay(m_folder.file("map.txt"), "Map", 65)) << "another type gets nothing";
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("map.txt")));

    const std::string unzip = ToolPath("unzip");
    if (unzip.empty())
        GTEST_SKIP() << "unzip is not installed";
    const std::string listing = RunTool(unzip, {"-l", QString::fromStdString(m_folder.file("map.kmz"))});
    // The space before and the line end after make the match cover the whole entry name, so an
    // entry stored with a folder path would fail.
    EXPECT_NE(listing.find(" map.kml\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" map_Google.tif\n"), std::string::npos) << listing;
    const std::string kml =
        RunTool(unzip, {"-p", QString::fromStdString(m_folder.file("map.kmz")), "map.kml"});
    // Inside the archive the link is the bare entry name, unlike the full path that a plain .kml
    // target gets.
    EXPECT_NE(kml.find("<href>map_Google.tif</href>"), std::string::npos) << kml;
}

} // namespace
