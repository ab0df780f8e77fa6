// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/nbRead.h"

#include "base/nTypes.h"
#include "base/npWait.h"
#include "platform/ByteOrder.h"
#include "raster/ImageCalibration.h"
#include "raster/af_Tiff.h"
#include "tests/raster/DoqFixture.h"
#include "tests/raster/EcwFixture.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using rasterfixtures::InTempFolderTest;

// Gives the tests below their files: helpers build paths in the fixture's temporary folder, write
// raw bytes there and put together small Idrisi images from text and cells. The tests then open
// the results by name through TbmRead, so a name's extension matters as much as the bytes written
// under it.
class TbmReadTest : public InTempFolderTest {
protected:
    std::string File(const std::string& name) const { return m_folder.file(name); }
    // Returns what the folder's write returns, which the tests pass straight to OpenFile as the
    // path of the new file.
    std::string Write(const std::string& name, const std::string& bytes) const {
        return m_folder.write(name, bytes);
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

    // An Idrisi image of binary cells with its documentation.
    std::string Idrisi(const std::string& name, int columns, int rows, const std::string& type,
                       const std::string& cells, const std::string& extra = "") const {
        // The map edges are fixed at 100..160 by 10..40 whatever the columns and rows, so a test
        // can compare extents without working out a cell size. Lines passed in extra must bring
        // their own line ends, as they are appended as they stand.
        Write(name + ".rdc", "file format : IDRISI Raster A.1\r\ndata type   : " + type +
                                 "\r\nfile type   : binary\r\ncolumns     : " + std::to_string(columns) +
                                 "\r\nrows        : " + std::to_string(rows) +
                                 "\r\nmin. X      : 100\r\nmax. X      : 160\r\nmin. Y      : 10\r\n"
                                 "max. Y      : 40\r\n" +
                                 extra);
        // The returned path is that of the cells, not of the documentation: a reader is given the
        // .rst name and has to find the .rdc beside it.
        return Write(name + ".rst", cells);
    }

    static std::string Int16Cells(std::initializer_list<int> values) {
        std::string cells;
        for (const int value : values) {
            uint8_t bytes[2];
            // The cast through int16_t keeps the two's complement pattern of negative cells: -100
            // becomes 0xFF9C and is stored as 9C FF, low byte first on any host.
            platform::WriteU16LE(bytes, static_cast<uint16_t>(static_cast<int16_t>(value)));
            cells.append(reinterpret_cast<const char*>(bytes), 2);
        }
        return cells;
    }

    // A buffer of the length ReadRow fills, preset to 0xEE so that a byte the reader fails to
    // write shows up in a comparison instead of passing as zero. Call it once the image is open,
    // since the size comes from RowLength.
    static std::vector<uint8_t> Row(const TbmRead& reader) {
        return std::vector<uint8_t>(static_cast<size_t>(reader.RowLength()), 0xEE);
    }
};

TEST_F(TbmReadTest, TheKindComesFromTheExtension) {
    struct Case {
        const char* extension;
        int32_t kind;
    };
    // Extensions come without a dot and in mixed case, so the lookup has to ignore case; two
    // spellings of TIFF must lead to one kind.
    const Case cases[] = {{"DOQ", FileTypeOrthoquad},    {"tif", FileTypeTiff},
                          {"TIFF", FileTypeTiff},        {"jpeg", FileTypeJpeg},
                          {"rst", FileTypeIdrisiRaster}, {"img", FileTypeIdrisiImage},
                          {"ecw", FileTypeEcw}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        TbmRead reader;
        EXPECT_TRUE(reader.SetKindFromExtension(c.extension));
        EXPECT_EQ(reader.Kind(), c.kind);
    }
    // An unknown extension must report false and leave the kind set before it, rather than reset
    // it.
    TbmRead reader;
    reader.SetKindFromExtension("doq");
    EXPECT_FALSE(reader.SetKindFromExtension("nothing"));
    EXPECT_EQ(reader.Kind(), FileTypeOrthoquad);
}

TEST_F(TbmReadTest, AnOrthophotoUnderANameOfNoKindOpensWithTheKindGiven) {
    // Overwriting the first byte with x keeps the length and the rest of the header, so the file
    // still reads as an orthophoto once the reader is told what it is.
    doqfixture::Spec spec;
    // The header is not where the registry looks for it, so only the kind given tells.
    const std::string file = Write("scan.dat", "x" + doqfixture::Bytes(spec).substr(1));
    TbmRead unknown;
    // OpenFile succeeds on a file whose kind cannot be told; the failure comes from OpenKind.
    ASSERT_TRUE(unknown.OpenFile(file));
    EXPECT_FALSE(unknown.OpenKind());
    TbmRead told;
    ASSERT_TRUE(told.OpenFile(file));
    // The kind is given after OpenFile and before OpenKind, which is the order this case relies
    // on.
    told.SetKindFromExtension("doq");
    ASSERT_TRUE(told.OpenKind());
    EXPECT_EQ(told.Width(), spec.width);
}

TEST_F(TbmReadTest, TheEdgesComeFromTheImagesOwnPositionElseThePixelExtent) {
    ASSERT_TRUE(rasterfixtures::WritePatternTiff(File("plain.tif"), 8, 5));
    ASSERT_TRUE(rasterfixtures::WritePatternTiff(File("geo.tif"), 8, 5));
    // The arguments are top, left and pixel size. With 8 by 5 pixels of 2.5 the right edge is 1000
    // + 8 * 2.5 = 1020 and the bottom 2000 - 5 * 2.5 = 1987.5, as the table below expects.
    ASSERT_TRUE(af_Tiff::TgeoTiff().AppendTags(File("geo.tif"), 2000, 1000, 2.5));
    QImage picture(9, 4, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 60));
    ASSERT_TRUE(ab_jpeg::Tjpeg().SaveBitmap(File("plain.jpg"), picture));
    ASSERT_TRUE(ab_jpeg::Tjpeg().SaveBitmap(File("world.jpg"), picture));
    // The edges span 18 by 8 units over 9 by 4 pixels, which agrees with the pixel size of 2
    // passed last.
    ASSERT_TRUE(SaveImageCalibration(File("world.jpg"), true, 50, 60, 68, 68, 2));
    struct Case {
        const char* file;
        double xmin, ymin, xmax, ymax;
        int32_t source;
    };
    const Case cases[] = {
        {"plain.tif", 0, 0, 8, 5, CalibrationNone},
        {"geo.tif", 1000, 1987.5, 1020, 2000, CalibrationHeader},
        {"plain.jpg", 0, 0, 9, 4, CalibrationNone},
        {"world.jpg", 50, 60, 68, 68, CalibrationWorldFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TbmRead reader;
        ASSERT_TRUE(reader.OpenFile(File(c.file)));
        // Asked twice: the second answer is that of the image still, source included.
        for (int round = 0; round < 2; ++round) {
            // Starting from -1, a value no case expects, shows that GetExtent sets all four edges,
            // the zero ones of uncalibrated images included.
            double xmin = -1, ymin = -1, xmax = -1, ymax = -1;
            ASSERT_TRUE(reader.GetExtent(xmin, ymin, xmax, ymax));
            EXPECT_DOUBLE_EQ(xmin, c.xmin);
            EXPECT_DOUBLE_EQ(ymin, c.ymin);
            EXPECT_DOUBLE_EQ(xmax, c.xmax);
            EXPECT_DOUBLE_EQ(ymax, c.ymax);
            // ImageCalibrationSource is shared by all readers, so it has to be compared right
            // after the GetExtent call it belongs to; a later call for another image replaces it.
            EXPECT_EQ(ImageCalibrationSource, c.source);
        }
        // No OpenKind was called in this loop: asking for the extent is enough to make the pixel
        // format known.
        EXPECT_EQ(reader.BitsPerPixel(), 24);
    }
    TbmRead tiff;
    ASSERT_TRUE(tiff.OpenFile(File("plain.tif")));
    ASSERT_TRUE(tiff.OpenKind());
    EXPECT_EQ(tiff.CompressionName(), "uncompressed");
}

TEST_F(TbmReadTest, PixelQueriesGiveWhiteOutsideAndReadEachRowOnce) {
    ASSERT_TRUE(rasterfixtures::WritePatternTiff(File("pattern.tif"), 8, 5));
    TbmRead reader;
    ASSERT_TRUE(reader.OpenFile(File("pattern.tif")));
    const platform::ColourRef white = platform::RgbColour(255, 255, 255);
    // Width and height are themselves outside: for 8 by 5 pixels the last valid position is (7,
    // 4). These queries must answer without touching the file, hence the row count of 0 after
    // them.
    EXPECT_EQ(reader.PixelColour(-1, 0), white);
    EXPECT_EQ(reader.PixelColour(8, 0), white);
    EXPECT_EQ(reader.PixelColour(0, 5), white);
    EXPECT_EQ(reader.RowsRead(), 0);
    // Red is red: the delivered rows are blue, green, red.
    for (int x = 0; x < 8; ++x) {
        const QRgb expected = rasterfixtures::PatternColour(x, 3);
        EXPECT_EQ(reader.PixelColour(x, 3),
                  platform::RgbColour(qRed(expected), qGreen(expected), qBlue(expected)));
    }
    // Eight queries along row 3 cost one read because the row is kept between calls. Moving to row
    // 4 costs one more, and the second query there none.
    EXPECT_EQ(reader.RowsRead(), 1);
    reader.PixelColour(0, 4);
    reader.PixelColour(1, 4);
    EXPECT_EQ(reader.RowsRead(), 2);
}

TEST_F(TbmReadTest, TheSmoothedQueryMixesTheNeighbouringPixels) {
    rasterfixtures::TiffSpec spec;
    spec.width = 4;
    spec.height = 1;
    // Red climbs by 80 a pixel, giving 0, 80, 160 and 240, while green and blue stay 0, so any
    // green in a result can come only from the white outside.
    spec.sample = [](int x, int, int s) -> uint32_t { return s == 0 ? x * 80 : 0; };
    ASSERT_TRUE(rasterfixtures::WriteTiff(File("ramp.tif"), spec));
    TbmRead reader;
    ASSERT_TRUE(reader.OpenFile(File("ramp.tif")));
    // Halfway between pixels 1 (red 80) and 2 (red 160) on the one row: 120; on the row's lower
    // half the white outside the image mixes in.
    EXPECT_EQ(platform::RedOf(reader.SampleSmooth(1.5, 0)), 120);
    EXPECT_EQ(platform::GreenOf(reader.SampleSmooth(1.5, 0)), 0);
    // Half of the image's green 0 and half of the white 255 below it make 127.5, which is expected
    // to round up to 128.
    EXPECT_EQ(platform::GreenOf(reader.SampleSmooth(1.0, 0.5)), 128);
}

TEST_F(TbmReadTest, IdrisiByteCellsBecomePaletteIndicesOfTheValueRange) {
    // The explicit length is needed because the cells begin with a zero byte, at which a plain C
    // string would end.
    const std::string cells = std::string("\0\x7F\xFF\x40", 4);
    // With a range of 0 to 255 the scaling leaves byte values as they are, so the indices below
    // equal the cells: 0x7F is 127 and 0x40 is 64.
    Idrisi("bytes", 4, 1, "byte", cells, "min. value  : 0\r\nmax. value  : 255\r\n");
    TbmRead reader;
    ASSERT_TRUE(reader.OpenFile(File("bytes.rst")));
    ASSERT_TRUE(reader.OpenKind());
    EXPECT_EQ(reader.BitsPerPixel(), 8);
    EXPECT_EQ(reader.RowLength(), 4);
    std::vector<uint8_t> row = Row(reader);
    ASSERT_TRUE(reader.ReadRow(0, row));
    EXPECT_EQ(row, (std::vector<uint8_t>{0, 127, 255, 64}));
    // The grey palette shows the index as its grey.
    EXPECT_EQ(reader.PixelColour(2, 0), platform::RgbColour(255, 255, 255));
    EXPECT_EQ(reader.PixelColour(1, 0), platform::RgbColour(127, 127, 127));
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    ASSERT_TRUE(reader.GetExtent(xmin, ymin, xmax, ymax));
    // These edges are the min. X and max. Y lines of the documentation, hence the header as the
    // source.
    EXPECT_DOUBLE_EQ(xmin, 100);
    EXPECT_DOUBLE_EQ(ymax, 40);
    EXPECT_EQ(ImageCalibrationSource, CalibrationHeader);
}

TEST_F(TbmReadTest, IdrisiCellsOfEveryTypeAreRead) {
    struct Case {
        const char* label;
        std::string type, cells, range;
        std::vector<uint8_t> indices;
    };
    std::string reals;
    for (const float value : {-1.0f, 0.5f, 1.0f}) {
        uint32_t bits = 0;
        // Copying the bits into an integer lets the float be written low byte first whatever the
        // byte order of the host.
        std::memcpy(&bits, &value, 4);
        uint8_t bytes[4];
        platform::WriteU32LE(bytes, bits);
        reals.append(reinterpret_cast<const char*>(bytes), 4);
    }
    std::string legacy;
    for (const int32_t value : {0, 100, 200}) {
        uint8_t bytes[4];
        platform::WriteU32LE(bytes, static_cast<uint32_t>(value));
        legacy.append(reinterpret_cast<const char*>(bytes), 4);
    }
    // Indices spread the range over 256 steps and stop at 255. The real 0.5 lies three quarters up
    // from -1 to 1, and 0.75 * 256 = 192, where 255 steps would give 191.25. Where minimum and
    // maximum are equal no division is possible; 5 gives 0 and 6 gives 1. Both integer widths
    // carry the same data type, so for three cells it is the data length, 6 or 12 bytes, that sets
    // them apart.
    const Case cases[] = {
        {"16-bit integers",
         "integer",
         Int16Cells({-100, 0, 100}),
         "min. value  : -100\r\nmax. value  : 100\r\n",
         {0, 128, 255}},
        {"32-bit integers the program once wrote",
         "integer",
         legacy,
         "min. value  : 0\r\nmax. value  : 200\r\n",
         {0, 128, 255}},
        {"reals", "real", reals, "min. value  : -1\r\nmax. value  : 1\r\n", {0, 192, 255}},
        {"an empty range",
         "integer",
         Int16Cells({5, 5, 6}),
         "min. value  : 5\r\nmax. value  : 5\r\n",
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The same two files are overwritten for each case, so a reader must take the type and
        // range from the documentation now on disk.
        Idrisi("typed", 3, 1, c.type, c.cells, c.range);
        TbmRead reader;
        ASSERT_TRUE(reader.OpenFile(File("typed.rst")));
        ASSERT_TRUE(reader.OpenKind()) << reader.ErrorText();
        std::vector<uint8_t> row = Row(reader);
        ASSERT_TRUE(reader.ReadRow(0, row));
        // Three one-byte pixels leave a padding byte when rows are rounded up to four, so the row
        // is cut to its pixels before the comparison.
        row.resize(3);
        EXPECT_EQ(row, c.indices);
    }
}

TEST_F(TbmReadTest, IdrisiColourCellsAreDeliveredAsStored) {
    Idrisi("colour", 2, 2, "rgb24", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12));
    TbmRead reader;
    ASSERT_TRUE(reader.OpenFile(File("colour.rst")));
    ASSERT_TRUE(reader.OpenKind());
    EXPECT_EQ(reader.BitsPerPixel(), 24);
    // Two pixels take 6 bytes, rounded up to a multiple of four.
    EXPECT_EQ(reader.RowLength(), 8);
    std::vector<uint8_t> row = Row(reader);
    ASSERT_TRUE(reader.ReadRow(1, row));
    // Row 1 begins 6 bytes into the data, as the stored rows have no padding. The two zeros at the
    // end are padding the reader must write itself, for the buffer came filled with 0xEE.
    EXPECT_EQ(row, (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 0, 0}));
    // Stored cells are blue, green, red: the bytes 1, 2, 3 make red 3, green 2, blue 1.
    EXPECT_EQ(reader.PixelColour(0, 0), platform::RgbColour(3, 2, 1));
}

TEST_F(TbmReadTest, IdrisiTextImagesAreReadInAnyRowOrder) {
    Write("text.rdc", "data type   : integer\r\nfile type   : ascii\r\ncolumns     : 2\r\nrows        : 3\r\n"
                      "min. value  : 0\r\nmax. value  : 255\r\n");
    Write("text.rst", "0\r\n10\r\n20\r\n30\r\n40\r\n50\r\n");
    TbmRead reader;
    ASSERT_TRUE(reader.OpenFile(File("text.rst")));
    ASSERT_TRUE(reader.OpenKind());
    std::vector<uint8_t> row = Row(reader);
    // Text lines cannot be found by a computed offset, so the order tries a start at the last row,
    // a step back, a step on and the same row again.
    for (const int wanted : {2, 0, 1, 1}) {
        SCOPED_TRACE(wanted);
        ASSERT_TRUE(reader.ReadRow(wanted, row));
        EXPECT_EQ(row[0], ab_RST::PaletteIndexOf(wanted * 20, 0, 255));
        EXPECT_EQ(row[1], ab_RST::PaletteIndexOf(wanted * 20 + 10, 0, 255));
    }
}

TEST_F(TbmReadTest, ImagesWhoseCellsRunPastTheirFileDoNotOpen) {
    struct Case {
        const char* label;
        std::string doc, cells;
    };
    // The sizes claim 10000 bytes against 50, 16 lines against 2, nothing at all, and 4 * 10^18
    // cells, a product that overflows 32-bit arithmetic and must not wrap round to something that
    // seems to fit.
    const Case cases[] = {
        {"too few bytes", "columns : 100\r\nrows : 100\r\nfile type : binary\r\n", std::string(50, '\0')},
        {"too few lines", "columns : 4\r\nrows : 4\r\nfile type : ascii\r\n", "1\r\n2\r\n"},
        {"no size", "data type : byte\r\n", std::string(50, '\0')},
        {"a huge size", "columns : 2000000000\r\nrows : 2000000000\r\nfile type : binary\r\n",
         std::string(8, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Write("bad.rdc", c.doc);
        TbmRead reader;
        // OpenFile still succeeds here; the size check belongs to OpenKind, which must also leave
        // a text that says why it failed.
        ASSERT_TRUE(reader.OpenFile(Write("bad.rst", c.cells)));
        EXPECT_FALSE(reader.OpenKind());
        EXPECT_FALSE(reader.ErrorText().empty());
    }
    // A data file without its documentation does not open either.
    std::filesystem::remove(File("bad.rdc"));
    TbmRead reader;
    ASSERT_TRUE(reader.OpenFile(File("bad.rst")));
    EXPECT_FALSE(reader.OpenKind());
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // Once the image cannot be opened, the extent and the bitmap must fail as well instead of
    // falling back to some default size.
    EXPECT_FALSE(reader.GetExtent(xmin, ymin, xmax, ymax));
    QImage image;
    EXPECT_FALSE(reader.LoadInto(image));
}

TEST_F(TbmReadTest, OrthophotoRowsAreSamplesTimesBytesLongAndComeAsBlueGreenRed) {
    for (const bool grey : {true, false}) {
        SCOPED_TRACE(grey ? "black and white" : "colour");
        doqfixture::Spec spec;
        spec.blackAndWhite = grey;
        TbmRead reader;
        ASSERT_TRUE(reader.OpenFile(doqfixture::Write(File("o.doq"), spec)));
        ASSERT_TRUE(reader.OpenKind()) << reader.ErrorText();
        EXPECT_EQ(reader.BitsPerPixel(), grey ? 8 : 24);
        EXPECT_DOUBLE_EQ(reader.MetresPerPixel(), 2);
        std::vector<uint8_t> row = Row(reader);
        // Reading row 3 before row 0 shows that a row's position is worked out from its number and
        // does not depend on reading in order.
        for (const int y : {3, 0}) {
            ASSERT_TRUE(reader.ReadRow(y, row));
            for (int x = 0; x < spec.width; ++x) {
                if (grey) {
                    EXPECT_EQ(row[x], doqfixture::Sample(x, y, 0));
                } else {
                    // Sample band 0 is red and band 2 blue, while delivered rows put blue first,
                    // so the bands appear swapped here.
                    EXPECT_EQ(row[3 * x], doqfixture::Sample(x, y, 2));
                    EXPECT_EQ(row[3 * x + 2], doqfixture::Sample(x, y, 0));
                }
            }
        }
        // The height is one past the last row; both it and -1 must be refused.
        EXPECT_FALSE(reader.ReadRow(spec.height, row));
        EXPECT_FALSE(reader.ReadRow(-1, row));
        const uint8_t last = doqfixture::Sample(spec.width - 1, spec.height - 1, 0);
        // The last pixel ends the image data, so an error in the header length or row length would
        // show here. A grey image has its single band in red too.
        EXPECT_EQ(platform::RedOf(reader.PixelColour(spec.width - 1, spec.height - 1)), last);
    }
    doqfixture::Spec spec;
    const std::string bytes = doqfixture::Bytes(spec);
    TbmRead cut;
    // One byte short is already too short: the file must be refused on opening, not when its last
    // row is read.
    ASSERT_TRUE(cut.OpenFile(Write("cut.doq", bytes.substr(0, bytes.size() - 1))));
    EXPECT_FALSE(cut.OpenKind());
}

TEST_F(TbmReadTest, LoadingGivesTheBitmapThePixelsAndPaletteOfEachKind) {
    testsupport::QtTestApp();
    // An 8-bit palette TIFF.
    rasterfixtures::TiffSpec palette;
    palette.width = 5;
    palette.height = 3;
    palette.bits = 8;
    palette.samples = 1;
    palette.photometric = 3;
    palette.sample = [](int x, int y, int) -> uint32_t { return x + 5 * y; };
    // A TIFF colour map holds all reds, then all greens, then all blues, as 16-bit values.
    // Multiplying by 257 spreads 0..255 over 0..65535, so index i means red i, green 255 - i and
    // blue 0.
    for (int i = 0; i < 256; ++i)
        palette.colourMap.push_back(static_cast<uint16_t>(i * 257));
    for (int i = 0; i < 256; ++i)
        palette.colourMap.push_back(static_cast<uint16_t>((255 - i) * 257));
    for (int i = 0; i < 256; ++i)
        palette.colourMap.push_back(0);
    ASSERT_TRUE(rasterfixtures::WriteTiff(File("palette.tif"), palette));
    // A 1-bit TIFF whose 0 is white.
    rasterfixtures::TiffSpec mono;
    // Ten 1-bit pixels need a second byte in each row, so the unpacking has to cross a byte
    // boundary.
    mono.width = 10;
    mono.height = 2;
    mono.bits = 1;
    mono.samples = 1;
    mono.photometric = 0;
    mono.sample = [](int x, int, int) -> uint32_t { return x < 3 ? 1 : 0; };
    ASSERT_TRUE(rasterfixtures::WriteTiff(File("mono.tif"), mono));
    ASSERT_TRUE(rasterfixtures::WritePatternTiff(File("colour.tif"), 7, 4));
    doqfixture::Spec doq;
    doqfixture::Write(File("o.doq"), doq);

    struct Case {
        const char* file;
        QImage::Format format;
        std::function<QRgb(int x, int y)> colour;
    };
    const Case cases[] = {
        {"palette.tif", QImage::Format_Indexed8,
         [](int x, int y) { return qRgb(x + 5 * y, 255 - x - 5 * y, 0); }},
        {"mono.tif", QImage::Format_Mono,
         [](int x, int) { return x < 3 ? qRgb(0, 0, 0) : qRgb(255, 255, 255); }},
        {"colour.tif", QImage::Format_RGB888, rasterfixtures::PatternColour},
        {"o.doq", QImage::Format_RGB888,
         [](int x, int y) {
             return qRgb(doqfixture::Sample(x, y, 0), doqfixture::Sample(x, y, 1),
                         doqfixture::Sample(x, y, 2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TbmRead reader;
        ASSERT_TRUE(reader.OpenFile(File(c.file)));
        QImage bitmap;
        // LoadInto is called straight after OpenFile, so it has to open the kind by itself.
        ASSERT_TRUE(reader.LoadInto(bitmap)) << reader.ErrorText();
        EXPECT_EQ(bitmap.format(), c.format);
        // Setting the top byte on both sides leaves alpha out of the comparison. The first
        // difference ends the test, which spares a message for every further pixel.
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                ASSERT_EQ(bitmap.pixel(x, y) | 0xFF000000u, c.colour(x, y) | 0xFF000000u) << x << "," << y;
    }

    // Aborted before it starts, loading does nothing.
    ProgressStart(nullptr, "Load", 1);
    // The flag belongs to the progress window, so ProgressStart has to come first, and
    // ProgressClose after the load keeps the abort from reaching later work.
    ProgressWindow()->aborted = true;
    TbmRead reader;
    ASSERT_TRUE(reader.OpenFile(File("colour.tif")));
    QImage untouched(2, 2, QImage::Format_RGB32);
    EXPECT_FALSE(reader.LoadInto(untouched));
    ProgressClose();
    // The file is 7 pixels wide, so a width of 2 means the caller's bitmap was not replaced.
    EXPECT_EQ(untouched.width(), 2);
}

TEST_F(TbmReadTest, TheBitmapInfoHasThePaletteOfTiffAndIdrisiImagesOnly) {
    Idrisi("bytes", 4, 1, "byte", std::string(4, '\0'));
    doqfixture::Spec grey;
    grey.blackAndWhite = true;
    doqfixture::Write(File("grey.doq"), grey);
    ASSERT_TRUE(rasterfixtures::WritePatternTiff(File("colour.tif"), 3, 2));
    rasterfixtures::TiffSpec mono;
    mono.width = 3;
    mono.height = 2;
    mono.bits = 1;
    mono.samples = 1;
    mono.photometric = 1;
    mono.sample = [](int, int, int) -> uint32_t { return 0; };
    ASSERT_TRUE(rasterfixtures::WriteTiff(File("mono.tif"), mono));
    struct Case {
        const char* file;
        size_t bytes;
        int bits;
        bool palette;
    };
    // The sizes are the 40-byte header plus four bytes a colour: 40 + 256 * 4 = 1064 for 8 bits,
    // 40 + 2 * 4 = 48 for 1 bit, and no table for 24 bits. The grey orthophoto gets room for its
    // table, but the entries stay zero.
    const Case cases[] = {{"bytes.rst", 1064, 8, true},
                          {"grey.doq", 1064, 8, false},
                          {"colour.tif", 40, 24, false},
                          {"mono.tif", 48, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TbmRead reader;
        ASSERT_TRUE(reader.OpenFile(File(c.file)));
        ASSERT_TRUE(reader.OpenKind());
        const std::vector<uint8_t> info = reader.MakeBitmapInfo();
        // The size is asserted before the header is decoded, since FromBytes gets a bare pointer
        // without a length.
        ASSERT_EQ(info.size(), c.bytes);
        const TbitmapInfoHeader header = TbitmapInfoHeader::FromBytes(info.data());
        EXPECT_EQ(header.size, 40u);
        EXPECT_EQ(header.bitCount, c.bits);
        // The height is positive, which in a Windows bitmap header means rows stored from the
        // bottom up.
        EXPECT_EQ(header.height, reader.Height());
        EXPECT_EQ(header.xPixelsPerMetre, 10000);
        if (c.bytes > 40) {
            // The last entry: white in the grey and black-and-white palettes, blue first.
            const uint8_t* last = info.data() + c.bytes - 4;
            EXPECT_EQ(last[0], c.palette ? 255 : 0);
        }
    }
}

TEST_F(TbmReadTest, APaletteFileGivesTheColoursOfIdrisiImages) {
    // The colours begin after 18 leading bytes, whose content does not matter here, and follow as
    // 256 triples of red, green and blue.
    std::string palette(18, 'h');
    for (int i = 0; i < 256; ++i) {
        palette += static_cast<char>(i);
        palette += static_cast<char>(0);
        palette += static_cast<char>(255 - i);
    }
    Write("colours.smp", palette);
    Idrisi("bytes", 2, 1, "byte", std::string("\x00\x0A", 2), "min. value  : 0\r\nmax. value  : 255\r\n");
    TbmRead reader;
    reader.LoadPaletteFile(File("colours.smp"));
    ASSERT_TRUE(reader.OpenFile(File("bytes.rst")));
    // Cell 10 has index 10 in the range 0 to 255, and entry 10 of the file is 10, 0, 255 - 10 =
    // 245. The palette was loaded before the image was opened and must survive the opening.
    EXPECT_EQ(reader.PixelColour(1, 0), platform::RgbColour(10, 0, 245));
    TbmRead grey;
    grey.LoadPaletteFile(File("missing.smp"));
    // A missing palette file leaves 256 grey triples, 768 bytes, so entry 9 holds 9.
    EXPECT_EQ(grey.Palette().size(), 768u);
    EXPECT_EQ(grey.Palette()[3 * 9], 9);
}

TEST_F(TbmReadTest, SavingAnIdrisiImageWritesItsDocumentationAndNoOtherCalibration) {
    QImage picture(4, 3, QImage::Format_RGB888);
    picture.fill(qRgb(1, 2, 3));
    for (const int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        TbmRead writer;
        ASSERT_TRUE(writer.SaveBitmap(picture, File("saved.rst"), 100, 200, 104, 203, 1, mode));
        // The cells take 4 * 3 pixels * 3 bytes = 36. A row of 12 bytes is already a multiple of
        // four, so this size says nothing about padding.
        EXPECT_EQ(m_folder.read("saved.rst").size(), 36u);
        EXPECT_NE(m_folder.read("saved.rdc").find("max. Y      : 203.0000000"), std::string::npos);
    }
    TbmRead reader;
    ASSERT_TRUE(reader.OpenFile(File("saved.rst")));
    EXPECT_EQ(reader.PixelColour(3, 2), platform::RgbColour(1, 2, 3));
}

TEST_F(TbmReadTest, SavingATiffByModeWritesTagsOrAWorldFile) {
    QImage picture(6, 4, QImage::Format_RGB888);
    picture.fill(qRgb(9, 8, 7));
    TbmRead tagged;
    ASSERT_TRUE(tagged.SaveBitmap(picture, File("geo.tif"), 1000, 2000, 1012, 2008, 2, TbmRead::SaveGeoTiff));
    EXPECT_FALSE(Exists("geo.tfw"));
    af_Tiff::TgeoTiff geo;
    double pixelSize = 0, topY = 0, leftX = 0;
    ASSERT_TRUE(geo.ReadTags(File("geo.tif"), pixelSize, topY, leftX));
    EXPECT_DOUBLE_EQ(leftX, 1000);
    // The tags keep the top left corner, so the position read back is the maximum y, 2008, and not
    // the 2000 of the lower edge.
    EXPECT_DOUBLE_EQ(topY, 2008);
    EXPECT_DOUBLE_EQ(pixelSize, 2);

    TbmRead world;
    ASSERT_TRUE(
        world.SaveBitmap(picture, File("world.tif"), 1000, 2000, 1012, 2008, 2, TbmRead::SaveWorldFile));
    EXPECT_TRUE(Exists("world.tfw"));
    // The world file is the one place for the position in this mode; the TIFF itself must carry no
    // tags.
    EXPECT_FALSE(geo.ReadTags(File("world.tif"), pixelSize, topY, leftX));
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    EXPECT_TRUE(ReadImageCalibration(File("world.tif"), xmin, ymin, xmax, ymax, 6, 4));
    // A world file has no lower edge of its own: it follows from the top, the pixel size and the
    // height, 2008 - 4 * 2 = 2000, which is why the pixel dimensions are passed in.
    EXPECT_DOUBLE_EQ(ymin, 2000);

    TbmRead trailer;
    ASSERT_TRUE(trailer.SaveBitmap(picture, File("trailer.bmp"), 30, 40, 42, 48, 2, TbmRead::SaveTrailer));
    EXPECT_TRUE(ReadImageCalibration(File("trailer.bmp"), xmin, ymin, xmax, ymax, 6, 4));
    EXPECT_EQ(ImageCalibrationSource, CalibrationTrailer);
    EXPECT_DOUBLE_EQ(xmin, 30);
    EXPECT_DOUBLE_EQ(ymax, 48);
}

TEST_F(TbmReadTest, ATargetOfNoKindWrittenGetsNothing) {
    QImage picture(2, 2, QImage::Format_RGB888);
    picture.fill(Qt::red);
    TbmRead writer;
    // A successful TIFF save first leaves the writer with a kind, which must not carry over to the
    // next target.
    ASSERT_TRUE(writer.SaveBitmap(picture, File("first.tif"), 0, 0, 2, 2, 1, 0));
    Write("x.png", "the old picture");
    // Not TIFF bytes under a name that says PNG.
    EXPECT_FALSE(writer.SaveBitmap(picture, File("x.png"), 0, 0, 2, 2, 1, 0));
    EXPECT_EQ(m_folder.read("x.png"), "the old picture");
    EXPECT_FALSE(writer.ErrorText().empty());
    // No FakeEcw is set up in this test, so an ECW target cannot be written, and no empty file may
    // remain.
    EXPECT_FALSE(writer.SaveBitmap(picture, File("x.ecw"), 0, 0, 2, 2, 1, 0));
    EXPECT_FALSE(Exists("x.ecw"));
}

TEST_F(TbmReadTest, EcwAndJpeg2000ImagesAreReadRowByRowAndWrittenThroughThePlugin) {
    QImage picture(9, 5, QImage::Format_RGB888);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            picture.setPixel(x, y, rasterfixtures::PatternColour(x, y));
    ASSERT_TRUE(ecwfixture::WriteJp2(File("photo.jp2"), picture));
    TbmRead jp2;
    // No FakeEcw exists yet at this point, so JPEG 2000 must open without the plugin that ECW
    // needs.
    ASSERT_TRUE(jp2.OpenFile(File("photo.jp2")));
    ASSERT_TRUE(jp2.OpenKind());
    EXPECT_EQ(jp2.BitsPerPixel(), 24);
    std::vector<uint8_t> row(static_cast<size_t>(jp2.RowLength()));
    ASSERT_TRUE(jp2.ReadRow(3, row));
    EXPECT_EQ(row[3 * 4 + 2], qRed(picture.pixel(4, 3)));
    EXPECT_EQ(row[3 * 4], qBlue(picture.pixel(4, 3)));
    EXPECT_EQ(jp2.PixelColour(8, 4),
              platform::RgbColour(qRed(picture.pixel(8, 4)), qGreen(picture.pixel(8, 4)),
                                  qBlue(picture.pixel(8, 4))));

    TbmRead noPlugin;
    ASSERT_TRUE(noPlugin.OpenFile(Write("scan.ecw", "e")));
    EXPECT_FALSE(noPlugin.OpenKind());
    EXPECT_NE(noPlugin.ErrorText().find("plugin"), std::string::npos);

    // From here on the plugin calls reach this object. The scan.ecw that failed to open above now
    // opens, although its one byte has not changed.
    ecwfixture::FakeEcw fake;
    fake.info.originX = 300;
    fake.info.originY = 700;
    TbmRead ecw;
    ASSERT_TRUE(ecw.OpenFile(File("scan.ecw")));
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    ASSERT_TRUE(ecw.GetExtent(xmin, ymin, xmax, ymax));
    EXPECT_EQ(ImageCalibrationSource, CalibrationHeader);
    EXPECT_DOUBLE_EQ(xmin, 300);
    // The origin is the top left corner, so the lower edge is 700 less the image's height on the
    // ground, 30.
    EXPECT_DOUBLE_EQ(ymin, 670);
    row.assign(static_cast<size_t>(ecw.RowLength()), 0);
    ASSERT_TRUE(ecw.ReadRow(17, row));
    // The pixels delivered here have their column in blue and their row in green, so the two
    // checks tell a wrong column from a wrong row.
    EXPECT_EQ(row[3 * 39], 39);
    EXPECT_EQ(row[3 * 39 + 1], 17);

    TbmRead writer;
    ASSERT_TRUE(writer.SaveBitmap(picture, File("out.ecw"), 50, 60, 68, 70, 2, 1));
    EXPECT_DOUBLE_EQ(fake.lastClient.originX, 50);
    // The origin handed to the plugin is the top edge, the maximum y of 70, not the minimum of 60.
    EXPECT_DOUBLE_EQ(fake.lastClient.originY, 70);
    EXPECT_DOUBLE_EQ(fake.lastClient.cellIncrementX, 2);
    // 135 bytes, without padding: rows of 27 bytes rounded up to four would make 140.
    EXPECT_EQ(fake.compressedRgb.size(), 9u * 5u * 3u);
}

TEST_F(TbmReadTest, AnAbortedSaveLeavesTheOldFile) {
    testsupport::QtTestApp();
    QImage picture(3, 3, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    for (const char* name : {"old.bmp", "old.tif", "old.rst"}) {
        SCOPED_TRACE(name);
        // Each format gets an old file of its own whose bytes are no image, so even a partial
        // write would change what is read back below.
        Write(name, "the old image");
        ProgressStart(nullptr, "Save", 1);
        ProgressWindow()->aborted = true;
        TbmRead writer;
        EXPECT_FALSE(writer.SaveBitmap(picture, File(name), 0, 0, 3, 3, 1, 1));
        ProgressClose();
        EXPECT_EQ(m_folder.read(name), "the old image");
    }
}

} // namespace
