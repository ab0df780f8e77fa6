// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_RST.h"

#include "tests/raster/RasterFixtures.h"
#include "tests/support/TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ab_RST;

// The value of the documentation line whose key is given.
std::string DocValue(const std::string& doc, const std::string& key) {
    // Writing a line with an empty value gives exactly the padded key and colon the writer uses,
    // for example "columns     : ", so this search follows any change in the padding.
    const std::string start = WriteDocLine(key, std::string());
    const size_t at = doc.find(start);
    if (at == std::string::npos)
        return "(missing)";
    const size_t end = doc.find("\r\n", at);
    // The value runs up to the line's CR LF. If that is missing, the length becomes very large and
    // substr stops at the end of the text.
    return doc.substr(at + start.size(), end - at - start.size());
}

// An 8-bit grey bitmap whose pixel (x, y) holds the index given.
QImage Grey(int width, int height, const std::function<int(int x, int y)>& index) {
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> ramp;
    for (int i = 0; i < 256; ++i)
        ramp.push_back(qRgb(i, i, i));
    // Must come before the pixels are set: in an indexed image setPixel takes an index, which has
    // to lie within the table. The ramp makes each index equal to its grey level, so index() must
    // return 0 to 255.
    image.setColorTable(ramp);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, static_cast<uint>(index(x, y)));
    return image;
}

QImage Colours3x2() {
    QImage image(3, 2, QImage::Format_RGB888);
    // The top row holds pure red, green and blue, so swapped channels are noticed, and the lower
    // row has a different value in each channel. Colour i goes to column i % 3 and row i / 3, so
    // colour 4 lands at (1, 1).
    const QRgb colours[6] = {qRgb(255, 0, 0),  qRgb(0, 255, 0),  qRgb(0, 0, 255),
                             qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90)};
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    return image;
}

TEST(IdrisiDocumentation, TheDocumentationFileFollowsTheDataFilesExtension) {
    EXPECT_EQ(DocFileName("maps/map.img"), "maps/map.doc");
    // Only the .rst extension, in either case, leads to .rdc; the others tried here lead to .doc.
    // The rest of the name keeps its case.
    EXPECT_EQ(DocFileName("maps/map.rst"), "maps/map.rdc");
    EXPECT_EQ(DocFileName("MAP.RST"), "MAP.rdc");
    EXPECT_EQ(DocFileName("map.dat"), "map.doc");
}

TEST(IdrisiDocumentation, LinesAreReadByTheirKeys) {
    struct Case {
        const char* label;
        std::vector<std::string> lines;
        TidrisiDoc expected;
    };
    // Each expected document differs from a default one only in the fields its lines should set.
    // The "byte" case expects a plain default, so byte is the data type a document starts with.
    TidrisiDoc integer;
    integer.dataType = IdrisiInteger;
    TidrisiDoc colour;
    colour.dataType = IdrisiRgb24;
    TidrisiDoc real;
    real.dataType = IdrisiReal;
    TidrisiDoc sized;
    // 13 is 12.6 rounded; cutting off the fraction would give 12.
    sized.columns = 13;
    sized.rows = 7;
    sized.binary = true;
    TidrisiDoc placed;
    placed.minX = 1000.5;
    placed.maxX = 1250;
    placed.minY = -20;
    // The line for max. Y holds "x", which is no number, so the edge stays 0. The "display min"
    // line of the same case must not reach minValue.
    placed.maxY = 0;
    placed.minValue = 3;
    placed.maxValue = 250;
    const Case cases[] = {
        {"integer", {"data type   : integer"}, integer},
        {"RGB24 as the format names it", {"data type   : RGB24"}, colour},
        {"rgb24 as other programs write it", {"data type   : rgb24"}, colour},
        {"real", {"data type   : real"}, real},
        {"byte", {"data type   : byte"}, TidrisiDoc{}},
        {"sizes rounded, binary", {"columns     : 12.6", "rows        : 7", "file type   : binary"}, sized},
        {"edges and value range",
         {"min. X      : 1000.5", "max. X      : 1250.0000000", "min. Y      : -20", "max. Y      : x",
          "min. value  : 3", "max. value  : 250", "display min : 99"},
         placed},
        // A lineage naming a folder called "rows" or "columns" is no size.
        {"values are never keys",
         {"columns     : 13", "rows        : 7", "file type   : binary",
          "lineage     : /data/rows/columns/m.rdc"},
         sized},
        {"counts out of range read as 0", {"columns     : -4", "rows        : 1e30"}, TidrisiDoc{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One document collects all lines of a case. Every listed field is compared afterwards, so
        // a line that also changed a field it should not is caught.
        TidrisiDoc doc;
        for (const std::string& line : c.lines)
            ReadDocLine(line, doc);
        EXPECT_EQ(doc.dataType, c.expected.dataType);
        EXPECT_EQ(doc.columns, c.expected.columns);
        EXPECT_EQ(doc.rows, c.expected.rows);
        EXPECT_EQ(doc.binary, c.expected.binary);
        EXPECT_DOUBLE_EQ(doc.minX, c.expected.minX);
        EXPECT_DOUBLE_EQ(doc.maxX, c.expected.maxX);
        EXPECT_DOUBLE_EQ(doc.minY, c.expected.minY);
        EXPECT_DOUBLE_EQ(doc.maxY, c.expected.maxY);
        EXPECT_DOUBLE_EQ(doc.minValue, c.expected.minValue);
        EXPECT_DOUBLE_EQ(doc.maxValue, c.expected.maxValue);
    }
}

TEST(IdrisiDocumentation, ValuesMapOntoPaletteIndicesWithoutDividingByAnEmptyRange) {
    struct Case {
        double value, minimum, maximum;
        int index;
    };
    // Inside a range the value is scaled to 0..255 and rounded: 50 of 0..100 is 127.5 and becomes
    // 128. Values outside are held at the ends. When both limits are 7 the result is 0, but when
    // both are 0 there is no range and the value itself is the index, cut at 255.
    const Case cases[] = {
        {255, 0, 255, 255},  {0, 0, 255, 0},    {127.5, 0, 255, 128}, {-7, 0, 255, 0},
        {1000, 0, 255, 255}, {50, 0, 100, 128}, {7, 7, 7, 0}, // constant image
        {200, 0, 0, 200},                                     // byte image without a range
        {300, 0, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.minimum) + ".." +
                     std::to_string(c.maximum));
        EXPECT_EQ(PaletteIndexOf(c.value, c.minimum, c.maximum), c.index);
    }
    EXPECT_DOUBLE_EQ(GreyPercentOf(150, 100, 200), 50);
    // Without a range the result must be exactly 50; taking 128 as a share of 255 would give about
    // 50.2.
    EXPECT_DOUBLE_EQ(GreyPercentOf(128, 0, 0), 50);
}

TEST(IdrisiDocumentation, LinesAreWrittenWithTheirKeysPaddedToTwelve) {
    // "file format" has 11 characters and gets one blank before the colon. A longer key is written
    // whole, with no blank. Whole numbers are written plainly and doubles with seven decimals.
    EXPECT_EQ(WriteDocLine("file format", std::string("IDRISI Raster A.1")),
              "file format : IDRISI Raster A.1");
    EXPECT_EQ(WriteDocLine("columns", int64_t{100}), "columns     : 100");
    EXPECT_EQ(WriteDocLine("max. X", 1250.0), "max. X      : 1250.0000000");
    EXPECT_EQ(WriteDocLine("a key longer than twelve", std::string("v")), "a key longer than twelve: v");
}

TEST(TidrisiOpen, TheDataTypeGivesTheRowBuffersDepth) {
    testsupport::TempFolder folder;
    struct Case {
        const char* type;
        int bits;
        int headerBytes;
    };
    // The header is 40 bytes, and 8-bit images add 256 palette entries of 4 bytes: 40 + 1024 =
    // 1064. Integer images get an 8-bit row buffer too.
    const Case cases[] = {{"integer", 8, 1064}, {"RGB24", 24, 40}, {"byte", 8, 1064}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The documentation must exist before Open, which takes the size and data type from it.
        folder.write("m.rdc",
                     "columns     : 4\r\nrows        : 3\r\ndata type   : " + std::string(c.type) + "\r\n");
        Tidrisi idrisi;
        idrisi.Open(folder.write("m.rst", std::string(12, '\0')));
        EXPECT_EQ(idrisi.RowBuffer.BitCount, c.bits);
        EXPECT_EQ(idrisi.RowBuffer.Header.info.width, 4);
        EXPECT_EQ(idrisi.RowBuffer.Header.info.height, 3);
        EXPECT_EQ(idrisi.RowBuffer.Header.info.xPixelsPerMetre, 10000);
        EXPECT_EQ(idrisi.HeaderBytes(), c.headerBytes);
        // The palette is a grey ramp, filled in for the 24-bit case as well, although
        // HeaderBytes() does not count it there.
        EXPECT_EQ(idrisi.RowBuffer.Header.palette[200].red, 200);
        EXPECT_EQ(idrisi.RowBuffer.Header.palette[200].blue, 200);
    }
}

TEST(TidrisiOpen, AMissingDocumentationLeavesSizeAndExtentAtZero) {
    testsupport::TempFolder folder;
    Tidrisi idrisi;
    idrisi.Open(folder.write("lonely.img", "data"));
    // ReadDocFile gives true even though there is no lonely.doc, so its result does not tell
    // whether documentation was found. The zero size does, and the data file is still opened.
    EXPECT_TRUE(idrisi.ReadDocFile());
    EXPECT_EQ(idrisi.Doc.columns, 0);
    EXPECT_EQ(idrisi.Doc.rows, 0);
    EXPECT_EQ(idrisi.Doc.maxX, 0);
    EXPECT_TRUE(idrisi.Reader.IsOpen());
}

TEST(TidrisiSave, ColourBitmapsAreWrittenAsRgb24Cells) {
    testsupport::TempFolder folder;
    Tidrisi idrisi;
    ASSERT_TRUE(idrisi.SaveBitmap(folder.file("colour.rst"), Colours3x2(), 1, 0, 0));
    // Three bytes a cell, blue, green, red, top row first: 18 bytes.
    const std::string cells = folder.read("colour.rst");
    ASSERT_EQ(cells.size(), 18u);
    // The first pixel is pure red, stored as 0, 0, 255. The length is passed because the text
    // would otherwise end at its first zero byte.
    EXPECT_EQ(cells.substr(0, 3), std::string("\0\0\xFF", 3));
    // The last pixel (70, 80, 90) is stored back to front as 90, 80, 70, in hexadecimal 5A 50 46.
    EXPECT_EQ(cells.substr(15, 3), std::string("\x5A\x50\x46", 3));
    const std::string doc = folder.read("colour.rdc");
    EXPECT_EQ(DocValue(doc, "data type"), "RGB24");
    // Colour images list the limits per channel. Here each channel reaches both 0 and 255 through
    // the pure colours of the top row.
    EXPECT_EQ(DocValue(doc, "min. value"), "0 0 0");
    EXPECT_EQ(DocValue(doc, "max. value"), "255 255 255");
}

TEST(TidrisiSave, TheDocumentationHoldsTheImagesPlace) {
    testsupport::TempFolder folder;
    // Values run from 10 at (0, 0) to 10 + 99 + 3 = 112 at (99, 3), the two limits expected in the
    // documentation.
    const QImage grey = Grey(100, 4, [](int x, int y) { return 10 + x + y; });
    Tidrisi idrisi;
    const std::string data = folder.file("grey.rst");
    // After the cell size of 2.5 come the lower edge, 500, and then the left edge, 1000. The far
    // edges follow from the size: 1000 + 100 * 2.5 = 1250 and 500 + 4 * 2.5 = 510.
    ASSERT_TRUE(idrisi.SaveBitmap(data, grey, 2.5, 500, 1000));
    EXPECT_EQ(folder.read("grey.rst").size(), 400u);
    // Byte 101 is column 1 of row 1, or 10 + 1 + 1 = 12, so rows follow each other with no
    // padding.
    EXPECT_EQ(static_cast<uint8_t>(folder.read("grey.rst")[101]), 12);
    const std::string doc = folder.read("grey.rdc");
    // The 32nd character is the carriage return, which shows that lines end with CR LF.
    EXPECT_EQ(doc.substr(0, 32), "file format : IDRISI Raster A.1\r");
    EXPECT_EQ(DocValue(doc, "data type"), "byte");
    EXPECT_EQ(DocValue(doc, "columns"), "100");
    EXPECT_EQ(DocValue(doc, "rows"), "4");
    EXPECT_EQ(DocValue(doc, "unit dist."), "1");
    EXPECT_EQ(DocValue(doc, "min. X"), "1000.0000000");
    EXPECT_EQ(DocValue(doc, "max. X"), "1250.0000000");
    EXPECT_EQ(DocValue(doc, "min. Y"), "500.0000000");
    EXPECT_EQ(DocValue(doc, "max. Y"), "510.0000000");
    EXPECT_EQ(DocValue(doc, "min. value"), "10");
    EXPECT_EQ(DocValue(doc, "max. value"), "112");
    EXPECT_EQ(DocValue(doc, "display max"), "112");
    EXPECT_NE(doc.find("lineage     : file created by Kartolo toolkit from:\r\nlineage     : " +
                       folder.file("grey.rdc")),
              std::string::npos);
}

TEST(TidrisiSave, MonochromeCellsAreOneWhereThePixelIsNotBlack) {
    testsupport::TempFolder folder;
    QImage mono(4, 1, QImage::Format_Mono);
    // Index 0 is white and index 1 black, so the indices 0, 1, 0, 1 must come out as 1, 0, 1, 0.
    // Copying the indices instead of looking at the colours would give the reverse.
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int x = 0; x < 4; ++x)
        mono.setPixel(x, 0, x % 2);
    ASSERT_TRUE(Tidrisi().SaveBitmap(folder.file("mono.rst"), mono, 1, 0, 0));
    EXPECT_EQ(folder.read("mono.rst"), std::string("\1\0\1\0", 4));
    EXPECT_EQ(DocValue(folder.read("mono.rdc"), "data type"), "byte");
}

TEST(TidrisiSave, AStoppedSaveLeavesTheOldFiles) {
    testsupport::TempFolder folder;
    folder.write("old.rst", "old cells");
    folder.write("old.rdc", "old doc");
    const bool saved =
        WriteImage(folder.file("old.rst"), Colours3x2(), {}, "", [](int row) { return row < 1; });
    EXPECT_FALSE(saved);
    EXPECT_EQ(folder.read("old.rst"), "old cells");
    EXPECT_EQ(folder.read("old.rdc"), "old doc");
    // A null image is refused; no callback is given here.
    EXPECT_FALSE(WriteImage(folder.file("null.rst"), QImage(), {}, "", nullptr));
}

// GDAL reads what we write: size, place and cells, for byte and colour images.
TEST(TidrisiSave, APeerReadsOurImages) {
    REQUIRE_RASTER_TOOL("gdalinfo");
    REQUIRE_RASTER_TOOL("gdal_translate");
    testsupport::TempFolder folder;
    // The largest value is 5 * 40 + 4 = 204, so every pixel has its own value and still fits a
    // byte.
    const QImage grey = Grey(6, 5, [](int x, int y) { return x * 40 + y; });
    ASSERT_TRUE(Tidrisi().SaveBitmap(folder.file("grey.rst"), grey, 2.5, 100, 1000));
    const auto info = rasterfixtures::GdalInfo(folder.file("grey.rst"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 6);
    EXPECT_EQ(info->height, 5);
    EXPECT_DOUBLE_EQ(info->transform[0], 1000);
    EXPECT_DOUBLE_EQ(info->transform[1], 2.5);
    // GDAL's transform starts at the upper left corner: the left edge is 1000 and the top is 100 +
    // 5 * 2.5 = 112.5. The row step is negative because rows run downwards.
    EXPECT_DOUBLE_EQ(info->transform[3], 112.5);
    EXPECT_DOUBLE_EQ(info->transform[5], -2.5);
    const auto greyPixels = rasterfixtures::GdalPixels(folder.file("grey.rst"), folder.file("grey.pgm"));
    ASSERT_TRUE(greyPixels);
    // Stops the test before the loop if the channel count differs, as the loop reads a single byte
    // for each pixel.
    ASSERT_EQ(greyPixels->channels, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(*greyPixels->Pixel(x, y), x * 40 + y) << x << "," << y;

    ASSERT_TRUE(Tidrisi().SaveBitmap(folder.file("colour.rst"), Colours3x2(), 1, 0, 0));
    const auto colourPixels =
        rasterfixtures::GdalPixels(folder.file("colour.rst"), folder.file("colour.ppm"));
    ASSERT_TRUE(colourPixels);
    ASSERT_EQ(colourPixels->channels, 3);
    const QImage expected = Colours3x2();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint8_t* pixel = colourPixels->Pixel(x, y);
            // The peer gives red, green, blue, while our cells are stored blue first, so a match
            // shows that the order in the file is the one GDAL expects.
            EXPECT_EQ(qRgb(pixel[0], pixel[1], pixel[2]), expected.pixel(x, y)) << x << "," << y;
        }
}

} // namespace
