// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsBase.h"

#include "tests/support/OgrTool.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using platform::RgbColour;

// Checks the colour given to a height in two ways: against values worked out by hand at, between
// and beyond the stops, and against gdaldem, which is given a ramp of heights and the same stops
// as text files. Beyond the outermost stops the end colours hold.
TEST(AltitudeColour, StopsAndTheirOutsides) {
    const struct {
        double height;
        platform::ColourRef colour;
    } rows[] = {
        {0, RgbColour(0, 128, 0)},        {2000, RgbColour(208, 188, 144)}, {4000, RgbColour(192, 156, 64)},
        {6000, RgbColour(216, 208, 255)}, {9000, RgbColour(216, 208, 255)}, {-0.001, RgbColour(240, 245, 255)},
        {-2000, RgbColour(128, 128, 255)}, {-7000, RgbColour(0, 0, 64)},   {-11000, RgbColour(0, 0, 64)},
        // half-way between stops: each channel half-way, rounded
        {1000, RgbColour(104, 158, 72)},  {3000, RgbColour(200, 172, 104)}, {-1000, RgbColour(184, 187, 255)},
        {-4500, RgbColour(64, 64, 160)},  {5000, RgbColour(204, 182, 160)},
    };
    // At 1000, half-way from (0, 128, 0) to (208, 188, 144), the result is (104, 158, 72). At
    // -1000 green is 186.5 and rounds up to 187. The colour jumps at zero: 0 is already green,
    // while -0.001 is still the palest blue.
    for (const auto& row : rows)
        EXPECT_EQ(AltitudeColour(row.height), row.colour) << row.height;
}

// gdaldem color-relief interpolates linearly between the same stops: every pixel of a ramp
// agrees within one step of a channel.
TEST(AltitudeColour, AgreesWithGdaldemColourReliefOnARamp) {
    REQUIRE_OGR_TOOL("gdaldem");
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    constexpr int kColumns = 321;
    const std::string grid = folder.file("ramp.asc");
    {
        std::ofstream out(grid);
        out << "ncols " << kColumns << "\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
        // 321 columns in steps of 50 run from -8000 to 8000, so both ends of the ramp lie outside
        // the stops.
        for (int c = 0; c < kColumns; ++c)
            out << (-8000 + 50 * c) << (c + 1 < kColumns ? " " : "\n");
    }
    const std::string stops = folder.file("stops.txt");
    {
        // The inner scope closes the stream, so the file is complete on disk before gdaldem reads
        // it.
        std::ofstream out(stops);
        // The stop at -0.01 keeps the jump at zero sharp; no height of the ramp falls between it
        // and 0.
        out << "-7000 0 0 64\n-2000 128 128 255\n-0.01 240 245 255\n0 0 128 0\n2000 208 188 144\n"
               "4000 192 156 64\n6000 216 208 255\n";
    }
    const std::string png = folder.file("relief.png");
    std::string output;
    ASSERT_TRUE(testsupport::RunOgrTool("gdaldem", {"color-relief", "-of", "PNG", grid, stops, png}, output))
        << output;
    const QImage relief(QString::fromStdString(png));
    ASSERT_EQ(relief.width(), kColumns);
    for (int c = 0; c < kColumns; ++c) {
        const double height = -8000 + 50 * c;
        const platform::ColourRef ours = AltitudeColour(height);
        const QColor theirs = relief.pixelColor(c, 0);
        EXPECT_LE(std::abs(platform::RedOf(ours) - theirs.red()), 1) << height;
        EXPECT_LE(std::abs(platform::GreenOf(ours) - theirs.green()), 1) << height;
        EXPECT_LE(std::abs(platform::BlueOf(ours) - theirs.blue()), 1) << height;
    }
}

} // namespace
