// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/af_Tiff.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>

using af_Tiff::TreadTiff;
using rasterfixtures::PatternColour;

namespace {

class TiffReaderTest : public rasterfixtures::InTempFolderTest {
protected:
    // Every pixel of every row against the pattern, as blue, green, red.
    static void ExpectPatternRows(TreadTiff& reader) {
        for (int y = 0; y < reader.Height(); ++y) {
            const auto row = reader.ReadLine(y);
            ASSERT_EQ(static_cast<int64_t>(row.size()), int64_t{reader.Width()} * 3) << "row " << y;
            for (int x = 0; x < reader.Width(); ++x) {
                const QRgb expected = PatternColour(x, y);
                const uint8_t* pixel = row.data() + 3 * x;
                ASSERT_EQ(qRgb(pixel[2], pixel[1], pixel[0]), expected) << "pixel " << x << ", " << y;
            }
        }
    }

    std::string Converted(const std::string& name, const std::vector<std::string>& options) {
        const std::string source = m_folder.file("source.tif");
        if (!FileIsThere(source)) {
            EXPECT_TRUE(rasterfixtures::WritePatternTiff(source, 1000, 600));
        }
        std::vector<std::string> arguments = options;
        arguments.push_back(source);
        arguments.push_back(m_folder.file(name));
        EXPECT_TRUE(rasterfixtures::Run(rasterfixtures::Tool("tiffcp"), arguments).has_value()) << name;
        return m_folder.file(name);
    }
};

// Fixtures converted by tiffcp from one uncompressed image give that image's rows, whatever the
// layout, compression and byte order:
//   tiffcp <options> source.tif <name>
struct LayoutCase {
    const char* name;
    std::vector<std::string> options;
    int planar;
    bool tiled;
};

TEST_F(TiffReaderTest, EveryLayoutGivesTheRowsOfTheSource) {
    REQUIRE_RASTER_TOOL("tiffcp");
    const LayoutCase cases[] = {
        {"strips-lzw.tif", {"-c", "lzw", "-r", "8"}, 1, false},
        {"packbits.tif", {"-c", "packbits"}, 1, false},
        {"one-strip.tif", {"-c", "none", "-r", "600"}, 1, false},
        {"tiles-lzw.tif", {"-c", "lzw", "-t", "-w", "256", "-l", "256"}, 1, true},
        {"tiles-deflate.tif", {"-c", "zip", "-t", "-w", "128", "-l", "64"}, 1, true},
        {"planes.tif", {"-p", "separate", "-c", "lzw"}, 2, false},
        {"planes-tiles.tif", {"-p", "separate", "-t", "-w", "256", "-l", "256"}, 2, true},
        {"big-endian.tif", {"-B", "-c", "lzw"}, 1, false},
    };
    for (const LayoutCase& layout : cases) {
        SCOPED_TRACE(layout.name);
        TreadTiff reader;
        reader.Open(Converted(layout.name, layout.options));
        ASSERT_TRUE(reader.IsOpen()) << reader.ErrorText();
        EXPECT_EQ(reader.Width(), 1000);
        EXPECT_EQ(reader.Height(), 600);
        EXPECT_EQ(reader.BitsPerPixel(), 24);
        EXPECT_EQ(reader.PlanarConfiguration(), layout.planar);
        EXPECT_EQ(reader.TileLength() != 0, layout.tiled);
        ExpectPatternRows(reader);
        // Rows in order decode each block once.
        const int64_t blocks = (600 + reader.RowsPerBlock() - 1) / reader.RowsPerBlock();
        EXPECT_EQ(reader.BlocksDecoded(), blocks);
    }
}

TEST_F(TiffReaderTest, ARowOfTiledImageComesFromItsRowOfTiles) {
    REQUIRE_RASTER_TOOL("tiffcp");
    TreadTiff reader;
    reader.Open(Converted("tiles.tif", {"-c", "lzw", "-t", "-w", "256", "-l", "256"}));
    ASSERT_TRUE(reader.IsOpen()) << reader.ErrorText();
    EXPECT_EQ(reader.TilesAcross(), 4u);
    EXPECT_EQ(reader.RowsPerBlock(), 256u);
    const auto row = reader.ReadLine(300);
    ASSERT_EQ(row.size(), 3000u);
    EXPECT_EQ(reader.LoadedBlock(), 1);
    for (const int x : {0, 255, 256, 511, 768, 999})
        EXPECT_EQ(qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]), PatternColour(x, 300)) << x;
    // Rows of the same tile row need no decoding; another tile row does.
    reader.ReadLine(511);
    EXPECT_EQ(reader.BlocksDecoded(), 1);
    reader.ReadLine(44);
    EXPECT_EQ(reader.LoadedBlock(), 0);
    EXPECT_EQ(reader.BlocksDecoded(), 2);
    EXPECT_TRUE(reader.ReadLine(-1).empty());
    EXPECT_TRUE(reader.ReadLine(600).empty());
}

// JPEG-compressed colour is stored as luminance and colour differences and delivered as colour,
// as GDAL decodes it:
//   tiffcp -c jpeg:90 -r 16 source.tif jpeg.tif
//   gdal_translate -of ENVI -co INTERLEAVE=BIP jpeg.tif jpeg.raw     (red, green, blue of each pixel)
TEST_F(TiffReaderTest, JpegCompressedColourComesAsTheReferenceDecodesIt) {
    REQUIRE_RASTER_TOOL("tiffcp");
    REQUIRE_RASTER_TOOL("gdal_translate");
    const std::string file = Converted("jpeg.tif", {"-c", "jpeg:90", "-r", "16"});
    ASSERT_TRUE(
        rasterfixtures::Run(rasterfixtures::Tool("gdal_translate"),
                            {"-q", "-of", "ENVI", "-co", "INTERLEAVE=BIP", file, m_folder.file("jpeg.raw")})
            .has_value());
    const std::string pixels = m_folder.read("jpeg.raw");
    ASSERT_EQ(pixels.size(), 1000u * 600 * 3);
    TreadTiff reader;
    reader.Open(file);
    ASSERT_TRUE(reader.IsOpen()) << reader.ErrorText();
    EXPECT_EQ(reader.Photometric(), PHOTOMETRIC_YCBCR);
    for (const int y : {0, 15, 16, 299, 599}) {
        const auto row = reader.ReadLine(y);
        ASSERT_EQ(row.size(), 3000u);
        for (int x = 0; x < 1000; ++x)
            for (int channel = 0; channel < 3; ++channel)
                ASSERT_EQ(row[3 * x + 2 - channel],
                          static_cast<uint8_t>(pixels[(y * 1000 + x) * 3 + channel]))
                    << x << ", " << y << " channel " << channel;
    }
}

struct PaletteCase {
    const char* label;
    int bits;
    int photometric;
    std::vector<uint16_t> map;                       // red, green, blue arrays
    std::vector<af_Tiff::TiffPaletteEntry> expected; // the first entries
    size_t entries;
    bool whiteIsZero;
};

std::vector<uint16_t> Ramp(int entries, int scale, int offset = 0) {
    std::vector<uint16_t> map;
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < entries; ++i)
            map.push_back(static_cast<uint16_t>(((i + channel * offset) % entries) * scale));
    return map;
}

TEST_F(TiffReaderTest, PalettesFollowThePhotometricAndTheColourMap) {
    std::vector<uint16_t> darkEntry = Ramp(256, 257);
    darkEntry[1] = 0x0080; // red of entry 1: dark in a 16-bit map, not 128 of 255
    const PaletteCase cases[] = {
        {"8-bit colour map of 8-bit values",
         8,
         PHOTOMETRIC_PALETTE,
         Ramp(256, 1, 10),
         {{0, 10, 20, 0}, {1, 11, 21, 0}, {2, 12, 22, 0}},
         256,
         false},
        {"8-bit colour map of 16-bit values",
         8,
         PHOTOMETRIC_PALETTE,
         Ramp(256, 257, 10),
         {{0, 10, 20, 0}, {1, 11, 21, 0}, {2, 12, 22, 0}},
         256,
         false},
        {"dark entry of a 16-bit map",
         8,
         PHOTOMETRIC_PALETTE,
         darkEntry,
         {{0, 0, 0, 0}, {0, 1, 1, 0}},
         256,
         false},
        {"1 bit, white is zero", 1, PHOTOMETRIC_MINISWHITE, {}, {{255, 255, 255, 0}, {0, 0, 0, 0}}, 2, true},
        {"4 bits, black is zero",
         4,
         PHOTOMETRIC_MINISBLACK,
         {},
         {{0, 0, 0, 0}, {17, 17, 17, 0}, {34, 34, 34, 0}},
         16,
         false},
    };
    for (const PaletteCase& test : cases) {
        SCOPED_TRACE(test.label);
        rasterfixtures::TiffSpec spec;
        spec.width = 20;
        spec.height = 4;
        spec.bits = test.bits;
        spec.samples = 1;
        spec.photometric = test.photometric;
        spec.colourMap = test.map;
        spec.sample = [&](int x, int, int) { return static_cast<uint32_t>(x % (1 << test.bits)); };
        const std::string file = m_folder.file("palette.tif");
        ASSERT_TRUE(rasterfixtures::WriteTiff(file, spec));
        TreadTiff reader;
        reader.Open(file);
        ASSERT_TRUE(reader.IsOpen()) << reader.ErrorText();
        EXPECT_EQ(reader.BitsPerPixel(), test.bits);
        EXPECT_EQ(reader.WhiteIsZero(), test.whiteIsZero);
        ASSERT_EQ(reader.Palette().size(), test.entries);
        for (size_t i = 0; i < test.expected.size(); ++i)
            EXPECT_EQ(reader.Palette()[i], test.expected[i]) << "entry " << i;
        // Palette rows come as stored: entry numbers, the first pixel in the high bits.
        const auto row = reader.ReadLine(1);
        ASSERT_EQ(static_cast<int>(row.size()), (20 * test.bits + 7) / 8);
        EXPECT_EQ(row[0], test.bits == 8 ? 0 : test.bits == 4 ? 0x01 : 0x55);
    }
}

// A 48-bit image whose largest sample (rows and edges that the search leaves out aside) is 4095.
rasterfixtures::TiffSpec FortyEightBits(uint16_t largest) {
    rasterfixtures::TiffSpec spec;
    spec.width = 8;
    spec.height = 8;
    spec.bits = 16;
    spec.samples = 3;
    spec.sample = [largest](int x, int y, int s) -> uint32_t {
        if (y == 0)
            return 60000; // left out: a row that is not searched
        if (x == 3 && y == 4)
            return s == 0 ? largest : s == 1 ? (largest + 1) / 2 : 32500; // 32500: the ignored band
        return 1000;
    };
    return spec;
}

TEST_F(TiffReaderTest, FortyEightBitSamplesAreScaledByTheLargest) {
    const std::string file = m_folder.file("deep.tif");
    ASSERT_TRUE(rasterfixtures::WriteTiff(file, FortyEightBits(4095)));
    TreadTiff reader;
    reader.Open(file);
    ASSERT_TRUE(reader.IsOpen()) << reader.ErrorText();
    EXPECT_TRUE(reader.Is48Bit());
    EXPECT_EQ(reader.BitsPerPixel(), 48);
    EXPECT_EQ(reader.DeliveredBits(), 24);
    EXPECT_EQ(reader.MaxSampleValue(), 4095);
    const auto row = reader.ReadLine(4);
    ASSERT_EQ(row.size(), 24u);
    // Blue, green, red of pixel 3: 32500 beyond the largest stays white, 2048 is round(127.5).
    EXPECT_EQ(row[9], 255);
    EXPECT_EQ(row[10], 128);
    EXPECT_EQ(row[11], 255);
    EXPECT_EQ(row[0], 62); // 1000 / 4095 x 255
    // A sample above the largest (in the first row) does not wrap round.
    EXPECT_EQ(reader.ReadLine(0)[0], 255);
    EXPECT_TRUE(FileIsThere(m_folder.file("deep.max")));
}

TEST_F(TiffReaderTest, LargestSampleIsKeptPerImageNotPerName) {
    testsupport::TempFolder other;
    const std::string first = m_folder.file("sheet.tif");
    const std::string second = other.file("sheet.tif");
    ASSERT_TRUE(rasterfixtures::WriteTiff(first, FortyEightBits(4095)));
    ASSERT_TRUE(rasterfixtures::WriteTiff(second, FortyEightBits(1500)));
    // Written an hour ago, so that writing it again below changes its time for certain.
    std::filesystem::last_write_time(first, std::filesystem::last_write_time(first) - std::chrono::hours(1));
    TreadTiff reader;
    reader.Open(first);
    EXPECT_EQ(reader.MaxSampleValue(), 4095);
    reader.Open(second);
    EXPECT_EQ(reader.MaxSampleValue(), 1500);
    // The cache holds the value in its first two bytes.
    const std::string cache = m_folder.read("sheet.max");
    ASSERT_GE(cache.size(), 2u);
    EXPECT_EQ(platform::ReadU16LE(reinterpret_cast<const uint8_t*>(cache.data())), 1500);
    reader.Open(first);
    EXPECT_EQ(reader.MaxSampleValue(), 4095);
    // The same image written anew (same name, same size) is measured anew.
    ASSERT_TRUE(rasterfixtures::WriteTiff(first, FortyEightBits(3000)));
    reader.Open(first);
    EXPECT_EQ(reader.MaxSampleValue(), 3000);
}

TEST_F(TiffReaderTest, SixteenBitGreyBecomesScaledGreyPixels) {
    rasterfixtures::TiffSpec spec;
    spec.width = 6;
    spec.height = 6;
    spec.bits = 16;
    spec.samples = 1;
    spec.photometric = PHOTOMETRIC_MINISBLACK;
    spec.sample = [](int x, int, int) -> uint32_t { return x * 400; };
    const std::string file = m_folder.file("grey16.tif");
    ASSERT_TRUE(rasterfixtures::WriteTiff(file, spec));
    TreadTiff reader;
    reader.Open(file);
    EXPECT_TRUE(reader.Is16BitGrey());
    EXPECT_EQ(reader.BitsPerPixel(), 24);
    // Samples 1 to 4 are searched: the largest is 1600.
    EXPECT_EQ(reader.MaxSampleValue(), 1600);
    const auto row = reader.ReadLine(3);
    ASSERT_EQ(row.size(), 18u);
    for (int x = 0; x < 6; ++x) {
        const int expected = std::min(255, static_cast<int>(std::nearbyint(x * 400 / 1600.0 * 255)));
        EXPECT_EQ(row[3 * x], expected) << x;
        EXPECT_EQ(row[3 * x + 1], expected);
        EXPECT_EQ(row[3 * x + 2], expected);
    }
}

TEST_F(TiffReaderTest, FilesThatAreNoTiffLeaveTheReaderEmpty) {
    for (const char* bytes : {"", "not a tiff at all", "II*\0\x08\0\0\0"}) {
        const std::string file =
            m_folder.write("bad.tif", std::string(bytes, bytes[0] == 'I' ? 8 : std::strlen(bytes)));
        TreadTiff reader;
        reader.Open(file);
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(reader.Width(), 0);
        EXPECT_EQ(reader.Height(), 0);
        EXPECT_TRUE(reader.ReadLine(0).empty());
        EXPECT_NE(reader.ErrorText().find(file), std::string::npos) << reader.ErrorText();
    }
    TreadTiff missing;
    missing.Open(m_folder.file("missing.tif"));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.FileName(), m_folder.file("missing.tif"));
}

// A header that claims one LZW strip of 60000 x 60000 colour pixels in a file of 300 bytes.
std::string HugeStripTiff() {
    platform::ByteWriter out;
    out.Raw("II*\0", 4);
    out.U32(8);
    const std::vector<std::array<uint32_t, 3>> entries = {{256, 4, 60000}, {257, 4, 60000}, {258, 3, 8},
                                                          {259, 3, 5},     {262, 3, 2},     {273, 4, 200},
                                                          {277, 3, 3},     {278, 4, 60000}, {279, 4, 100}};
    out.U16(static_cast<uint16_t>(entries.size()));
    for (const auto& [tag, type, value] : entries) {
        out.U16(static_cast<uint16_t>(tag));
        out.U16(static_cast<uint16_t>(type));
        out.U32(1);
        if (type == 3) {
            out.U16(static_cast<uint16_t>(value));
            out.U16(0);
        } else {
            out.U32(value);
        }
    }
    out.U32(0);
    out.Zeros(300 - out.Size());
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

TEST_F(TiffReaderTest, BlocksLargerThanTheFileCanHoldAreRefusedAtOpen) {
    TreadTiff reader;
    reader.Open(m_folder.write("huge.tif", HugeStripTiff()));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_NE(reader.ErrorText().find("larger than the file"), std::string::npos) << reader.ErrorText();
}

} // namespace

namespace {

// A little-endian TIFF written field by field: one directory of the entries (tag, type, count
// and a value or an offset), whatever bytes follow at their offsets, padded with zeros to the
// size.
struct TiffEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;
};

std::string HandMadeTiff(const std::vector<TiffEntry>& entries, size_t size,
                         const std::vector<std::pair<size_t, std::string>>& blocks = {}) {
    platform::ByteWriter out;
    out.Raw("II*\0", 4);
    out.U32(8);
    out.U16(static_cast<uint16_t>(entries.size()));
    for (const TiffEntry& entry : entries) {
        out.U16(entry.tag);
        out.U16(entry.type);
        out.U32(entry.count);
        if (entry.type == 3 && entry.count == 1) {
            out.U16(static_cast<uint16_t>(entry.value));
            out.U16(0);
        } else {
            out.U32(entry.value);
        }
    }
    out.U32(0);
    std::string bytes(out.Bytes().begin(), out.Bytes().end());
    bytes.resize(size, '\0');
    for (const auto& [offset, block] : blocks)
        bytes.replace(offset, block.size(), block);
    return bytes;
}

// A 64 x 64 grey image of one strip of the byte count at the offset, compressed as given.
std::string OneStripGrey(uint32_t offset, uint32_t byteCount, uint16_t compression, size_t size,
                         const std::string& strip = "") {
    return HandMadeTiff({{256, 3, 1, 64},
                         {257, 3, 1, 64},
                         {258, 3, 1, 8},
                         {259, 3, 1, compression},
                         {262, 3, 1, 1},
                         {273, 4, 1, offset},
                         {277, 3, 1, 1},
                         {278, 3, 1, 64},
                         {279, 4, 1, byteCount}},
                        size,
                        strip.empty() ? std::vector<std::pair<size_t, std::string>>{}
                                      : std::vector<std::pair<size_t, std::string>>{{offset, strip}});
}

} // namespace

// What the file cannot hold is refused when it opens, naming the file and the reason: a strip
// past the end of a file cut short, and a small compressed file whose declared pixels would take
// minutes to decode.
TEST_F(TiffReaderTest, FilesThatCannotHoldTheirImageAreRefusedAtOpen) {
    // 20000 x 20000 grey pixels in 1250 LZW strips of 16 rows, each strip 4 bytes: 400 MB from
    // 15 KB.
    constexpr uint32_t strips = 1250;
    std::string offsets, counts;
    for (uint32_t i = 0; i < strips; ++i) {
        platform::ByteWriter offset, count;
        offset.U32(200 + 2 * strips * 4 + 4 * i);
        count.U32(4);
        offsets += std::string(offset.Bytes().begin(), offset.Bytes().end());
        counts += std::string(count.Bytes().begin(), count.Bytes().end());
    }
    const std::string bomb = HandMadeTiff({{256, 4, 1, 20000},
                                           {257, 4, 1, 20000},
                                           {258, 3, 1, 8},
                                           {259, 3, 1, 5},
                                           {262, 3, 1, 1},
                                           {273, 4, strips, 200},
                                           {277, 3, 1, 1},
                                           {278, 3, 1, 16},
                                           {279, 4, strips, 200 + strips * 4}},
                                          200 + 3 * strips * 4, {{200, offsets}, {200 + strips * 4, counts}});
    const struct {
        const char* label;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"strip past the end", OneStripGrey(200, 4096, 1, 300), "strip 1 of 1 lies past the end of the file"},
        {"strip starting past the end", OneStripGrey(5000, 10, 1, 300), "past the end of the file"},
        {"decompression far beyond the file", bomb,
         "381 MB of pixels cannot come from 14 KB of compressed data"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        const std::string file = m_folder.write("refused.tif", each.bytes);
        TreadTiff reader;
        reader.Open(file);
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(reader.ErrorText().rfind(file + ": ", 0), 0u) << reader.ErrorText();
        EXPECT_NE(reader.ErrorText().find(each.reason), std::string::npos) << reader.ErrorText();
    }
    // The same strip within the file opens.
    TreadTiff whole;
    whole.Open(m_folder.write("whole.tif", OneStripGrey(200, 4096, 1, 200 + 4096)));
    EXPECT_TRUE(whole.IsOpen()) << whole.ErrorText();
    EXPECT_EQ(whole.ReadLine(63).size(), 64u);
}

// A strip whose data do not decode names its rows and libtiff's complaint.
TEST_F(TiffReaderTest, AStripThatDoesNotDecodeSaysWhich) {
    const std::string file =
        m_folder.write("garbled.tif", OneStripGrey(200, 64, 5, 264, std::string(64, '\xFF')));
    TreadTiff reader;
    reader.Open(file);
    ASSERT_TRUE(reader.IsOpen()) << reader.ErrorText();
    EXPECT_TRUE(reader.ReadLine(0).empty());
    EXPECT_EQ(reader.ErrorText().rfind(file + ": the strip of rows 1 to 64 cannot be decoded", 0), 0u)
        << reader.ErrorText();
}

// Layouts that convert are shown: grey with alpha as its grey, floating-point grey scaled from
// its smallest to its largest sample; the others are refused at open, naming the layout.
TEST_F(TiffReaderTest, LayoutsThatConvertAreShownAndTheOthersRefusedByName) {
    rasterfixtures::TiffSpec greyAlpha{8, 4, 8, 2, PHOTOMETRIC_MINISBLACK, 16, 1, {}, {}};
    greyAlpha.sample = [](int x, int, int s) { return s == 0 ? 30u * x : 128u; };
    ASSERT_TRUE(rasterfixtures::WriteTiff(m_folder.file("greyalpha.tif"), greyAlpha));
    TreadTiff grey;
    grey.Open(m_folder.file("greyalpha.tif"));
    ASSERT_TRUE(grey.IsOpen()) << grey.ErrorText();
    EXPECT_EQ(grey.DeliveredBits(), 8);
    const auto greyRow = grey.ReadLine(2);
    ASSERT_EQ(greyRow.size(), 8u);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(greyRow[x], 30 * x) << x;
    ASSERT_EQ(grey.Palette().size(), 256u);
    EXPECT_EQ(grey.Palette()[255].red, 255);

    // -1 .. 3 scaled to 0 .. 255 (as gdal_translate -scale does), a NaN shown black.
    const float levels[] = {-1.0f, 0.0f, 1.0f, 3.0f, NAN};
    rasterfixtures::TiffSpec floating{5, 3, 32, 1, PHOTOMETRIC_MINISBLACK, 16, SAMPLEFORMAT_IEEEFP, {}, {}};

    floating.sample = [&](int x, int, int) { return std::bit_cast<uint32_t>(levels[x]); };
    ASSERT_TRUE(rasterfixtures::WriteTiff(m_folder.file("float.tif"), floating));
    TreadTiff scaled;
    scaled.Open(m_folder.file("float.tif"));
    ASSERT_TRUE(scaled.IsOpen()) << scaled.ErrorText();
    const auto floatRow = scaled.ReadLine(1);
    ASSERT_EQ(floatRow.size(), 15u);
    const int expected[] = {0, 64, 128, 255, 0};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(floatRow[3 * x], expected[x]) << x;
        EXPECT_EQ(floatRow[3 * x + 2], expected[x]) << x;
    }

    const struct {
        const char* label;
        int bits, samples, photometric, format;
        const char* layout;
    } refused[] = {
        {"64-bit RGBA", 16, 4, PHOTOMETRIC_RGB, SAMPLEFORMAT_UINT, "images of 4 samples of 16 bits a pixel"},
        {"12-bit grey", 12, 1, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_UINT, "images of 1 sample of 12 bits"},
        {"36-bit colour", 12, 3, PHOTOMETRIC_RGB, SAMPLEFORMAT_UINT, "images of 3 samples of 12 bits"},
        {"many bands", 8, 6, PHOTOMETRIC_MINISBLACK, SAMPLEFORMAT_UINT, "images of 6 samples of 8 bits"},
        {"float colour", 32, 3, PHOTOMETRIC_RGB, SAMPLEFORMAT_IEEEFP,
         "images of 3 samples of 32 floating-point bits"},
        {"CIELab", 8, 3, PHOTOMETRIC_CIELAB, SAMPLEFORMAT_UINT, "images of CIELab colour"},
    };
    for (const auto& each : refused) {
        SCOPED_TRACE(each.label);
        rasterfixtures::TiffSpec spec{4,           4,  each.bits, each.samples, each.photometric, 16,
                                      each.format, {}, {}};
        const std::string file = m_folder.file("layout.tif");
        ASSERT_TRUE(rasterfixtures::WriteTiff(file, spec));
        TreadTiff reader;
        reader.Open(file);
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(reader.ErrorText().rfind(file + ": " + each.layout, 0), 0u) << reader.ErrorText();
        EXPECT_NE(reader.ErrorText().find("are not shown"), std::string::npos) << reader.ErrorText();
    }
}

// Measuring a large image keeps the progress window answering; Abort refuses the image and keeps
// no measurement, so that the next open measures again.
TEST_F(TiffReaderTest, AbortWhileMeasuringRefusesTheImageAndKeepsNothing) {
    testsupport::QtTestApp();
    rasterfixtures::TiffSpec spec{4, 600, 16, 1, PHOTOMETRIC_MINISBLACK, 16, SAMPLEFORMAT_UINT, {}, {}};
    spec.sample = [](int x, int y, int) { return static_cast<uint32_t>(100 * x + y); };
    const std::string file = m_folder.file("tall.tif");
    ASSERT_TRUE(rasterfixtures::WriteTiff(file, spec));
    ProgressStart(nullptr, "Image", 1);
    ProgressWindow()->aborted = true;
    TreadTiff aborted;
    aborted.Open(file);
    ProgressClose();
    EXPECT_FALSE(aborted.IsOpen());
    EXPECT_EQ(aborted.ErrorText(), file + ": reading the image was aborted");
    EXPECT_FALSE(FileIsThere(TempFolder() + "tall.max"));

    TreadTiff measured;
    measured.Open(file);
    ASSERT_TRUE(measured.IsOpen()) << measured.ErrorText();
    EXPECT_EQ(measured.MaxSampleValue(), 100 * 2 + 598);
    EXPECT_TRUE(FileIsThere(TempFolder() + "tall.max"));
}
