// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_DOQ.h"

#include "tests/raster/DoqFixture.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ab_DOQ;

// Checks how images with a keyword header are read, in three stages: the word splitter, the header
// parser fed from memory, and whole files opened from disk. The parser takes its lines from a
// callback, so its cases need no file. The later tests write files and check that the parsed
// numbers reach the row buffer's bitmap header, then compare the placement with gdalinfo as an
// independent reader. Each test builds its own headers and readers, so no state passes between
// them.
TEST(DoqSplitFirstWord, TheWordIsCutAtTheFirstBlank) {
    struct Case {
        std::string text, word, rest;
    };
    // The text is cut in place: the word moves out and the rest stays behind without the blanks
    // around it, so "60    75  " leaves "75". A blank at the very start counts as the first one,
    // which makes the word empty.
    const Case cases[] = {
        {"SAMPLES_AND_LINES 60 75", "SAMPLES_AND_LINES", "60 75"},
        {"60    75  ", "60", "75"},
        {"END_USGS_HEADER", "END_USGS_HEADER", ""},
        {"", "", ""},
        {" leading", "", "leading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The word starts as "old", so a splitter that left its output untouched for an empty text
        // would fail.
        std::string text = c.text, word = "old";
        SplitFirstWord(text, word);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(text, c.rest);
    }
}

TEST(DoqHeader, KeywordLinesGiveSizeDepthAndPlace) {
    struct Case {
        const char* label;
        std::vector<std::string> lines;
        int width, height, bits;
        int64_t headerLength;
        double xmin, ymin, xmax, ymax;
    };
    // The origin is the top left corner, so the extent runs right and down from it: 500 + 60 x 2 =
    // 620 and 900 - 75 x 2 = 750. With an origin but no size the extent shrinks to the point (5,
    // 6). Without band content the depth stays at 24 bits.
    const Case cases[] = {
        {"the origin after size and resolution",
         {"BYTE_COUNT 2048", "SAMPLES_AND_LINES 60 75", "HORIZONTAL_RESOLUTION 2.0", "XY_ORIGIN 500 900"},
         60,
         75,
         24,
         2048,
         500,
         750,
         620,
         900},
        {"black and white", {"BAND_CONTENT BLACK&WHITE", "SAMPLES_AND_LINES 3 4"}, 3, 4, 8, 0, 0, 0, 0, 0},
        {"three colour bands", {"BAND_CONTENT RED GREEN BLUE"}, 0, 0, 24, 0, 0, 0, 0, 0},
        {"keywords in lower case are not known",
         {"samples_and_lines 60 75", "byte_count 100", "XY_ORIGIN 5 6"},
         0,
         0,
         24,
         0,
         5,
         6,
         5,
         6},
        {"values that are no numbers read 0",
         {"SAMPLES_AND_LINES sixty 75", "BYTE_COUNT 1k"},
         0,
         75,
         24,
         0,
         0,
         0,
         0,
         0},
        {"no origin, no extent",
         {"SAMPLES_AND_LINES 60 75", "HORIZONTAL_RESOLUTION 2.0"},
         60,
         75,
         24,
         0,
         0,
         0,
         0,
         0},
        {"the header ends at its end keyword",
         {"SAMPLES_AND_LINES 60 75", "END_USGS_HEADER", "SAMPLES_AND_LINES 1 1"},
         60,
         75,
         24,
         0,
         0,
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TdoqHeader header;
        size_t next = 0;
        ReadHeaderLines(
            [&](std::string& line) {
                // Returning false tells the parser that the input has ended. Cases without the end
                // keyword stop here, before the index could run past the list.
                if (next == c.lines.size())
                    return false;
                line = c.lines[next++];
                return true;
            },
            header);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.bitCount, c.bits);
        EXPECT_EQ(header.headerLength, c.headerLength);
        EXPECT_DOUBLE_EQ(header.xmin, c.xmin);
        EXPECT_DOUBLE_EQ(header.ymin, c.ymin);
        EXPECT_DOUBLE_EQ(header.xmax, c.xmax);
        EXPECT_DOUBLE_EQ(header.ymax, c.ymax);
    }
}

TEST(DoqHeader, ARowIsAsLongAsItsSamples) {
    TdoqHeader header;
    header.width = 60;
    header.bitCount = 8;
    EXPECT_EQ(header.RowBytes(), 60);
    header.bitCount = 24;
    EXPECT_EQ(header.RowBytes(), 180);
    // A negative width gives an empty row, not a length of -15 that would later serve as a buffer
    // size.
    header.width = -5;
    EXPECT_EQ(header.RowBytes(), 0);
}

TEST(TdoqOpen, TheFilesHeaderFillsTheRowBuffer) {
    testsupport::TempFolder folder;
    doqfixture::Spec spec;
    spec.width = 60;
    spec.height = 75;
    spec.blackAndWhite = true;
    Tdoq doq;
    doq.Open(doqfixture::Write(folder.file("grey.doq"), spec));
    EXPECT_EQ(doq.Header.headerLength, spec.headerLength);
    EXPECT_EQ(doq.RowBuffer.BitCount, 8);
    EXPECT_EQ(doq.RowBuffer.Header.info.width, 60);
    EXPECT_EQ(doq.RowBuffer.Header.info.height, 75);
    // Eight-bit pixels are indexes into a palette of 256 greys, so entry 77 must be the grey level
    // 77.
    EXPECT_EQ(doq.RowBuffer.Header.info.coloursUsed, 256u);
    EXPECT_EQ(doq.RowBuffer.Header.palette[77].green, 77);
    EXPECT_DOUBLE_EQ(doq.Header.xmax, spec.originX + 60 * spec.resolution);
    EXPECT_DOUBLE_EQ(doq.Header.ymin, spec.originY - 75 * spec.resolution);

    // A file that ends without the end keyword ends its header at its end.
    const std::string cut =
        folder.write("cut.doq", "BEGIN_USGS_DOQ_HEADER\nSAMPLES_AND_LINES 7 8\nBAND_CONTENT RED");
    Tdoq short_;
    short_.Open(cut);
    EXPECT_EQ(short_.Header.width, 7);
    EXPECT_EQ(short_.RowBuffer.BitCount, 24);
    // At 24 bits the pixels carry their colours themselves, so no palette entries are counted.
    EXPECT_EQ(short_.RowBuffer.Header.info.coloursUsed, 0u);
}

// GDAL places a keyword-header image where we do.
TEST(TdoqOpen, APeerPlacesTheImageAsTheHeaderDoes) {
    REQUIRE_RASTER_TOOL("gdalinfo");
    testsupport::TempFolder folder;
    for (const bool grey : {true, false}) {
        SCOPED_TRACE(grey ? "black and white" : "colour");
        doqfixture::Spec spec;
        spec.blackAndWhite = grey;
        // The peer reads images of 500 pixels or more a side only.
        spec.width = 500;
        // The height differs from the width, so that swapped sides would show.
        spec.height = 510;
        const std::string file = doqfixture::Write(folder.file(grey ? "g.doq" : "c.doq"), spec);
        Tdoq doq;
        doq.Open(file);
        const auto info = rasterfixtures::GdalInfo(file);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, doq.Header.width);
        EXPECT_EQ(info->height, doq.Header.height);
        EXPECT_EQ(info->bands, grey ? 1 : 3);
        // GDAL's transform holds the left edge at 0, the pixel width at 1, the top edge at 3 and
        // the row step at 5. The step is negative for an image with north at the top, so adding
        // height times step to the top gives the bottom edge.
        EXPECT_DOUBLE_EQ(info->transform[0], doq.Header.xmin);
        EXPECT_DOUBLE_EQ(info->transform[3], doq.Header.ymax);
        EXPECT_DOUBLE_EQ(info->transform[1], doq.Header.pixelSize);
        EXPECT_DOUBLE_EQ(info->transform[3] + info->height * info->transform[5], doq.Header.ymin);
        EXPECT_DOUBLE_EQ(info->transform[0] + info->width * info->transform[1], doq.Header.xmax);
    }
}

} // namespace
