// SPDX-License-Identifier: GPL-3.0-or-later
// The band writer and the TIFF writer of page raster exports.
#include "layout/nPrnRaster.h"

#include "base/nTypes.h"
#include "base/npWait.h"
#include "platform/ByteOrder.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "styles/nEmf.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Renders a page metafile into a bitmap or TIFF file too large to hold in memory at once.
// WriteLargeBitmap checks the request, writes a header, then replays the whole metafile for one
// horizontal band after another on a single reused surface, reduces each band to the wanted depth
// and appends its rows to the file. Header and rows are written in one forward pass, so all sizes
// and offsets are computed beforehand from width, height and depth. Both writers take their row
// lengths and palette from the same helpers, which keeps headers and pixel data in agreement.
constexpr uint64_t kLargestFile = 0xFFFFFFFFull;
// A band's drawing surface holds at most this many bytes.
constexpr int64_t kBandBudget = 41943040;
// Sets both the strip tables in the TIFF header and the size estimate made before writing. It is
// independent of the band height, because rows are stored without gaps between strips.
constexpr int kRowsPerStrip = 13;
constexpr const char* kSoftware = "Kartolo's TIFF file generator";

enum TiffType : uint16_t { TiffShort = 3, TiffLong = 4, TiffText = 2, TiffRational = 5, TiffDouble = 12 };

// One directory entry. The value field holds the value itself when it fits in four bytes,
// otherwise the file offset of the data.
struct TiffEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value; // a short value fills the first two bytes
};

// Gives exactly 40 bytes, cutting or filling with spaces, because the TIFF header places whatever
// follows the two texts at fixed offsets.
std::string Padded(const std::string& text) {
    std::string padded = text.substr(0, 40);
    padded.resize(40, ' ');
    return padded;
}

// Bitmap file rows are rounded up to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes,
// stored as 16.
int64_t BmpBytesPerRow(int bits, int width) {
    return (RasterBytesPerRow(bits, width) + 3) / 4 * 4;
}

// The two bitmap headers take 14 + 40 = 54 bytes, and each palette colour adds 4: 54 + 2 x 4 = 62,
// 54 + 256 x 4 = 1078.
int64_t BmpDataStart(int bits) {
    return bits == 1 ? 62 : bits == 8 ? 1078 : 54;
}

// The band bitmap of the depth from the drawn RGB surface.
QImage BandOfDepth(const QImage& drawn, int bits) {
    // Index 0 is black and 1 is white, as both file headers declare. Threshold conversion picks
    // each pixel on its own, so no dither pattern can break where two bands meet.
    if (bits == 1)
        return drawn.convertToFormat(QImage::Format_Mono, QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                     Qt::ThresholdDither);
    if (bits == 8) {
        const std::vector<QRgb>& palette = RasterPalette();
        return drawn.convertToFormat(QImage::Format_Indexed8, QList<QRgb>(palette.begin(), palette.end()),
                                     Qt::ThresholdDither);
    }
    return drawn;
}

// One row of the band in file order: TIFF takes RGB, the bitmap file BGR; bits past the width of
// a 1-bit row are cleared.
void CopyRow(const QImage& band, int row, int bits, bool rgb, std::vector<uint8_t>& out) {
    // The buffer may be longer than the pixels; clearing it leaves the padding of a bitmap row
    // zero.
    std::fill(out.begin(), out.end(), 0);
    const uchar* line = band.constScanLine(row);
    const int width = band.width();
    // Reads four-byte pixels, so a 24-bit band must still be the RGB32 drawing surface, which
    // BandOfDepth returns unconverted.
    if (bits == 24) {
        const auto* pixels = reinterpret_cast<const QRgb*>(line);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = pixels[x];
            out[3 * x] = static_cast<uint8_t>(rgb ? qRed(pixel) : qBlue(pixel));
            out[3 * x + 1] = static_cast<uint8_t>(qGreen(pixel));
            out[3 * x + 2] = static_cast<uint8_t>(rgb ? qBlue(pixel) : qRed(pixel));
        }
        return;
    }
    const int64_t used = RasterBytesPerRow(bits, width);
    std::copy(line, line + used, out.begin());
    if (bits == 1 && width % 8 != 0)
        out[used - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
}

// The casts to 32 bits rely on the caller having checked the file size. The positive height
// declares rows stored bottom up, which the band loop must follow.
std::vector<uint8_t> BmpHeaderBytes(int bits, int width, int height, int dpi) {
    const int64_t rowBytes = BmpBytesPerRow(bits, width);
    const int64_t dataStart = BmpDataStart(bits);
    platform::ByteWriter out;
    out.U8('B');
    out.U8('M');
    out.U32(static_cast<uint32_t>(dataStart + rowBytes * height));
    out.U32(0);
    out.U32(static_cast<uint32_t>(dataStart));
    out.U32(40);
    out.I32(width);
    out.I32(height);
    out.U16(1);
    out.U16(static_cast<uint16_t>(bits));
    out.U32(0);
    out.U32(static_cast<uint32_t>(rowBytes * height));
    // Dots per inch become dots per metre: 300 / 0.0254 gives 11811.
    const auto perMetre = static_cast<int32_t>(std::lround(dpi / 0.0254));
    out.I32(perMetre);
    out.I32(perMetre);
    out.U32(0);
    out.U32(0);
    if (bits == 1) {
        out.U32(0x000000);
        out.U32(0xFFFFFF);
    } else if (bits == 8) {
        for (const QRgb colour : RasterPalette())
            out.U32(colour & 0xFFFFFF); // blue, green, red, 0
    }
    return out.Bytes();
}

// Draws the image rows [top, top + rows) of the metafile stretched to width x height.
void DrawBand(QImage& surface, Temf& metafile, int top, int width, int height) {
    // The surface still holds the previous band, so it is cleared before drawing.
    surface.fill(Qt::white);
    platform::PainterCanvas canvas(&surface);
    // The target is the full page moved up by top, so image row top lands on surface row 0. With
    // height 1000 and top 400 it runs from -400 to 600, and the surface keeps only its own slice.
    metafile.Play(canvas, platform::CanvasRect{0, -top, width, height - top});
}

} // namespace

// Row length without padding, as TIFF stores it; 10 pixels at 1 bit take 2 bytes. Widening to 64
// bits comes before the arithmetic so that large widths don't overflow.
int64_t RasterBytesPerRow(int bits, int width) {
    if (bits == 1)
        return (static_cast<int64_t>(width) + 7) / 8;
    if (bits == 8)
        return width;
    return 3 * static_cast<int64_t>(width);
}

// An inch is 2540 hundredths of a millimetre: 2480 pixels over 21000 give 300. Only the low 16
// bits are kept, and a missing page width or a zero result falls back to 100.
int RasterDpi(int width, int hundredthMmWidth) {
    if (hundredthMmWidth <= 0)
        return 100;
    const int dpi = static_cast<int>(std::lround(width * 2540.0 / hundredthMmWidth)) & 0xFFFF;
    return dpi == 0 ? 100 : dpi;
}

// A 6 x 6 x 6 colour cube, where the index is 36 red + 6 green + blue, followed by 40 greys from 6
// to 249: 216 + 40 = 256 entries. Built on first use and shared afterwards.
const std::vector<QRgb>& RasterPalette() {
    static const std::vector<QRgb> palette = [] {
        std::vector<QRgb> colours;
        for (int red = 0; red < 6; ++red)
            for (int green = 0; green < 6; ++green)
                for (int blue = 0; blue < 6; ++blue)
                    colours.push_back(qRgb(red * 51, green * 51, blue * 51));
        for (int grey = 1; grey <= 40; ++grey) {
            const int level = std::clamp(static_cast<int>(std::lround(grey * 255.0 / 41)), 0, 255);
            colours.push_back(qRgb(level, level, level));
        }
        return colours;
    }();
    return palette;
}

// Builds everything before the pixels, in this order: 8-byte start, two texts, two resolutions,
// sample sizes at 24 bits, directory, ground data, strip tables, colour map. Offsets are computed
// first and the bytes written after, so a change to one block must be made in both halves.
std::vector<uint8_t> TiffHeaderBytes(const std::string& description, const QImage& bandBitmap, int utmZone,
                                     double metresPerPixel, double bottomY, double leftX, int dpi, int bits,
                                     int height, int width) {
    const int64_t rowBytes = RasterBytesPerRow(bits, width);
    const bool geo = metresPerPixel != 0;
    // 8 + 40 + 40 + 16 = 104; at 24 bits the three 2-byte sample sizes sit there and push the
    // directory to 110.
    const uint32_t directory = bits == 24 ? 110 : 104;
    std::vector<TiffEntry> entries = {
        {254, TiffLong, 1, 0},
        {305, TiffText, 40, 8},
        {270, TiffText, 40, 48},
    };
    if (bits == 1) {
        entries.push_back({258, TiffShort, 1, 1});
        entries.push_back({277, TiffShort, 1, 1});
        entries.push_back({262, TiffShort, 1, 1});
    } else if (bits == 8) {
        entries.push_back({258, TiffShort, 1, 8});
        entries.push_back({262, TiffShort, 1, 3});
    } else {
        entries.push_back({258, TiffShort, 3, 104});
        entries.push_back({277, TiffShort, 1, 3});
        entries.push_back({262, TiffShort, 1, 2});
    }
    for (const TiffEntry& entry : std::initializer_list<TiffEntry>{
             {259, TiffShort, 1, 1},
             {284, TiffShort, 1, 1},
             {256, TiffLong, 1, static_cast<uint32_t>(width)},
             {257, TiffLong, 1, static_cast<uint32_t>(height)},
             {278, TiffShort, 1, kRowsPerStrip},
             {296, TiffShort, 1, 2},
             {282, TiffRational, 1, 88},
             {283, TiffRational, 1, 96},
         })
        entries.push_back(entry);
    // Rounds up, so the last strip may be short: 100 rows make 8 strips, the last with 9 rows.
    const uint32_t strips = static_cast<uint32_t>((height + kRowsPerStrip - 1) / kRowsPerStrip);
    // Counts the entries still to be added, since the offsets behind the directory depend on its
    // final length. Adding an entry below means raising this count.
    const size_t count = entries.size() + (geo ? 3 : 0) + 2 + (bits == 8 ? 1 : 0);
    // At 24 bits without ground data there are 16 entries: 110 + 2 + 192 + 4 = 308.
    const uint32_t ground = directory + 2 + static_cast<uint32_t>(12 * count) + 4;
    if (geo) {
        entries.push_back({33550, TiffDouble, 3, ground});
        entries.push_back({33922, TiffDouble, 6, ground + 24});
        entries.push_back({34735, TiffShort, 16, ground + 72});
    }
    const uint32_t offsetsAt = ground + (geo ? 104 : 0);
    // Each strip needs a 4-byte offset and a 4-byte length. A single strip has both stored
    // directly in its entries, so no tables are written.
    const uint32_t arrays = strips > 1 ? 8 * strips : 0;
    const uint32_t colourMapAt = offsetsAt + arrays;
    const uint32_t dataStart = colourMapAt + (bits == 8 ? 1536 : 0);
    if (strips > 1) {
        entries.push_back({273, TiffLong, strips, offsetsAt});
        entries.push_back({279, TiffLong, strips, offsetsAt + 4 * strips});
    } else {
        entries.push_back({273, TiffLong, 1, dataStart});
        entries.push_back({279, TiffLong, 1, static_cast<uint32_t>(rowBytes * height)});
    }
    if (bits == 8)
        entries.push_back({320, TiffShort, 768, colourMapAt});
    // TIFF wants entries in ascending tag order. Sorting cannot disturb the layout, as each entry
    // already carries its offset.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });

    platform::ByteWriter out;
    // Declares little-endian numbers for the rest of the file.
    out.U16(0x4949);
    out.U16(42);
    out.U32(directory);
    out.Raw(Padded(kSoftware));
    out.Raw(Padded(description));
    const auto resolution = static_cast<uint32_t>(std::lround(dpi * 1000.0));
    for (int twice = 0; twice < 2; ++twice) {
        out.U32(resolution);
        out.U32(1000);
    }
    if (bits == 24)
        for (int sample = 0; sample < 3; ++sample)
            out.U16(8);
    out.U16(static_cast<uint16_t>(entries.size()));
    for (const TiffEntry& entry : entries) {
        out.U16(entry.tag);
        out.U16(entry.type);
        out.U32(entry.count);
        // A lone short occupies the first two bytes of the value field, so it is written as a
        // short and then filled up.
        if (entry.type == TiffShort && entry.count == 1) {
            out.U16(static_cast<uint16_t>(entry.value));
            out.U16(0);
        } else {
            out.U32(entry.value);
        }
    }
    out.U32(0);
    // These blocks must keep the sizes assumed above: 24 bytes of scale, 48 of tie point and 32 of
    // keys, 104 in all.
    if (geo) {
        for (int axis = 0; axis < 3; ++axis)
            out.F64(metresPerPixel);
        // Ties the lower left corner of the image, pixel row height, to leftX and bottomY.
        for (const double value : {0.0, static_cast<double>(height), 0.0, leftX, bottomY, 0.0})
            out.F64(value);
        // Zone 33 gives 32633; a zone of 0 or less marks the system as user-defined.
        const uint16_t system = utmZone > 0 ? static_cast<uint16_t>(32600 + utmZone) : 32767;
        for (const uint16_t key :
             std::array<uint16_t, 16>{1, 1, 0, 3, 1024, 0, 1, 1, 1025, 0, 1, 1, 3072, 0, 1, system})
            out.U16(key);
    }
    if (strips > 1) {
        for (uint32_t strip = 0; strip < strips; ++strip)
            out.U32(static_cast<uint32_t>(dataStart + strip * kRowsPerStrip * rowBytes));
        for (uint32_t strip = 0; strip < strips; ++strip) {
            const int64_t rows = std::min<int64_t>(kRowsPerStrip, height - int64_t(strip) * kRowsPerStrip);
            out.U32(static_cast<uint32_t>(rows * rowBytes));
        }
    }
    if (bits == 8) {
        // All reds come first, then greens, then blues, scaled to 16 bits. Indexes beyond the
        // bitmap's table become black.
        QList<QRgb> table = bandBitmap.colorTable();
        for (int channel = 0; channel < 3; ++channel)
            for (int index = 0; index < 256; ++index) {
                const QRgb colour = index < table.size() ? table[index] : 0;
                const int value = channel == 0 ? qRed(colour) : channel == 1 ? qGreen(colour) : qBlue(colour);
                out.U16(static_cast<uint16_t>(value * 256));
            }
    }
    return out.Bytes();
}

// Returns the bytes per row that the caller must append directly after the header, or -1 when
// writing fails.
int64_t WriteTiffHeader(int handle, const std::string& description, const QImage& bandBitmap, int utmZone,
                        double metresPerPixel, double bottomY, double leftX, int dpi, int bits, int height,
                        int width) {
    const std::vector<uint8_t> bytes = TiffHeaderBytes(description, bandBitmap, utmZone, metresPerPixel,
                                                       bottomY, leftX, dpi, bits, height, width);
    if (!platform::WriteHandle(handle, bytes.data(), static_cast<int64_t>(bytes.size())))
        return -1;
    return RasterBytesPerRow(bits, width);
}

// Keeps the page's proportions: 21000 x 29700 at width 1000 gives 1414. A page without width gives
// 0, which the caller rejects.
int RasterHeightOf(const Temf& metafile, int width) {
    const int pageWidth = metafile.Metafile().HundredthMmWidth();
    if (pageWidth <= 0)
        return 0;
    return static_cast<int>(
        std::lround(static_cast<double>(metafile.Metafile().HundredthMmHeight()) / pageWidth * width));
}

// NotHandled means the file type, width or depth is not one for this writer, and message stays
// untouched, as it does on Aborted. Failed comes with a message.
TlargeBitmap WriteLargeBitmap(const std::string& file, int bits, int width, double metresPerPixel,
                              double bottomY, double leftX, Temf& metafile, std::string& message) {
    const int32_t type = FileTypeOf(file);
    const bool tiff = type == 4;
    if ((type != 3 && !tiff) || width <= 1 || (bits != 1 && bits != 8 && bits != 24))
        return TlargeBitmap::NotHandled;
    const int height = RasterHeightOf(metafile, width);
    if (height < 1) {
        message = file + ": the page has no size to draw";
        return TlargeBitmap::Failed;
    }
    // The largest fixed part is an 8-bit header with ground data, 1978 bytes, so 2048 covers it;
    // each strip adds 8.
    const int64_t fileRow = tiff ? RasterBytesPerRow(bits, width) : BmpBytesPerRow(bits, width);
    // The header is at most a few kilobytes; the strip tables grow with the rows.
    const uint64_t header = tiff ? 2048 + 8 * (uint64_t(height) / kRowsPerStrip + 1) : BmpDataStart(bits);
    // Both formats store sizes and offsets in 32 bits. The check is made in 64 bits, before any of
    // the narrowing casts.
    if (header + uint64_t(fileRow) * uint64_t(height) > kLargestFile) {
        message = file + ": an image of " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels would pass 4 GiB, the largest " + (tiff ? "TIFF" : "bitmap") +
                  " file this writer makes; choose a smaller width";
        return TlargeBitmap::Failed;
    }
    // Four bytes a pixel on the surface: width 10000 gives bands of 1048 rows. At least one row is
    // kept however wide the image is.
    const int bandHeight =
        static_cast<int>(std::clamp<int64_t>(kBandBudget / (int64_t(width) * 4), 1, height));
    QImage surface(width, bandHeight, QImage::Format_RGB32);
    if (surface.isNull()) {
        message = file + ": no memory for a band of the image";
        return TlargeBitmap::Failed;
    }
    const int dpi = RasterDpi(width, metafile.Metafile().HundredthMmWidth());

    platform::StagedFile staged;
    if (!staged.Open(file)) {
        message = file + ": the file cannot be made";
        return TlargeBitmap::Failed;
    }
    const TprogressScope progress("Processing large bitmap", 100);
    bool written = true;
    if (tiff) {
        // The one-pixel image serves only to carry the colour table of the chosen depth.
        written = WriteTiffHeader(staged.Handle(), "", BandOfDepth(QImage(1, 1, QImage::Format_RGB32), bits),
                                  -1, metresPerPixel, bottomY, leftX, dpi, bits, height, width) >= 0;
    } else {
        const std::vector<uint8_t> bytes = BmpHeaderBytes(bits, width, height, dpi);
        written = platform::WriteHandle(staged.Handle(), bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    std::vector<uint8_t> row(static_cast<size_t>(fileRow));
    int done = 0;
    while (written && done < height) {
        // The last band may be shorter than the surface. For a bitmap of 2500 rows in bands of
        // 1048, the tops are 1452, 404 and 0, with 1048, 1048 and 404 rows.
        const int rows = std::min(bandHeight, height - done);
        // TIFF rows go top down; the bitmap file's go bottom up, so its bands start at the bottom.
        const int top = tiff ? done : height - done - rows;
        DrawBand(surface, metafile, top, width, height);
        const QImage band = BandOfDepth(surface, bits);
        for (int index = 0; index < rows && written; ++index) {
            // Counts back from rows, not from the surface height, because a short last band fills
            // only the upper part that belongs to it.
            const int line = tiff ? index : rows - 1 - index;
            CopyRow(band, line, bits, tiff, row);
            written = platform::WriteHandle(staged.Handle(), row.data(), fileRow);
            // Progress is reported after each row; a false result means stop, and the staged
            // output is abandoned.
            if (!ProgressFraction(done + index + 1, height)) {
                staged.Abandon();
                return TlargeBitmap::Aborted;
            }
        }
        done += rows;
    }
    // Commit is reached only when the header and every row were written.
    if (!written || !staged.Commit()) {
        message = file + ": the image could not be written";
        return TlargeBitmap::Failed;
    }
    return TlargeBitmap::Written;
}
