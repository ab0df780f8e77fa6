// SPDX-License-Identifier: GPL-3.0-or-later
// Writing bitmaps row by row as LZW-compressed TIFF files.
#include "raster/af_Tiff.h"

#include "platform/DibRows.h"
#include "raster/TiffFile.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

namespace af_Tiff {

namespace {

// Turns rows of a device-independent bitmap into an LZW-compressed TIFF, which takes its final
// place only when complete. The caller sets the size, bit count, palette and position, then calls
// Begin, WriteLine for each row from 0 up, and Finish; WriteBitmap does this for a whole QImage.
// The output goes through libtiff to a handle owned by m_file, which outlives the codec so that
// the position can be added after libtiff is done. A fault on the way passes through Fail, which
// gives up the output and makes later rows and Finish return false.
constexpr uint32_t kRowsPerStrip = 8;
constexpr float kResolution = 300;

} // namespace

// Defined here to keep the TiffFile type local to this file. The constructor and destructor are
// defaulted below it because deleting a Codec needs its full definition.
struct TwriteTiff::Codec {
    std::unique_ptr<tifffile::TiffFile> tiff;
};

TwriteTiff::TwriteTiff() = default;
TwriteTiff::~TwriteTiff() = default;

// Drops the codec before the file whose handle it uses. It returns false so that callers can fail
// and leave in one statement. Later calls to WriteLine and Finish stop at m_failed and keep this
// first message.
bool TwriteTiff::Fail(const std::string& fault) {
    m_error = m_fileName + ": " + fault;
    m_failed = true;
    m_codec.reset();
    m_file.Abandon();
    return false;
}

// Clears what an earlier run left behind, so one object can write several files in turn. The
// `photometric` argument counts only for 4-bit bitmaps without a palette; the other depths settle
// it themselves.
bool TwriteTiff::Begin(const std::string& fileName, int photometric) {
    m_codec.reset();
    m_file.Abandon();
    m_fileName = fileName;
    m_error.clear();
    m_failed = false;
    m_rowsWritten = 0;
    if (width <= 0 || height <= 0)
        return Fail("there is no picture to write");

    uint16_t samples = 1, bits = 8;
    uint16_t photo = static_cast<uint16_t>(photometric);
    switch (bitCount) {
    case 1:
        bits = 1;
        // Only the first palette entry decides: no red in it means that bit 0 is black. Without a
        // palette, bit 0 is white.
        photo =
            !m_palette.empty() && qRed(m_palette[0]) == 0 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE;
        break;
    case 4:
        bits = 4;
        if (!m_palette.empty())
            photo = PHOTOMETRIC_PALETTE;
        break;
    case 8:
        photo = m_palette.empty() ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
        break;
    case 16:
    case 24:
    case 32:
        samples = 3;
        photo = PHOTOMETRIC_RGB;
        break;
    default:
        return Fail(std::to_string(bitCount) + "-bit bitmaps are not written");
    }

    if (!m_file.Open(fileName))
        return Fail("the file cannot be created");
    std::string fault;
    auto codec = std::make_unique<Codec>();
    codec->tiff = tifffile::TiffFile::OpenHandle(m_file.Handle(), fileName, "w", fault);
    if (!codec->tiff)
        return Fail(fault);
    TIFF* tif = codec->tiff->Get();
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, kResolution);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, kResolution);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photo);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (photo == PHOTOMETRIC_PALETTE) {
        // Colour maps hold 16-bit values: 255 becomes 65535.
        const size_t entries = size_t{1} << bits;
        std::vector<uint16_t> red(entries), green(entries), blue(entries);
        // Palette entries beyond 2^bits are ignored, and missing ones stay black.
        for (size_t i = 0; i < std::min(entries, m_palette.size()); ++i) {
            red[i] = static_cast<uint16_t>(qRed(m_palette[i]) * 257);
            green[i] = static_cast<uint16_t>(qGreen(m_palette[i]) * 257);
            blue[i] = static_cast<uint16_t>(qBlue(m_palette[i]) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    // Asked for only now, because libtiff works the length out from the width, samples and bits
    // set above.
    m_lineSize = TIFFScanlineSize64(tif);
    if (m_lineSize <= 0 || codec->tiff->Failed())
        return Fail(codec->tiff->Fault().empty() ? std::string("the header cannot be written")
                                                 : codec->tiff->Fault());
    m_line.assign(static_cast<size_t>(m_lineSize), 0);
    // Handed over last, so WriteLine and Finish refuse to work until Begin has succeeded.
    m_codec = std::move(codec);
    return true;
}

bool TwriteTiff::WriteLine(std::span<const uint8_t> row, int rowNumber) {
    if (!m_codec || m_failed)
        return false;
    // Rounded up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2. Longer rows, such as
    // padded ones, are accepted.
    const int64_t sourceBytes = (int64_t{width} * bitCount + 7) / 8;
    // Rows must come in order without gaps or repeats; one out of turn ends the whole file, not
    // just that row.
    if (static_cast<int64_t>(row.size()) < sourceBytes || rowNumber != m_rowsWritten)
        return Fail("row " + std::to_string(rowNumber) + " cannot be written");
    // The caller's row stays as it is: colour rows are turned into red, green, blue here.
    uint8_t* line = m_line.data();
    switch (bitCount) {
    case 16:
        for (int32_t x = 0; x < width; ++x) {
            const auto word = static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
            // Repeats the top bits in the low ones, so that the full range is reached: 31 becomes
            // 248 | 7 = 255, 16 becomes 128 | 4 = 132, and 0 stays 0.
            const auto widen = [](int five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
            line[3 * x] = widen(word >> 10 & 31);
            line[3 * x + 1] = widen(word >> 5 & 31);
            line[3 * x + 2] = widen(word & 31);
        }
        break;
    case 24:
    case 32: {
        const int step = bitCount / 8;
        for (int32_t x = 0; x < width; ++x) {
            // The source holds blue, green, red, and TIFF wants red first. The fourth byte of
            // 32-bit pixels is left out.
            line[3 * x] = row[step * x + 2];
            line[3 * x + 1] = row[step * x + 1];
            line[3 * x + 2] = row[step * x];
        }
        break;
    }
    default:
        // With 1, 4 or 8 bits and one sample, the TIFF line has the same length as sourceBytes, so
        // the size check above covers this copy.
        std::memcpy(line, row.data(), static_cast<size_t>(m_lineSize));
    }
    if (TIFFWriteScanline(m_codec->tiff->Get(), line, static_cast<uint32_t>(rowNumber), 0) < 0)
        return Fail(m_codec->tiff->Fault().empty() ? "row " + std::to_string(rowNumber) + " cannot be written"
                                                   : m_codec->tiff->Fault());
    ++m_rowsWritten;
    return true;
}

bool TwriteTiff::Finish() {
    if (!m_codec || m_failed)
        return false;
    if (m_rowsWritten != height)
        return Fail(std::to_string(height - m_rowsWritten) + " rows were not written");
    // Closing comes before the position is added, because AppendTagsTo reads the directory back
    // from the file and libtiff must have written it by then.
    const bool closed = m_codec->tiff->Close();
    const std::string fault = m_codec->tiff->Fault();
    m_codec.reset();
    if (!closed)
        return Fail(fault);
    // Pixel size 1 at 0, 0 stands for no position, the same values that TgeoTiff::ReadTags gives
    // when it finds none.
    if (pixelSize != 1 || leftX != 0 || topY != 0) {
        TgeoTiff geo;
        if (!geo.AppendTagsTo(m_file.Handle(), topY, leftX, pixelSize))
            return Fail(geo.ErrorText());
    }
    // The last step, so a fault in the closing or the position leaves nothing under the final
    // name.
    if (!m_file.Commit())
        return Fail("the file cannot be put in place");
    return true;
}

bool TwriteTiff::WriteBitmap(const std::string& fileName, const QImage& bitmap,
                             const std::function<bool(int row)>& beforeRow) {
    bitCount = platform::DibBitsOf(bitmap);
    // Formats without a bit count of their own are colours.
    if (bitCount == 0)
        bitCount = 24;
    const QImage rows = platform::DibSourceImage(bitmap, bitCount);
    // Only bitmaps of palette indices have a palette; grey bytes are written as grey.
    const QImage::Format format = bitmap.format();
    const bool indexed = format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
                         format == QImage::Format_Indexed8;
    std::vector<QRgb> palette;
    // Taken from the converted rows, not from `bitmap`, so that the colours belong to the indices
    // actually written.
    if (indexed)
        for (const QRgb colour : rows.colorTable())
            palette.push_back(colour);
    SetPalette(palette);
    // Begin reads these, the bit count and the palette, so they must be set before it is called.
    width = rows.width();
    height = rows.height();
    if (!Begin(fileName, PHOTOMETRIC_RGB))
        return false;
    std::vector<uint8_t> row(platform::DibRowLength(width, bitCount));
    for (int y = 0; y < height; ++y) {
        if (beforeRow && !beforeRow(y))
            return Fail("the save was stopped");
        // Device-independent rows count from the bottom.
        platform::FetchDibRow(rows, bitCount, height - 1 - y, row.data());
        if (!WriteLine(row, y))
            return false;
    }
    return Finish();
}

} // namespace af_Tiff
